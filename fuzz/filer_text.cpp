// Reads arbitrary bytes as a document stream in text form (which may switch to
// the binary form on a "flexbinary" line): every line, block skips and values.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QString>

using namespace varnex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TFlexFiler filer(stream);
    int reports = 0;
    filer.OnProgress = [&](TFlexFiler&, int progress, TFlexFilerProcess) {
        if (progress < 0 || progress > 100)
            __builtin_trap();
        ++reports;
    };
    QString line;
    try {
        // Bounded: every call consumes data or ends it, but stay safe.
        for (int i = 0; i < 1000000; ++i) {
            const bool more = filer.ReadLine(line);
            if (filer.Binary() && filer.BinaryData()) {
                TVariant v;
                filer.BinaryData()->ReadPropValue(v);
            }
            if (line.startsWith(u"obj"))
                filer.SkipKeywordBlock(line);
            if (!more && !filer.Binary() && stream.Position() >= stream.Size())
                break;
        }
    } catch (const EReadError&) {}
    return 0;
}
