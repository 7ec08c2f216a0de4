#include "app/shell/picture_export.h"

#include "app/common/dialogs.h"
#include "platform/streams.h"
#include "shapes/flex_formats.h"
#include "vector/flex_panel.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace varnex {

const QStringList& ExportFilters()
{
    static const QStringList filters = {
        QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Enhanced Metafiles (*.emf)"),
        QStringLiteral("Metafiles (*.wmf)"),
    };
    return filters;
}

QString DefaultExportFilter() { return ExportFilters()[2]; }

QString NoSvgPictureText() { return QStringLiteral("Рисунок в формате SVG не экспортируется: файл не записан."); }

namespace {

// The largest side of an old-style metafile (its coordinates are 16-bit).
constexpr int64_t MaxWmfPixels = 32767;

// The extensions the filters name, lower case.
QStringList FilterExtensions()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
    QStringList extensions;
    for (const QString& filter : ExportFilters())
        for (auto it = pattern.globalMatch(filter); it.hasNext();)
            extensions << it.next().captured(1).toLower();
    return extensions;
}

} // namespace

TExportTarget ExportTargetOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return {suffix, QString()};
    if (!suffix.isEmpty() && FilterExtensions().contains(suffix))
        return {suffix, fileName};
    // Without an extension, or with one that names no offered format, the
    // picture is a bitmap, and the name says so.
    QString name = fileName;
    if (!name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.');
    return {QStringLiteral("bmp"), name + QStringLiteral("bmp")};
}

QString ExportPicture(TFlexPanel& panel, const QString& fileName)
{
    const TExportTarget target = ExportTargetOf(fileName);
    if (target.FileName.isEmpty())
        return {};
    const TFlexFileExtension* extension = FileFormatRegistry().Find(target.Extension, skExport);
    if (!extension)
        RaiseExportError(QStringLiteral("no format writes \"%1\" files").arg(target.Extension));
    // An old-style metafile counts in 16 bits: a larger page would be cut.
    if (target.Extension == QLatin1String("wmf")) {
        const int64_t width = panel.DocWidth() / 1000;
        const int64_t height = panel.DocHeight() / 1000;
        if (width > MaxWmfPixels || height > MaxWmfPixels)
            RaiseExportError(
                QStringLiteral("the page is too large for a Windows metafile (%1 x %2 pixels)").arg(width).arg(height));
    }
    // The whole picture is made first: a failure leaves any earlier file as it was.
    TMemoryStream picture;
    ExportDocument(picture, panel, *extension);
    WriteFileBytes(target.FileName, picture.ToByteArray());
    return target.FileName;
}

QString ExecuteExportPicture(QWidget* parent, TFlexPanel& panel, const QString& suggested)
{
    QString fileName = suggested;
    QString filter = DefaultExportFilter();
    const bool chosen = Dialogs().GetExportFileName(parent, ExportFilters(), fileName, filter);
    if (!chosen || fileName.isEmpty())
        return {};
    const QString written = ExportPicture(panel, fileName);
    if (written.isEmpty())
        Dialogs().ShowMessage(parent, NoSvgPictureText(), QStringLiteral("Экспорт"));
    return written;
}

} // namespace varnex
