/*
 * Gives the few palette classes with behaviour of their own their code: the supply substation's
 * symbol texts, the jumper line, and the orientation properties of the coupling and the roll-out
 * cell. The jumper reuses the cable family, hides its parameters and replaces the branch impedance
 * that family builds. Each override calls its base first, so the family's own set-up or circuit is
 * in place before it is changed.
 */
#include "scheme/vx_palette_classes.h"

namespace varnex {

// ---------------------------------------------------------------------------
// Sources

void TVxPodst::GetSymbolStyle(TVxSymbolStyle& style)
{
    style.Texts = {TypeProp->GetDisplayValue(), SProp->GetDisplayValue(), UProp->GetDisplayValue()};
}

// ---------------------------------------------------------------------------
// Jumper

TFlexControlClass JumperLineClass() { return ControlClassOf<TVxPeremych>(); }

void TVxPeremych::InitControl()
{
    TVxCable0::InitControl();
    // A jumper has no cable parameters (nor a catalogue type).
    HideProps({MaterialProp, FProp, LProp, NProp, RoProp, XoProp, IdProp, TypeProp});
}

QString TVxPeremych::GetParamsText() const
{
    return BeginProp->GetDisplayValue() + QStringLiteral("        ") + EndProp->GetDisplayValue();
}

QString TVxPeremych::GetParamText(int n) const
{
    if (n == 0)
        return BeginProp->GetDisplayValue();
    if (n == 1)
        return EndProp->GetDisplayValue();
    // Any index other than 0 or 1 gives an empty text, which matches the two parameters
    // GetParamCount reports.
    return {};
}

bool TVxPeremych::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes)
{
    // When the cable family builds no circuit, the jumper reports failure too.
    if (!TVxCable0::BuildCircuit(Branches, Nodes))
        return false;
    // The found branch gets 1e-6 + 0j ohm; when no branch is found, the base's impedance stays and
    // the build still counts as done.
    if (TVirtBranch* branch = CalcBranch())
        branch->Z = CMake(1e-6, 0);
    return true;
}

// ---------------------------------------------------------------------------
// Nodes

void TVxCabelMufta::CreateProperties()
{
    TVxPaletteElement::CreateProperties();
    OrientationProp = AddProp<TOrientationProp>(QStringLiteral("Положение"));
}

void TVxKabKorobka99::GetSymbolStyle(TVxSymbolStyle& style) { style.Texts = {TypeProp->GetDisplayValue()}; }

void TVxSalazk::CreateProperties()
{
    TVxPaletteElement::CreateProperties();
    OrientationProp = AddProp<TOrientation4Prop>(QStringLiteral("Положение"));
}

} // namespace varnex
