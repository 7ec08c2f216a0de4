#pragma once

// The families whose elements are switched on and off ("Состояние"): the
// switching device (distribution devices, feeder breakers, starters), the
// converter (frequency converters) and the transformer with switching (starter
// units with a built-in transformer). A device that is switched off joins
// nothing: it keeps its nodes, so the lines at both sides stay where they are,
// but builds no branch between them, and what only it fed is not energised.

#include "scheme/vx_commutator.h"
#include "scheme/vx_transformator.h"

namespace varnex {

class TVxCommutator0 : public TVxElementBase, public IVxCommutator {
    VARNEX_VX_ELEMENT(TVxCommutator0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Коммутаторы"); }
    static QString ClassTableName() { return QStringLiteral("TBLCOMMUTATOR"); }

    T_V_Prop* UNomProp = nullptr;              // "U ном"
    T_A_Prop* INomProp = nullptr;              // "I ном"
    T_A_Prop* IUstProp = nullptr;              // "I уст", the protection setting
    TStateCommutatorProp* StateProp = nullptr; // "Состояние"
    T_A_Prop* IPredProp = nullptr;             // "I пред" (takes no part in the model)
    T_V_Prop* UInProp = nullptr;               // "U вх", result
    T_V_Prop* UOutProp = nullptr;              // "U вых", result
    T_A_Prop* IProp = nullptr;                 // "I р", result
    T_A_Prop* I3Prop = nullptr;                // "I кз 3ф", result
    T_A_Prop* I2Prop = nullptr;                // "I кз 2ф", result
    T_A_Prop* IZoneProp = nullptr;             // "I авар", result
    TPhysProp* KchProp = nullptr;              // "K ч", result

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 3; }
    // "U ном": without it the device would stand at the lowest standard level.
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

    // IVxCommutator
    bool GetSwitchedOn() override { return SwitchedOnOf(StateProp); }
    void SetSwitchState(bool On) override { SetSwitchStateOf(StateProp, On); }

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
};

class TVxInvertor0 : public TVxElementBase, public IVxCommutator {
    VARNEX_VX_ELEMENT(TVxInvertor0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Полупроводн. преобразователи"); }
    static QString ClassTableName() { return QStringLiteral("TBLINVERTOR"); }

    T_kVt_Prop* PNomProp = nullptr;            // "P ном"
    T_V_Prop* UNomProp = nullptr;              // "U ном"
    T_A_Prop* INomProp = nullptr;              // "I ном"
    TStateCommutatorProp* StateProp = nullptr; // "Состояние"
    T_V_Prop* UInProp = nullptr;               // "U вх", result
    T_V_Prop* UOutProp = nullptr;              // "U вых", result
    T_A_Prop* IProp = nullptr;                 // "I р", result

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 3; }
    bool CheckParams(TVirtMashParams& Params) override;
    // As the switching device's.
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

    // IVxCommutator
    bool GetSwitchedOn() override { return SwitchedOnOf(StateProp); }
    void SetSwitchState(bool On) override { SetSwitchStateOf(StateProp, On); }

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    // The converter keeps no terminals for short-circuit points (Ports 0).
    void InitControl() override;
};

class TVxTransCom0 : public TVxTransformator0, public IVxCommutator {
    VARNEX_VX_ELEMENT(TVxTransCom0, TVxTransformator0)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Коммутаторы"); }
    static QString ClassTableName() { return QStringLiteral("TBLTRANSCOM"); }

    TStateCommutatorProp* StateProp = nullptr; // "Состояние"
    T_A_Prop* IPredProp = nullptr;             // "I пред" (takes no part in the model)

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 3; }
    // The transformer's, without the branch while switched off.
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

    // IVxCommutator
    bool GetSwitchedOn() override { return SwitchedOnOf(StateProp); }
    void SetSwitchState(bool On) override { SetSwitchStateOf(StateProp, On); }

protected:
    using TVxTransformator0::TVxTransformator0;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex
