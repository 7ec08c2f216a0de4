/*
 * Walks node paths figure by figure and turns each segment into straight steps, used to flatten a
 * path, measure its bounds, feed a drawing sink or hit-test a point. ProcessPath checks the arrays
 * and the optional figure info, then runs TPathWalker. The walker steps through each figure's
 * segments, splits curves by recursive halving until they are flat enough, and hands every step to
 * one mode-specific action that writes into the shared params. The public helpers only set up
 * those params; PointOnLine does the per-step distance, nearest-point and crossing work of the hit
 * test, and the remaining helpers check, describe and resize the arrays.
 */
#include "vector/path_geometry.h"

#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/id_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnex {

namespace {

// Subdivision stops at this depth even when the flatness test is not met; the
// noise test below ends it long before for any curve of 32-bit coordinates.
constexpr int kMaxCurveDepth = 24;
// Four units in the last place of a single-precision value, relative to it.
constexpr float kFloatNoise = 4.0f / (1 << 23);

struct TFloatPoint {
    float X = 0;
    float Y = 0;
};

// Clamps to the int32 range; derived points and rounded floats pass through it.
int32_t SaturateToInt32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Nearest integer, halves to even, clamped to the 32-bit range.
int32_t RoundToInt32(double v) { return SaturateToInt32(Round(v)); }

TPoint RoundPoint(TFloatPoint p) { return {RoundToInt32(p.X), RoundToInt32(p.Y)}; }

TFloatPoint ToFloat(TPoint p) { return {static_cast<float>(p.X), static_cast<float>(p.Y)}; }

// Types above ptControl are unknown, and the walk refuses them before reading any segment.
bool KnownTypes(const TPointTypeArray& types)
{
    for (const TPointType t : types)
        if (t > ptControl)
            return false;
    return true;
}

// The arrays can be walked at all: equal lengths that fit 32-bit indexes.
bool SameLength(const TPointArray& points, const TPointTypeArray& types)
{
    return points.size() == types.size() && points.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

// The info describes figures that lie inside a path of pointCount points
// (indexes ordered and in range). An info that passes this but was built for
// other types still cannot make the walker read outside the arrays: every
// index the walk derives from it is checked again.
bool InfoFits(const TPathInfo& info, int32_t pointCount)
{
    if (info.PointCount != pointCount)
        return false;
    for (const TPathFigureInfo& fig : info.Figures) {
        // A figure either has no end at all (both values -1) or has its first node, last node and
        // last point in order within the array.
        const bool noEnd = fig.LastNode == -1 && fig.LastPoint == -1;
        const bool ordered =
            fig.FirstNode <= fig.LastNode && fig.LastNode <= fig.LastPoint && fig.LastPoint < pointCount;
        if (fig.FirstNode < 0 || fig.FirstNode >= pointCount || !(noEnd || ordered))
            return false;
    }
    return true;
}

// The position at which value goes in a sorted list; the crossings list stays sorted by inserting
// there.
int32_t LowerBound(int32_t value, const std::vector<int32_t>& list)
{
    return IntListLowerBound(value, list.data(), static_cast<int>(list.size()));
}

// Whether p lies in the box spanned by a and b, grown by grow on every side. The bounds are
// 64-bit, so growing a box at the edge of the range does not wrap.
bool InBox(TPoint p, TPoint a, TPoint b, int64_t grow)
{
    const int64_t minX = std::min<int64_t>(a.X, b.X) - grow, maxX = std::max<int64_t>(a.X, b.X) + grow;
    const int64_t minY = std::min<int64_t>(a.Y, b.Y) - grow, maxY = std::max<int64_t>(a.Y, b.Y) + grow;
    return p.X >= minX && p.X <= maxX && p.Y >= minY && p.Y <= maxY;
}

// One walk over the figures of a checked path.
class TPathWalker {
public:
    // Holds references only: the arrays, the params it writes its results to and the info it
    // walks.
    TPathWalker(
        const TPointArray& points, const TPointTypeArray& types, TPathProcessParams& params, const TPathInfo& info)
        : P(points), T(types), Prm(params), Info(info), N(static_cast<int32_t>(points.size()))
    {}

    // False when a segment is malformed; the walk ends there.
    bool Run()
    {
        // A figure of a kind the params leave out is skipped and clears Complete, which CreatePath
        // reports to its caller.
        for (const TPathFigureInfo& fig : Info.Figures) {
            if (Stopped())
                return true;
            if (fig.IsClosed ? !Prm.ProcessClosed : !Prm.ProcessOpen) {
                Prm.Complete = false;
                continue;
            }
            if (!WalkFigure(fig))
                return false;
        }
        return true;
    }

private:
    const TPointArray& P;
    const TPointTypeArray& T;
    TPathProcessParams& Prm;
    const TPathInfo& Info;
    const int32_t N;
    // Curve state for the hit test: whether the current step is a curve piece, that piece's
    // parameter range, the curve's exact end node and the rounding-noise bound used for its
    // subdivision.
    bool FInCurve = false;
    float FT0 = 0, FT1 = 1;
    TPoint FCurveEnd;
    float FNoise = 0;

    // A plain hit test stops at its first hit; one that also wants the nearest point walks the
    // whole path.
    bool Stopped() const { return Prm.Mode == TPathProcessMode::pmHitTest && Prm.Found && !Prm.Nearest; }

    const TPoint& At(int32_t i) const { return P[static_cast<size_t>(i)]; }
    TPointType TypeAt(int32_t i) const { return T[static_cast<size_t>(i)]; }

    // The info was checked by InfoFits: FirstNode and LastNode lie inside the
    // arrays, so every segment start does; segment ends are checked here.
    bool WalkFigure(const TPathFigureInfo& fig)
    {
        // Each figure starts at its first node: flatten records it, bounds takes it in and the
        // sink moves there. A figure without an end node yields only this point.
        Prm.CurPoint = At(fig.FirstNode);
        Prm.FigureCount++;
        // Where this figure's entries begin in the flatten list, for the fix-up after the walk.
        const int32_t figureStartEntry = FlattenList() ? FlattenList()->Count() : 0;
        switch (Prm.Mode) {
        case TPathProcessMode::pmFlatten: FlattenList()->Add(Prm.CurPoint.X, Prm.CurPoint.Y, ptNode); break;
        case TPathProcessMode::pmBounds: ExtendBounds(Prm.CurPoint); break;
        case TPathProcessMode::pmGdiPath: Sink()->MoveTo(Prm.CurPoint); break;
        case TPathProcessMode::pmHitTest: break;
        }
        Prm.FigureClosed = fig.IsClosed;

        // A closed figure also has a segment from its last node back to its first, so its segments
        // start up to LastNode; an open figure stops one node earlier.
        const int32_t lastStart = fig.IsClosed ? fig.LastNode : fig.LastNode - 1;
        int32_t i = fig.FirstNode;
        while (fig.LastNode >= 0 && i <= lastStart) {
            if (Stopped())
                return true;
            const TPointType type = TypeAt(i);
            if (type == ptControl)
                return false;
            // Index0 and Index1 name the segment's start and end nodes for the nearest-point
            // search.
            if (Prm.Nearest)
                Prm.Nearest->Index0 = i;
            const bool closing = type == ptEndNodeClose;
            if (i < N - 2 && TypeAt(i + 1) == ptControl) {
                // A Bezier segment needs its second control point and an end
                // node: the next point, or the first node for a closing one.
                const int32_t end = closing ? fig.FirstNode : i + 3;
                if (TypeAt(i + 2) != ptControl || end >= N || TypeAt(end) == ptControl)
                    return false;
                if (Prm.Nearest)
                    Prm.Nearest->Index1 = end;
                CurveSegment(At(i), At(i + 1), At(i + 2), At(end));
                i += 3;
            } else {
                // Past the end only for an info whose closed figure does not end
                // in a closing node.
                const int32_t end = closing ? fig.FirstNode : i + 1;
                if (end >= N)
                    return false;
                if (Prm.Nearest)
                    Prm.Nearest->Index1 = end;
                Prm.NextPoint = At(end);
                FInCurve = false;
                LineStep();
                i += 1;
            }
        }

        // The closing segment repeats the first node as the last entry, so that entry is dropped
        // and the new last entry takes the end type. E.g. closed A B C flattens to A B C A, then
        // to A B C with C closing. An unterminated figure becomes a single end node.
        if (Prm.Mode == TPathProcessMode::pmFlatten) {
            TPointList& list = *FlattenList();
            if (fig.IsClosed && list.Count() - figureStartEntry >= 2)
                list.DeleteLast();
            if (list.Count() > figureStartEntry)
                list[list.Count() - 1].Type = fig.IsClosed ? ptEndNodeClose : ptEndNode;
        } else if (Prm.Mode == TPathProcessMode::pmGdiPath && fig.IsClosed) {
            Sink()->CloseFigure();
        }
        return true;
    }

    void CurveSegment(TPoint p0, TPoint p1, TPoint p2, TPoint p3)
    {
        // With native curves the sink gets the Bezier as it is, without flattening.
        if (Prm.Mode == TPathProcessMode::pmGdiPath && Prm.NativeCurves) {
            Sink()->PolyBezierTo(p1, p2, p3);
            Prm.CurPoint = p3;
            return;
        }
        FCurveEnd = p3;
        // Every piece lies in the hull of the control points: their largest
        // coordinate bounds the rounding noise of all pieces.
        const float scale =
            std::max({std::fabs(float(p0.X)), std::fabs(float(p0.Y)), std::fabs(float(p1.X)), std::fabs(float(p1.Y)),
                std::fabs(float(p2.X)), std::fabs(float(p2.Y)), std::fabs(float(p3.X)), std::fabs(float(p3.Y))});
        // E.g. a largest coordinate of 2^20 gives a noise bound of half a unit.
        FNoise = scale * kFloatNoise;
        CurveStep(ToFloat(p0), ToFloat(p1), ToFloat(p2), ToFloat(p3), 0.0f, 1.0f, 0);
    }

    void CurveStep(TFloatPoint p0, TFloatPoint p1, TFloatPoint p2, TFloatPoint p3, float t0, float t1, int depth)
    {
        if (Stopped())
            return;
        // The chord's normal; the control points' distances from the chord line
        // are taken relative to P0, which is the same value as N*P - N*P0 without
        // the cancellation of large coordinates.
        const float nx = p3.Y - p0.Y;
        const float ny = p0.X - p3.X;
        const float nn = nx * nx + ny * ny;
        const float e1 = nx * (p1.X - p0.X) + ny * (p1.Y - p0.Y);
        const float e2 = nx * (p2.X - p0.X) + ny * (p2.Y - p0.Y);
        // d1² < nn holds when the control point lies less than 1/Flatness units from the chord
        // line, because e1 is that distance times the chord's length. E.g. Flatness 1 accepts
        // controls within one unit.
        const float d1 = e1 * Prm.Flatness;
        const float d2 = e2 * Prm.Flatness;
        bool flat = d1 * d1 < nn && d2 * d2 < nn;
        if (!flat) {
            // Single precision holds a coordinate to about one part in 2^23: once
            // the control points lie within a few such steps of the chord, further
            // halving only follows rounding noise (and would not end for very
            // large coordinates or a huge or NaN flatness factor).
            const float r = FNoise;
            // Applies the same test with the noise bound in place of 1/Flatness. A chord of zero
            // length passes neither test.
            flat = e1 * e1 < r * r * nn && e2 * e2 < r * r * nn;
        }
        if (!flat) {
            // m is the curve point at the middle of the piece's range, and the halves' controls
            // come from repeated averaging. When m equals p0 the halving makes no progress, and
            // depth 24 caps the recursion.
            const TFloatPoint m{(p0.X + 3 * p1.X + 3 * p2.X + p3.X) / 8, (p0.Y + 3 * p1.Y + 3 * p2.Y + p3.Y) / 8};
            if ((m.X == p0.X && m.Y == p0.Y) || depth >= kMaxCurveDepth) {
                flat = true;
            } else {
                // The parameter range is halved exactly, so only the curve's last piece has t1
                // equal to 1.
                const float tm = (t0 + t1) / 2;
                const TFloatPoint a1{(p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2};
                const TFloatPoint a2{(p0.X + 2 * p1.X + p2.X) / 4, (p0.Y + 2 * p1.Y + p2.Y) / 4};
                const TFloatPoint b1{(p1.X + 2 * p2.X + p3.X) / 4, (p1.Y + 2 * p2.Y + p3.Y) / 4};
                const TFloatPoint b2{(p2.X + p3.X) / 2, (p2.Y + p3.Y) / 2};
                CurveStep(p0, a1, a2, m, t0, tm, depth + 1);
                CurveStep(m, b1, b2, p3, tm, t1, depth + 1);
                return;
            }
        }
        // The last piece ends exactly at the end node: single precision does not
        // hold every 32-bit coordinate.
        Prm.NextPoint = t1 == 1.0f ? FCurveEnd : RoundPoint(p3);
        // The piece's range is kept so that a nearest point found on it maps back to a curve
        // parameter.
        FInCurve = true;
        FT0 = t0;
        FT1 = t1;
        LineStep();
    }

    void LineStep()
    {
        switch (Prm.Mode) {
        case TPathProcessMode::pmFlatten: FlattenList()->Add(Prm.NextPoint.X, Prm.NextPoint.Y, ptNode); break;
        case TPathProcessMode::pmBounds: ExtendBounds(Prm.NextPoint); break;
        case TPathProcessMode::pmGdiPath: Sink()->LineTo(Prm.NextPoint); break;
        case TPathProcessMode::pmHitTest:
            // Once a point is found, a plain hit test runs no more tests. Crossings are collected
            // for closed figures only, because only those are filled.
            if (!Prm.Found || Prm.Nearest) {
                const bool hit = PointOnLine(Prm.HitPoint, Prm.CurPoint, Prm.NextPoint, Prm.Nearest,
                    Prm.FigureClosed ? Prm.Crossings : nullptr, Prm.Delta);
                Prm.Found = hit || Prm.Found;
                TNearestPointInfo* nearest = Prm.Nearest;
                // A nearest point newly found on a piece before the curve's last takes the
                // segment's start node as its index. Its parameter is interpolated by x across the
                // piece; e.g. a piece for t 0.5 to 0.75 running from x 10 to x 30, with the point
                // at x 20, gives t 0.625. A vertical piece gives its start parameter.
                if (nearest && nearest->IsNewFound && FInCurve) {
                    if (FT1 < 1)
                        nearest->Index = nearest->Index0;
                    if (Prm.NextPoint.X == Prm.CurPoint.X)
                        nearest->CurveT = FT0;
                    else
                        nearest->CurveT =
                            FT0 + (FT1 - FT0) *
                                      static_cast<float>(static_cast<int64_t>(nearest->Point.X) - Prm.CurPoint.X) /
                                      static_cast<float>(static_cast<int64_t>(Prm.NextPoint.X) - Prm.CurPoint.X);
                }
            }
            break;
        }
        // Each step's end becomes the next step's start, in every mode.
        Prm.CurPoint = Prm.NextPoint;
    }

    void ExtendBounds(TPoint p)
    {
        // The rectangle is seeded with a path point, so Left <= Right and Top <= Bottom hold and a
        // point can widen only one side per axis.
        TRect& r = *BoundsRect();
        if (p.X < r.Left)
            r.Left = p.X;
        else if (p.X > r.Right)
            r.Right = p.X;
        if (p.Y < r.Top)
            r.Top = p.Y;
        else if (p.Y > r.Bottom)
            r.Bottom = p.Y;
    }

    TPointList* FlattenList() const
    {
        auto* const* p = std::get_if<TPointList*>(&Prm.Target);
        return p ? *p : nullptr;
    }
    // TargetFits has checked the target's kind for the mode before any walk starts.
    TRect* BoundsRect() const { return *std::get_if<TRect*>(&Prm.Target); }
    TPathSink* Sink() const { return *std::get_if<TPathSink*>(&Prm.Target); }
};

// The params name a known mode and hold the target it writes to.
bool TargetFits(const TPathProcessParams& params)
{
    // The flatten, bounds and sink modes need a non-null target of their own kind; the hit test
    // writes only into the params.
    switch (params.Mode) {
    case TPathProcessMode::pmFlatten: {
        auto* p = std::get_if<TPointList*>(&params.Target);
        return p && *p;
    }
    case TPathProcessMode::pmBounds: {
        auto* p = std::get_if<TRect*>(&params.Target);
        return p && *p;
    }
    case TPathProcessMode::pmGdiPath: {
        auto* p = std::get_if<TPathSink*>(&params.Target);
        return p && *p;
    }
    case TPathProcessMode::pmHitTest: return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------

TPointList::TPointList(int32_t initialCapacity)
    : FCapacity(std::max(initialCapacity, 0)), FDelta(std::max(initialCapacity, 1))
{
    // Capacity starts at the given size (at least 0), and the growth step is at least 1.
    FItems.reserve(static_cast<size_t>(FCapacity));
}

void TPointList::Add(int32_t x, int32_t y, TPointType type)
{
    // Capacity grows by the step, which doubles each time until doubling would pass half the int32
    // range; e.g. 32 grows to 64, then 128, then 256. A list that would pass the int32 range
    // throws EListError.
    if (Count() == FCapacity) {
        if (FCapacity > std::numeric_limits<int32_t>::max() - FDelta)
            throw EListError(QStringLiteral("Point list is too large"));
        FCapacity += FDelta;
        FItems.reserve(static_cast<size_t>(FCapacity));
        if (FDelta <= std::numeric_limits<int32_t>::max() / 2)
            FDelta *= 2;
    }
    FItems.push_back({x, y, type});
}

void TPointList::Clear()
{
    // Releases the storage; the growth step stays as it was.
    FItems.clear();
    FItems.shrink_to_fit();
    FCapacity = 0;
}

void TPointList::DeleteLast()
{
    if (!FItems.empty())
        FItems.pop_back();
}

// ---------------------------------------------------------------------------

bool IsPathWellMade(const TPointArray& points, const TPointTypeArray& types)
{
    if (!SameLength(points, types) || !KnownTypes(types))
        return false;
    const size_t n = types.size();
    size_t i = 0;
    // Controls come in pairs after a node. A plain node's pair needs a node after it as the
    // segment's end, while an end node's pair (a closing curve) may end the array. E.g. N C C E
    // and E C C pass, while N C C and N C E fail.
    while (i < n) {
        const TPointType type = types[i];
        if (type == ptControl)
            return false; // a control point that does not follow a node
        if (i + 1 < n && types[i + 1] == ptControl) {
            if (i + 2 >= n || types[i + 2] != ptControl)
                return false;
            if (type == ptNode && (i + 3 >= n || types[i + 3] == ptControl))
                return false;
            i += 3;
        } else {
            i += 1;
        }
    }
    return true;
}

// Splits the types into figures. Each figure starts where the previous one's points end and
// finishes at its end node, and two controls after that end node also belong to it, so the next
// figure starts three points later. A trailing run without an end node keeps LastNode and
// LastPoint at -1. The info's IsCurve is set when a terminated figure has controls.
void GetPathInfo(const TPointArray& points, const TPointTypeArray& types, TPathInfo& info)
{
    info.IsCurve = false;
    // Empty or invalid arrays give no figures.
    if (points.empty() || !SameLength(points, types) || !KnownTypes(types)) {
        info.Figures.clear();
        return;
    }
    const int32_t count = static_cast<int32_t>(points.size());
    info.PointCount = count;
    info.Figures.clear();
    int32_t start = 0;
    TPathFigureInfo* fig = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (i == start) {
            info.Figures.push_back({i, -1, -1, false, false});
            fig = &info.Figures.back();
        }
        const TPointType type = types[static_cast<size_t>(i)];
        if (type == ptEndNode || type == ptEndNodeClose) {
            fig->LastNode = i;
            fig->IsClosed = type == ptEndNodeClose;
            start = i + 1;
            if (i < count - 2 && types[static_cast<size_t>(i) + 1] == ptControl) {
                fig->IsCurve = true;
                start = i + 3;
            }
            fig->LastPoint = start - 1;
            if (fig->IsCurve)
                info.IsCurve = true;
        } else if (type == ptControl) {
            fig->IsCurve = true;
        }
    }
}

// Searches the figures in order by point range. A figure without an end node has LastPoint -1 and
// is never found.
int32_t GetFigureIndex(const TPathInfo& info, int32_t pointIndex)
{
    for (size_t k = 0; k < info.Figures.size(); ++k) {
        const TPathFigureInfo& fig = info.Figures[k];
        if (fig.FirstNode <= pointIndex && pointIndex <= fig.LastPoint)
            return static_cast<int32_t>(k);
    }
    return -1;
}

bool ProcessPath(const TPointArray& points, const TPointTypeArray& types, TPathProcessParams& params)
{
    // FigureCount is reset even for refused calls. An empty path, or params that process no kind
    // of figure, succeed without walking.
    params.FigureCount = 0;
    if (!SameLength(points, types) || !TargetFits(params))
        return false;
    if (points.empty() || (!params.ProcessClosed && !params.ProcessOpen))
        return true;
    if (!KnownTypes(types))
        return false;
    const int32_t n = static_cast<int32_t>(points.size());
    TPathInfo temporary;
    const TPathInfo* info = params.PathInfo;
    // Without an info one is built here. A given info must fit the point count and be in order, so
    // the walker's index reads stay inside the arrays.
    if (!info) {
        GetPathInfo(points, types, temporary);
        info = &temporary;
    } else if (!InfoFits(*info, n)) {
        return false;
    }
    return TPathWalker(points, types, params, *info).Run();
}

bool GetPathBounds(const TPointArray& points, const TPointTypeArray& types, TRect& rect, const TPathInfo* pathInfo)
{
    if (points.empty()) {
        rect = TRect{};
        return false;
    }
    // The rectangle starts as the first point, so ExtendBounds only widens it. Curves count
    // through their flattened pieces, not through their control points.
    rect = TRect{points[0].X, points[0].Y, points[0].X, points[0].Y};
    TPathProcessParams params;
    params.ProcessClosed = true;
    params.ProcessOpen = true;
    params.Flatness = 1;
    params.PathInfo = pathInfo;
    params.Mode = TPathProcessMode::pmBounds;
    params.Target = &rect;
    return ProcessPath(points, types, params);
}

bool CreatePath(TPathSink& dc, const TPointArray& points, const TPointTypeArray& types, const TPathInfo* pathInfo,
    bool useBezier, bool& complete, bool processOpen, bool processClosed)
{
    complete = false;
    TPathProcessParams params;
    params.ProcessClosed = processClosed;
    params.ProcessOpen = processOpen;
    params.NativeCurves = useBezier;
    params.Flatness = 1;
    params.PathInfo = pathInfo;
    params.Mode = TPathProcessMode::pmGdiPath;
    params.Target = &dc;
    params.Complete = true;
    // A failed BeginPath ends the call before any path exists; after it, the guard closes the
    // device path on every exit.
    if (!dc.BeginPath())
        return false;
    // The path is ended only when the walk went through; a refused walk, no
    // figure or an exception from the device abort it.
    bool result = false;
    TScopeGuard close([&] {
        if (result)
            dc.EndPath();
        else
            dc.AbortPath();
    });
    // A walk that processed no figure also aborts the path. complete is false when a kind of
    // figure was left out.
    result = ProcessPath(points, types, params) && params.FigureCount > 0;
    complete = result && params.Complete;
    return result;
}

namespace {

// The canvas's own path as a sink.
class TCanvasPathSink : public TPathSink {
public:
    explicit TCanvasPathSink(TCanvas& canvas) : FCanvas(canvas) {}
    bool BeginPath() override
    {
        // The canvas itself reports whether a path was opened.
        FCanvas.BeginPath();
        return FCanvas.PathOpen();
    }
    void MoveTo(TPoint p) override { FCanvas.MoveTo(p.X, p.Y); }
    void LineTo(TPoint p) override { FCanvas.LineTo(p.X, p.Y); }
    void PolyBezierTo(TPoint c1, TPoint c2, TPoint p) override
    {
        const TPoint curve[3] = {c1, c2, p};
        FCanvas.PolyBezierTo(curve, 3);
    }
    void CloseFigure() override { FCanvas.CloseFigure(); }
    void EndPath() override { FCanvas.EndPath(); }
    void AbortPath() override { FCanvas.AbortPath(); }

private:
    TCanvas& FCanvas;
};

} // namespace

bool CreatePath(TCanvas& dc, const TPointArray& points, const TPointTypeArray& types, const TPathInfo* pathInfo,
    bool useBezier, bool& complete, bool processOpen, bool processClosed)
{
    TCanvasPathSink sink(dc);
    return CreatePath(sink, points, types, pathInfo, useBezier, complete, processOpen, processClosed);
}

bool PointOnPath(const TPointArray& points, const TPointTypeArray& types, TPoint point, const TPathInfo* pathInfo,
    TNearestPointInfo* nearest, int32_t delta, bool fill, bool stroke)
{
    // The nearest info is reset with Index -1, so the walk starts without a candidate.
    if (nearest) {
        *nearest = TNearestPointInfo{};
        nearest->Index = -1;
    }
    std::vector<int32_t> crossings;
    if (fill)
        crossings.reserve(64);
    TPathProcessParams params;
    // Closed figures count for both fill and stroke, open ones for stroke only. The stroke
    // tolerance applies only when stroking.
    params.ProcessClosed = fill || stroke;
    params.ProcessOpen = stroke;
    params.Delta = stroke ? delta : 0;
    params.Flatness = 1;
    params.PathInfo = pathInfo;
    params.Mode = TPathProcessMode::pmHitTest;
    params.HitPoint = point;
    params.Crossings = fill ? &crossings : nullptr;
    params.Nearest = nearest;
    params.Found = false;
    if (!ProcessPath(points, types, params))
        return false;
    // A stroke hit, or a test without fill, ends here. Otherwise the even-odd rule over the
    // crossings on the point's row decides.
    if (params.Found || !fill)
        return params.Found;
    // An odd number of crossings left of the point means inside. With an even number the point is
    // inside only when it sits on a crossing. E.g. with crossings 2 and 8, x 5 and x 8 are inside,
    // x 2 lies on the edge and counts as inside, and x 9 is outside.
    const int32_t k = LowerBound(point.X, crossings);
    if (k == static_cast<int32_t>(crossings.size()))
        return false;
    if (k % 2 == 1)
        return true;
    return crossings[static_cast<size_t>(k)] == point.X;
}

bool FlattenPath(TPointArray& points, TPointTypeArray& types, const TPathInfo* pathInfo, float flatness)
{
    // Starts with room for 32 points. The arrays are replaced only after a successful walk; on
    // failure they stay as they were.
    TPointList list(32);
    TPathProcessParams params;
    params.ProcessClosed = true;
    params.ProcessOpen = true;
    params.Flatness = flatness;
    params.PathInfo = pathInfo;
    params.Mode = TPathProcessMode::pmFlatten;
    params.Target = &list;
    if (!ProcessPath(points, types, params))
        return false;
    points.resize(static_cast<size_t>(list.Count()));
    types.resize(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        points[static_cast<size_t>(i)] = {list[i].X, list[i].Y};
        types[static_cast<size_t>(i)] = list[i].Type;
    }
    return true;
}

bool PointOnLine(
    TPoint point, TPoint a, TPoint b, TNearestPointInfo* nearest, std::vector<int32_t>* crossings, int32_t delta)
{
    using LD = long double;
    // A hit needs a positive delta and the point inside the segment's box grown by delta.
    const bool candidate = delta > 0 && InBox(point, a, b, delta);

    const LD abx = LD(int64_t(b.X) - a.X), aby = LD(int64_t(b.Y) - a.Y);
    const LD apx = LD(int64_t(point.X) - a.X), apy = LD(int64_t(point.Y) - a.Y);
    const LD bpx = LD(int64_t(point.X) - b.X), bpy = LD(int64_t(point.Y) - b.Y);
    const LD L = abx * abx + aby * aby;
    const LD sa = apx * apx + apy * apy;
    const LD sb = bpx * bpx + bpy * bpy;
    LD sqrDist;
    bool hit = false;
    if (L >= 1) {
        const LD m = L - sa - sb;
        // With m = -2·AP·BP, 4·sa·sb - m² is four times the squared cross product of AP and BP.
        // Dividing by 4L therefore gives the squared distance to the segment's line.
        sqrDist = std::fabs(4 * sa * sb - m * m) / (4 * L);
        hit = candidate && sqrDist <= LD(delta) * LD(delta);
    } else {
        // A segment shorter than one unit means a equals b: the distance is measured to a, and a
        // hit needs both offsets within delta.
        sqrDist = sa;
        hit = candidate && std::llabs(int64_t(point.X) - a.X) <= delta && std::llabs(int64_t(point.Y) - a.Y) <= delta;
    }

    if (nearest) {
        nearest->IsNewFound = false;
        // A stored nearest point at the same or a smaller distance wins. The line distance never
        // exceeds the segment distance, so skipping in that case is exact.
        if (!(nearest->Index >= 0 && LD(nearest->SqrDist) <= sqrDist)) {
            // t = AP·AB / |AB|² is the projection's parameter. When the foot lies outside the
            // segment's box, the nearer end takes its place; e.g. a (0,0), b (10,0) and the point
            // (15,3) give the foot (15,0), which is replaced by b at squared distance 34.
            const LD t = L > 0 ? (sa - sb + L) / (2 * L) : 0;
            TPoint f{SaturateToInt32(a.X + static_cast<int64_t>(std::nearbyint(abx * t))),
                SaturateToInt32(a.Y + static_cast<int64_t>(std::nearbyint(aby * t)))};
            int32_t index = nearest->Index0;
            bool accept = true;
            if (!InBox(f, a, b, 0)) {
                if (sa >= sb) {
                    f = b;
                    index = nearest->Index1;
                    sqrDist = sb;
                } else {
                    f = a;
                    index = nearest->Index0;
                    sqrDist = sa;
                }
                // An end lies farther than the line, so the stored nearest point is checked again.
                accept = !(nearest->Index >= 0 && LD(nearest->SqrDist) <= sqrDist);
            }
            if (accept) {
                nearest->Point = f;
                nearest->Index = index;
                nearest->SqrDist = static_cast<float>(sqrDist);
                nearest->IsNewFound = true;
            }
        }
    }

    if (crossings) {
        // The half-open span counts a vertex where the outline crosses the row on through once,
        // and it never counts a horizontal edge.
        const bool spans = a.Y <= b.Y ? (point.Y >= a.Y && point.Y < b.Y) : (point.Y >= b.Y && point.Y < a.Y);
        if (spans) {
            // The product needs more than 64 bits for coordinates far apart; the
            // quotient lies between a.X and b.X.
            const __int128 product = static_cast<__int128>(int64_t(b.X) - a.X) * (int64_t(point.Y) - a.Y);
            // The division truncates toward zero, and the crossing is inserted at its place in the
            // sorted list.
            const int64_t x = a.X + static_cast<int64_t>(product / (int64_t(b.Y) - a.Y));
            const int32_t cx = static_cast<int32_t>(x);
            crossings->insert(crossings->begin() + LowerBound(cx, *crossings), cx);
        }
    }
    return hit;
}

// Opens delta slots at index, or removes -delta points starting at index; a delta of 0 only checks
// the arrays. The call is refused when index lies outside 0..count, when the new count would pass
// the int32 range, or when the removal would run past the end. E.g. A B C with index 1 and delta 2
// gives A B C B C.
bool ChangePathCount(TPointArray& points, TPointTypeArray& types, int32_t index, int32_t delta)
{
    if (!SameLength(points, types))
        return false;
    const int64_t n = static_cast<int64_t>(points.size());
    if (index < 0 || index > n)
        return false;
    if (delta > 0) {
        if (n + delta > std::numeric_limits<int32_t>::max())
            return false;
        // Move the tail up; the opened slots keep the values they held (new
        // slots past the old end start as (0,0) nodes).
        const size_t oldEnd = static_cast<size_t>(n);
        points.resize(oldEnd + static_cast<size_t>(delta));
        types.resize(oldEnd + static_cast<size_t>(delta), ptNode);
        std::move_backward(points.begin() + index, points.begin() + oldEnd, points.end());
        std::move_backward(types.begin() + index, types.begin() + oldEnd, types.end());
    } else if (delta < 0) {
        const int64_t count = -static_cast<int64_t>(delta);
        if (index + count > n)
            return false;
        points.erase(points.begin() + index, points.begin() + index + count);
        types.erase(types.begin() + index, types.begin() + index + count);
    }
    return true;
}

float QuadBezierValue(float t, float a, float b, float c)
{
    // The quadratic Bezier value at t; InsertPathPoint uses it for the second step of a de
    // Casteljau split.
    const float u = 1 - t;
    return u * u * a + 2 * t * u * b + t * t * c;
}

} // namespace varnex
