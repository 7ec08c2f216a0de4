#pragma once

// The consumers of the palette: machines and loads of a section on the
// one-input consumer family, the shearer on the two-input one, the lighting
// line that lies or stands, and the capacitor bank with a model of its own.

#include "scheme/vx_dest.h"
#include "scheme/vx_palette_element.h"

namespace varnex {

// The stored value of a power, "0.#" ("0" while 0).
QString PowerText(TPhysProp* prop);

// A consumer of the table with no more than its row.
#define VARNEX_VX_PLAIN_CONSUMER(Name, Family)                                                                         \
    class Name : public TVxPaletteElement<Name, Family> {                                                              \
        VARNEX_VX_ELEMENT(Name, Family)                                                                                \
    protected:                                                                                                         \
        using TVxPaletteElement::TVxPaletteElement;                                                                    \
    }

// A consumer that shows its rated power ("P ном") in its symbol.
#define VARNEX_VX_POWER_CONSUMER(Name)                                                                                 \
    class Name : public TVxPaletteElement<Name, TVxDest0> {                                                            \
        VARNEX_VX_ELEMENT(Name, TVxDest0)                                                                              \
    protected:                                                                                                         \
        using TVxPaletteElement::TVxPaletteElement;                                                                    \
        void GetSymbolStyle(TVxSymbolStyle& style) override { style.Texts = {PowerText(Input.PNom)}; }                 \
    }

VARNEX_VX_PLAIN_CONSUMER(TVxLebManevr, TVxDest0);
// The scraper and the cable winch are winches with symbols of their own.
VARNEX_VX_PLAIN_CONSUMER(TVxLebScreb, TVxLebManevr);
VARNEX_VX_PLAIN_CONSUMER(TVxLebKab, TVxLebManevr);
VARNEX_VX_PLAIN_CONSUMER(TVxKonveer, TVxDest0);

// "Комбайн": two feeds; feed 2 at the lower left edge and at the right half of
// the top edge.
class TVxKobain : public TVxPaletteElement<TVxKobain, TVxDestTwo0> {
    VARNEX_VX_ELEMENT(TVxKobain, TVxDestTwo0)
public:
    int GetTerminalAt(int32_t X, int32_t Y) override;

protected:
    using TVxPaletteElement::TVxPaletteElement;
};

VARNEX_VX_PLAIN_CONSUMER(TVxSamohVagon, TVxDest0);
VARNEX_VX_POWER_CONSUMER(TVxVent);
VARNEX_VX_PLAIN_CONSUMER(TVxBunkPeregr, TVxDest0);
VARNEX_VX_POWER_CONSUMER(TVxElektroSverlo);
VARNEX_VX_POWER_CONSUMER(TVxBur);

// "Двигатель": the consumer with its winding connection, in a table of its own.
class TVxMotor : public TVxPaletteElement<TVxMotor, TVxDest0> {
    VARNEX_VX_ELEMENT(TVxMotor, TVxDest0)
public:
    static QString ClassTableName() { return QStringLiteral("TBLMOTOR"); }

    TConnectMotorProp* ConnectProp = nullptr; // "Подключение"

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void CreateProperties() override;
    void GetSymbolStyle(TVxSymbolStyle& style) override { style.Texts = {PowerText(Input.PNom)}; }
};

VARNEX_VX_POWER_CONSUMER(TVxPump);
VARNEX_VX_PLAIN_CONSUMER(TVxLamp, TVxDest0);

// "Линия освещения": lamps along a line that lies (13 x 2 mm) or stands.
class TVxLineOsv : public TVxPaletteElement<TVxLineOsv, TVxDest0> {
    VARNEX_VX_ELEMENT(TVxLineOsv, TVxDest0)
public:
    TIntProp* CountProp = nullptr;               // "Количество"
    TOrientationProp* OrientationProp = nullptr; // "Положение"

    bool CanSborka() override { return false; }
    void PropChanged(TPropList* props, TCustomProp* prop) override;

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void CreateProperties() override;
    void InitControl() override;
    TEnumProp* OrientationProperty() const override { return OrientationProp; }
    void GetSymbolStyle(TVxSymbolStyle& style) override { style.Count = CountProp->GetValue(); }
};

VARNEX_VX_PLAIN_CONSUMER(TVxSpeaker, TVxDest0);

// "Нагребная машина": not assembled in a row.
class TVxPogrNagrMsh : public TVxPaletteElement<TVxPogrNagrMsh, TVxDest0> {
    VARNEX_VX_ELEMENT(TVxPogrNagrMsh, TVxDest0)
public:
    bool CanSborka() override { return false; }

protected:
    using TVxPaletteElement::TVxPaletteElement;
};

VARNEX_VX_PLAIN_CONSUMER(TVxElPriemnik1, TVxDest0);
VARNEX_VX_PLAIN_CONSUMER(TVxUchastok, TVxDest0);

// "Батарея статических конденсаторов": a reactance to ground of its rated
// reactive power at the standard level of its voltage.
class TVxKondens : public TVxPaletteElement<TVxKondens, TVxDest0> {
    VARNEX_VX_ELEMENT(TVxKondens, TVxDest0)
public:
    static QString ClassTableName() { return QStringLiteral("TBLCONDENSATOR"); }

    T_kVar_Prop* QProp = nullptr; // "Q ном"

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 2; }
    bool CheckParams(TVirtMashParams& Params) override;
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override;
    void CheckResults(TVirtMashParams&) override {}
    // Both ends of an assembly's jumper meet at the middle of the top edge.
    TPoint GetSborkaInPoint() override;
    TPoint GetSborkaOutPoint() override;

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void CreateProperties() override;
};

#undef VARNEX_VX_PLAIN_CONSUMER
#undef VARNEX_VX_POWER_CONSUMER

} // namespace varnex
