// Painting one visible page of an owner-data grid: 10 000 000 rows (scrolled
// to the middle and to the end) against 100 rows, in the same run. The grid
// holds no cell data, so the cost of a page must not depend on the row count.
#include "controls/grid_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <memory>

using namespace varnex;

namespace {

constexpr int W = 800, H = 600;

// Builds an 800 x 600 grid with no border and no scroll bars: eight columns (the first 70 pixels
// wide, the rest 100), one fixed row, and a check box in the last column. Cell text and check
// states come from callbacks, so no per-row data is stored.
std::unique_ptr<TGridView> MakeGrid(int32_t rows, bool toEnd)
{
    auto grid = std::make_unique<TGridView>();
    grid->SetBorderStyle(bsNone);
    grid->HorzScrollBar().SetVisible(false);
    grid->VertScrollBar().SetVisible(false);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    grid->SetGridFont(font);
    grid->resize(W, H);
    grid->show();
    grid->Columns().BeginUpdate();
    for (int c = 0; c < 8; ++c)
        grid->Columns().Add().SetWidth(c == 0 ? 70 : 100);
    grid->Columns()[7].SetCheckKind(gcCheckBox);
    grid->Columns().EndUpdate();
    grid->Fixed().SetCount(1);
    grid->SetCheckBoxes(true);
    // Column 0 shows the row number. Other cells show the column and the row modulo 1000, so row 5
    // 000 000 in column 3 reads "cell 3:0". Only column 0 gets longer as the row number grows.
    grid->OnGetCellText = [](TCustomGridView*, TGridCell cell, QString& value) {
        value =
            cell.Col == 0 ? QString::number(cell.Row + 1) : QString("cell %1:%2").arg(cell.Col).arg(cell.Row % 1000);
    };
    grid->OnGetCheckState = [](TCustomGridView*, TGridCell cell, TCheckBoxState& state) {
        // Odd rows are checked and even rows are unchecked, so every page paints both states.
        state = cell.Row % 2 ? cbChecked : cbUnchecked;
    };
    grid->Rows().SetCount(rows);
    const int32_t position = toEnd ? rows : rows / 2;
    // A 100-row grid stays at the top. A 10 000 000-row grid is scrolled either to row 5 000 000
    // or to its row count, for the end case.
    grid->VertScrollBar().SetPosition(rows > 100 ? position : 0);
    return grid;
}

void PaintPage(benchmark::State& state, int32_t rows, bool toEnd)
{
    auto grid = MakeGrid(rows, toEnd);
    QImage image(W, H, QImage::Format_RGB32);
    const QRegion all(0, 0, W, H);
    // Each pass opens a new painter on the same image and repaints the whole 800 x 600 region.
    for (auto _ : state) {
        QPainter painter(&image);
        grid->PaintTo(painter, all);
    }
    // These counters show which rows were painted, so the 10 000 000-row runs can be checked for
    // being scrolled away from the top.
    state.counters["rows"] = double(rows);
    state.counters["first"] = double(grid->VisOrigin().Row);
    state.counters["visible"] = double(grid->VisSize().Row);
}

void BM_PaintPage100Rows(benchmark::State& state) { PaintPage(state, 100, false); }
void BM_PaintPage10MRowsMiddle(benchmark::State& state) { PaintPage(state, 10000000, false); }
void BM_PaintPage10MRowsEnd(benchmark::State& state) { PaintPage(state, 10000000, true); }

BENCHMARK(BM_PaintPage100Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage10MRowsMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage10MRowsEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the environment already names one, so the run needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    // Both large-grid cases must stay within 1.2 times the 100-row page.
    reporter.PrintRatio("BM_PaintPage10MRowsMiddle", "BM_PaintPage100Rows", "at most 1.2");
    reporter.PrintRatio("BM_PaintPage10MRowsEnd", "BM_PaintPage100Rows", "at most 1.2");
    benchmark::Shutdown();
    return 0;
}
