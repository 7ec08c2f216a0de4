// Random well-made paths through every geometry routine and every edit the
// selection allows: every routine accepts a well-made path, every edit must
// leave a well-made path, and flattening, bounds and hit tests must agree.
// Also paths at the ends of the coordinate range.
#include "vector/path_edit.h"
#include "vector/path_geometry.h"

#include "path_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Parallel arrays: Points[i] has the type Types[i], and MakeRandomPath always pushes to both
// together, so their sizes stay equal.
struct TRandomPath {
    TPointArray Points;
    TPointTypeArray Types;
};

// Figures of one to five nodes, straight or curved segments, open or closed,
// closing segments straight or curved; coordinates within +-range.
TRandomPath MakeRandomPath(std::mt19937& rng, int32_t range, int minNodes = 1)
{
    // Both axes draw from [-range, range], inclusive at each end, so a range of 1000 gives 2001
    // values per axis.
    std::uniform_int_distribution<int32_t> coord(-range, range);
    // Each path has one to three figures, and each figure has minNodes to five nodes; coin gives a
    // fair 0 or 1.
    std::uniform_int_distribution<int> figures(1, 3), nodes(minNodes, 5), coin(0, 1);
    auto pt = [&] { return TPoint{coord(rng), coord(rng)}; };
    TRandomPath path;
    const int fc = figures(rng);
    for (int f = 0; f < fc; ++f) {
        const int nc = nodes(rng);
        const bool closed = coin(rng) == 1;
        for (int k = 0; k < nc; ++k) {
            // Only the last node of a figure takes an end type, ptEndNodeClose when the figure is
            // closed, so every figure ends exactly once. For example, an open figure with nc = 3
            // gives N, N, E, with control pairs possible only after the first two nodes.
            const bool last = k == nc - 1;
            path.Points.push_back(pt());
            path.Types.push_back(last ? (closed ? ptEndNodeClose : ptEndNode) : ptNode);
            // A curve after a node that is not the last, or a closing curve.
            if ((!last || closed) && coin(rng) == 1) {
                path.Points.push_back(pt());
                path.Types.push_back(ptControl);
                path.Points.push_back(pt());
                path.Types.push_back(ptControl);
            }
        }
    }
    return path;
}

// The type letters go into the message so that a failed random case can be read without rerunning
// the seed.
void ExpectWellMade(const TPointArray& p, const TPointTypeArray& t, const std::string& what)
{
    EXPECT_TRUE(IsPathWellMade(p, t)) << what << ": " << TypeText(t);
}

// The six edit codes. The counting test indexes an int[6] by each code's value, so the codes must
// be the values 0 to 5.
const TPathEditCode AllCodes[] = {
    ecMovePoints, ecMergeEnds, ecBreakAtNodes, ecConnectEnds, ecCurveToLine, ecLineToCurve};

} // namespace

TEST(PathReviewTest, EveryAllowedEditOfARandomPathLeavesAWellMadePath)
{
    // A fixed seed makes every run draw the same paths, so a failure repeats.
    std::mt19937 rng(20261212);
    // Values run from 0 to 3 and only 0 selects, so each point is selected with odds of one in
    // four.
    std::uniform_int_distribution<int> coin(0, 3);
    int edits[6] = {};
    for (int round = 0; round < 10000; ++round) {
        const TRandomPath path = MakeRandomPath(rng, 1000);
        TPointSelection selected(path.Points.size());
        for (size_t i = 0; i < selected.size(); ++i)
            selected[i] = coin(rng) == 0;
        // Caps come from the unedited path and selection. Each code then edits its own fresh
        // copies, so one edit never feeds the next.
        const TPathEditCodes caps = GetEditPathCaps(path.Points, path.Types, selected);
        for (TPathEditCode code : AllCodes) {
            if (!HasPathEditCode(caps, code))
                continue;
            TPointArray p = path.Points;
            TPointTypeArray t = path.Types;
            const TPointsOffset offset{7, -3, true};
            const std::string what = "code " + std::to_string(int(code)) + " on " + TypeText(path.Types);
            // EditPath's result is added to its code's count, and the check after the loop needs
            // each count to be above 50.
            edits[code] += EditPath(p, t, selected, code, &offset);
            ExpectWellMade(p, t, what);
        }
    }
    // Every kind of edit was made many times.
    for (int code = 0; code < 6; ++code)
        EXPECT_GT(edits[code], 50) << "code " << code;
}

TEST(PathReviewTest, InsertingNearARandomPointLeavesAWellMadePath)
{
    std::mt19937 rng(7);
    // Clicks reach 200 past the path's ±1000 coordinates, so some of them fall outside the square
    // the path lies in.
    std::uniform_int_distribution<int32_t> coord(-1200, 1200);
    for (int round = 0; round < 3000; ++round) {
        TRandomPath path = MakeRandomPath(rng, 1000);
        const TPoint click{coord(rng), coord(rng)};
        const size_t before = path.Points.size();
        // With a tolerance of 5, a miss returns a negative index and must leave the arrays alone.
        // A hit may add either one point or three.
        const int32_t index = InsertNearestPoint(path.Points, path.Types, click, nullptr, 5);
        ExpectWellMade(path.Points, path.Types, "insert");
        if (index < 0)
            EXPECT_EQ(path.Points.size(), before);
        else
            EXPECT_TRUE(path.Points.size() == before + 1 || path.Points.size() == before + 3);
    }
}

TEST(PathReviewTest, FlatteningKeepsFiguresAndBoundsAgree)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        // Two nodes at least: a lone open node has no segment to be on.
        const TRandomPath path = MakeRandomPath(rng, 3000, 2);
        TPathInfo info;
        GetPathInfo(path.Points, path.Types, info);
        TRect bounds;
        // Bounds are taken from the original curves before p and t are flattened in place with a
        // flatness of 1.
        ASSERT_TRUE(GetPathBounds(path.Points, path.Types, bounds));
        TPointArray p = path.Points;
        TPointTypeArray t = path.Types;
        ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
        ExpectWellMade(p, t, "flatten");
        TPathInfo flatInfo;
        GetPathInfo(p, t, flatInfo);
        EXPECT_EQ(flatInfo.Figures.size(), info.Figures.size()) << TypeText(path.Types) << " -> " << TypeText(t);
        EXPECT_FALSE(flatInfo.IsCurve);
        // The flattened outline has the same bounds as the curve's own walk.
        TRect flatBounds;
        ASSERT_TRUE(GetPathBounds(p, t, flatBounds));
        EXPECT_EQ(flatBounds, bounds) << TypeText(path.Types);
        // Every flattened point is on the outline of the original path.
        for (const TPoint& q : p)
            EXPECT_TRUE(PointOnPath(path.Points, path.Types, q, nullptr, nullptr, 2, false, true))
                << "(" << q.X << "," << q.Y << ") of " << TypeText(path.Types);
    }
}

TEST(PathReviewTest, PathsAtTheEndsOfTheCoordinateRange)
{
    const int32_t Lo = INT32_MIN, Hi = INT32_MAX;
    // Every corner of the 32-bit range appears here, so any sum or difference of two coordinates
    // can overflow int32_t.
    const TPointArray points{{Lo, Lo}, {Hi, Lo}, {Hi, Hi}, {Lo, Hi}, {Lo, Lo}, {Hi, Hi}, {0, 0}, {Hi, 0}, {Lo, Hi}};
    // The nine letters match the nine points. They form a closed figure whose first two segments
    // are curves (N CC N CC Z), followed by an open straight figure (N E).
    const TPointTypeArray types = Types("N CC N CC Z N E");
    ASSERT_EQ(points.size(), types.size());
    TRect bounds;
    ASSERT_TRUE(GetPathBounds(points, types, bounds));
    // Only Left and Top are checked; INT32_MIN appears on both axes among the points.
    EXPECT_EQ(bounds.Left, Lo);
    EXPECT_EQ(bounds.Top, Lo);
    for (TPoint q : {TPoint{0, 0}, TPoint{Lo, Lo}, TPoint{Hi, Hi}, TPoint{Hi, Lo}, TPoint{Lo, 0}}) {
        TNearestPointInfo nearest;
        (void)PointOnPath(points, types, q, nullptr, &nearest, Hi, true, true);
        (void)PointOnPath(points, types, q, nullptr, &nearest, 1, true, false);
    }
    TPointArray p = points;
    TPointTypeArray t = types;
    ASSERT_TRUE(FlattenPath(p, t, nullptr, 1));
    ExpectWellMade(p, t, "flatten at extremes");
    // Zero, negative, huge, NaN and infinite flatness must each still flatten the path and yield
    // fewer than 200000 points.
    for (float flatness :
        {0.0f, -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        TPointArray fp = points;
        TPointTypeArray ft = types;
        ASSERT_TRUE(FlattenPath(fp, ft, nullptr, flatness)) << flatness;
        EXPECT_LT(fp.size(), 200000u) << flatness;
    }
    for (TPathEditCode code : AllCodes) {
        // The selection is built all true, then narrowed to nodes only, so control points stay
        // unselected.
        TPointSelection all(points.size(), true);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = types[i] != ptControl;
        TPointArray ep = points;
        TPointTypeArray et = types;
        // The offsets are taken from the two ends of the coordinate range.
        const TPointsOffset offset{Hi, Lo, true};
        EXPECT_NO_THROW(EditPath(ep, et, all, code, &offset));
    }
    for (TPoint click : {TPoint{0, 0}, TPoint{Hi, 0}, TPoint{Lo, Lo}, TPoint{Hi, Hi}}) {
        TPointArray ip = points;
        TPointTypeArray it = types;
        // This is the widest tolerance. No exception may escape, and the path must stay well made.
        EXPECT_NO_THROW(InsertNearestPoint(ip, it, click, nullptr, Hi));
        ExpectWellMade(ip, it, "insert at extremes");
    }
}
