/*
 * Finds the file that a stored link name points to, then guesses a graphic class for it and loads
 * it. ResolveLinkedFileName accepts backslash separators and also finds names whose letters differ
 * from the disk only in case. GraphicClassForFile looks at the file's first bytes before its
 * extension. LoadLinkedGraphic runs both steps and then CreateGraphic and LoadFromFile, and it
 * returns nullptr when any step fails.
 */
#include "vector/linked_files.h"

#include "platform/picture_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnex {

namespace {

// The entry of folder whose name equals name without regard to case ("" when none).
QString MatchEntry(const QDir& folder, const QString& name)
{
    // Hidden and system entries are listed too. If several entries differ only in case, the first
    // one in listing order wins.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

} // namespace

QString ResolveLinkedFileName(const QString& linkName, const QString& baseFolder)
{
    QString name = linkName.trimmed();
    // Links written with backslashes split on "/" like any other.
    name.replace(u'\\', u'/');
    if (name.isEmpty())
        return QString();
    // "C:/..." and "//host/..." name places this machine does not have.
    if ((name.size() >= 2 && name[1] == u':' && name[0].isLetter()) || name.startsWith(QStringLiteral("//")))
        return QString();

    QString start;
    if (name.startsWith(u'/')) {
        start = QStringLiteral("/");
    } else {
        // A relative link starts from the base folder, or else from the application folder, or
        // else from the current directory.
        start = baseFolder;
        if (start.isEmpty() && QCoreApplication::instance())
            start = QCoreApplication::applicationDirPath();
        if (start.isEmpty())
            start = QDir::currentPath();
    }
    // The exact path is tried first, and the walk below runs only when that fails.
    const QString exact = QDir(start).filePath(name);
    if (QFileInfo(exact).isFile())
        return QDir::cleanPath(exact);

    // Component by component, each matched without regard to case.
    QDir folder(start);
    // Empty parts are skipped, so "a//b" and a trailing "/" still resolve.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString entry;
        // "." and ".." are kept as they are and resolved by the path itself.
        if (part == QStringLiteral(".") || part == QStringLiteral(".."))
            entry = part;
        else if (QFileInfo::exists(folder.filePath(part)))
            entry = part;
        else
            entry = MatchEntry(folder, part);
        if (entry.isEmpty())
            return QString();
        const QString path = folder.filePath(entry);
        // Only the last part may be a file, and every earlier part must be a folder. So
        // "Images\LOGO.BMP" can resolve to "images/logo.bmp".
        if (i + 1 == parts.size())
            return QFileInfo(path).isFile() ? QDir::cleanPath(path) : QString();
        if (!QFileInfo(path).isDir())
            return QString();
        folder = QDir(path);
    }
    // Reached only when the name has no parts, such as "/".
    return QString();
}

QString GraphicClassForFile(const QString& fileName)
{
    QFile file(fileName);
    QByteArray head;
    // A file that does not open leaves head empty. byteAt then returns 0 for every byte, so only
    // the extension decides.
    if (file.open(QIODevice::ReadOnly))
        head = file.read(64);
    auto byteAt = [&](int i) { return i < head.size() ? uint8_t(head[i]) : 0; };
    if (head.startsWith("BM"))
        return QStringLiteral("TBitmap");
    if (byteAt(0) == 0xFF && byteAt(1) == 0xD8 && byteAt(2) == 0xFF)
        return QStringLiteral("TJPEGImage");
    if (head.size() >= 6 && byteAt(0) == 0 && byteAt(1) == 0 && byteAt(2) == 1 && byteAt(3) == 0)
        return QStringLiteral("TIcon");
    // A placeable metafile, or an enhanced one (" EMF" in its header).
    if ((byteAt(0) == 0xD7 && byteAt(1) == 0xCD && byteAt(2) == 0xC6 && byteAt(3) == 0x9A) ||
        (byteAt(0) == 1 && byteAt(1) == 0 && byteAt(2) == 0 && byteAt(3) == 0 && head.mid(40, 4) == " EMF"))
        return QStringLiteral("TMetafile");

    // The suffix is lowercased, so "PHOTO.JPG" matches too.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
        return QStringLiteral("TBitmap");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") ||
        ext == QLatin1String("jfif"))
        return QStringLiteral("TJPEGImage");
    if (ext == QLatin1String("ico"))
        return QStringLiteral("TIcon");
    if (ext == QLatin1String("emf") || ext == QLatin1String("wmf"))
        return QStringLiteral("TMetafile");
    // An unknown type makes LoadLinkedGraphic give up before it creates anything.
    return QString();
}

std::unique_ptr<TGraphic> LoadLinkedGraphic(const QString& linkName)
{
    const QString fileName = ResolveLinkedFileName(linkName);
    if (fileName.isEmpty())
        return nullptr;
    const QString className = GraphicClassForFile(fileName);
    std::unique_ptr<TGraphic> graphic = className.isEmpty() ? nullptr : CreateGraphic(className);
    if (!graphic)
        return nullptr;
    // Only Exception is caught here, so any other exception type propagates.
    try {
        graphic->LoadFromFile(fileName);
    } catch (const Exception&) {
        return nullptr;
    }
    // A graphic that loads without error but holds no image is also rejected.
    if (graphic->Empty())
        return nullptr;
    return graphic;
}

} // namespace varnex
