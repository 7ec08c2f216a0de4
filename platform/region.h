#pragma once

#include "platform/geometry.h"

#include <QRegion>

class QImage;
class QPainterPath;
#include <vector>

namespace varnex {

// How a polygon's interior is decided: even-odd (alternate) or non-zero (winding).
enum TPolyFillMode { pfmAlternate = 1, pfmWinding = 2 };

// How a region combines with another (as the region functions take it).
enum TRegionCombine { rcAnd = 1, rcOr = 2, rcXor = 3, rcDiff = 4, rcCopy = 5 };

// A set of device pixels, a value type over QRegion. Rectangles are taken with
// exclusive right and bottom edges, as everywhere in the canvas.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const QRegion& region) : FRegion(region) {}
    explicit TRegion(const TRect& rect);

    static TRegion CreateRect(const TRect& rect) { return TRegion(rect); }
    // The pixels of a filled ellipse inscribed in the rectangle.
    static TRegion CreateEllipse(const TRect& rect);
    // A rectangle with corners rounded by ellipses of the given width and height.
    static TRegion CreateRoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
    // The pixels inside a polygon under the fill mode.
    static TRegion CreatePolygon(const TPoint* points, int count, TPolyFillMode mode);
    static TRegion CreatePolygon(const std::vector<TPoint>& points, TPolyFillMode mode)
    {
        return CreatePolygon(points.data(), int(points.size()), mode);
    }

    bool IsEmpty() const { return FRegion.isEmpty(); }
    // The smallest rectangle holding every pixel; all zero when empty.
    TRect GetBox() const;
    bool Contains(TPoint p) const { return FRegion.contains(QPoint(p.X, p.Y)); }
    bool Contains(int32_t x, int32_t y) const { return FRegion.contains(QPoint(x, y)); }
    // The region as disjoint rectangles, in bands from top to bottom.
    std::vector<TRect> Rects() const;
    int RectCount() const { return FRegion.rectCount(); }

    void Offset(int32_t dx, int32_t dy) { FRegion.translate(dx, dy); }
    TRegion Offsetted(int32_t dx, int32_t dy) const { return TRegion(FRegion.translated(dx, dy)); }
    // This region combined with another (rcCopy takes the other one).
    void Combine(const TRegion& other, TRegionCombine mode);
    TRegion Intersected(const TRegion& other) const { return TRegion(FRegion.intersected(other.FRegion)); }
    TRegion United(const TRegion& other) const { return TRegion(FRegion.united(other.FRegion)); }
    TRegion Subtracted(const TRegion& other) const { return TRegion(FRegion.subtracted(other.FRegion)); }
    TRegion Xored(const TRegion& other) const { return TRegion(FRegion.xored(other.FRegion)); }

    const QRegion& Qt() const { return FRegion; }
    friend bool operator==(const TRegion& a, const TRegion& b) { return a.FRegion == b.FRegion; }

private:
    QRegion FRegion;
};

// The pixels the path's fill sets under its fill rule (open figures count as
// closed); with a limit only those inside it.
TRegion PathFillRegion(const QPainterPath& path, const QRect& limit = QRect());
// The pixels of an image whose alpha is not 0, moved by (dx, dy).
TRegion RegionOfOpaquePixels(const QImage& image, int32_t dx = 0, int32_t dy = 0);

QRect ToQRect(const TRect& r);
TRect FromQRect(const QRect& r);

} // namespace varnex
