/*
 * Shows a print preview: the document painted over the grid of printer sheets a TPaperFlex tiling
 * describes, with switched-off sheets crossed out. A click either toggles a sheet or zooms into
 * one. SetTiling resets the per-sheet flags and the zoom state. UpdateLayout turns the widget size
 * and tiling into the page rectangle, cell size, origin and screen scale that painting and hit
 * testing read, so it runs after each change of size, tiling or zoom. Sheet and zoom changes end
 * in Changed, which calls OnChange; clicks also report through OnSheetClick.
 */
#include "app/printing/preview_control.h"

#include "platform/colors.h"
#include "platform/cursors.h"
#include "platform/qt_canvas.h"
#include "platform/user_feedback.h"
#include "vector/editor_cursors.h"
#include "vector/flex_panel.h"
#include "vector/paint_context.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// The room left around the page, in pixels.
constexpr int PageRoom = 40;

// a * b / c, rounded in double; 0 when c is 0. For example, (600, 297, 210) gives 849.
int RoundedRatio(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    return static_cast<int>(std::llround(double(a) * double(b) / double(c)));
}

// Sheets are numbered row by row: sheet 5 with 3 across lies in column 2, row 1.
QRect CellRect(const QRect& page, QSize cell, int across, int sheet)
{
    return QRect(page.left() + sheet % across * cell.width(), page.top() + sheet / across * cell.height(), cell.width(),
        cell.height());
}

} // namespace

TVxPreview::TVxPreview(QWidget* parent) : QWidget(parent)
{
    // Mouse tracking lets the cursor follow the pointer without a pressed button. The paint fills
    // the whole widget, so the control is marked opaque.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadEditorCursors();
}

void TVxPreview::SetTiling(const TPaperFlex& tiling)
{
    FTiling = tiling;
    // A negative sheet count becomes 0, giving an empty flag list.
    FSheetCount = std::max(0, tiling.SheetCount());
    FSheets.assign(static_cast<size_t>(FSheetCount), true);
    FGridShown = FSheetCount > 1;
    if (!FGridShown)
        FZoomMode = false;
    FZoomedIn = false;
    FZoomSheet = 0;
    UpdateLayout();
    update();
    Changed();
}

bool TVxPreview::SheetOn(int sheet) const
{
    return sheet >= 0 && sheet < FSheetCount && FSheets[static_cast<size_t>(sheet)];
}

void TVxPreview::SetSheetOn(int sheet, bool on)
{
    if (sheet < 0 || sheet >= FSheetCount || FSheets[static_cast<size_t>(sheet)] == on)
        return;
    FSheets[static_cast<size_t>(sheet)] = on;
    update();
    Changed();
}

int TVxPreview::SelectedCount() const { return static_cast<int>(std::count(FSheets.begin(), FSheets.end(), true)); }

void TVxPreview::SetZoomMode(bool on)
{
    on = on && FGridShown;
    // Nothing happens when the mode is unchanged, unless zoom is being turned off while a sheet is
    // still zoomed.
    if (on == FZoomMode && (on || !FZoomedIn))
        return;
    FZoomMode = on;
    if (!on && FZoomedIn) {
        FZoomedIn = false;
        UpdateLayout();
        update();
    }
    Changed();
}

void TVxPreview::ShowSheet(int index)
{
    // Ignored outside zoom mode or for an index out of range.
    if (!FZoomMode || index < 0 || index >= FSheetCount)
        return;
    FZoomedIn = true;
    FZoomSheet = index;
    UpdateLayout();
    update();
    Changed();
}

void TVxPreview::SetPrintBackground(bool on)
{
    if (FPrintBackground == on)
        return;
    FPrintBackground = on;
    update();
}

void TVxPreview::UpdateLayout()
{
    FPageRect = QRect();
    FCellSize = QSize();
    FOrigin = QPoint();
    // 40 pixels of room are kept around the page.
    const int roomW = width() - PageRoom, roomH = height() - PageRoom;
    // Zoomed in, one sheet fills the page; otherwise the whole tiling does.
    const int64_t w = FZoomedIn ? FTiling.SheetWidthPx : FTiling.TotalWidthPx;
    const int64_t h = FZoomedIn ? FTiling.SheetHeightPx : FTiling.TotalHeightPx;
    if (roomW <= 0 || roomH <= 0 || w <= 0 || h <= 0 || FSheetCount <= 0)
        return;
    // The paper's proportions in the room: its full width unless the height
    // would overflow, then its full height.
    int pageW = roomW, pageH = RoundedRatio(roomW, h, w);
    if (pageH > roomH) {
        pageH = roomH;
        pageW = RoundedRatio(roomH, w, h);
    }
    FPageRect = QRect((width() - pageW) / 2, (height() - pageH) / 2, pageW, pageH);
    if (FZoomedIn) {
        FCellSize = QSize(pageW, pageH);
        // The zoomed sheet's offset in page pixels: sheet 4 with 3 across and a 400 x 300 page
        // gives (400, 300).
        FOrigin = QPoint(FZoomSheet % FTiling.SheetsAcross * pageW, FZoomSheet / FTiling.SheetsAcross * pageH);
    } else {
        // Each cell takes the sheet's share of the tiling's pixels, scaled to the page.
        FCellSize = QSize(RoundedRatio(FTiling.SheetWidthPx, pageW, FTiling.TotalWidthPx),
            RoundedRatio(FTiling.SheetHeightPx, pageH, FTiling.TotalHeightPx));
    }
    // The document takes the same share of the page on screen as of the paper.
    const int32_t docWidth = FTiling.Panel ? FTiling.Panel->DocWidth() / 1000 : 0;
    FScreenScale = 100;
    if (docWidth > 0) {
        // The document's printed pixels shrunk to the page, as a percentage of its width in
        // thousandths, then clamped to the panel's scale range.
        const double scale = double(FTiling.DocWidthPx) * pageW / double(w) * 100.0 / docWidth;
        FScreenScale =
            static_cast<int>(std::clamp(std::round(scale), double(TFlexPanel::MinScale), double(TFlexPanel::MaxScale)));
    }
}

int TVxPreview::SheetAt(const QPoint& pos) const
{
    if (!FPageRect.contains(pos) || FCellSize.width() <= 0 || FCellSize.height() <= 0 || FTiling.SheetsAcross <= 0)
        return -1;
    // The cells are rounded: a point on the page's last pixels belongs to the last sheet.
    const int column = std::min((pos.x() - FPageRect.left()) / FCellSize.width(), FTiling.SheetsAcross - 1);
    const int row = std::min((pos.y() - FPageRect.top()) / FCellSize.height(), FTiling.SheetsDown - 1);
    return column + FTiling.SheetsAcross * row;
}

int TVxPreview::CursorAt(const QPoint& pos) const
{
    if (!FPageRect.contains(pos))
        return crDefault;
    if (FZoomedIn)
        return crZoomOutCursor;
    return FZoomMode ? int(crZoomInCursor) : int(crHandPoint);
}

QImage TVxPreview::Render()
{
    QImage image(size(), QImage::Format_RGB32);
    // An empty widget gives a null image, which is returned unpainted.
    if (!image.isNull())
        PaintOn(image);
    return image;
}

void TVxPreview::PaintOn(QImage& image)
{
    {
        // The canvas lives in its own block, so it is gone before a QPainter opens the same image
        // for the grid.
        TQtCanvas canvas(&image);
        canvas.SetBrush({clAppWorkSpace, bsSolid, {}});
        canvas.FillRect(TRect{0, 0, image.width(), image.height()});
        // This leaves the whole function, so a page with no layout shows only the workspace colour
        // and no grid.
        if (FPageRect.isEmpty())
            return;
        const TRect page = Bounds(FPageRect.left(), FPageRect.top(), FPageRect.width(), FPageRect.height());
        canvas.SetBrush({clWhite, bsSolid, {}});
        canvas.FillRect(page);
        if (FTiling.Panel) {
            // The origin shifts the document, so a zoomed page shows its own sheet's part.
            TPaintContext context =
                TPaintContext::Page(page, FScreenScale, {FOrigin.x(), FOrigin.y()}, true, FPrintBackground);
            context.ClipToRect = true;
            FTiling.Panel->PaintDocument(canvas, context);
        }
    }
    // The grid is drawn only over the whole tiling.
    if (!FGridShown || FZoomedIn)
        return;
    QPainter p(&image);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(FPageRect);
    const QPen thick(Qt::blue, 2), thin(Qt::blue, 0);
    for (int sheet = 0; sheet < FSheetCount; ++sheet) {
        const QRect cell = CellRect(FPageRect, FCellSize, FTiling.SheetsAcross, sheet);
        p.setPen(thick);
        p.drawRect(cell);
        // A sheet that is on shows just its frame; a sheet that is off gets a hairline cross and
        // diamond.
        if (FSheets[static_cast<size_t>(sheet)])
            continue;
        p.setPen(thin);
        const int l = cell.left(), t = cell.top(), r = cell.left() + cell.width(), b = cell.top() + cell.height();
        const int cx = l + cell.width() / 2, cy = t + cell.height() / 2;
        p.drawLine(l, t, r, b);
        p.drawLine(r, t, l, b);
        const QPoint diamond[] = {{cx, t}, {r, cy}, {cx, b}, {l, cy}};
        p.drawPolygon(diamond, 4);
    }
}

void TVxPreview::Changed()
{
    if (OnChange)
        OnChange();
}

void TVxPreview::paintEvent(QPaintEvent*)
{
    // The image is built off-screen and then copied to the widget in one draw.
    RunGuarded([&] {
        const QImage image = Render();
        QPainter p(this);
        p.drawImage(0, 0, image);
    });
}

void TVxPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void TVxPreview::mousePressEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        const QPoint pos = event->position().toPoint();
        // Only left clicks on the page count.
        if (event->button() != Qt::LeftButton || !FPageRect.contains(pos))
            return;
        // A click on a zoomed sheet leaves the zoom and reports -1.
        if (FZoomedIn) {
            FZoomedIn = false;
            UpdateLayout();
            update();
            setCursor(TScreenCursors::Get(CursorAt(pos)));
            if (OnSheetClick)
                OnSheetClick(-1);
            Changed();
            return;
        }
        const int sheet = SheetAt(pos);
        if (sheet < 0)
            return;
        if (FZoomMode) {
            FZoomedIn = true;
            FZoomSheet = sheet;
            UpdateLayout();
        } else {
            // In arrow mode a click switches the sheet on or off.
            FSheets[static_cast<size_t>(sheet)] = !FSheets[static_cast<size_t>(sheet)];
        }
        update();
        // The cursor is refreshed, since the mode change alters what it shows over the same point.
        setCursor(TScreenCursors::Get(CursorAt(pos)));
        if (OnSheetClick)
            OnSheetClick(sheet);
        Changed();
    });
}

void TVxPreview::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(TScreenCursors::Get(CursorAt(event->position().toPoint())));
}

} // namespace varnex
