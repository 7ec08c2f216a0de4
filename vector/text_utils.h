#pragma once

// Text helpers of the document stream and the properties: prefixes, quoting,
// trimming, fields, hex pairs and float text with "." whatever the locale.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace varnex {

// Compares the first n characters, n the shorter length; an empty string matches.
bool TextStartsWith(const QString& a, const QString& b);
// The value starts with "(" or "{", or holds a character below 33 or a single quote.
bool ValueNeedsQuotes(QStringView text);
// Trimming of the stream: characters up to the blank (code 32) at the ends go;
// anything above (a no-break space) is data.
QStringView TrimBlanksLeft(QStringView text);
QStringView TrimBlanksRight(QStringView text);
QStringView TrimBlanks(QStringView text);
// The value of an upper-case hex digit ("0"-"9", "A"-"F"), or -1.
int HexDigitValue(QChar c);
// The n-th field (from 1) of the text split at delimiter; empty when there are fewer.
QString NthWord(const QString& text, int n, QChar delimiter);
QString ByteToHexPair(uint8_t value);
// Decodes two upper-case hex digits; raises EConvertError on any other character.
uint8_t HexPairToByte(QChar high, QChar low);
bool TryHexPairToByte(QChar high, QChar low, uint8_t& value);
// Float text with "." whatever the locale (15 significant digits, shortest form).
QString FloatToInvariantText(double value);
// Raises EConvertError when the text is not a number.
double InvariantTextToFloat(const QString& text);

} // namespace varnex
