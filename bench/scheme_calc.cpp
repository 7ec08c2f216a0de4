// A run of the calculation on a drawn scheme (elements and cables on a scheme panel,
// the results written back into their properties) against the same network
// built as records and run on a machine of its own, in the same process. The
// scheme is made of mining sections side by side, each a source feeding a tree
// of couplings through cables (250 elements a section), from 250 to 2000
// elements. Prints the drawn run's time as a multiple of the records' at each
// size and the growth exponents of both (least squares over the sizes).
#include "bench/ratio_reporter.h"
#include "scheme/calc/virt_mash.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_calc_scheme.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_node.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_source.h"
#include "tests/scheme/calc/virt_net.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using namespace varnex;

constexpr int SectionElements = 250;

// One section: the source, then couplings each fed by a cable from the source
// or from an earlier coupling of the section.
struct TSectionPlan {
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
    std::mt19937 gen(11);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    std::vector<TSectionPlan> plans;
    for (int left = elements; left > 0; left -= SectionElements) {
        const int couplings = (std::min(left, SectionElements) - 1) / 2;
        TSectionPlan p;
        p.SMva = uni(20, 200);
        for (int k = 0; k < couplings; ++k) {
            const int from = k == 0 ? -1 : std::uniform_int_distribution<int>(-1, k - 1)(gen);
            p.Cables.push_back({from, k, uni(5, 500), uni(0.1, 0.6), uni(0.06, 0.1)});
        }
        plans.push_back(p);
    }
    return plans;
}


struct TDrawn {
    TVxFlexPanel Panel{nullptr};
    TVxCalcScheme& Calc = Panel.Calculation();
    TVirtMashParams Params;
    int Elements = 0;

    explicit TDrawn(int elements)
    {
        Panel.NewDocument();
        while (Panel.Layers()->GetChildCount() < 3)
            Panel.Layers()->NewLayer();
        TFlexLayer* data = Panel.Layers()->GetLayer(2);
        Panel.SetActiveLayer(data);
        Panel.History()->DisableRecording();
        int y = 0;
        for (const TSectionPlan& p : Plan(elements)) {
            auto* g = TVxSource::Create(&Panel, Panel.ActiveScheme(), data);
            g->UProp->SetValue(6);
            g->SProp->SetValue(p.SMva);
            g->IkzProp->SetValue(10);
            g->SetTop(y);
            std::vector<TVxCabelMufta*> couplings;
            for (size_t k = 0; k < p.Cables.size(); ++k) {
                auto* m = TVxCabelMufta::Create(&Panel, Panel.ActiveScheme(), data);
                m->SetLeft(static_cast<int32_t>(k + 1) * 40000);
                m->SetTop(y);
                couplings.push_back(m);
            }
            ++Elements;
            for (const auto& c : p.Cables) {
                TVxElementBase* from = c.From < 0 ? static_cast<TVxElementBase*>(g) : couplings[static_cast<size_t>(c.From)];
                TVxElementBase* to = couplings[static_cast<size_t>(c.To)];
                auto* w = TVxCable::Create(&Panel, Panel.ActiveScheme(), data);
                w->SetRerouteMode(2); // never: the benchmark measures the calculation
                w->LinkAProp->SetLinkedControl(from);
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

const int Sizes[] = {250, 500, 1000, 2000};

BENCHMARK(BM_DrawnScheme)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Records)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading("drawn scheme against the same records");
    for (int n : Sizes)
        reporter.PrintRatio("BM_DrawnScheme/" + std::to_string(n), "BM_Records/" + std::to_string(n), "at most 2");
    const double drawn = Exponent(reporter, "BM_DrawnScheme");
    const double records = Exponent(reporter, "BM_Records");
    if (!std::isnan(drawn) && !std::isnan(records))
        std::printf("growth exponents 250 to 2000 elements: drawn %.3f, records %.3f, difference %.3f (goal at most 0.2)\n",
                    drawn, records, drawn - records);
    benchmark::Shutdown();
    return 0;
}
