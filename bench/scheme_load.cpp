// Loading linked schemes into a new scheme panel, against the filer alone
// reading the same bytes.
//
// The schemes are radial mining networks: sections of 250 elements, each a
// source feeding a tree of couplings through cables, every tenth coupling
// tied to a coupling of the next section by a cable, and every element and
// cable with two value labels (its name and a value). Sizes 500, 2 000 and
// 10 000 elements (sources, couplings and cables; three times as many
// objects with the labels). Besides, 10 000 cables in parallel between two
// couplings: every line's ends link to the same two elements.
//
// Goals: the growth exponent of the load from 500 to 10 000 elements at most
// 1.15, and the 10 000-element load at most 5x the filer's read of the same
// bytes.
#include "bench/ratio_reporter.h"
#include "platform/streams.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_node.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_source.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_history.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace varnex;

constexpr int SectionElements = 250;

// A scheme panel with the layers of a new document, nothing recorded.
std::unique_ptr<TVxFlexPanel> NewPanel()
{
    auto panel = std::make_unique<TVxFlexPanel>(nullptr);
    panel->NewDocument();
    while (panel->Layers()->GetChildCount() < 3)
        panel->Layers()->NewLayer();
    panel->SetActiveLayer(panel->Layers()->GetLayer(2));
    panel->History()->DisableRecording();
    return panel;
}

TVxCable* Link(TVxFlexPanel& panel, TVxElementBase* from, TVxElementBase* to, int n)
{
    auto* w = TVxCable::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    w->SetRerouteMode(2); // the cable keeps the points it is given
    w->SetName(QStringLiteral("W%1").arg(n));
    w->LinkAProp->SetLinkedControl(from);
    w->LinkAProp->SetLinkPoint({from->GetLeft(), from->GetTop()});
    w->LinkBProp->SetLinkedControl(to);
    w->LinkBProp->SetLinkPoint({to->GetLeft(), to->GetTop()});
    w->LProp->SetValue(5 + n % 500);
    return w;
}

void Label(TFlexControl* control, TCustomProp* value)
{
    CreateLabelText(control, control->NameProp, 2000, nullptr, false, false, false, true);
    CreateLabelText(control, value, 2000, nullptr, true, true, false, true, -1, 12000);
}

QByteArray Save(TVxFlexPanel& panel)
{
    TMemoryStream stream;
    {
        auto filer = panel.CreateFiler(stream, ppSave, false);
        panel.SaveToFiler(*filer, false);
    }
    return stream.ToByteArray();
}

// The radial network of about `elements` elements, saved.
QByteArray Network(int elements)
{
    auto panel = NewPanel();
    TVxFlexPanel& p = *panel;
    std::mt19937 gen(7);
    int made = 0, names = 0;
    std::vector<TVxElementBase*> previous; // the couplings of the section before
    for (int left = elements, y = 0; left > 0; left -= SectionElements, y += 200000) {
        const int size = std::min(left, SectionElements);
        auto* g = TVxSource::Create(&p, p.ActiveScheme(), p.ActiveLayer());
        g->SetName(QStringLiteral("G%1").arg(++names));
        g->SetTop(y);
        g->UProp->SetValue(6);
        g->SProp->SetValue(100);
        Label(g, g->IProp);
        ++made;
        std::vector<TVxElementBase*> couplings;
        // Couplings and their feeding cables take turns, ties take every tenth coupling's place.
        for (int k = 0; made + 2 <= elements && static_cast<int>(couplings.size()) * 2 + 3 <= size; ++k) {
            auto* m = TVxCabelMufta::Create(&p, p.ActiveScheme(), p.ActiveLayer());
            m->SetName(QStringLiteral("M%1").arg(++names));
            m->SetLeft((k + 1) * 40000);
            m->SetTop(y + (k % 7) * 20000);
            Label(m, m->UInProp);
            const int from = couplings.empty() ? -1 : std::uniform_int_distribution<int>(-1, k - 1)(gen);
            TVxElementBase* feeder = from < 0 ? static_cast<TVxElementBase*>(g) : couplings[static_cast<size_t>(from)];
            TVxCable* w = Link(p, feeder, m, ++names);
            Label(w, w->LProp);
            made += 2;
            couplings.push_back(m);
            if (k % 10 == 9 && !previous.empty() && made < elements) {
                TVxCable* tie = Link(p, previous[static_cast<size_t>(k) % previous.size()], m, ++names);
                Label(tie, tie->LProp);
                ++made;
            }
        }
        previous = couplings;
    }
    return Save(p);
}

// Two couplings with `lines` cables between them.
QByteArray Parallel(int lines)
{
    auto panel = NewPanel();
    TVxFlexPanel& p = *panel;
    auto* a = TVxCabelMufta::Create(&p, p.ActiveScheme(), p.ActiveLayer());
    a->SetName(QStringLiteral("M1"));
    auto* b = TVxCabelMufta::Create(&p, p.ActiveScheme(), p.ActiveLayer());
    b->SetName(QStringLiteral("M2"));
    b->SetLeft(400000);
    for (int i = 0; i < lines; ++i)
        Link(p, a, b, i + 1);
    return Save(p);
}

const QByteArray& Document(bool parallel, int size)
{
    static std::map<std::pair<bool, int>, QByteArray> made;
    QByteArray& bytes = made[{parallel, size}];
    if (bytes.isEmpty())
        bytes = parallel ? Parallel(size) : Network(size);
    return bytes;
}

int CountObjects(TVxFlexPanel& panel) { return panel.ActiveScheme() ? panel.ActiveScheme()->GetChildCount() : 0; }

void Load(benchmark::State& state, bool parallel)
{
    const QByteArray& bytes = Document(parallel, static_cast<int>(state.range(0)));
    int expected = -1, objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<TVxFlexPanel>(nullptr);
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        auto filer = panel->CreateFiler(stream, ppLoad, false);
        state.ResumeTiming();
        panel->LoadFromFiler(*filer, 0);
        state.PauseTiming();
        objects = CountObjects(*panel);
        if (expected < 0)
            expected = objects;
        filer.reset();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["bytes"] = static_cast<double>(bytes.size());
    if (objects != expected || objects == 0)
        state.SkipWithError("the document did not load whole");
}

// The reference: the filer reading every line of the same bytes, as the load
// reads them (split at the line ends, each line decoded from UTF-8 into a
// string), and counting them.
void FilerRead(benchmark::State& state, bool parallel)
{
    const QByteArray& bytes = Document(parallel, static_cast<int>(state.range(0)));
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    int64_t lines = 0;
    for (auto _ : state) {
        stream.SetPosition(0);
        TFlexFiler filer(stream);
        QString line;
        lines = 0;
        while (filer.ReadLine(line)) {
            benchmark::DoNotOptimize(line.constData());
            ++lines;
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
    if (lines < bytes.count('\n'))
        state.SkipWithError("not every line was read");
}

void BM_LoadNetwork(benchmark::State& state) { Load(state, false); }
void BM_FilerReadNetwork(benchmark::State& state) { FilerRead(state, false); }
void BM_LoadParallel(benchmark::State& state) { Load(state, true); }
void BM_FilerReadParallel(benchmark::State& state) { FilerRead(state, true); }

BENCHMARK(BM_LoadNetwork)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadNetwork)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadParallel)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadParallel)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterFlexDocumentClasses();
    RegisterSchemeElementClasses();
    RegisterLabelAndPointClasses();
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_LoadNetwork/10000", "BM_FilerReadNetwork/10000", "at most 5");
    reporter.PrintRatio("BM_LoadParallel/10000", "BM_FilerReadParallel/10000", "at most 5");
    const double small = reporter.Median("BM_LoadNetwork/500"), large = reporter.Median("BM_LoadNetwork/10000");
    if (small > 0 && large > 0)
        std::printf("growth exponent of the load, 500 to 10 000 elements: %.3f (goal at most 1.15)\n",
            std::log(large / small) / std::log(10000.0 / 500.0));
    const double fewer = reporter.Median("BM_LoadParallel/2000"), more = reporter.Median("BM_LoadParallel/10000");
    if (fewer > 0 && more > 0)
        std::printf("growth exponent of the parallel lines' load, 2 000 to 10 000: %.3f\n",
            std::log(more / fewer) / std::log(10000.0 / 2000.0));
    benchmark::Shutdown();
    return 0;
}
