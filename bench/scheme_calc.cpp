// A run of the calculation on a drawn scheme (elements and cables on a scheme panel,
// the results written back into their properties) against the same network
// built as records and run on a machine of its own, in the same process. The
// scheme is made of mining sections side by side, each a source feeding a tree
// of couplings through cables (250 elements a section), from 250 to 2000
// elements. Prints the drawn run's time as a multiple of the records' at each
// size and the growth exponents of both (least squares over the sizes).
//
// Besides, mixed sections of 2000 elements: each a source feeding through a
// breaker a 6 kV tree of couplings with motors, and substations (breaker,
// transformer) feeding 690 V chains of couplings with motors; every element
// checks its inputs and writes and checks its results.
#include "bench/ratio_reporter.h"
#include "platform/class_cast.h"
#include "scheme/calc/virt_mash.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_calc_scheme.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_dest.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_node.h"
#include "scheme/vx_source.h"
#include "scheme/vx_switching.h"
#include "scheme/vx_transformator.h"
#include "tests/scheme/calc/virt_net.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using namespace varnex;

// A section's share of the element count: with 250, (250 - 1) / 2 = 124 couplings, so the source,
// 124 couplings and 124 cables make 249 elements.
constexpr int SectionElements = 250;

// The program's element class of a caption, from the class table (the one
// place that names the class).
TFlexControlClass ClassOfCaption(const char* caption)
{
    // Linear scan of the class table by caption; a caption with no row throws, so a renamed
    // caption stops the benchmark instead of creating some other element.
    for (const TVxClassDescription& row : VxClassDescriptions())
        if (row.Caption == QString::fromUtf8(caption))
            return row.Class;
    throw std::runtime_error(std::string("no element class ") + caption);
}

// A source of the class table's "Источник", and a coupling of its "Кабельная муфта".
TVxSource0* NewSource(TVxFlexPanel& panel, TFlexLayer* data)
{
    // The class lookup runs only on the first call; later calls reuse the cached class.
    static const TFlexControlClass cls = ClassOfCaption("Источник");
    return ClassCast<TVxSource0>(CreateControl(cls, &panel, panel.ActiveScheme(), data));
}
TVxElementBase* NewCoupling(TVxFlexPanel& panel, TFlexLayer* data)
{
    static const TFlexControlClass cls = ClassOfCaption("Кабельная муфта");
    return ClassCast<TVxElementBase>(CreateControl(cls, &panel, panel.ActiveScheme(), data));
}

// One section: the source, then couplings each fed by a cable from the source
// or from an earlier coupling of the section.
struct TSectionPlan {
    // To indexes the section's couplings; From is -1 or the index of an earlier coupling, so each
    // coupling is fed by exactly one cable and the section is a tree.
    struct TCable {
        int From; // -1: the source, else a coupling
        int To;
        double L, Ro, Xo;
    };
    double SMva;
    std::vector<TCable> Cables;
};

std::vector<TSectionPlan> Plan(int elements)
{
    // The fixed seed makes every call return the same plans, which is what lets the drawn scheme
    // and the records be the same network.
    std::mt19937 gen(11);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    std::vector<TSectionPlan> plans;
    // Sections are cut 250 elements at a time: 2000 gives eight sections of 124 couplings; 300
    // gives one of 124 and one of (50 - 1) / 2 = 24.
    for (int left = elements; left > 0; left -= SectionElements) {
        const int couplings = (std::min(left, SectionElements) - 1) / 2;
        TSectionPlan p;
        p.SMva = uni(20, 200);
        for (int k = 0; k < couplings; ++k) {
            // The first coupling always hangs on the source; a later one picks uniformly among the
            // source and the couplings before it, so no cycle can form.
            const int from = k == 0 ? -1 : std::uniform_int_distribution<int>(-1, k - 1)(gen);
            // A braced list evaluates its elements left to right, so L, Ro and Xo are drawn in
            // that order on every run, and the records' plan draws the same values.
            p.Cables.push_back({from, k, uni(5, 500), uni(0.1, 0.6), uni(0.06, 0.1)});
        }
        plans.push_back(p);
    }
    return plans;
}

struct TDrawn {
    TVxFlexPanel Panel{nullptr};
    // Panel is declared before Calc, so the panel exists when the reference to its calculation is
    // taken; reordering these members would bind Calc to an unbuilt panel.
    TVxCalcScheme& Calc = Panel.Calculation();
    TVirtMashParams Params;
    int Elements = 0;

    explicit TDrawn(int elements)
    {
        Panel.NewDocument();
        // Makes sure the document has at least three layers, so that layer 2 exists for the
        // elements.
        while (Panel.Layers()->GetChildCount() < 3)
            Panel.Layers()->NewLayer();
        TFlexLayer* data = Panel.Layers()->GetLayer(2);
        Panel.SetActiveLayer(data);
        // Undo recording is off while thousands of elements are created and is switched back on at
        // the end.
        Panel.History()->DisableRecording();
        int y = 0;
        for (const TSectionPlan& p : Plan(elements)) {
            TVxSource0* g = NewSource(Panel, data);
            g->UProp->SetValue(6);
            g->SProp->SetValue(p.SMva);
            g->IkzProp->SetValue(10);
            g->SetTop(y);
            std::vector<TVxElementBase*> couplings;
            for (size_t k = 0; k < p.Cables.size(); ++k) {
                TVxElementBase* m = NewCoupling(Panel, data);
                // Couplings are spaced 40000 units apart along a row; each section gets its own
                // row, 100000 units below the last.
                m->SetLeft(static_cast<int32_t>(k + 1) * 40000);
                m->SetTop(y);
                couplings.push_back(m);
            }
            // The count is one for the source, then two per cable, the cable and the coupling it
            // feeds.
            ++Elements;
            for (const auto& c : p.Cables) {
                TVxElementBase* from =
                    c.From < 0 ? static_cast<TVxElementBase*>(g) : couplings[static_cast<size_t>(c.From)];
                TVxElementBase* to = couplings[static_cast<size_t>(c.To)];
                auto* w = TVxCable::Create(&Panel, Panel.ActiveScheme(), data);
                w->SetRerouteMode(2); // never: the benchmark measures the calculation
                w->LinkAProp->SetLinkedControl(from);
                // Each cable end is linked at the top-left corner of its element.
                w->LinkAProp->SetLinkPoint({from->GetLeft(), from->GetTop()});
                w->LinkBProp->SetLinkedControl(to);
                w->LinkBProp->SetLinkPoint({to->GetLeft(), to->GetTop()});
                w->LProp->SetValue(c.L);
                w->RoProp->SetValue(c.Ro);
                w->XoProp->SetValue(c.Xo);
                Elements += 2;
            }
            y += 100000;
        }
        Panel.History()->EnableRecording();
    }
};

struct TRecords {
    test::TTestNet Net;
    TVirtMash Mash;
    TVirtMashParams Params;

    // Builds the plan's network as test records, with each cable's From and To resolved through
    // its own section's source and couplings.
    explicit TRecords(int elements)
    {
        // In the drawn scheme's order: elements (sources and their couplings by
        // section), then the cables.
        std::vector<std::pair<test::TTestOwner*, std::vector<test::TTestOwner*>>> sections;
        const std::vector<TSectionPlan> plans = Plan(elements);
        for (const TSectionPlan& p : plans) {
            test::TTestOwner* g = Net.Source("G", 6300, p.SMva);
            std::vector<test::TTestOwner*> couplings;
            for (size_t k = 0; k < p.Cables.size(); ++k)
                couplings.push_back(Net.Coupling("M"));
            sections.push_back({g, couplings});
        }
        for (size_t s = 0; s < plans.size(); ++s)
            for (const auto& c : plans[s].Cables)
                Net.Cable("W", c.From < 0 ? sections[s].first : sections[s].second[static_cast<size_t>(c.From)], 0,
                    sections[s].second[static_cast<size_t>(c.To)], 0, c.L, c.Ro, c.Xo);
    }
};

void BM_DrawnScheme(benchmark::State& state)
{
    // Building the scheme stays outside the timed loop; only the calculation is measured, and the
    // nodes counter reads VirtMash() after the last run.
    TDrawn d(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!d.Calc.Run(d.Params))
            state.SkipWithError("the drawn scheme does not calculate");
    state.counters["elements"] = d.Elements;
    state.counters["nodes"] = static_cast<double>(VirtMash().Nodes.size());
}

void BM_Records(benchmark::State& state)
{
    TRecords r(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!r.Mash.Run(&r.Net, r.Params))
            state.SkipWithError("the records do not calculate");
    state.counters["nodes"] = static_cast<double>(r.Mash.Nodes.size());
}

// These sizes must equal the benchmarks' arguments, since Exponent and main find the results under
// names such as "BM_DrawnScheme/250".
const int Sizes[] = {250, 500, 1000, 2000};

BENCHMARK(BM_DrawnScheme)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Records)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Mixed sections

constexpr int32_t Mm = 4000;

// Elements of the families as plain boxes.
#define BENCH_BOX(Name, Family, WidthMm, HeightMm)                                                                     \
    class Name : public Family {                                                                                       \
        VARNEX_VX_ELEMENT(Name, Family)                                                                                \
    public:                                                                                                            \
        static QString ClassCaption() { return QStringLiteral(#Name); }                                                \
                                                                                                                       \
    protected:                                                                                                         \
        using Family::Family;                                                                                          \
        void InitControl() override                                                                                    \
        {                                                                                                              \
            WidthProp->SetValue(WidthMm* Mm);                                                                          \
            HeightProp->SetValue(HeightMm* Mm);                                                                        \
            Family::InitControl();                                                                                     \
        }                                                                                                              \
    }

// The width and height are set in millimetres times Mm before the family's own InitControl, so the
// switch is 8 × 4000 = 32000 by 48000 units.
BENCH_BOX(TBenchSwitch, TVxCommutator0, 8, 12);
BENCH_BOX(TBenchTransformer, TVxTransformator0, 10, 14);
BENCH_BOX(TBenchMotor, TVxDest0, 8, 8);

#undef BENCH_BOX

struct TMixedPlan {
    enum TKind { Source, Switch, Transformer, Coupling, Motor };
    struct TItem {
        TKind Kind;
        // The four numbers mean different things per kind: the source uses only A, the transformer
        // A to C, and the motor all four; switches and couplings use none.
        double A = 0, B = 0, C = 0, D = 0; // source: S MVA; transformer: S kVA, Pk kW, uk %;
                                           // motor: P kW, U V, cos, efficiency %
        double INom = 0, IPusk = 0;        // motor's
    };
    struct TCable {
        // Terminal 0 is an element's input and 1 its output, as the drawn scheme's point lambda
        // places them; the plan always draws cables into terminal 0.
        int From, FromTerminal, To, ToTerminal;
        double L, Ro, Xo;
    };
    std::vector<TItem> Items;
    std::vector<TCable> Cables;
    int Sections = 0;
};

// The motor's rated current: the one its power gives, so that it passes its check.
double MotorCurrent(double pKw, double u, double cosf, double eta)
{
    // Current from P·1000 / (U·cos·η·√3) with η in percent, so the factor 100 restores it; 100 kW
    // at 660 V, cos 0.8 and 90 % gives 121.497, rounded to 121 A.
    return std::round(pKw * 1000 / u / cosf / eta / std::sqrt(3.0) * 100);
}

TMixedPlan MixedPlan(int elements)
{
    // A fixed seed of its own, so TDrawnMixed and TRecordsMixed each get an identical plan on
    // every call.
    std::mt19937 gen(29);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    TMixedPlan plan;
    for (int left = elements; left > 0; left -= SectionElements) {
        const int target = std::min(left, SectionElements);
        int count = 0;
        // Items and cables both add to count, so a section's target of up to 250 covers both.
        auto item = [&](TMixedPlan::TItem it) {
            plan.Items.push_back(it);
            ++count;
            return static_cast<int>(plan.Items.size()) - 1;
        };
        auto cable = [&](int from, int ft, int to, double lo, double hi, double roLo, double roHi) {
            plan.Cables.push_back({from, ft, to, 0, uni(lo, hi), uni(roLo, roHi), uni(0.06, 0.1)});
            ++count;
        };
        auto motor = [&](bool lv) {
            const double p = lv ? uni(5, 110) : uni(200, 800);
            const double u = lv ? 660 : 6000;
            const double cosf = uni(0.75, 0.9), eta = uni(85, 95);
            const double inom = MotorCurrent(p, u, cosf, eta);
            // Half the motors get a starting current of six times the rated one; the others get 0.
            return item({TMixedPlan::Motor, p, u, cosf, eta, inom, pick(2) ? 6 * inom : 0});
        };
        // Every section opens with source, breaker, the first 6 kV coupling and two cables, which
        // makes count 5.
        const int g = item({TMixedPlan::Source, uni(50, 200)});
        const int q0 = item({TMixedPlan::Switch});
        cable(g, 0, q0, 5, 50, 0.1, 0.3);
        std::vector<int> hv{item({TMixedPlan::Coupling})};
        cable(q0, 1, hv[0], 5, 50, 0.1, 0.3);
        // Each branch adds at least two (a coupling or motor and its cable), so a section ends at
        // target - 1 or target.
        while (count < target - 1) {
            const int room = target - count;
            const int from = hv[static_cast<size_t>(pick(static_cast<int>(hv.size())))];
            // r below 2 builds a substation only if at least 8 remain; otherwise r below 4 hangs a
            // 6 kV motor; the remaining 60 % add a 6 kV coupling that later elements may hang on.
            const int r = pick(10);
            if (r < 2 && room >= 8) {
                // A substation: breaker, transformer, a 690 V chain of couplings with motors.
                const int q = item({TMixedPlan::Switch});
                cable(from, 0, q, 5, 100, 0.1, 0.4);
                const int t = item({TMixedPlan::Transformer, pick(2) ? 400.0 : 630.0, uni(3, 6), uni(3.5, 5.5)});
                cable(q, 1, t, 5, 300, 0.1, 0.4);
                int prev = t, prevTerminal = 1;
                // One to five couplings, stopping early once fewer than four remain, which leaves
                // room for a coupling with its cable and a motor with its cable.
                for (int k = 1 + pick(5); k > 0 && target - count >= 4; --k) {
                    const int c = item({TMixedPlan::Coupling});
                    // The first coupling is fed from the transformer's output terminal, later ones
                    // from the previous coupling's terminal 0.
                    cable(prev, prevTerminal, c, 10, 200, 0.2, 1.0);
                    prev = c;
                    prevTerminal = 0;
                    if (pick(3) != 0)
                        cable(c, 0, motor(true), 5, 150, 0.3, 2.0);
                }
            } else if (r < 4) {
                cable(from, 0, motor(false), 5, 300, 0.1, 0.6);
            } else {
                const int c = item({TMixedPlan::Coupling});
                cable(from, 0, c, 5, 500, 0.1, 0.6);
                hv.push_back(c);
            }
        }
        ++plan.Sections;
    }
    return plan;
}

struct TDrawnMixed {
    TVxFlexPanel Panel{nullptr};
    TVxCalcScheme& Calc = Panel.Calculation();
    TVirtMashParams Params;
    int Elements = 0;

    // KCh is set to the same 1.2 in TRecordsMixed, so both sides calculate with the same
    // parameters.
    explicit TDrawnMixed(int elements)
    {
        Params.KCh = 1.2;
        Panel.NewDocument();
        while (Panel.Layers()->GetChildCount() < 3)
            Panel.Layers()->NewLayer();
        TFlexLayer* data = Panel.Layers()->GetLayer(2);
        Panel.SetActiveLayer(data);
        Panel.History()->DisableRecording();
        const TMixedPlan plan = MixedPlan(elements);
        std::vector<TVxElementBase*> items;
        for (size_t i = 0; i < plan.Items.size(); ++i) {
            const TMixedPlan::TItem& it = plan.Items[i];
            TVxElementBase* e = nullptr;
            switch (it.Kind) {
            case TMixedPlan::Source: {
                TVxSource0* g = NewSource(Panel, data);
                g->UProp->SetValue(6);
                g->SProp->SetValue(it.A);
                g->IkzProp->SetValue(10);
                e = g;
                break;
            }
            case TMixedPlan::Switch: {
                auto* q = TBenchSwitch::Create(&Panel, Panel.ActiveScheme(), data);
                q->UNomProp->SetValue(6000);
                q->INomProp->SetValue(630);
                q->IUstProp->SetValue(1000);
                e = q;
                break;
            }
            case TMixedPlan::Transformer: {
                auto* t = TBenchTransformer::Create(&Panel, Panel.ActiveScheme(), data);
                t->SNomProp->SetValue(it.A);
                t->U1NomProp->SetValue(6000);
                t->U2NomProp->SetValue(690);
                // Secondary rated current from the rated power: 400 kVA gives 400000 / 690 / √3 ≈
                // 334.7 A.
                t->I2NomProp->SetValue(it.A * 1000 / 690 / std::sqrt(3.0));
                t->PkzProp->SetValue(it.B);
                t->UkzProp->SetValue(it.C);
                t->IUstProp->SetValue(1000);
                e = t;
                break;
            }
            case TMixedPlan::Coupling: e = NewCoupling(Panel, data); break;
            case TMixedPlan::Motor: {
                auto* m = TBenchMotor::Create(&Panel, Panel.ActiveScheme(), data);
                m->Input.PNom->SetValue(it.A);
                m->Input.UNom->SetValue(it.B);
                m->Input.Cos->SetValue(it.C);
                m->Input.Kpd->SetValue(it.D);
                m->Input.Kspr->SetValue(1);
                m->Input.INom->SetValue(it.INom);
                m->Input.IPusk->SetValue(it.IPusk);
                e = m;
                break;
            }
            }
            // Elements are laid out on a grid of 64 per row, 80000 units apart across and 100000
            // down.
            e->SetLeft(static_cast<int32_t>(i % 64) * 80000);
            e->SetTop(static_cast<int32_t>(i / 64) * 100000);
            items.push_back(e);
            ++Elements;
        }
        // An input at the middle of the top edge, an output at the middle of
        // the bottom one.
        auto point = [](TVxElementBase* e, int terminal) {
            return TPoint{e->GetLeft() + e->GetWidth() / 2, e->GetTop() + (terminal == 0 ? 0 : e->GetHeight())};
        };
        for (const TMixedPlan::TCable& c : plan.Cables) {
            TVxElementBase* from = items[static_cast<size_t>(c.From)];
            TVxElementBase* to = items[static_cast<size_t>(c.To)];
            auto* w = TVxCable::Create(&Panel, Panel.ActiveScheme(), data);
            w->LinkAProp->SetLinkedControl(from);
            w->LinkAProp->SetLinkPoint(point(from, c.FromTerminal));
            w->LinkBProp->SetLinkedControl(to);
            w->LinkBProp->SetLinkPoint(point(to, c.ToTerminal));
            // The cable is routed once between its link points, then rerouting is switched off.
            w->Reroute();
            w->SetRerouteMode(2); // never: the benchmark measures the calculation
            w->LProp->SetValue(c.L);
            w->RoProp->SetValue(c.Ro);
            w->XoProp->SetValue(c.Xo);
            w->IdProp->SetValue(300);
            ++Elements;
        }
        Panel.History()->EnableRecording();
    }
};

struct TRecordsMixed {
    test::TTestNet Net;
    TVirtMash Mash;
    TVirtMashParams Params;

    explicit TRecordsMixed(int elements)
    {
        Params.KCh = 1.2;
        const TMixedPlan plan = MixedPlan(elements);
        std::vector<test::TTestOwner*> items;
        for (const TMixedPlan::TItem& it : plan.Items) {
            switch (it.Kind) {
            case TMixedPlan::Source: items.push_back(Net.Source("G", 6300, it.A)); break;
            case TMixedPlan::Switch: items.push_back(Net.Switch("Q", 6300)); break;
            case TMixedPlan::Transformer:
                items.push_back(Net.Transformer("T", it.A, 6000, 690, 6300, 690, it.B, it.C));
                break;
            case TMixedPlan::Coupling: items.push_back(Net.Coupling("K")); break;
            case TMixedPlan::Motor:
                items.push_back(Net.Motor("M", it.A, NearestStdVoltage(it.B), it.C, it.D, it.INom, it.IPusk));
                break;
            }
        }
        for (const TMixedPlan::TCable& c : plan.Cables)
            Net.Cable("W", items[static_cast<size_t>(c.From)], c.FromTerminal, items[static_cast<size_t>(c.To)],
                c.ToTerminal, c.L, c.Ro, c.Xo);
    }
};

void BM_DrawnMixed(benchmark::State& state)
{
    // Both sides are built and run once, untimed, before the loop, for the comparison below.
    TDrawnMixed d(static_cast<int>(state.range(0)));
    // The same network as the records, or the ratio means nothing.
    TRecordsMixed r(static_cast<int>(state.range(0)));
    if (!d.Calc.Run(d.Params) || !r.Mash.Run(&r.Net, r.Params)) {
        state.SkipWithError("the mixed scheme does not calculate");
        return;
    }
    // Assumes both machines number their nodes in the same order: node counts, branch counts and
    // each node's I3 must agree to a relative 1e-9, so 1000 against 1000.0000005 passes; when both
    // are 0 only exact equality passes.
    bool same = VirtMash().Nodes.size() == r.Mash.Nodes.size() && VirtMash().Branches.size() == r.Mash.Branches.size();
    for (size_t i = 0; same && i < r.Mash.Nodes.size(); ++i) {
        const double a = VirtMash().Nodes[i]->I3, b = r.Mash.Nodes[i]->I3;
        same = std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
    }
    if (!same) {
        state.SkipWithError("the drawn scheme's network is not the records'");
        return;
    }
    // With VARNEX_BENCH_PRINT_WARNINGS set, the protection and loss messages of the untimed run
    // are printed.
    if (std::getenv("VARNEX_BENCH_PRINT_WARNINGS"))
        for (const QString& w : d.Params.Protections.ToStringList() + d.Params.Losses.ToStringList())
            std::printf("%s\n", qPrintable(w));
    for (auto _ : state)
        if (!d.Calc.Run(d.Params))
            state.SkipWithError("the drawn scheme does not calculate");
    state.counters["elements"] = d.Elements;
    state.counters["nodes"] = static_cast<double>(VirtMash().Nodes.size());
    state.counters["warnings"] = d.Params.Protections.Count() + d.Params.Losses.Count();
}

void BM_RecordsMixed(benchmark::State& state)
{
    TRecordsMixed r(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!r.Mash.Run(&r.Net, r.Params))
            state.SkipWithError("the records do not calculate");
    state.counters["nodes"] = static_cast<double>(r.Mash.Nodes.size());
}

BENCHMARK(BM_DrawnMixed)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsMixed)->Arg(2000)->Unit(benchmark::kMillisecond);

// Least-squares slope of log(time) against log(size) over Sizes; a time of 1 ms at 250 and 64 ms
// at 2000 gives 2, since 64 = 8². The result is NaN if any size has no median, for instance when
// it was filtered out.
double Exponent(const bench::TRatioReporter& r, const char* name)
{
    std::vector<double> xs, ys;
    for (int n : Sizes) {
        const double t = r.Median(std::string(name) + "/" + std::to_string(n));
        if (std::isnan(t))
            return NAN;
        xs.push_back(std::log(n));
        ys.push_back(std::log(t));
    }
    double mx = 0, my = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        // Each term is divided by the count as it is added, so the sums come out as the means.
        mx += xs[i] / xs.size();
        my += ys[i] / ys.size();
    }
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        sxy += (xs[i] - mx) * (ys[i] - my);
        sxx += (xs[i] - mx) * (xs[i] - mx);
    }
    return sxy / sxx;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set unconditionally, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The elements' classes read their rows of the class table.
    varnex::RegisterSchemeElementClasses();
    // The repetitions of the drawn scheme and of the records take turns, so a
    // change of the machine's other load falls on both sides of a ratio.
    std::vector<char*> args(argv, argv + argc);
    // Static storage keeps the string alive while args points at it; 38 is the length of the
    // flag's name, so a user's "=true" or "=false" is left alone.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(),
            [](const char* a) { return std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0; }))
        args.push_back(interleave);
    // The count leaves out the trailing null pointer, which keeps argv[argc] null as the library
    // expects.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    varnex::bench::InitializeBenchmarks(&count, args.data());
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading("drawn scheme against the same records");
    for (int n : Sizes)
        reporter.PrintRatio("BM_DrawnScheme/" + std::to_string(n), "BM_Records/" + std::to_string(n), "at most 2");
    reporter.PrintRatio("BM_DrawnMixed/2000", "BM_RecordsMixed/2000", "at most 2");
    const double drawn = Exponent(reporter, "BM_DrawnScheme");
    const double records = Exponent(reporter, "BM_Records");
    if (!std::isnan(drawn) && !std::isnan(records))
        std::printf(
            "growth exponents 250 to 2000 elements: drawn %.3f, records %.3f, difference %.3f (goal at most 0.2)\n",
            drawn, records, drawn - records);
    benchmark::Shutdown();
    return 0;
}
