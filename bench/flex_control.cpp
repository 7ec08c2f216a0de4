// Making, walking and freeing 100 000 document objects (children of one
// parent), against allocating, walking and freeing as many plain structs of the
// same size. Objects are made outside any panel, and inside a panel (ID pool,
// names, layer, notifications; history off, as while loading). The ratios are
// printed at the end (of the medians).
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"
#include "vector/vector_classes.h"

#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace varnex;

namespace {

constexpr int kObjects = 100000;

// A plain struct as large as a document object.
struct TPlain {
    TPlain* Next;
    int32_t Value;
    char Rest[sizeof(TFlexControl) - sizeof(TPlain*) - sizeof(int32_t)];
};
static_assert(sizeof(TPlain) == sizeof(TFlexControl));

void BM_PlainStructs(benchmark::State& state)
{
    std::vector<TPlain*> list;
    for (auto _ : state) {
        list.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            auto* p = new TPlain;
            p->Value = i;
            list.push_back(p);
        }
        int64_t sum = 0;
        for (TPlain* p : list)
            sum += p->Value;
        benchmark::DoNotOptimize(sum);
        for (size_t i = list.size(); i-- > 0;)
            delete list[i];
        list.clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

int64_t WalkAndFree(TFlexControl* root)
{
    int64_t count = 0;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
        count += c->GetLeft() + 1;
    root->Free();
    return count;
}

void BM_ObjectsWithoutPanel(benchmark::State& state)
{
    const TFlexControlClass cls = ControlClassOf<TFlexControl>();
    for (auto _ : state) {
        TFlexControl* root = CreateControl(cls, nullptr, nullptr, nullptr);
        for (int i = 0; i < kObjects; ++i)
            CreateControl(cls, nullptr, root, nullptr);
        benchmark::DoNotOptimize(WalkAndFree(root));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ObjectsInPanel(benchmark::State& state)
{
    const TFlexControlClass cls = ControlClassOf<TFlexControl>();
    TFlexPanel panel;
    panel.History()->SetActive(false);
    for (auto _ : state) {
        TFlexControl* root = CreateControl(cls, &panel, panel.ActiveScheme(), panel.ActiveLayer());
        for (int i = 0; i < kObjects; ++i)
            CreateControl(cls, &panel, root, panel.ActiveLayer());
        benchmark::DoNotOptimize(WalkAndFree(root));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_PlainStructs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsWithoutPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsInPanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::InitializeBenchmarks(&argc, argv);
    RegisterVectorClasses();
    std::printf("%d objects of %zu bytes each\n", kObjects, sizeof(TFlexControl));
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_ObjectsWithoutPanel", "BM_PlainStructs");
    reporter.PrintRatio("BM_ObjectsInPanel", "BM_PlainStructs");
    benchmark::Shutdown();
    return 0;
}
