// Pictures of the edit controls in their states, for a person to look at:
// written under the build tree (tests/output/controls_*.png).
#include "controls/num_edit.h"

#include "control_test_util.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

QImage Arrow()
{
    // A 16 x 16 green arrow on magenta.
    QImage image(16, 16, QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels, so the whole area is filled first; any pixel the
    // arrow and the square leave uncovered stays magenta.
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // With no pen only the brush is drawn, so the polygon and the 2 x 2 square get no outline and
    // keep their exact size.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    // The shaft runs from x 2 to 8 between y 6 and 10; the head spans y 2 to 14 and ends in the
    // tip at (14, 8).
    p.drawPolygon(QPolygon(
        {QPoint(2, 6), QPoint(8, 6), QPoint(8, 2), QPoint(14, 8), QPoint(8, 14), QPoint(8, 10), QPoint(2, 10)}));
    // A black 2 x 2 square in the top-left corner, apart from the arrow, gives the glyph a third
    // colour.
    p.setBrush(Qt::black);
    p.drawRect(2, 2, 2, 2);
    return image;
}

// PinLook runs once, before the first test of the suite; Save is shared by every test here.
class ControlsScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinLook(); }
    // Writes the widget as it renders now to controls_<name> and a three-times copy to
    // controls_<name>_x3. A failed save is a non-fatal failure naming the path, and the test goes
    // on. With FastTransformation each pixel becomes a 3 x 3 block, so a 480 x 120 sheet gives a
    // 1440 x 360 image.
    void Save(QWidget& widget, const char* name)
    {
        const QImage image = widget.grab().toImage();
        const QString path = ScreenshotPath(QStringLiteral("controls_") + QLatin1String(name));
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        // Three times as large, pixel for pixel, to see the frames and dither.
        const QImage large = image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_TRUE(large.save(ScreenshotPath(QStringLiteral("controls_") + QLatin1String(name) + "_x3"), "PNG"));
    }
};

} // namespace

// One sheet of speed buttons in different states, laid out in two rows of fixed geometries. The
// pictures are for a person; the two pixel checks at the end guard the dithered face and the
// frameless one.
TEST_F(ControlsScreenshot, SpeedButtons)
{
    QWidget sheet;
    sheet.resize(480, 120);
    sheet.setAutoFillBackground(true);
    QMenu menu;
    menu.addAction("Item");
    // Each button is a child of the sheet, so the sheet deletes them all; the raw pointer is
    // returned for the settings that follow.
    auto add = [&](int x, int y, int w, int h, const QString& caption) {
        auto* b = new TRxSpeedButton(&sheet);
        b->setGeometry(x, y, w, h);
        b->SetCaption(caption);
        return b;
    };
    add(5, 5, 60, 25, "Up");
    auto* exclusive = add(70, 5, 60, 25, "Down");
    exclusive->SetGroupIndex(1);
    exclusive->SetDown(true);
    auto* flat = add(135, 5, 60, 25, "Flat");
    flat->SetFlat(true);
    // Set up like the flat button; it differs only by the enter event sent once the window is
    // shown, so the sheet has a flat button both with and without the mouse over it.
    auto* hot = add(200, 5, 60, 25, "Hot");
    hot->SetFlat(true);
    auto* disabled = add(265, 5, 80, 25, "Disabled");
    disabled->SetGlyph(Arrow());
    disabled->SetLayout(blGlyphLeft);
    disabled->setEnabled(false);
    auto* left = add(350, 5, 120, 25, "Glyph left");
    left->SetGlyph(Arrow());
    left->SetLayout(blGlyphLeft);

    auto* top = add(5, 40, 60, 45, "Top");
    top->SetGlyph(Arrow());
    auto* wrap = add(70, 40, 60, 45, "Word wrapped caption");
    wrap->SetWordWrap(true);
    add(135, 40, 60, 25, "Ellipsized caption");
    auto* drop = add(200, 40, 70, 25, "Menu");
    drop->SetDropDownMenu(&menu);
    auto* grey = add(275, 40, 40, 40, "");
    grey->SetGlyph(Arrow());
    grey->SetFlat(true); // inactive: the greyed glyph
    auto* right = add(320, 40, 150, 25, "Glyph right");
    right->SetGlyph(Arrow());
    right->SetLayout(blGlyphRight);
    auto* spread = add(320, 70, 150, 25, "Spread");
    spread->SetGlyph(Arrow());
    spread->SetLayout(blGlyphLeft);
    spread->SetMargin(-1);
    spread->SetSpacing(-1);

    // The enter event and the grabs come only after the window is exposed; the assertion stops the
    // test if it never is.
    Activate(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The event goes straight to the button at local (5, 5), so no real cursor is involved; the
    // assertion proves the button took it as the mouse entering.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hot, &enter);
    ASSERT_TRUE(hot->MouseInControl());

    // The exclusive face is dithered; the flat button away from the mouse has no frame.
    const QImage down = exclusive->grab().toImage();
    // Two neighbouring pixels in one row of the pressed face differ only where the fill alternates
    // pixel by pixel.
    EXPECT_NE(down.pixel(10, 20), down.pixel(11, 20));
    const QImage flatImage = flat->grab().toImage();
    // The corner pixel equals one three pixels inside, so no frame line runs along the edge.
    EXPECT_EQ(flatImage.pixel(0, 0), flatImage.pixel(3, 3));
    Save(sheet, "speed_buttons");
}

// Four combo edits (no glyph, two glyph kinds, a one-pixel button) and four numeric edits share
// one sheet; only the top-right numeric edit gets focus.
TEST_F(ControlsScreenshot, ComboAndNumericEdits)
{
    QWidget sheet;
    sheet.resize(360, 150);
    sheet.setAutoFillBackground(true);
    auto* plain = new TCustomComboEdit(&sheet);
    plain->setGeometry(5, 5, 170, 24);
    plain->setText("no glyph");
    auto* drop = new TCustomComboEdit(&sheet);
    drop->setGeometry(185, 5, 170, 24);
    drop->SetGlyphKind(gkDropDown);
    drop->setText("drop-down");
    auto* dots = new TCustomComboEdit(&sheet);
    dots->setGeometry(5, 40, 170, 24);
    dots->SetGlyphKind(gkEllipsis);
    dots->setText("ellipsis");
    auto* noButton = new TCustomComboEdit(&sheet);
    noButton->setGeometry(185, 40, 170, 24);
    noButton->SetButtonWidth(1);
    noButton->setText("button width 1: the whole width for text");

    auto* shown = new TRxCalcEdit(&sheet);
    shown->setGeometry(5, 75, 170, 24);
    shown->SetValue(1234.5);
    auto* editing = new TRxCalcEdit(&sheet);
    editing->setGeometry(185, 75, 170, 24);
    editing->SetValue(1234567.25);
    auto* disabled = new TRxCalcEdit(&sheet);
    disabled->setGeometry(5, 110, 170, 24);
    disabled->SetValue(-0.5);
    disabled->setEnabled(false);
    auto* left = new TRxCalcEdit(&sheet);
    left->setGeometry(185, 110, 170, 24);
    left->SetAlignment(Qt::AlignLeft);
    left->SetDisplayFormat("0.000 kA");
    left->SetValue(12.3456);

    Activate(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Focus is given after exposure, and the assertion checks that it put this edit into editing,
    // the state the picture shows beside the unfocused ones.
    editing->setFocus();
    ASSERT_TRUE(editing->Editing());
    Save(sheet, "combo_and_numeric_edits");
}

TEST_F(ControlsScreenshot, Calculators)
{
    QWidget sheet;
    sheet.resize(370, 170);
    sheet.setAutoFillBackground(true);
    auto* display = new QLabel(&sheet);
    display->setGeometry(5, 5, 240, 24);
    display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display->setAutoFillBackground(true);
    display->setBackgroundRole(QPalette::Base);
    auto* full = new TCalculatorPanel(cplFull, &sheet);
    full->move(5, 34);
    full->SetDisplayLabel(display);
    auto* compact = new TCalculatorPanel(cplPopup, &sheet);
    compact->move(255, 34);
    // The memory store comes after 12.5 is typed and before *3; the memory label is then expected
    // to be visible once the window is shown.
    QTest::keyClicks(full, "12.5");
    full->Engine().MemoryStore();
    QTest::keyClicks(full, "*3");
    QTest::keyClicks(compact, "1/3=");
    Activate(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_TRUE(full->MemoryLabel()->isVisible());
    Save(sheet, "calculators");
}

TEST_F(ControlsScreenshot, CalculatorEditWithOpenPopup)
{
    QWidget window;
    window.resize(220, 180);
    auto* edit = new TRxCalcEdit(&window);
    edit->setGeometry(10, 10, 150, 24);
    edit->SetValue(42);
    Activate(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    // Alt+Down on the focused edit opens the popup, which is checked before +8 is typed into the
    // calculator.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    QTest::keyClicks(edit->Calculator(), "+8");

    // The window and the popup where it stands on the screen, in one picture.
    QImage picture(window.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawPixmap(0, 0, window.grab());
    // The calculator's pos() is taken as a screen position and mapped into window coordinates; any
    // part of the popup past the window's size is clipped by the picture.
    p.drawPixmap(window.mapFromGlobal(edit->Calculator()->pos()), edit->Calculator()->grab());
    p.end();
    EXPECT_TRUE(picture.save(ScreenshotPath("controls_calc_edit_popup"), "PNG"));
    QTest::keyClick(edit->Calculator(), Qt::Key_Escape);
}
