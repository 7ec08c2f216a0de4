/*
 * Checks the calculator panel in its full and popup layouts. It covers which keys each layout
 * holds and where, their captions, tags, colours and fonts, and how clicks, typed keys, memory
 * buttons, OK, Cancel and the clipboard reach the panel's engine. The suite pins the Fusion look
 * first so that positions and colours repeat. Tests that depend on painting or visibility show the
 * panel before they act.
 */
#include "controls/calculator.h"

#include "control_test_util.h"

#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class CalculatorPanelTest : public ::testing::Test {
protected:
    // Pinned once for the whole suite, because the expected positions, sizes and colours below
    // hold only for that look.
    static void SetUpTestSuite() { PinLook(); }
};

// Records the states in which a widget was painted.
struct PaintSpy : QObject {
    explicit PaintSpy(TRxSpeedButton* b) : button(b) { b->installEventFilter(this); }
    // Returning false lets each paint go ahead; the spy only notes the button's state at each one.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            states.push_back(button->State());
        return false;
    }
    TRxSpeedButton* button;
    std::vector<TSpeedButtonState> states;
};

} // namespace

TEST_F(CalculatorPanelTest, LayoutsHoldTheirKeys)
{
    TCalculatorPanel full(cplFull);
    TCalculatorPanel popup(cplPopup);
    // The popup lacks the nine kinds listed next (28 - 9 = 19), and it has no memory label.
    EXPECT_EQ(full.Buttons().size(), 28u);
    EXPECT_EQ(popup.Buttons().size(), 19u);
    for (int kind : {17, 18, 19, 23, 24, 25, 26, 27, 28})
        EXPECT_EQ(popup.Button(kind), nullptr) << kind;
    EXPECT_EQ(popup.MemoryLabel(), nullptr);
    ASSERT_NE(full.MemoryLabel(), nullptr);

    // Positions and sizes in pixels under the pinned look. The same kind 20 takes a different
    // place and size in each layout.
    struct Spot {
        TCalcPanelLayout layout;
        int kind;
        QPoint pos;
        QSize size;
    } spots[] = {
        {cplPopup, 20, {52, 98}, {44, 21}},
        {cplFull, 20, {199, 104}, {36, 22}},
        {cplFull, 1, {47, 104}, {36, 22}},
        {cplPopup, 10, {52, 6}, {21, 21}},
        {cplFull, 21, {145, 6}, {44, 22}},
        {cplPopup, 22, {6, 98}, {21, 21}},
        {cplFull, 26, {5, 32}, {36, 22}},
        {cplFull, 28, {85, 6}, {36, 22}},
    };
    for (const auto& s : spots) {
        const TCalculatorPanel& panel = s.layout == cplFull ? full : popup;
        ASSERT_NE(panel.Button(s.kind), nullptr) << s.kind;
        EXPECT_EQ(panel.Button(s.kind)->geometry(), QRect(s.pos, s.size)) << s.kind;
    }
    EXPECT_EQ(popup.size(), QSize(104, 127));
    // Every popup button must lie wholly inside the 104 by 127 panel.
    for (TCalcButton* b : popup.Buttons())
        EXPECT_TRUE(popup.rect().contains(b->geometry())) << b->Kind();
}

TEST_F(CalculatorPanelTest, KindsCaptionsTagsAndColours)
{
    TCalculatorPanel popup(cplPopup);
    TCalculatorPanel full(cplFull);
    EXPECT_EQ(popup.Button(6)->Caption(), "5");
    EXPECT_EQ(popup.Button(6)->Tag(), 5);
    EXPECT_EQ(popup.Button(12)->Caption(), ".");
    EXPECT_EQ(popup.Button(22)->Tag(), 21);
    EXPECT_EQ(full.Button(23)->Tag(), -1);
    EXPECT_EQ(popup.Button(11)->Caption(), QString::fromUtf8("\u00B1")) << "captions in the popup";
    EXPECT_TRUE(full.Button(11)->Caption().isEmpty()) << "a glyph in the full layout";
    EXPECT_FALSE(full.Button(27)->Glyph().isNull());

    const QColor purple(128, 0, 128), navy(0, 0, 128), maroon(128, 0, 0);
    auto color = [&](int kind) { return full.Button(kind)->palette().color(QPalette::ButtonText); };
    // Colours are checked in groups. A kind outside every group, such as 3, keeps the panel's own
    // button text colour.
    for (int kind : {13, 14, 15, 16, 20})
        EXPECT_EQ(color(kind), purple) << kind;
    for (int kind : {17, 18, 19, 23, 24, 25, 26})
        EXPECT_EQ(color(kind), navy) << kind;
    for (int kind : {21, 22})
        EXPECT_EQ(color(kind), maroon) << kind;
    EXPECT_EQ(color(3), full.palette().color(QPalette::ButtonText));
    EXPECT_TRUE(full.Button(5)->font().bold());
}

TEST_F(CalculatorPanelTest, ClicksAndKeysReachTheEngine)
{
    TCalculatorPanel panel(cplFull);
    QLabel display;
    // With a display label set, the label's text follows the engine's text after every key.
    panel.SetDisplayLabel(&display);
    for (int kind : {3, 16, 4, 20}) // 2 + 3 =
        QTest::mouseClick(panel.Button(kind), Qt::LeftButton);
    EXPECT_EQ(panel.Engine().DisplayText(), "5");
    EXPECT_EQ(display.text(), "5") << "the display label mirrors the engine";

    QTest::keyClicks(&panel, "12*3");
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(display.text(), "36");
    // A typed comma enters the separator. The backspace that follows removes only the 5 and leaves
    // "7.", and Escape then clears to 0.
    QTest::keyClicks(&panel, "7,5");
    EXPECT_EQ(display.text(), "7.5") << "a comma types the decimal separator";
    QTest::keyClick(&panel, Qt::Key_Backspace);
    EXPECT_EQ(display.text(), "7.");
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(display.text(), "0");
    QTest::keyClicks(&panel, "16q");
    EXPECT_EQ(display.text(), "4");

    TCalculatorPanel popup(cplPopup);
    QTest::keyClicks(&popup, "81q");
    EXPECT_EQ(popup.Engine().DisplayText(), "9") << "a key without a button goes straight to the engine";
}

TEST_F(CalculatorPanelTest, TypedKeyPressesItsButtonVisibly)
{
    TCalculatorPanel panel(cplPopup);
    // Shown and exposed first, because the spy sees states only from real paints. Typing + must
    // paint the button down before it paints it up.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    PaintSpy plus(panel.Button(16));
    QTest::keyClicks(&panel, "2+");
    ASSERT_FALSE(plus.states.empty());
    EXPECT_EQ(plus.states.front(), bsDown);
    EXPECT_EQ(plus.states.back(), bsUp);
    EXPECT_EQ(panel.Engine().PendingOperator(), QChar('+'));
}

TEST_F(CalculatorPanelTest, MemoryKeysAndIndicator)
{
    TCalculatorPanel panel(cplFull);
    panel.show();
    // MS stores 42 and shows the memory label. M+ with 8 gives 50, C followed by MR shows 50, and
    // MC hides the label again. The label can report visible only because the panel is shown.
    QTest::keyClicks(&panel, "42");
    QTest::mouseClick(panel.Button(24), Qt::LeftButton); // MS
    EXPECT_TRUE(panel.MemoryLabel()->isVisible());
    QTest::keyClicks(&panel, "8");
    QTest::mouseClick(panel.Button(23), Qt::LeftButton); // MP
    EXPECT_EQ(panel.Engine().Memory(), 50);
    QTest::mouseClick(panel.Button(22), Qt::LeftButton); // C
    QTest::mouseClick(panel.Button(25), Qt::LeftButton); // MR
    EXPECT_EQ(panel.Engine().DisplayText(), "50");
    QTest::mouseClick(panel.Button(26), Qt::LeftButton); // MC
    EXPECT_FALSE(panel.MemoryLabel()->isVisible());
}

TEST_F(CalculatorPanelTest, OkTakesTheResultAndBeepsInError)
{
    // Records beeps for the error checks. OK after 1/4= hands over 0.25, but OK while Error is
    // shown gives a second beep and no OnOk call.
    FeedbackRecorder feedback;
    TCalculatorPanel panel(cplFull);
    int oks = 0, cancels = 0;
    panel.OnOk = [&] { ++oks; };
    panel.OnCancel = [&] { ++cancels; };
    QTest::keyClicks(&panel, "1/4=");
    QTest::mouseClick(panel.Button(27), Qt::LeftButton);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(panel.Result(), 0.25);
    QTest::keyClicks(&panel, "1/0=");
    EXPECT_EQ(feedback.Beeps, 1);
    QTest::mouseClick(panel.Button(27), Qt::LeftButton);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(feedback.Beeps, 2);
    QTest::mouseClick(panel.Button(28), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
}

TEST_F(CalculatorPanelTest, ClipboardCopyAndPaste)
{
    FeedbackRecorder feedback;
    TCalculatorPanel panel(cplPopup);
    QTest::keyClicks(&panel, "12.5");
    // Ctrl+C copies the shown text. The pasted "1 000" loses its space and completes the sum 12.5
    // + 1000 = 1012.5.
    QTest::keyClick(&panel, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "12.5");
    QApplication::clipboard()->setText("1 000");
    QTest::keyClicks(&panel, "+");
    QTest::keyClick(&panel, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(panel.Engine().DisplayText(), "1012.5");
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(&panel, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(panel.Engine().DisplayText(), "Error") << "text that is no number is refused, nothing thrown";
}
