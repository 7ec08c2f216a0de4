/*
 * Gives the scheme's elements, lines, value labels and short-circuit points their selection
 * highlight and working pen. Highlight changes recolour the pen through a quiet change that makes
 * no undo record and restores the owner's Modified flag, so selecting objects does not mark the
 * document changed. The pen is also kept out of the saved document and gets no history action.
 * Elements and lines pass their highlight on to their value labels; a label repaints its text in
 * the highlight colour, and short-circuit points use a colour of their own when not highlighted.
 */
#include "scheme/vx_control_base.h"

#include "platform/scope_guard.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "scheme/vx_units.h"
#include "vector/flex_containers.h"
#include "vector/units.h"

#include <algorithm>
#include <limits>

namespace varnex {

namespace {

// Runs change on the pen without a mark on the document: no undo record and
// Modified as it was.
template <class F>
void QuietPenChange(TFlexControl* control, TPenProp* pen, F&& change)
{
    if (!pen)
        return;
    TFlexControlOwner* owner = control ? control->Owner() : nullptr;
    const bool modified = owner && owner->Modified;
    TValueRestorer<bool> noUndo(pen->NoUndo, true);
    // Modified is read before change runs and written back by the guard when the function leaves.
    TScopeGuard back([owner, modified] {
        if (owner)
            owner->Modified = modified;
    });
    change();
}

// Passes the highlight on to the value labels of control.
void HighlightLabels(TFlexControl* control, bool value)
{
    std::vector<TFlexControl*> labels;
    GetLinkedLabels(control, labels);
    TWatchedControls watched(labels);
    // Each label is touched only while Alive still reports it, as highlighting one label can run
    // further code.
    for (size_t i = 0; i < watched.Size(); ++i)
        if (watched.Alive(i))
            if (auto* label = dynamic_cast<IFlexControl*>(watched[i]))
                label->SetHighlight(value);
}

// Adds in 64 bits and clamps to the int32 range, so INT32_MAX + 5 stays INT32_MAX instead of
// wrapping.
int32_t ClampedAdd(int64_t a, int64_t b)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void ChangePenQuietly(TFlexControl* control, TPenProp* pen, TColor color)
{
    // Nothing happens when the colour already matches, so repeated highlights cost no change.
    if (pen && pen->Color() != color)
        QuietPenChange(control, pen, [pen, color] { pen->SetColor(color); });
}

void ChangePenWidthQuietly(TFlexControl* control, TPenProp* pen, int32_t width)
{
    if (pen && pen->Width() != width)
        QuietPenChange(control, pen, [pen, width] { pen->SetWidth(width); });
}

// ---------------------------------------------------------------------------
// TVxControlBase

void TVxControlBase::CreateProperties()
{
    TVxControlAbstract::CreateProperties();
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
}

void TVxControlBase::InitControl()
{
    TVxControlAbstract::InitControl();
    // Forcing true first makes SetHighlight(false) see a change and apply the normal colour to the
    // new pen.
    FHighlight = true;
    SetHighlight(false);
    QuietPenChange(this, PenProp, [this] {
        PenProp->SetPenStyle(psSolid);
        // The width option is in microns and is converted to document units here.
        PenProp->SetWidth(MicronToFlex(AppOptions.ControlPenWidth));
    });
    // Width and height become read-only and are not written to the document.
    WidthProp->SetStyle(psReadOnly | psDontStore);
    HeightProp->SetStyle(psReadOnly | psDontStore);
    SetVisible(true);
}

void TVxControlBase::SetHighlight(bool value)
{
    if (value != FHighlight) {
        FHighlight = value;
        // ApplyHighlight can destroy this object; the guard stops the label pass from running on a
        // dead object.
        TLiveGuard alive(LiveTracker());
        ApplyHighlight();
        if (!alive)
            return;
    }
    // The labels get value on every call, even when this object's own highlight was already value.
    HighlightLabels(this, value);
}

void TVxControlBase::ApplyHighlight()
{
    ChangePenQuietly(this, PenProp, FHighlight ? VxHighlightColor : VxNormalColor);
}

void TVxControlBase::SetPenWidth(int32_t width) { ChangePenWidthQuietly(this, PenProp, width); }

void TVxControlBase::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxControlAbstract::PropStored(props, prop, subName, isStored);
    if (prop == PenProp)
        isStored = false;
}

void TVxControlBase::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    TVxControlAbstract::PropHistoryAction(props, prop, actionClass);
    // A null history class means pen changes record no undo step.
    if (prop == PenProp)
        actionClass = nullptr;
}

void TVxControlBase::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TVxControlAbstract::GetRefreshRect(paintX, paintY, rect);
    const int32_t width = PenProp ? PenProp->Width() : 0;
    // The refresh area grows by the pen width on every side: rect (10,10,50,30) with width 3
    // becomes (7,7,53,33); a width of 0 leaves it as it is.
    if (width >= 1)
        rect = {ClampedAdd(rect.Left, -int64_t(width)), ClampedAdd(rect.Top, -int64_t(width)),
            ClampedAdd(rect.Right, width), ClampedAdd(rect.Bottom, width)};
}

// ---------------------------------------------------------------------------
// TVxConnectorBase

void TVxConnectorBase::InitControl()
{
    TVxConnectorAbstract::InitControl();
    FHighlight = true;
    SetHighlight(false);
    QuietPenChange(this, PenProp, [this] {
        // Lines take their width from the line option, with flat ends and mitred joins.
        PenProp->SetWidth(MicronToFlex(AppOptions.LinePenWidth));
        PenProp->SetEndCap(pecFlat);
        PenProp->SetJoin(pjMiter);
    });
}

void TVxConnectorBase::SetHighlight(bool value)
{
    if (value != FHighlight) {
        FHighlight = value;
        TLiveGuard alive(LiveTracker());
        ApplyHighlight();
        if (!alive)
            return;
    }
    HighlightLabels(this, value);
}

void TVxConnectorBase::ApplyHighlight()
{
    ChangePenQuietly(this, PenProp, FHighlight ? VxHighlightColor : VxNormalColor);
}

void TVxConnectorBase::SetPenWidth(int32_t width) { ChangePenWidthQuietly(this, PenProp, width); }

void TVxConnectorBase::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxConnectorAbstract::PropStored(props, prop, subName, isStored);
    if (prop == PenProp)
        isStored = false;
}

void TVxConnectorBase::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    TVxConnectorAbstract::PropHistoryAction(props, prop, actionClass);
    if (prop == PenProp)
        actionClass = nullptr;
}

// ---------------------------------------------------------------------------
// TVxLinkTextBase

void TVxLinkTextBase::InitControl()
{
    TVxLinkTextAbstract::InitControl();
    FHighlight = true;
    SetHighlight(false);
}

void TVxLinkTextBase::SetHighlight(bool value)
{
    // No change check and no passing on: each call repaints the label.
    FHighlight = value;
    ApplyHighlight();
}

void TVxLinkTextBase::ApplyHighlight() { Invalidate(); }

bool TVxLinkTextBase::IsSelectable()
{
    // Without FSelectableNow the text's own rule applies; with it, a label with no layer or on a
    // selectable layer can be selected.
    if (!FSelectableNow)
        return TVxLinkTextAbstract::IsSelectable();
    TFlexLayer* layer = Layer();
    return !layer || layer->GetSelectable();
}

void TVxLinkTextBase::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    if (!FHighlight) {
        TVxLinkTextAbstract::Paint(canvas, paintRect, context);
        return;
    }
    // The text's own painting with the font set up here in the highlight colour.
    TFlexBox::Paint(canvas, paintRect, context);
    const int32_t scale = Owner() ? Owner()->Scale() : 100;
    // The scaled pen width insets the text rect on every side: pen 2 turns (0,0,100,20) into
    // (2,2,98,18).
    const int32_t pen = ApplyScale(PenProp->GetActiveWidth(), scale);
    TRect r{ClampedAdd(paintRect.Left, pen), ClampedAdd(paintRect.Top, pen), ClampedAdd(paintRect.Right, -int64_t(pen)),
        ClampedAdd(paintRect.Bottom, -int64_t(pen))};
    // With no pen and square corners, the right and bottom edges come in by one more unit.
    if (pen == 0 && GetRoundness() == 0) {
        r.Right -= 1;
        r.Bottom -= 1;
    }
    FontProp->Setup(&canvas, scale);
    canvas.Font().Color = VxHighlightColor;
    PaintText(canvas, r, -1, 0, GetPreciseJustify(), GetPrecise(), GetWordWrap(), GetLayout(), GetAlignment(),
        GetText(), true, false);
}

// ---------------------------------------------------------------------------
// TVxPointKZBase

void TVxPointKZBase::CreateProperties()
{
    TVxPointKZAbstract::CreateProperties();
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
}

void TVxPointKZBase::InitControl()
{
    // The highlight and pen are set up before the base InitControl runs, unlike for elements and
    // lines.
    FHighlight = true;
    SetHighlight(false);
    QuietPenChange(this, PenProp, [this] {
        PenProp->SetPenStyle(psSolid);
        PenProp->SetWidth(1);
    });
    TVxPointKZAbstract::InitControl();
    SetVisible(true);
}

void TVxPointKZBase::SetHighlight(bool value)
{
    // Only a real change is applied, and nothing is passed on to value labels.
    if (value == FHighlight)
        return;
    FHighlight = value;
    ApplyHighlight();
}

void TVxPointKZBase::ApplyHighlight()
{
    // A point that is not highlighted takes VxPointKZColor, not the normal colour of elements and
    // lines.
    ChangePenQuietly(this, PenProp, FHighlight ? VxHighlightColor : VxPointKZColor);
}

void TVxPointKZBase::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxPointKZAbstract::PropStored(props, prop, subName, isStored);
    if (prop == PenProp)
        isStored = false;
}

void TVxPointKZBase::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    TVxPointKZAbstract::PropHistoryAction(props, prop, actionClass);
    if (prop == PenProp)
        actionClass = nullptr;
}

} // namespace varnex
