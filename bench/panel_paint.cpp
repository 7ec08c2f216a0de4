// The editor panel's window paint of a 5 000-object document: a full repaint
// at 100 % against the same rectangles filled with a bare QPainter into the
// same image (goal at most 2x); the repaint of the areas a move of one object
// invalidates (goal at most 5 % of the full repaint); frames at 1000 % while
// scrolling across the page (time per frame, reported); a group of the same
// 5 000 objects painted through its PaintAll against the same rectangles drawn
// straight onto the same canvas (goal at most 2x).
#include "platform/canvas.h"
#include "platform/qt_canvas.h"
#include "vector/flex_group.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_paint_index.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"
#include "panel_bench.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace varnex;
using bench::TBenchBox;

namespace {

constexpr int W = 1280, H = 960;
constexpr int Objects = 5000;

// 5 000 boxes of 12 x 9 px in a grid over a page that fills the window at 100 %.
struct TDocument {
    bench::TWindowHost Host{{0, 0, W, H}};
    std::unique_ptr<TFlexPanel> Panel;
    std::vector<TBenchBox*> Boxes;
    TDocument()
    {
        RegisterFlexDocumentClasses();
        Panel = std::make_unique<TFlexPanel>(&Host);
        Panel->SetDocWidth(W * 1000);
        Panel->SetDocHeight(H * 1000);
        const TColor colors[] = {clRed, clNavy, clGreen, clTeal, clMaroon};
        for (int i = 0; i < Objects; ++i) {
            auto* box = TBenchBox::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            const int32_t x = (i % 100) * 12800, y = (i / 100) * 19200;
            box->SetDocRect({x, y, x + 12000, y + 9000});
            box->FillColor = colors[i % 5];
            Boxes.push_back(box);
        }
        Panel->ClientResized();
    }
};

TDocument& Document()
{
    static TDocument doc;
    return doc;
}

// The boxes as the bare QPainter side draws them: client rect and colour.
struct TBareFill {
    QRect Rect;
    QColor Color;
};

std::vector<TBareFill> BareFills(const TDocument& doc)
{
    std::vector<TBareFill> fills;
    for (TBenchBox* box : doc.Boxes) {
        const TRect r = doc.Panel->DocToClientRect(box->GetDocRect());
        fills.push_back({QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(box->FillColor)});
    }
    return fills;
}

void PaintBare(QImage& image, const std::vector<TBareFill>& fills)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    for (const TBareFill& f : fills)
        painter.fillRect(f.Rect, f.Color);
}

void BM_PanelFullRepaint(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Panel->PaintWindow({0, 0, W, H}).constBits());
}

// The same repaint walking every object (the paint index off): what the index
// costs or saves on a full repaint.
void BM_PanelFullRepaintPlainWalk(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    doc.Panel->PaintIndex()->SetEnabled(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Panel->PaintWindow({0, 0, W, H}).constBits());
    doc.Panel->PaintIndex()->SetEnabled(true);
}

void BM_BareQPainterSameRects(benchmark::State& state)
{
    const std::vector<TBareFill> fills = BareFills(Document());
    QImage image(W, H, QImage::Format_RGB32);
    for (auto _ : state)
        PaintBare(image, fills);
}

// The full repaint and the bare QPainter one after the other in each
// iteration: on a machine busy with other work both see the same load, so
// the ratio of their summed times moves less than the ratio of two separate
// benchmarks.
void BM_FullRepaintOverBareInterleaved(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    const std::vector<TBareFill> fills = BareFills(doc);
    QImage image(W, H, QImage::Format_RGB32);
    double panel = 0, bare = 0;
    for (auto _ : state) {
        const double t0 = bench::IntervalSeconds();
        benchmark::DoNotOptimize(doc.Panel->PaintWindow({0, 0, W, H}).constBits());
        const double t1 = bench::IntervalSeconds();
        PaintBare(image, fills);
        benchmark::DoNotOptimize(image.constBits());
        const double t2 = bench::IntervalSeconds();
        panel += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = bare > 0 ? panel / bare : 0;
}

// The full repaint after a change of the object tree somewhere else (an
// object made and freed in another panel): the paint index is built again
// before the paint, as after any creation, deletion or reordering. What a
// full repaint costs when the document's structure has just changed.
void BM_PanelFullRepaintAfterTreeChange(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    TFlexPanel other;
    other.History()->SetActive(false);
    for (auto _ : state) {
        TBenchBox::Create(&other, other.ActiveScheme(), other.ActiveLayer())->Free();
        benchmark::DoNotOptimize(doc.Panel->PaintWindow({0, 0, W, H}).constBits());
    }
}

void BM_PanelRepaintAfterMove(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    TBenchBox* box = doc.Boxes[Objects / 2];
    int32_t dx = 3000;
    for (auto _ : state) {
        doc.Host.Invalidated.clear();
        box->SetLeft(box->GetLeft() + dx);
        dx = -dx;
        for (const TRect& r : doc.Host.Invalidated)
            benchmark::DoNotOptimize(doc.Panel->PaintWindow(r).constBits());
    }
    doc.Panel->History()->Clear();
}

// The move alone (property change, history, invalidation), without painting.
// The same with the paint index off: every small paint walks all objects.
void BM_PanelRepaintAfterMovePlainWalk(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    doc.Panel->PaintIndex()->SetEnabled(false);
    TBenchBox* box = doc.Boxes[Objects / 2];
    int32_t dx = 3000;
    for (auto _ : state) {
        doc.Host.Invalidated.clear();
        box->SetLeft(box->GetLeft() + dx);
        dx = -dx;
        for (const TRect& r : doc.Host.Invalidated)
            benchmark::DoNotOptimize(doc.Panel->PaintWindow(r).constBits());
    }
    doc.Panel->PaintIndex()->SetEnabled(true);
    doc.Panel->History()->Clear();
}

void BM_MoveOnly(benchmark::State& state)
{
    TDocument& doc = Document();
    TBenchBox* box = doc.Boxes[Objects / 2];
    int32_t dx = 3000;
    for (auto _ : state) {
        doc.Host.Invalidated.clear();
        box->SetLeft(box->GetLeft() + dx);
        dx = -dx;
    }
    doc.Panel->History()->Clear();
}

void BM_PanelScrollAt1000(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(1000);
    int32_t pos = 0;
    for (auto _ : state) {
        pos = (pos + 97) % (doc.Panel->ScrollRange(0) - W);
        doc.Panel->SetScrollPos(0, pos);
        doc.Panel->SetScrollPos(1, pos / 2);
        benchmark::DoNotOptimize(doc.Panel->PaintWindow({0, 0, W, H}).constBits());
    }
    doc.Panel->SetScale(100);
}

// The same boxes as children of one group (outside the panel's document, so
// the window's paint is not disturbed), painted through the group's PaintAll.
struct TGroupDocument {
    bench::TWindowHost Host{{0, 0, W, H}};
    std::unique_ptr<TFlexPanel> Panel;
    TFlexGroup* Group = nullptr;
    std::vector<TBenchBox*> Boxes;
    TGroupDocument()
    {
        RegisterFlexDocumentClasses();
        Panel = std::make_unique<TFlexPanel>(&Host);
        Panel->SetDocWidth(W * 1000);
        Panel->SetDocHeight(H * 1000);
        Panel->History()->SetActive(false);
        Group = TFlexGroup::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
        Group->BeginGroupUpdate();
        const TColor colors[] = {clRed, clNavy, clGreen, clTeal, clMaroon};
        for (int i = 0; i < Objects; ++i) {
            auto* box = TBenchBox::Create(Panel.get(), Group, Panel->ActiveLayer());
            const int32_t x = (i % 100) * 12800, y = (i / 100) * 19200;
            box->SetDocRect({x, y, x + 12000, y + 9000});
            box->FillColor = colors[i % 5];
            Boxes.push_back(box);
        }
        Group->EndGroupUpdate();
    }
    // No page frame or window state: the objects alone.
    const TPaintContext Context = TPaintContext::Picture({0, 0, W, H});
};

TGroupDocument& GroupDocument()
{
    static TGroupDocument doc;
    return doc;
}

void BM_GroupPaintAll(benchmark::State& state)
{
    TGroupDocument& doc = GroupDocument();
    QImage image(W, H, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    const TRect r = doc.Group->GetDocRect();
    for (auto _ : state)
        doc.Group->PaintAll(canvas, r.Left, r.Top, doc.Context);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_CanvasSameRects(benchmark::State& state)
{
    TGroupDocument& doc = GroupDocument();
    struct TFill {
        TRect Rect;
        TColor Color;
    };
    std::vector<TFill> fills;
    for (TBenchBox* box : doc.Boxes)
        fills.push_back({doc.Panel->DocToClientRect(box->GetDocRect()), box->FillColor});
    QImage image(W, H, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    for (auto _ : state)
        for (const TFill& f : fills) {
            canvas.SetBrush(f.Color, bsSolid);
            canvas.FillRect(f.Rect);
        }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(BM_PanelFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFullRepaintPlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterSameRects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintOverBareInterleaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFullRepaintAfterTreeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRepaintAfterMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRepaintAfterMovePlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelScrollAt1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupPaintAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasSameRects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_PanelFullRepaint", "BM_BareQPainterSameRects", "at most 2");
    if (const double r = reporter.CounterMedian("BM_FullRepaintOverBareInterleaved", "ratio"); !std::isnan(r))
        std::printf("  %-34s   %-30s = %.3f (goal at most 2)\n", "full repaint / bare, interleaved", "", r);
    reporter.PrintRatio("BM_PanelRepaintAfterMove", "BM_PanelFullRepaint", "at most 0.05");
    reporter.PrintRatio("BM_PanelRepaintAfterMovePlainWalk", "BM_PanelFullRepaint", "none, the walk without the index");
    reporter.PrintRatio("BM_GroupPaintAll", "BM_CanvasSameRects", "at most 2");
    if (reporter.Has("BM_PanelScrollAt1000"))
        std::printf(
            "  frame while scrolling at 1000 %%: %.3f ms (median)\n", reporter.Median("BM_PanelScrollAt1000") * 1e3);
    benchmark::Shutdown();
    Document().Panel.reset();
    GroupDocument().Panel.reset();
    return 0;
}
