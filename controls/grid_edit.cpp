/*
 * Implements the grid's in-place cell editor and the popup list it can drop down. TCustomGridEdit
 * is a line edit on the grid's viewport that loads text, colours, limits and alignment from the
 * grid's edit cell. It paints an optional ellipsis or arrow button at its right edge and decides
 * which keys it handles itself and which it passes to the grid. DropDown fills and positions the
 * list; the list's key, mouse and hide handlers call back into CloseUp. CloseUp reports the chosen
 * row to the grid through UpdateListValue. FDropDownVisible and the button-tracking flags are
 * shared by all these paths.
 */
#include "controls/grid_edit.h"

#include "controls/grid_draw.h"
#include "controls/grid_view.h"
#include "platform/scope_guard.h"
#include "platform/tick_count.h"
#include "platform/user_feedback.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace varnex {

// ---------------------------------------------------------------- list

TGridListBox::TGridListBox(TCustomGridEdit* edit) : QListWidget(nullptr), FEdit(edit)
{
    // As a frameless popup the list is a top-level window. NoFocus keeps keyboard focus in the
    // editor, which forwards keys to the list while it is open.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
}

bool TGridListBox::SelectString(const QString& text)
{
    // Selects the first item whose text begins with text, ignoring case. If no item matches, the
    // current row is left unchanged.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void TGridListBox::keyPressEvent(QKeyEvent* event)
{
    bool used = true;
    RunGuarded([&] {
        const int key = event->key();
        const bool alt = event->modifiers() & Qt::AltModifier;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter and Alt+Up/Down accept the current row; Escape cancels.
            FEdit->CloseUp(true);
        } else if (key == Qt::Key_Escape) {
            FSearchText.clear();
            FEdit->CloseUp(false);
        } else if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            FEdit->CloseUp(true);
        } else if (key == Qt::Key_Backspace) {
            FSearchText.clear();
        } else if (!event->text().isEmpty() && event->text()[0].isPrint()) {
            // Incremental search: the typed text restarts after a pause.
            const int64_t now = TickCount();
            // A gap of more than 2000 ticks starts a new search. For example, typing "b" then "r"
            // quickly searches for "br".
            if (now - FSearchTime > 2000)
                FSearchText.clear();
            FSearchTime = now;
            // Past 32 characters, further keys are not added, but the search still runs again.
            if (FSearchText.size() < 32)
                FSearchText += event->text()[0];
            SelectString(FSearchText);
        } else {
            // Unhandled keys, such as arrows and Page Up, fall to QListWidget's own navigation.
            used = false;
        }
    });
    if (!used)
        QListWidget::keyPressEvent(event);
}

void TGridListBox::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        QListWidget::mousePressEvent(event); // a press outside closes the popup
        return;
    }
    // Records that the press began inside the list, so that a release outside can be told apart
    // below.
    FPressed = true;
    QListWidget::mousePressEvent(event);
}

void TGridListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    RunGuarded([&] {
        // viewport()->geometry() is in list coordinates, like the event position. itemAt, however,
        // needs viewport coordinates, hence mapFrom.
        const bool inside = viewport()->geometry().contains(event->position().toPoint());
        if (inside) {
            if (QListWidgetItem* item = itemAt(viewport()->mapFrom(this, event->position().toPoint())))
                setCurrentItem(item);
            FEdit->CloseUp(true);
        } else if (FPressed) {
            FEdit->CloseUp(false);
        }
    });
}

void TGridListBox::hideEvent(QHideEvent* event)
{
    QListWidget::hideEvent(event);
    // Closed from outside (a click elsewhere, the focus gone): nothing accepted.
    RunGuarded([&] {
        if (FEdit->ListVisible() && FEdit->ActiveList() == this)
            FEdit->CloseUp(false);
    });
}

// ---------------------------------------------------------------- editor

TCustomGridEdit::TCustomGridEdit(TCustomGridView* grid) : QLineEdit(grid->viewport()), FGrid(grid)
{
    setFrame(false);
    setMouseTracking(true);
    QWidget::hide();
    // Text loaded by UpdateContents sets FLoading, so only user changes during an edit reach
    // EditChange.
    connect(this, &QLineEdit::textChanged, this, [this] {
        RunGuarded([&] {
            if (!FLoading && FGrid->Editing())
                FGrid->EditChange(FGrid->EditCell());
        });
    });
}

TCustomGridEdit::~TCustomGridEdit()
{
    // Cleared before the list is destroyed, so any CloseUp reached from the list's hideEvent
    // returns at once.
    FDropDownVisible = false;
    FDropList.reset();
}

void TCustomGridEdit::SetEditStyle(TGridEditStyle value)
{
    // The style decides whether the button shows, and with it the right text margin; hence the
    // bounds are updated.
    if (FEditStyle == value)
        return;
    FEditStyle = value;
    UpdateBounds(false);
    update();
}

void TCustomGridEdit::SetText(const QString& value)
{
    // QLineEdit::setText clears the selection and undo history and moves the caret. Skipping equal
    // text keeps them.
    if (text() != value)
        setText(value);
}

// The button is as wide as a scroll bar in the current style.
int32_t TCustomGridEdit::ButtonWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

TRect TCustomGridEdit::ButtonRect() const
{
    // With no button this is an empty rectangle at the right edge. Otherwise, for a width of 120
    // and an extent of 16, it is (104, 0, 120, height).
    if (!ButtonVisible())
        return Rect(width(), 0, width(), height());
    return Rect(width() - ButtonWidth(), 0, width(), height());
}

void TCustomGridEdit::UpdateBounds(bool scrollCaret)
{
    const TGridCell cell = FGrid->EditCell();
    TRect r = FGrid->GetEditRect(cell);
    // The editor is clipped so it never covers fixed columns (unless the cell is one) or the
    // header.
    if (cell.Col >= FGrid->Fixed().Count())
        r.Left = std::max(r.Left, FGrid->GetFixedRect().Right);
    r.Top = std::max(r.Top, FGrid->GetHeaderRect().Bottom);
    setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    // An invalid cell falls back to an indent of (6, 2). The left margin is indent.X - 2, so 6
    // gives 4. The right margin clears the button plus one pixel, or is 4 without one.
    const TPoint indent = FGrid->IsCellValid(cell) ? FGrid->GetCellTextIndent(cell) : TPoint{6, 2};
    const int right = ButtonVisible() ? ButtonWidth() + 1 : 4;
    setTextMargins(std::max(0, indent.X - 2), 0, right, 0);
    // QLineEdit keeps its caret in view by itself; the selection stays.
}

void TCustomGridEdit::UpdateColors()
{
    TGridCanvas canvas;
    FGrid->GetCellColors(FGrid->EditCell(), canvas);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(canvas.BrushColor));
    pal.setColor(QPalette::Text, ColorToQColor(canvas.FontColor));
    setPalette(pal);
    // Every attribute counts as set: a font that came unresolved (a copy of a
    // default font) would otherwise be replaced by the grid's own font.
    QFont font = canvas.Font;
    font.setResolveMask(QFont::AllPropertiesResolved);
    setFont(font);
}

void TCustomGridEdit::UpdateContents()
{
    const TGridCell cell = FGrid->EditCell();
    if (!FGrid->IsCellValid(cell))
        return;
    // FLoading stays true for this scope, so the text set below is not reported as an edit.
    TValueRestorer<bool> loading(FLoading, true);
    const TCustomGridColumn& column = FGrid->Columns()[cell.Col];
    // A positive MaxLength is the limit. Otherwise 32767 is used, and -1 also makes the editor
    // read-only.
    setMaxLength(column.MaxLength() > 0 ? column.MaxLength() : 32767);
    setReadOnly(FGrid->IsCellReadOnly(cell) || column.MaxLength() == -1);
    SetWordWrap(column.WordWrap());
    SetWantReturns(column.WantReturns());
    const TAlignment alignment = column.EditAlignment();
    setAlignment((alignment == taRightJustify ? Qt::AlignRight
                     : alignment == taCenter  ? Qt::AlignHCenter
                                              : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    SetText(FGrid->GetEditText(cell));
}

void TCustomGridEdit::UpdateStyle()
{
    SetEditStyle(FGrid->ReadOnly() ? geSimple : FGrid->GetEditStyle(FGrid->EditCell()));
}

void TCustomGridEdit::Show()
{
    const bool wasVisible = isVisible();
    UpdateColors();
    UpdateBounds(!wasVisible);
    if (!wasVisible)
        QWidget::show();
    // Focus is taken only when the grid holds it or is active, so showing the editor never pulls
    // focus from another control.
    if (FGrid->hasFocus() || FGrid->IsActiveControl())
        setFocus(Qt::OtherFocusReason);
}

void TCustomGridEdit::Hide()
{
    // Any open list is cancelled before hiding, even when the editor is already hidden.
    CloseUp(false);
    if (!isVisible())
        return;
    const bool hadFocus = hasFocus();
    QWidget::hide();
    if (hadFocus) {
        // The flag stays set while the grid takes focus back, so focusOutEvent does not call
        // CheckExit for this move.
        TValueRestorer<bool> handing(FHandingFocusBack, true);
        FGrid->setFocus(Qt::OtherFocusReason);
    }
}

QListWidget* TCustomGridEdit::GetDropList()
{
    // The list is created lazily with no Qt parent and is owned by FDropList.
    if (!FDropList)
        FDropList = std::make_unique<TGridListBox>(this);
    return FDropList.get();
}

void TCustomGridEdit::UpdateList()
{
    FActiveList->hide();
    FActiveList->setFont(font());
}

void TCustomGridEdit::UpdateListItems()
{
    FActiveList->clear();
    FActiveList->addItems(FGrid->GetEditList(FGrid->EditCell()));
    FActiveList->setCurrentRow(-1);
    // The cast limits the prefix search to TGridListBox. Row -1 leaves nothing selected unless the
    // editor's text matches an item.
    if (auto* own = dynamic_cast<TGridListBox*>(FActiveList); own && !text().isEmpty())
        own->SelectString(text());
}

void TCustomGridEdit::UpdateListBounds()
{
    QListWidget& list = *FActiveList;
    const QFontMetrics metrics(list.font());
    const int count = list.count();
    // The width is the widest item plus 6, or 100 for an empty list, but never narrower than the
    // cell.
    int width = 100;
    if (count > 0) {
        width = 0;
        for (int i = 0; i < count; ++i)
            width = std::max(width, metrics.horizontalAdvance(list.item(i)->text()) + 6);
    }
    const TGridCell cell = FGrid->EditCell();
    const TRect cellRect = FGrid->GetCellRect(cell);
    width = std::max(width, cellRect.Width());
    const int itemHeight = std::max(1, count > 0 ? list.sizeHintForRow(0) : metrics.height() + 2);
    // The row count is min(count, FDropDownCount), but at least 1. With 12 items, FDropDownCount
    // 8, a row height of 18 and a frame of 1, the height is 8 * 18 + 2 = 146.
    int rows = std::min(count, FDropDownCount);
    if (count == 0 || FDropDownCount < 1)
        rows = 1;
    const int frame = 2 * list.frameWidth();
    const int height = itemHeight * rows + frame;
    // Right-aligned with the cell, below the editor or above it near the screen bottom.
    const QPoint cellRight = FGrid->viewport()->mapToGlobal(QPoint(cellRect.Right, 0));
    const QPoint editTop = mapToGlobal(QPoint(0, 0));
    const QPoint editBottom = mapToGlobal(QPoint(0, this->height()));
    // If the grid has no screen, a very large area stands in, so the list always goes below the
    // editor.
    QRect screen(0, 0, 1 << 20, 1 << 20);
    if (QScreen* s = FGrid->screen())
        screen = s->availableGeometry();
    int top = editBottom.y();
    // QRect::bottom() is top + height - 1, hence the + 1.
    if (top + height > screen.bottom() + 1)
        top = editTop.y() - height;
    TRect r = Rect(cellRight.x() - width, top, cellRight.x(), top + height);
    // The grid may adjust the computed rectangle. The size is then kept at least 1 x 1.
    r = FGrid->GetEditListBounds(cell, r);
    list.setGeometry(r.Left, r.Top, std::max(1, r.Width()), std::max(1, r.Height()));
}

void TCustomGridEdit::DropDown()
{
    if (FDropDownVisible || (FEditStyle != gePickList && FEditStyle != geDataList))
        return;
    FActiveList = GetDropList();
    if (!FActiveList)
        return;
    // Hides the list and gives it the editor's font before the items are measured in
    // UpdateListBounds.
    UpdateList();
    UpdateListItems();
    UpdateListBounds();
    if (auto* own = dynamic_cast<TGridListBox*>(FActiveList))
        own->Opened();
    FDropDownVisible = true;
    FActiveList->show();
    update();
}

void TCustomGridEdit::CloseUp(bool accept)
{
    if (!FDropDownVisible)
        return;
    // Cleared first: hiding the list re-enters through its hideEvent, and the early return above
    // makes any nested CloseUp do nothing.
    FDropDownVisible = false;
    FButtonTracking = false;
    FButtonPressed = false;
    if (FActiveList)
        FActiveList->hide();
    update();
    UpdateListValue(accept);
}

void TCustomGridEdit::UpdateListValue(bool accept)
{
    if (!FActiveList)
        return;
    const int index = FActiveList->currentRow();
    // The grid hears the row on cancel too, and before the text changes. index is -1 when nothing
    // is selected.
    FGrid->EditCloseUp(FGrid->EditCell(), index, accept);
    if (accept && index >= 0 && index < FActiveList->count()) {
        SetText(FActiveList->item(index)->text());
        selectAll();
    }
}

void TCustomGridEdit::SelectNext()
{
    QString value = text();
    FGrid->EditSelectNext(FGrid->EditCell(), value);
    // The grid may rewrite value, for example to the next list entry; the editor changes only if
    // it did.
    if (value != text()) {
        SetText(value);
        selectAll();
    }
}

void TCustomGridEdit::PaintButton(QPainter& painter, const TRect& rect, bool pressed)
{
    switch (FEditStyle) {
    case geEllipsis: PaintEllipsisButton(painter, rect, pressed); break;
    case gePickList:
    case geDataList: PaintDropDownArrow(painter, rect, pressed); break;
    default: break;
    }
}

void TCustomGridEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!ButtonVisible())
        return;
    RunGuarded([&] {
        QPainter painter(this);
        // The button looks pressed only while a press on it is tracked and the pointer is still
        // over it.
        PaintButton(painter, ButtonRect(), FButtonTracking && FButtonPressed);
    });
}

void TCustomGridEdit::mousePressEvent(QMouseEvent* event)
{
    bool used = false;
    RunGuarded([&] {
        const QPoint p = event->position().toPoint();
        if (event->button() != Qt::LeftButton)
            return;
        if (ButtonVisible() && PtInRect(ButtonRect(), {p.x(), p.y()})) {
            used = true;
            // Pressing the button while the list is open closes it without accepting.
            if (FDropDownVisible) {
                CloseUp(false);
                return;
            }
            FButtonTracking = true;
            FButtonPressed = true;
            update();
            // List styles drop down on press; the ellipsis fires on release in mouseReleaseEvent.
            if (FEditStyle != geEllipsis)
                DropDown();
            return;
        }
        // The press that follows the click which opened the editor makes a double click.
        if (TickCount() - FGrid->LastClickTime() <= QApplication::doubleClickInterval()) {
            used = true;
            DoubleClick();
        }
    });
    if (!used)
        QLineEdit::mousePressEvent(event);
}

void TCustomGridEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool overButton = ButtonVisible() && PtInRect(ButtonRect(), {p.x(), p.y()});
    setCursor(overButton ? Qt::ArrowCursor : Qt::IBeamCursor);
    // While the button is tracked, the pressed look follows the pointer and QLineEdit sees no
    // move, so no text gets selected.
    if (FButtonTracking) {
        if (overButton != FButtonPressed) {
            FButtonPressed = overButton;
            update();
        }
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TCustomGridEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FButtonTracking) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    RunGuarded([&] {
        const bool pressed = FButtonPressed;
        FButtonTracking = false;
        FButtonPressed = false;
        update();
        // The ellipsis fires only if the release comes while the pointer is over the button. For
        // list styles the release only ends tracking.
        if (event->button() == Qt::LeftButton && pressed && FEditStyle == geEllipsis)
            FGrid->EditButtonPress(FGrid->EditCell());
    });
}

void TCustomGridEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (ButtonVisible() && PtInRect(ButtonRect(), {p.x(), p.y()}))
        return; // a double click on the button is ignored
    // QLineEdit's handler is not called, so a double click does not select a word.
    RunGuarded([&] { DoubleClick(); });
}

void TCustomGridEdit::DoubleClick()
{
    if (FEditStyle == geEllipsis)
        FGrid->EditButtonPress(FGrid->EditCell());
    else if ((FEditStyle == gePickList || FEditStyle == geDataList) && !FDropDownVisible)
        SelectNext();
}

void TCustomGridEdit::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] { HandleKey(event); });
}

void TCustomGridEdit::HandleKey(QKeyEvent* event)
{
    const int key = event->key();
    // The keypad modifier is dropped so keypad Enter and arrows compare like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool listStyle = FEditStyle == gePickList || FEditStyle == geDataList;
    const TGridCell cell = FGrid->EditCell();

    if (listStyle) {
        if (FDropDownVisible) {
            if (enter || key == Qt::Key_Escape)
                CloseUp(enter);
            else if (alt && (key == Qt::Key_Up || key == Qt::Key_Down))
                CloseUp(true);
            else if (FActiveList)
                QCoreApplication::sendEvent(FActiveList, event);
            return;
        }
        if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            DropDown();
            return;
        }
    }
    // Unless returns are wanted, Ctrl+Enter presses the ellipsis or moves to the next list value.
    if (!FWantReturns && ctrl && enter) {
        if (FEditStyle == geEllipsis)
            FGrid->EditButtonPress(cell);
        else if (listStyle)
            SelectNext();
        return;
    }
    // Asked only for keys that would change the text: asking may start an edit
    // of the grid's data (a data-aware grid puts its record into edit state).
    auto canModify = [&] { return FGrid->EditCanModify(cell); };
    const bool plain = mods == Qt::NoModifier;
    // Because of short-circuiting, canModify runs here only for Insert with modifiers and for
    // Delete. Plain Up and Down go to the grid only in a single-line editor.
    const bool toGrid =
        key == Qt::Key_Escape || ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !alt) ||
        ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && ctrl) ||
        ((key == Qt::Key_Up || key == Qt::Key_Down) && (ctrl || (plain && !FWantReturns && !FWordWrap))) ||
        (key == Qt::Key_Insert && (plain || !canModify())) || (key == Qt::Key_Delete && !canModify());
    if (toGrid) {
        // KeyDown may destroy the editor, so the pointer is checked before Escape is also sent as
        // a character.
        QPointer<TCustomGridEdit> self(this);
        FGrid->KeyDown(key, mods);
        if (self && key == Qt::Key_Escape)
            FGrid->KeyPress(QChar(0x1B));
        return;
    }
    if (enter) {
        FGrid->KeyPress(QChar('\r'));
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (canModify())
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        if (FGrid->EditCanUndo(cell))
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && !ctrl && !alt) {
        const QChar c = typed[0];
        if (c == QChar('\t') || c == QChar(0x1B))
            return;
        // Printable characters (code 32 and up, except 0x7F) must first pass EditCanAcceptKey,
        // which beeps on refusal. Only then is modification asked for; Backspace needs that too.
        if (c.unicode() >= 32 && c.unicode() != 0x7F) {
            if (!FGrid->EditCanAcceptKey(cell, c)) {
                TUserFeedback::Beep();
                return;
            }
            if (!canModify())
                return;
        } else if (c == QChar(0x08) && !canModify()) {
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
    event->accept(); // what the editor keeps does not reach the grid behind it
}

void TCustomGridEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Focus lost to a popup, such as this editor's own list, and the hand-back in Hide do not end
    // the edit.
    if (event->reason() == Qt::PopupFocusReason || FHandingFocusBack)
        return;
    RunGuarded([&] { FGrid->CheckExit(); });
}

bool TCustomGridEdit::focusNextPrevChild(bool next)
{
    // Returning false keeps Tab out of the focus chain, so keyPressEvent sends it to the grid.
    if (FGrid->CursorKeys() & gkTabs)
        return false; // Tab moves the grid's cursor
    return FGrid->FocusOutside(next);
}

void TCustomGridEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!FGrid->DefaultEditMenu()) {
        // Ignored, so the event passes on to the editor's parent.
        event->ignore();
        return;
    }
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    const bool canModify = FGrid->EditCanModify(FGrid->EditCell());
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        // Qt's standard menu gives its actions these object names. Paste, cut and delete stay
        // enabled only if the grid also allows changing the cell.
        if (name == "edit-paste" || name == "edit-cut" || name == "edit-delete")
            action->setEnabled(action->isEnabled() && canModify);
    }
    menu->exec(event->globalPos());
}

} // namespace varnex
