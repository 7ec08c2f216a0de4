#pragma once

// The property kinds of the electrical scheme: physical quantities with units,
// the domain's enumerations, the short-circuit place, and the descriptive
// properties every element carries; with the nearest standard voltage and the
// shared checks of required parameters.

#include "vector/value_props.h"

#include <QString>
#include <functional>
#include <vector>

namespace varnex {

class TStringList;

// ---------------------------------------------------------------------------
// A physical quantity: a double in the property's own unit, shown with its unit
// text. A result of the calculation is not stored (results never go into
// documents) and is zeroed before every run.
class TPhysProp : public TDoubleProp {
    VARNEX_CLASS(TPhysProp, TDoubleProp)
public:
    explicit TPhysProp(bool isResult = false);

    // The unit text shown after the value.
    const QString& Unit() const { return FUnit; }
    // The decimal exponent of the unit relative to the SI unit (3 for "кВ").
    int32_t Exponent() const { return FExponent; }
    bool IsResult() const { return FIsResult; }

    // The value in the SI unit: value x 10^Exponent.
    double ToSI() const;
    double ToSISquared() const;
    // Sets the value from one in the SI unit (x / 10^Exponent) through the
    // change protocol; does nothing for an exponent outside -12, -6, -3, -2, 0,
    // 3, 6, 12.
    void FromSI(double value);

    // The value with "0.##" ("0.###" for resistances), a space and the unit.
    QString GetDisplayValue() override;
    // Typed text: a unit the trimmed text ends with is dropped; the number may
    // use "." or ",". Anything else raises EConvertError and changes nothing.
    void SetDisplayValue(const QString& text) override;

protected:
    void SetUnit(const QString& unit, int32_t exponent);
    void SetDisplayPattern(const QString& pattern) { FDisplayPattern = pattern; }

private:
    QString FUnit;
    int32_t FExponent = 0;
    bool FIsResult;
    QString FDisplayPattern;
};

#define VARNEX_PHYS_UNIT(Name, Parent)                                                                                 \
    class Name : public Parent {                                                                                       \
        VARNEX_CLASS(Name, Parent)                                                                                     \
    public:                                                                                                            \
        explicit Name(bool isResult = false);                                                                          \
    }

VARNEX_PHYS_UNIT(T_V_Prop, TPhysProp);        // "В"
VARNEX_PHYS_UNIT(T_kV_Prop, T_V_Prop);        // "кВ", 3
VARNEX_PHYS_UNIT(T_A_Prop, TPhysProp);        // "А"
VARNEX_PHYS_UNIT(T_kA_Prop, T_A_Prop);        // "кА", 3
VARNEX_PHYS_UNIT(T_Vt_Prop, TPhysProp);       // "Вт"
VARNEX_PHYS_UNIT(T_kVt_Prop, T_Vt_Prop);      // "кВт", 3
VARNEX_PHYS_UNIT(T_Var_Prop, TPhysProp);      // "Вар"
VARNEX_PHYS_UNIT(T_kVar_Prop, T_Var_Prop);    // "кВар", 3
VARNEX_PHYS_UNIT(T_VA_Prop, TPhysProp);       // "ВА"
VARNEX_PHYS_UNIT(T_kVA_Prop, T_VA_Prop);      // "кВА", 3
VARNEX_PHYS_UNIT(T_MVA_Prop, T_VA_Prop);      // "МВА", 6
VARNEX_PHYS_UNIT(T_pers_Prop, TPhysProp);     // "%"
VARNEX_PHYS_UNIT(T_Om_Prop, TPhysProp);       // "Ом", shown with "0.###"
VARNEX_PHYS_UNIT(T_OmM_Prop, TPhysProp);      // "Ом/м", shown with "0.###"
VARNEX_PHYS_UNIT(T_OmKm_Prop, T_OmM_Prop);    // "Ом/км", -3
VARNEX_PHYS_UNIT(T_mt_Prop, TPhysProp);       // "м"
VARNEX_PHYS_UNIT(T_Trigonom_Prop, TPhysProp); // no unit

#undef VARNEX_PHYS_UNIT

// ---------------------------------------------------------------------------
// Enumerations of the domain. Documents store the item text.

// Cable cross-section; shown with " мм2" after the item.
class TAreaSectionProp : public TEnumProp {
    VARNEX_CLASS(TAreaSectionProp, TEnumProp)
public:
    TAreaSectionProp();
    QString GetDisplayValue() override;
};

#define VARNEX_ENUM_KIND(Name)                                                                                         \
    class Name : public TEnumProp {                                                                                    \
        VARNEX_CLASS(Name, TEnumProp)                                                                                  \
    public:                                                                                                            \
        Name();                                                                                                        \
    }

VARNEX_ENUM_KIND(TMaterialProp);        // copper, aluminium, steel-aluminium
VARNEX_ENUM_KIND(TOrientationProp);     // horizontal, vertical
VARNEX_ENUM_KIND(TOrientation4Prop);    // up, down, right, left
VARNEX_ENUM_KIND(TStateCommutatorProp); // switched off, on
VARNEX_ENUM_KIND(TConnectMotorProp);    // star, delta, none
VARNEX_ENUM_KIND(TPenWidthProp);        // "1" to "11"; not stored
VARNEX_ENUM_KIND(TPenStyleProp);        // pictures of the pen styles; not stored

#undef VARNEX_ENUM_KIND

// ---------------------------------------------------------------------------
// The terminal a short-circuit point stands at: input k is k, output k is
// k x 0x10000, 0 none.
class TPlacePointKZProp : public TIntProp {
    VARNEX_CLASS(TPlacePointKZProp, TIntProp)
public:
    TPlacePointKZProp() = default;
    // "- x -", "Вход", "Вход 2", "Выход", "Выход 2" ...
    QString GetDisplayValue() override;
};

// ---------------------------------------------------------------------------
// Descriptive properties: read-only and not stored unless said otherwise.

// A caption of the owner's class for a palette (0 group, 1 item), which the
// owner gives through OnGetPaletteCaption; "" without an answer.
class TPaletteCaptionProp : public TStrProp {
    VARNEX_CLASS(TPaletteCaptionProp, TStrProp)
public:
    explicit TPaletteCaptionProp(int32_t index);
    int32_t CaptionIndex() const { return FIndex; }
    QString GetValue() override;

    std::function<bool(int32_t Index, QString& Caption)> OnGetPaletteCaption;

private:
    int32_t FIndex;
};

// "Группа": the owner's palette group caption.
class TGroupProp : public TPaletteCaptionProp {
    VARNEX_CLASS(TGroupProp, TPaletteCaptionProp)
public:
    TGroupProp() : TPaletteCaptionProp(0) {}
};

// "Элемент": the owner's class caption.
class TClassProp : public TPaletteCaptionProp {
    VARNEX_CLASS(TClassProp, TPaletteCaptionProp)
public:
    TClassProp() : TPaletteCaptionProp(1) {}
};

// "Тип": the catalogue type name; stored, and changed through its edit form
// (the reference database browser) and by loading catalogue values.
class TTypeProp : public TStrProp {
    VARNEX_CLASS(TTypeProp, TStrProp)
public:
    TTypeProp() = default;
};

// "Метки": the element's labels, changed through the labels editor form.
class TListLabelsProp : public TCustomProp {
    VARNEX_CLASS(TListLabelsProp, TCustomProp)
public:
    TListLabelsProp();
    QString GetDisplayValue() override; // "----->"
};

// What a line knows about the object linked at one of its ends.
struct TLinkEndInfo {
    bool Linked = false;
    QString Name; // the linked object's name
    bool IsElement = false;
    QString TerminalName; // the element's name for the terminal under the line's end point
};

// "Начало" / "Конец": the object linked at a line's begin (0) or end (1). The
// line fills in TLinkEndInfo through OnGetLinkEnd.
class TAutoLinkControlProp : public TCustomProp {
    VARNEX_CLASS(TAutoLinkControlProp, TCustomProp)
public:
    explicit TAutoLinkControlProp(int32_t linkIndex);
    int32_t LinkIndex() const { return FLinkIndex; }
    // "- x -" when unlinked; the name; for an element with a named terminal
    // there, "name (terminal)".
    QString GetDisplayValue() override;

    std::function<void(int32_t LinkIndex, TLinkEndInfo& Info)> OnGetLinkEnd;

private:
    int32_t FLinkIndex;
};

// ---------------------------------------------------------------------------

// The standard voltage (6, 12, 27, 42, 60, 133, 230, 400, 690, 1200, 6300,
// 10500 V) nearest to u; a tie goes to the higher one; above the table 10500.
double NearestStdVoltage(double u);

// Adds "e00Не указано <name>" to errors, with the property's owner object, for
// every integer or physical property of props whose value is not above 0.
// True when anything was added.
bool CheckRequiredProps(const std::vector<TCustomProp*>& props, TStringList& errors);

// Clear or set the visible style bit of each property.
void HideProps(const std::vector<TCustomProp*>& props);
void ShowProps(const std::vector<TCustomProp*>& props);

} // namespace varnex
