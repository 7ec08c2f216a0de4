#pragma once

// Networks built by hand for the calculation tests: minimal element owners, a
// scheme that builds their nodes and branches as the element models do, and random
// networks of several shapes (the reference calculation is in virt_reference.h).
#include "platform/object.h"
#include "scheme/calc/virt_mash.h"

#include <QString>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace varnex::test {

// An element as the machine sees it: keeps the handles of its nodes and
// branches and counts the calls it gets.
class TTestOwner : public TObject, public IVxElement {
public:
    TTestOwner(QString name, int32_t id) : Name(std::move(name)), ID(id) {}

    // An element zeroes its results through its records: those its handles
    // find must still be alive.
    void ClearResults() override
    {
        ++ClearResultsCount;
        for (const TVirtNodeRef& ref : NodeRefs)
            if (TVirtNode* n = ref.Get())
                n->I3 = n->I2 = 0;
        for (const TVirtBranchRef& ref : BranchRefs)
            if (TVirtBranch* b = ref.Get())
                b->IKZ3 = b->IKZ2 = 0;
    }
    void UpdateBranchText() override { ++UpdateTextCount; }
    QString GetName() const override { return Name; }
    int32_t GetID() const override { return ID; }
    QString GetCaption() const override { return QStringLiteral("Test"); }
    QString GetTypeText() const override { return {}; }
    QString GetDesignation() const override { return {}; }
    void WriteResults() override { ++WriteCount; }
    void CheckResults(TVirtMashParams&) override { ++CheckCount; }
    QString GetParamsText() const override { return {}; }
    QString GetParamText(int) const override { return {}; }
    int GetParamCount() const override { return 0; }

    // The records the handles find (none once dropped or freed).
    TVirtNode* Node(int i = 0) const { return NodeRefs.at(i).Get(); }
    TVirtBranch* Branch(int i = 0) const { return BranchRefs.at(i).Get(); }

    QString Name;
    int32_t ID;
    std::vector<TVirtNodeRef> NodeRefs;
    std::vector<TVirtBranchRef> BranchRefs;
    int ClearResultsCount = 0;
    int UpdateTextCount = 0, WriteCount = 0, CheckCount = 0;
};

inline IVxPointKZ* FakePoint(int n)
{
    // Never dereferenced: a distinct address per point.
    static char storage[256];
    return reinterpret_cast<IVxPointKZ*>(&storage[n]);
}

// A scheme of test elements. Elements build first, lines after them, every run.
class TTestNet : public IVirtMashScheme {
public:
    struct TBuild {
        TVirtBranchStore* Branches;
        TVirtNodeStore* Nodes;
        TVirtNode* Ground;
    };
    using TRecipe = std::function<void(TBuild&)>;

    TTestOwner* AddOwner(const QString& name)
    {
        Owners.push_back(std::make_unique<TTestOwner>(name, static_cast<int32_t>(Owners.size()) + 1));
        return Owners.back().get();
    }

    // --- scheme seam ---
    void ClearElements() override
    {
        ++ClearCount;
        PointResults.clear();
        for (auto& o : Owners)
            o->ClearResults();
    }
    void BuildElements(
        TVirtMashParams&, TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) override
    {
        TBuild b{&Branches, &Nodes, GroundRef};
        for (auto& r : Elements)
            r(b);
        for (auto& r : Lines)
            r(b);
    }
    void UpdateBranchTexts() override
    {
        for (auto& o : Owners)
            o->UpdateBranchText();
    }
    void SetPointKZResults(IVxPointKZ* Point, double I3, double I2) override { PointResults[Point] = {I3, I2}; }
    QString GetDocumentCaption() const override { return QStringLiteral("Схема 1"); }

    // --- element models ---
    static TVirtNode* MakeNode(TBuild& b, TTestOwner* o, uint32_t flags, double unom, IVxPointKZ* point = nullptr)
    {
        TVirtNode* n = b.Nodes->Add(NewVirtNode(o, point));
        n->Flags = flags;
        n->UNom = unom;
        o->NodeRefs.push_back(b.Nodes->RefOf(n));
        return n;
    }
    static TVirtBranch* MakeBranch(TBuild& b, TTestOwner* o, TVirtNode* n1, TVirtNode* n2, uint32_t flags, TComplex z)
    {
        TVirtBranch* br = b.Branches->Add(NewVirtBranch(o, n1, n2));
        br->Flags = flags;
        br->Z = z;
        o->BranchRefs.push_back(b.Branches->RefOf(br));
        return br;
    }
    static void Reset(TTestOwner* o)
    {
        o->NodeRefs.clear();
        o->BranchRefs.clear();
    }

    // Source: U volts (standard), S in MVA.
    TTestOwner* Source(const QString& name, double u, double sMva, IVxPointKZ* point = nullptr)
    {
        TTestOwner* o = AddOwner(name);
        Elements.push_back([=](TBuild& b) {
            Reset(o);
            TVirtNode* n = MakeNode(b, o, nfSource | nfOutput, u, point);
            n->U = u;
            const TComplex z = CMake(1e-6, u * u / (sMva * 1e6));
            MakeBranch(b, o, n, nullptr, bfSource, z);
            n->J = CDiv(CFromReal(u / std::sqrt(3.0)), z);
        });
        return o;
    }
    // Cable between terminal ta of a and terminal tb of b (node indexes of the
    // owners); L in m, Ro/Xo in ohm/km.
    TTestOwner* Cable(const QString& name, TTestOwner* a, int ta, TTestOwner* bEnd, int tb, double l, double ro,
        double xo, int count = 1)
    {
        TTestOwner* o = AddOwner(name);
        Lines.push_back([=](TBuild& b) {
            Reset(o);
            o->NodeRefs = {a->NodeRefs.at(ta), bEnd->NodeRefs.at(tb)};
            TVirtNode* n1 = o->Node(0);
            TVirtNode* n2 = o->Node(1);
            if (n1 == n2)
                return; // a line with both ends on one node forms no branch
            double r = ro / 1000.0 * l / count;
            if (r <= 0)
                r = 1e-6;
            MakeBranch(b, o, n1, n2, bfCable | bfPassThrough, CMake(r, xo / 1000.0 * l / count));
        });
        return o;
    }
    TTestOwner* Coupling(const QString& name, IVxPointKZ* point = nullptr)
    {
        TTestOwner* o = AddOwner(name);
        Elements.push_back([=](TBuild& b) {
            Reset(o);
            MakeNode(b, o, nfBus, -1, point);
        });
        return o;
    }
    // Switching device; uStd is the standard voltage of its rating.
    TTestOwner* Switch(const QString& name, double uStd, bool on = true)
    {
        TTestOwner* o = AddOwner(name);
        Elements.push_back([=](TBuild& b) {
            Reset(o);
            TVirtNode* n0 = MakeNode(b, o, nfInput, uStd);
            TVirtNode* n1 = MakeNode(b, o, nfOutput | nfSwitchOutput, uStd);
            if (on)
                MakeBranch(b, o, n0, n1, bfProtective | bfPassThrough, CMake(0.0054, 0.0011));
            else
                MakeBranch(b, o, n0, n1, bfProtective | bfPassThrough | bfNoFault, CMake(1e6, 0));
        });
        return o;
    }
    // Two-winding transformer: S in kVA, rated u1/u2 in V, their standard levels,
    // Pk in kW, uk in per cent. X = sqrt((uk/100)^2 - (Pk/S)^2) * U1^2 / S.
    TTestOwner* Transformer(const QString& name, double sKva, double u1, double u2, double u1Std, double u2Std,
        double pkKw, double ukPercent, bool on = true)
    {
        TTestOwner* o = AddOwner(name);
        Elements.push_back([=](TBuild& b) {
            Reset(o);
            TVirtNode* n0 = MakeNode(b, o, nfInput, u1Std);
            TVirtNode* n1 = MakeNode(b, o, nfOutput | nfOwnLevel | nfSwitchOutput, u2Std);
            const double s = sKva * 1000, pk = pkKw * 1000;
            const double share = (ukPercent / 100) * (ukPercent / 100) - (pk / s) * (pk / s);
            TComplex z = CMake(pk * u1Std * u1Std / (s * s), std::sqrt(share) * u1Std * u1Std / s);
            uint32_t flags = bfTransformer | bfProtective;
            if (!on) {
                flags |= bfNoFault;
                z = CMake(1e6, 0);
            }
            TVirtBranch* br = MakeBranch(b, o, n0, n1, flags, z);
            br->Factor = u1 / u2;
        });
        return o;
    }
    // One-input consumer: P in kW, rated U in V with its standard level, cos, eta in per cent.
    TTestOwner* Motor(const QString& name, double pKw, double uStd, double cosf, double eta, double inom, double ipusk,
        double kspr = 1.0, IVxPointKZ* point = nullptr)
    {
        TTestOwner* o = AddOwner(name);
        Elements.push_back([=](TBuild& b) {
            Reset(o);
            TVirtNode* n = MakeNode(b, o, nfLoad | nfInput, uStd, point);
            if (inom < ipusk) {
                n->Flags |= nfMotorStart;
                n->J = CFromReal(ipusk);
            }
            const double p = pKw * 1000 * kspr / eta * 100;
            const double zAbs = uStd * uStd * cosf / p;
            MakeBranch(
                b, o, n, b.Ground, bfLoad | bfMotor | bfNoFault, CMake(zAbs * cosf, zAbs * std::sqrt(1 - cosf * cosf)));
        });
        return o;
    }
    // Double reactor (star equivalent): nodes input, output 1, output 2, star point.
    TTestOwner* DoubleReactor(const QString& name, double uStd, double inom, double pkKw, double ksv, double x)
    {
        TTestOwner* o = AddOwner(name);
        Elements.push_back([=](TBuild& b) {
            Reset(o);
            TVirtNode* n0 = MakeNode(b, o, nfInput, uStd);
            TVirtNode* n1 = MakeNode(b, o, nfOutput, uStd);
            TVirtNode* n2 = MakeNode(b, o, nfOutput, uStd);
            TVirtNode* n3 = MakeNode(b, o, nfStarPoint | nfNoFault, uStd);
            const double r = inom > 0 ? (pkKw * 1000 / 2) / (inom * inom) : 1e-6;
            MakeBranch(b, o, n0, n3, bfPassThrough, CMake(r, -ksv * x));
            MakeBranch(b, o, n1, n3, bfPassThrough, CMake(r, (1 + ksv) * x));
            MakeBranch(b, o, n2, n3, bfPassThrough, CMake(r, (1 + ksv) * x));
        });
        return o;
    }
    // Any records: the recipe fills the owner's nodes and branches itself.
    TTestOwner* Custom(const QString& name, std::function<void(TBuild&, TTestOwner*)> f, bool line = false)
    {
        TTestOwner* o = AddOwner(name);
        auto r = [=](TBuild& b) {
            Reset(o);
            f(b, o);
        };
        (line ? Lines : Elements).push_back(r);
        return o;
    }

    std::vector<std::unique_ptr<TTestOwner>> Owners;
    std::vector<TRecipe> Elements, Lines;
    std::map<IVxPointKZ*, std::pair<double, double>> PointResults;
    int ClearCount = 0;
};

// Reaches the machine's steps where a test runs them one by one.
struct TVirtMashAccess {
    // The admittance matrix in full, stamped from the branches.
    static TCMatrix DenseAdmittance(TVirtMash& m)
    {
        const int32_t n = static_cast<int32_t>(m.Nodes.size());
        TCMatrix y(n, n);
        for (const TVirtBranch* b : m.Branches) {
            if (b->Node1 == b->Node2)
                continue;
            const int32_t i = b->Node1->Index;
            y.Put(i, i, CAdd(y.Get(i, i), b->YBase));
            if (b->Node2 && !IsGroundNode(b->Node2)) {
                const int32_t j = b->Node2->Index;
                y.Put(j, j, CAdd(y.Get(j, j), b->YBase));
                y.Put(i, j, CSub(y.Get(i, j), b->YBase));
                y.Put(j, i, y.Get(i, j));
            }
        }
        return y;
    }

    // The steps of a run up to the impedances in the base: the records are ready
    // for the network solution. False when building or checking failed.
    static bool Prepare(TVirtMash& m, IVirtMashScheme* scheme, TVirtMashParams& p)
    {
        m.Panel = scheme;
        m.Params = &p;
        m.Clear();
        p.Errors.Clear();
        if (!m.BuildNetwork() || !m.CheckTopology())
            return false;
        m.ReduceToBase();
        return true;
    }
};

inline bool PrepareNetwork(TVirtMash& m, IVirtMashScheme* scheme, TVirtMashParams& p)
{
    return TVirtMashAccess::Prepare(m, scheme, p);
}

// How the couplings of a random network are joined beyond its tree.
enum class TNetShape {
    Radial, // a tree
    Rings,  // rings: a cable back from a coupling to one a few steps up its own feeder, and every
            // low-voltage chain closed on itself
    Ties,   // random ties: cables between couplings picked at random anywhere, and the
            // low-voltage chains closed
};

// A random network: sources, couplings joined by a tree of cables and switches, double
// reactors, jumpers, transformers to low-voltage chains, some devices switched off,
// joined further as Shape says. With Consumers, motors hang on couplings of both
// levels; without, nothing draws current and every node sits at the sources' level.
inline void ShapedNetwork(TTestNet& net, unsigned seed, int maxNodes, TNetShape shape, bool consumers = true)
{
    std::mt19937 gen(seed);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    const bool meshed = shape != TNetShape::Radial;
    std::vector<TTestOwner*> hv, lv690;
    std::vector<int> parent; // the coupling each coupling of hv is fed from (-1: a source's)
    int nodes = 0;
    int name = 0;
    auto nm = [&](const char* p) { return QString("%1%2").arg(p).arg(++name); };
    const int sources = 1 + pick(3);
    for (int s = 0; s < sources; ++s) {
        TTestOwner* g = net.Source(nm("G"), 6300, uni(20, 200), test::FakePoint(name));
        TTestOwner* c = net.Coupling(nm("K"), test::FakePoint(name));
        net.Cable(nm("W"), g, 0, c, 0, uni(5, 500), uni(0.1, 0.6), uni(0.06, 0.1));
        hv.push_back(c);
        parent.push_back(-1);
        nodes += 2;
    }
    const int hvTarget = maxNodes * 2 / 3;
    while (nodes < hvTarget) {
        const int fromIndex = pick(static_cast<int>(hv.size()));
        TTestOwner* from = hv[fromIndex];
        TTestOwner* c = net.Coupling(nm("K"), test::FakePoint(name % 200));
        if (pick(3) == 0) {
            TTestOwner* q = net.Switch(nm("Q"), 6300, pick(6) != 0);
            net.Cable(nm("W"), from, 0, q, 0, uni(5, 300), uni(0.1, 0.6), uni(0.06, 0.1));
            net.Cable(nm("W"), q, 1, c, 0, uni(5, 800), uni(0.1, 0.6), uni(0.06, 0.1));
            nodes += 3;
        } else {
            net.Cable(nm("W"), from, 0, c, 0, uni(5, 800), uni(0.1, 0.6), uni(0.06, 0.1));
            nodes += 1;
        }
        hv.push_back(c);
        parent.push_back(fromIndex);
        if (shape == TNetShape::Rings && pick(4) == 0) {
            // Back to a coupling 2 to 6 steps up the feeder: a ring of 3 to 7 cables.
            int up = fromIndex;
            for (int steps = 1 + pick(5); steps > 0 && parent[up] >= 0; --steps)
                up = parent[up];
            if (hv[up] != from)
                net.Cable(nm("W"), c, 0, hv[up], 0, uni(50, 800), uni(0.1, 0.6), uni(0.06, 0.1));
        }
        if (pick(8) == 0) { // a double reactor feeding two couplings
            TTestOwner* lr = net.DoubleReactor(nm("LR"), 6300, uni(600, 1600), uni(3, 8), uni(0.4, 0.6), uni(0.1, 0.3));
            TTestOwner* o1 = net.Coupling(nm("K"));
            TTestOwner* o2 = net.Coupling(nm("K"));
            net.Cable(nm("W"), c, 0, lr, 0, uni(5, 100), uni(0.1, 0.6), uni(0.06, 0.1));
            net.Cable(nm("W"), lr, 1, o1, 0, uni(5, 300), uni(0.1, 0.6), uni(0.06, 0.1));
            net.Cable(nm("W"), lr, 2, o2, 0, uni(5, 300), uni(0.1, 0.6), uni(0.06, 0.1));
            hv.push_back(o1);
            parent.push_back(static_cast<int>(hv.size()) - 2);
            hv.push_back(o2);
            parent.push_back(static_cast<int>(hv.size()) - 3);
            nodes += 6;
        }
        if (pick(10) == 0) { // a jumper of zero impedance to a new coupling
            TTestOwner* k = net.Coupling(nm("K"));
            net.Custom(
                nm("J"),
                [c, k](TTestNet::TBuild& bb, TTestOwner* o) {
                    TTestNet::MakeBranch(bb, o, c->Node(), k->Node(), bfPassThrough, ComplexZero);
                },
                true);
            hv.push_back(k);
            parent.push_back(static_cast<int>(hv.size()) - 2);
            nodes += 1;
        }
        if (consumers && pick(4) == 0) {
            TTestOwner* d = net.Motor(
                nm("D"), uni(50, 800), 6300, uni(0.75, 0.92), uni(88, 96), 60, pick(2) ? 400 : 0, uni(0.5, 1));
            net.Cable(nm("W"), c, 0, d, 0, uni(5, 300), uni(0.1, 0.6), uni(0.06, 0.1));
            nodes += 1;
        }
    }
    for (int m = 0; shape == TNetShape::Ties && m < 1 + static_cast<int>(hv.size()) / 5; ++m) {
        TTestOwner* x = hv[pick(static_cast<int>(hv.size()))];
        TTestOwner* y = hv[pick(static_cast<int>(hv.size()))];
        if (x != y)
            net.Cable(nm("W"), x, 0, y, 0, uni(50, 1500), uni(0.1, 0.6), uni(0.06, 0.1));
    }
    while (nodes < maxNodes - 4) {
        TTestOwner* from = hv[pick(static_cast<int>(hv.size()))];
        TTestOwner* t =
            net.Transformer(nm("T"), 400 + pick(3) * 230, 6000, 690, 6300, 690, uni(3, 6), uni(3.5, 5.5), pick(8) != 0);
        net.Cable(nm("W"), from, 0, t, 0, uni(5, 300), uni(0.1, 0.6), uni(0.06, 0.1));
        TTestOwner* prev = t;
        int prevTerm = 1;
        lv690.clear();
        nodes += 2;
        const int chain = 1 + pick(6);
        for (int k = 0; k < chain && nodes < maxNodes - 1; ++k) {
            TTestOwner* c = net.Coupling(nm("K"), test::FakePoint(name % 200));
            net.Cable(nm("W"), prev, prevTerm, c, 0, uni(10, 300), uni(0.2, 1.5), uni(0.07, 0.1));
            lv690.push_back(c);
            prev = c;
            prevTerm = 0;
            ++nodes;
            if (consumers && pick(2) == 0 && nodes < maxNodes) {
                TTestOwner* d =
                    net.Motor(nm("D"), uni(5, 110), 690, uni(0.75, 0.9), uni(85, 95), 60, pick(2) ? 350 : 0);
                net.Cable(nm("W"), c, 0, d, 0, uni(5, 200), uni(0.3, 2.0), uni(0.07, 0.1));
                ++nodes;
            }
        }
        if (meshed && lv690.size() > 2)
            net.Cable(nm("W"), lv690.front(), 0, lv690.back(), 0, uni(50, 400), uni(0.2, 1.5), uni(0.07, 0.1));
    }
    // An island no source reaches.
    TTestOwner* i1 = net.Coupling(nm("K"));
    TTestOwner* i2 = net.Coupling(nm("K"));
    net.Cable(nm("W"), i1, 0, i2, 0, 100, 0.2, 0.08);
}

// The random network with consumers, meshed by random ties unless asked otherwise.
inline void RandomNetwork(TTestNet& net, unsigned seed, int maxNodes, bool meshed = true)
{
    ShapedNetwork(net, seed, maxNodes, meshed ? TNetShape::Ties : TNetShape::Radial, true);
}

} // namespace varnex::test
