#pragma once

// Conversions of property values (TVariant). They follow the rules of property
// values: numbers to text with "." whatever the locale, text to integer in
// decimal, a float to an integer rounded half to even. A failed conversion
// raises EConvertError; nothing is changed.

#include "platform/variant.h"

#include <QString>
#include <cstdint>

namespace varnex {

// The name of a type code for messages ("Integer", "String", ...).
QString VarTypeName(int32_t code);

// Integer conversions refuse values outside the target range.
int64_t VarAsInt64(const TVariant& v);
int32_t VarAsInteger(const TVariant& v);
// Also takes a negative 32-bit integer, as its bit pattern.
uint32_t VarAsLongWord(const TVariant& v);
// Text is read with "." as the separator.
double VarAsDouble(const TVariant& v);
// Numbers: non-zero; text: "True"/"False" (any letter case) or a number.
bool VarAsBoolean(const TVariant& v);
// Numbers in decimal or float text with "."; Boolean "True"/"False"; empty and
// null give "". Arrays raise.
QString VarToStr(const TVariant& v);

// Decimal integer text (optional blanks around, optional sign) to a 32-bit
// integer; raises EConvertError "'%s' is not a valid integer value", or, for
// a whole number past either end, "'%s' is too large for this property: at
// most %d" ("too small ... at least").
int32_t StrToInt32(const QString& text);
// The same within 0..4294967295; a negative value that fits 32 bits signed is
// taken as its bit pattern.
uint32_t StrToUInt32(const QString& text);

} // namespace varnex
