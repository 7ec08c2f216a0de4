#include "scheme/vx_cable.h"

#include "platform/class_cast.h"
#include "scheme/vx_family_checks.h"
#include "scheme/vx_label_text.h"

namespace varnex {

namespace {
// The shortest line (m).
constexpr double MinCableLength = 0.01;
} // namespace

void TVxCable0::CreateProperties()
{
    TVxLineBase::CreateProperties();
    MaterialProp = AddProp<TMaterialProp>(QStringLiteral("Материал"));
    FProp = AddProp<TAreaSectionProp>(QStringLiteral("F"));
    LProp = AddProp<T_mt_Prop>(QStringLiteral("L"));
    NProp = AddProp<TIntProp>(QStringLiteral("N"));
    RoProp = AddProp<T_OmKm_Prop>(QStringLiteral("Ro"));
    XoProp = AddProp<T_OmKm_Prop>(QStringLiteral("Xo"));
    IdProp = AddProp<T_A_Prop>(QStringLiteral("I д"));
    IProp = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
    DUProp = AddProp<T_V_Prop>(QStringLiteral("dU"), true);
    I3Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 3ф"), true);
    I2Prop = AddProp<T_A_Prop>(QStringLiteral("I кз 2ф"), true);
}

void TVxCable0::InitControl()
{
    TVxLineBase::InitControl();
    LProp->SetValue(100);
    NProp->SetValue(1);
}

void TVxCable0::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A value below the least allowed is put right as it comes back: the
    // corrected value is the change the document, the labels and the
    // inspector hear of. One read from a document or a paste stays as it
    // came: the calculation refuses it as an input error of the line.
    if (props->LoadingValue()) {
        TVxLineBase::PropChanged(props, prop);
        return;
    }
    if (prop == NProp && NProp->GetValue() < 1) {
        WithoutOwnUndo(NProp, [this] { NProp->SetValue(1); });
        return;
    }
    if (prop == LProp && LProp->GetValue() < MinCableLength) {
        WithoutOwnUndo(LProp, [this] { LProp->SetValue(MinCableLength); });
        return;
    }
    TVxLineBase::PropChanged(props, prop);
}

void TVxCable0::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxLineBase::PropStored(props, prop, subName, isStored);
    if (prop == NProp && subName.isEmpty())
        isStored = NProp->GetValue() != 1;
    // A length of 0 (one a file gave, refused by the run) is written too: a
    // file without it would give the class's 100 m on the next load.
    if (prop == LProp && subName.isEmpty())
        isStored = true;
}

QString TVxCable0::GetParamsText() const
{
    return QStringLiteral("L=") + LProp->GetDisplayValue() + QStringLiteral("       N=") + NProp->GetDisplayValue() +
           QStringLiteral("       ") + BeginProp->GetDisplayValue() + QStringLiteral("        ") +
           EndProp->GetDisplayValue();
}

QString TVxCable0::GetParamText(int n) const
{
    switch (n) {
    case 0: return LProp->GetDisplayValue();
    case 1: return NProp->GetDisplayValue();
    case 2: return BeginProp->GetDisplayValue();
    case 3: return EndProp->GetDisplayValue();
    default: return {};
    }
}

bool TVxCable0::CheckParams(TVirtMashParams& Params)
{
    if (CheckRequiredProps({NProp, LProp, RoProp, XoProp}, Params.Errors, MessageID()))
        return true;
    // The least length typing leaves holds for a length from a file as well.
    return CheckAtLeast(LProp, MinCableLength, Params.Errors, MessageID(),
        QStringLiteral("e00Не верно указана длина L="), QStringLiteral(" м"));
}

bool TVxCable0::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes)
{
    CalcNodes.fill({});
    CalcBranchRef = {};
    std::array<TVirtNode*, 2> ends{};
    TFlexControl* linked[2] = {LinkAProp->LinkedControl(), LinkBProp->LinkedControl()};
    bool connected = linked[0] || linked[1];
    // Each linked end must be an element; it gives the node of its terminal
    // under the line's end point.
    for (int end = 0; end < 2 && connected; ++end) {
        if (!linked[end])
            continue;
        auto* element = ClassCast<TVxElementBase>(linked[end]);
        if (!element) {
            connected = false;
            break;
        }
        const TPoint p = EndPoint(end);
        ends[static_cast<size_t>(end)] = element->TerminalNode(element->GetTerminalAt(p.X, p.Y));
    }
    if (connected && !ends[0] && !ends[1])
        connected = false;
    // Both ends on one node: the line joins nothing (a branch from a node to
    // itself would stand for a shunt to ground).
    if (connected && ends[0] == ends[1])
        connected = false;
    if (!connected)
        return false;
    for (size_t end = 0; end < ends.size(); ++end) {
        if (!ends[end])
            ends[end] = Nodes.Add(NewVirtNode(this, nullptr));
        CalcNodes[end] = Nodes.RefOf(ends[end]);
    }
    TVirtBranch* branch = Branches.Add(NewVirtBranch(this, ends[0], ends[1]));
    branch->Flags |= bfCable | bfPassThrough;
    const double n = NProp->GetValue();
    double r = RoProp->ToSI() * LProp->GetValue() / n;
    if (!(r > 0))
        r = 1e-6;
    branch->Z = CMake(r, XoProp->ToSI() * LProp->GetValue() / n);
    CalcBranchRef = Branches.RefOf(branch);
    return true;
}

void TVxCable0::WriteResults()
{
    TVirtBranch* branch = CalcBranch();
    if (!branch)
        return;
    const int32_t n = NProp->GetValue();
    IProp->SetValue(CAbs(branch->I) / (n > 0 ? n : 1));
    DUProp->SetValue(CAbs(branch->DU));
    I3Prop->SetValue(branch->IKZ3);
    I2Prop->SetValue(branch->IKZ2);
}

void TVxCable0::CheckResults(TVirtMashParams& Params)
{
    CheckRatedCurrent(
        Params.Protections, MessageID(), IProp, IdProp, QStringLiteral("w00Расчетный ток больше допустимого "));
}

void TVxCable::CreateDefaultLabel()
{
    TVxCable0::CreateDefaultLabel();
    CreateLabelText(this, LProp, 10000, nullptr, true, false, false, true, 1, 1000);
}

} // namespace varnex
