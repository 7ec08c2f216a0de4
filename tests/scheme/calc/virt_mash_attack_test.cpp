// Random networks of every degenerate kind against the reference calculation.
#include "scheme/calc/virt_net.h"
#include "scheme/calc/virt_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace varnex {
namespace {

using test::TTestNet;
using test::TTestOwner;

struct TGraphOptions {
    // Extreme impedances: moduli 10^[RangeLo, RangeHi] ohm, tiny reactances 10^[TinyLo, TinyLo + 4].
    double TinyLo = -3, RangeLo = -3, RangeHi = 3;
    int Nodes = 20;
    int Sources = 1;
    bool Extreme = false; // impedances from 1e-9 to 1e6 ohm, zeros and tiny ones
    bool Consumers = true;
    bool Mesh = true;
    bool Degenerate = true; // self loops, parallel branches, isolated nodes, islands
    bool Levels = true;     // transformers to other levels
};

void RandomGraph(TTestNet& net, unsigned seed, TGraphOptions opt)
{
    net.Custom("G", [seed, opt](TTestNet::TBuild& b, TTestOwner* o) {
        std::mt19937 gen(seed);
        auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
        auto impedance = [&]() -> TComplex {
            if (opt.Extreme) {
                const int k = pick(10);
                if (k == 0)
                    return ComplexZero;
                if (k == 1)
                    return CMake(0, std::pow(10.0, uni(opt.TinyLo, opt.TinyLo + 4)));
                const double m = std::pow(10.0, uni(opt.RangeLo, opt.RangeHi));
                const double a = uni(0, 1.5);
                return CMake(m * std::cos(a), m * std::sin(a));
            }
            return CMake(uni(0.001, 2), uni(0.001, 2));
        };
        const double levels[] = {6300, 690, 35000, 400, 1140, 10000};
        std::vector<TVirtNode*> nodes;
        int point = 0;
        for (int s = 0; s < opt.Sources; ++s) {
            const double u = (opt.Levels && pick(4) == 0) ? levels[pick(6)] : 6300;
            TVirtNode* n = TTestNet::MakeNode(b, o, nfSource | nfOutput, u, test::FakePoint(point++ % 250));
            n->U = u;
            TComplex z = impedance();
            if (CIsZero(z))
                z = CMake(0, 0.1);
            TTestNet::MakeBranch(b, o, n, pick(2) ? nullptr : b.Ground, bfSource, z);
            n->J = CDiv(CFromReal(u / std::sqrt(3.0)), z);
            nodes.push_back(n);
        }
        while (static_cast<int>(nodes.size()) < opt.Nodes) {
            const bool own = opt.Levels && pick(5) == 0;
            TVirtNode* n = TTestNet::MakeNode(b, o, own ? (nfOutput | nfOwnLevel) : nfBus, own ? levels[pick(6)] : -1,
                pick(3) ? test::FakePoint(point++ % 250) : nullptr);
            if (opt.Degenerate && pick(12) == 0) {
                nodes.push_back(n); // isolated
                continue;
            }
            TVirtNode* from = nodes[pick(static_cast<int>(nodes.size()))];
            if (own)
                TTestNet::MakeBranch(b, o, from, n, bfTransformer | bfProtective, impedance())->Factor = uni(1, 10);
            else {
                const int kind = pick(6);
                if (kind == 0)
                    TTestNet::MakeBranch(b, o, from, n, bfProtective | bfPassThrough, impedance());
                else if (kind == 1)
                    TTestNet::MakeBranch(b, o, from, n, bfProtective | bfPassThrough | bfNoFault, CMake(1e6, 0));
                else
                    TTestNet::MakeBranch(b, o, from, n, bfPassThrough | (pick(2) ? bfCable : 0), impedance());
            }
            nodes.push_back(n);
            if (opt.Consumers && pick(3) == 0) {
                uint32_t f = bfLoad | bfNoFault;
                if (pick(2)) {
                    f |= bfMotor;
                    n->Flags |= nfMotorStart;
                    n->J = CFromReal(uni(10, 1000));
                }
                TComplex z = impedance();
                TTestNet::MakeBranch(b, o, n, b.Ground, f, CIsZero(z) ? CMake(1, 1) : CMake(z.Re * 100, z.Im * 100));
            }
        }
        const int n = static_cast<int>(nodes.size());
        if (opt.Mesh)
            for (int k = 0; k < 1 + n / 4; ++k) {
                TVirtNode* x = nodes[pick(n)];
                TVirtNode* y = nodes[pick(n)];
                if (x != y && !HasFlag(x->Flags, nfOwnLevel) && !HasFlag(y->Flags, nfOwnLevel))
                    TTestNet::MakeBranch(b, o, x, y, bfPassThrough | (pick(3) == 0 ? bfProtective : 0), impedance());
            }
        if (opt.Degenerate) {
            for (int k = 0; k < 1 + n / 8; ++k) {
                TVirtNode* x = nodes[pick(n)];
                TTestNet::MakeBranch(b, o, x, x, bfPassThrough, impedance()); // self loop
            }
            // parallel copies of existing branches
            const size_t count = b.Branches->size();
            for (int k = 0; k < 1 + n / 8 && count > 0; ++k) {
                TVirtBranch* c = (*b.Branches)[pick(static_cast<int>(count))];
                if (HasFlag(c->Flags, bfSource) || !c->Node2 || IsGroundNode(c->Node2))
                    continue;
                TTestNet::MakeBranch(b, o, c->Node1, c->Node2, c->Flags, pick(2) ? c->Z : impedance());
            }
            // an island
            TVirtNode* i1 = TTestNet::MakeNode(b, o, nfBus, -1);
            TVirtNode* i2 = TTestNet::MakeNode(b, o, nfBus, -1);
            TTestNet::MakeBranch(b, o, i1, i2, bfPassThrough, CMake(1, 1));
            // a source without voltage
            TVirtNode* s = TTestNet::MakeNode(b, o, nfSource | nfOutput, 6300);
            TTestNet::MakeBranch(b, o, s, nullptr, bfSource, CMake(0, 1));
        }
    });
}

bool Finite(TComplex a) { return std::isfinite(a.Re) && std::isfinite(a.Im); }

struct TStats {
    int Ran = 0, Refused = 0, Singular = 0, Compared = 0, Bad = 0;
    double Worst = 0;
};

// Relative difference with a floor.
double Diff(double a, double b, double floor)
{
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), floor});
}

void Attack(unsigned seed, const TGraphOptions& opt, bool motor, TStats& st, bool verbose)
{
    TTestNet net;
    RandomGraph(net, seed, opt);
    TVirtMash m;
    // A first run on the same machine and scheme: the second must not depend on it.
    {
        TVirtMashParams first;
        first.UseMotor = !motor;
        try {
            m.Run(&net, first);
        } catch (const EMatrix&) {}
    }
    TVirtMashParams p;
    p.UseMotor = motor;
    bool ok = false;
    try {
        ok = m.Run(&net, p);
    } catch (const EMatrix&) {
        ++st.Singular;
        return;
    }
    ++st.Ran;
    if (!ok) {
        ++st.Refused;
        return;
    }
    for (const TVirtNode* n : m.Nodes) {
        ASSERT_TRUE(std::isfinite(n->I3) && std::isfinite(n->I2) && Finite(n->UBase) && Finite(n->ULine))
            << "seed " << seed;
    }
    for (const TVirtBranch* b : m.Branches) {
        ASSERT_TRUE(Finite(b->I) && Finite(b->DU) && Finite(b->I2Side) && std::isfinite(b->IKZ2) &&
                    std::isfinite(b->IKZ3) && std::isfinite(b->IKZMin) && std::isfinite(b->IZoneMin))
            << "seed " << seed;
    }
    for (const auto& [pt, v] : net.PointResults)
        ASSERT_TRUE(std::isfinite(v.first) && std::isfinite(v.second)) << "seed " << seed;
    const test::TReferenceResult r = test::TVirtReference(m, motor).Run();
    ++st.Compared;
    // Currents: relative, or a tenth of a microampere where a fault behind a megohm
    // gives microamperes. Voltages: relative, or a nanovolt of the base.
    double worst = 0;
    std::string where;
    auto note = [&](double d, const std::string& w) {
        if (d > worst) {
            worst = d;
            where = w;
        }
    };
    for (size_t i = 0; i < m.Nodes.size(); ++i) {
        note(Diff(m.Nodes[i]->I3, r.I3[i], 1e-1), "I3 node " + std::to_string(i));
        note(Diff(m.Nodes[i]->UBaseAbs, std::abs(r.UBase[i]), 1e-9 * VirtBaseEmf), "U node " + std::to_string(i));
    }
    for (size_t i = 0; i < m.Branches.size(); ++i) {
        const TVirtBranch* b = m.Branches[i];
        note(Diff(b->IKZ3, r.IKZ3[i], 1e-1), "IKZ3 br " + std::to_string(i));
        note(Diff(b->IKZMin, r.IKZMin[i], 1e-1), "IKZMin br " + std::to_string(i));
        note(Diff(b->IZoneMin, r.IZoneMin[i], 1e-1), "IZoneMin br " + std::to_string(i));
    }
    st.Worst = std::max(st.Worst, worst);
    // Impedances over six decades leave both eliminations some digits short: a few
    // millionths apart at worst; a wrong recording is far off.
    if (worst > 1e-5) {
        ++st.Bad;
        if (verbose)
            std::printf("seed %u nodes %d motor %d: worst %.3g at %s\n", seed, opt.Nodes, motor, worst, where.c_str());
    }
}

// Random networks of every kind: couplings, levels behind transformers, switched-off
// devices, zero-impedance jumpers, self loops, parallel branches, isolated nodes, an
// island, a source without voltage, several sources; with and without meshes and
// consumers, impedances over six decades. Every result is finite and equals the
// reference's; a run after another on the same machine gives the same numbers.
TEST(VirtMashAttack, RandomDegenerateNetworksAgreeWithTheReference)
{
    for (int variant = 0; variant < 8; ++variant) {
        TStats st;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            TGraphOptions opt;
            opt.Nodes = 3 + static_cast<int>(seed % 30);
            opt.Sources = 1 + static_cast<int>(seed % 3);
            opt.Extreme = variant & 1;
            opt.Mesh = variant & 2;
            opt.Consumers = variant & 4;
            for (bool motor : {false, true})
                Attack(seed, opt, motor, st, true);
        }
        SCOPED_TRACE("variant " + std::to_string(variant));
        EXPECT_EQ(st.Bad, 0) << "worst " << st.Worst;
        EXPECT_GE(st.Compared, 80);
    }
}

// An unloaded pocket (a branch of 128 ohm at 690 V to couplings joined by jumpers)
// beside a fault: the current out of the pocket is zero, but the faulted voltage at
// its near end, formed without refinement, was off by millivolts, so a noise current
// of 1e-7 A replaced the branch's least fault current and the branch recorded the
// fault next to it (26.9 A instead of 2.8 A), raising a protection's zone minimum
// tenfold.
TEST(VirtMashAttack, UnloadedPocketBesideAFaultRecordsNoNoiseCurrent)
{
    TGraphOptions opt;
    opt.Nodes = 3 + 46 % 30;
    opt.Sources = 1 + 46 % 3;
    opt.Extreme = true;
    opt.Mesh = true;
    opt.Consumers = false;
    TStats st;
    Attack(46, opt, false, st, true);
    EXPECT_EQ(st.Compared, 1);
    EXPECT_EQ(st.Bad, 0) << "worst " << st.Worst;
}

} // namespace
} // namespace varnex
