#pragma once

// The fixed texts of the scheme's properties, generated into vx_prop_tables.cpp
// by scripts/gen_prop_tables.py (copied, never retyped: several captions mix
// Latin and Cyrillic letters that look alike).

namespace varnex {

// One row of the property dictionary: the caption (the property's name), its
// long description (a unit in trailing parentheses) and the column of the
// element's reference table ("" for none). The row's position is the caption's
// place in the display order.
struct TPropDictionaryRow {
    const char8_t* Caption;
    const char8_t* Description;
    const char8_t* Field;
};

inline constexpr int PropDictionaryRowCount = 110;
extern const TPropDictionaryRow PropDictionaryRows[PropDictionaryRowCount];

// The item texts of the enumeration properties, in index order.
extern const char8_t* const TAreaSectionPropItems[16];
extern const char8_t* const TMaterialPropItems[3];
extern const char8_t* const TOrientationPropItems[2];
extern const char8_t* const TOrientation4PropItems[4];
extern const char8_t* const TStateCommutatorPropItems[2];
extern const char8_t* const TConnectMotorPropItems[3];
extern const char8_t* const TPenStylePropItems[5];

} // namespace varnex
