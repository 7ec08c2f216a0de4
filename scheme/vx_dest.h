#pragma once

// The consumer families: the one-input consumer (motors, conveyors, fans,
// pumps, lamps and other loads) and the two-input consumer (a machine fed by
// two cables, such as a shearer). A consumer is a constant impedance to ground
// sized from its rated power, power factor, efficiency and demand factor at the
// standard voltage of its rating; when its starting current is above its rated
// current, its node also carries the starting current.

#include "scheme/vx_element_base.h"

namespace varnex {

// The current of a consumer's rating: P (W) / U (V) / cos / efficiency (per
// cent) / sqrt(3) x 100.
double DestCalculatedCurrent(double pW, double uV, double cosf, double etaPercent);
// |(calculated - rated) / calculated|; 0 when the calculated current is 0.
double RelativeDeviation(double calculated, double rated);
// The consumer's impedance at the level u (V): the effective power
// P' = P (W) x demand factor / efficiency (per cent) x 100, |Z| = u^2 x cos / P',
// Z = |Z| cos + j |Z| sqrt(1 - cos^2).
TComplex DestImpedance(double pW, double u, double cosf, double etaPercent, double kspr);

// The inputs and results of one feed of a consumer.
struct TVxDestInput {
    T_kVt_Prop* PNom = nullptr;     // "P ном"
    T_V_Prop* UNom = nullptr;       // "U ном"
    T_A_Prop* INom = nullptr;       // "I ном"
    T_A_Prop* IPusk = nullptr;      // "I пуск"
    T_Trigonom_Prop* Cos = nullptr; // "cos ф"
    T_pers_Prop* Kpd = nullptr;     // "кпд"
    TPhysProp* Kspr = nullptr;      // "K спр"
    T_V_Prop* UIn = nullptr;        // "U вх", result
    T_A_Prop* I = nullptr;          // "I р", result

    // The inputs the calculation needs, in the order they are reported.
    std::vector<TCustomProp*> Required() const;
    // Any of the required inputs not 0.
    bool AnyGiven() const;
    double CalculatedCurrent() const;
};

class TVxDest0 : public TVxElementBase {
    VARNEX_VX_ELEMENT(TVxDest0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Приемники"); }
    static QString ClassTableName() { return QStringLiteral("tblDest"); }

    TVxDestInput Input;

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 2; }
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;
    int GetTerminalAt(int32_t, int32_t) override { return 0; }
    QString GetTerminalName(int) override { return QStringLiteral("Вход"); }
    void PropChanged(TPropList* props, TCustomProp* prop) override;

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
};

class TVxDestTwo0 : public TVxElementBase {
    VARNEX_VX_ELEMENT(TVxDestTwo0, TVxElementBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Приемники"); }
    static QString ClassTableName() { return QStringLiteral("tblDestTwo"); }

    // Feed 1 ("... (1)") and feed 2 ("... (2)").
    std::array<TVxDestInput, 2> Inputs{};
    // The second feed takes part: any of its inputs was given at the last check.
    // Decided anew by every check, so a feed emptied later builds nothing.
    bool SecondInputUsed = false;

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 4; }
    bool CanSborka() override { return false; }
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void WriteResults() override;
    void CheckResults(TVirtMashParams& Params) override;
    // Feed 2 (1) from the middle of the width to the right, else feed 1 (0).
    int GetTerminalAt(int32_t X, int32_t Y) override;
    QString GetTerminalName(int Index) override;
    TPoint GetPointKZPos(int32_t Code) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;

protected:
    using TVxElementBase::TVxElementBase;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex
