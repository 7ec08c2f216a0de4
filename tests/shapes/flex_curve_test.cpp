/*
 * Checks the curve shape through its public calls: how its points are stored as a byte property
 * and read back, including a legacy point format; how points sit in the object's own frame so that
 * Left, Top and the point bounds give the rectangle; how point edits, resizes and update brackets
 * work with undo history; how transforms survive a save and reload; and how hit testing and
 * painting treat open and closed figures. Most tests build curves through the fixture's NewCurve
 * on the fixture's panel. The bracket, hit and paint tests are parameterized and instantiated over
 * case tables further down.
 */
#include "shape_test_util.h"

#include "platform/colors.h"
#include "platform/little_endian.h"
#include "platform/scope_guard.h"
#include "platform/variant.h"
#include "shapes/flex_curve.h"
#include "vector/flex_history.h"
#include "vector/flex_utils.h"
#include "vector/path_edit.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A right triangle 40000 wide and 30000 high with a corner at the frame origin, so its bounds
// start at {0, 0} and placing it at {Left, Top} adds 40000 and 30000 to give Right and Bottom.
const TPointArray TrianglePoints{{0, 0}, {40000, 0}, {0, 30000}};
// The two type lists differ only in the last node: ptEndNodeClose ends a closed figure, ptEndNode
// an open one, and GetIsSolid is expected to follow this end type.
const TPointTypeArray ClosedTypes{ptNode, ptNode, ptEndNodeClose};
const TPointTypeArray OpenTypes{ptNode, ptNode, ptEndNode};

// Curves made here belong to the fixture panel's Scheme and Layer, and the undo tests read their
// edits from Panel.History.
class FlexCurveTest : public FlexPanelTest {
protected:
    // Places the curve first and sets points second; SetPointsEx then re-bases the points, so
    // points that do not start at {0, 0} shift Left and Top, as PointsAreKeptInTheObjectsFrame
    // shows.
    TFlexCurve* NewCurve(const TPoint& at, const TPointArray& points, const TPointTypeArray& types)
    {
        auto* c = TFlexCurve::Create(&Panel, Scheme(), Layer());
        c->SetLeft(at.X);
        c->SetTop(at.Y);
        c->SetPointsEx(points, types);
        return c;
    }
    // Wraps raw bytes as a byte-array variant so the hostile table can list them beside a variant
    // of another type.
    TVariant Bytes(const QByteArray& b) { return TVariant(b); }
};

// ---------------------------------------------------------------- stored points

TEST_F(FlexCurveTest, PathPointsRoundTripAndHostileValuesLeaveTheCurve)
{
    // Two nodes with two control points between them, a third node, then a closing end node, so
    // the stored value carries more than one point type.
    TFlexCurve* c = NewCurve({1000, 2000}, {{0, 0}, {100, 0}, {120, 30}, {200, 50}, {0, 50}},
        {ptNode, ptControl, ptControl, ptNode, ptEndNodeClose});
    const TVariant stored = c->PathPointsProp->GetPropValue(QString());
    ASSERT_EQ(stored.VarType(), varByteArray);
    const QByteArray bytes = stored.AsByteArray();
    // The stored layout is a 4-byte little-endian count followed by 9 bytes for each point, so 5
    // points take 4 + 45 = 49 bytes.
    EXPECT_EQ(bytes.size(), 4 + 9 * 5);
    EXPECT_EQ(LE32(bytes, 0), 5u);

    // Starts from a different triangle so matching points can only come from the loaded value.
    TFlexCurve* d = NewCurve({0, 0}, TrianglePoints, ClosedTypes);
    d->PathPointsProp->SetPropValue(QString(), stored);
    EXPECT_EQ(d->Points(), c->Points());
    EXPECT_EQ(d->Types(), c->Types());
    // Reading the value back must give the very bytes that were written.
    EXPECT_EQ(d->PathPointsProp->GetPropValue(QString()).AsByteArray(), bytes);

    // A count whose 32-bit size wraps to 9 must not pass for a 9-byte value.
    QByteArray wrapping;
    // 4 + 9 × 0x1C71C71D is 2^32 + 9, so a size computed in 32 bits wraps to exactly the 9 bytes
    // given here: the count plus five zeros.
    AppendLE32(wrapping, 0x1C71C71Du);
    wrapping.append(5, '\0');
    // Copies the valid value and changes only its final byte, so a rejection can come from that
    // byte alone.
    QByteArray badType = bytes;
    badType[badType.size() - 1] = 7;
    const struct {
        const char* Name;
        TVariant Value;
    } hostile[] = {
        {"one byte short", Bytes(bytes.left(bytes.size() - 1))},
        {"one byte more", Bytes(bytes + QByteArray(1, '\0'))},
        {"wrapping count", Bytes(wrapping)},
        {"type byte 7", Bytes(badType)},
        {"empty", Bytes(QByteArray())},
        {"a string", TVariant(QStringLiteral("0000"))},
    };
    // Each bad value must leave d holding what it loaded from c, so a rejected value keeps the old
    // points rather than clearing them.
    for (const auto& h : hostile) {
        d->PathPointsProp->SetPropValue(QString(), h.Value);
        EXPECT_EQ(d->Points(), c->Points()) << h.Name;
        EXPECT_EQ(d->Types(), c->Types()) << h.Name;
    }
}

TEST_F(FlexCurveTest, LegacyPointsTakeTheEndTypeFromIsSolid)
{
    // Legacy layout: bare little-endian X and Y per point, 8 bytes each, with no count and no type
    // bytes, so the 3 points take 24 bytes.
    QByteArray legacy;
    for (const TPoint& p : TrianglePoints) {
        AppendLE32(legacy, static_cast<uint32_t>(p.X));
        AppendLE32(legacy, static_cast<uint32_t>(p.Y));
    }
    for (bool solid : {true, false}) {
        // The curve starts with other points so the legacy value is seen replacing them.
        TFlexCurve* c = NewCurve({0, 0}, {{5, 5}, {6, 6}}, {ptNode, ptEndNode});
        // IsSolid is set before the points inside the loading bracket, and the points' end type
        // must come from it.
        Panel.BeginLoading();
        c->IsSolidProp->SetValue(solid);
        c->PointsProp->SetPropValue(QString(), TVariant(legacy));
        Panel.EndLoading();
        EXPECT_EQ(c->Points(), TrianglePoints);
        EXPECT_EQ(c->Types(), solid ? ClosedTypes : OpenTypes);
        // A length that is not a whole number of points is ignored.
        c->PointsProp->SetPropValue(QString(), TVariant(legacy.left(20)));
        // 20 bytes is 2.5 points of 8 bytes, so the value is dropped and the count stays 3.
        EXPECT_EQ(c->GetPointCount(), 3);
    }
    TFlexCurve* c = NewCurve({0, 0}, TrianglePoints, OpenTypes);
    bool stored = true;
    // The legacy property is read on load but not written: PropStored clears the flag for it.
    c->PropStored(&c->Props(), c->PointsProp, QString(), stored);
    EXPECT_FALSE(stored);
}

// ---------------------------------------------------------------- frame and rectangle

TEST_F(FlexCurveTest, PointsAreKeptInTheObjectsFrame)
{
    // At {5000, 7000} the triangle's 40000 × 30000 bounds give the rectangle {5000, 7000, 45000,
    // 37000}.
    TFlexCurve* c = NewCurve({5000, 7000}, TrianglePoints, ClosedTypes);
    EXPECT_EQ(c->GetDocRect(), (TRect{5000, 7000, 45000, 37000}));
    TPointArray moved = TrianglePoints;
    for (TPoint& p : moved)
        p = {p.X + 10, p.Y + 10};
    // Points that all start 10 units in are re-based: Left and Top take the 10, and the stored
    // points return to the original triangle.
    c->SetPointsEx(moved, ClosedTypes);
    EXPECT_EQ(c->GetLeft(), 5010);
    EXPECT_EQ(c->GetTop(), 7010);
    EXPECT_EQ(c->Points(), TrianglePoints);
    // A horizontal line is one unit high.
    c->SetPointsEx({{0, 100}, {500, 100}}, {ptNode, ptEndNode});
    // A zero-high line still gets height 1; the line at y = 100 moves Top from 7010 to 7110, and
    // its points sit on y = 0.
    EXPECT_EQ(c->GetHeight(), 1);
    EXPECT_EQ(c->GetWidth(), 500);
    EXPECT_EQ(c->GetTop(), 7110);
}

TEST_F(FlexCurveTest, IsSolidFollowsTheLastFigureAndSetsItsEnd)
{
    TFlexCurve* c = NewCurve({0, 0}, TrianglePoints, ClosedTypes);
    EXPECT_TRUE(c->GetIsSolid());
    // Switching IsSolid rewrites only the last node's type; the points stay.
    c->SetIsSolid(false);
    EXPECT_EQ(c->Types(), OpenTypes);
    EXPECT_EQ(c->Points(), TrianglePoints);
    c->SetIsSolid(true);
    EXPECT_EQ(c->Types(), ClosedTypes);
    // Open types given through SetPointsEx turn IsSolid off too, so it is read from the types and
    // not kept apart.
    c->SetPointsEx(TrianglePoints, OpenTypes);
    EXPECT_FALSE(c->GetIsSolid());
    bool stored = true;
    // Because IsSolid is derived from the types, it is not stored on its own.
    c->PropStored(&c->Props(), c->IsSolidProp, QString(), stored);
    EXPECT_FALSE(stored);
}

TEST_F(FlexCurveTest, AFreshCurveStretchesFromCornerToCorner)
{
    auto* c = TFlexCurve::Create(&Panel, Scheme(), Layer());
    // The first rectangle given to a fresh curve sets a diagonal from its top-left corner to its
    // bottom-right: 30000 × 20000 gives the points {0, 0} and {30000, 20000}.
    c->SetDocRect({1000, 2000, 31000, 22000});
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {30000, 20000}}));
    EXPECT_EQ(c->GetDocRect(), (TRect{1000, 2000, 31000, 22000}));
    // Later changes of the rectangle scale the points.
    c->SetDocRect({1000, 2000, 16000, 42000});
    // The width halves from 30000 to 15000 and the height doubles from 20000 to 40000, and each
    // point coordinate scales by the same factors.
    EXPECT_EQ(c->Points(), (TPointArray{{0, 0}, {15000, 40000}}));
}

TEST_F(FlexCurveTest, ResizeInStepsScalesFromTheCopyTakenAtTheStart)
{
    // Both curves have 30000 × 30000 bounds and differ only in how they are resized.
    TFlexCurve* once = NewCurve({0, 0}, {{0, 0}, {30000, 10000}, {10000, 30000}}, ClosedTypes);
    TFlexCurve* steps = NewCurve({0, 0}, {{0, 0}, {30000, 10000}, {10000, 30000}}, ClosedTypes);
    for (TFlexCurve* c : {once, steps})
        c->BeginResize({0, 0});
    steps->SetDocRect({0, 0, 7000, 13000});
    steps->SetDocRect({0, 0, 3000, 3000}); // rounding here would stay without the copy
    steps->SetDocRect({0, 0, 45000, 20000});
    once->SetDocRect({0, 0, 45000, 20000});
    for (TFlexCurve* c : {once, steps})
        c->EndResize();
    EXPECT_EQ(steps->Points(), once->Points());
    // Scaling 30000 × 30000 to 45000 × 20000 multiplies x by 1.5 and y by 2/3, so {30000, 10000}
    // becomes {45000, 6667}, with 6666.67 rounded, and {10000, 30000} becomes {15000, 20000}.
    EXPECT_EQ(once->Points(), (TPointArray{{0, 0}, {45000, 6667}, {15000, 20000}}));
}

// Points and place set inside one update bracket, in any order: the points
// survive the bracket, placed in the frame of the Left and Top the bracket
// ends with; their bounds give the size.
struct TBracketCase {
    // Used in the generated test name.
    const char* Name;
    // Runs inside the curve's BeginUpdate/EndUpdate bracket.
    std::function<void(TFlexCurve*)> Edit;
    // Expected document rectangle once the bracket has ended.
    TRect Rect;
};

// bmNoPanel makes the curve with no panel. bmPanel puts it on the fixture's panel. bmPanelUndoRedo
// also groups the bracket into one history action and checks undo and redo.
enum TBracketMode { bmNoPanel, bmPanel, bmPanelUndoRedo };

// The triangle moved by {1000, 2000}; re-basing adds that to Left and Top, so placing it at {5000,
// 7000} gives {6000, 9000, 46000, 39000}.
const TPointArray OffsetTriangle{{1000, 2000}, {41000, 2000}, {1000, 32000}};

const TBracketCase BracketCases[] = {
    {"PointsThenPosition",
        [](TFlexCurve* c) {
            c->SetPointsEx(TrianglePoints, ClosedTypes);
            c->SetLeft(5000);
            c->SetTop(7000);
        },
        {5000, 7000, 45000, 37000}},
    {"PositionThenPoints",
        [](TFlexCurve* c) {
            c->SetLeft(5000);
            c->SetTop(7000);
            c->SetPointsEx(TrianglePoints, ClosedTypes);
        },
        {5000, 7000, 45000, 37000}},
    {"OffsetPointsThenPosition",
        [](TFlexCurve* c) {
            c->SetPointsEx(OffsetTriangle, ClosedTypes);
            c->SetLeft(5000);
            c->SetTop(7000);
        },
        {6000, 9000, 46000, 39000}},
    {"PositionThenOffsetPoints",
        [](TFlexCurve* c) {
            // Only Top is set before the points and Left after, and it still ends at the same
            // rectangle as the other offset case.
            c->SetTop(7000);
            c->SetPointsEx(OffsetTriangle, ClosedTypes);
            c->SetLeft(5000);
        },
        {6000, 9000, 46000, 39000}},
    {"SizeThenPoints",
        [](TFlexCurve* c) {
            // The size set here is dropped: the points' 40000 × 30000 bounds decide the size, in
            // either order.
            c->SetWidth(500);
            c->SetHeight(800);
            c->SetLeft(5000);
            c->SetTop(7000);
            c->SetPointsEx(TrianglePoints, ClosedTypes);
        },
        {5000, 7000, 45000, 37000}},
    {"PointsThenSize",
        [](TFlexCurve* c) {
            c->SetPointsEx(TrianglePoints, ClosedTypes);
            c->SetWidth(500);
            c->SetHeight(800);
            c->SetLeft(5000);
            c->SetTop(7000);
        },
        {5000, 7000, 45000, 37000}},
    {"DocRectAroundPoints",
        [](TFlexCurve* c) {
            // Only the last rectangle's Left and Top survive; its 500 × 800 size gives way to the
            // points' bounds.
            c->SetDocRect({0, 0, 300, 300});
            c->SetPointsEx(TrianglePoints, ClosedTypes);
            c->SetDocRect({5000, 7000, 5500, 7800});
        },
        {5000, 7000, 45000, 37000}},
    {"PointsTwiceWithNestedBracket",
        [](TFlexCurve* c) {
            // The two-point line is replaced by the triangle set in the inner bracket, and the
            // guard ends the inner bracket before the outer one ends.
            c->SetPointsEx({{0, 0}, {10, 10}}, {ptNode, ptEndNode});
            c->SetLeft(5000);
            c->BeginUpdate();
            TScopeGuard end([c] { c->EndUpdate(); });
            c->SetTop(7000);
            c->SetPointsEx(TrianglePoints, ClosedTypes);
        },
        {5000, 7000, 45000, 37000}},
};

// Parameters: the case, the mode, and whether the curve is fresh (no points or place yet) or an
// existing open three-point curve at {100, 200}.
class FlexCurveBracketTest : public FlexCurveTest,
                             public ::testing::WithParamInterface<std::tuple<const TBracketCase*, TBracketMode, bool>> {
};

TEST_P(FlexCurveBracketTest, PointsSurviveTheBracketInAnyOrder)
{
    const auto [cs, mode, fresh] = GetParam();
    // Holds the curve made without a panel so it is released when the test ends; in the panel
    // modes it stays empty.
    TFlexControlPtr<TFlexCurve> loose;
    TFlexCurve* c = nullptr;
    if (mode == bmNoPanel) {
        loose.reset(TFlexCurve::Create(nullptr, nullptr, nullptr));
        c = loose.get();
        if (!fresh) {
            c->SetLeft(100);
            c->SetTop(200);
            c->SetPointsEx({{0, 0}, {3000, 1000}, {500, 2000}}, OpenTypes);
        }
    } else {
        c = fresh ? TFlexCurve::Create(&Panel, Scheme(), Layer())
                  : NewCurve({100, 200}, {{0, 0}, {3000, 1000}, {500, 2000}}, OpenTypes);
    }
    THistory* history = Panel.History();
    // Cleared so the action count checked below holds only the bracket.
    history->Clear();
    const TPointArray before = DocPoints(c);
    const TPointTypeArray beforeTypes = PointTypes(c);
    // Taken before the edit so undo can be checked against it.
    const TRect beforeRect = c->GetDocRect();
    {
        const bool grouped = mode == bmPanelUndoRedo;
        if (grouped)
            Panel.History()->BeginPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
        // Guards run in reverse order of declaration, so EndUpdate closes the curve's bracket
        // before the history group ends.
        TScopeGuard endGroup([&] {
            if (grouped)
                Panel.History()->EndPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
        });
        c->BeginUpdate();
        TScopeGuard end([c] { c->EndUpdate(); });
        cs->Edit(c);
    }
    auto expectEdited = [&](const char* when) {
        EXPECT_EQ(c->GetDocRect(), cs->Rect) << when;
        EXPECT_EQ(c->Points(), TrianglePoints) << when;
        EXPECT_EQ(c->Types(), ClosedTypes) << when;
        EXPECT_TRUE(c->GetIsSolid()) << when;
    };
    expectEdited("after the bracket");
    // Only bmPanelUndoRedo groups the edits, so the other modes stop here.
    if (mode != bmPanelUndoRedo)
        return;
    // However many setters the case ran, the whole bracket is one action.
    EXPECT_EQ(history->GetActionCount(), 1);
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(DocPoints(c), before);
    EXPECT_EQ(PointTypes(c), beforeTypes);
    // A fresh curve starts with an empty rectangle that points never give:
    // undo brings back its points and its place.
    if (fresh)
        EXPECT_EQ(c->GetDocRect().TopLeft(), beforeRect.TopLeft());
    else
        EXPECT_EQ(c->GetDocRect(), beforeRect);
    ASSERT_TRUE(history->Redo());
    expectEdited("after redo");
}

// ValuesIn needs a container; the pointers point into the static table, which lives as long as
// every test.
std::vector<const TBracketCase*> AllBracketCases()
{
    std::vector<const TBracketCase*> all;
    for (const TBracketCase& c : BracketCases)
        all.push_back(&c);
    return all;
}

// Builds names such as PointsThenPosition_PanelUndoRedo_Fresh; modes is indexed by the enum value,
// so its order must match TBracketMode.
std::string BracketCaseName(const ::testing::TestParamInfo<FlexCurveBracketTest::ParamType>& info)
{
    static const char* const modes[] = {"NoPanel", "Panel", "PanelUndoRedo"};
    return std::string(std::get<0>(info.param)->Name) + "_" + modes[std::get<1>(info.param)] +
           (std::get<2>(info.param) ? "_Fresh" : "_Existing");
}

// 8 cases × 3 modes × 2 fresh states give 48 tests.
INSTANTIATE_TEST_SUITE_P(, FlexCurveBracketTest,
    ::testing::Combine(::testing::ValuesIn(AllBracketCases()), ::testing::Values(bmNoPanel, bmPanel, bmPanelUndoRedo),
        ::testing::Bool()),
    BracketCaseName);

// ---------------------------------------------------------------- point editing

TEST_F(FlexCurveTest, InsertAndDeletePoints)
{
    TFlexCurve* c = NewCurve({0, 0}, TrianglePoints, OpenTypes);
    // The node, then the fourth argument, then the third.
    EXPECT_EQ(c->InsertCurvePoint(1, {20000, 0}, {1, 1}, {2, 2}), 1);
    // The new node takes index 1 and its two control points follow, so the segment from it to the
    // old second node becomes a Bezier.
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptControl, ptControl, ptNode, ptEndNode}));
    EXPECT_EQ(c->GetPoint(2), (TPoint{2, 2}));
    EXPECT_EQ(c->GetPoint(3), (TPoint{1, 1}));
    // No insertion in front of a control point.
    EXPECT_EQ(c->InsertPoint(2, {5, 5}), -1);
    EXPECT_EQ(c->GetPointCount(), 6);
    // Deleting the end node makes the node before it the end.
    c->DeletePoint(5);
    // The old end node at index 5 goes, and the node at index 4 takes ptEndNode.
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptNode, ptControl, ptControl, ptEndNode}));
    // A control point is not deleted.
    c->DeletePoint(2);
    EXPECT_EQ(c->GetPointCount(), 5);
}

TEST_F(FlexCurveTest, DeletingANodeBetweenTwoBeziersMergesThem)
{
    // Two Beziers meet at the node {30, 0}.
    const TPointArray points{{0, 0}, {10, 50}, {20, 50}, {30, 0}, {40, 60}, {50, 60}, {60, 0}};
    const TPointTypeArray types{ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode};
    TFlexCurve* c = NewCurve({0, 0}, points, types);
    // Merging keeps the outer control points, {10, 50} from the first Bezier and {50, 60} from the
    // second; the inner ones go with the node.
    c->DeletePoint(3);
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptNode, ptControl, ptControl, ptEndNode}));
    TPointArray doc = DocPoints(c);
    EXPECT_EQ(doc, (TPointArray{{0, 0}, {10, 50}, {50, 60}, {60, 0}}));

    // The first node of a closed figure whose closing segment is a Bezier.
    const TPointArray closed{{0, 0}, {10, 50}, {20, 50}, {30, 0}, {40, 60}, {50, 60}};
    const TPointTypeArray closedTypes{ptNode, ptControl, ptControl, ptEndNodeClose, ptControl, ptControl};
    // Node {30, 0} closes the figure, and the closing segment back to {0, 0} is a Bezier through
    // {40, 60} and {50, 60}.
    c->SetPointsEx(closed, closedTypes);
    // Deleting {0, 0} merges the closing Bezier with the first one: {30, 0} is left as the only
    // node, closing on itself through {40, 60} and {20, 50}.
    c->DeletePoint(0);
    EXPECT_EQ(c->Types(), (TPointTypeArray{ptEndNodeClose, ptControl, ptControl}));
    EXPECT_EQ(DocPoints(c), (TPointArray{{30, 0}, {40, 60}, {20, 50}}));
}

TEST_F(FlexCurveTest, PointEditsUndoAndRedoOneStepEach)
{
    TFlexCurve* c = NewCurve({1000, 1000}, TrianglePoints, ClosedTypes);
    THistory* history = Panel.History();
    // Cleared so the counts below start from a known base.
    history->Clear();
    struct TStep {
        const char* Name;
        std::function<void()> Edit;
    };
    // The steps run in order on the same curve, each starting from the state the previous step's
    // redo left; each must change points or types and record one action.
    const std::vector<TStep> steps = {
        {"SetPoint",
            [&] {
                c->SetPoint(1, {50000, -5000});
            }},
        {"InsertPoint",
            [&] {
                c->InsertPoint(1, {20000, -20000});
            }},
        {"DeletePoint", [&] { c->DeletePoint(0); }},
        {"MoveEditPoint",
            [&] {
                c->MoveEditPoint(0, {-7000, 3000}, false, false, {});
            }},
        {"InsertNearestPoint",
            [&] {
                c->InsertNearestPoint({20000, 0});
            }},
        {"EditPoints",
            [&] {
                // The selection has one entry per point, and only the first two are marked for
                // ecLineToCurve.
                std::vector<bool> sel(static_cast<size_t>(c->GetPointCount()), false);
                sel[0] = true;
                sel[1] = true;
                c->EditPoints(ecLineToCurve, sel, nullptr);
            }},
        {"FlattenPoints", [&] { c->FlattenPoints(1); }},
        {"IsSolid", [&] { c->SetIsSolid(false); }},
    };
    // Refused edits record nothing.
    const int before = history->GetActionCount();
    // Index 99 is past the end and an all-false selection picks nothing; each refused call reports
    // failure and adds no action.
    EXPECT_EQ(c->InsertPoint(99, {0, 0}), -1);
    EXPECT_FALSE(c->EditPoints(ecMergeEnds, std::vector<bool>(3, false), nullptr));
    EXPECT_FALSE(c->MoveEditPoint(99, {5, 5}, false, false, {}));
    EXPECT_FALSE(c->MoveEditPoint(1, {0, 0}, false, false, {}));
    EXPECT_FALSE(c->MoveSegmentPoint(0, 7, 0.5, {5, 5}));
    EXPECT_EQ(history->GetActionCount(), before);
    for (const TStep& s : steps) {
        const TPointArray before = DocPoints(c);
        const TPointTypeArray beforeTypes = PointTypes(c);
        const TRect beforeRect = c->GetDocRect();
        const int actions = history->GetActionCount();
        s.Edit();
        const TPointArray after = DocPoints(c);
        const TPointTypeArray afterTypes = PointTypes(c);
        const TRect afterRect = c->GetDocRect();
        // A step that changed nothing would make the undo check prove nothing, so the test stops
        // there.
        ASSERT_TRUE(after != before || afterTypes != beforeTypes) << s.Name;
        EXPECT_EQ(history->GetActionCount(), actions + 1) << s.Name;
        ASSERT_TRUE(history->Undo()) << s.Name;
        EXPECT_EQ(DocPoints(c), before) << s.Name;
        EXPECT_EQ(PointTypes(c), beforeTypes) << s.Name;
        // Undo must restore the rectangle as well as the points, so Left and Top moved by
        // re-basing come back too.
        EXPECT_EQ(c->GetDocRect(), beforeRect) << s.Name;
        ASSERT_TRUE(history->Redo()) << s.Name;
        EXPECT_EQ(DocPoints(c), after) << s.Name;
        EXPECT_EQ(PointTypes(c), afterTypes) << s.Name;
        EXPECT_EQ(c->GetDocRect(), afterRect) << s.Name;
    }
}

// ---------------------------------------------------------------- transforms and files

TEST_F(FlexCurveTest, TransformsThenSaveAndLoadKeepTheGeometry)
{
    // The Bezier's control points lie inside the nodes' box, so the box is the bounds.
    const TPointArray points{{0, 0}, {40000, 0}, {35000, 5000}, {35000, 15000}, {30000, 20000}, {0, 10000}};
    const TPointTypeArray types{ptNode, ptNode, ptControl, ptControl, ptNode, ptEndNode};
    struct TCase {
        const char* Name;
        std::function<void(TFlexCurve*)> Apply;
        TPointArray Expected; // document points after the transform
    };
    // Shifts each point; used for the start position and for the move case.
    auto offset = [](TPointArray p, int dx, int dy) {
        for (TPoint& q : p)
            q = {q.X + dx, q.Y + dy};
        return p;
    };
    // Maps each point through RotatePoint with the same info the curve gets, so the expected
    // points come from the same rotation helper.
    auto turned = [](TPointArray p, const TTransformInfo& info) {
        for (TPoint& q : p)
            q = RotatePoint(q, info);
        return p;
    };
    const TPoint at{10000, 10000};
    const TPointArray start = offset(points, at.X, at.Y);
    // A 90-degree turn around {10000, 10000}, the curve's own top-left corner.
    const TTransformInfo rotate{{10000, 10000}, 90, false};
    const TTransformInfo mirror{{30000, 0}, 0, true};
    const std::vector<TCase> cases = {
        {"move", [](TFlexCurve* c) { c->SetDocRect(OffsetRect(c->GetDocRect(), 5000, -2000)); },
            offset(start, 5000, -2000)},
        {"resize",
            [](TFlexCurve* c) {
                const TRect r = c->GetDocRect();
                // Resizing 40000 × 20000 to 20000 × 40000 halves x and doubles y in the frame:
                // {35000, 5000} becomes {17500, 10000}, which is {27500, 20000} after the {10000,
                // 10000} offset.
                c->SetDocRect({r.Left, r.Top, r.Left + 20000, r.Top + 40000});
            },
            {{10000, 10000}, {30000, 10000}, {27500, 20000}, {27500, 40000}, {25000, 50000}, {10000, 30000}}},
        {"rotate 90", [&](TFlexCurve* c) { c->Transform(rotate); }, turned(start, rotate)},
        {"mirror", [&](TFlexCurve* c) { c->Transform(mirror); }, turned(start, mirror)},
    };
    // Each case runs once through a text save and once through a binary save.
    for (const bool binary : {false, true})
        for (const TCase& k : cases) {
            // A new document per case, so FindNamed sees only one curve named Curve.
            Panel.NewDocument();
            TFlexCurve* c = NewCurve(at, points, types);
            c->SetName(QStringLiteral("Curve"));
            ASSERT_EQ(DocPoints(c), start);
            k.Apply(c);
            EXPECT_EQ(DocPoints(c), k.Expected) << k.Name;
            const TRect rect = c->GetDocRect();
            Panel.SaveAsBinary = binary;
            const QByteArray bytes = SaveDocumentBytes(Panel, binary);
            TRecordingHost host;
            // A separate panel with its own host, so the loaded curve shares nothing with the
            // saved one.
            TFlexPanel other(&host);
            LoadDocumentBytes(other, bytes);
            auto* loaded = dynamic_cast<TFlexCurve*>(FindNamed(other, QStringLiteral("Curve")));
            ASSERT_NE(loaded, nullptr) << k.Name;
            EXPECT_EQ(DocPoints(loaded), k.Expected) << k.Name << (binary ? " binary" : " text");
            EXPECT_EQ(PointTypes(loaded), types) << k.Name;
            // The loaded rectangle must match too, not just the points.
            EXPECT_EQ(loaded->GetDocRect(), rect) << k.Name;
        }
}

// ---------------------------------------------------------------- hit test

// How far a point is from a segment as the outline hit test measures it: the
// distance to the segment's line, for points inside the segment's bounding
// box grown by d; farther than d elsewhere.
double SegmentDistance(double px, double py, TPoint a, TPoint b, double d)
{
    // 2 * d + 1e6 exceeds d for any d ≥ 0, so callers count such points as misses.
    if (px < std::min(a.X, b.X) - d || px > std::max(a.X, b.X) + d || py < std::min(a.Y, b.Y) - d ||
        py > std::max(a.Y, b.Y) + d)
        return 2 * d + 1e6;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    // The cross product's magnitude divided by the segment length is the distance to the infinite
    // line through a and b.
    return std::abs((px - a.X) * dy - (py - a.Y) * dx) / std::hypot(dx, dy);
}

bool InsidePolygon(double px, double py, const TPointArray& p)
{
    bool inside = false;
    // Even-odd ray test that counts crossings of a ray running right from the point; j trails i,
    // so the last edge joins back to the first.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].Y > py) != (p[j].Y > py) &&
            px < (p[j].X - p[i].X) * (py - p[i].Y) / static_cast<double>(p[j].Y - p[i].Y) + p[i].X)
            inside = !inside;
    return inside;
}

struct THitCase {
    const char* Name;
    // ClosedTypes instead of OpenTypes.
    bool Closed;
    // Solid brush instead of bsClear.
    bool Filled;
    // Pen width in document units; the grid below divides by 1000 to get pixels.
    int32_t PenWidth;
    // Copied to the panel's HitUnfilledShapes, which the expectations treat as filling a closed
    // interior.
    bool HitUnfilled;
};

// Lets gtest print a case by its name.
void PrintTo(const THitCase& c, std::ostream* os) { *os << c.Name; }

class FlexCurveHitTest : public FlexCurveTest, public ::testing::WithParamInterface<THitCase> {};

TEST_P(FlexCurveHitTest, MatchesTheOutlineAndFillOverAGrid)
{
    const THitCase& k = GetParam();
    ClientOfThePagesSize();
    Panel.HitUnfilledShapes = k.HitUnfilled;
    const TPointArray poly{{0, 0}, {60000, 10000}, {20000, 50000}};
    TFlexCurve* c = NewCurve({20000, 20000}, poly, k.Closed ? ClosedTypes : OpenTypes);
    c->PenProp->SetWidth(k.PenWidth);
    c->BrushProp->SetColor(clWhite);
    if (k.Filled)
        c->BrushProp->SetBrushStyle(bsSolid);
    else
        c->BrushProp->SetBrushStyle(bsClear);
    // A 1000-wide pen gives 4 + 500 / 1000 = 4.5 pixels, and the 6000 pen gives 4 + 3 = 7.
    const double d = 4 + (c->PenProp->GetActiveWidth() / 2) / 1000.0; // pixels at 100 %
    const bool fill = k.Filled || k.HitUnfilled;
    // With a pen width of 0 there is no stroke, so only the fill can hit.
    const bool stroke = c->PenProp->GetActiveWidth() >= 1;
    int checked = 0;
    // Grid over pixels 10..99 × 10..89 around the curve placed at pixel {20, 20}.
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 100; ++x) {
            const double px = x - 20.0, py = y - 20.0; // the curve's frame, in pixels
            double dist = 1e9;
            // For a closed figure the count runs one further, and the modulo makes that last
            // segment run from the last point back to the first.
            for (size_t i = 0; i + 1 < poly.size() + (k.Closed ? 1 : 0); ++i)
                dist = std::min(dist,
                    SegmentDistance(px * 1000, py * 1000, poly[i], poly[(i + 1) % poly.size()], d * 1000) / 1000.0);
            const bool inside = k.Closed && InsidePolygon(px * 1000, py * 1000, poly);
            // Points within a pixel of a border of the predicate may go either way.
            if ((stroke && std::abs(dist - d) < 1.0) || (fill && k.Closed && dist < 1.0) ||
                std::abs(std::abs(px) - d) < 1.0 || std::abs(std::abs(py) - d) < 1.0 ||
                std::abs(std::abs(px - 60) - d) < 1.0 || std::abs(std::abs(py - 50) - d) < 1.0)
                continue;
            // A point hits if it lies inside a closed figure that is filled or counted as filled,
            // or within d of any segment when there is a stroke.
            const bool expected = (fill && inside) || (stroke && dist <= d);
            EXPECT_EQ(c->IsPointInside(x, y), expected) << x << "," << y;
            ++checked;
        }
    // Most of the 90 × 80 = 7200 points must be checked, so the skip margins cannot hollow out the
    // test.
    EXPECT_GT(checked, 5000);
}

// Six cases: closed and open, filled and unfilled, the panel flag, a wide pen, and zero pen width.
INSTANTIATE_TEST_SUITE_P(, FlexCurveHitTest,
    ::testing::Values(THitCase{"ClosedFilled", true, true, 1000, false},
        THitCase{"ClosedUnfilled", true, false, 1000, false},
        THitCase{"ClosedUnfilledPanelFills", true, false, 1000, true},
        THitCase{"OpenWidePen", false, false, 6000, false}, THitCase{"ClosedFilledNoPenWidth", true, true, 0, false},
        THitCase{"OpenFilledNoPenWidth", false, true, 0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- painting

class FlexCurvePaintTest : public FlexCurveTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(FlexCurvePaintTest, FillsClosedFiguresStrokesAllAndDrawsCaps)
{
    // Percent scale; px maps 100000 document units to scale pixels, so 50000 at 250 gives 125, and
    // the 64-bit product keeps doc * scale from overflowing.
    const int32_t scale = GetParam();
    auto px = [scale](int32_t doc) { return static_cast<int>(static_cast<int64_t>(doc) * scale / 100000); };
    // An open polyline with an arrow at its end and a closed square beside it.
    TFlexCurve* c =
        NewCurve({20000, 20000}, {{0, 0}, {60000, 0}, {80000, 0}, {120000, 0}, {120000, 40000}, {80000, 40000}},
            {ptNode, ptEndNode, ptNode, ptNode, ptNode, ptEndNodeClose});
    c->BrushProp->SetColor(clLime);
    c->BrushProp->SetBrushStyle(bsSolid);
    c->PenProp->SetColor(clBlue);
    c->PenProp->SetWidth(1000);
    c->EndCapProp->SetCapStyle(-10);
    // Fixed fill and outline colours paint the cap red, apart from the pen's blue and the brush's
    // lime.
    c->EndCapProp->SetFixedFillColor(true);
    c->EndCapProp->SetFillColor(clRed);
    c->EndCapProp->SetFixedOutlineColor(true);
    c->EndCapProp->SetOutlineColor(clRed);
    // The image covers 160000 × 80000 document units, enough for the curve at {20000, 20000} and
    // its cap.
    const QImage image = RenderDocument(Panel, scale, px(160000), px(80000));
    SaveScreenshot(image, QStringLiteral("curve_caps_%1").arg(scale));
    // The closed square is filled, the open line stroked, nothing between.
    EXPECT_EQ(PanelPixel(image, px(120000), px(40000)), clLime);
    // {50000, 20000} lies on the open line, {50000, 30000} lies 10000 below it where nothing is
    // drawn, and {140000, 40000} lies on the square's right edge.
    EXPECT_EQ(PanelPixel(image, px(50000), px(20000)), clBlue);
    EXPECT_EQ(PanelPixel(image, px(50000), px(30000)), clWhite);
    EXPECT_EQ(PanelPixel(image, px(140000), px(40000)), clBlue);
    // The arrow's fill just before the line's end, and its tip region, are red.
    EXPECT_EQ(PanelPixel(image, px(78000), px(20000)), clRed);
    EXPECT_EQ(PanelPixel(image, px(78000), px(20000) + px(1500)), clRed);
    // Without decorations the cap goes; the line stays.
    const QImage plain = RenderDocument(Panel, scale, px(160000), px(80000), true);
    EXPECT_EQ(PanelPixel(plain, px(78000), px(20000) + px(1500)), clWhite);
    EXPECT_EQ(PanelPixel(plain, px(50000), px(20000)), clBlue);
    // Every painted pixel lies inside the refresh rectangle.
    TRect refresh;
    // The refresh rectangle is in document units, converted below with the same px so it can bound
    // the painted pixels.
    c->GetRefreshRect(c->GetLeft(), c->GetTop(), refresh);
    const TRect r{px(refresh.Left), px(refresh.Top), px(refresh.Right), px(refresh.Bottom)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PanelPixel(image, x, y) != clWhite) {
                // The bounds are inclusive on all four sides.
                ASSERT_TRUE(x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) << x << "," << y;
            }
}

TEST_F(FlexCurveTest, AGradientFillsOnlyTheClosedFigures)
{
    // A closed triangle and, as a second figure, an open vertical line from {70000, 10000} to
    // {70000, 60000} in the frame.
    TFlexCurve* c = NewCurve({10000, 10000}, {{0, 0}, {60000, 0}, {0, 60000}, {70000, 10000}, {70000, 60000}},
        {ptNode, ptNode, ptEndNodeClose, ptNode, ptEndNode});
    c->BrushProp->SetMethod(bmGradient);
    c->BrushProp->SetGradBeginColor(clRed);
    // Begin and end colours match, so every gradient pixel reads as plain red.
    c->BrushProp->SetGradEndColor(clRed);
    c->PenProp->SetColor(clBlue);
    // At scale 100 a pixel is 1000 document units, so the curve's origin falls on pixel {10, 10}.
    const QImage image = RenderDocument(Panel, 100, 100, 80);
    SaveScreenshot(image, QStringLiteral("curve_gradient"));
    EXPECT_EQ(PanelPixel(image, 20, 20), clRed);   // inside the triangle
    // {55, 55} is {45, 45} in the frame, past the triangle's edge x + y = 60.
    EXPECT_EQ(PanelPixel(image, 55, 55), clWhite); // beside it, inside the rectangle
    EXPECT_EQ(PanelPixel(image, 80, 40), clBlue);  // the open line is stroked
    EXPECT_EQ(PanelPixel(image, 10, 40), clBlue);  // and the triangle's outline
}

// Each paint test runs at 100 % and at 250 %.
INSTANTIATE_TEST_SUITE_P(, FlexCurvePaintTest, ::testing::Values(100, 250),
    [](const auto& info) { return "Scale" + std::to_string(info.param); });

} // namespace
