#include "shapes/connector_route.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace varnex {

namespace {

struct TPoint64 {
    int64_t X = 0;
    int64_t Y = 0;
};

struct TRect64 {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
};

TPoint64 Widen(TPoint p) { return {p.X, p.Y}; }
TRect64 Widen(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TPoint Narrow(TPoint64 p) { return {Clamp32(p.X), Clamp32(p.Y)}; }

// Integer halving of a sum, truncating toward zero.
int64_t Half(int64_t a, int64_t b) { return (a + b) / 2; }

bool IsHorizontalSide(int side) { return side == lsRight || side == lsLeft; }

// x and y exchanged: a route for a vertical exit is the mirror of one for a
// horizontal exit. Sides map top <-> left and right <-> bottom.
TPoint64 Transpose(TPoint64 p) { return {p.Y, p.X}; }
TRect64 Transpose(const TRect64& r) { return {r.Top, r.Left, r.Bottom, r.Right}; }
int TransposeSide(int side) { return 3 - side; }

TRect64 Extend(TRect64 r, TPoint64 p)
{
    if (p.X < r.Left)
        r.Left = p.X;
    else if (p.X > r.Right)
        r.Right = p.X;
    if (p.Y < r.Top)
        r.Top = p.Y;
    else if (p.Y > r.Bottom)
        r.Bottom = p.Y;
    return r;
}

TRect64 Inflate(const TRect64& r, int64_t d) { return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

// Rectangles meet when their common part has an area (touching ones do not).
bool Intersects(const TRect64& a, const TRect64& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TLinkSides LinkSides(TPoint64 p, const TRect64& r)
{
    TLinkSides sides = 0;
    if (p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom) {
        const int64_t d[4] = {p.Y - r.Top, r.Right - p.X, r.Bottom - p.Y, p.X - r.Left};
        const int64_t least = *std::min_element(d, d + 4);
        for (int side = 0; side < 4; ++side)
            if (d[side] == least)
                sides |= TLinkSides(1u << side);
        return sides;
    }
    if (p.X < r.Left)
        sides |= 1u << lsLeft;
    else if (p.X > r.Right)
        sides |= 1u << lsRight;
    if (p.Y < r.Top)
        sides |= 1u << lsTop;
    else if (p.Y > r.Bottom)
        sides |= 1u << lsBottom;
    return sides;
}

bool Crosses(TPoint64 p1, TPoint64 p2, const TRect64& r)
{
    auto code = [&](TPoint64 p) {
        return (r.Top >= p.Y ? 8 : 0) | (r.Bottom <= p.Y ? 4 : 0) | (r.Right <= p.X ? 2 : 0) | (r.Left >= p.X ? 1 : 0);
    };
    return (code(p1) & code(p2)) == 0;
}

// Nearer to the top than to the bottom edge for both ends together (ties to the bottom).
int64_t NearerEdge(int64_t top, int64_t bottom, int64_t ya, int64_t yb)
{
    const int64_t toTop = std::llabs(ya - top) + std::llabs(yb - top);
    const int64_t toBottom = std::llabs(ya - bottom) + std::llabs(yb - bottom);
    return toTop < toBottom ? top : bottom;
}

// One call of BuildConnectorRoute: the params, the working rectangles and the
// route found.
class TRouter {
public:
    explicit TRouter(const TConnectorRouteParams& params)
        : Prm(params), A(Widen(params.LinkPointA)), B(Widen(params.LinkPointB))
    {
        if (Prm.SameControl) {
            RA = Inflate(Extend(Extend(Widen(Prm.RectA), A), B), Prm.MinimalGap);
            RB = RA;
        } else {
            RA = Inflate(Extend(Widen(Prm.RectA), A), Prm.MinimalGap);
            RB = Inflate(Extend(Widen(Prm.RectB), B), Prm.MinimalGap);
        }
    }

    std::vector<TPoint64> Route;

    // The first route of the catalogue that fits, else the simple route. False
    // when a link point leaves no side.
    bool RouteAfresh()
    {
        const TLinkSides sidesA = LinkSides(A, Widen(Prm.RectA));
        const TLinkSides sidesB = LinkSides(B, Widen(Prm.RectB));
        if (!sidesA || !sidesB)
            return false;
        for (int kase = 0; kase <= 4; ++kase)
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    if ((sidesA >> a & 1) && (sidesB >> b & 1) &&
                        (Prm.SameControl ? SameControlRoute(kase, a, b) : TryConnectorRoute(kase, a, b)))
                        return true;
        // The simple route from the last side of A to the first side of B.
        int a = 3, b = 0;
        while (!(sidesA >> a & 1))
            --a;
        while (!(sidesB >> b & 1))
            ++b;
        SimpleRoute(a, b);
        return true;
    }

    // Whether the kept route enters a control: the first segment is tested
    // against the control's own rectangle at A, the others against RA; the
    // same at B.
    bool KeptRouteCrosses(const TPointArray& p) const
    {
        const size_t n = p.size();
        const TRect64 rectA = Widen(Prm.RectA), rectB = Widen(Prm.RectB);
        for (size_t i = 0; i + 1 < n; ++i) {
            const TPoint64 p1 = Widen(p[i]), p2 = Widen(p[i + 1]);
            if (Crosses(p1, p2, i == 0 ? rectA : RA) || Crosses(p1, p2, i + 2 == n ? rectB : RB))
                return true;
        }
        return false;
    }

private:
    const TConnectorRouteParams& Prm;
    TPoint64 A, B;
    TRect64 RA, RB;

    // The route's inner points in a frame where side a is horizontal; they are
    // mirrored back when the frame was transposed.
    struct TFrame {
        TPoint64 A, B;
        TRect64 RA, RB;
        int SideA, SideB;
        bool Transposed;
    };

    TFrame MakeFrame(int a, int b) const
    {
        if (IsHorizontalSide(a))
            return {A, B, RA, RB, a, b, false};
        return {Transpose(A), Transpose(B), Transpose(RA), Transpose(RB), TransposeSide(a), TransposeSide(b), true};
    }

    void Emit(const TFrame& f, std::initializer_list<TPoint64> inner)
    {
        Route.clear();
        Route.push_back(A);
        for (TPoint64 p : inner)
            Route.push_back(f.Transposed ? Transpose(p) : p);
        Route.push_back(B);
    }

    // The exit stub of a link point: the unit square at it, stretched in the
    // direction of its side to the edge of its working rectangle.
    static TRect64 Stub(TPoint64 p, int side, const TRect64& r)
    {
        TRect64 s{p.X, p.Y, p.X + 1, p.Y + 1};
        switch (side) {
        case lsTop: s.Top = std::min(s.Top, r.Top); break;
        case lsRight: s.Right = std::max(s.Right, r.Right); break;
        case lsBottom: s.Bottom = std::max(s.Bottom, r.Bottom); break;
        default: s.Left = std::min(s.Left, r.Left); break;
        }
        return s;
    }

    bool TryConnectorRoute(int kase, int a, int b)
    {
        const bool parallel = IsHorizontalSide(a) == IsHorizontalSide(b);
        if (parallel != (kase % 2 == 0))
            return false;
        if (kase == 0)
            return StraightRoute(a, b);
        if (kase >= 3 && (Intersects(Stub(A, a, RA), RB) || Intersects(Stub(B, b, RB), RA)))
            return false;
        const TFrame f = MakeFrame(a, b);
        const bool right = f.SideA == lsRight;
        const TPoint64 pa = f.A, pb = f.B;
        const TRect64 &ra = f.RA, &rb = f.RB;
        switch (kase) {
        case 1: {
            if (right ? pb.X < ra.Right : pb.X > ra.Left)
                return false;
            if (f.SideB == lsTop ? pa.Y > rb.Top : pa.Y < rb.Bottom)
                return false;
            Emit(f, {{pb.X, pa.Y}});
            return true;
        }
        case 2: {
            int64_t m;
            if (f.SideA == f.SideB) {
                auto within = [](TPoint64 p, const TRect64& r, bool toRight) {
                    const bool nearSide = toRight ? p.X < r.Right : r.Left < p.X;
                    return nearSide && r.Top < p.Y && p.Y < r.Bottom;
                };
                if (within(pa, rb, right) || within(pb, ra, right))
                    return false;
                m = right ? std::max(ra.Right, rb.Right) : std::min(ra.Left, rb.Left);
            } else if (right) {
                if (ra.Right > rb.Left)
                    return false;
                m = Half(ra.Right, rb.Left);
            } else {
                if (rb.Right > ra.Left)
                    return false;
                m = Half(rb.Right, ra.Left);
            }
            Emit(f, {{m, pa.Y}, {m, pb.Y}});
            return true;
        }
        case 3: Case3(f); return true;
        case 4: Case4(f); return true;
        }
        return false;
    }

    // Two points: both ends on one line, leaving toward each other.
    bool StraightRoute(int a, int b)
    {
        if (a == b)
            return false;
        if (IsHorizontalSide(a)) {
            if (A.Y != B.Y || (a == lsRight ? B.X < A.X : B.X >= A.X))
                return false;
        } else {
            if (A.X != B.X || (a == lsTop ? A.Y < B.Y : A.Y >= B.Y))
                return false;
        }
        Route = {A, B};
        return true;
    }

    // Three bends, side a horizontal and b vertical in the frame.
    void Case3(const TFrame& f)
    {
        const bool right = f.SideA == lsRight, top = f.SideB == lsTop;
        const TPoint64 pa = f.A, pb = f.B;
        const TRect64 &ra = f.RA, &rb = f.RB;
        if (right ? ra.Right <= rb.Left : rb.Right <= ra.Left) {
            const int64_t m = right ? Half(rb.Left, ra.Right) : Half(rb.Right, ra.Left);
            const int64_t e = top ? rb.Top : rb.Bottom;
            Emit(f, {{m, pa.Y}, {m, e}, {pb.X, e}});
        } else if (top ? ra.Bottom <= rb.Top : rb.Bottom <= ra.Top) {
            const int64_t n = top ? Half(ra.Bottom, rb.Top) : Half(ra.Top, rb.Bottom);
            const int64_t x1 = right ? ra.Right : ra.Left;
            Emit(f, {{x1, pa.Y}, {x1, n}, {pb.X, n}});
        } else {
            const int64_t x1 = right ? std::max(ra.Right, rb.Right) : std::min(ra.Left, rb.Left);
            const int64_t e = top ? std::min(ra.Top, rb.Top) : std::max(ra.Bottom, rb.Bottom);
            Emit(f, {{x1, pa.Y}, {x1, e}, {pb.X, e}});
        }
    }

    // Four bends, both sides horizontal in the frame.
    void Case4(const TFrame& f)
    {
        const bool rightA = f.SideA == lsRight, rightB = f.SideB == lsRight;
        const TPoint64 pa = f.A, pb = f.B;
        const TRect64 &ra = f.RA, &rb = f.RB;
        const int64_t m = ra.Left < rb.Right ? Half(ra.Right, rb.Left) : Half(ra.Left, rb.Right);
        if (f.SideA == f.SideB) {
            if (rightA ? ra.Right < rb.Left : rb.Right < ra.Left) {
                const int64_t e = NearerEdge(rb.Top, rb.Bottom, pa.Y, pb.Y);
                const int64_t x2 = rightA ? rb.Right : rb.Left;
                Emit(f, {{m, pa.Y}, {m, e}, {x2, e}, {x2, pb.Y}});
            } else {
                const int64_t e = NearerEdge(ra.Top, ra.Bottom, pa.Y, pb.Y);
                const int64_t x1 = rightA ? ra.Right : ra.Left;
                Emit(f, {{x1, pa.Y}, {x1, e}, {m, e}, {m, pb.Y}});
            }
            return;
        }
        const int64_t x1 = rightA ? ra.Right : ra.Left;
        const int64_t x2 = rightB ? rb.Right : rb.Left;
        const bool raBelow = ra.Top >= rb.Bottom, raAbove = ra.Bottom <= rb.Top;
        if (raBelow || raAbove) {
            const int64_t e = raBelow ? Half(ra.Top, rb.Bottom) : Half(ra.Bottom, rb.Top);
            Emit(f, {{x1, pa.Y}, {x1, e}, {x2, e}, {x2, pb.Y}});
            return;
        }
        const TRect64 u{std::min(ra.Left, rb.Left), std::min(ra.Top, rb.Top), std::max(ra.Right, rb.Right),
            std::max(ra.Bottom, rb.Bottom)};
        const int64_t gap = Prm.MinimalGap;
        const bool aAtEdge = rightA ? u.Right - pa.X == gap : pa.X - u.Left == gap;
        const bool bAtEdge = rightB ? u.Right - pb.X == gap : pb.X - u.Left == gap;
        if (aAtEdge && bAtEdge) {
            const int64_t e = NearerEdge(u.Top, u.Bottom, pa.Y, pb.Y);
            Emit(f, {{x1, pa.Y}, {x1, e}, {x2, e}, {x2, pb.Y}});
            return;
        }
        // Around the union on a's side, or on b's side: the shorter one.
        const int64_t ux1 = rightA ? u.Right : u.Left;
        const int64_t e1 = pb.Y < pa.Y ? u.Top : u.Bottom;
        const int64_t ux2 = rightB ? u.Right : u.Left;
        const int64_t e2 = pa.Y < pb.Y ? u.Top : u.Bottom;
        const int64_t len1 =
            std::llabs(pa.X - ux1) + std::llabs(pa.Y - e1) + std::llabs(ux1 - x2) + std::llabs(e1 - pb.Y);
        const int64_t len2 =
            std::llabs(pa.Y - e2) + std::llabs(x1 - ux2) + std::llabs(e2 - pb.Y) + std::llabs(pb.X - ux2);
        if (len1 < len2)
            Emit(f, {{ux1, pa.Y}, {ux1, e1}, {x2, e1}, {x2, pb.Y}});
        else
            Emit(f, {{x1, pa.Y}, {x1, e2}, {ux2, e2}, {ux2, pb.Y}});
    }

    // Both ends on one control (RA = RB): around it, by three or four bends.
    bool SameControlRoute(int kase, int a, int b)
    {
        const bool parallel = IsHorizontalSide(a) == IsHorizontalSide(b);
        if (!(kase == 3 && !parallel) && !(kase == 4 && parallel))
            return false;
        const TFrame f = MakeFrame(a, b);
        const TRect64& r = f.RA;
        const TPoint64 pa = f.A, pb = f.B;
        if (kase == 3) {
            const int64_t x1 = f.SideA == lsRight ? r.Right : r.Left;
            const int64_t y1 = f.SideB == lsTop ? r.Top : r.Bottom;
            Emit(f, {{x1, pa.Y}, {x1, y1}, {pb.X, y1}});
            return true;
        }
        const int64_t e = (r.Bottom - pa.Y) + (r.Bottom - pb.Y) <= (pa.Y - r.Top) + (pb.Y - r.Top) ? r.Bottom : r.Top;
        const int64_t xa = f.SideA == lsRight ? r.Right : r.Left;
        const int64_t xb = f.SideB == lsRight ? r.Right : r.Left;
        Emit(f, {{xa, pa.Y}, {xa, e}, {xb, e}, {xb, pb.Y}});
        return true;
    }

    // Never fails: straight, through the middle, or one bend.
    void SimpleRoute(int a, int b)
    {
        const TFrame f = MakeFrame(a, b);
        const TPoint64 pa = f.A, pb = f.B;
        if (IsHorizontalSide(f.SideB)) {
            if (pa.Y == pb.Y) {
                Route = {A, B};
            } else {
                const int64_t m = Half(pa.X, pb.X);
                Emit(f, {{m, pa.Y}, {m, pb.Y}});
            }
        } else {
            Emit(f, {{pb.X, pa.Y}});
        }
    }
};

// The path is one open polyline: nodes and a final end node.
bool IsPolyline(const TPointArray& points, const TPointTypeArray& types)
{
    if (points.size() != types.size())
        return false;
    for (size_t i = 0; i + 1 < types.size(); ++i)
        if (types[i] != ptNode)
            return false;
    return types.empty() || types.back() == ptEndNode;
}

bool IsAxisParallel(TPoint p, TPoint q) { return p.X == q.X || p.Y == q.Y; }

// The kept route's end segment at one end is horizontal: judged from the first
// segment of non-zero length counted from that end (position 1 for the end
// segment), as segments alternate. All points equal: horizontal.
bool EndSegmentHorizontal(const TPointArray& p, bool fromStart)
{
    const size_t n = p.size();
    for (size_t k = 1; k < n; ++k) {
        const TPoint s = fromStart ? p[k - 1] : p[n - k];
        const TPoint e = fromStart ? p[k] : p[n - k - 1];
        if (s == e)
            continue;
        const bool odd = k % 2 == 1;
        return (s.Y == e.Y && odd) || (s.X == e.X && s.Y != e.Y && !odd);
    }
    return true;
}

void WriteRoute(TPointArray& points, TPointTypeArray& types, const std::vector<TPoint64>& route)
{
    points.resize(route.size());
    types.assign(route.size(), ptNode);
    for (size_t i = 0; i < route.size(); ++i)
        points[i] = Narrow(route[i]);
    types.back() = ptEndNode;
}

} // namespace

TLinkSides GetLinkSides(TPoint point, const TRect& rect) { return LinkSides(Widen(point), Widen(rect)); }

bool SegmentCrossesRect(TPoint p1, TPoint p2, const TRect& rect) { return Crosses(Widen(p1), Widen(p2), Widen(rect)); }

bool BuildConnectorRoute(TPointArray& points, TPointTypeArray& types, const TConnectorRouteParams& params)
{
    if (!IsPolyline(points, types))
        return false;
    const size_t n = points.size();
    const TPoint a = params.LinkPointA, b = params.LinkPointB;
    TRouter router(params);

    bool afresh = params.RerouteMode == rmAlways;
    if (params.RerouteMode == rmAsNeeded) {
        afresh = n < 2;
        for (size_t i = 0; !afresh && params.Ortogonal && i + 1 < n; ++i)
            afresh = !IsAxisParallel(points[i], points[i + 1]);
    }

    if (!afresh) {
        if (n == 0)
            return false;
        TPointArray kept = points;
        if (!params.Ortogonal || n < 2 || (kept.front() == a && kept.back() == b) || n == 2) {
            kept.front() = a;
            kept.back() = b;
        } else {
            const bool firstHorizontal = EndSegmentHorizontal(kept, true);
            const bool lastHorizontal = EndSegmentHorizontal(kept, false);
            kept[0] = a;
            (firstHorizontal ? kept[1].Y : kept[1].X) = firstHorizontal ? a.Y : a.X;
            kept[n - 1] = b;
            (lastHorizontal ? kept[n - 2].Y : kept[n - 2].X) = lastHorizontal ? b.Y : b.X;
        }
        // As needed, a kept route that now enters a control is laid out again;
        // so is a two-point orthogonal route the move turned oblique.
        const bool reroute =
            params.RerouteMode == rmAsNeeded &&
            (router.KeptRouteCrosses(kept) || (params.Ortogonal && n == 2 && !IsAxisParallel(kept[0], kept[1])));
        if (!reroute) {
            points.swap(kept);
            return true;
        }
    }

    if (!params.Ortogonal) {
        WriteRoute(points, types, {Widen(a), Widen(b)});
        return true;
    }
    if (!router.RouteAfresh())
        return false;
    WriteRoute(points, types, router.Route);
    return true;
}

} // namespace varnex
