/*
 * Runs the network calculation (TVirtMash::Run over a TTestNet) on small hand-built schemes and
 * checks fault currents, voltages, zone minima, messages and write counts against values worked
 * from series and parallel impedances. It then compares every result with the reference
 * calculation on fixed, random and large networks. Each test builds owners through the net's
 * helpers, runs the machine once or more with one TVirtMashParams, and reads results back through
 * the owners' handles to nodes and branches. Repeated runs on one machine give the same numbers,
 * and handles to records the machine has freed find nothing.
 */
#include "scheme/calc/virt_net.h"
#include "scheme/calc/virt_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <random>
#include <string>

namespace varnex {
namespace {

using test::TTestNet;
using test::TTestOwner;

// E is the base EMF the hand formulas divide by an impedance; C turns a three-phase fault current
// into the two-phase one, as the checks I2 = C·I3 below show.
const double E = VirtBaseEmf;
const double C = VirtTwoPhaseRatio;
// The ratio between the 6300 V base and the 690 V level, about 9.130: a base current becomes a 690
// V current times KLv, and an impedance at 690 V enters the base multiplied by KLv².
const double KLv = 6300.0 / 690.0;

// |a - b| within rel of the larger.
::testing::AssertionResult Rel(double actual, double expected, double rel)
{
    // The tolerance scales with the larger modulus; when both values are zero the scale is zero
    // and only exact equality passes, since 0 <= 0.
    const double scale = std::max(std::fabs(actual), std::fabs(expected));
    if (std::fabs(actual - expected) <= rel * scale)
        return ::testing::AssertionSuccess();
    // The failure text shows both values and the relative difference actually found, for reading
    // against rel.
    return ::testing::AssertionFailure() << actual << " vs " << expected << " (rel "
                                         << std::fabs(actual - expected) / scale << ")";
}

TComplex Sum(std::initializer_list<TComplex> zs)
{
    TComplex s = ComplexZero;
    for (TComplex z : zs)
        s = CAdd(s, z);
    return s;
}

// Two impedances in parallel, a·b / (a+b); for example two equal 2 ohm branches give 1 ohm.
TComplex Parallel(TComplex a, TComplex b) { return CDiv(CMul(a, b), CAdd(a, b)); }

// Cable impedance in ohms; referred to the base by k.
TComplex CableZ(double l, double ro, double xo, double k = 1.0)
{
    // ro and xo are per kilometre, so l metres scale them by l/1000; k² refers the ohms to the
    // base, e.g. CableZ(200, 0.265, 0.078, KLv) = (0.053 + j0.0156)·83.37 ≈ 4.42 + j1.30.
    return CMake(ro / 1000 * l * k * k, xo / 1000 * l * k * k);
}

TComplex SourceZ(double sMva) { return CMake(1e-6, 6300.0 * 6300.0 / (sMva * 1e6)); }

// 630 kVA, 6000/690 V, Pk 4.9 kW, uk 3.5 % at 6300 V.
TComplex TransformerZ()
{
    // With U²/S² = 1e-4, R = 4900·1e-4 = 0.49 ohm; X = sqrt(0.035² - (4900/630000)²)·6300²/630000
    // = 0.034125·63 ≈ 2.150 ohm.
    const double s = 630000, pk = 4900, uk = 0.035;
    return CMake(pk * 6300 * 6300 / (s * s), std::sqrt(uk * uk - (pk / s) * (pk / s)) * 6300 * 6300 / s);
}

// 55 kW, 660 V (690 V level), cos 0.85, efficiency 92 %, referred to the base.
TComplex MotorZBase()
{
    // Input power p = 55000/0.92 ≈ 59782.6 W, so |Z| = 690²·0.85/p ≈ 6.769 ohm, split by cos 0.85
    // into R and X and then multiplied by KLv² ≈ 83.37 to refer it to the base.
    const double p = 55000.0 / 92 * 100, zAbs = 690.0 * 690.0 * 0.85 / p;
    return CScale(CMake(zAbs * 0.85, zAbs * std::sqrt(1 - 0.85 * 0.85)), KLv * KLv);
}

// Shared by the tests below: one machine, one parameter set and one net, so a second Run in a test
// reuses the same machine and the messages of the last run.
struct MashFixture : ::testing::Test {
    TVirtMash Mash;
    TVirtMashParams Params;
    TTestNet Net;

    bool Run() { return Mash.Run(&Net, Params); }
    // The message list flattened for failure output.
    QStringList Errors() const { return Params.Errors.ToStringList(); }
};

// ---------------------------------------------------------------- N1

struct N1 : MashFixture {
    TTestOwner *G, *W1, *M;
    void Build(int count = 1)
    {
        // The checks below take this source's impedance as SourceZ(100).
        G = Net.Source("G", 6300, 100, test::FakePoint(1));
        M = Net.Coupling("M", test::FakePoint(2));
        // count gives the number of parallel cables; Build(2) puts two between G and M.
        W1 = Net.Cable("W1", G, 0, M, 0, 1000, 0.2, 0.08, count);
    }
};

TEST_F(N1, SourceCableCoupling)
{
    Build();
    ASSERT_TRUE(Run()) << Errors().join("|").toStdString();
    EXPECT_TRUE(Params.Errors.Count() == 0);
    // Recorded values, held to nine digits so that any change in the arithmetic shows.
    EXPECT_TRUE(Rel(G->Node()->I3, 9164.28998710783, 1e-9));
    EXPECT_TRUE(Rel(G->Node()->I2, 7180.650037770104, 1e-9));
    // M sees the source and cable in series: |0.2 + j0.4769| ≈ 0.517 ohm.
    const double i3m = E / CAbs(Sum({SourceZ(100), CableZ(1000, 0.2, 0.08)}));
    EXPECT_TRUE(Rel(M->Node()->I3, i3m, 1e-9));
    EXPECT_TRUE(Rel(M->Node()->I3, 7033.5018159, 1e-9));
    EXPECT_TRUE(Rel(M->Node()->I2, 5511.0777977, 1e-9));
    // Without motors the branch next to a fault records the node's total.
    EXPECT_EQ(W1->Branch()->IKZ3, M->Node()->I3);
    EXPECT_EQ(W1->Branch()->IKZ2, M->Node()->I2);
    EXPECT_TRUE(Rel(CAbs(G->Node()->ULine), 6300, 1e-12));
    // No load, so no normal-mode current flows through the cable.
    EXPECT_LT(CAbs(W1->Branch()->I), 1e-9);
    // The points get the currents in amperes.
    EXPECT_TRUE(Rel(Net.PointResults[test::FakePoint(2)].first, i3m, 1e-9));
    // The second value of a point is the two-phase current, C times the three-phase one.
    EXPECT_TRUE(Rel(Net.PointResults[test::FakePoint(2)].second, C * i3m, 1e-9));
    // Each element writes and checks once.
    for (auto& o : Net.Owners) {
        // Each owner updates its text once per run.
        EXPECT_EQ(o->UpdateTextCount, 1) << o->Name.toStdString();
        // M owns no branch, only a live node: it writes its voltage too.
        EXPECT_EQ(o->WriteCount, 1) << o->Name.toStdString();
        EXPECT_EQ(o->CheckCount, o->WriteCount);
    }
}

TEST_F(N1, TwoParallelCables)
{
    Build(2);
    ASSERT_TRUE(Run());
    // Two cables in parallel halve the cable impedance, raising M's current from 7033.50 to
    // 8115.39 A.
    EXPECT_TRUE(Rel(M->Node()->I3, 8115.3941, 1e-8));
}

TEST_F(N1, CaptionAndRepeatedRunsGiveTheSameNumbers)
{
    Build();
    QStringList captions;
    // The machine reports one caption per run here, which the test collects.
    Params.OnCaption = [&](const QString& text) { captions.append(text); };
    ASSERT_TRUE(Run());
    EXPECT_EQ(captions, QStringList{QString::fromUtf8("Результаты расчета        Схема 1")});
    const double first = M->Node()->I3;
    // A copy of the first run's handle, kept to show that the second run frees the record it
    // points to.
    const TVirtNodeRef firstRun = M->NodeRefs.at(0);
    ASSERT_TRUE(Run());
    EXPECT_EQ(M->Node()->I3, first);
    // One clear of the net and one clear of each owner's results per run: two runs give 2.
    EXPECT_EQ(Net.ClearCount, 2);
    EXPECT_EQ(Net.Owners[0]->ClearResultsCount, 2);
    // The handle of the first run finds nothing: its record was freed.
    EXPECT_EQ(firstRun.Get(), nullptr);
    EXPECT_NE(M->Node(), nullptr);
}

// One machine alternates between two nets; results and handles of the first must survive the
// second run and the second net's release.
TEST(VirtMashSchemes, ElementsOfASchemeCalculatedBeforeFindNoneOfTheFreedRecords)
{
    // One machine calculates two documents in turn, then the second one closes.
    auto build = [](TTestNet& net) {
        TTestOwner* g = net.Source("G", 6300, 100);
        TTestOwner* m = net.Coupling("M");
        net.Cable("W1", g, 0, m, 0, 1000, 0.2, 0.08);
    };
    TVirtMash mash;
    TVirtMashParams params;
    TTestNet a;
    build(a);
    ASSERT_TRUE(mash.Run(&a, params));
    // Kept to compare with the run after b has gone.
    const double i3 = a.Owners[1]->Node()->I3;
    {
        TTestNet b;
        build(b);
        ASSERT_TRUE(mash.Run(&b, params));
        // A's elements lost no results, and their handles find none of the
        // records, now freed.
        EXPECT_EQ(a.ClearCount, 1);
        for (auto& o : a.Owners) {
            EXPECT_EQ(o->ClearResultsCount, 1);
            // Every owner of a had at least one handle to compare.
            EXPECT_FALSE(o->NodeRefs.empty() && o->BranchRefs.empty());
            EXPECT_TRUE(std::all_of(o->NodeRefs.begin(), o->NodeRefs.end(), [](auto& n) { return !n.Get(); }));
            EXPECT_TRUE(std::all_of(o->BranchRefs.begin(), o->BranchRefs.end(), [](auto& r) { return !r.Get(); }));
        }
        const TVirtBranchRef cable = b.Owners[2]->BranchRefs.at(0);
        ASSERT_NE(cable.Get(), nullptr);
        // ReleaseScheme drops b's records from the machine, so its cable handle finds nothing and
        // the node and branch lists are empty.
        mash.ReleaseScheme(&b);
        EXPECT_EQ(cable.Get(), nullptr);
        EXPECT_TRUE(mash.Nodes.empty());
        EXPECT_TRUE(mash.Branches.empty());
    }
    // The closed document is never reached again (ASan would report it).
    ASSERT_TRUE(mash.Run(&a, params));
    // Running a again rebuilds its records and gives the very same current.
    EXPECT_EQ(a.Owners[1]->Node()->I3, i3);
}

// ---------------------------------------------------------------- N2, N3

struct N2 : MashFixture {
    // W4 and D stay null until AddMotor adds them.
    TTestOwner *G, *W1, *QF, *W2, *T, *W3, *M, *W4 = nullptr, *D = nullptr;
    void Build()
    {
        G = Net.Source("G", 6300, 100);
        QF = Net.Switch("QF", 6300);
        T = Net.Transformer("T", 630, 6000, 690, 6300, 690, 4.9, 3.5);
        M = Net.Coupling("M");
        W1 = Net.Cable("W1", G, 0, QF, 0, 10, 0.5, 0.08);
        W2 = Net.Cable("W2", QF, 1, T, 0, 500, 0.32, 0.08);
        W3 = Net.Cable("W3", T, 1, M, 0, 200, 0.265, 0.078);
    }
    void AddMotor()
    {
        // 55 kW, 690 V, cos 0.85 and 92 %, the figures MotorZBase works from.
        D = Net.Motor("D", 55, 690, 0.85, 92, 61, 400);
        W4 = Net.Cable("W4", M, 0, D, 0, 50, 0.74, 0.09);
    }
    // Base impedance from the source up to each point.
    TComplex UpToQfIn() const { return Sum({SourceZ(100), CableZ(10, 0.5, 0.08)}); }
    // QF's own impedance 0.0054 + j0.0011 ohm lies in series between its input and output.
    TComplex UpToQfOut() const { return CAdd(UpToQfIn(), CMake(0.0054, 0.0011)); }
    TComplex UpToTHv() const { return CAdd(UpToQfOut(), CableZ(500, 0.32, 0.08)); }
    // The transformer impedance is referred to its 6300 V side, so it adds to the base path
    // unchanged.
    TComplex UpToTLv() const { return CAdd(UpToTHv(), TransformerZ()); }
    // The cables beyond the transformer are at 690 V, so they are scaled by KLv².
    TComplex UpToM() const { return CAdd(UpToTLv(), CableZ(200, 0.265, 0.078, KLv)); }
    TComplex UpToD() const { return CAdd(UpToM(), CableZ(50, 0.74, 0.09, KLv)); }
};

TEST_F(N2, RadialFeederThroughTransformer)
{
    Build();
    ASSERT_TRUE(Run()) << Errors().join("|").toStdString();
    // noted holds recorded currents, checked to six digits next to the nine-digit hand values.
    struct Case {
        const char* where;
        TVirtNode* node;
        TComplex z;
        double k;
        double noted;
    } cases[] = {
        {"QF in", QF->Node(0), UpToQfIn(), 1, 9145.13},
        {"QF out", QF->Node(1), UpToQfOut(), 1, 9117.53},
        {"T HV", T->Node(0), UpToTHv(), 1, 7727.03},
        {"T LV", T->Node(1), UpToTLv(), KLv, 12430.93},
        {"M", M->Node(), UpToM(), KLv, 5191.68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // hand = E / |Z| · k: at the 690 V nodes k = KLv turns the base current into 690 V
        // amperes.
        const double hand = E / CAbs(c.z) * c.k;
        EXPECT_TRUE(Rel(c.node->I3, hand, 1e-9));
        EXPECT_TRUE(Rel(c.node->I2, C * hand, 1e-9));
        EXPECT_TRUE(Rel(c.node->I3, c.noted, 1e-6));
    }
    // The level passes through the transformer: nodes on its low side take 690 V.
    EXPECT_EQ(T->Node(1)->U, 690);
    EXPECT_EQ(M->Node()->U, 690);
    // M's ratio to the base is the transformer ratio.
    EXPECT_TRUE(Rel(M->Node()->K, KLv, 1e-15));
    // Zone minima of an unloaded feeder: QF's zone ends at the transformer, which
    // starts its own; the transformer's own entry counts with its ratio.
    EXPECT_TRUE(Rel(QF->Branch()->IZoneMin, C * E / CAbs(UpToTHv()), 1e-9));
    EXPECT_TRUE(Rel(QF->Branch()->IZoneMin, 6054.49, 1e-6));
    // The transformer's zone runs on to M, so its minimum is C times M's current at the 690 V
    // level.
    EXPECT_TRUE(Rel(T->Branch()->IZoneMin, C * E / CAbs(UpToM()) * KLv, 1e-9));
    EXPECT_TRUE(Rel(T->Branch()->IZoneMin, C * 5191.68, 1e-6));
}

TEST_F(N2, MotorBehindTheTransformer)
{
    Build();
    AddMotor();
    ASSERT_TRUE(Run()) << Errors().join("|").toStdString();
    // Normal mode of a chain: one current through every series impedance.
    const TComplex ib = CDiv(CFromReal(E), CAdd(UpToD(), MotorZBase()));
    const TComplex um = CMul(ib, MotorZBase());
    // √3 turns the phase voltage into a line voltage, and dividing by KLv brings it to the 690 V
    // level, about 678.9 V.
    EXPECT_TRUE(Rel(CAbs(D->Node()->ULine), CAbs(um) * std::sqrt(3.0) / KLv, 1e-9));
    // The motor branch reports the 690 V current, ib·KLv ≈ 57.9 A; the transformer branch reports
    // the base current, its I2Side the 690 V one.
    EXPECT_TRUE(Rel(CAbs(D->Branch()->I), CAbs(ib) * KLv, 1e-9));
    EXPECT_TRUE(Rel(CAbs(T->Branch()->I), CAbs(ib), 1e-9));
    EXPECT_TRUE(Rel(CAbs(T->Branch()->I2Side), CAbs(ib) * KLv, 1e-9));
    EXPECT_NEAR(CAbs(D->Node()->ULine), 678.9, 1.0);
    EXPECT_NEAR(CAbs(D->Branch()->I), 57.9, 0.5);
    // A fault at the motor's own node: the load is shorted, E / |Z up to it|.
    const double i3 = E / CAbs(UpToD()) * KLv;
    EXPECT_TRUE(Rel(D->Node()->I3, i3, 1e-9));
    EXPECT_NEAR(i3, 3596, 40);
    // The motor leaves QF's zone minimum as before, within 1e-5.
    EXPECT_TRUE(Rel(QF->Branch()->IZoneMin, 6054.49, 1e-5));
}

TEST_F(N2, MotorFeedsTheFaultWithUseMotor)
{
    Build();
    AddMotor();
    ASSERT_TRUE(Run());
    // Currents without motor feed, kept for the run with UseMotor.
    const double without = D->Node()->I3, mWithout = M->Node()->I3;
    Params.UseMotor = true;
    ASSERT_TRUE(Run());
    // With UseMotor the fault sources are the supply and the motor, the motor second, marked
    // IsMotor and bound to D's node.
    ASSERT_EQ(Mash.FaultSources.size(), 2u);
    EXPECT_EQ(Mash.FaultSources[1].IsMotor, 1);
    EXPECT_EQ(Mash.FaultSources[1].Node, D->Node());
    // The motor feeds the fault: D's current rises by more than 5 %, M's by more than 3 %.
    EXPECT_GT(D->Node()->I3, without * 1.05);
    EXPECT_GT(M->Node()->I3, mWithout * 1.03);
}

TEST_F(N2, LowVoltageMotorOnTheWrongLevel)
{
    // A 380 V motor (400 V level) behind the 690 V transformer: one error, for the
    // motor only; the cables between the levels are not at fault.
    Build();
    // Nominal 400 V on the 690 V level: Run returns false, the only message names this element,
    // and it writes nothing.
    D = Net.Motor("M1", 55, 400, 0.85, 92, 100, 0);
    W4 = Net.Cable("W4", M, 0, D, 0, 50, 0.74, 0.09);
    EXPECT_FALSE(Run());
    EXPECT_EQ(Errors(),
        QStringList{QString::fromUtf8("e00К элементу M1 подведено недопустимое напряжение Uном=400 В  Uвх=690 В  ")});
    EXPECT_EQ(Params.Errors.ElementIDs(0), D->ID);
    EXPECT_EQ(D->WriteCount, 0);
}

TEST_F(N2, SwitchedOffDeviceStillPassesTheLevel)
{
    G = Net.Source("G", 6300, 100);
    // The third argument false switches QF off.
    QF = Net.Switch("QF", 6300, false);
    D = Net.Motor("D", 55, 6300, 0.85, 92, 6, 0);
    W1 = Net.Cable("W1", G, 0, QF, 0, 10, 0.5, 0.08);
    W2 = Net.Cable("W2", QF, 1, D, 0, 10, 0.5, 0.08);
    ASSERT_TRUE(Run());
    // The level still reaches D through the switched-off device, while D's voltage stays below 10
    // V.
    EXPECT_EQ(D->Node()->U, 6300);
    EXPECT_LT(CAbs(D->Node()->ULine), 10.0);
    // The excluded branch records no fault current.
    EXPECT_EQ(QF->Branch()->IKZ3, 0);
    EXPECT_EQ(QF->Branch()->IKZMin, 0);
}

// ---------------------------------------------------------------- N4, N5, N6

TEST_F(MashFixture, N4TwoSourcesMesh)
{
    TTestOwner* g1 = Net.Source("G1", 6300, 100);
    // SourceZ(50): twice the reactance of G1.
    TTestOwner* g2 = Net.Source("G2", 6300, 50);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* w1 = Net.Cable("W1", g1, 0, a, 0, 1000, 0.2, 0.08);
    Net.Cable("W2", g2, 0, a, 0, 500, 0.2, 0.08);
    ASSERT_TRUE(Run());
    const TComplex z1 = CAdd(SourceZ(100), CableZ(1000, 0.2, 0.08));
    const TComplex z2 = CAdd(SourceZ(50), CableZ(500, 0.2, 0.08));
    // A fault at A is fed along both paths, which act in parallel.
    EXPECT_TRUE(Rel(a->Node()->I3, E / CAbs(Parallel(z1, z2)), 1e-9));
    EXPECT_TRUE(Rel(a->Node()->I3, 11261.5967, 1e-8));
    const TComplex ring = Sum({CableZ(1000, 0.2, 0.08), CableZ(500, 0.2, 0.08)});
    // A fault at G1: G1's own source in parallel with the ring through both cables and G2's
    // source.
    EXPECT_TRUE(Rel(g1->Node()->I3, E / CAbs(Parallel(SourceZ(100), CAdd(ring, SourceZ(50)))), 1e-9));
    EXPECT_TRUE(Rel(g1->Node()->I3, 12811.86, 1e-6));
    EXPECT_TRUE(Rel(g2->Node()->I3, 10308.92, 1e-6));
    // W1 records the 12811.86 A of a fault at G1's node.
    EXPECT_TRUE(Rel(w1->Branch()->IKZ3, 12811.86, 1e-6));
}

TEST_F(MashFixture, N5DoubleReactor)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    // Nets a double reactor; its node 0 is the input, nodes 1 and 2 the outputs, node 3 the star
    // point.
    TTestOwner* lr = Net.DoubleReactor("LR", 6300, 1000, 5, 0.5, 0.2);
    TTestOwner* o1 = Net.Coupling("O1");
    TTestOwner* o2 = Net.Coupling("O2");
    Net.Cable("W0", g, 0, lr, 0, 100, 0.2, 0.08);
    Net.Cable("W1", lr, 1, o1, 0, 100, 0.2, 0.08);
    Net.Cable("W2", lr, 2, o2, 0, 100, 0.2, 0.08);
    // The reactor's node handles are emptied before the run; the Node(i) reads below find the
    // records the run made.
    lr->NodeRefs.clear();
    ASSERT_TRUE(Run());
    const TComplex in = CAdd(SourceZ(100), CableZ(100, 0.2, 0.08));
    // To an output the fault path adds the two reactor legs, 0.0025 - j0.1 and 0.0025 + j0.3 ohm.
    const TComplex out = Sum({in, CMake(0.0025, -0.1), CMake(0.0025, 0.3)});
    EXPECT_TRUE(Rel(lr->Node(0)->I3, E / CAbs(in), 1e-9));
    EXPECT_TRUE(Rel(lr->Node(0)->I3, 8972.28, 1e-6));
    EXPECT_TRUE(Rel(lr->Node(1)->I3, E / CAbs(out), 1e-9));
    EXPECT_TRUE(Rel(lr->Node(2)->I3, 6007.94, 1e-6));
    EXPECT_TRUE(Rel(o1->Node()->I3, 5918.65, 1e-6));
    EXPECT_TRUE(Rel(o2->Node()->I3, E / CAbs(CAdd(out, CableZ(100, 0.2, 0.08))), 1e-9));
    // The star point is excluded from faults.
    EXPECT_EQ(lr->Node(3)->I3, 0);
    EXPECT_EQ(lr->Node(3)->I2, 0);
    // Three branches, one element: written and checked once.
    EXPECT_EQ(lr->WriteCount, 1);
    EXPECT_EQ(lr->CheckCount, 1);
}

TEST_F(MashFixture, N6LongLowVoltageCable)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* t = Net.Transformer("T", 630, 6000, 690, 6300, 690, 4.9, 3.5);
    TTestOwner* d = Net.Motor("D", 55, 690, 0.85, 92, 61, 400);
    Net.Cable("W1", g, 0, t, 0, 500, 0.32, 0.08);
    Net.Cable("W2", t, 1, d, 0, 1000, 1.37, 0.09);
    ASSERT_TRUE(Run());
    const TComplex up = Sum({SourceZ(100), CableZ(500, 0.32, 0.08), TransformerZ(), CableZ(1000, 1.37, 0.09, KLv)});
    const TComplex ib = CDiv(CFromReal(E), CAdd(up, MotorZBase()));
    EXPECT_TRUE(Rel(CAbs(d->Node()->ULine), CAbs(CMul(ib, MotorZBase())) * std::sqrt(3.0) / KLv, 1e-9));
    EXPECT_NEAR(CAbs(d->Node()->ULine), 581.8, 1.0);
    EXPECT_TRUE(Rel(d->Node()->I3, E / CAbs(up) * KLv, 1e-9));
    EXPECT_NEAR(d->Node()->I3, 288.0, 1.0);
    // The transformer's zone reaches the motor's node through the cable.
    EXPECT_TRUE(Rel(t->Branch()->IZoneMin, C * d->Node()->I3, 1e-9));
}

// ---------------------------------------------------------------- energising and checks

TEST_F(MashFixture, EnergisingFollowsTheBranchKinds)
{
    // A transformer energises only from its high side; a load takes the level that reaches it.
    TTestOwner* g = Net.Source("G", 400, 10);
    // Here both the source and the transformer's low side are at 400 V.
    TTestOwner* t = Net.Transformer("T", 630, 6000, 400, 6300, 400, 4.9, 3.5);
    TTestOwner* hv = Net.Coupling("HV");
    TTestOwner* d = Net.Motor("D", 5, 400, 0.85, 90, 10, 0);
    // W1 reaches the transformer's node 1, its low side.
    Net.Cable("W1", g, 0, t, 1, 10, 0.5, 0.08); // feeds the LV side
    Net.Cable("W2", t, 0, hv, 0, 10, 0.5, 0.08);
    Net.Cable("W3", g, 0, d, 0, 10, 0.5, 0.08);
    ASSERT_TRUE(Run()) << Errors().join("|").toStdString();
    EXPECT_EQ(d->Node()->U, 400);
    EXPECT_EQ(t->Node(1)->U, 400);
    // Nothing beyond the transformer's high side: dropped silently.
    EXPECT_EQ(t->Node(0), nullptr);
    EXPECT_EQ(t->Branch(), nullptr);
    EXPECT_EQ(hv->Node(), nullptr);
    EXPECT_EQ(Mash.Nodes.size(), 3u);
    // The nodes are G, T's low side and D.
    EXPECT_EQ(Mash.Branches.size(), 4u); // source, W1, W3, load
    // The transformer keeps a live node (its low side): it writes that voltage.
    EXPECT_EQ(t->WriteCount, 1);
    EXPECT_EQ(hv->WriteCount, 0);
}

TEST_F(MashFixture, DeadIslandDroppedSilently)
{
    // B, C and D with cables W2 and W3 have no path from G: only G and A remain, with the source
    // branch and W1.
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* b = Net.Coupling("B");
    TTestOwner* c = Net.Coupling("C");
    TTestOwner* d = Net.Motor("D", 55, 6300, 0.85, 92, 6, 0);
    Net.Cable("W1", g, 0, a, 0, 100, 0.2, 0.08);
    TTestOwner* w2 = Net.Cable("W2", b, 0, c, 0, 100, 0.2, 0.08);
    TTestOwner* w3 = Net.Cable("W3", c, 0, d, 0, 100, 0.2, 0.08);
    ASSERT_TRUE(Run());
    // The dropped part causes no message.
    EXPECT_EQ(Params.Errors.Count(), 0);
    EXPECT_EQ(Mash.Nodes.size(), 2u);
    EXPECT_EQ(Mash.Branches.size(), 2u);
    for (TTestOwner* o : {b, c, d, w2, w3}) {
        EXPECT_EQ(o->WriteCount, 0) << o->Name.toStdString();
        EXPECT_EQ(o->CheckCount, 0);
    }
    // The dropped records are no longer found through their owners' handles.
    EXPECT_EQ(w2->Branch(), nullptr);
    EXPECT_EQ(d->Branch(), nullptr);
    EXPECT_EQ(d->Node(), nullptr);
    EXPECT_EQ(b->Node(), nullptr);
    // Numbering covers the live records only.
    EXPECT_EQ(Mash.Nodes[0]->Index, 1);
    EXPECT_EQ(Mash.Nodes[1]->Index, 2);
    EXPECT_EQ(Mash.Branches[1]->Index, 2);
}

TEST_F(MashFixture, BranchThatLostItsFirstEndIsDropped)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* a = Net.Coupling("A");
    Net.Cable("W1", g, 0, a, 0, 100, 0.2, 0.08);
    TTestOwner* x = Net.Custom(
        "X",
        [a](TTestNet::TBuild& b, TTestOwner* o) {
            // A branch with no first end joined to A's node; after the run it is gone and A keeps
            // only W1.
            TTestNet::MakeBranch(b, o, nullptr, a->Node(), bfPassThrough, CMake(0.1, 0.1));
        },
        true);
    ASSERT_TRUE(Run());
    EXPECT_EQ(x->Branch(), nullptr);
    EXPECT_EQ(a->Node()->Branches.size(), 1u);
    EXPECT_EQ(Mash.Branches.size(), 2u);
}

// A voltage as a part of a test name: 359.96 -> "359_96".
std::string VoltsName(double volts) { return QString::number(volts).replace(u'.', u'_').toStdString(); }

// A source at any level and a consumer terminal of nominal voltage unom fed by it.
struct VoltageCase {
    // u is the source voltage, unom the consumer's nominal one, reported whether a message is
    // expected.
    double u, unom;
    bool reported;
};

// Used by googletest to print a parameter in failure output.
void PrintTo(const VoltageCase& c, std::ostream* os)
{
    *os << "U=" << c.u << " Unom=" << c.unom << (c.reported ? " reported" : " accepted");
}

class OverVoltage : public MashFixture, public ::testing::WithParamInterface<VoltageCase> {};

// From the cases: 418 V on 380 V (exactly 1.1 times) is accepted, 420 V (1.105 times) is reported,
// and 300 V passes because only the upper side is checked.
TEST_P(OverVoltage, OneSidedTenPerCent)
{
    const VoltageCase c = GetParam();
    TTestOwner* g = Net.Custom("G", [&](TTestNet::TBuild& b, TTestOwner* o) {
        // A source at c.u with J = (u/√3) / Z, so its terminal sits at c.u.
        TVirtNode* n = TTestNet::MakeNode(b, o, nfSource | nfOutput, c.u);
        n->U = c.u;
        TTestNet::MakeBranch(b, o, n, nullptr, bfSource, CMake(1e-6, 0.01));
        n->J = CDiv(CFromReal(c.u / std::sqrt(3.0)), CMake(1e-6, 0.01));
    });
    TTestOwner* m = Net.Custom("M1", [&](TTestNet::TBuild& b, TTestOwner* o) {
        // A consumer input terminal of nominal unom, loaded to ground.
        TVirtNode* n = TTestNet::MakeNode(b, o, nfLoad | nfInput, c.unom);
        TTestNet::MakeBranch(b, o, n, b.Ground, bfLoad | bfNoFault, CMake(10, 5));
    });
    Net.Cable("W1", g, 0, m, 0, 10, 0.5, 0.08);
    const bool ok = Run();
    if (c.reported) {
        EXPECT_FALSE(ok);
        ASSERT_EQ(Params.Errors.Count(), 1);
        // The expected text carries both voltages as QString::number prints them, e.g. 380 and
        // 420.
        const QString expected = QString::fromUtf8("e00К элементу M1 подведено недопустимое напряжение Uном=") +
                                 QString::number(c.unom) + QString::fromUtf8(" В  Uвх=") + QString::number(c.u) +
                                 QString::fromUtf8(" В  ");
        EXPECT_EQ(Params.Errors.Strings(0), expected);
        EXPECT_EQ(Params.Errors.ElementIDs(0), m->ID);
    } else {
        EXPECT_TRUE(ok) << Errors().join("|").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, OverVoltage,
    ::testing::Values(VoltageCase{420, 380, true}, VoltageCase{410, 380, false}, VoltageCase{300, 380, false},
        VoltageCase{690, 400, true}, VoltageCase{418, 380, false}),
    [](const ::testing::TestParamInfo<VoltageCase>& info) {
        const VoltageCase& c = info.param;
        // Yields names such as U420_Unom380_Reported.
        return "U" + VoltsName(c.u) + "_Unom" + VoltsName(c.unom) + (c.reported ? "_Reported" : "_Accepted");
    });

TEST_F(MashFixture, OverVoltageOnTheOutputSide)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    // A device whose output terminal is rated 5000 V passes 6300 V through.
    TTestOwner* r = Net.Custom("R1", [](TTestNet::TBuild& b, TTestOwner* o) {
        TVirtNode* n0 = TTestNet::MakeNode(b, o, nfInput, 6300);
        TVirtNode* n1 = TTestNet::MakeNode(b, o, nfOutput, 5000);
        TTestNet::MakeBranch(b, o, n0, n1, bfPassThrough, CMake(0.01, 0.1));
    });
    Net.Cable("W1", g, 0, r, 0, 10, 0.5, 0.08);
    EXPECT_FALSE(Run());
    // The message gives the output voltage where the input case gives the input one.
    EXPECT_EQ(Errors(), QStringList{QString::fromUtf8(
                            "e00К элементу R1 подведено недопустимое напряжение Uном=5000 В  Uвых=6300 В  ")});
}

struct CableCase {
    double u1, u2;
    const char* text; // empty when not reported
};

void PrintTo(const CableCase& c, std::ostream* os)
{
    *os << "U1=" << c.u1 << " U2=" << c.u2 << (*c.text ? " reported" : " accepted");
}

class CableLevels : public MashFixture, public ::testing::WithParamInterface<CableCase> {};

TEST_P(CableLevels, BothEndsAtOneLevel)
{
    const CableCase c = GetParam();
    // Returns a builder for a source at u, so the two ends get their own levels.
    auto source = [](double u) {
        return [u](TTestNet::TBuild& b, TTestOwner* o) {
            TVirtNode* n = TTestNet::MakeNode(b, o, nfSource | nfOutput, u);
            n->U = u;
            TTestNet::MakeBranch(b, o, n, nullptr, bfSource, CMake(1e-6, 0.4));
            n->J = CDiv(CFromReal(u / std::sqrt(3.0)), CMake(1e-6, 0.4));
        };
    };
    TTestOwner* g1 = Net.Custom("G1", source(c.u1));
    TTestOwner* g2 = Net.Custom("G2", source(c.u2));
    // A cable joining two sources at c.u1 and c.u2; only the cable is named in the message.
    TTestOwner* w = Net.Cable("W1", g1, 0, g2, 0, 10, 0.5, 0.08);
    const bool ok = Run();
    if (*c.text) {
        EXPECT_FALSE(ok);
        // The message names the cable and both voltages.
        EXPECT_EQ(Errors(), QStringList{QString::fromUtf8(c.text)});
        ASSERT_EQ(Params.Errors.Count(), 1);
        EXPECT_EQ(Params.Errors.ElementIDs(0), w->ID);
    } else {
        EXPECT_TRUE(ok) << Errors().join("|").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CableLevels,
    ::testing::Values(CableCase{6300, 400, "e00Неверно подключен кабель U = 6300 \\ 400 ВW1"}, CableCase{400, 360, ""},
        CableCase{400, 359, "e00Неверно подключен кабель U = 400 \\ 359 ВW1"},
        CableCase{400, 359.96, "e00Неверно подключен кабель U = 400 \\ 360 ВW1"},
        CableCase{400, 358.95, "e00Неверно подключен кабель U = 400 \\ 359 ВW1"},
        CableCase{400, 358.94, "e00Неверно подключен кабель U = 400 \\ 358.9 ВW1"}),
    [](const ::testing::TestParamInfo<CableCase>& info) {
        const CableCase& c = info.param;
        return "U" + VoltsName(c.u1) + "_U" + VoltsName(c.u2) + (*c.text ? "_Reported" : "_Accepted");
    });

TEST_F(MashFixture, EmptySchemeMessages)
{
    // An empty scheme gives two messages, the first carrying element ID 0.
    EXPECT_FALSE(Run());
    EXPECT_EQ(Errors(), (QStringList{QString::fromUtf8("e00Схема не содержит источников "),
                            QString::fromUtf8("e00Схема не содержит элементов ")}));
    EXPECT_EQ(Params.Errors.ElementIDs(0), 0);
}

TEST_F(MashFixture, NoSourceMessageOnlyWithoutEarlierErrors)
{
    Net.Custom("X", [this](TTestNet::TBuild&, TTestOwner* o) {
        // An owner adding its own message while being built; the run then adds no no-source
        // message.
        TVirtMash::AddMessage(Params.Errors, QString::fromUtf8("e00Не указано U ист"), o);
    });
    EXPECT_FALSE(Run());
    EXPECT_EQ(Errors(), QStringList{QString::fromUtf8("e00Не указано U ист")});
    // Lists are emptied at the start of the next run.
    Params.Protections.Add("old");
    Params.Losses.Add("old");
    // The return value does not matter here, only the emptied lists.
    Run();
    EXPECT_EQ(Params.Protections.Count(), 0);
    EXPECT_EQ(Params.Losses.Count(), 0);
}

TEST_F(MashFixture, SourceWithoutVoltageIsDropped)
{
    // Neither U nor J is set on this source node, so the source is dropped and the scheme behaves
    // as if it had none.
    TTestOwner* g = Net.Custom("G", [](TTestNet::TBuild& b, TTestOwner* o) {
        TVirtNode* n = TTestNet::MakeNode(b, o, nfSource | nfOutput, 6300);
        TTestNet::MakeBranch(b, o, n, nullptr, bfSource, CMake(1e-6, 0.4));
    });
    TTestOwner* a = Net.Coupling("A");
    Net.Cable("W1", g, 0, a, 0, 10, 0.5, 0.08);
    EXPECT_FALSE(Run());
    EXPECT_EQ(Errors(), (QStringList{QString::fromUtf8("e00Схема не источников "),
                            QString::fromUtf8("e00Схема не содержит элементов ")}));
}

// ---------------------------------------------------------------- numerical edge cases

TEST_F(MashFixture, ZeroImpedanceJumper)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* b = Net.Coupling("B");
    TTestOwner* d = Net.Motor("D", 500, 6300, 0.85, 92, 60, 0);
    Net.Cable("W1", g, 0, a, 0, 1000, 0.2, 0.08);
    TTestOwner* j = Net.Custom(
        "J",
        [a, b](TTestNet::TBuild& bb, TTestOwner* o) {
            // A branch of zero impedance between A and B.
            TTestNet::MakeBranch(bb, o, a->Node(), b->Node(), bfPassThrough, ComplexZero);
        },
        true);
    Net.Cable("W2", b, 0, d, 0, 100, 0.2, 0.08);
    ASSERT_TRUE(Run());
    // Zero impedance is recorded as a real admittance of 1e6, both at the base and as given.
    EXPECT_TRUE(CEqual(j->Branch()->YBase, CMake(1e6, 0)));
    EXPECT_TRUE(CEqual(j->Branch()->Y, CMake(1e6, 0)));
    // The jumper ties A and B within a millivolt while the motor's current flows through it.
    EXPECT_LT(CAbs(CSub(a->Node()->UBase, b->Node()->UBase)), 1e-3);
    EXPECT_GT(CAbs(j->Branch()->I), 1.0);
}

TEST_F(MashFixture, SelfLoopBranchChangesNothing)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* d = Net.Motor("D", 500, 6300, 0.85, 92, 60, 0);
    Net.Cable("W1", g, 0, a, 0, 1000, 0.2, 0.08);
    Net.Cable("W2", a, 0, d, 0, 100, 0.2, 0.08);
    ASSERT_TRUE(Run());
    const TComplex before = a->Node()->UBase;
    const double i3 = a->Node()->I3;
    Net.Custom(
        "L",
        [a](TTestNet::TBuild& bb, TTestOwner* o) {
            // A branch from A's node back to itself, added for the second run.
            TTestNet::MakeBranch(bb, o, a->Node(), a->Node(), bfCable | bfPassThrough, CMake(0.1, 0.1));
        },
        true);
    ASSERT_TRUE(Run());
    // Bitwise the same voltage and current as without the loop.
    EXPECT_TRUE(CEqual(a->Node()->UBase, before));
    EXPECT_EQ(a->Node()->I3, i3);
}

TEST_F(MashFixture, ExcludedNodeKeepsZeroAndItsPoint)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* x = Net.Custom("X", [](TTestNet::TBuild& b, TTestOwner* o) {
        TVirtNode* n0 = TTestNet::MakeNode(b, o, nfInput, 6300, test::FakePoint(5));
        // A star point marked nfNoFault: it gets no fault currents and its point no result, while
        // the input node's point does.
        TVirtNode* n1 = TTestNet::MakeNode(b, o, nfStarPoint | nfNoFault, 6300, test::FakePoint(6));
        TTestNet::MakeBranch(b, o, n0, n1, bfPassThrough, CMake(0.01, 0.1));
    });
    Net.Cable("W1", g, 0, x, 0, 100, 0.2, 0.08);
    ASSERT_TRUE(Run());
    EXPECT_EQ(x->Node(1)->I3, 0);
    EXPECT_EQ(x->Node(1)->I2, 0);
    EXPECT_EQ(Net.PointResults.count(test::FakePoint(6)), 0u);
    EXPECT_EQ(Net.PointResults.count(test::FakePoint(5)), 1u);
}

TEST_F(MashFixture, SingularNetworkRaisesWithNoResults)
{
    // A source shunt j1 and a capacitor shunt -j1 at one node: the admittances cancel.
    TTestOwner* g = Net.Custom("G", [](TTestNet::TBuild& b, TTestOwner* o) {
        TVirtNode* n = TTestNet::MakeNode(b, o, nfSource | nfOutput, 6300, test::FakePoint(1));
        n->U = 6300;
        // The source shunt Z = j1 gives admittance -j; the load Z = -j1 gives +j; at the node they
        // sum to exactly zero.
        TTestNet::MakeBranch(b, o, n, nullptr, bfSource, CMake(0, 1));
        n->J = CFromReal(100);
        TTestNet::MakeBranch(b, o, n, b.Ground, bfLoad | bfNoFault, CMake(0, -1));
    });
    try {
        Run();
        // FAIL ends the test when Run returns without throwing.
        FAIL() << "no EMatrix";
    } catch (const EMatrix& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Size matrix - Матрица вырожденная"));
    }
    // The throw comes before any writing: no owner writes or checks and no point receives a
    // result.
    EXPECT_EQ(g->WriteCount, 0);
    EXPECT_EQ(g->CheckCount, 0);
    EXPECT_TRUE(Net.PointResults.empty());
}

TEST_F(MashFixture, RerunWithSourceMovedMatchesAFreshRun)
{
    // Same node count both times, the source at another index the second time.
    bool second = false;
    TTestOwner* a = Net.Custom("A", [&](TTestNet::TBuild& b, TTestOwner* o) {
        TVirtNode* n = TTestNet::MakeNode(b, o, nfBus, -1);
        if (!second) {
            n->Flags |= nfSource | nfOutput;
            n->U = 6300;
            TTestNet::MakeBranch(b, o, n, nullptr, bfSource, SourceZ(100));
            n->J = CDiv(CFromReal(E), SourceZ(100));
        }
    });
    TTestOwner* bb = Net.Custom("B", [&](TTestNet::TBuild& b, TTestOwner* o) {
        TVirtNode* n = TTestNet::MakeNode(b, o, nfBus, -1);
        if (second) {
            n->Flags |= nfSource | nfOutput;
            n->U = 6300;
            TTestNet::MakeBranch(b, o, n, nullptr, bfSource, SourceZ(100));
            n->J = CDiv(CFromReal(E), SourceZ(100));
        }
    });
    Net.Motor("D", 500, 6300, 0.85, 92, 60, 0);
    Net.Cable("W1", a, 0, bb, 0, 1000, 0.2, 0.08);
    // The third owner, D, is fed from B.
    Net.Cable("W2", bb, 0, Net.Owners[2].get(), 0, 100, 0.2, 0.08);
    ASSERT_TRUE(Run());
    second = true;
    ASSERT_TRUE(Run());
    const TComplex again = a->Node()->UBase;
    const double i3 = a->Node()->I3;
    // A new machine on the same net must give bitwise the same numbers as the rerun.
    TVirtMash fresh;
    TVirtMashParams p;
    ASSERT_TRUE(fresh.Run(&Net, p));
    EXPECT_TRUE(CEqual(a->Node()->UBase, again));
    EXPECT_EQ(a->Node()->I3, i3);
}

// ---------------------------------------------------------------- protection zones

TEST_F(MashFixture, UnloadedRadialFeederFindsZoneMinima)
{
    // Voltages along an unloaded feeder differ only by rounding: the walk must still go down it.
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* q1 = Net.Switch("QF1", 6300);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* q2 = Net.Switch("QF2", 6300);
    TTestOwner* b = Net.Coupling("B");
    Net.Cable("W1", g, 0, q1, 0, 100, 0.2, 0.08);
    Net.Cable("W2", q1, 1, a, 0, 1000, 0.2, 0.08);
    Net.Cable("W3", a, 0, q2, 0, 10, 0.2, 0.08);
    Net.Cable("W4", q2, 1, b, 0, 2000, 0.2, 0.08);
    ASSERT_TRUE(Run());
    // The downstream protection starts its own zone: QF1 ends at QF2's input.
    EXPECT_TRUE(Rel(q1->Branch()->IZoneMin, C * q2->Node(0)->I3, 1e-12));
    EXPECT_TRUE(Rel(q2->Branch()->IZoneMin, C * b->Node()->I3, 1e-12));
    // B lies further out than QF2's input, so QF2's minimum is the lower.
    EXPECT_LT(q2->Branch()->IZoneMin, q1->Branch()->IZoneMin);
}

TEST_F(MashFixture, MeshOfParallelCablesTerminates)
{
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* q = Net.Switch("QF", 6300);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* b = Net.Coupling("B");
    Net.Cable("W1", g, 0, q, 0, 10, 0.2, 0.08);
    Net.Cable("W2", q, 1, a, 0, 300, 0.2, 0.08);
    Net.Cable("W3", a, 0, b, 0, 500, 0.2, 0.08);
    Net.Cable("W4", a, 0, b, 0, 500, 0.2, 0.08);
    // The walk through the parallel W3 and W4 ends, and QF's zone reaches B.
    ASSERT_TRUE(Run());
    EXPECT_GT(q->Branch()->IZoneMin, 0);
    // QF's minimum is the two-phase fault at B, the far end.
    EXPECT_TRUE(Rel(q->Branch()->IZoneMin, C * b->Node()->I3, 1e-12));
}

TEST_F(MashFixture, BranchReachedFromTwoZonesCountsInBoth)
{
    // Two protections in parallel feed one coupling B, and B feeds a loaded coupling
    // C: the cable B-C lies in both protections' zones and must count in both.
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* a = Net.Coupling("A");
    TTestOwner* q1 = Net.Switch("QF1", 6300);
    TTestOwner* q2 = Net.Switch("QF2", 6300);
    TTestOwner* b = Net.Coupling("B");
    TTestOwner* c = Net.Coupling("C");
    TTestOwner* d = Net.Motor("D", 400, 6300, 0.85, 92, 40, 0);
    Net.Cable("W0", g, 0, a, 0, 100, 0.2, 0.08);
    Net.Cable("W1", a, 0, q1, 0, 10, 0.2, 0.08);
    Net.Cable("W2", a, 0, q2, 0, 10, 0.2, 0.08);
    Net.Cable("W3", q1, 1, b, 0, 300, 0.2, 0.08);
    Net.Cable("W4", q2, 1, b, 0, 300, 0.2, 0.08);
    TTestOwner* wbc = Net.Cable("W5", b, 0, c, 0, 2000, 0.2, 0.08);
    Net.Cable("W6", c, 0, d, 0, 10, 0.2, 0.08);
    ASSERT_TRUE(Run());
    ASSERT_GT(wbc->Branch()->IKZ2, 0);
    // Each protection's minimum is no greater than the two-phase current W5 records.
    EXPECT_LE(q1->Branch()->IZoneMin, wbc->Branch()->IKZ2);
    EXPECT_LE(q2->Branch()->IZoneMin, wbc->Branch()->IKZ2);
    // The two protections are symmetrical, so their minima agree.
    EXPECT_TRUE(Rel(q1->Branch()->IZoneMin, q2->Branch()->IZoneMin, 1e-12));
}

// ---------------------------------------------------------------- against the reference method

using NetMaker = std::function<void(TTestNet&)>;
// Counted across every call of CompareWithReference in the process.
int PlainWalksEnded = 0, PlainWalkDifferences = 0;

// Every result the machine writes equals the reference calculation's (by rel; the
// zone minima exactly where both walks see the same currents).
void ExpectReference(const TVirtMash& m, const TTestNet& net, const test::TReferenceResult& r, double rel)
{
    for (size_t i = 0; i < m.Nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i + 1));
        const TVirtNode* n = m.Nodes[i];
        // A fault current behind a switched-off device is a fraction of an ampere, set
        // by a megohm: to ten nanoamperes.
        EXPECT_LE(std::abs(n->I3 - r.I3[i]), rel * r.I3[i] + 1e-8);
        EXPECT_LE(std::abs(n->I2 - r.I2[i]), rel * r.I2[i] + 1e-8);
        // Voltages to rel of their own size, but no closer than rounding against the
        // level allows (a node behind a switched-off device sits at a fraction of a volt).
        EXPECT_LE(std::abs(CAbs(n->ULine) - std::abs(r.ULine[i])), rel * std::abs(r.ULine[i]) + 1e-11 * n->U);
        EXPECT_LE(std::abs(n->UBaseAbs - std::abs(r.UBase[i])), rel * std::abs(r.UBase[i]) + 1e-11 * E);
    }
    for (size_t i = 0; i < m.Branches.size(); ++i) {
        const TVirtBranch* b = m.Branches[i];
        SCOPED_TRACE("branch " + std::to_string(i + 1) + " " + (b->Owner ? b->Owner->GetName().toStdString() : ""));
        EXPECT_LE(std::abs(b->IKZ3 - r.IKZ3[i]), rel * r.IKZ3[i] + 1e-8);
        EXPECT_LE(std::abs(b->IKZ2 - r.IKZ2[i]), rel * r.IKZ2[i] + 1e-8);
        EXPECT_LE(std::abs(b->IKZMin - r.IKZMin[i]), rel * r.IKZMin[i] + 1e-8);
        EXPECT_LE(std::abs(b->IZoneMin - r.IZoneMin[i]), rel * std::abs(r.IZoneMin[i]) + 1e-8);
        // A drop is a difference of voltages: good to their digits, against the level.
        const double level = b->Node1->U;
        // The allowance is 10·rel times the first end's level: 6.3e-5 V at 6300 V for rel 1e-9.
        EXPECT_LE(std::abs(std::complex<double>(b->DU.Re, b->DU.Im) - r.DU[i]), 10 * rel * level);
        // Currents are compared only where the drop is above a thousandth of the level, to six
        // digits.
        if (std::abs(r.DU[i]) > 1e-3 * level) {
            EXPECT_TRUE(Rel(CAbs(b->I), std::abs(r.I[i]), 1e-6));
        }
    }
    // Both sides report the same set of points, and each point's two currents are compared.
    EXPECT_EQ(net.PointResults.size(), r.Points.size());
    for (const auto& [point, value] : r.Points) {
        const auto it = net.PointResults.find(point);
        if (it == net.PointResults.end()) {
            ADD_FAILURE() << "point missing";
            continue;
        }
        EXPECT_LE(std::abs(it->second.first - value.first), rel * value.first + 1e-8);
        EXPECT_LE(std::abs(it->second.second - value.second), rel * value.second + 1e-8);
    }
}

// The machine's run against the plain reference (a full factorisation per fault).
size_t CompareWithReference(const NetMaker& make, bool useMotor, double rel = 1e-9)
{
    TTestNet a;
    make(a);
    TVirtMash m;
    TVirtMashParams p;
    p.UseMotor = useMotor;
    // A failed run returns 0 nodes, so it never raises the largest size seen.
    const bool ok = m.Run(&a, p);
    EXPECT_TRUE(ok) << p.Errors.ToStringList().join("|").toStdString();
    if (!ok)
        return 0;
    const test::TReferenceResult r = test::TVirtReference(m, useMotor).Run();
    ExpectReference(m, a, r, rel);
    // Where the plain walk (no memory, exact "not above") ends, every zone minimum
    // is the same or, where the walk went on over a level equal up to rounding, lower.
    std::vector<double> plain;
    // PlainWalkZones fills plain and reports whether the plain walk ended; only then are the zone
    // minima compared.
    if (test::TVirtReference::PlainWalkZones(m, plain)) {
        ++PlainWalksEnded;
        for (size_t i = 0; i < m.Branches.size(); ++i) {
            const double ours = m.Branches[i]->IZoneMin, first = plain[i];
            if (Rel(ours, first, rel))
                continue;
            ++PlainWalkDifferences;
            // A difference is allowed only where the plain value is negative or ours is
            // non-negative and lower.
            EXPECT_TRUE(first < 0 || (ours >= 0 && ours < first)) << ours << " vs " << first;
        }
    }
    // The node count lets the random test check how large its networks got.
    return m.Nodes.size();
}

TEST(VirtMashReferenceTest, TestNetworksAgree)
{
    // Each maker builds a scheme on a fresh net; every one runs with and without UseMotor.
    const NetMaker makers[] = {
        [](TTestNet& n) { // N2 with a motor
            auto* g = n.Source("G", 6300, 100, test::FakePoint(1));
            auto* q = n.Switch("QF", 6300);
            auto* t = n.Transformer("T", 630, 6000, 690, 6300, 690, 4.9, 3.5);
            auto* m = n.Coupling("M", test::FakePoint(2));
            auto* d = n.Motor("D", 55, 690, 0.85, 92, 61, 400);
            n.Cable("W1", g, 0, q, 0, 10, 0.5, 0.08);
            n.Cable("W2", q, 1, t, 0, 500, 0.32, 0.08);
            n.Cable("W3", t, 1, m, 0, 200, 0.265, 0.078);
            n.Cable("W4", m, 0, d, 0, 50, 0.74, 0.09);
        },
        [](TTestNet& n) { // N4
            auto* g1 = n.Source("G1", 6300, 100);
            auto* g2 = n.Source("G2", 6300, 50);
            auto* a = n.Coupling("A");
            n.Cable("W1", g1, 0, a, 0, 1000, 0.2, 0.08);
            n.Cable("W2", g2, 0, a, 0, 500, 0.2, 0.08);
        },
        [](TTestNet& n) { // N5 with a motor on one output
            auto* g = n.Source("G", 6300, 100);
            auto* lr = n.DoubleReactor("LR", 6300, 1000, 5, 0.5, 0.2);
            auto* o1 = n.Coupling("O1");
            auto* o2 = n.Coupling("O2");
            auto* d = n.Motor("D", 630, 6300, 0.88, 95, 50, 300);
            n.Cable("W0", g, 0, lr, 0, 100, 0.2, 0.08);
            n.Cable("W1", lr, 1, o1, 0, 100, 0.2, 0.08);
            n.Cable("W2", lr, 2, o2, 0, 100, 0.2, 0.08);
            n.Cable("W3", o2, 0, d, 0, 100, 0.2, 0.08);
        },
        [](TTestNet& n) { // N6
            auto* g = n.Source("G", 6300, 100);
            auto* t = n.Transformer("T", 630, 6000, 690, 6300, 690, 4.9, 3.5);
            auto* d = n.Motor("D", 55, 690, 0.85, 92, 61, 400);
            n.Cable("W1", g, 0, t, 0, 500, 0.32, 0.08);
            n.Cable("W2", t, 1, d, 0, 1000, 1.37, 0.09);
        },
        [](TTestNet& n) { // two protections in a row, parallel cables
            auto* g = n.Source("G", 6300, 100);
            auto* q1 = n.Switch("QF1", 6300);
            auto* a = n.Coupling("A");
            auto* q2 = n.Switch("QF2", 6300);
            auto* b = n.Coupling("B");
            n.Cable("W1", g, 0, q1, 0, 100, 0.2, 0.08);
            n.Cable("W2", q1, 1, a, 0, 1000, 0.2, 0.08);
            n.Cable("W3", a, 0, q2, 0, 10, 0.2, 0.08);
            n.Cable("W4", q2, 1, b, 0, 2000, 0.2, 0.08);
            // W5 lies in parallel with W4.
            n.Cable("W5", q2, 1, b, 0, 2000, 0.2, 0.08);
        },
    };
    int k = 0;
    for (const NetMaker& make : makers) {
        for (bool motor : {false, true}) {
            SCOPED_TRACE("network " + std::to_string(k) + (motor ? " UseMotor" : ""));
            CompareWithReference(make, motor);
        }
        ++k;
    }
}

TEST(VirtMashReferenceTest, RandomMeshedNetworksAgree)
{
    size_t largest = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // seed·7 mod 53 spreads the sizes: seed 1 gives 15, seed 7 gives 57, seed 8 gives 11.
        const int size = 8 + static_cast<int>(seed * 7 % 53); // 8 .. 60 nodes
        for (bool motor : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(size) + (motor ? " UseMotor" : ""));
            largest = std::max(
                largest, CompareWithReference([&](TTestNet& n) { test::RandomNetwork(n, seed, size); }, motor));
        }
    }
    // At least one random network with 50 nodes or more ran and matched.
    EXPECT_GE(largest, 50u);
    // Most networks let the plain walk end, so the comparison above ran.
    EXPECT_GE(PlainWalksEnded, 40);
}

} // namespace
} // namespace varnex

namespace varnex {
namespace {

// ---------------------------------------------------------------- the sparse solution at size

// Every result of the machine equals the reference's on networks of every shape, the
// faults from one dense inverse (the rank-one change refined at every fault).
TEST(VirtMashLargeNetworks, AgreeWithTheDenseReference)
{
    // size is the node count asked of ShapedNetwork, shape its layout, consumers whether loads are
    // added.
    struct Case {
        int size;
        test::TNetShape shape;
        bool consumers;
    };
    const Case cases[] = {
        {400, test::TNetShape::Radial, true},
        {300, test::TNetShape::Radial, false},
        {300, test::TNetShape::Rings, true},
        {400, test::TNetShape::Rings, false},
        {400, test::TNetShape::Ties, true},
        {300, test::TNetShape::Ties, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " shape " + std::to_string(static_cast<int>(c.shape)) +
                     (c.consumers ? " consumers" : " none"));
        TTestNet a;
        test::ShapedNetwork(a, 7, c.size, c.shape, c.consumers);
        TVirtMash m;
        TVirtMashParams p;
        ASSERT_TRUE(m.Run(&a, p));
        // At least nine tenths of the nodes survive the run.
        EXPECT_GE(m.Nodes.size(), static_cast<size_t>(c.size) * 9 / 10);
        // The reference runs with its Dense method here, against which the machine's sparse
        // solution is checked.
        ExpectReference(m, a, test::TVirtReference(m, false).Run(test::TVirtReference::TMethod::Dense), 1e-9);
    }
}

// A block of two nodes whose admittance matrix is singular up to Detuning, beside an
// unrelated radial network; Size nodes in all.
struct SingularBlockCase {
    // detuning is d in the block's admittance; singular says whether the run must throw.
    const char* name;
    double detuning;
    bool singular;
};

void PrintTo(const SingularBlockCase& c, std::ostream* os) { *os << c.name; }

class SingularBlock : public ::testing::TestWithParam<SingularBlockCase> {};

TEST_P(SingularBlock, VerdictDoesNotDependOnTheRestOfTheNetwork)
{
    const SingularBlockCase c = GetParam();
    // 18 and 19 bracket the size where the dense verdict for 8.3e-15 changes; 2000 is far beyond
    // it.
    for (int size : {18, 19, 20, 2000}) {
        SCOPED_TRACE("size " + std::to_string(size));
        auto build = [&](TTestNet& net) {
            // The block: a source of reactance 1 at a, a reactance 1 from a to b and a
            // capacitor at b tuned against both (Y = [[-2j, j], [j, -j + j/2/(1+d)]], det = -d).
            TTestOwner* a = net.Custom("A", [](TTestNet::TBuild& b, TTestOwner* o) {
                TVirtNode* n = TTestNet::MakeNode(b, o, nfSource | nfOutput, 6300, test::FakePoint(1));
                n->U = 6300;
                TTestNet::MakeBranch(b, o, n, nullptr, bfSource, CMake(0, 1));
                n->J = CFromReal(100);
            });
            net.Custom("B", [&c, a](TTestNet::TBuild& b, TTestOwner* o) {
                TVirtNode* n = TTestNet::MakeNode(b, o, nfBus, -1, test::FakePoint(2));
                TTestNet::MakeBranch(b, o, a->Node(), n, bfPassThrough, CMake(0, 1));
                // The capacitor's reactance -2(1+d) sets the detuning; at d = 0 the block is
                // exactly singular.
                TTestNet::MakeBranch(b, o, n, b.Ground, bfLoad | bfNoFault, CMake(0, -2 * (1 + c.detuning)));
            });
            // The rest: a source and a chain of couplings.
            TTestOwner* prev = net.Source("G", 6300, 100, test::FakePoint(3));
            // Couplings K2 to K(size-2), size-3 of them, plus G, A and B make size nodes: 15
            // couplings at size 18.
            for (int k = 2; k < size - 1; ++k) {
                // Points 3 + k % 250 repeat past 250 couplings, so with points 1 and 2 there are
                // at most 252 distinct ones; at size 18 there are 18.
                TTestOwner* next = net.Coupling(QString("K%1").arg(k), test::FakePoint(3 + k % 250));
                net.Cable(QString("W%1").arg(k), prev, 0, next, 0, 100, 0.2, 0.08);
                prev = next;
            }
        };
        TTestNet net;
        build(net);
        // Only the 8.3e-15 case at 18 and 19 nodes checks the dense inverse: it passes at 18 and
        // throws at 19, while the machine's verdict stays the same at every size.
        if (c.detuning == 8.3e-15 && (size == 18 || size == 19)) {
            // The dense inverse of the same matrix, for comparison.
            TTestNet same;
            build(same);
            TVirtMash dense;
            TVirtMashParams denseParams;
            // PrepareNetwork readies the same scheme on a separate machine, and DenseAdmittance
            // returns that machine's admittance matrix as a dense matrix.
            ASSERT_TRUE(test::PrepareNetwork(dense, &same, denseParams));
            const TCMatrix y = test::TVirtMashAccess::DenseAdmittance(dense);
            TCMatrix z;
            if (size == 18)
                EXPECT_NO_THROW(y.InvertTo(z));
            else
                EXPECT_THROW(y.InvertTo(z), EMatrix);
        }
        TVirtMash mash;
        TVirtMashParams params;
        // A singular block fails the whole run, even though the chain beside it is sound.
        if (c.singular) {
            try {
                mash.Run(&net, params);
                ADD_FAILURE() << "no EMatrix";
            } catch (const EMatrix& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8("Size matrix - Матрица вырожденная"));
            }
            // Nothing is written, not even for the sound part.
            EXPECT_TRUE(net.PointResults.empty());
            for (auto& o : net.Owners)
                EXPECT_EQ(o->WriteCount, 0) << o->Name.toStdString();
        } else {
            EXPECT_TRUE(mash.Run(&net, params));
            // Every node of the block and the chain survives the run.
            EXPECT_EQ(mash.Nodes.size(), static_cast<size_t>(size));
            // Every point got its currents (points repeat beyond 250 nodes).
            EXPECT_EQ(net.PointResults.size(), static_cast<size_t>(std::min(size, 252)));
        }
    }
}

// Exact, 8.3e-15 and 1e-13 must all be found singular at every size; 1e-3 must solve.
INSTANTIATE_TEST_SUITE_P(Detunings, SingularBlock,
    ::testing::Values(SingularBlockCase{"Exact", 0.0, true},
        // Where the dense inverse's tolerance, which grows with the node
        // count, passes the block at 18 nodes and refuses it at 19.
        SingularBlockCase{"WhereTheDenseVerdictFlips", 8.3e-15, true}, SingularBlockCase{"OneIn1e13", 1e-13, true},
        SingularBlockCase{"OneIn1e3", 1e-3, false}),
    [](const ::testing::TestParamInfo<SingularBlockCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnex
