#pragma once

// The cable family: every line of the scheme. A line joined to elements
// becomes one branch between the nodes of the terminals at its ends, of
// (Ro + jXo) x L / N for N cables in parallel.

#include "scheme/vx_element_base.h"

namespace varnex {

class TVxCable0 : public TVxLineBase {
    VARNEX_VX_ELEMENT(TVxCable0, TVxLineBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Соединители"); }
    static QString ClassTableName() { return QStringLiteral("TBLCable"); }

    TMaterialProp* MaterialProp = nullptr; // "Материал"
    TAreaSectionProp* FProp = nullptr;     // "F"
    T_mt_Prop* LProp = nullptr;            // "L", metres
    TIntProp* NProp = nullptr;             // "N", cables in parallel
    T_OmKm_Prop* RoProp = nullptr;         // "Ro"
    T_OmKm_Prop* XoProp = nullptr;         // "Xo"
    T_A_Prop* IdProp = nullptr;            // "I д", permissible current
    T_A_Prop* IProp = nullptr;             // "I р", result: current of one cable
    T_V_Prop* DUProp = nullptr;            // "dU", result
    T_A_Prop* I3Prop = nullptr;            // "I кз 3ф", result
    T_A_Prop* I2Prop = nullptr;            // "I кз 2ф", result

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 4; }
    bool CheckParams(TVirtMashParams& Params) override;
    bool BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;

    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TVxLineBase::TVxLineBase;
    void CreateProperties() override;
    void InitControl() override;
};

// "Кабель".
class TVxCable : public TVxCable0 {
    VARNEX_VX_ELEMENT(TVxCable, TVxCable0)
public:
    static QString ClassCaption() { return QStringLiteral("Кабель"); }

    // The line's own label, then one of the length with its unit.
    void CreateDefaultLabel() override;

protected:
    using TVxCable0::TVxCable0;
};

} // namespace varnex
