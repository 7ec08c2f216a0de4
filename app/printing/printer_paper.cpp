/*
 * Measures the printer's printable page into TPaperMetrics, falling back to an A4 landscape page
 * when there is no usable printer. It tiles a document over sheets of that page at a print scale
 * or at the fit scale, paints one sheet through the panel's PaintDocument, and sends a whole job
 * through QPrinter. ReadPrinterPaper must run before TileAtScale or CalcSheetTiling, and
 * tiling.Panel must be set before TileAtScale, since it reads the document size from it. Document
 * units are 4000 per millimetre, and the tiling turns them into printer pixels through the paper's
 * PxPerMm.
 */
#include "app/printing/printer_paper.h"

#include "platform/exceptions.h"
#include "platform/qt_canvas.h"
#include "vector/flex_panel.h"
#include "vector/paint_context.h"

#include <QPageLayout>
#include <QPrinter>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// Document units per millimetre.
constexpr double UnitsPerMm = 4000.0;

// NaN and infinities give 0. Other values are rounded half away from zero (2.5 gives 3) and
// clamped to ±2147483647.
int32_t RoundToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::llround(value), -2147483647LL, 2147483647LL));
}

// The fallback page uses 1000 pixels per millimetre, so 297 mm is 297000 pixels.
void A4Landscape(TPaperMetrics& paper)
{
    paper.PageWidthPx = paper.PhysWidthPx = 297000;
    paper.PageHeightPx = paper.PhysHeightPx = 210000;
    paper.PageWidthMm = paper.PhysWidthMm = 297;
    paper.PageHeightMm = paper.PhysHeightMm = 210;
    paper.PxPerMmX = paper.PxPerMmY = paper.PxPerMm = 1000.0;
}

} // namespace

QRect PrintableRectPixels(const QPrinter& printer)
{
    // The part of the paper the printer can reach: the whole paper less the
    // printer's own unprintable edges (none for a PDF file). The margins of
    // the page set-up do not make the sheet smaller: a drawing brings its
    // frame and the frame's margins with it.
    QPageLayout layout = printer.pageLayout();
    // StandardMode keeps margins within the printer's limits, so setting exactly the minimum
    // margins gives the largest reachable paint rectangle.
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    return layout.paintRectPixels(printer.resolution());
}

void ReadPrinterPaper(TPaperMetrics& paper, const QPrinter* printer)
{
    // Reset first, so no field keeps a value from an earlier printer.
    paper = {};
    if (!printer || !printer->isValid()) {
        A4Landscape(paper);
        return;
    }
    QPageLayout layout = printer->pageLayout();
    // Built the same way as in PrintableRectPixels, so the millimetre rectangle below matches the
    // pixel rectangle.
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    const QRect printable = PrintableRectPixels(*printer);
    const QRectF printableMm = layout.paintRect(QPageLayout::Millimeter);
    paper.PageWidthPx = printable.width();
    paper.PageHeightPx = printable.height();
    paper.PageWidthMm = RoundToInt(printableMm.width());
    paper.PageHeightMm = RoundToInt(printableMm.height());
    // A zero size would divide by zero in the ratios below.
    if (paper.PageWidthPx <= 0 || paper.PageHeightPx <= 0 || paper.PageWidthMm <= 0 || paper.PageHeightMm <= 0) {
        A4Landscape(paper);
        return;
    }
    paper.PxPerMmX = double(paper.PageWidthPx) / paper.PageWidthMm;
    paper.PxPerMmY = double(paper.PageHeightPx) / paper.PageHeightMm;
    // The smaller density is used for both directions. For example, 2480 px over 210 mm (about
    // 11.8 px/mm) against 3508 px over 297 mm keeps the lower of the two.
    paper.PxPerMm = std::min(paper.PxPerMmX, paper.PxPerMmY);
    const QRect phys = layout.fullRectPixels(printer->resolution());
    paper.PhysWidthPx = phys.width();
    paper.PhysHeightPx = phys.height();
    // The physical size in millimetres is scaled from the printable ratio rather than read. For
    // example, printable 2400 px / 203 mm with a physical width of 2480 px gives about 209.8,
    // which rounds to 210.
    paper.PhysWidthMm = RoundToInt(double(paper.PhysWidthPx) / paper.PageWidthPx * paper.PageWidthMm);
    paper.PhysHeightMm = RoundToInt(double(paper.PhysHeightPx) / paper.PageHeightPx * paper.PageHeightMm);
}

int32_t MaxPrintScale(const TPaperMetrics& paper)
{
    // PrintZoom = scale x PxPerMm x 1000 / 4000 must stay within the panel's scales.
    if (!(paper.PxPerMm > 0))
        return 1;
    const double limit = std::floor(TFlexPanel::MaxScale * UnitsPerMm / (paper.PxPerMm * 1000.0));
    return static_cast<int32_t>(std::clamp(limit, 1.0, 1000000.0));
}

int32_t CalcSheetTiling(const TPaperMetrics& paper, TFlexPanel* panel, TPaperFlex& tiling)
{
    tiling.Panel = panel;
    int32_t scale = 100;
    if (panel && panel->DocWidth() > 0 && panel->DocHeight() > 0 && paper.PxPerMm > 0) {
        // Each ratio is the scale in per cent at which the document exactly spans the printable
        // area. On the fallback page, a document 400 mm wide (1,600,000 units) gives
        // 297000·4000/1600000·100/1000 = 74.25. At 100 mm high it gives 210, so floor(74.25) = 74
        // is chosen.
        const double scaleX = double(paper.PageWidthPx) * UnitsPerMm / panel->DocWidth() * 100.0 / paper.PxPerMm;
        const double scaleY = double(paper.PageHeightPx) * UnitsPerMm / panel->DocHeight() * 100.0 / paper.PxPerMm;
        // A document larger than a hundred sheets across still gets a scale
        // that can be painted.
        scale = static_cast<int32_t>(std::clamp(std::floor(std::min(scaleX, scaleY)), 1.0, 1000000.0));
    }
    // TileAtScale can clamp further to MaxPrintScale, so the scale returned is read back from the
    // tiling. Without a panel or with an empty document the scale is 100.
    TileAtScale(scale, paper, tiling);
    return tiling.Scale;
}

void TileAtScale(int32_t scale, const TPaperMetrics& paper, TPaperFlex& tiling)
{
    tiling.Scale = std::clamp(scale, 1, MaxPrintScale(paper));
    const double s = tiling.Scale;
    // On the fallback page, scale 100 gives 100·1000·1000/4000 = 25000.
    tiling.PrintZoom = RoundToInt(s * paper.PxPerMm * 1000.0 / UnitsPerMm);
    const int32_t docWidth = tiling.Panel ? tiling.Panel->DocWidth() : 0;
    const int32_t docHeight = tiling.Panel ? tiling.Panel->DocHeight() : 0;
    // The document's millimetres times scale/100 times pixels per millimetre. For example, 400 mm
    // at 74 % on 1000 px/mm gives 296000 px, which is 0.997 of a 297000 px sheet.
    tiling.DocWidthPx = RoundToInt(docWidth / UnitsPerMm * s / 100.0 * paper.PxPerMm);
    tiling.DocHeightPx = RoundToInt(docHeight / UnitsPerMm * s / 100.0 * paper.PxPerMm);
    tiling.SheetWidthPx = paper.PageWidthPx;
    tiling.SheetHeightPx = paper.PageHeightPx;
    tiling.SheetsAcrossReal = tiling.SheetWidthPx > 0 ? double(tiling.DocWidthPx) / tiling.SheetWidthPx : 0;
    tiling.SheetsDownReal = tiling.SheetHeightPx > 0 ? double(tiling.DocHeightPx) / tiling.SheetHeightPx : 0;
    // An empty document still has one sheet to show.
    tiling.SheetsAcross = std::max(1, RoundToInt(std::ceil(tiling.SheetsAcrossReal)));
    tiling.SheetsDown = std::max(1, RoundToInt(std::ceil(tiling.SheetsDownReal)));
    tiling.TotalWidthPx = tiling.SheetsAcross * tiling.SheetWidthPx;
    tiling.TotalHeightPx = tiling.SheetsDown * tiling.SheetHeightPx;
}

void PaintSheet(TCanvas& canvas, const TPaperFlex& tiling, int sheet, const TSheetPaint& how, TPoint at)
{
    // An absent panel or a sheet outside the grid paints nothing.
    if (!tiling.Panel || sheet < 0 || sheet >= tiling.SheetCount())
        return;
    // The offset moves the sheet's document pixel onto the canvas point at. For example, with two
    // sheets across, sheet 3 is column 1, row 1, so it starts at one sheet width and one sheet
    // height into the document.
    TPaintContext context =
        TPaintContext::Page({at.X, at.Y, at.X + tiling.SheetWidthPx, at.Y + tiling.SheetHeightPx}, tiling.PrintZoom,
            {tiling.SheetLeft(sheet) - at.X, tiling.SheetTop(sheet) - at.Y}, how.Preview, how.PrintBackground);
    context.ClipToRect = true;
    context.Monochrome = how.Monochrome;
    tiling.Panel->PaintDocument(canvas, context);
}

int PrintSheets(QPrinter& printer, const TPaperFlex& tiling, const TPrintJob& job)
{
    // Sheets outside the grid are dropped. If none remain, or there is no panel, the printer is
    // left untouched and 0 is returned.
    std::vector<int> sheets;
    for (int sheet : job.Sheets)
        if (sheet >= 0 && sheet < tiling.SheetCount())
            sheets.push_back(sheet);
    if (sheets.empty() || !tiling.Panel)
        return 0;
    const int copies = std::max(1, job.Copies);
    printer.setDocName(tiling.FileName);
    printer.setColorMode(job.PrintColor ? QPrinter::Color : QPrinter::GrayScale);
    // A printer that makes copies itself gets each page once; otherwise every
    // copy is sent: whole runs of the pages when collated, each page repeated
    // when not.
    std::vector<int> pages;
    // The count is set first and read back, because a printer that cannot keep it reports another
    // value.
    printer.setCopyCount(copies);
    printer.setCollateCopies(job.Collate);
    if (printer.copyCount() == copies && printer.supportsMultipleCopies()) {
        pages = sheets;
    } else {
        printer.setCopyCount(1);
        if (job.Collate) {
            // With copies = 2 and sheets {0, 1}, collating sends 0, 1, 0, 1 and not collating
            // sends 0, 0, 1, 1.
            for (int c = 0; c < copies; ++c)
                pages.insert(pages.end(), sheets.begin(), sheets.end());
        } else {
            for (int sheet : sheets)
                pages.insert(pages.end(), static_cast<size_t>(copies), sheet);
        }
    }
    // The page is painted from the paper's corner, each sheet where the
    // printer's reach begins.
    const bool fullPage = printer.fullPage();
    // The guard restores the printer's full-page setting on every exit, exceptions included.
    const auto restore = qScopeGuard([&printer, fullPage] { printer.setFullPage(fullPage); });
    printer.setFullPage(true);
    const QRect printable = PrintableRectPixels(printer);
    const TPoint at{printable.left(), printable.top()};
    TQtCanvas canvas(static_cast<QPaintDevice*>(&printer));
    // Creating the canvas starts painting on the printer. If painting is not active, the error
    // names the PDF file or the printer.
    if (!printer.paintingActive()) {
        const QString where =
            printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
        throw Exception(QStringLiteral("Не удалось начать печать: %1").arg(where));
    }
    // Not a preview page; monochrome exactly when colour printing is off.
    const TSheetPaint how{false, job.PrintBackground, !job.PrintColor};
    int sent = 0;
    for (int sheet : pages) {
        // Each page after the first needs a new printer page; a failure reports the 1-based page
        // number.
        if (sent > 0 && !printer.newPage())
            throw Exception(QStringLiteral("Ошибка печати на странице %1").arg(sent + 1));
        PaintSheet(canvas, tiling, sheet, how, at);
        ++sent;
    }
    // The canvas is finished before the printer's state is checked, so an error raised while
    // finishing is caught too.
    canvas.Finish();
    if (printer.printerState() == QPrinter::Error)
        throw Exception(QStringLiteral("Ошибка печати"));
    return sent;
}

} // namespace varnex
