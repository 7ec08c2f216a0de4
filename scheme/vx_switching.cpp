/*
 * Covers the switching elements: the commutator, the invertor and the transformer with a switch.
 * Each keeps a two-item Состояние property. InitControl sets its default to index 1, and
 * PropStored writes it to the document only at index 0. BuildCircuit hands the element's
 * switched-on state to a builder of its base, so the state reaches the model. WriteResults reads
 * branch 0 and nodes 0 and 1 back, and CheckResults compares the currents with the settings and
 * the ratings.
 */
#include "scheme/vx_switching.h"

#include "scheme/vx_family_checks.h"

namespace varnex {

namespace {

// "Состояние" goes into the document only while it holds "Отключено".
void StateStored(TStateCommutatorProp* state, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // Only the whole state property is affected (an empty subName); every other property keeps the
    // base's decision.
    if (prop == state && subName.isEmpty())
        isStored = state->EnumIndex() == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TVxCommutator0

void TVxCommutator0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    UNomProp = AddProp<T_V_Prop>(QStringLiteral("U ном"));
    INomProp = AddProp<T_A_Prop>(QStringLiteral("I ном"));
    IUstProp = AddProp<T_A_Prop>(QStringLiteral("I уст"));
    StateProp = AddProp<TStateCommutatorProp>(QStringLiteral("Состояние"));
    IPredProp = AddProp<T_A_Prop>(QStringLiteral("I пред"));
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    UOutProp = AddProp<T_V_Prop>(QStringLiteral("U вых"), true);
    IProp = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
    I3Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф"), true);
    I2Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф"), true);
    IZoneProp = AddProp<T_A_Prop>(QStringLiteral("I авар"), true);
    KchProp = AddProp<TPhysProp>(QStringLiteral("K ч"), true);
}

void TVxCommutator0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 0x10001;
    // Index 1 is the default, and StateStored leaves it out of the document.
    StateProp->InitEnumIndex(1);
}

QString TVxCommutator0::GetParamsText() const
{
    return StateProp->GetDisplayValue() + QStringLiteral("    ") + INomProp->GetDisplayValue() + QStringLiteral("/") +
           IUstProp->GetDisplayValue();
}

QString TVxCommutator0::GetParamText(int n) const
{
    switch (n) {
    case 0: return StateProp->GetDisplayValue();
    case 1: return INomProp->GetDisplayValue();
    case 2: return IUstProp->GetDisplayValue();
    default: return {};
    }
}

bool TVxCommutator0::CheckParams(TVirtMashParams& Params)
{
    // Only U ном is required, so I ном and I уст may stay empty.
    return CheckRequiredProps({UNomProp}, Params.Errors, MessageID());
}

void TVxCommutator0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    // The nominal voltage and the switched-on state go to the base's shared builder.
    BuildSwitchedCircuit(Branches, Nodes, UNomProp->ToSI(), GetSwitchedOn());
}

void TVxCommutator0::WriteResults()
{
    if (TVirtBranch* branch = CalcBranch(0))
        IProp->SetValue(CAbs(branch->I));
    // The zone's fault current and the sensitivity factor are derived against I уст.
    WriteZoneResults(IZoneProp, KchProp, IUstProp);
    WriteNodeResults(0, UInProp);
    WriteNodeResults(1, UOutProp, I3Prop, I2Prop);
}

void TVxCommutator0::CheckResults(TVirtMashParams& Params)
{
    // The sensitivity is checked against the scheme-wide limit in Params.KCh, then the setting
    // against the working current, then the working current against I ном.
    CheckSensitivity(Params.Protections, MessageID(), KchProp, Params.KCh);
    CheckSettingCurrent(Params.Protections, MessageID(), IUstProp, IProp);
    CheckRatedCurrent(Params.Protections, MessageID(), IProp, INomProp);
}

void TVxCommutator0::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // The base decides first, and StateStored then overrides the decision for the state alone.
    TVxElementBase::PropStored(props, prop, subName, isStored);
    StateStored(StateProp, prop, subName, isStored);
}

// ---------------------------------------------------------------------------
// TVxInvertor0

void TVxInvertor0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    PNomProp = AddProp<T_kVt_Prop>(QStringLiteral("P ном"));
    UNomProp = AddProp<T_V_Prop>(QStringLiteral("U ном"));
    INomProp = AddProp<T_A_Prop>(QStringLiteral("I ном"));
    StateProp = AddProp<TStateCommutatorProp>(QStringLiteral("Состояние"));
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    UOutProp = AddProp<T_V_Prop>(QStringLiteral("U вых"), true);
    IProp = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
}

void TVxInvertor0::InitControl()
{
    TVxElementBase::InitControl();
    StateProp->InitEnumIndex(1);
}

QString TVxInvertor0::GetParamsText() const
{
    return StateProp->GetDisplayValue() + QStringLiteral("    ") + PNomProp->GetDisplayValue() +
           QStringLiteral("    ") + INomProp->GetDisplayValue();
}

QString TVxInvertor0::GetParamText(int n) const
{
    switch (n) {
    case 0: return StateProp->GetDisplayValue();
    case 1: return PNomProp->GetDisplayValue();
    case 2: return INomProp->GetDisplayValue();
    default: return {};
    }
}

bool TVxInvertor0::CheckParams(TVirtMashParams& Params)
{
    return CheckRequiredProps({UNomProp}, Params.Errors, MessageID());
}

void TVxInvertor0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    BuildSwitchedCircuit(Branches, Nodes, UNomProp->ToSI(), GetSwitchedOn());
}

void TVxInvertor0::WriteResults()
{
    if (TVirtBranch* branch = CalcBranch(0))
        IProp->SetValue(CAbs(branch->I));
    // The invertor writes voltages only, with no fault currents and no zone results.
    WriteNodeResults(0, UInProp);
    WriteNodeResults(1, UOutProp);
}

void TVxInvertor0::CheckResults(TVirtMashParams& Params)
{
    CheckRatedCurrent(Params.Protections, MessageID(), IProp, INomProp);
}

void TVxInvertor0::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxElementBase::PropStored(props, prop, subName, isStored);
    StateStored(StateProp, prop, subName, isStored);
}

// ---------------------------------------------------------------------------
// TVxTransCom0

void TVxTransCom0::CreateProperties()
{
    // The transformer's properties come first, and the switch adds its state and I пред after
    // them.
    TVxTransformator0::CreateProperties();
    StateProp = AddProp<TStateCommutatorProp>(QStringLiteral("Состояние"));
    IPredProp = AddProp<T_A_Prop>(QStringLiteral("I пред"));
}

void TVxTransCom0::InitControl()
{
    TVxTransformator0::InitControl();
    // The transformer's initial state is kept, and then the ports and the default state are set.
    Ports = 0x10001;
    StateProp->InitEnumIndex(1);
}

QString TVxTransCom0::GetParamsText() const
{
    // The rating shown is the transformer's I2Nom beside I уст.
    return StateProp->GetDisplayValue() + QStringLiteral("    ") + I2NomProp->GetDisplayValue() + QStringLiteral("/") +
           IUstProp->GetDisplayValue();
}

QString TVxTransCom0::GetParamText(int n) const
{
    switch (n) {
    case 0: return StateProp->GetDisplayValue();
    case 1: return I2NomProp->GetDisplayValue();
    case 2: return IUstProp->GetDisplayValue();
    default: return {};
    }
}

void TVxTransCom0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode*)
{
    // The transformer builder takes the switch state as its last argument.
    BuildTransformer(Branches, Nodes, GetSwitchedOn());
}

void TVxTransCom0::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // The transformer's storage rules apply first, and then the state rule.
    TVxTransformator0::PropStored(props, prop, subName, isStored);
    StateStored(StateProp, prop, subName, isStored);
}

} // namespace varnex
