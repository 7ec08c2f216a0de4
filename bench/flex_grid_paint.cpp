// The document grid of an A0 sheet (1189 x 841 mm) with a 1 mm dot grid at
// 100 %: repainting a 200 x 200 pixel update area against painting the grid of
// the whole page. The update's cost must follow its area, not the page's.
#include "platform/qt_canvas.h"
#include "vector/flex_grid.h"
#include "vector/flex_panel.h"
#include "vector/vector_classes.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

using namespace varnex;

namespace {

// 96 pixels per inch: 1 mm is 3779.5 document units at 100 %.
constexpr double UnitsPerMm = 96 * 1000 / 25.4;
const int32_t PageW = static_cast<int32_t>(1189 * UnitsPerMm / 1000);
const int32_t PageH = static_cast<int32_t>(841 * UnitsPerMm / 1000);

void PaintGrid(benchmark::State& state, const TRect& clip)
{
    TFlexPanel panel;
    TFlexGrid* grid = panel.Grid();
    grid->SetHSize(static_cast<int32_t>(UnitsPerMm));
    grid->SetVSize(static_cast<int32_t>(UnitsPerMm));
    grid->SetGridStyle(gsDots);
    QImage image(PageW, PageH, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    const TRect page{0, 0, PageW, PageH};
    for (auto _ : state)
        grid->PaintGrid(canvas, page, clip, 100);
    state.counters["pixels"] = double(clip.Width()) * clip.Height();
}

void BM_GridUpdate200x200(benchmark::State& state)
{
    const TRect clip{PageW / 2, PageH / 2, PageW / 2 + 200, PageH / 2 + 200};
    PaintGrid(state, clip);
}
BENCHMARK(BM_GridUpdate200x200)->Unit(benchmark::kMicrosecond);

// Reference: the grid of the whole page.
void BM_GridWholePage(benchmark::State& state) { PaintGrid(state, {0, 0, PageW, PageH}); }
BENCHMARK(BM_GridWholePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterVectorClasses();
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_GridUpdate200x200", "BM_GridWholePage");
    benchmark::Shutdown();
    return 0;
}
