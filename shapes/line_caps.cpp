#include "shapes/line_caps.h"

#include "platform/scope_guard.h"
#include "platform/win_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnex {

namespace {

// Bezier control distance of a quarter circle, relative to the radius.
constexpr double kCircleKappa = 0.5522847498;

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t RoundTo32(double v) { return Clamp32(Round(v)); }

// The cap's frame along the end segment and the outline being built.
class TCapBuilder {
public:
    TCapBuilder(TPoint from, TPoint end, TLineCapData& data) : T(end), F(from), D(data)
    {
        const double dx = double(int64_t(T.X) - F.X), dy = double(int64_t(T.Y) - F.Y);
        Len = std::sqrt(dx * dx + dy * dy);
    }

    // The point at distance d back along the line from the end (beyond the end
    // for a negative d); the end itself for a zero-length segment.
    TPoint B(double d) const
    {
        if (Len == 0)
            return T;
        return {RoundTo32(T.X - (double(int64_t(T.X) - F.X)) * d / Len),
            RoundTo32(T.Y - (double(int64_t(T.Y) - F.Y)) * d / Len)};
    }

    // The outline's length: all nodes, the last one an end node.
    void SetLength(size_t n)
    {
        D.Points.assign(n, T);
        D.Types.assign(n, ptNode);
        if (n > 0)
            D.Types.back() = ptEndNode;
    }

    void Set(size_t k, TPoint p, TPointType t)
    {
        D.Points[k] = p;
        D.Types[k] = t;
    }

    // The points beside c, across the line, at the distance |p - c| (or half of it).
    static void SidePoints(TPoint c, TPoint p, bool half, TPoint& s1, TPoint& s2)
    {
        int64_t vx = int64_t(p.X) - c.X, vy = int64_t(p.Y) - c.Y;
        if (half) {
            vx /= 2;
            vy /= 2;
        }
        s1 = {Clamp32(c.X + vy), Clamp32(c.Y - vx)};
        s2 = {Clamp32(c.X - vy), Clamp32(c.Y + vx)};
    }

    // Two open figures from p to the side points of c.
    void OpenV(size_t k, TPoint c, TPoint p, bool half)
    {
        TPoint s1, s2;
        SidePoints(c, p, half, s1, s2);
        Set(k, p, ptNode);
        Set(k + 1, s1, ptEndNode);
        Set(k + 2, p, ptNode);
        Set(k + 3, s2, ptEndNode);
    }

    // One closed figure: p and the side points of c.
    void ClosedTriangle(size_t k, TPoint c, TPoint p, bool half)
    {
        TPoint s1, s2;
        SidePoints(c, p, half, s1, s2);
        Set(k, p, ptNode);
        Set(k + 1, s1, ptNode);
        Set(k + 2, s2, ptEndNodeClose);
    }

    // The point at x along the line (toward its end) and y across it from the
    // end; along the x axis when the segment has no length.
    TPoint InFrame(double x, double y) const
    {
        double ux = 1, uy = 0;
        if (Len != 0) {
            ux = double(int64_t(T.X) - F.X) / Len;
            uy = double(int64_t(T.Y) - F.Y) / Len;
        }
        return {RoundTo32(T.X + x * ux - y * uy), RoundTo32(T.Y + x * uy + y * ux)};
    }

    TPoint Offset(TPoint p, int64_t dx, int64_t dy) const { return {Clamp32(p.X + dx), Clamp32(p.Y + dy)}; }

    const TPoint T, F;
    TLineCapData& D;
    double Len = 0;
};

bool BuildOutline(int32_t style, TCapBuilder& b, int32_t size)
{
    const double s = size;
    const TPoint t = b.T;
    switch (style) {
    case -1:
        b.SetLength(4);
        b.OpenV(0, b.B(s / 2), t, false);
        return true;
    case -2:
        b.SetLength(8);
        b.OpenV(0, b.B(s / 2), t, false);
        b.OpenV(4, b.B(s), b.B(s / 2), false);
        return true;
    case -3:
        b.SetLength(4);
        b.OpenV(0, b.B(-s / 2), t, false);
        return true;
    case -4:
        b.SetLength(8);
        b.OpenV(0, b.B(-s / 2), t, false);
        b.OpenV(4, t, b.B(s / 2), false);
        return true;
    case -5:
        b.SetLength(4);
        b.OpenV(0, b.B(s), t, true);
        return true;
    case -6:
        b.SetLength(8);
        b.OpenV(0, b.B(s), t, true);
        b.OpenV(4, b.B(s + 0.7 * s), b.B(0.7 * s), true);
        return true;
    case -7:
        b.SetLength(4);
        b.OpenV(0, b.B(-s), t, true);
        return true;
    case -8:
        b.SetLength(8);
        b.OpenV(0, b.B(-s), t, true);
        b.OpenV(4, b.B(-s + 0.7 * s), b.B(0.7 * s), true);
        return true;
    case -9: {
        // A swept arrowhead: from the tip each flank leaves along the line (its
        // first control point on the axis at half the length) and bends out to
        // its wing at the base, which it reaches along the straight flank (its
        // second control point beside the base point a little before the wing);
        // between the wings the base is notched forward to the third base point.
        TPoint wing1, wing2, near1, near2;
        TCapBuilder::SidePoints(b.B(s), t, true, wing1, wing2);
        TCapBuilder::SidePoints(b.B(s - 0.0731 * s), t, true, near1, near2);
        const TPoint notch = b.B(s - 0.1144 * s), axis = b.B(s / 2);
        b.SetLength(8);
        b.Set(0, t, ptNode);
        b.Set(1, axis, ptControl);
        b.Set(2, near1, ptControl);
        b.Set(3, wing1, ptNode);
        b.Set(4, notch, ptNode);
        b.Set(5, wing2, ptEndNodeClose);
        b.Set(6, near2, ptControl);
        b.Set(7, axis, ptControl);
        return true;
    }
    case -10:
    case -12:
        b.SetLength(3);
        b.ClosedTriangle(0, b.B(s), t, true);
        return true;
    case -11:
    case -13:
        b.SetLength(6);
        b.ClosedTriangle(0, b.B(s / 2), t, false);
        b.ClosedTriangle(3, b.B(s), b.B(s / 2), false);
        return true;
    case -14: {
        const TPoint q = b.B(s / 2);
        const int64_t ox = int64_t(q.Y) - t.Y, oy = int64_t(t.X) - q.X;
        const int64_t ax = 2 * (int64_t(t.X) - q.X), ay = 2 * (int64_t(t.Y) - q.Y);
        b.SetLength(4);
        b.Set(0, b.Offset(q, -ox, -oy), ptNode);
        b.Set(1, b.Offset(q, ax - ox, ay - oy), ptNode);
        b.Set(2, b.Offset(q, ax + ox, ay + oy), ptNode);
        b.Set(3, b.Offset(q, ox, oy), ptEndNodeClose);
        return true;
    }
    case -15:
    case -16: {
        // Four quarters in the line's frame (x along the line, y across it),
        // so that the control points stay inside the cap's square.
        const int64_t r = style == -15 ? size / 2 : size / 4;
        const int64_t k = Round(double(r) * kCircleKappa);
        const int64_t frame[12][2] = {
            {r, 0}, {r, -k}, {k, -r}, {0, -r}, {-k, -r}, {-r, -k}, {-r, 0}, {-r, k}, {-k, r}, {0, r}, {k, r}, {r, k}};
        b.SetLength(12);
        for (size_t i = 0; i < 12; ++i)
            b.Set(i, b.InFrame(double(frame[i][0]), double(frame[i][1])),
                i % 3 != 0 ? ptControl
                : i == 9   ? ptEndNodeClose
                           : ptNode);
        return true;
    }
    case -17: {
        const TPoint q = b.B(s / 2);
        const int64_t ox = int64_t(q.Y) - t.Y, oy = int64_t(t.X) - q.X;
        b.SetLength(4);
        b.Set(0, q, ptNode);
        b.Set(1, b.Offset(t, -ox, -oy), ptNode);
        b.Set(2, b.Offset(t, int64_t(t.X) - q.X, int64_t(t.Y) - q.Y), ptNode);
        b.Set(3, b.Offset(t, ox, oy), ptEndNodeClose);
        return true;
    }
    case -18: {
        const TPoint q1 = b.B(s / 3), q2 = b.B(s / 2);
        const int64_t ox = int64_t(q2.Y) - t.Y, oy = int64_t(t.X) - q2.X;
        b.SetLength(4);
        b.Set(0, b.Offset(q1, -ox, -oy), ptNode);
        b.Set(1, b.Offset(t, -ox, -oy), ptNode);
        b.Set(2, b.Offset(t, ox, oy), ptNode);
        b.Set(3, b.Offset(q1, ox, oy), ptEndNode);
        return true;
    }
    default: return false;
    }
}

TRect Frame(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return {Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}

// The pen and brush one cap is drawn with.
void SelectCapTools(TCanvas& dc, int32_t penWidth, const TLineCapInfo& cap)
{
    TBrush brush;
    if (cap.FillColor == clNone) {
        brush.Style = bsClear;
    } else {
        brush.Style = bsSolid;
        brush.Color = cap.FillColor;
    }
    TPen pen;
    pen.Mode = pmCopy;
    if (cap.OutlineColor == clNone) {
        pen.Style = psClear;
    } else {
        pen.Style = psInsideFrame;
        pen.Width = penWidth;
        pen.Color = cap.OutlineColor;
    }
    dc.SetBrush(brush);
    dc.SetPen(pen);
}

// The info describes figures inside the arrays (as GetPathInfo builds them).
bool InfoFits(const TPathInfo& info, size_t n)
{
    if (info.PointCount != static_cast<int64_t>(n))
        return false;
    for (const TPathFigureInfo& f : info.Figures)
        if (f.FirstNode < 0 || f.LastNode >= static_cast<int64_t>(n) || f.LastPoint >= static_cast<int64_t>(n))
            return false;
    return true;
}

} // namespace

bool GetLineCapData(int32_t style, TLineCapData& data, int32_t size)
{
    data.CapSize = size;
    const int64_t s = size, h = s / 2, q = s / 4;
    switch (style) {
    case -18:
    case -13:
    case -12:
    case -11:
    case -10:
    case -9:
    case -5:
    case -2: data.CapBounds = Frame(-s, -h, 0, h); return true;
    case -17:
    case -15:
    case -14:
    case -4: data.CapBounds = Frame(-h, -h, h, h); return true;
    case -16: data.CapBounds = Frame(-q, -q, q, q); return true;
    case -8:
        // The second head's tip lies 0.7 of the size back from the end.
        data.CapBounds = Frame(-Round(0.7 * double(s)), -h, s, h);
        return true;
    case -7: data.CapBounds = Frame(0, -h, s, h); return true;
    case -6:
        // The second head's base lies 1.7 of the size back from the end.
        data.CapBounds = Frame(-Round(1.7 * double(s)), -h, 0, h);
        return true;
    case -3: data.CapBounds = Frame(0, -h, h, h); return true;
    case -1: data.CapBounds = Frame(-h, -h, 0, h); return true;
    default: data.CapBounds = TRect{}; return false;
    }
}

bool DrawLineCap(int32_t style, TPoint fromPoint, TPoint endPoint, int32_t size, TLineCapData& data)
{
    data.Points.clear();
    data.Types.clear();
    if (!GetLineCapData(style, data, size))
        return false;
    TCapBuilder builder(fromPoint, endPoint, data);
    return BuildOutline(style, builder, size);
}

void PaintLineCap(TCanvas& dc, int32_t style, TPoint fromPoint, int32_t size, TPoint endPoint)
{
    if (style == -15 || style == -16) {
        const int64_t r = style == -15 ? size / 2 : size / 4;
        dc.Ellipse(
            Clamp32(endPoint.X - r), Clamp32(endPoint.Y - r), Clamp32(endPoint.X + r + 1), Clamp32(endPoint.Y + r + 1));
        return;
    }
    TLineCapData data;
    if (!DrawLineCap(style, fromPoint, endPoint, size, data))
        return;
    bool complete = false;
    if (CreatePath(dc, data.Points, data.Types, nullptr, false, complete, true, true))
        dc.StrokeAndFillPath();
}

void DrawCurveCaps(TCanvas& dc, int32_t penWidth, const TLineCapInfo& beginCap, const TPathInfo* pathInfo,
    const TPointTypeArray& types, const TPointArray& points, const TLineCapInfo& endCap)
{
    if (points.size() != types.size())
        return;
    TPathInfo temporary;
    if (!pathInfo) {
        GetPathInfo(points, types, temporary);
        pathInfo = &temporary;
    } else if (!InfoFits(*pathInfo, points.size())) {
        return;
    }
    const TPen oldPen = dc.Pen();
    const TBrush oldBrush = dc.Brush();
    TScopeGuard restore([&] {
        dc.SetPen(oldPen);
        dc.SetBrush(oldBrush);
    });
    for (const TPathFigureInfo& fig : pathInfo->Figures) {
        if (fig.IsClosed || fig.LastNode - fig.FirstNode < 1)
            continue;
        const size_t first = size_t(fig.FirstNode), last = size_t(fig.LastNode);
        if (beginCap.CapStyle != 0) {
            SelectCapTools(dc, penWidth, beginCap);
            PaintLineCap(dc, beginCap.CapStyle, points[first + 1], beginCap.Size, points[first]);
        }
        if (endCap.CapStyle != 0) {
            SelectCapTools(dc, penWidth, endCap);
            PaintLineCap(dc, endCap.CapStyle, points[last - 1], endCap.Size, points[last]);
        }
    }
}

} // namespace varnex
