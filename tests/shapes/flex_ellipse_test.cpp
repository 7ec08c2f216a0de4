// The ellipse and its arcs: arc points, the "ArcAxes" text, fitting the
// rectangle to the arc, transforms of the angles, edit points, storage and
// undo of an arc edit.

#include "shape_test_util.h"

#include "shapes/flex_ellipse.h"
#include "vector/flex_history.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexEllipseTest : public ShapeTest {
protected:
    // Builds an ellipse on the given axes, then makes it an arc. Angles are in thousandths of a
    // degree, so 90000 is a quarter turn.
    TFlexEllipse* NewArc(TRect axes, int32_t begin, int32_t end, bool filled)
    {
        auto* e = New<TFlexEllipse>(axes);
        // A filled shape gets its brush before the angles are set, so it is built as a pie from
        // the start.
        if (filled)
            e->BrushProp->SetColor(clRed);
        e->SetEndAngle(end);
        e->SetBeginAngle(begin);
        return e;
    }
    // An arc point in document units.
    static TPoint DocArcPoint(TFlexEllipse* e, int index)
    {
        const TRect doc = e->GetDocRect();
        const TPoint p = e->GetPoint(index);
        // GetPoint is relative to the top left of the document rectangle. In the quarter arc
        // below, the right middle (100, 50) comes back as (50, 50) from a box whose top left is
        // (50, 0).
        return {doc.Left + p.X, doc.Top + p.Y};
    }
};

TEST_F(FlexEllipseTest, ArcPointsOnTheAxes)
{
    const TRect axes{0, 0, 200, 100};
    // Angle 0 is the right middle and angles run counter-clockwise, so 90000 lands on the top
    // edge, where Y is smallest.
    EXPECT_EQ(TFlexEllipse::ArcPoint(axes, 0), (TPoint{200, 50}));
    EXPECT_EQ(TFlexEllipse::ArcPoint(axes, 90000), (TPoint{100, 0}));
    EXPECT_EQ(TFlexEllipse::ArcPoint(axes, 180000), (TPoint{0, 50}));
    EXPECT_EQ(TFlexEllipse::ArcPoint(axes, 270000), (TPoint{100, 100}));
    // Each coordinate is the centre plus the radius times the cosine, or for Y minus the radius
    // times the sine, rounded to the nearest unit.
    EXPECT_EQ(TFlexEllipse::ArcPoint(axes, 45000), (TPoint{171, 15})); // 170.71, 14.64
    // The middle of an odd height is truncated at 0 and 180 degrees.
    EXPECT_EQ(TFlexEllipse::ArcPoint({0, 0, 10, 11}, 0), (TPoint{10, 5}));
}

TEST_F(FlexEllipseTest, PointAngleIsTheEllipsesOwnAngle)
{
    const TRect axes{0, 0, 200, 100};
    // PointAngle reverses ArcPoint to within 600, that is 0.6 degree, since the points it gets are
    // already rounded to whole units.
    for (int32_t a : {0, 30000, 45000, 90000, 135000, 200000, 270000, 315000})
        EXPECT_NEAR(TFlexEllipse::PointAngle(axes, TFlexEllipse::ArcPoint(axes, a)), a, 600) << a;
    // A point outside the ellipse still maps by its direction: (100, -40) lies straight above the
    // centre (100, 50).
    EXPECT_EQ(TFlexEllipse::PointAngle(axes, {100, -40}), 90000);
    EXPECT_EQ(TFlexEllipse::PointAngle(axes, {100, 140}), 270000);
    // A flat ellipse has no ratio of radii: the angle is a circle's, not a NaN.
    EXPECT_EQ(TFlexEllipse::PointAngle({0, 0, 200, 0}, {200, -100}), 45000);
    // A rectangle of zero size, with the point on its centre, gives angle 0.
    EXPECT_EQ(TFlexEllipse::PointAngle({0, 0, 0, 0}, {0, 0}), 0);
}

TEST_F(FlexEllipseTest, QuarterArcFromArcAxesText)
{
    auto* e = New<TFlexEllipse>({0, 0, 50000, 50000});
    e->BrushProp->SetColor(clRed);
    // The text holds the two corners of the axes and then the begin and end angles, separated by
    // semicolons.
    e->ArcAxesProp->SetValue(QStringLiteral("0;0;100;100;0;90000"));
    EXPECT_TRUE(e->ArcMode());
    EXPECT_EQ(e->GetBeginAngle(), 0);
    EXPECT_EQ(e->GetEndAngle(), 90000);
    EXPECT_EQ(e->GetDocAxes(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(DocArcPoint(e, 0), (TPoint{100, 50})); // the right middle
    EXPECT_EQ(DocArcPoint(e, 1), (TPoint{50, 0}));   // the top middle
    // The brush paints: a pie, whose box takes in the centre.
    EXPECT_EQ(e->GetDocRect(), (TRect{50, 0, 100, 50}));
    // Reading the text back gives the same six numbers: the axes, not the fitted box.
    EXPECT_EQ(e->ArcAxesProp->GetValue(), QStringLiteral("0;0;100;100;0;90000"));
}

TEST_F(FlexEllipseTest, MalformedArcAxesChangeNothing)
{
    auto* e = New<TFlexEllipse>({1000, 2000, 51000, 42000});
    // Five numbers, a non-number, empty text and exponent notation are each rejected, and the
    // rectangle, the mode and the end angle stay as they were.
    for (const char* text : {"0;0;100;100;0", "0;0;100;x;0;90000", "", "0;0;100;100;0;9e4"}) {
        e->ArcAxesProp->SetValue(QString::fromLatin1(text));
        EXPECT_EQ(e->GetDocRect(), (TRect{1000, 2000, 51000, 42000})) << text;
        EXPECT_FALSE(e->ArcMode()) << text;
        EXPECT_EQ(e->GetEndAngle(), 0) << text;
    }
    // More than six numbers: the first six count.
    e->ArcAxesProp->SetValue(QStringLiteral("0;0;100;100;0;180000;7"));
    EXPECT_EQ(e->GetEndAngle(), 180000);
}

// One arc of the 200 by 100 ellipse, whether it is filled, and the box its rectangle must shrink
// to.
struct TFitCase {
    const char* Name;
    int32_t Begin;
    int32_t End;
    bool Filled;
    TRect Box; // in the axes (0, 0, 200, 100)
};

class FlexEllipseFitTest : public FlexEllipseTest, public ::testing::WithParamInterface<TFitCase> {};

TEST_P(FlexEllipseFitTest, RectangleFitsTheArc)
{
    const TFitCase& c = GetParam();
    auto* e = New<TFlexEllipse>({0, 0, 200, 100});
    if (c.Filled)
        e->BrushProp->SetColor(clRed);
    e->ArcAxesProp->SetValue(QString::asprintf("0;0;200;100;%d;%d", c.Begin, c.End));
    EXPECT_EQ(e->GetDocRect(), c.Box);
    EXPECT_EQ(e->GetDocAxes(), (TRect{0, 0, 200, 100})) << "the axes stay where they are";
}

// Worked example for FirstQuadrantPie: the 10 degree end lies at x = 100 + 100·cos 10° = 198.48,
// rounded to 198, and the 80 degree end at y = 50 − 50·sin 80° = 0.76, rounded to 1. The fill
// pulls in the centre (100, 50). AcrossTheRight passes angle 0, so it reaches x 200.
// SameQuadrantBackwards runs almost all the way round, from 80 degrees to 10, so it touches all
// four sides.
INSTANTIATE_TEST_SUITE_P(Quadrants, FlexEllipseFitTest,
    ::testing::Values(TFitCase{"FirstQuadrantArc", 0, 90000, false, {100, 0, 200, 50}},
        TFitCase{"FirstQuadrantPie", 10000, 80000, true, {100, 1, 198, 50}},
        TFitCase{"TopHalf", 0, 180000, false, {0, 0, 200, 50}},
        TFitCase{"AcrossTheRight", 270000, 90000, false, {100, 0, 200, 100}},
        TFitCase{"ThreeQuarters", 90000, 0, false, {0, 0, 200, 100}},
        TFitCase{"SameQuadrantBackwards", 80000, 10000, false, {0, 0, 200, 100}},
        TFitCase{"LowerLeft", 180000, 270000, true, {0, 50, 100, 100}}),
    [](const auto& info) { return std::string(info.param.Name); });

// With begin at 0, SetEndAngle(0) makes the angles equal. Arc mode ends and the rectangle is the
// full axes again.
TEST_F(FlexEllipseTest, EqualAnglesGiveBackTheWholeEllipse)
{
    auto* e = NewArc({0, 0, 200000, 100000}, 0, 90000, false);
    EXPECT_TRUE(e->ArcMode());
    EXPECT_EQ(e->GetDocRect(), (TRect{100000, 0, 200000, 50000}));
    e->SetEndAngle(0);
    EXPECT_FALSE(e->ArcMode());
    EXPECT_EQ(e->GetDocRect(), (TRect{0, 0, 200000, 100000}));
}

// The begin angle is still 0 after the edit and stays unstored. The end angle and the axes text
// are stored once the shape is an arc.
TEST_F(FlexEllipseTest, AnglesAndAxesAreStoredOnlyForAnArc)
{
    auto* e = New<TFlexEllipse>({0, 0, 200000, 100000});
    EXPECT_FALSE(e->Props().IsStored(e->BeginAngleProp));
    EXPECT_FALSE(e->Props().IsStored(e->EndAngleProp));
    EXPECT_FALSE(e->Props().IsStored(e->ArcAxesProp));
    e->SetEndAngle(45000);
    EXPECT_FALSE(e->Props().IsStored(e->BeginAngleProp));
    EXPECT_TRUE(e->Props().IsStored(e->EndAngleProp));
    EXPECT_TRUE(e->Props().IsStored(e->ArcAxesProp));
}

// A transform of an arc and the angles it must end with. Rotate is in whole degrees, while the
// angles are in thousandths.
struct TAngleTurn {
    const char* Name;
    int32_t Begin, End;
    int32_t Rotate;
    bool Mirror;
    int32_t NewBegin, NewEnd;
};

class FlexEllipseTurnTest : public FlexEllipseTest, public ::testing::WithParamInterface<TAngleTurn> {};

TEST_P(FlexEllipseTurnTest, ArcEndsGoWhereTheTransformTakesThem)
{
    const TAngleTurn& c = GetParam();
    auto* e = NewArc({10000, 20000, 210000, 120000}, c.Begin, c.End, false);
    const TTransformInfo info{{50000, 50000}, c.Rotate, c.Mirror};
    // The expected ends are the old ends moved by the same transform. They are taken before
    // Transform changes the shape.
    const TPoint first = RotatePoint(DocArcPoint(e, 0), info);
    const TPoint second = RotatePoint(DocArcPoint(e, 1), info);
    const TRect axes = RotateRect(e->GetDocAxes(), info);
    e->Transform(info);
    EXPECT_EQ(e->GetBeginAngle(), c.NewBegin);
    EXPECT_EQ(e->GetEndAngle(), c.NewEnd);
    EXPECT_EQ(e->GetDocAxes(), axes);
    // A mirror swaps the ends: the arc still runs counter-clockwise.
    const TPoint newFirst = DocArcPoint(e, 0);
    const TPoint newSecond = DocArcPoint(e, 1);
    const TPoint& expectFirst = c.Mirror ? second : first;
    const TPoint& expectSecond = c.Mirror ? first : second;
    // A tolerance of 2 units allows for rounding both before and after the transform.
    EXPECT_NEAR(newFirst.X, expectFirst.X, 2);
    EXPECT_NEAR(newFirst.Y, expectFirst.Y, 2);
    EXPECT_NEAR(newSecond.X, expectSecond.X, 2);
    EXPECT_NEAR(newSecond.Y, expectSecond.Y, 2);
}

// Worked example: a 90 degree turn adds 90000 to each angle. A 270 degree turn takes 100000 to
// 370000, which wraps to 10000. A mirror maps angle a to 180000 − a and swaps the ends, so
// 10000..100000 becomes 80000..170000. In MirrorAndTurn, 200000..300000 mirrors to 240000..340000,
// and the turn then gives 330000..430000, with the end wrapped to 70000.
INSTANTIATE_TEST_SUITE_P(Turns, FlexEllipseTurnTest,
    ::testing::Values(TAngleTurn{"Quarter", 10000, 100000, 90, false, 100000, 190000},
        TAngleTurn{"ThreeQuarters", 10000, 100000, 270, false, 280000, 10000},
        TAngleTurn{"Mirror", 10000, 100000, 0, true, 80000, 170000},
        TAngleTurn{"MirrorAndTurn", 200000, 300000, 90, true, 330000, 70000}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlexEllipseTest, MovingAnEditPointMakesAnArc)
{
    auto* e = New<TFlexEllipse>({0, 0, 200000, 100000});
    ASSERT_EQ(e->GetPointCount(), 2);
    // Point 0 sits at angle 0, the right middle of the axes.
    EXPECT_EQ(e->GetPoint(0), (TPoint{200000, 50000}));
    int editPoints = 0;
    // The handler counts only fnEditPoints notices for this ellipse. It is cleared afterwards so
    // that later changes leave the local counter alone.
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) { editPoints += c == e && n == fnEditPoints; };
    // Point 1 is the end of the arc. Dragging it to a spot above the centre sets the end angle to
    // 90000 and keeps the axes, even though the spot lies outside the ellipse.
    e->SetPoint(1, {100000, -30000}); // straight above the centre
    Panel.OnNotify = nullptr;
    EXPECT_EQ(editPoints, 1);
    EXPECT_EQ(e->GetBeginAngle(), 0);
    EXPECT_EQ(e->GetEndAngle(), 90000);
    EXPECT_TRUE(e->ArcMode());
    EXPECT_EQ(e->GetDocAxes(), (TRect{0, 0, 200000, 100000}));
    // Only moving is offered for the arc's ends.
    EXPECT_EQ(e->GetEditPointsCaps({true, false}), 1u);
}

TEST_F(FlexEllipseTest, ResizingAnArcScalesItsAxes)
{
    auto* e = NewArc({0, 0, 200000, 100000}, 0, 90000, false);
    ASSERT_EQ(e->GetDocRect(), (TRect{100000, 0, 200000, 50000}));
    // Worked example: the box doubles from 100000 by 50000 to 200000 by 100000 with its top left
    // fixed, so each edge of the axes scales about that corner. Left becomes 100000 + (0 −
    // 100000)·2 = −100000 and right becomes 100000 + (200000 − 100000)·2 = 300000.
    e->SetDocRect({100000, 0, 300000, 100000}); // twice as large
    EXPECT_EQ(e->GetDocAxes(), (TRect{-100000, 0, 300000, 200000}));
    // Same size, moved by (50000, 10000): the axes shift by the same amount.
    e->SetDocRect({150000, 10000, 350000, 110000}); // moved only
    EXPECT_EQ(e->GetDocAxes(), (TRect{-50000, 10000, 350000, 210000}));
}

TEST_F(FlexEllipseTest, ResizingAcrossTheOppositeSideMirrorsTheArc)
{
    auto* e = NewArc({0, 0, 200000, 100000}, 0, 90000, false); // the upper right quarter
    const TRect box = e->GetDocRect();
    ASSERT_EQ(box, (TRect{100000, 0, 200000, 50000}));
    // The resize runs between BeginResize and EndResize, with the links mirrored along X only. The
    // arc is reflected across a vertical line, so each angle a becomes 180000 − a, and 0..90000
    // turns into 90000..180000.
    e->BeginResize(box.TopLeft());
    e->MirrorResizeLinks(true, false);
    e->SetDocRect({100000, 0, 150000, 50000}); // dragged on to half the width
    e->EndResize();
    // Now the upper left quarter of an ellipse half as wide.
    EXPECT_EQ(e->GetBeginAngle(), 90000);
    EXPECT_EQ(e->GetEndAngle(), 180000);
    // The axes keep their height but take half their width, to match the narrower box.
    EXPECT_EQ(e->GetDocAxes(), (TRect{100000, 0, 200000, 100000}));
    EXPECT_EQ(e->GetDocRect(), (TRect{100000, 0, 150000, 50000}));
}

TEST_F(FlexEllipseTest, FillingAnArcMakesAPieThatTakesInTheCentre)
{
    auto* e = NewArc({0, 0, 200000, 100000}, 10000, 80000, false);
    const TRect arcBox = e->GetDocRect();
    // The 80 degree end lies at x = 100000 + 100000·cos 80° = 117364.8, rounded to 117365.
    EXPECT_EQ(arcBox.Left, 117365);
    // Clearing the history means the single Undo below reverts only the brush change.
    Panel.History()->Clear();
    e->BrushProp->SetColor(clRed);
    EXPECT_TRUE(e->IsPie());
    // The pie reaches the centre: the left edge moves to x 100000 and the bottom to y 50000, while
    // the arc's own top and right stay.
    EXPECT_EQ(e->GetDocRect(), (TRect{100000, arcBox.Top, arcBox.Right, 50000}));
    EXPECT_EQ(e->GetDocAxes(), (TRect{0, 0, 200000, 100000}));
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_FALSE(e->IsPie());
    EXPECT_EQ(e->GetDocRect(), arcBox);
}

TEST_F(FlexEllipseTest, UndoAndRedoOfAnArcEdit)
{
    auto* e = New<TFlexEllipse>({0, 0, 200000, 100000});
    THistory* history = Panel.History();
    ASSERT_TRUE(history);
    // Clearing the history here means the Undo below reaches only SetEndAngle.
    history->Clear();
    e->SetEndAngle(90000);
    ASSERT_TRUE(e->ArcMode());
    const TRect arcRect = e->GetDocRect();
    ASSERT_TRUE(history->Undo());
    EXPECT_FALSE(e->ArcMode());
    EXPECT_EQ(e->GetEndAngle(), 0);
    EXPECT_EQ(e->GetDocRect(), (TRect{0, 0, 200000, 100000}));
    ASSERT_TRUE(history->Redo());
    EXPECT_TRUE(e->ArcMode());
    EXPECT_EQ(e->GetEndAngle(), 90000);
    EXPECT_EQ(e->GetDocRect(), arcRect);
}

// Arcs of random axes and angles given a new rectangle: the scaled axes are
// rounded, yet undo gives back the document before and redo the one after.
TEST_F(FlexEllipseTest, ResizedArcsUndoAndRedoExactly)
{
    // A fixed seed makes each run build the same sixty shapes. pick(n) gives a value from 0 to n −
    // 1.
    std::mt19937 rng(5);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    THistory* history = Panel.History();
    ASSERT_TRUE(history);
    for (int i = 0; i < 60; ++i) {
        const int32_t x0 = pick(200000), y0 = pick(200000);
        const int32_t a = pick(1000000);
        // Sizes are at least one unit, and the end lies 1 to 300000 past the begin, so the angles
        // never match. The begin itself may run past a full turn. About half the arcs are filled.
        auto* e = NewArc({x0, y0, x0 + 1 + pick(40000), y0 + 1 + pick(40000)}, a, a + 1 + pick(300000), pick(2) == 0);
        const QByteArray before = SaveDocumentBytes(Panel, false);
        const int32_t x = pick(200000), y = pick(200000);
        e->SetDocRect({x, y, x + 1 + pick(40000), y + 1 + pick(40000)});
        const QByteArray after = SaveDocumentBytes(Panel, false);
        ASSERT_TRUE(history->Undo());
        ASSERT_EQ(SaveDocumentBytes(Panel, false), before) << i;
        ASSERT_TRUE(history->Redo());
        ASSERT_EQ(SaveDocumentBytes(Panel, false), after) << i;
        // Freeing the shape and clearing the history means the next round's Undo and Redo reach
        // only its own resize.
        e->Free();
        history->Clear();
    }
}

// Turns of arcs with odd axes (their ends fall on half units) and of a whole
// ellipse with a stored angle: undo gives back exactly the document before the
// turn, redo the one after it, and the turned document saves and loads as it is.
struct TTurnUndoCase {
    // Axes, Begin and End build the arc. Rotate, in whole degrees, and Mirror describe the turn
    // applied to it.
    const char* Name;
    TRect Axes;
    int32_t Begin;
    int32_t End;
    int32_t Rotate;
    bool Mirror;
};

class FlexEllipseTurnUndoTest : public FlexEllipseTest, public ::testing::WithParamInterface<TTurnUndoCase> {};

TEST_P(FlexEllipseTurnUndoTest, UndoAndRedoGiveBackTheSavedDocument)
{
    const TTurnUndoCase& c = GetParam();
    auto* e = NewArc(c.Axes, c.Begin, c.End, false);
    THistory* history = Panel.History();
    ASSERT_TRUE(history);
    // Three turns in a row, each about a centre moved by (7, −3) from the last, so each turn
    // starts from the previous turn's rounded result.
    for (int turn = 0; turn < 3; ++turn) {
        const QByteArray before = SaveDocumentBytes(Panel, false);
        // Only this shape is selected, so TransformSelected turns it alone, and a single Undo
        // reverts the whole turn.
        Panel.UnselectAll();
        Panel.Select(e);
        TTransformInfo info;
        info.Center = {100001 + 7 * turn, 50003 - 3 * turn};
        info.Rotate = c.Rotate;
        info.Mirror = c.Mirror;
        Panel.TransformSelected(info);
        Panel.UnselectAll();
        const QByteArray after = SaveDocumentBytes(Panel, false);
        // The turn must change the saved bytes, or the undo checks below would prove nothing.
        ASSERT_NE(after, before);
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), before) << "undo of turn " << turn;
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), after) << "redo of turn " << turn;
        // A second panel with its own host loads the saved bytes, and saving that panel again must
        // give back the same bytes.
        TRecordingHost host;
        TFlexPanel other(&host);
        LoadDocumentBytes(other, after);
        EXPECT_EQ(SaveDocumentBytes(other, false), after) << "loaded after turn " << turn;
    }
}

// ArcHalfMirrored and ArcThreeQuarters begin past their end, so their arcs pass angle 0.
// WholeEllipseWithAngle has equal angles and stays whole.
INSTANTIATE_TEST_SUITE_P(Cases, FlexEllipseTurnUndoTest,
    ::testing::Values(TTurnUndoCase{"ArcQuarter", {311371, 176183, 318164, 187104}, 68142, 269301, 90, false},
        TTurnUndoCase{"ArcHalfMirrored", {133204, 11540, 144125, 18333}, 180699, 21858, 180, true},
        TTurnUndoCase{"ArcThreeQuarters", {1001, 2003, 40007, 9011}, 353165, 52431, 270, false},
        TTurnUndoCase{"ArcMirroredOnly", {1001, 2003, 40007, 9011}, 45000, 200001, 0, true},
        TTurnUndoCase{"WholeEllipseWithAngle", {1001, 2003, 40007, 9011}, 30000, 30000, 90, false},
        TTurnUndoCase{"ArcOddAxesMirroredThreeQuarters", {128003, 209237, 157084, 245624}, 202207, 270000, 270, true}),
    [](const ::testing::TestParamInfo<TTurnUndoCase>& info) { return std::string(info.param.Name); });

TEST_F(FlexEllipseTest, ArcIsRegisteredUnderItsSecondName)
{
    // A lookup of "TFlexArc" by name finds its own class, and the arc that is created is also a
    // TFlexEllipse.
    EXPECT_EQ(FindControlClass(QStringLiteral("TFlexArc")), ControlClassOf<TFlexArc>());
    EXPECT_EQ(FindControlClass(QStringLiteral("TFlexEllipse")), ControlClassOf<TFlexEllipse>());
    auto* arc = New<TFlexArc>({0, 0, 100, 100});
    EXPECT_TRUE(dynamic_cast<TFlexEllipse*>(arc));
}

} // namespace
