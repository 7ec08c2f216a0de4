/*
 * Implements a numeric line edit and a variant with a popup calculator. The number lives in FValue
 * and is shown in two ways. While the edit is focused, ReformatEditText writes it as editable text
 * with the set decimal places; otherwise paintEvent paints it in the display format, or shows the
 * popup's text while the popup is open. Typed keys, pasted text and the context-menu paste are all
 * checked against the decimal places and the sign before they reach the text, and losing focus
 * parses the text, clamps it to the range and reformats it. FFormattedText holds the last text the
 * edit wrote itself, and FFormatting marks the writes that TextEdited must ignore.
 */
#include "controls/num_edit.h"

#include "controls/number_text.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace varnex {

double ClampNumber(double value, double minValue, double maxValue)
{
    // Equal bounds mean no range at all.
    if (minValue == maxValue)
        return value;
    if (minValue < maxValue)
        return std::clamp(value, minValue, maxValue);
    // An inverted pair with max 0 keeps only the lower bound: with min 5, a value of 3 becomes 5
    // and 100 stays 100.
    if (maxValue == 0)
        return value < minValue ? minValue : value;
    // With min 0, only the upper bound applies, and any larger value becomes maxValue.
    if (minValue == 0)
        return value > maxValue ? maxValue : value;
    // Any other inverted pair leaves the value as it is.
    return value;
}

// --- TCustomNumEdit ------------------------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : TCustomComboEdit(parent), FDisplayFormat(QStringLiteral(",0.##"))
{
    setAcceptDrops(false); // dropped text would pass by the number check
    // The right alignment is set on the base class first, and UpdateEditAlignment then works out
    // the alignment used while editing.
    TCustomComboEdit::SetAlignment(Qt::AlignRight);
    UpdateEditAlignment();
    SetGlyphKind(gkDefault);
    UpdateButtonGlyph();
    // The signal also fires when the code itself calls setText, which is why TextEdited checks
    // FFormatting first.
    connect(this, &QLineEdit::textChanged, this, &TCustomNumEdit::TextEdited);
    ReformatEditText();
}

void TCustomNumEdit::BeepIfAllowed() const
{
    if (FBeepOnError)
        TUserFeedback::Beep();
}

// Yields an empty optional when the text does not parse as a number.
std::optional<double> TCustomNumEdit::TextValue() const { return NumberTextToFloat(NormalizeNumberText(text())); }

double TCustomNumEdit::Value() const
{
    // If the text is still what the edit wrote, the stored value comes back unparsed. For example,
    // 1.23456 shown with 2 places as 1.23 still returns 1.23456.
    if (text() == FFormattedText)
        return FValue;
    const auto value = TextValue();
    return value ? ClampValue(*value, false) : FValue;
}

void TCustomNumEdit::SetValue(double value)
{
    // NaN and infinities are ignored, and the old value stays.
    if (!std::isfinite(value))
        return;
    FValue = ClampValue(value, false);
    ReformatEditText();
    update();
}

void TCustomNumEdit::SetMinValue(double value)
{
    if (value == FMinValue)
        return;
    FMinValue = value;
    // Re-setting the current value clamps it into the new range and reformats the text.
    SetValue(FValue);
}

void TCustomNumEdit::SetMaxValue(double value)
{
    if (value == FMaxValue)
        return;
    FMaxValue = value;
    SetValue(FValue);
}

void TCustomNumEdit::SetDecimalPlaces(uint32_t value)
{
    if (value == FDecimalPlaces)
        return;
    FDecimalPlaces = value;
    ReformatEditText();
    update();
}

void TCustomNumEdit::SetDisplayFormat(const QString& value)
{
    if (value == FDisplayFormat)
        return;
    FDisplayFormat = value;
    // Only a repaint: the display format is read by paintEvent, and the edit text is not rebuilt.
    update();
}

void TCustomNumEdit::SetZeroEmpty(bool value)
{
    if (value == FZeroEmpty)
        return;
    FZeroEmpty = value;
    ReformatEditText();
    update();
}

void TCustomNumEdit::SetFormatOnEditing(bool value)
{
    if (value == FFormatOnEditing)
        return;
    FFormatOnEditing = value;
    UpdateEditAlignment();
    // The text is rebuilt only while focused, because an unfocused edit paints the display text
    // instead.
    if (FFocused)
        ReformatEditText();
}

void TCustomNumEdit::SetAlignment(Qt::Alignment value)
{
    TCustomComboEdit::SetAlignment(value);
    UpdateEditAlignment();
    update();
}

void TCustomNumEdit::UpdateEditAlignment()
{
    // While editing the text stands at the left unless it is formatted as typed.
    setAlignment((FFormatOnEditing ? Alignment() : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TCustomNumEdit::SetText(const QString& value)
{
    // Text that does not parse is dropped, and the edit text goes back to the current value.
    if (const auto number = NumberTextToFloat(NormalizeNumberText(value)))
        SetValue(*number);
    else
        ReformatEditText();
}

double TCustomNumEdit::ClampValue(double value, bool raise) const
{
    const double result = ClampNumber(value, FMinValue, FMaxValue);
    // Only a call with raise set throws; every call shown here passes false.
    if (raise && result != value)
        throw ERangeError(RangeErrorMessage());
    return result;
}

QString TCustomNumEdit::RangeErrorMessage() const
{
    // The places are capped at 17 for number formatting.
    const int places = int(std::min<uint32_t>(FDecimalPlaces, 17));
    return QStringLiteral("Value must be between %1 and %2")
        .arg(QString::number(FMinValue, 'f', places), QString::number(FMaxValue, 'f', places));
}

bool TCustomNumEdit::IsAcceptableText(const QString& value) const
{
    const TNumberFormat& format = NumberFormat();
    const QString s = NormalizeNumberText(value);
    if (!IsNumberText(s))
        return false;
    if (const qsizetype sep = s.indexOf(format.DecimalSeparator); sep >= 0) {
        uint32_t decimals = 0;
        // Counting stops at an exponent mark, so "1.234E5" has 3 decimals and is refused when the
        // limit is 2.
        for (qsizetype i = sep + 1; i < s.size() && s[i].toUpper() != QLatin1Char('E'); ++i)
            decimals += s[i].isDigit() ? 1 : 0;
        if (decimals > FDecimalPlaces)
            return false;
    }
    // A leading minus is refused only when the range is non-negative, that is, when min is at
    // least 0 and max is above 0.
    if (FMinValue >= 0 && FMaxValue > 0 && s.startsWith(QLatin1Char('-')))
        return false;
    return true;
}

bool TCustomNumEdit::IsValidChar(QChar key) const
{
    QString result = text();
    // The key is tried on a copy of the text, replacing the selection or inserting at the caret,
    // just as the edit would.
    if (hasSelectedText())
        result.replace(selectionStart(), selectedText().size(), key);
    else
        result.insert(cursorPosition(), key);
    return IsAcceptableText(result);
}

void TCustomNumEdit::SetEditText(const QString& value)
{
    // FFormatting stays set for this scope so TextEdited ignores the change; FFormattedText is
    // updated even when the text already matches.
    const TValueRestorer formatting(FFormatting, true);
    FFormattedText = value;
    if (text() != value)
        QLineEdit::setText(value);
}

void TCustomNumEdit::ReformatEditText()
{
    QString result;
    // A zero value with ZeroEmpty set gives empty text.
    if (!(FValue == 0 && FZeroEmpty)) {
        const int places = int(std::min<uint32_t>(FDecimalPlaces, 17));
        QString pattern = QStringLiteral("0");
        // With 3 places the pattern is "0.###", and with 0 places it is "0".
        if (places > 0)
            pattern += QLatin1Char('.') + RepeatChar(QLatin1Char('#'), places);
        result = FormatFloatPattern(pattern, FValue);
        // Thousand separators appear only while typing with FormatOnEditing on, and only if the
        // display format uses them.
        if (FFormatOnEditing && FFocused && FDisplayFormat.contains(QLatin1Char(',')))
            result = InsertThousandSeparators(result);
    }
    SetEditText(result);
}

void TCustomNumEdit::TextEdited()
{
    // Thousand separators while typing: the text is rebuilt from its number
    // text and the caret keeps its distance from the end.
    if (FFormatting || !FFocused || !FFormatOnEditing || !FDisplayFormat.contains(QLatin1Char(',')))
        return;
    const QString current = text();
    // An empty text or a lone minus is left alone, as the start of a number being typed.
    if (current.isEmpty() || current == QLatin1String("-"))
        return;
    const QString number = NormalizeNumberText(current);
    if (!IsNumberText(number))
        return;
    const QString formatted = InsertThousandSeparators(number);
    if (formatted == current)
        return;
    // The caret keeps its distance from the end. In "12|34" that distance is 2, so in "1,234" the
    // caret lands at 5-2=3, giving "1,2|34".
    const qsizetype fromEnd = current.size() - cursorPosition();
    const TValueRestorer formatting(FFormatting, true);
    QLineEdit::setText(formatted);
    setCursorPosition(int(std::max<qsizetype>(0, formatted.size() - fromEnd)));
}

QString TCustomNumEdit::FormatDisplayText() const
{
    const double value = Value();
    // An empty display format falls back to general formatting with 15 digits.
    if (FDisplayFormat.isEmpty())
        return FormatGeneralFloat(value, 15);
    return FormatFloatPattern(FDisplayFormat, value);
}

void TCustomNumEdit::PopupDropDown(bool disableEdit)
{
    // The popup is set up from the edit before it opens.
    UpdatePopup();
    TCustomComboEdit::PopupDropDown(disableEdit);
}

void TCustomNumEdit::PasteChecked()
{
    if (isReadOnly())
        return;
    const QString clip = QApplication::clipboard()->text();
    QString result = text();
    if (hasSelectedText())
        result.replace(selectionStart(), selectedText().size(), clip);
    else
        result.insert(cursorPosition(), clip);
    // An empty clipboard beeps as well as an unacceptable result does.
    if (clip.isEmpty() || !IsAcceptableText(result)) {
        BeepIfAllowed();
        return;
    }
    insert(clip);
}

void TCustomNumEdit::keyPressEvent(QKeyEvent* event)
{
    // RunGuarded wraps the key handling shown in HandleKey below.
    RunGuarded([this, event] { HandleKey(event); });
}

void TCustomNumEdit::HandleKey(QKeyEvent* event)
{
    QChar ch;
    switch (event->key()) {
    case Qt::Key_Return:
    // Enter and Backspace become the engine's own key characters so the calculator can receive
    // them.
    case Qt::Key_Enter: ch = TCalculatorEngine::KeyEnter; break;
    case Qt::Key_Backspace: ch = TCalculatorEngine::KeyBackspace; break;
    default:
        if (event->text().size() == 1)
            ch = event->text()[0];
        break;
    }
    const bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QChar separator = NumberFormat().DecimalSeparator;

    if (PopupVisible()) {
        // Only these characters, the decimal separator and the mapped Enter and Backspace are
        // offered to the calculator; a key it does not take goes to the base.
        static const QString calcKeys = QStringLiteral("%*+,-./0123456789=CQR_");
        const QChar up = ch.toUpper();
        if (!ch.isNull() && !commandKey &&
            (calcKeys.contains(up) || up == separator || up == TCalculatorEngine::KeyEnter ||
                up == TCalculatorEngine::KeyBackspace) &&
            PopupCalcKey(up)) {
            event->accept();
            return;
        }
        TCustomComboEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        ReformatEditText(); // back to the value
        selectAll();
        TCustomComboEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        event->accept();
        return;
    }
    if (!ch.isNull() && ch.isPrint() && !commandKey && !isReadOnly()) {
        QChar key = ch;
        // Both ',' and '.' insert the decimal separator, so with ',' as separator, typing '.'
        // inserts ','.
        if (key == QLatin1Char(',') || key == QLatin1Char('.'))
            key = separator;
        if (!IsValidChar(key)) {
            BeepIfAllowed();
            event->accept();
            return;
        }
        insert(QString(key));
        event->accept();
        return;
    }
    // Non-printable keys and keys with a command modifier get the base handling.
    TCustomComboEdit::keyPressEvent(event);
}

namespace {
// The paste entry of the edit's standard menu: named by newer Qt versions,
// recognised by its shortcut in the older ones.
bool IsPasteAction(const QAction* action)
{
    if (action->objectName() == QLatin1String("edit-paste"))
        return true;
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    // Compares the menu text's tab-separated shortcut part with the platform's paste shortcut.
    return !shortcut.isEmpty() && action->text().endsWith(QLatin1Char('\t') + shortcut);
}
} // namespace

void TCustomNumEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    const auto actions = menu->actions();
    for (QAction* action : actions)
        if (IsPasteAction(action)) {
            // Drops every existing receiver of the paste entry, so only the checked paste below
            // runs.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TCustomNumEdit::PasteChecked);
        }
    // The menu deletes itself when closed, and popup() returns without waiting.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TCustomNumEdit::focusInEvent(QFocusEvent* event)
{
    TCustomComboEdit::focusInEvent(event);
    // Reformats only when the edit was left through DoExit, so text typed before a window switch
    // survives the return.
    if (!FFocused) {
        FFocused = true;
        ReformatEditText();
        // With formatting while typing, the whole text is selected on entry.
        if (FFormatOnEditing)
            selectAll();
    }
    update();
}

void TCustomNumEdit::focusOutEvent(QFocusEvent* event)
{
    TCustomComboEdit::focusOutEvent(event);
    // A window switch, a message box or our own popup is no leaving of the edit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || PopupVisible()) {
        update();
        return;
    }
    RunGuarded([this] { DoExit(); });
}

void TCustomNumEdit::DoExit()
{
    // FExiting blocks re-entry, for example from focus changes caused by the error message.
    if (!FFocused || FExiting)
        return;
    const TValueRestorer exiting(FExiting, true);
    // Unchanged text reuses FValue, so the rounding in the shown text does not alter the value.
    const bool edited = text() != FFormattedText;
    const auto typed = edited ? TextValue() : std::optional<double>(FValue);
    if (FCheckOnExit && typed && ClampValue(*typed, false) != *typed) {
        // The message of the range error; the edit keeps its text and takes the
        // focus back, so the user corrects the number.
        TUserFeedback::ShowError(RangeErrorMessage());
        // The refocus is deferred until the current focus change has finished, and it happens only
        // while the edit is visible and enabled. FFocused stays true here, so the next focus-in
        // keeps the text.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled())
                setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    if (!typed)
        BeepIfAllowed(); // no number: the last value comes back
    // A parsed value is clamped into the range; otherwise the last value is kept.
    FValue = typed ? ClampValue(*typed, false) : FValue;
    FFocused = false;
    ReformatEditText();
    // The caret goes to the start of the reformatted text.
    setCursorPosition(0);
    update();
}

void TCustomNumEdit::paintEvent(QPaintEvent* event)
{
    // The focused edit without the popup paints as a plain line edit, showing its editable text.
    if (FFocused && !PopupVisible()) {
        TCustomComboEdit::paintEvent(event);
        return;
    }
    // The display text (the popup's while it is open), painted over the edit's panel.
    QPainter p(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The text margins and 2 pixels on each side are removed from the contents rect before
    // drawing.
    area = area.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    const QString shown = PopupVisible() && Popup() ? Popup()->GetPopupText() : FormatDisplayText();
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    p.setClipRect(area);
    p.drawText(area, int(Alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, shown);
}

QImage TCustomNumEdit::GetDefaultBitmap(int& numGlyphs) const
{
    // A small calculator: the normal image and the disabled one side by side.
    numGlyphs = 2;
    // The 24 x 12 image holds two 12-pixel-wide cells on a magenta fill, and numGlyphs reports
    // that count.
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    for (int cell = 0; cell < 2; ++cell) {
        const int x0 = cell * 12;
        const QColor ink = cell == 0 ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
        // Each cell has an 8 x 12 body, a 6 x 3 display and a 3 x 3 grid of one-pixel keys.
        p.fillRect(QRect(x0 + 2, 0, 8, 12), ink);
        p.fillRect(QRect(x0 + 3, 1, 6, 3), cell == 0 ? QColor(0xC0, 0xE0, 0xC0) : QColor(0xC0, 0xC0, 0xC0));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.fillRect(QRect(x0 + 3 + col * 2, 5 + row * 2, 1, 1), Qt::white);
    }
    p.end();
    return image;
}

// --- TRxCustomCalcEdit ---------------------------------------------------------------------

TRxCustomCalcEdit::TRxCustomCalcEdit(QWidget* parent) : TCustomNumEdit(parent), FCalculator(new TPopupCalculator(this))
{
    // The calculator is created with the edit as its Qt parent and set as the popup.
    SetPopup(FCalculator);
    FCalculator->OnPopupChange = [this] { PopupChange(); };
}

void TRxCustomCalcEdit::UpdatePopup()
{
    TCalculatorEngine& engine = FCalculator->Calculator()->Engine();
    // The engine works with 15 digits and copies the edit's beep setting each time the popup
    // opens.
    engine.SetPrecision(15);
    engine.SetBeepOnError(BeepOnError());
}

bool TRxCustomCalcEdit::PopupCalcKey(QChar key)
{
    FCalculator->Calculator()->CalcKeyPress(key);
    // Every key offered is handed to the calculator and reported as taken.
    return true;
}

void TRxCustomCalcEdit::SetPopupValue(const QString& value) { FCalculator->SetPopupValue(value); }

QString TRxCustomCalcEdit::GetPopupValue() const { return FCalculator->PopupValue(); }

bool TRxCustomCalcEdit::AcceptPopup(const QString&)
{
    // "Error" is no number: the edit keeps its value.
    return FCalculator->Calculator()->Engine().Status() != csError;
}

void TRxCustomCalcEdit::AcceptValue(const QString& value)
{
    const auto number = NumberTextToFloat(NormalizeNumberText(value));
    // A result that does not parse leaves the value untouched.
    if (!number)
        return;
    const QString before = text();
    SetValue(*number);
    // The edit is marked modified when the text changed or when the stored value differs from the
    // popup's number, for example after clamping.
    if (text() != before || Value() != *number)
        setModified(true);
}

} // namespace varnex
