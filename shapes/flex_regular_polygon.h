#pragma once

// A regular polygon of "Sides" vertices turned by "Angle" degrees, stretched
// to fill its rectangle. The vertices are its link points.

#include "vector/flex_control.h"
#include "vector/graphic_props.h"

#include <QPointF>
#include <vector>

namespace varnex {

class TFlexRegularPolygon : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexRegularPolygon, TFlexControl)
public:
    TBrushProp* BrushProp = nullptr;
    TPenProp* PenProp = nullptr;
    TIntProp* AngleProp = nullptr;
    TIntProp* SidesProp = nullptr;

    // The most sides a polygon may have (more come only from damaged files).
    static constexpr int32_t MaxSides = 1000;

    int32_t GetAngle() const { return AngleProp->GetValue(); }
    void SetAngle(int32_t value) { AngleProp->SetValue(value); }
    int32_t GetSides() const { return SidesProp->GetValue(); }
    void SetSides(int32_t value) { SidesProp->SetValue(value); }

    // The vertices scaled into the rectangle.
    std::vector<TPoint> ScaledVertices(const TRect& rect) const;

    void Transform(const TTransformInfo& info) override;
    TFlexControl* CreateCurveControl() override;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void GetAnchorPoint(TPoint& point) override;
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;
    bool IsPointInside(int32_t x, int32_t y) override;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;

private:
    void RebuildVertices();

    // Unit-circle vertices moved so that the smallest x and y are 0.
    std::vector<QPointF> FVertices;
    double FExtentX = 0;
    double FExtentY = 0;
};

} // namespace varnex
