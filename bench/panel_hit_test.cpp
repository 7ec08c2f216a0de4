// Finding the object under the mouse in a 5 000-object document: the
// scheme's hit test at a point against a plain scan of the objects' client
// rectangles, top object first, in the same run; and the whole hover step of
// the editor panel (hit test, markers, cursor) for the same points.
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"
#include "panel_bench.h"

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace varnex;
using bench::TBenchBox;

namespace {

constexpr int W = 1280, H = 960;
constexpr int Objects = 5000;

// 5 000 boxes of 12 x 9 px in a grid over a page that fills the window at
// 100 %, and 1 024 points spread over the window (on objects and between them).
struct TDocument {
    bench::TWindowHost Host{{0, 0, W, H}};
    std::unique_ptr<TFlexPanel> Panel;
    std::vector<TRect> ClientRects; // in paint order
    std::vector<TPoint> Points;
    TDocument()
    {
        RegisterFlexDocumentClasses();
        RegisterControlClass(ControlClassOf<TBenchBox>());
        Panel = std::make_unique<TFlexPanel>(&Host);
        Panel->SetDocWidth(W * 1000);
        Panel->SetDocHeight(H * 1000);
        Panel->ClientResized();
        Panel->History()->SetActive(false);
        Panel->DesignMode = true;
        for (int i = 0; i < Objects; ++i) {
            auto* box = TBenchBox::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            const int32_t x = (i % 100) * 12800 + 200;
            const int32_t y = (i / 100) * 19000 + 200;
            box->SetDocRect({x, y, x + 12000, y + 9000});
        }
        for (TFlexControl* c : Panel->ActiveScheme()->Children())
            ClientRects.push_back(Panel->DocToClientRect(c->GetDocRect()));
        std::mt19937 random(5000);
        for (int i = 0; i < 1024; ++i)
            Points.push_back({int32_t(random() % W), int32_t(random() % H)});
    }
};

TDocument& Document()
{
    static TDocument document;
    return document;
}

void BM_SchemeHitTest(benchmark::State& state)
{
    TDocument& d = Document();
    TFlexCustomScheme* scheme = d.Panel->ActiveScheme();
    size_t i = 0;
    for (auto _ : state) {
        const TPoint p = d.Points[i++ & 1023];
        benchmark::DoNotOptimize(scheme->FindControlAtPoint(p.X, p.Y));
    }
}

void BM_LinearRectScan(benchmark::State& state)
{
    TDocument& d = Document();
    size_t i = 0;
    for (auto _ : state) {
        const TPoint p = d.Points[i++ & 1023];
        int found = -1;
        for (int k = int(d.ClientRects.size()) - 1; k >= 0; --k)
            if (d.ClientRects[size_t(k)].Contains(p)) {
                found = k;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void BM_PanelHover(benchmark::State& state)
{
    TDocument& d = Document();
    size_t i = 0;
    for (auto _ : state) {
        const TPoint p = d.Points[i++ & 1023];
        d.Panel->MouseMove(0, p.X, p.Y);
    }
}

BENCHMARK(BM_SchemeHitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearRectScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelHover)->Unit(benchmark::kMicrosecond);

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
    reporter.PrintRatio("BM_SchemeHitTest", "BM_LinearRectScan");
    reporter.PrintRatio("BM_PanelHover", "BM_LinearRectScan");
    benchmark::Shutdown();
    Document().Panel.reset();
    return 0;
}
