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

// "Кабельная муфта": 6 x 3 mm lying ("Положение" horizontal) or 3 x 6 mm
// standing, one link point at each end.
class TVxCabelMufta : public TVxNode0 {
    VARNEX_VX_ELEMENT(TVxCabelMufta, TVxNode0)
public:
    static QString ClassCaption() { return QStringLiteral("Кабельная муфта"); }

    TOrientationProp* OrientationProp = nullptr; // "Положение"

    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 2; }
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;

protected:
    using TVxNode0::TVxNode0;
    void CreateProperties() override;
    void InitControl() override;

private:
    bool Vertical() const { return OrientationProp && OrientationProp->EnumIndex() == 1; }
};

} // namespace varnex
