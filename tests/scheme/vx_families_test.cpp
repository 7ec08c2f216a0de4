// The source, cable and coupling families: their inputs, their records and
// their results; the checks every family shares.

#include "drawn_scheme.h"

#include "scheme/vx_family_checks.h"
#include "shapes/flex_box.h"

#include <gtest/gtest.h>
#include <limits>

using namespace varnex;
using namespace varnex::test;

namespace {

// ---------------------------------------------------------------------------
// The shared checks

class FamilyChecks : public ::testing::Test {
public:
    // Props is declared before the property pointers, so it is built first and each Add below runs
    // against a live list; every test gets a fresh fixture, so each property starts unset.
    TPropList Props;
    T_A_Prop* I = Props.Add<T_A_Prop>(QStringLiteral("I р"), true);
    T_A_Prop* INom = Props.Add<T_A_Prop>(QStringLiteral("I ном"));
    T_A_Prop* IUst = Props.Add<T_A_Prop>(QStringLiteral("I уст"));
    TPhysProp* Kch = Props.Add<TPhysProp>(QStringLiteral("K ч"), true);
    T_V_Prop* UIn = Props.Add<T_V_Prop>(QStringLiteral("U вх"), true);
    T_V_Prop* UNom = Props.Add<T_V_Prop>(QStringLiteral("U ном"));
    // Collects the messages the checks write; each case below clears it first so that it sees only
    // its own.
    TVirtMessageList List;
};

TEST_F(FamilyChecks, WarningTexts)
{
    // Set writes the inputs, Check runs one check with element ID 7, and Text is the single
    // message expected from it.
    struct TCase {
        std::function<void(FamilyChecks&)> Set;
        std::function<void(FamilyChecks&)> Check;
        const char* Text; // none: no warning
    };
    const TCase cases[] = {
        {[](FamilyChecks& f) {
             // 61.52 A against a rating of 15 A gives the warning; the equal pair in the next case
             // gives none.
             f.I->SetValue(61.52);
             f.INom->SetValue(15);
         },
            [](FamilyChecks& f) { CheckRatedCurrent(f.List, 7, f.I, f.INom); },
            "w00Расчетный ток больше номинального 61.52 А > 15 А"},
        {[](FamilyChecks& f) {
             f.I->SetValue(15);
             f.INom->SetValue(15);
         },
            [](FamilyChecks& f) { CheckRatedCurrent(f.List, 7, f.I, f.INom); }, nullptr},
        {[](FamilyChecks& f) {
             // A zero current with a negative rating gives no warning.
             f.I->SetValue(0);
             f.INom->SetValue(-1);
         },
            [](FamilyChecks& f) { CheckRatedCurrent(f.List, 7, f.I, f.INom); }, nullptr},
        {[](FamilyChecks& f) {
             // A setting of 50 A below the 61.5 A current is reported; the text carries both
             // values.
             f.I->SetValue(61.5);
             f.IUst->SetValue(50);
         },
            [](FamilyChecks& f) { CheckSettingCurrent(f.List, 7, f.IUst, f.I); },
            "w00Не верно выбран ток уставки Iуст=50 А <  Iрасч=61.5 А"},
        // A setting not chosen: every current is above it.
        {[](FamilyChecks& f) {
             f.I->SetValue(2);
             f.IUst->SetValue(0);
         },
            [](FamilyChecks& f) { CheckSettingCurrent(f.List, 7, f.IUst, f.I); },
            "w00Не верно выбран ток уставки Iуст=0 А <  Iрасч=2 А"},
        {[](FamilyChecks& f) { f.Kch->SetValue(1.127); },
            [](FamilyChecks& f) { CheckSensitivity(f.List, 7, f.Kch, 1.2); },
            "w00Не верно выбран ток уставки Кч=1.13  < 1.2"},
        {[](FamilyChecks& f) { f.Kch->SetValue(2.8); },
            [](FamilyChecks& f) { CheckSensitivity(f.List, 7, f.Kch, 1.2); }, nullptr},
        {[](FamilyChecks& f) { f.Kch->SetValue(0); }, [](FamilyChecks& f) { CheckSensitivity(f.List, 7, f.Kch, 1.2); },
            nullptr},
        {[](FamilyChecks& f) {
             // The lower limit is 660 × 0.9 = 594 V, so 581.765 V is low; the text rounds it to
             // 581.77 and compares it with the nominal 660, not with 594.
             f.UIn->SetValue(581.765);
             f.UNom->SetValue(660);
         },
            [](FamilyChecks& f) { CheckSupplyVoltage(f.List, 7, f.UIn, f.UNom, 1.1, 0.9); },
            "w00Подводимое напряжение ниже нормы 581.77 В < 660 В"},
        {[](FamilyChecks& f) {
             // The upper limit is 660 × 1.1 = 726 V, so 730 V is high.
             f.UIn->SetValue(730);
             f.UNom->SetValue(660);
         },
            [](FamilyChecks& f) { CheckSupplyVoltage(f.List, 7, f.UIn, f.UNom, 1.1, 0.9); },
            "w00Подводимое напряжение выше нормы 730 В > 660 В"},
        {[](FamilyChecks& f) {
             // A supply voltage of 0 gives no warning, like the zero sensitivity in the case
             // above.
             f.UIn->SetValue(0);
             f.UNom->SetValue(660);
         },
            [](FamilyChecks& f) { CheckSupplyVoltage(f.List, 7, f.UIn, f.UNom, 1.1, 0.9); }, nullptr},
    };
    // Numbers the cases so that a failure names the index of its entry in the table.
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(n++);
        List.Clear();
        c.Set(*this);
        c.Check(*this);
        if (!c.Text) {
            EXPECT_EQ(List.Count(), 0);
            continue;
        }
        // ASSERT stops the case before Strings(0) is read from an empty list.
        ASSERT_EQ(List.Count(), 1);
        EXPECT_EQ(List.Strings(0), QString::fromUtf8(c.Text));
        EXPECT_EQ(List.ElementIDs(0), 7);
    }
    // The result is the first value over the second, 225.67 / 1000 = 0.22567; a zero divisor or a
    // negative first value gives 0.
    EXPECT_DOUBLE_EQ(SensitivityOf(225.67, 1000), 0.22567);
    EXPECT_EQ(SensitivityOf(225.67, 0), 0);
    EXPECT_EQ(SensitivityOf(-1, 1000), 0);
}

TEST_F(FamilyChecks, RequiredInputsInListOrder)
{
    // Added to the same list and left unset, next to properties the fixture already holds.
    TIntProp* count = Props.Add<TIntProp>(QStringLiteral("N"));
    TStrProp* text = Props.Add<TStrProp>(QStringLiteral("Тип"));
    UNom->SetValue(660);
    // Returns true when an input is missing, with one error per unset number in the order given;
    // the unset text property and UNom, which has a value, give no message.
    EXPECT_TRUE(CheckRequiredProps({I, UNom, count, text, INom}, List, 5));
    EXPECT_EQ(List.ToStringList(), (QStringList{"e00Не указано I р", "e00Не указано N", "e00Не указано I ном"}));
    for (int i = 0; i < List.Count(); ++i)
        EXPECT_EQ(List.ElementIDs(i), 5);
    List.Clear();
    count->SetValue(1);
    I->SetValue(1);
    // The current now exceeds the rating, yet nothing is reported: this check looks only at
    // whether values are present.
    INom->SetValue(0.5);
    EXPECT_FALSE(CheckRequiredProps({I, UNom, count, text, INom}, List, 5));
    EXPECT_EQ(List.Count(), 0);
}

// ---------------------------------------------------------------------------
// The families in a drawn scheme

class Families : public ::testing::Test {
protected:
    // Each test builds its own scheme in S.
    TDrawnScheme S;
};

TEST_F(Families, SourceModel)
{
    // U 6 kV and S 100 MVA, as the parameter text below confirms.
    auto* g = S.Source("G", "6", "100");
    auto* m = S.Place<TVxCabelMufta>("M", 200000, 0);
    S.Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    ASSERT_TRUE(S.Run());
    TVirtNode* node = g->CalcNode(0);
    TVirtBranch* branch = g->CalcBranch(0);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(branch, nullptr);
    // 6 kV × 1.05 = 6300 V, used both as the voltage and as the nominal.
    EXPECT_EQ(node->U, 6300);
    EXPECT_EQ(node->UNom, 6300);
    EXPECT_EQ(node->Flags, nfSource | nfOutput);
    EXPECT_EQ(branch->Flags, bfSource);
    // The source branch has only one node.
    EXPECT_EQ(branch->Node2, nullptr);
    EXPECT_EQ(branch->Z.Re, 1e-6);
    // X = U² / S = 6300² / 100e6 = 0.3969 Ω, with the fixed 1e-6 Ω as resistance.
    EXPECT_TRUE(NearRel(branch->Z.Im, 0.3969, 1e-15));
    // |J·Z| = 6300 / √3 ≈ 3637.307, the phase voltage.
    EXPECT_TRUE(NearRel(CAbs(CMul(node->J, branch->Z)), 3637.307, 1e-6));
    EXPECT_EQ(g->GetParamsText(), QStringLiteral("S=100 МВА   U=6 кВ"));
    EXPECT_EQ(g->GetParamCount(), 2);
    EXPECT_EQ(g->GetParamText(0), QStringLiteral("100 МВА"));
    EXPECT_EQ(g->GetParamText(1), QStringLiteral("6 кВ"));
    EXPECT_FALSE(g->CanSborka());
    EXPECT_EQ(g->Ports, 0x10000u);
    EXPECT_EQ(m->Ports, 1u);
    EXPECT_FALSE(m->CanSborka());
    EXPECT_EQ(m->GetParamsText(), QString());
}

TEST_F(Families, MissingInputsAreErrorsOncePerInputAndTheElementIsLeftOut)
{
    // Only I кз is typed, so U ист and S ист are reported for the source before Xo for the cable.
    auto* g = S.Place<TVxSource>("G", 0, 0);
    S.Set(g, "I кз", "10");
    auto* m = S.Place<TVxCabelMufta>("M", 200000, 0);
    auto* w = S.Link("W1", g, 1, m, 0);
    S.Set(w, "Ro", "0.2"); // Xo missing; N and L have their defaults
    EXPECT_FALSE(S.Run());
    EXPECT_EQ(S.Errors(), (QStringList{"e00Не указано U ист", "e00Не указано S ист", "e00Не указано Xo"}));
    EXPECT_EQ(S.Params.Errors.ElementIDs(0), g->GetID());
    EXPECT_EQ(S.Params.Errors.ElementIDs(2), w->GetID());
    // An element with a missing input gets no node and no branch.
    EXPECT_EQ(g->CalcNode(0), nullptr);
    EXPECT_EQ(g->CalcBranch(0), nullptr);
}

// An input that is no finite number (read from a damaged document, or typed
// so large that it overflows in SI units) is no input: an "e00" line for the
// element, which is left out, instead of a network of infinite power or
// impedance.
TEST_F(Families, InputsThatAreNoFiniteNumberAreMissing)
{
    // Element picks the source or the cable; Value is written in the units the property shows.
    const struct {
        int Element; // 0 source, 1 cable
        const char* Prop;
        double Value;
    } cases[] = {
        {0, "S ист", std::numeric_limits<double>::infinity()},
        {0, "S ист", 1e303}, // 1e309 VA
        {0, "U ист", 1e306},
        {1, "Ro", std::numeric_limits<double>::infinity()},
        {1, "L", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Prop) + " = " + std::to_string(c.Value));
        // A fresh scheme per case keeps the error lists apart.
        TDrawnScheme s;
        auto* g = s.Source("G", "6", "100");
        auto* m = s.Place<TVxCabelMufta>("M", 200000, 0);
        auto* w = s.Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
        // The cast gives both arms of the conditional one type.
        TFlexControl* target = c.Element == 0 ? static_cast<TFlexControl*>(g) : w;
        auto* prop = dynamic_cast<TPhysProp*>(target->Props().GetPropByName(QString::fromUtf8(c.Prop)));
        ASSERT_NE(prop, nullptr);
        prop->SetValue(c.Value);
        EXPECT_FALSE(s.Run());
        // Exactly one error: the missing-input text with the property's name, for the changed
        // element only.
        EXPECT_EQ(s.Errors(), QStringList{QStringLiteral("e00Не указано ") + QString::fromUtf8(c.Prop)});
        EXPECT_EQ(s.Params.Errors.ElementIDs(0), target->GetID());
    }
}

TEST_F(Families, ElementWithoutLinesIsNotChecked)
{
    // Unlinked and without inputs, yet the run passes with no errors and gives it no node and a
    // zero output voltage.
    auto* g = S.Place<TVxSource>("G", 0, 0); // nothing typed, nothing attached
    auto* g2 = S.Source("G2", "6", "100", 0, 100000);
    auto* m = S.Place<TVxCabelMufta>("M", 200000, 100000);
    S.Cable("W1", g2, 1, m, 0, "100", "0.2", "0.08");
    EXPECT_TRUE(S.Run()) << S.Errors().join('|').toStdString();
    EXPECT_EQ(S.Params.Errors.Count(), 0);
    EXPECT_EQ(g->CalcNode(0), nullptr);
    EXPECT_EQ(TDrawnScheme::Value(g, "U вых"), 0);
    // Nothing attached anywhere: only the messages about the whole scheme.
    TDrawnScheme empty;
    empty.Place<TVxSource>("G", 0, 0);
    empty.Place<TVxCabelMufta>("M", 100000, 0);
    // With no element linked, the run fails with just the two whole-scheme messages.
    EXPECT_FALSE(empty.Run());
    EXPECT_EQ(empty.Errors(), (QStringList{"e00Схема не содержит источников ", "e00Схема не содержит элементов "}));
}

TEST_F(Families, CableInputsPutRight)
{
    // An unlinked cable starts with L 100 and N 1.
    auto* w = S.Link("W", nullptr, 0, nullptr, 0);
    EXPECT_EQ(w->LProp->GetValue(), 100);
    EXPECT_EQ(w->NProp->GetValue(), 1);
    const int steps = S.Panel.History()->GetActionCount();
    // N 0 is refused and N stays 1; L 0.001 is raised to 0.01.
    S.Set(w, "N", "0");
    EXPECT_EQ(w->NProp->GetValue(), 1);
    S.Set(w, "L", "0.001");
    EXPECT_EQ(w->LProp->GetValue(), 0.01);
    S.Set(w, "N", "3");
    EXPECT_EQ(w->NProp->GetValue(), 3);
    // One step per typed value; undo gives the value before it.
    EXPECT_EQ(S.Panel.History()->GetActionCount(), steps + 3);
    ASSERT_TRUE(S.Panel.History()->Undo());
    EXPECT_EQ(w->NProp->GetValue(), 1);
    ASSERT_TRUE(S.Panel.History()->Undo());
    EXPECT_EQ(w->LProp->GetValue(), 100);
    EXPECT_EQ(w->GetParamsText(), QStringLiteral("L=100 м       N=1       - x -        - x -"));
}

TEST_F(Families, CableBranches)
{
    // Records of the elements first, then the line's, as a run makes them.
    auto build = [](std::initializer_list<TVxElementBase*> elements, TVxCable* w, TVirtBranchStore& b,
                     TVirtNodeStore& n) {
        for (TVxElementBase* e : elements)
            e->BuildCircuit(b, n, nullptr);
        return w->BuildCircuit(b, n);
    };
    auto* g = S.Source("G", "6", "100");
    auto* m = S.Place<TVxCabelMufta>("M", 200000, 0);
    auto* box = S.Place<TFlexBox>("Box", 0, 200000);
    {
        // One free end: a branch to a node of the line's own.
        TVirtBranchStore b;
        TVirtNodeStore n;
        // From m's port 1 to nothing, N 2: the nodes are m's and one the cable owns.
        auto* w = S.Cable("W1", m, 1, nullptr, 0, "500", "0.2", "0.08", "2");
        ASSERT_TRUE(build({m}, w, b, n));
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[1]->Owner, static_cast<IVxElement*>(w));
        EXPECT_EQ(w->CalcBranch()->Node1, m->CalcNode(0));
        EXPECT_EQ(w->CalcBranch()->Node2, n[1]);
        EXPECT_EQ(w->CalcBranch()->Flags, bfCable | bfPassThrough);
        // N = 2 halves both parts.
        EXPECT_EQ(w->CalcBranch()->Z.Re, 0.2 / 1000 * 500 / 2);
        EXPECT_EQ(w->CalcBranch()->Z.Im, 0.08 / 1000 * 500 / 2);
        // Ro 0 gives 1e-6 ohm; Xo may be 0.
        w->RoProp->SetValue(0);
        w->XoProp->SetValue(0);
        TVirtBranchStore b2;
        TVirtNodeStore n2;
        ASSERT_TRUE(build({m}, w, b2, n2));
        EXPECT_EQ(w->CalcBranch()->Z.Re, 1e-6);
        EXPECT_EQ(w->CalcBranch()->Z.Im, 0);
        // Frees the cable so the cases below start without it in S.
        w->Free();
    }
    struct TCase {
        const char* What;
        TFlexControl* A;
        TFlexControl* B;
    };
    // Each shape is refused: the build returns false and the cable gets no records.
    for (const TCase& c : {TCase{"no linked end", nullptr, nullptr}, TCase{"an end on a box", g, box},
             TCase{"both ends on one coupling", m, m}}) {
        SCOPED_TRACE(c.What);
        TVirtBranchStore b;
        TVirtNodeStore n;
        auto* w = S.Cable("W", c.A, 1, c.B, 0, "500", "0.2", "0.08");
        EXPECT_FALSE(build({g, m}, w, b, n));
        EXPECT_EQ(b.size(), 1u); // the source's
        // Only the source's branch and the nodes of g and m remain.
        EXPECT_EQ(n.size(), 2u);
        EXPECT_EQ(w->CalcBranch(), nullptr);
        EXPECT_EQ(w->CalcNode(0), nullptr);
        EXPECT_EQ(w->CalcNode(1), nullptr);
        w->Free();
    }
}

TEST_F(Families, CableOnACouplingItselfLeavesTheVoltage)
{
    auto* g = S.Source("G", "6", "100");
    auto* m = S.Place<TVxCabelMufta>("M", 200000, 0);
    S.Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    // Both ends on m's own ports.
    auto* loop = S.Cable("W2", m, 0, m, 1, "100", "0.2", "0.08");
    ASSERT_TRUE(S.Run()) << S.Errors().join('|').toStdString();
    // No load follows m, so it keeps the full 6300 V.
    EXPECT_TRUE(NearRel(TDrawnScheme::Value(m, "U вх"), 6300, 1e-12));
    EXPECT_EQ(loop->CalcBranch(), nullptr);
    EXPECT_EQ(TDrawnScheme::Value(loop, "I кз 3ф"), 0);
    // The two branches are the source's and W1's; the loop adds none.
    EXPECT_EQ(VirtMash().Branches.size(), 2u);
}

TEST_F(Families, CableResultsAndCheck)
{
    auto* w = S.Link("W", nullptr, 0, nullptr, 0);
    S.Set(w, "N", "2");
    S.Set(w, "I д", "40");
    TVirtBranchStore records;
    // Records made by hand, so WriteResults is tested without a run.
    TVirtBranch* branch = records.Add(NewVirtBranch(w, nullptr, nullptr));
    // |60 + 80j| = 100 A shared by N 2 gives 50 A per cable; |3 + 4j| gives dU 5.
    branch->I = CMake(60, 80); // 100 A through both cables
    branch->DU = CMake(3, 4);
    branch->IKZ3 = 900;
    branch->IKZ2 = 700;
    w->CalcBranchRef = records.RefOf(branch);
    w->WriteResults();
    EXPECT_EQ(TDrawnScheme::Value(w, "I р"), 50);
    EXPECT_EQ(TDrawnScheme::Value(w, "dU"), 5);
    EXPECT_EQ(TDrawnScheme::Value(w, "I кз 3ф"), 900);
    EXPECT_EQ(TDrawnScheme::Value(w, "I кз 2ф"), 700);
    TVirtMashParams p;
    // 50 A above the permitted 40 A gives one warning, on the cable's ID.
    w->CheckResults(p);
    EXPECT_EQ(p.Protections.ToStringList(), QStringList{"w00Расчетный ток больше допустимого 50 А > 40 А"});
    EXPECT_EQ(p.Protections.ElementIDs(0), w->GetID());
    // ClearResults zeroes the results only.
    w->ClearResults();
    EXPECT_EQ(TDrawnScheme::Value(w, "I р"), 0);
    EXPECT_EQ(TDrawnScheme::Value(w, "I д"), 40);
}

} // namespace
