// The consumer families: their inputs, their records and results, the checks
// of the rated and starting currents, a capacitor bank, and drawn sections (a
// shearer fed from two feeders, a radial section of twenty consumers) against
// the same networks as records.

#include "drawn_scheme.h"

#include "platform/streams.h"
#include "scheme/vx_dest.h"
#include "scheme/vx_family_checks.h"
#include "vector/flex_filer.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Scale of the capacitor bank's size below: 10 * Mm is 40000 units a side.
constexpr int32_t Mm = 4000;

// Plain boxes over the consumer families.
VARNEX_TEST_BOX(TDestMotor, TVxDest0, "Двигатель", 6, 6);
// TDestMotor sits on the one-input family TVxDest0 and TDestShearer on the two-input TVxDestTwo0;
// the tests use them as consumers with one feed and with two.
VARNEX_TEST_BOX(TDestShearer, TVxDestTwo0, "Комбайн", 13, 8);

// A capacitor bank on the consumer family: its rated reactive power and
// voltage only, a pure capacitive reactance to ground, no checks of results.
class TDestKondens : public TVxDest0 {
    VARNEX_VX_ELEMENT(TDestKondens, TVxDest0)
public:
    static QString ClassCaption() { return QStringLiteral("Батарея статических конденсаторов"); }

    // Made in CreateProperties, null until then.
    T_kVar_Prop* QProp = nullptr;

    // Only Q ном and U ном are required; the errors of empty ones go to Params.Errors under this
    // element's ID, and the answer is passed on, which the tests read as true when a fault is
    // found.
    bool CheckParams(TVirtMashParams& Params) override
    {
        return CheckRequiredProps({QProp, Input.UNom}, Params.Errors, GetID());
    }
    // One node, tied to the short-circuit point at place 1 only, at the standard voltage nearest U
    // ном, and one branch to ground of pure reactance u² / −|Q|: 400 V and 100 kvar give 160000 /
    // −100000 = −1.6 Ω, as the bank test expects.
    void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override
    {
        TVirtNode* node = AddNode(Nodes, 0, nfLoad | nfInput);
        AttachPointsKZ([node](int32_t place) { return place == 1 ? node : nullptr; });
        const double u = NearestStdVoltage(Input.UNom->ToSI());
        node->UNom = u;
        // fabs keeps the reactance negative, capacitive, whichever sign Q is typed with.
        AddBranch(Branches, 0, node, GroundRef, bfLoad | bfNoFault, CMake(0, u * u / -std::fabs(QProp->ToSI())));
    }
    // No result checks, so a run adds no protection or loss messages for the bank.
    void CheckResults(TVirtMashParams&) override {}

protected:
    using TVxDest0::TVxDest0;
    // The base properties stay but the motor inputs the bank does not use are hidden; I ном, U ном
    // and the results remain, and Q ном is added after them.
    void CreateProperties() override
    {
        TVxDest0::CreateProperties();
        HideProps({Input.PNom, Input.IPusk, Input.Cos, Input.Kpd, Input.Kspr});
        QProp = AddProp<T_kVar_Prop>(QStringLiteral("Q ном"));
    }
    // Width and height are set before the base initialisation runs.
    void InitControl() override
    {
        WidthProp->SetValue(10 * Mm);
        HeightProp->SetValue(10 * Mm);
        TVxDest0::InitControl();
    }
};

// Runs at static initialisation; the reload tests load saved documents holding these classes, and
// the first test asserts the flag.
const bool Registered = [] {
    RegisterControlClass(ControlClassOf<TDestMotor>());
    RegisterControlClass(ControlClassOf<TDestShearer>());
    RegisterControlClass(ControlClassOf<TDestKondens>());
    return true;
}();

// In the order of the element's property list, which the family test compares.
QStringList PropNames(TFlexControl* c)
{
    QStringList names;
    for (int i = 0; i < c->Props().Count(); ++i)
        names << c->Props().GetProp(i)->Name();
    return names;
}

// One feed's inputs as typed texts.
struct TFeed {
    // As typed: P in kW, U in V, Kpd in percent, currents in A. A zero reads as not given in the
    // checks.
    double P, U, Cos, Kpd, Kspr, INom, IPusk;
};

// Each value is typed as text through TDrawnScheme::Set under its name plus the suffix, " (1)" or
// " (2)" for the two-input family; 17 significant digits bring 0.85 or 70.5 through unchanged.
void SetFeed(TFlexControl* c, const TFeed& f, const QString& suffix = {})
{
    auto set = [&](const char* name, double v) {
        TDrawnScheme::Set(c, (QString::fromUtf8(name) + suffix).toUtf8().constData(), QString::number(v, 'g', 17));
    };
    set("P ном", f.P);
    set("U ном", f.U);
    set("cos ф", f.Cos);
    set("кпд", f.Kpd);
    set("K спр", f.Kspr);
    set("I ном", f.INom);
    set("I пуск", f.IPusk);
}

// The records of one feed as the consumer model makes them, written out.
void FeedRecords(TTestNet::TBuild& b, TTestOwner* o, const TFeed& f, double uStd, uint32_t extraNodeFlags)
{
    // The node carries uStd, the standard voltage, not the typed U: the tests model 1140 V at 1200
    // V.
    TVirtNode* n = TTestNet::MakeNode(b, o, nfLoad | nfInput | extraNodeFlags, uStd);
    // Only a starting current above the rated one makes a motor-start node injecting IPusk as a
    // real current; an equal or zero one adds neither.
    if (f.INom < f.IPusk) {
        n->Flags |= nfMotorStart;
        n->J = CFromReal(f.IPusk);
    }
    // Watts raised by Kspr and divided by the efficiency in percent: 55 kW, 0.8 and 92 % give
    // 55000 × 0.8 / 92 × 100 ≈ 47826 W.
    const double p = f.P * 1000 * f.Kspr / f.Kpd * 100;
    // |Z| = U² cos / P, so a heavier load gives a smaller impedance.
    const double z = uStd * uStd * f.Cos / p;
    // |Z| is split by the power factor: R = |Z| cos, X = |Z| sin.
    TTestNet::MakeBranch(
        b, o, n, b.Ground, bfLoad | bfMotor | bfNoFault, CMake(z * f.Cos, z * std::sqrt(1 - f.Cos * f.Cos)));
}

// ---------------------------------------------------------------------------

TEST(Dests, FamilyData)
{
    ASSERT_TRUE(Registered);
    TDrawnScheme s;
    auto* d = s.Place<TDestMotor>("M", 0, 0);
    auto* t = s.Place<TDestShearer>("K", 100000, 0);

    // After P ном come the seven inputs, I ном and I пуск before cos and kpd, then the two
    // results.
    const QStringList one{"P ном", "U ном", "I ном", "I пуск", "cos ф", "кпд", "K спр", "U вх", "I р"};
    QStringList names = PropNames(d);
    EXPECT_EQ(names.mid(names.indexOf("P ном")), one);
    // Both feeds' seven inputs in turn, then each feed's two results.
    const QStringList two{"P ном (1)", "U ном (1)", "I ном (1)", "I пуск (1)", "cos ф (1)", "кпд (1)", "K спр (1)",
        "P ном (2)", "U ном (2)", "I ном (2)", "I пуск (2)", "cos ф (2)", "кпд (2)", "K спр (2)", "U вх (1)", "I р (1)",
        "U вх (2)", "I р (2)"};
    names = PropNames(t);
    EXPECT_EQ(names.mid(names.indexOf("P ном (1)")), two);
    for (TVxDestInput in : {d->Input, t->Inputs[0], t->Inputs[1]}) {
        for (TPhysProp* p : {static_cast<TPhysProp*>(in.PNom), static_cast<TPhysProp*>(in.UNom),
                 static_cast<TPhysProp*>(in.INom), static_cast<TPhysProp*>(in.IPusk), static_cast<TPhysProp*>(in.Cos),
                 static_cast<TPhysProp*>(in.Kpd), in.Kspr})
            EXPECT_FALSE(p->IsResult()) << p->Name().toStdString();
        EXPECT_TRUE(in.UIn->IsResult());
        EXPECT_TRUE(in.I->IsResult());
        EXPECT_EQ(in.PNom->Unit(), QStringLiteral("кВт"));
        EXPECT_EQ(in.Kpd->Unit(), QStringLiteral("%"));
        EXPECT_EQ(in.Cos->Unit(), QString());
    }

    EXPECT_EQ(d->Ports, 1u);
    EXPECT_EQ(t->Ports, 2u);
    EXPECT_EQ(d->GetGroupCaption(), QStringLiteral("Приемники"));
    EXPECT_EQ(t->GetGroupCaption(), QStringLiteral("Приемники"));
    EXPECT_EQ(d->GetTableName(), QStringLiteral("tblDest"));
    EXPECT_EQ(t->GetTableName(), QStringLiteral("tblDestTwo"));
    // Only the one-input family answers true to CanSborka.
    EXPECT_TRUE(d->CanSborka());
    EXPECT_FALSE(t->CanSborka());

    SetFeed(d, {55, 660, 0.85, 92, 1, 61, 400});
    // Rated power and rated current: two parameters, and an index past them gives an empty string.
    EXPECT_EQ(d->GetParamsText(), QStringLiteral("P=55 кВт   Iном=61 А"));
    EXPECT_EQ(d->GetParamCount(), 2);
    EXPECT_EQ(d->GetParamText(0), QStringLiteral("55 кВт"));
    EXPECT_EQ(d->GetParamText(1), QStringLiteral("61 А"));
    EXPECT_EQ(d->GetParamText(2), QString());
    SetFeed(t, {250, 1140, 0.86, 93, 1, 160, 900}, " (1)");
    SetFeed(t, {110, 1140, 0.85, 92, 1, 70.5, 0}, " (2)");
    // The feeds share each field, joined by a slash: powers first, then currents, the order
    // GetParamText follows from 0 to 3.
    EXPECT_EQ(t->GetParamsText(), QStringLiteral("P=250 кВт/110 кВт    Iном=160 А/70.5 А"));
    EXPECT_EQ(t->GetParamCount(), 4);
    const QStringList params{"250 кВт", "110 кВт", "160 А", "70.5 А"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t->GetParamText(i), params[i]) << i;

    // Terminals: the one-input consumer has only its input; the two-input one
    // has feed 2 from the middle of its width to the right.
    const TRect r = d->GetDocRect();
    // The bottom left corner of the one-input consumer is its input; index 1 gives the same name
    // as 0.
    EXPECT_EQ(d->GetTerminalAt(r.Left, r.Bottom), 0);
    EXPECT_EQ(d->GetTerminalName(0), QStringLiteral("Вход"));
    EXPECT_EQ(d->GetTerminalName(1), QStringLiteral("Вход"));
    const TRect k = t->GetDocRect();
    const int32_t w = t->GetWidth();
    // The split lies at half the width: one unit left of it is feed 1, the midpoint itself already
    // feed 2, at the top or the bottom.
    EXPECT_EQ(t->GetTerminalAt(k.Left + w * 4 / 8 - 1, k.Top), 0);
    EXPECT_EQ(t->GetTerminalAt(k.Left + w * 4 / 8, k.Bottom), 1);
    EXPECT_EQ(t->GetTerminalName(0), QStringLiteral("Ввод 1"));
    EXPECT_EQ(t->GetTerminalName(1), QStringLiteral("Ввод 2"));
    EXPECT_EQ(t->GetTerminalName(2), QString());
    // Place 1's point sits 40000 left of and above the top left corner; place 2's sits 8000 right
    // of the right edge at the same height.
    EXPECT_EQ(t->GetPointKZPos(1), (TPoint{-40000, -40000}));
    EXPECT_EQ(t->GetPointKZPos(2), (TPoint{w + 8000, -40000}));

    // Short-circuit points at feed 1, then feed 2, then none.
    TVxPointKZ* p1 = t->AddPointKZ();
    TVxPointKZ* p2 = t->AddPointKZ();
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p1->PlaceProp->GetValue(), 1);
    EXPECT_EQ(p2->PlaceProp->GetValue(), 2);
    EXPECT_EQ(p2->GetDocRect().TopLeft(), (TPoint{k.Left + w + 8000, k.Top - 40000}));
    EXPECT_EQ(t->AddPointKZ(), nullptr);
}

TEST(Dests, PowerFactorStaysWithinOne)
{
    TDrawnScheme s;
    auto* d = s.Place<TDestMotor>("M", 0, 0);
    auto* t = s.Place<TDestShearer>("K", 100000, 0);
    struct TCase {
        TFlexControl* Element;
        const char* Prop;
    };
    for (const TCase& c : {TCase{d, "cos ф"}, TCase{t, "cos ф (1)"}, TCase{t, "cos ф (2)"}}) {
        SCOPED_TRACE(c.Prop);
        // A valid value first, so each of the three typed below adds a step over it.
        TDrawnScheme::Set(c.Element, c.Prop, "0.85");
        const int steps = s.Panel.History()->GetActionCount();
        // Out-of-range values are clamped to [−1, 1]: 1.2 reads back 1, −3 reads −1, while −0.5
        // stays.
        TDrawnScheme::Set(c.Element, c.Prop, "1.2");
        EXPECT_EQ(TDrawnScheme::Value(c.Element, c.Prop), 1);
        TDrawnScheme::Set(c.Element, c.Prop, "-3");
        EXPECT_EQ(TDrawnScheme::Value(c.Element, c.Prop), -1);
        TDrawnScheme::Set(c.Element, c.Prop, "-0.5");
        EXPECT_EQ(TDrawnScheme::Value(c.Element, c.Prop), -0.5);
        // One step per typed value; undo gives the value typed before.
        EXPECT_EQ(s.Panel.History()->GetActionCount(), steps + 3);
        ASSERT_TRUE(s.Panel.History()->Undo());
        EXPECT_EQ(TDrawnScheme::Value(c.Element, c.Prop), -1);
        ASSERT_TRUE(s.Panel.History()->Undo());
        EXPECT_EQ(TDrawnScheme::Value(c.Element, c.Prop), 1);
        ASSERT_TRUE(s.Panel.History()->Undo());
        EXPECT_EQ(TDrawnScheme::Value(c.Element, c.Prop), 0.85);
    }
}

// The rated current against the rating's calculated current, on both sides of
// the 0.7 rule, and the starting current against the rated one.
TEST(Dests, RatedAndStartingCurrentChecks)
{
    // 55000 / (√3 × 660 × 0.85 × 0.92) ≈ 61.52 A, the calculated current of the rating.
    EXPECT_NEAR(DestCalculatedCurrent(55000, 660, 0.85, 92), 61.52, 0.005);
    // Relative to the first argument: (75 − 50) / 50 = 0.5; a zero first argument gives 0, not a
    // division by zero.
    EXPECT_EQ(RelativeDeviation(0, 10), 0);
    EXPECT_DOUBLE_EQ(RelativeDeviation(50, 75), 0.5);

    struct TCase {
        double INom, IPusk;
        const char* Error; // none: the check passes
    };
    const TCase cases[] = {
        // 55 kW, 660 V, cos 0.85, 92 %: 61.52 A. 15 A is 0.76 off, 20 A 0.67.
        {15, 0, "e00Не верно указан номинальный ток Iном=15 А     I==61.52 A"},
        {20, 0, nullptr},
        // Above the calculated current: 105 A is 0.707 off, 104 A 0.69.
        {105, 0, "e00Не верно указан номинальный ток Iном=105 А     I==61.52 A"},
        {104, 0, nullptr},
        {0, 0, "e00Не верно указан номинальный ток Iном=0 А     I==61.52 A"},
        // A starting current of 0 never fails; one below the rated current does.
        {61, 0, nullptr},
        {61, 50, "e00Не верно указан пусковой ток Iпуск < Iном   50 А <  61 А"},
        {61, 61, nullptr},
        {61, 400, nullptr},
        // A wrong rated current hides the starting current's check.
        {15, 10, "e00Не верно указан номинальный ток Iном=15 А     I==61.52 A"},
    };
    // Each case on a fresh drawing, only the two currents varied over one rating.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.INom << " " << c.IPusk);
        TDrawnScheme s;
        auto* d = s.Place<TDestMotor>("M", 0, 0);
        SetFeed(d, {55, 660, 0.85, 92, 1, c.INom, c.IPusk});
        TVirtMashParams p;
        // CheckParams answers true when it found an error; the one error carries the element's ID.
        EXPECT_EQ(d->CheckParams(p), c.Error != nullptr);
        if (!c.Error) {
            EXPECT_EQ(p.Errors.Count(), 0);
            continue;
        }
        ASSERT_EQ(p.Errors.Count(), 1);
        EXPECT_EQ(p.Errors.Strings(0), QString::fromUtf8(c.Error));
        EXPECT_EQ(p.Errors.ElementIDs(0), d->GetID());
    }
}

TEST(Dests, ConsumerRecords)
{
    TDrawnScheme s;
    auto* d = s.Place<TDestMotor>("M", 0, 0);
    SetFeed(d, {55, 660, 0.85, 92, 0.8, 61, 400});
    // A ground node made here, so BuildCircuit can be called alone, without a run.
    TVirtNode ground;
    ground.Flags = nfGround;
    TVirtBranchStore b;
    TVirtNodeStore n;
    d->BuildCircuit(b, n, &ground);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(n.size(), 1u);
    // 400 A of starting current over 61 A rated makes a motor-start node injecting 400 A.
    EXPECT_EQ(n[0]->Flags, nfLoad | nfInput | nfMotorStart);
    // The 660 V typed becomes 690 V on the node.
    EXPECT_EQ(n[0]->UNom, 690);
    EXPECT_EQ(n[0]->J.Re, 400);
    EXPECT_EQ(n[0]->J.Im, 0);
    EXPECT_EQ(b[0]->Flags, bfLoad | bfMotor | bfNoFault);
    EXPECT_EQ(b[0]->Node1, n[0]);
    EXPECT_EQ(b[0]->Node2, &ground);
    // P' = 55 kW x 0.8 / 92 % = 47826 W; |Z| = 690^2 x 0.85 / P'.
    const double z = 690.0 * 690.0 * 0.85 / (55000 * 0.8 / 92 * 100);
    EXPECT_DOUBLE_EQ(CAbs(b[0]->Z), z);
    EXPECT_DOUBLE_EQ(b[0]->Z.Re, z * 0.85);
    EXPECT_DOUBLE_EQ(b[0]->Z.Im, z * std::sqrt(1 - 0.85 * 0.85));
    // CalcNode and CalcBranch return what the last build made.
    EXPECT_EQ(d->CalcNode(0), n[0]);
    EXPECT_EQ(d->CalcBranch(0), b[0]);

    // Without a starting current above the rated one the node injects nothing.
    SetFeed(d, {55, 660, 0.85, 92, 0.8, 61, 61});
    TVirtBranchStore b2;
    TVirtNodeStore n2;
    d->BuildCircuit(b2, n2, &ground);
    EXPECT_EQ(n2[0]->Flags, nfLoad | nfInput);
    EXPECT_EQ(CAbs(n2[0]->J), 0);
}

TEST(Dests, TwoInputConsumerChecks)
{
    const TFeed good1{250, 1140, 0.86, 93, 1, 160, 900};
    const TFeed good2{110, 1140, 0.85, 92, 1, 70, 0};
    struct TCase {
        const char* Name;
        TFeed Feed1, Feed2;
        QStringList Errors;
    };
    // An all-zero feed counts as not given: feed 2 may be left out whole but not filled in part.
    const TFeed none{0, 0, 0, 0, 0, 0, 0};
    // 158.3 A is 250 kW at 1140 V, cos 0.86, 93 %; 71.24 A is 110 kW, cos 0.85, 92 %. In "both
    // miss inputs" feed 2 has only K спр, enough to count as given, so its four other inputs are
    // reported after feed 1's. In "first starting current" feed 2's rated 10 A is as wrong as in
    // "second rated current", yet only feed 1's error shows: the first current error found is the
    // only one reported.
    const TCase cases[] = {
        {"both given", good1, good2, {}},
        {"second empty", good1, none, {}},
        {"first misses its voltage", {250, 0, 0.86, 93, 1, 160, 900}, good2, {"e00Не указано U ном (1)"}},
        {"second half given", good1, {110, 0, 0.85, 0, 1, 70, 0}, {"e00Не указано U ном (2)", "e00Не указано кпд (2)"}},
        {"both miss inputs", {0, 1140, 0.86, 93, 1, 160, 0}, {0, 0, 0, 0, 0.5, 0, 0},
            {"e00Не указано P ном (1)", "e00Не указано P ном (2)", "e00Не указано U ном (2)", "e00Не указано cos ф (2)",
                "e00Не указано кпд (2)"}},
        {"first rated current", {250, 1140, 0.86, 93, 1, 40, 900}, good2,
            {"e00Не верно указан номинальный ток первого ввода Iном=40 А     I==158.3 A"}},
        {"first starting current", {250, 1140, 0.86, 93, 1, 160, 100}, {110, 1140, 0.85, 92, 1, 10, 0},
            {"e00Не верно указан пусковой ток превого ввода Iпуск < Iном   100 А <  160 А"}},
        {"second rated current", good1, {110, 1140, 0.85, 92, 1, 10, 0},
            {"e00Не верно указан номинальный ток второго ввода Iном=10 А     I==71.24 A"}},
        {"second starting current", good1, {110, 1140, 0.85, 92, 1, 70, 20},
            {"e00Не верно указан пусковой ток второго ввода Iпуск < Iном   20 А <  70 А"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawnScheme s;
        auto* t = s.Place<TDestShearer>("K", 0, 0);
        SetFeed(t, c.Feed1, " (1)");
        SetFeed(t, c.Feed2, " (2)");
        TVirtMashParams p;
        // Joined by '|' in order, so both the set and the order of messages are checked.
        EXPECT_EQ(t->CheckParams(p), !c.Errors.isEmpty());
        EXPECT_EQ(p.Errors.ToStringList().join('|').toStdString(), c.Errors.join('|').toStdString());
        for (int i = 0; i < p.Errors.Count(); ++i)
            EXPECT_EQ(p.Errors.ElementIDs(i), t->GetID());
    }
}

// A feed emptied after a run builds nothing at the next: no branch of no power
// (an infinite impedance) and no results for it.
TEST(Dests, SecondFeedEmptiedLaterBuildsNothing)
{
    TDrawnScheme s;
    auto* g = s.Source("G", "1.14", "50");
    auto* t = s.Place<TDestShearer>("K", 200000, 0);
    SetFeed(t, {250, 1140, 0.86, 93, 1, 160, 900}, " (1)");
    SetFeed(t, {110, 1140, 0.85, 92, 1, 70, 0}, " (2)");
    // One cable per feed from G's point 1, to the shearer's points 0 and 2; each gets "I д" 1000
    // as in the other drawn tests.
    for (TVxCable* w :
        {s.Cable("W1", g, 1, t, 0, "200", "0.32", "0.08"), s.Cable("W2", g, 1, t, 2, "250", "0.32", "0.08")})
        TDrawnScheme::Set(w, "I д", "1000");
    ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
    // After the first run feed 2 has a branch and results.
    ASSERT_NE(t->CalcBranch(1), nullptr);
    EXPECT_GT(t->Inputs[1].I->GetValue(), 0);
    EXPECT_GT(t->Inputs[1].UIn->GetValue(), 0);

    // I ном and I пуск of feed 2 stay as typed (70 and 0); the five cleared inputs alone make feed
    // 2 unused.
    for (const char* name : {"P ном (2)", "U ном (2)", "cos ф (2)", "кпд (2)", "K спр (2)"})
        TDrawnScheme::Set(t, name, "0");
    // The second run builds without feed 2: no node, no branch, finite values everywhere, and feed
    // 2's results back to 0 while feed 1 keeps its own.
    ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
    EXPECT_FALSE(t->SecondInputUsed);
    EXPECT_EQ(t->CalcNode(1), nullptr);
    EXPECT_EQ(t->CalcBranch(1), nullptr);
    for (const TVirtBranch* b : VirtMash().Branches) {
        EXPECT_TRUE(std::isfinite(b->Z.Re) && std::isfinite(b->Z.Im));
        EXPECT_TRUE(std::isfinite(CAbs(b->I)));
    }
    for (const TVirtNode* n : VirtMash().Nodes)
        EXPECT_TRUE(std::isfinite(n->I3));
    EXPECT_EQ(t->Inputs[1].I->GetValue(), 0);
    EXPECT_EQ(t->Inputs[1].UIn->GetValue(), 0);
    EXPECT_GT(t->Inputs[0].I->GetValue(), 0);
    EXPECT_EQ(s.Params.Protections.Count(), 0);
}

// Every text the consumer families add, with the list it goes to. Latin and
// Cyrillic look-alikes matter: "I", "P", "K", "A" of "I==... A" and "cos" are
// Latin; the units "А" and "В" are Cyrillic.
TEST(Dests, MessageTexts)
{
    // The TVirtMashParams list a row's texts go to; the other two must stay empty.
    enum TList { Errors, Protections, Losses };
    struct TRow {
        const char* Name;
        std::function<void(TVxDest0*, TVxDestTwo0*)> Setup;
        bool Results; // CheckResults, else CheckParams
        TList List;
        QStringList Texts;
    };
    // The same motor on the single feed and on both feeds of the shearer.
    const auto motorOnEveryFeed = [](TVxDest0* d, TVxDestTwo0* t) {
        const TFeed motor{55, 660, 0.85, 92, 1, 61, 400};
        SetFeed(d, motor);
        SetFeed(t, motor, " (1)");
        SetFeed(t, motor, " (2)");
    };
    // With nothing typed the motor reports its five missing inputs and the shearer those of feed 1
    // only: feed 2, all zero, is unused, and the currents are not among the required inputs.
    const TRow rows[] = {
        {"missing inputs", [](TVxDest0*, TVxDestTwo0*) {}, false, Errors,
            {"e00Не указано P ном", "e00Не указано U ном", "e00Не указано cos ф", "e00Не указано кпд",
                "e00Не указано K спр", "e00Не указано P ном (1)", "e00Не указано U ном (1)", "e00Не указано cos ф (1)",
                "e00Не указано кпд (1)", "e00Не указано K спр (1)"}},
        {"rated current",
            [](TVxDest0* d, TVxDestTwo0* t) {
                SetFeed(d, {55, 660, 0.85, 92, 1, 15, 0});
                SetFeed(t, {55, 660, 0.85, 92, 1, 15, 0}, " (1)");
            },
            false, Errors,
            {"e00Не верно указан номинальный ток Iном=15 А     I==61.52 A",
                "e00Не верно указан номинальный ток первого ввода Iном=15 А     I==61.52 A"}},
        {"rated current of feed 2",
            [](TVxDest0* d, TVxDestTwo0* t) {
                SetFeed(d, {55, 660, 0.85, 92, 1, 61, 0});
                SetFeed(t, {55, 660, 0.85, 92, 1, 61, 0}, " (1)");
                SetFeed(t, {55, 660, 0.85, 92, 1, 150, 0}, " (2)");
            },
            false, Errors, {"e00Не верно указан номинальный ток второго ввода Iном=150 А     I==61.52 A"}},
        {"starting current",
            [](TVxDest0* d, TVxDestTwo0* t) {
                SetFeed(d, {55, 660, 0.85, 92, 1, 61, 50.5});
                SetFeed(t, {55, 660, 0.85, 92, 1, 61, 50.5}, " (1)");
            },
            false, Errors,
            {"e00Не верно указан пусковой ток Iпуск < Iном   50.5 А <  61 А",
                "e00Не верно указан пусковой ток превого ввода Iпуск < Iном   50.5 А <  61 А"}},
        {"starting current of feed 2",
            [](TVxDest0* d, TVxDestTwo0* t) {
                SetFeed(d, {55, 660, 0.85, 92, 1, 61, 0});
                SetFeed(t, {55, 660, 0.85, 92, 1, 61, 0}, " (1)");
                SetFeed(t, {55, 660, 0.85, 92, 1, 61, 7}, " (2)");
            },
            false, Errors, {"e00Не верно указан пусковой ток второго ввода Iпуск < Iном   7 А <  61 А"}},
        {"current above rating",
            [motorOnEveryFeed](TVxDest0* d, TVxDestTwo0* t) {
                motorOnEveryFeed(d, t);
                // 61.004 A prints as 61 yet still warns, so the comparison uses the unrounded
                // current; voltages likewise print with two decimals, 581.765 as 581.77.
                d->Input.I->SetValue(61.004);
                t->Inputs[0].I->SetValue(70);
                t->Inputs[1].I->SetValue(61.5);
            },
            true, Protections,
            {"w00Расчетный ток больше номинального 61 А > 61 А",
                "w00Расчетный ток первого ввода больше номинального 70 А > 61 А",
                "w00Расчетный ток второго ввода больше номинального 61.5 А > 61 А"}},
        {"supply voltage",
            [motorOnEveryFeed](TVxDest0* d, TVxDestTwo0* t) {
                motorOnEveryFeed(d, t);
                d->Input.UIn->SetValue(581.765);
                t->Inputs[0].UIn->SetValue(730);
                t->Inputs[1].UIn->SetValue(593.99);
            },
            true, Losses,
            {"w00Подводимое напряжение ниже нормы 581.77 В < 660 В",
                "w00Подводимое напряжение выше нормы 730 В > 660 В",
                "w00Подводимое напряжение ниже нормы 593.99 В < 660 В"}},
        {"within the limits",
            [motorOnEveryFeed](TVxDest0* d, TVxDestTwo0* t) {
                motorOnEveryFeed(d, t);
                // 594.5 and 725.5 pass where 593.99 and 730 do not, so the band's edges lie
                // between them, around 660 V ± 10 % (594 and 726). A current equal to the rating
                // draws no warning.
                d->Input.UIn->SetValue(594.5);
                d->Input.I->SetValue(61);
                t->Inputs[0].UIn->SetValue(725.5);
                t->Inputs[1].UIn->SetValue(660);
            },
            true, Losses, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TDrawnScheme s;
        auto* d = s.Place<TDestMotor>("M", 0, 0);
        auto* t = s.Place<TDestShearer>("K", 100000, 0);
        row.Setup(d, t);
        TVirtMashParams p;
        if (row.Results) {
            // As in a run: the check of the inputs first (it decides on feed 2).
            TVirtMashParams inputs;
            // The input check's own messages go to a scratch list, so only the result messages are
            // compared.
            d->CheckParams(inputs);
            t->CheckParams(inputs);
            d->CheckResults(p);
            t->CheckResults(p);
        } else {
            d->CheckParams(p);
            t->CheckParams(p);
        }
        // Only the row's list may hold texts; the other two must be empty.
        const TVirtMessageList* lists[] = {&p.Errors, &p.Protections, &p.Losses};
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(lists[l]->ToStringList().join('|').toStdString(),
                (l == row.List ? row.Texts : QStringList()).join('|').toStdString())
                << l;
    }

    // The look-alikes, letter by letter.
    const QString rated = QString::fromUtf8("e00Не верно указан номинальный ток Iном=15 А     I==61.52 A");
    EXPECT_EQ(rated.at(35), QChar(u'I'));      // Latin I of "Iном"
    EXPECT_EQ(rated.at(36), QChar(u'\u043D')); // Cyrillic н
    EXPECT_EQ(rated.at(43), QChar(u'\u0410')); // the unit: Cyrillic А
    EXPECT_EQ(rated.back(), QChar(u'A'));      // the calculated current's Latin A
    EXPECT_EQ(QString::fromUtf8("K спр").at(0), QChar(u'K'));
    EXPECT_EQ(QString::fromUtf8("cos ф").left(3), QStringLiteral("cos"));
}

// The node family: one node joining its lines, without a level of its own.
TEST(Nodes, FamilyData)
{
    TDrawnScheme s;
    auto* m = s.Place<TVxCabelMufta>("M", 0, 0);
    const QStringList names = PropNames(m);
    ASSERT_EQ(names.count("U вх"), 1);
    EXPECT_TRUE(m->UInProp->IsResult());
    EXPECT_EQ(m->UInProp->Unit(), QStringLiteral("В"));
    EXPECT_EQ(m->Ports, 1u);
    EXPECT_EQ(m->GetGroupCaption(), QStringLiteral("Узловые элементы"));
    EXPECT_EQ(m->GetTableName(), QStringLiteral("tblNode"));
    EXPECT_FALSE(m->CanSborka());
    EXPECT_EQ(m->GetParamsText(), QString());
    EXPECT_EQ(m->GetParamCount(), 0);
    const TRect r = m->GetDocRect();
    EXPECT_EQ(m->GetTerminalAt(r.Right, r.Bottom), 0);
    EXPECT_EQ(m->GetTerminalName(0), QString());
    TVirtMashParams p;
    // A coupling has nothing to check: false and no errors.
    EXPECT_FALSE(m->CheckParams(p));
    EXPECT_EQ(p.Errors.Count(), 0);

    // Without lines it still forms its node; its point attaches at place 1.
    TVxPointKZ* point = m->AddPointKZ();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->PlaceProp->GetValue(), 1);
    EXPECT_EQ(m->AddPointKZ(), nullptr);
    TVirtBranchStore b;
    TVirtNodeStore n;
    // No ground is needed: no branch, only the node.
    m->BuildCircuit(b, n, nullptr);
    EXPECT_EQ(b.size(), 0u);
    ASSERT_EQ(n.size(), 1u);
    // A bus node with UNom −1, no level of its own, carrying the short-circuit point added above.
    EXPECT_EQ(n[0]->Flags, nfBus);
    EXPECT_EQ(n[0]->UNom, -1);
    EXPECT_EQ(n[0]->PointKZ, point);
    EXPECT_EQ(m->CalcNode(0), n[0]);
}

// ---------------------------------------------------------------------------
// Drawn sections against the same networks as records

void ExpectFeedResults(TFlexControl* c, const TVxDestInput& in, TVirtNode* node, TVirtBranch* branch)
{
    // The props must hold exactly the magnitudes of the node's line voltage and of the branch's
    // current, and the current must be above zero.
    ASSERT_NE(node, nullptr) << c->GetName().toStdString();
    ASSERT_NE(branch, nullptr) << c->GetName().toStdString();
    EXPECT_EQ(in.UIn->GetValue(), CAbs(node->ULine)) << c->GetName().toStdString();
    EXPECT_EQ(in.I->GetValue(), CAbs(branch->I)) << c->GetName().toStdString();
    EXPECT_GT(in.I->GetValue(), 0) << c->GetName().toStdString();
}

// A shearer of 1140 V fed by two feeders from one source: G - W1 - M1 - W3 -
// feed 1, G - W2 - M2 - W4 - feed 2. The rated currents are set low, so each
// feed warns once.
TEST(Dests, ShearerFromTwoFeedersCalculatesAsRecords)
{
    // 315 kW at 1140 V, cos 0.86, 93 % is about 199.5 A and 160 kW, cos 0.84, 92 % about 104.9 A,
    // so 110 A and 60 A pass the 0.7 rule yet lie below what the run gives; feed 1 also starts at
    // 1300 A.
    const TFeed feed1{315, 1140, 0.86, 93, 0.9, 110, 1300};
    const TFeed feed2{160, 1140, 0.84, 92, 1, 60, 0};
    // Four runs: with and without motor contribution, on the drawing itself and on a copy saved
    // and loaded, so the results must not depend on serialisation.
    for (bool useMotor : {false, true})
        for (bool reload : {false, true}) {
            SCOPED_TRACE(testing::Message() << "motors " << useMotor << " reloaded " << reload);
            TDrawnScheme drawn;
            {
                auto* g = drawn.Source("G", "1.14", "50", 0, 0);
                auto* m1 = drawn.Place<TVxCabelMufta>("M1", 100000, 100000);
                auto* m2 = drawn.Place<TVxCabelMufta>("M2", 300000, 100000);
                auto* k = drawn.Place<TDestShearer>("K", 200000, 250000);
                SetFeed(k, feed1, " (1)");
                SetFeed(k, feed2, " (2)");
                // W3 lands on the shearer's point 0, feed 1, and W4 on point 2, feed 2.
                const struct {
                    const char* Name;
                    TFlexControl *A, *B;
                    int PA, PB;
                    const char *L, *Ro, *Xo;
                } cables[] = {{"W1", g, m1, 1, 0, "300", "0.206", "0.0596"},
                    {"W2", g, m2, 1, 0, "250", "0.206", "0.0596"}, {"W3", m1, k, 1, 0, "200", "0.32", "0.0612"},
                    {"W4", m2, k, 1, 2, "220", "0.74", "0.0662"}};
                for (const auto& c : cables) {
                    auto* w = drawn.Cable(c.Name, c.A, c.PA, c.B, c.PB, c.L, c.Ro, c.Xo);
                    TDrawnScheme::Set(w, "I д", "1000");
                }
            }
            TDrawnScheme loaded;
            // loaded stays empty unless reloading; s is the scheme that runs.
            TDrawnScheme& s = reload ? loaded : drawn;
            if (reload)
                LoadBytes(loaded.Panel, SaveBytes(drawn.Panel));
            s.Params.UseMotor = useMotor;
            ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();

            TTestNet net;
            // Records ports are numbered per owner, so the shearer's feed 2 is port 1 here; the
            // source and both feeds are given 1200 V.
            TTestOwner* g = net.Source("G", 1200, 50);
            TTestOwner* m1 = net.Coupling("M1");
            TTestOwner* m2 = net.Coupling("M2");
            TTestOwner* k = net.Custom("K", [&](TTestNet::TBuild& b, TTestOwner* o) {
                FeedRecords(b, o, feed1, 1200, 0);
                // Feed 2 gets nfMotorStart through the extra flags though its starting current is
                // 0; ExpectSameNetwork requires the drawn shearer's node to match.
                FeedRecords(b, o, feed2, 1200, nfMotorStart);
            });
            net.Cable("W1", g, 0, m1, 0, 300, 0.206, 0.0596);
            net.Cable("W2", g, 0, m2, 0, 250, 0.206, 0.0596);
            net.Cable("W3", m1, 0, k, 0, 200, 0.32, 0.0612);
            net.Cable("W4", m2, 0, k, 1, 220, 0.74, 0.0662);
            TVirtMash records;
            TVirtMashParams p;
            p.UseMotor = useMotor;
            ASSERT_TRUE(records.Run(&net, p));
            // The drawn run's network, held by VirtMash(), must match the records.
            ExpectSameNetwork(VirtMash(), records);

            auto* shearer = Find<TDestShearer>(s, "K");
            ASSERT_NE(shearer, nullptr);
            ASSERT_TRUE(shearer->SecondInputUsed);
            for (size_t i = 0; i < 2; ++i)
                ExpectFeedResults(shearer, shearer->Inputs[i], shearer->CalcNode(i), shearer->CalcBranch(i));
            // The feeds see different voltages through their own feeders.
            EXPECT_NE(shearer->Inputs[0].UIn->GetValue(), shearer->Inputs[1].UIn->GetValue());
            // Each feed warns once, in order, however many branches the element has.
            const QStringList warnings = s.Params.Protections.ToStringList();
            // Two warnings, feed 1's first, both under the shearer's ID.
            ASSERT_EQ(warnings.size(), 2) << warnings.join('|').toStdString();
            EXPECT_TRUE(
                warnings[0].startsWith(QString::fromUtf8("w00Расчетный ток первого ввода больше номинального ")));
            EXPECT_TRUE(warnings[0].endsWith(QString::fromUtf8(" > 110 А")));
            EXPECT_TRUE(
                warnings[1].startsWith(QString::fromUtf8("w00Расчетный ток второго ввода больше номинального ")));
            EXPECT_TRUE(warnings[1].endsWith(QString::fromUtf8(" > 60 А")));
            EXPECT_EQ(s.Params.Protections.ElementIDs(0), shearer->GetID());
        }
}

// Twenty consumers on a radial section of 690 V: a trunk of ten couplings,
// two consumers on each, motors with starting currents among them.
struct TSectionConsumer {
    // One consumer and its cable from the trunk: length and per-length resistance and reactance.
    TFeed Feed;
    double L, Ro, Xo;
};

std::vector<TSectionConsumer> SectionConsumers()
{
    // The twenty rated powers in kW, one per consumer, repeated values included.
    const double powers[] = {55, 30, 11, 75, 4, 18.5, 22, 37, 15, 7.5, 45, 90, 5.5, 3, 110, 2.2, 30, 55, 11, 22};
    std::vector<TSectionConsumer> list;
    for (int i = 0; i < 20; ++i) {
        TSectionConsumer c;
        c.Feed.P = powers[i];
        c.Feed.U = 660;
        c.Feed.Cos = i % 3 == 0 ? 0.85 : 0.8;
        c.Feed.Kpd = i % 2 == 0 ? 92 : 90;
        c.Feed.Kspr = i % 4 == 0 ? 0.8 : 1;
        // Rounded up from the calculated current: consumer 0 (55 kW, cos 0.85, 92 %, 61.52 A) gets
        // 62 A and, being even, 6.5 × 62 = 403 A of starting current.
        c.Feed.INom = std::ceil(DestCalculatedCurrent(c.Feed.P * 1000, 660, c.Feed.Cos, c.Feed.Kpd));
        c.Feed.IPusk = i % 2 == 0 ? 6.5 * c.Feed.INom : 0;
        // Lengths run from 30 to 258 over the twenty consumers; even ones get one cable type, odd
        // ones the other.
        c.L = 30 + 12 * i;
        c.Ro = i % 2 == 0 ? 0.74 : 1.37;
        c.Xo = i % 2 == 0 ? 0.0662 : 0.0687;
        list.push_back(c);
    }
    return list;
}

TEST(Dests, RadialSectionOfTwentyConsumersCalculatesAsRecords)
{
    const std::vector<TSectionConsumer> consumers = SectionConsumers();
    for (bool useMotor : {false, true})
        for (bool reload : {false, true}) {
            SCOPED_TRACE(testing::Message() << "motors " << useMotor << " reloaded " << reload);
            TDrawnScheme drawn;
            {
                auto* g = drawn.Source("G", "0.69", "20", 0, 0);
                std::vector<TVxCabelMufta*> trunk;
                for (int i = 0; i < 10; ++i)
                    trunk.push_back(
                        drawn.Place<TVxCabelMufta>(QStringLiteral("M%1").arg(i + 1), 100000 * (i + 1), 100000));
                std::vector<TDestMotor*> loads;
                for (int i = 0; i < 20; ++i) {
                    // Two consumers under each coupling, D1 and D2 under M1, at two heights.
                    auto* d = drawn.Place<TDestMotor>(
                        QStringLiteral("D%1").arg(i + 1), 100000 * (i / 2 + 1), 200000 + 50000 * (i % 2));
                    SetFeed(d, consumers[static_cast<size_t>(i)].Feed);
                    loads.push_back(d);
                }
                // Every cable's values are typed as text, with "I д" 2000.
                auto cable = [&](const QString& name, TFlexControl* a, int pa, TFlexControl* b, int pb, double l,
                                 double ro, double xo) {
                    auto* w =
                        drawn.Cable(name, a, pa, b, pb, QString::number(l), QString::number(ro), QString::number(xo));
                    TDrawnScheme::Set(w, "I д", "2000");
                };
                // Source to M1, each coupling's point 1 to the next one's point 0, then each
                // consumer's point 1 to its coupling's point 1.
                cable("W0", g, 1, trunk[0], 0, 150, 0.0754, 0.0573);
                for (int i = 1; i < 10; ++i)
                    cable(QStringLiteral("WT%1").arg(i), trunk[i - 1], 1, trunk[i], 0, 80, 0.153, 0.0596);
                for (int i = 0; i < 20; ++i) {
                    const TSectionConsumer& c = consumers[static_cast<size_t>(i)];
                    cable(QStringLiteral("WD%1").arg(i + 1), trunk[i / 2], 1, loads[i], 1, c.L, c.Ro, c.Xo);
                }
            }
            TDrawnScheme loaded;
            TDrawnScheme& s = reload ? loaded : drawn;
            if (reload)
                LoadBytes(loaded.Panel, SaveBytes(drawn.Panel));
            s.Params.UseMotor = useMotor;
            ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();

            TTestNet net;
            // The records model the 0.69 kV drawing and each motor at 690 V.
            TTestOwner* g = net.Source("G", 690, 20);
            std::vector<TTestOwner*> trunk, loads;
            for (int i = 0; i < 10; ++i)
                trunk.push_back(net.Coupling(QStringLiteral("M%1").arg(i + 1)));
            for (int i = 0; i < 20; ++i) {
                const TFeed& f = consumers[static_cast<size_t>(i)].Feed;
                loads.push_back(
                    net.Motor(QStringLiteral("D%1").arg(i + 1), f.P, 690, f.Cos, f.Kpd, f.INom, f.IPusk, f.Kspr));
            }
            net.Cable("W0", g, 0, trunk[0], 0, 150, 0.0754, 0.0573);
            for (int i = 1; i < 10; ++i)
                net.Cable(QStringLiteral("WT%1").arg(i), trunk[i - 1], 0, trunk[i], 0, 80, 0.153, 0.0596);
            for (int i = 0; i < 20; ++i) {
                const TSectionConsumer& c = consumers[static_cast<size_t>(i)];
                net.Cable(QStringLiteral("WD%1").arg(i + 1), trunk[i / 2], 0, loads[i], 0, c.L, c.Ro, c.Xo);
            }
            TVirtMash records;
            TVirtMashParams p;
            p.UseMotor = useMotor;
            ASSERT_TRUE(records.Run(&net, p));
            ExpectSameNetwork(VirtMash(), records);

            // The results of each consumer, and the voltage falling along the trunk.
            double previous = 1e9;
            for (int i = 0; i < 20; ++i) {
                auto* d = Find<TDestMotor>(s, QStringLiteral("D%1").arg(i + 1));
                ASSERT_NE(d, nullptr);
                ExpectFeedResults(d, d->Input, d->CalcNode(0), d->CalcBranch(0));
                // Every consumer sees less than the source's 690 V.
                EXPECT_LT(d->Input.UIn->GetValue(), 690);
                auto* m = Find<TVxCabelMufta>(s, QStringLiteral("M%1").arg(i / 2 + 1));
                if (i % 2 == 0) {
                    EXPECT_LT(m->UInProp->GetValue(), previous);
                    previous = m->UInProp->GetValue();
                }
            }
            // Loads within their ratings: nothing to warn about.
            EXPECT_EQ(s.Params.Protections.Count(), 0) << s.Params.Protections.ToStringList().join('|').toStdString();
        }
}

// A capacitor bank of 100 kvar at 400 V: a reactance of -1.6 ohm to ground.
TEST(Dests, CapacitorBank)
{
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        TDrawnScheme drawn;
        {
            auto* g = drawn.Source("G", "0.4", "10");
            auto* c = drawn.Place<TDestKondens>("C", 200000, 0);
            TDrawnScheme::Set(c, "Q ном", "100");
            TDrawnScheme::Set(c, "U ном", "400");
            auto* w = drawn.Cable("W1", g, 1, c, 1, "50", "0.32", "0.0612");
            TDrawnScheme::Set(w, "I д", "1000");
        }
        TDrawnScheme loaded;
        TDrawnScheme& s = reload ? loaded : drawn;
        if (reload)
            LoadBytes(loaded.Panel, SaveBytes(drawn.Panel));
        ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
        auto* c = Find<TDestKondens>(s, "C");
        ASSERT_NE(c, nullptr);
        TVirtBranch* b = c->CalcBranch(0);
        ASSERT_NE(b, nullptr);
        // Pure reactance, −1.6 Ω; neither branch nor node is marked as a motor.
        EXPECT_EQ(b->Z.Re, 0);
        EXPECT_DOUBLE_EQ(b->Z.Im, -1.6);
        EXPECT_EQ(b->Flags, bfLoad | bfNoFault);
        EXPECT_EQ(c->CalcNode(0)->Flags, nfLoad | nfInput);

        TTestNet net;
        TTestOwner* g = net.Source("G", 400, 10);
        TTestOwner* k = net.Custom("C", [](TTestNet::TBuild& b, TTestOwner* o) {
            TVirtNode* n = TTestNet::MakeNode(b, o, nfLoad | nfInput, 400);
            TTestNet::MakeBranch(b, o, n, b.Ground, bfLoad | bfNoFault, CMake(0, 400.0 * 400.0 / -100000.0));
        });
        net.Cable("W1", g, 0, k, 0, 50, 0.32, 0.0612);
        TVirtMash records;
        TVirtMashParams p;
        ASSERT_TRUE(records.Run(&net, p));
        ExpectSameNetwork(VirtMash(), records);
        // The bank raises the voltage at its terminals and draws its reactive current.
        ExpectFeedResults(c, c->Input, c->CalcNode(0), b);
        EXPECT_GT(c->Input.UIn->GetValue(), 400);
        // 400 / √3 / 1.6 ≈ 144.3 A, the phase current through 1.6 Ω at 400 V; 5 A of slack since
        // the terminal voltage is above 400.
        EXPECT_NEAR(c->Input.I->GetValue(), 400 / std::sqrt(3.0) / 1.6, 5);
        EXPECT_EQ(s.Params.Protections.Count() + s.Params.Losses.Count(), 0);
        // What the inspector shows of it.
        EXPECT_FALSE(c->Input.PNom->HasStyle(psVisible));
        EXPECT_FALSE(c->Input.Cos->HasStyle(psVisible));
        EXPECT_TRUE(c->QProp->HasStyle(psVisible));
    }
}

} // namespace
