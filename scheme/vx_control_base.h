#pragma once

// The bases of the scheme objects: the selection highlight and, for elements,
// lines and short-circuit points, the "Pen" property.
//
// The highlight is a view state. It is shown through the pen colour of
// elements, lines and points (the "Pen" property is never stored, its changes
// record no undo step and do not mark the document modified) and through the
// painted font colour of a label (its stored font is left alone). Selecting
// objects therefore changes nothing of the document: no undo step, Modified as
// it was, and a document saved while something is selected holds no
// highlight colour.

#include "scheme/vx_control_abstract.h"

namespace varnex {

// Colours (TColor, blue-green-red order).
inline constexpr TColor VxHighlightColor = 0xFF0000; // blue
inline constexpr TColor VxNormalColor = 0;           // black
inline constexpr TColor VxPointKZColor = 255;        // red

// Changes the pen of an object as a view setting: the document's Modified
// stays as it was (the "Pen" of scheme objects is never stored, and its
// changes record no undo step).
void ChangePenQuietly(TFlexControl* control, TPenProp* pen, TColor color);
void ChangePenWidthQuietly(TFlexControl* control, TPenProp* pen, int32_t width);

// ---------------------------------------------------------------------------
class TVxControlBase : public TVxControlAbstract {
    VARNEX_FLEX_CONTROL(TVxControlBase, TVxControlAbstract)
public:
    TPenProp* PenProp = nullptr;

    void SetHighlight(bool value) override;
    bool GetHighlight() override { return FHighlight; }
    TPenProp* GetPen() override { return PenProp; }
    void SetPenWidth(int32_t width) override;
    int32_t GetPenWidth() override { return PenProp->Width(); }

    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;

protected:
    using TVxControlAbstract::TVxControlAbstract;
    void CreateProperties() override;
    void InitControl() override;
    // Shows the highlight flag: the pen colour.
    virtual void ApplyHighlight();

private:
    bool FHighlight = false;
};

// ---------------------------------------------------------------------------
class TVxConnectorBase : public TVxConnectorAbstract {
    VARNEX_FLEX_CONTROL(TVxConnectorBase, TVxConnectorAbstract)
public:
    void SetHighlight(bool value) override;
    bool GetHighlight() override { return FHighlight; }
    TPenProp* GetPen() override { return PenProp; }
    void SetPenWidth(int32_t width) override;
    int32_t GetPenWidth() override { return PenProp->Width(); }

    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;

protected:
    using TVxConnectorAbstract::TVxConnectorAbstract;
    void InitControl() override;
    virtual void ApplyHighlight();

private:
    bool FHighlight = false;
};

// ---------------------------------------------------------------------------
class TVxLinkTextBase : public TVxLinkTextAbstract {
    VARNEX_FLEX_CONTROL(TVxLinkTextBase, TVxLinkTextAbstract)
public:
    void SetHighlight(bool value) override;
    bool GetHighlight() override { return FHighlight; }
    // Labels are not selectable; the scheme panel lets one be selected for a
    // while (dragged by itself, or carried along with its object) without
    // changing its "Selectable" property.
    void SetSelectableNow(bool value) { FSelectableNow = value; }
    bool SelectableNow() const { return FSelectableNow; }
    bool IsSelectable() override;

    // While highlighted the text is painted in the highlight colour; the
    // font property keeps its own colour.
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;

protected:
    using TVxLinkTextAbstract::TVxLinkTextAbstract;
    void InitControl() override;
    // Shows the highlight flag: the text is painted again.
    virtual void ApplyHighlight();

private:
    bool FHighlight = false;
    bool FSelectableNow = false;
};

// ---------------------------------------------------------------------------
class TVxPointKZBase : public TVxPointKZAbstract {
    VARNEX_FLEX_CONTROL(TVxPointKZBase, TVxPointKZAbstract)
public:
    TPenProp* PenProp = nullptr;

    void SetHighlight(bool value) override;
    bool GetHighlight() override { return FHighlight; }

    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;

protected:
    using TVxPointKZAbstract::TVxPointKZAbstract;
    void CreateProperties() override;
    void InitControl() override;
    // Shows the highlight flag: the pen colour (red when not highlighted).
    virtual void ApplyHighlight();

private:
    bool FHighlight = false;
};

} // namespace varnex
