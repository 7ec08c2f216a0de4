/*
 * Builds a property inspector on the generic grid view. It is a fixed two-column grid of names and
 * values, and its category rows span both columns. The owner decides which rows are categories
 * through OnGetCategoryRow, and the cell-answer overrides (colours, text, hint, tips, editor)
 * change their answer for those rows. The columns are refitted to the client width after column
 * changes, scroll-bar updates and resizes, and a counter keeps the fit from re-entering itself.
 * The focused row has no focus rectangle: DrawCell frames it with sunken edges on that row and on
 * the row above, so the editor and the cursor methods repaint both rows whenever they change. A
 * press on a strip at the name column's right edge starts a column resize through the hidden
 * header's first section.
 */
#include "controls/inspector.h"

#include "platform/frame_edges.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"

#include <QPainter>
#include <QResizeEvent>

namespace varnex {

namespace {

// The dotted separator under a row: the 8 x 8 checker whose white pixels
// ((x + y) odd) turn the field colour into field XOR $404040 and whose black
// pixels leave it. The field colour is known, so the result is painted
// directly instead of being combined with what the screen holds.
void PaintDottedSeparator(QPainter& painter, const TRect& rect, TColor field)
{
    // An empty strip paints nothing, so no tile is built and the painter state is left alone.
    if (rect.IsEmpty())
        return;
    const QRgb rgb = ColorToQRgb(field);
    // Each channel is XORed on its own, for example a field of 192,192,192 gives dots of
    // 128,128,128.
    const QRgb dot = qRgb(qRed(rgb) ^ 0x40, qGreen(rgb) ^ 0x40, qBlue(rgb) ^ 0x40);
    // A 2 x 2 tile with dots at (1,0) and (0,1) repeats the (x + y) odd pattern, and its
    // transparent pixels leave the cell background already painted.
    QImage tile(2, 2, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    tile.setPixel(1, 0, dot);
    tile.setPixel(0, 1, dot);
    // Saved and restored so that the brush origin change does not leak into the caller's later
    // painting on the shared painter.
    painter.save();
    // With the brush origin at 0,0 the tile is anchored to the painter's coordinates, so the dots
    // of neighbouring cells line up wherever each rect starts.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), QBrush(tile));
    painter.restore();
}

} // namespace

// ---------------------------------------------------------------- TInspectorEdit

int32_t TInspectorEdit::ButtonWidth() const { return height(); }

// If the editor's grid is not an inspector, the cast yields null and nothing is repainted.
void TInspectorEdit::InvalidateFocusRow()
{
    if (auto* inspector = qobject_cast<TCustomInspector*>(Grid()))
        inspector->InvalidateFocusRows();
}

// Showing and hiding both repaint the focus rows, because their sunken edges surround the editor's
// area.
void TInspectorEdit::Show()
{
    TGridEdit::Show();
    InvalidateFocusRow();
}

void TInspectorEdit::Hide()
{
    TGridEdit::Hide();
    InvalidateFocusRow();
}

void TInspectorEdit::UpdateBounds(bool scrollCaret)
{
    // The button width follows the height just placed: a square button.
    TGridEdit::UpdateBounds(scrollCaret);
    InvalidateFocusRow();
}

void TInspectorEdit::UpdateColors()
{
    TGridEdit::UpdateColors();
    // This replaces the colours the base call has just set: window background and button text,
    // whatever the grid's own palette holds.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(clWindow));
    pal.setColor(QPalette::Text, ColorToQColor(clBtnText));
    setPalette(pal);
}

// ---------------------------------------------------------------- TCustomInspector

TCustomInspector::TCustomInspector(QWidget* parent) : TCustomGridView(parent)
{
    // Plain values only: the parts come later (InitParts).
    FColor = clBtnFace;
    FRowSelect = false;
    FAllowEdit = true;
    // Together with FAllowEdit, this is what keeps the value column in edit mode, as the header
    // describes.
    FAlwaysEdit = true;
    // The header stays hidden; the splitter strip in MouseDown drives its first section instead.
    FShowHeader = false;
    FColumnsFullDrag = true;
    FDoubleBuffered = true;
    FEndEllipsis = false;
    FGridLines = false;
    FTextLeftRight.Y = 1;
    // The vertical text indent that GetCellTextIndent hands out for every cell.
    FTextTopIndent = 1;
    // Adds cursor movement by dragging, which MouseMove below checks before it moves the cursor
    // past the visible rows.
    SetCursorKeys(FCursorKeys | gkMouseMove);
    FNameFont = font();
    FValueFont = font();
    FCategoryFont = font();
    // The category font is the grid font made bold; the other two start as plain copies.
    FCategoryFont.setBold(true);
}

TCustomInspector::~TCustomInspector() = default;

void TCustomInspector::InitParts()
{
    TCustomGridView::InitParts();
    // Exactly two columns are created: FitColumns, GetCellColors and GetColumnAt all treat column
    // 0 as names and column 1 as values.
    TCustomGridColumn& name = Columns().Add();
    name.SetCaption(QStringLiteral("Property"));
    name.SetFixedSize(true);
    // The name column cannot be edited and is no tab stop, so editing and tabbing stay in the
    // value column.
    name.SetReadOnly(true);
    name.SetTabStop(false);
    name.SetWordWrap(false);
    name.SetWantReturns(false);
    TCustomGridColumn& value = Columns().Add();
    value.SetCaption(QStringLiteral("Value"));
    value.SetFixedSize(true);
    value.SetWordWrap(false);
    value.SetWantReturns(false);
    Header().SetSynchronized(true);
    Rows().SetAutoHeight(false);
    // A fixed row height of 16, because automatic height is switched off on the line before.
    Rows().SetHeight(16);
    // No horizontal scroll bar is needed, since FitColumns keeps both columns inside the client
    // width.
    HorzScrollBar().SetVisible(false);
}

// The grid owns the editor through the returned unique_ptr.
std::unique_ptr<TCustomGridEdit> TCustomInspector::CreateEdit() { return std::make_unique<TInspectorEdit>(this); }

void TCustomInspector::SetNameFont(const QFont& value)
{
    if (FNameFont == value)
        return;
    FNameFont = value;
    // A repaint is enough because GetCellColors reads the fonts per cell.
    viewport()->update();
}

void TCustomInspector::SetNameFontColor(TColor value)
{
    if (FNameFontColor == value)
        return;
    FNameFontColor = value;
    viewport()->update();
}

void TCustomInspector::SetValueFont(const QFont& value)
{
    if (FValueFont == value)
        return;
    FValueFont = value;
    // The editor sits in the value column, so it is updated as well as the grid being repainted.
    UpdateEdit(false);
    viewport()->update();
}

void TCustomInspector::SetValueFontColor(TColor value)
{
    if (FValueFontColor == value)
        return;
    FValueFontColor = value;
    viewport()->update();
}

void TCustomInspector::SetCategoryFont(const QFont& value)
{
    if (FCategoryFont == value)
        return;
    FCategoryFont = value;
    viewport()->update();
}

void TCustomInspector::SetCategoryFontColor(TColor value)
{
    if (FCategoryFontColor == value)
        return;
    FCategoryFontColor = value;
    viewport()->update();
}

bool TCustomInspector::IsCategoryRow(int32_t row)
{
    // With no handler attached, no row is a category.
    bool category = false;
    if (OnGetCategoryRow)
        OnGetCategoryRow(this, row, category);
    return category;
}

// Rows outside 0..Count-1 (for example -1 when nothing is focused) never reach the handler.
bool TCustomInspector::RowIsCategory(int32_t row) { return row >= 0 && row < Rows().Count() && IsCategoryRow(row); }

void TCustomInspector::FitColumns()
{
    // Returns at once while a fit is running, because both ChangeColumns and UpdateScrollBars call
    // back into FitColumns. It also does nothing unless there are exactly two columns.
    if (FFitting > 0 || Columns().Count() != 2)
        return;
    // Raises FFitting by one for this scope and restores it on exit, including when an exception
    // is thrown.
    TValueRestorer<int32_t> fitting(FFitting, FFitting + 1);
    const int32_t client = ClientRect().Width();
    int32_t name = Columns()[0].Width();
    int32_t value = client - name;
    if (value < MinColumnWidth) {
        value = MinColumnWidth;
        name = client - MinColumnWidth;
    }
    // This check runs last and wins. With client 200 and name 180, value becomes 35 and name 165.
    // With client 50 and name 10, name becomes 35 and value 15, so below 70 pixels the value
    // column can fall under the minimum.
    if (name < MinColumnWidth) {
        name = MinColumnWidth;
        value = client - MinColumnWidth;
    }
    // Both widths change inside one update, and the scope guard ends the update even if SetWidth
    // throws.
    Columns().BeginUpdate();
    TScopeGuard end([this] { Columns().EndUpdate(); });
    Columns()[0].SetWidth(name);
    Columns()[1].SetWidth(value);
}

void TCustomInspector::ChangeColumns()
{
    TCustomGridView::ChangeColumns();
    FitColumns();
}

void TCustomInspector::UpdateScrollBars()
{
    TCustomGridView::UpdateScrollBars();
    FitColumns();
}

void TCustomInspector::resizeEvent(QResizeEvent* event)
{
    // The columns are fitted before scroll bars, visible area and editor follow.
    RunGuarded([&] {
        // Parts are ensured first, because a resize can arrive before InitParts has run.
        EnsureParts();
        FitColumns();
    });
    TCustomGridView::resizeEvent(event);
}

void TCustomInspector::ColumnResizing(int32_t column, int32_t& width)
{
    TCustomGridView::ColumnResizing(column, width);
    // For client 200 the drag is capped at 165 and raised to at least 35; below 70 pixels the
    // lower bound wins.
    width = std::min(width, ClientRect().Width() - MinColumnWidth);
    width = std::max(width, MinColumnWidth);
}

// ---------------------------------------------------------------- cell answers

void TCustomInspector::GetCellColors(const TGridCell& cell, TGridCanvas& canvas)
{
    // Every cell gets the same background, whatever row or column it is in.
    canvas.BrushColor = FColor;
    // The category test comes before the column tests, so both cells of a category row get the
    // category font.
    if (RowIsCategory(cell.Row)) {
        canvas.Font = FCategoryFont;
        canvas.FontColor = FCategoryFontColor;
    } else if (cell.Col == 1) {
        canvas.Font = FValueFont;
        canvas.FontColor = FValueFontColor;
    } else if (cell.Col == 0) {
        canvas.Font = FNameFont;
        canvas.FontColor = FNameFontColor;
    } else {
        canvas.Font = font();
        canvas.FontColor = FFontColor;
    }
    // The disabled colour overrides the chosen one, but the handler below can still change it.
    if (!isEnabled())
        canvas.FontColor = clGrayText;
    if (OnGetCellColors)
        OnGetCellColors(this, cell, canvas);
}

QString TCustomInspector::GetCellText(const TGridCell& cell)
{
    // Any non-name cell of a category row answers the name column's text, so the spanning cell
    // shows the category name.
    if (cell.Col != 0 && RowIsCategory(cell.Row))
        return TCustomGridView::GetCellText(GridCell(0, cell.Row));
    return TCustomGridView::GetCellText(cell);
}

TRect TCustomInspector::GetCellHintRect(const TGridCell& cell)
{
    TRect r = TCustomGridView::GetCellHintRect(cell);
    // For a category row the hint covers both columns, matching the spanning cell.
    if (RowIsCategory(cell.Row) && Columns().Count() >= 2) {
        r.Left = GetColumnLeftRight(0).Left;
        r.Right = GetColumnLeftRight(1).Right;
    }
    return r;
}

TPoint TCustomInspector::GetCellTextIndent(const TGridCell& cell)
{
    // The horizontal indent is 2 minus the column index: 2 pixels in the name column and 1 in the
    // value column.
    TPoint indent{2 - cell.Col, FTextTopIndent};
    if (OnGetCellTextIndent)
        OnGetCellTextIndent(this, cell, indent);
    return indent;
}

TRect TCustomInspector::GetEditListBounds(const TGridCell& cell, const TRect& rect)
{
    // The cell rect is shifted 2 pixels left before the base computes the list bounds.
    return TCustomGridView::GetEditListBounds(cell, OffsetRect(rect, -2, 0));
}

TRect TCustomInspector::GetTipsRect(const TGridCell& cell)
{
    TRect r = TCustomGridView::GetTipsRect(cell);
    // The tip keeps its size and is moved so it starts at column 0's left edge, where the category
    // text begins.
    if (cell.Col != 0 && RowIsCategory(cell.Row))
        r = OffsetRect(r, GetColumnLeftRight(0).Left - r.Left, 0);
    return r;
}

TRect TCustomInspector::GetEditRect(const TGridCell& cell)
{
    TRect r = TCustomGridView::GetEditRect(cell);
    // The bottom pixel is left uncovered, which is where DrawCell draws the focused row's sunken
    // bottom edge.
    r.Bottom -= 1;
    return r;
}

TRect TCustomInspector::GetFocusRect()
{
    TRect r = GetRowRect(FCellFocused.Row);
    // The focus rect is the whole focused row, across both columns, minus its two bottom pixels.
    r.Bottom -= 2;
    return r;
}

int32_t TCustomInspector::GetColumnAt(int32_t x, int32_t y) const
{
    const int32_t count = Columns().Count();
    if (count == 0)
        return TCustomGridView::GetColumnAt(x, y);
    // Points left of the columns map to column 0, and points at or past the last column's right
    // edge map to column 1. Clicks in the margins still hit a cell.
    if (x < GetColumnLeftRight(0).Left)
        return 0;
    if (x >= GetColumnLeftRight(count - 1).Right)
        return 1;
    return TCustomGridView::GetColumnAt(x, y);
}

int32_t TCustomInspector::GetRowAt(int32_t x, int32_t y) const
{
    if (Rows().Count() == 0 || FVisSize.Row <= 0)
        return TCustomGridView::GetRowAt(x, y);
    // For example, origin 10 and size 5 give 14. A point above the grid then answers 9, and a
    // point below answers 15, capped at the last row.
    const int32_t lastVisible = FVisOrigin.Row + FVisSize.Row - 1;
    // Beyond the visible rows the next row that way: a drag scrolls row by row.
    if (y < GetGridRect().Top)
        return std::max(FVisOrigin.Row - 1, 0);
    if (y >= GetRowTopBottom(lastVisible).Bottom)
        return std::min(lastVisible + 1, Rows().Count() - 1);
    return TCustomGridView::GetRowAt(x, y);
}

bool TCustomInspector::EditCanShow(const TGridCell& cell)
{
    // Category rows never show the editor, whatever the base would allow.
    if (RowIsCategory(cell.Row))
        return false;
    return TCustomGridView::EditCanShow(cell);
}

// ---------------------------------------------------------------- cursor

void TCustomInspector::InvalidateFocusRows()
{
    // Nothing is done before the parts exist or while no row is focused.
    if (!PartsCreated() || FCellFocused.Row < 0)
        return;
    // The focused row and the one above: their edges frame the focus; the
    // name column's divider reaches one pixel into the row above that.
    const TRect row = GetRowRect(FCellFocused.Row);
    // For row 0 the row above is row 0 itself, so only that row is invalidated.
    const TRect above = GetRowRect(std::max(FCellFocused.Row - 1, 0));
    TRect r = row;
    // One extra pixel upward covers the divider, which DrawCell starts at r.Top - 1.
    r.Top = std::min(row.Top, above.Top) - 1;
    // The full client width is used, so both columns and any space beside them are repainted.
    r.Left = ClientRect().Left;
    r.Right = ClientRect().Right;
    InvalidateRect(r);
}

// A category row shows no cursor; either way the focus edges are repainted.
void TCustomInspector::HideCursor()
{
    if (!RowIsCategory(FCellFocused.Row))
        TCustomGridView::HideCursor();
    InvalidateFocusRows();
}

void TCustomInspector::ShowCursor()
{
    if (!RowIsCategory(FCellFocused.Row))
        TCustomGridView::ShowCursor();
    InvalidateFocusRows();
}

// These are empty because no focus rectangle is drawn; the sunken edges in DrawCell mark the
// focused row instead.
void TCustomInspector::HideFocus() {}

void TCustomInspector::PaintFocus() {}

void TCustomInspector::ShowFocus() {}

// ---------------------------------------------------------------- painting

void TCustomInspector::DrawCell(const TGridCell& cell, const TRect& rect)
{
    QPainter& p = *Painter();
    const bool category = IsCategoryRow(cell.Row);
    TRect r = rect;
    if (category) {
        // One cell across the grid, drawn with column 0.
        const TRect grid = GetGridRect();
        r.Left = grid.Left;
        r.Right = grid.Right;
        // The other cells of a category row paint nothing, so they cannot cover the widened rect
        // that column 0 has just drawn.
        if (cell.Col != 0)
            return;
    }
    TCustomGridView::DrawCell(cell, r);
    const int32_t focusRow = FCellFocused.Row;
    // The focused row gets no dotted separator, since its bottom carries the sunken edge instead.
    if (cell.Row != focusRow)
        PaintDottedSeparator(p, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), FColor);
    if (cell.Col == 0 && !category) {
        // The raised divider after the name column.
        VertLine(p, r.Right - 2, r.Top - 1, r.Bottom, clBtnShadow);
        VertLine(p, r.Right - 1, r.Top, r.Bottom, clBtnHighlight);
    }
    // The row above the focus gets a two-pixel sunken line at its bottom: the outer edge at
    // Bottom-2 and the inner edge at Bottom-1.
    if (cell.Row == focusRow - 1) {
        DrawEdge(p, Rect(r.Left, r.Bottom - 2, r.Right, r.Bottom), BDR_SUNKENOUTER, BF_TOP);
        DrawEdge(p, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), BDR_SUNKENINNER, BF_TOP);
    } else if (cell.Row == focusRow) {
        DrawEdge(p, r, BDR_SUNKENOUTER, BF_BOTTOM);
    }
}

// ---------------------------------------------------------------- splitter

TRect TCustomInspector::GetSplitterRect() const
{
    if (Columns().Count() == 0)
        return {};
    // With column 0's right edge at 120, the strip spans x 116 to 120 over the full client height.
    const int32_t right = GetColumnLeftRight(0).Right;
    const TRect client = ClientRect();
    return Rect(right - SplitterWidth, client.Top, right, client.Bottom);
}

void TCustomInspector::MouseDown(
    Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick)
{
    if (button == Qt::LeftButton && !FColResizing && PtInRect(GetSplitterRect(), {x, y})) {
        // The hidden header's first section carries the resize.
        if (TGridHeaderSection* section = Header().FindSection(0)) {
            // A focusable inspector takes the focus first, so the resize runs in the focused
            // control.
            if (!hasFocus() && !IsActiveControl() && focusPolicy() != Qt::NoFocus)
                setFocus(Qt::MouseFocusReason);
            StartColResize(*section, x, y);
            // The base is skipped, so a press on the splitter never moves the cell cursor.
            return;
        }
    }
    TCustomGridView::MouseDown(button, shift, x, y, doubleClick);
}

void TCustomInspector::MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y)
{
    // A drag beyond the rows moves the cursor row by row (GetRowAt answers the
    // next row that way).
    const bool selecting = (buttons & Qt::LeftButton) || ((buttons & Qt::RightButton) && FRightClickSelect);
    if (!FColResizing && !FHeaderClicking && selecting && (FCursorKeys & gkMouseMove) &&
        !PtInRect(GetGridRect(), {x, y})) {
        TGridCell cell = GetCellAt(x, y);
        if (!IsCellEmpty(cell))
            cell = GetCursorCell(cell, 10);
        // The cursor moves only to a new, non-empty cell.
        if (!IsCellEmpty(cell) && !IsCellEqual(cell, FCellFocused)) {
            SetCursor(cell, true, true);
            // The editor is reopened on the new row so the value column stays in edit mode.
            if (FAlwaysEdit)
                SetEditing(true);
        }
        // The shape is still updated, and the base handler is skipped for drags outside the grid.
        UpdateCursorShape(x, y);
        return;
    }
    TCustomGridView::MouseMove(buttons, x, y);
}

void TCustomInspector::UpdateCursorShape(int32_t x, int32_t y)
{
    // The split cursor stays for the whole resize, even after the pointer leaves the strip.
    if (FColResizing || PtInRect(GetSplitterRect(), {x, y})) {
        // The shape is set only when it differs, which avoids needless cursor resets on every
        // move.
        if (viewport()->cursor().shape() != Qt::SplitHCursor)
            viewport()->setCursor(Qt::SplitHCursor);
        return;
    }
    TCustomGridView::UpdateCursorShape(x, y);
}

// ---------------------------------------------------------------- TExInspector

TExInspector::TExInspector(QWidget* parent) : TCustomInspector(parent) {}

} // namespace varnex
