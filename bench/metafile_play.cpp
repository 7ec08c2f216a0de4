// Playing a recorded EMF of about 10 000 records (lines, polygons, text and
// bitmaps, with their pen, brush and font changes) onto a canvas, against
// drawing the same primitives directly on the same kind of canvas. The ratio
// of the two is the player's cost: reading records, keeping the metafile's
// state and mapping coordinates.
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <random>

using namespace varnex;

namespace {

constexpr int W = 800, H = 600;

// The primitives: each round draws a line, a polygon, a text and a bitmap in
// changing colours.
void Primitives(TCanvas& c, int rounds)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1), colour(0, 0xFFFFFF);
    TBitmap bitmap(16, 12);
    for (int i = 0; i < 16; ++i)
        bitmap.SetPixel(i, i % 12, clRed);
    c.Font().Height = -12;
    for (int i = 0; i < rounds; ++i) {
        c.Pen().Color = TColor(colour(rng));
        c.MoveTo(x(rng), y(rng));
        c.LineTo(x(rng), y(rng));
        const int px = x(rng), py = y(rng);
        c.Brush().Color = TColor(colour(rng));
        c.Polygon({{px, py}, {px + 30, py + 5}, {px + 12, py + 28}});
        c.Font().Color = TColor(colour(rng));
        c.TextOut(x(rng), y(rng), QStringLiteral("Feeder 12"));
        c.Draw(x(rng), y(rng), bitmap);
    }
}

// Rounds that make about 10 000 records.
int Rounds()
{
    static const int rounds = [] {
        TMetafileCanvas probe(W, H);
        Primitives(probe, 100);
        return int(100.0 * 10000 / probe.RecordCount());
    }();
    return rounds;
}

const TMetafile& Picture()
{
    static const TMetafile picture = [] {
        TMetafile m;
        m.Record(W, H, [](TCanvas& c) { Primitives(c, Rounds()); });
        return m;
    }();
    return picture;
}

void BM_PlayEmf(benchmark::State& state)
{
    const TMetafile& picture = Picture();
    QImage image(W, H, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    for (auto _ : state)
        picture.Draw(canvas, {0, 0, W, H});
    state.counters["records"] = double(ReadMetafileInfo(picture.EmfBytes()).Records);
}
BENCHMARK(BM_PlayEmf)->Unit(benchmark::kMillisecond);

void BM_DrawDirectly(benchmark::State& state)
{
    const int rounds = Rounds();
    QImage image(W, H, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    for (auto _ : state) {
        canvas.SaveState();
        Primitives(canvas, rounds);
        canvas.RestoreState();
    }
}
BENCHMARK(BM_DrawDirectly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_PlayEmf", "BM_DrawDirectly");
    benchmark::Shutdown();
    return 0;
}
