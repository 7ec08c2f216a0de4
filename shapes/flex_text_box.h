#pragma once

// The framed box a text is painted in: brush, pen and corner roundness. It
// stands in for the shared box shape until that shape is available; the text
// shape reaches it only through TFlexTextBase.

#include "vector/flex_control.h"
#include "vector/graphic_props.h"

namespace varnex {

class TFlexTextBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexTextBox, TFlexControl)
public:
    TBrushProp* BrushProp = nullptr;
    TPenProp* PenProp = nullptr;
    TIntProp* RoundnessProp = nullptr;

    int32_t GetRoundness() const { return RoundnessProp ? RoundnessProp->GetValue() : 0; }
    void Paint(TCanvas& canvas, const TRect& paintRect) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;
};

using TFlexTextBase = TFlexTextBox;

} // namespace varnex
