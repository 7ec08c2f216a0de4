// Reads arbitrary bytes as the binary form of the document stream, both as
// lines and record by record with typed values; then writes the lines that
// were read in binary form again, and what the writer writes must read back
// without an error.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

using namespace varnex;

namespace {

QStringList ReadAll(TMemoryStream& stream, bool byRecord)
{
    TFlexFiler filer(stream);
    QStringList lines;
    QString line;
    if (!filer.ReadLine(line) || !filer.Binary())
        return lines;
    if (byRecord) {
        TFlexBinaryData* data = filer.BinaryData();
        while (data->ReadCommandHeader()) {
            TVariant v;
            data->ReadPropValue(v);
            data->GetKeyText(0);
            data->GetKeyText(1);
            if (data->Command() == 4 && (data->KeyCount() & 1))
                filer.SkipBlock();
        }
        return lines;
    }
    while (filer.ReadLine(line))
        lines.append(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes("flexbinary\r\n");
    bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);

    try {
        ReadAll(stream, true);
    } catch (const EReadError&) {}

    stream.SetPosition(0);
    QStringList lines;
    try {
        lines = ReadAll(stream, false);
    } catch (const EReadError&) {
        return 0;
    }
    // Lines that read cleanly, written again (unless the writer refuses a line).
    TMemoryStream out;
    {
        TFlexFiler writer(out);
        writer.SetBinaryMode(true);
        try {
            for (const QString& l : lines)
                writer.WriteLine(l);
            writer.SetBinaryMode(false);
        } catch (const EWriteError&) {
            return 0;
        }
    }
    out.SetPosition(0);
    try {
        ReadAll(out, false);
    } catch (const EReadError&) {
        __builtin_trap(); // the writer wrote something the reader refuses
    }
    return 0;
}
