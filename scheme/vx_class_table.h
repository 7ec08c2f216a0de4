#pragma once

// The palette's element and line classes as data: for each class, in the
// order the program registers them, its control class, its captions and
// reference table, its palette group, its fixed size in millimetres (two
// sizes for a class that lies or stands), the layout of its own link points,
// its symbol's drawing and whether assembled copies are joined by jumpers.
// The concrete classes (vx_palette_element.h) read their row; the palette,
// its icons, the create cursors and the symbol sheets read the table.
//
// A new class of an existing family is its declaration (a TVxPaletteElement,
// see vx_palette_classes.h), a row made with VxElementRow, and its symbol's
// drawing; RegisterVxClass registers it with everything that reads the table.

#include "platform/geometry.h"
#include "scheme/vx_symbols.h"
#include "vector/flex_control.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <cstdint>
#include <deque>
#include <span>

namespace varnex {

// The palette's groups, in the order of its buttons.
enum TVxPaletteGroup : int {
    pgNone,
    pgSources,
    pgReactors,
    pgTransformers,
    pgSwitching,
    pgConverters,
    pgLines,
    pgConsumers,
    pgCompensators,
    pgNodes,
    pgFittings,
    pgPrimitives,
};
inline constexpr int PaletteGroupCount = pgPrimitives;

// A link point relative to the element's top-left corner, for a size W x H in
// document units: x = W x XMul div XDiv, y = H x YMul div YDiv (integer
// division). With XDivFirst, x = (W div XDiv) x XMul.
struct TVxLinkPointRule {
    int32_t XMul = 0;
    int32_t XDiv = 1;
    int32_t YMul = 0;
    int32_t YDiv = 1;
    bool XDivFirst = false;
    TPoint At(int32_t w, int32_t h) const;
};

// How "Положение" chooses between the two sizes and layouts of a class.
enum class TVxOrientationKind : uint8_t {
    None,
    // TOrientationProp: index 1 (vertical) takes the second size.
    TwoWay,
    // TOrientation4Prop: indexes 2 and 3 take the second size.
    FourWay,
};

struct TVxClassDescription {
    TFlexControlClass Class = nullptr;
    // The class's stored name (its control class's).
    const char* ClassName = nullptr;
    // The family's palette group caption and reference table.
    QString GroupCaption;
    QString TableName;
    QString Caption;
    // The palette group that offers the class (pgNone: none).
    int PaletteGroup = pgNone;
    bool IsLine = false;
    // Millimetres; the second size and layout go with the second orientation.
    int32_t WidthMm = 0;
    int32_t HeightMm = 0;
    int32_t SecondWidthMm = 0;
    int32_t SecondHeightMm = 0;
    TVxOrientationKind Orientation = TVxOrientationKind::None;
    // Empty: the family's (or the element base's) link points.
    std::span<const TVxLinkPointRule> Points;
    std::span<const TVxLinkPointRule> SecondPoints;
    // Assembled copies are joined by jumpers (TVxPeremych).
    bool JumperAssembly = false;
    TVxSymbolPaint Symbol = nullptr;

    // The size in document units for an orientation index.
    bool IsSecondOrientation(int index) const;
    int32_t Width(int orientation = 0) const;
    int32_t Height(int orientation = 0) const;
    std::span<const TVxLinkPointRule> PointsFor(int orientation) const;
};

// The row of an element class T of a family (the family gives the group
// caption and the reference table), w x h millimetres, with its own link
// points (none: the family's).
TVxClassDescription VxClassRow(TFlexControlClass cls, const QString& groupCaption, const QString& tableName,
    const QString& caption, int paletteGroup, TVxSymbolPaint symbol);
template <class T>
TVxClassDescription VxElementRow(const char* caption, int paletteGroup, int32_t wMm, int32_t hMm,
    std::span<const TVxLinkPointRule> points, bool jumper, TVxSymbolPaint symbol)
{
    TVxClassDescription d = VxClassRow(ControlClassOf<T>(), T::ClassGroupCaption(), T::ClassTableName(),
        QString::fromUtf8(caption), paletteGroup, symbol);
    d.WidthMm = d.SecondWidthMm = wMm;
    d.HeightMm = d.SecondHeightMm = hMm;
    d.Points = d.SecondPoints = points;
    d.JumperAssembly = jumper;
    return d;
}
// The row of a line class T (its icon shows the symbol across the square).
template <class T>
TVxClassDescription VxLineRow(const char* caption, int paletteGroup, TVxSymbolPaint symbol)
{
    TVxClassDescription d = VxClassRow(ControlClassOf<T>(), T::ClassGroupCaption(), T::ClassTableName(),
        QString::fromUtf8(caption), paletteGroup, symbol);
    d.IsLine = true;
    return d;
}
// The row of a class that lies or stands: the second orientation's size and
// link points.
TVxClassDescription VxTurningRow(TVxClassDescription d, TVxOrientationKind kind, int32_t w2Mm, int32_t h2Mm,
    std::span<const TVxLinkPointRule> points2);

// Every class of the table in registration order: the program's own (38
// elements and the two lines, RegisterSchemeElementClasses) first, then any
// registered later.
const std::deque<TVxClassDescription>& VxClassDescriptions();
// The row of a class name (letter case as stored), or none.
const TVxClassDescription* FindVxClassDescription(const QString& className);
const TVxClassDescription* FindVxClassDescription(const char* className);

// Appends the row of a class not yet in the table (RegisterVxClass in
// vx_element_classes.h also registers the class); returns the table's row of
// the class.
const TVxClassDescription& AddVxClassRow(TVxClassDescription row);

// The palette's picture of a class: its symbol in its own proportions,
// centred in a square of size pixels (transparent around it). A line class
// shows a line. Empty for a class name that is not in the table.
QImage ElementClassImage(const QString& className, int size);
// The same as an icon with pictures of 16, 24 and 32 pixels.
QIcon ElementClassIcon(const QString& className);
// The class's palette caption ("" for a class name that is not in the table).
QString ElementClassCaption(const QString& className);

} // namespace varnex
