// The inspector beside a document of 2 000 elements: selecting one element
// and refilling the inspector with its properties, against painting the
// inspector's visible rows once, in the same run.
#include "app/shell/inspector_frame.h"
#include "controls/inspector.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_flex_panel.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <memory>
#include <vector>

using namespace varnex;

namespace {

constexpr int Elements = 2000;

// Fields are destroyed in reverse order, so Frame goes before Panel. The constructor makes 2 000
// cables named W1 to W2000, binds the shown 300 x 900 inspector to the panel, then selects the
// first cable and fills the inspector once. Each benchmark therefore starts from a filled
// inspector.
struct TDocument {
    TVxFlexPanel Panel;
    std::vector<TVxCable*> Cables;
    TfrInspector Frame;

    TDocument()
    {
        for (int i = 0; i < Elements; ++i) {
            TVxCable* cable = TVxCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
            cable->SetName(QStringLiteral("W%1").arg(i + 1));
            Cables.push_back(cable);
        }
        // History is switched off after the cables exist, so the selections made while timing run
        // without it.
        Panel.History()->SetActive(false);
        Frame.resize(300, 900);
        Frame.show();
        Frame.RefreshInspector(&Panel);
        Panel.Select(Cables.front());
        Frame.FillInspector();
    }
};

// Made on first use, freed before the application object.
std::unique_ptr<TDocument> GDocument;

TDocument& Document()
{
    // Built on the first call inside a benchmark, which happens after the application object
    // exists.
    if (!GDocument)
        GDocument = std::make_unique<TDocument>();
    return *GDocument;
}

void BM_SelectAndRefill(benchmark::State& state)
{
    TDocument& doc = Document();
    int i = 0;
    for (auto _ : state) {
        // Clearing the selection first leaves exactly one cable selected at each refill.
        doc.Panel.UnselectAll();
        doc.Panel.Select(doc.Cables[static_cast<size_t>(i)]);
        // Since 997 and 2 000 share no factor, the index runs 0, 997, 1994, 991 and so on,
        // visiting every cable before any repeats.
        i = (i + 997) % Elements;
        doc.Frame.FillInspector();
    }
    state.counters["properties"] = double(doc.Frame.RowCount());
}

void BM_PaintVisibleRows(benchmark::State& state)
{
    TDocument& doc = Document();
    TExInspector* grid = doc.Frame.Grid();
    // The image matches the grid's viewport, and the whole of it is repainted on each pass.
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    const QRegion all(image.rect());
    for (auto _ : state) {
        QPainter painter(&image);
        grid->PaintTo(painter, all);
    }
    state.counters["visible"] = double(grid->VisSize().Row);
}

BENCHMARK(BM_SelectAndRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintVisibleRows)->Unit(benchmark::kMicrosecond);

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
    reporter.PrintRatio("BM_SelectAndRefill", "BM_PaintVisibleRows", "at most 3");
    GDocument.reset();
    benchmark::Shutdown();
    return 0;
}
