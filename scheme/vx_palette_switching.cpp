#include "scheme/vx_palette_switching.h"

#include "platform/format_float.h"
#include "scheme/vx_units.h"

namespace varnex {

QString ValueText(TPhysProp* prop)
{
    return prop && prop->GetValue() != 0 ? FormatFloat(QStringLiteral("0.#"), prop->GetValue()) : QString();
}

// ---------------------------------------------------------------------------
// Transformers

void TVxPeredPodst::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    if (prop && prop == TypeProp)
        DesignationProp->SetValue(DesignationPrefix(TypeProp->GetDisplayValue()));
    if (alive)
        TVxPaletteElement::PropChanged(props, prop);
}

bool TVxPeredPodst::ChangeRecordsMore(TCustomProp* prop)
{
    return (prop && prop == TypeProp) || TVxPaletteElement::ChangeRecordsMore(prop);
}

void TVxPeredPodst::GetSymbolStyle(TVxSymbolStyle& style)
{
    QString voltages;
    if (U1NomProp->GetValue() != 0 || U2NomProp->GetValue() != 0)
        voltages = ValueText(U1NomProp) + u'/' + U2NomProp->GetDisplayValue();
    style.Texts = {TypeProp->GetDisplayValue(), SNomProp->GetValue() != 0 ? SNomProp->GetDisplayValue() : QString(),
                   voltages};
}

// ---------------------------------------------------------------------------
// Switching devices

void TVxRaspredUstr::GetSymbolStyle(TVxSymbolStyle& style)
{
    style.Texts = {TypeProp->GetDisplayValue(), INomProp->GetValue() != 0 ? INomProp->GetDisplayValue() : QString(),
                   UNomProp->GetValue() != 0 ? UNomProp->GetDisplayValue() : QString()};
    style.SwitchedOn = GetSwitchedOn();
}

TPoint TVxFider::GetSborkaInPoint() { return {GetLeft(), GetTop() + GetWidth() / 2}; }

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
