/*
 * Runs the element search over one panel. Each criterion in use is compiled into a file mask. The
 * search visits the direct children of every scheme and keeps only the objects of the drawing
 * layer. Each such object is matched as a short-circuit point first, then as an element, and each
 * match adds one entry of "f00", the object's parameter text and its ID. The criteria record is a
 * single static that lasts for the whole run.
 */
#include "app/common/element_search.h"

#include "platform/file_mask.h"
#include "scheme/calc/vx_element_intf.h"
#include "scheme/vx_label_text.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <optional>

namespace varnex {

namespace {

// Index of the drawing layer: background, title block, drawing.
constexpr int DrawingLayerIndex = 2;

// A criterion in use: its compiled mask.
std::optional<TFileMask> MaskOf(bool use, const QString& mask)
{
    // No mask means the criterion is not in use, and Passes then accepts any value.
    if (!use)
        return std::nullopt;
    return TFileMask(mask);
}

bool Passes(const std::optional<TFileMask>& mask, const QString& value) { return !mask || mask->Matches(value); }

} // namespace

TFindCriteria& FindCriteria()
{
    static TFindCriteria criteria;
    return criteria;
}

void FindElements(const TFindCriteria& criteria, TFlexPanel* panel, TVirtMessageList& list)
{
    list.Clear();
    TFlexLayers* layers = panel ? panel->Layers() : nullptr;
    TFlexSchemes* schemes = panel ? panel->Schemes() : nullptr;
    // With no panel, no layers or schemes, or fewer than three layers, the list stays cleared and
    // empty.
    if (!layers || !schemes || layers->GetChildCount() <= DrawingLayerIndex)
        return;
    const TFlexLayer* drawing = layers->GetLayer(DrawingLayerIndex);
    const std::optional<TFileMask> name = MaskOf(criteria.UseName, criteria.Name);
    const std::optional<TFileMask> element = MaskOf(criteria.UseElement, criteria.Element);
    const std::optional<TFileMask> type = MaskOf(criteria.UseType, criteria.Type);
    const std::optional<TFileMask> designation = MaskOf(criteria.UseDesignation, criteria.Designation);
    const QString hit = QStringLiteral("f00");
    for (int i = 0; i < schemes->GetChildCount(); ++i) {
        TFlexControl* scheme = schemes->GetScheme(i);
        for (TFlexControl* control : scheme->Children()) {
            // Layers are compared by pointer, so only objects that belong to this very layer
            // object pass.
            if (control->Layer() != drawing)
                continue;
            const auto id = static_cast<int32_t>(control->GetID());
            // Points are tried first. The continue keeps a point from being tested again as an
            // element, and the type and designation masks never apply to it.
            if (auto* point = dynamic_cast<TVxPointKZ*>(control)) {
                if (Passes(name, point->GetName()) && Passes(element, point->PlaceProp->GetDisplayValue()))
                    list.Add(hit + point->GetParamsText(), id);
                continue;
            }
            const auto* e = dynamic_cast<const IVxElement*>(control);
            if (e && Passes(name, e->GetName()) && Passes(element, e->GetCaption()) && Passes(type, e->GetTypeText()) &&
                Passes(designation, e->GetDesignation()))
                list.Add(hit + e->GetParamsText(), id);
        }
    }
}

} // namespace varnex
