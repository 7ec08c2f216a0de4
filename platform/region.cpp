#include "platform/region.h"

#include <QImage>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace varnex {

namespace {
// Appends the runs of pixels with non-zero alpha in row y of a 32-bit ARGB
// image as one-pixel-high rectangles, moved by (dx, dy).
void AppendOpaqueRuns(const QImage& image, int y, int dx, int dy, QList<QRect>& rects)
{
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int w = image.width();
    int x = 0;
    while (x < w) {
        while (x < w && qAlpha(line[x]) == 0)
            ++x;
        const int start = x;
        while (x < w && qAlpha(line[x]) != 0)
            ++x;
        if (x > start)
            rects.append(QRect(start + dx, y + dy, x - start, 1));
    }
}
} // namespace

QRect ToQRect(const TRect& r)
{
    // Coordinates beyond +-2^30 lie far outside any device: they are brought
    // in so that the width, the height and QRect's own right and bottom stay
    // within an int.
    constexpr int32_t Limit = 0x3FFFFFFF;
    const int32_t left = std::clamp(r.Left, -Limit, Limit), top = std::clamp(r.Top, -Limit, Limit);
    const int32_t right = std::clamp(r.Right, -Limit, Limit), bottom = std::clamp(r.Bottom, -Limit, Limit);
    return QRect(left, top, right - left, bottom - top);
}

TRect FromQRect(const QRect& r)
{
    if (r.isEmpty())
        return {};
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TRegion::TRegion(const TRect& rect)
{
    if (!rect.IsEmpty())
        FRegion = QRegion(ToQRect(rect));
}

TRegion TRegion::CreateEllipse(const TRect& rect)
{
    if (rect.IsEmpty())
        return {};
    return TRegion(QRegion(ToQRect(rect), QRegion::Ellipse));
}

TRegion TRegion::CreateRoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight)
{
    if (rect.IsEmpty())
        return {};
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.Left, rect.Top, double(rect.Right) - rect.Left, double(rect.Bottom) - rect.Top),
        ellipseWidth / 2.0, ellipseHeight / 2.0);
    return TRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

TRegion TRegion::CreatePolygon(const TPoint* points, int count, TPolyFillMode mode)
{
    if (!points || count < 3)
        return {};
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].X, points[i].Y);
    return TRegion(QRegion(polygon, mode == pfmWinding ? Qt::WindingFill : Qt::OddEvenFill));
}

TRect TRegion::GetBox() const { return FromQRect(FRegion.boundingRect()); }

std::vector<TRect> TRegion::Rects() const
{
    std::vector<TRect> result;
    result.reserve(size_t(FRegion.rectCount()));
    for (const QRect& r : FRegion)
        result.push_back(FromQRect(r));
    return result;
}

void TRegion::Combine(const TRegion& other, TRegionCombine mode)
{
    switch (mode) {
    case rcAnd: FRegion = FRegion.intersected(other.FRegion); break;
    case rcOr: FRegion = FRegion.united(other.FRegion); break;
    case rcXor: FRegion = FRegion.xored(other.FRegion); break;
    case rcDiff: FRegion = FRegion.subtracted(other.FRegion); break;
    case rcCopy: FRegion = other.FRegion; break;
    }
}

TRegion PathFillRegion(const QPainterPath& path, const QRect& limit)
{
    // The pixels the path's fill sets (open figures count as closed), so that
    // a clip path and a filled path cover the same pixels. Rasterised in strips
    // of at most MaxStripPixels, so that a large path needs little memory.
    constexpr int64_t MaxStripPixels = 1 << 22;
    constexpr int MaxCoordinate = 1 << 24; // far beyond any device
    if (path.isEmpty())
        return {};
    // Cut to the range in floating point first: the box of a path reaching the
    // ends of the 32-bit range does not fit a QRect.
    const QRectF range(QPointF(-MaxCoordinate, -MaxCoordinate), QPointF(MaxCoordinate, MaxCoordinate));
    QRect box = path.boundingRect().intersected(range).toAlignedRect().adjusted(-1, -1, 1, 1);
    box &= QRect(QPoint(-MaxCoordinate, -MaxCoordinate), QPoint(MaxCoordinate, MaxCoordinate));
    if (limit.isValid())
        box &= limit;
    if (box.isEmpty())
        return {};
    const int stripHeight = int(std::clamp<int64_t>(MaxStripPixels / box.width(), 1, box.height()));
    QImage mask(box.width(), stripHeight, QImage::Format_ARGB32);
    QList<QRect> rects;
    for (int top = box.top(); top <= box.bottom(); top += stripHeight) {
        const int rows = std::min(stripHeight, box.bottom() + 1 - top);
        mask.fill(0);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing, false);
            mp.translate(-box.left(), -top);
            mp.fillPath(path, QColor(Qt::black));
        }
        for (int y = 0; y < rows; ++y)
            AppendOpaqueRuns(mask, y, box.left(), top, rects);
    }
    QRegion region;
    if (!rects.isEmpty())
        region.setRects(rects.constData(), int(rects.size()));
    return TRegion(region);
}

TRegion RegionOfOpaquePixels(const QImage& image, int32_t dx, int32_t dy)
{
    QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    QList<QRect> rects;
    for (int y = 0; y < argb.height(); ++y)
        AppendOpaqueRuns(argb, y, dx, dy, rects);
    // Rows from top to bottom, runs from left to right: already banded.
    QRegion region;
    if (!rects.isEmpty())
        region.setRects(rects.constData(), int(rects.size()));
    return TRegion(region);
}

} // namespace varnex
