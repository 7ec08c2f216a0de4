#include "platform/region.h"

#include <QPainterPath>
#include <QPolygon>

namespace varnex {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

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
    path.addRoundedRect(QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()), ellipseWidth / 2.0,
                        ellipseHeight / 2.0);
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

} // namespace varnex
