/*
 * Holds the machinery shared by scheme elements and lines: their descriptive properties, which
 * properties are saved or recorded in undo, link and terminal geometry, short-circuit point
 * creation, assembling a row of copies joined by lines, and calculation bookkeeping. During a run,
 * a derived BuildCircuit calls AddNode and AddBranch. These add to the stores and keep references
 * at fixed indices in CalcNodes and CalcBranches, which CalcNode, CalcBranch, WriteNodeResults,
 * UpdateBranchText and TerminalNode read afterwards. AttachPointsKZ binds linked short-circuit
 * points to nodes through their place code. Result properties are zeroed by ClearResults and are
 * never recorded in history.
 */
#include "scheme/vx_element_base.h"

#include "scheme/vx_catalogue.h"
#include "scheme/vx_family_checks.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_scheme_owner.h"
#include "platform/class_cast.h"
#include "platform/scope_guard.h"
#include "vector/flex_history.h"

#include <algorithm>

namespace varnex {

// ---------------------------------------------------------------------------
// Shared by elements and lines

void ClearResultProps(TPropList& props)
{
    // Every element, every run: the class test is the cheap walk up the class
    // chain, not a dynamic_cast through the whole hierarchy.
    const TClass physClass = TPhysProp::StaticClass();
    for (int i = 0; i < props.Count(); ++i) {
        TCustomProp* prop = props.GetProp(i);
        if (!prop->InheritsFrom(physClass))
            continue;
        auto* phys = static_cast<TPhysProp*>(prop);
        // Only result properties are zeroed; inputs keep their values.
        if (phys->IsResult())
            phys->SetValue(0);
    }
}

bool ElementPropStored(TCustomProp* prop, bool isStored)
{
    // Storage is decided by value. A type is saved only when not empty, a physical value only when
    // not 0, and a string only when not blank after trimming; any other property keeps the
    // decision it came with. A zero input is therefore left out of the saved document.
    if (auto* type = ClassCast<TTypeProp>(prop))
        return !type->GetValue().isEmpty();
    if (auto* phys = ClassCast<TPhysProp>(prop))
        return phys->GetValue() != 0;
    if (auto* text = ClassCast<TStrProp>(prop))
        return !text->GetValue().trimmed().isEmpty();
    return isStored;
}

namespace {

// The descriptive properties both bases add after the inherited ones, which
// are hidden apart from "Name" and "ID".
template <class T>
void HideInherited(T* control)
{
    // Only the properties that exist when this runs are touched, so properties added afterwards
    // keep their own style.
    TPropList& props = control->Props();
    for (int i = 0; i < props.Count(); ++i) {
        TCustomProp* prop = props.GetProp(i);
        // Name and ID get the visible bit; every other inherited property has it cleared.
        if (prop == control->NameProp || prop == control->IDProp)
            prop->SetStyle(static_cast<uint8_t>(prop->Style() | psVisible));
        else
            prop->SetStyle(static_cast<uint8_t>(prop->Style() & ~psVisible));
    }
}

QString IndexText(int32_t index) { return QString::number(index); }

} // namespace

// ---------------------------------------------------------------------------
// TVxElementBase

void TVxElementBase::CreateProperties()
{
    TVxControlBase::CreateProperties();
    // Hiding must come before the descriptive properties are added, or they would be hidden too.
    HideInherited(this);
    GroupProp = AddProp<TGroupProp>(QStringLiteral("Группа"));
    ClassProp = AddProp<TClassProp>(QStringLiteral("Элемент"));
    // Both palette captions share one callback: index 0 is the group caption, and any other index
    // the class caption.
    for (TPaletteCaptionProp* caption :
        {static_cast<TPaletteCaptionProp*>(GroupProp), static_cast<TPaletteCaptionProp*>(ClassProp)})
        caption->OnGetPaletteCaption = [this](int32_t index, QString& text) {
            text = index == 0 ? GetGroupCaption() : GetCaption();
            return true;
        };
    TypeProp = AddProp<TTypeProp>(QStringLiteral("Тип"));
    DesignationProp = AddProp<TStrProp>(QStringLiteral("Обозначение"));
    LabelsProp = AddProp<TListLabelsProp>(QStringLiteral("Метки"));
    BranchTextProp = AddProp<TStrProp>(QStringLiteral("Ветвь"));
    // The branch text is not saved because UpdateBranchText recomputes it after each run.
    BranchTextProp->SetStyle(psDontStore);
}

void TVxElementBase::InitControl()
{
    // Width and height become read-only, unsaved and hidden in the inspector.
    for (TCustomProp* size : {static_cast<TCustomProp*>(WidthProp), static_cast<TCustomProp*>(HeightProp)})
        size->SetStyle(static_cast<uint8_t>((size->Style() | psReadOnly | psDontStore) & ~psVisible));
    // Ports is reset before the base InitControl; derived classes set their own count after
    // calling this (a consumer sets 1).
    Ports = 0;
    TVxControlBase::InitControl();
}

TPoint TVxElementBase::GetLinkPoint(int index)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Indices 0..2 lie on the top edge at quarters of the width, and 3..5 at the same quarters on
    // the bottom edge. For example, with w 400 and h 200, index 1 is (200, 0) and index 4 is (200,
    // 200); 64-bit products avoid overflow.
    const int m = index < 3 ? index + 1 : index - 2;
    return {static_cast<int32_t>(int64_t(w) * m / 4), static_cast<int32_t>(int64_t(h) * (index / 3))};
}

void TVxElementBase::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxControlBase::PropStored(props, prop, subName, isStored);
    // Only whole properties (empty subName) are judged by value, and Name always keeps the
    // inherited decision.
    if (subName.isEmpty() && prop != NameProp)
        isStored = ElementPropStored(prop, isStored);
}

void TVxElementBase::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    TVxControlBase::PropHistoryAction(props, prop, actionClass);
    // Results are not part of the document: writing them records nothing.
    if (auto* phys = ClassCast<TPhysProp>(prop); phys && phys->IsResult())
        actionClass = nullptr;
    // The branch text is derived from the last run, so its changes record nothing either.
    if (prop == BranchTextProp)
        actionClass = nullptr;
}

TPoint TVxElementBase::GetPointKZPos(int32_t Code)
{
    // The point sits 1000 units right of the element's width; codes at or above TerminalOutputStep
    // are outputs.
    const int32_t x = GetWidth() + 1000;
    // Inputs above the element, outputs below it.
    if (Code >= TerminalOutputStep)
        return {x, GetHeight() + 5000};
    return {x, -40000};
}

// Both assembly points are the top corners in the parent's space; MakeSborka converts them with
// ParentToDoc.
TPoint TVxElementBase::GetSborkaInPoint() { return {GetLeft(), GetTop()}; }

TPoint TVxElementBase::GetSborkaOutPoint() { return {GetLeft() + GetWidth(), GetTop()}; }

TVxPointKZ* TVxElementBase::AddPointKZ()
{
    // An element without ports gets no point.
    if (Ports == 0)
        return nullptr;
    std::vector<TFlexControl*> points;
    GetLinkedPointsKZ(this, points);
    // A code is in use when a point already linked to this element has that place.
    auto used = [&](int32_t code) {
        for (TFlexControl* p : points)
            if (auto* point = ClassCast<TVxPointKZ>(p); point && point->PlaceProp->GetValue() == code)
                return true;
        return false;
    };
    // The first free input code 1..InputCount is taken; failing that, the first free output code k
    // x TerminalOutputStep; 0 means every terminal already has a point.
    int32_t code = 0;
    for (int32_t k = 1; k <= InputCount(Ports) && code == 0; ++k)
        if (!used(k))
            code = k;
    for (int32_t k = 1; k <= OutputCount(Ports) && code == 0; ++k)
        if (!used(k * TerminalOutputStep))
            code = k * TerminalOutputStep;
    if (code == 0)
        return nullptr;
    // The point is made, placed and tied to its terminal in one undo step.
    TFlexPanelHistory* history = Owner() ? Owner()->History() : nullptr;
    const THistoryActionClass group = ActionClassOf<TPanelCreateControlsHistoryGroup>();
    // The group is closed only if it was opened; the guard closes it on every return, including a
    // failed creation.
    const bool grouped = history && history->BeginPanelGroup(group) != nullptr;
    TScopeGuard end([&] {
        if (grouped)
            history->EndPanelGroup(group);
    });
    TVxPointKZ* point = TVxPointKZ::Create(Owner(), Parent(), Layer());
    if (!point)
        return nullptr;
    // Each setter may run handlers that destroy the point, so every step checks it still lives,
    // and null is returned if it was destroyed.
    TLiveGuard alive(point->LiveTracker());
    point->SetName(AutoDesignationIn(Owner(), point));
    const TPoint offset = GetPointKZPos(code);
    if (alive)
        point->SetLeft(GetLeft() + offset.X);
    if (alive)
        point->SetTop(GetTop() + offset.Y);
    if (alive)
        point->OwnerProp->SetOwnerControl(this);
    if (alive)
        point->PlaceProp->SetPlace(code);
    return alive ? point : nullptr;
}

void TVxElementBase::CreateDefaultLabel()
{
    CreateLabelText(this, NameProp, -11000, nullptr, false, false, false, true, -1, -16000);
}

void TVxLineBase::CreateDefaultLabel()
{
    CreateLabelText(this, TypeProp, 10000, nullptr, false, false, false, true, 1, -15000);
}

namespace {

// A point of the parent's space in document units.
TPoint ParentToDoc(TFlexControl* control, TPoint p)
{
    // A parent's document origin is added; a point of a control without a parent is already in
    // document units.
    if (TFlexControl* parent = control->Parent()) {
        const TRect doc = parent->GetDocRect();
        return {p.X + doc.Left, p.Y + doc.Top};
    }
    return p;
}

} // namespace

bool TVxElementBase::MakeSborka(int Count, int32_t Spacing, bool Right)
{
    TFlexControlOwner* owner = Owner();
    // The copies are made as the editor makes them: an owner that cannot
    // make them assembles nothing.
    IVxSchemeOwner* scheme = SchemeOwnerOf(this);
    const TFlexControlClass lineClass = GetSborkaLineClass();
    // A Count below 2 asks for no copies, so nothing is done.
    if (!CanSborka() || Count < 2 || !owner || !scheme || !lineClass)
        return false;
    // The owner's listeners do not hear of each selection and change on the way.
    TVxBatchEdit batch(*scheme);
    TFlexPanelHistory* history = owner->History();
    const THistoryActionClass group = ActionClassOf<TPanelDuplicateHistoryGroup>();
    const bool opened = history && history->BeginPanelGroup(group) != nullptr;
    TScopeGuard end([&] {
        if (opened)
            history->EndPanelGroup(group);
    });
    // Each copy is made from the previous one and shifted by that one's width plus Spacing. For
    // example, width 20000, Spacing 5000 and Count 3 put two copies 25000 and 50000 to the right,
    // or to the left when Right is false.
    TVxElementBase* previous = this;
    for (int i = 1; i < Count && previous; ++i) {
        // The element with its labels and short-circuit points.
        std::vector<TFlexControl*> originals{previous};
        GetLinkedLabelsAndPointsKZ(previous, originals, false);
        const int32_t step = previous->GetWidth() + Spacing;
        TVxElementBase* copy = nullptr;
        // The first element among the duplicates is the new copy. Without one the row ends, and
        // the copies made so far stay.
        for (TFlexControl* c : scheme->DuplicateControls(originals, Right ? step : -step, 0))
            if (auto* element = dynamic_cast<TVxElementBase*>(c)) {
                copy = element;
                break;
            }
        if (!copy)
            break;
        auto* line = dynamic_cast<TFlexConnector*>(
            ::varnex::CreateControl(lineClass, owner, previous->Parent(), previous->Layer()));
        if (line) {
            // Whatever the direction, the line runs from the left element's output point to the
            // right element's input point.
            TVxElementBase* from = Right ? previous : copy;
            TVxElementBase* to = Right ? copy : previous;
            line->LinkAProp->SetLinkedControl(from);
            line->LinkAProp->SetLinkPoint(ParentToDoc(from, from->GetSborkaOutPoint()));
            line->LinkBProp->SetLinkedControl(to);
            line->LinkBProp->SetLinkPoint(ParentToDoc(to, to->GetSborkaInPoint()));
            // The route is recomputed only after both ends are linked.
            line->Reroute();
        }
        previous = copy;
    }
    // True when at least one copy was made.
    return previous != this;
}

// The base element adds nothing to the circuit.
void TVxElementBase::BuildCircuit(TVirtBranchStore&, TVirtNodeStore&, TVirtNode*) {}

int TVxElementBase::GetTerminalAt(int32_t, int32_t Y)
{
    const TRect doc = GetDocRect();
    // The lower 40% of the height is the output. For example, Top 0 and height 10000 make Y above
    // 6000 terminal 1; the 64-bit sum avoids overflow.
    return Y > int64_t(doc.Top) + 6 * int64_t(GetHeight()) / 10 ? 1 : 0;
}

QString TVxElementBase::GetTerminalName(int Index)
{
    if (Index == 0)
        return QStringLiteral("Вход");
    if (Index == 1)
        return QStringLiteral("Выход");
    return {};
}

TVirtNode* TVxElementBase::TerminalNode(int Terminal) const
{
    // Only terminals 0..2 map to nodes; any other index gives null.
    if (Terminal < 0 || Terminal > 2)
        return nullptr;
    return CalcNode(Terminal);
}

void TVxElementBase::ClearResults() { ClearResultProps(Props()); }

void TVxElementBase::UpdateBranchText()
{
    // Each built branch's index is listed, followed by the indices of the built nodes among the
    // first four, and the node part only appears when any node exists.
    QString branches = QStringLiteral("Ветвь=");
    for (int i = 0; i < int(CalcBranches.size()); ++i)
        if (const TVirtBranch* branch = CalcBranch(i)) {
            branches += IndexText(branch->Index);
            if (i < 2)
                branches += QStringLiteral(", ");
        }
    std::array<const TVirtNode*, 4> nodeOf{};
    for (int i = 0; i < int(nodeOf.size()); ++i)
        nodeOf[static_cast<size_t>(i)] = CalcNode(i);
    QString nodes;
    if (std::any_of(nodeOf.begin(), nodeOf.end(), [](const TVirtNode* n) { return n != nullptr; })) {
        nodes = QStringLiteral("Узел=");
        for (size_t i = 0; i < nodeOf.size(); ++i)
            if (nodeOf[i]) {
                nodes += IndexText(nodeOf[i]->Index);
                if (i < 3)
                    nodes += QStringLiteral(", ");
            }
    }
    BranchTextProp->SetValue((branches + QStringLiteral("  ") + nodes).trimmed());
}

QString TVxElementBase::GetTypeText() const { return TypeProp->GetDisplayValue(); }

QString TVxElementBase::GetDesignation() const { return DesignationProp->GetDisplayValue(); }

void TVxElementBase::LoadDefaultParams() { LoadDefaultCatalogueRow(this, GetTableName(), GetCaption()); }

TVirtNode* TVxElementBase::AddNode(TVirtNodeStore& Nodes, int Index, uint32_t Flags)
{
    // The node's references are kept at a fixed Index; at() refuses an index outside CalcNodes.
    TVirtNode* node = Nodes.Add(NewVirtNode(this, nullptr));
    // The flags are added to whatever NewVirtNode already set.
    node->Flags |= Flags;
    CalcNodes.at(static_cast<size_t>(Index)) = Nodes.RefOf(node);
    return node;
}

TVirtBranch* TVxElementBase::AddBranch(
    TVirtBranchStore& Branches, int Index, TVirtNode* Node1, TVirtNode* Node2, uint32_t Flags, TComplex Z)
{
    // Same scheme as AddNode: the branch reference goes to CalcBranches at Index, and Z is set
    // after creation.
    TVirtBranch* branch = Branches.Add(NewVirtBranch(this, Node1, Node2));
    branch->Flags |= Flags;
    branch->Z = Z;
    CalcBranches.at(static_cast<size_t>(Index)) = Branches.RefOf(branch);
    return branch;
}

// Any control that is not a TVxPointKZ gives null; FromCalcPoint reverses this cast for points
// that came from here.
IVxPointKZ* ToCalcPoint(TFlexControl* point) { return ClassCast<TVxPointKZ>(point); }

TFlexControl* FromCalcPoint(IVxPointKZ* point) { return static_cast<TVxPointKZ*>(point); }

void TVxElementBase::AttachPointsKZ(const std::function<TVirtNode*(int32_t Place)>& NodeOfPlace)
{
    std::vector<TFlexControl*> points;
    GetLinkedPointsKZ(this, points);
    for (TFlexControl* point : points) {
        // The place is read by name; a linked control without that integer property is skipped.
        auto* place = ClassCast<TIntProp>(point->Props().GetPropByName(QStringLiteral("Место КЗ")));
        if (!place)
            continue;
        // When the mapping returns null for a place, no node is touched.
        if (TVirtNode* node = NodeOfPlace(place->GetValue()))
            node->PointKZ = ToCalcPoint(point);
    }
}

std::pair<TVirtNode*, TVirtNode*> TVxElementBase::AddInOutNodes(TVirtNodeStore& Nodes, uint32_t OutputFlags)
{
    TVirtNode* in = AddNode(Nodes, 0, nfInput);
    TVirtNode* out = AddNode(Nodes, 1, OutputFlags);
    // Place 1 is the input, and place TerminalOutputStep is the output.
    AttachPointsKZ([in, out](int32_t place) { return place == 1 ? in : place == TerminalOutputStep ? out : nullptr; });
    return {in, out};
}

void TVxElementBase::BuildSwitchedCircuit(
    TVirtBranchStore& Branches, TVirtNodeStore& Nodes, double UNom, bool SwitchedOn)
{
    // The impedance of a switched-on device, ohms.
    constexpr TComplex SwitchOnZ{0.0054, 0.0011};
    auto [in, out] = AddInOutNodes(Nodes, nfOutput | nfSwitchOutput);
    // Both nodes share the standard level nearest UNom.
    in->UNom = NearestStdVoltage(UNom);
    out->UNom = in->UNom;
    // A switched-off device gets no branch, so its input and output nodes are not joined.
    if (SwitchedOn)
        AddBranch(Branches, 0, in, out, bfProtective | bfPassThrough, SwitchOnZ);
}

void TVxElementBase::WriteNodeResults(int Index, TPhysProp* U, TPhysProp* I3, TPhysProp* I2)
{
    const TVirtNode* node = CalcNode(Index);
    if (!node)
        return;
    // Each target is optional; a null one is skipped.
    if (U)
        U->SetValue(CAbs(node->ULine));
    if (I3)
        I3->SetValue(node->I3);
    if (I2)
        I2->SetValue(node->I2);
}

void TVxElementBase::WriteZoneResults(TPhysProp* IZone, TPhysProp* Kch, TPhysProp* ISetting)
{
    const TVirtBranch* branch = CalcBranch(0);
    if (!branch)
        return;
    // No zone minimum found is -1.
    const double zone = branch->IZoneMin > 0 ? branch->IZoneMin : 0.0;
    IZone->SetValue(zone);
    // The sensitivity is taken from the zone current, 0 when none was found, and the setting.
    Kch->SetValue(SensitivityOf(zone, ISetting->GetValue()));
}

// ---------------------------------------------------------------------------
// TVxSplitElementBase

void TVxSplitElementBase::InitControl()
{
    TVxElementBase::InitControl();
    // Set after the base InitControl, which resets Ports to 0.
    Ports = 0x20001;
}

int TVxSplitElementBase::GetTerminalAt(int32_t X, int32_t Y)
{
    const TRect doc = GetDocRect();
    // The upper half is the input; the lower half is split at mid-width. For example, Left 0,
    // width 10000 and height 8000 make (3000, 5000) output 1.
    if (Y < int64_t(doc.Top) + GetHeight() / 2)
        return 0;
    return X < int64_t(doc.Left) + GetWidth() / 2 ? 1 : 2;
}

QString TVxSplitElementBase::GetTerminalName(int Index)
{
    switch (Index) {
    case 0: return QStringLiteral("Вход");
    case 1: return QStringLiteral("Выход1");
    case 2: return QStringLiteral("Выход2");
    default: return {};
    }
}

TPoint TVxSplitElementBase::GetPointKZPos(int32_t Code)
{
    // The first output's point sits below and to the left, the second's below and to the right;
    // other codes use the base placement.
    if (Code == TerminalOutputStep)
        return {-40000, GetHeight() + 5000};
    if (Code == 2 * TerminalOutputStep)
        return {GetWidth() + 8000, GetHeight() + 5000};
    return TVxElementBase::GetPointKZPos(Code);
}

// ---------------------------------------------------------------------------
// TVxLineBase

void TVxLineBase::CreateProperties()
{
    TVxConnectorBase::CreateProperties();
    // As for elements, hiding runs before the descriptive properties are added.
    HideInherited(this);
    GroupProp = AddProp<TGroupProp>(QStringLiteral("Группа"));
    ClassProp = AddProp<TClassProp>(QStringLiteral("Элемент"));
    for (TPaletteCaptionProp* caption :
        {static_cast<TPaletteCaptionProp*>(GroupProp), static_cast<TPaletteCaptionProp*>(ClassProp)})
        caption->OnGetPaletteCaption = [this](int32_t index, QString& text) {
            text = index == 0 ? GetGroupCaption() : GetCaption();
            return true;
        };
    TypeProp = AddProp<TTypeProp>(QStringLiteral("Тип"));
    DesignationProp = AddProp<TStrProp>(QStringLiteral("Обозначение"));
    LabelsProp = AddProp<TListLabelsProp>(QStringLiteral("Метки"));
    BeginProp = AddProp<TAutoLinkControlProp>(QStringLiteral("Начало"), 0);
    EndProp = AddProp<TAutoLinkControlProp>(QStringLiteral("Конец"), 1);
    // Both ends share GetLinkEnd; each passes its own index, 0 or 1.
    for (TAutoLinkControlProp* end : {BeginProp, EndProp})
        end->OnGetLinkEnd = [this](int32_t index, TLinkEndInfo& info) { GetLinkEnd(index, info); };
    BranchTextProp = AddProp<TStrProp>(QStringLiteral("Ветвь"));
    BranchTextProp->SetStyle(psDontStore);
}

void TVxLineBase::InitControl() { TVxConnectorBase::InitControl(); }

void TVxLineBase::PropChanged(TPropList* props, TCustomProp* prop)
{
    // The base PropChanged may destroy the line, so the ends are refreshed only if it still lives.
    TLiveGuard alive(LiveTracker());
    TVxConnectorBase::PropChanged(props, prop);
    if (!alive)
        return;
    // The inspector shows the object newly linked at an end.
    if (prop == LinkAProp)
        BeginProp->DoChanged();
    else if (prop == LinkBProp)
        EndProp->DoChanged();
}

void TVxLineBase::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TVxConnectorBase::PropStored(props, prop, subName, isStored);
    // The link properties, like Name, keep the inherited storage decision.
    if (subName.isEmpty() && prop != NameProp && prop != LinkAProp && prop != LinkBProp)
        isStored = ElementPropStored(prop, isStored);
}

void TVxLineBase::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    TVxConnectorBase::PropHistoryAction(props, prop, actionClass);
    if (auto* phys = ClassCast<TPhysProp>(prop); phys && phys->IsResult())
        actionClass = nullptr;
    if (prop == BranchTextProp)
        actionClass = nullptr;
}

TVxElementBase* TVxLineBase::LinkedElement(int End) const
{
    // End 0 is LinkA; any other value is LinkB.
    TLinkPointProp* link = End == 0 ? LinkAProp : LinkBProp;
    return link ? ClassCast<TVxElementBase>(link->LinkedControl()) : nullptr;
}

TPoint TVxLineBase::EndPoint(int End)
{
    // A line without points reports the origin.
    const int count = GetPointCount();
    if (count == 0)
        return {};
    const TPoint p = GetPoint(End == 0 ? 0 : count - 1);
    const TRect doc = GetDocRect();
    // A document may place the line anywhere in the 32-bit range: the sum
    // stops at its ends, as the line's rectangle does.
    auto sum = [](int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); };
    // Example: p.X 2000000000 with Left 500000000 clamps to INT32_MAX.
    return {sum(p.X, doc.Left), sum(p.Y, doc.Top)};
}

void TVxLineBase::GetLinkEnd(int32_t LinkIndex, TLinkEndInfo& Info)
{
    TLinkPointProp* link = LinkIndex == 0 ? LinkAProp : LinkBProp;
    TFlexControl* control = link ? link->LinkedControl() : nullptr;
    // Info is reset first, so an unlinked end reports only defaults.
    Info = TLinkEndInfo{};
    if (!control)
        return;
    Info.Linked = true;
    Info.Name = control->GetName();
    if (auto* element = dynamic_cast<TVxElementBase*>(control)) {
        Info.IsElement = true;
        const TPoint p = EndPoint(LinkIndex);
        // The terminal is found from the line's end point in document units, the same units
        // GetTerminalAt compares against.
        Info.TerminalName = element->GetTerminalName(element->GetTerminalAt(p.X, p.Y));
    }
}

// The base line adds nothing and reports false.
bool TVxLineBase::BuildCircuit(TVirtBranchStore&, TVirtNodeStore&) { return false; }

void TVxLineBase::ClearResults() { ClearResultProps(Props()); }

TVirtNode* TVxLineBase::CalcNode(int End) const
{
    // The end nodes are reported only while the line has a built branch.
    return CalcBranch() ? CalcNodes.at(static_cast<size_t>(End)).Get() : nullptr;
}

void TVxLineBase::UpdateBranchText()
{
    QString text;
    if (const TVirtBranch* branch = CalcBranch())
        text = QStringLiteral("Ветвь=") + IndexText(branch->Index) + u' ';
    const TVirtNode* begin = CalcNode(0);
    const TVirtNode* end = CalcNode(1);
    // A missing end leaves its index blank but keeps the separator.
    if (begin || end)
        text += QStringLiteral("Узел=") + (begin ? IndexText(begin->Index) : QString()) + QStringLiteral(", ") +
                (end ? IndexText(end->Index) : QString());
    BranchTextProp->SetValue(text.trimmed());
}

QString TVxLineBase::GetTypeText() const { return TypeProp->GetDisplayValue(); }

QString TVxLineBase::GetDesignation() const { return DesignationProp->GetDisplayValue(); }

void TVxLineBase::LoadDefaultParams() { LoadDefaultCatalogueRow(this, GetTableName(), GetCaption()); }

} // namespace varnex
