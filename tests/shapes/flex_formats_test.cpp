/*
 * Exercises the panel's file formats end to end: the extension registry and its lookup, raster
 * export (BMP, JPEG, ICO) checked against the panel's own painting, metafile export played back
 * in-house and, when the tools are installed, through emf2svg-conv and rsvg-convert, and import of
 * pictures and metafiles into shapes. The FlexFormatsTest fixture sizes the page and offers Ext,
 * Export and Drawing, so tests reach ExportDocument and ImportDocument the way the program does.
 * Emf and Ints build metafiles by hand and patch the header's size and record count afterwards.
 * MetafileImportTest imports into a second panel, Target, so the source Panel stays as it was
 * exported.
 */
#include "shapes/flex_formats.h"

#include "format_test_util.h"
#include "library_classes.h"
#include "platform/bitmap.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_player.h"
#include "platform/metafile_records.h"
#include "platform/streams.h"
#include "shapes/flex_metafile_format.h"
#include "shapes/flex_svg_format.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnex::test {
namespace {

class FlexFormatsTest : public FlexPanelTest {
protected:
    FlexFormatsTest()
    {
        // Both registrations run before any test body, so FindControlClass and NewObject can find
        // the test and library classes every test relies on.
        RegisterFormatTestClasses();
        RegisterLibraryClasses();
        // 200 * 1000 and 120 * 1000 document units give a page of 200 x 120 pixels, the size the
        // raster and metafile checks below expect.
        Panel.SetDocWidth(200 * 1000);
        Panel.SetDocHeight(120 * 1000);
    }
    // Looks up an extension for the given direction, import or export. A miss records a test
    // failure but still returns a reference, to a static empty extension, so the caller's next
    // call fails with the format's own error rather than dereferencing null.
    const TFlexFileExtension& Ext(const char* extension, uint8_t support = skExport)
    {
        const TFlexFileExtension* e = FileFormatRegistry().Find(QLatin1String(extension), support);
        EXPECT_NE(e, nullptr) << extension;
        static const TFlexFileExtension none;
        return e ? *e : none;
    }
    // Runs the real export into a memory stream and returns its bytes, so the decoders can read
    // exactly what a saved file would hold.
    QByteArray Export(const char* extension)
    {
        TMemoryStream stream;
        ExportDocument(stream, Panel, Ext(extension));
        return stream.ToByteArray();
    }
    // Two figures and (drawn by a filled rect) a plain red area.
    void Drawing(bool filledRect = true)
    {
        // Rects are in document units: the first figure spans pixels 10..90 by 10..70, the second
        // 100..190 by 20..110.
        NewObject<TTestFigures>(nullptr, {10000, 10000, 90000, 70000});
        NewObject<TTestFigures>(nullptr, {100000, 20000, 190000, 110000});
        if (filledRect)
            NewObject<TTestPaintBox>(nullptr, {20000, 80000, 60000, 110000});
    }
    // Only an Exception with exactly this message passes; no throw is reported as a failure, and
    // any other exception type propagates and fails the test.
    static void ExpectMessage(const std::function<void()>& action, const QString& message)
    {
        try {
            action();
            ADD_FAILURE() << "no exception, expected " << message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
};

// The importers make the document's shape classes; without them registered
// these tests have nothing to check.
bool ShapeClassesRegistered(std::initializer_list<const char*> names, std::string& missing)
{
    // Stops at the first unregistered name, so missing names only the first absent class.
    for (const char* name : names)
        if (!FindControlClass(QLatin1String(name))) {
            missing = std::string(name) + " is not registered in this build";
            return false;
        }
    return true;
}

TEST_F(FlexFormatsTest, RegistryHoldsTheStandardExtensionsInOrder)
{
    struct TRow {
        const char* Extension;
        const char* Description;
        int Kind;
        uint8_t Flags;
        TFlexFileFormatClass Format;
    };
    // Every format but SVG works in both directions; SVG is export only.
    const uint8_t both = skImport | skExport;
    const TRow rows[] = {
        {"wmf", "Windows Metafiles", 0, both, FileFormatClassOf<TFlexMetafileFormat>()},
        {"emf", "Windows Enhanced Metafiles", 0, both, FileFormatClassOf<TFlexMetafileFormat>()},
        {"ico", "Icons", 2, both, FileFormatClassOf<TFlexStandardFormats>()},
        {"bmp", "Bitmaps", 1, both, FileFormatClassOf<TFlexStandardFormats>()},
        {"jpeg", "JPEG Image File", 3, both, FileFormatClassOf<TFlexStandardFormats>()},
        {"jpg", "JPEG Image File", 3, both, FileFormatClassOf<TFlexStandardFormats>()},
        {"svg", "Scalable Vector Graphics", 0, skExport, FileFormatClassOf<TFlexSvgFormat>()},
    };
    TFlexFileExtensions& registry = FileFormatRegistry();
    // The registry's order is part of what is checked, so a new format registered at start-up
    // shifts these indices and the count.
    ASSERT_EQ(registry.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        const TFlexFileExtension* e = registry.Item(i);
        SCOPED_TRACE(rows[i].Extension);
        EXPECT_EQ(e->Extension, QLatin1String(rows[i].Extension));
        EXPECT_EQ(e->Description, QLatin1String(rows[i].Description));
        EXPECT_EQ(e->Kind, rows[i].Kind);
        EXPECT_EQ(e->Flags, rows[i].Flags);
        EXPECT_EQ(e->FormatClass, rows[i].Format);
    }
    // Lookup ignores case ("SVG" finds "svg") and filters by direction: SVG has no import, so an
    // import lookup returns null.
    EXPECT_EQ(registry.Find(QStringLiteral("SVG"), skExport), registry.Item(6));
    EXPECT_EQ(registry.Find(QStringLiteral("svg"), skImport), nullptr);
}

TEST_F(FlexFormatsTest, RegisteringAFormatClassTwiceAddsItsExtensionsOnce)
{
    // A fresh registry, separate from the global one, so the counts start at zero.
    TFlexFileExtensions registry;
    registry.RegisterFormat(FileFormatClassOf<TFlexStandardFormats>());
    registry.RegisterFormat(FileFormatClassOf<TFlexStandardFormats>());
    // The standard formats bring four extensions (ico, bmp, jpeg, jpg); the second registration of
    // the same class adds none.
    EXPECT_EQ(registry.Count(), 4);
    registry.RegisterFormat(FileFormatClassOf<TFlexSvgFormat>());
    EXPECT_EQ(registry.Count(), 5);
}

TEST_F(FlexFormatsTest, OperationsAFormatDoesNotHaveRaiseTheirMessages)
{
    TMemoryStream stream;
    const TFlexFileExtension svg = Ext("svg");
    // SVG is registered export only, so its format class reports import as not implemented.
    ExpectMessage([&] { ImportDocument(stream, Panel, svg); }, QStringLiteral("Import error: Not implemented"));
    // The same SVG format under the name "png" shows that export dispatches on the extension name
    // inside the format class: an unknown name is "not implemented".
    TFlexFileExtension png = svg;
    png.Extension = QStringLiteral("png");
    ExpectMessage([&] { ExportDocument(stream, Panel, png); }, QStringLiteral("Export error: Not implemented"));
    TFlexFileExtension odd = Ext("bmp");
    odd.Extension = QStringLiteral("xyz");
    // A Kind the standard formats do not know ends both directions with "Unsupported format"
    // followed by the extension name.
    odd.Kind = 7;
    ExpectMessage([&] { ExportDocument(stream, Panel, odd); }, QStringLiteral("Unsupported format xyz"));
    ExpectMessage([&] { ImportDocument(stream, Panel, odd); }, QStringLiteral("Unsupported format xyz"));
    // No failed operation writes anything to the stream.
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(FlexFormatsTest, BitmapExportIsThePageAtOneHundredPercent)
{
    Drawing();
    // PaintDocumentImage is the reference picture: one pixel per thousand document units, so 200 x
    // 120.
    const QImage painted = PaintDocumentImage(Panel);
    ASSERT_EQ(painted.size(), QSize(200, 120));
    EXPECT_EQ(PanelPixel(painted, 30, 60), clYellow);
    EXPECT_EQ(PanelPixel(painted, 50, 50), clGreen);
    EXPECT_EQ(PanelPixel(painted, 40, 100), clRed);
    EXPECT_EQ(PanelPixel(painted, 195, 5), clWhite);
    // Saved only so a person can look at the result; nothing reads it back.
    painted.save(QStringLiteral(VARNEX_TEST_OUTPUT "/formats_document.png"));

    const QImage bmp = QImage::fromData(Export("bmp"), "BMP");
    ASSERT_EQ(bmp.size(), painted.size());
    // The BMP is compared pixel for pixel after both images go to the same format, since a decoded
    // BMP may carry another pixel format.
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), painted.convertToFormat(QImage::Format_RGB32));

    // JPEG: lossy, within a channel difference of 48 inside the figures.
    const QImage jpeg = QImage::fromData(Export("jpg"), "JPEG");
    ASSERT_EQ(jpeg.size(), painted.size());
    // Mismatch is a fraction of pixels that differ; under 0.01 means fewer than 1 % outside the
    // allowed JPEG difference.
    EXPECT_LT(Mismatch(painted, jpeg.convertToFormat(QImage::Format_RGB32)), 0.01);

    const QByteArray ico = Export("ico");
    // 22 bytes is the smallest size that holds the header and the first directory entry read
    // below.
    ASSERT_GE(ico.size(), 22);
    EXPECT_EQ(ico.left(4), QByteArray("\0\0\1\0", 4));
    EXPECT_EQ(uint8_t(ico[6]), 200); // width
    EXPECT_EQ(uint8_t(ico[7]), 120); // height
}

TEST_F(FlexFormatsTest, RasterExportOfAPageTooLargeForAPictureRaises)
{
    // 100000 * 1000 units is a page of 100000 x 100000 pixels, too large to allocate as one
    // picture.
    Panel.SetDocWidth(100000 * 1000);
    Panel.SetDocHeight(100000 * 1000);
    TMemoryStream stream;
    try {
        ExportDocument(stream, Panel, Ext("bmp"));
        ADD_FAILURE() << "no exception";
    } catch (const EFlexFileFormatError& e) {
        // The message is only checked for its prefix, since the rest comes from the failing
        // allocation.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Export error: "))) << e.what();
    }
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(FlexFormatsTest, MetafileExportHoldsThePageAndPlaysAsPainted)
{
    Drawing();
    const QByteArray emf = Export("emf");
    const TMetafileInfo info = ReadMetafileInfo(emf);
    EXPECT_TRUE(info.Enhanced);
    EXPECT_EQ(info.Width, 200);
    EXPECT_EQ(info.Height, 120);
    // Upper case "WMF" works because the lookup ignores case.
    const QByteArray wmf = Export("WMF");
    const TMetafileInfo wmfInfo = ReadMetafileInfo(wmf);
    EXPECT_FALSE(wmfInfo.Enhanced);
    // Placeable means the WMF carries its own bounds, which is how a player learns its size.
    EXPECT_TRUE(wmfInfo.Placeable);

    const QImage painted = PaintDocumentImage(Panel);
    for (const QByteArray* bytes : {&emf, &wmf}) {
        QImage played(200, 120, QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            TQtCanvas canvas(&played);
            TMetafile picture;
            picture.LoadFromBytes(*bytes);
            picture.Draw(canvas, {0, 0, 200, 120});
        }
        // Both metafiles must play to within 1 % of the direct painting at the same 200 x 120
        // size.
        EXPECT_LT(Mismatch(painted, played), 0.01) << (bytes == &emf ? "emf" : "wmf");
    }
}

// An EMF converted by emf2svg-conv and rasterised by rsvg-convert at the
// size of our painting, saved under the name, compared with it (see Mismatch).
double OutsideEmfMismatch(const QImage& ours, const QByteArray& emfBytes, const char* name)
{
    // The files live in a temporary directory removed when this function returns; only the
    // rendered PNG is copied out.
    QTemporaryDir dir;
    const QString emf = dir.filePath(QStringLiteral("doc.emf")), svg = dir.filePath(QStringLiteral("doc.svg")),
                  png = dir.filePath(QStringLiteral("doc.png"));
    {
        QFile f(emf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, before the converter opens it.
        f.write(emfBytes);
    }
    QString output;
    // The first tool turns the EMF into SVG; the second renders that SVG on a white background at
    // exactly our image's size, so the two images line up pixel for pixel.
    if (!RunTool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), emf, QStringLiteral("-o"), svg}, output) ||
        !RunTool(QStringLiteral("rsvg-convert"),
            {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-w"), QString::number(ours.width()),
                QStringLiteral("-h"), QString::number(ours.height()), QStringLiteral("-o"), png, svg},
            output)) {
        // Either tool failing reports its output and returns 1.0, the worst mismatch, so the
        // caller's threshold fails as well.
        ADD_FAILURE() << output.toStdString();
        return 1.0;
    }
    QImage theirs(png);
    theirs = theirs.convertToFormat(QImage::Format_RGB32);
    // Saved under the given name for inspection only.
    theirs.save(QStringLiteral(VARNEX_TEST_OUTPUT "/") + QLatin1String(name));
    return Mismatch(ours, theirs);
}

// The EMF as emf2svg-conv reads it, rasterised by rsvg-convert: the figures'
// insides agree with our painting for all but 2 % of their pixels. (The
// converter leaves out the filled region record a filled rect is recorded
// as, so the drawing has none.)
TEST_F(FlexFormatsTest, EmfExportReadByAnOutsideConverterMatchesOurPainting)
{
    // Either tool missing skips the test rather than failing it, since these are programs outside
    // the build.
    for (const char* tool : {"emf2svg-conv", "rsvg-convert"})
        if (const QString missing = MissingTool(QLatin1String(tool)); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    // Drawing(false) leaves the filled rect out, since the converter drops that record.
    Drawing(false);
    EXPECT_LT(OutsideEmfMismatch(PaintDocumentImage(Panel), Export("emf"), "formats_emf2svg.png"), 0.02);
}

TEST_F(FlexFormatsTest, EmfExportOfTheShapesReadByAnOutsideConverterMatchesOurPainting)
{
    for (const char* tool : {"emf2svg-conv", "rsvg-convert"})
        if (const QString missing = MissingTool(QLatin1String(tool)); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    std::string missing;
    // These shapes come from the library's classes; a build without them skips.
    if (!ShapeClassesRegistered({"TFlexBox", "TFlexEllipse", "TFlexCurve"}, missing))
        GTEST_SKIP() << missing;
    // Creates a shape on Panel's active scheme and layer and gives it a solid brush of the colour
    // when it has a Brush property.
    auto make = [&](const char* name, const TRect& rect, TColor color) {
        TFlexControl* c = ::varnex::CreateControl(FindControlClass(QLatin1String(name)), &Panel, Scheme(), Layer());
        c->SetDocRect(rect);
        if (auto* brush = dynamic_cast<TBrushProp*>(c->Props().GetPropByName(QStringLiteral("Brush")))) {
            brush->SetColor(color);
            brush->SetBrushStyle(bsSolid);
        }
        return c;
    };
    dynamic_cast<TPenProp*>(
        make("TFlexBox", {10000, 10000, 60000, 50000}, clYellow)->Props().GetPropByName(QStringLiteral("Pen")))
        ->SetWidth(3000);
    dynamic_cast<TIntProp*>(
        make("TFlexBox", {70000, 10000, 110000, 50000}, clAqua)->Props().GetPropByName(QStringLiteral("Roundness")))
        ->SetValue(16000);
    make("TFlexEllipse", {120000, 10000, 190000, 50000}, clBlue);
    make("TFlexCurve", {10000, 60000, 70000, 110000}, clGreen)
        ->SetPointsEx({{0, 50000}, {30000, 0}, {60000, 50000}}, {ptNode, ptNode, ptEndNodeClose});
    EXPECT_LT(OutsideEmfMismatch(PaintDocumentImage(Panel), Export("emf"), "formats_emf2svg_shapes.png"), 0.02);
}

// A copy puts the selected objects on the clipboard as an enhanced metafile
// of the selection's size as well: it plays, and reads in emf2svg-conv, as
// the picture painted of them.
TEST_F(FlexFormatsTest, CopiedObjectsGoToTheClipboardAsAMetafileOfTheirPainting)
{
    Drawing(false);
    Panel.Select(Scheme()->GetChild(1)); // 90 x 90 pixels at (100, 20)
    // Copying fills Host.ClipboardEmf, which the checks below read.
    ASSERT_TRUE(Panel.CopyToClipboard());
    const QImage painted = Panel.PaintSelectionPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), QSize(90, 90));
    EXPECT_EQ(painted.pixelColor(5, 5), QColor(255, 255, 0));
    // Pixels are relative to the selection, not the page: (45, 55) falls inside the second
    // figure's green part.
    EXPECT_EQ(painted.pixelColor(45, 55), QColor(0, 128, 0));
    const TMetafileInfo info = ReadMetafileInfo(Host.ClipboardEmf);
    EXPECT_TRUE(info.Enhanced);
    // The metafile is the size of the selection, 90 x 90 pixels, not of the page.
    EXPECT_EQ(info.Width, 90);
    EXPECT_EQ(info.Height, 90);
    QImage played(90, 90, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        TQtCanvas canvas(&played);
        TMetafile picture;
        picture.LoadFromBytes(Host.ClipboardEmf);
        picture.Draw(canvas, {0, 0, 90, 90});
    }
    EXPECT_LT(Mismatch(painted, played), 0.01);
    // The tool check comes after the in-house checks, so those still run when the tools are
    // missing.
    for (const char* tool : {"emf2svg-conv", "rsvg-convert"})
        if (const QString missing = MissingTool(QLatin1String(tool)); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    EXPECT_LT(OutsideEmfMismatch(painted, Host.ClipboardEmf, "formats_clipboard_emf2svg.png"), 0.02);
}

TEST_F(FlexFormatsTest, ArcPointAnglesFollowTheEllipse)
{
    struct TCase {
        double X, Y, Expected;
    };
    // Box (0, 0, 200, 100): centre (100, 50).
    const TCase cases[] = {{200, 50, 0}, {100, 0, 90}, {0, 50, 180}, {100, 100, 270}, {200, 0, 45}, {0, 100, 225}};
    for (const TCase& c : cases)
        EXPECT_NEAR(ArcPointAngle(0, 0, 200, 100, {c.X, c.Y}), c.Expected, 1e-9) << c.X << "," << c.Y;
    // A box of no height: only the side of the point counts.
    EXPECT_NEAR(ArcPointAngle(0, 0, 200, 0, {150, 0}), 0, 1e-9);
    EXPECT_NEAR(ArcPointAngle(0, 0, 200, 0, {50, 0}), 180, 1e-9);
}

TEST_F(FlexFormatsTest, ImportOfWhatIsNoPictureRaisesAndAddsNothing)
{
    // The same text goes to every raster and metafile importer; each must throw rather than add a
    // shape.
    for (const char* extension : {"bmp", "ico", "jpg", "emf", "wmf"}) {
        TMemoryStream stream;
        stream.LoadFromBytes(QByteArray("not a picture at all"));
        EXPECT_THROW(ImportDocument(stream, Panel, Ext(extension, skImport)), Exception) << extension;
    }
    // Checked once after all five imports: no failed import leaves a shape behind.
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

// Each raster kind imports as one picture, and the page takes the picture's
// size in document units (thousandths of a pixel).
TEST_F(FlexFormatsTest, RasterImportIsOnePictureAndSizesThePage)
{
    std::string missing;
    if (!ShapeClassesRegistered({"TFlexPicture"}, missing))
        GTEST_SKIP() << missing;
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The same 64 x 40 blue image is saved in each raster format the registry imports.
    TBitmap bitmap(image);
    TIcon icon;
    icon.Assign(image);
    TJPEGImage jpeg;
    jpeg.Assign(image);
    const std::pair<const char*, QByteArray> files[] = {
        {"bmp", bitmap.SaveToBytes()}, {"ico", icon.SaveToBytes()}, {"jpeg", jpeg.SaveToBytes()}};
    for (const auto& [extension, bytes] : files) {
        SCOPED_TRACE(extension);
        // Clearing the scheme keeps each import counted on its own, since imports add to the
        // active scheme.
        Scheme()->ClearChildren();
        // Shrinking the page first makes the width check below prove that the import resized it.
        Panel.SetDocWidth(1000);
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        ImportDocument(stream, Panel, Ext(extension, skImport));
        ASSERT_EQ(Scheme()->GetChildCount(), 1);
        TFlexControl* picture = Scheme()->GetChild(0);
        EXPECT_STREQ(picture->ClassName(), "TFlexPicture");
        EXPECT_EQ(picture->GetWidth(), 64000);
        EXPECT_EQ(picture->GetHeight(), 40000);
        // The picture goes on the fixture's layer, the one the active scheme uses.
        EXPECT_EQ(picture->Layer(), Layer());
        EXPECT_EQ(Panel.DocWidth(), 64000);
        EXPECT_EQ(Panel.DocHeight(), 40000);
        const QImage painted = PaintDocumentImage(Panel);
        // The page's centre pixel must be blue; 8 levels of slack cover JPEG loss.
        EXPECT_NEAR(qBlue(painted.pixel(32, 20)), 255, 8);
    }
}

TEST_F(FlexFormatsTest, MetafileImportTurnsFiguresIntoShapes)
{
    std::string missing;
    if (!ShapeClassesRegistered({"TFlexBox", "TFlexCurve"}, missing))
        GTEST_SKIP() << missing;
    NewObject<TTestFigures>(nullptr, {10000, 10000, 90000, 70000});
    const QByteArray emf = Export("emf");
    // A second panel on the same host, so the import does not mix with the source shapes on Panel.
    TFlexPanel target(&Host);
    TMemoryStream stream;
    stream.LoadFromBytes(emf);
    ImportDocument(stream, target, Ext("emf", skImport));
    std::vector<TFlexControl*> boxes, curves;
    for (TFlexControl* c : target.ActiveScheme()->Children())
        (QLatin1String(c->ClassName()) == QLatin1String("TFlexBox") ? boxes : curves).push_back(c);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(boxes[0]->GetDocRect(), (TRect{10000, 10000, 90000, 70000}));
    EXPECT_EQ(curves[0]->GetPointCount(), 3);
    EXPECT_TRUE(curves[0]->GetIsSolid());
    // The page width comes from the metafile's header, which carries the 200-pixel source page,
    // not from the shapes' extent.
    EXPECT_EQ(target.DocWidth(), 200000);
}

uint32_t ReadU32(const QByteArray& bytes, int at)
{
    // Reads the 32-bit value at byte offset at; used on the EMF header fields patched below.
    metafile::TByteReader r(bytes);
    r.Seek(at);
    return r.U32();
}

// An EMF of 200 x 100 pixels holding the records given (each: type, then
// the body), framed by the header and the end record our recorder writes.
QByteArray Emf(const std::vector<std::pair<uint32_t, QByteArray>>& records)
{
    // An empty recording gives a valid header for a 200 x 100 page; records are spliced in after
    // it.
    TMetafileCanvas empty(200, 100);
    QByteArray bytes = empty.EmfBytes();
    bytes.chop(20); // the end record
    int count = 0;
    for (const auto& [type, body] : records) {
        metafile::TByteWriter w;
        w.U32(type);
        // The size word counts the 8 bytes of type and size as well as the body.
        w.U32(uint32_t(8 + body.size()));
        w.Append(body);
        bytes += w.Bytes;
        ++count;
    }
    metafile::TByteWriter eof;
    // A fresh end record replaces the one chopped off above, again 20 bytes long.
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        eof.U32(v);
    bytes += eof.Bytes;
    metafile::TByteWriter patch;
    patch.Bytes = bytes;
    // The header's total byte size at offset 48 must cover the added records or a reader stops
    // early.
    patch.PutU32(48, uint32_t(bytes.size()));
    // The record count at offset 52 grows by the records added; the end record was removed and put
    // back, so it is still counted once. A header shorter than 57 bytes gets just the added count.
    patch.PutU32(52, uint32_t(metafile::TByteReader(bytes).Size() > 56 ? ReadU32(bytes, 52) + count : count));
    return patch.Bytes;
}

QByteArray Ints(std::initializer_list<int32_t> values)
{
    // Packs each value as a 32-bit signed field, the layout of the record bodies built here.
    metafile::TByteWriter w;
    for (int32_t v : values)
        w.I32(v);
    return w.Bytes;
}

class MetafileImportTest : public FlexFormatsTest {
protected:
    // A skip in SetUp skips the test body too, so no test here runs without TFlexCurve.
    void SetUp() override
    {
        std::string missing;
        if (!ShapeClassesRegistered({"TFlexCurve"}, missing))
            GTEST_SKIP() << missing;
    }
    static bool HasText() { return FindControlClass(QStringLiteral("TFlexText")) != nullptr; }
    // Import target separate from Panel; tests that import more than once call NewDocument first,
    // since Import returns every child of the active scheme.
    TFlexPanel Target{&Host};
    std::vector<TFlexControl*> Import(const QByteArray& bytes, const char* extension = "emf")
    {
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        ImportDocument(stream, Target, Ext(extension, skImport));
        // Returns all children, including any from earlier imports into the same document.
        return Target.ActiveScheme()->Children();
    }
    template <class P>
    static P* Prop(TFlexControl* c, const char* name)
    {
        // Null when the shape has no property of that name or it is of another type, so callers
        // that dereference it need the class checked first.
        return dynamic_cast<P*>(c->Props().GetPropByName(QLatin1String(name)));
    }
};

TEST_F(MetafileImportTest, PolyPolygonOfTwoTrianglesIsOneClosedCurve)
{
    TMetafileCanvas canvas(200, 100);
    canvas.SetBrush({clBlue, bsCross, {}});
    const TPoint points[] = {{10, 10}, {50, 10}, {30, 40}, {60, 60}, {90, 60}, {75, 90}};
    const int counts[] = {3, 3};
    // Two triangles of three points each recorded as one polypolygon.
    canvas.PolyPolygon(points, counts, 2);
    const auto shapes = Import(canvas.EmfBytes());
    ASSERT_EQ(shapes.size(), 1u);
    TFlexControl* curve = shapes[0];
    EXPECT_STREQ(curve->ClassName(), "TFlexCurve");
    ASSERT_EQ(curve->GetPointCount(), 6);
    for (int i = 0; i < 6; ++i) {
        // Each triangle ends in a closing node, at indices 2 and 5, so the one curve holds both
        // closed figures.
        EXPECT_EQ(curve->GetPointType(i), i == 2 || i == 5 ? ptEndNodeClose : ptNode) << i;
        // Points are stored relative to the shape's rect, so rect corner plus point must equal the
        // pixel coordinate times 1000.
        EXPECT_EQ(curve->GetDocRect().Left + curve->GetPoint(i).X, points[i].X * 1000) << i;
        EXPECT_EQ(curve->GetDocRect().Top + curve->GetPoint(i).Y, points[i].Y * 1000) << i;
    }
    EXPECT_TRUE(curve->GetIsSolid());
    auto* brush = Prop<TBrushProp>(curve, "Brush");
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->BrushStyle(), bsCross);
    // The numeric value of the style is checked as well as the name.
    EXPECT_EQ(int(brush->BrushStyle()), 6);
    EXPECT_EQ(brush->Color(), clBlue);
    EXPECT_EQ(Target.DocWidth(), 200000);
    // The page takes the recording canvas's 200 x 100 pixels.
    EXPECT_EQ(Target.DocHeight(), 100000);
}

TEST_F(MetafileImportTest, TextTakesItsPlaceByTheAlignment)
{
    if (!HasText())
        GTEST_SKIP() << "TFlexText is not registered in this build";
    struct TCase {
        uint32_t Align;
        const char* Label;
    };
    // TA_CENTER includes the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit in the GDI flags,
    // which is why the checks below mask with them to pick the horizontal and vertical parts.
    for (const TCase& c : {TCase{TA_RIGHT | TA_TOP, "right"}, TCase{TA_CENTER | TA_BOTTOM, "centre bottom"},
             TCase{TA_LEFT | TA_BASELINE, "baseline"}}) {
        SCOPED_TRACE(c.Label);
        // Clears Target so each case imports into an empty document.
        Target.NewDocument();
        TMetafileCanvas canvas(200, 100);
        canvas.SetTextAlign(c.Align);
        canvas.Font().Color = clMaroon;
        // The point is (100, 50) pixels, that is (100000, 50000) in document units, which the rect
        // checks below compare against.
        canvas.TextOut(100, 50, QStringLiteral("Ток КЗ"));
        const auto shapes = Import(canvas.EmfBytes());
        ASSERT_EQ(shapes.size(), 1u);
        TFlexControl* text = shapes[0];
        EXPECT_EQ(Prop<TStrListProp>(text, "Text")->GetText(), QStringLiteral("Ток КЗ"));
        EXPECT_EQ(Prop<TFontProp>(text, "Font")->Color(), clMaroon);
        const TRect r = text->GetDocRect();
        EXPECT_GT(r.Width(), 10000);
        // Right aligned: the text ends at the point.
        if ((c.Align & TA_CENTER) == TA_RIGHT) {
            EXPECT_EQ(r.Right, 100000);
        }
        if ((c.Align & TA_CENTER) == TA_CENTER) {
            // Centred: the middle of the rect falls on the point, within one pixel of rounding.
            EXPECT_NEAR(r.Left + r.Width() / 2, 100000, 1000);
        }
        if ((c.Align & TA_BASELINE) == TA_BOTTOM) {
            EXPECT_EQ(r.Bottom, 50000);
        }
        // Baseline: the point lies between top and bottom, the glyphs rising above it and
        // descenders below.
        if ((c.Align & TA_BASELINE) == TA_BASELINE) {
            EXPECT_LT(r.Top, 50000);
            EXPECT_GT(r.Bottom, 50000);
        }
    }
}

TEST_F(MetafileImportTest, WindowAndViewportMapThePoints)
{
    // Window 200 x 100 onto a viewport of 100 x 100: x halved.
    const QByteArray bytes = Emf({{17, Ints({8})}, // map mode: anisotropic
        {9, Ints({200, 100})},                     // window extent
        {11, Ints({100, 100})},                    // viewport extent
        {9, Ints({0, 100})},                       // a zero extent changes nothing
        {87, Ints({0, 0, 0, 0, 3}) + QByteArray::fromHex("140014006400140064005000")}});
    // The polyline's points go through the anisotropic mapping, so x coordinates are halved and y
    // stays as it is.
    const auto shapes = Import(bytes);
    ASSERT_EQ(shapes.size(), 1u);
    const TRect r = shapes[0]->GetDocRect();
    EXPECT_EQ(r.Left, 10000);
    EXPECT_EQ(r.Right, 50000);
    EXPECT_EQ(r.Top, 20000);
    EXPECT_EQ(r.Bottom, 80000);
    // A polyline is an open curve, so it is not solid.
    EXPECT_FALSE(shapes[0]->GetIsSolid());
}

TEST_F(MetafileImportTest, MalformedRecordEndsTheImportKeepingWhatCameBefore)
{
    const QByteArray polyline = Ints({0, 0, 0, 0, 2}) + QByteArray::fromHex("0a000a0014001400");
    const QByteArray bytes =
        Emf({{87, polyline}, {87, Ints({0, 0, 0, 0, 0x40000000}) + QByteArray::fromHex("0a000a00")}, {87, polyline}});
    const auto shapes = Import(bytes);
    EXPECT_EQ(shapes.size(), 1u);
}

TEST_F(MetafileImportTest, BlitsBecomePicturesOrBoxesOfTheBrush)
{
    std::string missing;
    if (!ShapeClassesRegistered({"TFlexBox", "TFlexPicture"}, missing))
        GTEST_SKIP() << missing;
    TMetafileCanvas canvas(200, 100);
    TBitmap bitmap(4, 2);
    bitmap.Fill(clTeal);
    // A 4 x 2 bitmap stretched onto 40 x 20 pixels; the import keeps the target rect, not the
    // bitmap's size.
    canvas.StretchDraw({20, 10, 60, 30}, bitmap);
    QByteArray bytes = canvas.EmfBytes();
    // Then a block transfer without a source: a box of the current brush.
    const QByteArray blit = Ints({0, 0, 0, 0, 100, 40, 50, 30, 0x00F00021, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    metafile::TByteWriter w;
    // The three records go before the last 20 bytes, the end record.
    w.Bytes = bytes.left(bytes.size() - 20);
    w.U32(39);
    w.U32(24);
    w.U32(1);
    w.U32(0);
    w.U32(0x0000FF);
    w.U32(0); // brush 1: solid red
    w.U32(37);
    w.U32(12);
    w.U32(1); // selected
    w.U32(76);
    w.U32(uint32_t(8 + blit.size()));
    w.Append(blit);
    w.Append(bytes.right(20));
    // The header is patched as Emf does: total size, three more records, and the handle count the
    // created brush needs.
    w.PutU32(48, uint32_t(w.Bytes.size()));
    w.PutU32(52, ReadU32(bytes, 52) + 3);
    w.PutU16(56, 2); // handles
    const auto shapes = Import(w.Bytes);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_STREQ(shapes[0]->ClassName(), "TFlexPicture");
    // The stretched bitmap imports as a picture on the rect it was drawn to.
    EXPECT_EQ(shapes[0]->GetDocRect(), (TRect{20000, 10000, 60000, 30000}));
    EXPECT_STREQ(shapes[1]->ClassName(), "TFlexBox");
    // The blit's x, y, width and height of 100, 40, 50 and 30 pixels give the box from (100000,
    // 40000) to (150000, 70000).
    EXPECT_EQ(shapes[1]->GetDocRect(), (TRect{100000, 40000, 150000, 70000}));
    EXPECT_EQ(Prop<TBrushProp>(shapes[1], "Brush")->Color(), clRed);
    // A box made from a blit has no outline: the pen is clear.
    EXPECT_EQ(Prop<TPenProp>(shapes[1], "Pen")->PenStyle(), psClear);
}

TEST_F(MetafileImportTest, ExportedBoxesAndEllipsesComeBackAsTheSameShapes)
{
    std::string missing;
    if (!ShapeClassesRegistered({"TFlexBox", "TFlexEllipse"}, missing))
        GTEST_SKIP() << missing;
    // Unlike the earlier helper, this one assumes every shape made has a Brush property.
    auto make = [&](const char* name, const TRect& rect, TColor color) {
        TFlexControl* c = ::varnex::CreateControl(FindControlClass(QLatin1String(name)), &Panel, Scheme(), Layer());
        c->SetDocRect(rect);
        Prop<TBrushProp>(c, "Brush")->SetColor(color);
        return c;
    };
    TFlexControl* box = make("TFlexBox", {10000, 10000, 60000, 50000}, clYellow);
    Prop<TPenProp>(box, "Pen")->SetColor(clNavy);
    TFlexControl* round = make("TFlexBox", {70000, 10000, 110000, 50000}, clAqua);
    Prop<TIntProp>(round, "Roundness")->SetValue(16000);
    TFlexControl* ellipse = make("TFlexEllipse", {120000, 10000, 190000, 50000}, clBlue);
    for (const char* extension : {"emf", "wmf"}) {
        SCOPED_TRACE(extension);
        Target.NewDocument();
        // Each extension imports what it exported, so EMF and WMF must both give back the same
        // three shapes in the same order.
        const auto shapes = Import(Export(extension), extension);
        ASSERT_EQ(shapes.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // The sources in creation order, matched to the import by index.
            TFlexControl* source = std::vector<TFlexControl*>{box, round, ellipse}[i];
            EXPECT_STREQ(shapes[i]->ClassName(), source->ClassName()) << i;
            EXPECT_EQ(shapes[i]->GetDocRect(), source->GetDocRect()) << i;
            EXPECT_EQ(Prop<TBrushProp>(shapes[i], "Brush")->Color(), Prop<TBrushProp>(source, "Brush")->Color()) << i;
        }
        EXPECT_EQ(Prop<TPenProp>(shapes[0], "Pen")->Color(), clNavy);
        // The rounded box must come back with its roundness, not as a plain box.
        EXPECT_EQ(Prop<TIntProp>(shapes[1], "Roundness")->GetValue(), 16000);
    }
}

TEST_F(MetafileImportTest, ArcIsAnEllipseWithTheAnglesOfItsRadialPoints)
{
    std::string missing;
    if (!ShapeClassesRegistered({"TFlexEllipse"}, missing))
        GTEST_SKIP() << missing;
    // Box (20, 20) - (120, 80): from the right middle counter-clockwise to the top middle.
    const auto shapes = Import(Emf({{45, Ints({20, 20, 120, 80, 120, 50, 70, 20})}}));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_STREQ(shapes[0]->ClassName(), "TFlexEllipse");
    EXPECT_EQ(Prop<TIntProp>(shapes[0], "BeginAngle")->GetValue(), 0);
    // Angles are stored in thousandths of a degree: 90 degrees is 90000.
    EXPECT_EQ(Prop<TIntProp>(shapes[0], "EndAngle")->GetValue(), 90000);
}

// A header whose frame makes a page larger than document units can hold
// (found by fuzzing: the page size overflowed).
TEST_F(FlexFormatsTest, MetafileOfNoPageSizeIsRefusedAndChangesNothing)
{
    QByteArray bytes = Emf({});
    metafile::TByteWriter w;
    w.Bytes = bytes;
    // Byte 32 holds the frame's right edge; a billion hundredths of a millimetre gives a page
    // wider than the document units can hold.
    w.PutU32(32, 1000000000u); // frame right, 0.01 mm: 10 km
    const int32_t width = Panel.DocWidth();
    TMemoryStream stream;
    stream.LoadFromBytes(w.Bytes);
    EXPECT_THROW(ImportDocument(stream, Panel, Ext("emf", skImport)), Exception);
    // The page width and the children are checked untouched, so the import refuses the header
    // before changing the panel.
    EXPECT_EQ(Panel.DocWidth(), width);
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

TEST_F(MetafileImportTest, ExportedCurvesAndTextsComeBackAsTheSameShapes)
{
    auto newCurve = [&](const TRect& rect, const TPointArray& points, const TPointTypeArray& types) {
        TFlexControl* c =
            ::varnex::CreateControl(FindControlClass(QStringLiteral("TFlexCurve")), &Panel, Scheme(), Layer());
        c->SetDocRect(rect);
        c->SetPointsEx(points, types);
        return c;
    };
    // A closed triangle, filled solid yellow with a 3-pixel pen.
    TFlexControl* closed = newCurve(
        {10000, 10000, 60000, 50000}, {{0, 40000}, {25000, 0}, {50000, 40000}}, {ptNode, ptNode, ptEndNodeClose});
    Prop<TBrushProp>(closed, "Brush")->SetBrushStyle(bsSolid);
    Prop<TBrushProp>(closed, "Brush")->SetColor(clYellow);
    Prop<TPenProp>(closed, "Pen")->SetWidth(3000);
    // An open curve: ptEndNode leaves it unclosed, so it stays unfilled.
    TFlexControl* open =
        newCurve({10000, 60000, 90000, 90000}, {{0, 0}, {40000, 30000}, {80000, 0}}, {ptNode, ptNode, ptEndNode});
    Prop<TPenProp>(open, "Pen")->SetColor(clRed);
    // Text is added only when TFlexText is registered; the checks on texts below are skipped the
    // same way.
    if (HasText()) {
        TFlexControl* text =
            ::varnex::CreateControl(FindControlClass(QStringLiteral("TFlexText")), &Panel, Scheme(), Layer());
        text->SetDocRect({100000, 20000, 170000, 40000});
        Prop<TStrListProp>(text, "Text")->SetText(QStringLiteral("Фидер 1"));
    }

    for (const char* extension : {"emf", "wmf"}) {
        SCOPED_TRACE(extension);
        Target.NewDocument();
        std::vector<TFlexControl*> curves, texts;
        // Shapes are sorted into curves and texts by class name; any other class is ignored.
        for (TFlexControl* c : Import(Export(extension), extension)) {
            if (QLatin1String(c->ClassName()) == QLatin1String("TFlexCurve"))
                curves.push_back(c);
            if (QLatin1String(c->ClassName()) == QLatin1String("TFlexText"))
                texts.push_back(c);
        }
        ASSERT_EQ(curves.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            TFlexControl* source = i == 0 ? closed : open;
            // The curves come back in the order they were created: the closed one first.
            TFlexControl* back = curves[size_t(i)];
            EXPECT_EQ(back->GetDocRect(), source->GetDocRect()) << i;
            TPointArray points, expected;
            TPointTypeArray types, expectedTypes;
            back->GetPointsEx(points, types);
            source->GetPointsEx(expected, expectedTypes);
            EXPECT_EQ(types, expectedTypes) << i;
            // Points must match exactly, so the round trip through pixels and back loses nothing
            // for these multiples of 1000.
            EXPECT_EQ(points, expected) << i;
            EXPECT_EQ(back->GetIsSolid(), source->GetIsSolid()) << i;
        }
        EXPECT_EQ(Prop<TBrushProp>(curves[0], "Brush")->Color(), clYellow);
        EXPECT_EQ(Prop<TPenProp>(curves[0], "Pen")->Width(), 3000);
        EXPECT_EQ(Prop<TPenProp>(curves[1], "Pen")->Color(), clRed);
        EXPECT_EQ(Prop<TBrushProp>(curves[1], "Brush")->BrushStyle(), bsClear);
        if (!HasText())
            continue;
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(Prop<TStrListProp>(texts[0], "Text")->GetText(), QStringLiteral("Фидер 1"));
        // Text position is allowed 2 pixels, since the font metrics decide where a text's rect
        // starts.
        EXPECT_NEAR(texts[0]->GetLeft(), 100000, 2000);
        EXPECT_NEAR(texts[0]->GetTop(), 20000, 2000);
    }
}

TEST_F(MetafileImportTest, HugeTextFarLeftOrUpStaysInsideTheCoordinateRange)
{
    // The largest font an import allows, a long line or many lines, aligned
    // right or at the bottom of a point far to the left and above the page:
    // moving the text by its size must not go past the coordinate range.
    if (!HasText())
        GTEST_SKIP() << "TFlexText is not registered in this build";
    struct TCase {
        uint32_t Align;
        QString Text;
        const char* Label;
    };
    // 400 wide letters on one line stretch the text far to the left of a right-aligned point; 400
    // lines stretch it far upwards from a bottom-aligned one.
    const TCase cases[] = {{TA_RIGHT | TA_TOP, QString(400, QLatin1Char('W')), "right"},
        {TA_LEFT | TA_BOTTOM, QStringLiteral("W\r\n").repeated(400), "bottom"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Target.NewDocument();
        TMetafileCanvas canvas(200, 100);
        canvas.SetTextAlign(c.Align);
        // A negative height sets the character height, here the largest an import allows.
        canvas.Font().Height = -20000;
        // -2000000 pixels is -2000000000 document units, close to the 32-bit limit of about
        // -2147483648, so moving the text further by its own size would pass it.
        canvas.TextOut(-2000000, -2000000, c.Text);
        const auto shapes = Import(canvas.EmfBytes());
        ASSERT_EQ(shapes.size(), 1u);
        const TRect r = shapes[0]->GetDocRect();
        // The rect stays far out to the left and up, as placed, and does not wrap around to
        // positive values.
        EXPECT_LE(r.Left, -1000000000);
        EXPECT_LE(r.Top, -1000000000);
        // Left not past Right and Top not past Bottom: the size was not lost while being kept in
        // range.
        EXPECT_LE(r.Left, r.Right);
        EXPECT_LE(r.Top, r.Bottom);
    }
}

} // namespace
} // namespace varnex::test
