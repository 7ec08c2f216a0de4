#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace varnex {

// Windows-1251 (Cyrillic), our own table. Every one of the 256 bytes maps to a
// character and back (0x98, unassigned in the code page, maps to U+0098).
QChar Cp1251ToChar(unsigned char byte);
QString DecodeCp1251(QByteArrayView bytes);
// Characters the code page lacks become '?'.
QByteArray EncodeCp1251(const QString& text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);

// The reading rule for text files: a line is UTF-8 when it is valid UTF-8,
// otherwise Windows-1251 (files written by the Windows program). Every
// character is kept, a leading U+FEFF included.
QString DecodeTextLine(QByteArrayView line);

// Decodes a whole text, line by line by the rule above. Line ends are kept; a
// leading UTF-8 byte order mark is dropped.
QString DecodeText(QByteArrayView text);

} // namespace varnex
