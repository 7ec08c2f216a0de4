#pragma once

// A picture in a frame: one frame of the "Picture" stretched over the
// control's rectangle. With "AutoSize" the control takes the picture's size
// (Width and Height are then read-only). An empty picture shows a dashed
// placeholder frame on screen and is not hit unless the panel asks for it.

#include "vector/flex_control.h"
#include "vector/graphic_props.h"

namespace varnex {

class TFlexPicture : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexPicture, TFlexControl)
public:
    TBoolProp* AutoSizeProp = nullptr;
    TPictureProp* PictureProp = nullptr;
    TIntProp* FrameIndexProp = nullptr;

    static int GetCreateCursor() { return 11; }

    bool GetAutoSize() const { return AutoSizeProp->GetValue(); }
    void SetAutoSize(bool value) { AutoSizeProp->SetValue(value); }
    int32_t GetFrameIndex() const { return FrameIndexProp->GetValue(); }
    void SetFrameIndex(int32_t value) { FrameIndexProp->SetValue(value); }
    bool IsEmpty() const { return !PictureProp->IsLoaded(); }

    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropReadOnly(TPropList* props, TCustomProp* prop, bool& isReadOnly) override;
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 9; }
    bool IsPointInside(int32_t x, int32_t y) override;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;

private:
    void FitToPicture();

    bool FFitting = false;
};

} // namespace varnex
