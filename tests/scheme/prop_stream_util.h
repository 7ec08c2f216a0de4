#pragma once

// Saving a property list to the document stream, in the text or the binary
// form, and loading it back, as documents and undo records do.

#include "platform/scope_guard.h"
#include "platform/streams.h"
#include "vector/custom_prop.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QStringList>

namespace varnex::test {

inline QByteArray SavePropStream(TPropList& list, bool binary)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        if (binary)
            filer.SetBinaryMode(true);
        list.SaveToFiler(filer, 0);
        filer.SetBinaryMode(false);
    }
    return stream.ToByteArray();
}

inline QStringList SavePropTextLines(TPropList& list)
{
    QStringList lines = QString::fromUtf8(SavePropStream(list, false)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline void LoadPropStream(TPropList& list, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    list.BeginLoading();
    TScopeGuard end([&] { list.EndLoadSave(); });
    QString line;
    for (;;) {
        const bool more = filer.ReadLine(line);
        if (!line.isEmpty())
            list.LoadProperty(filer, line);
        if (!more)
            break;
    }
}

} // namespace varnex::test
