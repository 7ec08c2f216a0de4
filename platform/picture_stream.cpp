/*
 * Stores a graphic as a length-prefixed class name followed by the graphic's own data, and
 * rebuilds one by finding that name in the class registry. The name is restricted to the TGraphic
 * family, and the graphic's data is read into an empty instance. The byte-array forms only wrap
 * the stream forms in a memory stream.
 */
#include "platform/picture_stream.h"

#include "platform/streams.h"

namespace varnex {

std::unique_ptr<TGraphic> CreateGraphic(const QString& className)
{
    // The lookup is limited to classes in the TGraphic family, so a registered class outside it is
    // not found by its name here.
    const TRegisteredClass* entry = ClassRegistry().FindByName(className, TGraphic::StaticClass());
    return entry ? entry->Create<TGraphic>() : nullptr;
}

QStringList GraphicClassNames()
{
    QStringList names;
    // Only entries carrying a non-empty TGraphic factory are listed; a class registered without
    // one is left out.
    for (const TRegisteredClass* entry : ClassRegistry().ClassesOf(TGraphic::StaticClass()))
        if (const auto* factory = entry->Data<TClassFactory<TGraphic>>(); factory && *factory)
            names.append(entry->Name());
    return names;
}

void WriteGraphicStreamImage(TStream& stream, const TGraphic& graphic)
{
    // The name the class is registered under, which is its class name unless
    // it was registered under another.
    const TRegisteredClass* entry = ClassRegistry().Find(graphic.ClassType());
    const QByteArray name = entry ? entry->Name().toLatin1() : QByteArray(graphic.ClassName());
    // The length must fit the one-byte prefix (1 to 255); an empty name is refused because the
    // reader rejects a zero length.
    if (name.isEmpty() || name.size() > 255)
        throw EWriteError(QStringLiteral("Picture class name \"%1\" cannot be stored").arg(QLatin1String(name)));
    const uint8_t length = uint8_t(name.size());
    stream.WriteBuffer(&length, 1);
    stream.WriteBuffer(name.constData(), name.size());
    graphic.WriteData(stream);
}

std::unique_ptr<TGraphic> ReadGraphicStreamImage(TStream& stream)
{
    uint8_t length = 0;
    // A zero length byte counts as no name, the same as a stream that has ended.
    if (stream.Read(&length, 1) != 1 || length == 0)
        throw EReadError(QStringLiteral("Picture data holds no picture class name"));
    QByteArray name(length, Qt::Uninitialized);
    if (stream.Read(name.data(), length) != length)
        throw EReadError(QStringLiteral("Picture data ends inside its class name"));
    const QString className = QString::fromLatin1(name);
    std::unique_ptr<TGraphic> graphic = CreateGraphic(className);
    if (!graphic) {
        // Non-printing characters become '?' so a corrupt name still yields a readable message.
        QString shown = className;
        for (QChar& c : shown)
            if (!c.isPrint())
                c = QLatin1Char('?');
        throw EReadError(QStringLiteral("Unknown picture class \"%1\" in picture data").arg(shown));
    }
    // The stream is left wherever the graphic's own ReadData stops.
    graphic->ReadData(stream);
    return graphic;
}

QByteArray GraphicStreamImage(const TGraphic& graphic)
{
    TMemoryStream stream;
    WriteGraphicStreamImage(stream, graphic);
    return stream.ToByteArray();
}

std::unique_ptr<TGraphic> GraphicFromStreamImage(QByteArrayView bytes)
{
    TMemoryStream stream;
    // The view's bytes are copied into the stream, so the caller's buffer need not outlive the
    // call.
    stream.LoadFromBytes(bytes.toByteArray());
    // Bytes after the picture's own data are left alone: the picture is whole.
    std::unique_ptr<TGraphic> graphic = ReadGraphicStreamImage(stream);
    return graphic;
}

} // namespace varnex
