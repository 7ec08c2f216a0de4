// The reactor families: their inputs, their records, their results and the
// warnings they add; drawn schemes against the same networks as records.

#include "drawn_scheme.h"

#include "platform/streams.h"
#include "scheme/vx_reaktor.h"
#include "vector/flex_filer.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Concrete reactors of a plain box, 10 x 14 mm.
VARNEX_TEST_BOX(TTestReaktor, TVxReaktor0, "Реактор", 10, 14);
// Second concrete box, for the double reactor family, with the same 10 x 14 mm size as the single
// one.
VARNEX_TEST_BOX(TTestReaktorDouble, TVxReaktorDouble0, "Реактор сдвоенный", 10, 14);

// A loaded document finds its classes by name.
const bool Registered = [] {
    // Registration runs during static initialization, so the reload case can recreate both classes
    // by name. FamilyData asserts Registered, which references this initializer.
    RegisterControlClass(ControlClassOf<TTestReaktor>());
    RegisterControlClass(ControlClassOf<TTestReaktorDouble>());
    return true;
}();

// Places a single reactor with every required input set: 6000 V, 630 A, P кз 4.5 and X 0.4.
// BranchImpedances derives its expected numbers from these values.
TTestReaktor* Reaktor(TDrawnScheme& s, const char* name, int32_t left, int32_t top)
{
    auto* l = s.Place<TTestReaktor>(QString::fromUtf8(name), left, top);
    TDrawnScheme::Set(l, "U ном", "6000");
    TDrawnScheme::Set(l, "I ном", "630");
    TDrawnScheme::Set(l, "P кз", "4.5");
    TDrawnScheme::Set(l, "X", "0.4");
    return l;
}

// Same for the double reactor: 6000 V, 1000 A, P кз 8, X 0.2 and coupling Kсв 0.5.
TTestReaktorDouble* ReaktorDouble(TDrawnScheme& s, const char* name, int32_t left, int32_t top)
{
    auto* l = s.Place<TTestReaktorDouble>(QString::fromUtf8(name), left, top);
    TDrawnScheme::Set(l, "U ном", "6000");
    TDrawnScheme::Set(l, "I ном", "1000");
    TDrawnScheme::Set(l, "P кз", "8");
    TDrawnScheme::Set(l, "X", "0.2");
    TDrawnScheme::Set(l, "Kсв", "0.5");
    return l;
}

// ---------------------------------------------------------------------------

TEST(Reaktors, FamilyData)
{
    ASSERT_TRUE(Registered);
    TDrawnScheme s;
    auto* l = Reaktor(s, "L", 0, 0);
    auto* d = ReaktorDouble(s, "LR", 100000, 0);
    QStringList names;
    for (int i = 0; i < l->Props().Count(); ++i)
        names << l->Props().GetProp(i)->Name();
    const QStringList single{"U ном", "I ном", "P кз", "I пред", "X", "U вх", "U вых", "I р", "I кз 3ф", "I кз 2ф"};
    // Names are compared from "U ном" onward, so properties listed before it do not affect the
    // check.
    EXPECT_EQ(names.mid(names.indexOf("U ном"), single.size()), single);
    names.clear();
    for (int i = 0; i < d->Props().Count(); ++i)
        names << d->Props().GetProp(i)->Name();
    // Results come per node, numbered 1 to 3. The short-circuit entries interleave in exactly this
    // order, and only the results count as IsResult.
    const QStringList twin{"U ном", "I ном", "P кз", "I пред", "X", "Kсв", "U вх", "U вых (1)", "U вых (2)", "I р (1)",
        "I р (2)", "I р (3)", "I кз 3ф (1)", "I кз 2ф (1)", "I кз 2ф (2)", "I кз 3ф (2)", "I кз 2ф (3)", "I кз 3ф (3)"};
    EXPECT_EQ(names.mid(names.indexOf("U ном"), twin.size()), twin);
    EXPECT_TRUE(d->UOut2Prop->IsResult());
    EXPECT_FALSE(d->KsvProp->IsResult());

    EXPECT_EQ(l->Ports, 0x10001u);
    EXPECT_EQ(d->Ports, 0x20001u);
    EXPECT_EQ(l->GetGroupCaption(), QStringLiteral("Реакторы"));
    EXPECT_EQ(l->GetTableName(), QStringLiteral("TBLREAKTOR"));
    EXPECT_EQ(d->GetTableName(), QStringLiteral("TBLREAKTORDOUBLE"));
    EXPECT_TRUE(l->CanSborka());
    EXPECT_FALSE(d->CanSborka());
    // The parameter text shows only the rated voltage, with its unit, for both families.
    EXPECT_EQ(l->GetParamsText(), QStringLiteral("U=6000 В"));
    EXPECT_EQ(l->GetParamCount(), 1);
    EXPECT_EQ(l->GetParamText(0), QStringLiteral("6000 В"));
    EXPECT_EQ(d->GetParamsText(), QStringLiteral("U=6000 В"));

    // The double reactor: input on top, the outputs at the lower corners.
    const int32_t w = d->GetWidth(), h = d->GetHeight();
    // Link points are in element coordinates: 0 is the lower-left corner, 1 the lower-right corner
    // and 2 the top middle.
    EXPECT_EQ(d->GetLinkPointCount(), 3);
    EXPECT_EQ(d->GetLinkPoint(0), (TPoint{0, h}));
    EXPECT_EQ(d->GetLinkPoint(1), (TPoint{w, h}));
    EXPECT_EQ(d->GetLinkPoint(2), (TPoint{w / 2, 0}));
    // The terminal at link point i is (i+1)%3. The top point is therefore terminal 0, the input,
    // and the lower corners are outputs 1 and 2.
    for (int i = 0; i < 3; ++i) {
        const TPoint p = TDrawnScheme::LinkPointOf(d, i);
        EXPECT_EQ(d->GetTerminalAt(p.X, p.Y), (i + 1) % 3) << i;
    }
    // Inside the box, the upper half belongs to the input. The lower half splits at w/2, with the
    // left side going to output 1 and from w/2 rightward to output 2.
    const TRect r = d->GetDocRect();
    EXPECT_EQ(d->GetTerminalAt(r.Left, r.Top + h / 2 - 1), 0);
    EXPECT_EQ(d->GetTerminalAt(r.Left + w / 2 - 1, r.Top + h / 2), 1);
    EXPECT_EQ(d->GetTerminalAt(r.Left + w / 2, r.Top + h / 2), 2);
    EXPECT_EQ(d->GetTerminalName(0), QStringLiteral("Вход"));
    EXPECT_EQ(d->GetTerminalName(1), QStringLiteral("Выход1"));
    EXPECT_EQ(d->GetTerminalName(2), QStringLiteral("Выход2"));
    // A terminal number past the last one gets an empty name.
    EXPECT_EQ(d->GetTerminalName(3), QString());
    // Fault marker positions are keyed by the same place codes as the KZ property. Output 1 is
    // drawn left and below, output 2 right and below, and the input right and above.
    EXPECT_EQ(d->GetPointKZPos(0x10000), (TPoint{-40000, h + 5000}));
    EXPECT_EQ(d->GetPointKZPos(0x20000), (TPoint{w + 8000, h + 5000}));
    EXPECT_EQ(d->GetPointKZPos(1), (TPoint{w + 1000, -40000}));
}

// BuildCircuit appends to the shared stores. Per the counts, the single reactor adds one branch
// and two nodes and the double three branches and four, giving 4 and 6 in all.
TEST(Reaktors, BranchImpedances)
{
    TDrawnScheme s;
    auto* l = Reaktor(s, "L", 0, 0);
    auto* d = ReaktorDouble(s, "LR", 100000, 0);
    TVirtBranchStore b;
    TVirtNodeStore n;
    l->BuildCircuit(b, n, nullptr);
    d->BuildCircuit(b, n, nullptr);
    ASSERT_EQ(b.size(), 4u);
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(b[0]->Flags, bfPassThrough);
    // R is P кз in watts over the rated current squared: 4500 / 630² ≈ 0.01134 ohm. X is taken as
    // given.
    EXPECT_EQ(b[0]->Z.Re, 4500.0 / (630.0 * 630.0));
    EXPECT_EQ(b[0]->Z.Im, 0.4);
    EXPECT_EQ(n[0]->Flags, nfInput);
    EXPECT_EQ(n[1]->Flags, nfOutput);
    // The node level is 6300 although U ном is 6000, the nearest standard voltage checked in the
    // property tests.
    EXPECT_EQ(n[0]->UNom, 6300);
    EXPECT_EQ(n[1]->UNom, 6300);
    // Kсв 0.5 and X 0.2 ohm: the star's reactances -0.1, 0.3 and 0.3 ohm.
    EXPECT_DOUBLE_EQ(b[1]->Z.Im, -0.1);
    EXPECT_DOUBLE_EQ(b[2]->Z.Im, 0.3);
    EXPECT_DOUBLE_EQ(b[3]->Z.Im, 0.3);
    for (int i = 1; i < 4; ++i) {
        // Each star branch gets half of P кз: 4000 W / 1000² = 0.004 ohm.
        EXPECT_EQ(b[i]->Z.Re, 4000.0 / 1e6) << i;
        EXPECT_EQ(b[i]->Flags, bfPassThrough) << i;
        // All three branches end at n[5], the star point, which is flagged so that no fault is
        // placed there.
        EXPECT_EQ(b[i]->Node2, n[5]) << i;
    }
    EXPECT_EQ(n[5]->Flags, nfStarPoint | nfNoFault);
    EXPECT_EQ(n[3]->Flags, nfOutput);

    // Without a rated current (only reachable past the check) R is 1e-6 ohm
    // and X stays the property's.
    l->INomProp->SetValue(0);
    d->INomProp->SetValue(0);
    TVirtBranchStore b2;
    TVirtNodeStore n2;
    l->BuildCircuit(b2, n2, nullptr);
    d->BuildCircuit(b2, n2, nullptr);
    EXPECT_EQ(b2[0]->Z.Re, 1e-6);
    EXPECT_EQ(b2[0]->Z.Im, 0.4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(b2[i]->Z.Re, 1e-6) << i;
}

// Placed without the helpers, so no input is set. CheckParams returns true once it has added
// errors, each tied to its element's ID.
TEST(Reaktors, Messages)
{
    TDrawnScheme s;
    auto* l = s.Place<TTestReaktor>("L", 0, 0);
    auto* d = s.Place<TTestReaktorDouble>("LR", 100000, 0);
    TVirtMashParams p;
    EXPECT_TRUE(l->CheckParams(p));
    EXPECT_TRUE(d->CheckParams(p));
    // A double reactor without "U ном" would be built at a level of 6 V.
    EXPECT_EQ(p.Errors.ToStringList(),
        (QStringList{"e00Не указано I ном", "e00Не указано U ном", "e00Не указано X", "e00Не указано P кз",
            "e00Не указано Kсв", "e00Не указано X", "e00Не указано I ном", "e00Не указано U ном"}));
    EXPECT_EQ(p.Errors.ElementIDs(0), l->GetID());
    EXPECT_EQ(p.Errors.ElementIDs(7), d->GetID());

    // CheckResults writes warnings to Protections, not Errors. A current is flagged only when
    // strictly above the rating, so output 2 at exactly 1000 A passes and 1000.5 A warns.
    TVirtMashParams p2;
    l->INomProp->SetValue(630);
    l->IProp->SetValue(700.456);
    l->CheckResults(p2);
    d->INomProp->SetValue(1000);
    d->IProps[0]->SetValue(2000); // the input's current is not checked
    d->IProps[1]->SetValue(1200);
    d->IProps[2]->SetValue(1000);
    d->CheckResults(p2);
    d->IProps[1]->SetValue(0);
    d->IProps[2]->SetValue(1000.5);
    d->CheckResults(p2);
    EXPECT_EQ(
        p2.Protections.ToStringList(), (QStringList{"w00Расчетный ток больше номинального 700.46 А > 630 А",
                                           "w00Расчетный ток первого вых больше номинального 1200 А > 1000 А",
                                           "w00Расчетный ток второго вых больше номинального 1000.5 А > 1000 А"}));
    EXPECT_EQ(p2.Protections.ElementIDs(2), d->GetID());
    EXPECT_EQ(p2.Errors.Count(), 0);
}

// Source G - cable W1 - reactor L - cable W2 - coupling M.
void DrawSingle(TDrawnScheme& s)
{
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* l = Reaktor(s, "L", 200000, 0);
    auto* m = s.Place<TVxCabelMufta>("M", 400000, 0);
    // The cable values reappear in the record network built in DrawnSchemesCalculateAsRecords, so
    // both sides describe the same lines.
    s.Cable("W1", g, 1, l, 1, "500", "0.2", "0.08");
    s.Cable("W2", l, 4, m, 0, "300", "0.3", "0.08");
}

// Source G - cable W1 - double reactor LR; its outputs through W2 and W3 to couplings M1 and M2.
void DrawDouble(TDrawnScheme& s)
{
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* d = ReaktorDouble(s, "LR", 200000, 0);
    auto* m1 = s.Place<TVxCabelMufta>("M1", 100000, 200000);
    auto* m2 = s.Place<TVxCabelMufta>("M2", 300000, 200000);
    // For the double reactor, the cable ends use link point numbers: 2 is the top input, 0 and 1
    // the lower outputs. M1 lies left of M2 to match.
    s.Cable("W1", g, 1, d, 2, "500", "0.2", "0.08");
    s.Cable("W2", d, 0, m1, 0, "200", "0.3", "0.08");
    s.Cable("W3", d, 1, m2, 0, "800", "0.3", "0.08");
}

// Each scheme is run either as drawn or after a save and load of its panel. Its network must equal
// one built directly as records. Every node that can take a fault must also match a reference
// solver's 3-phase current within a relative 1e-9.
TEST(Reaktors, DrawnSchemesCalculateAsRecords)
{
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        for (int which : {0, 1}) {
            SCOPED_TRACE(which);
            TDrawnScheme drawn;
            which == 0 ? DrawSingle(drawn) : DrawDouble(drawn);
            TDrawnScheme loaded;
            TDrawnScheme& s = reload ? loaded : drawn;
            if (reload)
                LoadBytes(loaded.Panel, SaveBytes(drawn.Panel));
            ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();

            TTestNet net;
            TTestOwner* g = net.Source("G", 6300, 100);
            if (which == 0) {
                TTestOwner* l = net.Custom("L", [](TTestNet::TBuild& b, TTestOwner* o) {
                    TVirtNode* n0 = TTestNet::MakeNode(b, o, nfInput, 6300);
                    TVirtNode* n1 = TTestNet::MakeNode(b, o, nfOutput, 6300);
                    // The single reactor's record uses the same R and X as BranchImpedances at the
                    // 6300 level.
                    TTestNet::MakeBranch(b, o, n0, n1, bfPassThrough, CMake(4500.0 / (630.0 * 630.0), 0.4));
                });
                TTestOwner* m = net.Coupling("M");
                net.Cable("W1", g, 0, l, 0, 500, 0.2, 0.08);
                net.Cable("W2", l, 1, m, 0, 300, 0.3, 0.08);
            } else {
                TTestOwner* d = net.DoubleReactor("LR", 6300, 1000, 8, 0.5, 0.2);
                TTestOwner* m1 = net.Coupling("M1");
                TTestOwner* m2 = net.Coupling("M2");
                // In the record network, cable ends are node numbers: 0 is the input and 1 and 2
                // are the outputs.
                net.Cable("W1", g, 0, d, 0, 500, 0.2, 0.08);
                net.Cable("W2", d, 1, m1, 0, 200, 0.3, 0.08);
                net.Cable("W3", d, 2, m2, 0, 800, 0.3, 0.08);
            }
            TVirtMash records;
            TVirtMashParams p;
            ASSERT_TRUE(records.Run(&net, p));
            ExpectSameNetwork(VirtMash(), records);
            const TReferenceResult ref = TVirtReference(VirtMash(), false).Run();
            for (size_t i = 0; i < VirtMash().Nodes.size(); ++i)
                if (!(VirtMash().Nodes[i]->Flags & nfNoFault)) {
                    EXPECT_TRUE(NearRel(VirtMash().Nodes[i]->I3, ref.I3[i], 1e-9)) << i;
                }

            // The results reach the properties, once per element.
            if (which == 0) {
                auto* l = Find<TTestReaktor>(s, "L");
                ASSERT_NE(l, nullptr);
                TVirtNode* out = l->CalcNode(1);
                ASSERT_NE(out, nullptr);
                // The values written to the properties equal the node results exactly.
                EXPECT_EQ(TDrawnScheme::Value(l, "I кз 3ф"), out->I3);
                EXPECT_EQ(TDrawnScheme::Value(l, "I кз 2ф"), out->I2);
                EXPECT_EQ(TDrawnScheme::Value(l, "U вых"), CAbs(out->ULine));
                EXPECT_EQ(TDrawnScheme::Value(l, "U вх"), CAbs(l->CalcNode(0)->ULine));
                EXPECT_GT(out->I3, 0);
                // The reactor's impedance makes the output fault current smaller than the input's.
                EXPECT_LT(out->I3, l->CalcNode(0)->I3);
            } else {
                auto* d = Find<TTestReaktorDouble>(s, "LR");
                ASSERT_NE(d, nullptr);
                const char* u[] = {"U вх", "U вых (1)", "U вых (2)"};
                const char* i3[] = {"I кз 3ф (1)", "I кз 3ф (2)", "I кз 3ф (3)"};
                const char* i2[] = {"I кз 2ф (1)", "I кз 2ф (2)", "I кз 2ф (3)"};
                for (size_t k = 0; k < 3; ++k) {
                    TVirtNode* n = d->CalcNode(k);
                    ASSERT_NE(n, nullptr);
                    EXPECT_EQ(TDrawnScheme::Value(d, u[k]), CAbs(n->ULine)) << k;
                    EXPECT_EQ(TDrawnScheme::Value(d, i3[k]), n->I3) << k;
                    EXPECT_EQ(TDrawnScheme::Value(d, i2[k]), n->I2) << k;
                    EXPECT_GT(n->I3, 0) << k;
                }
                // The star point takes no fault.
                EXPECT_EQ(d->CalcNode(3)->I3, 0);
                // The shorter line's coupling sees the higher fault current.
                EXPECT_GT(Find<TVxCabelMufta>(s, "M1")->CalcNode(0)->I3, Find<TVxCabelMufta>(s, "M2")->CalcNode(0)->I3);
            }
        }
    }
}

} // namespace
