// The property inspector and the data-aware grid over 100 000 records of an
// in-memory data set: jumping to the last record (or row) and painting a page
// against jumping to the first one and painting a page, in the same run. Both
// grids show a window of rows around the current one, so the end of the data
// must cost what the top costs.
#include "controls/db_grid.h"
#include "controls/inspector.h"
#include "platform/memory_data_set.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "db_grid_bench.h"
#include "ratio_reporter.h"

#include <cstdio>
#include <memory>

using namespace varnex;

namespace {

constexpr int W = 800, H = 600;
constexpr int Records = 100000;

// The five fields of a cable catalogue.
std::unique_ptr<TMemoryDataSet> MakeData()
{
    auto data = std::make_unique<TMemoryDataSet>();
    data->AddFieldDef("KEY1", ftInteger);
    data->AddFieldDef("CLASS1", ftString, 20);
    data->AddFieldDef("TYPE1", ftString, 30);
    data->AddFieldDef("SECTION", ftFloat);
    data->AddFieldDef("LENGTH", ftInteger);
    data->ReserveRecords(Records);
    // Texts of the same length at both ends: only the place in the data differs.
    for (int i = 1; i <= Records; ++i)
        data->AppendRecord({100000 + i, QString("Кабель %1").arg(10 + i % 89), QString("КГЭШ 3x%1").arg(100 + i % 140),
            10.5 + i % 89, 1000 + i % 1000});
    data->Open();
    return data;
}

struct TDBGridBench {
    std::unique_ptr<TMemoryDataSet> Data = MakeData();
    TDataSource Source{Data.get()};
    TDBGridView Grid;
    TDBGridBench() { varnex::bench::ShowDBGrid(Grid, Source, W, H); }
};

// The inspector's rows are the data set's records: a name and a value each,
// every tenth a category row.
struct TInspectorBench {
    std::unique_ptr<TMemoryDataSet> Data = MakeData();
    TExInspector Inspector;
    TInspectorBench()
    {
        Inspector.SetBorderStyle(bsNone);
        Inspector.SetGridFont(varnex::bench::DBGridBenchFont());
        Inspector.SetNameFont(varnex::bench::DBGridBenchFont());
        Inspector.SetValueFont(varnex::bench::DBGridBenchFont());
        Inspector.resize(W, H);
        Inspector.show();
        Inspector.OnGetCellText = [this](TCustomGridView*, TGridCell cell, QString& value) {
            value = Data->StoredValue(cell.Row, cell.Col == 0 ? 1 : 2).toString();
        };
        Inspector.OnGetCategoryRow = [](TCustomGridView*, int32_t row, bool& category) { category = row % 10 == 0; };
        Inspector.Rows().SetCount(Records);
        Inspector.Columns()[0].SetWidth(300);
    }
};

void PaintDBGrid(benchmark::State& state, bool toEnd)
{
    TDBGridBench bench;
    varnex::bench::PaintDBGridPages(state, *bench.Data, bench.Grid, W, H, toEnd);
}

void PaintInspector(benchmark::State& state, bool toEnd)
{
    TInspectorBench bench;
    QImage image(W, H, QImage::Format_RGB32);
    const QRegion all(0, 0, W, H);
    TGridScrollBar& bar = bench.Inspector.VertScrollBar();
    for (auto _ : state) {
        bar.SetPosition(toEnd ? 0 : bar.Max());
        bar.SetPosition(toEnd ? bar.Max() : 0);
        QPainter painter(&image);
        bench.Inspector.PaintTo(painter, all);
    }
    state.counters["first"] = double(bench.Inspector.VisOrigin().Row);
    state.counters["visible"] = double(bench.Inspector.VisSize().Row);
}

void BM_DBGridTop(benchmark::State& state) { PaintDBGrid(state, false); }
void BM_DBGridEnd(benchmark::State& state) { PaintDBGrid(state, true); }
void BM_InspectorTop(benchmark::State& state) { PaintInspector(state, false); }
void BM_InspectorEnd(benchmark::State& state) { PaintInspector(state, true); }

BENCHMARK(BM_DBGridTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBGridEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_DBGridEnd", "BM_DBGridTop", "at most 1.2");
    reporter.PrintRatio("BM_InspectorEnd", "BM_InspectorTop", "at most 1.2");
    benchmark::Shutdown();
    return 0;
}
