/*
 * Keeps a single registry that maps file extensions to format classes, and imports or exports a
 * document through the class an extension names, making a new format object for each call. The
 * standard formats read a bitmap, icon or JPEG into a new picture control on the active page and
 * layer, then resize the page to the picture. Export paints the whole page into a white image and
 * saves it in the extension's kind. Every failure is thrown as EFlexFileFormatError with a
 * prefixed message.
 */
#include "shapes/flex_formats.h"

#include "platform/bitmap.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "shapes/flex_metafile_format.h"
#include "shapes/flex_svg_format.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/graphic_props.h"

namespace varnex {

void RaiseImportError(const QString& reason)
{
    throw EFlexFileFormatError(QStringLiteral("Import error: %1").arg(reason));
}

void RaiseExportError(const QString& reason)
{
    throw EFlexFileFormatError(QStringLiteral("Export error: %1").arg(reason));
}

namespace {

// Being noreturn lets the default of a kind switch end there without leaving the graphic unset.
[[noreturn]] void RaiseUnsupported(const TFlexFileExtension& extension)
{
    throw EFlexFileFormatError(QStringLiteral("Unsupported format %1").arg(extension.Extension));
}

} // namespace

// ---------------------------------------------------------------------------
// Registry

void TFlexFileExtensions::RegisterFormat(TFlexFileFormatClass formatClass)
{
    // A null class is ignored, and a class counts as registered once any of its extensions is in
    // the list.
    if (!formatClass)
        return;
    for (const auto& item : FItems)
        if (item->FormatClass == formatClass)
            return;
    // The format object lives only for this call; the registry must be set first, since
    // RegisterExtension adds nothing without it.
    std::unique_ptr<TFlexFileFormat> format = formatClass->New(nullptr);
    format->SetRegistry(this);
    format->RegisterSupportedExtensions();
}

int TFlexFileExtensions::AddExtension(std::unique_ptr<TFlexFileExtension> extension)
{
    if (!extension)
        return -1;
    FItems.push_back(std::move(extension));
    // The new item is last, so its index is Count() - 1; a null extension gives -1 instead.
    return Count() - 1;
}

const TFlexFileExtension* TFlexFileExtensions::Item(int index) const
{
    // An index outside 0..Count()-1 gives null rather than failing.
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

const TFlexFileExtension* TFlexFileExtensions::Find(const QString& extension, uint8_t support) const
{
    // Every bit of support must be set in Flags, and the first match in registration order wins,
    // so an extension registered twice resolves to the earlier format.
    for (const auto& item : FItems)
        if ((item->Flags & support) == support && item->Extension.compare(extension, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TFlexFileExtensions& FileFormatRegistry()
{
    // The local static is built once on first use, and the order of these calls decides which
    // format Find returns for a shared extension.
    static TFlexFileExtensions* registry = [] {
        static TFlexFileExtensions instance;
        instance.RegisterFormat(FileFormatClassOf<TFlexMetafileFormat>());
        instance.RegisterFormat(FileFormatClassOf<TFlexStandardFormats>());
        instance.RegisterFormat(FileFormatClassOf<TFlexSvgFormat>());
        return &instance;
    }();
    return *registry;
}

// ---------------------------------------------------------------------------
// Base format

int TFlexFileFormat::RegisterExtension(const QString& extension, const QString& description, int kind, uint8_t flags)
{
    if (!FRegistry)
        return -1;
    auto item = std::make_unique<TFlexFileExtension>();
    item->FormatClass = FormatClass();
    item->Extension = extension;
    item->Description = description;
    item->Kind = kind;
    item->Flags = flags;
    return FRegistry->AddExtension(std::move(item));
}

void TFlexFileFormat::ImportFromStream(TStream&, TFlexPanel&, const TVariant*, const TFlexFileExtension&)
{
    RaiseImportError(QStringLiteral("Not implemented"));
}

void TFlexFileFormat::ExportToStream(TStream&, TFlexPanel&, const TVariant*, const TFlexFileExtension&)
{
    RaiseExportError(QStringLiteral("Not implemented"));
}

void ImportDocument(TStream& stream, TFlexPanel& panel, const TFlexFileExtension& extension)
{
    // The format object is made for this one call and destroyed when the statement ends.
    if (!extension.FormatClass)
        RaiseImportError(QStringLiteral("Not implemented"));
    extension.FormatClass->New(nullptr)->ImportFromStream(stream, panel, nullptr, extension);
}

void ExportDocument(TStream& stream, TFlexPanel& panel, const TFlexFileExtension& extension)
{
    if (!extension.FormatClass)
        RaiseExportError(QStringLiteral("Not implemented"));
    extension.FormatClass->New(nullptr)->ExportToStream(stream, panel, nullptr, extension);
}

// ---------------------------------------------------------------------------
// Painting the document for export

QImage PaintDocumentImage(TFlexPanel& panel)
{
    // Document units are thousandths of a pixel and the division truncates, so a width of 800500
    // gives 800 pixels.
    const int64_t width = panel.DocWidth() / 1000;
    const int64_t height = panel.DocHeight() / 1000;
    if (width <= 0 || height <= 0)
        RaiseExportError(QStringLiteral("the page is empty"));
    // The product is taken in 64 bits so it cannot overflow before the comparison; each side is
    // also capped at 32767.
    if (width * height > MaxGraphicPixels || width > 32767 || height > 32767)
        RaiseExportError(QStringLiteral("the page is too large for a picture (%1 x %2 pixels)").arg(width).arg(height));
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    // A null image means the pixel buffer could not be allocated.
    if (image.isNull())
        RaiseExportError(QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(width).arg(height));
    image.fill(Qt::white);
    {
        // The canvas is scoped so it is destroyed before the image is returned.
        TQtCanvas canvas(&image);
        const TRect rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
        panel.PaintDocument(canvas, TPaintContext::Picture(rect));
    }
    return image;
}

// ---------------------------------------------------------------------------
// Standard formats

void TFlexStandardFormats::RegisterSupportedExtensions()
{
    // Kind 1 is bitmap, 2 icon and 3 JPEG; both import and export switch on these numbers.
    const uint8_t both = skImport | skExport;
    RegisterExtension(QStringLiteral("ico"), QStringLiteral("Icons"), 2, both);
    RegisterExtension(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), 1, both);
    RegisterExtension(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), 3, both);
    RegisterExtension(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), 3, both);
}

void TFlexStandardFormats::ImportFromStream(
    TStream& stream, TFlexPanel& panel, const TVariant*, const TFlexFileExtension& extension)
{
    std::unique_ptr<TGraphic> graphic;
    switch (extension.Kind) {
    case 1: graphic = std::make_unique<TBitmap>(); break;
    case 2: graphic = std::make_unique<TIcon>(); break;
    case 3: graphic = std::make_unique<TJPEGImage>(); break;
    default: RaiseUnsupported(extension);
    }
    try {
        graphic->LoadFromStream(stream);
    } catch (const EStreamError& e) {
        RaiseImportError(e.Message());
    }
    if (graphic->Empty())
        RaiseImportError(QStringLiteral("the picture is empty"));
    TFlexControlClass pictureClass = FindControlClass(QStringLiteral("TFlexPicture"));
    if (!pictureClass)
        RaiseImportError(QStringLiteral("Not implemented"));
    TFlexCustomScheme* scheme = panel.ActiveScheme();
    TFlexLayer* layer = panel.ActiveLayer();
    if (!scheme || !layer)
        RaiseImportError(QStringLiteral("the document has no active page or layer"));
    // A null result means the control is already gone; the page is then left at its old size.
    TFlexControl* picture = ::varnex::CreateControl(pictureClass, &panel, scheme, layer);
    if (!picture)
        return; // a handler freed it while it was made
    if (auto* prop = dynamic_cast<TPictureProp*>(picture->Props().GetPropByName(QStringLiteral("Picture"))))
        prop->SetGraphic(graphic.get());
    // AutoSize is switched on and straight back off, so its change takes effect once and the
    // property is left off.
    if (auto* autoSize = dynamic_cast<TBoolProp*>(picture->Props().GetPropByName(QStringLiteral("AutoSize")))) {
        autoSize->SetValue(true);
        autoSize->SetValue(false);
    }
    // The page takes the picture's size (document units are thousandths of a pixel).
    panel.SetDocWidth(graphic->Width() * 1000);
    panel.SetDocHeight(graphic->Height() * 1000);
}

void TFlexStandardFormats::ExportToStream(
    TStream& stream, TFlexPanel& panel, const TVariant*, const TFlexFileExtension& extension)
{
    // The kind is checked before painting, so an unknown kind fails without rendering the page.
    if (extension.Kind < 1 || extension.Kind > 3)
        RaiseUnsupported(extension);
    const QImage image = PaintDocumentImage(panel);
    switch (extension.Kind) {
    case 1: {
        TBitmap bitmap(image);
        bitmap.SaveToStream(stream);
        break;
    }
    case 2: {
        TIcon icon;
        icon.Assign(image);
        // Assign can leave the icon empty; that is reported instead of writing an empty icon.
        if (icon.Empty())
            RaiseExportError(QStringLiteral("the icon cannot be made"));
        icon.SaveToStream(stream);
        break;
    }
    // Only kind 3 reaches here, since the range was checked above.
    default: {
        TJPEGImage jpeg;
        jpeg.Assign(image);
        jpeg.SaveToStream(stream);
        break;
    }
    }
}

} // namespace varnex
