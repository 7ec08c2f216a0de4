/*
 * Edits node paths held as parallel point and type arrays. A figure runs from its first node to an
 * end node. A node followed by two control points starts a Bezier segment to the next node. Two
 * controls after an end node carry a closed figure's closing curve. InsertPathPoint splits a line
 * or curve segment, or extends an open figure, and FindNearestPathSegment picks its node pair from
 * a hit test. GetEditPathCaps decides which edit codes a selection allows; EditPath checks those
 * again, runs one helper on copies of the arrays and keeps the result only when it changed and is
 * still well made.
 */
#include "vector/path_edit.h"

#include "platform/win_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnex {

namespace {

// Clamps a 64-bit value into the int32 range. The edits add coordinates in 64 bits and clamp back,
// so a point moved or split at the edge of the range stays pinned there instead of wrapping.
int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t RoundToInt32(double v) { return Saturate(Round(v)); }

// Both types finish a figure; ptEndNodeClose also adds a segment back to the figure's first node.
bool IsEndNode(TPointType t) { return t == ptEndNode || t == ptEndNodeClose; }

size_t U(int32_t i) { return static_cast<size_t>(i); }

// s + (e - s) div 2 per coordinate, truncating toward zero.
TPoint MidPoint(TPoint s, TPoint e)
{
    return {Saturate(s.X + (int64_t(e.X) - s.X) / 2), Saturate(s.Y + (int64_t(e.Y) - s.Y) / 2)};
}

// The info to use for a well-made path: the caller's or a fresh one. Null when
// the caller's does not describe these points: the edits write where the info
// says the figures are, so such an info is refused before anything changes.
const TPathInfo* UseInfo(
    const TPointArray& points, const TPointTypeArray& types, const TPathInfo* given, TPathInfo& temporary)
{
    // The fresh info is always built, because a given one is accepted only when its point count
    // and figure list equal what this path yields.
    GetPathInfo(points, types, temporary);
    if (!given)
        return &temporary;
    if (given->PointCount != static_cast<int32_t>(points.size()) || temporary.Figures != given->Figures)
        return nullptr;
    return given;
}

// Reverses a figure's points [first, last] (its nodes and inner control points):
// the new last point takes the end-node type, the new first point becomes a node.
void ReverseFigure(TPointArray& p, TPointTypeArray& t, int32_t first, int32_t last)
{
    // The end type is saved first, because after the reversal the old first node sits at last. A
    // curve segment node, c1, c2, node2 reverses to node2, c2, c1, node, so the controls still
    // follow the node that starts their segment.
    const TPointType endType = t[U(last)];
    std::reverse(p.begin() + first, p.begin() + last + 1);
    std::reverse(t.begin() + first, t.begin() + last + 1);
    t[U(last)] = endType;
    t[U(first)] = ptNode;
}

// Index range of a figure part selected through one of its ends, as the merge
// and connect edits take it. False when a non-end node has no end node after it.
struct TExtent {
    int32_t First = 0; // first node
    int32_t End = 0;   // end node
    int32_t Last = 0;  // last point (end node or the control points after it)
};

// A selected end node reaches back to its figure's first node. Any other selected node reaches
// forward to the next end node.
bool FindExtent(const TPointTypeArray& t, const TPathInfo& info, int32_t s, TExtent& ext)
{
    const int32_t n = static_cast<int32_t>(t.size());
    if (t[U(s)] == ptEndNode) {
        const int32_t f = GetFigureIndex(info, s);
        if (f < 0)
            return false;
        ext.First = info.Figures[U(f)].FirstNode;
        ext.End = s;
    } else {
        int32_t e = s;
        while (e < n && !IsEndNode(t[U(e)]))
            ++e;
        if (e >= n)
            return false;
        ext.First = s;
        ext.End = e;
    }
    // Two controls after the end node form a closing curve and belong to the part, so Last lies
    // two past End; e.g. an end node at 7 followed by controls at 8 and 9 gives Last 9.
    ext.Last = (ext.End + 2 < n && t[U(ext.End) + 1] == ptControl) ? ext.End + 2 : ext.End;
    return true;
}

// Takes the first two selected points, s1 < s2. When both lie in one figure it closes that figure.
// Otherwise it joins the second figure onto the end of the first, reversing either one so that s1
// ends the first figure and s2 starts the second.
bool MergeOrConnect(TPointArray& p, TPointTypeArray& t, const TPointSelection& selected, bool merge)
{
    const int32_t n = static_cast<int32_t>(p.size());
    int32_t s1 = -1, s2 = -1;
    for (int32_t i = 0; i < n && s2 < 0; ++i)
        if (selected[U(i)])
            (s1 < 0 ? s1 : s2) = i;
    if (s2 < 0)
        return false;
    // The points share a figure when no end node lies from s1 up to the point just before s2.
    bool sameFigure = true;
    for (int32_t i = s1; i < s2; ++i)
        if (IsEndNode(t[U(i)]))
            sameFigure = false;

    if (sameFigure) {
        // In one figure s2 must be an open end node; connect then only closes the figure with a
        // segment from s2 back to s1.
        if (t[U(s2)] != ptEndNode)
            return false;
        if (!merge) {
            t[U(s2)] = ptEndNodeClose;
            return true;
        }
        // Merge drops s2 instead. The node before it, found by skipping the controls of a curve
        // into s2, becomes the closing node, and those controls now shape the closing curve to s1.
        // s1 moves to the midpoint of the two ends. When no node lies between them, s1 itself
        // becomes the closing node.
        int32_t j = s2 - 1;
        while (j > s1 && t[U(j)] == ptControl)
            --j;
        t[U(j)] = ptEndNodeClose;
        p[U(s1)] = MidPoint(p[U(s1)], p[U(s2)]);
        // Control points left after the deleted end belong to no node; they go
        // with it, or they would follow the new closing segment's own.
        const int32_t count = (s2 + 2 < n && t[U(s2) + 1] == ptControl) ? 3 : 1;
        p.erase(p.begin() + s2, p.begin() + s2 + count);
        t.erase(t.begin() + s2, t.begin() + s2 + count);
        return true;
    }

    TPathInfo info;
    GetPathInfo(p, t, info);
    TExtent e1, e2;
    if (!FindExtent(t, info, s1, e1) || !FindExtent(t, info, s2, e2))
        return false;
    // The ends' positions are read before the arrays are rearranged. reverse1 applies when s1 is
    // not an end node. reverse2 applies when s2 is the second figure's end node, because its
    // extent then starts back at that figure's first node.
    const TPoint end1 = p[U(s1)], end2 = p[U(s2)];
    const bool reverse1 = t[U(s1)] != ptEndNode;
    const bool reverse2 = s2 != e2.First;

    // Second figure directly after the first; what lay between goes behind it.
    if (e2.First > e1.Last + 1) {
        // Rotates [e1.Last + 1, e2.Last]. E.g. figure one ending at 4, another figure at 5..7 and
        // figure two at 8..10 gives figure two at 5..7 and the other figure at 8..10.
        std::rotate(p.begin() + e1.Last + 1, p.begin() + e2.First, p.begin() + e2.Last + 1);
        std::rotate(t.begin() + e1.Last + 1, t.begin() + e2.First, t.begin() + e2.Last + 1);
    }
    const int32_t f2First = e1.Last + 1;
    const int32_t f2End = f2First + (e2.End - e2.First);
    // After the reversals, figure one's end node is at e1.End and figure two's first node is at
    // f2First, whichever ends were selected.
    if (reverse1)
        ReverseFigure(p, t, e1.First, e1.End);
    if (reverse2)
        ReverseFigure(p, t, f2First, f2End);

    // Connect turns figure one's end node into a plain node. The figure then runs on into figure
    // two through a line, or through the controls that followed that end node.
    if (!merge) {
        t[U(e1.End)] = ptNode;
        return true;
    }
    // Merge puts figure two's first node at the midpoint of the two selected ends. It then erases
    // figure one's end node together with any controls after it, so the segment that ended there
    // now reaches the moved node.
    p[U(f2First)] = MidPoint(end1, end2);
    const int32_t count = e1.Last - e1.End + 1;
    p.erase(p.begin() + e1.End, p.begin() + e1.End + count);
    t.erase(t.begin() + e1.End, t.begin() + e1.End + count);
    return true;
}

// Rebuilds the arrays figure by figure. Each selected node within a figure's nodes is written
// twice: first as an end node that closes the part before it, then with its own type to start the
// next part, followed by its controls.
void BreakAtNodes(TPointArray& p, TPointTypeArray& t, const TPointSelection& selected)
{
    TPathInfo info;
    GetPathInfo(p, t, info);
    TPointArray outP;
    TPointTypeArray outT;
    outP.reserve(p.size() * 2);
    outT.reserve(p.size() * 2);
    const int32_t n = static_cast<int32_t>(p.size());
    int32_t next = 0;
    for (const TPathFigureInfo& fig : info.Figures) {
        // A trailing run without an end node is copied through to the end of the array and is
        // never broken.
        const int32_t figEnd = fig.LastNode < 0 ? n - 1 : fig.LastPoint;
        const size_t figOut = outP.size();
        size_t lastBreak = 0;
        bool broken = false;
        for (int32_t i = fig.FirstNode; i <= figEnd; ++i) {
            const bool node = t[U(i)] != ptControl;
            if (node && fig.LastNode >= 0 && i <= fig.LastNode && selected[U(i)]) {
                outP.push_back(p[U(i)]);
                outT.push_back(ptEndNode);
                lastBreak = outP.size();
                broken = true;
            }
            outP.push_back(p[U(i)]);
            outT.push_back(t[U(i)]);
        }
        // A closed figure broken at least once becomes open. Its closing type turns into a plain
        // node, and its output is rotated to start after the last break. E.g. closed A B C D
        // broken at C gives A B C(end) C D, rotated to C D A B C(end): one open figure that runs
        // through the old closing segment.
        if (fig.IsClosed && broken) {
            for (size_t k = figOut; k < outT.size(); ++k)
                if (outT[k] == ptEndNodeClose)
                    outT[k] = ptNode;
            std::rotate(outP.begin() + static_cast<ptrdiff_t>(figOut), outP.begin() + static_cast<ptrdiff_t>(lastBreak),
                outP.end());
            std::rotate(outT.begin() + static_cast<ptrdiff_t>(figOut), outT.begin() + static_cast<ptrdiff_t>(lastBreak),
                outT.end());
        }
        next = figEnd + 1;
    }
    // Points after the last figure, if there are any, are kept as they are.
    for (int32_t i = next; i < n; ++i) {
        outP.push_back(p[U(i)]);
        outT.push_back(t[U(i)]);
    }
    p.swap(outP);
    t.swap(outT);
}

// Copies every point, but after a selected node that has controls it skips those two controls, so
// its segment becomes a straight line; e.g. N C C E with N selected gives N E.
void CurveToLine(TPointArray& p, TPointTypeArray& t, const TPointSelection& selected)
{
    TPointArray outP;
    TPointTypeArray outT;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        outP.push_back(p[i]);
        outT.push_back(t[i]);
        if (t[i] != ptControl && selected[i] && i + 1 < n && t[i + 1] == ptControl)
            i += 2;
    }
    p.swap(outP);
    t.swap(outT);
}

// Gives each selected node whose segment is a line two controls, one third and two thirds of the
// way to the segment's end node. E.g. from (0,0) to (10,0) the controls are (3,0) and (7,0); the
// thirds are truncated toward zero.
void LineToCurve(TPointArray& p, TPointTypeArray& t, const TPointSelection& selected)
{
    TPathInfo info;
    GetPathInfo(p, t, info);
    TPointArray outP;
    TPointTypeArray outT;
    const int32_t n = static_cast<int32_t>(p.size());
    size_t fig = 0;
    for (int32_t i = 0; i < n; ++i) {
        // fig follows i through the figures. A trailing figure without an end node is never
        // passed, so its points are only copied.
        while (fig < info.Figures.size() && info.Figures[fig].LastNode >= 0 && i > info.Figures[fig].LastPoint)
            ++fig;
        outP.push_back(p[U(i)]);
        outT.push_back(t[U(i)]);
        if (fig >= info.Figures.size() || t[U(i)] == ptControl || !selected[U(i)])
            continue;
        const TPathFigureInfo& f = info.Figures[fig];
        // No segment starts at a trailing control, at an open figure's end node or inside an
        // unterminated figure.
        if (f.LastNode < 0 || i > f.LastNode || (i == f.LastNode && !f.IsClosed))
            continue;
        if (i + 1 < n && t[U(i) + 1] == ptControl)
            continue;
        const TPoint a = p[U(i)];
        // A closing node's segment ends at the figure's first node, so its new controls become the
        // closing curve.
        const TPoint b = t[U(i)] == ptEndNodeClose ? p[U(f.FirstNode)] : p[U(i) + 1];
        const int64_t dx = (int64_t(b.X) - a.X) / 3, dy = (int64_t(b.Y) - a.Y) / 3;
        outP.push_back({Saturate(a.X + dx), Saturate(a.Y + dy)});
        outT.push_back(ptControl);
        outP.push_back({Saturate(b.X - dx), Saturate(b.Y - dy)});
        outT.push_back(ptControl);
    }
    p.swap(outP);
    t.swap(outT);
}

// Moves the selected points by the offset. With MoveControls, a curve's first control also moves
// when the node starting the curve is selected, and its second control moves when the node ending
// it is selected. This keeps the handles in place relative to their nodes.
void MovePoints(TPointArray& p, const TPointTypeArray& t, const TPointSelection& selected, const TPointsOffset& off)
{
    const int32_t n = static_cast<int32_t>(p.size());
    std::vector<bool> move(selected.begin(), selected.end());
    if (off.MoveControls) {
        int32_t figFirst = 0;
        int32_t i = 0;
        while (i < n) {
            const TPointType type = t[U(i)];
            if (i + 2 < n && t[U(i) + 1] == ptControl) {
                if (type != ptEndNode) {
                    // The second control belongs to the segment's end node: the figure's first
                    // node for a closing curve, otherwise the node three points on. Controls after
                    // an open end node move only when they are selected themselves.
                    const int32_t owner2 = type == ptEndNodeClose ? figFirst : i + 3;
                    if (selected[U(i)])
                        move[U(i) + 1] = true;
                    if (owner2 < n && selected[U(owner2)])
                        move[U(i) + 2] = true;
                }
                i += 3;
                // figFirst tracks the first node of the figure being walked, which the closing
                // case needs.
                if (IsEndNode(type))
                    figFirst = i;
            } else {
                i += 1;
                if (IsEndNode(type))
                    figFirst = i;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i)
        if (move[U(i)])
            p[U(i)] = {Saturate(int64_t(p[U(i)].X) + off.OffsetX), Saturate(int64_t(p[U(i)].Y) + off.OffsetY)};
}

} // namespace

// ---------------------------------------------------------------------------

int32_t InsertPathPoint(TPointArray& points, TPointTypeArray& types, int32_t index1, const TPathInfo* pathInfo,
    int32_t tolerance, TPoint point, int32_t index2)
{
    // Every refusal returns before ChangePathCount changes anything, so a result of -1 leaves the
    // arrays as they were.
    if (!IsPathWellMade(points, types))
        return -1;
    const int32_t n = static_cast<int32_t>(points.size());
    int32_t a = index1, b = index2;
    // index2 may be -1 or the point count, meaning before the first node or after the last. Both
    // indexes must name nodes.
    if (a == b || a < 0 || a > n - 1 || b < -1 || b > n)
        return -1;
    if (types[U(a)] == ptControl || (b >= 0 && b < n && types[U(b)] == ptControl))
        return -1;
    TPathInfo temporary;
    const TPathInfo* info = UseInfo(points, types, pathInfo, temporary);
    if (!info)
        return -1;
    const int32_t f = GetFigureIndex(*info, a);
    if (f < 0)
        return -1;
    const TPathFigureInfo fig = info->Figures[U(f)];

    // outside means index2 lies beyond the figure's nodes; this only extends an open figure from
    // its matching end. closing means the pair is the closing segment, which needs a closed
    // figure. Any other pair is put in order so that a comes first.
    const bool outside = b < fig.FirstNode || b > fig.LastNode;
    const bool closing = b == fig.FirstNode && a == fig.LastNode;
    if (outside) {
        if (fig.IsClosed)
            return -1;
        if (b < fig.FirstNode ? a != fig.FirstNode : a != fig.LastNode)
            return -1;
    } else {
        if (closing && !fig.IsClosed)
            return -1;
        if (!closing && a > b)
            std::swap(a, b);
    }
    // curve means the segment from a has controls. The pair must be adjacent: one index apart for
    // a line, or three apart for a curve. A three-point gap before the first node is never
    // accepted.
    const bool curve = a < fig.LastPoint && a + 1 < n && types[U(a) + 1] == ptControl;
    const bool beforeFirst = outside && b < fig.FirstNode;
    if (!closing && std::abs(int64_t(b) - a) > 1 && !(curve && b == a + 3 && !beforeFirst))
        return -1;
    // The new node goes in front of the first node, after the last node and any controls following
    // it, after the closing curve's controls, or at the segment's end node, which moves up.
    const int32_t position = outside ? std::max(a, b) : closing ? fig.LastPoint + 1 : b;

    if (curve && !outside) {
        const int32_t endIndex = closing ? fig.FirstNode : b;
        const TPoint p0 = points[U(a)], p3 = points[U(endIndex)];
        TPoint p1 = points[U(a) + 1], p2 = points[U(a) + 2];

        // Nearest point on the curve and its parameter.
        const TPointArray seg{p0, p1, p2, p3};
        const TPointTypeArray segTypes{ptNode, ptControl, ptControl, ptEndNode};
        TNearestPointInfo nearest;
        // PointOnPath on the lone segment gives the nearest curve point, its squared distance and
        // its curve parameter.
        PointOnPath(seg, segTypes, point, nullptr, &nearest, 0, false, true);
        if (nearest.Index < 0)
            return -1;

        // The three slots opened at position receive the new node and the second half's controls.
        // a's own controls stay at a+1 and a+2, because position lies past them.
        if (!ChangePathCount(points, types, position, 3))
            return -1;
        TPoint node = nearest.Point;
        int64_t dx = 0, dy = 0;
        // When the click is farther than tolerance from the curve, the node goes at the click and
        // the controls move so that the curve passes through it.
        if (double(tolerance) * double(tolerance) < double(nearest.SqrDist)) {
            node = point;
            dx = int64_t(point.X) - nearest.Point.X;
            dy = int64_t(point.Y) - nearest.Point.Y;
        }
        const float t = std::clamp(nearest.CurveT, 0.0f, 1.0f);
        if (t > 0 && t < 1 && (dx != 0 || dy != 0)) {
            // Move the control points so that the curve passes through the click
            // at t. Near the ends the factor is bounded so that the offsets stay finite.
            const double tc = std::clamp(double(t), 0.00001, 0.99999);
            // Moving both controls by m moves the curve point at t by 3t(1-t)m, so m = d /
            // (3t(1-t)). E.g. t = 0.5 gives k = 4/3, and an offset of (3,0) moves the controls by
            // (4,0).
            const double k = 1.0 / (3.0 * tc * (1.0 - tc));
            const int64_t mx = Saturate(Round(double(dx) * k)), my = Saturate(Round(double(dy) * k));
            p1 = {Saturate(p1.X + mx), Saturate(p1.Y + my)};
            p2 = {Saturate(p2.X + mx), Saturate(p2.Y + my)};
        }
        // Splits the curve at t (de Casteljau). The first half keeps p0, with controls lerp(p0,p1)
        // and quad(p0,p1,p2). The second half gets quad(p1,p2,p3) and lerp(p2,p3) before p3. p1
        // and p2 here are the controls after any move.
        const float u = 1 - t;
        auto lerp = [&](TPoint s, TPoint e) {
            return TPoint{RoundToInt32(u * float(s.X) + t * float(e.X)), RoundToInt32(u * float(s.Y) + t * float(e.Y))};
        };
        auto quad = [&](TPoint q0, TPoint q1, TPoint q2) {
            return TPoint{RoundToInt32(QuadBezierValue(t, float(q0.X), float(q1.X), float(q2.X))),
                RoundToInt32(QuadBezierValue(t, float(q0.Y), float(q1.Y), float(q2.Y)))};
        };
        points[U(a) + 1] = lerp(p0, p1);
        points[U(a) + 2] = quad(p0, p1, p2);
        points[U(position)] = node;
        points[U(position) + 1] = quad(p1, p2, p3);
        points[U(position) + 2] = lerp(p2, p3);
        types[U(position) + 1] = ptControl;
        types[U(position) + 2] = ptControl;
    } else {
        TPoint node = point;
        // On a line segment the click snaps onto the segment when it is close enough. Before the
        // first node or after the last, the click is used as given.
        if (!outside) {
            TNearestPointInfo nearest;
            PointOnLine(point, points[U(a)], points[U(closing ? fig.FirstNode : b)], &nearest, nullptr, 0);
            if (double(nearest.SqrDist) <= double(tolerance) * 1000.0)
                node = nearest.Point;
        }
        if (!ChangePathCount(points, types, position, 1))
            return -1;
        points[U(position)] = node;
    }

    // Extending after the last node moves the end type onto the new node and makes the old end
    // plain. A closing insert does the same with the closing type. In every other case the new
    // node is plain.
    if (outside && b > a) {
        types[U(a)] = ptNode;
        types[U(position)] = ptEndNode;
    } else if (closing) {
        types[U(a)] = ptNode;
        types[U(position)] = ptEndNodeClose;
    } else {
        types[U(position)] = ptNode;
    }
    return position;
}

bool FindNearestPathSegment(const TPointArray& points, const TPointTypeArray& types, TPoint point, bool allowExtend,
    const TPathInfo* pathInfo, TNearestPointInfo* nearest, int32_t& index1, int32_t& index2)
{
    // The outputs are reset first, so a false result leaves -1, -1 and an empty nearest info.
    index1 = -1;
    index2 = -1;
    TNearestPointInfo local;
    TNearestPointInfo* nr = nearest ? nearest : &local;
    *nr = TNearestPointInfo{};
    nr->Index = -1;
    if (!IsPathWellMade(points, types))
        return false;
    TPathInfo temporary;
    const TPathInfo* info = UseInfo(points, types, pathInfo, temporary);
    if (!info)
        return false;
    // With a delta of 0 the hit test never reports a hit, so only the nearest point's index
    // decides here.
    if (!PointOnPath(points, types, point, info, nr, 0, false, true) && nr->Index < 0)
        return false;
    const int32_t f = nr->Index >= 0 ? GetFigureIndex(*info, nr->Index) : -1;
    if (f < 0)
        return false;
    const TPathFigureInfo& fig = info->Figures[U(f)];
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t i1 = nr->Index;
    int32_t i2;
    // The pair follows from the nearest node i1. A closed figure's last node pairs with its first
    // node. An open figure's last node pairs with the index past it and its controls, which is an
    // extension. An open first node hit exactly pairs with the index before it. Any other node
    // pairs with the node after its line or curve.
    if (fig.IsClosed && i1 == fig.LastNode)
        i2 = fig.FirstNode;
    else if (!fig.IsClosed && i1 == fig.LastNode)
        i2 = i1 < fig.LastPoint ? i1 + 3 : i1 + 1;
    else if (!fig.IsClosed && i1 == fig.FirstNode && nr->Point == points[U(i1)])
        i2 = i1 - 1;
    else
        i2 = (i1 + 1 < n && types[U(i1) + 1] == ptControl) ? i1 + 3 : i1 + 1;
    index1 = i1;
    index2 = i2;
    // Extension pairs lie outside the figure's nodes and pass only with allowExtend.
    return allowExtend || (fig.FirstNode <= i2 && i2 <= fig.LastNode);
}

// Finds the pair with extension allowed and inserts the node there; both steps use the same path
// info.
int32_t InsertNearestPoint(
    TPointArray& points, TPointTypeArray& types, TPoint point, const TPathInfo* pathInfo, int32_t tolerance)
{
    int32_t index1 = -1, index2 = -1;
    if (!FindNearestPathSegment(points, types, point, true, pathInfo, nullptr, index1, index2))
        return -1;
    return InsertPathPoint(points, types, index1, pathInfo, tolerance, point, index2);
}

// Makes one pass over the points. A selected control allows moving only. Each selected node adds
// line-to-curve or curve-to-line, depending on whether controls follow it, and adds breaking when
// it is a plain node. begins records whether a node follows an end node or starts the array.
TPathEditCodes GetEditPathCaps(const TPointArray& points, const TPointTypeArray& types, const TPointSelection& selected)
{
    if (selected.size() != points.size() || !IsPathWellMade(points, types))
        return 0;
    const int32_t n = static_cast<int32_t>(points.size());
    TPathEditCodes caps = 0;
    int32_t count = 0;
    int32_t chosen[2] = {-1, -1};
    bool chosenBegins[2] = {false, false};
    bool begins = true;
    for (int32_t i = 0; i < n; ++i) {
        const TPointType type = types[U(i)];
        if (type == ptControl) {
            if (selected[U(i)])
                return PathEditCodeBit(ecMovePoints);
            continue;
        }
        if (selected[U(i)]) {
            if (count < 2) {
                chosen[count] = i;
                chosenBegins[count] = begins;
            }
            ++count;
            if (i == n - 1 || types[U(i) + 1] != ptControl)
                caps |= PathEditCodeBit(ecLineToCurve);
            else
                caps |= PathEditCodeBit(ecCurveToLine);
            if (type == ptNode)
                caps |= PathEditCodeBit(ecBreakAtNodes);
        }
        begins = IsEndNode(type);
    }
    if (count == 2) {
        // Both points must be ends of open figures: the first node or the end
        // node. A middle node would cut its figure and drop the segment into it.
        TPathInfo info;
        GetPathInfo(points, types, info);
        auto openEnd = [&](int k) {
            const int32_t i = chosen[k];
            // An end node always ends an open figure. A first node counts only when its figure is
            // open and terminated, because GetFigureIndex finds no figure that lacks an end node.
            if (types[U(i)] == ptEndNode)
                return true;
            if (!chosenBegins[k])
                return false;
            const int32_t f = GetFigureIndex(info, i);
            return f >= 0 && !info.Figures[U(f)].IsClosed;
        };
        if (openEnd(0) && openEnd(1))
            caps |= PathEditCodeBit(ecMergeEnds) | PathEditCodeBit(ecConnectEnds);
    }
    if (count >= 1)
        caps |= PathEditCodeBit(ecMovePoints);
    return caps;
}

bool EditPath(TPointArray& points, TPointTypeArray& types, const TPointSelection& selected, TPathEditCode code,
    const TPointsOffset* params)
{
    // The caps are derived again, so a path that is not well made, or a code the selection does
    // not allow, is refused before anything changes.
    if (selected.size() != points.size())
        return false;
    if (!HasPathEditCode(GetEditPathCaps(points, types, selected), code))
        return false;
    // The edit works on copies, so the arrays change only when it succeeded, changed something and
    // left a well-made path.
    TPointArray p = points;
    TPointTypeArray t = types;
    switch (code) {
    case ecMovePoints:
        if (!params)
            return false;
        MovePoints(p, t, selected, *params);
        break;
    case ecMergeEnds:
    case ecConnectEnds:
        if (!MergeOrConnect(p, t, selected, code == ecMergeEnds))
            return false;
        break;
    case ecBreakAtNodes: BreakAtNodes(p, t, selected); break;
    case ecCurveToLine: CurveToLine(p, t, selected); break;
    case ecLineToCurve: LineToCurve(p, t, selected); break;
    }
    if (p == points && t == types)
        return false;
    // Every edit keeps the path well made; should one not, the document keeps
    // the path it had.
    if (!IsPathWellMade(p, t))
        return false;
    points.swap(p);
    types.swap(t);
    return true;
}

} // namespace varnex
