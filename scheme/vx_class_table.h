#pragma once

// The palette's element and line classes as data: for each class, in the
// order the program registers them, its caption, its fixed size in
// millimetres (two sizes for a class that lies or stands), the layout of its
// own link points, its symbol and whether assembled copies are joined by
// jumpers. The concrete classes (vx_palette_element.h) read their row; the
// palette reads the captions and paints the icons from the symbols.

#include "platform/geometry.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace varnex {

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

// The symbols the classes paint (vx_symbols.h).
enum class TVxSymbol : uint8_t {
    None,
    Podst,
    Source,
    Reaktor,
    ReaktorDouble,
    PeredPodst,
    Transformator,
    TransformatorDouble,
    RaspredUstr,
    Fider,
    PuskApparat,
    PuskRuchn,
    MagnPusk,
    Invertor,
    Cable,
    Peremych,
    LebManevr,
    LebScreb,
    LebKab,
    Konveer,
    Kobain,
    SamohVagon,
    Vent,
    BunkPeregr,
    ElektroSverlo,
    Bur,
    Motor,
    Pump,
    Lamp,
    LineOsv,
    Speaker,
    PogrNagrMsh,
    ElPriemnik1,
    Uchastok,
    Kondens,
    CabelMufta,
    TrMufta,
    Mufta4,
    KabYaschik,
    KabKorobka99,
    Salazk,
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
    const char* ClassName = nullptr;
    // The family (or the concrete class) the class derives from.
    const char* ParentName = nullptr;
    QString Caption;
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
    TVxSymbol Symbol = TVxSymbol::None;

    // The size in document units for an orientation index.
    bool IsSecondOrientation(int index) const;
    int32_t Width(int orientation = 0) const;
    int32_t Height(int orientation = 0) const;
    std::span<const TVxLinkPointRule> PointsFor(int orientation) const;
};

// Every palette class in registration order (38 elements and the two lines).
const std::vector<TVxClassDescription>& VxClassDescriptions();
// The row of a class name (letter case as stored), or none.
const TVxClassDescription* FindVxClassDescription(const QString& className);
const TVxClassDescription* FindVxClassDescription(const char* className);

} // namespace varnex
