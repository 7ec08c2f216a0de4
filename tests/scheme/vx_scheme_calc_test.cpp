// A drawn scheme calculates what the same network built as records gives.

#include "drawn_scheme.h"

#include "platform/class_cast.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

// Source G (6 kV, 100 MVA) - cable W1 (1000 m, 0.2/0.08 ohm/km, N cables) - coupling M.
class DrawnN1 : public ::testing::Test {
protected:
    void Draw(TDrawnScheme& s, int n = 1)
    {
        G = s.Source("G", "6", "100", 0, 0);
        M = s.Place<TVxCabelMufta>("M", 200000, 0);
        W1 = s.Cable("W1", G, 1, M, 0, "1000", "0.2", "0.08", QString::number(n));
    }
    // The same network as records, run on a machine of its own.
    void RunRecords(int n = 1)
    {
        TTestOwner* g = Net.Source("G", 6300, 100);
        TTestOwner* m = Net.Coupling("M");
        Net.Cable("W1", g, 0, m, 0, 1000, 0.2, 0.08, n);
        ASSERT_TRUE(Records.Run(&Net, RecordParams));
    }

    TDrawnScheme S;
    TVxSource* G = nullptr;
    TVxCabelMufta* M = nullptr;
    TVxCable* W1 = nullptr;
    TTestNet Net;
    TVirtMash Records;
    TVirtMashParams RecordParams;
};

TEST_F(DrawnN1, SameFaultCurrentsAsRecords)
{
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        TDrawnScheme s;
        Draw(s, n);
        ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
        Net = TTestNet();
        TVirtMash records;
        TVirtMashParams p;
        TTestOwner* g = Net.Source("G", 6300, 100);
        TTestOwner* m = Net.Coupling("M");
        Net.Cable("W1", g, 0, m, 0, 1000, 0.2, 0.08, n);
        ASSERT_TRUE(records.Run(&Net, p));
        ExpectSameNetwork(VirtMash(), records);
        // And both what the method gives by hand.
        const double e = VirtBaseEmf;
        const TComplex z = CMake(1e-6 + 0.2 / n, 0.3969 + 0.08 / n);
        EXPECT_TRUE(NearRel(m->Node()->I3, e / CAbs(z), 1e-9));
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(M, "U вх"), 6300, 1e-12));
        // The results reach the elements' properties.
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(G, "I кз 3ф"), g->Node()->I3, 1e-12));
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(G, "I кз 2ф"), g->Node()->I2, 1e-12));
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(G, "U вых"), 6300, 1e-12));
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(W1, "I кз 3ф"), m->Node()->I3, 1e-12));
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(W1, "I кз 2ф"), m->Node()->I2, 1e-12));
        // The reference calculation agrees with the drawn scheme's records.
        const TReferenceResult ref = TVirtReference(VirtMash(), false).Run();
        for (size_t i = 0; i < VirtMash().Nodes.size(); ++i)
            EXPECT_TRUE(NearRel(VirtMash().Nodes[i]->I3, ref.I3[i], 1e-9)) << i;
    }
}

TEST_F(DrawnN1, TwoParallelCablesAsTwoLines)
{
    G = S.Source("G", "6", "100", 0, 0);
    M = S.Place<TVxCabelMufta>("M", 200000, 0);
    S.Cable("W1", G, 1, M, 0, "1000", "0.2", "0.08");
    S.Cable("W2", G, 0, M, 1, "1000", "0.2", "0.08");
    ASSERT_TRUE(S.Run()) << S.Errors().join('|').toStdString();
    TTestOwner* g = Net.Source("G", 6300, 100);
    TTestOwner* m = Net.Coupling("M");
    Net.Cable("W1", g, 0, m, 0, 1000, 0.2, 0.08);
    Net.Cable("W2", g, 0, m, 0, 1000, 0.2, 0.08);
    ASSERT_TRUE(Records.Run(&Net, RecordParams));
    ExpectSameNetwork(VirtMash(), Records);
    // As one line of two cables.
    EXPECT_TRUE(NearRel(TDrawnScheme::Value(M, "U вх"), 6300, 1e-12));
    EXPECT_TRUE(NearRel(m->Node()->I3, 8115.3941, 1e-7));
}

TEST_F(DrawnN1, PointsAndLabelsShowTheNewValues)
{
    Draw(S);
    TVxPointKZ* pg = G->AddPointKZ();
    TVxPointKZ* pm = M->AddPointKZ();
    ASSERT_NE(pg, nullptr);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pg->PlaceProp->GetValue(), 0x10000);
    EXPECT_EQ(pm->PlaceProp->GetValue(), 1);
    EXPECT_EQ(pg->OwnerControl(), G);
    EXPECT_EQ(G->AddPointKZ(), nullptr); // one terminal each
    EXPECT_EQ(M->AddPointKZ(), nullptr);
    // A point at a place the coupling does not have.
    TVxPointKZ* stray = TVxPointKZ::Create(&S.Panel, S.Panel.ActiveScheme(), S.DataLayer());
    stray->OwnerProp->SetOwnerControl(M);
    stray->PlaceProp->SetPlace(0x10000);
    TVxLabelText* label = CreateLabelText(M, M->UInProp, 0, nullptr, true, true, false, true);
    ASSERT_NE(label, nullptr);
    S.Panel.Modified = false;
    const int steps = S.Panel.History()->GetActionCount();
    ASSERT_TRUE(S.Run());
    RunRecords();
    ExpectSameNetwork(VirtMash(), Records);
    const double i3g = Records.Nodes[0]->I3, i3m = Records.Nodes[1]->I3;
    EXPECT_TRUE(NearRel(pg->I3Prop->GetValue(), i3g, 1e-12));
    EXPECT_TRUE(NearRel(pg->I2Prop->GetValue(), i3g * VirtTwoPhaseRatio, 1e-12));
    EXPECT_TRUE(NearRel(pm->I3Prop->GetValue(), i3m, 1e-12));
    EXPECT_TRUE(NearRel(pm->I2Prop->GetValue(), i3m * VirtTwoPhaseRatio, 1e-12));
    EXPECT_EQ(stray->I3Prop->GetValue(), 0);
    EXPECT_EQ(stray->I2Prop->GetValue(), 0);
    EXPECT_EQ(label->GetText().trimmed(), QStringLiteral("U вх = 6300 В"));
    EXPECT_FALSE(S.Panel.Modified);
    EXPECT_EQ(S.Panel.History()->GetActionCount(), steps);
    // A changed network: the next run shows its values everywhere.
    S.Set(G, "U ист", "0.69");
    ASSERT_TRUE(S.Run());
    EXPECT_EQ(label->GetText().trimmed(), QStringLiteral("U вх = 690 В"));
    EXPECT_LT(pm->I3Prop->GetValue(), i3m);
    EXPECT_TRUE(NearRel(pm->I3Prop->GetValue(), M->CalcNode(0)->I3, 1e-12));
}

TEST_F(DrawnN1, SavedAndLoadedSchemeCalculatesTheSame)
{
    Draw(S);
    const QByteArray bytes = SaveBytes(S.Panel);
    TDrawnScheme loaded;
    LoadBytes(loaded.Panel, bytes);
    ASSERT_TRUE(loaded.Run()) << loaded.Errors().join('|').toStdString();
    RunRecords();
    ExpectSameNetwork(VirtMash(), Records);
}

TEST_F(DrawnN1, RunLeavesNoUndoStepAndKeepsModified)
{
    Draw(S);
    S.Panel.Modified = false;
    const int steps = S.Panel.History()->GetActionCount();
    ASSERT_TRUE(S.Run());
    EXPECT_FALSE(S.Panel.Modified);
    EXPECT_EQ(S.Panel.History()->GetActionCount(), steps);
    const double i3 = TDrawnScheme::Value(M, "U вх");
    EXPECT_GT(i3, 0);
    // Undo takes back the last edit of the drawing, never a result.
    const double ikz = TDrawnScheme::Value(W1, "I кз 3ф");
    ASSERT_TRUE(S.Panel.History()->Undo());
    EXPECT_EQ(TDrawnScheme::Value(W1, "I кз 3ф"), ikz);
    EXPECT_EQ(TDrawnScheme::Value(M, "U вх"), i3);
    // Results are not stored.
    const QString text = QString::fromUtf8(SaveBytes(S.Panel));
    EXPECT_FALSE(text.contains(QStringLiteral("I кз 3ф")));
    EXPECT_FALSE(text.contains(QStringLiteral("U вх")));
    EXPECT_FALSE(text.contains(QStringLiteral("U вых")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ветвь")));
}

TEST(SchemeCalc, ClosedSchemeReleasesTheMachinesRecordsFirst)
{
    auto first = std::make_unique<TDrawnScheme>();
    auto* g = first->Source("G", "6", "100");
    auto* m = first->Place<TVxCabelMufta>("M", 200000, 0);
    first->Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    ASSERT_TRUE(first->Run());
    ASSERT_FALSE(VirtMash().Nodes.empty());
    first.reset();
    EXPECT_TRUE(VirtMash().Nodes.empty());
    EXPECT_TRUE(VirtMash().Branches.empty());
    // The next run never reaches the scheme that went (checked under ASan).
    TDrawnScheme second;
    auto* g2 = second.Source("G", "6", "100");
    auto* m2 = second.Place<TVxCabelMufta>("M", 200000, 0);
    second.Cable("W1", g2, 1, m2, 0, "1000", "0.2", "0.08");
    EXPECT_TRUE(second.Run());
}

TEST(SchemeCalc, RunOfAnotherSchemeKeepsTheResultsOfTheFirst)
{
    TDrawnScheme a, b;
    for (TDrawnScheme* s : {&a, &b}) {
        auto* g = s->Source("G", "6", s == &a ? "100" : "50");
        auto* m = s->Place<TVxCabelMufta>("M", 200000, 0);
        s->Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    }
    ASSERT_TRUE(a.Run());
    auto* ga = a.Panel.Schemes()->GetScheme(0)->FindChildByName("G");
    const double i3 = TDrawnScheme::Value(ga, "I кз 3ф");
    ASSERT_TRUE(b.Run());
    EXPECT_EQ(TDrawnScheme::Value(ga, "I кз 3ф"), i3);
    EXPECT_EQ(static_cast<TVxSource*>(ga)->CalcNode(0), nullptr); // its records are gone
}

TEST(SchemeCalc, GroupsOnTheDataLayerTakePartOtherLayersDoNot)
{
    TDrawnScheme s;
    auto* g = s.Source("G", "6", "100");
    auto* m = s.Place<TVxCabelMufta>("M", 200000, 0);
    s.Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    s.Panel.UnselectAll();
    s.Panel.Select(g);
    s.Panel.Select(m);
    TFlexControl* group = s.Panel.Group(nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Layer(), s.DataLayer());
    ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
    EXPECT_TRUE(NearRel(TDrawnScheme::Value(m, "U вх"), 6300, 1e-12));
    EXPECT_GT(TDrawnScheme::Value(g, "I кз 3ф"), 0);
    // The same group on the background layer: nothing of it is calculated, and
    // the cable left on the data layer no longer reaches the records its ends
    // had in the last run (checked under ASan).
    group->SetLayer(s.Panel.Layers()->GetLayer(0));
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(s.Errors(), (QStringList{"e00Схема не содержит источников ", "e00Схема не содержит элементов "}));
    EXPECT_EQ(g->CalcNode(0), nullptr);
    EXPECT_EQ(TDrawnScheme::Value(m, "U вх"), 6300) << "results of objects off the data layer stay as they were";
}

} // namespace

namespace {

// Random small radial networks (a source feeding a tree of couplings through
// cables, some of them of two parallel cables, some couplings joined by a
// second line), drawn with the panel's operations at random link points,
// calculate what the same networks built as records give.
TEST(SchemeCalc, RandomRadialNetworksCalculateAsTheirRecords)
{
    std::mt19937 gen(40);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    // Values as a user types them: a few decimals.
    auto typed = [&](int lo, int hi, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return std::uniform_int_distribution<int>(int(lo * scale), int(hi * scale))(gen) / scale;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TDrawnScheme s;
        TTestNet net;
        const double sMva = typed(20, 200, 1);
        auto* g = s.Source("G", "6", QString::number(sMva));
        TTestOwner* rg = net.Source("G", 6300, sMva);
        const int couplings = 1 + pick(10);
        std::vector<TFlexControl*> drawn{g};
        std::vector<TTestOwner*> records{rg};
        for (int k = 0; k < couplings; ++k) {
            drawn.push_back(s.Place<TVxCabelMufta>(QStringLiteral("M%1").arg(k), 60000 * (k + 1), 0));
            records.push_back(net.Coupling(QStringLiteral("M%1").arg(k)));
        }
        struct TLine {
            int From, To, N;
            double L, Ro, Xo;
        };
        std::vector<TLine> lines;
        for (int k = 1; k <= couplings; ++k)
            lines.push_back({pick(k), k, 1 + pick(2), typed(5, 800, 0), typed(0, 1, 3) + 0.05, typed(0, 1, 3) + 0.06});
        // A mesh now and then: a second line between two couplings.
        if (couplings >= 2 && pick(2))
            lines.push_back({1 + pick(couplings), 1 + pick(couplings), 1, typed(5, 800, 0), 0.3, 0.08});
        for (size_t i = 0; i < lines.size(); ++i) {
            const TLine& l = lines[i];
            const int points = [&](TFlexControl* c) { return c->GetLinkPointCount(); }(drawn[size_t(l.From)]);
            s.Cable(QStringLiteral("W%1").arg(i), drawn[size_t(l.From)], pick(points), drawn[size_t(l.To)],
                pick(drawn[size_t(l.To)]->GetLinkPointCount()), QString::number(l.L), QString::number(l.Ro),
                QString::number(l.Xo), QString::number(l.N));
            net.Cable(QStringLiteral("W%1").arg(i), records[size_t(l.From)], 0, records[size_t(l.To)], 0, l.L, l.Ro,
                l.Xo, l.N);
        }
        ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
        TVirtMash machine;
        TVirtMashParams params;
        ASSERT_TRUE(machine.Run(&net, params));
        // Typed values reach SI units through their unit's power of ten, the
        // records divide: impedances agree to the last bits. A network without
        // loads carries no current: its ends differ by rounding alone, which is
        // no drop, so no current is shown and no rating of 0 is exceeded.
        EXPECT_EQ(s.Params.Protections.ToStringList(), QStringList());
        EXPECT_EQ(params.Protections.ToStringList(), QStringList());
        const TVirtMash& d = VirtMash();
        ASSERT_EQ(d.Nodes.size(), machine.Nodes.size());
        ASSERT_EQ(d.Branches.size(), machine.Branches.size());
        for (size_t i = 0; i < d.Nodes.size(); ++i) {
            const TVirtNode* a = d.Nodes[i];
            const TVirtNode* b = machine.Nodes[i];
            EXPECT_EQ(a->Flags, b->Flags) << "node " << i;
            EXPECT_EQ(a->U, b->U) << "node " << i;
            EXPECT_TRUE(NearRel(a->ULine, b->ULine, 1e-12)) << "node " << i;
            EXPECT_TRUE(NearRel(a->I3, b->I3, 1e-12)) << "node " << i;
            EXPECT_TRUE(NearRel(a->I2, b->I2, 1e-12)) << "node " << i;
        }
        for (size_t i = 0; i < d.Branches.size(); ++i) {
            const TVirtBranch* a = d.Branches[i];
            const TVirtBranch* b = machine.Branches[i];
            EXPECT_EQ(a->Flags, b->Flags) << "branch " << i;
            EXPECT_TRUE(NearRel(a->Z, b->Z, 1e-15)) << "branch " << i;
            EXPECT_EQ(CAbs(a->I), 0.0) << "branch " << i;
            EXPECT_EQ(CAbs(b->I), 0.0) << "branch " << i;
            EXPECT_EQ(CAbs(a->DU), 0.0) << "branch " << i;
            EXPECT_TRUE(NearRel(a->IKZ3, b->IKZ3, 1e-12)) << "branch " << i;
            EXPECT_TRUE(NearRel(a->IKZ2, b->IKZ2, 1e-12)) << "branch " << i;
            EXPECT_TRUE(NearRel(a->IZoneMin, b->IZoneMin, 1e-12)) << "branch " << i;
        }
        // And the results reach the drawn elements.
        for (int k = 1; k <= couplings; ++k)
            EXPECT_TRUE(
                NearRel(TDrawnScheme::Value(drawn[size_t(k)], "U вх"), CAbs(records[size_t(k)]->Node()->ULine), 1e-12))
                << k;
    }
}

} // namespace

namespace {

// Every handle an element of the document holds, copied out.
struct THandles {
    std::vector<std::pair<TFlexControl*, TVirtNodeRef>> Nodes;
    std::vector<std::pair<TFlexControl*, TVirtBranchRef>> Branches;
};

THandles HandlesOf(TDrawnScheme& s)
{
    THandles h;
    TFlexCustomScheme* scheme = s.Panel.Schemes()->GetScheme(0);
    for (TFlexControl* control : scheme->Children()) {
        if (auto* element = ClassCast<TVxElementBase>(control)) {
            for (const TVirtNodeRef& ref : element->CalcNodes)
                h.Nodes.emplace_back(control, ref);
            for (const TVirtBranchRef& ref : element->CalcBranches)
                h.Branches.emplace_back(control, ref);
        } else if (auto* line = ClassCast<TVxLineBase>(control)) {
            for (const TVirtNodeRef& ref : line->CalcNodes)
                h.Nodes.emplace_back(control, ref);
            h.Branches.emplace_back(control, line->CalcBranchRef);
        }
    }
    return h;
}

// Two documents calculated in turn by the program's one machine while their
// elements are deleted, the deletions undone and redone, and a document closed
// and opened anew, in random order. Whatever came between, a handle an element
// holds finds nothing or a record the machine holds now, of that element; and
// once a document is calculated again, or another one is, or it is closed,
// none of the handles its elements held finds anything (ASan reports any
// read of a freed record).
TEST(SchemeCalc, NoHandleReachesAFreedRecordWhateverHappensBetweenRuns)
{
    std::mt19937 gen(64);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    auto draw = [](TDrawnScheme& s) {
        TFlexControl* from = s.Source("G", "6", "100");
        int fromPoint = 1;
        for (int k = 1; k <= 4; ++k) {
            auto* m = s.Place<TVxCabelMufta>(QStringLiteral("M%1").arg(k), 60000 * k, 0);
            s.Cable(QStringLiteral("W%1").arg(k), from, fromPoint, m, 0, "100", "0.2", "0.08");
            from = m;
            fromPoint = 0;
        }
    };
    std::array<std::unique_ptr<TDrawnScheme>, 2> docs;
    for (auto& d : docs) {
        d = std::make_unique<TDrawnScheme>();
        draw(*d);
    }
    // Handles copied out of the documents before the records they named were
    // freed: they must find nothing from then on.
    std::vector<TVirtNodeRef> staleNodes;
    std::vector<TVirtBranchRef> staleBranches;
    auto retire = [&](TDrawnScheme& s) {
        const THandles h = HandlesOf(s);
        for (const auto& [owner, ref] : h.Nodes)
            staleNodes.push_back(ref);
        for (const auto& [owner, ref] : h.Branches)
            staleBranches.push_back(ref);
    };
    int runs = 0, found = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        TDrawnScheme& s = *docs[size_t(pick(2))];
        switch (pick(6)) {
        case 0:
        case 1: // a run frees the records of the last one, of whichever document
            for (auto& d : docs)
                retire(*d);
            runs += s.Run() ? 1 : 0;
            break;
        case 2: { // an element or a line deleted
            std::vector<TFlexControl*> children = s.Panel.Schemes()->GetScheme(0)->Children();
            if (children.empty())
                break;
            s.Panel.UnselectAll();
            s.Panel.Select(children[size_t(pick(int(children.size())))]);
            s.Panel.DeleteSelection();
            break;
        }
        case 3: s.Panel.History()->Undo(); break;
        case 4: s.Panel.History()->Redo(); break;
        case 5: { // a document closed and another drawn
            auto& d = docs[size_t(pick(2))];
            retire(*d);
            d = std::make_unique<TDrawnScheme>();
            draw(*d);
            break;
        }
        }
        for (const TVirtNodeRef& ref : staleNodes)
            ASSERT_EQ(ref.Get(), nullptr);
        for (const TVirtBranchRef& ref : staleBranches)
            ASSERT_EQ(ref.Get(), nullptr);
        const TVirtMash& machine = VirtMash();
        const std::set<const TVirtNode*> liveNodes(machine.Nodes.begin(), machine.Nodes.end());
        const std::set<const TVirtBranch*> liveBranches(machine.Branches.begin(), machine.Branches.end());
        for (auto& d : docs) {
            const THandles h = HandlesOf(*d);
            for (const auto& [owner, ref] : h.Nodes)
                if (const TVirtNode* n = ref.Get()) {
                    ++found;
                    ASSERT_TRUE(liveNodes.count(n));
                    // A line's free end is a node of its own; its other ends
                    // are the nodes of the elements there.
                    if (!ClassCast<TVxLineBase>(owner)) {
                        EXPECT_EQ(n->Owner, dynamic_cast<IVxElement*>(owner));
                    }
                }
            for (const auto& [owner, ref] : h.Branches)
                if (const TVirtBranch* b = ref.Get()) {
                    ASSERT_TRUE(liveBranches.count(b));
                    EXPECT_EQ(b->Owner, dynamic_cast<IVxElement*>(owner));
                }
        }
    }
    EXPECT_GT(runs, 20);
    EXPECT_GT(found, 1000);
    EXPECT_GT(staleNodes.size(), 100u);
}

} // namespace
