// The scheme panel in its window, driven by the mouse and the keys: a line
// drawn point by point between two elements, Escape ending a line, a label
// dragged by itself; and pictures of an element with labels and a point,
// selected and not, and of the terminal mark, written for a person to look at.

#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "shapes/shape_test_util.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_panel_view.h"

#include "scheme_test_classes.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The view is shown and waited on until exposed, and pending events are processed, so its geometry
// is final before document points are mapped to pixels. Focus lets the key clicks reach it. The
// view takes the panel's address, so Panel is declared first.
class SchemePanelWidgetTest : public ::testing::Test {
protected:
    SchemePanelWidgetTest()
    {
        RegisterSchemeTestClasses();
        View.resize(480, 360);
        View.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&View));
        QApplication::processEvents();
        Panel.DesignMode = true;
        View.setFocus();
    }
    TOptionsReset Options;
    TVxFlexPanel Panel;
    TFlexPanelView View{&Panel};

    QWidget* Port() { return View.viewport(); }
    // At maps a document point to a viewport pixel through the panel's DocToClient.
    QPoint At(TPoint doc)
    {
        const TPoint p = Panel.DocToClient(doc);
        return {p.X, p.Y};
    }
    TTestElement* NewElement(const QString& name, int32_t left, int32_t top)
    {
        auto* e = TTestElement::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        e->SetName(name);
        e->SetLeft(left);
        e->SetTop(top);
        return e;
    }
    // GetLinkPoint is relative to the control's left and top, so these are added to give document
    // coordinates.
    static TPoint LinkPointOf(TFlexControl* c, int index)
    {
        const TPoint p = c->GetLinkPoint(index);
        return {c->GetLeft() + p.X, c->GetTop() + p.Y};
    }
    // Moves to the point in steps and releases the left button there.
    void MoveAndRelease(QPoint from, QPoint to)
    {
        // The move is made at one third and two thirds of the way before the target, so the panel
        // sees several moves before the release.
        QTest::mouseMove(Port(), (from * 2 + to) / 3);
        QTest::mouseMove(Port(), (from + to * 2) / 3);
        QTest::mouseMove(Port(), to);
        QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, to);
    }
    TTestLine* LastLine()
    {
        // The children are searched from the end, so the line most recently added is found.
        TFlexControl* scheme = Panel.ActiveScheme();
        for (int i = scheme->GetChildCount() - 1; i >= 0; --i)
            if (auto* line = dynamic_cast<TTestLine*>(scheme->GetChild(i)))
                return line;
        return nullptr;
    }
    // The rect is clamped to the image. Right and Bottom are exclusive.
    static int CountPixels(const QImage& image, const TRect& r, const std::function<bool(QRgb)>& test)
    {
        int n = 0;
        for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    // A pixel counts as blue only with blue above 160 and red and green both below 110. Red uses
    // the same test with the channels swapped.
    static bool Blue(QRgb p) { return qBlue(p) > 160 && qRed(p) < 110 && qGreen(p) < 110; }
    static bool Red(QRgb p) { return qRed(p) > 160 && qBlue(p) < 110 && qGreen(p) < 110; }
    static void SavePng(const QImage& image, const QString& name)
    {
        // The folder is created if missing. The pictures are written for a person to look at, and
        // the save result is not checked.
        const QString dir = QStringLiteral(VARNEX_TEST_OUTPUT "/scheme");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QImage Window() { return View.grab().toImage(); }
};

TEST_F(SchemePanelWidgetTest, ALineDrawnWithThreeBendsBetweenTwoElementsAndOneEndedByEscape)
{
    TTestElement* a = NewElement(QStringLiteral("QF-1"), 40000, 40000);
    TTestElement* b = NewElement(QStringLiteral("QF-2"), 240000, 200000);
    // The history is cleared after the elements are made, so the counts of 1 and 2 below count
    // only the lines.
    Panel.History()->Clear();
    Panel.SetCreatingControlClass(ControlClassOf<TTestLine>());

    const QPoint start = At(LinkPointOf(a, 1));
    const QPoint bends[] = {At({60000, 120000}), At({160000, 120000}), At({160000, 150000})};
    const QPoint end = At(LinkPointOf(b, 0));
    QTest::mouseMove(Port(), start);
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, start);
    // Pressing at a terminal with the line tool adds the line at once, so it can be found before
    // the drawing ends.
    TTestLine* line = LastLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Panel.DrawingConnector());
    QPoint from = start;
    for (const QPoint& bend : bends) {
        MoveAndRelease(from, bend);
        from = bend;
        EXPECT_TRUE(Panel.DrawingConnector());
    }
    // A release over a link point of the element the line begins at is ignored.
    MoveAndRelease(from, At(LinkPointOf(a, 0)));
    EXPECT_TRUE(Panel.DrawingConnector());
    MoveAndRelease(At(LinkPointOf(a, 0)), end);
    EXPECT_FALSE(Panel.DrawingConnector());
    EXPECT_EQ(line->LinkAProp->LinkedControl(), a);
    EXPECT_EQ(line->LinkBProp->LinkedControl(), b);
    const TPointArray points = DocPoints(line);
    // At least 5 points: the start, the three bends and the end.
    ASSERT_GE(points.size(), 5u);
    EXPECT_EQ(points.front(), LinkPointOf(a, 1));
    EXPECT_EQ(points.back(), LinkPointOf(b, 0));
    EXPECT_NE(std::find(points.begin(), points.end(), TPoint{160000, 120000}), points.end());
    // The whole line is one step, and the line tool stays chosen.
    EXPECT_EQ(Panel.History()->GetActionCount(), 1);
    EXPECT_EQ(Panel.CreatingControlClass(), ControlClassOf<TTestLine>());

    // Escape ends the line being drawn; the line tool stays for the next one.
    const QPoint second = At(LinkPointOf(b, 1));
    QTest::mouseMove(Port(), second);
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, second);
    TTestLine* open = LastLine();
    ASSERT_NE(open, line);
    // One bend is placed, then the mouse moves on without a release. Escape keeps the open line
    // ending at the mouse position, unlinked at its B end, as a second step.
    MoveAndRelease(second, At({260000, 260000}));
    QTest::mouseMove(Port(), At({300000, 260000}));
    QTest::keyClick(&View, Qt::Key_Escape);
    EXPECT_FALSE(Panel.DrawingConnector());
    EXPECT_FALSE(Panel.InGesture());
    EXPECT_NE(Panel.ToolMode(), ftmPointEditing);
    EXPECT_EQ(Panel.CreatingControlClass(), ControlClassOf<TTestLine>());
    EXPECT_EQ(open->LinkAProp->LinkedControl(), b);
    EXPECT_EQ(open->LinkBProp->LinkedControl(), nullptr);
    const TPointArray openPoints = DocPoints(open);
    EXPECT_EQ(openPoints.front(), LinkPointOf(b, 1));
    EXPECT_NE(std::find(openPoints.begin(), openPoints.end(), TPoint{260000, 260000}), openPoints.end());
    EXPECT_EQ(openPoints.back(), (TPoint{300000, 260000}));
    EXPECT_EQ(Panel.History()->GetActionCount(), 2);
    // Ending the second line leaves the first line's link to b as it was.
    EXPECT_EQ(line->LinkBProp->LinkedControl(), b);
}

TEST_F(SchemePanelWidgetTest, AMovableLabelIsDraggedByItselfAndOnlyItsOffsetChanges)
{
    TTestElement* a = NewElement(QStringLiteral("QF-1"), 40000, 40000);
    TVxLabelText* label = CreateLabelText(a, a->NameProp, 4000, nullptr, false, false, false, true);
    ASSERT_NE(label, nullptr);
    Panel.History()->Clear();
    const QByteArray before = SaveDocumentBytes(Panel, false);
    const int32_t dx = label->DxProp->GetValue();
    const int32_t dy = label->DyProp->GetValue();
    const TRect elementRect = a->GetDocRect();

    const TRect r = label->GetDocRect();
    const QPoint from = At({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    // The expectations below take one pixel as 1000 document units: 20 by 10 pixels become 20000
    // and 10000 of offset.
    const QPoint to = from + QPoint(20, 10);
    QTest::mouseMove(Port(), from);
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, from);
    // The press selects the label; after the release the selection is empty again and the label is
    // not selectable.
    EXPECT_TRUE(Panel.IsSelected(label));
    MoveAndRelease(from, to);

    EXPECT_EQ(label->DxProp->GetValue(), dx + 20000);
    EXPECT_EQ(label->DyProp->GetValue(), dy + 10000);
    EXPECT_EQ(a->GetDocRect(), elementRect);
    EXPECT_EQ(Panel.GetSelectedCount(), 0);
    EXPECT_FALSE(label->IsSelectable());
    EXPECT_EQ(label->GetText(), QStringLiteral("QF-1"));
    EXPECT_EQ(Panel.History()->GetActionCount(), 1);
    // The element then moved takes the label along at its new offset.
    a->SetLeft(60000);
    EXPECT_EQ(label->GetDocRect().Left, 60000 + dx + 20000);
    Panel.History()->Undo();
    Panel.History()->Undo();
    EXPECT_EQ(SaveDocumentBytes(Panel, false), before);
}

TEST_F(SchemePanelWidgetTest, PicturesOfAnElementWithLabelsAndAPointAndOfTheTerminalMark)
{
    TTestElement* a = NewElement(QStringLiteral("QF-1"), 60000, 100000);
    a->CurrentProp->SetValue(250);
    CreateLabelText(a, a->NameProp, 3000, nullptr, false, false, false, true);
    CreateLabelText(a, a->CurrentProp, 3000, nullptr, true, true, false, true, -1, 14000);
    auto* point = TVxPointKZ::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    point->SetName(QStringLiteral("K1"));
    point->SetLeft(110000);
    point->SetTop(50000);
    point->OwnerProp->SetOwnerControl(a);
    point->I3Prop->SetValue(5123.6);
    point->I2Prop->SetValue(4014.6);
    Panel.UnselectAll();
    QApplication::processEvents();
    // The area covers the element, its labels and the point, in client pixels.
    const TRect area = Panel.DocToClientRect({50000, 40000, 260000, 160000});

    const QImage plain = Window();
    SavePng(plain, QStringLiteral("element_labels_point"));
    // Nothing is selected, so no blue may appear. The point is painted red.
    EXPECT_EQ(CountPixels(plain, area, Blue), 0);
    EXPECT_GT(CountPixels(plain, Panel.DocToClientRect(point->GetDocRect()), Red), 20);

    Panel.Select(a);
    Panel.Select(point);
    QApplication::processEvents();
    const QImage selected = Window();
    SavePng(selected, QStringLiteral("element_labels_point_selected"));
    // Once selected, the element and the point turn blue, and no red is left on the point.
    EXPECT_GT(CountPixels(selected, Panel.DocToClientRect(a->GetDocRect()), Blue), 50);
    EXPECT_GT(CountPixels(selected, Panel.DocToClientRect(point->GetDocRect()), Blue), 20);
    EXPECT_EQ(CountPixels(selected, Panel.DocToClientRect(point->GetDocRect()), Red), 0);

    // The line tool over a terminal of the element marks it with a circle.
    Panel.UnselectAll();
    Panel.SetCreatingControlClass(ControlClassOf<TTestLine>());
    const TPoint terminal = LinkPointOf(a, 1);
    // The mouse stops 2 by 1 pixels off the terminal and the mark is still set on it.
    // MarkedTerminal gives (-1, -1) when no terminal is marked.
    QTest::mouseMove(Port(), At(terminal) + QPoint(2, 1));
    EXPECT_EQ(Panel.MarkedTerminal(), terminal);
    QApplication::processEvents();
    const QImage marked = Window();
    SavePng(marked, QStringLiteral("terminal_mark"));
    const QPoint t = At(terminal);
    // The red pixels are looked for in a square 3 pixels wider than the mark radius on each side
    // of the terminal.
    const int r = TVxFlexPanel::TerminalMarkRadius + 3;
    EXPECT_GT(CountPixels(marked, {t.x() - r, t.y() - r, t.x() + r, t.y() + r}, Red), 10);
    // Away from it the mark goes.
    QTest::mouseMove(Port(), At({250000, 250000}));
    EXPECT_EQ(Panel.MarkedTerminal(), (TPoint{-1, -1}));
    QApplication::processEvents();
    EXPECT_EQ(CountPixels(Window(), {t.x() - r, t.y() - r, t.x() + r, t.y() + r}, Red), 0);
}

} // namespace
