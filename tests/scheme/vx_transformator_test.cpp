// The transformer families: their data, their inputs, their records and the
// results they write and check; the split-winding transformer that a run
// refuses.

#include "switching_test_classes.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Collects every property name in declaration order and drops everything before the first one
// named from, so a family's list can be compared from a chosen property onward.
QStringList PropNames(TFlexControl* c, const QString& from)
{
    QStringList names;
    for (int i = 0; i < c->Props().Count(); ++i)
        names << c->Props().GetProp(i)->Name();
    return names.mid(names.indexOf(from));
}

// Name, unit text and result flag of the family's properties, from the first.
struct TPropRow {
    const char* Name;
    const char* Unit;
    // Result is true for the values the run writes, such as K тр or U вх, and false for the ones
    // the user types.
    bool Result;
};

// Checks two things: the names from the first row onward come in exactly the rows' order, and each
// named property, found by name, is a TPhysProp with the expected unit and result flag.
void ExpectProps(TFlexControl* c, const std::vector<TPropRow>& rows)
{
    const QStringList names = PropNames(c, QString::fromUtf8(rows.front().Name));
    // With fewer names than rows the indexing below would run past the end, so the helper stops
    // here. Extra names after the last row pass; the caller checks an exact count where it wants
    // one.
    ASSERT_GE(names.size(), static_cast<qsizetype>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(names[static_cast<qsizetype>(i)], QString::fromUtf8(rows[i].Name));
        // An ASSERT inside this void helper returns from the whole helper, so a missing or
        // non-physical property skips the remaining rows as well.
        auto* p = dynamic_cast<TPhysProp*>(c->Props().GetPropByName(QString::fromUtf8(rows[i].Name)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Unit(), QString::fromUtf8(rows[i].Unit));
        EXPECT_EQ(p->IsResult(), rows[i].Result);
    }
}

// The two-winding family from S ном on: eight inputs, then eleven results ending with K ч.
const std::vector<TPropRow> TransformerProps = {
    {"S ном", "кВА", false},
    {"U ном (ВН)", "В", false},
    {"I ном (ВН)", "А", false},
    {"U ном (НН)", "В", false},
    {"I ном (НН)", "А", false},
    {"P кз", "кВт", false},
    {"Uкз%", "%", false},
    {"I уст", "А", false},
    {"K тр", "", true},
    {"U вх", "В", true},
    {"U вых", "В", true},
    {"I р (ВН)", "А", true},
    {"I р (НН)", "А", true},
    {"I кз 3ф (ВН)", "А", true},
    {"I кз 2ф (ВН)", "А", true},
    {"I кз 3ф (НН)", "А", true},
    {"I кз 2ф (НН)", "А", true},
    {"I авар", "А", true},
    {"K ч", "", true},
};

TEST(Transformers, FamilyData)
{
    // The other tests of this file place the same test classes without registering them again.
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    TDrawnScheme s;
    auto* t = s.Place<TTestTransformator>("T1", 0, 0);
    auto* d = s.Place<TTestTransformatorDouble>("T2", 100000, 0);
    ExpectProps(t, TransformerProps);
    // An exact count, so no property follows K ч on the two-winding transformer.
    EXPECT_EQ(PropNames(t, "S ном").size(), static_cast<qsizetype>(TransformerProps.size()));
    // The split family has a second low side and Uнн% but no K тр, and it lists 2ф before 3ф on
    // its low sides, the reverse of the two-winding order.
    ExpectProps(
        d, {{"S ном", "кВА", false}, {"U ном (ВН)", "В", false}, {"I ном (ВН)", "А", false},
               {"U ном (НН1)", "В", false}, {"I ном (НН1)", "А", false}, {"U ном (НН2)", "В", false},
               {"I ном (НН2)", "А", false}, {"P кз", "кВт", false}, {"Uкз%", "%", false}, {"Uнн%", "%", false},
               {"I уст", "А", false}, {"U вх", "В", true}, {"U вых (НН1)", "В", true}, {"U вых (НН2)", "В", true},
               {"I р (ВН)", "А", true}, {"I р (НН1)", "А", true}, {"I р (НН2)", "А", true}, {"I кз 3ф (ВН)", "А", true},
               {"I кз 2ф (ВН)", "А", true}, {"I кз 2ф (НН1)", "А", true}, {"I кз 3ф (НН1)", "А", true},
               {"I кз 2ф (НН2)", "А", true}, {"I кз 3ф (НН2)", "А", true}, {"I авар", "А", true}, {"K ч", "", true}});

    EXPECT_EQ(t->Ports, 0x10001u);
    EXPECT_EQ(d->Ports, 0x20001u);
    // Both go through the base pointer, so the group caption and CanSborka are checked as
    // TVxElementBase reports them.
    for (TVxElementBase* e : {static_cast<TVxElementBase*>(t), static_cast<TVxElementBase*>(d)}) {
        EXPECT_EQ(e->GetGroupCaption(), QStringLiteral("Преобразователи"));
        EXPECT_TRUE(e->CanSborka());
    }
    EXPECT_EQ(t->GetTableName(), QStringLiteral("TBLTRANSFORMATOR"));
    EXPECT_EQ(d->GetTableName(), QStringLiteral("TBLTRANS_2"));

    SetTransformer(t, "630", "6000", "690", "4.9", "3.5");
    TDrawnScheme::Set(t, "I уст", "1000");
    // The spacing inside this text is compared exactly, so any change to the padding breaks the
    // test.
    EXPECT_EQ(t->GetParamsText(), QStringLiteral("S=630 кВА     6000 В/690 В      Iуст=1000 А"));
    EXPECT_EQ(t->GetParamCount(), 4);
    // The parameter texts are four, each with its unit; index 4 is past GetParamCount and must
    // give an empty string.
    const QStringList params{"630 кВА", "6000 В", "690 В", "1000 А", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t->GetParamText(i), params[i]) << i;
    // The split-winding transformer has no main parameters.
    EXPECT_EQ(d->GetParamsText(), QString());
    EXPECT_EQ(d->GetParamCount(), 0);

    // The two-winding transformer keeps the base's terminals; the split one has
    // its input on top and the outputs at a third and two thirds of the bottom.
    EXPECT_EQ(t->GetLinkPointCount(), 6);
    EXPECT_EQ(t->GetTerminalName(0), QStringLiteral("Вход"));
    EXPECT_EQ(t->GetTerminalName(1), QStringLiteral("Выход"));
    const int32_t w = d->GetWidth(), h = d->GetHeight();
    EXPECT_EQ(d->GetLinkPointCount(), 3);
    // Integer arithmetic: with a width of 60000, the outputs would sit at 19800 and 40200 along
    // the bottom edge.
    EXPECT_EQ(d->GetLinkPoint(0), (TPoint{w / 2, 0}));
    EXPECT_EQ(d->GetLinkPoint(1), (TPoint{w * 33 / 100, h}));
    EXPECT_EQ(d->GetLinkPoint(2), (TPoint{w * 67 / 100, h}));
    // LinkPointOf gives document coordinates, and each one must hit its own terminal index.
    for (int i = 0; i < 3; ++i) {
        const TPoint p = TDrawnScheme::LinkPointOf(d, i);
        EXPECT_EQ(d->GetTerminalAt(p.X, p.Y), i) << i;
    }
    const TRect r = d->GetDocRect();
    // The hit areas split at the middle height rather than around the points. The upper half, even
    // at the right edge, is the input, and the row at h/2 already belongs to the lower half.
    EXPECT_EQ(d->GetTerminalAt(r.Right, r.Top + h / 2 - 1), 0);
    // In the lower half, left of the horizontal centre is output 1, and from the centre rightward
    // is output 2.
    EXPECT_EQ(d->GetTerminalAt(r.Left + w / 2 - 1, r.Top + h / 2), 1);
    EXPECT_EQ(d->GetTerminalAt(r.Left + w / 2, r.Top + h / 2), 2);
    // Index 3 is past the three terminals and gives an empty name.
    const char* names[] = {"Вход", "Выход1", "Выход2", ""};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d->GetTerminalName(i), QString::fromUtf8(names[i])) << i;
    // The fault marks sit below the element, left and right, for the first two arguments, and
    // above its right edge for the third.
    EXPECT_EQ(d->GetPointKZPos(0x10000), (TPoint{-40000, h + 5000}));
    EXPECT_EQ(d->GetPointKZPos(0x20000), (TPoint{w + 8000, h + 5000}));
    EXPECT_EQ(d->GetPointKZPos(1), (TPoint{w + 1000, -40000}));
}

TEST(Transformers, Records)
{
    TDrawnScheme s;
    auto* t = s.Place<TTestTransformator>("T1", 0, 0);
    SetTransformer(t, "630", "6000", "400", "4.9", "3.5");
    TVirtMashParams p;
    // CheckParams returns true when it found an error, so false means these inputs pass.
    ASSERT_FALSE(t->CheckParams(p));
    TVirtBranchStore b;
    TVirtNodeStore n;
    t->BuildCircuit(b, n, nullptr);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0]->Flags, nfInput);
    EXPECT_EQ(n[1]->Flags, nfOutput | nfOwnLevel | nfSwitchOutput);
    EXPECT_EQ(b[0]->Flags, bfTransformer | bfProtective);
    EXPECT_EQ(b[0]->Node1, n[0]);
    EXPECT_EQ(b[0]->Node2, n[1]);
    // The levels are the standard ones, the ratio the plain one of the ratings.
    EXPECT_EQ(n[0]->UNom, 6300);
    EXPECT_EQ(n[1]->UNom, 400);
    // 6000 / 400 = 15 from the typed ratings; the levels would give 6300 / 400 = 15.75.
    EXPECT_EQ(b[0]->Factor, 15);
    // Referred to 6300 V: R from the losses, X the reactive share, so that |Z| is
    // the rated uk x U^2 / S.
    const double base = 6300.0 * 6300.0 / 630e3;
    EXPECT_DOUBLE_EQ(b[0]->Z.Re, 4.9e3 / 630e3 * base);
    EXPECT_DOUBLE_EQ(CAbs(b[0]->Z), 0.035 * base);
    EXPECT_DOUBLE_EQ(b[0]->Z.Im, std::sqrt(0.035 * 0.035 - (4.9 / 630) * (4.9 / 630)) * base);
    // ReactiveShare is the difference of squares before the root, here about 0.001165.
    EXPECT_DOUBLE_EQ(t->ReactiveShare(), 0.035 * 0.035 - (4.9 / 630) * (4.9 / 630));
}

TEST(Transformers, InputChecks)
{
    TDrawnScheme s;
    auto* t = s.Place<TTestTransformator>("T1", 0, 0);
    TVirtMashParams p;
    EXPECT_TRUE(t->CheckParams(p));
    // With nothing typed, only S, both voltages and Uкз% are required; P кз and I уст raise
    // nothing.
    EXPECT_EQ(p.Errors.ToStringList(), (QStringList{"e00Не указано S ном", "e00Не указано U ном (ВН)",
                                           "e00Не указано U ном (НН)", "e00Не указано Uкз%"}));
    // Each message carries the element's ID; the last one is checked here.
    EXPECT_EQ(p.Errors.ElementIDs(3), t->GetID());

    // 1000 kVA with 10 kW of losses and uk 0.5 %: 0.005^2 is below 0.01^2.
    struct TCase {
        const char* S;
        const char* Pk;
        const char* Uk;
        const char* Error; // none: passes
    } cases[] = {
        {"1000", "10", "0.5", "e00Не верно указана мощность активных потерь Pкз=10 кВт"},
        {"1000", "10", "1", nullptr}, // exactly the whole impedance resistive
        {"1000", "10.01", "1", "e00Не верно указана мощность активных потерь Pкз=10.01 кВт"},
        {"630", "0", "3.5", nullptr}, // no losses: purely reactive
    };
    // The losses share is Pkз/S. 10/1000 = 0.01 fails against uk 0.005, passes when equal to uk
    // 0.01, and 10.01/1000 = 0.01001 fails. The message repeats Pk as typed.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pk);
        SetTransformer(t, c.S, "6000", "400", c.Pk, c.Uk);
        // A fresh store for each case, so messages from an earlier case cannot leak into this one.
        TVirtMashParams q;
        EXPECT_EQ(t->CheckParams(q), c.Error != nullptr);
        EXPECT_EQ(q.Errors.ToStringList(), c.Error ? QStringList{QString::fromUtf8(c.Error)} : QStringList{});
    }
}

TEST(Transformers, ResultsAndChecks)
{
    TDrawnScheme s;
    auto* t = s.Place<TTestTransformator>("T1", 0, 0);
    SetTransformer(t, "630", "6000", "690", "4.9", "3.5");
    TDrawnScheme::Set(t, "I ном (НН)", "527");
    TDrawnScheme::Set(t, "I уст", "2500");
    TVirtBranchStore b;
    TVirtNodeStore n;
    t->BuildCircuit(b, n, nullptr);
    b[0]->I = CMake(3, 4);
    b[0]->I2Side = CMake(30, 40);
    b[0]->IZoneMin = 2817.55;
    n[0]->ULine = CMake(6000, 80);
    n[0]->I3 = 7727;
    n[0]->I2 = 6054;
    n[1]->ULine = CMake(0, 687);
    n[1]->I3 = 12431;
    n[1]->I2 = 9740;
    t->WriteResults();
    // K тр comes from the ratings, 6000/690, not from the node voltages.
    EXPECT_EQ(t->KtrProp->GetValue(), 6000.0 / 690.0);
    // The currents are the magnitudes of the branch currents: |3+4i| = 5 on the high side and
    // |30+40i| = 50 on the low side.
    EXPECT_EQ(t->I1Prop->GetValue(), 5);
    EXPECT_EQ(t->I2Prop->GetValue(), 50);
    EXPECT_EQ(t->UInProp->GetValue(), CAbs(CMake(6000, 80)));
    EXPECT_EQ(t->UOutProp->GetValue(), 687);
    EXPECT_EQ(t->I3HighProp->GetValue(), 7727);
    EXPECT_EQ(t->I2HighProp->GetValue(), 6054);
    EXPECT_EQ(t->I3LowProp->GetValue(), 12431);
    EXPECT_EQ(t->I2LowProp->GetValue(), 9740);
    EXPECT_EQ(t->IZoneProp->GetValue(), 2817.55);
    // K ч = IZoneMin / I уст = 2817.55 / 2500 ≈ 1.127, shown as 1.13 in the warning.
    EXPECT_DOUBLE_EQ(t->KchProp->GetValue(), 2817.55 / 2500);
    TVirtMashParams p;
    p.KCh = 1.2;
    t->CheckResults(p);
    // 50 A is below both the 527 A rating and the 2500 A setting, so only the sensitivity warning
    // appears.
    EXPECT_EQ(p.Protections.ToStringList(), QStringList{"w00Не верно выбран ток уставки Кч=1.13  < 1.2"});

    // Above the rating and the setting as well: rating, setting, sensitivity.
    b[0]->I2Side = CMake(0, 2600);
    t->WriteResults();
    TVirtMashParams p2;
    p2.KCh = 1.2;
    t->CheckResults(p2);
    EXPECT_EQ(p2.Protections.ToStringList(), (QStringList{"w00Расчетный ток больше номинального 2600 А > 527 А",
                                                 "w00Не верно выбран ток уставки Iуст=2500 А <  Iрасч=2600 А",
                                                 "w00Не верно выбран ток уставки Кч=1.13  < 1.2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p2.Protections.ElementIDs(i), t->GetID());
    // All three go to Protections; none lands among the errors or losses.
    EXPECT_EQ(p2.Errors.Count() + p2.Losses.Count(), 0);

    // No zone minimum found (-1): no fault current and no sensitivity, not
    // negative ones; without a setting "K ч" is 0 too.
    b[0]->IZoneMin = -1;
    t->WriteResults();
    EXPECT_EQ(t->IZoneProp->GetValue(), 0);
    EXPECT_EQ(t->KchProp->GetValue(), 0);
    b[0]->IZoneMin = 900;
    TDrawnScheme::Set(t, "I уст", "0");
    t->WriteResults();
    EXPECT_EQ(t->IZoneProp->GetValue(), 900);
    EXPECT_EQ(t->KchProp->GetValue(), 0);

    // Not energised: nothing to check.
    t->ClearResults();
    TVirtMashParams p3;
    p3.KCh = 1.2;
    t->CheckResults(p3);
    EXPECT_EQ(p3.Protections.Count(), 0);
}

// Source G - cable W1 - transformer T - cable W2 - coupling M; the split-winding
// transformer T2 hangs on G through W3 when asked.
void DrawTransformer(TDrawnScheme& s, bool split)
{
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* t = s.Place<TTestTransformator>("T", 200000, 0);
    SetTransformer(t, "400", "6000", "400", "5.5", "4.5");
    auto* m = s.Place<TVxCabelMufta>("M", 400000, 0);
    s.Cable("W1", g, 1, t, 1, "300", "0.32", "0.08");
    s.Cable("W2", t, 4, m, 0, "100", "0.265", "0.078");
    if (split) {
        auto* d = s.Place<TTestTransformatorDouble>("T2", 200000, 200000);
        s.Cable("W3", g, 2, d, 0, "50", "0.32", "0.08");
    }
}

// The hand-built records get the 6300 and 400 V levels that the drawn run derives from the
// ratings. They address the transformer's sides as 0 and 1, where the drawn cables use link points
// 1 and 4.
TEST(Transformers, DrawnSchemeCalculatesAsRecords)
{
    TDrawnScheme s;
    DrawTransformer(s, false);
    ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
    TTestNet net;
    TTestOwner* g = net.Source("G", 6300, 100);
    TTestOwner* t = net.Transformer("T", 400, 6000, 400, 6300, 400, 5.5, 4.5);
    TTestOwner* m = net.Coupling("M");
    net.Cable("W1", g, 0, t, 0, 300, 0.32, 0.08);
    net.Cable("W2", t, 1, m, 0, 100, 0.265, 0.078);
    TVirtMash records;
    TVirtMashParams p;
    ASSERT_TRUE(records.Run(&net, p));
    ExpectSameNetwork(VirtMash(), records);

    auto* drawn = dynamic_cast<TTestTransformator*>(s.Panel.Schemes()->GetScheme(0)->FindChildByName("T"));
    ASSERT_NE(drawn, nullptr);
    // K тр is the plain ratio although the levels are 6300 and 400 V.
    EXPECT_EQ(drawn->KtrProp->GetValue(), 15);
    EXPECT_EQ(drawn->CalcNode(0)->U, 6300);
    EXPECT_EQ(drawn->CalcNode(1)->U, 400);
    EXPECT_EQ(drawn->I3LowProp->GetValue(), t->Node(1)->I3);
    EXPECT_EQ(drawn->I2HighProp->GetValue(), t->Node(0)->I2);
    EXPECT_EQ(drawn->UOutProp->GetValue(), CAbs(t->Node(1)->ULine));
    EXPECT_GT(drawn->IZoneProp->GetValue(), 0);
    // The zone minimum is copied straight from the records' branch, and it is positive here.
    EXPECT_EQ(drawn->IZoneProp->GetValue(), t->Branch()->IZoneMin);
}

TEST(Transformers, SplitWindingTransformerIsRefusedByName)
{
    TDrawnScheme s;
    DrawTransformer(s, true);
    // One unsupported element fails the whole run, and its error carries T2's ID.
    EXPECT_FALSE(s.Run());
    auto* d = s.Panel.Schemes()->GetScheme(0)->FindChildByName("T2");
    EXPECT_EQ(s.Errors(), QStringList{"e00Расчет элемента не поддерживается T2"});
    EXPECT_EQ(s.Params.Errors.ElementIDs(0), static_cast<int32_t>(d->GetID()));
    // Nothing was calculated, and no result is left from it.
    auto* t = dynamic_cast<TTestTransformator*>(s.Panel.Schemes()->GetScheme(0)->FindChildByName("T"));
    // The connected two-winding transformer received no results either, so the refusal stops every
    // calculation, not just T2's.
    EXPECT_EQ(t->I3LowProp->GetValue(), 0);
    EXPECT_EQ(s.Params.Protections.Count(), 0);

    // Without a line it takes no part, and the rest calculates.
    s.Panel.Schemes()->GetScheme(0)->FindChildByName("W3")->Free();
    EXPECT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
    EXPECT_GT(t->I3LowProp->GetValue(), 0);
}

} // namespace
