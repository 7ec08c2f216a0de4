#pragma once

// The text shape: a box that paints lines of text inside its rectangle, plain
// (our own rectangle text drawing with word wrap and alignment), turned (one
// text run with a turned font) or precise (TTextFormator: laid out in design
// units, so that zooming changes no line break). It can fit itself to its text
// (AutoSize) and let its font follow its height (AutoScaleFontSize).

#include "shapes/flex_box.h"
#include "shapes/text_formator.h"
#include "vector/value_props.h"

#include <memory>

namespace varnex {

class TFlexText : public TFlexBox {
    VARNEX_FLEX_CONTROL(TFlexText, TFlexBox)
public:
    TBoolProp* AutoSizeProp = nullptr;
    TStrListProp* TextProp = nullptr;
    TFontProp* FontProp = nullptr;
    TBoolProp* WordWrapProp = nullptr;
    TBoolProp* GrayedProp = nullptr;
    TIntProp* AngleProp = nullptr;
    TEnumProp* AlignmentProp = nullptr;
    TEnumProp* LayoutProp = nullptr;
    TBoolProp* PreciseProp = nullptr;
    TBoolProp* PreciseJustifyProp = nullptr;
    TBoolProp* AutoScaleFontSizeProp = nullptr;
    TIntProp* MaxFontSizeProp = nullptr;

    static int GetCreateCursor() { return 10; }

    bool GetAutoSize() const { return AutoSizeProp->GetValue(); }
    void SetAutoSize(bool value) { AutoSizeProp->SetValue(value); }
    QString GetText() const { return TextProp->GetText(); }
    void SetText(const QString& value) { TextProp->SetText(value); }
    bool GetWordWrap() const { return WordWrapProp->GetValue(); }
    void SetWordWrap(bool value) { WordWrapProp->SetValue(value); }
    bool GetGrayed() const { return GrayedProp->GetValue(); }
    void SetGrayed(bool value) { GrayedProp->SetValue(value); }
    int32_t GetAngle() const { return AngleProp->GetValue(); }
    void SetAngle(int32_t value) { AngleProp->SetValue(value); }
    int32_t GetAlignment() const { return AlignmentProp->EnumIndex(); }
    void SetAlignment(int32_t value) { AlignmentProp->SetEnumIndex(value); }
    int32_t GetLayout() const { return LayoutProp->EnumIndex(); }
    void SetLayout(int32_t value) { LayoutProp->SetEnumIndex(value); }
    bool GetPrecise() const { return PreciseProp->GetValue(); }
    void SetPrecise(bool value) { PreciseProp->SetValue(value); }
    bool GetPreciseJustify() const { return PreciseJustifyProp->GetValue(); }
    void SetPreciseJustify(bool value) { PreciseJustifyProp->SetValue(value); }
    bool GetAutoScaleFontSize() const { return AutoScaleFontSizeProp->GetValue(); }
    void SetAutoScaleFontSize(bool value) { AutoScaleFontSizeProp->SetValue(value); }
    int32_t GetMaxFontSize() const { return MaxFontSizeProp->GetValue(); }
    void SetMaxFontSize(int32_t value) { MaxFontSizeProp->SetValue(value); }

    void Transform(const TTransformInfo& info) override;
    TFlexControl* CreateCurveControl() override { return nullptr; }
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    // A text read from its block is fitted to its text once, when the block
    // is read, or, within a load, when the load ends (a label's text and
    // layer come as the load's references are set).
    void DoNotify(TFlexNotify notify) override;
    void LoadEnded() override;
    // Auto-size and the auto-scaled font set the box or the font after a change.
    bool ChangeRecordsMore(TCustomProp* prop) override { return prop != LeftProp && prop != TopProp; }
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;

    // Paints the text lines into rect with the control's settings; with
    // calcRectOnly only measures and returns the needed size in rect.Right and
    // rect.Bottom, in document units.
    virtual void DrawTextRect(TCanvas& canvas, TRect& rect, bool fontAtPanelScale, bool calcRectOnly);

    // The one painting routine behind Paint and DrawTextRect. fontMode below 0
    // keeps the canvas font as it is; maxWidth (design units) below 1 is taken
    // from the box.
    void PaintText(TCanvas& canvas, TRect& rect, int32_t fontMode, double maxWidth, bool preciseJustify, bool precise,
        bool wordWrap, int32_t layout, int32_t alignment, const QString& text, bool fontAtPanelScale,
        bool calcRectOnly);

    // The formator of the last precise paint (nullptr before the first).
    TTextFormator* Formator() const { return FFormator.get(); }
    // The text's own rectangle kept for the refresh rectangle (document units,
    // relative to the control) and the panel scale it was measured at (0: stale).
    const TRect& CachedTextRect() const { return FTextRect; }
    int32_t CachedTextScale() const { return FTextRectScale; }

protected:
    using TFlexBox::TFlexBox;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;

private:
    int32_t PanelScale() const;
    // The em height of the font in document units (positive), from either
    // sign of the font's height; 0 for a font of height 0.
    int32_t EmHeight() const;
    // Fits the box to the text (only its sizes' read-only state while the
    // history plays a step back or again: the step holds the sizes it fitted).
    void AutoSizeToText();
    // The history is putting a step back or doing it again.
    bool HistoryPlaying() const;
    void SetSizesEditable(bool width, bool height);
    void ScaleFontToSize(TCustomProp* sizeProp);
    // Draws one pass of the text (Grayed draws two).
    void PaintPass(TCanvas& canvas, TRect& rect, double maxWidth, bool preciseJustify, bool precise, bool wordWrap,
        int32_t layout, int32_t alignment, const QString& text, bool fontAtPanelScale, bool calcRectOnly, bool rotate);
    bool UseClip(bool precise) const;
    void SelectTextClip(TCanvas& canvas, const TRect& rect, bool precise, int32_t scale);

    bool FUpdating = false;
    // A fit to the text waits for the end of the block being read, or of the load.
    bool FFitHeld = false;
    // The held fit, with the sizes an auto-scaled font leaves editable.
    void FitHeld();
    std::unique_ptr<TTextFormator> FFormator;
    TRect FTextRect;
    int32_t FTextRectScale = 0;
};

} // namespace varnex
