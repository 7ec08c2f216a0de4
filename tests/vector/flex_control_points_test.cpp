/*
 * Tests the point editing of path objects. MoveEditPoint is checked with its symmetric and smooth
 * partner rules, MoveSegmentPoint with dragging a curve at parameter t, and GetEditPointGuide with
 * previewing a point about to be added. TEditablePath wires the library's nearest-segment search
 * and EditPath into a TTestPath, so the control's generic editing code has something to call, and
 * it counts EditPoints calls. The fixture registers that class and builds paths whose points are
 * offsets from the object's top-left, by default (1000,2000), so guide points come back shifted by
 * that origin in document units.
 */
#include "flex_test_util.h"
#include "vector/path_edit.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A test path that also finds its nearest segment and applies edit codes.
class TEditablePath : public TTestPath {
    VARNEX_FLEX_CONTROL(TEditablePath, TTestPath)
public:
    int Edits = 0;
    // Passes int32_t locals to the library search, whose index outputs are int32_t references,
    // then copies them out to the override's int parameters.
    bool FindNearestPathSegment(const TPoint& point, int& first, int& second) override
    {
        int32_t i1 = -1;
        int32_t i2 = -1;
        const bool found = varnex::FindNearestPathSegment(Points, Types, point, true, nullptr, nullptr, i1, i2);
        first = i1;
        second = i2;
        return found;
    }
    // Counts each call and hands the edit to EditPath; func must be a TPathEditCode value, and
    // params, when given, must point at a TPointsOffset.
    bool EditPoints(int func, const std::vector<bool>& selected, const void* params) override
    {
        ++Edits;
        return EditPath(Points, Types, selected, static_cast<TPathEditCode>(func),
                        static_cast<const TPointsOffset*>(params));
    }

protected:
    using TTestPath::TTestPath;
};

class FlexControlPointsTest : public FlexPanelTest {
protected:
    // Registers TEditablePath with the panel so that objects of that class can be made in these
    // tests.
    FlexControlPointsTest() { RegisterControlClass(ControlClassOf<TEditablePath>()); }
    // Creates the path at the given document rect; its point coordinates are relative to the
    // rect's top-left corner.
    TEditablePath* NewPath(TPointArray points, TPointTypeArray types, TRect rect = {1000, 2000, 101000, 102000})
    {
        auto* path = NewObject<TEditablePath>(nullptr, rect);
        path->SetPointsEx(points, types);
        return path;
    }
};

// One row of the partner table: the point at Index moves by Delta under the Symmetric and Smooth
// flags, and the point at Partner must end at Expected.
struct TMoveCase {
    const char* Name;
    bool Closed;
    int Index;
    TPoint Delta;
    bool Symmetric;
    bool Smooth;
    int Partner;
    TPoint Expected; // the partner after the move
};

void PrintTo(const TMoveCase& c, std::ostream* os) { *os << c.Name; }

class MoveEditPointTest : public FlexControlPointsTest, public ::testing::WithParamInterface<TMoveCase> {};

TEST_P(MoveEditPointTest, KeepsThePartnerControlPoint)
{
    const TMoveCase& c = GetParam();
    // Two Bezier segments meeting at node 3 (0,0); closed: a third closes the figure at node 0.
    TPointArray points{{-30, 0}, {-30, 10}, {-10, 10}, {0, 0}, {-10, 0}, {20, 20}, {30, 0}};
    TPointTypeArray types{ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode};
    // Closing the figure turns node 6 into the close node and appends controls 7 and 8 for the
    // curve from node 6 back to node 0.
    if (c.Closed) {
        types.back() = ptEndNodeClose;
        points.push_back({30, -30});
        points.push_back({-50, 0});
        types.push_back(ptControl);
        types.push_back(ptControl);
    }
    auto* path = NewPath(points, types);
    // Whatever the flags, the moved point must land at its start plus Delta.
    const TPoint moved{points[static_cast<size_t>(c.Index)].X + c.Delta.X,
                       points[static_cast<size_t>(c.Index)].Y + c.Delta.Y};
    // An empty selection moves only the point at Index.
    EXPECT_TRUE(path->MoveEditPoint(c.Index, c.Delta, c.Symmetric, c.Smooth, {}));
    EXPECT_EQ(path->GetPoint(c.Index), moved);
    EXPECT_EQ(path->GetPoint(c.Partner), c.Expected);
}

// Worked values, with node 3 at (0,0): symmetric (-10,0)+(3,7)=(-7,7) mirrors to (7,-7). (3,4) has
// length 5, so the partner of length 14.14 goes to (-8.49,-11.31), rounded to (-8,-11). A control
// dropped onto the node at (0,0) gives no direction, so the partner stays. Control 2 moved to
// (-10,-10) mirrors control 4 to (10,10). In the closed figure, control 1 at (-30,20) mirrors
// about node 0 (-30,0) to (-30,-20), and point 8 at (-50,10) mirrors to (-10,-10).
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveEditPointTest,
    ::testing::Values(
        // Control 4 follows node 3; its partner is control 2 before the node.
        TMoveCase{"SymmetricMirrorsExactly", false, 4, {3, 7}, true, false, 2, {7, -7}},
        // Partner (-10,10) has length 14.14; moved point (0,5) mirrors to (0,-5): partner (0,-14).
        TMoveCase{"SmoothKeepsThePartnerLength", false, 4, {10, 5}, false, true, 2, {0, -14}},
        // Moved to (3,4): the partner goes to -(3,4) x 14.14 / 5, rounded.
        TMoveCase{"SmoothRoundsTheScaledDirection", false, 4, {13, 4}, false, true, 2, {-8, -11}},
        TMoveCase{"DroppedOntoItsNodeTheSmoothPartnerStays", false, 4, {10, 0}, false, true, 2, {-10, 10}},
        TMoveCase{"NeitherFlagLeavesThePartner", false, 2, {5, 5}, false, false, 4, {-10, 0}},
        // Control 2 precedes node 3; its partner is control 4 after the node.
        TMoveCase{"SecondControlPointMirrorsTheNextOne", false, 2, {0, -20}, true, false, 4, {10, 10}},
        // Open figure: the first control point of the figure has no partner.
        TMoveCase{"OpenFigureStartHasNoPartner", false, 1, {5, 5}, true, false, 5, {20, 20}},
        // Closed: control 1 after node 0 pairs with the last point (8) of the closing curve.
        TMoveCase{"ClosedFigureWrapsToTheLastPoint", true, 1, {0, 10}, true, false, 8, {-30, -20}},
        TMoveCase{"ClosedFigureWrapsFromTheLastPoint", true, 8, {0, 10}, true, false, 1, {-10, -10}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlexControlPointsTest, SmoothPartnerOfTheNotesExample)
{
    // node (0,0), partner (-10,0), the moved point goes to (0,5): the partner to (0,-10).
    auto* path = NewPath({{0, 0}, {5, 0}, {-10, 0}, {0, 0}, {10, 0}, {20, 0}, {30, 0}},
                         {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode});
    // Control 4 moves from (10,0) by (-10,5) to (0,5); partner (-10,0) keeps its length of 10 and
    // points away from the moved control, ending at (0,-10).
    EXPECT_TRUE(path->MoveEditPoint(4, {-10, 5}, false, true, {}));
    EXPECT_EQ(path->GetPoint(4), (TPoint{0, 5}));
    EXPECT_EQ(path->GetPoint(2), (TPoint{0, -10}));
}

TEST_F(FlexControlPointsTest, MoveEditPointMovesSelectedPointsOrTheOneNode)
{
    auto* path = NewPath({{0, 0}, {10, 0}, {20, 0}}, {ptNode, ptNode, ptEndNode});
    // Points 1 and 2 are selected, so they move by (1,2) through one EditPoints call while the
    // indexed point 0 stays put.
    EXPECT_TRUE(path->MoveEditPoint(0, {1, 2}, false, false, {false, true, true}));
    EXPECT_EQ(path->Edits, 1);
    EXPECT_EQ(path->Points, (TPointArray{{0, 0}, {11, 2}, {21, 2}}));
    // With nothing selected, the node at the index is the one that moves by the delta.
    EXPECT_TRUE(path->MoveEditPoint(0, {-5, 0}, true, true, {false, false, false}));
    EXPECT_EQ(path->Points[0], (TPoint{-5, 0}));
    // Index 3 is past the three points and -1 comes before them; both are refused.
    EXPECT_FALSE(path->MoveEditPoint(3, {1, 1}, false, false, {}));
    EXPECT_FALSE(path->MoveEditPoint(-1, {1, 1}, false, false, {}));
}

TEST_F(FlexControlPointsTest, MoveSegmentPointMovesTheCurveAtTByDelta)
{
    auto* path = NewPath({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, 0}},
                         {ptNode, ptControl, ptControl, ptNode, ptEndNode});
    // At t = 0.5 the cubic weighs each control by 0.375, so moving both by d moves the curve point
    // by 0.75 d. A delta of (30,0) therefore needs d = (40,0), taking the controls to (40,100) and
    // (140,100) while the end nodes stay.
    EXPECT_TRUE(path->MoveSegmentPoint(0, 3, 0.5, {30, 0}));
    EXPECT_EQ(path->Points[1], (TPoint{40, 100}));
    EXPECT_EQ(path->Points[2], (TPoint{140, 100}));
    EXPECT_EQ(path->Points[0], (TPoint{0, 0}));
    EXPECT_EQ(path->Points[3], (TPoint{100, 0}));
    // The segment's ends, and t within 0.000001 of them, are refused.
    for (double t : {0.0, 1.0, 0.000001, 0.999999})
        EXPECT_FALSE(path->MoveSegmentPoint(0, 3, t, {30, 0})) << t;
    // A zero delta, a segment from a node to itself and an end index past the last point are
    // refused too.
    EXPECT_FALSE(path->MoveSegmentPoint(0, 3, 0.5, {0, 0}));
    EXPECT_FALSE(path->MoveSegmentPoint(3, 3, 0.5, {1, 0}));
    EXPECT_FALSE(path->MoveSegmentPoint(3, 5, 0.5, {1, 0}));
    // A line segment: both ends move by delta.
    EXPECT_TRUE(path->MoveSegmentPoint(3, 4, 0.5, {0, 7}));
    EXPECT_EQ(path->Points[3], (TPoint{100, 7}));
    EXPECT_EQ(path->Points[4], (TPoint{200, 7}));
}

TEST_F(FlexControlPointsTest, GuideOnALineSegmentSelectsTheInsertedPoint)
{
    // Object at (1000,2000): the guide is in document units.
    auto* path = NewPath({{0, 0}, {10000, 0}, {10000, 10000}}, {ptNode, ptNode, ptEndNode});
    TFlexEditPointGuide guide;
    // Cursor (5000,3000) is (4000,1000) in object coordinates, 1000 units off the first segment
    // from (0,0) to (10000,0).
    path->GetEditPointGuide({1000 + 4000, 2000 + 1000}, guide);
    // The guide holds only the segment being split: its start, the new node and its end, all in
    // document units.
    ASSERT_EQ(guide.Count, 3);
    EXPECT_EQ(guide.Points.front(), (TPoint{1000, 2000}));
    EXPECT_EQ(guide.Points.back(), (TPoint{11000, 2000}));
    EXPECT_EQ(guide.Types, (TPointTypeArray{ptNode, ptNode, ptEndNode}));
    // Only the inserted point is selected.
    EXPECT_EQ(guide.Selected, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(guide.Point, guide.Points[1]);
    EXPECT_EQ(guide.Point.Y, 2000); // within 4 pixels: on the segment
}

TEST_F(FlexControlPointsTest, GuideOnACurveHasFourPointsAroundTheNewNode)
{
    auto* path = NewPath({{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}},
                         {ptNode, ptControl, ptControl, ptEndNode});
    TFlexEditPointGuide guide;
    // At t = 0.5 the cubic gives x = 0.375*10000 + 0.125*10000 = 5000 and y = 0.75*10000 = 7500,
    // the object point under the cursor.
    path->GetEditPointGuide({1000 + 5000, 2000 + 7500}, guide);
    // Splitting the cubic at the new node gives two cubics that share node 3, seven points in all.
    ASSERT_EQ(guide.Count, 7);
    EXPECT_EQ(guide.Types, (TPointTypeArray{ptNode, ptControl, ptControl, ptNode, ptControl, ptControl,
                                           ptEndNode}));
    EXPECT_TRUE(guide.Selected[3]);
    // The curve passes (5000,7500) of the object at t = 0.5.
    EXPECT_NEAR(guide.Point.X, 6000, 2);
    EXPECT_NEAR(guide.Point.Y, 9500, 2);
    EXPECT_EQ(guide.Points.front(), (TPoint{1000, 2000}));
    EXPECT_EQ(guide.Points.back(), (TPoint{11000, 2000}));
}

TEST_F(FlexControlPointsTest, GuideBeyondAnOpenEndRunsFromTheEndToThePoint)
{
    auto* path = NewPath({{0, 0}, {10000, 0}}, {ptNode, ptEndNode});
    TFlexEditPointGuide guide;
    // The cursor lies past the end node (10000,0), so the guide is a line from that end to the
    // cursor, with the cursor's point selected.
    path->GetEditPointGuide({1000 + 20000, 2000 + 3000}, guide);
    ASSERT_EQ(guide.Count, 2);
    EXPECT_EQ(guide.Points, (TPointArray{{11000, 2000}, {21000, 5000}}));
    EXPECT_EQ(guide.Types, (TPointTypeArray{ptNode, ptEndNode}));
    EXPECT_EQ(guide.Selected, (std::vector<bool>{false, true}));
    EXPECT_EQ(guide.Point, (TPoint{21000, 5000}));
}

TEST_F(FlexControlPointsTest, NoGuideWithoutPoints)
{
    auto* box = NewObject();
    TFlexEditPointGuide guide;
    // Count is preset so the test shows that the call resets it.
    guide.Count = 5;
    box->GetEditPointGuide({7, 8}, guide);
    EXPECT_EQ(guide.Count, 0);
    EXPECT_TRUE(guide.Points.empty());
    // With no points, the guide's point is the input point unchanged.
    EXPECT_EQ(guide.Point, (TPoint{7, 8}));
}

} // namespace
