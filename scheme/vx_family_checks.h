#pragma once

// What every element family shares in its calculation: the check of required
// inputs into the run's error list, and the four checks of results that add
// warnings to the run's lists. Values appear in the messages as the
// properties' display texts; a check runs only when the result it tests is
// above 0 (an element that was not energised is never warned about).

#include <QString>
#include <cstdint>
#include <vector>

namespace varnex {

class TCustomProp;
class TPhysProp;
class TVirtMessageList;

// Adds "e00Не указано <name>" with the element's ID to errors for every integer
// property whose value is not above 0 and every physical property whose stored
// value is not above 0, in list order; properties of other kinds never fail.
// True when anything was added.
bool CheckRequiredProps(const std::vector<TCustomProp*>& props, TVirtMessageList& errors, int32_t elementId);

// A value below low (or no number): text + the value in full (the display
// text may round it to the bound or to 0) + unit into errors, and true. The
// bound a typed value is put right to holds for one read from a file this way.
bool CheckAtLeast(TPhysProp* prop, double low, TVirtMessageList& errors, int32_t elementId, const QString& text,
    const QString& unit = QString());
// The same for a value above high.
bool CheckAtMost(TPhysProp* prop, double high, TVirtMessageList& errors, int32_t elementId, const QString& text,
    const QString& unit = QString());

// "e00Не верно указана мощность активных потерь Pкз=" + the losses' display text.
void AddLossesError(TVirtMessageList& errors, int32_t elementId, TPhysProp* losses);

// Short-circuit losses that may be 0 but must not be negative (nor beyond a
// number in SI): that error, and true, when they are.
bool CheckLossesNotNegative(TPhysProp* losses, TVirtMessageList& errors, int32_t elementId);

// Current above rating: calculated > rated (stored values), calculated > 0.
// Text + calculated + " > " + rated.
void CheckRatedCurrent(TVirtMessageList& list, int32_t elementId, TPhysProp* calculated, TPhysProp* rated,
    const QString& text = QStringLiteral("w00Расчетный ток больше номинального "));

// Setting below current: the calculated current above the protection setting
// "I уст", both in SI, the calculated current above 0.
void CheckSettingCurrent(TVirtMessageList& list, int32_t elementId, TPhysProp* setting, TPhysProp* calculated);

// Sensitivity: "K ч" above 0 and below the required sensitivity.
void CheckSensitivity(TVirtMessageList& list, int32_t elementId, TPhysProp* sensitivity, double required);

// Supply voltage of a consumer (the Losses list): "U вх" above 0 and above
// "U ном" x upFactor, or below "U ном" x downFactor.
void CheckSupplyVoltage(TVirtMessageList& list, int32_t elementId, TPhysProp* supplied, TPhysProp* nominal,
    double upFactor, double downFactor);

// "K ч": the zone minimum over the stored setting; 0 without a setting above 0
// or without a zone minimum (none found is -1).
double SensitivityOf(double zoneMinimum, double setting);

} // namespace varnex
