#pragma once

// The node family (cable couplings, boxes): an element that only joins the
// lines attached to it into one node.

#include "scheme/vx_element_base.h"

namespace varnex {

class TVxNode0 : public TVxElementBase {
    VARNEX_VX_ELEMENT(TVxNode0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Узловые элементы"); }
    static QString ClassTableName() { return QStringLiteral("tblNode"); }

    T_V_Prop* UInProp = nullptr; // "U вх", result

    bool CanSborka() override { return false; }
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    int GetTerminalAt(int32_t, int32_t) override { return 0; }
    QString GetTerminalName(int) override { return {}; }

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex
