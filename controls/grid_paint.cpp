// Painting of the grid: header, free field, fixed part, cells, focus mark and
// grid lines, in that order, each part excluded from the clip once painted.

#include "controls/grid_draw.h"
#include "controls/grid_edit.h"
#include "controls/grid_view.h"
#include "platform/frame_edges.h"
#include "platform/scope_guard.h"
#include "platform/tick_count.h"
#include "platform/user_feedback.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace varnex {

namespace {

// Builds the QRect from the corner plus TRect's own Width and Height, not from Right and Bottom,
// because QRect's right() and bottom() name the last pixel inside rather than the first one
// outside.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

} // namespace

// Paints on the viewport and passes the event's dirty region to PaintTo. That region becomes the
// starting clip that every later part is cut out of.
void TCustomGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    RunGuarded([&] { PaintTo(painter, event->region()); });
}

// Sets FPainter and FPaintClip through value restorers, because the helpers below read the painter
// and clip from these fields instead of taking parameters. An OnDraw handler can clear
// defaultDrawing to skip the built-in Paint entirely.
void TCustomGridView::PaintTo(QPainter& painter, const QRegion& region)
{
    EnsureParts();
    TValueRestorer<QPainter*> painterScope(FPainter, &painter);
    TValueRestorer<QRegion> clipScope(FPaintClip, region);
    painter.save();
    // The save here and the restore in the guard keep clip, composition mode, font and pen changes
    // made while painting from outliving this call, even if painting leaves early.
    TScopeGuard restore([&] { painter.restore(); });
    bool defaultDrawing = true;
    if (OnDraw)
        OnDraw(this, defaultDrawing);
    if (defaultDrawing)
        Paint();
}

// Lets outside drawing code render text the grid's way. PaintText reads FPainter and FCanvas, so
// both are swapped to the caller's painter and canvas for the call.
void TCustomGridView::PaintCellText(QPainter& painter, const TGridCanvas& canvas, const TRect& rect,
    const QString& text, bool wordWrap, bool wantReturns, TAlignment alignment, int32_t topIndent, int32_t leftIndent)
{
    TValueRestorer<QPainter*> painterScope(FPainter, &painter);
    TValueRestorer<TGridCanvas> canvasScope(FCanvas, canvas);
    PaintText(rect, text, wordWrap, wantReturns, alignment, topIndent, leftIndent);
}

// Cuts a painted part out of the running clip so later parts cannot paint over it; for example,
// the free field and cells cannot cover the header. Empty rects are ignored, and the painter is
// updated only when one is set.
void TCustomGridView::ExcludeClipRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    FPaintClip -= ToQRect(rect);
    if (FPainter)
        FPainter->setClipRegion(FPaintClip);
}

// A rect counts as visible only when it is non-empty and overlaps what remains of the clip. Parts
// already excluded therefore read as not visible.
bool TCustomGridView::RectVisible(const TRect& rect) const
{
    return !rect.IsEmpty() && FPaintClip.intersects(ToQRect(rect));
}

void TCustomGridView::Paint()
{
    // FPainter must be set, which PaintTo does. The order of the steps below matters, because each
    // step excludes its area before the next one paints.
    QPainter& p = *FPainter;
    // 1. Nothing outside the client rectangle.
    FPaintClip &= ToQRect(ClientRect());
    // The clip is first narrowed to the client rectangle and handed to the painter.
    p.setClipRegion(FPaintClip);
    // 2. The header: over the fixed columns, then the rest.
    if (FShowHeader) {
        const TRect header = GetHeaderRect();
        if (RectVisible(header)) {
            TRect fixedPart = header;
            fixedPart.Right = GetFixedRect().Right;
            // The part of the header over the fixed columns is painted and excluded first. This
            // stops the second PaintHeader call from painting into it, and it only happens when
            // fixed columns exist.
            if (Fixed().Count() > 0 && RectVisible(fixedPart)) {
                PaintHeader(true);
                ExcludeClipRect(fixedPart);
            }
            PaintHeader(false);
            // The whole header is excluded, so nothing painted later can reach into it.
            ExcludeClipRect(header);
        }
    }
    // 3. What lies outside the cells.
    PaintFreeField();
    // 4. The fixed columns.
    if (Fixed().Count() > 0) {
        const TRect fixed = GetFixedRect();
        if (RectVisible(fixed)) {
            // Fixed cells come first and then their grid lines. Only after that is the fixed area
            // cut out, so the scrolling cells and lines painted next stay right of it.
            PaintFixed();
            if (FGridLines)
                PaintFixedGrid();
            ExcludeClipRect(fixed);
        }
    }
    // 5. The scrolling cells and the focus mark.
    if (FVisSize.Col > 0 && FVisSize.Row > 0) {
        // Keeps the cells from painting under an open editor.
        if (Editing())
            ExcludeClipRect(GetEditRect(FEditCell));
        PaintCells();
        if (IsFocusAllowed())
            PaintFocus();
    }
    // 6. Their grid lines.
    if (FGridLines)
        PaintGridLines();
    // 7. The resize line of a column being resized (not with a full drag).
    if (FColResizing && !FColumnsFullDrag && FColResizeCount > 0) {
        // The clip is reset to the whole client area so the resize line also crosses the header
        // and the fixed part, which were excluded earlier. Difference mode with white inverts
        // whatever lies under the one-pixel line, keeping it visible on any colour; normal
        // composition is restored afterwards.
        p.setClipRegion(QRegion(ToQRect(ClientRect())));
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(QRect(FColResizePos, FColResizeTop, 1, FColResizeBottom - FColResizeTop), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void TCustomGridView::PaintFreeField()
{
    const TRect grid = GetGridRect();
    const int32_t x = Columns().Count() > 0 ? GetColumnLeftRight(Columns().Count() - 1).Right : grid.Left;
    if (x < grid.Right)
        FillRect(*FPainter, Rect(std::max(x, grid.Left), grid.Top, grid.Right, grid.Bottom), FColor);
    const int32_t y = Rows().Count() > 0 ? GetRowTopBottom(Rows().Count() - 1).Bottom : grid.Top;
    if (y < grid.Bottom) {
        const int32_t top = std::max(y, grid.Top);
        const int32_t fixedRight = GetFixedRect().Right;
        FillRect(*FPainter, Rect(grid.Left, top, std::min(fixedRight, x), grid.Bottom), Fixed().Color());
        FillRect(*FPainter, Rect(fixedRight, top, std::min(x, grid.Right), grid.Bottom), FColor);
    }
}

// Visits the visible block from FVisOrigin. Zero-width columns are skipped, and so are cells that
// the remaining clip no longer touches.
void TCustomGridView::PaintCells()
{
    const int32_t lastRow = FVisOrigin.Row + FVisSize.Row - 1;
    const int32_t lastCol = FVisOrigin.Col + FVisSize.Col - 1;
    for (int32_t r = FVisOrigin.Row; r <= lastRow; ++r) {
        for (int32_t c = FVisOrigin.Col; c <= lastCol; ++c) {
            if (Columns()[c].Width() <= 0)
                continue;
            const TRect rect = GetCellRect({c, r});
            if (RectVisible(rect))
                DrawCell({c, r}, rect);
        }
    }
}

// Draws the fixed columns for the same visible rows as PaintCells, always counting them from
// column 0.
void TCustomGridView::PaintFixed()
{
    const int32_t lastRow = FVisOrigin.Row + FVisSize.Row - 1;
    for (int32_t r = FVisOrigin.Row; r <= lastRow; ++r) {
        for (int32_t c = 0; c < Fixed().Count(); ++c) {
            if (Columns()[c].Width() <= 0)
                continue;
            const TRect rect = GetCellRect({c, r});
            if (RectVisible(rect))
                DrawCell({c, r}, rect);
        }
    }
    // The separator at the right of a flat fixed part.
    if (Fixed().Flat()) {
        const TRect fixed = GetFixedRect();
        // The separator stops at the bottom of the last row, or at the fixed part's bottom if that
        // is higher. With no rows, bottom equals fixed.Top and the line is empty.
        const int32_t bottom =
            Rows().Count() > 0 ? std::min(fixed.Bottom, GetRowTopBottom(Rows().Count() - 1).Bottom) : fixed.Top;
        // Without a grid colour, the separator is a two-pixel shadow-then-highlight edge. With
        // one, it is a single pixel in the derived line colour, dotted when gsDotLines is set.
        if (!Fixed().GridColor()) {
            VertLine(*FPainter, fixed.Right - 2, fixed.Top, bottom, clBtnShadow);
            VertLine(*FPainter, fixed.Right - 1, fixed.Top, bottom, clBtnHighlight);
        } else {
            const std::vector<std::pair<TPoint, TPoint>> line{
                {{fixed.Right - 1, fixed.Top}, {fixed.Right - 1, bottom}}};
            if (FGridStyle & gsDotLines) {
                PreparePatternBitmap(GetGridLineColor(Fixed().Color()), Fixed().Color());
                PaintDotLines(line);
            } else {
                PaintLines(line, GetGridLineColor(Fixed().Color()));
            }
        }
    }
}

// Draws the grid of the fixed part in one of two styles. Non-flat: each cell gets a raised frame.
// Flat: line segments are collected and then painted in one colour or as a shadow and highlight
// pair.
void TCustomGridView::PaintFixedGrid()
{
    const int32_t firstRow = FVisOrigin.Row;
    const int32_t lastRow = FVisOrigin.Row + FVisSize.Row - 1;
    const TRect fixed = GetFixedRect();
    if (!Fixed().Flat()) {
        // Each fixed cell a raised frame; the last, partly shown row open at the bottom.
        for (int32_t r = firstRow; r <= lastRow; ++r) {
            for (int32_t c = 0; c < Fixed().Count(); ++c) {
                if (Columns()[c].Width() <= 0)
                    continue;
                TRect rect = GetCellRect({c, r});
                uint32_t sides = BF_RECT;
                // A last visible row that extends below the fixed area loses its bottom side, so
                // the frame does not suggest the row ends there.
                if (r == lastRow && rect.Bottom > fixed.Bottom)
                    sides = BF_LEFT | BF_TOP | BF_RIGHT;
                if (RectVisible(rect))
                    PaintFrame3D(*FPainter, rect, false, sides);
            }
        }
        return;
    }
    // Here bottom is taken from the last visible row, not the last row of the grid.
    const int32_t bottom = Rows().Count() > 0 ? std::min(fixed.Bottom, GetRowTopBottom(lastRow).Bottom) : fixed.Top;
    std::vector<std::pair<TPoint, TPoint>> lines;
    if (FGridStyle & gsVertLine) {
        // The last fixed column's right edge is the separator, drawn with the cells.
        for (int32_t c = 0; c < Fixed().Count() - 1; ++c) {
            if (Columns()[c].Width() <= 0)
                continue;
            // Each vertical line sits on the last pixel column of its column, at Right - 1.
            const int32_t x = GetColumnLeftRight(c).Right - 1;
            lines.push_back({{x, fixed.Top}, {x, bottom}});
        }
    }
    if (FGridStyle & gsHorzLine) {
        for (int32_t r = firstRow; r <= lastRow; ++r) {
            const int32_t y = GetRowTopBottom(r).Bottom - 1;
            lines.push_back({{fixed.Left, y}, {fixed.Right, y}});
        }
    }
    if (Fixed().GridColor()) {
        if (FGridStyle & gsDotLines) {
            PreparePatternBitmap(GetGridLineColor(Fixed().Color()), Fixed().Color());
            PaintDotLines(lines);
        } else {
            PaintLines(lines, GetGridLineColor(Fixed().Color()));
        }
        return;
    }
    // A shadow set one pixel before a highlight set.
    std::vector<std::pair<TPoint, TPoint>> shadow;
    // A segment with equal X ends is vertical. Its shadow is moved one pixel left; a horizontal
    // segment's shadow is moved one pixel up. Example: a vertical line at x = 79 gets its shadow
    // at x = 78, and the highlight is painted after it.
    for (const auto& [a, b] : lines) {
        if (a.X == b.X)
            shadow.push_back({{a.X - 1, a.Y}, {b.X - 1, b.Y}});
        else
            shadow.push_back({{a.X, a.Y - 1}, {b.X, b.Y - 1}});
    }
    PaintLines(shadow, clBtnShadow);
    PaintLines(lines, clBtnHighlight);
}

// Paints each segment as a filled band at least one pixel thick: rightwards from a vertical line's
// X, downwards from a horizontal line's Y. A FGridLineWidth of 0 still gives 1.
void TCustomGridView::PaintLines(const std::vector<std::pair<TPoint, TPoint>>& lines, TColor color)
{
    const int32_t w = std::max(1, FGridLineWidth);
    for (const auto& [a, b] : lines) {
        if (a.X == b.X)
            FillRect(*FPainter, Rect(a.X, a.Y, a.X + w, b.Y), color);
        else
            FillRect(*FPainter, Rect(a.X, a.Y, b.X, a.Y + w), color);
    }
}

void TCustomGridView::PreparePatternBitmap(TColor fillColor, TColor fieldColor)
{
    // The low bit of the horizontal scroll position selects one of two tile phases.
    const int32_t parity = HorzScrollBar().Position() & 1;
    // The 2x2 tile is rebuilt only when either colour or the parity has changed since the last
    // build; otherwise the cached pixmap is reused.
    if (!FPatternBitmap.isNull() && FPatternFill == fillColor && FPatternField == fieldColor &&
        FPatternParity == parity)
        return;
    QImage tile(2, 2, QImage::Format_RGB32);
    const QRgb fill = ColorToQRgb(fillColor);
    const QRgb field = ColorToQRgb(fieldColor);
    // Two diagonal pixels in the line colour, swapped on an odd horizontal
    // position so that the dots stay in place while scrolling.
    tile.setPixel(0, 0, parity ? field : fill);
    tile.setPixel(1, 1, parity ? field : fill);
    tile.setPixel(1, 0, parity ? fill : field);
    tile.setPixel(0, 1, parity ? fill : field);
    FPatternBitmap = QPixmap::fromImage(tile);
    FPatternFill = fillColor;
    FPatternField = fieldColor;
    FPatternParity = parity;
}

// Fills each segment with the cached pattern, so PreparePatternBitmap must be called first with
// the wanted colours. The brush origin is fixed at 0,0 so the dots line up across all segments.
void TCustomGridView::PaintDotLines(const std::vector<std::pair<TPoint, TPoint>>& lines)
{
    const QBrush brush(FPatternBitmap);
    const int32_t w = std::max(1, FGridLineWidth);
    FPainter->setBrushOrigin(0, 0);
    for (const auto& [a, b] : lines) {
        if (a.X == b.X)
            FPainter->fillRect(QRect(a.X, a.Y, w, b.Y - a.Y), brush);
        else
            FPainter->fillRect(QRect(a.X, a.Y, b.X - a.X, w), brush);
    }
}

// Lines for the scrolling cells. Vertical lines run from the grid top to the bottom of the last
// visible row, or to the grid bottom when gsListViewLike or gsFullVertLine is set. Horizontal
// lines run from the fixed right edge to the right edge of the last column, or to the grid right
// under the same kind of flags.
void TCustomGridView::PaintGridLines()
{
    const TRect grid = GetGridRect();
    const TRect fixed = GetFixedRect();
    const int32_t lastCol = FVisOrigin.Col + FVisSize.Col - 1;
    const int32_t lastRow = FVisOrigin.Row + FVisSize.Row - 1;
    const bool full = (FGridStyle & gsListViewLike) != 0;
    std::vector<std::pair<TPoint, TPoint>> lines;
    // The reserve is sized for one line per visible column and row, with a small margin.
    lines.reserve(size_t(std::max(0, FVisSize.Col)) + size_t(std::max(0, FVisSize.Row)) + 8);
    if (FGridStyle & gsVertLine) {
        int32_t bottom = FVisSize.Row > 0 ? GetRowTopBottom(lastRow).Bottom : grid.Top;
        if (full || (FGridStyle & gsFullVertLine))
            bottom = grid.Bottom;
        for (int32_t c = FVisOrigin.Col; c <= lastCol; ++c) {
            if (Columns()[c].Width() <= 0)
                continue;
            const int32_t x = GetColumnLeftRight(c).Right - 1;
            lines.push_back({{x, grid.Top}, {x, bottom}});
        }
    }
    if (FGridStyle & gsHorzLine) {
        int32_t right = Columns().Count() > 0 ? GetColumnLeftRight(Columns().Count() - 1).Right : grid.Left;
        if (full || (FGridStyle & gsFullHorzLine))
            right = grid.Right;
        int32_t y = grid.Top;
        for (int32_t r = FVisOrigin.Row; r <= lastRow; ++r) {
            y = GetRowTopBottom(r).Bottom - 1;
            lines.push_back({{fixed.Right, y}, {right, y}});
        }
        // List-view style repeats lines every row height below the rows. Example: last line at 99,
        // height 20, grid bottom 160 gives extra lines at 119, 139 and 159. The height check keeps
        // the loop from never advancing.
        if (full && Rows().Height() >= 1) {
            // Lines go on below the last row down to the bottom of the window.
            for (y += Rows().Height(); y < grid.Bottom; y += Rows().Height())
                lines.push_back({{fixed.Right, y}, {right, y}});
        }
    }
    // The line colour is derived from the grid's own colour, which also serves as the field colour
    // of the dot pattern.
    const TColor color = GetGridLineColor(FColor);
    if (FGridStyle & gsDotLines) {
        PreparePatternBitmap(color, FColor);
        PaintDotLines(lines);
    } else {
        PaintLines(lines, color);
    }
}

// Draws only when the focus rect is enabled, the widget has focus, rows are visible and the
// focused cell is valid.
void TCustomGridView::PaintFocus()
{
    if (!FShowFocusRect || !hasFocus() || FVisSize.Row <= 0 || !IsCellValid(FCellFocused))
        return;
    TRect r = GetFocusRect();
    // Shrinks the mark by the grid line width on the sides that have lines, matching the area
    // DefaultDrawCell leaves for the cell.
    if (FGridLines) {
        if (FGridStyle & gsVertLine)
            r.Right -= FGridLineWidth;
        if (FGridStyle & gsHorzLine)
            r.Bottom -= FGridLineWidth;
    }
    TRect area = GetGridRect();
    area.Left = GetFixedRect().Right;
    FPainter->save();
    TScopeGuard restore([this] { FPainter->restore(); });
    // Clipped to the grid area right of the fixed columns, so the mark never spills into them or
    // out of the grid.
    FPainter->setClipRect(ToQRect(area), Qt::IntersectClip);
    DrawFocusRect(r);
}

void TCustomGridView::DrawFocusRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    // The dotted rectangle in the inverse of the cell's colour: what drawing it
    // inverted would give, without reading the screen back.
    TGridCanvas canvas;
    GetCellColors(FCellFocused, canvas);
    const QRgb back = ColorToQRgb(canvas.BrushColor);
    // Each channel is inverted. For example, a background of (0,120,215) gives dots of
    // (255,135,40).
    const QColor dot(255 - qRed(back), 255 - qGreen(back), 255 - qBlue(back));
    // The tile is transparent apart from two diagonal dots, so the cell shows between them.
    QImage tile(2, 2, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    tile.setPixel(0, 0, dot.rgb());
    tile.setPixel(1, 1, dot.rgb());
    const QBrush brush(tile);
    FPainter->setBrushOrigin(0, 0);
    const QRect r = ToQRect(rect);
    // Four one-pixel strips form the top, bottom, left and right edges; QRect's bottom() and
    // right() give the last pixel row and column inside.
    FPainter->fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
    FPainter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
    FPainter->fillRect(QRect(r.left(), r.top(), 1, r.height()), brush);
    FPainter->fillRect(QRect(r.right(), r.top(), 1, r.height()), brush);
}

void TCustomGridView::DrawCell(const TGridCell& cell, const TRect& rect)
{
    // The cell's colours are loaded into FCanvas before the handler runs, so an OnDrawCell handler
    // sees them. The handler gets a copy of the rect that it may change, and default drawing then
    // uses the changed rect.
    GetCellColors(cell, FCanvas);
    TRect r = rect;
    bool defaultDrawing = true;
    if (OnDrawCell)
        OnDrawCell(this, cell, r, defaultDrawing);
    if (defaultDrawing)
        DefaultDrawCell(cell, r);
}

void TCustomGridView::DefaultDrawCell(const TGridCell& cell, const TRect& rect)
{
    QPainter& p = *FPainter;
    TRect r = rect;
    // Leaves the right and bottom grid-line pixels free so the cell does not cover its own lines.
    if (FGridLines) {
        if (FGridStyle & gsVertLine)
            r.Right -= FGridLineWidth;
        if (FGridStyle & gsHorzLine)
            r.Bottom -= FGridLineWidth;
    }
    if (r.IsEmpty())
        return;
    p.save();
    TScopeGuard restore([&] { p.restore(); });
    p.setClipRect(ToQRect(r), Qt::IntersectClip);

    // With ImageHighlight off the check box and image of the focused cell stay
    // on the normal background.
    const bool focusedCell =
        FRowSelect ? (cell.Row == FCellFocused.Row && cell.Col == Fixed().Count()) : IsCellEqual(cell, FCellFocused);
    // Only a focused cell painted in the highlight or button-face colour keeps normal side areas,
    // and only when ImageHighlight is off.
    const bool keepNormal =
        !FImageHighlight && focusedCell && (FCanvas.BrushColor == clHighlight || FCanvas.BrushColor == clBtnFace);
    const TColor sideColor = keepNormal ? FColor : FCanvas.BrushColor;

    const TGridCheckKind kind = FCheckBoxes ? GetCheckKind(cell) : gcNone;
    if (kind != gcNone) {
        const TPoint indent = GetCheckIndent(cell);
        // The check area runs from the cell's left edge to the indent plus the check size, capped
        // at the cell's right edge, and is filled in the side colour.
        const int32_t right = std::min(r.Right, r.Left + indent.X + CheckSize().width());
        FillRect(p, Rect(r.Left, r.Top, right, r.Bottom), sideColor);
        const int32_t x = r.Left + indent.X;
        const int32_t y = r.Top + indent.Y;
        if (kind == gcUserDefine) {
            FCheckBuffer = QImage();
            GetCheckImage(cell, FCheckBuffer);
            if (!FCheckBuffer.isNull())
                p.drawImage(x, y, FCheckBuffer);
        } else {
            const QImage& strip = kind == gcRadioButton ? GridRadioButtonStrip() : GridCheckBoxStrip();
            // The strip holds 16x16 frames: four states per style, 64 pixels per style. Example:
            // state 2 with style 1 takes the frame at x = 96. Out-of-range states are clamped to
            // 0..3.
            const int state = std::clamp(int(GetCheckState(cell)), 0, 3);
            p.drawImage(QPoint(x, y), strip, QRect(16 * state + 64 * int(FCheckStyle), 0, 16, 16));
        }
        // Later content starts right of the check area, and the same happens after the image.
        r.Left = right;
    }
    const int32_t image = FImages ? GetCellImage(cell) : -1;
    if (image != -1 && FImages) {
        const TPoint indent = GetCellImageIndent(cell);
        const int32_t right = std::min(r.Right, r.Left + indent.X + FImages->Width());
        FillRect(p, Rect(r.Left, r.Top, right, r.Bottom), sideColor);
        // The image is drawn as selected only for the focused, selected cell with keyboard focus
        // whose side areas are kept normal.
        const bool selected = focusedCell && FCellSelected && hasFocus() && keepNormal;
        p.save();
        p.setClipRect(ToQRect(Rect(r.Left, r.Top, right, r.Bottom)), Qt::IntersectClip);
        FImages->Draw(p, r.Left + indent.X, r.Top + indent.Y, image, selected);
        p.restore();
        r.Left = right;
    }
    // FCanvas is reloaded with the cell's colours. The text fill and font come from this, not from
    // what FCanvas held on entry.
    GetCellColors(cell, FCanvas);
    // While editing a cell that cannot show focus, only the check box and image are painted.
    if (IsCellEqual(cell, FEditCell) && !IsFocusAllowed())
        return; // the editor covers it
    FillRect(p, r, FCanvas.BrushColor);
    const TCustomGridColumn& column = Columns()[cell.Col];
    const TPoint indent = GetCellTextIndent(cell);
    PaintText(r, GetCellText(cell), column.WordWrap(), column.WantReturns(), column.Alignment(), indent.Y, indent.X);
}

// Draws nothing for empty text or an empty rect.
void TCustomGridView::PaintText(const TRect& rect, const QString& text, bool wordWrap, bool wantReturns,
    TAlignment alignment, int32_t topIndent, int32_t leftIndent)
{
    if (text.isEmpty() || rect.IsEmpty())
        return;
    QPainter& p = *FPainter;
    p.setFont(FCanvas.Font);
    p.setPen(ColorToQColor(FCanvas.FontColor));
    const int32_t rightIndent = FTextLeftRight.Y;
    const QFontMetrics metrics(FCanvas.Font);
    // The fast path handles single-line text without ellipsis. It computes a baseline x: right
    // alignment gives right - rightIndent - advance, and centring gives midpoint + leftIndent -
    // advance/2. Example: rect 100..200, leftIndent 2, advance 40 gives x = 132.
    if (!wordWrap && !wantReturns && !FEndEllipsis) {
        // Drawn at its place and cut at the cell's edge.
        int32_t x = rect.Left + leftIndent;
        if (alignment == taRightJustify)
            x = rect.Right - rightIndent - metrics.horizontalAdvance(text);
        else if (alignment == taCenter)
            x = (rect.Left + rect.Right) / 2 + leftIndent - metrics.horizontalAdvance(text) / 2;
        p.save();
        p.setClipRect(ToQRect(rect), Qt::IntersectClip);
        p.drawText(x, rect.Top + topIndent + metrics.ascent(), text);
        p.restore();
        return;
    }
    // The layout path insets the rect by the indents, leaving the bottom untouched, and gives up
    // if nothing remains.
    TRect r = rect;
    r.Left += leftIndent;
    r.Right -= rightIndent;
    r.Top += topIndent;
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    int flags = Qt::AlignTop;
    if (alignment == taRightJustify)
        flags |= Qt::AlignRight;
    else if (alignment == taCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    QString shown = text;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    // Without wrap or returns, text stays on one line; only left-aligned text is cut with an
    // ellipsis to the inset width. With returns but no wrap, neither flag is set, so line breaks
    // in the text start new lines.
    if (!wordWrap && !wantReturns) {
        flags |= Qt::TextSingleLine;
        if (alignment == taLeftJustify)
            shown = metrics.elidedText(text, Qt::ElideRight, r.Width());
    }
    p.save();
    // The clip is the full cell rect, not the inset one, so text may reach into the indent
    // margins.
    p.setClipRect(ToQRect(rect), Qt::IntersectClip);
    p.drawText(ToQRect(r), flags, shown);
    p.restore();
}

// ---------------------------------------------------------------- header

void TCustomGridView::PaintHeader(bool drawFixed)
{
    // The header is split at the fixed right edge. The fixed call paints left of it; the other
    // paints right of it, or the whole header when there are no fixed columns. Each call is
    // clipped to its own part.
    QPainter& p = *FPainter;
    TRect part = GetHeaderRect();
    const int32_t fixedRight = GetFixedRect().Right;
    if (drawFixed)
        part.Right = fixedRight;
    else
        part.Left = Fixed().Count() > 0 ? fixedRight : part.Left;
    p.save();
    TScopeGuard restore([&] { p.restore(); });
    p.setClipRect(ToQRect(part), Qt::IntersectClip);
    PaintHeaderSections(Header().Sections(), drawFixed);
    if (!drawFixed) {
        // The header right of the last section.
        int32_t right = part.Left;
        if (Header().Sections().Count() > 0)
            right = std::max(right, GetHeaderSectionRect(Header().Sections().Last()).Right);
        if (right < part.Right) {
            TRect rest = Rect(right, part.Top, part.Right, part.Bottom);
            FillRect(p, rest, Header().Color());
            if (!Header().Flat())
                PaintFrame3D(p, rest, false, BF_LEFT | BF_TOP | BF_BOTTOM);
        }
    }
    if (Header().Flat()) {
        // A flat header ends in a bottom band: FGridLineWidth high in the derived line colour, or
        // a two-pixel shadow and highlight edge.
        if (Header().GridColor()) {
            const TColor color = GetGridLineColor(Header().Color());
            FillRect(p, Rect(part.Left, part.Bottom - FGridLineWidth, part.Right, part.Bottom), color);
        } else {
            HorzLine(p, part.Left, part.Right, part.Bottom - 2, clBtnShadow);
            HorzLine(p, part.Left, part.Right, part.Bottom - 1, clBtnHighlight);
        }
    }
}

// Walks the section tree recursively. A section of the other part is not drawn, but its children
// are still visited, since they may belong to this part. Zero-width sections are skipped without
// skipping their children.
void TCustomGridView::PaintHeaderSections(TGridHeaderSections& sections, bool drawFixed)
{
    for (int32_t i = 0; i < sections.Count(); ++i) {
        TGridHeaderSection& section = sections[i];
        if (section.FixedColumn() != drawFixed) {
            if (section.HasSections())
                PaintHeaderSections(section.Sections(), drawFixed);
            continue;
        }
        if (section.Width() > 0) {
            const TRect r = GetHeaderSectionRect(section);
            if (RectVisible(r))
                DrawHeader(section, r);
        }
        if (section.HasSections())
            PaintHeaderSections(section.Sections(), drawFixed);
    }
}

void TCustomGridView::DrawHeader(TGridHeaderSection& section, const TRect& rect)
{
    // Colours are loaded before an OnDrawHeader handler runs, so it sees them. Unlike cells, the
    // handler cannot move the rect used for default drawing.
    GetHeaderColors(section, FCanvas);
    bool defaultDrawing = true;
    if (OnDrawHeader)
        OnDrawHeader(this, &section, rect, defaultDrawing);
    if (defaultDrawing)
        DefaultDrawHeader(section, rect);
}

void TCustomGridView::DefaultDrawHeader(TGridHeaderSection& section, const TRect& rect)
{
    QPainter& p = *FPainter;
    const bool flat = Header().Flat();
    const bool pressed = IsHeaderPressed(section);
    FillRect(p, rect, FCanvas.BrushColor);
    p.save();
    TScopeGuard restore([&] { p.restore(); });
    p.setClipRect(ToQRect(rect), Qt::IntersectClip);
    TRect r = rect;
    // A pressed section shifts its content one pixel right and down; the frame below still uses
    // the unshifted rect.
    if (pressed)
        r = OffsetRect(r, 1, 1);

    // Image.
    const int32_t image = Header().Images() ? GetHeaderImage(section) : -1;
    const bool hasImage = image != -1 && Header().Images();
    if (hasImage) {
        TImageList& images = *Header().Images();
        p.save();
        p.setClipRect(ToQRect(r), Qt::IntersectClip);
        // The image sits 2 pixels in and 1 pixel down, one more pixel down on a raised header. The
        // caption then starts after it with a 2-pixel margin instead of 6.
        images.Draw(p, r.Left + 2, r.Top + 1 + (flat ? 0 : 1), image);
        p.restore();
        r.Left += 2 + images.Width();
    }

    // Caption area with its margins.
    const int32_t leftMargin = hasImage ? 2 : 6;
    const int32_t rightMargin = 6;
    int flags = Qt::AlignTop;
    if (section.Alignment() == taRightJustify)
        flags |= Qt::AlignRight;
    else if (section.Alignment() == taCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    flags |= section.WordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QFontMetrics metrics(FCanvas.Font);
    TRect text = Rect(r.Left + leftMargin, r.Top, r.Right - rightMargin, r.Bottom);

    // Sort arrow, for the sections of the lowest level.
    if (!section.HasSections()) {
        // Only leaf sections show a sort arrow. GetSortImage may replace the default arrow, and a
        // null image hides it.
        const TGridSortDirection direction = GetSortDirection(section);
        if (direction != gsNone) {
            FSortBuffer = direction == gsAscending ? GridSortAscendingImage() : GridSortDescendingImage();
            GetSortImage(section, FSortBuffer);
            if (!FSortBuffer.isNull()) {
                const int32_t sortWidth = FSortBuffer.width();
                const TRect available = Rect(text.Left, text.Top, text.Right - sortWidth - FSortIndent.X, text.Bottom);
                // Measuring against a height of 2^20 leaves the caption's height unbounded, so
                // wrapped text reports its full height.
                const QRect measured =
                    metrics.boundingRect(QRect(available.Left, available.Top, std::max(1, available.Width()), 1 << 20),
                        flags, section.Caption());
                // The arrow goes right after the caption. Example: caption ending at pixel 49 with
                // indent 4 gives x = 54. It is then pulled left to stay 6 pixels inside the
                // section, but never left of the text start.
                int32_t x = section.Caption().isEmpty() ? available.Left : measured.right() + 1 + FSortIndent.X;
                x = std::min(x, rect.Right - 6 - sortWidth);
                x = std::max(x, text.Left);
                int32_t y;
                if (section.Caption().isEmpty())
                    y = r.Top + (r.Height() - FSortBuffer.height()) / 2;
                else if (hasImage)
                    y = r.Top + (flat ? 2 : 4) + (metrics.height() - FSortBuffer.height()) / 2;
                else
                    y = r.Top + (r.Height() - measured.height()) / 2 + (metrics.height() - FSortBuffer.height()) / 2;
                p.drawImage(x, y, FSortBuffer);
                // The caption area ends before the arrow so the text cannot run under it.
                text.Right = std::min(text.Right, x - FSortIndent.X);
            }
        }
    }

    // Caption.
    if (!section.Caption().isEmpty() && text.Right > text.Left) {
        QString caption = section.Caption();
        if (!section.WordWrap())
            caption = metrics.elidedText(caption, Qt::ElideRight, text.Width());
        const QRect measured = metrics.boundingRect(QRect(text.Left, text.Top, text.Width(), 1 << 20), flags, caption);
        // With an image the caption starts at a fixed offset from the top; without one it is
        // centred vertically by its measured height.
        int32_t top = hasImage ? r.Top + (flat ? 2 : 4) : r.Top + (r.Height() - measured.height()) / 2;
        p.setFont(FCanvas.Font);
        p.setPen(ColorToQColor(FCanvas.FontColor));
        p.drawText(QRect(text.Left, top, text.Width(), std::max(measured.height(), r.Bottom - top)), flags, caption);
    }

    // Frame.
    if (flat) {
        // A flat frame is only the bottom and right edges: one pixel in the line colour, or a
        // two-pixel shadow and highlight pair.
        if (Header().GridColor()) {
            const TColor color = GetGridLineColor(FCanvas.BrushColor);
            HorzLine(p, rect.Left, rect.Right, rect.Bottom - 1, color);
            VertLine(p, rect.Right - 1, rect.Top, rect.Bottom, color);
        } else {
            HorzLine(p, rect.Left, rect.Right, rect.Bottom - 2, clBtnShadow);
            HorzLine(p, rect.Left, rect.Right, rect.Bottom - 1, clBtnHighlight);
            VertLine(p, rect.Right - 2, rect.Top, rect.Bottom - 1, clBtnShadow);
            VertLine(p, rect.Right - 1, rect.Top, rect.Bottom, clBtnHighlight);
        }
    } else if (pressed) {
        DrawEdge(p, rect, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    } else {
        TRect frame = rect;
        PaintFrame3D(p, frame, false, BF_RECT);
    }
}

// Frames a rect with the grid's current painter; working on a copy leaves the caller's rect as it
// was.
void TCustomGridView::Paint3DFrame(const TRect& rect, uint32_t sideFlags)
{
    TRect r = rect;
    PaintFrame3D(*FPainter, r, false, sideFlags);
}

// Forgets the clicked cell by setting it back to a default TGridCell.
void TCustomGridView::ResetClickPos() { FClickCell = TGridCell{}; }

} // namespace varnex
