#pragma once

// The reactor families: the single current-limiting reactor, and the double
// (split) reactor calculated as a star of three branches around a point of
// its own that takes no fault.

#include "scheme/vx_element_base.h"

namespace varnex {

class TVxReaktor0 : public TVxElementBase {
    VARNEX_VX_ELEMENT(TVxReaktor0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Реакторы"); }
    static QString ClassTableName() { return QStringLiteral("TBLREAKTOR"); }

    T_V_Prop* UNomProp = nullptr;  // "U ном"
    T_A_Prop* INomProp = nullptr;  // "I ном"
    T_kVt_Prop* PkzProp = nullptr; // "P кз"
    T_A_Prop* IPredProp = nullptr; // "I пред" (takes no part in the model)
    T_Om_Prop* XProp = nullptr;    // "X"
    T_V_Prop* UInProp = nullptr;   // "U вх", result
    T_V_Prop* UOutProp = nullptr;  // "U вых", result
    T_A_Prop* IProp = nullptr;     // "I р", result
    T_A_Prop* I3Prop = nullptr;    // "I кз 3ф", result
    T_A_Prop* I2Prop = nullptr;    // "I кз 2ф", result

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 1; }
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
};

class TVxReaktorDouble0 : public TVxSplitElementBase {
    VARNEX_VX_ELEMENT(TVxReaktorDouble0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Реакторы"); }
    static QString ClassTableName() { return QStringLiteral("TBLREAKTORDOUBLE"); }

    T_V_Prop* UNomProp = nullptr;  // "U ном"
    T_A_Prop* INomProp = nullptr;  // "I ном"
    T_kVt_Prop* PkzProp = nullptr; // "P кз"
    T_A_Prop* IPredProp = nullptr; // "I пред" (takes no part in the model)
    T_Om_Prop* XProp = nullptr;    // "X"
    TPhysProp* KsvProp = nullptr;  // "Kсв", the coupling factor
    // Results: the input (1) and the two outputs (2, 3).
    T_V_Prop* UInProp = nullptr;        // "U вх"
    T_V_Prop* UOut1Prop = nullptr;      // "U вых (1)"
    T_V_Prop* UOut2Prop = nullptr;      // "U вых (2)"
    std::array<T_A_Prop*, 3> IProps{};  // "I р (1)" to "I р (3)"
    std::array<T_A_Prop*, 3> I3Props{}; // "I кз 3ф (1)" to "I кз 3ф (3)"
    std::array<T_A_Prop*, 3> I2Props{}; // "I кз 2ф (1)" to "I кз 2ф (3)"

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 1; }
    bool CanSborka() override { return false; }
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;
    TPoint GetLinkPoint(int index) override;

protected:
    using TVxSplitElementBase::TVxSplitElementBase;
    void CreateProperties() override;
};

} // namespace varnex
