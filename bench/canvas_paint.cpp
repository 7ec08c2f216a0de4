// The canvas against plain QPainter calls on the same image: one-pixel lines
// (set pixel by pixel for exact ends and pen modes), filled and outlined
// ellipses (each against the same figure drawn by QPainter), and a tiled
// bitmap fill (tile image doubled) against QPainter's texture brush.
// Ratios of the medians of the repetitions are printed at the end.
#include "vector/paint_utils.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <random>
#include <vector>

using namespace varnex;

namespace {

constexpr int W = 800, H = 600;

std::vector<TPoint> RandomPoints(int n)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1);
    std::vector<TPoint> pts(static_cast<size_t>(n));
    for (TPoint& p : pts)
        p = {x(rng), y(rng)};
    return pts;
}

// Scheme drawings are mostly horizontal and vertical lines.
std::vector<TPoint> Orthogonal(int n)
{
    std::vector<TPoint> pts = RandomPoints(n);
    for (size_t i = 1; i < pts.size(); ++i) {
        if (i % 2)
            pts[i].Y = pts[i - 1].Y;
        else
            pts[i].X = pts[i - 1].X;
    }
    return pts;
}

// A polyline of 1000 segments through our canvas ...
void CanvasLines(benchmark::State& state, const std::vector<TPoint>& pts)
{
    QImage image(W, H, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    for (auto _ : state) {
        canvas.MoveTo(pts[0].X, pts[0].Y);
        for (size_t i = 1; i < pts.size(); ++i)
            canvas.LineTo(pts[i].X, pts[i].Y);
    }
}

// ... and the same segments through a plain QPainter with a cosmetic pen.
void QPainterLines(benchmark::State& state, const std::vector<TPoint>& pts)
{
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    QPen pen(Qt::black, 0);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    for (auto _ : state)
        for (size_t i = 1; i < pts.size(); ++i)
            p.drawLine(pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y);
}

void BM_CanvasLines(benchmark::State& state) { CanvasLines(state, RandomPoints(1001)); }
BENCHMARK(BM_CanvasLines)->Unit(benchmark::kMillisecond);

void BM_QPainterLines(benchmark::State& state) { QPainterLines(state, RandomPoints(1001)); }
BENCHMARK(BM_QPainterLines)->Unit(benchmark::kMillisecond);

void BM_CanvasOrthogonalLines(benchmark::State& state) { CanvasLines(state, Orthogonal(1001)); }
BENCHMARK(BM_CanvasOrthogonalLines)->Unit(benchmark::kMillisecond);

void BM_QPainterOrthogonalLines(benchmark::State& state) { QPainterLines(state, Orthogonal(1001)); }
BENCHMARK(BM_QPainterOrthogonalLines)->Unit(benchmark::kMillisecond);

void BM_CanvasEllipses(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    const auto pts = RandomPoints(200);
    TQtCanvas canvas(&image);
    canvas.Brush().Color = clYellow;
    for (auto _ : state)
        for (const TPoint& p : pts)
            canvas.Ellipse(p.X, p.Y, p.X + 60, p.Y + 40);
}
BENCHMARK(BM_CanvasEllipses)->Unit(benchmark::kMillisecond);

void BM_CanvasEllipseOutlines(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    const auto pts = RandomPoints(200);
    TQtCanvas canvas(&image);
    canvas.Brush().Style = bsClear;
    for (auto _ : state)
        for (const TPoint& p : pts)
            canvas.Ellipse(p.X, p.Y, p.X + 60, p.Y + 40);
}
BENCHMARK(BM_CanvasEllipseOutlines)->Unit(benchmark::kMillisecond);

void BM_QPainterEllipses(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    const auto pts = RandomPoints(200);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::yellow);
    for (auto _ : state)
        for (const TPoint& pt : pts)
            p.drawEllipse(QRect(pt.X, pt.Y, 59, 39));
}
BENCHMARK(BM_QPainterEllipses)->Unit(benchmark::kMillisecond);

// The outlines' reference: the same ellipses outlined with a one-pixel pen
// and no brush.
void BM_QPainterEllipseOutlines(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    const auto pts = RandomPoints(200);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    for (auto _ : state)
        for (const TPoint& pt : pts)
            p.drawEllipse(QRect(pt.X, pt.Y, 59, 39));
}
BENCHMARK(BM_QPainterEllipseOutlines)->Unit(benchmark::kMillisecond);

TBitmap Tile()
{
    TBitmap bmp(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bmp.SetPixel(x, y, RGB(uint8_t(x * 30), uint8_t(y * 30), 128));
    return bmp;
}

void BM_TiledFillCached(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    TBitmap tile = Tile();
    TBitmapFillCache cache;
    TQtCanvas canvas(&image);
    for (auto _ : state)
        PaintBitmapFill(canvas, Rect(0, 0, W, H), Rect(3, 3, W - 3, H - 3), false, 100, &cache, bdTile, tile);
}
BENCHMARK(BM_TiledFillCached)->Unit(benchmark::kMillisecond);

void BM_TiledFillUncached(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    TBitmap tile = Tile();
    TQtCanvas canvas(&image);
    for (auto _ : state)
        PaintBitmapFill(canvas, Rect(0, 0, W, H), Rect(3, 3, W - 3, H - 3), false, 100, nullptr, bdTile, tile);
}
BENCHMARK(BM_TiledFillUncached)->Unit(benchmark::kMillisecond);

// Reference: QPainter's own tiling, a texture brush of the same tile from the
// same corner filling the same clipped rect of the same kind of image.
void BM_QPainterTextureFill(benchmark::State& state)
{
    QImage image(W, H, QImage::Format_RGB32);
    const QImage tile = Tile().Image().convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    QBrush brush(tile);
    p.setBrushOrigin(0, 0);
    p.setClipRect(QRect(3, 3, W - 6, H - 6));
    for (auto _ : state)
        p.fillRect(QRect(0, 0, W, H), brush);
}
BENCHMARK(BM_QPainterTextureFill)->Unit(benchmark::kMillisecond);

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
    reporter.PrintRatio("BM_CanvasLines", "BM_QPainterLines");
    reporter.PrintRatio("BM_CanvasOrthogonalLines", "BM_QPainterOrthogonalLines");
    reporter.PrintRatio("BM_CanvasEllipses", "BM_QPainterEllipses");
    reporter.PrintRatio("BM_CanvasEllipseOutlines", "BM_QPainterEllipseOutlines");
    reporter.PrintRatio("BM_TiledFillCached", "BM_QPainterTextureFill");
    reporter.PrintRatio("BM_TiledFillUncached", "BM_QPainterTextureFill");
    benchmark::Shutdown();
    return 0;
}
