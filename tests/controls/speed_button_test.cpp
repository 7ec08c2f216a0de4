/*
 * Tests the speed button TRxSpeedButton, its glyph strip TRxButtonGlyph and the free helpers
 * CopyBitmapCell, EllipsizeText and CalcButtonLayout. The glyph tests build opaque images whose
 * bottom-left magenta pixel the glyph treats as the transparent colour, then read pixels of the
 * per-state images. The button tests drive buttons parented to the fixture widget with QTest mouse
 * and key events and check State, Down and the callbacks such as OnClick. The layout test computes
 * its expected positions from the same font metrics the code uses, so the cases hold whatever the
 * caption's width.
 */
#include "controls/speed_button.h"

#include "control_test_util.h"
#include "platform/exceptions.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The key colour that Strip writes into the first cell's bottom-left pixel. The glyph tests expect
// it to come out transparent.
const QRgb Magenta = qRgb(255, 0, 255);

// A strip of cells, each filled with its colour, with a magenta bottom-left pixel.
QImage Strip(const std::vector<QRgb>& colors, int size = 16)
{
    // Cells of size x size pixels sit side by side in one row. Format_RGB32 is opaque, so
    // transparency can come only from the key colour.
    QImage image(size * int(colors.size()), size, QImage::Format_RGB32);
    for (size_t i = 0; i < colors.size(); ++i)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(int(i) * size + x, y, colors[i]);
    // Only the first cell gets the key pixel, at (0, size - 1).
    image.setPixel(0, size - 1, Magenta);
    return image;
}

// Buttons created in a test body are destroyed at its end, before the fixture's parent widget.
class SpeedButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinLook(); }
    QWidget parent;
};

} // namespace

// A 64 x 16 strip of four cells gives four 16 x 16 state images in cell order, with full alpha at
// pixel (5, 5).
TEST(ButtonGlyph, StripSplitsIntoStateImages)
{
    const std::vector<QRgb> colors = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Strip(colors));
    EXPECT_EQ(glyph.NumGlyphs(), 4);
    EXPECT_EQ(glyph.ImageSize(), QSize(16, 16));
    const QColor face(Qt::lightGray), light(Qt::white), dark(Qt::darkGray);
    for (int state = 0; state < 4; ++state) {
        const QImage& image = glyph.StateImage(TSpeedButtonState(state), face, light, dark);
        ASSERT_EQ(image.size(), QSize(16, 16)) << state;
        EXPECT_EQ(image.pixel(5, 5), colors[size_t(state)] | 0xFF000000) << state;
        // For state 0 this probes the key pixel (0, 15), and for the other states an ordinary
        // pixel (5, 5). So the comparison with 0 holds only for state 0.
        EXPECT_EQ(image.pixel(state == 0 ? 0 : 5, state == 0 ? 15 : 5) == 0, state == 0)
            << "only the transparent colour of the first cell is left out";
    }

    // Six cells exceed the five states, so the count falls to 1. A 20-pixel-wide image is no whole
    // multiple of its 16-pixel height, so the count stays 1.
    glyph.SetGlyph(Strip({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(glyph.NumGlyphs(), 1) << "six cells are more than the five states";
    glyph.SetGlyph(QImage(20, 16, QImage::Format_RGB32));
    EXPECT_EQ(glyph.NumGlyphs(), 1) << "not a whole multiple keeps the count";

    glyph.SetGlyph(Strip({qRgb(200, 0, 0), qRgb(0, 200, 0)}));
    EXPECT_EQ(glyph.NumGlyphs(), 2);
    EXPECT_EQ(glyph.StateImage(bsDown, face, light, dark), glyph.StateImage(bsUp, face, light, dark))
        << "down uses the up image below three cells";
}

// In the inactive image, the key pixel becomes fully transparent and pixels of the face colour
// stay as they are. Every other pixel becomes a grey weighted by its channel: pure red ends at 76
// and pure blue at 28. SetNumGlyphs(1) makes the whole 4 x 1 image a single cell.
TEST(ButtonGlyph, InactiveImageIsGreyExceptTransparentAndFace)
{
    const QRgb face = qRgb(0xF0, 0xF0, 0xF0);
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, Magenta); // bottom-left: the transparent colour
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(2, 0, face);
    image.setPixel(3, 0, qRgb(0, 0, 255));
    TRxButtonGlyph glyph;
    glyph.SetGlyph(image);
    glyph.SetNumGlyphs(1);
    const QImage& grey = glyph.StateImage(bsInactive, QColor(face), Qt::white, Qt::gray);
    EXPECT_EQ(qAlpha(grey.pixel(0, 0)), 0);
    EXPECT_EQ(grey.pixel(1, 0), qRgb(76, 76, 76)); // 77 * 255 / 256
    EXPECT_EQ(grey.pixel(2, 0), face);
    EXPECT_EQ(grey.pixel(3, 0), qRgb(28, 28, 28)); // 29 * 255 / 256
}

// In the disabled image, the dark pixel is drawn in the shadow colour in place and in the
// highlight colour one pixel down and to the right. White pixels and the key pixel become
// transparent.
TEST(ButtonGlyph, DisabledImageIsEmbossed)
{
    // A dark dot at (1, 1) on white with a magenta corner.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 3, Magenta);
    image.setPixel(1, 1, qRgb(0, 0, 0));
    TRxButtonGlyph glyph;
    glyph.SetGlyph(image);
    const QImage& disabled = glyph.StateImage(bsDisabled, Qt::lightGray, Qt::white, Qt::darkGray);
    EXPECT_EQ(disabled.pixel(1, 1), QColor(Qt::darkGray).rgba()) << "the shadow in place";
    EXPECT_EQ(disabled.pixel(2, 2), QColor(Qt::white).rgba()) << "the highlight offset by (1, 1)";
    EXPECT_EQ(qAlpha(disabled.pixel(3, 1)), 0) << "white and transparent pixels vanish";
    EXPECT_EQ(qAlpha(disabled.pixel(0, 3)), 0);
}

TEST(ButtonSupport, CopyBitmapCellTakesRowMajorCells)
{
    // With size 8, this builds a 32 x 8 strip with colour bands 8 pixels wide.
    QImage source = Strip({qRgb(10, 0, 0), qRgb(20, 0, 0), qRgb(30, 0, 0), qRgb(40, 0, 0)}, 8);
    // As a 2 x 2 grid of 16 x 4 cells: index 3 is the bottom-right one.
    const QImage cell = CopyBitmapCell(source, 2, 2, 3);
    EXPECT_EQ(cell.size(), QSize(16, 4));
    EXPECT_EQ(cell.pixel(10, 2), qRgb(40, 0, 0));
    EXPECT_EQ(CopyBitmapCell(source, 0, -1, -5).size(), source.size()) << "columns, rows, index raised to 1, 1, 0";

    QImage withAlpha(2, 2, QImage::Format_ARGB32);
    withAlpha.fill(Qt::transparent);
    // A fully transparent source is drawn onto silver, so the cell pixel is 0xC0C0C0.
    EXPECT_EQ(CopyBitmapCell(withAlpha, 1, 1, 0).pixel(1, 1), qRgb(0xC0, 0xC0, 0xC0)) << "drawn on silver";
}

// Text that fits comes back unchanged. Otherwise characters are cut from the end and "..." is
// appended until the result fits within the width. What is kept is a prefix of the caption, and at
// width 0 only "..." remains.
TEST(ButtonSupport, EllipsizeTextShortensUntilItFits)
{
    PinLook();
    const QFontMetrics fm(QApplication::font());
    EXPECT_EQ(EllipsizeText("Short", fm, 200), "Short");
    const QString shortened = EllipsizeText("A caption far too long for its button", fm, 60);
    EXPECT_TRUE(shortened.endsWith("...")) << shortened.toStdString();
    EXPECT_LE(fm.horizontalAdvance(shortened), 60);
    EXPECT_TRUE(QString("A caption far too long").startsWith(shortened.chopped(3)));
    EXPECT_EQ(EllipsizeText("Text", fm, 0), "...");
}

// Buttons with the same group index act like radio buttons. Clicking one puts it down as
// bsExclusive and lifts the previous one, and a button in another group is left alone. Setting
// AllowAllUp on one member sets it for the whole group, and only then can a click lift the down
// button.
TEST_F(SpeedButtonTest, GroupKeepsOneButtonDown)
{
    TRxSpeedButton a(&parent), b(&parent), c(&parent), other(&parent);
    for (TRxSpeedButton* button : {&a, &b, &c})
        button->SetGroupIndex(1);
    other.SetGroupIndex(2);
    other.SetDown(true);

    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(a.State(), bsExclusive);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(a.State(), bsUp);
    EXPECT_TRUE(other.Down()) << "another group is not touched";

    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down()) << "without AllowAllUp a down button stays down";
    EXPECT_EQ(b.State(), bsExclusive);

    b.SetAllowAllUp(true);
    EXPECT_TRUE(a.AllowAllUp()) << "the group takes AllowAllUp from its member";
    EXPECT_TRUE(c.AllowAllUp());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.Down());

    // A button with no group index set refuses SetDown(true).
    TRxSpeedButton single(&parent);
    single.SetDown(true);
    EXPECT_FALSE(single.Down()) << "only a group member can be down";
}

// The press shows bsDown, dragging out shows bsUp and coming back shows bsDown again. OnClick
// fires only on a left release inside an enabled button. Disabling the button sets bsDisabled, and
// enabling it returns to bsUp.
TEST_F(SpeedButtonTest, ClickFiresOnReleaseInsideOnly)
{
    TRxSpeedButton button(&parent);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.State(), bsDown);
    QTest::mouseMove(&button, QPoint(40, 40));
    EXPECT_EQ(button.State(), bsUp) << "dragged outside the button looks up";
    QTest::mouseMove(&button, QPoint(6, 6));
    EXPECT_EQ(button.State(), bsDown);
    QTest::mouseMove(&button, QPoint(40, 40));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(clicks, 1);

    button.setEnabled(false);
    EXPECT_EQ(button.State(), bsDisabled);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    button.setEnabled(true);
    EXPECT_EQ(button.State(), bsUp);

    int doubleClicks = 0;
    button.OnDblClick = [&] { ++doubleClicks; };
    QTest::mouseDClick(&button, Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 0) << "the double-click event belongs to a down button";
    // OnDblClick fires only for a down button, so the button first needs a group index and
    // SetDown.
    button.SetGroupIndex(3);
    button.SetDown(true);
    QTest::mouseDClick(&button, Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 1);
}

// With AllowTimer, OnClick repeats every RepeatInterval while the button is held, after an
// InitPause. Releasing inside adds one more click and stops the timer. The 50 ms wait would allow
// about five more clicks at 10 ms if the timer were still running.
TEST_F(SpeedButtonTest, AutoRepeatWhileHeldAndOneMoreOnRelease)
{
    TRxSpeedButton button(&parent);
    button.SetAllowTimer(true);
    button.SetInitPause(60);
    button.SetRepeatInterval(10);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0) << "nothing before the first pause";
    QTRY_VERIFY_WITH_TIMEOUT(clicks >= 3, 5000);
    const int held = clicks;
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, held + 1) << "releasing inside fires one more click";
    QTest::qWait(50);
    EXPECT_EQ(clicks, held + 1) << "the timer stopped";

    // Dragged outside the timer fires nothing.
    clicks = 0;
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&button, QPoint(50, 50));
    QTest::qWait(120);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 0);
}

TEST_F(SpeedButtonTest, FlatButtonRaisesUnderTheMouse)
{
    TRxSpeedButton button(&parent);
    button.SetFlat(true);
    button.move(10, 10);
    Activate(button);
    int enters = 0, leaves = 0;
    button.OnMouseEnter = [&] { ++enters; };
    button.OnMouseLeave = [&] { ++leaves; };
    // At rest, the corner pixel (0, 0) equals an inner pixel (12, 2), which shows the flat button
    // draws no frame.
    const QImage flat = button.grab().toImage();

    // The enter and leave events are sent directly, so each callback runs exactly once. After the
    // leave, the picture is identical to the flat one again.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.MouseInControl());
    const QImage raised = button.grab().toImage();
    EXPECT_NE(flat.pixel(0, 0), raised.pixel(0, 0)) << "the frame shows under the mouse";
    EXPECT_EQ(flat.pixel(0, 0), flat.pixel(12, 2)) << "a flat button has no frame";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.MouseInControl());
    EXPECT_EQ(button.grab().toImage(), flat);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

// A press with a drop-down menu pops the menu at the button's bottom-left corner in global
// coordinates, or at its top-right corner with dmpRight. The button shows bsDown while the menu is
// open and bsUp once it is hidden. The release then fires no click. After the menu is removed,
// clicks work again.
TEST_F(SpeedButtonTest, DropDownMenuOpensBelowOrRightAndSwallowsTheClick)
{
    parent.resize(300, 200);
    TRxSpeedButton button(&parent);
    button.move(20, 30);
    Activate(button);
    QMenu menu;
    menu.addAction("One");
    menu.addAction("Two");
    button.SetDropDownMenu(&menu);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), button.mapToGlobal(QPoint(0, button.height())));
    EXPECT_EQ(button.State(), bsDown);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0) << "a press that dropped the menu is no click";
    menu.hide();
    EXPECT_EQ(button.State(), bsUp);

    button.SetMenuPosition(dmpRight);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), button.mapToGlobal(QPoint(button.width(), 0)));
    menu.hide();
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);

    button.SetDropDownMenu(nullptr);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// ButtonClick shows the pressed look before the click. The call takes at least 20 ms, the first
// recorded paint is bsDown and the last is bsUp. OnClick already sees bsUp.
TEST_F(SpeedButtonTest, ButtonClickShowsThePressedLookFirst)
{
    TRxSpeedButton button(&parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    std::vector<TSpeedButtonState> painted;
    // An event filter that records the button's State at each paint event. It returns false so
    // that the paint still happens.
    struct PaintSpy : QObject {
        TRxSpeedButton* button;
        std::vector<TSpeedButtonState>* states;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                states->push_back(button->State());
            return false;
        }
    } spy;
    spy.button = &button;
    spy.states = &painted;
    button.installEventFilter(&spy);
    int clicks = 0;
    TSpeedButtonState stateAtClick = bsDown;
    button.OnClick = [&] {
        ++clicks;
        stateAtClick = button.State();
    };
    QElapsedTimer timer;
    timer.start();
    button.ButtonClick();
    EXPECT_GE(timer.elapsed(), 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stateAtClick, bsUp);
    ASSERT_GE(painted.size(), 2u);
    EXPECT_EQ(painted.front(), bsDown);
    EXPECT_EQ(painted.back(), bsUp);

    // On a group button, ButtonClick also toggles Down.
    button.SetGroupIndex(4);
    button.ButtonClick();
    EXPECT_TRUE(button.Down()) << "a group button toggles";
    EXPECT_EQ(clicks, 2);
}

TEST_F(SpeedButtonTest, AccessKeyAndActionDriveTheButton)
{
    TRxSpeedButton button(&parent);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    // The "&" in the caption makes Alt+G an access key. It clicks the button only while the button
    // is enabled.
    button.SetCaption("&Go");
    Activate(button);
    QTest::keyClick(&parent, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    button.setEnabled(false);
    QTest::keyClick(&parent, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);

    TRxSpeedButton linked(&parent);
    linked.SetGroupIndex(7);
    QAction action("Run");
    action.setCheckable(true);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    action.setIcon(QIcon(icon));
    // Linked to an action, the button takes its text as the caption and its icon as a 16 x 16
    // glyph. It follows the checked state into Down, which works here because the button has a
    // group index, and it follows the enabled state. Click with no OnClick set triggers the
    // action.
    linked.SetAction(&action);
    EXPECT_EQ(linked.Caption(), "Run");
    EXPECT_EQ(linked.Glyph().size(), QSize(16, 16));
    action.setChecked(true);
    EXPECT_TRUE(linked.Down());
    action.setEnabled(false);
    EXPECT_FALSE(linked.isEnabled());
    action.setEnabled(true);
    linked.Click();
    EXPECT_EQ(triggered, 1) << "without OnClick the click runs the action";
}

TEST_F(SpeedButtonTest, TransparentButtonShowsItsParent)
{
    parent.resize(100, 60);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    parent.setAutoFillBackground(true);
    TRxSpeedButton button(&parent);
    button.SetFlat(true);
    button.move(10, 10);
    // Parent pixel (20, 20) is pixel (10, 10) inside the button at (10, 10). A flat button still
    // paints its face over the parent's red background there, while a transparent one lets the red
    // show through.
    EXPECT_NE(parent.grab().toImage().pixel(20, 20), QColor(Qt::red).rgb()) << "a plain button has its face";
    button.SetTransparent(true);
    EXPECT_EQ(parent.grab().toImage().pixel(20, 20), QColor(Qt::red).rgb());
}

// A click on a button with a ModalResult closes its dialog with that result.
TEST_F(SpeedButtonTest, ModalResultEndsTheDialog)
{
    QDialog dialog;
    TRxSpeedButton button(&dialog);
    button.SetModalResult(QDialog::Accepted);
    dialog.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ButtonLayout, GlyphAndCaptionPlacement)
{
    PinLook();
    const QFontMetrics fm(QApplication::font());
    const QString caption = "Run";
    const int tw = fm.horizontalAdvance(caption);
    const int th = fm.height();
    const QRect area(2, 2, 100, 40);
    const QSize glyph(16, 16);
    // The expected points are relative to the area and are offset by its top-left corner below. A
    // margin of -1 centres the glyph-and-caption block, rounding up. For example, a caption 20
    // pixels wide would start the glyph at (100 - 37 + 1) / 2 = 32. With both margin and spacing
    // at -1, the free space is cut into three equal gaps. With a margin but no spacing, the
    // caption is centred in the room left after the glyph. The glyph's y of 12 is (40 - 16) / 2,
    // and its x of 42 in the top and bottom layouts is (100 - 16) / 2.
    struct Case {
        const char* name;
        TButtonLayout layout;
        int margin, spacing;
        QPoint glyphAt, textAt;
    } cases[] = {
        {"left, block centred", blGlyphLeft, -1, 1, {(100 - (16 + 1 + tw) + 1) / 2, 12},
            {(100 - (16 + 1 + tw) + 1) / 2 + 17, (40 - th + 1) / 2}},
        {"left, thirds", blGlyphLeft, -1, -1, {(100 - 16 - tw) / 3, 12},
            {2 * ((100 - 16 - tw) / 3) + 16, (40 - th + 1) / 2}},
        {"left, margin 4, spacing splits the rest", blGlyphLeft, 4, -1, {4, 12},
            {4 + 16 + (100 - 20 - tw) / 2, (40 - th + 1) / 2}},
        {"right, margin 3", blGlyphRight, 3, 2, {100 - 3 - 16, 12}, {100 - 3 - 16 - 2 - tw, (40 - th + 1) / 2}},
        {"top, block centred", blGlyphTop, -1, 1, {42, (40 - (16 + 1 + th) + 1) / 2},
            {(100 - tw + 1) / 2, (40 - (16 + 1 + th) + 1) / 2 + 17}},
        {"bottom, margin 0", blGlyphBottom, 0, 0, {42, 40 - 16}, {(100 - tw + 1) / 2, 40 - 16 - th}},
    };
    for (const auto& c : cases) {
        const TButtonLayoutResult r =
            CalcButtonLayout(area, glyph, caption, fm, c.layout, c.margin, c.spacing, false, Qt::AlignHCenter);
        EXPECT_EQ(r.GlyphRect, QRect(c.glyphAt + area.topLeft(), glyph)) << c.name;
        EXPECT_EQ(r.TextRect.topLeft(), c.textAt + area.topLeft()) << c.name;
        EXPECT_EQ(r.Text, caption) << c.name;
    }

    // Without a caption the glyph alone is centred (spacing does not count).
    const TButtonLayoutResult alone =
        CalcButtonLayout(area, glyph, QString(), fm, blGlyphLeft, -1, 5, false, Qt::AlignHCenter);
    // 42 and 12 centre the 16 x 16 glyph in the 100 x 40 area, and the area's origin adds 2 to
    // each.
    EXPECT_EQ(alone.GlyphRect.topLeft(), QPoint(2 + 42, 2 + 12));
    EXPECT_TRUE(alone.Text.isEmpty());

    // A caption too long for the room beside the glyph is shortened to fit it.
    const TButtonLayoutResult narrow = CalcButtonLayout(
        QRect(0, 0, 60, 20), glyph, "A much longer caption", fm, blGlyphLeft, -1, 1, false, Qt::AlignLeft);
    EXPECT_TRUE(narrow.Text.endsWith("...")) << narrow.Text.toStdString();
    // The room beside the glyph is 60 - 16 - 1 = 43 pixels: the width minus the glyph and the
    // spacing of 1.
    EXPECT_LE(narrow.TextRect.width(), 60 - 16 - 1);
    EXPECT_LE(fm.horizontalAdvance(narrow.Text), 60 - 16 - 1);

    // Word wrap keeps the whole caption on several lines within the width.
    const TButtonLayoutResult wrapped = CalcButtonLayout(
        QRect(0, 0, 60, 60), QSize(), "A much longer caption", fm, blGlyphTop, -1, 1, true, Qt::AlignHCenter);
    EXPECT_EQ(wrapped.Text, "A much longer caption");
    EXPECT_GT(wrapped.TextRect.height(), th);
    EXPECT_LE(wrapped.TextRect.width(), 60);
    // With no glyph and word wrap on, the caption is kept whole on more than one line height
    // within the 60-pixel width, and the wrap flag is passed on.
    EXPECT_TRUE(wrapped.TextFlags & Qt::TextWordWrap);
}

// An exception thrown from OnClick does not leave the handler. It is recorded as exactly one error
// message, reworded from the exception text, and the button ends up in bsUp.
TEST_F(SpeedButtonTest, ExceptionOfAClickHandlerBecomesAMessage)
{
    FeedbackRecorder feedback;
    TRxSpeedButton button(&parent);
    button.OnClick = [] { throw EConvertError("'x' is not a valid floating point value"); };
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(feedback.Errors.size(), 1);
    EXPECT_EQ(feedback.Errors[0], "«x» не является числом");
    EXPECT_EQ(button.State(), bsUp);
}
