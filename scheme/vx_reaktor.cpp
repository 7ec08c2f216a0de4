/*
 * Builds the calculation model of the single reactor and the double reactor, and carries the
 * calculated values back into their result properties. Each family creates its input properties
 * and its result properties (the ones added with true). CheckParams vets the inputs. BuildCircuit
 * adds nodes and branches under local indexes, and WriteResults reads the calculated node and
 * branch of the same indexes back. CheckResults compares the working current with the rated one.
 * The double reactor is a star of three branches that meet at a point of its own, and that point
 * takes no fault.
 */
#include "scheme/vx_reaktor.h"

#include "scheme/vx_family_checks.h"

namespace varnex {

namespace {

// R of a reactor branch: the short-circuit losses over the rated current
// squared; 1e-6 ohm without a rated current.
double LossResistance(double lossesW, double ratedA) { return ratedA != 0 ? lossesW / (ratedA * ratedA) : 1e-6; }

} // namespace

// ---------------------------------------------------------------------------
// TVxReaktor0

void TVxReaktor0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    UNomProp = AddProp<T_V_Prop>(QStringLiteral("U ном"));
    INomProp = AddProp<T_A_Prop>(QStringLiteral("I ном"));
    PkzProp = AddProp<T_kVt_Prop>(QStringLiteral("P кз"));
    IPredProp = AddProp<T_A_Prop>(QStringLiteral("I пред"));
    XProp = AddProp<T_Om_Prop>(QStringLiteral("X"));
    // From here on the properties are results, which WriteResults fills from the calculation
    // rather than the user entering them.
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    UOutProp = AddProp<T_V_Prop>(QStringLiteral("U вых"), true);
    IProp = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
    I3Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф"), true);
    I2Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф"), true);
}

void TVxReaktor0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 0x10001;
}

QString TVxReaktor0::GetParamsText() const { return QStringLiteral("U=") + UNomProp->GetDisplayValue(); }

QString TVxReaktor0::GetParamText(int n) const { return n == 0 ? UNomProp->GetDisplayValue() : QString(); }

bool TVxReaktor0::CheckParams(TVirtMashParams& Params)
{
    // When CheckRequiredProps returns true, the losses are not looked at and the result is true;
    // otherwise the result is that of the losses check.
    if (CheckRequiredProps({INomProp, UNomProp, XProp}, Params.Errors, MessageID()))
        return true;
    // The losses may be left at 0 (no resistance), but negative losses would
    // be a negative resistance that raises every fault current behind it.
    return CheckLossesNotNegative(PkzProp, Params.Errors, MessageID());
}

void TVxReaktor0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    // The input and the output node, which WriteResults reads back as nodes 0 and 1.
    auto [in, out] = AddInOutNodes(Nodes, nfOutput);
    // Both ends take one nominal level, so the reactor joins two parts of the same voltage.
    const double u = NearestStdVoltage(UNomProp->ToSI());
    in->UNom = u;
    out->UNom = u;
    // For example, 3000 W of losses at 100 A give 3000 / 100² = 0.3 ohm. With I ном at 0 the
    // branch gets 1e-6 ohm instead of a division by zero.
    const double r = INomProp->GetValue() != 0 ? LossResistance(PkzProp->ToSI(), INomProp->ToSI()) : 1e-6;
    // Branch 0 runs from the input to the output with impedance r + jX; WriteResults reads the
    // working current from it.
    AddBranch(Branches, 0, in, out, bfPassThrough, CMake(r, XProp->ToSI()));
}

void TVxReaktor0::WriteResults()
{
    // I р is written only when the calculation holds branch 0; otherwise it keeps its former
    // value.
    if (TVirtBranch* branch = CalcBranch(0))
        IProp->SetValue(CAbs(branch->I));
    WriteNodeResults(0, UInProp);
    // Only the output node reports the fault currents.
    WriteNodeResults(1, UOutProp, I3Prop, I2Prop);
}

void TVxReaktor0::CheckResults(TVirtMashParams& Params)
{
    // Only the working current is compared with I ном; I пред takes no part.
    CheckRatedCurrent(Params.Protections, MessageID(), IProp, INomProp);
}

// ---------------------------------------------------------------------------
// TVxReaktorDouble0

void TVxReaktorDouble0::CreateProperties()
{
    TVxSplitElementBase::CreateProperties();
    UNomProp = AddProp<T_V_Prop>(QStringLiteral("U ном"));
    INomProp = AddProp<T_A_Prop>(QStringLiteral("I ном"));
    PkzProp = AddProp<T_kVt_Prop>(QStringLiteral("P кз"));
    IPredProp = AddProp<T_A_Prop>(QStringLiteral("I пред"));
    XProp = AddProp<T_Om_Prop>(QStringLiteral("X"));
    KsvProp = AddProp<TPhysProp>(QStringLiteral("Kсв"));
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    UOut1Prop = AddProp<T_V_Prop>(QStringLiteral("U вых (1)"), true);
    UOut2Prop = AddProp<T_V_Prop>(QStringLiteral("U вых (2)"), true);
    IProps[0] = AddProp<T_A_Prop>(QStringLiteral("I р (1)"), true);
    IProps[1] = AddProp<T_A_Prop>(QStringLiteral("I р (2)"), true);
    IProps[2] = AddProp<T_A_Prop>(QStringLiteral("I р (3)"), true);
    // The creation order of the fault currents is the documents' and the
    // inspector's: (1) three-phase first, (2) and (3) two-phase first.
    I3Props[0] = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (1)"), true);
    I2Props[0] = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (1)"), true);
    I2Props[1] = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (2)"), true);
    I3Props[1] = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (2)"), true);
    I2Props[2] = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (3)"), true);
    I3Props[2] = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (3)"), true);
}

QString TVxReaktorDouble0::GetParamsText() const { return QStringLiteral("U=") + UNomProp->GetDisplayValue(); }

QString TVxReaktorDouble0::GetParamText(int n) const { return n == 0 ? UNomProp->GetDisplayValue() : QString(); }

bool TVxReaktorDouble0::CheckParams(TVirtMashParams& Params)
{
    // Without "U ном" the nodes would stand at the lowest standard level.
    return CheckRequiredProps({PkzProp, KsvProp, XProp, INomProp, UNomProp}, Params.Errors, MessageID());
}

void TVxReaktorDouble0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    // Nodes 0 to 2 are the terminals. The star point, node 3, is flagged to take no fault, so
    // faults fall only on the terminals.
    TVirtNode* in = AddNode(Nodes, 0, nfInput);
    TVirtNode* out1 = AddNode(Nodes, 1, nfOutput);
    TVirtNode* out2 = AddNode(Nodes, 2, nfOutput);
    TVirtNode* star = AddNode(Nodes, 3, nfStarPoint | nfNoFault);
    // Short-circuit points are bound by their place: place 1 goes to the input, one and two output
    // steps go to the outputs, and any other place gets no node.
    AttachPointsKZ([=](int32_t place) -> TVirtNode* {
        if (place == 1)
            return in;
        if (place == TerminalOutputStep)
            return out1;
        if (place == 2 * TerminalOutputStep)
            return out2;
        return nullptr;
    });
    const double u = NearestStdVoltage(UNomProp->ToSI());
    for (TVirtNode* n : {in, out1, out2, star})
        n->UNom = u;
    // Each branch carries half the losses. For example, 4000 W at 100 A give 2000 / 100² = 0.2 ohm
    // per branch.
    const double r = INomProp->GetValue() != 0 ? LossResistance(PkzProp->ToSI() / 2, INomProp->ToSI()) : 1e-6;
    const double x = XProp->ToSI();
    // Kсв is a plain factor, so its raw value is used rather than an SI conversion.
    const double k = KsvProp->GetValue();
    // With X = 0.2 ohm and Kсв = 0.5, the input branch gets -0.1 ohm and each output branch 0.3
    // ohm. From the input to either output that is 0.2 ohm, which is X, and between the two
    // outputs it is 0.6 ohm, which is 2(1+k)X.
    AddBranch(Branches, 0, in, star, bfPassThrough, CMake(r, -k * x));
    AddBranch(Branches, 1, out1, star, bfPassThrough, CMake(r, (1 + k) * x));
    AddBranch(Branches, 2, out2, star, bfPassThrough, CMake(r, (1 + k) * x));
}

void TVxReaktorDouble0::WriteResults()
{
    const std::array<T_V_Prop*, 3> voltages{UInProp, UOut1Prop, UOut2Prop};
    // Index i pairs node i with branch i: the input with the input-to-star branch, and each output
    // with its own branch. The star node is never read.
    for (size_t i = 0; i < 3; ++i) {
        TVirtBranch* branch = CalcBranch(static_cast<int>(i));
        // A terminal whose node or branch the calculation lacks keeps its former results.
        if (!CalcNode(static_cast<int>(i)) || !branch)
            continue;
        WriteNodeResults(static_cast<int>(i), voltages[i], I3Props[i], I2Props[i]);
        IProps[i]->SetValue(CAbs(branch->I));
    }
}

void TVxReaktorDouble0::CheckResults(TVirtMashParams& Params)
{
    // Only the two outputs are checked against I ном; the input's current I р (1) is not.
    CheckRatedCurrent(Params.Protections, MessageID(), IProps[1], INomProp,
        QStringLiteral("w00Расчетный ток первого вых больше номинального "));
    CheckRatedCurrent(Params.Protections, MessageID(), IProps[2], INomProp,
        QStringLiteral("w00Расчетный ток второго вых больше номинального "));
}

TPoint TVxReaktorDouble0::GetLinkPoint(int index)
{
    // For example, a 7 by 6 symbol gives (0, 6), (7, 6) and, by integer division, (3, 0).
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Indexes 0 and 1 sit at the bottom corners, and every other index sits at the middle of the
    // top edge.
    switch (index) {
    case 0: return {0, h};
    case 1: return {w, h};
    default: return {w / 2, 0};
    }
}

} // namespace varnex
