/*
 * Exercises the path geometry and edit routines on paths stored as a point array plus a parallel
 * point-type array: figure indexing, rejection of malformed input, cubic flattening, bounds, hit
 * testing on segments and whole paths, emitting paths to a sink or canvas, array resizing and the
 * growable point list. Type strings such as "NCCZ" spell one point type per letter, and the
 * expected figure indexes show that the spaces only separate figures and take no point. A
 * reference cubic evaluated in doubles measures flattening error independently of the code under
 * test. A recording sink turns every sink call into text, so whole call sequences are compared as
 * one string.
 */
#include "vector/path_geometry.h"
#include "vector/path_edit.h"

#include "path_test_util.h"
#include "platform/qt_canvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace varnex;
using namespace varnex::test;

namespace {

TPointArray Pts(std::initializer_list<TPoint> l) { return TPointArray(l); }

// Builds n distinct points whose x grows by 10 and whose y is i*7%13, so i = 3 gives (30, 8);
// tests that need only a count of points use it, and the bounds cases below are computed from
// these values.
TPointArray AnyPoints(size_t n)
{
    TPointArray p;
    for (size_t i = 0; i < n; ++i)
        p.push_back({int32_t(i * 10), int32_t(i * 7 % 13)});
    return p;
}

// A reference cubic Bezier in doubles; At evaluates the Bernstein form, so t = 0.5 weights the
// four points 1/8, 3/8, 3/8, 1/8.
struct TCubic {
    double x[4], y[4];
    void At(double t, double& px, double& py) const
    {
        const double u = 1 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        px = b0 * x[0] + b1 * x[1] + b2 * x[2] + b3 * x[3];
        py = b0 * y[0] + b1 * y[1] + b2 * y[2] + b3 * y[3];
    }
};

// Projects the point onto the segment, clamps the parameter to [0, 1] so ends are measured to the
// nearer end point, and falls back to the start point when the segment has zero length.
double DistToSegment(double px, double py, TPoint a, TPoint b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double l = dx * dx + dy * dy;
    double t = l > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / l : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

// Distance from q to the curve: a coarse scan, then a fine one around the best.
double DistToCurve(const TCubic& c, TPoint q)
{
    // The clamp keeps the fine scan, which reaches one coarse step either side of the best sample,
    // from leaving the curve at t = 0 or t = 1.
    auto dist = [&](double t) {
        double x, y;
        c.At(std::clamp(t, 0.0, 1.0), x, y);
        return std::hypot(x - q.X, y - q.Y);
    };
    double bestT = 0, best = 1e300;
    for (int s = 0; s <= 2000; ++s)
        if (double d = dist(s / 2000.0); d < best)
            best = d, bestT = s / 2000.0;
    // The fine scan steps by 1/2,000,000, refining the coarse minimum without a numeric root
    // search.
    for (int s = -1000; s <= 1000; ++s)
        best = std::min(best, dist(bestT + s / 1000.0 / 2000.0));
    return best;
}

// A sink that writes every call as text.
class TRecordingSink : public TPathSink {
public:
    // Each call appends one token: "B ", "M0,0; ", "L..", "C" with three points, "Z ", and the
    // final "E" or "A" with no trailing space.
    std::string Log;
    // Setting this to false makes BeginPath refuse, to test that the walk then stops without
    // aborting.
    bool BeginResult = true;
    bool BeginPath() override
    {
        Log += "B ";
        return BeginResult;
    }
    void MoveTo(TPoint p) override { Log += "M" + Text(p) + " "; }
    void LineTo(TPoint p) override { Log += "L" + Text(p) + " "; }
    void PolyBezierTo(TPoint a, TPoint b, TPoint c) override { Log += "C" + Text(a) + Text(b) + Text(c) + " "; }
    void CloseFigure() override { Log += "Z "; }
    void EndPath() override { Log += "E"; }
    void AbortPath() override { Log += "A"; }
    static std::string Text(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y) + ";"; }
};

} // namespace

// ---------------------------------------------------------------- figure index

TEST(PathInfo, FiguresFromTypes)
{
    // Each expected figure lists its first index, its end node's index, the index of its last
    // point (past the end node when closing control points follow), whether it is closed and
    // whether it holds a curve; -1 marks a tail with no end node.
    struct Case {
        const char* types;
        bool isCurve;
        std::vector<TPathFigureInfo> figures;
    } cases[] = {
        {"NNE", false, {{0, 2, 2, false, false}}},
        {"NNZ", false, {{0, 2, 2, true, false}}},
        {"NNZCC", true, {{0, 2, 4, true, true}}},
        {"NCCNE", true, {{0, 4, 4, false, true}}},
        {"NNE NNNZ", false, {{0, 2, 2, false, false}, {3, 6, 6, true, false}}},
        {"E Z", false, {{0, 0, 0, false, false}, {1, 1, 1, true, false}}},
        // A tail without end node is a figure without segments.
        {"NNE NN", false, {{0, 2, 2, false, false}, {3, -1, -1, false, false}}},
        // The tail's curve does not make the path a curve.
        {"NNE NCCN", false, {{0, 2, 2, false, false}, {3, -1, -1, false, true}}},
        // Control points after an open end belong to the figure.
        {"NECC NZ", true, {{0, 1, 3, false, true}, {4, 5, 5, true, false}}},
    };
    for (const Case& c : cases) {
        const TPointTypeArray t = Types(c.types);
        TPathInfo info;
        // IsCurve is preset to the opposite of the expected value, so the check proves GetPathInfo
        // writes it.
        info.IsCurve = !c.isCurve;
        GetPathInfo(AnyPoints(t.size()), t, info);
        EXPECT_EQ(info.PointCount, int32_t(t.size())) << c.types;
        EXPECT_EQ(info.IsCurve, c.isCurve) << c.types;
        EXPECT_EQ(info.Figures, c.figures) << c.types;
    }
}

TEST(PathInfo, EmptyPathEmptiesFiguresOnly)
{
    TPathInfo info;
    info.PointCount = 7;
    info.IsCurve = true;
    info.Figures.push_back({});
    // An empty path clears Figures and IsCurve but leaves PointCount at the sentinel 7.
    GetPathInfo({}, {}, info);
    EXPECT_TRUE(info.Figures.empty());
    EXPECT_FALSE(info.IsCurve);
    EXPECT_EQ(info.PointCount, 7);
}

TEST(PathInfo, FigureIndex)
{
    TPathInfo info;
    const TPointTypeArray t = Types("NNZCC NE NN");
    GetPathInfo(AnyPoints(t.size()), t, info);
    // For "NNZCC NE NN" the closing control points 3 and 4 belong to figure 0, points 5 and 6 to
    // figure 1, and the tail 7 and 8 to no figure because it has no end node.
    const int32_t expected[] = {0, 0, 0, 0, 0, 1, 1, -1, -1};
    for (int32_t i = 0; i < int32_t(t.size()); ++i)
        EXPECT_EQ(GetFigureIndex(info, i), expected[i]) << i;
    // Indexes outside the points also map to no figure.
    EXPECT_EQ(GetFigureIndex(info, -1), -1);
    EXPECT_EQ(GetFigureIndex(info, 100), -1);
}

// ---------------------------------------------------------------- malformed paths

namespace {

// A path as it may come from a file, with what makes it malformed.
struct TMalformedCase {
    TPointTypeArray Types;
    // Kept apart from Types so that cases can give more or fewer points than types.
    size_t PointCount;
    const char* Why;
    // The figure index still comes out (only the walk meets the fault).
    bool HasFigures;
};

std::vector<TMalformedCase> MalformedCases()
{
    return {
        {Types("NNE"), 2, "fewer points than types", false},
        {Types("NE"), 3, "more points than types", false},
        {{}, 2, "points without types", false},
        {{ptNode, TPointType(7), ptEndNode}, 3, "unknown type", false},
        {{ptNode, ptNode, TPointType(255)}, 3, "unknown type as the end", false},
        {Types("NCE"), 3, "one control point, then the end node", true},
        {Types("NCNE"), 4, "single control point", true},
        {Types("NCCCNE"), 6, "three control points", true},
        {Types("NNCCCE"), 6, "curve ending at a control point", true},
        {Types("CNE"), 3, "figure starting with a control point", true},
        {Types("NZCCCNE"), 7, "figure after a closing curve starts with a control point", true},
        {Types("NZCN"), 4, "closing curve with a node for its second control point", true},
        {Types("NNE NNNZ NCNE"), 11, "a good start, the fault in the last figure", true},
    };
}

// gtest prints a parameter through this, so failures show the case's reason instead of raw bytes.
void PrintTo(const TMalformedCase& c, std::ostream* os) { *os << c.Why; }

// The rectangle bounds leave after a refused walk: its first point, or the
// empty rectangle when the walk never began.
class MalformedPath : public ::testing::TestWithParam<TMalformedCase> {
protected:
    void SetUp() override
    {
        // Copies are taken before the test runs so ExpectUnchanged can show that every refusal
        // leaves both arrays as they were.
        P = AnyPoints(GetParam().PointCount);
        T = GetParam().Types;
        P0 = P;
        T0 = T;
    }
    void ExpectUnchanged()
    {
        EXPECT_EQ(P, P0);
        EXPECT_EQ(T, T0);
    }
    TPointArray P, P0;
    TPointTypeArray T, T0;
};

} // namespace

TEST_P(MalformedPath, GeometryRoutinesReturnFalse)
{
    TPathInfo info;
    // The sentinel shows that a path whose figures cannot be indexed does not get its PointCount
    // written.
    info.PointCount = 99;
    GetPathInfo(P, T, info);
    if (!GetParam().HasFigures) {
        EXPECT_TRUE(info.Figures.empty());
        EXPECT_EQ(info.PointCount, 99);
    }

    // Each routine is checked twice, once building nothing in advance and once with the info
    // computed above, so a prebuilt index does not let a malformed path through.
    for (const TPathInfo* given : {static_cast<const TPathInfo*>(nullptr), static_cast<const TPathInfo*>(&info)}) {
        SCOPED_TRACE(given ? "own path info" : "no path info");
        TRect r{1, 2, 3, 4};
        EXPECT_FALSE(GetPathBounds(P, T, r, given));

        TRecordingSink sink;
        bool complete = true;
        EXPECT_FALSE(CreatePath(sink, P, T, given, true, complete));
        EXPECT_FALSE(complete);
        ASSERT_FALSE(sink.Log.empty());
        EXPECT_EQ(sink.Log.back(), 'A') << sink.Log; // the begun path is aborted

        TNearestPointInfo nearest;
        // Both with and without a nearest record the call must fail, and the record must not point
        // past the points.
        EXPECT_FALSE(PointOnPath(P, T, {1000, 1000}, given, &nearest, 5, true, true));
        EXPECT_FALSE(PointOnPath(P, T, {1000, 1000}, given, nullptr, 5, true, false));
        EXPECT_LT(nearest.Index, int32_t(P.size()));

        EXPECT_FALSE(FlattenPath(P, T, given, 1));
        ExpectUnchanged();

        // Every mode is walked with the target it writes to; pmHitTest has none and reports only
        // through Nearest.
        for (const TPathProcessMode mode : {TPathProcessMode::pmFlatten, TPathProcessMode::pmHitTest,
                 TPathProcessMode::pmBounds, TPathProcessMode::pmGdiPath}) {
            TPointList list;
            TRecordingSink walkSink;
            TRect bounds;
            TPathProcessParams params;
            params.PathInfo = given;
            params.Mode = mode;
            params.Nearest = &nearest;
            if (mode == TPathProcessMode::pmFlatten)
                params.Target = &list;
            else if (mode == TPathProcessMode::pmBounds)
                params.Target = &bounds;
            else if (mode == TPathProcessMode::pmGdiPath)
                params.Target = static_cast<TPathSink*>(&walkSink);
            EXPECT_FALSE(ProcessPath(P, T, params)) << int(mode);
        }
    }
}

TEST_P(MalformedPath, EditRoutinesDoNothing)
{
    // The sentinels 5 must be overwritten with -1 when no segment is found.
    int32_t i1 = 5, i2 = 5;
    EXPECT_FALSE(FindNearestPathSegment(P, T, {1, 1}, true, nullptr, nullptr, i1, i2));
    EXPECT_EQ(i1, -1);
    EXPECT_EQ(i2, -1);
    EXPECT_EQ(InsertNearestPoint(P, T, {1, 1}, nullptr, 5), -1);
    for (int32_t a = 0; a < int32_t(P.size()); ++a)
        EXPECT_EQ(InsertPathPoint(P, T, a, nullptr, 5, {1, 1}, a + 1), -1) << a;
    // Two selections, every point and only the first, so both whole-path and single-point edits
    // are refused.
    const TPointSelection all(P.size(), true), first = [&] {
        TPointSelection s(P.size());
        if (!s.empty())
            s[0] = true;
        return s;
    }();
    EXPECT_EQ(GetEditPathCaps(P, T, all), 0);
    EXPECT_EQ(GetEditPathCaps(P, T, first), 0);
    const TPointsOffset offset{10, 10, true};
    // Edit codes 0 through 5 are cast from int so each edit kind is tried on each malformed path.
    for (int code = 0; code <= 5; ++code) {
        EXPECT_FALSE(EditPath(P, T, all, TPathEditCode(code), &offset)) << code;
        EXPECT_FALSE(EditPath(P, T, first, TPathEditCode(code), &offset)) << code;
    }
    ExpectUnchanged();
    // Array surgery reads no types: only unequal lengths stop it.
    if (P.size() != T.size()) {
        EXPECT_FALSE(ChangePathCount(P, T, 0, 1));
        EXPECT_FALSE(ChangePathCount(P, T, 0, -1));
        ExpectUnchanged();
    }
}

INSTANTIATE_TEST_SUITE_P(PathChecks, MalformedPath, ::testing::ValuesIn(MalformedCases()),
    [](const ::testing::TestParamInfo<TMalformedCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.Why))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// What the walk emitted before it met a control point where a segment starts stays.
TEST(PathChecks, RefusedWalkKeepsWhatItEmitted)
{
    const TPointArray p = Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    // The second segment starts at a lone control point, so the walk emits the first line, meets
    // the fault and stops.
    const TPointTypeArray t = Types("NNCNE");
    TRecordingSink sink;
    TPathProcessParams params;
    params.Mode = TPathProcessMode::pmGdiPath;
    params.Target = static_cast<TPathSink*>(&sink);
    EXPECT_FALSE(ProcessPath(p, t, params));
    // ProcessPath is driven directly, not through CreatePath, so nothing appends "E" or "A" after
    // the refusal.
    EXPECT_EQ(sink.Log, "M0,0; L10,0; ");
    // The figure that was begun before the fault is still counted.
    EXPECT_EQ(params.FigureCount, 1);

    // A hit found before the fault ends the walk there, as every first hit does.
    EXPECT_TRUE(PointOnPath(p, t, {5, 0}, nullptr, nullptr, 1, false, true));
    // With a nearest record the walk keeps going after a hit to find the closest segment, reaches
    // the fault and fails.
    TNearestPointInfo nearest;
    EXPECT_FALSE(PointOnPath(p, t, {5, 0}, nullptr, &nearest, 1, false, true));
}

// Figures without an end node have no segments; the walk passes them by, and
// only the edits, which take well-made paths, refuse a stray control point.
TEST(PathChecks, FiguresWithoutEndNodeHaveNoSegments)
{
    // For each case: whether the path counts as well made, the types after flattening, the bounds,
    // and whether its first point is hit.
    struct Case {
        const char* types;
        bool wellMade;
        const char* flattened;
        TRect bounds;
        bool hitAtFirstPoint;
    } cases[] = {
        {"NEC", false, "NEE", {0, 0, 20, 7}, true},      // a control point after the last end node
        {"NZC", false, "NZE", {0, 0, 20, 7}, true},      // the same after a closing end: a straight closing segment
        {"NCC", false, "E", {0, 0, 0, 0}, false},        // a curve that never reaches an end node
        {"NNE NCC", false, "NNEE", {0, 0, 30, 8}, true}, // the same after a good figure
        {"NNE NN", true, "NNEE", {0, 0, 30, 8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        // With AnyPoints, three points are (0,0), (10,7), (20,1), which gives the {0,0,20,7}
        // bounds of the first two cases; the stray control point still counts toward the bounds.
        TPointArray p = AnyPoints(Types(c.types).size());
        TPointTypeArray t = Types(c.types);
        EXPECT_EQ(IsPathWellMade(p, t), c.wellMade);
        TRect r;
        EXPECT_TRUE(GetPathBounds(p, t, r));
        EXPECT_EQ(r, c.bounds);
        TNearestPointInfo nearest;
        // Tolerance 1 with both fill and stroke; a figure that never reaches an end node has
        // nothing to hit.
        EXPECT_EQ(PointOnPath(p, t, p[0], nullptr, &nearest, 1, true, true), c.hitAtFirstPoint);
        bool complete = false;
        TRecordingSink sink;
        EXPECT_TRUE(CreatePath(sink, p, t, nullptr, true, complete));
        EXPECT_TRUE(complete);
        // Edit caps are nonzero only for a well-made path, even though every walk above succeeds.
        EXPECT_EQ(GetEditPathCaps(p, t, TPointSelection(p.size(), true)) != 0, c.wellMade);
        EXPECT_TRUE(FlattenPath(p, t, nullptr, 1));
        EXPECT_EQ(TypeText(t), c.flattened);
    }
}

TEST(PathChecks, WellMadePathsPass)
{
    // The accepted shapes include the empty path, a lone end node, and closing control points
    // after either kind of end.
    for (const char* s :
        {"", "E", "Z", "NE", "NZ", "NCCE", "NCCZ", "NZCC", "NECC", "NCCNCCZCC", "NNE NN", "NNE NCCN", "NECC NZ"}) {
        const TPointTypeArray t = Types(s);
        EXPECT_TRUE(IsPathWellMade(AnyPoints(t.size()), t)) << s;
    }
    // Every malformed case that the walk refuses must also fail the well-made check.
    for (const TMalformedCase& c : MalformedCases())
        EXPECT_FALSE(IsPathWellMade(AnyPoints(c.PointCount), c.Types)) << c.Why;
}

// A walk without the target its mode writes to is refused, not run.
TEST(PathChecks, WalkWithoutItsTarget)
{
    const TPointArray p = Pts({{0, 0}, {10, 0}});
    const TPointTypeArray t = Types("NE");
    TRect r;
    for (const TPathProcessMode mode :
        {TPathProcessMode::pmFlatten, TPathProcessMode::pmBounds, TPathProcessMode::pmGdiPath}) {
        TPathProcessParams params;
        params.Mode = mode;
        // No target at all is refused in every mode.
        EXPECT_FALSE(ProcessPath(p, t, params)) << int(mode);
        // The second try gives pmBounds an empty target value and gives the other modes the
        // rectangle, which is not what flattening or the sink walk writes to; both are refused.
        params.Target = mode == TPathProcessMode::pmBounds ? decltype(params.Target)() : decltype(params.Target)(&r);
        EXPECT_FALSE(ProcessPath(p, t, params)) << int(mode);
    }
    TPathProcessParams unknown;
    // A mode value outside the listed ones is refused even with a target.
    unknown.Mode = static_cast<TPathProcessMode>(9);
    unknown.Target = &r;
    EXPECT_FALSE(ProcessPath(p, t, unknown));
}

TEST(PathChecks, ForeignPathInfo)
{
    const TPointArray p = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const TPointTypeArray t = Types("NNNZ");
    TNearestPointInfo nearest;

    // Built for another point count: the walk refuses without raising.
    TPathInfo other;
    // An info for three points is used on four, so its PointCount alone must cause the refusal.
    GetPathInfo(AnyPoints(3), Types("NNE"), other);
    TRect r;
    EXPECT_FALSE(GetPathBounds(p, t, r, &other));
    EXPECT_FALSE(PointOnPath(p, t, {5, 5}, &other, &nearest, 1, true, true));

    // Right count, indexes outside the points.
    TPathInfo bad;
    bad.PointCount = 4;
    // In turn: a last index past the points, a negative first index, a first index after the end
    // node, an open figure that has a last point but no end node, and a first index equal to the
    // count.
    for (const TPathFigureInfo& figure : {TPathFigureInfo{0, 3, 9, true, false}, TPathFigureInfo{-1, 3, 3, true, false},
             TPathFigureInfo{2, 1, 3, true, false}, TPathFigureInfo{0, -1, 3, false, false},
             TPathFigureInfo{4, -1, -1, false, false}}) {
        bad.Figures = {figure};
        EXPECT_FALSE(GetPathBounds(p, t, r, &bad)) << figure.FirstNode << " " << figure.LastNode;
        EXPECT_FALSE(PointOnPath(p, t, {5, 5}, &bad, &nearest, 1, true, true));
    }

    // A closed figure whose end is not a closing node: its last segment would
    // run past the points.
    bad.Figures = {{0, 3, 3, true, false}};
    const TPointTypeArray open = Types("NNNE");
    EXPECT_FALSE(GetPathBounds(p, open, r, &bad));

    // Right count and in range but describing other figures: no read outside.
    bad.Figures = {{1, 2, 2, true, false}, {3, 3, 3, false, false}};
    EXPECT_TRUE(GetPathBounds(p, t, r, &bad));
    EXPECT_EQ(r, Rect(0, 0, 10, 10));
}

// ---------------------------------------------------------------- flattening

TEST(FlattenPath, ClosedTriangleHasThreeEntries)
{
    // Straight segments pass through flattening unchanged, and the closed figure keeps its single
    // closing end.
    TPointArray p = Pts({{0, 0}, {100, 0}, {50, 80}});
    TPointTypeArray t = Types("NNZ");
    ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
    EXPECT_EQ(p, Pts({{0, 0}, {100, 0}, {50, 80}}));
    EXPECT_EQ(TypeText(t), "NNZ");
}

TEST(FlattenPath, FiguresKeepTheirEnds)
{
    TPointArray p = Pts({{0, 0}, {10, 0}, {20, 0}, {0, 50}, {10, 60}, {0, 70}, {30, 30}});
    // The lone "Z" figure of one point survives as its own figure.
    TPointTypeArray t = Types("NNE NNZ Z");
    ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
    EXPECT_EQ(TypeText(t), "NNENNZZ");
    EXPECT_EQ(p, Pts({{0, 0}, {10, 0}, {20, 0}, {0, 50}, {10, 60}, {0, 70}, {30, 30}}));
}

TEST(FlattenPath, CurvesStayWithinTheToleranceOfTheTrueCurve)
{
    struct Case {
        TCubic c;
        bool closing;
    } curves[] = {
        {{{0, 0, 100, 100}, {0, 100, 100, 0}}, false},
        {{{0, 300, -200, 1000}, {0, 900, 900, 0}}, false},     // an S with a loop-free bend
        {{{0, 10000, 0, 10000}, {0, 0, 10000, 10000}}, false}, // an S across a large square
        {{{50, 0, 100, 50}, {0, 0, 100, 100}}, true},          // closing curve back to the first node
    };
    for (const Case& c : curves) {
        size_t lastCount = 0;
        // Larger flatness means a finer result: the tolerance below shrinks from 5 at 0.25 to
        // about 1.06 at 16, and the point count must never drop.
        for (float flatness : {0.25f, 1.0f, 4.0f, 16.0f}) {
            TPointArray p;
            TPointTypeArray t;
            if (c.closing) {
                // (x3,y3) Z then the controls back to (x0,y0).
                p = Pts({{int32_t(c.c.x[3]), int32_t(c.c.y[3])}, {int32_t(c.c.x[0]), int32_t(c.c.y[0])},
                    {int32_t(c.c.x[1]), int32_t(c.c.y[1])}, {int32_t(c.c.x[2]), int32_t(c.c.y[2])}});
                t = Types("NZCC");
            } else {
                for (int k = 0; k < 4; ++k)
                    p.push_back({int32_t(c.c.x[k]), int32_t(c.c.y[k])});
                t = Types("NCCE");
            }
            ASSERT_TRUE(FlattenPath(p, t, nullptr, flatness));
            SCOPED_TRACE(testing::Message() << "flatness " << flatness << " points " << p.size());
            ASSERT_GE(p.size(), 2u);
            // After flattening only plain nodes remain, followed by the original kind of end.
            EXPECT_EQ(t.back(), c.closing ? ptEndNodeClose : ptEndNode);
            for (size_t k = 0; k + 1 < t.size(); ++k)
                EXPECT_EQ(t[k], ptNode);
            TPointArray poly = p;
            // The closing segment back to the first point is part of the closed outline, so it is
            // added before measuring.
            if (c.closing)
                poly.push_back(p.front());
            const double tol = 1.0 / flatness + 1.0; // the flatness bound plus integer rounding
            // Every output point lies on the curve (within rounding) ...
            for (const TPoint& q : p) {
                // Output points may sit off the curve only by rounding to integers.
                EXPECT_LE(DistToCurve(c.c, q), 1.0) << q.X << "," << q.Y;
            }
            // ... and the curve lies within the tolerance of the polyline.
            for (int s = 0; s <= 1000; ++s) {
                double x, y;
                c.c.At(s / 1000.0, x, y);
                double best = 1e300;
                for (size_t k = 0; k + 1 < poly.size(); ++k)
                    best = std::min(best, DistToSegment(x, y, poly[k], poly[k + 1]));
                EXPECT_LE(best, tol) << "t=" << s / 1000.0;
            }
            EXPECT_GE(p.size(), lastCount);
            lastCount = p.size();
        }
    }
}

TEST(FlattenPath, StraightAndDegenerateCurvesCostOneStep)
{
    struct Case {
        TPointArray in;
        TPointArray out;
    } cases[] = {
        {Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), Pts({{0, 0}, {30, 0}})},
        {Pts({{5, 5}, {5, 5}, {5, 5}, {5, 5}}), Pts({{5, 5}, {5, 5}})},
        {Pts({{-7, 3}, {-7, 3}, {-7, 3}, {-7, 3}}), Pts({{-7, 3}, {-7, 3}})},
    };
    for (const Case& c : cases) {
        TPointArray p = c.in;
        TPointTypeArray t = Types("NCCE");
        ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
        EXPECT_EQ(p, c.out);
        EXPECT_EQ(TypeText(t), "NE");
    }
}

TEST(FlattenPath, HalvesRoundToEven)
{
    // The first flat piece ends at the curve's midpoint, whose x is dx + 0.5.
    struct Case {
        // At t = 0.5 the curve is at ((8dx+4)/8, 3) = (dx+0.5, 3); halves round to even, so dx = 1
        // gives 1.5 to 2, dx = -1 gives -0.5 to 0, and dx = -2 gives -1.5 to -2.
        int32_t dx;
        int32_t midX;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {-1, 0}, {-2, -2}};
    for (const Case& c : cases) {
        TPointArray p = Pts({{c.dx, 0}, {c.dx, 4}, {c.dx + 1, 4}, {c.dx + 1, 0}});
        TPointTypeArray t = Types("NCCE");
        ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
        EXPECT_EQ(p, Pts({{c.dx, 0}, {c.midX, 3}, {c.dx + 1, 0}})) << c.dx;
    }
}

TEST(FlattenPath, ExtremeCoordinatesAndFlatnessTerminate)
{
    // The cases span the full int32 range, all points at the maximum, and NaN, huge, zero and
    // negative flatness; each need only terminate, keep its end node and stay under 100000 points.
    const int32_t big = std::numeric_limits<int32_t>::max(), small = std::numeric_limits<int32_t>::min();
    struct Case {
        TPointArray p;
        float flatness;
    } cases[] = {
        {Pts({{small, small}, {big, small}, {small, big}, {big, big}}), 1},
        {Pts({{big, big}, {big, big}, {big, big}, {big, big}}), 1},
        {Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), std::numeric_limits<float>::quiet_NaN()},
        {Pts({{0, 0}, {0, 3}, {3, 3}, {3, 0}}), 1e30f},
        {Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), 0},
        {Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), -1},
    };
    for (const Case& c : cases) {
        TPointArray p = c.p;
        TPointTypeArray t = Types("NCCE");
        ASSERT_TRUE(FlattenPath(p, t, nullptr, c.flatness));
        EXPECT_EQ(t.back(), ptEndNode);
        EXPECT_LT(p.size(), 100000u);
    }
}

// ---------------------------------------------------------------- bounds

TEST(PathBounds, OutlineNotControlPolygon)
{
    struct Case {
        TPointArray p;
        const char* types;
        TRect bounds;
    } cases[] = {
        {Pts({{10, 20}, {30, 5}}), "NE", Rect(10, 5, 30, 20)}, // right/bottom are the largest coordinates
        {Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), "NCCE", Rect(0, 0, 100, 75)},
        {Pts({{0, 0}, {0, -100}, {100, -100}, {100, 0}}), "NCCZ", Rect(0, -75, 100, 0)},
        {Pts({{5, 5}}), "E", Rect(5, 5, 5, 5)},
        {Pts({{0, 0}, {10, 0}, {50, 50}, {60, 40}}), "NE NN", Rect(0, 0, 50, 50)}, // a tail adds its first point
    };
    for (const Case& c : cases) {
        TRect r{1, 2, 3, 4};
        EXPECT_TRUE(GetPathBounds(c.p, Types(c.types), r)) << c.types;
        EXPECT_EQ(r, c.bounds) << c.types;
    }
    TRect r{1, 2, 3, 4};
    // An empty path fails and resets the rectangle to the empty one.
    EXPECT_FALSE(GetPathBounds({}, {}, r));
    EXPECT_EQ(r, TRect{});
}

// ---------------------------------------------------------------- point on line

TEST(PointOnLine, StrokeHits)
{
    struct Case {
        TPoint p, a, b;
        int32_t delta;
        bool hit;
    } cases[] = {
        {{50, 10}, {0, 0}, {100, 0}, 10, true}, // distance exactly delta
        {{50, 10}, {0, 0}, {100, 0}, 9, false},
        {{50, -10}, {0, 0}, {100, 0}, 10, true},
        {{110, 0}, {0, 0}, {100, 0}, 10, true}, // beyond the end, inside the grown box
        {{111, 0}, {0, 0}, {100, 0}, 10, false},
        {{50, 0}, {0, 0}, {100, 0}, 0, false}, // zero tolerance never hits
        {{8, 9}, {5, 5}, {5, 5}, 4, true},     // degenerate segment: box rule (distance 5)
        {{10, 5}, {5, 5}, {5, 5}, 4, false},
        {{57, 50}, {0, 0}, {100, 100}, 5, true},  // diagonal: distance 4.95
        {{58, 50}, {0, 0}, {100, 100}, 5, false}, // 5.66
        {{0, 0}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointOnLine(c.p, c.a, c.b, nullptr, nullptr, c.delta), c.hit)
            << c.p.X << "," << c.p.Y << " delta " << c.delta;
}

TEST(PointOnLine, NearestRecord)
{
    struct Case {
        TPoint p, a, b;
        TPoint point;
        int32_t index;
        float sqrDist;
    } cases[] = {
        {{50, 10}, {0, 0}, {100, 0}, {50, 0}, 3, 100},
        {{-10, 5}, {0, 0}, {100, 0}, {0, 0}, 3, 125},   // before A: A with Index0
        {{120, 5}, {0, 0}, {100, 0}, {100, 0}, 4, 425}, // past B: B with Index1
        {{50, 50}, {0, 0}, {0, 0}, {0, 0}, 3, 5000},    // degenerate
        {{10, 3}, {0, 0}, {20, 10}, {9, 5}, 3, 3.2f},   // foot rounded: (9.2, 4.6)
    };
    for (const Case& c : cases) {
        TNearestPointInfo n;
        // Index -1 marks an empty record; Index0 and Index1 are the indices that the call copies
        // into Index for a foot on the line or at A, or for a foot at B.
        n.Index = -1;
        n.Index0 = 3;
        n.Index1 = 4;
        // Delta 0 makes a hit impossible, so only the nearest record is under test.
        EXPECT_FALSE(PointOnLine(c.p, c.a, c.b, &n, nullptr, 0));
        EXPECT_TRUE(n.IsNewFound);
        EXPECT_EQ(n.Point, c.point);
        EXPECT_EQ(n.Index, c.index);
        EXPECT_FLOAT_EQ(n.SqrDist, c.sqrDist);
    }
    // A held record as near as the new segment is kept.
    TNearestPointInfo n;
    n.Index = 7;
    n.SqrDist = 100;
    n.Point = {1, 1};
    n.Index0 = 3;
    EXPECT_FALSE(PointOnLine({50, 10}, {0, 0}, {100, 0}, &n, nullptr, 0));
    EXPECT_FALSE(n.IsNewFound);
    EXPECT_EQ(n.Index, 7);
    EXPECT_EQ(n.Point, Point(1, 1));
    // A held record that is farther is replaced.
    n.SqrDist = 101;
    PointOnLine({50, 10}, {0, 0}, {100, 0}, &n, nullptr, 0);
    EXPECT_TRUE(n.IsNewFound);
    EXPECT_EQ(n.Index, 3);
    // The end point is tested against the held distance again.
    n.Index = 7;
    n.SqrDist = 200;
    n.Point = {1, 1};
    PointOnLine({120, 5}, {0, 0}, {100, 0}, &n, nullptr, 0); // line distance 25, end point 425
    EXPECT_FALSE(n.IsNewFound);
    EXPECT_EQ(n.Index, 7);
}

TEST(PointOnLine, Crossings)
{
    struct Case {
        TPoint p, a, b;
        std::vector<int32_t> before, after;
    } cases[] = {
        {{0, 5}, {10, 0}, {10, 10}, {5, 20}, {5, 10, 20}},
        {{0, 5}, {10, 10}, {10, 0}, {5, 20}, {5, 10, 20}}, // either direction
        {{0, 0}, {10, 0}, {10, 10}, {}, {10}},             // lower end included
        {{0, 10}, {10, 0}, {10, 10}, {}, {}},              // upper end excluded
        {{0, 0}, {10, 10}, {10, 0}, {}, {10}},
        {{0, 5}, {0, 5}, {100, 5}, {}, {}},                  // horizontal adds none
        {{0, 5}, {10, 0}, {10, 10}, {10, 10}, {10, 10, 10}}, // equal values
        {{0, 1}, {0, 0}, {10, 3}, {}, {3}},                  // 10/3 truncated
        {{0, 1}, {0, 0}, {-10, 3}, {}, {-3}},                // toward zero
        {{0, 0}, {-2000000000, -2000000000}, {2000000000, 2000000000}, {}, {0}},
        {{0, 0}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> list = c.before;
        // Only the crossing list is passed, so the call collects crossings and records no nearest
        // point.
        PointOnLine(c.p, c.a, c.b, nullptr, &list, 0);
        EXPECT_EQ(list, c.after) << c.a.X << "," << c.a.Y << " " << c.b.X << "," << c.b.Y;
    }
}

// ---------------------------------------------------------------- point on path

TEST(PointOnPath, SquareWithHoleEvenOdd)
{
    const TPointArray p = Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {25, 25}, {75, 25}, {75, 75}, {25, 75}});
    // Two closed squares, the inner one a hole under even-odd counting of crossings.
    const TPointTypeArray t = Types("NNNZ NNNZ");
    struct Case {
        TPoint p;
        bool fill;       // fill only
        bool fillStroke; // fill and a stroke of 2
        bool stroke;     // stroke of 2 only
    } cases[] = {
        {{10, 50}, true, true, false},
        {{50, 50}, false, false, false}, // in the hole
        {{50, 10}, true, true, false},
        {{150, 50}, false, false, false},
        {{-1, 50}, false, true, true},
        {{0, 50}, true, true, true},   // left edge: inside
        {{100, 50}, true, true, true}, // right edge: inside by the crossing rule
        {{25, 50}, true, true, true},  // the hole's left edge
        {{75, 50}, true, true, true},  // the hole's right edge
        {{74, 50}, false, true, true},
        {{50, 0}, true, true, true},    // top edge: crossings at y = 0 count
        {{50, 100}, false, true, true}, // bottom edge: upper ends excluded
        {{101, 50}, false, true, true},
        {{103, 50}, false, false, false},
    };
    for (const Case& c : cases) {
        // Each point is tried with fill alone at tolerance 0, with fill plus a stroke of 2, and
        // with the stroke alone.
        EXPECT_EQ(PointOnPath(p, t, c.p, nullptr, nullptr, 0, true, false), c.fill) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(PointOnPath(p, t, c.p, nullptr, nullptr, 2, true, true), c.fillStroke) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(PointOnPath(p, t, c.p, nullptr, nullptr, 2, false, true), c.stroke) << c.p.X << "," << c.p.Y;
    }
}

TEST(PointOnPath, OpenFiguresHaveNoInterior)
{
    // Figure 1 is an open square, figure 2 a closed one beside it.
    const TPointArray p = Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {200, 0}, {300, 0}, {300, 100}, {200, 100}});
    // "E" leaves the first square open and "Z" closes the second.
    const TPointTypeArray t = Types("NNNE NNNZ");
    struct Case {
        TPoint p;
        bool fill, stroke;
    } cases[] = {
        {{50, 50}, false, false},
        {{250, 50}, true, false},
        {{0, 50}, false, false}, // the open figure's missing side
        {{50, 0}, false, true},
        {{200, 50}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointOnPath(p, t, c.p, nullptr, nullptr, 1, true, false), c.fill) << c.p.X;
        EXPECT_EQ(PointOnPath(p, t, c.p, nullptr, nullptr, 1, false, true), c.stroke) << c.p.X;
    }
}

TEST(PointOnPath, CurvesAndNearest)
{
    // A closed half disc: the curve bulges down to y = 75 and closes along y = 0.
    const TPointArray p = Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    const TPointTypeArray closed = Types("NCCZ");
    const TPointTypeArray open = Types("NCCE");
    // The curve's midpoint is (50,75), so (50,74) is inside the closed shape and (50,77) is not.
    EXPECT_TRUE(PointOnPath(p, closed, {50, 74}, nullptr, nullptr, 0, true, false));
    EXPECT_FALSE(PointOnPath(p, closed, {50, 77}, nullptr, nullptr, 0, true, false));
    // With a stroke of 3, (50,77) lies 2 below the curve and hits, while (50,80) lies 5 below and
    // misses.
    EXPECT_TRUE(PointOnPath(p, open, {50, 77}, nullptr, nullptr, 3, false, true));
    EXPECT_FALSE(PointOnPath(p, open, {50, 80}, nullptr, nullptr, 3, false, true));
    EXPECT_FALSE(PointOnPath(p, open, {50, 40}, nullptr, nullptr, 3, true, true)); // open: no interior

    TNearestPointInfo n;
    n.Index = 42;
    EXPECT_FALSE(PointOnPath(p, open, {50, 90}, nullptr, &n, 0, false, true));
    // The nearest point on the curve is reported with the index of the curve's first node and the
    // curve parameter; from (50,90) it is about (50,75), 15 away, so SqrDist is near 225.
    EXPECT_EQ(n.Index, 0);
    EXPECT_NEAR(n.Point.X, 50, 1);
    EXPECT_NEAR(n.Point.Y, 75, 1);
    EXPECT_NEAR(n.CurveT, 0.5, 0.02);
    EXPECT_NEAR(n.SqrDist, 225, 30);

    // Nearest at the curve's end node: the end node's index, t = 1.
    EXPECT_FALSE(PointOnPath(p, open, {110, -10}, nullptr, &n, 0, false, true));
    EXPECT_EQ(n.Index, 3);
    EXPECT_EQ(n.Point, Point(100, 0));
    EXPECT_FLOAT_EQ(n.CurveT, 1);

    // Closed: the closing line is nearer than the curve.
    EXPECT_FALSE(PointOnPath(p, closed, {50, 5}, nullptr, &n, 0, false, true));
    // The closing line from (100,0) back to (0,0) counts as the segment starting at index 3.
    EXPECT_EQ(n.Index, 3);
    EXPECT_EQ(n.Point, Point(50, 0));
}

TEST(PointOnPath, TieKeepsTheFirstSegment)
{
    const TPointArray p = Pts({{0, 0}, {10, 10}, {20, 0}});
    TNearestPointInfo n;
    // (10,0) is 10/sqrt(2) from both segments; the equal later distance does not replace the
    // first, so the foot (5,5) on segment 0 is kept.
    EXPECT_FALSE(PointOnPath(p, Types("NNE"), {10, 0}, nullptr, &n, 0, false, true));
    EXPECT_EQ(n.Index, 0);
    EXPECT_EQ(n.Point, Point(5, 5));
    // Reversed, the other segment is walked first.
    const TPointArray q = Pts({{20, 0}, {10, 10}, {0, 0}});
    EXPECT_FALSE(PointOnPath(q, Types("NNE"), {10, 0}, nullptr, &n, 0, false, true));
    // The first segment is now (20,0)-(10,10), with its foot at (15,5), so Index is again 0.
    EXPECT_EQ(n.Index, 0);
    EXPECT_EQ(n.Point, Point(15, 5));
}

TEST(PointOnPath, FillOnlyWalksClosedFiguresOnly)
{
    // The nearest record shows which figures were walked.
    const TPointArray p = Pts({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}});
    const TPointTypeArray t = Types("NE NNZ");
    TNearestPointInfo n;
    // With fill only, the open first figure is skipped, and the nearest point comes from the
    // triangle's segment that starts at index 2.
    PointOnPath(p, t, {0, 5}, nullptr, &n, 0, true, false);
    EXPECT_EQ(n.Index, 2);
    // With the stroke on, the open figure's segment at index 0 is nearer.
    PointOnPath(p, t, {0, 5}, nullptr, &n, 0, false, true);
    EXPECT_EQ(n.Index, 0);
}

// ---------------------------------------------------------------- platform path

TEST(CreatePath, CallSequences)
{
    const TPointArray p = Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, 0}, {300, 0}, {300, 100}});
    const TPointTypeArray t = Types("NCCE NNZ");
    struct Case {
        // bezier asks for native curves; open and closed choose which kinds of figure are emitted.
        bool bezier, open, closed;
        bool result, complete;
        std::string log;
    } cases[] = {
        {true, true, true, true, true, "B M0,0; C0,100;100,100;100,0; M200,0; L300,0; L300,100; L200,0; Z E"},
        {true, false, true, true, false, "B M200,0; L300,0; L300,100; L200,0; Z E"},
        {true, true, false, true, false, "B M0,0; C0,100;100,100;100,0; E"},
        {true, false, false, false, false, "B A"},
    };
    for (const Case& c : cases) {
        TRecordingSink sink;
        // complete is preset to the opposite of the expected value so the check proves it is
        // written.
        bool complete = !c.complete;
        EXPECT_EQ(CreatePath(sink, p, t, nullptr, c.bezier, complete, c.open, c.closed), c.result);
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(sink.Log, c.log);
    }
    // Without native curves the curve arrives as lines through the flattened points.
    TRecordingSink sink;
    bool complete = false;
    EXPECT_TRUE(CreatePath(sink, p, t, nullptr, false, complete, true, true));
    EXPECT_TRUE(complete);
    EXPECT_EQ(sink.Log.find('C'), std::string::npos);
    EXPECT_EQ(sink.Log.rfind("B M0,0; L", 0), 0u);
    // The flattened curve passes through its t = 0.5 point (50,75).
    EXPECT_NE(sink.Log.find("L50,75; "), std::string::npos);
    EXPECT_NE(sink.Log.find("L100,0; M200,0; L300,0; L300,100; L200,0; Z E"), std::string::npos);

    // A closing curve ends at the first node, then the figure closes.
    sink.Log.clear();
    // A closing curve after Z runs from the end node back to the first node and only then closes
    // the figure.
    EXPECT_TRUE(CreatePath(sink, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Types("NZCC"), nullptr, true, complete));
    EXPECT_EQ(sink.Log, "B M0,0; L10,0; C10,10;0,10;0,0; Z E");
}

TEST(CreatePath, NothingToWalkOrRefusedDevice)
{
    TRecordingSink sink;
    bool complete = true;
    // An empty path begins a path, finds nothing and aborts it.
    EXPECT_FALSE(CreatePath(sink, {}, {}, nullptr, true, complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(sink.Log, "B A");

    TRecordingSink refusing;
    refusing.BeginResult = false;
    EXPECT_FALSE(CreatePath(refusing, Pts({{0, 0}, {1, 1}}), Types("NE"), nullptr, true, complete));
    // When BeginPath refuses, nothing else is called, not even AbortPath.
    EXPECT_EQ(refusing.Log, "B ");

    // An info that does not fit the points aborts the begun path.
    TRecordingSink aborted;
    TPathInfo wrong;
    wrong.PointCount = 2;
    // A last index of 5 exceeds the two points, so the path begun for it is aborted.
    wrong.Figures = {{0, 1, 5, false, false}};
    EXPECT_FALSE(CreatePath(aborted, Pts({{0, 0}, {1, 1}}), Types("NE"), &wrong, true, complete));
    EXPECT_EQ(aborted.Log, "B A");
}

// ---------------------------------------------------------------- array surgery

TEST(ChangePathCount, InsertAndDelete)
{
    const TPointArray p0 = Pts({{0, 0}, {1, 1}, {2, 2}});
    const TPointTypeArray t0 = Types("NNE");
    struct Case {
        // index is where points open or close; a negative delta removes -delta entries starting at
        // index.
        int32_t index, delta;
        bool result;
        TPointArray points;
        const char* types;
    } cases[] = {
        {3, 1, true, Pts({{0, 0}, {1, 1}, {2, 2}, {0, 0}}), "NNEN"}, // append
        {1, 1, true, Pts({{0, 0}, {1, 1}, {1, 1}, {2, 2}}), "NNNE"}, // opened slot keeps its old value
        {1, 3, true, Pts({{0, 0}, {1, 1}, {2, 2}, {0, 0}, {1, 1}, {2, 2}}), "NNENNE"}, {0, 0, true, p0, "NNE"},
        {1, -1, true, Pts({{0, 0}, {2, 2}}), "NE"}, {0, -3, true, {}, ""},
        {2, -2, false, p0, "NNE"},                                   // reaches past the end
        {0, INT32_MIN, false, p0, "NNE"}, {4, 1, false, p0, "NNE"},  // beyond the count
        {-1, 1, false, p0, "NNE"}, {0, INT32_MAX, false, p0, "NNE"}, // would not fit 32-bit indexes
    };
    for (const Case& c : cases) {
        TPointArray p = p0;
        TPointTypeArray t = t0;
        // Every refusal must leave both arrays exactly as they were.
        EXPECT_EQ(ChangePathCount(p, t, c.index, c.delta), c.result) << c.index << " " << c.delta;
        EXPECT_EQ(p, c.points) << c.index << " " << c.delta;
        EXPECT_EQ(TypeText(t), c.types) << c.index << " " << c.delta;
    }
}

TEST(PointList, GrowsFromZeroCapacity)
{
    // A list created with capacity 0 must still grow on Add.
    TPointList list(0);
    for (int i = 0; i < 100; ++i)
        list.Add(i, -i, ptNode);
    EXPECT_EQ(list.Count(), 100);
    EXPECT_GE(list.Capacity(), 100);
    EXPECT_EQ(list[99], (TPointListEntry{99, -99, ptNode}));
    TPointList stepped(2);
    // Starting from capacity 2 the list doubles when full: 2, 2, 4, 4, 8, 8, 8 after each of seven
    // adds.
    const int32_t expected[] = {2, 2, 4, 4, 8, 8, 8};
    for (int i = 0; i < 7; ++i) {
        stepped.Add(0, 0, ptNode);
        EXPECT_EQ(stepped.Capacity(), expected[i]) << i;
    }
    // Clear drops the storage as well as the count, and a later Add still works.
    stepped.Clear();
    EXPECT_EQ(stepped.Count(), 0);
    EXPECT_EQ(stepped.Capacity(), 0);
    stepped.Add(1, 2, ptEndNode);
    EXPECT_EQ(stepped.Count(), 1);
}

TEST(QuadBezierValue, Values)
{
    EXPECT_FLOAT_EQ(QuadBezierValue(0, 1, 2, 3), 1);
    EXPECT_FLOAT_EQ(QuadBezierValue(1, 1, 2, 3), 3);
    EXPECT_FLOAT_EQ(QuadBezierValue(0.5f, 0, 100, 0), 50);
    // (1-t)^2*a + 2t(1-t)*b + t^2*c at t = 0.25 gives 0 + 0.375*16 + 0.0625*32 = 6 + 2 = 8.
    EXPECT_FLOAT_EQ(QuadBezierValue(0.25f, 0, 16, 32), 8);
}

// ---------------------------------------------------------------- large coordinates

TEST(FlattenPath, CurvesEndExactlyAtTheirNodes)
{
    // Single precision does not hold these coordinates; the flattened curve must
    // still end at the node, and a closed figure's repeated first point must go.
    struct Case {
        TPointArray p;
        const char* types;
    } cases[] = {
        {Pts({{1426062847, 0}, {0, 0}, {0, 0}}), "ZCC"},
        {Pts({{0, 0}, {0, 100}, {16777217, 100}, {16777217, 3}}), "NCCE"},
        {Pts({{0, 0}, {2147483647, -2147483647}, {-5, 2147483647}, {2147483647, 2147483647}, {7, 7}}), "NCCNE"},
    };
    for (const Case& c : cases) {
        TPointArray p = c.p;
        TPointTypeArray t = Types(c.types);
        TRect before, after;
        ASSERT_TRUE(GetPathBounds(p, t, before));
        ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
        ASSERT_TRUE(GetPathBounds(p, t, after));
        // Flattening may not move the outline, so the bounds before and after must match exactly.
        EXPECT_EQ(before, after) << c.types;
        // Only open figures are checked for the last point; a closed figure's repeated first point
        // is dropped.
        if (t.back() == ptEndNode) {
            EXPECT_EQ(p.back(), c.p.back()) << c.types;
        }
        // The first curve's end node at index 3 must come through flattening exactly, not as a
        // rounded approximation.
        if (std::string(c.types) == "NCCNE") {
            EXPECT_NE(std::find(p.begin(), p.end(), c.p[3]), p.end());
        }
    }
}

// ---------------------------------------------------------------- canvas path

TEST(CreatePath, IntoTheCanvasPath)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The canvas serves as the path sink and stores the path it receives.
    TQtCanvas canvas(&image);
    // An open curve and a closed square with a square hole.
    const TPointArray p = Pts({{0, 30}, {10, 0}, {20, 0}, {30, 30}, {30, 0}, {58, 0}, {58, 38}, {30, 38}, {38, 10},
        {50, 10}, {50, 28}, {38, 28}});
    const TPointTypeArray t = Types("NCCE NNNZ NNNZ");
    bool complete = false;
    ASSERT_TRUE(CreatePath(canvas, p, t, nullptr, true, complete));
    EXPECT_TRUE(complete);
    EXPECT_FALSE(canvas.PathOpen());
    const TCanvasPath path = canvas.GetPath();
    // The closing segment is drawn back to the first node, then the figure is closed.
    EXPECT_EQ(path.Points, Pts({{0, 30}, {10, 0}, {20, 0}, {30, 30}, {30, 0}, {58, 0}, {58, 38}, {30, 38}, {30, 0},
                               {38, 10}, {50, 10}, {50, 28}, {38, 28}, {38, 10}}));
    // The open curve becomes a move plus three Bezier points; each square becomes a move, four
    // lines with the last flagged as closing.
    const std::vector<uint8_t> kinds = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_MOVETO, PT_LINETO,
        PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO,
        PT_LINETO | PT_CLOSEFIGURE};
    EXPECT_EQ(path.Types, kinds);

    // Only the closed figures, filled: the hole stays empty (alternate fill).
    ASSERT_TRUE(CreatePath(canvas, p, t, nullptr, true, complete, false, true));
    EXPECT_FALSE(complete);
    canvas.Brush().Color = clRed;
    canvas.FillPath();
    canvas.Finish();
    // (33,20) is inside the outer square and outside the hole, (44,20) is in the hole, and (15,20)
    // is under the open curve, which was not emitted.
    EXPECT_EQ(QColorToColor(image.pixelColor(33, 20)), clRed);
    EXPECT_EQ(QColorToColor(image.pixelColor(44, 20)), clWhite);
    EXPECT_EQ(QColorToColor(image.pixelColor(15, 20)), clWhite);
}

TEST(CreatePath, CanvasPathAbortedWithoutFigures)
{
    QImage image(10, 10, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    bool complete = true;
    // Only closed figures are asked for but the path has only an open one, so nothing is emitted
    // and the canvas ends with no open or stored path.
    EXPECT_FALSE(CreatePath(canvas, Pts({{0, 0}, {5, 5}}), Types("NE"), nullptr, true, complete, false, true));
    EXPECT_FALSE(complete);
    EXPECT_FALSE(canvas.PathOpen());
    EXPECT_FALSE(canvas.HasPath());
}
