#include "platform/file_dialog_language.h"

#include "platform/float_text.h"

#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace varnex {

namespace {

// A type of a MIME package or of one of the database's own files: its name,
// its file name patterns and its Russian description.
struct TMimeTypeText {
    QString Name;
    QStringList Globs;
    QString Russian;
};

bool IsRussianLanguage(QStringView lang)
{
    return lang == u"ru" || lang.startsWith(u"ru_") || lang.startsWith(u"ru-") || lang.startsWith(u"ru@");
}

// The language of the element being read (its xml:lang).
QString Language(const QXmlStreamReader& xml)
{
    return xml.attributes()
        .value(QLatin1String("http://www.w3.org/XML/1998/namespace"), QLatin1String("lang"))
        .toString();
}

// The <mime-type> elements of a file: a package (<mime-info> around them) or
// one type as the database keeps it (<mime-type> at the top).
std::vector<TMimeTypeText> ReadMimeTypes(const QString& fileName)
{
    std::vector<TMimeTypeText> types;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return types;
    QXmlStreamReader xml(&file);
    int depth = 0;     // of the current element
    int typeDepth = 0; // of the <mime-type> being read, 0 outside one
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == typeDepth)
                typeDepth = 0;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView element = xml.name();
        if (element == u"mime-type" && typeDepth == 0) {
            typeDepth = depth;
            types.push_back({xml.attributes().value(QLatin1String("type")).toString(), {}, {}});
        } else if (typeDepth != 0 && depth == typeDepth + 1) {
            TMimeTypeText& type = types.back();
            if (element == u"glob") {
                type.Globs << xml.attributes().value(QLatin1String("pattern")).toString();
            } else if (element == u"comment" && type.Russian.isEmpty() && IsRussianLanguage(Language(xml))) {
                type.Russian = xml.readElementText().simplified();
                --depth; // readElementText consumed the end of the element
            }
        }
    }
    return types;
}

QString Capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// What RussianFileType knows: the registered types, and the descriptions
// read from the database's files so far (an empty one for a type the files do
// not describe in Russian). The file model asks from its worker thread too.
struct TFileTypeTexts {
    QMutex Lock;
    QList<std::pair<QRegularExpression, QString>> OwnGlobs;
    QHash<QString, QString> ByMimeType;
};

TFileTypeTexts& FileTypeTexts()
{
    static TFileTypeTexts texts;
    return texts;
}

// The Russian description of a MIME type from the database's file of that
// type (the first found, the user's own database before the system's).
QString ReadRussianComment(const QString& mimeType)
{
    const QStringList files =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/%1.xml").arg(mimeType));
    for (const QString& file : files)
        for (const TMimeTypeText& type : ReadMimeTypes(file))
            if (!type.Russian.isEmpty())
                return Capitalized(type.Russian);
    return QString();
}

QString RussianMimeComment(const QMimeType& mime)
{
    TFileTypeTexts& texts = FileTypeTexts();
    {
        QMutexLocker locker(&texts.Lock);
        const auto known = texts.ByMimeType.constFind(mime.name());
        if (known != texts.ByMimeType.constEnd())
            return *known;
    }
    // Read outside the lock: another thread may read the same file meanwhile,
    // and both find the same text.
    const QString russian = ReadRussianComment(mime.name());
    QMutexLocker locker(&texts.Lock);
    texts.ByMimeType.insert(mime.name(), russian);
    return russian;
}

// Types named in Russian, for the dialog's file model (which asks from its
// worker thread as well); the icons stay the toolkit's.
class TRussianIconProvider : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override { return RussianFileType(info); }
};

// The file model's sizes and dates in Russian; the rest, the sorting among
// it (by the sizes and times themselves), is the model's own.
class TRussianFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            if (files->isDir(source))
                break;
            return RussianFileSize(files->size(source));
        case DateColumn: return RussianFileDate(files->lastModified(source));
        default: break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    // The file model's columns.
    static constexpr int SizeColumn = 1;
    static constexpr int TypeColumn = 2;
    static constexpr int DateColumn = 3;
};

} // namespace

QString RussianFileType(const QFileInfo& info)
{
    if (info.isDir())
        return info.isRoot() ? QStringLiteral("Диск") : QStringLiteral("Папка");
    const QString name = info.fileName();
    {
        TFileTypeTexts& texts = FileTypeTexts();
        QMutexLocker locker(&texts.Lock);
        for (const auto& [glob, russian] : std::as_const(texts.OwnGlobs))
            if (glob.match(name).hasMatch())
                return russian;
    }
    static const QMimeDatabase database; // safe to use from several threads
    const QString russian = RussianMimeComment(database.mimeTypeForFile(info));
    if (!russian.isEmpty())
        return russian;
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл «%1»").arg(suffix);
}

int AddFileTypes(const QString& packageFile)
{
    int added = 0;
    TFileTypeTexts& texts = FileTypeTexts();
    for (const TMimeTypeText& type : ReadMimeTypes(packageFile)) {
        if (type.Russian.isEmpty() || type.Globs.isEmpty())
            continue;
        QMutexLocker locker(&texts.Lock);
        for (const QString& glob : type.Globs)
            texts.OwnGlobs.append({QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                       QRegularExpression::CaseInsensitiveOption),
                Capitalized(type.Russian)});
        ++added;
    }
    return added;
}

QString RussianFileSize(qint64 bytes)
{
    if (bytes < 1024) {
        const qint64 last = bytes % 10;
        const qint64 lastTwo = bytes % 100;
        const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
        return QStringLiteral("%1 %2").arg(bytes).arg(few ? QStringLiteral("байта") : QStringLiteral("байт"));
    }
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    // (A value that rounds to 1024 is shown in the next unit.)
    while (value >= 1024 - 0.005 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return FormatFloatDecimals(value, 2) + u' ' + QString::fromUtf8(units[unit]);
}

QString RussianFileDate(const QDateTime& when)
{
    if (!when.isValid())
        return QString();
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(when, QStringLiteral("dd.MM.yyyy HH:mm"));
}

void MakeFileDialogRussian(QFileDialog& dialog)
{
    // Shared by every dialog, for as long as the program runs: a dialog's
    // model may ask it up to its own end.
    static TRussianIconProvider* const provider = new TRussianIconProvider;
    dialog.setIconProvider(provider);
    dialog.setProxyModel(new TRussianFileModel(&dialog));
    // The detail view's type and date columns wide enough for their Russian
    // texts (the toolkit's widths cut "Текстовый документ" in the middle).
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        const QFontMetrics metrics(view->font());
        const int margin = 3 * metrics.averageCharWidth(); // the cell's own margins, with room to spare
        const struct {
            int Column;
            QString Widest;
        } columns[] = {
            {TRussianFileModel::TypeColumn, QStringLiteral("Текстовый документ")},
            {TRussianFileModel::DateColumn, QStringLiteral("00.00.0000 00:00")},
        };
        for (const auto& c : columns)
            if (c.Column < header->count())
                header->resizeSection(
                    c.Column, std::max(header->sectionSize(c.Column), metrics.horizontalAdvance(c.Widest) + margin));
    }
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    MakeFileDialogRussian(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString ChooseFileToSave(
    QWidget* parent, const QString& caption, const QString& suggested, const QString& filter, QString* selectedFilter)
{
    QFileDialog dialog(parent, caption, suggested, filter);
    MakeFileDialogRussian(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

} // namespace varnex
