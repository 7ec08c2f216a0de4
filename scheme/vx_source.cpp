/*
 * Models the supply source as one node that carries the source voltage and an injected current
 * behind the short-circuit reactance, then reads the node and the branch back after the
 * calculation.
 */
#include "scheme/vx_source.h"

#include "platform/canvas.h"
#include "shapes/shape_utils.h"
#include "scheme/vx_family_checks.h"

#include <cmath>

namespace varnex {

// ---------------------------------------------------------------------------
// TVxSource0

void TVxSource0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    UProp = AddProp<T_kV_Prop>(QStringLiteral("U ист"));
    SProp = AddProp<T_MVA_Prop>(QStringLiteral("S ист"));
    IkzProp = AddProp<T_kA_Prop>(QStringLiteral("I кз"));
    UOutProp = AddProp<T_V_Prop>(QStringLiteral("U вых"), true);
    IProp = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
    I3Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф"), true);
    I2Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф"), true);
}

void TVxSource0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 0x10000;
}

TPoint TVxSource0::GetLinkPoint(int index) { return TVxElementBase::GetLinkPoint(index); }

QString TVxSource0::GetParamsText() const
{
    return QStringLiteral("S=") + SProp->GetDisplayValue() + QStringLiteral("   U=") + UProp->GetDisplayValue();
}

QString TVxSource0::GetParamText(int n) const
{
    if (n == 0)
        return SProp->GetDisplayValue();
    if (n == 1)
        return UProp->GetDisplayValue();
    return {};
}

bool TVxSource0::CheckParams(TVirtMashParams& Params)
{
    return CheckRequiredProps({UProp, IkzProp, SProp}, Params.Errors, MessageID());
}

void TVxSource0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    TVirtNode* node = AddNode(Nodes, 0, nfSource | nfOutput);
    // Faults attach only at the place of the output terminal.
    AttachPointsKZ([node](int32_t place) { return place == TerminalOutputStep ? node : nullptr; });
    // The standard level is both the node's driving voltage and its nominal one.
    const double u = NearestStdVoltage(UProp->ToSI());
    node->U = u;
    node->UNom = u;
    // The reactance is u²/S. For example, 6000 V and 100 MVA give 36e6 / 1e8 = 0.36 ohm, with a
    // tiny resistance beside it.
    const TComplex z = CMake(1e-6, u * u / SProp->ToSI());
    // The source's branch ends in no node.
    AddBranch(Branches, 0, node, nullptr, bfSource, z);
    // The injected current is the phase voltage over z. For example, 6000/√3 ≈ 3464 V over 0.36
    // ohm gives about 9.6 kA.
    node->J = CDiv(CFromReal(u / std::sqrt(3.0)), z);
}

void TVxSource0::WriteResults()
{
    if (TVirtNode* node = CalcNode(0)) {
        UOutProp->SetValue(CAbs(node->ULine));
        I3Prop->SetValue(node->I3);
        I2Prop->SetValue(node->I2);
    }
    if (TVirtBranch* branch = CalcBranch(0))
        IProp->SetValue(CAbs(branch->I));
}

} // namespace varnex
