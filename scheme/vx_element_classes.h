#pragma once

// The registry of the scheme's element and line classes: one class-information
// record per class (palette group caption, caption, reference table, create
// cursor, palette group), in registration order, beside the control class
// registry by which documents make their objects; and the palette: the
// classes each of its groups offers, in order.

#include "scheme/vx_class_table.h"
#include "vector/flex_control.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace varnex {

struct TVxElementClassInfo {
    TFlexControlClass Class = nullptr;
    QString GroupCaption;
    QString Caption;
    QString TableName;
    // The screen cursor number shown while an object of the class is created.
    int Cursor = 7;
    // The palette group that offers the class (pgNone: none).
    int PaletteGroup = pgNone;
};

// Screen cursor numbers of the classes' own create cursors start here.
inline constexpr int FirstElementCursor = 79;

// Registers the class in the control class registry, its create cursor, and
// appends its record to the element classes and the class to the end of its
// palette group (once per class).
void RegisterElementClass(const TVxElementClassInfo& info);
// The same, without the element list (labels, short-circuit points).
void RegisterSchemeClass(TFlexControlClass cls);
// Adds the row of a class not yet in the class table and registers the
// class: in the control class registry, its create cursor drawn from its
// symbol, its element class record and its place at the end of its palette
// group. Returns the table's row of the class (the earlier one for a class
// already there).
const TVxClassDescription& RegisterVxClass(TVxClassDescription row);

template <class T>
void RegisterElementClass()
{
    RegisterElementClass(
        TVxElementClassInfo{ControlClassOf<T>(), T::ClassGroupCaption(), T::ClassCaption(), T::ClassTableName(), 7});
}
template <class T>
void RegisterSchemeClass()
{
    RegisterSchemeClass(ControlClassOf<T>());
}

const std::vector<TVxElementClassInfo>& ElementClasses();

// Appends a class to a palette group (1 to PaletteGroupCount; once per class).
void AddPaletteClass(int group, TFlexControlClass cls);
// The classes a palette group offers, in order (none for another number).
std::vector<TFlexControlClass> PaletteClasses(int group);
// The record of a registered element class, or none.
const TVxElementClassInfo* FindElementClassInfo(TFlexControlClass cls);

// The cursor of a class name: when the name is not yet known, the resource
// ":/cursors/<name>.png" is loaded (with a GUI) and, when it exists, set in the
// screen cursor table at the next number from FirstElementCursor.
void RegisterElementCursor(const char* className);
// The cursor number registered for the class name; 7 (the standard create
// cursor) without one.
int ElementCreateCursor(const char* className);

// Index 0: the group caption; 1: the caption. False for other indexes.
bool ElementPaletteCaption(int index, const QString& group, const QString& caption, QString& result);

} // namespace varnex

// Declares a class of the scheme's palette: its control class, its create
// cursor and its palette captions from the class's static ClassGroupCaption and
// ClassCaption, the nearest ones up its parents. Leaves the class's public part
// open.
#define VARNEX_VX_PALETTE_CLASS(Name, Parent)                                                                          \
    VARNEX_FLEX_CONTROL(Name, Parent)                                                                                  \
public:                                                                                                                \
    static int GetCreateCursor() { return ::varnex::ElementCreateCursor(#Name); }                                      \
    static bool GetPaletteCaption(int index, QString& caption)                                                         \
    {                                                                                                                  \
        return ::varnex::ElementPaletteCaption(index, Name::ClassGroupCaption(), Name::ClassCaption(), caption);       \
    }

namespace varnex {

// Optionally empties list, then adds the caption of every registered element
// and line class in registration order, then "Точка КЗ".
void ListElementCaptions(QStringList& list, bool clear = true);

// Registers every scheme class in the program's order (after the shape
// classes). Calling it again is harmless.
void RegisterSchemeElementClasses();

} // namespace varnex
