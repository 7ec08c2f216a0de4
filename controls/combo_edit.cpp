/*
 * Implements a single-line edit with a button at its right edge that can open a popup frame below
 * or above the text. TCustomComboEdit owns the button and the installed popup. The button's click
 * and the ClickKey both lead to EditButtonClick, which runs OnButtonClick and then opens or closes
 * the popup. While the popup is shown it holds the keyboard and forwards each key it receives to
 * the edit. Its mouse handlers and its hideEvent all end in the edit's ClosePopup, which reads the
 * popup's value before hiding it and writes that value into the text only when accepted.
 * FPopupVisible and FClosing are the shared state that stops these paths from closing the popup
 * twice.
 */
#include "controls/combo_edit.h"

#include "platform/scope_guard.h"
#include "platform/user_feedback.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace varnex {

// --- TPopupWindow --------------------------------------------------------------------------

TPopupWindow::TPopupWindow(TCustomComboEdit* owner) : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint), FOwner(owner)
{
    // A one-pixel plain box frame; StrongFocus lets the popup take the keyboard while it is shown.
    // It starts hidden until PopupDropDown places and shows it.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

// Does nothing when no handler is set, for example after DetachOwner; SetPopup installs a handler
// that calls the edit's ClosePopup.
void TPopupWindow::CloseUp(bool accept)
{
    if (OnCloseUp)
        OnCloseUp(accept);
}

// Keys reach the edit's keyPressEvent, so Enter, Escape and the ClickKey act the same whether the
// edit or its popup has the keyboard. After DetachOwner the frame handles keys itself.
void TPopupWindow::keyPressEvent(QKeyEvent* event)
{
    if (FOwner)
        FOwner->PopupKeyPress(event);
    else
        QFrame::keyPressEvent(event);
}

void TPopupWindow::showEvent(QShowEvent* event)
{
    // Cleared on every showing, so a press flag left over from an earlier showing cannot make the
    // first release count.
    FPressedInside = false;
    QFrame::showEvent(event);
}

void TPopupWindow::mousePressEvent(QMouseEvent* event)
{
    // A press inside only arms the release handler; the popup stays open until the matching
    // release.
    if (rect().contains(event->position().toPoint())) {
        FPressedInside = true;
        return;
    }
    // A press outside closes the popup; on the edit's own button it takes the value.
    TCustomComboEdit* owner = FOwner;
    if (!owner) {
        hide();
        return;
    }
    TEditButton* button = owner->Button();
    // The press position is mapped into the button's coordinates. A hidden button never counts, so
    // with ButtonWidth below 2 every outside press cancels.
    const QPoint onButton = button->mapFromGlobal(event->globalPosition().toPoint());
    const bool pressOnButton = button->isVisible() && button->rect().contains(onButton);
    // ClosePopup hides the popup; the hideEvent that follows finds FClosing set and returns at
    // once, so the popup closes only once.
    RunGuarded([owner, pressOnButton] { owner->ClosePopup(pressOnButton); });
}

void TPopupWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of a press that began on the popup counts: the release
    // of the click that opened it arrives here too.
    if (!FPressedInside)
        return;
    // Cleared before closing, so a second release without a new press is ignored.
    FPressedInside = false;
    // Releasing inside accepts the value; a press that began inside, was dragged out and released
    // outside closes the popup without taking the value.
    const bool inside = rect().contains(event->position().toPoint());
    RunGuarded([this, inside] { CloseUp(inside); });
}

void TPopupWindow::hideEvent(QHideEvent* event)
{
    // PopupVisible is still true here when the popup was hidden without going through ClosePopup,
    // and also during ClosePopup itself, where the FClosing check makes this call return.
    QFrame::hideEvent(event);
    // Closed by the desktop (for example by a click outside): the edit forgets it.
    if (FOwner && FOwner->PopupVisible())
        RunGuarded([this] { FOwner->ClosePopup(false); });
}

// --- TEditButton ---------------------------------------------------------------------------

TEditButton::TEditButton(TCustomComboEdit* owner) : TRxSpeedButton(owner), FOwner(owner)
{
    // The button keeps an arrow cursor instead of the edit's text cursor and has no caption, so it
    // shows only its glyph.
    setCursor(Qt::ArrowCursor);
    SetCaption(QString());
}

void TEditButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A press on the button while the popup is shown closes it and takes its value. FNoAction
        // then stops the click of this same press from reaching EditButtonClick, which would
        // otherwise open the popup again at once.
        if (FOwner->PopupVisible()) {
            RunGuarded([this] { FOwner->ClosePopup(true); });
            FNoAction = true;
        } else if (FOwner->isEnabled() && FOwner->focusPolicy() != Qt::NoFocus) {
            // Otherwise the press moves focus to the edit, as a press on the text would, provided
            // the edit is enabled and accepts focus.
            FOwner->setFocus(Qt::MouseFocusReason);
        }
    }
    TRxSpeedButton::mousePressEvent(event);
}

void TEditButton::Click()
{
    // The flag is consumed once: only the click that belongs to the press that closed the popup is
    // dropped.
    if (FNoAction) {
        FNoAction = false;
        return;
    }
    TRxSpeedButton::Click();
}

void TEditButton::PaintButton(QPainter& painter)
{
    TRxSpeedButton::PaintButton(painter);
    // In the pressed states no separator is drawn over the sunken face.
    if (State() == bsDown || State() == bsExclusive)
        return;
    // A separator at the left edge.
    painter.setPen(palette().color(QPalette::Dark));
    // A dark line at x = 0 and a light line at x = 1, each the full button height, set the button
    // apart from the text.
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 0, 1, height() - 1);
}

// --- glyphs --------------------------------------------------------------------------------

QImage MakeEllipsisGlyph(int buttonWidth)
{
    // For buttonWidth 20: width is 14, gap is clamp(4, 1, 3) = 3 and the first x is (14 - 12) / 2
    // = 1, so the dots cover columns 1–2, 6–7 and 11–12 on rows 1 and 2. For buttonWidth 8 (width
    // 2) the gap drops to 1 and the dots start at -3, 0 and 3; the bounds test keeps only columns
    // 0 and 1.
    const int width = std::max(1, buttonWidth - 6);
    QImage image(width, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int gap = std::clamp((width - 6) / 2, 1, 3);
    int x = (width - (6 + 2 * gap)) / 2;
    for (int dot = 0; dot < 3; ++dot, x += 2 + gap)
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 1; dy < 3; ++dy)
                if (x + dx >= 0 && x + dx < width)
                    image.setPixel(x + dx, dy, qRgb(0, 0, 0));
    return image;
}

QImage MakeDropDownGlyph(const QWidget*)
{
    // The combo-box arrow: a black downward triangle of rows 7, 5, 3 and 1
    // pixels on magenta, the glyph's transparent colour.
    QImage image(7, 4, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x)
            image.setPixel(x, row, qRgb(0, 0, 0));
    return image;
}

// --- TCustomComboEdit ----------------------------------------------------------------------

TCustomComboEdit::TCustomComboEdit(QWidget* parent) : QLineEdit(parent), FButton(new TEditButton(this))
{
    // The button's click is routed to EditButtonClick, the same entry point the ClickKey uses.
    FButton->OnClick = [this] { EditButtonClick(); };
    // The edit is at least 21 pixels high, or taller if the style's size hint asks for it. The
    // button is placed right away rather than waiting for a resize event.
    resize(121, std::max(21, sizeHint().height()));
    UpdateButtonGeometry();
}

TCustomComboEdit::~TCustomComboEdit()
{
    // The popup goes first, while the edit is still whole: being hidden, it
    // must not call back into an edit that is half destroyed.
    FPopupVisible = false;
    // FPopupVisible is already false, so any ClosePopup reached while the popup is being deleted
    // returns at its first check.
    if (FPopup) {
        FPopup->DetachOwner();
        delete FPopup;
        FPopup = nullptr;
    }
}

// True only for an enabled, visible edit that accepts focus. Opening and closing the popup move
// focus to the edit only in that case.
bool TCustomComboEdit::CanTakeFocus() const { return isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus; }

void TCustomComboEdit::SetPopup(TPopupWindow* popup)
{
    // Installing the same popup again does nothing. Replacing a popup that is shown first closes
    // it without taking its value.
    if (popup == FPopup)
        return;
    if (FPopupVisible)
        ClosePopup(false);
    FPopup = popup;
    // A null popup simply removes it, so EditButtonClick then only runs OnButtonClick. A new
    // popup's close-up handler is bound to this edit's ClosePopup.
    if (popup)
        popup->OnCloseUp = [this](bool accept) { ClosePopup(accept); };
}

void TCustomComboEdit::SetDirectInput(bool value)
{
    if (value == FDirectInput)
        return;
    // Both setters store their flag and then recompute the line edit's single read-only state from
    // all three conditions.
    FDirectInput = value;
    UpdateReadOnlyState();
}

void TCustomComboEdit::SetReadOnly(bool value)
{
    if (value == FReadOnly)
        return;
    FReadOnly = value;
    UpdateReadOnlyState();
}

// The line edit is read-only when ReadOnly is set, when DirectInput is off, or while the popup is
// shown. For example, ReadOnly off with DirectInput off still gives read-only text that only an
// accepted popup value can change.
void TCustomComboEdit::UpdateReadOnlyState()
{
    // Read-only also hides the caret.
    setReadOnly(FReadOnly || !FDirectInput || FPopupVisible);
}

void TCustomComboEdit::SetAlignment(Qt::Alignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    // AlignVCenter is always added, so the chosen horizontal alignment never moves the text off
    // the vertical centre.
    setAlignment(value | Qt::AlignVCenter);
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind value)
{
    if (value == FGlyphKind)
        return;
    FGlyphKind = value;
    UpdateButtonGlyph();
}

void TCustomComboEdit::SetButtonWidth(int value)
{
    if (value == FButtonWidth)
        return;
    FButtonWidth = value;
    UpdateButtonGeometry();
    // Only the ellipsis glyph is built from the button width, so only that glyph needs rebuilding
    // here.
    if (FGlyphKind == gkEllipsis)
        UpdateButtonGlyph();
}

QString TCustomComboEdit::ButtonHint() const { return FButton->toolTip(); }
void TCustomComboEdit::SetButtonHint(const QString& value) { FButton->setToolTip(value); }

void TCustomComboEdit::SetGlyph(const QImage& value)
{
    // There is no equality check: assigning a glyph always rebuilds the button image, even when
    // the kind was already gkCustom.
    FGlyph = value;
    FGlyphKind = gkCustom;
    UpdateButtonGlyph();
}

int TCustomComboEdit::NumGlyphs() const { return FButton->NumGlyphs(); }

void TCustomComboEdit::SetNumGlyphs(int value)
{
    // The count is stored as well as applied, because UpdateButtonGlyph applies the stored count
    // again after a custom glyph is set.
    FNumGlyphs = value;
    FButton->SetNumGlyphs(value);
}

QImage TCustomComboEdit::GetDefaultBitmap(int& numGlyphs) const
{
    // The base has no default bitmap and returns a null image with a count of 1.
    numGlyphs = 1;
    return {};
}

void TCustomComboEdit::UpdateButtonGlyph()
{
    switch (FGlyphKind) {
    case gkCustom:
        FButton->SetGlyph(FGlyph); // a strip of whole cells sets the count
        // The stored count is applied only when the width is not a whole multiple of the height. A
        // 48 x 16 strip keeps what SetGlyph gives it, while a 50 x 16 image gets FNumGlyphs. A
        // null glyph skips the test, and max(1, …) avoids dividing by zero for a zero-height
        // image.
        if (!FGlyph.isNull() && FGlyph.width() % std::max(1, FGlyph.height()) != 0)
            FButton->SetNumGlyphs(FNumGlyphs);
        break;
    case gkDefault: {
        // GetDefaultBitmap is virtual: subclasses supply the image and its count through the out
        // parameter.
        int count = 1;
        const QImage image = GetDefaultBitmap(count);
        FButton->SetGlyph(image);
        FButton->SetNumGlyphs(count);
        break;
    }
    case gkDropDown:
        FButton->SetGlyph(MakeDropDownGlyph(this));
        FButton->SetNumGlyphs(1);
        break;
    case gkEllipsis:
        FButton->SetGlyph(MakeEllipsisGlyph(FButtonWidth));
        FButton->SetNumGlyphs(1);
        break;
    }
}

void TCustomComboEdit::UpdateButtonGeometry()
{
    // Widths 0 and 1 hide the button and give the text the whole width.
    const bool visible = FButtonWidth >= 2;
    FButton->setVisible(visible);
    if (!visible) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    // For a frame of 2, an edit width of 121 and ButtonWidth 20, the button sits at x = 99, y = 2
    // with height equal to the edit height minus 4. The right text margin of 22 keeps the text and
    // caret from running under it.
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    FButton->setGeometry(width() - frame - FButtonWidth, frame, FButtonWidth, std::max(0, height() - 2 * frame));
    setTextMargins(0, 0, FButtonWidth + 2, 0);
}

void TCustomComboEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button is placed again after the base has resized, since its x position depends on the
    // new width.
    UpdateButtonGeometry();
}

QPoint TCustomComboEdit::PopupPosition(
    const QRect& edit, const QSize& popupSize, const QRect& screen, TPopupAlign align)
{
    // On a screen of 0..799 x 0..599 with a 200 x 150 popup and an edit spanning x 100..219, y
    // 200..220, top is 221, since 221 + 150 fits below 600. For epaRight, left = 220 - 200 = 20.
    // With the edit's bottom at 520 instead, top becomes 500 - 150 = 350, above the edit.
    int top = edit.bottom() + 1;
    if (top + popupSize.height() > screen.bottom() + 1)
        top = edit.top() - popupSize.height();
    int left;
    if (align == epaRight) {
        left = edit.right() + 1 - popupSize.width();
        if (left < screen.left())
            left = edit.left();
    } else {
        // For epaLeft with the edit at x 650..769, 650 + 200 passes 800, so left becomes 650 - 80
        // = 570 and the right edges line up at 769.
        left = edit.left();
        if (left + popupSize.width() > screen.right() + 1)
            left -= popupSize.width() - edit.width();
    }
    // This clamp overrides the alignment choices but adjusts only left; top is decided by the
    // first test alone.
    if (left < screen.left())
        left = screen.left();
    else if (left + popupSize.width() > screen.right() + 1)
        left = screen.right() + 1 - popupSize.width();
    return {left, top};
}

void TCustomComboEdit::PopupDropDown(bool disableEdit)
{
    // Returns without doing anything when there is no popup, when the edit is read-only by
    // GetReadOnly (which subclasses may override), or when the popup is already open.
    if (!FPopup || GetReadOnly() || FPopupVisible)
        return;
    // The edit's rectangle is taken in global coordinates because the popup is a top-level window.
    // When no screen is known, an 800 x 600 area is assumed.
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* scr = screen();
    const QRect screenRect = scr ? scr->availableGeometry() : QRect(0, 0, 800, 600);
    const QPoint origin = PopupPosition(onScreen, FPopup->size(), screenRect, FPopupAlign);
    // The popup receives the current text before it is shown, so it opens on the edit's value.
    SetPopupValue(text());
    if (CanTakeFocus())
        setFocus(Qt::OtherFocusReason);
    ShowPopup(origin);
    // The flag is set only after ShowPopup. With disableEdit the text becomes read-only while the
    // popup is open; otherwise the read-only state is left as it is until ClosePopup recomputes
    // it.
    FPopupVisible = true;
    if (disableEdit)
        UpdateReadOnlyState();
}

void TCustomComboEdit::ShowPopup(const QPoint& origin)
{
    FPopup->setGeometry(QRect(origin, FPopup->size())); // the window's inside, no frame of its own
    FPopup->show();
    FPopup->raise();
}

void TCustomComboEdit::HidePopup() { FPopup->hide(); }

void TCustomComboEdit::ClosePopup(bool accept)
{
    // FClosing stops re-entry: hiding the popup fires its hideEvent, which calls ClosePopup(false)
    // while FPopupVisible is still true.
    if (!FPopup || !FPopupVisible || FClosing)
        return;
    const TValueRestorer closing(FClosing, true);
    // The value is read before hiding, while the popup still holds it.
    const QString value = GetPopupValue();
    HidePopup();
    if (CanTakeFocus())
        setFocus(Qt::PopupFocusReason);
    // Cleared only after hiding, so the popup's hideEvent still sees the popup as visible and
    // relies on FClosing to do nothing.
    FPopupVisible = false;
    UpdateReadOnlyState();
    // Only the ReadOnly property blocks the write, not DirectInput, so with DirectInput off an
    // accepted value still becomes the text. AcceptPopup may veto the value; the base always
    // agrees.
    if (accept && AcceptPopup(value) && !FReadOnly)
        AcceptValue(value);
}

bool TCustomComboEdit::AcceptPopup(const QString&) { return true; }

void TCustomComboEdit::AcceptValue(const QString& value)
{
    // An unchanged value neither sets the text nor marks the edit modified.
    if (text() == value)
        return;
    setText(value);
    setModified(true);
}

// The base popup receives nothing; subclasses load the edit's text into their popup here.
void TCustomComboEdit::SetPopupValue(const QString&) {}

// Without a popup the value is empty.
QString TCustomComboEdit::GetPopupValue() const { return FPopup ? FPopup->GetPopupText() : QString(); }

void TCustomComboEdit::EditButtonClick()
{
    // A read-only edit ignores the button entirely, OnButtonClick included.
    if (GetReadOnly())
        return;
    // OnButtonClick runs before the popup opens or closes, and it also runs for an edit without a
    // popup.
    if (OnButtonClick)
        OnButtonClick();
    if (!FPopup)
        return;
    // The button toggles: a shown popup closes with its value taken, and a hidden one opens with
    // the text made read-only.
    if (FPopupVisible)
        ClosePopup(true);
    else
        PopupDropDown(true);
}

void TCustomComboEdit::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([this, event] { HandleKey(event); });
}

void TCustomComboEdit::HandleKey(QKeyEvent* event)
{
    // Arrow keys may come flagged as keypad keys; the click key means the key itself.
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    // An empty ClickKey turns the shortcut off. A ButtonWidth of 0 also turns it off, while a
    // width of 1 hides the button but keeps the shortcut.
    if (!FClickKey.isEmpty() && QKeySequence(pressed) == FClickKey && FButtonWidth > 0) {
        EditButtonClick();
        event->accept();
        return;
    }
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter closes the shown popup and takes its value; Escape closes it without. The event is
    // accepted, so neither key reaches the dialog.
    if ((enter || key == Qt::Key_Escape) && FPopupVisible) {
        ClosePopup(enter);
        event->accept();
        return;
    }
    // Without a popup Enter and Escape go on to the dialog (default and cancel buttons).
    QLineEdit::keyPressEvent(event);
}

} // namespace varnex
