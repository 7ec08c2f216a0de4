#pragma once

// Concrete elements over the transformer, switching and converter families for
// their tests (plain boxes of a fixed size), and a one-input consumer that
// builds the motor model of the calculation tests' record networks.

#include "drawn_scheme.h"

#include "scheme/vx_family_checks.h"
#include "scheme/vx_switching.h"
#include "scheme/vx_transformator.h"

#include <cmath>

namespace varnex::test {

inline constexpr int32_t SwitchingTestMm = 4000;

#define VARNEX_TEST_BOX(Name, Family, Caption, WidthMm, HeightMm)                                              \
    class Name : public Family {                                                                               \
        VARNEX_VX_ELEMENT(Name, Family)                                                                        \
    public:                                                                                                    \
        static QString ClassCaption() { return QStringLiteral(Caption); }                                     \
                                                                                                               \
    protected:                                                                                                 \
        using Family::Family;                                                                                  \
        void InitControl() override                                                                            \
        {                                                                                                      \
            WidthProp->SetValue(WidthMm * SwitchingTestMm);                                                    \
            HeightProp->SetValue(HeightMm * SwitchingTestMm);                                                  \
            Family::InitControl();                                                                             \
        }                                                                                                      \
    }

VARNEX_TEST_BOX(TTestTransformator, TVxTransformator0, "Трансформатор", 10, 14);
VARNEX_TEST_BOX(TTestTransformatorDouble, TVxTransformatorDouble0, "Трансформатор с расщепленной обмоткой", 12, 14);
VARNEX_TEST_BOX(TTestCommutator, TVxCommutator0, "Выключатель", 8, 12);
VARNEX_TEST_BOX(TTestInvertor, TVxInvertor0, "Преобразователь частоты", 10, 12);
VARNEX_TEST_BOX(TTestTransCom, TVxTransCom0, "Пускатель с трансформатором", 10, 14);

#undef VARNEX_TEST_BOX

// A motor: a constant impedance to ground sized from P, cos, efficiency and the
// demand factor at the standard level of its rating, with its starting
// current injected when it exceeds the rated one; warns on its current and on
// its supply voltage.
class TTestMotor : public TVxElementBase {
    VARNEX_VX_ELEMENT(TTestMotor, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Приемники"); }
    static QString ClassCaption() { return QStringLiteral("Двигатель"); }
    static QString ClassTableName() { return QStringLiteral("tblDest"); }

    T_kVt_Prop* PProp = nullptr;
    T_V_Prop* UNomProp = nullptr;
    T_A_Prop* INomProp = nullptr;
    T_A_Prop* IPuskProp = nullptr;
    T_Trigonom_Prop* CosProp = nullptr;
    T_pers_Prop* EtaProp = nullptr;
    TPhysProp* KsprProp = nullptr;
    T_V_Prop* UInProp = nullptr;
    T_A_Prop* IProp = nullptr;

    bool CheckParams(TVirtMashParams& Params) override
    {
        return CheckRequiredProps({PProp, UNomProp, CosProp, EtaProp, KsprProp}, Params.Errors, MessageID());
    }
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override
    {
        TVirtNode* n = AddNode(Nodes, 0, nfLoad | nfInput);
        const double u = NearestStdVoltage(UNomProp->ToSI());
        n->UNom = u;
        if (INomProp->GetValue() < IPuskProp->GetValue()) {
            n->Flags |= nfMotorStart;
            n->J = CFromReal(IPuskProp->ToSI());
        }
        const double cosf = CosProp->GetValue();
        const double p = PProp->GetValue() * 1000 * KsprProp->GetValue() / EtaProp->GetValue() * 100;
        const double zAbs = u * u * cosf / p;
        AddBranch(Branches, 0, n, GroundRef, bfLoad | bfMotor | bfNoFault,
                  CMake(zAbs * cosf, zAbs * std::sqrt(1 - cosf * cosf)));
    }
    void WriteResults() override
    {
        if (TVirtBranch* b = CalcBranches[0])
            IProp->SetValue(CAbs(b->I));
        if (TVirtNode* n = CalcNodes[0])
            UInProp->SetValue(CAbs(n->ULine));
    }
    void CheckResults(TVirtMashParams& Params) override
    {
        CheckRatedCurrent(Params.Protections, MessageID(), IProp, INomProp);
        CheckSupplyVoltage(Params.Losses, MessageID(), UInProp, UNomProp, Params.UUpFactor, Params.UDownFactor);
    }

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override
    {
        TVxElementBase::CreateProperties();
        PProp = AddProp<T_kVt_Prop>(QStringLiteral("P ном"));
        UNomProp = AddProp<T_V_Prop>(QStringLiteral("U ном"));
        INomProp = AddProp<T_A_Prop>(QStringLiteral("I ном"));
        IPuskProp = AddProp<T_A_Prop>(QStringLiteral("I пуск"));
        CosProp = AddProp<T_Trigonom_Prop>(QStringLiteral("cos ф"));
        EtaProp = AddProp<T_pers_Prop>(QStringLiteral("кпд"));
        KsprProp = AddProp<TPhysProp>(QStringLiteral("K спр"));
        UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
        IProp = AddProp<T_A_Prop>(QStringLiteral("I р"), true);
    }
    void InitControl() override
    {
        WidthProp->SetValue(8 * SwitchingTestMm);
        HeightProp->SetValue(8 * SwitchingTestMm);
        TVxElementBase::InitControl();
        Ports = 1;
    }
};

// A loaded document finds the classes by name.
inline bool RegisterSwitchingTestClasses()
{
    static const bool done = [] {
        RegisterLabelAndPointClasses();
        RegisterControlClass(ControlClassOf<TTestTransformator>());
        RegisterControlClass(ControlClassOf<TTestTransformatorDouble>());
        RegisterControlClass(ControlClassOf<TTestCommutator>());
        RegisterControlClass(ControlClassOf<TTestInvertor>());
        RegisterControlClass(ControlClassOf<TTestTransCom>());
        RegisterControlClass(ControlClassOf<TTestMotor>());
        return true;
    }();
    return done;
}
// Before any test: a test that loads a document may run alone.
inline const bool SwitchingTestClassesRegistered = RegisterSwitchingTestClasses();

// Typed parameters of the test elements (texts as the inspector takes them).
inline void SetTransformer(TFlexControl* t, const QString& s, const QString& u1, const QString& u2, const QString& pk,
                           const QString& uk)
{
    TDrawnScheme::Set(t, "S ном", s);
    TDrawnScheme::Set(t, "U ном (ВН)", u1);
    TDrawnScheme::Set(t, "U ном (НН)", u2);
    TDrawnScheme::Set(t, "P кз", pk);
    TDrawnScheme::Set(t, "Uкз%", uk);
}

inline void SetMotor(TFlexControl* m, const QString& p, const QString& u, const QString& cos, const QString& eta,
                     const QString& inom, const QString& ipusk)
{
    TDrawnScheme::Set(m, "P ном", p);
    TDrawnScheme::Set(m, "U ном", u);
    TDrawnScheme::Set(m, "cos ф", cos);
    TDrawnScheme::Set(m, "кпд", eta);
    TDrawnScheme::Set(m, "K спр", QStringLiteral("1"));
    TDrawnScheme::Set(m, "I ном", inom);
    TDrawnScheme::Set(m, "I пуск", ipusk);
}

} // namespace varnex::test
