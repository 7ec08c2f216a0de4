#pragma once

// The printer's page and the tiling of a document over printer sheets at a
// print scale, and the painting of one sheet: the print preview and the
// printed page paint a sheet through the same function.

#include "platform/geometry.h"
#include "scheme/vx_option.h"

#include <QString>
#include <cstdint>
#include <vector>

class QPrinter;
class QRect;

namespace varnex {

class TCanvas;
class TFlexPanel;

// The printer's page: printable area and physical page, in printer pixels and
// in millimetres.
struct TPaperMetrics {
    int32_t PageWidthPx = 0; // printable area
    int32_t PageHeightPx = 0;
    int32_t PhysWidthPx = 0; // physical page
    int32_t PhysHeightPx = 0;
    int32_t PageWidthMm = 0;
    int32_t PageHeightMm = 0;
    int32_t PhysWidthMm = 0;
    int32_t PhysHeightMm = 0;
    double PxPerMmX = 0;
    double PxPerMmY = 0;
    double PxPerMm = 0; // the smaller of the two

    bool operator==(const TPaperMetrics&) const = default;
};

// One document tiled over sheets at one print scale.
struct TPaperFlex {
    TFlexPanel* Panel = nullptr;
    QString FileName;    // the document's name for the print job
    int32_t Scale = 100; // print scale, per cent
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
    int32_t PrintZoom = 0;  // the panel scale that paints the document on the printer
    int32_t DocWidthPx = 0; // the document at Scale, printer pixels
    int32_t DocHeightPx = 0;
    int32_t SheetWidthPx = 0; // the printable area
    int32_t SheetHeightPx = 0;
    int32_t TotalWidthPx = 0; // sheets across x sheet width
    int32_t TotalHeightPx = 0;
    double SheetsAcrossReal = 0;
    double SheetsDownReal = 0;
    int32_t SheetsAcross = 0;
    int32_t SheetsDown = 0;

    int32_t SheetCount() const { return SheetsAcross * SheetsDown; }
    // The scaled document pixel at the top-left of a sheet (row-major index).
    int32_t SheetLeft(int sheet) const { return SheetsAcross > 0 ? sheet % SheetsAcross * SheetWidthPx : 0; }
    int32_t SheetTop(int sheet) const { return SheetsAcross > 0 ? sheet / SheetsAcross * SheetHeightPx : 0; }
};

// One flag a sheet in row-major order (sheet = column + SheetsAcross x row):
// true = the sheet is printed.
using TPArrBool = std::vector<bool>;

// The part of the paper the printer reaches, in device pixels from the
// paper's corner: the paper less the printer's own unprintable edges.
QRect PrintableRectPixels(const QPrinter& printer);

// Reads the page of the printer (its printable part: the page set-up's
// margins do not make it smaller); without a printer (null or not valid) the
// A4 landscape fallback: 297000 x 210000 pixels on 297 x 210 mm.
void ReadPrinterPaper(TPaperMetrics& paper, const QPrinter* printer);

// The largest print scale whose printer zoom the panel can paint.
int32_t MaxPrintScale(const TPaperMetrics& paper);

// Tiles the document of tiling.Panel at the fit scale, the largest whole
// percentage at which it fits one sheet (at least 1); returns that scale.
int32_t CalcSheetTiling(const TPaperMetrics& paper, TFlexPanel* panel, TPaperFlex& tiling);
// Tiles the document of tiling.Panel at the scale (kept within 1 .. MaxPrintScale).
void TileAtScale(int32_t scale, const TPaperMetrics& paper, TPaperFlex& tiling);

// How a sheet is painted.
struct TSheetPaint {
    bool Preview = false;        // a page of the print preview, else a printed page
    bool PrintBackground = true; // background pictures on the page
    bool Monochrome = false;     // no colours on the output
};

// Paints what one sheet shows onto the canvas: the document at PrintZoom with
// the sheet's top-left at the canvas's point at, clipped to the sheet.
void PaintSheet(TCanvas& canvas, const TPaperFlex& tiling, int sheet, const TSheetPaint& how, TPoint at = {});

// The print job around the pages.
struct TPrintJob {
    std::vector<int> Sheets; // in the order printed
    int Copies = 1;
    bool Collate = true;
    bool PrintColor = false; // off: grey levels
    bool PrintBackground = true;
};

// Prints each chosen sheet as one page of the printer (which prints copies
// itself when it can, else each copy is sent, collated or not). Returns the
// number of pages sent. Raises Exception when the printer cannot start.
int PrintSheets(QPrinter& printer, const TPaperFlex& tiling, const TPrintJob& job);

} // namespace varnex
