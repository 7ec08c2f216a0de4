#pragma once

// The calculation seam over a scheme panel's document: the machine reads the
// objects of the first scheme that lie on the data layer (the third layer,
// "LAYER_DATA"). A group on the data layer takes part with everything inside
// it, whatever layer its members name; objects on other layers, and groups
// there with their members, take no part.

#include "scheme/calc/virt_mash.h"

#include <QString>
#include <functional>

namespace varnex {

class TFlexControl;
class TFlexLayer;
class TFlexPanel;

class TVxCalcScheme : public IVirtMashScheme {
public:
    explicit TVxCalcScheme(TFlexPanel* panel);
    // The machine forgets the scheme and frees the records of its last run.
    ~TVxCalcScheme() override;
    TVxCalcScheme(const TVxCalcScheme&) = delete;
    TVxCalcScheme& operator=(const TVxCalcScheme&) = delete;

    // Runs the program's calculation machine over the document. Writing the
    // results leaves no undo step and keeps Modified as it was; an EMatrix of a
    // singular network passes on, with both put back.
    bool Run(TVirtMashParams& Params);

    // The caption the run's result caption names (the document window's).
    std::function<QString()> OnGetCaption;

    // The data layer (none when the document has fewer than three layers).
    TFlexLayer* DataLayer() const;
    // Calls visit for every object that takes part, in child order (a group's
    // members in place of the group).
    void ForEachDataObject(const std::function<void(TFlexControl*)>& visit) const;

    // IVirtMashScheme
    void ClearElements() override;
    void BuildElements(
        TVirtMashParams& Params, TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void UpdateBranchTexts() override;
    void SetPointKZResults(IVxPointKZ* Point, double I3, double I2) override;
    QString GetDocumentCaption() const override;

private:
    TFlexPanel* FPanel;
};

} // namespace varnex
