// The picture export of the whole drawing: the format from the file's name,
// the files as outside readers see them.

#include "app/shell/picture_export.h"

#include "app/common/dialogs.h"
#include "platform/exceptions.h"
#include "platform/metafile_player.h"
#include "platform/streams.h"
#include "scheme/drawn_scheme.h"
#include "shapes/flex_formats.h"
#include "shapes/format_test_util.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Each case passes a name to ExportTargetOf and checks two things: the lower-cased extension that
// picks the format, and the name actually written. The written name keeps the user's spelling, so
// "plan.JPG" is written as is, while a trailing dot is dropped ("/d/plan." becomes "/d/plan.bmp").
TEST(PictureExportTarget, ExtensionRules)
{
    const struct {
        const char* Name;
        const char* Extension;
        // Empty when the format writes no file at all, as for SVG.
        const char* Written;
    } cases[] = {
        {"/d/plan", "bmp", "/d/plan.bmp"},
        {"/d/plan.", "bmp", "/d/plan.bmp"},
        {"/d.dir/plan", "bmp", "/d.dir/plan.bmp"}, // a dot in a folder is no extension
        {"/d/plan.bmp", "bmp", "/d/plan.bmp"},
        {"/d/plan.JPG", "jpg", "/d/plan.JPG"},
        {"/d/plan.jpeg", "jpeg", "/d/plan.jpeg"},
        {"/d/plan.Emf", "emf", "/d/plan.Emf"},
        {"/d/plan.wmf", "wmf", "/d/plan.wmf"},
        // A name whose extension no filter offers gets a bitmap under ".bmp",
        // never bitmap data under another format's name.
        {"/d/plan.png", "bmp", "/d/plan.png.bmp"},
        {"/d/план.схема", "bmp", "/d/план.схема.bmp"},
        // SVG: nothing is written.
        {"/d/plan.svg", "svg", ""},
        {"/d/plan.SVG", "svg", ""},
    };
    for (const auto& c : cases) {
        const TExportTarget target = ExportTargetOf(QString::fromUtf8(c.Name));
        EXPECT_EQ(target.Extension, QString::fromUtf8(c.Extension)) << c.Name;
        EXPECT_EQ(target.FileName, QString::fromUtf8(c.Written)) << c.Name;
    }
    // The dialog offers exactly five filters, and the bitmap filter is the one preselected.
    EXPECT_EQ(ExportFilters().size(), 5);
    EXPECT_EQ(DefaultExportFilter(), QStringLiteral("Bitmaps (*.bmp)"));
}

// Each test starts from a 200×120-pixel page with one figure on the drawing and one on layer 1.
// Painted is captured before any test changes the scheme, and dialog messages are collected
// instead of shown.
class PictureExport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFormatTestClasses(); }

    PictureExport()
    {
        // Document units are 1000 per pixel: a width of 200 × 1000 paints a picture 200 pixels
        // wide, as the first test asserts.
        S.Panel.SetDocWidth(200 * 1000);
        S.Panel.SetDocHeight(120 * 1000);
        // Figures on the drawing and on the title block: the picture shows the whole drawing.
        Figures({10000, 10000, 90000, 70000}, nullptr);
        // This figure covers pixels 100–190 by 20–110, on layer 1 rather than the drawing's own
        // layer, so it shows whether the export covers more than one layer.
        Figures({100000, 20000, 190000, 110000}, S.Panel.Layers()->GetLayer(1));
        // This is the reference every export is compared against; tests that add controls first
        // assert that the painting is unchanged.
        Painted = PaintDocumentImage(S.Panel);
        // Each message box is recorded as "title|text", so a test can check both title and text in
        // one string comparison.
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString& title) {
            Messages << title + QLatin1Char('|') + text;
        };
    }
    void Figures(const TRect& rect, TFlexLayer* layer)
    {
        // ASSERT_NE inside a void helper only returns from the helper, so a failed creation skips
        // SetDocRect but the test goes on.
        TFlexControl* c = S.Panel.CreateControl(ControlClassOf<TTestFigures>(), rect.Left, rect.Top, false, layer);
        ASSERT_NE(c, nullptr);
        c->SetDocRect(rect);
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
    // The file as Qt's image readers see it: its format and picture.
    static QImage Read(const QString& path, QByteArray& format)
    {
        // The format is read from the file's bytes, not its extension. This is how "d.png" can be
        // shown to hold bitmap data in a file named "d.png.bmp".
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        format = reader.format();
        // Converting to RGB32 lets a decoded 24-bit BMP compare equal to Painted pixel for pixel.
        return reader.read().convertToFormat(QImage::Format_RGB32);
    }

    TDialogAnswers Answers;
    TDrawnScheme S;
    // Removed with the fixture, so each test writes into an empty folder.
    QTemporaryDir Dir;
    QImage Painted;
    QStringList Messages;
};

TEST_F(PictureExport, NameWithoutExtensionWritesABitmapOfThePage)
{
    ASSERT_EQ(Painted.size(), QSize(200, 120));
    // Both figures are in the picture: yellow inside each.
    EXPECT_EQ(Painted.pixelColor(20, 20), QColor(255, 255, 0));
    // The point (110, 30) lies inside the layer-1 figure, so this checks that the painting covers
    // that layer too.
    EXPECT_EQ(Painted.pixelColor(110, 30), QColor(255, 255, 0));
    const QString written = ExportPicture(S.Panel, Path("plan"));
    EXPECT_EQ(written, Path("plan.bmp"));
    // No file is created under the bare name; only the ".bmp" name is written.
    EXPECT_FALSE(QFile::exists(Path("plan")));
    QByteArray format;
    const QImage bmp = Read(written, format);
    EXPECT_EQ(format, QByteArray("bmp"));
    // Exact equality holds because a bitmap is lossless.
    EXPECT_EQ(bmp, Painted);
}

TEST_F(PictureExport, JpegAndBitmapOpenInQtsReadersAsPainted)
{
    const struct {
        const char* Name;
        const char* Format;
        double Tolerance; // share of figure pixels off by more than 48 in a channel
    } cases[] = {{"a.jpg", "jpeg", 0.01}, {"b.JPEG", "jpeg", 0.01}, {"c.bmp", "bmp", 0}, {"d.png", "bmp", 0}};
    for (const auto& c : cases) {
        const QString written = ExportPicture(S.Panel, Path(c.Name));
        ASSERT_FALSE(written.isEmpty()) << c.Name;
        QByteArray format;
        const QImage image = Read(written, format);
        EXPECT_EQ(format, QByteArray(c.Format)) << c.Name;
        ASSERT_EQ(image.size(), Painted.size()) << c.Name;
        EXPECT_LE(Mismatch(Painted, image), c.Tolerance) << c.Name;
    }
    // JPEG from libjpeg: the file starts with the JPEG marker.
    EXPECT_TRUE(ReadFileBytes(Path("a.jpg")).startsWith(QByteArray("\xFF\xD8\xFF", 3)));
    EXPECT_TRUE(QFile::exists(Path("d.png.bmp")));
    // No file is created under the ".png" name, so no file holds bitmap data under a PNG name.
    EXPECT_FALSE(QFile::exists(Path("d.png")));
}

TEST_F(PictureExport, MetafilesOpenInOutsideReadersAsPainted)
{
    // The test is skipped rather than failed when any outside converter is absent.
    for (const char* tool : {"emf2svg-conv", "wmf2svg", "rsvg-convert"})
        if (const QString missing = MissingTool(QLatin1String(tool)); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    // A white sheet on the background layer: wmf2svg sizes its picture by
    // what is drawn, not by the file's frame.
    auto* sheet = dynamic_cast<TTestPaintBox*>(
        S.Panel.CreateControl(ControlClassOf<TTestPaintBox>(), 0, 0, false, S.Panel.Layers()->GetLayer(0)));
    ASSERT_NE(sheet, nullptr);
    sheet->FillColor = clWhite;
    sheet->SetDocRect({0, 0, 200000, 120000});
    // The white sheet matches the already white page, so Painted stays a valid reference.
    ASSERT_EQ(PaintDocumentImage(S.Panel), Painted);
    const struct {
        const char* Name;
        bool Enhanced;
    } cases[] = {{"plan.emf", true}, {"plan.wmf", false}};
    for (const auto& c : cases) {
        const QString written = ExportPicture(S.Panel, Path(c.Name));
        // Metafiles keep the name exactly as given.
        ASSERT_EQ(written, Path(c.Name));
        const QByteArray bytes = ReadFileBytes(written);
        const TMetafileInfo info = ReadMetafileInfo(bytes);
        EXPECT_EQ(info.Enhanced, c.Enhanced) << c.Name;
        // The metafile header reports the page in pixels, the same 200×120 as the painted image.
        EXPECT_EQ(info.Width, 200) << c.Name;
        EXPECT_EQ(info.Height, 120) << c.Name;
        if (c.Enhanced)
            EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
        else
            EXPECT_EQ(bytes.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4)); // placeable
        QString error;
        // The outside tools render the bytes at Painted's size; on failure, error holds the reason
        // shown in the assertion.
        const QImage theirs = OutsideMetafilePicture(bytes, c.Enhanced, Painted.size(), error);
        ASSERT_FALSE(theirs.isNull()) << c.Name << ": " << error.toStdString();
        // Saved for manual inspection only; nothing reads this file back.
        theirs.save(
            QStringLiteral(VARNEX_TEST_OUTPUT "/picture_export_") + QLatin1String(c.Name) + QStringLiteral(".png"));
        // The figures' insides agree for all but 2 % of their pixels (the
        // readers smooth edges their own way).
        EXPECT_LT(Mismatch(Painted, theirs), 0.02) << c.Name;
    }
}

TEST_F(PictureExport, SvgWritesNothingAndSaysSo)
{
    // Exporting directly to an SVG name returns an empty path.
    EXPECT_TRUE(ExportPicture(S.Panel, Path("plan.svg")).isEmpty());
    // The command offers the default filter. This answer picks an SVG name, so the command must
    // refuse it after the dialog.
    Answers->GetExportFileName = [this](QWidget*, const QStringList&, QString& name, QString& filter) {
        EXPECT_EQ(filter, DefaultExportFilter());
        name = Path("plan.svg");
        return true;
    };
    EXPECT_TRUE(ExecuteExportPicture(nullptr, S.Panel, QStringLiteral("plan")).isEmpty());
    // The folder stays empty, and exactly one message, titled "Экспорт", explains why.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Экспорт|") + NoSvgPictureText()}));
}

TEST_F(PictureExport, CommandWritesTheChosenFileAndCancelWritesNothing)
{
    QString suggested;
    // Answering with a name that has no extension checks that the command still adds ".bmp", like
    // ExportPicture.
    Answers->GetExportFileName = [&](QWidget*, const QStringList&, QString& name, QString& filter) {
        suggested = name;
        name = Path("chosen");
        filter = QStringLiteral("Bitmaps (*.bmp)");
        return true;
    };
    EXPECT_EQ(ExecuteExportPicture(nullptr, S.Panel, QStringLiteral("Документ 1")), Path("chosen.bmp"));
    // The document's name is passed to the dialog unchanged as the suggested file name.
    EXPECT_EQ(suggested, QStringLiteral("Документ 1"));
    EXPECT_TRUE(QFile::exists(Path("chosen.bmp")));
    // On cancel the name is filled in anyway; the command must ignore it because the dialog
    // returned false.
    Answers->GetExportFileName = [&](QWidget*, const QStringList&, QString& name, QString&) {
        name = Path("other.bmp");
        return false;
    };
    EXPECT_TRUE(ExecuteExportPicture(nullptr, S.Panel, QString()).isEmpty());
    EXPECT_FALSE(QFile::exists(Path("other.bmp")));
    // Cancelling is silent: no message box is shown.
    EXPECT_TRUE(Messages.isEmpty());
}

// Sizes each format can hold: an old-style metafile counts in 16 bits, so a
// wider page would come out cut (and squeezed into its header) without a word.
TEST_F(PictureExport, EachFormatTakesOnlyAPageItCanHold)
{
    struct TCase {
        const char* Name;
        // Converted to document units as pixels × 1000.
        int32_t Width, Height; // pixels
        bool Written;
    } cases[] = {
        {"edge.wmf", 32767, 100, true},
        {"wide.wmf", 32768, 100, false},
        {"tall.WMF", 100, 40000, false},
        {"wide.emf", 40000, 100, true},
        {"wide.bmp", 32768, 10, false},
        {"small.jpg", 300, 200, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(c.Name);
        // The pre-written bytes show whether a refused export touched the file: they must survive
        // unchanged.
        WriteFileBytes(path, QByteArray("earlier"));
        S.Panel.SetDocWidth(c.Width * 1000);
        S.Panel.SetDocHeight(c.Height * 1000);
        if (!c.Written) {
            EXPECT_THROW(ExportPicture(S.Panel, path), EFlexFileFormatError);
            EXPECT_EQ(ReadFileBytes(path), QByteArray("earlier"));
            continue;
        }
        EXPECT_EQ(ExportPicture(S.Panel, path), path);
        const QByteArray bytes = ReadFileBytes(path);
        // The case-insensitive "mf" ending catches ".wmf", ".WMF" and ".emf"; the other files are
        // checked through Qt's readers.
        if (path.endsWith(QLatin1String("mf"), Qt::CaseInsensitive)) {
            const TMetafileInfo info = ReadMetafileInfo(bytes);
            EXPECT_EQ(info.Width, c.Width);
            EXPECT_EQ(info.Height, c.Height);
        } else {
            QByteArray format;
            EXPECT_EQ(Read(path, format).size(), QSize(c.Width, c.Height));
        }
    }
}

TEST_F(PictureExport, APageTooLargeRaisesAndLeavesTheEarlierFile)
{
    const QString path = Path("plan.bmp");
    WriteFileBytes(path, QByteArray("earlier"));
    // A page of 100000 × 100000 pixels must raise the format error before anything is written,
    // leaving the earlier file intact.
    S.Panel.SetDocWidth(100000 * 1000);
    S.Panel.SetDocHeight(100000 * 1000);
    EXPECT_THROW(ExportPicture(S.Panel, path), EFlexFileFormatError);
    EXPECT_EQ(ReadFileBytes(path), QByteArray("earlier"));
}

} // namespace
