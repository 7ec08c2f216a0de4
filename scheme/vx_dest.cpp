/*
 * Models consumer feeds for the network calculation. The free functions give a rating's calculated
 * current, the relative deviation between two currents and a feed's constant impedance, and
 * TVxDestInput groups the properties of one feed. TVxDest0 has one feed and TVxDestTwo0 has two;
 * each creates its feed properties, validates them in CheckParams, adds a load node and a branch
 * to ground per feed in BuildCircuit, copies branch current and node voltage into result
 * properties in WriteResults, and compares them with the rating in CheckResults. TVxDestTwo0
 * decides in CheckParams whether feed 2 takes part, and the later steps read that decision.
 * PropChanged clamps a power factor typed outside -1..1 before the base class hears of it.
 */
#include "scheme/vx_dest.h"

#include "platform/format_float.h"
#include "scheme/vx_family_checks.h"

#include <cmath>

namespace varnex {

double DestCalculatedCurrent(double pW, double uV, double cosf, double etaPercent)
{
    // Worked example: P = 10000 W, U = 380 V, cos 0.8, efficiency 90 gives 10000 / 380 / 0.8 / 90
    // / 1.732 x 100, which is about 21.1 A.
    return pW / uV / cosf / etaPercent / std::sqrt(3.0) * 100;
}

double RelativeDeviation(double calculated, double rated)
{
    // A zero calculated current would divide by zero; returning 0 means no deviation and so no
    // complaint. For example, calculated 20 and rated 30 give |-10 / 20| = 0.5.
    if (calculated == 0)
        return 0;
    return std::fabs((calculated - rated) / calculated);
}

TComplex DestImpedance(double pW, double u, double cosf, double etaPercent, double kspr)
{
    // Example: P = 10000 W, demand factor 0.8 and efficiency 90 give p of about 8889 W. With u =
    // 380 V and cos 0.8, z = 144400 x 0.8 / 8889, about 13.0 ohm, which gives R of about 10.4 and
    // X of about 7.8.
    const double p = pW * kspr / etaPercent * 100;
    const double z = u * u * cosf / p;
    return CMake(z * cosf, z * std::sqrt(1 - cosf * cosf));
}

// The rated and starting currents are not part of this list; CheckCurrents judges them instead.
std::vector<TCustomProp*> TVxDestInput::Required() const { return {PNom, UNom, Cos, Kpd, Kspr}; }

bool TVxDestInput::AnyGiven() const
{
    // The braced list needs one element type, so each derived property is cast to TPhysProp*. Only
    // the inputs are looked at, never the results.
    for (TPhysProp* p : {static_cast<TPhysProp*>(PNom), static_cast<TPhysProp*>(UNom), static_cast<TPhysProp*>(Cos),
             static_cast<TPhysProp*>(Kpd), Kspr})
        if (p->GetValue() != 0)
            return true;
    return false;
}

double TVxDestInput::CalculatedCurrent() const
{
    // Power and voltage go through ToSI, while the power factor and the efficiency in per cent are
    // used as stored.
    return DestCalculatedCurrent(PNom->ToSI(), UNom->ToSI(), Cos->GetValue(), Kpd->GetValue());
}

namespace {

// The rated and starting currents against the rating's calculated current:
// true (and one error) when either is wrong. The starting current is checked
// only when the rated one is right.
bool CheckCurrents(
    const TVxDestInput& in, TVirtMessageList& errors, int32_t id, const QString& ratedText, const QString& startText)
{
    const double calculated = in.CalculatedCurrent();
    // A rated current more than 70% away from the calculated one is refused. For example,
    // calculated 21.1 A and rated 40 A give about 0.9, so the message also shows the calculated
    // value.
    if (RelativeDeviation(calculated, in.INom->GetValue()) > 0.7) {
        errors.Add(ratedText + in.INom->GetDisplayValue() + QStringLiteral("     I==") +
                       FormatFloat(QStringLiteral("0.## A"), calculated),
            id);
        return true;
    }
    const double start = in.IPusk->GetValue();
    // A starting current of 0 counts as not given. Only a positive one below the rated current is
    // an error.
    if (start > 0 && start < in.INom->GetValue()) {
        errors.Add(startText + in.IPusk->GetDisplayValue() + QStringLiteral(" <  ") + in.INom->GetDisplayValue(), id);
        return true;
    }
    return false;
}

// The node of a feed at its standard level, with the starting current when it
// is above the rated one.
void SetUpFeedNode(const TVxDestInput& in, TVirtNode* node)
{
    // The node's level is the standard voltage nearest the rated one, and the impedance is later
    // sized at this level.
    node->UNom = NearestStdVoltage(in.UNom->ToSI());
    // When the starting current is equal to or below the rated one (a 0 included), the node keeps
    // its flags and J.
    if (in.INom->ToSI() < in.IPusk->ToSI()) {
        node->Flags |= nfMotorStart;
        node->J = CFromReal(in.IPusk->ToSI());
    }
}

TComplex FeedImpedance(const TVxDestInput& in, double u)
{
    return DestImpedance(in.PNom->ToSI(), u, in.Cos->GetValue(), in.Kpd->GetValue(), in.Kspr->GetValue());
}

void WriteFeed(const TVxDestInput& in, TVirtNode* node, TVirtBranch* branch)
{
    // The results are magnitudes: the branch current and the node's line voltage.
    in.I->SetValue(CAbs(branch->I));
    in.UIn->SetValue(CAbs(node->ULine));
}

void CheckFeed(const TVxDestInput& in, TVirtMashParams& params, int32_t id, const QString& ratedText)
{
    // The calculated current goes to the protection messages and the input voltage to the loss
    // messages, against the feed's rating and the run's up and down voltage factors.
    CheckRatedCurrent(params.Protections, id, in.I, in.INom, ratedText);
    CheckSupplyVoltage(params.Losses, id, in.UIn, in.UNom, params.UUpFactor, params.UDownFactor);
}

// A power factor outside -1..1 is put right as it comes back (the corrected
// value is the change the document and the inspector hear of): true when it was.
// A value read from a document or a paste stays as it came: the calculation
// refuses it as an input error of the consumer.
template <class F>
bool ClampCos(TCustomProp* prop, T_Trigonom_Prop* cos, F&& withoutOwnUndo)
{
    // Only a change of this very power factor is clamped, and not while its owner is loading a
    // value. An ownerless property is clamped as well.
    if (prop != cos || (cos->Owner() && cos->Owner()->LoadingValue()))
        return false;
    const double v = cos->GetValue();
    if (v >= -1 && v <= 1)
        return false;
    // Example: 1.2 becomes 1 and -3 becomes -1. The setter runs inside the caller's withoutOwnUndo
    // wrapper.
    withoutOwnUndo(cos, [cos, v] { cos->SetValue(v < -1 ? -1.0 : 1.0); });
    return true;
}

// A power factor above 1 (one read from a file: typing puts it right).
const QString CosError = QStringLiteral("e00Не верно указан коэффициент мощности cos ф=");

} // namespace

// ---------------------------------------------------------------------------
// TVxDest0

void TVxDest0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    Input.PNom = AddProp<T_kVt_Prop>(QStringLiteral("P ном"));
    Input.UNom = AddProp<T_V_Prop>(QStringLiteral("U ном"));
    Input.INom = AddProp<T_A_Prop>(QStringLiteral("I ном"));
    Input.IPusk = AddProp<T_A_Prop>(QStringLiteral("I пуск"));
    Input.Cos = AddProp<T_Trigonom_Prop>(QStringLiteral("cos ф"));
    Input.Kpd = AddProp<T_pers_Prop>(QStringLiteral("кпд"));
    Input.Kspr = AddProp<TPhysProp>(QStringLiteral("K спр"));
    Input.UIn = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
    // The last two properties are the feed's results, created with the extra true argument.
    Input.I = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
}

void TVxDest0::InitControl()
{
    TVxElementBase::InitControl();
    // One feed means one port, set after the base InitControl has reset Ports to 0.
    Ports = 1;
}

void TVxDest0::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A clamped change returns here, so the base PropChanged does not see this call.
    if (ClampCos(prop, Input.Cos, [this](TCustomProp* p, auto&& set) { WithoutOwnUndo(p, set); }))
        return;
    TVxElementBase::PropChanged(props, prop);
}

QString TVxDest0::GetParamsText() const
{
    return QStringLiteral("P=") + Input.PNom->GetDisplayValue() + QStringLiteral("   Iном=") +
           Input.INom->GetDisplayValue();
}

QString TVxDest0::GetParamText(int n) const
{
    // The indices follow GetParamCount (2): 0 is the power and 1 the rated current.
    if (n == 0)
        return Input.PNom->GetDisplayValue();
    if (n == 1)
        return Input.INom->GetDisplayValue();
    return {};
}

bool TVxDest0::CheckParams(TVirtMashParams& Params)
{
    // The checks run in order (required inputs, power factor at most 1, then currents), and the
    // first failing one ends the check; true means refused.
    if (CheckRequiredProps(Input.Required(), Params.Errors, MessageID()))
        return true;
    if (CheckAtMost(Input.Cos, 1, Params.Errors, MessageID(), CosError))
        return true;
    return CheckCurrents(Input, Params.Errors, MessageID(), QStringLiteral("e00Не верно указан номинальный ток Iном="),
        QStringLiteral("e00Не верно указан пусковой ток Iпуск < Iном   "));
}

void TVxDest0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef)
{
    TVirtNode* node = AddNode(Nodes, 0, nfLoad | nfInput);
    // A short-circuit point at place 1 goes to the feed's node; points at other places are left
    // unattached.
    AttachPointsKZ([node](int32_t place) { return place == 1 ? node : nullptr; });
    SetUpFeedNode(Input, node);
    // FeedImpedance reads node->UNom, so SetUpFeedNode must have set the standard level first.
    AddBranch(Branches, 0, node, GroundRef, bfLoad | bfMotor | bfNoFault, FeedImpedance(Input, node->UNom));
}

void TVxDest0::WriteResults()
{
    // Either reference may be missing, for example when no circuit was built; then nothing is
    // written.
    if (CalcNode(0) && CalcBranch(0))
        WriteFeed(Input, CalcNode(0), CalcBranch(0));
}

void TVxDest0::CheckResults(TVirtMashParams& Params)
{
    CheckFeed(Input, Params, MessageID(), QStringLiteral("w00Расчетный ток больше номинального "));
}

// ---------------------------------------------------------------------------
// TVxDestTwo0

void TVxDestTwo0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    for (int k = 0; k < 2; ++k) {
        const QString s = k == 0 ? QStringLiteral(" (1)") : QStringLiteral(" (2)");
        TVxDestInput& in = Inputs[static_cast<size_t>(k)];
        in.PNom = AddProp<T_kVt_Prop>(QStringLiteral("P ном") + s);
        in.UNom = AddProp<T_V_Prop>(QStringLiteral("U ном") + s);
        in.INom = AddProp<T_A_Prop>(QStringLiteral("I ном") + s);
        in.IPusk = AddProp<T_A_Prop>(QStringLiteral("I пуск") + s);
        in.Cos = AddProp<T_Trigonom_Prop>(QStringLiteral("cos ф") + s);
        in.Kpd = AddProp<T_pers_Prop>(QStringLiteral("кпд") + s);
        in.Kspr = AddProp<TPhysProp>(QStringLiteral("K спр") + s);
    }
    // The results after all the inputs: feed 1's, then feed 2's.
    for (int k = 0; k < 2; ++k) {
        const QString s = k == 0 ? QStringLiteral(" (1)") : QStringLiteral(" (2)");
        TVxDestInput& in = Inputs[static_cast<size_t>(k)];
        in.UIn = AddProp<T_V_Prop>(QStringLiteral("U вх") + s, true);
        in.I = AddProp<T_A_Prop>(QStringLiteral("I р") + s, true);
    }
}

void TVxDestTwo0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 2;
}

void TVxDestTwo0::PropChanged(TPropList* props, TCustomProp* prop)
{
    // Either feed's power factor may be the changed property; the first clamp ends the call.
    for (const TVxDestInput& in : Inputs)
        if (ClampCos(prop, in.Cos, [this](TCustomProp* p, auto&& set) { WithoutOwnUndo(p, set); }))
            return;
    TVxElementBase::PropChanged(props, prop);
}

QString TVxDestTwo0::GetParamsText() const
{
    return QStringLiteral("P=") + Inputs[0].PNom->GetDisplayValue() + u'/' + Inputs[1].PNom->GetDisplayValue() +
           QStringLiteral("    Iном=") + Inputs[0].INom->GetDisplayValue() + u'/' + Inputs[1].INom->GetDisplayValue();
}

QString TVxDestTwo0::GetParamText(int n) const
{
    // Powers come first and rated currents after, matching GetParamCount (4).
    switch (n) {
    case 0: return Inputs[0].PNom->GetDisplayValue();
    case 1: return Inputs[1].PNom->GetDisplayValue();
    case 2: return Inputs[0].INom->GetDisplayValue();
    case 3: return Inputs[1].INom->GetDisplayValue();
    default: return {};
    }
}

bool TVxDestTwo0::CheckParams(TVirtMashParams& Params)
{
    const int32_t id = MessageID();
    // Feed 1 is always required; feed 2 only when any of its inputs is not 0.
    bool failed = CheckRequiredProps(Inputs[0].Required(), Params.Errors, id);
    SecondInputUsed = Inputs[1].AnyGiven();
    if (SecondInputUsed)
        failed = CheckRequiredProps(Inputs[1].Required(), Params.Errors, id) || failed;
    if (failed)
        return true;
    // Same pattern: both power factors are reported before the check gives up.
    failed = CheckAtMost(Inputs[0].Cos, 1, Params.Errors, id, CosError);
    if (SecondInputUsed)
        failed = CheckAtMost(Inputs[1].Cos, 1, Params.Errors, id, CosError) || failed;
    if (failed)
        return true;
    // Feed 1's currents are judged first. While they are wrong, feed 2's currents are not looked
    // at.
    if (CheckCurrents(Inputs[0], Params.Errors, id,
            QStringLiteral("e00Не верно указан номинальный ток первого ввода Iном="),
            QStringLiteral("e00Не верно указан пусковой ток превого ввода Iпуск < Iном   ")))
        return true;
    return SecondInputUsed && CheckCurrents(Inputs[1], Params.Errors, id,
                                  QStringLiteral("e00Не верно указан номинальный ток второго ввода Iном="),
                                  QStringLiteral("e00Не верно указан пусковой ток второго ввода Iпуск < Iном   "));
}

void TVxDestTwo0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef)
{
    TVirtNode* node1 = AddNode(Nodes, 0, nfLoad | nfInput);
    SetUpFeedNode(Inputs[0], node1);
    // Feed 1 always gets node 0 and branch 0.
    AddBranch(Branches, 0, node1, GroundRef, bfLoad | bfMotor | bfNoFault, FeedImpedance(Inputs[0], node1->UNom));
    // The second feed only while its inputs are given (a feed emptied since
    // the last check would be a branch of no power).
    const bool second = SecondInputUsed && Inputs[1].AnyGiven();
    TVirtNode* node2 = nullptr;
    if (second) {
        // Feed 2 uses index 1 for both its node and its branch, which is where WriteResults and
        // UpdateBranchText look for it.
        node2 = AddNode(Nodes, 1, nfLoad | nfInput | nfMotorStart);
        SetUpFeedNode(Inputs[1], node2);
        AddBranch(Branches, 1, node2, GroundRef, bfLoad | bfMotor | bfNoFault, FeedImpedance(Inputs[1], node2->UNom));
    }
    // Place 1 is feed 1's node and place 2 feed 2's. When feed 2 is not built, node2 is null and
    // its point attaches to nothing.
    AttachPointsKZ([node1, node2](int32_t place) { return place == 1 ? node1 : place == 2 ? node2 : nullptr; });
}

void TVxDestTwo0::WriteResults()
{
    // Feed 2 is written only when the last check used it; the null checks cover a feed that was
    // not built.
    for (int i = 0; i < (SecondInputUsed ? 2 : 1); ++i)
        if (CalcNode(i) && CalcBranch(i))
            WriteFeed(Inputs[static_cast<size_t>(i)], CalcNode(i), CalcBranch(i));
}

void TVxDestTwo0::CheckResults(TVirtMashParams& Params)
{
    CheckFeed(Inputs[0], Params, MessageID(), QStringLiteral("w00Расчетный ток первого ввода больше номинального "));
    if (SecondInputUsed)
        CheckFeed(
            Inputs[1], Params, MessageID(), QStringLiteral("w00Расчетный ток второго ввода больше номинального "));
}

int TVxDestTwo0::GetTerminalAt(int32_t X, int32_t)
{
    const TRect doc = GetDocRect();
    // The sum is taken in 64 bits so large coordinates cannot overflow. For example, Left 1000 and
    // width 20000 put the boundary at 11000, and X = 11000 already counts as feed 2.
    return X >= int64_t(doc.Left) + int64_t(GetWidth()) * 4 / 8 ? 1 : 0;
}

QString TVxDestTwo0::GetTerminalName(int Index)
{
    if (Index == 0)
        return QStringLiteral("Ввод 1");
    if (Index == 1)
        return QStringLiteral("Ввод 2");
    return {};
}

TPoint TVxDestTwo0::GetPointKZPos(int32_t Code)
{
    // Feed 1's point sits above and to the left of the element, feed 2's above and to the right;
    // other codes use the base placement.
    if (Code == 1)
        return {-40000, -40000};
    if (Code == 2)
        return {GetWidth() + 8000, -40000};
    return TVxElementBase::GetPointKZPos(Code);
}

} // namespace varnex
