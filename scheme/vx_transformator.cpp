/*
 * Gives the two-winding transformer its properties, parameter texts, checks and calculation model,
 * and gives the split-winding transformer its properties, a refusal to be calculated and its three
 * terminal points. CheckParams returns true when the element cannot be calculated. BuildCircuit
 * adds the high and low nodes and one branch whose impedance is derived from S, Pk and uk at the
 * high side's standard voltage. WriteResults reads branch 0 and the two nodes back into the result
 * properties, and CheckResults compares those results with the ratings and the sensitivity limit.
 */
#include "scheme/vx_transformator.h"

#include "scheme/vx_family_checks.h"

#include <algorithm>
#include <cmath>

namespace varnex {

// ---------------------------------------------------------------------------
// TVxTransformator0

void TVxTransformator0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    SNomProp = AddProp<T_kVA_Prop>(QStringLiteral("S ном"));
    U1NomProp = AddProp<T_V_Prop>(QStringLiteral("U ном (ВН)"));
    I1NomProp = AddProp<T_A_Prop>(QStringLiteral("I ном (ВН)"));
    U2NomProp = AddProp<T_V_Prop>(QStringLiteral("U ном (НН)"));
    I2NomProp = AddProp<T_A_Prop>(QStringLiteral("I ном (НН)"));
    PkzProp = AddProp<T_kVt_Prop>(QStringLiteral("P кз"));
    UkzProp = AddProp<T_pers_Prop>(QStringLiteral("Uкз%"));
    IUstProp = AddProp<T_A_Prop>(QStringLiteral("I уст"));
    // Properties added with true are the results that WriteResults fills; the ones before are the
    // inputs.
    KtrProp = AddProp<TPhysProp>(QStringLiteral("K тр"), true);
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    UOutProp = AddProp<T_V_Prop>(QStringLiteral("U вых"), true);
    I1Prop = AddProp<T_A_Prop>(QStringLiteral("I р (ВН)"), true);
    I2Prop = AddProp<T_A_Prop>(QStringLiteral("I р (НН)"), true);
    I3HighProp = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (ВН)"), true);
    I2HighProp = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (ВН)"), true);
    I3LowProp = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (НН)"), true);
    I2LowProp = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (НН)"), true);
    IZoneProp = AddProp<T_A_Prop>(QStringLiteral("I авар"), true);
    KchProp = AddProp<TPhysProp>(QStringLiteral("K ч"), true);
}

void TVxTransformator0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 0x10001;
}

QString TVxTransformator0::GetParamsText() const
{
    // Builds one line with the rating, the two rated voltages as a ratio and the setting,
    // separated by runs of blanks.
    return QStringLiteral("S=") + SNomProp->GetDisplayValue() + QStringLiteral("     ") + U1NomProp->GetDisplayValue() +
           QStringLiteral("/") + U2NomProp->GetDisplayValue() + QStringLiteral("      Iуст=") +
           IUstProp->GetDisplayValue();
}

QString TVxTransformator0::GetParamText(int n) const
{
    // Indices 0 to 3 match GetParamCount; any other index gives an empty text.
    switch (n) {
    case 0: return SNomProp->GetDisplayValue();
    case 1: return U1NomProp->GetDisplayValue();
    case 2: return U2NomProp->GetDisplayValue();
    case 3: return IUstProp->GetDisplayValue();
    default: return {};
    }
}

double TVxTransformator0::ReactiveShare() const
{
    const double s = SNomProp->ToSI();
    // The negated test also treats a NaN rating as no rating. Example: S = 1000 kVA, uk = 5 %, Pk
    // = 10 kW gives 0.05² − (10000/1000000)² = 0.0025 − 0.0001 = 0.0024.
    if (!(s > 0))
        return 0;
    const double uk = UkzProp->GetValue() / 100;
    const double pk = PkzProp->ToSI() / s;
    return uk * uk - pk * pk;
}

bool TVxTransformator0::CheckParams(TVirtMashParams& Params)
{
    // Each check returns true on an error, so the first failing check ends the checks; false means
    // the element may be built.
    if (CheckRequiredProps({SNomProp, U1NomProp, U2NomProp, UkzProp}, Params.Errors, MessageID()))
        return true;
    // Losses above what uk allows leave no reactance; negative losses would be
    // a negative resistance that raises every fault current behind it.
    if (CheckLossesNotNegative(PkzProp, Params.Errors, MessageID()))
        return true;
    // The negated comparison also catches a NaN share.
    if (!(ReactiveShare() >= 0)) {
        AddLossesError(Params.Errors, MessageID(), PkzProp);
        return true;
    }
    return false;
}

void TVxTransformator0::BuildTransformer(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, bool WithBranch)
{
    auto [high, low] = AddInOutNodes(Nodes, nfOutput | nfOwnLevel | nfSwitchOutput);
    // The high node's standard level is kept in u1 because the branch impedance is referred to it.
    const double u1 = NearestStdVoltage(U1NomProp->ToSI());
    high->UNom = u1;
    low->UNom = NearestStdVoltage(U2NomProp->ToSI());
    if (!WithBranch)
        return;
    // Referred to the high-voltage side at its standard level. The reactance
    // is the reactive share of the short-circuit impedance, so that |Z| is the
    // rated uk x U1^2 / S (the losses are its resistive share).
    const double s = SNomProp->ToSI();
    TComplex z = ComplexZero;
    // Example with u1 = 6000 V, S = 1000 kVA, Pk = 10 kW, uk = 5 %: R = 10000·6000²/10¹² = 0.36 Ω
    // and X = √0.0024·36 ≈ 1.764 Ω, so |Z| = 1.8 Ω = 0.05·36. Without a rating, z stays zero.
    // std::max keeps rounding from giving a negative root argument.
    if (s > 0)
        z = CMake(PkzProp->ToSI() * u1 * u1 / (s * s), std::sqrt(std::max(0.0, ReactiveShare())) * u1 * u1 / s);
    TVirtBranch* branch = AddBranch(Branches, 0, high, low, bfTransformer | bfProtective, z);
    // The plain ratio of the rated voltages, not of the standard levels.
    const double u2 = U2NomProp->ToSI();
    // Example: 6000 V over 400 V gives a factor of 15; a missing or non-positive U2 gives 1.
    branch->Factor = u2 > 0 ? U1NomProp->ToSI() / u2 : 1.0;
}

void TVxTransformator0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    // A plain transformer is always built with its branch.
    BuildTransformer(Branches, Nodes, true);
}

void TVxTransformator0::WriteResults()
{
    // When there is no calculated branch 0, the ratio and the two currents are left unchanged; the
    // zone and node results below are still written.
    if (TVirtBranch* branch = CalcBranch(0)) {
        KtrProp->SetValue(branch->Factor);
        I1Prop->SetValue(CAbs(branch->I));
        I2Prop->SetValue(CAbs(branch->I2Side));
    }
    WriteZoneResults(IZoneProp, KchProp, IUstProp);
    WriteNodeResults(0, UInProp, I3HighProp, I2HighProp);
    WriteNodeResults(1, UOutProp, I3LowProp, I2LowProp);
}

void TVxTransformator0::CheckResults(TVirtMashParams& Params)
{
    // Both current checks use the low-voltage current I2, not the high-side I1.
    CheckRatedCurrent(Params.Protections, MessageID(), I2Prop, I2NomProp);
    CheckSettingCurrent(Params.Protections, MessageID(), IUstProp, I2Prop);
    CheckSensitivity(Params.Protections, MessageID(), KchProp, Params.KCh);
}

// ---------------------------------------------------------------------------
// TVxTransformatorDouble0

void TVxTransformatorDouble0::CreateProperties()
{
    TVxSplitElementBase::CreateProperties();
    SNomProp = AddProp<T_kVA_Prop>(QStringLiteral("S ном"));
    U1NomProp = AddProp<T_V_Prop>(QStringLiteral("U ном (ВН)"));
    I1NomProp = AddProp<T_A_Prop>(QStringLiteral("I ном (ВН)"));
    U21NomProp = AddProp<T_V_Prop>(QStringLiteral("U ном (НН1)"));
    I21NomProp = AddProp<T_A_Prop>(QStringLiteral("I ном (НН1)"));
    U22NomProp = AddProp<T_V_Prop>(QStringLiteral("U ном (НН2)"));
    I22NomProp = AddProp<T_A_Prop>(QStringLiteral("I ном (НН2)"));
    PkzProp = AddProp<T_kVt_Prop>(QStringLiteral("P кз"));
    UkzProp = AddProp<T_pers_Prop>(QStringLiteral("Uкз%"));
    UnnProp = AddProp<T_pers_Prop>(QStringLiteral("Uнн%"));
    IUstProp = AddProp<T_A_Prop>(QStringLiteral("I уст"));
    // Results, which nothing writes: the family has no calculation model.
    AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    AddProp<T_V_Prop>(QStringLiteral("U вых (НН1)"), true);
    AddProp<T_V_Prop>(QStringLiteral("U вых (НН2)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I р (ВН)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I р (НН1)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I р (НН2)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (ВН)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (ВН)"), true);
    // For the low-voltage windings the two-phase current comes before the three-phase one, the
    // reverse of the high side's order.
    AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (НН1)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (НН1)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I кз 2ф (НН2)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I кз 3ф (НН2)"), true);
    AddProp<T_A_Prop>(QStringLiteral("I авар"), true);
    AddProp<TPhysProp>(QStringLiteral("K ч"), true);
}

bool TVxTransformatorDouble0::CheckParams(TVirtMashParams& Params)
{
    Params.Errors.Add(QStringLiteral("e00Расчет элемента не поддерживается ") + GetName(), MessageID());
    return true;
}

TPoint TVxTransformatorDouble0::GetLinkPoint(int index)
{
    // The width is taken as 64-bit so that w·67 cannot overflow before the division. Example: w =
    // 300 puts terminal 0 at (150, 0), terminal 1 at (99, h), and every other index at (201, h).
    const int64_t w = GetWidth();
    const int32_t h = GetHeight();
    switch (index) {
    case 0: return {static_cast<int32_t>(w / 2), 0};
    case 1: return {static_cast<int32_t>(w * 33 / 100), h};
    default: return {static_cast<int32_t>(w * 67 / 100), h};
    }
}

} // namespace varnex
