/*
 * Assembles the table of the program's element classes and registers it, together with the shapes,
 * primitives, frame shapes, fittings, the bus bar and the SVG writer, in one call. A table row
 * names a class, its caption, its palette group, two sizes, a span of link-point rules and a
 * symbol painter. Each rule gives a point as two fractions: the first pair is a share of the width
 * and the second a share of the height, and a height of 1 is the bottom edge. Rows that turn also
 * carry the swapped sizes and the point rules of their other position. The rule arrays live at
 * namespace scope, so the spans handed to the rows stay valid for the program's whole run.
 */
#include "scheme/vx_bus_bar.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_fittings.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_palette_consumers.h"
#include "scheme/vx_palette_switching.h"
#include "scheme/vx_primitives.h"
#include "scheme/vx_symbol_svg.h"
#include "shapes/shape_classes.h"

#include <array>
#include <span>
#include <vector>

namespace varnex {

namespace {

using R = TVxLinkPointRule;

// Three points on the bottom edge.
constexpr std::array<R, 3> PodstPoints{{{1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1}}};
// The lower and the upper arc of the inscribed circle.
constexpr std::array<R, 3> LowerArcPoints{{{1, 4, 9331, 10000}, {2, 4, 1, 1}, {3, 4, 9331, 10000}}};
// 669/10000 is about 0.5 − √(0.25 − 0.0625) = 0.5 − 0.433, the height of a circle of diameter 1 at
// a quarter of the width. The lower arc's 9331 is 0.5 + 0.433, and each middle point lies on an
// edge.
constexpr std::array<R, 3> UpperArcPoints{{{1, 4, 669, 10000}, {2, 4, 0, 1}, {3, 4, 669, 10000}}};
// Three points at the quarters of the top edge, then seven points along the bottom edge at sixths
// from 0 to 1, corners included.
constexpr std::array<R, 10> PeredPodstPoints{{{1, 4, 0, 1}, {2, 4, 0, 1}, {3, 4, 0, 1}, {0, 6, 1, 1}, {1, 6, 1, 1},
    {2, 6, 1, 1}, {3, 6, 1, 1}, {4, 6, 1, 1}, {5, 6, 1, 1}, {6, 6, 1, 1}}};
// Round the circle, clockwise from the left.
constexpr std::array<R, 8> FiderPoints{{{0, 1, 1, 2}, {152, 1000, 152, 1000}, {1, 2, 0, 1}, {848, 1000, 152, 1000},
    {1, 1, 1, 2}, {848, 1000, 848, 1000}, {1, 2, 1, 1}, {152, 1000, 848, 1000}}};
// Three points at the quarters of the top edge and three at the quarters of the bottom edge.
constexpr std::array<R, 6> InvertorPoints{{{1, 4, 0, 1, true}, {2, 4, 0, 1, true}, {3, 4, 0, 1, true},
    {1, 4, 1, 1, true}, {2, 4, 1, 1, true}, {3, 4, 1, 1, true}}};
// The left edge at 1/2, 1/4 and the top, three points at the quarters at 1/6 of the height, then
// the right edge at the top, 1/4 and 1/2.
constexpr std::array<R, 9> LebPoints{{{0, 1, 1, 2}, {0, 1, 1, 4}, {0, 1, 0, 1}, {1, 4, 1, 6}, {2, 4, 1, 6},
    {3, 4, 1, 6}, {1, 1, 0, 1}, {1, 1, 1, 4}, {1, 1, 1, 2}}};
// A single point on the top edge at 7/8 of the width.
constexpr std::array<R, 1> KonveerPoints{{{7, 8, 0, 1}}};
// Two points on the left edge at 1/4 and 3/4 of the height, and two on the top edge at 1/6 and 4/6
// of the width.
constexpr std::array<R, 4> KobainPoints{{{0, 1, 1, 4}, {0, 1, 3, 4}, {1, 6, 0, 1}, {4, 6, 0, 1}}};
// The left edge at 1/2 and 1/4, the top edge at its quarters, then the right edge at 1/4 and 1/2.
constexpr std::array<R, 7> SamohVagonPoints{
    {{0, 1, 1, 2}, {0, 1, 1, 4}, {1, 4, 0, 1}, {2, 4, 0, 1}, {3, 4, 0, 1}, {1, 1, 1, 4}, {1, 1, 1, 2}}};
// Eight points, going clockwise from the middle of the left edge through the top and the right
// edge and back along the bottom.
constexpr std::array<R, 8> VentPoints{{{0, 1, 1, 2}, {9, 100, 1, 6}, {36, 100, 0, 1}, {1, 1, 1, 6}, {1, 1, 1, 2},
    {1, 1, 5, 6}, {36, 100, 1, 1}, {9, 100, 5, 6}}};
// The middle of the left edge, then points at 0.05 of the width at 1/6 and 5/6 of the height, and
// points at 0.19 of the width on the top and the bottom edge.
constexpr std::array<R, 5> ElektroSverloPoints{
    {{0, 1, 1, 2}, {5, 100, 1, 6}, {19, 100, 0, 1}, {19, 100, 1, 1}, {5, 100, 5, 6}}};
// Two points on the left edge at its thirds, three at the first eighths of the top edge and three
// at the first eighths of the bottom edge.
constexpr std::array<R, 8> BurPoints{
    {{0, 1, 1, 3}, {0, 1, 2, 3}, {1, 8, 0, 1}, {2, 8, 0, 1}, {3, 8, 0, 1}, {1, 8, 1, 1}, {2, 8, 1, 1}, {3, 8, 1, 1}}};
// Five points in hundredths of the size, from the left edge at 0.70 of the height to the right
// edge at the same height.
constexpr std::array<R, 5> PumpPoints{
    {{0, 1, 70, 100}, {10, 100, 52, 100}, {31, 100, 42, 100}, {80, 100, 0, 1}, {1, 1, 70, 100}}};
// Two ends: on the middle of the short sides.
constexpr std::array<R, 2> LyingPoints{{{0, 1, 1, 2}, {1, 1, 1, 2}}};
// The middles of the top and the bottom edge, which is the lying pair turned.
constexpr std::array<R, 2> StandingPoints{{{1, 2, 0, 1}, {1, 2, 1, 1}}};
// A point at a quarter of the width on the top edge, the middle of the left edge, and a point at a
// quarter of the width on the bottom edge.
constexpr std::array<R, 3> SpeakerPoints{{{1, 4, 0, 1}, {0, 1, 1, 2}, {1, 4, 1, 1}}};
// Two points on the left edge at its thirds and four on the top edge at its fifths.
constexpr std::array<R, 6> PogrNagrMshPoints{
    {{0, 1, 1, 3}, {0, 1, 2, 3}, {1, 5, 0, 1}, {2, 5, 0, 1}, {3, 5, 0, 1}, {4, 5, 0, 1}}};
// A single point at the middle of the top edge.
constexpr std::array<R, 1> KondensPoints{{{1, 2, 0, 1}}};
// Points on the left and the right edge at a quarter of the height, and one at the middle of the
// bottom edge.
constexpr std::array<R, 3> TrMuftaPoints{{{0, 1, 1, 4}, {1, 1, 1, 4}, {1, 2, 1, 1}}};
// The middles of the four sides.
constexpr std::array<R, 4> CrossPoints{{{0, 1, 1, 2}, {1, 2, 0, 1}, {1, 1, 1, 2}, {1, 2, 1, 1}}};
// The middles of the left and the right edge, and three points at the quarters of both the top and
// the bottom edge.
constexpr std::array<R, 8> KabYaschikPoints{
    {{0, 1, 1, 2}, {1, 4, 0, 1}, {2, 4, 0, 1}, {3, 4, 0, 1}, {1, 1, 1, 2}, {1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1}}};

// Turns a rule array of any length into the span a row takes, so rows accept arrays of differing
// sizes.
template <size_t N>
std::span<const R> Pts(const std::array<R, N>& a)
{
    return {a.data(), a.size()};
}

// The program's classes of the class table, in their registration order.
std::vector<TVxClassDescription> ProgramClassRows()
{
    // An empty span: rows given it get no link-point rules from this table.
    const std::span<const R> family;
    const auto two = TVxOrientationKind::TwoWay;
    const auto four = TVxOrientationKind::FourWay;
    // Each turning row repeats its two sizes swapped for the other position: a lying 13 by 2
    // stands as 2 by 13.
    return {
        VxElementRow<TVxPodst>("Питающая подстанция", pgSources, 11, 11, Pts(PodstPoints), true, PaintTextBoxSymbol),
        VxElementRow<TVxSource>("Источник", pgSources, 10, 10, Pts(LowerArcPoints), true, PaintSourceSymbol),
        VxElementRow<TVxReaktor>("Реактор одинарный", pgReactors, 6, 6, family, true, PaintReaktorSymbol),
        VxElementRow<TVxReaktorDouble>("Реактор сдвоенный", pgReactors, 8, 6, family, true, PaintReaktorDoubleSymbol),
        VxElementRow<TVxPeredPodst>(
            "Передвижная подстанция", pgTransformers, 11, 13, Pts(PeredPodstPoints), true, PaintTextBoxSymbol),
        VxElementRow<TVxTransformator>("Трансформатор", pgTransformers, 6, 9, family, true, PaintTransformatorSymbol),
        VxElementRow<TVxTransformatorDouble>(
            "Трансформатор с расщепленной обмоткой", pgNone, 9, 9, family, true, PaintTransformatorDoubleSymbol),
        VxElementRow<TVxRaspredUstr>(
            "Распределительное устройство", pgSwitching, 11, 11, family, true, PaintTextBoxSymbol),
        VxElementRow<TVxFider>(
            "Авт. фидерн. выключатель", pgSwitching, 10, 10, Pts(FiderPoints), true, PaintFiderSymbol),
        VxElementRow<TVxPuskApparat>("Аппарат пусковой", pgSwitching, 12, 7, family, true, PaintPuskApparatSymbol),
        VxElementRow<TVxPuskRuchn>("Пускатель ручной", pgSwitching, 11, 7, family, true, PaintPuskRuchnSymbol),
        VxElementRow<TVxMagnPusk>(
            "Магнитный пускатель", pgSwitching, 10, 10, Pts(FiderPoints), true, PaintMagnPuskSymbol),
        VxElementRow<TVxInvertor>(
            "Част. преобразователь", pgConverters, 10, 10, Pts(InvertorPoints), true, PaintInvertorSymbol),
        VxLineRow<TVxCable>("Кабель", pgLines, PaintCableSymbol),
        VxLineRow<TVxPeremych>("Перемычка", pgLines, PaintPeremychSymbol),
        VxElementRow<TVxLebManevr>("Лебедка", pgConsumers, 4, 4, Pts(LebPoints), true, PaintLebManevrSymbol),
        VxElementRow<TVxLebScreb>("Скребковая лебедка", pgNone, 4, 4, Pts(LebPoints), true, PaintLebScrebSymbol),
        VxElementRow<TVxLebKab>("Кабельная лебедка", pgNone, 4, 4, Pts(LebPoints), true, PaintLebKabSymbol),
        VxElementRow<TVxKonveer>("Конвейер", pgConsumers, 20, 3, Pts(KonveerPoints), true, PaintKonveerSymbol),
        VxElementRow<TVxKobain>("Комбайн", pgConsumers, 13, 8, Pts(KobainPoints), false, PaintKobainSymbol),
        VxElementRow<TVxSamohVagon>(
            "Самоходный вагон", pgConsumers, 10, 6, Pts(SamohVagonPoints), true, PaintSamohVagonSymbol),
        VxElementRow<TVxVent>("Вентилятор", pgConsumers, 11, 8, Pts(VentPoints), true, PaintVentSymbol),
        VxElementRow<TVxBunkPeregr>("Бункер-перегружатель", pgConsumers, 10, 5, family, true, PaintBunkPeregrSymbol),
        VxElementRow<TVxElektroSverlo>(
            "Электросверло", pgConsumers, 13, 5, Pts(ElektroSverloPoints), true, PaintElektroSverloSymbol),
        VxElementRow<TVxBur>("Буровая машина", pgConsumers, 13, 5, Pts(BurPoints), true, PaintBurSymbol),
        VxElementRow<TVxMotor>("Двигатель", pgConsumers, 6, 6, Pts(UpperArcPoints), true, PaintMotorSymbol),
        VxElementRow<TVxPump>("Насос", pgConsumers, 6, 10, Pts(PumpPoints), true, PaintPumpSymbol),
        VxElementRow<TVxLamp>("Светильник", pgConsumers, 4, 4, Pts(UpperArcPoints), true, PaintLampSymbol),
        VxTurningRow(VxElementRow<TVxLineOsv>(
                         "Линия освещения", pgConsumers, 13, 2, Pts(LyingPoints), false, PaintLineOsvSymbol),
            two, 2, 13, Pts(StandingPoints)),
        VxElementRow<TVxSpeaker>("Сирена", pgConsumers, 6, 6, Pts(SpeakerPoints), true, PaintSpeakerSymbol),
        VxElementRow<TVxPogrNagrMsh>(
            "Нагребная машина", pgConsumers, 13, 8, Pts(PogrNagrMshPoints), false, PaintPogrNagrMshSymbol),
        VxElementRow<TVxElPriemnik1>(
            "Эл.приемник", pgConsumers, 6, 6, Pts(UpperArcPoints), true, PaintElPriemnik1Symbol),
        VxElementRow<TVxUchastok>("Участок", pgConsumers, 6, 6, family, true, PaintUchastokSymbol),
        VxElementRow<TVxKondens>(
            "Батарея статических конденсаторов", pgCompensators, 10, 10, Pts(KondensPoints), true, PaintKondensSymbol),
        VxTurningRow(VxElementRow<TVxCabelMufta>(
                         "Кабельная муфта", pgNodes, 6, 3, Pts(LyingPoints), false, PaintCabelMuftaSymbol),
            two, 3, 6, Pts(StandingPoints)),
        VxElementRow<TVxTrMufta>("Тройниковая муфта", pgNodes, 5, 3, Pts(TrMuftaPoints), false, PaintTrMuftaSymbol),
        VxElementRow<TVx4Mufta>("Муфта", pgNodes, 5, 5, Pts(CrossPoints), false, PaintMufta4Symbol),
        VxElementRow<TVxKabYaschik>(
            "Кабельный ящик", pgNodes, 6, 3, Pts(KabYaschikPoints), false, PaintKabYaschikSymbol),
        VxElementRow<TVxKabKorobka99>(
            "Кабельная коробка", pgNodes, 6, 6, Pts(CrossPoints), false, PaintKabKorobka99Symbol),
        // Indexes 0 and 1 (up, down) stand, 2 and 3 (right, left) lie.
        VxTurningRow(
            VxElementRow<TVxSalazk>("Выкатная ячейка", pgNodes, 4, 5, Pts(StandingPoints), false, PaintSalazkSymbol),
            four, 5, 4, Pts(LyingPoints)),
    };
}

} // namespace

// Registration runs in a fixed order. The bus bar's palette entry comes before the table's rows so
// that it heads the node group.
void RegisterSchemeElementClasses()
{
    // The shape classes come first, before any scheme class.
    RegisterShapeClasses();
    // The bus bar heads the palette's node group.
    AddPaletteClass(pgNodes, ControlClassOf<TVxShina>());
    // The classes of the class table in its order.
    for (const TVxClassDescription& row : ProgramClassRows())
        RegisterVxClass(row);
    // The symbol primitives, the drawing-frame shapes, the fittings and the bus bar.
    RegisterPrimitiveClasses();
    RegisterFrameShapeClasses();
    RegisterFittingClasses();
    // The bus bar is not in the table, so its element class is registered here, apart from its
    // palette entry.
    RegisterElementClass<TVxShina>();
    // The SVG export draws the elements' symbols.
    RegisterElementSvgWriter();
}

} // namespace varnex
