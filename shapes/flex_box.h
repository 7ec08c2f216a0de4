#pragma once

// The rectangle shape, optionally with rounded corners ("Roundness" is the
// corner's diameter in document units). Hit anywhere inside when filled; a
// hollow one only along a band around its outline.

#include "platform/region.h"
#include "vector/flex_control.h"
#include "vector/graphic_props.h"

namespace varnex {

class TFlexBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexBox, TFlexControl)
public:
    TBrushProp* BrushProp = nullptr;
    TPenProp* PenProp = nullptr;
    TIntProp* RoundnessProp = nullptr;

    static int GetCreateCursor() { return 8; }

    int32_t GetRoundness() const { return RoundnessProp->GetValue(); }
    void SetRoundness(int32_t value) { RoundnessProp->SetValue(value); }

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

    // The outline of the box (its paint rect is rect, device pixels) as a
    // region; for a hit test widened by the pen and, when hollow, a band only.
    TRegion CreateBoxRegion(const TRect& rect, bool forHitTest);

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex
