#pragma once

// The print preview control: the document over its printer sheets, the sheet
// grid with switched-off sheets crossed, and one sheet zoomed in.

#include "app/printing/printer_paper.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

namespace varnex {

class TVxPreview : public QWidget {
public:
    explicit TVxPreview(QWidget* parent = nullptr);

    // Shows the tiling: every sheet on, the grid shown when there is more than
    // one sheet (zoom mode off when there is not), nothing zoomed in.
    void SetTiling(const TPaperFlex& tiling);
    const TPaperFlex& Tiling() const { return FTiling; }
    int SheetCount() const { return FSheetCount; }
    const TPArrBool& Sheets() const { return FSheets; }
    bool SheetOn(int sheet) const;
    void SetSheetOn(int sheet, bool on);
    // The number of sheets on.
    int SelectedCount() const;

    // Zoom mode: a click zooms into a sheet; only while the grid is shown.
    // Turning it off leaves a zoomed sheet.
    void SetZoomMode(bool on);
    bool ZoomMode() const { return FZoomMode; }
    // In zoom mode: zooms into the sheet.
    void ShowSheet(int index);
    bool GridShown() const { return FGridShown; }
    bool ZoomedIn() const { return FZoomedIn; }
    // The zoomed sheet, or -1.
    int ZoomedSheet() const { return FZoomedIn ? FZoomSheet : -1; }

    // Background pictures on the pages.
    void SetPrintBackground(bool on);

    // Layout: where the sheet grid (or the zoomed sheet) lies, the size of one
    // sheet on screen, the scaled document pixel at the page's top-left and
    // the screen scale (per cent).
    const QRect& PageRect() const { return FPageRect; }
    QSize CellSize() const { return FCellSize; }
    QPoint Origin() const { return FOrigin; }
    int ScreenScale() const { return FScreenScale; }
    void UpdateLayout();

    // The sheet under a point of the control, or -1.
    int SheetAt(const QPoint& pos) const;
    // The screen cursor number over a point: default outside the page, the
    // hand in arrow mode, zoom in in zoom mode, zoom out over a zoomed sheet.
    int CursorAt(const QPoint& pos) const;

    // The control as it paints itself.
    QImage Render();

    std::function<void(int sheet)> OnSheetClick; // -1 when a zoom is left
    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void PaintOn(QImage& image);
    void Changed();

    TPaperFlex FTiling;
    int FSheetCount = 0;
    TPArrBool FSheets;
    QRect FPageRect;
    QSize FCellSize;
    QPoint FOrigin;
    int FScreenScale = 100;
    bool FGridShown = false;
    bool FZoomMode = false;
    bool FZoomedIn = false;
    int FZoomSheet = 0;
    bool FPrintBackground = true;
};

} // namespace varnex
