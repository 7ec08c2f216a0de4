/*
 * Tests the ready-made scheme property kinds. It covers the exact item texts of enumeration kinds,
 * display texts that come from callbacks set by an owner, and which kinds stay out of saved
 * streams. It also covers text and binary round trips, the nearest standard voltage lookup, the
 * missing-value check and hiding or showing properties. Each test builds its own TPropList and
 * adds properties through Add<T>, so the only state properties share is the list they joined.
 * SavePropTextLines, SavePropStream and LoadPropStream from the stream helpers observe what a list
 * writes and reads back.
 */
#include "platform/float_text.h"
#include "platform/string_list.h"
#include "scheme/vx_prop.h"

#include "prop_stream_util.h"

#include <QStringList>
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Returns an enumeration's item texts by letting GetEnumList fill a fresh list, so each call
// starts from an empty list.
QStringList Items(TEnumProp& p)
{
    QStringList list;
    p.GetEnumList(list);
    return list;
}

// Converts the UTF-8 literals in order, so an expected list keeps the order its items must appear
// in.
QStringList Utf8List(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// An owner object for the property list (an element, later).
class TOwnerObject : public TObject {};

} // namespace

// Each case pairs a kind with its exact items in order. Beyond list equality, the loop requires
// Enumeration to be set and every letter of every item to be Cyrillic, so a Latin look-alike
// letter fails even where it would render the same.
TEST(SchemeEnumProps, ExactItemTexts)
{
    TPropList list;
    struct Case {
        const char* kind;
        TEnumProp* prop;
        QStringList items;
    } cases[] = {
        {"area", list.Add<TAreaSectionProp>("F"),
            Utf8List(
                {"1,5", "2,5", "4", "6", "10", "16", "25", "35", "50", "70", "95", "120", "150", "185", "240", "480"})},
        {"material", list.Add<TMaterialProp>("M"), Utf8List({"Медь", "Алюминий", "Сталеалюминий"})},
        {"orientation", list.Add<TOrientationProp>("O"), Utf8List({"Горизонтально", "Вертикально"})},
        {"orientation4", list.Add<TOrientation4Prop>("O4"), Utf8List({"Вверх", "Вниз", "Вправо", "Влево"})},
        {"state", list.Add<TStateCommutatorProp>("S"), Utf8List({"Отключено", "Включено"})},
        {"connect", list.Add<TConnectMotorProp>("C"), Utf8List({"Звезда", "Треугольник", "-"})},
        {"pen width", list.Add<TPenWidthProp>("W"),
            Utf8List({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})},
    };
    // SCOPED_TRACE tags each failure with the kind's label, since all cases share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Items(*c.prop), c.items);
        EXPECT_TRUE(c.prop->Enumeration);
        for (const QString& item : c.items) {
            for (QChar ch : item) {
                if (ch.isLetter()) {
                    EXPECT_EQ(ch.script(), QChar::Script_Cyrillic) << item.toStdString();
                }
            }
        }
    }

    // The pen style pictures, by code point: em dashes, hyphens and middle dots.
    auto* style = list.Add<TPenStyleProp>("PS");
    // The pen style items hold no letters, so they are compared by code point instead. The first
    // one is 17 em dashes, and the others alternate hyphens and middle dots separated by spaces.
    const QStringList pictures = Items(*style);
    ASSERT_EQ(pictures.size(), 5);
    EXPECT_EQ(pictures[0], QString(17, QChar(0x2014)));
    EXPECT_EQ(pictures[1], QStringLiteral("- - - - - - - - -"));
    EXPECT_EQ(pictures[2], QString::fromUtf16(u"\u00B7 \u00B7 \u00B7 \u00B7 \u00B7 \u00B7 \u00B7 \u00B7 \u00B7"));
    EXPECT_EQ(pictures[3], QString::fromUtf16(u"- \u00B7 - \u00B7 - \u00B7 - \u00B7 -"));
    EXPECT_EQ(pictures[4], QString::fromUtf16(u"- \u00B7 \u00B7 - \u00B7 \u00B7 - \u00B7 \u00B7 -"));
}

// The display value is the item text plus a unit. Index 10 is "95" in the list above, giving "95
// мм2". The list holds 16 items (indexes 0 to 15), so index 16 names none and the display value is
// an empty string rather than an error.
TEST(SchemeEnumProps, AreaSectionShowsTheUnit)
{
    TPropList list;
    auto* area = list.Add<TAreaSectionProp>("F");
    area->SetEnumIndex(10);
    EXPECT_EQ(area->GetDisplayValue(), QString::fromUtf8("95 мм2"));
    area->SetEnumIndex(0);
    EXPECT_EQ(area->GetDisplayValue(), QString::fromUtf8("1,5 мм2"));
    area->SetEnumIndex(16); // names no item
    EXPECT_EQ(area->GetDisplayValue(), QString());
}

// Pen width and style appear in the editor but carry psDontStore, so even with indexes chosen the
// list saves no text lines at all.
TEST(SchemeEnumProps, PenKindsAreVisibleButNotStored)
{
    TPropList list;
    auto* width = list.Add<TPenWidthProp>("W");
    auto* style = list.Add<TPenStyleProp>("S");
    width->SetEnumIndex(4);
    style->SetEnumIndex(2);
    for (TCustomProp* p : {static_cast<TCustomProp*>(width), static_cast<TCustomProp*>(style)}) {
        EXPECT_TRUE(p->HasStyle(psVisible));
        EXPECT_TRUE(p->HasStyle(psDontStore));
    }
    EXPECT_TRUE(SavePropTextLines(list).isEmpty());
}

// Per this table, code 0 shows the unplaced text and codes 1 to 3 the input texts. Multiples of
// 0x10000 (1, 2, 3 times) show the output texts, so the output number sits in the upper 16 bits.
TEST(PlacePointKZProp, DisplayTexts)
{
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "- x -"},
        {1, "Вход"},
        {2, "Вход 2"},
        {3, "Вход 3"},
        {0x10000, "Выход"},
        {0x20000, "Выход 2"},
        {0x30000, "Выход 3"},
    };
    TPropList list;
    auto* place = list.Add<TPlacePointKZProp>("Место КЗ");
    for (const Case& c : cases) {
        place->SetValue(c.code);
        EXPECT_EQ(place->GetDisplayValue(), QString::fromUtf8(c.text)) << c.code;
    }
}

// Group and class properties keep no value of their own. GetDisplayValue asks OnGetPaletteCaption,
// and before any callback is set the text is empty.
TEST(DescriptiveProps, PaletteCaptionsComeFromTheOwner)
{
    TPropList list;
    auto* group = list.Add<TGroupProp>("Группа");
    auto* cls = list.Add<TClassProp>("Элемент");
    EXPECT_EQ(group->GetDisplayValue(), QString()); // no owner answer yet
    // The callback gives one caption for index 0 and another for any other index. The group
    // therefore shows the index-0 caption and the class the other one, which shows the two kinds
    // ask with different indexes.
    const auto captions = [](int32_t index, QString& caption) {
        caption = index == 0 ? QString::fromUtf8("Источники") : QString::fromUtf8("Подстанция");
        return true;
    };
    group->OnGetPaletteCaption = captions;
    cls->OnGetPaletteCaption = captions;
    EXPECT_EQ(group->GetDisplayValue(), QString::fromUtf8("Источники"));
    EXPECT_EQ(cls->GetDisplayValue(), QString::fromUtf8("Подстанция"));
    // GetPropValue with an empty name yields the same caption as a string value.
    EXPECT_EQ(group->GetPropValue(QString()).AsString(), QString::fromUtf8("Источники"));

    // A callback that returns false has its caption ignored even though it wrote one, and the
    // display value falls back to empty.
    cls->OnGetPaletteCaption = [](int32_t, QString& caption) {
        caption = "ignored";
        return false;
    };
    EXPECT_EQ(cls->GetDisplayValue(), QString());

    // Both kinds are read-only, visible and not stored, which is why the save below produces no
    // lines.
    for (TCustomProp* p : {static_cast<TCustomProp*>(group), static_cast<TCustomProp*>(cls)}) {
        EXPECT_TRUE(p->HasStyle(psReadOnly));
        EXPECT_TRUE(p->HasStyle(psVisible));
        EXPECT_TRUE(p->HasStyle(psDontStore));
    }
    EXPECT_TRUE(SavePropTextLines(list).isEmpty());
}

TEST(DescriptiveProps, LabelsAndLineEnds)
{
    TPropList list;
    auto* labels = list.Add<TListLabelsProp>("Метки");
    // The labels property shows a fixed arrow text without any callback.
    EXPECT_EQ(labels->GetDisplayValue(), QStringLiteral("----->"));
    EXPECT_TRUE(labels->HasStyle(psReadOnly));
    EXPECT_TRUE(labels->HasStyle(psDontStore));

    // The extra Add argument is the line end index, which LinkIndex returns and the callback
    // receives.
    auto* begin = list.Add<TAutoLinkControlProp>("Начало", 0);
    auto* end = list.Add<TAutoLinkControlProp>("Конец", 1);
    EXPECT_EQ(begin->LinkIndex(), 0);
    EXPECT_EQ(end->LinkIndex(), 1);
    // With no OnGetLinkEnd set, the display matches that of an unlinked end.
    EXPECT_EQ(begin->GetDisplayValue(), QStringLiteral("- x -")); // no line behind it yet

    // Display rules traced by the cases: an unlinked end shows "- x -" whatever its name. A linked
    // end that is not an element shows only its name, even when a terminal text is given. An
    // element with a terminal shows "name (terminal)", and one with an empty terminal shows just
    // the name.
    struct Case {
        const char* label;
        TLinkEndInfo info;
        const char* text;
    } cases[] = {
        {"unlinked", {false, "T1", true, "Вход"}, "- x -"},
        {"not an element", {true, "Rect3", false, "Вход"}, "Rect3"},
        {"element with terminal", {true, "T1", true, QString::fromUtf8("Выход1")}, "T1 (Выход1)"},
        {"element, no terminal there", {true, "T1", true, ""}, "T1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int askedFor = -1;
        // The lambda captures c by reference and is replaced on each pass. askedFor proves that
        // the end asks with its own index, 1.
        end->OnGetLinkEnd = [&](int32_t index, TLinkEndInfo& info) {
            askedFor = index;
            info = c.info;
        };
        EXPECT_EQ(end->GetDisplayValue(), QString::fromUtf8(c.text));
        EXPECT_EQ(askedFor, 1);
    }
    EXPECT_TRUE(begin->HasStyle(psReadOnly));
    EXPECT_TRUE(SavePropTextLines(list).isEmpty());
}

TEST(SchemePropsStream, RoundTripInTextAndBinary)
{
    const double third = 1.0 / 3;
    // The same list must survive both the text and the binary form of the stream.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TPropList source;
        source.Add<T_kV_Prop>("U ист")->SetValue(6.3);
        source.Add<T_MVA_Prop>("S ист")->SetValue(third);
        source.Add<T_OmKm_Prop>("Ro")->SetValue(0.443);
        source.Add<T_Trigonom_Prop>("cos ф")->SetValue(0.1 + 0.2);
        // The true argument marks a result. Results are not written, so the target's copy keeps 0.
        source.Add<T_A_Prop>("I кз 3ф", true)->SetValue(12430.93); // a result
        source.Add<TMaterialProp>("Материал")->SetEnumIndex(1);
        source.Add<TAreaSectionProp>("F")->SetEnumIndex(0);
        source.Add<TTypeProp>("Тип")->SetValue(QString::fromUtf8("ТСВП-630/6 (сухой)"));
        source.Add<TPlacePointKZProp>("Место КЗ")->SetValue(0x20000);
        // These two exist only in the source. Because they are not stored, the target needs no
        // matching properties for loading to succeed.
        source.Add<TGroupProp>("Группа");
        source.Add<TListLabelsProp>("Метки");

        const QByteArray bytes = SavePropStream(source, binary);
        if (!binary) {
            const QString text = QString::fromUtf8(bytes);
            // The text form writes an enumeration as its item text, not its index. The result and
            // the not-stored names must be absent.
            EXPECT_TRUE(text.contains(QString::fromUtf8("Материал = Алюминий"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8("F = 1,5"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8("I кз 3ф"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8("Группа"))) << text.toStdString();
        }

        TPropList target;
        auto* u = target.Add<T_kV_Prop>("U ист");
        auto* s = target.Add<T_MVA_Prop>("S ист");
        auto* ro = target.Add<T_OmKm_Prop>("Ro");
        auto* cosf = target.Add<T_Trigonom_Prop>("cos ф");
        auto* ikz = target.Add<T_A_Prop>("I кз 3ф", true);
        auto* material = target.Add<TMaterialProp>("Материал");
        auto* area = target.Add<TAreaSectionProp>("F");
        // The area is preset to 5 so that loading index 0 shows as a real change.
        area->SetEnumIndex(5);
        auto* type = target.Add<TTypeProp>("Тип");
        auto* place = target.Add<TPlacePointKZProp>("Место КЗ");
        LoadPropStream(target, bytes);

        EXPECT_EQ(u->GetValue(), 6.3);
        // The text form keeps 15 significant digits; the binary form every bit.
        const auto stored = [binary](double v) { return binary ? v : *ParseInvariantFloat(FormatInvariantFloat(v)); };
        EXPECT_EQ(s->GetValue(), stored(third));
        EXPECT_EQ(ro->GetValue(), 0.443);
        EXPECT_EQ(cosf->GetValue(), stored(0.1 + 0.2));
        EXPECT_EQ(ikz->GetValue(), 0); // results are never written
        EXPECT_EQ(material->EnumIndex(), 1);
        EXPECT_EQ(area->EnumIndex(), 0);
        EXPECT_EQ(type->GetValue(), QString::fromUtf8("ТСВП-630/6 (сухой)"));
        EXPECT_EQ(place->GetValue(), 0x20000);
    }
}

// Every table value maps to itself. An exact midpoint rounds up, and one step below it rounds
// down: between 6 and 12 the midpoint 9 gives 12, while the next double below 9 gives 6.
TEST(NearestStdVoltage, WholeTableWithTies)
{
    const double table[] = {6, 12, 27, 42, 60, 133, 230, 400, 690, 1200, 6300, 10500};
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i]);
        EXPECT_EQ(NearestStdVoltage(table[i]), table[i]);
        if (i + 1 < std::size(table)) {
            const double mid = (table[i] + table[i + 1]) / 2;
            EXPECT_EQ(NearestStdVoltage(mid), table[i + 1]); // a tie goes up
            EXPECT_EQ(NearestStdVoltage(std::nextafter(mid, 0.0)), table[i]);
            EXPECT_EQ(NearestStdVoltage(std::nextafter(mid, 1e9)), table[i + 1]);
        }
    }
    // Inputs below the table, zero or negative, give the lowest value 6. Anything above gives the
    // highest, 10500, with no upper cutoff, e.g. 1e12.
    struct Case {
        double u, nearest;
    } cases[] = {
        {0, 6},
        {-500, 6},
        {9, 12},
        {380, 400},
        {660, 690},
        {1140, 1200},
        {6000, 6300},
        {10000, 10500},
        {20000, 10500},
        {1e12, 10500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestStdVoltage(c.u), c.nearest) << c.u;
}

// CheckRequiredProps returns true when it reports anything and appends after existing entries.
// Each message is "e00Не указано " plus the property name, with the owner of the property's list
// as its object.
TEST(RequiredProps, MissingValuesAreReportedWithTheOwner)
{
    TOwnerObject element;
    TPropList list(&element);
    auto* pnom = list.Add<T_kVt_Prop>("P ном");
    auto* unom = list.Add<T_V_Prop>("U ном");
    auto* count = list.Add<TIntProp>("N");
    auto* negative = list.Add<TIntProp>("Количество");
    auto* kpd = list.Add<T_pers_Prop>("кпд");
    // Zero and negative numbers count as missing: P ном 0, Количество -3 and кпд -0.5 are reported
    // in argument order. U ном 380 and N 1 pass.
    auto* type = list.Add<TTypeProp>("Тип"); // not a number: never missing
    unom->SetValue(380);
    count->SetValue(1);
    negative->SetValue(-3);
    kpd->SetValue(-0.5);
    pnom->SetValue(0);

    TStringList errors;
    errors.Add("earlier");
    EXPECT_TRUE(CheckRequiredProps({pnom, unom, count, negative, kpd, type}, errors));
    ASSERT_EQ(errors.Count(), 4);
    EXPECT_EQ(errors.Strings(0), "earlier");
    EXPECT_EQ(errors.Strings(1), QString::fromUtf8("e00Не указано P ном"));
    EXPECT_EQ(errors.Strings(2), QString::fromUtf8("e00Не указано Количество"));
    EXPECT_EQ(errors.Strings(3), QString::fromUtf8("e00Не указано кпд"));
    for (int i = 1; i < errors.Count(); ++i)
        EXPECT_EQ(errors.Objects(i), &element);

    pnom->SetValue(4);
    negative->SetValue(1);
    kpd->SetValue(95);
    TStringList none;
    EXPECT_FALSE(CheckRequiredProps({pnom, unom, count, negative, kpd, type}, none));
    EXPECT_EQ(none.Count(), 0);

    // A property without an owner list is reported without an object.
    TIntProp loose;
    TStringList one;
    EXPECT_TRUE(CheckRequiredProps({&loose}, one));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one.Objects(0), nullptr);
}

// HideProps and ShowProps clear or set only psVisible. b's read-only and not-stored bits survive
// both calls, and the visible count goes from 1 back to 3.
TEST(HideShowProps, ToggleOnlyTheVisibleBit)
{
    TPropList list;
    auto* a = list.Add<T_V_Prop>("A");
    auto* b = list.Add<TListLabelsProp>("B"); // read-only, not stored
    auto* c = list.Add<TIntProp>("C");
    const uint8_t bStyle = b->Style();
    HideProps({a, b});
    EXPECT_FALSE(a->HasStyle(psVisible));
    EXPECT_EQ(b->Style(), bStyle & ~psVisible);
    EXPECT_TRUE(c->HasStyle(psVisible));
    EXPECT_EQ(list.GetVisibleCount(), 1);
    ShowProps({a, b});
    EXPECT_EQ(b->Style(), bStyle);
    EXPECT_EQ(list.GetVisibleCount(), 3);
}
