/*
 * Tests the orthogonal connector router. GetLinkSides finds the sides a link point may leave a
 * rectangle by, and SegmentCrossesRect tells whether a segment enters a rectangle's inside.
 * BuildConnectorRoute rewrites a point and type array into a route between the two ends. The
 * helpers build parameters that are orthogonal with rerouting set to always, and check that a
 * route laid out afresh comes back as one open polyline. The tests cover a catalogue of fixed
 * layouts, kept routes under rmNever and rmAsNeeded, paths the router refuses, coordinates at the
 * ends of the 32-bit range, and a seeded random sweep that checks the route's geometric rules.
 */
#include "shapes/connector_route.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <random>
#include <string>

using namespace varnex;

namespace varnex {
// Lets gtest print a TPoint as (x,y) in failure messages; it is found by argument-dependent lookup
// because it sits in the same namespace as TPoint.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }
} // namespace varnex

namespace {

// Sets bit number side for each listed side, so {lsTop, lsLeft} gives two bits; the free-end check
// further down expects 15, so the four sides take bits 0 to 3.
TLinkSides Sides(std::initializer_list<TLinkSide> l)
{
    TLinkSides s = 0;
    for (TLinkSide side : l)
        s |= TLinkSides(1u << side);
    return s;
}

// A zero-size rectangle at a point stands for an end with no box around it: the catalogue's
// free-end rows use it, and GetLinkSides lets such an end leave by every side.
TRect At(TPoint p) { return {p.X, p.Y, p.X, p.Y}; }

// Every route these tests lay out is orthogonal and rerouted always unless a test changes the
// fields afterwards; same tells the router that both ends lie on one control.
TConnectorRouteParams Params(TRect rectA, TPoint a, TRect rectB, TPoint b, int32_t gap, bool same = false)
{
    TConnectorRouteParams p;
    p.RectA = rectA;
    p.RectB = rectB;
    p.LinkPointA = a;
    p.LinkPointB = b;
    p.MinimalGap = gap;
    p.SameControl = same;
    p.Ortogonal = true;
    p.RerouteMode = rmAlways;
    return p;
}

// A route laid out afresh from an empty path; the types must form one open polyline.
TPointArray Route(const TConnectorRouteParams& params)
{
    // Starting from empty arrays means the router has no kept route to follow and must lay one out
    // from nothing.
    TPointArray points;
    TPointTypeArray types;
    // EXPECT rather than ASSERT, so a failed route still returns its points and the caller's
    // comparison reports them.
    EXPECT_TRUE(BuildConnectorRoute(points, types, params));
    EXPECT_EQ(points.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i], i + 1 == types.size() ? ptEndNode : ptNode) << i;
    return points;
}

// The types of an open polyline of n points; the check on n keeps back() from being called on an
// empty vector.
TPointTypeArray Polyline(size_t n)
{
    TPointTypeArray t(n, ptNode);
    if (n)
        t.back() = ptEndNode;
    return t;
}

} // namespace

TEST(LinkSides, InsideOnTheBorderAndOutside)
{
    // The box is 100 wide and 50 high, so its middle (50,25) lies 25 from the top and bottom but
    // 50 from the sides, and both top and bottom count as nearest; (90,25) is 10 from the right
    // edge and 25 from the others, so only the right side counts.
    const TRect r{0, 0, 100, 50};
    struct Case {
        TPoint p;
        TLinkSides sides;
    } cases[] = {
        {{50, 0}, Sides({lsTop})},
        {{100, 25}, Sides({lsRight})},
        {{50, 50}, Sides({lsBottom})},
        {{0, 25}, Sides({lsLeft})},
        {{0, 0}, Sides({lsTop, lsLeft})},     // a corner: two nearest edges
        {{50, 25}, Sides({lsTop, lsBottom})}, // the middle of a wide box
        {{90, 25}, Sides({lsRight})},         // inside, nearest the right edge
        {{-5, 25}, Sides({lsLeft})},
        {{105, 25}, Sides({lsRight})},
        {{50, -5}, Sides({lsTop})},
        {{50, 60}, Sides({lsBottom})},
        {{-5, -5}, Sides({lsTop, lsLeft})},
        {{105, 60}, Sides({lsRight, lsBottom})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLinkSides(c.p, r), c.sides) << c.p.X << "," << c.p.Y;
    // A free end leaves to every side.
    EXPECT_EQ(GetLinkSides({7, 9}, At({7, 9})), 15);
}

// Only entering the inside counts: running along an edge or stopping on it is no crossing, while
// (50,-10) to (50,1) reaches one unit inside and crosses.
TEST(SegmentCrossesRect, AlongAnEdgeDoesNotCross)
{
    const TRect r{0, 0, 100, 100};
    struct Case {
        TPoint a, b;
        bool crosses;
        const char* what;
    } cases[] = {
        {{0, 0}, {100, 0}, false, "along the top edge"},
        {{100, -10}, {100, 110}, false, "along the right edge"},
        {{-10, 50}, {110, 50}, true, "through the middle"},
        {{10, 10}, {20, 10}, true, "inside"},
        {{-10, -10}, {110, -10}, false, "above"},
        {{50, -10}, {50, 0}, false, "ending on the edge"},
        {{50, -10}, {50, 1}, true, "ending one unit inside"},
        {{INT32_MIN, 50}, {INT32_MAX, 50}, true, "across the whole range"},
    };
    // Each segment is checked in both directions, so the answer must not depend on which end comes
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentCrossesRect(c.a, c.b, r), c.crosses) << c.what;
        EXPECT_EQ(SegmentCrossesRect(c.b, c.a, r), c.crosses) << c.what;
    }
}

// Routes laid out afresh, one row per situation of the catalogue.
TEST(ConnectorRoute, Catalogue)
{
    // Shared first box for the catalogue rows. Two worked rows: for the facing edges lower down,
    // A's right edge is at x 100 and B's left edge at x 300, so the vertical run takes the middle
    // x 200. For the two right edges, B's edge at 150 is the farther one, so the route goes out to
    // 150 plus the gap of 10, that is 160.
    const TRect boxA{0, 0, 100, 100};
    struct Case {
        const char* what;
        TConnectorRouteParams params;
        TPointArray expected;
    } cases[] = {
        {"facing edges on one line: straight", Params(boxA, {100, 50}, {200, 0, 300, 100}, {200, 50}, 10),
            {{100, 50}, {200, 50}}},
        {"right edge to the top of a box lower right: one bend at (B.x, A.y)",
            Params(boxA, {100, 50}, {200, 200, 300, 300}, {250, 200}, 10), {{100, 50}, {250, 50}, {250, 200}}},
        {"free ends on one line", Params(At({0, 0}), {0, 0}, At({100, 0}), {100, 0}, 0), {{0, 0}, {100, 0}}},
        {"free ends, B lower right: the top of A does not fit, its right does",
            Params(At({0, 0}), {0, 0}, At({100, 50}), {100, 50}, 0), {{0, 0}, {100, 0}, {100, 50}}},
        {"free ends, B upper right: the top of A is tried first",
            Params(At({0, 50}), {0, 50}, At({100, 0}), {100, 0}, 0), {{0, 50}, {0, 0}, {100, 0}}},
        {"right edges of two boxes: around the farther one",
            Params(boxA, {100, 50}, {0, 200, 150, 300}, {150, 250}, 10),
            {{100, 50}, {160, 50}, {160, 250}, {150, 250}}},
        {"right edge to a facing left edge lower: through the middle of the gap",
            Params(boxA, {100, 20}, {300, 50, 400, 150}, {300, 100}, 10),
            {{100, 20}, {200, 20}, {200, 100}, {300, 100}}},
        {"right edge to the top of a box lower left: down between the boxes",
            Params(boxA, {100, 50}, {-100, 200, 0, 300}, {-50, 200}, 10),
            {{100, 50}, {110, 50}, {110, 150}, {-50, 150}, {-50, 200}}},
        {"one box, left and right edges: under it on a tie", Params(boxA, {0, 50}, boxA, {100, 50}, 10, true),
            {{0, 50}, {-10, 50}, {-10, 110}, {110, 110}, {110, 50}, {100, 50}}},
        {"one box, left and right edges high up: over it", Params(boxA, {0, 40}, boxA, {100, 40}, 10, true),
            {{0, 40}, {-10, 40}, {-10, -10}, {110, -10}, {110, 40}, {100, 40}}},
        {"one box, right edge to the bottom: around the corner", Params(boxA, {100, 30}, boxA, {40, 100}, 10, true),
            {{100, 30}, {110, 30}, {110, 110}, {40, 110}, {40, 100}}},
        {"one box, top to bottom (vertical exits)", Params(boxA, {20, 0}, boxA, {30, 100}, 10, true),
            {{20, 0}, {20, -10}, {-10, -10}, {-10, 110}, {30, 110}, {30, 100}}},
        {"right edges, A's box before B's: past B and back", Params(boxA, {100, 50}, {200, 0, 300, 100}, {300, 50}, 10),
            {{100, 50}, {150, 50}, {150, 110}, {310, 110}, {310, 50}, {300, 50}}},
        {"right edge to the left edge of a box lower left: along the gap between them",
            Params(boxA, {100, 50}, {-300, 300, -200, 400}, {-300, 350}, 10),
            {{100, 50}, {110, 50}, {110, 200}, {-310, 200}, {-310, 350}, {-300, 350}}},
        {"right edge to the left edge of a box beside it: around both, under them on a tie",
            Params(boxA, {100, 50}, {-300, 50, -200, 150}, {-300, 100}, 10),
            {{100, 50}, {110, 50}, {110, 160}, {-310, 160}, {-310, 100}, {-300, 100}}},
        {"right edge to the left edge of a wide box below: the shorter way round",
            Params(boxA, {100, 50}, {-300, 100, 300, 200}, {-300, 160}, 10),
            {{100, 50}, {110, 50}, {110, -10}, {-310, -10}, {-310, 160}, {-300, 160}}},
        {"bottom edge to a facing top edge: vertical route through the gap",
            Params(boxA, {20, 100}, {50, 300, 150, 400}, {80, 300}, 10), {{20, 100}, {20, 200}, {80, 200}, {80, 300}}},
    };
    // Each row's what text names the situation in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(Route(c.params), c.expected) << c.what;
}

// With Ortogonal cleared, the route is the straight line between the two link points.
TEST(ConnectorRoute, StraightWhenNotOrthogonal)
{
    TConnectorRouteParams p = Params({0, 0, 100, 100}, {100, 50}, {200, 200, 300, 300}, {250, 200}, 10);
    p.Ortogonal = false;
    EXPECT_EQ(Route(p), (TPointArray{{100, 50}, {250, 200}}));
    // Kept routes of a straight connector only move their ends.
    p.RerouteMode = rmNever;
    // Under rmNever the three kept points stay three: only the first and last are replaced by the
    // link points, and (5,5) in the middle keeps its place.
    TPointArray points{{0, 0}, {5, 5}, {9, 9}};
    TPointTypeArray types = Polyline(3);
    EXPECT_TRUE(BuildConnectorRoute(points, types, p));
    EXPECT_EQ(points, (TPointArray{{100, 50}, {5, 5}, {250, 200}}));
}

// As needed, a kept route follows its ends until a segment would enter a box.
TEST(ConnectorRoute, AsNeededStretchesThenReroutes)
{
    const TRect boxA{0, 0, 100, 100};
    // Laid out afresh, this is the catalogue's one-bend route (100,50), (250,50), (250,200),
    // checked to have three points below.
    TConnectorRouteParams p = Params(boxA, {100, 50}, {200, 200, 300, 300}, {250, 200}, 10);
    p.RerouteMode = rmAsNeeded;
    TPointArray points = Route(p);
    TPointTypeArray types = Polyline(points.size());
    ASSERT_EQ(points.size(), 3u);

    // Box B moves right: three points, the bend follows.
    p.RectB = {250, 200, 350, 300};
    // B and its link point move 50 to the right; the bend's x follows to 300 and the route keeps
    // its three points.
    p.LinkPointB = {300, 200};
    EXPECT_TRUE(BuildConnectorRoute(points, types, p));
    EXPECT_EQ(points, (TPointArray{{100, 50}, {300, 50}, {300, 200}}));

    // "Never" keeps the shape even when it now runs through box A.
    TConnectorRouteParams never = p;
    never.RerouteMode = rmNever;
    // B moves to the lower left of A, so stretching the bend to x -50 makes the first segment run
    // from (100,50) through box A; rmNever keeps it anyway.
    never.RectB = {-100, 200, 0, 300};
    never.LinkPointB = {-50, 200};
    TPointArray kept = points;
    TPointTypeArray keptTypes = types;
    EXPECT_TRUE(BuildConnectorRoute(kept, keptTypes, never));
    EXPECT_EQ(kept, (TPointArray{{100, 50}, {-50, 50}, {-50, 200}}));

    // As needed, the same move reroutes: the stretched first segment would cross box A.
    p.RectB = never.RectB;
    p.LinkPointB = never.LinkPointB;
    EXPECT_TRUE(BuildConnectorRoute(points, types, p));
    EXPECT_EQ(points, (TPointArray{{100, 50}, {110, 50}, {110, 150}, {-50, 150}, {-50, 200}}));
    EXPECT_EQ(types, Polyline(5));

    // An oblique segment in an orthogonal connector is laid out afresh.
    TPointArray oblique{{100, 50}, {120, 90}, {-50, 200}};
    TPointTypeArray obliqueTypes = Polyline(3);
    EXPECT_TRUE(BuildConnectorRoute(oblique, obliqueTypes, p));
    EXPECT_EQ(oblique, points);
}

// Kept routes: the end segments keep their direction, judged from the first
// segment of non-zero length.
TEST(ConnectorRoute, KeptEndSegmentsKeepTheirDirection)
{
    // Kept routes here move their ends from (0,0) and (100,100) to (10,5) and (95,110). A
    // horizontal end segment passes the new y to its neighbour, as (50,0) becomes (50,5); a
    // vertical one passes the new x, as (0,50) becomes (10,50). With three equal points, the
    // middle one neighbours both ends, and the expected row shows it taking B's y.
    TConnectorRouteParams p = Params(At({0, 0}), {10, 5}, At({100, 100}), {95, 110}, 0);
    p.RerouteMode = rmNever;
    struct Case {
        TPointArray before, after;
        const char* what;
    } cases[] = {
        {{{0, 0}, {50, 0}, {50, 100}, {100, 100}}, {{10, 5}, {50, 5}, {50, 110}, {95, 110}},
            "horizontal first and last"},
        {{{0, 0}, {0, 50}, {100, 50}, {100, 100}}, {{10, 5}, {10, 50}, {95, 50}, {95, 110}}, "vertical first and last"},
        {{{0, 0}, {0, 0}, {0, 50}, {100, 50}, {100, 100}}, {{10, 5}, {0, 5}, {0, 50}, {95, 50}, {95, 110}},
            "a zero-length first segment: the second is vertical, so the first counts as horizontal"},
        {{{0, 0}, {0, 0}, {0, 0}}, {{10, 5}, {0, 110}, {95, 110}}, "all points equal: horizontal"},
        {{{0, 0}, {100, 100}}, {{10, 5}, {95, 110}}, "two points become the link points"},
        {{{10, 5}, {50, 5}, {50, 110}, {95, 110}}, {{10, 5}, {50, 5}, {50, 110}, {95, 110}}, "ends in place"},
    };
    for (const Case& c : cases) {
        TPointArray points = c.before;
        TPointTypeArray types = Polyline(points.size());
        EXPECT_TRUE(BuildConnectorRoute(points, types, p)) << c.what;
        EXPECT_EQ(points, c.after) << c.what;
    }
}

TEST(ConnectorRoute, PathsThatAreNotOnePolylineAreLeftAlone)
{
    // For each shape that is not one open polyline, the router returns false and must leave both
    // arrays exactly as they were.
    const TConnectorRouteParams p = Params({0, 0, 100, 100}, {100, 50}, {200, 0, 300, 100}, {200, 50}, 10);
    struct Case {
        TPointTypeArray types;
        size_t pointCount;
        const char* what;
    } cases[] = {
        {{ptNode, ptControl, ptControl, ptEndNode}, 4, "a curve"},
        {{ptNode, ptEndNodeClose}, 2, "a closed figure"},
        {{ptNode, ptEndNode, ptNode, ptEndNode}, 4, "two figures"},
        {{ptNode, ptNode}, 2, "no end node"},
        {{ptNode, ptEndNode}, 3, "unequal lengths"},
        {{ptNode, TPointType(9), ptEndNode}, 3, "an unknown type"},
    };
    for (const Case& c : cases) {
        // Every point is (1,2), so any write by the router would show in the comparison that
        // follows.
        TPointArray points(c.pointCount, TPoint{1, 2});
        TPointTypeArray types = c.types;
        EXPECT_FALSE(BuildConnectorRoute(points, types, p)) << c.what;
        EXPECT_EQ(points, TPointArray(c.pointCount, TPoint{1, 2})) << c.what;
        EXPECT_EQ(types, c.types) << c.what;
    }
    // An empty path kept as it is: nothing to write.
    TConnectorRouteParams never = p;
    never.RerouteMode = rmNever;
    TPointArray none;
    TPointTypeArray noTypes;
    // An empty kept path gives false, while rmAlways on an empty path succeeds and builds a route.
    EXPECT_FALSE(BuildConnectorRoute(none, noTypes, never));
}

// Gaps and coordinates at the ends of the 32-bit range: the working rectangles
// are wider than 32 bits, the route still runs from A to B.
TEST(ConnectorRoute, HugeGapsAndCoordinates)
{
    // A's box starts at INT32_MIN and B's ends at INT32_MAX, so growing either by the gap leaves
    // the 32-bit range; only the ends of the route are checked.
    for (int32_t gap : {INT32_MAX, 1 << 30}) {
        for (bool same : {false, true}) {
            const TConnectorRouteParams p =
                Params({INT32_MIN, 0, 0, 100}, {0, 50}, {100, INT32_MIN, INT32_MAX, 0}, {200, 0}, gap, same);
            const TPointArray route = Route(p);
            ASSERT_GE(route.size(), 2u);
            EXPECT_EQ(route.front(), p.LinkPointA);
            EXPECT_EQ(route.back(), p.LinkPointB);
        }
    }
}

// Random box pairs with link points on their edges: every route laid out
// afresh is orthogonal, runs from A to B, leaves A and enters B from one of
// their sides (with a gap), and no inner segment enters either grown box.
TEST(ConnectorRoute, RandomBoxPairs)
{
    // The fixed seed makes the sweep the same on every run.
    std::mt19937 rng(2103);
    std::uniform_int_distribution<int32_t> coord(-1000, 1000), extent(10, 400), gapOf(0, 30), side(0, 3);
    // Picks a point on side s at a random thousandth of the way along; both x and y are drawn, and
    // each side uses only one of them.
    auto onEdge = [&](const TRect& r, int s) {
        std::uniform_int_distribution<int32_t> along(0, 1000);
        const int32_t x = r.Left + int32_t(int64_t(r.Width()) * along(rng) / 1000);
        const int32_t y = r.Top + int32_t(int64_t(r.Height()) * along(rng) / 1000);
        switch (s) {
        case lsTop: return TPoint{x, r.Top};
        case lsRight: return TPoint{r.Right, y};
        case lsBottom: return TPoint{x, r.Bottom};
        default: return TPoint{r.Left, y};
        }
    };
    // Names the side a segment heads to from from; equal points fall through to lsLeft.
    auto direction = [](TPoint from, TPoint to) {
        if (to.Y < from.Y)
            return lsTop;
        if (to.X > from.X)
            return lsRight;
        if (to.Y > from.Y)
            return lsBottom;
        return lsLeft;
    };
    int routes = 0;
    // Stops after 3000 routes or 20000 rounds; the closing check fails if skipped pairs leave
    // fewer than 3000.
    for (int round = 0; round < 20000 && routes < 3000; ++round) {
        // ra and rb only supply random top-left corners; the box sizes come from extent.
        const TRect ra{coord(rng), coord(rng), 0, 0}, rb{coord(rng), coord(rng), 0, 0};
        const TRect boxA{ra.Left, ra.Top, ra.Left + extent(rng), ra.Top + extent(rng)};
        const TRect boxB{rb.Left, rb.Top, rb.Left + extent(rng), rb.Top + extent(rng)};
        const int32_t gap = gapOf(rng);
        const TRect grownA = InflateRect(boxA, gap, gap), grownB = InflateRect(boxB, gap, gap);
        // Boxes whose grown rectangles meet leave no room for a route.
        if (!IntersectRect(InflateRect(grownA, 1, 1), InflateRect(grownB, 1, 1)).IsEmpty())
            continue;
        // Each end lies on a randomly chosen edge of its own box.
        const TPoint a = onEdge(boxA, side(rng)), b = onEdge(boxB, side(rng));
        const TPointArray route = Route(Params(boxA, a, boxB, b, gap));
        ++routes;
        const std::string what = "A " + std::to_string(a.X) + "," + std::to_string(a.Y) + " B " + std::to_string(b.X) +
                                 "," + std::to_string(b.Y) + " gap " + std::to_string(gap) + " points " +
                                 std::to_string(route.size());
        ASSERT_GE(route.size(), 2u) << what;
        // A route laid out afresh never needs more than six points.
        ASSERT_LE(route.size(), 6u) << what;
        EXPECT_EQ(route.front(), a) << what;
        EXPECT_EQ(route.back(), b) << what;
        for (size_t i = 0; i + 1 < route.size(); ++i)
            EXPECT_TRUE(route[i].X == route[i + 1].X || route[i].Y == route[i + 1].Y) << what << " segment " << i;
        // Skips points equal to a, so first indexes the far end of the first segment of non-zero
        // length.
        size_t first = 1;
        while (first < route.size() && route[first] == a)
            ++first;
        ASSERT_LT(first, route.size()) << what;
        // Likewise walks back past points equal to b to find the start of the last segment of
        // non-zero length.
        size_t last = route.size() - 2;
        while (last > 0 && route[last] == b)
            --last;
        // Without a gap a route may run along a box's edge from its link point.
        if (gap > 0) {
            // The side the route leaves by must be one that GetLinkSides allows for the link
            // point, and the same holds where it enters B.
            EXPECT_TRUE(GetLinkSides(a, boxA) >> direction(a, route[first]) & 1) << what;
            EXPECT_TRUE(GetLinkSides(b, boxB) >> direction(b, route[last]) & 1) << what;
        }
        // Only inner segments are checked: the first and last start on a box's edge and must cross
        // the gap around it.
        for (size_t i = 1; i + 2 < route.size(); ++i) {
            EXPECT_FALSE(SegmentCrossesRect(route[i], route[i + 1], grownA)) << what << " segment " << i;
            EXPECT_FALSE(SegmentCrossesRect(route[i], route[i + 1], grownB)) << what << " segment " << i;
        }
    }
    EXPECT_GE(routes, 3000);
}
