#pragma once

// The property dictionary: for each property caption of the scheme's elements,
// its long description (with the unit in trailing parentheses), the column of
// the element's reference table that holds its catalogue value, and its place
// in the display order (the order of registration). Filled with the fixed table
// on first use; RegisterPropCaption/RegisterPropField append to it.
//
// Captions are property names, so they are compared as the property list
// compares names: letter case ignored. Fields are compared exactly.

#include <QString>

namespace varnex {

class TStringList;

// The order of a caption the dictionary does not hold.
inline constexpr int UnknownPropOrder = 1000000;

// Append an entry; a caption already present raises Exception
// "Дублирование свойства <caption>".
void RegisterPropCaption(const QString& Caption, const QString& Description);
void RegisterPropField(const QString& Caption, const QString& Description, const QString& Field);

// The description of a caption; "" when not registered.
QString PropDescription(const QString& Caption);
// The first caption registered with the field (exact match); "" for none and
// for an empty field.
QString PropCaptionByField(const QString& Field);
// The unit of a caption: the text inside the last parentheses that end its
// trimmed description, followed by one space ("кВ "); "" when there is none.
QString PropUnitText(const QString& Caption);
// The caption's place in the display order, 0-based; UnknownPropOrder when not
// registered.
int PropOrder(const QString& Caption);
// The number of entries and the caption at a place ("" outside).
int PropDictionaryCount();
QString PropCaptionAt(int Order);

// Stable sorts by display order. SortPropsByOrder keys each entry on the name
// of its object, a property (an entry without one sorts last);
// SortCaptionsByOrder keys each entry on its text. Objects move with their
// entries.
void SortPropsByOrder(TStringList& List);
void SortCaptionsByOrder(TStringList& List);

} // namespace varnex
