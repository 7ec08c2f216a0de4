// Keyboard, mouse, wheel, scroll-bar and cell-tip handling of the grid.
// Every Qt handler runs its body through RunGuarded: no exception leaves it.

#include "controls/grid_edit.h"
#include "controls/grid_tips.h"
#include "controls/grid_view.h"
#include "platform/scope_guard.h"
#include "platform/tick_count.h"
#include "platform/user_feedback.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace varnex {

namespace {

// Searches the whole section tree by address, not by content. The drag and press code uses it to
// check that a section pointer it kept is still part of the header before touching it again.
bool SectionIn(const TGridHeaderSections& sections, const TGridHeaderSection* target)
{
    for (int32_t i = 0; i < sections.Count(); ++i) {
        TGridHeaderSection& s = sections[i];
        if (&s == target)
            return true;
        // HasSections is asked first because Sections() would create an empty child list for every
        // leaf it visits.
        if (s.HasSections() && SectionIn(s.Sections(), target))
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- keys

bool TCustomGridView::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Handles only cursor movement and returns false for any key it leaves to KeyPress or the base
    // class. Ctrl changes only the kinds used for Home and End.
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Tab is checked before the gkArrows test, so Tab can move the cursor while the arrow keys are
    // switched off.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (!(FCursorKeys & gkTabs))
            return false;
        // Shift+Tab can arrive either as Key_Backtab or as Key_Tab with Shift held, and both move
        // backwards.
        const bool back = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        SetCursor(GetCursorCell(FCellFocused, back ? 13 : 12), true, true);
        return true;
    }
    if (!(FCursorKeys & gkArrows))
        return false;
    int32_t kind = -1;
    TGridCell from = FCellFocused;
    switch (key) {
    case Qt::Key_PageUp: kind = 4; break;
    case Qt::Key_PageDown: kind = 5; break;
    case Qt::Key_Home: kind = ctrl ? 8 : 6; break;
    case Qt::Key_End: kind = ctrl ? 9 : 7; break;
    case Qt::Key_Left:
        kind = 0;
        // With row selection, Left and Right also scroll the view by one line step; SetPositionEx
        // clamps the result to the bar's range.
        if (FRowSelect)
            HorzScrollBar().SetPositionEx(HorzScrollBar().Position() - HorzScrollBar().LineStep(), scLineUp);
        break;
    case Qt::Key_Right:
        kind = 1;
        if (FRowSelect)
            HorzScrollBar().SetPositionEx(HorzScrollBar().Position() + HorzScrollBar().LineStep(), scLineDown);
        break;
    case Qt::Key_Up:
        kind = 2;
        // Without cell selection, Up starts from the first visible cell rather than from the
        // focused one.
        if (!FAllowSelect)
            from = FVisOrigin;
        break;
    case Qt::Key_Down:
        kind = 3;
        if (!FAllowSelect) {
            // Down starts from the last visible row. Example: origin row 10 with 5 visible rows
            // gives row 14; if row 14 is only partly shown, row 13 is used instead.
            int32_t row = FVisOrigin.Row + FVisSize.Row - 1;
            if (FVisSize.Row > 1 && !IsCellVisible({FVisOrigin.Col, row}, false))
                --row;
            from = {FVisOrigin.Col, row};
        }
        break;
    // Unlisted keys return false so that keyPressEvent offers them to KeyPress.
    default: return false;
    }
    SetCursor(GetCursorCell(from, kind), true, true);
    return true;
}

bool TCustomGridView::KeyPress(QChar key)
{
    // Return is consumed in every case. It commits an open edit (and with gkReturn moves on with
    // the same kind Tab uses), or opens the editor on the focused cell unless FAlwaysEdit is set.
    if (key == QChar('\r') || key == QChar('\n')) {
        if (Editing()) {
            ApplyEdit();
            if (FCursorKeys & gkReturn)
                SetCursor(GetCursorCell(FCellFocused, 12), true, true);
        } else if (!FAlwaysEdit) {
            SetCursor(FCellFocused, true, true);
            SetEditing(true);
        }
        return true;
    }
    // Escape is consumed even when nothing is being edited; with FAlwaysEdit the edit goes through
    // UndoEdit instead of CancelEdit.
    if (key == QChar(0x1B)) {
        if (Editing()) {
            if (FAlwaysEdit)
                UndoEdit();
            else
                CancelEdit();
        }
        return true;
    }
    // Printable characters and backspace start editing with that character; DEL and the other
    // control characters return false.
    if (FAllowEdit && (key.unicode() >= 32 || key == QChar(0x08)) && key.unicode() != 0x7F) {
        ShowEditChar(QString(key));
        return true;
    }
    return false;
}

void TCustomGridView::ShowEditChar(const QString& text)
{
    // SetEditing can leave the grid without an editor, so Editing() is checked before the
    // character is forwarded; otherwise the character is dropped.
    SetEditing(true);
    if (!Editing() || text.isEmpty())
        return;
    // Backspace is sent with Key_Backspace so the line edit deletes a character; any other
    // character is sent with key 0 and carries only its text.
    const int key = text == "\b" ? int(Qt::Key_Backspace) : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers the press synchronously to the editor, so the typed character becomes the
    // editor's first input.
    QCoreApplication::sendEvent(FEdit.get(), &press);
}

void TCustomGridView::keyPressEvent(QKeyEvent* event)
{
    bool used = false;
    RunGuarded([&] {
        // Navigation keys go first, and only keys that KeyDown refuses are tried as characters.
        if (KeyDown(event->key(), event->modifiers())) {
            used = true;
            return;
        }
        const QString text = event->text();
        // Ctrl or Alt combinations are not typed into cells. Return, Enter and Escape still reach
        // KeyPress through the branches below, so Ctrl+Enter, for example, becomes '\r'.
        if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            used = KeyPress(text[0]);
        else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            used = KeyPress(QChar('\r'));
        else if (event->key() == Qt::Key_Escape)
            used = KeyPress(QChar(0x1B));
    });
    // Keys the grid did not use go to the base class.
    if (used)
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

bool TCustomGridView::focusNextPrevChild(bool next)
{
    // Returning false lets Qt deliver Tab to keyPressEvent, where KeyDown moves the cursor instead
    // of the focus.
    if ((FCursorKeys & gkTabs) && !FRowSelect)
        return false; // Tab moves the cursor instead
    return FocusOutside(next);
}

bool TCustomGridView::FocusOutside(bool next)
{
    // The editor is a part of the grid: Tab leaves both.
    QWidget* w = this;
    // Walks the focus chain until it wraps back to the grid, skipping the grid's own children such
    // as the editor. It gives focus to the first tab-focusable, visible, enabled widget in the
    // same window.
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == this)
            break;
        if (isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window()) && w->isEnabled() &&
            w->window() == window()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != this);
    // Returning true even when no target is found keeps Qt from moving the focus itself.
    return true; // nothing else takes the focus: it stays
}

// ---------------------------------------------------------------- mouse

void TCustomGridView::mousePressEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        // Each mouse handler rounds the floating position to whole pixels and forwards it inside
        // RunGuarded.
        const QPoint p = event->position().toPoint();
        MouseDown(event->button(), event->modifiers(), p.x(), p.y(), false);
    });
}

void TCustomGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        const QPoint p = event->position().toPoint();
        // Qt delivers the second press of a double click as this event, so MouseDown sees that
        // press once, with doubleClick true.
        MouseDown(event->button(), event->modifiers(), p.x(), p.y(), true);
    });
}

void TCustomGridView::mouseMoveEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        const QPoint p = event->position().toPoint();
        MouseMove(event->buttons(), p.x(), p.y());
    });
}

void TCustomGridView::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        const QPoint p = event->position().toPoint();
        MouseUp(event->button(), p.x(), p.y());
    });
}

void TCustomGridView::wheelEvent(QWheelEvent* event)
{
    bool used = false;
    RunGuarded([&] {
        // With gkMouseWheel off, the event goes to the base class and scrolls the view normally.
        if (!(FCursorKeys & gkMouseWheel))
            return;
        const int delta = event->angleDelta().y();
        if (delta == 0)
            return;
        // Each wheel event moves the cursor one step whatever the size of the delta. A negative
        // delta uses the same kind as the Down key, a positive one the same kind as Up.
        SetCursor(GetCursorCell(FCellFocused, delta < 0 ? 3 : 2), true, true);
        used = true;
    });
    if (used)
        event->accept();
    else
        QAbstractScrollArea::wheelEvent(event);
}

void TCustomGridView::MouseDown(
    Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick)
{
    // A grid that cannot take focus, or is disabled, ignores presses completely.
    if (focusPolicy() == Qt::NoFocus || !isEnabled())
        return;
    // Focus is taken before any cursor move, so the rest of the handler runs with the grid
    // focused.
    if (!hasFocus() && !IsActiveControl())
        setFocus(Qt::MouseFocusReason);
    // A right press during a column drag or a header press aborts it and does nothing else.
    if (button == Qt::RightButton) {
        if (FColResizing) {
            StopColResize(true);
            return;
        }
        if (FHeaderClicking) {
            StopHeaderClick(true);
            return;
        }
    }
    if (button == Qt::LeftButton)
        FLastClickTime = TickCount();
    const TPoint point{x, y};
    // 1. The header: resize zones and sections.
    if (button == Qt::LeftButton && FShowHeader && PtInRect(GetHeaderRect(), point)) {
        if (TGridHeaderSection* section = GetResizeSectionAt(x, y)) {
            if (doubleClick)
                AutoSizeColumn(section->ColumnIndex());
            else
                StartColResize(*section, x, y);
            return;
        }
        if (TGridHeaderSection* section = GetSectionAt(x, y); section && !doubleClick) {
            // Raised headers track the press and click on release through StopHeaderClick; flat
            // ones click at once if HeaderClicking allows it. Double clicks on a section do
            // nothing.
            if (!Header().Flat())
                StartHeaderClick(*section, x, y);
            else if (HeaderClicking(*section))
                HeaderClick(*section);
        }
        return;
    }
    // 2. Cells.
    const bool selectButton = button == Qt::LeftButton || (button == Qt::RightButton && FRightClickSelect);
    if (selectButton && (FCursorKeys & gkMouse) && PtInRect(GetGridRect(), point)) {
        TGridCell cell = GetCellAt(x, y);
        // The previous click cell is read before ResetClickPos, since it decides below whether a
        // second click opens the editor.
        const TGridCell clickCell = FClickCell;
        ResetClickPos();
        // A cell that takes no cursor gives way to the nearest one that does.
        if (!IsCellEmpty(cell))
            cell = GetCursorCell(cell, 10);
        // A press on no usable cell closes any editor and leaves the cursor where it is.
        if (IsCellEmpty(cell)) {
            if (Editing())
                SetEditing(false);
            SetCursor(FCellFocused, false, false);
            return;
        }
        SetCursor(cell, true, true);
        CellClick(cell, shift, x, y);
        // A hit on the clicked cell's check box toggles it and returns without remembering the
        // click cell.
        if (IsCellValid(cell) && IsCellHasCheck(cell) && PtInRect(GetCheckRect(cell), point)) {
            CheckClick(cell);
            return;
        }
        if (button == Qt::LeftButton && IsCellEqual(cell, FCellFocused) && FAllowEdit) {
            // Editing starts on a double click, or on a single click on the cell clicked last.
            // Example: a click on A sets FClickCell to A; a second click on A finds clickCell
            // equal to A and opens the editor.
            if (doubleClick || IsCellEqual(cell, clickCell)) {
                SetEditing(true);
                // When SetEditing starts no editor, the click is remembered as an ordinary one.
                if (Editing())
                    return;
            }
        }
        FClickCell = cell;
    }
}

void TCustomGridView::MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y)
{
    // An active column drag or header press takes every move until it ends.
    if (FColResizing) {
        StepColResize(x, y);
        return;
    }
    if (FHeaderClicking) {
        StepHeaderClick(x, y);
        return;
    }
    // Tips hide once the pointer leaves FTipsCursorRect, the visible part of the tipped cell grown
    // by one pixel.
    if (FTipsWindow && FTipsWindow->isVisible() && !PtInRect(FTipsCursorRect, {x, y}))
        CancelCellTips();
    const bool selecting = (buttons & Qt::LeftButton) || ((buttons & Qt::RightButton) && FRightClickSelect);
    // Dragging with the select button held moves the cursor to each new cell under the pointer,
    // and with FAlwaysEdit opens the editor there.
    if (selecting && (FCursorKeys & gkMouseMove) && PtInRect(GetGridRect(), {x, y})) {
        TGridCell cell = GetCellAt(x, y);
        if (!IsCellEmpty(cell))
            cell = GetCursorCell(cell, 10);
        if (!IsCellEmpty(cell) && !IsCellEqual(cell, FCellFocused)) {
            SetCursor(cell, true, true);
            if (FAlwaysEdit)
                SetEditing(true);
        }
    }
    UpdateCursorShape(x, y);
}

// Any button release ends a column drag or a header press and applies it; only a right press in
// MouseDown aborts one.
void TCustomGridView::MouseUp(Qt::MouseButton /*button*/, int32_t x, int32_t y)
{
    if (FColResizing)
        StopColResize(false);
    else if (FHeaderClicking)
        StopHeaderClick(false);
    UpdateCursorShape(x, y);
}

void TCustomGridView::UpdateCursorShape(int32_t x, int32_t y)
{
    // The split cursor shows during a resize drag or over a header resize zone; setCursor is
    // called only when the shape changes.
    const bool split = FColResizing || (FShowHeader && PtInRect(GetHeaderRect(), {x, y}) && GetResizeSectionAt(x, y));
    const Qt::CursorShape shape = split ? Qt::SplitHCursor : Qt::ArrowCursor;
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

// ---------------------------------------------------------------- header

TGridHeaderSection* TCustomGridView::GetSectionAt(int32_t x, int32_t y)
{
    // Searches from the last section to the first, checking children before their parent, so the
    // deepest section under the point wins. Zero-width sections are skipped.
    const int32_t fixedRight = GetFixedRect().Right;
    std::function<TGridHeaderSection*(TGridHeaderSections&)> find =
        [&](TGridHeaderSections& sections) -> TGridHeaderSection* {
        for (int32_t i = sections.Count() - 1; i >= 0; --i) {
            TGridHeaderSection& s = sections[i];
            if (s.HasSections())
                if (TGridHeaderSection* inner = find(s.Sections()))
                    return inner;
            const TRect r = GetHeaderSectionRect(s);
            if (s.Width() <= 0 || !PtInRect(r, {x, y}))
                continue;
            // A scrolling section is not hit where it lies under the fixed area, because the fixed
            // columns cover it there.
            if (!s.FixedColumn() && x < fixedRight)
                continue;
            return &s;
        }
        return nullptr;
    };
    return find(Header().Sections());
}

TGridHeaderSection* TCustomGridView::GetResizeSectionAt(int32_t x, int32_t y)
{
    const int32_t fixedRight = GetFixedRect().Right;
    const int32_t lastColumn = Columns().Count() - 1;
    // The grab zone around a section's right edge depends on the widths: 1 pixel for a width under
    // 10, 3 for a width under 20, otherwise 7 pixels to the left of the edge and 5 to the right.
    auto zone = [](int32_t width) { return width < 10 ? 1 : (width < 20 ? 3 : 0); };
    std::function<TGridHeaderSection*(TGridHeaderSections&)> find =
        [&](TGridHeaderSections& sections) -> TGridHeaderSection* {
        for (int32_t i = sections.Count() - 1; i >= 0; --i) {
            TGridHeaderSection& s = sections[i];
            if (s.HasSections())
                if (TGridHeaderSection* inner = find(s.Sections()))
                    return inner;
            const TRect r = GetHeaderSectionRect(s);
            const int32_t w = s.Width();
            if (y < r.Top || y >= r.Bottom || w <= 0)
                continue;
            int32_t a = zone(w);
            a = a ? a : 7;
            const int32_t next = s.ColumnIndex() + 1;
            // Past the last column the next width is taken as 100. Example: a section width of 50
            // and a next column width of 8 give a zone from Right-7 up to Right+1, exclusive.
            const int32_t nextWidth = next <= lastColumn ? Columns()[next].Width() : 100;
            int32_t b = zone(nextWidth);
            b = b ? b : 5;
            if (x < r.Right - a || x >= r.Right + b)
                continue;
            if (!s.FixedColumn() && r.Right < fixedRight)
                continue;
            // A parent section carries its last leaf's column index, so dragging its edge resizes
            // that column. Sections beyond the columns are always resizable.
            const int32_t c = s.ColumnIndex();
            if (c > lastColumn)
                return &s;
            // A real column is resizable only when it is not FixedSize and FColumnsSizing is on.
            if (!Columns()[c].FixedSize() && FColumnsSizing)
                return &s;
        }
        return nullptr;
    };
    return find(Header().Sections());
}

void TCustomGridView::StartColResize(TGridHeaderSection& section, int32_t x, int32_t /*y*/)
{
    FColResizeSection = &section;
    FColResizeIndex = section.ColumnIndex();
    // A section with no column is limited to 0..10000 pixels.
    if (FColResizeIndex >= 0 && FColResizeIndex < Columns().Count()) {
        FColResizeMinWidth = Columns()[FColResizeIndex].MinWidth();
        FColResizeMaxWidth = Columns()[FColResizeIndex].MaxWidth();
    } else {
        FColResizeMinWidth = 0;
        FColResizeMaxWidth = 10000;
    }
    // The marker line runs from the section's own header row down to the bottom of the client
    // area.
    FColResizeTop = section.Level() * Header().SectionHeight();
    FColResizeBottom = ClientRect().Bottom;
    const TRect r = GetHeaderSectionRect(section);
    // The offset keeps the edge at the same distance from the pointer as at the press: a press at
    // x 95 on an edge at 100 gives 5.
    FColResizeOffset = r.Right - x;
    FColResizePos = r.Right;
    // FColResizeCount stays 0 until the pointer moves, and StopColResize applies nothing for a
    // press without a move.
    FColResizeCount = 0;
    FColResizing = true;
    viewport()->setCursor(Qt::SplitHCursor);
}

void TCustomGridView::StepColResize(int32_t x, int32_t /*y*/)
{
    if (!FColResizing)
        return;
    if (!SectionIn(Header().Sections(), FColResizeSection)) {
        StopColResize(true); // the owner changed the header under the drag
        return;
    }
    const TRect r = GetHeaderSectionRect(*FColResizeSection);
    // Example: Left 40, pointer at 120 and offset 5 give a width of 85 before clamping.
    int32_t width = std::clamp(x + FColResizeOffset - r.Left, FColResizeMinWidth, FColResizeMaxWidth);
    ColumnResizing(FColResizeIndex, width);
    // Clamping again keeps the limits after the ColumnResizing call.
    width = std::clamp(width, FColResizeMinWidth, FColResizeMaxWidth);
    ++FColResizeCount;
    // Full drag applies the width live and repaints everything; the section is checked again
    // before its rect is read.
    if (FColumnsFullDrag) {
        if (FColResizeIndex >= 0 && FColResizeIndex < Columns().Count())
            Columns()[FColResizeIndex].SetWidth(width);
        else
            FColResizeSection->SetWidth(width);
        if (SectionIn(Header().Sections(), FColResizeSection))
            FColResizePos = GetHeaderSectionRect(*FColResizeSection).Right;
        viewport()->update();
        return;
    }
    // Otherwise only a two-pixel marker moves: the strips at the old and the new position are
    // invalidated.
    const int32_t old = FColResizePos;
    FColResizePos = r.Left + width;
    InvalidateRect(Rect(old - 1, FColResizeTop, old + 1, FColResizeBottom));
    InvalidateRect(Rect(FColResizePos - 1, FColResizeTop, FColResizePos + 1, FColResizeBottom));
}

void TCustomGridView::StopColResize(bool abort)
{
    if (!FColResizing)
        return;
    // The flag is cleared and the viewport repainted first, so the marker disappears even when
    // nothing is applied.
    FColResizing = false;
    viewport()->update();
    if (abort || FColResizeCount == 0 || !SectionIn(Header().Sections(), FColResizeSection))
        return;
    const TRect r = GetHeaderSectionRect(*FColResizeSection);
    int32_t width = std::clamp(FColResizePos - r.Left, FColResizeMinWidth, FColResizeMaxWidth);
    ColumnResize(FColResizeIndex, width);
    width = std::clamp(width, FColResizeMinWidth, FColResizeMaxWidth);
    // For a section tied to a column, setting the column already makes the section report that
    // width, so the section's SetWidth returns early. Only sections beyond the columns store the
    // width themselves.
    if (FColResizeIndex >= 0 && FColResizeIndex < Columns().Count())
        Columns()[FColResizeIndex].SetWidth(width);
    if (SectionIn(Header().Sections(), FColResizeSection))
        FColResizeSection->SetWidth(width);
}

void TCustomGridView::AutoSizeColumn(int32_t column)
{
    if (column < 0 || column >= Columns().Count())
        return;
    TCustomGridColumn& c = Columns()[column];
    int32_t width = 0;
    // Takes the largest need over the visible rows: text bounds, plus check box and image with
    // their indents, plus the vertical line width. Example: text 60, check indent 2 and check 13
    // give 75. With no visible rows, DefWidth is used.
    if (FVisSize.Row > 0) {
        for (int32_t r = FVisOrigin.Row; r < FVisOrigin.Row + FVisSize.Row; ++r) {
            const TGridCell cell{column, r};
            int32_t w = GetCellTextBounds(cell).Width();
            if (IsCellHasCheck(cell))
                w += GetCheckIndent(cell).X + CheckSize().width();
            if (IsCellHasImage(cell))
                w += GetCellImageIndent(cell).X + FImages->Width();
            if (FGridLines && (FGridStyle & gsVertLine))
                w += FGridLineWidth;
            width = std::max(width, w);
        }
    } else {
        width = c.DefWidth();
    }
    // Only MaxWidth is applied here; the column's SetWidth enforces the minimum.
    width = std::min(width, c.MaxWidth());
    ColumnAutoSize(column, width);
    ColumnResize(column, width);
    // The column count is checked again after the ColumnAutoSize and ColumnResize calls.
    if (column < Columns().Count())
        Columns()[column].SetWidth(width);
}

void TCustomGridView::StartHeaderClick(TGridHeaderSection& section, int32_t /*x*/, int32_t /*y*/)
{
    if (!HeaderClicking(section))
        return;
    FHeaderClicking = true;
    FHeaderClickSection = &section;
    FHeaderClickRect = GetHeaderSectionRect(section);
    FHeaderClickState = true;
    InvalidateRect(FHeaderClickRect);
}

void TCustomGridView::StepHeaderClick(int32_t x, int32_t y)
{
    if (!FHeaderClicking)
        return;
    // The pressed look follows the pointer as it leaves or re-enters the section, and repaints
    // only when that changes.
    const bool inside = PtInRect(FHeaderClickRect, {x, y});
    if (inside != FHeaderClickState) {
        FHeaderClickState = inside;
        InvalidateRect(FHeaderClickRect);
    }
}

void TCustomGridView::StopHeaderClick(bool abort)
{
    if (!FHeaderClicking)
        return;
    FHeaderClicking = false;
    InvalidateRect(FHeaderClickRect);
    // A click fires only on release inside the section while the section is still in the header.
    // The state is cleared before HeaderClick runs, so the handler sees no press in progress.
    const bool click = !abort && FHeaderClickState && SectionIn(Header().Sections(), FHeaderClickSection);
    FHeaderClickState = false;
    TGridHeaderSection* section = std::exchange(FHeaderClickSection, nullptr);
    if (click)
        HeaderClick(*section);
}

bool TCustomGridView::IsHeaderPressed(TGridHeaderSection& section)
{
    return FHeaderClicking && FHeaderClickState && FHeaderClickSection == &section;
}

// ---------------------------------------------------------------- scroll bars

void TCustomGridView::ScrollMessage(TGridScrollBar& bar, TScrollCode code, int32_t thumbPosition)
{
    // The bar's own ScrollMessage gets the message first; the version in grid_model.cpp always
    // declines.
    if (bar.ScrollMessage(code, thumbPosition))
        return;
    // Computed in 64 bits so that the position plus or minus a step cannot overflow before
    // clamping.
    int64_t position = bar.Position();
    switch (code) {
    case scLineUp: position -= bar.LineStep(); break;
    case scLineDown: position += bar.LineStep(); break;
    case scPageUp: position -= bar.PageStep(); break;
    case scPageDown: position += bar.PageStep(); break;
    // Thumb positions arrive in the scaled 0..10000 range and are mapped back to scroll positions.
    case scPosition: position = bar.ScaledToScrollPos(thumbPosition); break;
    case scTrack:
        // Without tracking, thumb drags are ignored and only the final scPosition moves the view.
        if (!bar.Tracking())
            return;
        position = bar.ScaledToScrollPos(thumbPosition);
        break;
    case scTop: position = bar.Min(); break;
    case scBottom: position = bar.Max(); break;
    // scEndScroll keeps the position, so SetPositionEx changes nothing unless OnScroll alters it.
    case scEndScroll: break;
    }
    position = std::clamp<int64_t>(position, INT32_MIN, INT32_MAX);
    bar.SetPositionEx(int32_t(position), code);
}

// ---------------------------------------------------------------- tips

bool TCustomGridView::ShowCellTipsAt(int32_t x, int32_t y)
{
    if (!FShowCellTips || !PtInRect(GetGridRect(), {x, y}))
        return false;
    const TGridCell cell = GetCellAt(x, y);
    // No tip is shown for an empty or invalid cell or for the cell being edited, and CellTips can
    // refuse any cell.
    if (IsCellEmpty(cell) || !IsCellValid(cell) || (Editing() && IsCellEqual(cell, FEditCell)))
        return false;
    if (!CellTips(cell))
        return false;
    const TRect hint = GetCellHintRect(cell);
    const TRect cellRect = GetCellRect(cell);
    TRect text = GetCellTextBounds(cell);
    // Places the text bounds inside the hint rect by the column's alignment. Example: hint left
    // 100, width 80 and text width 50, centred, give left 115.
    switch (Columns()[cell.Col].Alignment()) {
    case taRightJustify: text = OffsetRect(text, hint.Right - text.Width(), hint.Top); break;
    case taCenter: text = OffsetRect(text, hint.Left + (hint.Width() - text.Width()) / 2, hint.Top); break;
    default: text = OffsetRect(text, hint.Left, hint.Top); break;
    }
    // part is the area where cells are visible: below the header and, for scrolling columns, right
    // of the fixed ones.
    TRect part = ClientRect();
    part.Top = GetHeaderRect().Bottom;
    if (cell.Col >= Fixed().Count())
        part.Left = std::max(part.Left, GetFixedRect().Right);
    const TRect visible = IntersectRect(hint, part);
    // No tip is shown when the placed text fits horizontally in the visible part of the hint rect
    // and is no taller than the cell.
    if (text.Left >= visible.Left && text.Right <= visible.Right && text.Height() <= cellRect.Height())
        return false;
    FTipsCell = cell;
    FTipsText = GetTipsText(cell);
    const TRect tips = GetTipsRect(cell);
    FTipsCursorRect = InflateRect(IntersectRect(cellRect, part), 1, 1);
    // The tips window is created once and reused; CancelCellTips only hides it.
    if (!FTipsWindow)
        FTipsWindow = std::make_unique<TGridTipsWindow>(this);
    FTipsWindow->ActivateTips(tips, FTipsText, cell);
    return true;
}

void TCustomGridView::CancelCellTips()
{
    FTipsCell = TGridCell{};
    if (FTipsWindow)
        FTipsWindow->hide();
}

} // namespace varnex
