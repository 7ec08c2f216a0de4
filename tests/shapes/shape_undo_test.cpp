// Undo and redo of an edit of each shape: its own property and a resize.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_history.h"

#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

// Each case makes a shape, edits it once, and reads back as text what that edit changes.
struct TUndoCase {
    const char* Name;
    std::function<TFlexControl*(TFlexPanel&)> Make;
    std::function<void(TFlexControl*)> Edit;
    // What the edit changes, as text.
    std::function<QString(TFlexControl*)> State;
};

template <class T>
T* Place(TFlexPanel& panel)
{
    auto* c = T::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    // Every case starts on the same rectangle, 60000 wide and 40000 high.
    c->SetDocRect({20000, 20000, 80000, 60000});
    return c;
}

// Formats the rectangle as Left,Top,Right,Bottom, so a resize shows up as a change of the text.
QString RectText(TFlexControl* c)
{
    const TRect r = c->GetDocRect();
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Nine cases; the two with out-of-range values still need a state that differs from the start, or
// the test stops at its first check.
const TUndoCase Cases[] = {
    {"BoxRoundness", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexBox>(p); },
        [](TFlexControl* c) { static_cast<TFlexBox*>(c)->SetRoundness(12000); },
        [](TFlexControl* c) { return QString::number(static_cast<TFlexBox*>(c)->GetRoundness()); }},
    {"BoxResize", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexBox>(p); },
        [](TFlexControl* c) { c->SetWidth(90000); }, RectText},
    {"TriangleDirection", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexTriangle>(p); },
        [](TFlexControl* c) { static_cast<TFlexTriangle*>(c)->SetDirection(2); },
        [](TFlexControl* c) { return QString::number(static_cast<TFlexTriangle*>(c)->GetDirection()); }},
    {"TriangleDirectionOutOfRange", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexTriangle>(p); },
        [](TFlexControl* c) { static_cast<TFlexTriangle*>(c)->SetDirection(7); },
        [](TFlexControl* c) { return QString::number(static_cast<TFlexTriangle*>(c)->GetDirection()); }},
    {"PolygonSidesBelowThree", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexRegularPolygon>(p); },
        [](TFlexControl* c) { static_cast<TFlexRegularPolygon*>(c)->SetSides(1); },
        [](TFlexControl* c) { return QString::number(static_cast<TFlexRegularPolygon*>(c)->GetSides()); }},
    {"PolygonSides", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexRegularPolygon>(p); },
        [](TFlexControl* c) { static_cast<TFlexRegularPolygon*>(c)->SetSides(7); },
        [](TFlexControl* c) {
            auto* g = static_cast<TFlexRegularPolygon*>(c);
            // The link point count is part of the state, so undo must give back the link points of
            // the old side count as well.
            return QStringLiteral("%1 %2").arg(g->GetSides()).arg(g->GetLinkPointCount());
        }},
    {"PictureFrame", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexPicture>(p); },
        [](TFlexControl* c) { static_cast<TFlexPicture*>(c)->SetFrameIndex(3); },
        [](TFlexControl* c) { return QString::number(static_cast<TFlexPicture*>(c)->GetFrameIndex()); }},
    {"EllipseEditPoint", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexEllipse>(p); },
        [](TFlexControl* c) {
            // Point 0 is moved to the rectangle's corner; the state reads both the arc axes and
            // the rectangle, so undo must restore both.
            c->SetPoint(0, {0, 0});
        },
        [](TFlexControl* c) { return static_cast<TFlexEllipse*>(c)->GetArcAxes() + QLatin1Char(' ') + RectText(c); }},
    {"ArcResize",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* e = Place<TFlexEllipse>(p);
            e->SetEndAngle(180000);
            return e;
        },
        [](TFlexControl* c) {
            // As the panel sizes objects: one step for all it records.
            TFlexPanelHistory* history = c->Owner()->History();
            // Each change recorded between Begin and End becomes one action, so the single Undo of
            // the test takes back the whole resize.
            history->BeginPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
            c->SetDocRect({20000, 20000, 140000, 60000});
            history->EndPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
        },
        [](TFlexControl* c) { return static_cast<TFlexEllipse*>(c)->GetArcAxes() + QLatin1Char(' ') + RectText(c); }},
};

// Pointers into the static Cases table, one for each test instance.
std::vector<const TUndoCase*> AllCases()
{
    std::vector<const TUndoCase*> cases;
    for (const TUndoCase& c : Cases)
        cases.push_back(&c);
    return cases;
}

class ShapeUndoTest : public ShapeTest, public ::testing::WithParamInterface<const TUndoCase*> {};

TEST_P(ShapeUndoTest, UndoRestoresAndRedoRepeats)
{
    const TUndoCase& c = *GetParam();
    TFlexControl* shape = c.Make(Panel);
    THistory* history = Panel.History();
    // Cleared after the shape is made, so the one Undo below can only take back the edit, not the
    // creation.
    history->Clear();
    const QString before = c.State(shape);
    c.Edit(shape);
    const QString after = c.State(shape);
    // An edit that changes nothing would make undo and redo trivially pass, so this check stops
    // such a case.
    ASSERT_NE(after, before);
    // Exactly one Undo and one Redo are used: the edit must be recorded as a single step.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(c.State(shape), before);
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(c.State(shape), after);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeUndoTest, ::testing::ValuesIn(AllCases()),
    [](const auto& info) { return std::string(info.param->Name); });

// A group of one-unit objects at the origin, turned far away and back by undo.
TEST_F(ShapeTest, AGroupOfOneUnitObjectsAtTheOriginComesBackWhenATurnIsUndone)
{
    // Both runs share one fixture panel; the group deleted at the end keeps the second run from
    // finding the first one's objects.
    for (const bool ellipse : {false, true}) {
        SCOPED_TRACE(ellipse ? "ellipse and box" : "two boxes");
        TFlexControl* a =
            ellipse ? static_cast<TFlexControl*>(New<TFlexEllipse>({0, 0, 1, 1})) : New<TFlexBox>({0, 0, 1, 1});
        // Both objects are one unit wide at the origin, so any rounding left after the undo would
        // show as a changed rectangle.
        TFlexControl* b = New<TFlexBox>({0, 0, 1, 1});
        Panel.UnselectAll();
        Panel.Select(a);
        Panel.Select(b);
        TFlexControl* g = Panel.Group();
        // Group returns null when the selection was not grouped; the rest of the run would then
        // have no object to turn.
        ASSERT_NE(g, nullptr);
        Panel.UnselectAll();
        Panel.Select(g);
        // Saved with the group selected, so the compare after the undo also covers the selection
        // as saved.
        const QByteArray before = SaveDocumentBytes(Panel, false);
        TTransformInfo info;
        // A center far from the objects, with a turn and a mirror, carries the group a long way
        // from the origin.
        info.Center = {71344, 161147};
        info.Rotate = 270;
        info.Mirror = true;
        Panel.TransformSelected(info);
        // Makes sure the transform moved the group, otherwise the undo checks below would prove
        // nothing.
        ASSERT_NE(g->GetDocRect(), (TRect{0, 0, 1, 1}));
        const QByteArray after = SaveDocumentBytes(Panel, false);
        ASSERT_TRUE(Panel.History()->Undo());
        // Both the group and each child must get back the exact one-unit rectangle.
        EXPECT_EQ(g->GetDocRect(), (TRect{0, 0, 1, 1}));
        EXPECT_EQ(a->GetDocRect(), (TRect{0, 0, 1, 1}));
        EXPECT_EQ(b->GetDocRect(), (TRect{0, 0, 1, 1}));
        EXPECT_EQ(SaveDocumentBytes(Panel, false), before);
        ASSERT_TRUE(Panel.History()->Redo());
        // Redo must repeat the transform byte for byte, as saved just after it.
        EXPECT_EQ(SaveDocumentBytes(Panel, false), after);
        Panel.UnselectAll();
        Panel.Select(g);
        // Removes the group, so the next run starts on a panel holding none of these objects.
        Panel.DeleteSelected();
    }
}

} // namespace
