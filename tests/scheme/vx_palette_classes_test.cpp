// The palette's concrete classes: their table (caption, size, link points,
// terminals, assembly), their own behaviours, and their symbols.

#include "drawn_scheme.h"
#include "golden_image.h"

#include "platform/cursors.h"
#include "platform/qt_canvas.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_palette_consumers.h"
#include "scheme/vx_palette_switching.h"
#include "scheme/vx_symbols.h"
#include "shapes/flex_formats.h"
#include "shapes/flex_svg_format.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>

using namespace varnex;
using namespace varnex::test;

namespace {

// How an element names the terminal under a point (the terminal rules).
enum class TTerminalRule {
    Zero,          // a single terminal
    Base,          // 1 below six tenths of the height, else 0
    ReaktorDouble, // 0 in the upper half, else 1 in the left half, else 2
    Kobain,        // 1 on the lower left edge or the right half of the top edge
    // Cables and jumpers have no fixed size or link points. The table test only checks that they
    // are TVxLineBase and skips the rest.
    Line,
};

// One row per palette class. Row i is compared with entry i of VxClassDescriptions and with an
// element created from that class.
struct TExpectedClass {
    const char* Name;
    const char* Group;
    const char* Caption;
    const char* Table;
    // Size in millimetres, multiplied by 4000 before it is compared with document units; for
    // example, 6 mm is 24000.
    int32_t Wmm, Hmm;
    std::vector<TPoint> Points; // in document units at the size above
    TTerminalRule Terminals;
    // Whether CanSborka must report true for an element of this class.
    bool CanSborka;
    bool Jumpers; // assembled copies are joined by TVxPeremych
};

// The classes' sizes, link points and rules, written out in document units
// (1 mm = 4000).
const std::vector<TExpectedClass>& Expected()
{
    using T = TTerminalRule;
    // Point lists shared by several rows. box6a is three points on the top and three on the bottom
    // of a 6 by 6 mm box (24000 units), at a quarter, a half and three quarters of its width.
    const std::vector<TPoint> box6a{{6000, 0}, {12000, 0}, {18000, 0}, {6000, 24000}, {12000, 24000}, {18000, 24000}};
    // Eight points around the 10 mm square (40000 units): the middle of each side, plus one point
    // in from each corner between them.
    const std::vector<TPoint> fider{{0, 20000}, {6080, 6080}, {20000, 0}, {33920, 6080}, {40000, 20000}, {33920, 33920},
        {20000, 40000}, {6080, 33920}};
    const std::vector<TPoint> leb{{0, 8000}, {0, 4000}, {0, 0}, {4000, 2666}, {8000, 2666}, {12000, 2666}, {16000, 0},
        {16000, 4000}, {16000, 8000}};
    const std::vector<TPoint> upper6{{6000, 1605}, {12000, 0}, {18000, 1605}};
    // Built once and returned by reference. Its order must follow VxClassDescriptions, because the
    // test pairs rows and descriptions by index.
    static const std::vector<TExpectedClass> rows = {
        {"TVxPodst", "Источники", "Питающая подстанция", "TBLSOURCE", 11, 11,
            {{11000, 44000}, {22000, 44000}, {33000, 44000}}, T::Zero, false, true},
        {"TVxSource", "Источники", "Источник", "TBLSOURCE", 10, 10, {{10000, 37324}, {20000, 40000}, {30000, 37324}},
            T::Zero, false, true},
        {"TVxReaktor", "Реакторы", "Реактор одинарный", "TBLREAKTOR", 6, 6, box6a, T::Base, true, true},
        {"TVxReaktorDouble", "Реакторы", "Реактор сдвоенный", "TBLREAKTORDOUBLE", 8, 6,
            {{0, 24000}, {32000, 24000}, {16000, 0}}, T::ReaktorDouble, false, true},
        {"TVxPeredPodst", "Преобразователи", "Передвижная подстанция", "TBLTRANSFORMATOR", 11, 13,
            {{11000, 0}, {22000, 0}, {33000, 0}, {0, 52000}, {7333, 52000}, {14666, 52000}, {22000, 52000},
                {29333, 52000}, {36666, 52000}, {44000, 52000}},
            T::Base, true, true},
        {"TVxTransformator", "Преобразователи", "Трансформатор", "TBLTRANSFORMATOR", 6, 9,
            {{6000, 0}, {12000, 0}, {18000, 0}, {6000, 36000}, {12000, 36000}, {18000, 36000}}, T::Base, true, true},
        {"TVxTransformatorDouble", "Преобразователи", "Трансформатор с расщепленной обмоткой", "TBLTRANS_2", 9, 9,
            {{18000, 0}, {11880, 36000}, {24120, 36000}}, T::ReaktorDouble, true, true},
        {"TVxRaspredUstr", "Коммутаторы", "Распределительное устройство", "TBLCOMMUTATOR", 11, 11,
            {{11000, 0}, {22000, 0}, {33000, 0}, {11000, 44000}, {22000, 44000}, {33000, 44000}}, T::Base, true, true},
        {"TVxFider", "Коммутаторы", "Авт. фидерн. выключатель", "TBLCOMMUTATOR", 10, 10, fider, T::Base, true, true},
        {"TVxPuskApparat", "Коммутаторы", "Аппарат пусковой", "TBLTRANSCOM", 12, 7,
            {{12000, 0}, {24000, 0}, {36000, 0}, {12000, 28000}, {24000, 28000}, {36000, 28000}}, T::Base, true, true},
        {"TVxPuskRuchn", "Коммутаторы", "Пускатель ручной", "TBLCOMMUTATOR", 11, 7,
            {{11000, 0}, {22000, 0}, {33000, 0}, {11000, 28000}, {22000, 28000}, {33000, 28000}}, T::Base, true, true},
        {"TVxMagnPusk", "Коммутаторы", "Магнитный пускатель", "TBLCOMMUTATOR", 10, 10, fider, T::Base, true, true},
        {"TVxInvertor", "Полупроводн. преобразователи", "Част. преобразователь", "TBLINVERTOR", 10, 10,
            {{10000, 0}, {20000, 0}, {30000, 0}, {10000, 40000}, {20000, 40000}, {30000, 40000}}, T::Base, true, true},
        {"TVxCable", "Соединители", "Кабель", "TBLCable", 0, 0, {}, T::Line, false, false},
        {"TVxPeremych", "Соединители", "Перемычка", "TBLCable", 0, 0, {}, T::Line, false, false},
        {"TVxLebManevr", "Приемники", "Лебедка", "tblDest", 4, 4, leb, T::Zero, true, true},
        {"TVxLebScreb", "Приемники", "Скребковая лебедка", "tblDest", 4, 4, leb, T::Zero, true, true},
        {"TVxLebKab", "Приемники", "Кабельная лебедка", "tblDest", 4, 4, leb, T::Zero, true, true},
        {"TVxKonveer", "Приемники", "Конвейер", "tblDest", 20, 3, {{70000, 0}}, T::Zero, true, true},
        {"TVxKobain", "Приемники", "Комбайн", "tblDestTwo", 13, 8, {{0, 8000}, {0, 24000}, {8666, 0}, {34666, 0}},
            T::Kobain, false, false},
        {"TVxSamohVagon", "Приемники", "Самоходный вагон", "tblDest", 10, 6,
            {{0, 12000}, {0, 6000}, {10000, 0}, {20000, 0}, {30000, 0}, {40000, 6000}, {40000, 12000}}, T::Zero, true,
            true},
        {"TVxVent", "Приемники", "Вентилятор", "tblDest", 11, 8,
            {{0, 16000}, {3960, 5333}, {15840, 0}, {44000, 5333}, {44000, 16000}, {44000, 26666}, {15840, 32000},
                {3960, 26666}},
            T::Zero, true, true},
        {"TVxBunkPeregr", "Приемники", "Бункер-перегружатель", "tblDest", 10, 5,
            {{10000, 0}, {20000, 0}, {30000, 0}, {10000, 20000}, {20000, 20000}, {30000, 20000}}, T::Zero, true, true},
        {"TVxElektroSverlo", "Приемники", "Электросверло", "tblDest", 13, 5,
            {{0, 10000}, {2600, 3333}, {9880, 0}, {9880, 20000}, {2600, 16666}}, T::Zero, true, true},
        {"TVxBur", "Приемники", "Буровая машина", "tblDest", 13, 5,
            {{0, 6666}, {0, 13333}, {6500, 0}, {13000, 0}, {19500, 0}, {6500, 20000}, {13000, 20000}, {19500, 20000}},
            T::Zero, true, true},
        {"TVxMotor", "Приемники", "Двигатель", "TBLMOTOR", 6, 6, upper6, T::Zero, true, true},
        {"TVxPump", "Приемники", "Насос", "tblDest", 6, 10,
            {{0, 28000}, {2400, 20800}, {7440, 16800}, {19200, 0}, {24000, 28000}}, T::Zero, true, true},
        {"TVxLamp", "Приемники", "Светильник", "tblDest", 4, 4, {{4000, 1070}, {8000, 0}, {12000, 1070}}, T::Zero, true,
            true},
        {"TVxLineOsv", "Приемники", "Линия освещения", "tblDest", 13, 2, {{0, 4000}, {52000, 4000}}, T::Zero, false,
            false},
        {"TVxSpeaker", "Приемники", "Сирена", "tblDest", 6, 6, {{6000, 0}, {0, 12000}, {6000, 24000}}, T::Zero, true,
            true},
        {"TVxPogrNagrMsh", "Приемники", "Нагребная машина", "tblDest", 13, 8,
            {{0, 10666}, {0, 21333}, {10400, 0}, {20800, 0}, {31200, 0}, {41600, 0}}, T::Zero, false, false},
        {"TVxElPriemnik1", "Приемники", "Эл.приемник", "tblDest", 6, 6, upper6, T::Zero, true, true},
        {"TVxUchastok", "Приемники", "Участок", "tblDest", 6, 6, box6a, T::Zero, true, true},
        {"TVxKondens", "Приемники", "Батарея статических конденсаторов", "TBLCONDENSATOR", 10, 10, {{20000, 0}},
            T::Zero, true, true},
        {"TVxCabelMufta", "Узловые элементы", "Кабельная муфта", "tblNode", 6, 3, {{0, 6000}, {24000, 6000}}, T::Zero,
            false, false},
        {"TVxTrMufta", "Узловые элементы", "Тройниковая муфта", "tblNode", 5, 3,
            {{0, 3000}, {20000, 3000}, {10000, 12000}}, T::Zero, false, false},
        {"TVx4Mufta", "Узловые элементы", "Муфта", "tblNode", 5, 5,
            {{0, 10000}, {10000, 0}, {20000, 10000}, {10000, 20000}}, T::Zero, false, false},
        {"TVxKabYaschik", "Узловые элементы", "Кабельный ящик", "tblNode", 6, 3,
            {{0, 6000}, {6000, 0}, {12000, 0}, {18000, 0}, {24000, 6000}, {6000, 12000}, {12000, 12000},
                {18000, 12000}},
            T::Zero, false, false},
        {"TVxKabKorobka99", "Узловые элементы", "Кабельная коробка", "tblNode", 6, 6,
            {{0, 12000}, {12000, 0}, {24000, 12000}, {12000, 24000}}, T::Zero, false, false},
        {"TVxSalazk", "Узловые элементы", "Выкатная ячейка", "tblNode", 4, 5, {{8000, 0}, {8000, 20000}}, T::Zero,
            false, false},
    };
    return rows;
}

// Works out the terminal the element should report for point p inside rect r, following each rule.
// Zero and Line always give 0.
int ExpectedTerminal(TTerminalRule rule, const TRect& r, TPoint p)
{
    const int32_t w = r.Width(), h = r.Height();
    switch (rule) {
    // Strictly below the line at six tenths. For a 6 mm reactor at top 80000, h is 24000 and the
    // threshold is 94400: its bottom points at Y 104000 give 1, and its top points give 0.
    case TTerminalRule::Base: return p.Y > r.Top + 6 * h / 10 ? 1 : 0;
    // For the 8 by 6 mm double reactor, {16000, 0} is in the upper half and gives 0. {0, 24000} is
    // lower left and gives 1. {32000, 24000} is not left of Left + 16000, so it gives 2.
    case TTerminalRule::ReaktorDouble: return p.Y < r.Top + h / 2 ? 0 : (p.X < r.Left + w / 2 ? 1 : 2);
    case TTerminalRule::Kobain:
        // For the 13 by 8 mm shearer, w is 52000 and h is 32000. {0, 24000} lies on the left edge
        // at or below Top + 16000, and {34666, 0} lies on the top edge at or right of Left +
        // 26000: both give 1. {0, 8000} and {8666, 0} give 0.
        return (p.X == r.Left && p.Y >= r.Top + h * 4 / 8) || (p.X >= r.Left + w * 4 / 8 && p.Y == r.Top) ? 1 : 0;
    default: return 0;
    }
}

TEST(PaletteClasses, TableOfAllFortyClasses)
{
    // The classes must be registered before FindControlClass or ElementClasses can find them.
    RegisterSchemeElementClasses();
    const auto& rows = Expected();
    ASSERT_EQ(rows.size(), 40u);
    ASSERT_EQ(VxClassDescriptions().size(), 40u);
    // Keeps the registration order, so each class's position can be checked against the table's
    // order.
    std::vector<TFlexControlClass> registered;
    for (const TVxElementClassInfo& info : ElementClasses())
        registered.push_back(info.Class);
    // made counts the rows that got this far, and lastIndex is the previous row's registration
    // position. The first row (made == 0) has no previous row to compare with.
    int made = 0;
    size_t lastIndex = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TExpectedClass& e = rows[i];
        SCOPED_TRACE(e.Name);
        // The data row, whether or not its family exists yet.
        const TVxClassDescription& d = VxClassDescriptions()[i];
        EXPECT_STREQ(d.ClassName, e.Name);
        EXPECT_EQ(d.Caption, QString::fromUtf8(e.Caption));
        EXPECT_EQ(ElementClassCaption(QString::fromLatin1(e.Name)), QString::fromUtf8(e.Caption));
        // The description's Width and Height with argument 0 must give the millimetre size in
        // document units.
        EXPECT_EQ(d.Width(0), e.Wmm * 4000);
        EXPECT_EQ(d.Height(0), e.Hmm * 4000);
        const TFlexControlClass cls = FindControlClass(QString::fromLatin1(e.Name));
        ASSERT_NE(cls, nullptr);
        // Registered as an element class, in the table's order.
        const auto at = std::find(registered.begin(), registered.end(), cls);
        ASSERT_NE(at, registered.end());
        const size_t index = static_cast<size_t>(at - registered.begin());
        // Positions must strictly increase. This holds the registration to the table's order and
        // would also catch two rows finding the same class.
        EXPECT_TRUE(made == 0 || index > lastIndex);
        lastIndex = index;
        const TVxElementClassInfo* info = FindElementClassInfo(cls);
        EXPECT_EQ(info->Caption, QString::fromUtf8(e.Caption));
        EXPECT_EQ(info->GroupCaption, QString::fromUtf8(e.Group));
        EXPECT_EQ(info->TableName, QString::fromLatin1(e.Table));
        ++made;

        TDrawnScheme s;
        // Every element is placed at the same spot on the data layer of its own fresh scheme, so
        // rows cannot affect each other.
        TFlexControl* control = s.Panel.CreateControl(cls, 40000, 80000, false, s.DataLayer());
        ASSERT_NE(control, nullptr);
        auto* element = dynamic_cast<IVxSchemeElement*>(control);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetCaption(), QString::fromUtf8(e.Caption));
        EXPECT_EQ(element->GetGroupCaption(), QString::fromUtf8(e.Group));
        EXPECT_EQ(element->GetTableName(), QString::fromLatin1(e.Table));
        // Line classes have no fixed size, points or terminals, so only their type is checked.
        if (e.Terminals == TTerminalRule::Line) {
            EXPECT_NE(dynamic_cast<TVxLineBase*>(control), nullptr);
            continue;
        }
        auto* el = dynamic_cast<TVxElementBase*>(control);
        ASSERT_NE(el, nullptr);
        EXPECT_EQ(control->GetWidth(), e.Wmm * 4000);
        EXPECT_EQ(control->GetHeight(), e.Hmm * 4000);
        // Width and height are read-only properties. The display-value write below shows that even
        // a forced write leaves the class size in place.
        EXPECT_TRUE(control->WidthProp->HasStyle(psReadOnly));
        EXPECT_TRUE(control->HeightProp->HasStyle(psReadOnly));
        // Not resizable by hand.
        control->WidthProp->SetDisplayValue(QStringLiteral("1000"));
        EXPECT_EQ(control->GetWidth(), e.Wmm * 4000);
        ASSERT_EQ(control->GetLinkPointCount(), static_cast<int>(e.Points.size()));
        const TRect r = control->GetDocRect();
        for (size_t k = 0; k < e.Points.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(control->GetLinkPoint(int(k)), e.Points[k]);
            // A link point is relative to the element's rectangle. The terminal is asked at the
            // absolute document point, and the expected value comes from the row's rule.
            const TPoint p{r.Left + e.Points[k].X, r.Top + e.Points[k].Y};
            EXPECT_EQ(el->GetTerminalAt(p.X, p.Y), ExpectedTerminal(e.Terminals, r, p));
        }
        EXPECT_EQ(el->CanSborka(), e.CanSborka);
        // Classes with Jumpers set must assemble with TVxPeremych lines; all others return no line
        // class.
        EXPECT_EQ(el->GetSborkaLineClass(), e.Jumpers ? ControlClassOf<TVxPeremych>() : nullptr);
    }
    // Every class of the table can be made.
    EXPECT_EQ(made, 40);
}

// ---------------------------------------------------------------------------
// Orientation

QByteArray Saved(TFlexPanel& panel)
{
    // Writes the whole panel with the text filer (binary false) into memory, so two document
    // states can be compared byte for byte.
    TMemoryStream stream;
    auto filer = panel.CreateFiler(stream, ppSave, false);
    panel.SaveToFiler(*filer, false);
    return stream.ToByteArray();
}

TEST(PaletteClasses, OrientationSetsTheSizeFromItsValueAndUndoGivesTheSavedBytesBack)
{
    TDrawnScheme s;
    // A source G is linked by W1 to coupling M, and M is linked by W2 to cell Q. This gives M one
    // cable on each of its two terminals.
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* m = s.Place<TVxCabelMufta>("M", 200000, 100000);
    auto* w = s.Link("W1", g, 1, m, 0);
    auto* cell = s.Place<TVxSalazk>("Q", 400000, 100000);
    auto* w2 = s.Link("W2", m, 1, cell, 0);
    // The history is cleared so that steps counts only what the orientation changes add, and undo
    // can stop exactly at this state.
    s.Panel.History()->Clear();
    const QByteArray before = Saved(s.Panel);
    const int steps = s.Panel.History()->GetActionCount();

    // Index 1 stands the 6 by 3 mm coupling upright as 3 by 6 mm. Its points {0, 6000} and {24000,
    // 6000} move to {6000, 0} and {6000, 24000}.
    m->OrientationProp->SetEnumIndex(1);
    EXPECT_EQ(m->GetWidth(), 3 * 4000);
    EXPECT_EQ(m->GetHeight(), 6 * 4000);
    EXPECT_EQ(m->GetLinkPoint(0), (TPoint{6000, 0}));
    EXPECT_EQ(m->GetLinkPoint(1), (TPoint{6000, 24000}));
    // The cables stay on their terminals: W1's end on point 0, W2's start on point 1.
    EXPECT_EQ(w->LinkBProp->LinkPoint(), TDrawnScheme::LinkPointOf(m, 0));
    EXPECT_EQ(w2->LinkAProp->LinkPoint(), TDrawnScheme::LinkPointOf(m, 1));
    // The same value again changes nothing; read-only size as before.
    m->OrientationProp->SetEnumIndex(1);
    EXPECT_EQ(m->GetWidth(), 3 * 4000);
    EXPECT_TRUE(m->WidthProp->HasStyle(psReadOnly));
    // steps + 1 means the first change made one history step and the repeated value made none.
    EXPECT_EQ(s.Panel.History()->GetActionCount(), steps + 1);

    // Four ways: up and down stand, right and left lie.
    cell->OrientationProp->SetEnumIndex(1);
    EXPECT_EQ(cell->GetWidth(), 4 * 4000);
    EXPECT_EQ(cell->GetHeight(), 5 * 4000);
    cell->OrientationProp->SetEnumIndex(2);
    EXPECT_EQ(cell->GetWidth(), 5 * 4000);
    EXPECT_EQ(cell->GetHeight(), 4 * 4000);
    EXPECT_EQ(cell->GetLinkPoint(0), (TPoint{0, 8000}));
    cell->OrientationProp->SetEnumIndex(3);
    EXPECT_EQ(cell->GetWidth(), 5 * 4000);
    EXPECT_EQ(w2->LinkBProp->LinkPoint(), TDrawnScheme::LinkPointOf(cell, 0));

    // Undoes one step at a time until the history is back at its baseline count. The saved bytes
    // must then match the ones taken before any orientation change, so undo restores the document
    // exactly.
    while (s.Panel.History()->GetActionCount() > steps && s.Panel.History()->ActionIndex() >= steps)
        ASSERT_TRUE(s.Panel.History()->Undo());
    EXPECT_EQ(m->GetWidth(), 6 * 4000);
    EXPECT_EQ(cell->GetHeight(), 5 * 4000);
    EXPECT_EQ(Saved(s.Panel), before);
    // And redo brings the standing coupling back.
    ASSERT_TRUE(s.Panel.History()->Redo());
    EXPECT_EQ(m->GetHeight(), 6 * 4000);
    EXPECT_EQ(w->LinkBProp->LinkPoint(), TDrawnScheme::LinkPointOf(m, 0));
}

TEST(PaletteClasses, OrientationIsRestoredFromTheDocument)
{
    TDrawnScheme s;
    auto* m = s.Place<TVxCabelMufta>("M", 0, 0);
    // Orientations are set before saving, so loading must rebuild each size from the stored
    // orientation value and not keep the class default.
    m->OrientationProp->SetEnumIndex(1);
    auto* cell = s.Place<TVxSalazk>("Q", 100000, 0);
    cell->OrientationProp->SetEnumIndex(3);
    const QByteArray bytes = Saved(s.Panel);
    TDrawnScheme loaded;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    auto filer = loaded.Panel.CreateFiler(stream, ppLoad, false);
    loaded.Panel.LoadFromFiler(*filer, false);
    TFlexControl* m2 = loaded.Panel.Schemes()->GetScheme(0)->FindChildByName("M");
    TFlexControl* q2 = loaded.Panel.Schemes()->GetScheme(0)->FindChildByName("Q");
    ASSERT_NE(m2, nullptr);
    ASSERT_NE(q2, nullptr);
    EXPECT_EQ(m2->GetWidth(), 3 * 4000);
    EXPECT_EQ(m2->GetHeight(), 6 * 4000);
    EXPECT_EQ(q2->GetWidth(), 5 * 4000);
    EXPECT_EQ(q2->GetHeight(), 4 * 4000);
    // Saving the loaded panel must give the same bytes, so nothing is lost or changed on the way
    // through the file.
    EXPECT_EQ(Saved(loaded.Panel), bytes);
}

// ---------------------------------------------------------------------------
// Mobile substation, feeder breaker

TEST(PaletteClasses, MobileSubstationTakesItsDesignationFromItsTypeInOneStep)
{
    TDrawnScheme s;
    auto* t = s.Place<TVxPeredPodst>("T1", 0, 0);
    s.Panel.History()->Clear();
    // Setting the type also fills the designation with the text before the hyphen. Both changes
    // are recorded as one history step, so a single undo clears them together.
    t->TypeProp->SetValue(QStringLiteral("КТПВ-630/6"));
    EXPECT_EQ(t->DesignationProp->GetValue(), QStringLiteral("КТПВ"));
    EXPECT_EQ(s.Panel.History()->GetActionCount(), 1);
    ASSERT_TRUE(s.Panel.History()->Undo());
    EXPECT_EQ(t->TypeProp->GetValue(), QString());
    EXPECT_EQ(t->DesignationProp->GetValue(), QString());
}

TEST(PaletteClasses, FeederBreakerAssemblyMeetsTheMiddleOfItsSides)
{
    TDrawnScheme s;
    // The 10 mm breaker at (100000, 20000) spans to (140000, 60000). Assembly enters at the middle
    // of its left side, (100000, 40000), and leaves at the middle of its right side, (140000,
    // 40000).
    auto* f = s.Place<TVxFider>("QF1", 100000, 20000);
    EXPECT_EQ(f->GetSborkaInPoint(), (TPoint{100000, 40000}));
    EXPECT_EQ(f->GetSborkaOutPoint(), (TPoint{140000, 40000}));
    auto* k = s.Place<TVxMagnPusk>("KM1", 0, 0);
    // The magnetic starter uses the same rule: at the origin, its right-side middle is (40000,
    // 20000).
    EXPECT_EQ(k->GetSborkaOutPoint(), (TPoint{40000, 20000}));
}

// ---------------------------------------------------------------------------
// Consumers

TEST(PaletteClasses, VerticalLightingLineIsTwoByThirteenWithItsPointsTopAndBottom)
{
    TDrawnScheme s;
    auto* l = s.Place<TVxLineOsv>("EL1", 0, 0);
    // A new lighting line holds three lamps and cannot be assembled.
    EXPECT_EQ(l->CountProp->GetValue(), 3);
    EXPECT_FALSE(l->CanSborka());
    // Index 1 stands the 13 by 2 mm line upright. Its two points move to the middle of its top and
    // bottom, both at X 4000.
    l->OrientationProp->SetEnumIndex(1);
    EXPECT_EQ(l->GetWidth(), 2 * 4000);
    EXPECT_EQ(l->GetHeight(), 13 * 4000);
    ASSERT_EQ(l->GetLinkPointCount(), 2);
    EXPECT_EQ(l->GetLinkPoint(0), (TPoint{4000, 0}));
    EXPECT_EQ(l->GetLinkPoint(1), (TPoint{4000, 52000}));
    l->OrientationProp->SetEnumIndex(0);
    EXPECT_EQ(l->GetWidth(), 13 * 4000);
    EXPECT_EQ(l->GetLinkPoint(1), (TPoint{52000, 4000}));
}

// The count of lamps is a property that asks no repaint by its style; the
// symbol draws the lamps all the same, so the element repaints itself.
TEST(PaletteClasses, LightingLineCountAsksNoRepaintButTheSymbolFollowsIt)
{
    TDrawnScheme s;
    // The invalidation records are cleared right before the change, so anything found afterwards
    // comes from the count alone.
    s.Host.Window = true;
    auto* l = s.Place<TVxLineOsv>("EL1", 40000, 40000);
    EXPECT_EQ(l->CountProp->Style(), psVisible | psNoRepaint);
    EXPECT_EQ(l->OrientationProp->Style(), psVisible);
    s.Host.Invalidated.clear();
    s.Host.InvalidatedAll = 0;
    l->CountProp->SetDisplayValue(QStringLiteral("5"));
    // Either a partial or a full invalidation counts as the element repainting itself.
    EXPECT_TRUE(!s.Host.Invalidated.empty() || s.Host.InvalidatedAll > 0);
}

// Symbols' value texts are the stored value as "0.#": a zero reads "0"; the
// text boxes show the display texts, a zero too.
template <class T>
struct TSymbolTextsOf : T {
    // TSymbolTextsOf derives from T only to name the protected GetSymbolStyle. The pointer
    // &TSymbolTextsOf::GetSymbolStyle has type member of T, so it can be applied to a plain T*
    // without ever making a TSymbolTextsOf object.
    static QStringList Of(T* element)
    {
        TVxSymbolStyle style;
        (element->*(&TSymbolTextsOf::GetSymbolStyle))(style);
        return style.Texts;
    }
};

TEST(PaletteClasses, SymbolValueTextsOfZeroReadZero)
{
    RegisterSchemeElementClasses();
    TDrawnScheme s;
    struct TRow {
        TFlexControl* Element;
        QStringList (*Texts)(TFlexControl*);
        const char* Prop;
        QStringList AtZero, AtValue;
    };
    // A generic lambda that, for each element's static type, returns a captureless lambda turned
    // into a plain function pointer by unary +. This lets the row table hold text readers for
    // different classes under one type.
    const auto of = []<class T>(
                        T*) { return +[](TFlexControl* c) { return TSymbolTextsOf<T>::Of(static_cast<T*>(c)); }; };
    auto* motor = s.Place<TVxMotor>("M", 0, 0);
    auto* pump = s.Place<TVxPump>("P", 0, 0);
    auto* fan = s.Place<TVxVent>("V", 0, 0);
    auto* drill = s.Place<TVxElektroSverlo>("D", 0, 0);
    auto* bore = s.Place<TVxBur>("B", 0, 0);
    auto* feeder = s.Place<TVxFider>("QF", 0, 0);
    auto* magnetic = s.Place<TVxMagnPusk>("KM", 0, 0);
    auto* starter = s.Place<TVxPuskApparat>("KA", 0, 0);
    auto* manual = s.Place<TVxPuskRuchn>("SA", 0, 0);
    auto* gear = s.Place<TVxRaspredUstr>("QS", 0, 0);
    auto* mobile = s.Place<TVxPeredPodst>("TV", 0, 0);
    // Single-value symbols show one decimal, so 7.25 reads "7.3". Text-box symbols (the switchgear
    // and the mobile substation) show the display text with its unit, "7.25 А", and keep an empty
    // first text.
    const TRow rows[] = {
        {motor, of(motor), "P ном", {"0"}, {"7.3"}},
        {pump, of(pump), "P ном", {"0"}, {"7.3"}},
        {fan, of(fan), "P ном", {"0"}, {"7.3"}},
        {drill, of(drill), "P ном", {"0"}, {"7.3"}},
        {bore, of(bore), "P ном", {"0"}, {"7.3"}},
        {feeder, of(feeder), "I ном", {"0"}, {"7.3"}},
        {magnetic, of(magnetic), "I ном", {"0"}, {"7.3"}},
        {starter, of(starter), "S ном", {"0"}, {"7.3"}},
        {manual, of(manual), "I ном", {"0"}, {"7.3"}},
        {gear, of(gear), "I ном", {"", "0 А", "0 В"}, {"", "7.25 А", "0 В"}},
        {mobile, of(mobile), "S ном", {"", "0 кВА", "0/0 В"}, {"", "7.25 кВА", "0/0 В"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Element->ClassName());
        // The texts are joined with | in the failure message, so an empty entry is still visible.
        EXPECT_EQ(row.Texts(row.Element), row.AtZero) << row.Texts(row.Element).join('|').toStdString();
        TDrawnScheme::Set(row.Element, row.Prop, QStringLiteral("7.25"));
        EXPECT_EQ(row.Texts(row.Element), row.AtValue) << row.Texts(row.Element).join('|').toStdString();
    }
}

TEST(PaletteClasses, CapacitorBankOfHundredKvarAtFourHundredVolts)
{
    TDrawnScheme s;
    auto* g = s.Source("G", "0.4", "10", 0, 0);
    auto* c = s.Place<TVxKondens>("C1", 200000, 0);
    // These consumer properties mean nothing for a capacitor bank and must be hidden.
    for (const char* hidden : {"P ном", "I пуск", "cos ф", "кпд", "K спр"})
        EXPECT_FALSE(c->Props().GetPropByName(QString::fromUtf8(hidden))->HasStyle(psVisible)) << hidden;
    TDrawnScheme::Set(c, "Q ном", QStringLiteral("100"));
    TDrawnScheme::Set(c, "U ном", QStringLiteral("400"));
    EXPECT_EQ(c->GetParamsText(), QStringLiteral("Q=100 кВар   Uном=400 В"));
    EXPECT_EQ(c->GetTableName(), QStringLiteral("TBLCONDENSATOR"));
    // The cable connects the source's terminal 1 to the bank's terminal 0, so the calculation has
    // a branch for the bank.
    s.Cable("W1", g, 1, c, 0, "10", "0.2", "0.08");
    ASSERT_TRUE(s.Run()) << s.Errors().join(u'\n').toStdString();
    ASSERT_NE(c->CalcBranches[0], nullptr);
    EXPECT_EQ(c->CalcBranches[0]->Z.Re, 0.0);
    // A purely capacitive branch. 1.6 equals U²/Q with U at 400 V and Q at 100 kvar: 0.16 / 0.1.
    EXPECT_DOUBLE_EQ(c->CalcBranches[0]->Z.Im, -1.6);
    EXPECT_EQ(c->CalcNodes[0]->UNom, 400.0);
    // Without its power it is left out with one error.
    TDrawnScheme t;
    auto* g2 = t.Source("G", "0.4", "10", 0, 0);
    auto* c2 = t.Place<TVxKondens>("C1", 200000, 0);
    TDrawnScheme::Set(c2, "U ном", QStringLiteral("400"));
    t.Cable("W1", g2, 1, c2, 0, "10", "0.2", "0.08");
    t.Run();
    // The second scheme gives no Q ном, and the run must report an error naming that property.
    EXPECT_TRUE(t.Errors().join(u'\n').contains(QStringLiteral("e00Не указано Q ном")))
        << t.Errors().join(u'\n').toStdString();
}

TEST(PaletteClasses, MotorHasItsConnectionAndItsOwnTable)
{
    TDrawnScheme s;
    auto* m = s.Place<TVxMotor>("M1", 0, 0);
    ASSERT_NE(m->ConnectProp, nullptr);
    // The connection property is added after all others, so it is the last property.
    EXPECT_EQ(m->Props().IndexOf(m->ConnectProp), m->Props().Count() - 1);
    EXPECT_EQ(m->GetTableName(), QStringLiteral("TBLMOTOR"));
    EXPECT_EQ(m->GetGroupCaption(), QStringLiteral("Приемники"));
}

TEST(PaletteClasses, ShearerTakesItsSecondFeedOnItsOwnTerminals)
{
    TDrawnScheme s;
    auto* k = s.Place<TVxKobain>("K1", 100000, 100000);
    const TRect r = k->GetDocRect();
    const int32_t w = k->GetWidth(), h = k->GetHeight();
    // The left edge from the middle down, and the top edge from the middle right.
    EXPECT_EQ(k->GetTerminalAt(r.Left, r.Top + h / 2), 1);
    EXPECT_EQ(k->GetTerminalAt(r.Left, r.Top + h / 2 - 1), 0);
    EXPECT_EQ(k->GetTerminalAt(r.Left + w / 2, r.Top), 1);
    EXPECT_EQ(k->GetTerminalAt(r.Left + w / 2 - 1, r.Top), 0);
    // Inside the body: feed 1.
    EXPECT_EQ(k->GetTerminalAt(r.Left + w - 1, r.Top + h / 2), 0);
    EXPECT_EQ(k->GetTerminalName(1), QStringLiteral("Ввод 2"));
}

// A document may place an element anywhere in the 32-bit range: the terminal
// under each of its link points is found without overflow (the rectangle stops
// at the range's ends), and an element at the far corner calculates.
TEST(PaletteClasses, TerminalsAtTheEndsOfTheCoordinateRange)
{
    RegisterSchemeElementClasses();
    for (const TVxClassDescription& d : VxClassDescriptions()) {
        const TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName));
        if (!cls || d.IsLine)
            continue;
        SCOPED_TRACE(d.ClassName);
        // Each class is placed at the four extreme corners and just inside the upper one. The
        // rectangle saturates at the range's ends, so link points may lie past it.
        for (const TPoint at : {TPoint{INT32_MAX, INT32_MAX}, TPoint{INT32_MAX - 1000, INT32_MAX - 1000},
                 TPoint{INT32_MIN, INT32_MIN}, TPoint{INT32_MAX, INT32_MIN}}) {
            TDrawnScheme s;
            TFlexControl* c = s.Panel.CreateControl(cls, 0, 0, false, s.DataLayer());
            ASSERT_NE(c, nullptr);
            c->SetLeft(at.X);
            c->SetTop(at.Y);
            auto* e = dynamic_cast<TVxElementBase*>(c);
            ASSERT_NE(e, nullptr);
            const TRect r = c->GetDocRect();
            // Adds in 64 bits and clamps back into the 32-bit range, so the test itself computes
            // each absolute point without overflow.
            auto docPoint = [&](int i) {
                const TPoint p = c->GetLinkPoint(i);
                return TPoint{int32_t(std::clamp<int64_t>(int64_t(r.Left) + p.X, INT32_MIN, INT32_MAX)),
                    int32_t(std::clamp<int64_t>(int64_t(r.Top) + p.Y, INT32_MIN, INT32_MAX))};
            };
            for (int i = 0; i < c->GetLinkPointCount(); ++i) {
                const TPoint p = docPoint(i);
                const int terminal = e->GetTerminalAt(p.X, p.Y);
                // Terminal numbers stay between 0 and 2 even at the range's ends, the widest range
                // any rule gives.
                EXPECT_GE(terminal, 0);
                EXPECT_LE(terminal, 2);
            }
            // A cable from the element's first point to an unlinked end at the origin spans almost
            // the whole range. The run below must complete; its result is not checked.
            auto* w = s.Place<TVxCable>(QStringLiteral("W"), 0, 0);
            w->LinkAProp->SetLinkedControl(c);
            w->LinkAProp->SetLinkPoint(docPoint(0));
            w->LinkBProp->SetLinkPoint({0, 0});
            TDrawnScheme::Set(w, "L", QStringLiteral("100"));
            s.Run();
        }
    }
}

// ---------------------------------------------------------------------------
// Jumper

TEST(PaletteClasses, JumperIsAMicroOhmBranchWithoutCableParameters)
{
    TDrawnScheme s;
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* m = s.Place<TVxCabelMufta>("M", 200000, 0);
    auto* j = s.Link<TVxPeremych>("J1", g, 1, m, 0);
    // A jumper hides every cable property: material, section, length, count, resistances, current
    // and type.
    for (const char* name : {"Материал", "F", "L", "N", "Ro", "Xo", "I д", "Тип"})
        EXPECT_FALSE(j->Props().GetPropByName(QString::fromUtf8(name))->HasStyle(psVisible)) << name;
    EXPECT_EQ(j->LabelsProp->GetDisplayValue(), QStringLiteral("----->"));
    EXPECT_EQ(j->GetParamCount(), 2);
    EXPECT_EQ(j->GetParamsText(),
        j->BeginProp->GetDisplayValue() + QStringLiteral("        ") + j->EndProp->GetDisplayValue());
    ASSERT_TRUE(s.Run()) << s.Errors().join(u'\n').toStdString();
    ASSERT_NE(j->CalcBranch, nullptr);
    // The calculation models the jumper as 1e-6 ohm of pure resistance, whatever its length.
    EXPECT_EQ(j->CalcBranch->Z.Re, 1e-6);
    EXPECT_EQ(j->CalcBranch->Z.Im, 0.0);
    // The source's fault current reaches the coupling undiminished.
    EXPECT_NEAR(TDrawnScheme::Value(m, "U вх"), 6300.0, 1e-3);
}

// ---------------------------------------------------------------------------
// Symbols

// One element of every class that can be made, in a grid, on a panel at the zoom.
struct TSymbolSheet {
    TDrawnScheme S;
    std::vector<TFlexControl*> Elements;
    // Places the classes seven to a row, 75000 units apart, from (20000, 20000). Each element is
    // named after its class without the first three letters, which puts a readable name under each
    // symbol.
    explicit TSymbolSheet(int32_t scale)
    {
        S.Panel.SetScale(scale);
        S.Panel.SetDocWidth(560000);
        S.Panel.SetDocHeight(480000);
        int col = 0, row = 0;
        for (const TVxClassDescription& d : VxClassDescriptions()) {
            const TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName));
            if (!cls || d.IsLine)
                continue;
            TFlexControl* c =
                S.Panel.CreateControl(cls, 20000 + col * 75000, 20000 + row * 75000, false, S.DataLayer());
            c->SetName(QString::fromLatin1(d.ClassName).mid(3));
            Elements.push_back(c);
            if (++col == 7) {
                col = 0;
                ++row;
            }
        }
    }
    // Turns the element's document rect into client pixels. The panel rect excludes its right and
    // bottom, so 1 is taken off to get QRect's inclusive corners.
    QRect Pixels(TFlexControl* c)
    {
        TRect r = c->GetDocRect();
        r = S.Panel.DocToClientRect(r);
        return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
    }
    // Resizes the host's client area to w by h and paints the whole window, copying out exactly
    // that area.
    QImage Paint(int w, int h)
    {
        S.Host.Client = {0, 0, w, h};
        S.Panel.ClientResized();
        return S.Panel.PaintWindow(S.Host.Client).copy(0, 0, w, h);
    }
};

// The sheet against its committed copy in tests/data/symbol_sheets. After a
// change to a symbol that is meant, renew the copies by running this test
// with VARNEX_SYMBOL_SHEETS=<source tree>/tests/data/symbol_sheets: the
// sheets are then written there (as palette PNGs, to keep them small) and not
// compared; look at them before committing.
//
// Tolerance: the symbols' texts are drawn without anti-aliasing or hinting,
// so two machines differ at most where a glyph's outline falls a pixel over.
// A pixel differs only when the other picture has no pixel of its colour
// (each channel within 40) within one pixel's reach of it, and at most 1
// pixel in 100 000 may differ (8 of the 100 % sheet, 72 of the 300 % one):
// the shortest text of the sheet ("ГПП") left out is 38 and 364, a stroke
// moved by two pixels or a symbol painted elsewhere far more. Another release
// of the "Arial" face (Liberation Sans) may draw other glyphs: renew then.
void ExpectLikeCommittedSheet(const QImage& sheet, const QString& name)
{
    const QString renew = qEnvironmentVariable("VARNEX_SYMBOL_SHEETS");
    // Renew mode: the sheet is written into the given folder and the comparison is skipped.
    if (!renew.isEmpty()) {
        QDir().mkpath(renew);
        const QString path = renew + u'/' + name;
        // Converted to an 8-bit palette with threshold and no dithering, so flat symbol colours
        // are not broken into mixed pixels.
        EXPECT_TRUE(
            sheet.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).save(path, "PNG"))
            << path.toStdString();
        return;
    }
    const QString committedPath = QStringLiteral(VARNEX_TEST_DATA "/symbol_sheets/") + name;
    // The committed palette PNG is turned back into RGB32, so it compares pixel for pixel with the
    // painted sheet.
    const QImage committed = QImage(committedPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(committed.isNull()) << committedPath.toStdString();
    ASSERT_EQ(committed.size(), sheet.size()) << committedPath.toStdString();
    // 40 is the per-channel distance within which a nearby pixel counts as the same colour.
    const TGoldenComparison result = CompareWithGolden(sheet.convertToFormat(QImage::Format_RGB32), committed, 40);
    // One pixel in 100 000, rounded down by integer division.
    const int64_t allowed = int64_t(sheet.width()) * sheet.height() / 100000;
    const QString diffPath = QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/") + QString(name).replace(".png", "_diff.png");
    // The difference picture is written only when something differs, so it never shows a stale
    // result.
    if (result.Differing > 0)
        result.Diff.save(diffPath);
    EXPECT_LE(result.Differing, allowed) << "pixels unlike " << committedPath.toStdString() << " (red in "
                                         << diffPath.toStdString() << ")";
}

TEST(PaletteClasses, SymbolSheetAtOneAndThreeTimes)
{
    RegisterSchemeElementClasses();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme"));
    // Four sheets in all: each zoom, with and without every element selected.
    for (int32_t scale : {100, 300}) {
        for (bool selected : {false, true}) {
            TSymbolSheet sheet(scale);
            ASSERT_FALSE(sheet.Elements.empty());
            // The supply substation is first in the description table, so it is the sheet's first
            // element and gets its own values.
            auto* podst = dynamic_cast<TVxPodst*>(sheet.Elements.front());
            ASSERT_NE(podst, nullptr);
            TDrawnScheme::Set(podst, "U ист", QStringLiteral("6"));
            TDrawnScheme::Set(podst, "S ист", QStringLiteral("100"));
            podst->TypeProp->SetValue(QStringLiteral("ГПП"));
            // Usual values wherever a symbol shows one, so that the sheet
            // holds every kind of value text.
            const std::pair<const char*, const char*> values[] = {{"P ном", "110"}, {"I ном", "250"}, {"U ном", "660"},
                {"S ном", "630"}, {"U ном (ВН)", "6000"}, {"U ном (НН)", "1140"}};
            for (TFlexControl* c : sheet.Elements) {
                if (c == podst)
                    continue;
                // A value is set only where the class has that property, so each symbol shows
                // whichever of them it draws.
                for (const auto& [name, value] : values)
                    if (c->Props().GetPropByName(QString::fromUtf8(name)))
                        TDrawnScheme::Set(c, name, QString::fromUtf8(value));
                // Every element with a type shows the same type text.
                if (auto* e = dynamic_cast<TVxElementBase*>(c))
                    e->TypeProp->SetValue(QStringLiteral("КТПВ-630"));
            }
            // The selected sheets select every element, so each symbol is checked with its
            // highlight; the other sheets unselect all.
            if (selected)
                for (TFlexControl* c : sheet.Elements)
                    sheet.S.Panel.Select(c);
            else
                sheet.S.Panel.UnselectAll();
            // 900 pixels square at 100 %, 2700 at 300 %.
            const QImage image = sheet.Paint(900 * scale / 100, 900 * scale / 100);
            const QString name =
                QStringLiteral("symbols_%1%2.png").arg(scale).arg(selected ? QStringLiteral("_selected") : QString());
            // The painted sheet is saved to the output folder before comparing, so it can be
            // inspected after a failure.
            image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/") + name);
            ExpectLikeCommittedSheet(image, name);
            for (TFlexControl* c : sheet.Elements) {
                SCOPED_TRACE(c->GetName().toStdString());
                const QRect r = sheet.Pixels(c);
                // Each element must lie wholly on the sheet, or the ink and highlight checks below
                // would read outside the picture.
                ASSERT_TRUE(image.rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                                      << " in " << image.width() << "x" << image.height();
                // A symbol must leave more dark pixels in its rectangle than half the rectangle's
                // width.
                EXPECT_GT(InkIn(image, r), r.width() / 2);
                if (selected) {
                    // The highlight is blue.
                    bool blue = false;
                    // The scan stops at the first pure blue pixel.
                    for (int y = r.top(); y <= r.bottom() && !blue; ++y)
                        for (int x = r.left(); x <= r.right() && !blue; ++x)
                            blue = image.pixel(x, y) == qRgb(0, 0, 255);
                    EXPECT_TRUE(blue);
                }
            }
        }
    }
}

// The value texts of a text box stay whole between its sides at every zoom,
// in the same proportion to the box: "100 МВА" in the 11 mm box of a supply
// substation is wider than the box at the texts' usual height, and clipped at
// both sides it would read "00 МВ".
TEST(PaletteClasses, TextBoxValuesFitBetweenTheSides)
{
    std::map<int32_t, double> widthShare;
    for (int32_t scale : {100, 300}) {
        SCOPED_TRACE(scale);
        // 11 mm is 44000 document units, which is 44 pixels at 100 % and 132 at 300 %.
        const int32_t side = 44 * scale / 100; // 11 mm
        const TRect r{10, 10, 10 + side, 10 + side};
        QImage image(side + 20, side + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(&image);
        TVxSymbolStyle style;
        // The pen grows with the zoom, so the stroke's share of the box stays the same.
        style.PenWidth = scale / 100;
        style.Scale = scale;
        style.Texts = {QStringLiteral("ГПП"), QStringLiteral("100 МВА"), QStringLiteral("6 кВ")};
        PaintVxSymbol(PaintTextBoxSymbol, canvas, r, style);
        canvas.Finish();
        image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/text_box_%1.png").arg(scale));

        // The ink of the power's row, between the lines at 40 % and 70 % and
        // inside the sides' strokes.
        const int32_t pen = style.PenWidth;
        // At 100 % with pen 1, the power row runs from 10 + 17 + 1 + 1 = 29 up to 10 + 30 - 1 =
        // 39. This keeps the dividing lines' strokes out of the scan.
        const int32_t top = r.Top + side * 40 / 100 + pen + 1, bottom = r.Top + side * 70 / 100 - 1;
        // At 100 % the scan runs from 11 to 52, between the strokes of the box's sides (its right
        // edge is 54).
        const int32_t inLeft = r.Left + pen, inRight = r.Right - 1 - pen;
        int32_t first = INT32_MAX, last = INT32_MIN;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = inLeft; x <= inRight; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // If no dark pixel is found, first stays above last and the value text is missing.
        ASSERT_LE(first, last) << "no text in the power's row";
        // A clear column at each side: the text is not cut by the clip.
        EXPECT_GT(first, inLeft);
        EXPECT_LT(last, inRight);
        // Still a legible value: more than half the box.
        EXPECT_GT(last - first + 1, side / 2);
        // Stores the text's width as a share of the box, so the two zooms can be compared.
        widthShare[scale] = double(last - first + 1) / side;
    }
    // The same proportion at 300 % as at 100 %, but for the font's whole-pixel
    // heights: at 100 % one pixel of height is about 8 % of this text's width.
    EXPECT_NEAR(widthShare[300], widthShare[100], 0.1);
}

TEST(PaletteClasses, TellingSymbolsAsFixed)
{
    // The transformer's two circles of the width's diameter, touching the top
    // and the bottom; the lamp's diagonals; the reactor's lead; the source's arrow.
    QImage image(200, 300, QImage::Format_RGB32);
    // Each call clears the picture and paints one symbol with a 2-pixel pen, so the ink checks see
    // only that symbol.
    auto paint = [&](TVxSymbolPaint symbol, TRect r) {
        image.fill(Qt::white);
        TQtCanvas canvas(&image);
        TVxSymbolStyle style;
        style.PenWidth = 2;
        PaintVxSymbol(symbol, canvas, r, style);
        canvas.Finish();
    };
    // A point has ink when any pixel of its 3 by 3 block is dark, which allows for the pen's
    // half-width and rounding.
    auto ink = [&](int x, int y) { return InkIn(image, QRect(x - 1, y - 1, 3, 3)) > 0; };
    // The rect is 120 wide by 180 high. The circles have a 120 diameter: the upper spans Y 20 to
    // 140 with its centre at 80, and the lower spans 80 to 200 with its centre at 140. Y 110 on
    // the axis lies inside both circles, away from either line.
    paint(PaintTransformatorSymbol, {20, 20, 140, 200});
    EXPECT_TRUE(ink(80, 20));   // top of the upper circle
    EXPECT_TRUE(ink(80, 199));  // bottom of the lower circle
    EXPECT_TRUE(ink(80, 139));  // the upper circle's bottom crosses the lower one
    EXPECT_TRUE(ink(80, 80));   // the lower circle's top
    EXPECT_TRUE(ink(20, 80));   // the upper circle's left at its centre
    EXPECT_TRUE(ink(20, 140));  // the lower circle's left at its centre
    EXPECT_FALSE(ink(80, 110)); // nothing at the middle
    // The lamp's two diagonals cross at the centre and pass through (20, 20) and (80, 20). The top
    // middle, (50, 20), lies between them.
    paint(PaintLampSymbol, {0, 0, 100, 100});
    EXPECT_TRUE(ink(50, 50));
    EXPECT_TRUE(ink(20, 20));
    EXPECT_TRUE(ink(80, 20));
    EXPECT_FALSE(ink(50, 20));
    paint(PaintReaktorSymbol, {0, 0, 100, 100});
    EXPECT_TRUE(ink(25, 50));  // the lead from the left to the centre
    EXPECT_TRUE(ink(50, 75));  // down to the bottom
    EXPECT_TRUE(ink(85, 85));  // the arc's lower right
    EXPECT_FALSE(ink(15, 15)); // the upper left quarter is open
    paint(PaintSourceSymbol, {0, 0, 100, 100});
    EXPECT_TRUE(ink(50, 50));
    EXPECT_TRUE(ink(35, 65)); // a stroke of the arrow head
    EXPECT_FALSE(ink(50, 10));
}

TEST(PaletteClasses, IconsAreDrawnFromTheSymbols)
{
    // Every description, line classes included, gets a 24-pixel icon drawn from its symbol.
    for (const TVxClassDescription& d : VxClassDescriptions()) {
        SCOPED_TRACE(d.ClassName);
        const QImage image = ElementClassImage(QString::fromLatin1(d.ClassName), 24);
        ASSERT_EQ(image.size(), QSize(24, 24));
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    ++ink;
        // More than ten strongly opaque pixels means the symbol was actually drawn into the icon.
        EXPECT_GT(ink, 10);
        EXPECT_FALSE(ElementClassIcon(QString::fromLatin1(d.ClassName)).isNull());
    }
    // An unknown class name gives a null image and an empty caption, not a failure.
    EXPECT_TRUE(ElementClassImage(QStringLiteral("TNoSuchClass"), 24).isNull());
    EXPECT_TRUE(ElementClassCaption(QStringLiteral("TNoSuchClass")).isEmpty());
}

// The create cursors: the editor's cross (its centre the hot spot, 8, 8) and
// the class's symbol at the lower right (from 16, 16), in black; the pixels
// next to a black one white, so that the cursor shows on dark drawings; the
// rest clear.
TEST(PaletteClasses, EveryClassHasItsCreateCursor)
{
    RegisterSchemeElementClasses();
    const QRgb black = qRgba(0, 0, 0, 255), white = qRgba(255, 255, 255, 255), clear = qRgba(0, 0, 0, 0);
    // The cross has pixels 0 to 5, 11 to 16 and the centre 8 along each axis through 8. This
    // leaves two-pixel gaps, 6 to 7 and 9 to 10, around the hot spot.
    const auto onCross = [](int x, int y) {
        const auto arm = [](int a) { return (a >= 0 && a <= 5) || (a >= 11 && a <= 16) || a == 8; };
        return (x == 8 && arm(y)) || (y == 8 && arm(x));
    };
    for (const TVxClassDescription& d : VxClassDescriptions()) {
        SCOPED_TRACE(d.ClassName);
        const QCursor cursor = TScreenCursors::Get(ElementCreateCursor(d.ClassName));
        EXPECT_EQ(cursor.hotSpot(), QPoint(8, 8));
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        // The symbol is 15 pixels, drawn from (16, 16), so it ends at 30 inside the 32-pixel
        // cursor.
        const QImage symbol = ElementClassImage(QString::fromLatin1(d.ClassName), 15);
        // A symbol pixel counts as a stroke when its alpha is at least 96. Outside the symbol's
        // square, only the cross counts.
        const auto stroke = [&](int x, int y) {
            return onCross(x, y) || (QRect(16, 16, symbol.width(), symbol.height()).contains(x, y) &&
                                        qAlpha(symbol.pixel(x - 16, y - 16)) >= 96);
        };
        int strokes = 0, wrong = 0;
        QString first;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool nearStroke = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        nearStroke = nearStroke || stroke(x + dx, y + dy);
                // Black on a stroke, white on any of the eight neighbours of a stroke, transparent
                // everywhere else.
                const QRgb expected = stroke(x, y) ? black : nearStroke ? white : clear;
                // Only the symbol's own black pixels are counted, so an empty symbol fails even
                // though the cross is drawn.
                strokes += expected == black && !onCross(x, y);
                // Every wrong pixel is counted, but only the first one's position is kept for the
                // message.
                if (image.pixel(x, y) != expected && wrong++ == 0)
                    first = QStringLiteral("%1,%2").arg(x).arg(y);
            }
        EXPECT_GT(strokes, 10) << "the symbol shows";
        EXPECT_EQ(wrong, 0) << "first at " << first.toStdString();
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Refresh rectangles

TEST(PaletteClasses, EverySymbolPaintsOnlyInsideItsRefreshRect)
{
    RegisterSchemeElementClasses();
    for (const TVxClassDescription& d : VxClassDescriptions()) {
        const TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName));
        if (!cls || d.IsLine)
            continue;
        SCOPED_TRACE(d.ClassName);
        for (int32_t scale : {50, 100, 300}) {
            SCOPED_TRACE(scale);
            TDrawnScheme s;
            s.Panel.SetScale(scale);
            TFlexControl* c = s.Panel.CreateControl(cls, 40000, 40000, false, s.DataLayer());
            if (auto* element = dynamic_cast<TVxElementBase*>(c))
                element->TypeProp->SetValue(QStringLiteral("ТИП-1000/6 широкий"));
            for (const char* name : {"P ном", "I ном", "S ном", "S ист", "U ист", "U ном"})
                if (c->Props().GetPropByName(QString::fromUtf8(name)))
                    TDrawnScheme::Set(c, name, QStringLiteral("12345.6"));
            s.Panel.UnselectAll();
            // The element is painted unselected at each zoom, including 50 %, and its ink is split
            // into the part inside its refresh rectangle and the part outside it.
            const TPaintedInk ink = PaintedInk(s, c, 120 * scale / 100);
            EXPECT_GT(ink.Inside, 0);
            EXPECT_EQ(ink.Outside, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// A document of every class

QByteArray SavedAs(TFlexPanel& panel, bool binary)
{
    // Like Saved, but the caller chooses text or binary format.
    TMemoryStream stream;
    auto filer = panel.CreateFiler(stream, ppSave, binary);
    panel.SaveToFiler(*filer, false);
    return stream.ToByteArray();
}

// Replays the bytes from position 0 through a load filer of the same format they were saved in.
void LoadInto(TFlexPanel& panel, const QByteArray& bytes, bool binary)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    auto filer = panel.CreateFiler(stream, ppLoad, binary);
    panel.LoadFromFiler(*filer, false);
}

// One element of every class with its label and short-circuit point, lines
// of both classes between them, couplings standing and a cell lying.
void EveryClass(TDrawnScheme& s)
{
    // The label and short-circuit point classes must be registered as well, so their objects can
    // be created here and recreated on load.
    RegisterSchemeElementClasses();
    RegisterLabelAndPointClasses();
    std::vector<TVxElementBase*> elements;
    int i = 0;
    for (const TVxClassDescription& d : VxClassDescriptions()) {
        const TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName));
        if (!cls || d.IsLine)
            continue;
        // Six elements per row, 90000 units apart, skipping the line classes.
        TFlexControl* c =
            s.Panel.CreateControl(cls, 20000 + (i % 6) * 90000, 60000 + (i / 6) * 90000, false, s.DataLayer());
        ++i;
        // Names are the class name without its first three letters plus "1", so the orientation
        // lookups below can find the coupling and the cell by name.
        c->SetName(QString::fromLatin1(d.ClassName).mid(3) + QStringLiteral("1"));
        auto* element = dynamic_cast<TVxElementBase*>(c);
        ASSERT_NE(element, nullptr);
        element->CreateDefaultLabel();
        element->AddPointKZ();
        elements.push_back(element);
    }
    // One coupling stands and one cell lies, so the document carries orientations other than the
    // default.
    if (auto* m = dynamic_cast<TVxCabelMufta*>(s.Panel.Schemes()->GetScheme(0)->FindChildByName("CabelMufta1")))
        m->OrientationProp->SetEnumIndex(1);
    if (auto* q = dynamic_cast<TVxSalazk*>(s.Panel.Schemes()->GetScheme(0)->FindChildByName("Salazk1")))
        q->OrientationProp->SetEnumIndex(3);
    // Joins elements in pairs between their first points. Pairs starting at a multiple of 4 get a
    // cable and the others a jumper, so both line classes appear. With an odd count, the last
    // element is left unlinked.
    for (size_t k = 0; k + 1 < elements.size(); k += 2) {
        TVxLineBase* line =
            k % 4 == 0 ? static_cast<TVxLineBase*>(
                             s.Link<TVxCable>(QStringLiteral("W%1").arg(k), elements[k], 0, elements[k + 1], 0))
                       : s.Link<TVxPeremych>(QStringLiteral("J%1").arg(k), elements[k], 0, elements[k + 1], 0);
        line->CreateDefaultLabel();
    }
}

TEST(PaletteClasses, DocumentOfEveryClassSavesAndLoadsToTheSameBytes)
{
    TDrawnScheme s;
    EveryClass(s);
    // Both file formats must survive a save, load and save again with identical bytes.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray bytes = SavedAs(s.Panel, binary);
        TDrawnScheme loaded;
        LoadInto(loaded.Panel, bytes, binary);
        // Compares the loaded panel's saved bytes with the original save.
        EXPECT_EQ(SavedAs(loaded.Panel, binary), bytes);
        // Labels and short-circuit points came back with their elements.
        EXPECT_EQ(bytes.count("TVxLabelText"), SavedAs(loaded.Panel, binary).count("TVxLabelText"));
    }
    // The text form is kept in the output folder for inspection. A failure to create or open it is
    // ignored.
    QFile out(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/every_class.vxm"));
    if (QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme")) && out.open(QIODevice::WriteOnly))
        out.write(SavedAs(s.Panel, false));
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// SVG export

bool RunTool(const QString& program, const QStringList& arguments, QString& output)
{
    // Runs an external tool and waits up to 60 seconds.
    QProcess p;
    p.start(program, arguments);
    // Succeeds only on a normal exit with code 0. A timeout, crash or error code all count as
    // failure.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Standard output and error are joined, so the assertion message shows whatever the tool
    // printed.
    output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return ok;
}

// The share of a's dark pixels with no dark pixel of b within two pixels.
double Unmatched(const QImage& a, const QImage& b)
{
    int ink = 0, lost = 0;
    // A pixel is dark when its grey value is below 160. Points outside the picture are never dark,
    // so the search near the borders stays inside the image.
    auto dark = [](const QImage& im, int x, int y) {
        return x >= 0 && y >= 0 && x < im.width() && y < im.height() && qGray(im.pixel(x, y)) < 160;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!dark(a, x, y))
                continue;
            ++ink;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = dark(b, x + dx, y + dy);
            if (!found)
                ++lost;
        }
    // A picture with no dark pixels gives 1.0, so an empty result fails the checks below instead
    // of passing.
    return ink ? double(lost) / ink : 1.0;
}

TEST(PaletteClasses, SvgExportOfEveryClassIsValidAndLooksLikeOurPainting)
{
    TDrawnScheme s;
    EveryClass(s);
    s.Panel.SetDocWidth(560 * 1000);
    s.Panel.SetDocHeight(700 * 1000);
    s.Panel.UnselectAll();
    // The export is made in-process. Its count checks run before the external tools are looked
    // for, so they hold even when the test is skipped.
    const QByteArray svg = ExportSvg(s.Panel);
    // Every element's symbol is there.
    EXPECT_GT(svg.count("<ellipse"), 5);
    EXPECT_TRUE(svg.contains("<text"));
    // Skips, rather than fails, when either tool is not installed.
    for (const char* tool : {"xmllint", "rsvg-convert"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing (scripts/packages.txt lists its package)";
    // The export is written to a file because both tools read from a path.
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme"));
    const QString file = QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/every_class.svg");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    QString output;
    // --noout makes xmllint only parse the file and report errors, so a zero exit means the SVG is
    // well-formed XML.
    ASSERT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, output)) << output.toStdString();
    const QString png = QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/every_class_rsvg.png");
    // The white background makes transparent areas render as white. Without it they could count as
    // dark after the RGB32 conversion.
    ASSERT_TRUE(RunTool(QStringLiteral("rsvg-convert"),
        {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), png, file}, output))
        << output.toStdString();
    // Both pictures are brought to RGB32, so Unmatched reads them the same way.
    const QImage theirs = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage ours = PaintDocumentImage(s.Panel).convertToFormat(QImage::Format_RGB32);
    ours.save(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/every_class_ours.png"));
    // The comparison below goes pixel by pixel, so the SVG's page size must equal the panel's
    // painted size.
    ASSERT_EQ(theirs.size(), ours.size());
    // Nearly all of our strokes and texts are in their picture, and theirs in ours.
    EXPECT_LT(Unmatched(ours, theirs), 0.05);
    // Both directions are checked: the first catches strokes missing from the SVG, this one
    // catches strokes it adds.
    EXPECT_LT(Unmatched(theirs, ours), 0.05);
}

} // namespace
