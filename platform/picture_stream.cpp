#include "platform/picture_stream.h"

#include "platform/bitmap.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/streams.h"

#include <mutex>
#include <vector>

namespace varnex {

namespace {

struct TGraphicClassEntry {
    QString Name;
    TGraphicFactory Factory;
};

struct TGraphicClassTable {
    std::mutex Lock;
    std::vector<TGraphicClassEntry> Entries;
};

template <class T> TGraphicFactory FactoryOf()
{
    return [] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); };
}

TGraphicClassTable& Table()
{
    static TGraphicClassTable table{
        {},
        {
            {QStringLiteral("TBitmap"), FactoryOf<TBitmap>()},
            {QStringLiteral("TJPEGImage"), FactoryOf<TJPEGImage>()},
            {QStringLiteral("TIcon"), FactoryOf<TIcon>()},
        }};
    return table;
}

} // namespace

void RegisterGraphicClass(const QString& className, TGraphicFactory factory)
{
    TGraphicClassTable& table = Table();
    std::lock_guard guard(table.Lock);
    for (TGraphicClassEntry& e : table.Entries)
        if (e.Name == className) {
            e.Factory = std::move(factory);
            return;
        }
    table.Entries.push_back({className, std::move(factory)});
}

std::unique_ptr<TGraphic> CreateGraphic(const QString& className)
{
    TGraphicFactory factory;
    {
        TGraphicClassTable& table = Table();
        std::lock_guard guard(table.Lock);
        for (const TGraphicClassEntry& e : table.Entries)
            if (e.Name == className) {
                factory = e.Factory;
                break;
            }
    }
    return factory ? factory() : nullptr;
}

QStringList GraphicClassNames()
{
    TGraphicClassTable& table = Table();
    std::lock_guard guard(table.Lock);
    QStringList names;
    for (const TGraphicClassEntry& e : table.Entries)
        names.append(e.Name);
    return names;
}

void WriteGraphicStreamImage(TStream& stream, const TGraphic& graphic)
{
    const QByteArray name(graphic.ClassName());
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
    if (stream.Read(&length, 1) != 1 || length == 0)
        throw EReadError(QStringLiteral("Picture data holds no picture class name"));
    QByteArray name(length, Qt::Uninitialized);
    if (stream.Read(name.data(), length) != length)
        throw EReadError(QStringLiteral("Picture data ends inside its class name"));
    const QString className = QString::fromLatin1(name);
    std::unique_ptr<TGraphic> graphic = CreateGraphic(className);
    if (!graphic) {
        QString shown = className;
        for (QChar& c : shown)
            if (!c.isPrint())
                c = QLatin1Char('?');
        throw EReadError(QStringLiteral("Unknown picture class \"%1\" in picture data").arg(shown));
    }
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
    stream.LoadFromBytes(bytes.toByteArray());
    // Bytes after the picture's own data are left alone: the picture is whole.
    std::unique_ptr<TGraphic> graphic = ReadGraphicStreamImage(stream);
    return graphic;
}

} // namespace varnex
