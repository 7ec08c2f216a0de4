#pragma once

// A clone shows another object (its "Source") in its own rect: at the
// source's size while "AutoSize" is in force (Width and Height are then
// read-only and follow the source), else scaled into the clone's rect.
//
// A clone never shows a clone, an object that holds a clone, nor one of its
// own ancestors: each of those would show itself without end. Painting and
// the refresh rect also stop on re-entry, whatever path leads back.

#include "vector/flex_control.h"

namespace varnex {

class TLinkProp;

class TFlexClone : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexClone, TFlexControl)
public:
    TLinkProp* SourceProp = nullptr;
    TBoolProp* AutoSizeProp = nullptr;

    TFlexControl* GetSource() const;
    void SetSource(TFlexControl* value);
    bool GetAutoSize() const { return AutoSizeProp->GetValue(); }
    void SetAutoSize(bool value) { AutoSizeProp->SetValue(value); }
    bool AutoSizeLocked() const { return FAutoSizeLocked; }
    // Whether this clone may show the object (none is always allowed).
    bool CanShow(const TFlexControl* source) const;

    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;

private:
    // Width and Height read-only exactly while AutoSize is in force.
    void UpdateLock();
    void FitToSource();
    void SourceNotify(const TNotifyLinkInfo& info);
    void PaintScaled(TCanvas& canvas, const TRect& paintRect, TFlexControl* source, const TPaintContext& context);

    bool FAutoSizeLocked = false;
    bool FPainting = false;
    bool FInRefreshRect = false;
};

} // namespace varnex
