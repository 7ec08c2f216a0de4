/*
 * Checks the path editing functions on paths held as a point array plus a parallel type array,
 * written as strings through Types and TypeText: N is a node, C a control point, E the end of an
 * open figure and Z the node that closes a figure, while spaces only separate figures.
 * GetEditPathCaps reports which edits a selection allows. FindNearestPathSegment,
 * InsertNearestPoint and InsertPathPoint add a node between two neighbours, and EditPath applies
 * moves, merges, connections, breaks and line-curve conversions. Each case copies the input
 * arrays, makes one call and compares both arrays with expected ones. A refused call must leave
 * both arrays as they were.
 */
#include "vector/path_edit.h"

#include "path_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace varnex;
using namespace varnex::test;

namespace {

// Wraps a brace list so cases can write point arrays inline.
TPointArray Pts(std::initializer_list<TPoint> l) { return TPointArray(l); }

// Builds n flags with the given indexes set. Each index must be below n, because the flags are
// written without a check.
TPointSelection Select(size_t n, std::set<int> indexes)
{
    TPointSelection s(n, false);
    for (int i : indexes)
        s[size_t(i)] = true;
    return s;
}

// Turns capability bits 0 to 5 into their names in bit order, separated by spaces, so expected
// strings list capabilities in that order. Higher bits are ignored.
std::string CapsText(TPathEditCodes c)
{
    std::string s;
    const char* names[] = {"move", "merge", "break", "connect", "c2l", "l2c"};
    for (int k = 0; k <= 5; ++k)
        if (c & (1 << k))
            s += std::string(s.empty() ? "" : " ") + names[k];
    return s;
}

// Evaluates the cubic Bézier p0..p3 at t in Bernstein form. It writes the exact point to x and y
// and returns that point rounded to integers.
TPoint CubicAt(TPoint p0, TPoint p1, TPoint p2, TPoint p3, double t, double& x, double& y)
{
    const double u = 1 - t;
    x = u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X;
    y = u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y;
    return {int32_t(std::lround(x)), int32_t(std::lround(y))};
}

} // namespace

// ---------------------------------------------------------------- capabilities

TEST(EditPathCaps, BySelection)
{
    // 0 N, 1 N, 2 E | 3 N, 4 N, 5 E | 6 N, 7 C, 8 C, 9 N, 10 Z
    const TPointTypeArray t = Types("NNE NNE NCCNZ");
    // All points sit at the origin, so the capabilities here depend only on the types and the
    // selection.
    const TPointArray p(t.size());
    struct Case {
        std::set<int> sel;
        const char* caps;
    } cases[] = {
        {{}, ""}, {{7}, "move"}, // a control point allows moving only
        {{0, 8}, "move"}, {{1}, "move break l2c"}, {{6}, "move break c2l"}, {{2}, "move l2c"}, {{10}, "move l2c"},
        {{0, 2}, "move merge break connect l2c"},                             // both ends of one open figure
        {{2, 5}, "move merge connect l2c"},                                   // two end nodes
        {{0, 3}, "move merge break connect l2c"},                             // two first nodes
        {{2, 3}, "move merge break connect l2c"}, {{2, 4}, "move break l2c"}, // a middle node is no figure end
        {{1, 3}, "move break l2c"}, {{2, 6}, "move break c2l l2c"},           // the first node of a closed figure
        {{5, 10}, "move l2c"},                                                // the end of a closed figure
        {{0, 1, 2}, "move break l2c"},                                        // three points
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapsText(GetEditPathCaps(p, t, Select(t.size(), c.sel))), c.caps) << testing::PrintToString(c.sel);
    // A selection whose length differs from the 11 points gives no capability at all.
    EXPECT_EQ(GetEditPathCaps(p, t, TPointSelection(3, true)), 0);
}

// ---------------------------------------------------------------- node insertion

TEST(InsertPoint, NearestSegmentOnPolylines)
{
    // Both arrays hold the same points. Only the types make the second a closed triangle, whose
    // closing segment runs from (100, 100) back to (0, 0).
    const TPointArray open = Pts({{0, 0}, {100, 0}, {100, 100}});
    const TPointArray triangle = Pts({{0, 0}, {100, 0}, {100, 100}});
    // The click (50, 40) is 40 away from the first segment. With tolerance 2 the node lands on the
    // foot point (50, 0); with tolerance 1 it lands on the click itself.
    struct Case {
        const char* what;
        TPointArray p;
        const char* types;
        TPoint click;
        int32_t tolerance;
        int32_t result;
        TPointArray after;
        const char* typesAfter;
    } cases[] = {
        {"after the open end", open, "NNE", {100, 150}, 5, 3, Pts({{0, 0}, {100, 0}, {100, 100}, {100, 150}}), "NNNE"},
        // Beside the end, the foot point is the end node itself: a node on the last segment.
        {"beside the open end", open, "NNE", {150, 100}, 5, 2, Pts({{0, 0}, {100, 0}, {100, 100}, {100, 100}}), "NNNE"},
        {"before the start", open, "NNE", {-50, 0}, 5, 0, Pts({{-50, 0}, {0, 0}, {100, 0}, {100, 100}}), "NNNE"},
        {"exactly at the start", open, "NNE", {0, 0}, 5, 0, Pts({{0, 0}, {0, 0}, {100, 0}, {100, 100}}), "NNNE"},
        {"on a segment", open, "NNE", {50, 3}, 1, 1, Pts({{0, 0}, {50, 0}, {100, 0}, {100, 100}}), "NNNE"},
        {"near a segment: tolerance x 1000", open, "NNE", {50, 40}, 2, 1, Pts({{0, 0}, {50, 0}, {100, 0}, {100, 100}}),
            "NNNE"},
        {"beyond tolerance x 1000: the click", open, "NNE", {50, 40}, 1, 1,
            Pts({{0, 0}, {50, 40}, {100, 0}, {100, 100}}), "NNNE"},
        {"on the closing segment", triangle, "NNZ", {50, 50}, 5, 3, Pts({{0, 0}, {100, 0}, {100, 100}, {50, 50}}),
            "NNNZ"},
        {"closed: near the first node", triangle, "NNZ", {-10, -1}, 5, 1, Pts({{0, 0}, {0, 0}, {100, 0}, {100, 100}}),
            "NNNZ"},
    };
    for (const Case& c : cases) {
        TPointArray p = c.p;
        TPointTypeArray t = Types(c.types);
        // The call returns the index of the new point. Both arrays grow by one, and the types
        // still end with E or Z on whichever point is now last.
        EXPECT_EQ(InsertNearestPoint(p, t, c.click, nullptr, c.tolerance), c.result) << c.what;
        EXPECT_EQ(p, c.after) << c.what;
        EXPECT_EQ(TypeText(t), c.typesAfter) << c.what;
    }
}

TEST(InsertPoint, FindNearestSegment)
{
    // The open polyline is 0..2. The closed figure 3..6 curves from 3 to 6 through controls 4 and
    // 5, and its straight closing segment runs from 6 back to 3. Point 7 is a lone node with no
    // end type.
    const TPointArray p = Pts({{0, 0}, {100, 0}, {100, 100}, {200, 0}, {300, 0}, {300, 100}, {200, 100}, {250, 50}});
    const TPointTypeArray t = Types("NNE NCCZ N");
    struct Case {
        TPoint click;
        bool extend;
        bool result;
        int32_t i1, i2;
    } cases[] = {
        {{50, 1}, false, true, 0, 1}, {{100, 120}, true, true, 2, 3},   // past the open end
        {{100, 120}, false, false, 2, 3}, {{-5, 0}, true, true, 0, -1}, // before the start
        {{-5, 0}, false, false, 0, -1}, {{290, 50}, false, true, 3, 6}, // the curve
        {{200, 50}, false, true, 6, 3},                                 // the closing segment
    };
    for (const Case& c : cases) {
        // Both outputs start at 7, so the checks prove they are written. With extend on, a click
        // past the open end gives i2 one past it, and a click before the start gives -1.
        int32_t i1 = 7, i2 = 7;
        TNearestPointInfo n;
        EXPECT_EQ(FindNearestPathSegment(p, t, c.click, c.extend, nullptr, &n, i1, i2), c.result) << c.click.X;
        EXPECT_EQ(i1, c.i1) << c.click.X;
        EXPECT_EQ(i2, c.i2) << c.click.X;
    }
    int32_t i1 = 7, i2 = 7;
    // Empty arrays find nothing and report i1 as -1.
    EXPECT_FALSE(FindNearestPathSegment({}, {}, {0, 0}, true, nullptr, nullptr, i1, i2));
    EXPECT_EQ(i1, -1);
}

TEST(InsertPoint, BezierSplit)
{
    // The arch's half-way point is (50, 75). A click within tolerance 5 splits there with de
    // Casteljau: midpoints (0, 50), (50, 100) and (100, 50), then (25, 75) and (75, 75), then (50,
    // 75).
    const TPointArray arch = Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    struct Case {
        const char* what;
        TPointArray p;
        const char* types;
        int32_t a, b;
        TPoint click;
        int32_t result;
        TPointArray after;
        const char* typesAfter;
    } cases[] = {
        {"on the curve", arch, "NCCE", 0, 3, {50, 76}, 3,
            Pts({{0, 0}, {0, 50}, {25, 75}, {50, 75}, {75, 75}, {100, 50}, {100, 0}}), "NCCNCCE"},
        {"far click bends the curve", arch, "NCCE", 0, 3, {50, 100}, 3,
            Pts({{0, 0}, {0, 66}, {25, 100}, {50, 100}, {75, 100}, {100, 66}, {100, 0}}), "NCCNCCE"},
        {"closing curve", Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), "NZCC", 1, 0, {50, 75}, 4,
            Pts({{0, 0}, {100, 0}, {100, 50}, {75, 75}, {50, 75}, {25, 75}, {0, 50}}), "NNCCZCC"},
    };
    for (const Case& c : cases) {
        TPointArray p = c.p;
        TPointTypeArray t = Types(c.types);
        // The call returns the index of the new node. In the closing-curve case the node lands at
        // 4, after the first half's controls, and takes over the Z from point 1.
        EXPECT_EQ(InsertPathPoint(p, t, c.a, nullptr, 5, c.click, c.b), c.result) << c.what;
        EXPECT_EQ(p, c.after) << c.what;
        EXPECT_EQ(TypeText(t), c.typesAfter) << c.what;
    }
}

TEST(InsertPoint, BezierSplitKeepsTheCurve)
{
    // Off-centre clicks near an asymmetric curve: within the tolerance the two
    // new curves follow the old one; beyond it they pass through the click.
    const TPointArray curve = Pts({{0, 0}, {1000, 3000}, {4000, 3000}, {5000, -500}});
    for (double at : {0.1, 0.37, 0.5, 0.81, 0.97}) {
        double cx, cy;
        CubicAt(curve[0], curve[1], curve[2], curve[3], at, cx, cy);
        // Each click sits (+30, -20) off the curve at parameter at, about 36 units, which is
        // inside tolerance 100.
        const TPoint click{int32_t(std::lround(cx)) + 30, int32_t(std::lround(cy)) - 20};
        TPointArray p = curve;
        TPointTypeArray t = Types("NCCE");
        ASSERT_EQ(InsertPathPoint(p, t, 0, nullptr, 100, click, 3), 3);
        ASSERT_EQ(TypeText(t), "NCCNCCE");
        double worst = 0;
        // Samples both new halves: p[0..3] for s up to 100, then p[3..6] at t = (s % 101) / 100.
        // Each sample's distance to the old curve, sampled at 20001 points, must stay within 2.5.
        for (int s = 0; s <= 200; ++s) {
            double x, y;
            const int half = s <= 100 ? 0 : 3;
            CubicAt(p[half], p[half + 1], p[half + 2], p[half + 3], (s % 101) / 100.0, x, y);
            double best = 1e300;
            for (int k = 0; k <= 20000; ++k) {
                double ox, oy;
                CubicAt(curve[0], curve[1], curve[2], curve[3], k / 20000.0, ox, oy);
                best = std::min(best, std::hypot(ox - x, oy - y));
            }
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, 2.5) << click.X << "," << click.Y;
    }
    // These clicks lie beyond tolerance 10, so the new node is the click itself and the curve's
    // ends stay put.
    for (TPoint click : {TPoint{2500, 3000}, TPoint{1000, 1500}, TPoint{4000, 500}}) {
        TPointArray p = curve;
        TPointTypeArray t = Types("NCCE");
        ASSERT_EQ(InsertPathPoint(p, t, 0, nullptr, 10, click, 3), 3);
        EXPECT_EQ(p[3], click);
        // The first new curve ends at the click and the second starts there; the
        // moved control points make them meet the old curve's ends.
        EXPECT_EQ(p[0], curve[0]);
        EXPECT_EQ(p[6], curve[3]);
    }
}

TEST(InsertPoint, BezierSplitNearTheEndsStaysFinite)
{
    // A straight curve whose parameter runs with x; a click far off it at a tiny
    // parameter would move the control points by far more than 32 bits hold.
    for (TPoint click : {TPoint{3000, 1000000000}, TPoint{1, 1000000000}, TPoint{2999999, -2000000000}}) {
        TPointArray p = Pts({{0, 0}, {1000000, 0}, {2000000, 0}, {3000000, 0}});
        TPointTypeArray t = Types("NCCE");
        // Tolerance 0 puts the node on the click. The node and both ends must still come out exact
        // despite the huge control point moves.
        ASSERT_EQ(InsertPathPoint(p, t, 0, nullptr, 0, click, 3), 3);
        EXPECT_EQ(TypeText(t), "NCCNCCE");
        EXPECT_EQ(p[3], click);
        EXPECT_EQ(p[0], Point(0, 0));
        EXPECT_EQ(p[6], Point(3000000, 0));
        // The control points were pushed to the side of the click, as far as they go.
        EXPECT_EQ(p[1].Y > 0, click.Y > 0);
    }
}

TEST(InsertPoint, RefusalsLeaveTheArraysUnchanged)
{
    // Every case must return -1 and leave both arrays as given. otherInfo was built for a
    // two-point path and cannot match these.
    const TPointArray open = Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const TPointArray curve = Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, 0}});
    TPathInfo otherInfo;
    GetPathInfo(Pts({{0, 0}, {1, 1}}), Types("NE"), otherInfo);
    struct Case {
        const char* what;
        TPointArray p;
        const char* types;
        int32_t a, b;
        const TPathInfo* info;
    } cases[] = {
        {"same index", open, "NNNE", 1, 1, nullptr},
        {"first index negative", open, "NNNE", -1, 0, nullptr},
        {"first index past the end", open, "NNNE", 4, 3, nullptr},
        {"second index below -1", open, "NNNE", 0, -2, nullptr},
        {"second index past n", open, "NNNE", 3, 5, nullptr},
        {"first is a control point", curve, "NCCNE", 1, 0, nullptr},
        {"second is a control point", curve, "NCCNE", 0, 1, nullptr},
        {"info for another count", open, "NNNE", 0, 1, &otherInfo},
        {"outside a closed figure (after)", open, "NNNZ", 3, 4, nullptr},
        {"outside a closed figure (before)", open, "NNNZ", 0, -1, nullptr},
        {"outside, not at the first node", open, "NNNE", 1, -1, nullptr},
        {"outside, not at the end node", open, "NNNE", 2, 4, nullptr},
        {"closing pair of an open figure", open, "NNNE", 3, 0, nullptr},
        {"not adjacent", open, "NNNE", 0, 2, nullptr},
        {"not adjacent, curve to the wrong node", curve, "NCCNE", 0, 4, nullptr},
        {"in a tail without end node", open, "NE NN", 2, 3, nullptr},
    };
    for (const Case& c : cases) {
        TPointArray p = c.p;
        TPointTypeArray t = Types(c.types);
        EXPECT_EQ(InsertPathPoint(p, t, c.a, c.info, 5, {50, 50}, c.b), -1) << c.what;
        EXPECT_EQ(p, c.p) << c.what;
        EXPECT_EQ(TypeText(t), TypeText(Types(c.types))) << c.what;
    }
}

TEST(InsertPoint, InfoOfOtherFiguresIsRefused)
{
    // This info describes the same points as a closed figure, so it does not match the open types
    // and both calls refuse it. Info built from the real types is accepted.
    TPointArray p = Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    TPointTypeArray t = Types("NNNE");
    TPathInfo closed;
    GetPathInfo(p, Types("NNNZ"), closed);
    EXPECT_EQ(InsertPathPoint(p, t, 3, &closed, 5, {50, 50}, 0), -1);
    int32_t i1, i2;
    EXPECT_FALSE(FindNearestPathSegment(p, t, {50, 50}, true, &closed, nullptr, i1, i2));
    EXPECT_EQ(TypeText(t), "NNNE");
    TPathInfo own;
    GetPathInfo(p, t, own);
    EXPECT_EQ(InsertPathPoint(p, t, 2, &own, 5, {100, 50}, 3), 3);
}

// ---------------------------------------------------------------- edits

TEST(EditPath, Golden)
{
    // Merging two ends puts one node at their midpoint, so (0, 0) and (0, 90) give (0, 45), and
    // the ends of one figure close it. Connecting moves no point: it turns E into Z, or reverses
    // figures so that two of them join.
    const TPointArray rect = Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    struct Case {
        const char* what;
        TPointArray p;
        const char* types;
        std::set<int> sel;
        TPathEditCode code;
        TPointArray after;
        const char* typesAfter;
    } cases[] = {
        // merge and connect within one figure
        {"merge the ends of one open figure", Pts({{0, 0}, {100, 0}, {100, 100}, {0, 90}}), "NNNE", {0, 3}, ecMergeEnds,
            Pts({{0, 45}, {100, 0}, {100, 100}}), "NNZ"},
        {"connect the ends of one open figure", rect, "NNNE", {0, 3}, ecConnectEnds, rect, "NNNZ"},
        {"merge ends joined by a curve", Pts({{0, 0}, {100, 0}, {100, 50}, {50, 100}, {0, 100}}), "NNCCE", {0, 4},
            ecMergeEnds, Pts({{0, 50}, {100, 0}, {100, 50}, {50, 100}}), "NZCC"},
        {"merge ends with control points after the end", Pts({{0, 0}, {100, 0}, {0, 90}, {7, 7}, {8, 8}}), "NNECC",
            {0, 2}, ecMergeEnds, Pts({{0, 45}, {100, 0}}), "NZ"},
        // two figures
        {"connect end to end: the second is reversed", Pts({{0, 0}, {10, 0}, {50, 0}, {20, 0}}), "NE NE", {1, 3},
            ecConnectEnds, Pts({{0, 0}, {10, 0}, {20, 0}, {50, 0}}), "NNNE"},
        {"merge end to end", Pts({{0, 0}, {10, 0}, {50, 0}, {20, 0}}), "NE NE", {1, 3}, ecMergeEnds,
            Pts({{0, 0}, {15, 0}, {50, 0}}), "NNE"},
        {"connect start to start: the first is reversed", Pts({{10, 0}, {0, 0}, {20, 0}, {30, 0}}), "NE NE", {0, 2},
            ecConnectEnds, Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), "NNNE"},
        {"connect start to end: both reversed", Pts({{10, 0}, {0, 0}, {30, 0}, {20, 0}}), "NE NE", {0, 3},
            ecConnectEnds, Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), "NNNE"},
        {"connect across a figure between",
            Pts({{10, 0}, {0, 0}, {100, 100}, {110, 100}, {100, 110}, {20, 0}, {30, 0}}), "NE NNZ NE", {0, 5},
            ecConnectEnds, Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {100, 100}, {110, 100}, {100, 110}}), "NNNENNZ"},
        {"reversing keeps curves", Pts({{0, 0}, {0, 50}, {50, 50}, {50, 0}, {60, 0}, {70, 0}}), "NCCE NE", {0, 4},
            ecConnectEnds, Pts({{50, 0}, {50, 50}, {0, 50}, {0, 0}, {60, 0}, {70, 0}}), "NCCNNE"},
        {"merge a single-node figure", Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}), "NE E NE", {1, 2},
            ecMergeEnds, Pts({{0, 0}, {15, 0}, {30, 0}, {40, 0}}), "NENE"},
        // break
        {"break a closed rectangle at a corner", rect, "NNNZ", {1}, ecBreakAtNodes,
            Pts({{100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}}), "NNNNE"},
        {"break a closed rectangle at its first node", rect, "NNNZ", {0}, ecBreakAtNodes,
            Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), "NNNNE"},
        {"break a closed rectangle at a corner and its end node", rect, "NNNZ", {1, 3}, ecBreakAtNodes,
            Pts({{0, 100}, {0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}}), "NNENNE"},
        {"break a closed rectangle at two corners", rect, "NNNZ", {0, 2}, ecBreakAtNodes,
            Pts({{100, 100}, {0, 100}, {0, 0}, {0, 0}, {100, 0}, {100, 100}}), "NNENNE"},
        {"break keeps the closing curve", Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {-50, 100}, {-50, 0}}), "NNNZCC",
            {1}, ecBreakAtNodes, Pts({{100, 0}, {100, 100}, {0, 100}, {-50, 100}, {-50, 0}, {0, 0}, {100, 0}}),
            "NNNCCNE"},
        {"break an open polyline", Pts({{0, 0}, {10, 0}, {20, 0}}), "NNE", {1}, ecBreakAtNodes,
            Pts({{0, 0}, {10, 0}, {10, 0}, {20, 0}}), "NENE"},
        {"break only the selected figure", Pts({{0, 0}, {10, 0}, {20, 0}, {0, 50}, {10, 50}, {20, 50}}), "NNE NNZ", {1},
            ecBreakAtNodes, Pts({{0, 0}, {10, 0}, {10, 0}, {20, 0}, {0, 50}, {10, 50}, {20, 50}}), "NENENNZ"},
        // line <-> curve
        {"line to curve", Pts({{0, 0}, {300, 0}}), "NE", {0}, ecLineToCurve,
            Pts({{0, 0}, {100, 0}, {200, 0}, {300, 0}}), "NCCE"},
        {"line to curve truncates toward zero", Pts({{0, 0}, {-301, 0}}), "NE", {0}, ecLineToCurve,
            Pts({{0, 0}, {-100, 0}, {-201, 0}, {-301, 0}}), "NCCE"},
        {"line to curve on the closing segment", Pts({{0, 0}, {300, 0}, {300, 300}}), "NNZ", {2}, ecLineToCurve,
            Pts({{0, 0}, {300, 0}, {300, 300}, {200, 200}, {100, 100}}), "NNZCC"},
        {"indexes stay as before the call", Pts({{0, 0}, {30, 0}, {60, 0}, {90, 0}}), "NNNE", {0, 2}, ecLineToCurve,
            Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}}), "NCCNNCCE"},
        {"curve to line", Pts({{0, 0}, {0, 50}, {50, 50}, {50, 0}}), "NCCE", {0}, ecCurveToLine, Pts({{0, 0}, {50, 0}}),
            "NE"},
        {"closing curve to line", Pts({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 5}}), "NNZCC", {2}, ecCurveToLine,
            Pts({{0, 0}, {10, 0}, {10, 10}}), "NNZ"},
        {"curve to line, two curves", Pts({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}), "NCCNCCE", {0, 3},
            ecCurveToLine, Pts({{0, 0}, {3, 3}, {6, 6}}), "NNE"},
    };
    // Line to curve adds controls a third of the way from each end. For 0 to -301, -301 / 3
    // truncates to -100, giving -100 and -301 + 100 = -201. Selection indexes refer to the points
    // before any insertion.
    for (const Case& c : cases) {
        TPointArray p = c.p;
        TPointTypeArray t = Types(c.types);
        // Breaking a closed figure at a node rotates the figure to start and end there, with that
        // node duplicated.
        EXPECT_TRUE(EditPath(p, t, Select(p.size(), c.sel), c.code, nullptr)) << c.what;
        EXPECT_EQ(p, c.after) << c.what;
        EXPECT_EQ(TypeText(t), c.typesAfter) << c.what;
    }
}

TEST(EditPath, MovePointsAndControlOwnership)
{
    // 0 N, 1 C (owner 0), 2 C (owner 3), 3 N, 4 Z, 5 C (owner 4), 6 C (owner 0: the figure's first node)
    // 7 N, 8 E, 9 C, 10 C (after an open end: no owner)
    const TPointArray p0(11, TPoint{0, 0});
    const TPointTypeArray t0 = Types("NCCNZCC NECC");
    struct Case {
        std::set<int> sel;
        bool controls;
        std::set<int> moved;
    } cases[] = {
        {{0}, false, {0}},
        {{0}, true, {0, 1, 6}},
        {{3}, true, {3, 2}},
        {{4}, true, {4, 5}},
        {{8}, true, {8}},
        {{1}, true, {1}},
        {{0, 3, 4}, true, {0, 1, 2, 3, 4, 5, 6}},
        {{7}, true, {7}},
    };
    for (const Case& c : cases) {
        TPointArray p = p0;
        TPointTypeArray t = t0;
        // The third field makes each selected node carry the control points it owns; a selected
        // control point moves alone either way.
        const TPointsOffset off{5, -7, c.controls};
        EXPECT_TRUE(EditPath(p, t, Select(p.size(), c.sel), ecMovePoints, &off));
        for (int i = 0; i < int(p.size()); ++i)
            EXPECT_EQ(p[size_t(i)], c.moved.count(i) ? Point(5, -7) : Point(0, 0))
                << "point " << i << " selection " << testing::PrintToString(c.sel);
        // Moving points never changes the types.
        EXPECT_EQ(t, t0);
    }
    // Offsets saturate instead of wrapping.
    TPointArray p = Pts({{INT32_MAX - 1, INT32_MIN + 1}, {0, 0}});
    TPointTypeArray t = Types("NE");
    const TPointsOffset off{10, -10, false};
    EXPECT_TRUE(EditPath(p, t, Select(2, {0}), ecMovePoints, &off));
    // INT32_MAX - 1 + 10 and INT32_MIN + 1 - 10 stop at the 32-bit limits.
    EXPECT_EQ(p[0], Point(INT32_MAX, INT32_MIN));
}

TEST(EditPath, RefusedOrWithoutChange)
{
    // Two open three-point figures, 0..2 and 3..5.
    const TPointArray p0 = Pts({{0, 0}, {10, 0}, {20, 0}, {0, 50}, {10, 50}, {20, 50}});
    const TPointTypeArray t0 = Types("NNE NNE");
    const TPointsOffset zero{0, 0, true};
    struct Case {
        const char* what;
        TPointSelection sel;
        TPathEditCode code;
        const TPointsOffset* params;
    } cases[] = {
        {"selection of another length", TPointSelection(5, true), ecMovePoints, &zero},
        {"nothing selected", Select(6, {}), ecMovePoints, &zero},
        {"move without an offset", Select(6, {1}), ecMovePoints, nullptr},
        {"move by zero", Select(6, {1}), ecMovePoints, &zero},
        {"merge with one point", Select(6, {2}), ecMergeEnds, nullptr},
        {"connect an end to a middle node", Select(6, {2, 4}), ecConnectEnds, nullptr},
        {"merge a middle node with a start", Select(6, {1, 3}), ecMergeEnds, nullptr},
        {"break at an end node", Select(6, {2}), ecBreakAtNodes, nullptr}, // only a plain node offers a break
        {"curve to line on a line", Select(6, {0}), ecCurveToLine, nullptr},
        {"line to curve at an open end", Select(6, {2}), ecLineToCurve, nullptr},
        {"unknown code", Select(6, {1}), TPathEditCode(6), nullptr},
        {"unknown code 255", Select(6, {1}), TPathEditCode(255), nullptr},
    };
    for (const Case& c : cases) {
        TPointArray p = p0;
        TPointTypeArray t = t0;
        // Each refusal, including a move by zero, returns false and leaves points and types
        // untouched.
        EXPECT_FALSE(EditPath(p, t, c.sel, c.code, c.params)) << c.what;
        EXPECT_EQ(p, p0) << c.what;
        EXPECT_EQ(t, t0) << c.what;
    }
}
