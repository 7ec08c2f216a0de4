/*
 * Exercises the numeric edit TRxCalcEdit through real focus changes, key clicks, clipboard pastes
 * and its calculator popup, and tests the free function ClampNumber with a table. The fixture puts
 * the edit and a plain QLineEdit in one shown window and starts each test with the focus on the
 * line edit. Enter and Leave then move the focus in and out of the edit, which switches it between
 * its formatted display text and its plain editing text. Each test creates its own
 * FeedbackRecorder and reads its Beeps count and Errors list after each step.
 */
#include "controls/num_edit.h"

#include "control_test_util.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Each test gets a fresh window with the edit at the top and a QLineEdit below it, which exists
// only to take the focus away.
class NumEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinLook(); }
    void SetUp() override
    {
        window.resize(300, 120);
        edit = new TRxCalcEdit(&window);
        edit->setGeometry(10, 10, 150, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 150, 24);
        // The window is shown and exposed before any test runs, because the later hasFocus and
        // Editing checks depend on it. The assertion stops a test whose window never appeared.
        Activate(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Leave(); // the window gave its first edit the focus
    }
    void Enter()
    {
        // The Tab reason imitates a user tabbing in. An ASSERT inside a void helper returns only
        // from the helper, so a failed focus ends Enter and the test goes on.
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }
    void Leave() { other->setFocus(Qt::TabFocusReason); }
    QWidget window;
    TRxCalcEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

// With min below max both limits hold: 7 in 1..5 gives 5, and -1 in 0..10 gives 0. Equal limits
// clamp nothing, as with 1e9 in 2..2. For inverted pairs, a max of 0 leaves only the lower limit:
// 1 in 3..0 rises to 3 and 100 stays. A min of 0 leaves only the upper limit: 7 in 0..-5 drops to
// -5. Any other inverted pair, such as 5..2, clamps nothing.
TEST(NumEditRange, ClampRules)
{
    struct Case {
        double value, min, max, expected;
    } cases[] = {
        {7, 1, 5, 5},
        {0, 1, 5, 1},
        {3, 1, 5, 3},
        {-1, 0, 10, 0},
        {1, 3, 0, 3},
        {100, 3, 0, 100},
        {7, 0, -5, -5},
        {-9, 0, -5, -9},
        {1e9, 2, 2, 1e9},
        {-1e9, 0, 0, -1e9},
        {1, 5, 2, 1},
        {9, 5, 2, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampNumber(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
}

// SetValue clamps through the limits. RangeErrorMessage writes the limits with two decimals here
// and with none after SetDecimalPlaces(0). ClampValue with true throws ERangeError carrying that
// message for an out-of-range value, and returns an in-range value unchanged.
TEST_F(NumEditTest, ValueIsClampedAndRangeErrorIsWorded)
{
    edit->SetMinValue(1);
    edit->SetMaxValue(5);
    edit->SetValue(7);
    EXPECT_EQ(edit->Value(), 5);
    EXPECT_EQ(edit->RangeErrorMessage(), "Value must be between 1.00 and 5.00");
    try {
        edit->ClampValue(7, true);
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), "Value must be between 1.00 and 5.00");
    }
    EXPECT_EQ(edit->ClampValue(4, true), 4);
    edit->SetMaxValue(3);
    // Lowering the max re-clamps the stored value from 5 to 3.
    EXPECT_EQ(edit->Value(), 3) << "a new limit clamps the value again";

    // Setting the max to 0 before raising the min to 3 leaves the inverted pair 3..0, where only
    // the lower limit holds. So 1 rises to 3 and 100 stays, matching the ClampNumber table.
    edit->SetMaxValue(0);
    edit->SetMinValue(3);
    edit->SetValue(1);
    EXPECT_EQ(edit->Value(), 3);
    edit->SetValue(100);
    EXPECT_EQ(edit->Value(), 100);
    edit->SetDecimalPlaces(0);
    EXPECT_EQ(edit->RangeErrorMessage(), "Value must be between 3 and 0");
}

TEST_F(NumEditTest, DisplayAndEditingTexts)
{
    // Outside editing, DisplayText groups thousands with a space while text() holds the plain
    // number. Entering keeps that plain text.
    edit->SetValue(1234.5);
    EXPECT_FALSE(edit->Editing());
    EXPECT_EQ(edit->DisplayText(), "1 234.5");
    EXPECT_EQ(edit->text(), "1234.5");
    Enter();
    EXPECT_TRUE(edit->Editing());
    EXPECT_EQ(edit->text(), "1234.5");

    edit->SetValue(0);
    // While editing, a zero value shows as an empty text unless ZeroEmpty is turned off.
    EXPECT_EQ(edit->text(), "") << "zero is empty while editing";
    edit->SetZeroEmpty(false);
    EXPECT_EQ(edit->text(), "0");
    // An empty display format falls back to 15 significant digits. The pattern "0.0000 A" rounds
    // the display to four decimals and keeps the literal suffix. The editing text is rounded to
    // two decimals, while Value keeps the full 2/3.
    edit->SetDisplayFormat("");
    edit->SetValue(2.0 / 3);
    EXPECT_EQ(edit->DisplayText(), "0.666666666666667");
    edit->SetDisplayFormat("0.0000 A");
    EXPECT_EQ(edit->DisplayText(), "0.6667 A");
    EXPECT_EQ(edit->text(), "0.67");
    EXPECT_EQ(edit->Value(), 2.0 / 3) << "the rounded editing text does not cut the value";

    // SetText accepts a comma as the decimal point. A text that is no number leaves the value as
    // it was and rewrites the text from that value.
    edit->SetText("12,5");
    EXPECT_EQ(edit->Value(), 12.5);
    edit->SetText("abc");
    EXPECT_EQ(edit->Value(), 12.5) << "a text that is no number keeps the value";
    EXPECT_EQ(edit->text(), "12.5");
}

// Typed keys are filtered as they arrive. A third decimal is refused, a comma is typed as the
// decimal point and a letter is refused. Each refusal adds exactly one beep, and a minus is
// allowed while no limits are set.
TEST_F(NumEditTest, TypingKeepsAValidNumber)
{
    FeedbackRecorder feedback;
    edit->SetValue(0);
    Enter();
    QTest::keyClicks(edit, "1.234");
    EXPECT_EQ(edit->text(), "1.23");
    EXPECT_EQ(feedback.Beeps, 1) << "the third decimal is refused with a beep";
    edit->clear();
    QTest::keyClicks(edit, "7,5");
    EXPECT_EQ(edit->text(), "7.5") << "a comma types the decimal separator";
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "7.5");
    EXPECT_EQ(feedback.Beeps, 2);
    edit->clear();
    QTest::keyClicks(edit, "-3");
    EXPECT_EQ(edit->text(), "-3") << "negative numbers without limits";

    // Once the range is 0..10, the minus key is refused because no negative value could be valid.
    edit->SetMinValue(0);
    edit->SetMaxValue(10);
    edit->clear();
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(feedback.Beeps, 3) << "no minus when the range is not negative";

    // With beeping off, the refused "q" leaves the beep count at 3.
    edit->SetBeepOnError(false);
    QTest::keyClicks(edit, "q");
    EXPECT_EQ(feedback.Beeps, 3);
}

// Ctrl+V goes through the same check as typing. "abc" and "1.999", which has three decimals, are
// each refused with one beep. The text stays as it was, even when it was fully selected to be
// replaced.
TEST_F(NumEditTest, PasteIsCheckedLikeTyping)
{
    FeedbackRecorder feedback;
    Enter();
    edit->clear();
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(feedback.Beeps, 1);
    QApplication::clipboard()->setText("12.5");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12.5");
    QApplication::clipboard()->setText("1.999");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12.5") << "too many decimals";
    EXPECT_EQ(feedback.Beeps, 2);
}

TEST_F(NumEditTest, LeavingTakesTheTextIntoTheValue)
{
    FeedbackRecorder feedback;
    edit->SetValue(1);
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, "4321.5");
    // Reading Value while editing parses the current text, so the typed number is visible before
    // the focus leaves.
    EXPECT_EQ(edit->Value(), 4321.5) << "reading Value takes the text";
    // Leaving formats the display text with a thousand separator and puts the cursor back at 0.
    Leave();
    EXPECT_FALSE(edit->Editing());
    EXPECT_EQ(edit->DisplayText(), "4 321.5");
    EXPECT_EQ(edit->cursorPosition(), 0);

    // Escape goes back to the value.
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, "99");
    // Escape drops the typed "99" and restores the text of the stored value.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "4321.5");

    // A text put in by the program that is no number gives the value back on leaving.
    edit->QLineEdit::setText("1e");
    Leave();
    EXPECT_EQ(edit->Value(), 4321.5);
    EXPECT_EQ(edit->text(), "4321.5");
    EXPECT_EQ(feedback.Beeps, 1);
    EXPECT_TRUE(feedback.Errors.isEmpty());
}

// With CheckOnExit, leaving with the out-of-range text "7" records exactly one error. Its wording
// differs from the English RangeErrorMessage. The focus comes back to the edit, and QTRY_VERIFY
// polls because that need not happen at once. The typed text and the editing mode stay.
TEST_F(NumEditTest, CheckOnExitShowsTheRangeErrorAndKeepsTheFocus)
{
    FeedbackRecorder feedback;
    edit->SetMinValue(1);
    edit->SetMaxValue(5);
    edit->SetValue(2);
    edit->SetCheckOnExit(true);
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    Leave();
    ASSERT_EQ(feedback.Errors.size(), 1);
    EXPECT_EQ(feedback.Errors[0], "Значение должно быть от 1.00 до 5.00");
    QTRY_VERIFY(edit->hasFocus());
    EXPECT_EQ(edit->text(), "7") << "the typed text stays for correction";
    EXPECT_TRUE(edit->Editing());

    // A valid text then leaves normally and adds no second error.
    edit->selectAll();
    QTest::keyClicks(edit, "4");
    Leave();
    EXPECT_EQ(feedback.Errors.size(), 1);
    EXPECT_EQ(edit->Value(), 4);
    EXPECT_FALSE(edit->Editing());

    // Without CheckOnExit the value is clamped silently.
    edit->SetCheckOnExit(false);
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, "9");
    Leave();
    EXPECT_EQ(feedback.Errors.size(), 1);
    // Without the check, 9 is clamped to the max of 5 and no message is recorded.
    EXPECT_EQ(edit->Value(), 5);
}

// With FormatOnEditing, separators are inserted while typing and the caret stays at the end.
// Backspace after the leading "1" of "1 234 567.5" removes it along with the separator that is no
// longer needed. The caret keeps its distance from the end and lands at 0. The text is
// right-aligned while formatting and left-aligned once formatting is off.
TEST_F(NumEditTest, FormatOnEditingInsertsThousandSeparators)
{
    edit->SetFormatOnEditing(true);
    edit->SetValue(0);
    Enter();
    QTest::keyClicks(edit, "1234567");
    EXPECT_EQ(edit->text(), "1 234 567");
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    QTest::keyClicks(edit, ".5");
    EXPECT_EQ(edit->text(), "1 234 567.5");
    EXPECT_EQ(edit->Value(), 1234567.5);
    edit->setCursorPosition(1); // after the "1"
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "234 567.5");
    EXPECT_EQ(edit->cursorPosition(), 0) << "the caret keeps its distance from the end";
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    edit->SetFormatOnEditing(false);
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft) << "edited at the left";
}

TEST_F(NumEditTest, CalculatorPopupComputesIntoTheEdit)
{
    FeedbackRecorder feedback;
    edit->SetValue(12);
    Enter();
    // Alt+Down opens the calculator popup when the edit is writable.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    TPopupCalculator* popup = edit->Calculator();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), QSize(104, 127));
    // x is the edit's width minus the popup's width of 104, so the two right edges meet. y is the
    // edit's height, so the popup sits just below the edit.
    EXPECT_EQ(popup->pos(), edit->mapToGlobal(QPoint(edit->width() - 104, edit->height())));
    EXPECT_EQ(popup->GetPopupText(), "12") << "the calculator starts from the value";
    EXPECT_EQ(popup->Calculator()->Engine().Precision(), 15);

    QSignalSpy changes(edit, &QLineEdit::textChanged);
    // After "*3" the popup shows the operand 3. Return then computes 12 * 3 = 36 into the edit,
    // with a single textChanged and the modified flag set.
    QTest::keyClicks(popup, "*3");
    EXPECT_EQ(popup->GetPopupText(), "3");
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(edit->PopupVisible()) << "a result closes the popup";
    EXPECT_EQ(edit->text(), "36");
    EXPECT_EQ(edit->Value(), 36);
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(changes.count(), 1);

    // Escape leaves the value.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(popup, "5");
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Value(), 36);

    // "Error" never becomes a value.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    // Division by zero shows "Error" and keeps the popup open. Closing it with Alt+Down accepts,
    // but "Error" is refused with one beep, no message, and the value stays 36.
    QTest::keyClicks(popup, "/0=");
    EXPECT_TRUE(edit->PopupVisible());
    EXPECT_EQ(popup->GetPopupText(), "Error");
    const int beeps = feedback.Beeps;
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier); // the click key closes, accepting
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Value(), 36);
    EXPECT_EQ(feedback.Beeps, beeps + 1);
    EXPECT_TRUE(feedback.Errors.isEmpty());

    // The limits hold for a calculated value too.
    edit->SetMaxValue(100);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(popup, "*10=");
    EXPECT_EQ(edit->Value(), 100);
}

// With DirectInput off, typing changes nothing and does not beep, but the calculator still sets
// the value: 5 + 1 = 6. Making the edit read-only keeps Alt+Down from opening the popup.
TEST_F(NumEditTest, ReadOnlyAndDirectInput)
{
    FeedbackRecorder feedback;
    edit->SetValue(5);
    edit->SetDirectInput(false);
    Enter();
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(edit->text(), "5");
    EXPECT_EQ(feedback.Beeps, 0) << "a closed edit does not beep at typing";
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    QTest::keyClicks(edit->Calculator(), "+1=");
    EXPECT_EQ(edit->Value(), 6);

    edit->SetReadOnly(true);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_F(NumEditTest, ContextMenuPasteIsCheckedToo)
{
    FeedbackRecorder feedback;
    Enter();
    edit->clear();
    QApplication::clipboard()->setText("not a number");
    // A mouse context-menu event opens the standard QLineEdit menu as the active popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    // The paste action is found either by its object name or by a text ending in a tab and the
    // native paste shortcut. It is triggered directly, and the non-number clipboard is refused
    // with one beep, as with Ctrl+V.
    for (QAction* action : menu->actions())
        if (action->objectName() == "edit-paste" ||
            action->text().endsWith("\t" + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
            paste = action;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(feedback.Beeps, 1);
}

// Deleting the edit while the popup is open destroys the popup as well. The QPointer becomes null
// once the object is gone. Resetting edit keeps the freed pointer out of later use.
TEST_F(NumEditTest, EditDestroyedWithItsCalculatorOpen)
{
    Enter();
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    QPointer<TPopupCalculator> popup = edit->Calculator();
    delete edit;
    edit = nullptr;
    EXPECT_TRUE(popup.isNull());
}
