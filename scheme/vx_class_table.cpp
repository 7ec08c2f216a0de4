#include "scheme/vx_class_table.h"

#include "scheme/vx_units.h"

#include <array>
#include <cstring>

namespace varnex {

TPoint TVxLinkPointRule::At(int32_t w, int32_t h) const
{
    const int64_t x = XDivFirst ? int64_t(w / XDiv) * XMul : int64_t(w) * XMul / XDiv;
    const int64_t y = int64_t(h) * YMul / YDiv;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

bool TVxClassDescription::IsSecondOrientation(int index) const
{
    switch (Orientation) {
    case TVxOrientationKind::TwoWay:
        return index == 1;
    case TVxOrientationKind::FourWay:
        return index == 2 || index == 3;
    case TVxOrientationKind::None:
        break;
    }
    return false;
}

int32_t TVxClassDescription::Width(int orientation) const
{
    return MmToFlex(IsSecondOrientation(orientation) ? SecondWidthMm : WidthMm);
}

int32_t TVxClassDescription::Height(int orientation) const
{
    return MmToFlex(IsSecondOrientation(orientation) ? SecondHeightMm : HeightMm);
}

std::span<const TVxLinkPointRule> TVxClassDescription::PointsFor(int orientation) const
{
    return IsSecondOrientation(orientation) ? SecondPoints : Points;
}

namespace {

using R = TVxLinkPointRule;

// Three points on the bottom edge.
constexpr std::array<R, 3> PodstPoints{{{1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1}}};
// The lower and the upper arc of the inscribed circle.
constexpr std::array<R, 3> LowerArcPoints{{{1, 4, 9331, 10000}, {2, 4, 1, 1}, {3, 4, 9331, 10000}}};
constexpr std::array<R, 3> UpperArcPoints{{{1, 4, 669, 10000}, {2, 4, 0, 1}, {3, 4, 669, 10000}}};
constexpr std::array<R, 10> PeredPodstPoints{{{1, 4, 0, 1},
                                              {2, 4, 0, 1},
                                              {3, 4, 0, 1},
                                              {0, 6, 1, 1},
                                              {1, 6, 1, 1},
                                              {2, 6, 1, 1},
                                              {3, 6, 1, 1},
                                              {4, 6, 1, 1},
                                              {5, 6, 1, 1},
                                              {6, 6, 1, 1}}};
// Round the circle, clockwise from the left.
constexpr std::array<R, 8> FiderPoints{{{0, 1, 1, 2},
                                        {152, 1000, 152, 1000},
                                        {1, 2, 0, 1},
                                        {848, 1000, 152, 1000},
                                        {1, 1, 1, 2},
                                        {848, 1000, 848, 1000},
                                        {1, 2, 1, 1},
                                        {152, 1000, 848, 1000}}};
constexpr std::array<R, 6> InvertorPoints{{{1, 4, 0, 1, true},
                                           {2, 4, 0, 1, true},
                                           {3, 4, 0, 1, true},
                                           {1, 4, 1, 1, true},
                                           {2, 4, 1, 1, true},
                                           {3, 4, 1, 1, true}}};
constexpr std::array<R, 9> LebPoints{{{0, 1, 1, 2},
                                      {0, 1, 1, 4},
                                      {0, 1, 0, 1},
                                      {1, 4, 1, 6},
                                      {2, 4, 1, 6},
                                      {3, 4, 1, 6},
                                      {1, 1, 0, 1},
                                      {1, 1, 1, 4},
                                      {1, 1, 1, 2}}};
constexpr std::array<R, 1> KonveerPoints{{{7, 8, 0, 1}}};
constexpr std::array<R, 4> KobainPoints{{{0, 1, 1, 4}, {0, 1, 3, 4}, {1, 6, 0, 1}, {4, 6, 0, 1}}};
constexpr std::array<R, 7> SamohVagonPoints{
    {{0, 1, 1, 2}, {0, 1, 1, 4}, {1, 4, 0, 1}, {2, 4, 0, 1}, {3, 4, 0, 1}, {1, 1, 1, 4}, {1, 1, 1, 2}}};
constexpr std::array<R, 8> VentPoints{{{0, 1, 1, 2},
                                       {9, 100, 1, 6},
                                       {36, 100, 0, 1},
                                       {1, 1, 1, 6},
                                       {1, 1, 1, 2},
                                       {1, 1, 5, 6},
                                       {36, 100, 1, 1},
                                       {9, 100, 5, 6}}};
constexpr std::array<R, 5> ElektroSverloPoints{
    {{0, 1, 1, 2}, {5, 100, 1, 6}, {19, 100, 0, 1}, {19, 100, 1, 1}, {5, 100, 5, 6}}};
constexpr std::array<R, 8> BurPoints{{{0, 1, 1, 3},
                                      {0, 1, 2, 3},
                                      {1, 8, 0, 1},
                                      {2, 8, 0, 1},
                                      {3, 8, 0, 1},
                                      {1, 8, 1, 1},
                                      {2, 8, 1, 1},
                                      {3, 8, 1, 1}}};
constexpr std::array<R, 5> PumpPoints{
    {{0, 1, 70, 100}, {10, 100, 52, 100}, {31, 100, 42, 100}, {80, 100, 0, 1}, {1, 1, 70, 100}}};
// Two ends: on the middle of the short sides.
constexpr std::array<R, 2> LyingPoints{{{0, 1, 1, 2}, {1, 1, 1, 2}}};
constexpr std::array<R, 2> StandingPoints{{{1, 2, 0, 1}, {1, 2, 1, 1}}};
constexpr std::array<R, 3> SpeakerPoints{{{1, 4, 0, 1}, {0, 1, 1, 2}, {1, 4, 1, 1}}};
constexpr std::array<R, 6> PogrNagrMshPoints{
    {{0, 1, 1, 3}, {0, 1, 2, 3}, {1, 5, 0, 1}, {2, 5, 0, 1}, {3, 5, 0, 1}, {4, 5, 0, 1}}};
constexpr std::array<R, 1> KondensPoints{{{1, 2, 0, 1}}};
constexpr std::array<R, 3> TrMuftaPoints{{{0, 1, 1, 4}, {1, 1, 1, 4}, {1, 2, 1, 1}}};
// The middles of the four sides.
constexpr std::array<R, 4> CrossPoints{{{0, 1, 1, 2}, {1, 2, 0, 1}, {1, 1, 1, 2}, {1, 2, 1, 1}}};
constexpr std::array<R, 8> KabYaschikPoints{{{0, 1, 1, 2},
                                             {1, 4, 0, 1},
                                             {2, 4, 0, 1},
                                             {3, 4, 0, 1},
                                             {1, 1, 1, 2},
                                             {1, 4, 1, 1},
                                             {2, 4, 1, 1},
                                             {3, 4, 1, 1}}};

template <size_t N>
std::span<const R> Pts(const std::array<R, N>& a)
{
    return {a.data(), a.size()};
}

TVxClassDescription Element(const char* name, const char* parent, const char* caption, int32_t w, int32_t h,
                            std::span<const R> points, bool jumper, TVxSymbol symbol)
{
    TVxClassDescription d;
    d.ClassName = name;
    d.ParentName = parent;
    d.Caption = QString::fromUtf8(caption);
    d.WidthMm = d.SecondWidthMm = w;
    d.HeightMm = d.SecondHeightMm = h;
    d.Points = d.SecondPoints = points;
    d.JumperAssembly = jumper;
    d.Symbol = symbol;
    return d;
}

TVxClassDescription Turning(TVxClassDescription d, TVxOrientationKind kind, int32_t w2, int32_t h2,
                            std::span<const R> points2)
{
    d.Orientation = kind;
    d.SecondWidthMm = w2;
    d.SecondHeightMm = h2;
    d.SecondPoints = points2;
    return d;
}

TVxClassDescription Line(const char* name, const char* caption, TVxSymbol symbol)
{
    TVxClassDescription d;
    d.ClassName = name;
    d.ParentName = "TVxCable0";
    d.Caption = QString::fromUtf8(caption);
    d.IsLine = true;
    d.Symbol = symbol;
    return d;
}

std::vector<TVxClassDescription> MakeDescriptions()
{
    using S = TVxSymbol;
    const std::span<const R> family;
    const auto two = TVxOrientationKind::TwoWay;
    const auto four = TVxOrientationKind::FourWay;
    return {
        Element("TVxPodst", "TVxSource0", "Питающая подстанция", 11, 11, Pts(PodstPoints), true, S::Podst),
        Element("TVxSource", "TVxSource0", "Источник", 10, 10, Pts(LowerArcPoints), true, S::Source),
        Element("TVxReaktor", "TVxReaktor0", "Реактор одинарный", 6, 6, family, true, S::Reaktor),
        Element("TVxReaktorDouble", "TVxReaktorDouble0", "Реактор сдвоенный", 8, 6, family, true,
                S::ReaktorDouble),
        Element("TVxPeredPodst", "TVxTransformator0", "Передвижная подстанция", 11, 13, Pts(PeredPodstPoints), true,
                S::PeredPodst),
        Element("TVxTransformator", "TVxTransformator0", "Трансформатор", 6, 9, family, true, S::Transformator),
        Element("TVxTransformatorDouble", "TVxTransformatorDouble0", "Трансформатор с расщепленной обмоткой", 9, 9,
                family, true, S::TransformatorDouble),
        Element("TVxRaspredUstr", "TVxCommutator0", "Распределительное устройство", 11, 11, family, true,
                S::RaspredUstr),
        Element("TVxFider", "TVxCommutator0", "Авт. фидерн. выключатель", 10, 10, Pts(FiderPoints), true, S::Fider),
        Element("TVxPuskApparat", "TVxTransCom0", "Аппарат пусковой", 12, 7, family, true, S::PuskApparat),
        Element("TVxPuskRuchn", "TVxCommutator0", "Пускатель ручной", 11, 7, family, true, S::PuskRuchn),
        Element("TVxMagnPusk", "TVxFider", "Магнитный пускатель", 10, 10, Pts(FiderPoints), true, S::MagnPusk),
        Element("TVxInvertor", "TVxInvertor0", "Част. преобразователь", 10, 10, Pts(InvertorPoints), true,
                S::Invertor),
        Line("TVxCable", "Кабель", S::Cable),
        Line("TVxPeremych", "Перемычка", S::Peremych),
        Element("TVxLebManevr", "TVxDest0", "Лебедка", 4, 4, Pts(LebPoints), true, S::LebManevr),
        Element("TVxLebScreb", "TVxLebManevr", "Скребковая лебедка", 4, 4, Pts(LebPoints), true, S::LebScreb),
        Element("TVxLebKab", "TVxLebManevr", "Кабельная лебедка", 4, 4, Pts(LebPoints), true, S::LebKab),
        Element("TVxKonveer", "TVxDest0", "Конвейер", 20, 3, Pts(KonveerPoints), true, S::Konveer),
        Element("TVxKobain", "TVxDestTwo0", "Комбайн", 13, 8, Pts(KobainPoints), false, S::Kobain),
        Element("TVxSamohVagon", "TVxDest0", "Самоходный вагон", 10, 6, Pts(SamohVagonPoints), true, S::SamohVagon),
        Element("TVxVent", "TVxDest0", "Вентилятор", 11, 8, Pts(VentPoints), true, S::Vent),
        Element("TVxBunkPeregr", "TVxDest0", "Бункер-перегружатель", 10, 5, family, true, S::BunkPeregr),
        Element("TVxElektroSverlo", "TVxDest0", "Электросверло", 13, 5, Pts(ElektroSverloPoints), true,
                S::ElektroSverlo),
        Element("TVxBur", "TVxDest0", "Буровая машина", 13, 5, Pts(BurPoints), true, S::Bur),
        Element("TVxMotor", "TVxDest0", "Двигатель", 6, 6, Pts(UpperArcPoints), true, S::Motor),
        Element("TVxPump", "TVxDest0", "Насос", 6, 10, Pts(PumpPoints), true, S::Pump),
        Element("TVxLamp", "TVxDest0", "Светильник", 4, 4, Pts(UpperArcPoints), true, S::Lamp),
        Turning(Element("TVxLineOsv", "TVxDest0", "Линия освещения", 13, 2, Pts(LyingPoints), false, S::LineOsv),
                two, 2, 13, Pts(StandingPoints)),
        Element("TVxSpeaker", "TVxDest0", "Сирена", 6, 6, Pts(SpeakerPoints), true, S::Speaker),
        Element("TVxPogrNagrMsh", "TVxDest0", "Нагребная машина", 13, 8, Pts(PogrNagrMshPoints), false,
                S::PogrNagrMsh),
        Element("TVxElPriemnik1", "TVxDest0", "Эл.приемник", 6, 6, Pts(UpperArcPoints), true, S::ElPriemnik1),
        Element("TVxUchastok", "TVxDest0", "Участок", 6, 6, family, true, S::Uchastok),
        Element("TVxKondens", "TVxDest0", "Батарея статических конденсаторов", 10, 10, Pts(KondensPoints), true,
                S::Kondens),
        Turning(Element("TVxCabelMufta", "TVxNode0", "Кабельная муфта", 6, 3, Pts(LyingPoints), false,
                        S::CabelMufta),
                two, 3, 6, Pts(StandingPoints)),
        Element("TVxTrMufta", "TVxNode0", "Тройниковая муфта", 5, 3, Pts(TrMuftaPoints), false, S::TrMufta),
        Element("TVx4Mufta", "TVxNode0", "Муфта", 5, 5, Pts(CrossPoints), false, S::Mufta4),
        Element("TVxKabYaschik", "TVxNode0", "Кабельный ящик", 6, 3, Pts(KabYaschikPoints), false, S::KabYaschik),
        Element("TVxKabKorobka99", "TVxNode0", "Кабельная коробка", 6, 6, Pts(CrossPoints), false,
                S::KabKorobka99),
        // Indexes 0 and 1 (up, down) stand, 2 and 3 (right, left) lie.
        Turning(Element("TVxSalazk", "TVxNode0", "Выкатная ячейка", 4, 5, Pts(StandingPoints), false, S::Salazk),
                four, 5, 4, Pts(LyingPoints)),
    };
}

} // namespace

const std::vector<TVxClassDescription>& VxClassDescriptions()
{
    static const std::vector<TVxClassDescription> rows = MakeDescriptions();
    return rows;
}

const TVxClassDescription* FindVxClassDescription(const char* className)
{
    if (!className)
        return nullptr;
    for (const TVxClassDescription& d : VxClassDescriptions())
        if (std::strcmp(d.ClassName, className) == 0)
            return &d;
    return nullptr;
}

const TVxClassDescription* FindVxClassDescription(const QString& className)
{
    return FindVxClassDescription(className.toLatin1().constData());
}

} // namespace varnex
