/*
 * Exercises the combo edit through a test popup that only holds a string. The tests check how the
 * popup opens from the click key or the button, where it is placed, and how Enter, Escape, outside
 * clicks and mouse releases close it, accepting or discarding the value. They also check direct
 * input, button width and glyph kinds. Most tests share a fixture that shows a 400 by 300 window
 * holding the edit with the text 12 and gives the edit focus. Clicks can be sent through the
 * window handle so that the desktop's popup routing takes part. Placement is also checked on its
 * own against a table of positions.
 */
#include "controls/combo_edit.h"

#include "control_test_util.h"

#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A popup that holds a text value.
class TTextPopup : public TPopupWindow {
public:
    // The 150 by 80 size is what the placement expectations in PopupOpensNextToTheEdit are
    // computed from.
    explicit TTextPopup(TCustomComboEdit* owner) : TPopupWindow(owner) { resize(150, 80); }
    // Tests write Value directly as the chosen value, and an accepting close copies it into the
    // edit.
    QString GetPopupText() const override { return Value; }
    QString Value;
};

class TTestComboEdit : public TCustomComboEdit {
public:
    explicit TTestComboEdit(QWidget* parent) : TCustomComboEdit(parent)
    {
        FTextPopup = new TTextPopup(this);
        SetPopup(FTextPopup);
    }
    TTextPopup* TextPopup() const { return FTextPopup; }

protected:
    // Receives the value the popup should start from. Just after opening, Value equals the edit's
    // text.
    void SetPopupValue(const QString& value) override { FTextPopup->Value = value; }

private:
    TTextPopup* FTextPopup;
};

// A click sent the way the desktop sends it, through the window, so that while
// a popup is open the popup receives it, as on a screen.
void ClickThroughWindow(QWidget* widget, QPoint pos)
{
    QWidget* window = widget->window();
    // The event goes to the top-level window's handle at the widget's point mapped into window
    // coordinates, not to the widget itself.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, pos));
}

class ComboEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinLook(); }
    void SetUp() override
    {
        window.resize(400, 300);
        window.move(100, 100);
        edit = new TTestComboEdit(&window);
        edit->setGeometry(50, 40, 200, 24);
        edit->setText("12");
        // The window must be active and exposed before keys and popups behave as they do on a
        // desktop. Focus goes to the edit last so that key clicks reach it.
        Activate(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
    }
    QWidget window;
    TTestComboEdit* edit = nullptr;
};

} // namespace

TEST_F(ComboEditTest, ClickKeyOpensEscapeDiscardsEnterAccepts)
{
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_TRUE(edit->TextPopup()->isVisible());
    EXPECT_TRUE(edit->isReadOnly()) << "no typing and no caret while the popup is open";
    EXPECT_EQ(edit->TextPopup()->Value, "12") << "the popup starts from the text";

    edit->TextPopup()->Value = "34";
    QTest::keyClick(edit->TextPopup(), Qt::Key_Escape); // the popup holds the keyboard
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_FALSE(edit->TextPopup()->isVisible());
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(changes.count(), 0);

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    edit->TextPopup()->Value = "34";
    // Return accepts: the text becomes 34, is marked modified and fires textChanged exactly once.
    // Escape above left all three untouched.
    QTest::keyClick(edit->TextPopup(), Qt::Key_Return);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->text(), "34");
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(changes.count(), 1);

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_TRUE(edit->PopupVisible()) << "an arrow key flagged as a keypad key is the same key";
    QTest::keyClick(edit->TextPopup(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible()) << "the click key closes an open popup, accepting";

    // F4 replaces Alt+Down as the click key; it is not added to it.
    edit->SetClickKey(QKeySequence(Qt::Key_F4));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible());
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_TRUE(edit->PopupVisible());
    QTest::keyClick(edit->TextPopup(), Qt::Key_Escape);
}

TEST_F(ComboEditTest, PopupOpensNextToTheEdit)
{
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    // The default alignment lines up the right edges. With a 200-wide edit and a 150-wide popup,
    // the popup's left edge sits 50 pixels in from the edit's.
    const QPoint bottomLeft = edit->mapToGlobal(QPoint(0, edit->height()));
    EXPECT_EQ(edit->TextPopup()->pos(), bottomLeft + QPoint(edit->width() - 150, 0)) << "right edges lined up";
    QTest::keyClick(edit->TextPopup(), Qt::Key_Escape);

    edit->SetPopupAlign(epaLeft);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(edit->TextPopup()->pos(), bottomLeft);
    QTest::keyClick(edit->TextPopup(), Qt::Key_Escape);

    // Near the bottom of the screen the popup opens above the edit.
    const QRect screen = window.screen()->availableGeometry();
    // With the window moved about 100 pixels above the screen bottom, the 80-high popup has no
    // room below the edit. It opens with its bottom on the edit's top. The qWait(1) lets the move
    // take effect first.
    window.move(100, screen.bottom() - 100);
    QTest::qWait(1);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(edit->TextPopup()->pos(), edit->mapToGlobal(QPoint(0, -80)));
    QTest::keyClick(edit->TextPopup(), Qt::Key_Escape);
}

TEST(ComboEditPlacement, PopupPositionTable)
{
    // On an 800 by 600 screen with a 150 by 100 popup, right alignment puts the left edge at 300 +
    // 200 - 150 = 350, and y is the edit's bottom, 221. An edit at y 500 ends at 521, and 521 +
    // 100 passes 600, so the popup goes above at 400. An edit at y 479 ends so that the popup
    // reaches exactly 600, and it stays below.
    const QRect screen(0, 0, 800, 600);
    const QSize popup(150, 100);
    struct Case {
        const char* name;
        QRect edit;
        TPopupAlign align;
        QPoint expected;
    } cases[] = {
        {"right aligned below", {300, 200, 200, 21}, epaRight, {350, 221}},
        {"left aligned below", {300, 200, 200, 21}, epaLeft, {300, 221}},
        {"above near the bottom", {300, 500, 200, 21}, epaLeft, {300, 400}},
        {"fits exactly at the bottom", {300, 479, 200, 21}, epaLeft, {300, 500}},
        {"right align falls back to the left edge", {-40, 200, 100, 21}, epaRight, {0, 221}},
        {"right align off the left edge uses the edit's left", {20, 200, 100, 21}, epaRight, {20, 221}},
        {"left align moved left at the right edge", {700, 200, 80, 21}, epaLeft, {630, 221}},
        {"left align moved by the width difference only", {760, 200, 30, 21}, epaLeft, {640, 221}},
        {"clamped to the screen's right", {780, 200, 100, 21}, epaRight, {650, 221}},
        {"clamped to the left", {-100, 200, 50, 21}, epaLeft, {0, 221}},
    };
    // Right alignment that goes negative falls back to the edit's left (20), or to 0 when that is
    // off screen too. Left alignment past the right edge moves left only by the width difference:
    // 700 - 70 = 630 and 760 - 120 = 640. A popup still past the edge is clamped to 800 - 150 =
    // 650, and one left of 0 is clamped to 0.
    for (const auto& c : cases)
        EXPECT_EQ(TCustomComboEdit::PopupPosition(c.edit, popup, screen, c.align), c.expected) << c.name;
}

TEST_F(ComboEditTest, ClickOutsideClosesWithoutTakingTheValue)
{
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    // The window-routed click below reaches the popup because the popup is the active popup
    // widget.
    ASSERT_EQ(QApplication::activePopupWidget(), edit->TextPopup());
    edit->TextPopup()->Value = "99";
    // The point (380, 280) is inside the window but clear of both the edit and the popup. The
    // popup closes and the 99 written into it is discarded.
    ClickThroughWindow(&window, QPoint(380, 280));
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_FALSE(edit->TextPopup()->isVisible());
    EXPECT_EQ(edit->text(), "12");
    EXPECT_FALSE(edit->isReadOnly());
}

TEST_F(ComboEditTest, ButtonOpensAndClosesAcceptingOnce)
{
    int buttonClicks = 0;
    edit->OnButtonClick = [&] { ++buttonClicks; };
    TEditButton* button = edit->Button();
    ASSERT_TRUE(button->isVisible());
    // The press opens the popup, and the release of that same click must not close it again.
    ClickThroughWindow(button, QPoint(5, 5));
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_TRUE(edit->TextPopup()->isVisible()) << "the release of the opening click leaves it open";
    EXPECT_EQ(buttonClicks, 1);

    edit->TextPopup()->Value = "56";
    ClickThroughWindow(button, QPoint(5, 5));
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->text(), "56") << "the button closes the popup accepting";
    EXPECT_EQ(buttonClicks, 1) << "the click that closed the popup is swallowed";

    // The same path without the desktop's popup routing: the button itself is pressed.
    ClickThroughWindow(button, QPoint(5, 5));
    ASSERT_TRUE(edit->PopupVisible());
    edit->TextPopup()->Value = "78";
    // Pressing the button directly while the popup is open also closes it and accepts. The count
    // reaches 2 only because the opening click just above was counted.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::NoButton, {});
    QApplication::sendEvent(button, &release);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->text(), "78");
    EXPECT_EQ(buttonClicks, 2);

    edit->SetReadOnly(true);
    ClickThroughWindow(button, QPoint(5, 5));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible()) << "read-only: neither button nor key opens";
    EXPECT_EQ(buttonClicks, 2);
}

TEST_F(ComboEditTest, WithoutDirectInputOnlyThePopupChangesTheText)
{
    // With direct input off, typing, paste and cut all leave 12. The keypad Enter key accepts the
    // popup's 5 as Return does, and the edit stays read-only afterwards.
    edit->SetDirectInput(false);
    QTest::keyClicks(edit, "345");
    EXPECT_EQ(edit->text(), "12");
    QApplication::clipboard()->setText("777");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12") << "no cut either";

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    edit->TextPopup()->Value = "5";
    QTest::keyClick(edit->TextPopup(), Qt::Key_Enter);
    EXPECT_EQ(edit->text(), "5");
    EXPECT_TRUE(edit->isReadOnly()) << "still closed to typing";
}

TEST_F(ComboEditTest, ButtonWidthSetsButtonAndTextRoom)
{
    // The default button is 20 wide, and the right text margin is 22, the button width plus 2. The
    // button ends within the last three pixels, inside the frame.
    EXPECT_EQ(edit->textMargins().right(), 22);
    const QRect button = edit->Button()->geometry();
    EXPECT_EQ(button.width(), 20);
    EXPECT_LE(button.right(), edit->width() - 1);
    EXPECT_GE(button.right(), edit->width() - 3) << "at the right edge, inside the frame";

    // A width of 1 hides the button and frees the whole margin. A width of 30 shows the button
    // with a margin of 32, and after a resize to 300 the button follows the right edge, ending at
    // 297 or beyond.
    edit->SetButtonWidth(1);
    EXPECT_FALSE(edit->Button()->isVisible());
    EXPECT_EQ(edit->textMargins().right(), 0) << "the text takes the full width";
    edit->SetButtonWidth(30);
    EXPECT_TRUE(edit->Button()->isVisible());
    EXPECT_EQ(edit->textMargins().right(), 32);
    edit->resize(300, 24);
    EXPECT_EQ(edit->Button()->geometry().width(), 30);
    EXPECT_GE(edit->Button()->geometry().right(), 297);
}

TEST_F(ComboEditTest, GlyphKinds)
{
    edit->SetGlyphKind(gkEllipsis);
    const QImage dots = edit->Button()->Glyph();
    EXPECT_EQ(dots.size(), QSize(14, 4));
    // Counts the black pixels along row 1 of the 14 by 4 ellipsis. The sizes 3 and 0 are too small
    // for the dots, yet each still yields an image one pixel wide.
    int black = 0;
    for (int x = 0; x < dots.width(); ++x)
        black += dots.pixel(x, 1) == qRgb(0, 0, 0);
    EXPECT_EQ(black, 6) << "three dots two pixels wide";
    EXPECT_EQ(MakeEllipsisGlyph(3).width(), 1);
    EXPECT_EQ(MakeEllipsisGlyph(0).width(), 1);

    edit->SetGlyphKind(gkDropDown);
    EXPECT_FALSE(edit->Button()->Glyph().isNull());
    EXPECT_EQ(edit->Button()->NumGlyphs(), 1);

    QImage custom(32, 16, QImage::Format_RGB32);
    custom.fill(Qt::blue);
    // Setting a picture switches the kind to custom. The test expects this 32 by 16 picture to
    // give 2 glyphs, while the drop-down glyph gives 1.
    edit->SetGlyph(custom);
    EXPECT_EQ(edit->GlyphKind(), gkCustom);
    EXPECT_EQ(edit->Button()->NumGlyphs(), 2);
}

TEST(ComboEditDialog, EnterAndEscapeReachTheDialogWithoutPopup)
{
    // A plain TEST with no fixture, so the look is pinned here.
    PinLook();
    QDialog dialog;
    auto* edit = new TTestComboEdit(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    ok->move(0, 40);
    ok->setDefault(true);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    dialog.show();
    Activate(dialog);
    edit->setFocus();
    // With no popup open, Return goes on to the dialog's default button, and Escape rejects and
    // hides the dialog.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ComboEditTest, ReleaseOnThePopupClosesIt)
{
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    edit->TextPopup()->Value = "inside";
    // A press and release at (20, 20) inside the popup accept its value.
    QTest::mouseClick(edit->TextPopup(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->text(), "inside") << "a release inside accepts";

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    edit->TextPopup()->Value = "dragged out";
    // A press inside followed by a release at x 300, past the 150-wide popup, closes it without
    // taking the value.
    QTest::mousePress(edit->TextPopup(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(edit->TextPopup(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->text(), "inside") << "a release outside does not";

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTest::mouseRelease(edit->TextPopup(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(edit->PopupVisible()) << "a release without its press (the opening click's) is ignored";
    QTest::keyClick(edit->TextPopup(), Qt::Key_Escape);
}

TEST_F(ComboEditTest, EditDestroyedWithItsPopupOpen)
{
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    // The QPointer turns null when the popup object is destroyed, so this checks that deleting the
    // edit also deletes its open popup. The edit pointer is cleared so that nothing later touches
    // the deleted object.
    QPointer<TPopupWindow> popup = edit->TextPopup();
    delete edit;
    edit = nullptr;
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
