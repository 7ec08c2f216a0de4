#pragma once

// The supply source family: a source of its standard voltage behind the
// reactance of its short-circuit power.

#include "scheme/vx_element_base.h"

namespace varnex {

class TVxSource0 : public TVxElementBase {
    VARNEX_VX_ELEMENT(TVxSource0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Источники"); }
    static QString ClassTableName() { return QStringLiteral("TBLSOURCE"); }

    T_kV_Prop* UProp = nullptr;   // "U ист"
    T_MVA_Prop* SProp = nullptr;  // "S ист"
    T_kA_Prop* IkzProp = nullptr; // "I кз" (takes no part in the model)
    T_V_Prop* UOutProp = nullptr; // "U вых", result
    T_A_Prop* IProp = nullptr;    // "I р", result
    T_A_Prop* I3Prop = nullptr;   // "I кз 3ф", result
    T_A_Prop* I2Prop = nullptr;   // "I кз 2ф", result

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 2; }
    bool CanSborka() override { return false; }
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    int GetTerminalAt(int32_t, int32_t) override { return 0; }
    QString GetTerminalName(int) override { return QStringLiteral("Выход"); }
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 3; }

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex
