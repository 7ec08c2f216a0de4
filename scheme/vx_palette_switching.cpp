/*
 * Gives the transformers and switching devices their symbol texts, and the mobile substation its
 * designation rule. TVxPeredPodst derives the designation from the type before the base handles
 * the change. ChangeRecordsMore keeps that in the same history step. Switching devices add their
 * switched state to the texts, and the feeder breaker's assembly lines meet its sides.
 */
#include "scheme/vx_palette_switching.h"

#include "platform/format_float.h"
#include "scheme/vx_units.h"

namespace varnex {

QString ValueText(TPhysProp* prop) { return prop ? FormatFloat(QStringLiteral("0.#"), prop->GetValue()) : QString(); }

// ---------------------------------------------------------------------------
// Transformers

void TVxPeredPodst::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    // The designation is set before the base handles the type change.
    if (prop && prop == TypeProp)
        DesignationProp->SetValue(DesignationPrefix(TypeProp->GetDisplayValue()));
    // Setting the designation can destroy the element, so the base runs only on a live one.
    if (alive)
        TVxPaletteElement::PropChanged(props, prop);
}

bool TVxPeredPodst::ChangeRecordsMore(TCustomProp* prop)
{
    return (prop && prop == TypeProp) || TVxPaletteElement::ChangeRecordsMore(prop);
}

void TVxPeredPodst::GetSymbolStyle(TVxSymbolStyle& style)
{
    // The text box shows the values as the supply substation's does, a zero too.
    style.Texts = {TypeProp->GetDisplayValue(), SNomProp->GetDisplayValue(),
        ValueText(U1NomProp) + u'/' + U2NomProp->GetDisplayValue()};
}

// ---------------------------------------------------------------------------
// Switching devices

void TVxRaspredUstr::GetSymbolStyle(TVxSymbolStyle& style)
{
    style.Texts = {TypeProp->GetDisplayValue(), INomProp->GetDisplayValue(), UNomProp->GetDisplayValue()};
    // The symbol draws the contact as switched on or off.
    style.SwitchedOn = GetSwitchedOn();
}

// The in point is on the left side, half the width down from the top. E.g. left 10, top 20, width
// 8 give (10, 24).
TPoint TVxFider::GetSborkaInPoint() { return {GetLeft(), GetTop() + GetWidth() / 2}; }

// The out point mirrors it on the right side: the same example gives (18, 24).
TPoint TVxFider::GetSborkaOutPoint() { return {GetLeft() + GetWidth(), GetTop() + GetWidth() / 2}; }

void TVxFider::GetSymbolStyle(TVxSymbolStyle& style)
{
    style.Texts = {ValueText(INomProp)};
    style.SwitchedOn = GetSwitchedOn();
}

void TVxPuskApparat::GetSymbolStyle(TVxSymbolStyle& style)
{
    style.Texts = {ValueText(SNomProp)};
    style.SwitchedOn = GetSwitchedOn();
}

void TVxPuskRuchn::GetSymbolStyle(TVxSymbolStyle& style)
{
    style.Texts = {ValueText(INomProp)};
    style.SwitchedOn = GetSwitchedOn();
}

} // namespace varnex
