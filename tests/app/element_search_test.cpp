// The element search over a document's drawing layer.

#include "app/common/element_search.h"

#include "scheme/drawn_scheme.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A switch-like element with one input and one output and a summary of its own.
class TFindTestSwitch : public TVxElementBase {
    VARNEX_VX_ELEMENT(TFindTestSwitch, TVxElementBase)
public:
    // The element criterion matches against this caption, so "выключатель" finds every switch in
    // either case, while "Выкл" finds none because a mask without a star must match the whole
    // caption.
    static QString ClassCaption() { return QStringLiteral("Выключатель"); }
    // The two leading spaces follow the "f00" prefix in each hit, giving rows like "f00  summary
    // of QF1", which Row rebuilds for comparison.
    QString GetParamsText() const override { return QStringLiteral("  summary of ") + GetName(); }

protected:
    using TVxElementBase::TVxElementBase;
    void InitControl() override
    {
        WidthProp->SetValue(20000);
        HeightProp->SetValue(30000);
        TVxElementBase::InitControl();
        Ports = 0x10001;
    }
};

class ElementSearch : public ::testing::Test {
protected:
    // Registers the test class once for the whole suite, before any fixture places one.
    static void SetUpTestSuite() { RegisterControlClass(ControlClassOf<TFindTestSwitch>()); }

    TFindTestSwitch* Switch(
        const char* name, const char* type = "", const char* designation = "", TFlexLayer* layer = nullptr)
    {
        // Placed grows with each call, so the first switch stands at x 100000, the second at
        // 200000, and so on; with no layer given the element lands where the search looks, as the
        // first test shows.
        auto* e = S.Place<TFindTestSwitch>(QString::fromUtf8(name), 100000 * ++Placed, 100000, layer);
        e->TypeProp->SetValue(QString::fromUtf8(type));
        e->DesignationProp->SetValue(QString::fromUtf8(designation));
        return e;
    }
    // The hits' texts.
    QStringList Find(const TFindCriteria& criteria)
    {
        // FindElements clears Hits before filling it (the last test checks this), so each call
        // returns only its own hits.
        FindElements(criteria, &S.Panel, Hits);
        return Hits.ToStringList();
    }
    static TFindCriteria ByName(const char* mask)
    {
        TFindCriteria c;
        // A default TFindCriteria already uses the element criterion (byCaption sets only its
        // mask), so it is switched off here to let the name mask decide alone.
        c.UseElement = false;
        c.UseName = true;
        c.Name = QString::fromUtf8(mask);
        return c;
    }
    static QString Row(TFlexControl* e) { return QStringLiteral("f00  summary of ") + e->GetName(); }

    TDrawnScheme S;
    TVirtMessageList Hits;
    int Placed = 0;
};

TEST_F(ElementSearch, NoCriterionListsEveryElementAndPointOfTheDrawingLayer)
{
    TFindTestSwitch* a = Switch("QF1");
    TVxPointKZ* point = a->AddPointKZ();
    ASSERT_NE(point, nullptr);
    point->SetName(QStringLiteral("К1"));
    TFindTestSwitch* b = Switch("QF2");
    // The cable's row comes after b's, and a point's row comes right after its element's.
    TVxCable* cable = S.Link("W1", a, 1, b, 0);
    // What the drawing layer holds besides (a plain shape) and what the other
    // layers hold, elements and points alike, is never listed.
    ASSERT_NE(S.Panel.CreateControl(FindControlClass(QStringLiteral("TFlexBox")), 0, 0, false), nullptr);
    TFindTestSwitch* onFrame = Switch("QF-frame", "", "", S.Panel.Layers()->GetLayer(1));
    TFindTestSwitch* onBackground = Switch("QF-back", "", "", S.Panel.Layers()->GetLayer(0));
    ASSERT_NE(onFrame->AddPointKZ(), nullptr);
    ASSERT_NE(onBackground->AddPointKZ(), nullptr);
    // Two more elements, grouped: a group's members are not direct members of the page.
    TFindTestSwitch* grouped1 = Switch("QF-grouped1");
    TFindTestSwitch* grouped2 = Switch("QF-grouped2");
    S.Panel.UnselectAll();
    S.Panel.Select(grouped1);
    S.Panel.Select(grouped2);
    // After grouping, QF-grouped1 and QF-grouped2 belong to the group, so the expected four rows
    // leave them out.
    ASSERT_NE(S.Panel.Group(), nullptr);

    TFindCriteria none;
    none.UseElement = false;
    const QStringList rows = Find(none);
    ASSERT_EQ(rows.size(), 4) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows[0], Row(a));
    EXPECT_EQ(rows[1], QStringLiteral("f00") + point->GetParamsText());
    EXPECT_EQ(rows[2], Row(b));
    EXPECT_EQ(rows[3], QStringLiteral("f00") + cable->GetParamsText());
    // Each row names its control by ID.
    const TFlexControl* expected[] = {a, point, b, cable};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Hits.ElementIDs(i), static_cast<int32_t>(expected[i]->GetID())) << i;

    // A mask that takes every name finds the same, still nothing from the other layers.
    EXPECT_EQ(Find(ByName("*")), rows);
    TFindCriteria byCaption;
    byCaption.Element = QStringLiteral("*");
    EXPECT_EQ(Find(byCaption), rows);
    // Matching ignores case, so this mask would take QF-frame and QF-back if layers 0 or 1 were
    // searched; the empty result shows they are not.
    EXPECT_TRUE(Find(ByName("QF-[FB]*")).isEmpty());
}

TEST_F(ElementSearch, CyrillicCapitalsAndStarMatchNamesInEitherCase)
{
    TFindTestSwitch* upper = Switch("КЛ-1");
    TFindTestSwitch* lower = Switch("кл-2");
    TFindTestSwitch* mixed = Switch("Кл3");
    // Neither ВЛ-1 nor К-Л begins with КЛ, so both masks below must skip them.
    Switch("ВЛ-1");
    Switch("К-Л");
    EXPECT_EQ(Find(ByName("КЛ*")), QStringList({Row(upper), Row(lower), Row(mixed)}));
    EXPECT_EQ(Find(ByName("кл*")), QStringList({Row(upper), Row(lower), Row(mixed)}));
}

TEST_F(ElementSearch, EveryCriterionInUseMustMatch)
{
    TFindTestSwitch* a = Switch("QF1", "ВА-88", "Ввод");
    TFindTestSwitch* b = Switch("QF2", "ВА-47", "Отходящая");
    TFindTestSwitch* c = Switch("SA1", "ва-88", "отходящая");
    const auto criteria = [](const char* name, const char* element, const char* type, const char* designation) {
        TFindCriteria f;
        f.UseName = name != nullptr;
        f.UseElement = element != nullptr;
        f.UseType = type != nullptr;
        f.UseDesignation = designation != nullptr;
        f.Name = QString::fromUtf8(name);
        f.Element = QString::fromUtf8(element);
        f.Type = QString::fromUtf8(type);
        f.Designation = QString::fromUtf8(designation);
        return f;
    };
    // The last case finds only a because a designation mask without a star must equal the whole
    // text: "Ввод" does not match "Отходящая".
    const struct {
        TFindCriteria Criteria;
        std::vector<TFlexControl*> Found;
    } cases[] = {
        {criteria(nullptr, "выключатель", nullptr, nullptr), {a, b, c}},
        {criteria(nullptr, "Выкл", nullptr, nullptr), {}}, // a mask without a star is the whole text
        {criteria(nullptr, "Кабель", nullptr, nullptr), {}},
        {criteria(nullptr, nullptr, "ВА-88", nullptr), {a, c}},
        {criteria(nullptr, nullptr, "ВА-?7", nullptr), {b}},
        {criteria(nullptr, nullptr, nullptr, "ОТХОД*"), {b, c}},
        {criteria("QF?", nullptr, "ВА-88", nullptr), {a}},
        {criteria("[!Q]*", "Выключатель", "ва-*", "*ящая"), {c}},
        {criteria("*", nullptr, "*", "Ввод"), {a}},
    };
    // n only labels a failing case in the message.
    int n = 0;
    for (const auto& x : cases) {
        QStringList expected;
        for (TFlexControl* e : x.Found)
            expected << Row(e);
        EXPECT_EQ(Find(x.Criteria), expected) << "case " << n;
        ++n;
    }
}

TEST_F(ElementSearch, PointsMatchByNameAndPlaceOnly)
{
    TFindTestSwitch* a = Switch("QF1", "ВА-88", "Ввод");
    TVxPointKZ* in = a->AddPointKZ();
    TVxPointKZ* out = a->AddPointKZ();
    ASSERT_TRUE(in && out);
    in->SetName(QStringLiteral("К1"));
    out->SetName(QStringLiteral("К2"));
    const QString inRow = QStringLiteral("f00") + in->GetParamsText();
    const QString outRow = QStringLiteral("f00") + out->GetParamsText();

    // "к?" needs exactly one character after К, so QF1 is left out and both points are found.
    EXPECT_EQ(Find(ByName("к?")), QStringList({inRow, outRow}));
    // The element criterion takes a point's place.
    TFindCriteria place;
    place.Element = QStringLiteral("выход*");
    // Only the second point's place starts with "выход", so the first point drops out; the caption
    // mask below finds the switch but neither point.
    EXPECT_EQ(Find(place), QStringList({outRow}));
    place.Element = QStringLiteral("Выключатель");
    EXPECT_EQ(Find(place), QStringList({Row(a)}));
    // Type and designation do not apply to points: they stay.
    TFindCriteria type;
    type.UseElement = false;
    type.UseType = true;
    type.Type = QStringLiteral("none");
    type.UseDesignation = true;
    type.Designation = QStringLiteral("none");
    // The switch fails both "none" masks and is dropped, while its points, which these criteria
    // skip, are still listed.
    EXPECT_EQ(Find(type), QStringList({inRow, outRow}));
}

TEST_F(ElementSearch, ListIsClearedAndDocumentsWithoutDrawingLayerGiveNothing)
{
    Switch("QF1");
    // The stale entry with ID 77 must be gone after a search that finds nothing.
    Hits.Add(QStringLiteral("f00old"), 77);
    EXPECT_TRUE(Find(ByName("none")).isEmpty());
    Hits.Add(QStringLiteral("f00old"), 77);
    // A null panel means no drawing layer to search; the list still ends up empty.
    FindElements(TFindCriteria{}, nullptr, Hits);
    EXPECT_EQ(Hits.Count(), 0);
}

} // namespace
