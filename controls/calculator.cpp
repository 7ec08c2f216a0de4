/*
 * Builds the calculator's keys and panels and wires them to a TCalculatorEngine. TCalcButton maps
 * each kind number to a caption, colour, rectangle and engine key character. TCalculatorPanel
 * creates one button per kind that its layout places and routes clicks and typed keys to the
 * engine. The engine's text and memory callbacks update the display label and the memory
 * indicator. TPopupCalculator wraps the compact panel in a popup window that closes, accepting,
 * when the engine reports a result.
 */
#include "controls/calculator.h"

#include "controls/number_text.h"
#include "platform/colors.h"
#include "platform/user_feedback.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace varnex {

// --- glyphs --------------------------------------------------------------------------------

QImage CalculatorGlyph(int cell)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Both helpers draw 2-pixel-thick lines with inclusive ends; hLine(2, 9, 5, c) fills x 2..9 on
    // rows 5 and 6.
    const auto hLine = [&](int x1, int x2, int y, QColor c) { p.fillRect(QRect(x1, y, x2 - x1 + 1, 2), c); };
    const auto vLine = [&](int x, int y1, int y2, QColor c) { p.fillRect(QRect(x, y1, 2, y2 - y1 + 1), c); };
    switch (cell) {
    case 0: { // Cancel: a red cross
        const QColor red(0xC0, 0, 0);
        // Each step paints a 2-pixel run on both diagonals; i = 1 fills (1,1),(2,1) and
        // (9,1),(10,1), and the last row drawn is 9.
        for (int i = 1; i < 10; ++i) {
            p.fillRect(QRect(i, i, 2, 1), red);
            p.fillRect(QRect(10 - i, i, 2, 1), red);
        }
        break;
    }
    case 1: { // OK: a green tick
        const QColor green(0, 0x80, 0);
        // The short stroke steps down from (2,5) to (4,7) and the long stroke rises from (5,7) to
        // (10,2), each column 3 pixels tall.
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRect(2 + i, 5 + i, 1, 3), green);
        for (int i = 0; i < 6; ++i)
            p.fillRect(QRect(5 + i, 7 - i, 1, 3), green);
        break;
    }
    case 2: // sign change
        // A plus raised to the top (bar at row 3, stem rows 0..7) over a bar at row 9 gives the ±
        // shape.
        hLine(2, 9, 3, Qt::black);
        vLine(5, 0, 7, Qt::black);
        hLine(2, 9, 9, Qt::black);
        break;
    case 3: { // multiply
        const QColor purple = ColorToQColor(clPurple);
        for (int i = 2; i < 9; ++i) {
            p.fillRect(QRect(i, i, 2, 1), purple);
            p.fillRect(QRect(10 - i, i, 2, 1), purple);
        }
        break;
    }
    case 4: // minus
        hLine(2, 9, 5, ColorToQColor(clPurple));
        break;
    default: // plus
        hLine(2, 9, 5, ColorToQColor(clPurple));
        vLine(5, 2, 9, ColorToQColor(clPurple));
        break;
    }
    p.end();
    // Keeps the bottom-left pixel in the magenta background colour.
    image.setPixel(0, 11, qRgb(255, 0, 255));
    return image;
}

// --- TCalcButton ---------------------------------------------------------------------------

TCalcButton::TCalcButton(int kind, QWidget* parent) : TRxSpeedButton(parent), FKind(kind)
{
    SetStyle(bsNew);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, KindColor(kind, pal));
    setPalette(pal);
}

QString TCalcButton::KindCaption(int kind)
{
    // Kinds 1..10 carry the digit kind - 1, so kind 5 shows "4".
    if (kind >= 1 && kind <= 10)
        return QString::number(kind - 1);
    switch (kind) {
    case 11: return QStringLiteral("\u00B1");
    // Follows the current number format, so the key matches what ProcessKey treats as the
    // separator.
    case 12: return QString(NumberFormat().DecimalSeparator);
    case 13: return QStringLiteral("/");
    case 14: return QStringLiteral("*");
    case 15: return QStringLiteral("-");
    case 16: return QStringLiteral("+");
    case 17: return QStringLiteral("sqrt");
    case 18: return QStringLiteral("%");
    case 19: return QStringLiteral("1/x");
    case 20: return QStringLiteral("=");
    case 21: return QStringLiteral("<-");
    case 22: return QStringLiteral("C");
    case 23: return QStringLiteral("MP");
    case 24: return QStringLiteral("MS");
    case 25: return QStringLiteral("MR");
    case 26: return QStringLiteral("MC");
    // Kinds 27 and 28 get no caption here; the full layout gives them glyphs instead.
    default: return {};
    }
}

QColor TCalcButton::KindColor(int kind, const QPalette& palette)
{
    if ((kind >= 17 && kind <= 19) || (kind >= 23 && kind <= 26))
        return ColorToQColor(clNavy);
    if ((kind >= 13 && kind <= 16) || kind == 20)
        return ColorToQColor(clPurple);
    if (kind == 21 || kind == 22)
        return ColorToQColor(clMaroon);
    // Digits, sign change and separator, plus any other kind, keep the palette's normal button
    // text colour.
    return palette.color(QPalette::ButtonText);
}

QRect TCalcButton::KindRect(int kind, TCalcPanelLayout layout)
{
    struct Place {
        int fullX, fullY, popupX, popupY;
    };
    // -1: not in that layout.
    static const Place places[29] = {
        {0, 0, 0, 0},                                            // unused
        {47, 104, 6, 75}, {47, 80, 6, 52}, {85, 80, 29, 52},     // 0 1 2
        {123, 80, 52, 52}, {47, 56, 6, 29}, {85, 56, 29, 29},    // 3 4 5
        {123, 56, 52, 29}, {47, 32, 6, 6}, {85, 32, 29, 6},      // 6 7 8
        {123, 32, 52, 6},                                        // 9
        {85, 104, 52, 75}, {123, 104, 29, 75},                   // sign, separator
        {161, 32, 75, 6}, {161, 56, 75, 29}, {161, 80, 75, 52},  // / * -
        {161, 104, 75, 75},                                      // +
        {199, 32, -1, -1}, {199, 56, -1, -1}, {199, 80, -1, -1}, // sqrt % 1/x
        {199, 104, 52, 98},                                      // =
        {145, 6, 29, 98}, {191, 6, 6, 98},                       // <- C
        {5, 104, -1, -1}, {5, 80, -1, -1}, {5, 56, -1, -1},      // MP MS MR
        {5, 32, -1, -1},                                         // MC
        {47, 6, -1, -1}, {85, 6, -1, -1},                        // OK Cancel
    };
    // Entry 0 of the table only pads it so that the index equals the kind.
    if (kind < 1 || kind > 28)
        return {};
    const Place& place = places[kind];
    if (layout == cplFull) {
        // Full layout: backspace and clear are 44 wide, all others 36, all 22 high.
        const int width = kind == 21 || kind == 22 ? 44 : 36;
        return {place.fullX, place.fullY, width, 22};
    }
    // A -1 popup position gives an empty rectangle, which makes the panel constructor skip that
    // kind.
    if (place.popupX < 0)
        return {};
    // Popup keys are 21 x 21 except "=", which is 44 wide; kind 20 gives (52, 98, 44, 21).
    return {place.popupX, place.popupY, kind == 20 ? 44 : 21, 21};
}

QChar TCalcButton::KeyChar() const
{
    if (FKind >= 1 && FKind <= 10)
        return QChar('0' + FKind - 1);
    switch (FKind) {
    // '_', 'Q' and 'R' are the engine's own letters for sign change, square root and reciprocal.
    case 11: return QLatin1Char('_');
    case 12: return NumberFormat().DecimalSeparator;
    case 13: return QLatin1Char('/');
    case 14: return QLatin1Char('*');
    case 15: return QLatin1Char('-');
    case 16: return QLatin1Char('+');
    case 17: return QLatin1Char('Q');
    case 18: return QLatin1Char('%');
    case 19: return QLatin1Char('R');
    case 20: return QLatin1Char('=');
    case 21: return TCalculatorEngine::KeyBackspace;
    case 22: return QLatin1Char('C');
    // A null character marks buttons that CalcKeyPress must never match: memory, OK and Cancel.
    default: return QChar();
    }
}

// --- TCalculatorPanel ----------------------------------------------------------------------

TCalculatorPanel::TCalculatorPanel(TCalcPanelLayout layout, QWidget* parent) : QFrame(parent), FLayout(layout)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Glyphs instead of captions in the full layout.
    static const int glyphCells[][2] = {{28, 0}, {27, 1}, {11, 2}, {14, 3}, {15, 4}, {16, 5}};
    for (int kind = 1; kind <= 28; ++kind) {
        const QRect place = TCalcButton::KindRect(kind, layout);
        // Kinds that this layout does not place get no button, so the popup has no memory, square
        // root, per cent, reciprocal, OK or Cancel keys.
        if (place.isEmpty())
            continue;
        auto* button = new TCalcButton(kind, this);
        button->setGeometry(place);
        button->SetCaption(TCalcButton::KindCaption(kind));
        if (layout == cplFull)
            for (const auto& cell : glyphCells)
                if (cell[0] == kind) {
                    button->SetGlyph(CalculatorGlyph(cell[1]));
                    // In the full layout a glyph replaces the caption on these six keys.
                    button->SetCaption(QString());
                }
        // The button is a child of the panel, so the captured pointer lives as long as the handler
        // can run.
        button->OnClick = [this, button] { ButtonClicked(button); };
        // FButtons stays in kind order, which CalcKeyPress relies on when it takes the first
        // matching key.
        FButtons.push_back(button);
    }
    if (layout == cplFull) {
        FMemoryLabel = new QLabel(QStringLiteral("M"), this);
        FMemoryLabel->setGeometry(5, 6, 36, 22);
        FMemoryLabel->setAlignment(Qt::AlignCenter);
        FMemoryLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Stays hidden until UpdateMemoryLabel sees a nonzero memory.
        FMemoryLabel->hide();
        resize(240, 132);
    } else {
        resize(104, 127);
    }
    // Connected after the buttons exist, so the first text change can already reach the label.
    FEngine.OnTextChange = [this] { TextChanged(); };
    FEngine.OnMemoryChange = [this] { UpdateMemoryLabel(); };
}

TCalculatorPanel::~TCalculatorPanel()
{
    // Drops the callbacks that capture this panel before its members are destroyed.
    FEngine.OnTextChange = nullptr;
    FEngine.OnMemoryChange = nullptr;
}

TCalcButton* TCalculatorPanel::Button(int kind) const
{
    // Linear search; gives the first button of that kind, or nullptr when the layout lacks it.
    for (TCalcButton* button : FButtons)
        if (button->Kind() == kind)
            return button;
    return nullptr;
}

void TCalculatorPanel::SetDisplayLabel(QLabel* label)
{
    FDisplayLabel = label;
    // Shows the current text at once instead of waiting for the next change; a deleted label reads
    // as null through the QPointer.
    if (label)
        label->setText(FEngine.DisplayText());
}

void TCalculatorPanel::TextChanged()
{
    if (FDisplayLabel)
        FDisplayLabel->setText(FEngine.DisplayText());
    if (OnTextChange)
        OnTextChange();
}

void TCalculatorPanel::UpdateMemoryLabel()
{
    // FMemoryLabel is null in the popup layout, so the indicator only exists in the full one.
    if (FMemoryLabel)
        FMemoryLabel->setVisible(FEngine.Memory() != 0);
}

void TCalculatorPanel::ButtonClicked(TCalcButton* button)
{
    const int kind = button->Kind();
    // Kinds up to 22 are plain engine keys sent as their KeyChar.
    if (kind <= 22) {
        FEngine.ProcessKey(button->KeyChar());
        return;
    }
    switch (kind) {
    case 23: FEngine.MemoryPlus(); break;
    case 24: FEngine.MemoryStore(); break;
    case 25: FEngine.MemoryRecall(); break;
    case 26: FEngine.MemoryClear(); break;
    case 27:
        // OK is refused in the error state, and FResult keeps its previous value.
        if (FEngine.Status() == csError) {
            if (FEngine.BeepOnError())
                TUserFeedback::Beep();
            return;
        }
        FResult = FEngine.DisplayValue();
        if (OnOk)
            OnOk();
        break;
    case 28:
        if (OnCancel)
            OnCancel();
        break;
    default: break;
    }
}

void TCalculatorPanel::CalcKeyPress(QChar key)
{
    // Upper case lets 'q' or 'c' match the 'Q' and 'C' keys.
    key = key.toUpper();
    if (key == TCalculatorEngine::KeyEnter)
        key = QLatin1Char('=');
    else if (key == TCalculatorEngine::KeyEscape)
        key = QLatin1Char('C');
    else if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = NumberFormat().DecimalSeparator;
    for (TCalcButton* button : FButtons)
        if (!button->KeyChar().isNull() && button->KeyChar() == key) {
            // Clicking visibly runs the same path as a mouse click, through ButtonClicked into the
            // engine.
            button->ButtonClick();
            return;
        }
    // Keys without a button in this layout still work: 'Q' in the popup reaches the engine and
    // takes the square root.
    FEngine.ProcessKey(key);
}

void TCalculatorPanel::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([this, event] { HandleKey(event); });
}

void TCalculatorPanel::HandleKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        // The display text goes to the clipboard as shown, including "Error".
        QApplication::clipboard()->setText(FEngine.DisplayText());
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // The engine parses the clipboard text and enters the error state when it is no number.
        FEngine.PasteText(QApplication::clipboard()->text());
        return;
    }
    switch (event->key()) {
    // These keys give no printable text, so they are mapped to the engine's control characters
    // here.
    case Qt::Key_Return:
    case Qt::Key_Enter: CalcKeyPress(TCalculatorEngine::KeyEnter); return;
    case Qt::Key_Escape: CalcKeyPress(TCalculatorEngine::KeyEscape); return;
    case Qt::Key_Backspace: CalcKeyPress(TCalculatorEngine::KeyBackspace); return;
    default: break;
    }
    const QString text = event->text();
    // Only one printable character goes to the calculator; arrows, function keys and similar fall
    // through to QFrame.
    if (text.size() == 1 && text[0].isPrint()) {
        CalcKeyPress(text[0]);
        return;
    }
    QFrame::keyPressEvent(event);
}

// --- popup ---------------------------------------------------------------------------------

TLocCalculator::TLocCalculator(QWidget* parent) : TCalculatorPanel(cplPopup, parent)
{
    Engine().SetPrecision(15);
    setFocusPolicy(Qt::NoFocus);
}

TPopupCalculator::TPopupCalculator(TCustomComboEdit* owner) : TPopupWindow(owner), FCalculator(new TLocCalculator(this))
{
    setFrameStyle(QFrame::NoFrame);
    resize(104, 127);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // The panel fills the whole popup, both being 104 x 127.
    FCalculator->setGeometry(rect());
    TCalculatorEngine& engine = FCalculator->Engine();
    // Fires after "=", "%" and Enter, closing the popup with acceptance.
    engine.OnResult = [this] { CloseUp(true); };
    FCalculator->OnTextChange = [this] {
        if (OnPopupChange)
            OnPopupChange();
    };
}

QString TPopupCalculator::PopupValue() const
{
    const TCalculatorEngine& engine = FCalculator->Engine();
    if (engine.Status() == csError) {
        if (engine.BeepOnError())
            TUserFeedback::Beep();
        // In the error state the popup reports "0", with a beep if the engine allows it.
        return QStringLiteral("0");
    }
    return NormalizeNumberText(engine.DisplayText());
}

void TPopupCalculator::SetPopupValue(const QString& value)
{
    TCalculatorEngine& engine = FCalculator->Engine();
    const QString trimmed = TrimBlanks(value);
    // Blank or unparseable text starts the calculator at 0; "abc" shows 0.
    const double number = trimmed.isEmpty() ? 0.0 : NumberTextToFloat(NormalizeNumberText(trimmed)).value_or(0.0);
    engine.SetStatus(csValid); // so that a number can replace the error text
    engine.SetDisplayValue(number);
    // After the value is shown, csFirst makes the next digit start a new number, and the pending
    // "=" keeps the next operator from combining with an old operand.
    engine.SetStatus(csFirst);
    engine.SetPendingOperator(QLatin1Char('='));
}

QString TPopupCalculator::GetPopupText() const { return FCalculator->Engine().DisplayText(); }

} // namespace varnex
