// Point editing of document objects: the insertion guide, dragging a point
// (with the partner control point kept smooth or symmetric) and dragging a
// segment.

#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_control.h"
#include "vector/path_edit.h"
#include "vector/units.h"

#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// The figure info of an object: its own, or one built from its points.
const TPathInfo* FigureInfoOf(TFlexControl* control, TPathInfo& local)
{
    // Returns the object's own path info when it has one; otherwise it builds one from the
    // object's points into the caller's local, so the returned pointer stays valid only as long as
    // that local does.
    if (const TPathInfo* info = control->GetPathInfo())
        return info;
    TPointArray points;
    TPointTypeArray types;
    control->GetPointsEx(points, types);
    // If GetPointsEx filled a different number of points than GetPointCount reports, both arrays
    // are rebuilt one point at a time.
    if (static_cast<int>(points.size()) != control->GetPointCount()) {
        // An object that does not hand out its arrays: read them point by point.
        points.clear();
        types.clear();
        for (int i = 0; i < control->GetPointCount(); ++i) {
            points.push_back(control->GetPoint(i));
            types.push_back(control->GetPointType(i));
        }
    }
    // The point count is set before GetPathInfo fills in the figures from the arrays.
    local.PointCount = static_cast<int32_t>(points.size());
    ::varnex::GetPathInfo(points, types, local);
    return &local;
}

TPoint Moved(const TPoint& p, const TPoint& delta) { return {p.X + delta.X, p.Y + delta.Y}; }

} // namespace

// The guide shows where a new point would go: the nearest segment redrawn with the point inserted,
// in document coordinates. The guide stays empty when the object has no points, no segment is near
// or the segment belongs to no figure.
void TFlexControl::GetEditPointGuide(const TPoint& point, TFlexEditPointGuide& guide)
{
    guide = TFlexEditPointGuide{};
    guide.Point = point;
    if (GetPointCount() <= 0)
        return;
    const TRect doc = GetDocRect();
    int first = -1;
    int second = -1;
    // The nearest segment is looked up in the object's own coordinates, so the document rect's
    // top-left is taken off the point.
    if (!FindNearestPathSegment({point.X - doc.Left, point.Y - doc.Top}, first, second))
        return;
    TPathInfo localInfo;
    const TPathInfo* info = FigureInfoOf(this, localInfo);
    const int32_t figureIndex = GetFigureIndex(*info, first);
    if (figureIndex < 0)
        return;
    const TPathFigureInfo& figure = info->Figures[static_cast<size_t>(figureIndex)];
    auto docPoint = [&](int index) { return Moved(GetPoint(index), doc.TopLeft()); };
    int selected = -1;
    // The nearest node lies outside the figure's node range, so the cursor is past an open
    // figure's end.
    if (second < figure.FirstNode || second > figure.LastNode) {
        // Beyond an end of an open figure: a guide from that end to the cursor.
        guide.Points = {docPoint(first), guide.Point};
        guide.Types = {ptNode, ptEndNode};
        selected = 1;
    } else {
        // A control point after first marks a cubic segment, so the guide copies its four points:
        // the node, two control points and the end node.
        if (first + 1 <= figure.LastPoint && GetPointType(first + 1) == ptControl) {
            guide.Points = {docPoint(first), docPoint(first + 1), docPoint(first + 2), docPoint(second)};
            guide.Types = {ptNode, ptControl, ptControl, ptEndNode};
        } else {
            guide.Points = {docPoint(first), docPoint(second)};
            guide.Types = {ptNode, ptEndNode};
        }
        // The tolerance is 4 client pixels converted to document units at the owner's scale (100
        // without an owner).
        const int32_t scale = Owner() ? Owner()->Scale() : 100;
        // InsertPathPoint returns the index of the point it put in the guide, or a negative value
        // when it could not, and the guide is then cleared.
        selected = InsertPathPoint(guide.Points, guide.Types, 0, nullptr, RemoveScale(4, scale), guide.Point,
            static_cast<int32_t>(guide.Points.size()) - 1);
        if (selected < 0) {
            guide.Points.clear();
            guide.Types.clear();
        }
    }
    guide.Count = static_cast<int32_t>(guide.Points.size());
    guide.Selected.assign(guide.Points.size(), false);
    // The inserted point is marked selected, and the guide's point moves onto it.
    if (selected >= 0 && selected < guide.Count) {
        guide.Selected[static_cast<size_t>(selected)] = true;
        guide.Point = guide.Points[static_cast<size_t>(selected)];
    }
}

bool TFlexControl::MoveEditPoint(
    int index, const TPoint& delta, bool symmetric, bool smooth, const std::vector<bool>& selected)
{
    const int count = GetPointCount();
    const bool valid = index >= 0 && index < count;
    // A dragged control point moves alone. With symmetric or smooth, the control point on the
    // node's other side (the partner) is then adjusted.
    if (valid && GetPointType(index) == ptControl) {
        BeginUpdate();
        // The guard ends the update on every return below, so both SetPoint calls are reported as
        // one change.
        TScopeGuard end([this] { EndUpdate(); });
        const TPoint moved = Moved(GetPoint(index), delta);
        SetPoint(index, moved);
        if (!symmetric && !smooth)
            return true;
        TPathInfo localInfo;
        const TPathInfo* info = FigureInfoOf(this, localInfo);
        const int32_t figureIndex = GetFigureIndex(*info, index);
        if (figureIndex < 0)
            return true;
        const TPathFigureInfo& figure = info->Figures[static_cast<size_t>(figureIndex)];
        int node = -1;
        int partner = -1;
        // A control point before index means index is the segment's second control point. If the
        // following node passes the figure's last node, the figure wraps and its first node is
        // used.
        if (index > 0 && GetPointType(index - 1) == ptControl) {
            // The second control point of a segment: its node follows it.
            node = index + 1;
            if (node > figure.LastNode) {
                node = figure.FirstNode;
                partner = node + 1;
            } else if (node + 1 <= figure.LastPoint) {
                partner = node + 1;
            }
        } else {
            // Otherwise index is a first control point and its node comes before it. The partner
            // is the point before that node, or, at a closed figure's first node, the figure's
            // last point.
            node = index - 1;
            if (node > figure.FirstNode)
                partner = node - 1;
            else if (figure.IsClosed)
                partner = figure.LastPoint;
        }
        // Nothing more happens unless the partner is a different, in-range control point.
        if (partner <= 0 || partner >= count || partner == index || GetPointType(partner) != ptControl)
            return true;
        const TPoint n = GetPoint(node);
        // The moved point is reflected through the node. For example, node (10,10) and moved
        // (14,13) give the mirror (6,7).
        const TPoint mirror{2 * n.X - moved.X, 2 * n.Y - moved.Y};
        if (symmetric) {
            SetPoint(partner, mirror);
            return true;
        }
        const TPoint p = GetPoint(partner);
        const double toMirror = std::hypot(static_cast<double>(n.X - mirror.X), static_cast<double>(n.Y - mirror.Y));
        // A control point dropped onto its node gives no direction: the partner stays.
        if (toMirror == 0)
            return true;
        // Smooth keeps the partner's distance from the node but takes the mirror's direction. In
        // the example above the mirror is 5 from the node; a partner 10 away gives k = 2, so the
        // partner becomes (10-8, 10-6) = (2,4).
        const double k = std::hypot(static_cast<double>(n.X - p.X), static_cast<double>(n.Y - p.Y)) / toMirror;
        SetPoint(partner, {n.X - static_cast<int32_t>(Round((n.X - mirror.X) * k)),
                              n.Y - static_cast<int32_t>(Round((n.Y - mirror.Y) * k))});
        return true;
    }
    // When any point is selected, EditPoints moves all the selected points by delta instead of
    // moving index.
    if (std::find(selected.begin(), selected.end(), true) != selected.end()) {
        // Selected nodes carry their control points along.
        const TPointsOffset offset{delta.X, delta.Y, true};
        return EditPoints(ecMovePoints, selected, &offset);
    }
    // With no valid index and nothing selected, nothing moves.
    if (!valid)
        return false;
    SetPoint(index, Moved(GetPoint(index), delta));
    return true;
}

// The segment runs from index1 to index2. The call returns false, changing nothing, for equal or
// out-of-range indexes or a zero delta.
bool TFlexControl::MoveSegmentPoint(int index1, int index2, double t, const TPoint& delta)
{
    const int count = GetPointCount();
    if (index1 == index2 || index1 < 0 || index1 >= count || index2 < 0 || index2 >= count)
        return false;
    if (delta.X == 0 && delta.Y == 0)
        return false;
    if (index1 + 1 < count && GetPointType(index1 + 1) == ptControl) {
        // t must lie strictly inside the segment; at its ends the factor below would be unbounded.
        if (!(t >= 0.00001 && t <= 0.99999) || index1 + 2 >= count)
            return false;
        // Both control points move so that the curve point at t moves by delta.
        const double k = 1.0 / (3.0 * t * (1.0 - t));
        const TPoint d{static_cast<int32_t>(Round(delta.X * k)), static_cast<int32_t>(Round(delta.Y * k))};
        BeginUpdate();
        TScopeGuard end([this] { EndUpdate(); });
        SetPoint(index1 + 1, Moved(GetPoint(index1 + 1), d));
        SetPoint(index1 + 2, Moved(GetPoint(index1 + 2), d));
        return true;
    }
    // A straight segment moves both of its end points by delta.
    BeginUpdate();
    TScopeGuard end([this] { EndUpdate(); });
    SetPoint(index1, Moved(GetPoint(index1), delta));
    SetPoint(index2, Moved(GetPoint(index2), delta));
    return true;
}

} // namespace varnex
