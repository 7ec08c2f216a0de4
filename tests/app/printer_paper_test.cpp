#include "app/printing/printer_paper.h"
#include "app/common/printer_setup.h"
#include "print_test_util.h"
#include "test_files.h"
#include "app/common/options_file.h"
#include "platform/ini_file.h"
#include "tests/support/scheme/options_reset.h"

#include <QPrinter>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

TEST(PrinterPaper, WithoutAPrinterThePaperIsA4Landscape)
{
    TPaperMetrics paper;
    ReadPrinterPaper(paper, nullptr);
    EXPECT_EQ(paper.PageWidthPx, 297000);
    EXPECT_EQ(paper.PageHeightPx, 210000);
    EXPECT_EQ(paper.PhysWidthPx, 297000);
    EXPECT_EQ(paper.PhysHeightPx, 210000);
    EXPECT_EQ(paper.PageWidthMm, 297);
    EXPECT_EQ(paper.PageHeightMm, 210);
    EXPECT_EQ(paper.PhysWidthMm, 297);
    EXPECT_EQ(paper.PhysHeightMm, 210);
    EXPECT_DOUBLE_EQ(paper.PxPerMm, 1000.0);
}

// A PDF printer on A4 with the page set-up's margins: the printable area is
// what the printer reaches, the whole sheet for a PDF page; the margins do
// not make it smaller.
TEST(PrinterPaper, APdfPrinterGivesItsPrintableAreaAndPhysicalPage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(25, 5, 6, 7), QPageLayout::Millimeter);
    TPaperMetrics paper;
    ReadPrinterPaper(paper, &printer);
    // Qt keeps A4 as 595 x 842 points: a few pixels less than 210 x 297 mm.
    const double pxPerMm = 600 / 25.4;
    EXPECT_NEAR(paper.PageWidthPx, 210 * pxPerMm, 6);
    EXPECT_NEAR(paper.PageHeightPx, 297 * pxPerMm, 6);
    EXPECT_NEAR(paper.PhysWidthPx, 210 * pxPerMm, 6);
    EXPECT_NEAR(paper.PhysHeightPx, 297 * pxPerMm, 6);
    EXPECT_NEAR(paper.PageWidthMm, 210, 1);
    EXPECT_NEAR(paper.PageHeightMm, 297, 1);
    EXPECT_NEAR(paper.PhysWidthMm, 210, 1);
    EXPECT_NEAR(paper.PhysHeightMm, 297, 1);
    EXPECT_DOUBLE_EQ(paper.PxPerMmX, double(paper.PageWidthPx) / paper.PageWidthMm);
    EXPECT_DOUBLE_EQ(paper.PxPerMm, std::min(paper.PxPerMmX, paper.PxPerMmY));
    // The printer's own page set-up is left as it was.
    EXPECT_DOUBLE_EQ(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 25.0);
}

TEST(SheetTiling, SheetsAcrossAndDownAreTheDocumentOverTheSheetRoundedUp)
{
    const TPaperMetrics paper = TenPixelsPerMm();
    struct TRow {
        double widthMm, heightMm; // the document
        int32_t scale;
        int32_t across, down;
    } rows[] = {
        {800, 300, 100, 2, 1},  // exactly twice as wide as a sheet
        {804, 300, 100, 3, 1},  // 2.01 sheets
        {400, 300, 100, 1, 1},  // exactly one sheet
        {400, 300, 200, 2, 2},  // the same at twice the scale
        {400, 301, 100, 1, 2},  // a millimetre more than a sheet high
        {1000, 1000, 50, 2, 2}, // 500 x 500 mm printed
        {1, 1, 100, 1, 1},      // a tiny document still has one sheet
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.widthMm << " x " << row.heightMm << " mm at " << row.scale);
        TFlexPanel panel;
        panel.SetDocWidth(int32_t(row.widthMm * UnitsPerMm));
        panel.SetDocHeight(int32_t(row.heightMm * UnitsPerMm));
        TPaperFlex tiling;
        tiling.Panel = &panel;
        TileAtScale(row.scale, paper, tiling);
        EXPECT_EQ(tiling.SheetsAcross, row.across);
        EXPECT_EQ(tiling.SheetsDown, row.down);
        EXPECT_EQ(tiling.TotalWidthPx, row.across * 4000);
        EXPECT_EQ(tiling.TotalHeightPx, row.down * 3000);
        EXPECT_EQ(tiling.DocWidthPx, int32_t(std::lround(row.widthMm * row.scale / 100 * 10)));
        EXPECT_DOUBLE_EQ(tiling.SheetsAcrossReal, tiling.DocWidthPx / 4000.0);
        // The printer zoom paints the document at DocWidthPx printer pixels.
        EXPECT_EQ(tiling.PrintZoom, row.scale * 10 / 4);
        EXPECT_NEAR(double(panel.DocWidth()) * tiling.PrintZoom / 100 / 1000, tiling.DocWidthPx, 1);
    }
}

// The fit scale is the largest whole percentage at which the document is one
// sheet: one per cent more needs a second sheet.
TEST(SheetTiling, TheFitScaleIsTheLargestWholePercentageOnOneSheet)
{
    const TPaperMetrics paper = TenPixelsPerMm();
    const struct {
        int32_t widthMm, heightMm, scale;
    } rows[] = {{333, 222, 120}, {200, 150, 200}, {1000, 100, 40}, {100, 900, 33}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.widthMm << " x " << row.heightMm);
        TFlexPanel panel;
        panel.SetDocWidth(row.widthMm * UnitsPerMm);
        panel.SetDocHeight(row.heightMm * UnitsPerMm);
        TPaperFlex tiling;
        EXPECT_EQ(CalcSheetTiling(paper, &panel, tiling), row.scale);
        EXPECT_EQ(tiling.Panel, &panel);
        EXPECT_EQ(tiling.Scale, row.scale);
        EXPECT_EQ(tiling.SheetCount(), 1);
        TileAtScale(row.scale + 1, paper, tiling);
        EXPECT_GT(tiling.SheetCount(), 1);
    }
}

// A document far larger than the sheet still gets a scale that paints; a
// typed scale beyond what the panel can paint on the printer is limited.
TEST(SheetTiling, ScalesStayWithinWhatThePanelPaints)
{
    const TPaperMetrics paper = TenPixelsPerMm();
    TFlexPanel panel;
    panel.SetDocWidth(500000 * UnitsPerMm / 10); // 50 m
    panel.SetDocHeight(300 * UnitsPerMm);
    TPaperFlex tiling;
    EXPECT_EQ(CalcSheetTiling(paper, &panel, tiling), 1);
    EXPECT_GE(tiling.PrintZoom, 1);
    EXPECT_EQ(tiling.SheetsAcross, 2); // 50 000 mm at 1 % = 500 mm = 5000 px

    TileAtScale(10000000, paper, tiling);
    EXPECT_EQ(tiling.Scale, MaxPrintScale(paper));
    EXPECT_LE(tiling.PrintZoom, TFlexPanel::MaxScale);
    TileAtScale(-5, paper, tiling);
    EXPECT_EQ(tiling.Scale, 1);
}

class PrinterOptions : public PrintFixture {};

// The options go onto the printer and come back unchanged; the PDF printer
// has no name in the options.
TEST_F(PrinterOptions, OrientationAndMarginsRoundTripThroughThePrinter)
{
    QPrinter* printer = Printer();
    ASSERT_NE(printer, nullptr);
    TVxOption options;
    options.PrintOrientation = 1;
    ApplyPrinterOptions(options, printer);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_DOUBLE_EQ(margins.left(), 25.0);
    EXPECT_DOUBLE_EQ(margins.top(), 5.0);
    EXPECT_DOUBLE_EQ(margins.right(), 6.0);
    EXPECT_DOUBLE_EQ(margins.bottom(), 7.0);

    TVxOption stored;
    stored.PrinterName = QStringLiteral("stale");
    StorePrinterOptions(stored, printer);
    EXPECT_EQ(stored.PrinterName, QString());
    EXPECT_EQ(stored.PrintOrientation, 1);
    EXPECT_EQ(stored.MarginLeft, 2500);
    EXPECT_EQ(stored.MarginTop, 500);
    EXPECT_EQ(stored.MarginRight, 600);
    EXPECT_EQ(stored.MarginBottom, 700);
    EXPECT_EQ(stored.PrintWidth, printer->width());
    EXPECT_EQ(stored.PrintHeight, printer->height());
    EXPECT_GT(stored.PrintWidth, stored.PrintHeight); // landscape
}

// A stored printer that is not installed keeps the printer and its
// orientation; the margins still apply.
TEST_F(PrinterOptions, AnUnknownPrinterNameLeavesThePrinterButAppliesTheMargins)
{
    QPrinter* printer = Printer();
    ASSERT_NE(printer, nullptr);
    TVxOption options;
    options.PrinterName = QStringLiteral("no such printer here");
    options.PrintOrientation = 1;
    options.MarginLeft = 1000;
    ApplyPrinterOptions(options, printer);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_DOUBLE_EQ(printer->pageLayout().margins(QPageLayout::Millimeter).left(), 10.0);
}

TEST_F(PrinterOptions, WithoutAPrinterOnlyTheNameIsCleared)
{
    TVxOption options;
    options.PrinterName = QStringLiteral("gone");
    options.MarginTop = 1234;
    StorePrinterOptions(options, nullptr);
    EXPECT_EQ(options.PrinterName, QString());
    EXPECT_EQ(options.MarginTop, 1234);
    ApplyPrinterOptions(options, nullptr); // nothing to apply to
}

// The printer is made with the choices of the last run, and what is chosen on
// it in this run goes back into the options file at exit.
TEST(PrinterAcrossRuns, TheLastRunsChoicesAreOnThePrinterAndThisRunsGoBack)
{
    QTemporaryDir dir;
    const test::TOptionsReset reset(dir.path() + QStringLiteral("/varnex"));
    ResetPrinter();
    test::WriteAll(dir.filePath(QStringLiteral("varnex.ini")), "[PRINT]\r\nOrientation=1\r\nMarginLeft=1500\r\n");
    LoadProgramOptions();
    QPrinter* printer = Printer();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(printer->pageLayout().margins(QPageLayout::Millimeter).left(), 15.0);
    printer->setPageMargins(QMarginsF(11, 12, 13, 14), QPageLayout::Millimeter);
    printer->setPageOrientation(QPageLayout::Portrait);
    const QStringList errors = SaveProgramOptions();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("\n")).toStdString();
    ResetPrinter();
    const TIniFile ini(dir.filePath(QStringLiteral("varnex.ini")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PRINT"), QStringLiteral("Orientation"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PRINT"), QStringLiteral("MarginLeft"), -1), 1100);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PRINT"), QStringLiteral("MarginTop"), -1), 1200);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PRINT"), QStringLiteral("MarginRight"), -1), 1300);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PRINT"), QStringLiteral("MarginBottom"), -1), 1400);
}

} // namespace
