// Printing to a PDF file, read back by pdftoppm (poppler-utils).
#include "app/printing/preview_control.h"
#include "app/printing/preview_form.h"
#include "app/printing/printer_paper.h"
#include "app/common/printer_setup.h"
#include "platform/qt_canvas.h"
#include "print_test_util.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The dpi the pages are rasterised at: a fifth of the printer's 300.
constexpr int RasterDpi = 60;

class PrintToPdf : public PrintFixture {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        ASSERT_NE(Printer(), nullptr);
        TwoByTwoDocument();
        ReadPrinterPaper(Paper, Printer());
        Tiling.Panel = &Panel;
        Tiling.FileName = QStringLiteral("Документ 1");
        TileAtScale(100, Paper, Tiling);
        ASSERT_EQ(Tiling.SheetsAcross, 2);
        ASSERT_EQ(Tiling.SheetsDown, 2);
        Printer()->setOutputFileName(PdfPath());
    }

    // The pages of the PDF file as images.
    std::vector<QImage> Pages(const char* name)
    {
        const QString prefix = Dir.filePath(QLatin1String(name));
        QProcess run;
        run.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(RasterDpi), QStringLiteral("-png"), PdfPath(), prefix});
        EXPECT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        const QStringList files =
            QDir(Dir.path()).entryList({QLatin1String(name) + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            pages.push_back(QImage(Dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
            const QString shot = QStringLiteral(VARNEX_TEST_OUTPUT "/print_") + file;
            QFile::remove(shot);
            QFile::copy(Dir.filePath(file), shot);
        }
        return pages;
    }

    // What a sheet shows, painted by the document painter at the raster's
    // resolution (a fifth of the printer's pixels).
    QImage Expected(int sheet, QSize size, bool background, bool grey = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(&image);
        TPaintContext context = TPaintContext::Page({0, 0, size.width(), size.height()}, Tiling.PrintZoom / 5,
            {Tiling.SheetLeft(sheet) / 5, Tiling.SheetTop(sheet) / 5}, false, background);
        context.ClipToRect = true;
        Panel.PaintDocument(canvas, context);
        canvas.Finish();
        if (grey)
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int g = qGray(image.pixel(x, y));
                    image.setPixel(x, y, qRgb(g, g, g));
                }
        return image;
    }

    // The share of pixels whose colours differ by more than a blur of edges.
    static double Mismatch(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return 1.0;
        int64_t differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 90)
                    ++differ;
            }
        return double(differ) / (int64_t(a.width()) * a.height());
    }

    // The pixel of a point of the document (millimetres) on the raster of a sheet.
    QPoint At(int sheet, double xMm, double yMm) const
    {
        const double perMm = Paper.PxPerMm / 5;
        return QPoint(
            int(xMm * perMm - Tiling.SheetLeft(sheet) / 5.0), int(yMm * perMm - Tiling.SheetTop(sheet) / 5.0));
    }

    TPaperMetrics Paper;
    TPaperFlex Tiling;
};

bool IsGrey(const QColor& c) { return std::abs(c.red() - c.green()) <= 3 && std::abs(c.green() - c.blue()) <= 3; }

// Four sheets give four pages, each the document painted at its sheet's
// origin (within 1.5 % of the pixels: edges rounded differently).
TEST_F(PrintToPdf, EachSheetIsOnePageShowingTheDocumentAtTheSheetsOrigin)
{
    TPrintJob job;
    job.Sheets = {0, 1, 2, 3};
    job.PrintColor = true;
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 4);
    const std::vector<QImage> pages = Pages("all");
    ASSERT_EQ(pages.size(), 4u);
    for (int sheet = 0; sheet < 4; ++sheet) {
        SCOPED_TRACE(sheet);
        const QImage expected = Expected(sheet, pages[size_t(sheet)].size(), true);
        expected.save(QStringLiteral(VARNEX_TEST_OUTPUT "/print_expected_%1.png").arg(sheet));
        EXPECT_LT(Mismatch(pages[size_t(sheet)], expected), 0.015);
    }
    // The areas land where they belong.
    EXPECT_EQ(pages[0].pixelColor(At(0, 60, 60)), QColor(Qt::red));
    EXPECT_EQ(pages[1].pixelColor(At(1, 265, 75)), QColor(Qt::green));
    EXPECT_EQ(pages[2].pixelColor(At(2, 75, 370)), QColor(Qt::blue));
    for (int sheet = 0; sheet < 4; ++sheet) // the area across all four
        EXPECT_EQ(pages[size_t(sheet)].pixelColor(At(sheet, sheet % 2 ? 215 : 205, sheet / 2 ? 300 : 290)),
            QColor(Qt::yellow))
            << sheet;
}

// Sheets switched off are not printed; the background is printed only with
// its option; without PrintColor the page is in grey levels.
TEST_F(PrintToPdf, OnlyChosenSheetsInGreyWithoutTheBackground)
{
    TPrintJob job;
    job.Sheets = {0, 3};
    job.PrintColor = false;
    job.PrintBackground = false;
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 2);
    const std::vector<QImage> pages = Pages("chosen");
    ASSERT_EQ(pages.size(), 2u);
    const QColor red = pages[0].pixelColor(At(0, 60, 60));
    EXPECT_TRUE(IsGrey(red) && red.red() < 200) << red.name().toStdString();
    EXPECT_LT(Mismatch(pages[1], Expected(3, pages[1].size(), false, true)), 0.015);
    // Where the background would be: white.
    EXPECT_EQ(pages[1].pixelColor(At(3, 280, 380)), QColor(Qt::white));
    for (const QImage& page : pages)
        for (int y = 0; y < page.height(); y += 7)
            for (int x = 0; x < page.width(); x += 7)
                ASSERT_TRUE(IsGrey(page.pixelColor(x, y))) << x << ", " << y;

    job.PrintColor = true;
    job.PrintBackground = true;
    job.Sheets = {3};
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 1);
    const std::vector<QImage> withBackground = Pages("background");
    ASSERT_EQ(withBackground.size(), 1u);
    EXPECT_EQ(withBackground[0].pixelColor(At(3, 280, 380)), QColor(Qt::magenta));
}

// Copies on a printer that makes none itself: the pages are sent again, in
// runs when collated, each repeated when not.
TEST_F(PrintToPdf, CopiesAreSentCollatedOrNot)
{
    TPrintJob job;
    job.Sheets = {0, 1};
    job.Copies = 2;
    job.PrintColor = true;
    job.Collate = true;
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 4);
    std::vector<QImage> pages = Pages("collated");
    ASSERT_EQ(pages.size(), 4u);
    auto isRed = [&](const QImage& page) { return page.pixelColor(At(0, 60, 60)) == QColor(Qt::red); };
    EXPECT_TRUE(isRed(pages[0]) && !isRed(pages[1]) && isRed(pages[2]) && !isRed(pages[3]));
    job.Collate = false;
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 4);
    pages = Pages("uncollated");
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(isRed(pages[0]) && isRed(pages[1]) && !isRed(pages[2]) && !isRed(pages[3]));
}

TEST_F(PrintToPdf, APrinterThatCannotStartRaisesAndNothingIsSent)
{
    Printer()->setOutputFileName(Dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    TPrintJob job;
    job.Sheets = {0};
    EXPECT_THROW(PrintSheets(*Printer(), Tiling, job), Exception);
    job.Sheets = {7, -1}; // no such sheets
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 0);
}

// A drawing the size of the A4 sheet, printed on A4 with the page set-up's
// margins of the options: at 100 % it is one sheet in the preview and one
// printed page, its corners at the paper's corners (a PDF page has no
// unprintable edge; the drawing brings its frame's margins itself).
class A4Drawing : public PrintToPdf {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        ASSERT_NE(Printer(), nullptr);
        ApplyPrinterOptions(TVxOption{}, Printer());
        ASSERT_GT(Printer()->pageLayout().margins(QPageLayout::Millimeter).left(), 20);
        Panel.SetDocWidth(210 * UnitsPerMm);
        Panel.SetDocHeight(297 * UnitsPerMm);
        Fill(0, 0, 12, 12, clRed);
        Fill(198, 285, 210, 297, clBlue);
        Fill(20, 5, 205, 6, clBlack); // the frame's top edge
        ReadPrinterPaper(Paper, Printer());
        Tiling.Panel = &Panel;
        Tiling.FileName = QStringLiteral("A4");
        Printer()->setOutputFileName(PdfPath());
    }
};

TEST_F(A4Drawing, AtOneHundredPercentItIsOneSheetAndOnePage)
{
    TileAtScale(100, Paper, Tiling);
    EXPECT_EQ(Tiling.SheetsAcross, 1);
    EXPECT_EQ(Tiling.SheetsDown, 1);
    EXPECT_NEAR(Paper.PageWidthMm, 210, 1);
    EXPECT_NEAR(Paper.PageHeightMm, 297, 1);
    {
        int scale = 100;
        TfmPreview preview(Panel, QStringLiteral("A4"), scale, AppOptions);
        preview.resize(700, 800);
        preview.show();
        EXPECT_EQ(preview.Preview()->SheetCount(), 1);
        EXPECT_FALSE(preview.Preview()->GridShown());
        preview.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/preview_a4_100.png"));
    }
    TPrintJob job;
    job.Sheets = {0};
    job.PrintColor = true;
    EXPECT_EQ(PrintSheets(*Printer(), Tiling, job), 1);
    const std::vector<QImage> pages = Pages("a4");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].pixelColor(At(0, 6, 6)), QColor(Qt::red));
    EXPECT_EQ(pages[0].pixelColor(At(0, 204, 291)), QColor(Qt::blue));
    EXPECT_EQ(pages[0].pixelColor(At(0, 100, 5.5)), QColor(Qt::black));
    // The printer keeps its page set-up.
    EXPECT_FALSE(Printer()->fullPage());
    EXPECT_GT(Printer()->pageLayout().margins(QPageLayout::Millimeter).left(), 20);
}

} // namespace
