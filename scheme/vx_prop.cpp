/*
 * Implements the scheme's property kinds. Physical quantities hold a double in their own unit and
 * convert to and from SI by a decimal exponent. They display with a format pattern and the unit,
 * and parse typed text through the property change protocol. Enumerations fill their items from
 * string tables in constructors. Descriptive properties ask their owner for text through callback
 * members set by that owner, and fall back to fixed text when no answer comes. Free helpers pick
 * the nearest standard voltage and report or hide lists of properties.
 */
#include "scheme/vx_prop.h"

#include "platform/exceptions.h"
#include "platform/format_float.h"
#include "platform/string_list.h"
#include "scheme/vx_prop_tables.h"

#include <cmath>
#include <iterator>

namespace varnex {

namespace {

// 10^n for n >= 0, exact up to 10^22.
double PowerOfTen(int32_t n)
{
    // Powers above 10^22 are not exact in a double anyway, so std::pow is used for them.
    if (n > 22)
        return std::pow(10.0, n);
    // Repeated multiplication by 10 stays exact up to 10^22, because each of those powers is
    // representable as a double.
    double p = 1;
    for (int32_t i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// x x 10^n, correctly rounded while the power is exact (a division rather than
// a product with an inexact 10^-n).
double ScaleByPowerOfTen(double x, int32_t n) { return n >= 0 ? x * PowerOfTen(n) : x / PowerOfTen(-n); }

// The tables hold UTF-8 bytes as char8_t; the cast lets QString::fromUtf8 read them. Items are
// added in table order, which fixes their indexes.
template <size_t N>
void AddItems(TEnumProp& prop, const char8_t* const (&items)[N])
{
    for (const char8_t* item : items)
        prop.AddItem(QString::fromUtf8(reinterpret_cast<const char*>(item)));
}

} // namespace

// ---------------------------------------------------------------------------
// TPhysProp

TPhysProp::TPhysProp(bool isResult) : FIsResult(isResult), FDisplayPattern(QStringLiteral("0.##"))
{
    // A result property gets the no-store style at construction, so it never goes into a document.
    if (isResult)
        IncludeStyle(psDontStore);
}

void TPhysProp::SetUnit(const QString& unit, int32_t exponent)
{
    FUnit = unit;
    FExponent = exponent;
}

// Example: a "кВ" value of 10.5 gives 10.5 x 1000 = 10500. An "Ом/км" value of 0.2 (exponent -3)
// is divided by 1000 and gives 0.0002.
double TPhysProp::ToSI() const { return ScaleByPowerOfTen(GetValue(), FExponent); }

double TPhysProp::ToSISquared() const
{
    const double si = ToSI();
    return si * si;
}

void TPhysProp::FromSI(double value)
{
    switch (FExponent) {
    case -12:
    case -6:
    case -3:
    case -2:
    case 0:
    case 3:
    case 6:
    // Example: 10500 V into a "кВ" property sets 10500 / 1000 = 10.5. For exponent -3 the value is
    // multiplied by 1000. Values go through SetValue and so through the change protocol.
    case 12: SetValue(ScaleByPowerOfTen(value, -FExponent)); break;
    default: break;
    }
}

// FormatFloat applies the pattern, so "0.##" shows at most two decimals.
QString TPhysProp::GetDisplayValue() { return FormatFloat(FDisplayPattern, GetValue()) + u' ' + FUnit; }

void TPhysProp::SetDisplayValue(const QString& text)
{
    // The unit counts only at the end: "В" also occurs inside "кВ", "м" inside "мм2".
    QString number = text.trimmed();
    // Example: with unit "кВ", "12 кВ" becomes "12 ". Only a unit at the very end is chopped, and
    // the match is case-sensitive.
    if (!FUnit.isEmpty() && number.endsWith(FUnit))
        number.chop(FUnit.size());
    const std::optional<double> value = ParseUserFloat(number);
    // The exception is thrown before any value is written, so the property keeps its old value.
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    // Goes through SetPropValue with an empty sub-name, so the normal change and notification path
    // applies.
    SetPropValue(QString(), TVariant(*value));
}

#define VARNEX_PHYS_UNIT_IMPL(Name, Parent, UnitText, Exp)                                                             \
    Name::Name(bool isResult) : Parent(isResult) { SetUnit(QStringLiteral(UnitText), Exp); }

VARNEX_PHYS_UNIT_IMPL(T_V_Prop, TPhysProp, "В", 0)
VARNEX_PHYS_UNIT_IMPL(T_kV_Prop, T_V_Prop, "кВ", 3)
VARNEX_PHYS_UNIT_IMPL(T_A_Prop, TPhysProp, "А", 0)
VARNEX_PHYS_UNIT_IMPL(T_kA_Prop, T_A_Prop, "кА", 3)
VARNEX_PHYS_UNIT_IMPL(T_Vt_Prop, TPhysProp, "Вт", 0)
VARNEX_PHYS_UNIT_IMPL(T_kVt_Prop, T_Vt_Prop, "кВт", 3)
VARNEX_PHYS_UNIT_IMPL(T_Var_Prop, TPhysProp, "Вар", 0)
VARNEX_PHYS_UNIT_IMPL(T_kVar_Prop, T_Var_Prop, "кВар", 3)
VARNEX_PHYS_UNIT_IMPL(T_VA_Prop, TPhysProp, "ВА", 0)
VARNEX_PHYS_UNIT_IMPL(T_kVA_Prop, T_VA_Prop, "кВА", 3)
VARNEX_PHYS_UNIT_IMPL(T_MVA_Prop, T_VA_Prop, "МВА", 6)
VARNEX_PHYS_UNIT_IMPL(T_pers_Prop, TPhysProp, "%", 0)
VARNEX_PHYS_UNIT_IMPL(T_mt_Prop, TPhysProp, "м", 0)
VARNEX_PHYS_UNIT_IMPL(T_Trigonom_Prop, TPhysProp, "", 0)

#undef VARNEX_PHYS_UNIT_IMPL

// Resistances are shown with one more decimal.
T_Om_Prop::T_Om_Prop(bool isResult) : TPhysProp(isResult)
{
    SetUnit(QStringLiteral("Ом"), 0);
    SetDisplayPattern(QStringLiteral("0.###"));
}

T_OmM_Prop::T_OmM_Prop(bool isResult) : TPhysProp(isResult)
{
    SetUnit(QStringLiteral("Ом/м"), 0);
    SetDisplayPattern(QStringLiteral("0.###"));
}

T_OmKm_Prop::T_OmKm_Prop(bool isResult) : T_OmM_Prop(isResult) { SetUnit(QStringLiteral("Ом/км"), -3); }

// ---------------------------------------------------------------------------
// Enumerations

TAreaSectionProp::TAreaSectionProp() { AddItems(*this, TAreaSectionPropItems); }

QString TAreaSectionProp::GetDisplayValue()
{
    const QString item = TEnumProp::GetDisplayValue();
    // An empty item (no selection) stays empty instead of showing a bare " мм2".
    return item.isEmpty() ? item : item + QStringLiteral(" мм2");
}

TMaterialProp::TMaterialProp() { AddItems(*this, TMaterialPropItems); }
TOrientationProp::TOrientationProp() { AddItems(*this, TOrientationPropItems); }
TOrientation4Prop::TOrientation4Prop() { AddItems(*this, TOrientation4PropItems); }
TStateCommutatorProp::TStateCommutatorProp() { AddItems(*this, TStateCommutatorPropItems); }
TConnectMotorProp::TConnectMotorProp() { AddItems(*this, TConnectMotorPropItems); }

TPenWidthProp::TPenWidthProp()
{
    // Eleven items, "1" to "11", matching the width items that PenWidthOfIndex and IndexOfPenWidth
    // use.
    for (int width = 1; width <= 11; ++width)
        AddItem(QString::number(width));
    IncludeStyle(psDontStore);
}

TPenStyleProp::TPenStyleProp()
{
    AddItems(*this, TPenStylePropItems);
    IncludeStyle(psDontStore);
}

// ---------------------------------------------------------------------------
// TPlacePointKZProp

QString TPlacePointKZProp::GetDisplayValue()
{
    // Example: 3 shows "Вход 3", 1 shows "Вход" and 0x20000 shows "Выход 2". Any code of 0x10000
    // or more counts as an output, and only its upper 16 bits give the number.
    const uint32_t code = static_cast<uint32_t>(GetValue());
    if (code == 0)
        return QStringLiteral("- x -");
    QString kind = QStringLiteral("Вход");
    uint32_t number = code;
    if (code >= 0x10000) {
        kind = QStringLiteral("Выход");
        number = code >> 16;
    }
    return number == 1 ? kind : kind + u' ' + QString::number(number);
}

// ---------------------------------------------------------------------------
// Descriptive properties

TPaletteCaptionProp::TPaletteCaptionProp(int32_t index) : FIndex(index) { IncludeStyle(psReadOnly | psDontStore); }

QString TPaletteCaptionProp::GetValue()
{
    QString caption;
    // Without a handler, or when the handler returns false, the caption is empty.
    if (OnGetPaletteCaption && OnGetPaletteCaption(FIndex, caption))
        return caption;
    return QString();
}

TListLabelsProp::TListLabelsProp() { IncludeStyle(psReadOnly | psDontStore); }

QString TListLabelsProp::GetDisplayValue() { return QStringLiteral("----->"); }

TAutoLinkControlProp::TAutoLinkControlProp(int32_t linkIndex) : FLinkIndex(linkIndex)
{
    IncludeStyle(psReadOnly | psDontStore);
}

QString TAutoLinkControlProp::GetDisplayValue()
{
    TLinkEndInfo info;
    // Without a handler the info keeps its defaults (not linked), so "- x -" is shown.
    if (OnGetLinkEnd)
        OnGetLinkEnd(FLinkIndex, info);
    if (!info.Linked)
        return QStringLiteral("- x -");
    if (info.IsElement && !info.TerminalName.isEmpty())
        return info.Name + QStringLiteral(" (") + info.TerminalName + u')';
    return info.Name;
}

// ---------------------------------------------------------------------------

double NearestStdVoltage(double u)
{
    // Must stay in ascending order: the scan relies on the distance falling until the nearest
    // entry is passed.
    static const double table[] = {6, 12, 27, 42, 60, 133, 230, 400, 690, 1200, 6300, 10500};
    double best = std::fabs(u - table[0]);
    for (size_t i = 1; i < std::size(table); ++i) {
        const double distance = std::fabs(u - table[i]);
        // The first growth in distance means the previous entry was nearest. Example: u = 300
        // gives distances of 70 to 230 and 100 to 400, so the result is 230. For u = 315 both
        // distances are 85, the scan goes on, and 400 wins the tie.
        if (distance > best)
            return table[i - 1];
        best = distance;
    }
    return table[std::size(table) - 1];
}

bool CheckRequiredProps(const std::vector<TCustomProp*>& props, TStringList& errors)
{
    bool added = false;
    for (TCustomProp* prop : props) {
        bool missing = false;
        // A property that is neither integer nor physical is never reported, whatever its value.
        if (auto* integer = dynamic_cast<TIntProp*>(prop))
            missing = integer->GetValue() <= 0;
        else if (auto* phys = dynamic_cast<TPhysProp*>(prop))
            missing = !(phys->GetValue() > 0);
        if (!missing)
            continue;
        // The property's owner's owner is attached to the error line; it is null when the property
        // has no owner.
        TObject* owner = prop->Owner() ? prop->Owner()->Owner() : nullptr;
        errors.AddObject(QStringLiteral("e00Не указано ") + prop->Name(), owner);
        added = true;
    }
    return added;
}

void HideProps(const std::vector<TCustomProp*>& props)
{
    // Null entries are skipped, and only the visible bit changes, so other style bits such as
    // no-store keep their values.
    for (TCustomProp* prop : props)
        if (prop)
            prop->SetStyle(static_cast<uint8_t>(prop->Style() & ~psVisible));
}

void ShowProps(const std::vector<TCustomProp*>& props)
{
    for (TCustomProp* prop : props)
        if (prop)
            prop->SetStyle(static_cast<uint8_t>(prop->Style() | psVisible));
}

} // namespace varnex
