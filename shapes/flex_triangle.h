#pragma once

// An isosceles triangle filling its box and pointing up (Direction 0), right
// (1), down (2) or left (3). Its corners are its link points; the apex is its
// anchor.

#include "platform/region.h"
#include "vector/flex_control.h"
#include "vector/graphic_props.h"

#include <array>
#include <optional>

namespace varnex {

// The screen cursor shown while a triangle is drawn.
inline constexpr int crCreateTriangleCursor = 50;
// Puts the triangle's creation cursor into the screen cursor table (the
// general creation cursor when its image is missing).
void LoadTriangleCursor();

class TFlexTriangle : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexTriangle, TFlexControl)
public:
    TBrushProp* BrushProp = nullptr;
    TPenProp* PenProp = nullptr;
    TIntProp* DirectionProp = nullptr;

    static int GetCreateCursor();

    int32_t GetDirection() const { return DirectionProp->GetValue(); }
    void SetDirection(int32_t value) { DirectionProp->SetValue(value); }

    // The three corners in the box (corner 2 the apex); none for a direction
    // outside 0..3.
    static std::optional<std::array<TPoint, 3>> Corners(int32_t direction, const TRect& box);

    void Transform(const TTransformInfo& info) override;
    TFlexControl* CreateCurveControl() override;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void GetAnchorPoint(TPoint& point) override;
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 3; }
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;
    bool IsPointInside(int32_t x, int32_t y) override;

    // The triangle in the paint rect (device pixels); for a hit test widened
    // by the pen and, when hollow, a band along the outline only.
    TRegion CreateTriangleRegion(const TRect& rect, bool forHitTest);

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex
