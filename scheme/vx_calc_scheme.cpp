#include "scheme/vx_calc_scheme.h"

#include "platform/class_cast.h"
#include "platform/scope_guard.h"
#include "scheme/vx_element_base.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/link_props.h"

namespace varnex {

namespace {

// Layer index of the data layer: background, frame, data.
constexpr int DataLayerIndex = 2;

void VisitMembers(TFlexControl* control, const std::function<void(TFlexControl*)>& visit)
{
    if (control->IsGroup()) {
        for (TFlexControl* child : control->Children())
            VisitMembers(child, visit);
        return;
    }
    visit(control);
}

// A connector has an end on the element.
bool HasAttachedLine(TFlexControl* element)
{
    bool attached = false;
    ForEachLinkTo(element, [&](TLinkProp& link, TFlexControl& owner) {
        if (owner.IsConnector() && ClassCast<TLinkPointProp>(&link))
            attached = true;
    });
    return attached;
}

// The scheme element or line (the two that calculate), or none.
IVxSchemeElement* AsSchemeElement(TFlexControl* control)
{
    if (auto* element = ClassCast<TVxElementBase>(control))
        return element;
    if (auto* line = ClassCast<TVxLineBase>(control))
        return line;
    return nullptr;
}

} // namespace

TVxCalcScheme::TVxCalcScheme(TFlexPanel* panel) : FPanel(panel) {}

TVxCalcScheme::~TVxCalcScheme() { VirtMash().ReleaseScheme(this); }

TFlexLayer* TVxCalcScheme::DataLayer() const
{
    TFlexLayers* layers = FPanel ? FPanel->Layers() : nullptr;
    if (!layers || layers->GetChildCount() <= DataLayerIndex)
        return nullptr;
    return layers->GetLayer(DataLayerIndex);
}

void TVxCalcScheme::ForEachDataObject(const std::function<void(TFlexControl*)>& visit) const
{
    TFlexLayer* data = DataLayer();
    TFlexSchemes* schemes = FPanel ? FPanel->Schemes() : nullptr;
    if (!data || !schemes || schemes->GetChildCount() == 0)
        return;
    TFlexCustomScheme* scheme = schemes->GetScheme(0);
    // The list is taken first: the visits change properties, not the tree.
    const std::vector<TFlexControl*> children = scheme->Children();
    for (TFlexControl* child : children)
        if (child->Layer() == data)
            VisitMembers(child, visit);
}

bool TVxCalcScheme::Run(TVirtMashParams& Params)
{
    THistory* history = FPanel ? FPanel->History() : nullptr;
    const bool modified = FPanel ? FPanel->Modified : false;
    if (history)
        history->DisableRecording();
    TScopeGuard restore([&] {
        if (history)
            history->EnableRecording();
        if (FPanel)
            FPanel->Modified = modified;
    });
    return VirtMash().Run(this, Params);
}

void TVxCalcScheme::ClearElements()
{
    ForEachDataObject([](TFlexControl* control) {
        if (IVxElement* element = AsSchemeElement(control))
            element->ClearResults();
        else
            ClearResultProps(control->Props()); // short-circuit points: their fault currents
    });
}

namespace {

// A value the document held for the element that could not be read leaves the
// element out: it would be calculated with the value the property had instead.
bool UnreadInputs(TFlexControl* control, TVirtMashParams& Params)
{
    for (const QString& name : control->UnreadValues())
        Params.Errors.Add(
            QStringLiteral("e00Не прочитано из файла значение ") + name, static_cast<int32_t>(control->GetID()));
    return !control->UnreadValues().isEmpty();
}

} // namespace

void TVxCalcScheme::BuildElements(
    TVirtMashParams& Params, TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef)
{
    // Elements first (only those a line is attached to), then the lines, which
    // join the elements' nodes.
    std::vector<TVxLineBase*> lines;
    ForEachDataObject([&](TFlexControl* control) {
        if (auto* line = ClassCast<TVxLineBase>(control)) {
            lines.push_back(line);
            return;
        }
        auto* element = ClassCast<TVxElementBase>(control);
        if (!element || !HasAttachedLine(element))
            return;
        if (!UnreadInputs(control, Params) && !element->CheckParams(Params))
            element->BuildCircuit(Branches, Nodes, GroundRef);
    });
    for (TVxLineBase* line : lines)
        if (!UnreadInputs(line, Params) && !line->CheckParams(Params))
            line->BuildCircuit(Branches, Nodes);
}

void TVxCalcScheme::UpdateBranchTexts()
{
    ForEachDataObject([](TFlexControl* control) {
        if (IVxElement* element = AsSchemeElement(control))
            element->UpdateBranchText();
    });
}

void TVxCalcScheme::SetPointKZResults(IVxPointKZ* Point, double I3, double I2)
{
    TFlexControl* point = FromCalcPoint(Point);
    if (!point)
        return;
    TPropList& props = point->Props();
    if (auto* i3 = ClassCast<TPhysProp>(props.GetPropByName(QStringLiteral("I кз 3ф"))))
        i3->FromSI(I3);
    if (auto* i2 = ClassCast<TPhysProp>(props.GetPropByName(QStringLiteral("I кз 2ф"))))
        i2->FromSI(I2);
}

QString TVxCalcScheme::GetDocumentCaption() const { return OnGetCaption ? OnGetCaption() : QString(); }

} // namespace varnex
