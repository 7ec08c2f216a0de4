/*
 * Draws a triangle pointing up, right, down or left (direction 0 to 3) inside the control's box,
 * with hit testing, link points, an anchor at its tip and conversion to a curve. All of these take
 * their three points from Corners, so they agree on the shape. A direction outside 0..3 gives no
 * points and is clamped when the property changes; Transform turns the direction with the rotation
 * and mirroring.
 */
#include "shapes/flex_triangle.h"

#include "platform/cursors.h"
#include "platform/scope_guard.h"
#include "vector/editor_cursors.h"
#include "shapes/shape_utils.h"

#include <algorithm>

namespace varnex {

namespace {

// Corner k = (left + width * mx / 2, top + height * my / 2) per direction.
constexpr int CornerTable[4][3][2] = {
    {{0, 2}, {1, 0}, {2, 2}}, // up
    {{0, 0}, {2, 1}, {0, 2}}, // right
    {{0, 0}, {1, 2}, {2, 0}}, // down
    {{2, 0}, {0, 1}, {2, 2}}, // left
};

} // namespace

int TFlexTriangle::GetCreateCursor() { return crCreateTriangleCursor; }

// Without the image the create-control cursor is reused; otherwise the hot spot is the image's
// top-left corner.
void LoadTriangleCursor()
{
    const QImage image = EditorCursorImage("CREATE_TRIANGLE_CUR");
    if (image.isNull())
        TScreenCursors::Set(crCreateTriangleCursor, TScreenCursors::Get(crCreateControlCursor));
    else
        TScreenCursors::Set(crCreateTriangleCursor, QCursor(QPixmap::fromImage(image), 0, 0));
}

// Each table entry counts halves of the width and height, and the middle corner is always the tip:
// up in a box 0,0,100,60 gives (0,60), (50,0), (100,60). The sizes are widened to 64 bits so
// doubling them cannot overflow; a width of 101 puts the tip at 50.
std::optional<std::array<TPoint, 3>> TFlexTriangle::Corners(int32_t direction, const TRect& box)
{
    if (direction < 0 || direction > 3)
        return std::nullopt;
    const int64_t w = int64_t(box.Right) - box.Left;
    const int64_t h = int64_t(box.Bottom) - box.Top;
    std::array<TPoint, 3> corners;
    for (int k = 0; k < 3; ++k)
        corners[size_t(k)] = {int32_t(box.Left + w * CornerTable[direction][k][0] / 2),
            int32_t(box.Top + h * CornerTable[direction][k][1] / 2)};
    return corners;
}

void TFlexTriangle::CreateProperties()
{
    TFlexControl::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
    DirectionProp = AddProp<TIntProp>(QStringLiteral("Direction"));
}

void TFlexTriangle::InitControl()
{
    SetWidth(1);
    SetHeight(1);
    BrushProp->SetColor(clNone);
    BrushProp->SetBrushStyle(bsSolid);
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexTriangle::PropChanged(TPropList* props, TCustomProp* prop)
{
    // E.g. 7 becomes 3 and -2 becomes 0; the out-of-range value is never passed to the base class.
    if (prop == DirectionProp && (GetDirection() < 0 || GetDirection() > 3)) {
        // Comes back here with a valid value.
        WithoutOwnUndo(DirectionProp, [this] { SetDirection(std::clamp(GetDirection(), int32_t(0), int32_t(3))); });
        return;
    }
    TLiveGuard alive(LiveTracker()); // a handler told of the change may free the triangle
    TFlexControl::PropChanged(props, prop);
    // Link points move with the direction, so linked controls are told after it changes.
    if (alive && prop == DirectionProp)
        DoNotify(fnLinkPoints);
}

void TFlexTriangle::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (prop == DirectionProp && subName.isEmpty())
        isStored = GetDirection() != 0;
    else
        TFlexControl::PropStored(props, prop, subName, isStored);
}

void TFlexTriangle::Transform(const TTransformInfo& info)
{
    // Handlers told of the new rectangle or direction may free the triangle.
    TLiveGuard alive(LiveTracker());
    TFlexControl::Transform(info);
    if (!alive)
        return;
    int32_t d = GetDirection();
    // Mirroring swaps right (1) and left (3) and leaves up and down.
    if (info.Mirror && (d == 1 || d == 3))
        d = 4 - d;
    // The rotation comes off the direction's angle, wrapped into 0..359: up (0) with Rotate 90
    // gives -90, then 270, so left (3). A rotation that is not a multiple of 90 drops to the
    // quarter below.
    int32_t angle = (d * 90 - info.Rotate) % 360;
    if (angle < 0)
        angle += 360;
    SetDirection(angle / 90);
    // SetDirection's change notice may also free the triangle, so liveness is checked again.
    if (alive)
        BrushProp->Transform(info.Rotate, info.Mirror);
}

void TFlexTriangle::GetAnchorPoint(TPoint& point)
{
    const auto corners = Corners(GetDirection(), GetPaintRect());
    // An invalid direction falls back to the box's top-left corner.
    point = corners ? (*corners)[1] : GetPaintRect().TopLeft();
}

TPoint TFlexTriangle::GetLinkPoint(int index)
{
    // In the control's own coordinates; a bad direction or index gives a default point.
    const auto corners = Corners(GetDirection(), {0, 0, GetWidth(), GetHeight()});
    if (!corners || index < 0 || index > 2)
        return {};
    return (*corners)[size_t(index)];
}

void TFlexTriangle::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    const int32_t width = PenProp->GetActiveWidth();
    if (width >= 1) {
        // E.g. a pen width of 1000 grows each side by 2500.
        const int32_t d = width / 2 + 2000;
        rect = InflateRect(rect, d, d);
    }
}

TRegion TFlexTriangle::CreateTriangleRegion(const TRect& rect, bool forHitTest)
{
    const int32_t direction = GetDirection();
    // This check also keeps the figure lambda from using an empty Corners result.
    if (direction < 0 || direction > 3)
        return {};
    const TScaledPen pen = ScaledPen(*PenProp, ShapeScale(this));
    TRect r = rect;
    if (forHitTest) {
        // Hit testing widens the box by the pen width, at most 4.
        const int32_t grow = std::min(pen.Width, 4);
        r = InflateRect(r, grow, grow);
    }
    auto figure = [direction](const TRect& box) {
        const auto corners = Corners(direction, box);
        return TRegion::CreatePolygon(corners->data(), 3, pfmWinding);
    };
    TRegion region = figure(r);
    if (forHitTest && BrushProp->IsClear() && !HitsUnfilled(this)) {
        // Hollow: only a band along the outline.
        const int32_t band = std::max(pen.Width, 5);
        const TRect inner = InflateRect(rect, -band, -band);
        if (!inner.IsEmpty())
            region = region.Xored(figure(inner).Intersected(region));
    }
    return region;
}

bool TFlexTriangle::IsPointInside(int32_t x, int32_t y)
{
    if (!TFlexControl::IsPointInside(x, y))
        return false;
    return CreateTriangleRegion(GetPaintRect(), true).Contains(x, y);
}

void TFlexTriangle::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    const auto corners = Corners(GetDirection(), paintRect);
    if (!corners)
        return;
    TRegion clip;
    if (BrushProp->IsPaintAlternate() && !BrushProp->IsClear())
        clip = CreateTriangleRegion(paintRect, false);
    PaintShapeBackground(canvas, *PenProp, *BrushProp, paintRect, clip, ShapeScale(this));
    canvas.Polygon(corners->data(), 3);
}

TFlexControl* TFlexTriangle::CreateCurveControl()
{
    // The three corners become curve nodes, the last one closing the figure.
    const auto corners = Corners(GetDirection(), {0, 0, GetWidth(), GetHeight()});
    if (!corners)
        return nullptr;
    return CreateShapeCurve(
        this, *BrushProp, *PenProp, {(*corners)[0], (*corners)[1], (*corners)[2]}, {ptNode, ptNode, ptEndNodeClose});
}

} // namespace varnex
