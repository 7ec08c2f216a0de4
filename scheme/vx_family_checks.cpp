/*
 * Checks an element's property values and turns each failure into a coded message in a
 * TVirtMessageList, tagged with the element's ID. The bool-returning checks report whether they
 * added anything, so a caller can tell whether any input was bad. The void checks only warn, and
 * they skip a result that is missing or not above 0. SensitivityOf supplies the ratio that
 * CheckSensitivity later tests.
 */
#include "scheme/vx_family_checks.h"

#include "platform/class_cast.h"
#include "platform/float_text.h"
#include "platform/format_float.h"
#include "scheme/calc/virt_mash.h"
#include "scheme/vx_prop.h"

#include <cmath>

namespace varnex {

bool CheckRequiredProps(const std::vector<TCustomProp*>& props, TVirtMessageList& errors, int32_t elementId)
{
    // Every failing property gets its own message, so `added` records whether any did rather than
    // stopping at the first one.
    bool added = false;
    for (TCustomProp* prop : props) {
        bool missing = false;
        // An integer of 0 or less counts as unset; a property that is neither integer nor physical
        // is never flagged.
        if (auto* integer = ClassCast<TIntProp>(prop))
            missing = integer->GetValue() <= 0;
        else if (auto* phys = ClassCast<TPhysProp>(prop))
            // A value that is no finite number (a damaged document, or one so
            // large it overflows in SI units) gives the network nothing to use.
            missing = !(phys->GetValue() > 0) || !std::isfinite(phys->ToSI());
        if (!missing)
            continue;
        errors.Add(QStringLiteral("e00Не указано ") + prop->Name(), elementId);
        added = true;
    }
    return added;
}

bool CheckAtLeast(
    TPhysProp* prop, double low, TVirtMessageList& errors, int32_t elementId, const QString& text, const QString& unit)
{
    // A NaN fails this comparison too, so it is reported. For example, low 0.4 and value 0.25 add
    // text + "0.25" + unit.
    if (prop->GetValue() >= low)
        return false;
    errors.Add(text + FormatInvariantFloat(prop->GetValue()) + unit, elementId);
    return true;
}

bool CheckAtMost(
    TPhysProp* prop, double high, TVirtMessageList& errors, int32_t elementId, const QString& text, const QString& unit)
{
    if (prop->GetValue() <= high)
        return false;
    errors.Add(text + FormatInvariantFloat(prop->GetValue()) + unit, elementId);
    return true;
}

void AddLossesError(TVirtMessageList& errors, int32_t elementId, TPhysProp* losses)
{
    errors.Add(
        QStringLiteral("e00Не верно указана мощность активных потерь Pкз=") + losses->GetDisplayValue(), elementId);
}

bool CheckLossesNotNegative(TPhysProp* losses, TVirtMessageList& errors, int32_t elementId)
{
    // A value of 0 passes; a negative value, or one whose SI conversion is infinite or NaN, is
    // reported.
    if (losses->GetValue() >= 0 && std::isfinite(losses->ToSI()))
        return false;
    AddLossesError(errors, elementId, losses);
    return true;
}

void CheckRatedCurrent(
    TVirtMessageList& list, int32_t elementId, TPhysProp* calculated, TPhysProp* rated, const QString& text)
{
    if (!calculated || !rated)
        return;
    const double value = calculated->GetValue();
    // Compares the stored values directly, without converting to SI.
    if (value > 0 && value > rated->GetValue())
        list.Add(text + calculated->GetDisplayValue() + QStringLiteral(" > ") + rated->GetDisplayValue(), elementId);
}

void CheckSettingCurrent(TVirtMessageList& list, int32_t elementId, TPhysProp* setting, TPhysProp* calculated)
{
    if (!setting || !calculated)
        return;
    // Compares in SI, so the two properties may be held in different display units.
    if (calculated->GetValue() > 0 && calculated->ToSI() > setting->ToSI())
        list.Add(QStringLiteral("w00Не верно выбран ток уставки Iуст=") + setting->GetDisplayValue() +
                     QStringLiteral(" <  Iрасч=") + calculated->GetDisplayValue(),
            elementId);
}

void CheckSensitivity(TVirtMessageList& list, int32_t elementId, TPhysProp* sensitivity, double required)
{
    if (!sensitivity)
        return;
    const double value = sensitivity->GetValue();
    // Example: required 1.5, value 1.2 gives "…Кч=1.2 < 1.5"; the required value is shown with at
    // most three decimals.
    if (value > 0 && required > value)
        list.Add(QStringLiteral("w00Не верно выбран ток уставки Кч=") + sensitivity->GetDisplayValue() +
                     QStringLiteral(" < ") + FormatFloat(QStringLiteral("0.###"), required),
            elementId);
}

void CheckSupplyVoltage(TVirtMessageList& list, int32_t elementId, TPhysProp* supplied, TPhysProp* nominal,
    double upFactor, double downFactor)
{
    if (!supplied || !nominal)
        return;
    const double u = supplied->GetValue();
    // A NaN supply voltage also returns here.
    if (!(u > 0))
        return;
    const double unom = nominal->GetValue();
    // Both bounds are tested independently. With unom 380 and upFactor 1.05, anything above 399
    // warns.
    if (u > unom * upFactor)
        list.Add(QStringLiteral("w00Подводимое напряжение выше нормы ") + supplied->GetDisplayValue() +
                     QStringLiteral(" > ") + nominal->GetDisplayValue(),
            elementId);
    if (u < unom * downFactor)
        list.Add(QStringLiteral("w00Подводимое напряжение ниже нормы ") + supplied->GetDisplayValue() +
                     QStringLiteral(" < ") + nominal->GetDisplayValue(),
            elementId);
}

double SensitivityOf(double zoneMinimum, double setting)
{
    // Covers the -1 "none found" minimum and NaN inputs. Example: minimum 600, setting 200 gives
    // 3.
    if (!(setting > 0) || !(zoneMinimum > 0))
        return 0.0;
    return zoneMinimum / setting;
}

} // namespace varnex
