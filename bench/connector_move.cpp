// Moving one box that four connectors link to, in a document of 5 000 boxes
// and 5 000 connectors against the same move in a document of 10 boxes and 10
// connectors (goal: the cost does not grow with the document, ratio at most
// 2). The move goes through the panel as a user's move does: the selection
// moves, the box's link points follow, the four connectors reroute, and the
// whole is recorded as one undo step.
#include "shapes/flex_connector.h"
#include "shapes/shape_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"
#include "panel_bench.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace varnex;
using bench::TBenchBox;

namespace {

// Boxes in a grid of 100 columns; box 0 is linked to boxes 1..4 by the first
// four connectors, every other connector links box i to box i + 1.
struct TDocument {
    bench::TWindowHost Host{{0, 0, 1280, 960}};
    std::unique_ptr<TFlexPanel> Panel;
    std::vector<TFlexControl*> Boxes;
    TFlexControl* Moved = nullptr;
    TFlexConnector* First = nullptr;
    explicit TDocument(int count)
    {
        RegisterShapeClasses();
        RegisterControlClass(ControlClassOf<TBenchBox>());
        Panel = std::make_unique<TFlexPanel>(&Host);
        Panel->SetDocWidth(100 * 60000);
        Panel->SetDocHeight((count / 100 + 1) * 60000);
        for (int i = 0; i < count; ++i) {
            auto* box = TBenchBox::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            const int32_t x = (i % 100) * 60000, y = (i / 100) * 60000;
            box->SetDocRect({x, y, x + 20000, y + 20000});
            Boxes.push_back(box);
        }
        for (int i = 0; i < count; ++i) {
            TFlexControl* a = i < 4 ? Boxes[0] : Boxes[static_cast<size_t>(i)];
            TFlexControl* b = i < 4 ? Boxes[static_cast<size_t>(i + 1)] : Boxes[static_cast<size_t>((i + 1) % count)];
            auto* c = TFlexConnector::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            const TRect ra = a->GetDocRect();
            const TRect rb = b->GetDocRect();
            c->LinkAProp->SetLinkedControl(a);
            c->LinkAProp->SetLinkPoint({ra.Right, ra.Top + 2000 + 4000 * (i % 4)});
            c->LinkBProp->SetLinkedControl(b);
            c->LinkBProp->SetLinkPoint({rb.Left, rb.Top + 10000});
            c->Reroute();
            if (i == 0)
                First = c;
        }
        Moved = Boxes[0];
        Panel->History()->Clear();
        Panel->UnselectAll();
        Panel->Select(Moved);
    }
};

TDocument& Large()
{
    static TDocument doc(5000);
    return doc;
}

TDocument& Small()
{
    static TDocument doc(10);
    return doc;
}

void MoveBackAndForth(benchmark::State& state, TDocument& doc)
{
    // The move must reach the connectors: the first one's start follows the box.
    const TPoint before = doc.First->LinkAProp->LinkPoint();
    doc.Panel->MoveSelected(0, 3000);
    const TPoint after = doc.First->LinkAProp->LinkPoint();
    doc.Panel->MoveSelected(0, -3000);
    if (after.Y != before.Y + 3000) {
        state.SkipWithError("the connector did not follow the box");
        return;
    }
    int32_t dy = 3000;
    for (auto _ : state) {
        doc.Panel->MoveSelected(0, dy);
        dy = -dy;
    }
}

void BM_MoveLinkedBoxIn5000(benchmark::State& state) { MoveBackAndForth(state, Large()); }
void BM_MoveLinkedBoxIn10(benchmark::State& state) { MoveBackAndForth(state, Small()); }

BENCHMARK(BM_MoveLinkedBoxIn10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveLinkedBoxIn5000)->Unit(benchmark::kMicrosecond);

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
    reporter.PrintRatio("BM_MoveLinkedBoxIn5000", "BM_MoveLinkedBoxIn10", "at most 2");
    benchmark::Shutdown();
    Large().Panel.reset();
    Small().Panel.reset();
    return 0;
}
