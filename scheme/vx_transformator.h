#pragma once

// The transformer families: the two-winding transformer, calculated as one
// branch referred to its high-voltage side with the voltage ratio as factor,
// and the transformer with a split low-voltage winding, which has parameters,
// terminals and a symbol but no calculation model.

#include "scheme/vx_element_base.h"

namespace varnex {

class TVxTransformator0 : public TVxElementBase {
    VARNEX_VX_ELEMENT(TVxTransformator0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Преобразователи"); }
    static QString ClassTableName() { return QStringLiteral("TBLTRANSFORMATOR"); }

    T_kVA_Prop* SNomProp = nullptr; // "S ном"
    T_V_Prop* U1NomProp = nullptr;  // "U ном (ВН)"
    T_A_Prop* I1NomProp = nullptr;  // "I ном (ВН)"
    T_V_Prop* U2NomProp = nullptr;  // "U ном (НН)"
    T_A_Prop* I2NomProp = nullptr;  // "I ном (НН)"
    T_kVt_Prop* PkzProp = nullptr;  // "P кз", the short-circuit losses
    T_pers_Prop* UkzProp = nullptr; // "Uкз%", the short-circuit voltage
    T_A_Prop* IUstProp = nullptr;   // "I уст", the protection setting
    TPhysProp* KtrProp = nullptr;   // "K тр", result: the voltage ratio
    T_V_Prop* UInProp = nullptr;    // "U вх", result
    T_V_Prop* UOutProp = nullptr;   // "U вых", result
    T_A_Prop* I1Prop = nullptr;     // "I р (ВН)", result
    T_A_Prop* I2Prop = nullptr;     // "I р (НН)", result
    T_A_Prop* I3HighProp = nullptr; // "I кз 3ф (ВН)", result
    T_A_Prop* I2HighProp = nullptr; // "I кз 2ф (ВН)", result
    T_A_Prop* I3LowProp = nullptr;  // "I кз 3ф (НН)", result
    T_A_Prop* I2LowProp = nullptr;  // "I кз 2ф (НН)", result
    T_A_Prop* IZoneProp = nullptr;  // "I авар", result: the least fault current of the zone
    TPhysProp* KchProp = nullptr;   // "K ч", result: the protection's sensitivity

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 4; }
    // The required inputs, then the share of the short-circuit voltage that is
    // reactive: it may not be negative (losses too high for the rating).
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;

    // The share of the short-circuit impedance that is reactive, squared:
    // (uk/100)^2 - (Pk/S)^2 from the present inputs (0 without a rating).
    double ReactiveShare() const;

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
    // The two nodes, and the branch between them unless WithBranch is false
    // (a transformer switched off).
    void BuildTransformer(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, bool WithBranch);
};

class TVxTransformatorDouble0 : public TVxSplitElementBase {
    VARNEX_VX_ELEMENT(TVxTransformatorDouble0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Преобразователи"); }
    static QString ClassTableName() { return QStringLiteral("TBLTRANS_2"); }

    T_kVA_Prop* SNomProp = nullptr; // "S ном"
    T_V_Prop* U1NomProp = nullptr;  // "U ном (ВН)"
    T_A_Prop* I1NomProp = nullptr;  // "I ном (ВН)"
    T_V_Prop* U21NomProp = nullptr; // "U ном (НН1)"
    T_A_Prop* I21NomProp = nullptr; // "I ном (НН1)"
    T_V_Prop* U22NomProp = nullptr; // "U ном (НН2)"
    T_A_Prop* I22NomProp = nullptr; // "I ном (НН2)"
    T_kVt_Prop* PkzProp = nullptr;  // "P кз"
    T_pers_Prop* UkzProp = nullptr; // "Uкз%"
    T_pers_Prop* UnnProp = nullptr; // "Uнн%", between the low-voltage windings
    T_A_Prop* IUstProp = nullptr;   // "I уст"

    // There is no model of the split winding: a scheme that connects such a
    // transformer is refused with an error naming it, and nothing is calculated.
    bool CheckParams(TVirtMashParams& Params) override;
    TPoint GetLinkPoint(int index) override;

protected:
    using TVxSplitElementBase::TVxSplitElementBase;
    void CreateProperties() override;
};

} // namespace varnex
