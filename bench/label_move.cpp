// Moving one element that carries five value labels and a short-circuit
// point, in a document of 2 000 such elements, against the same move of an
// element without labels in a document of 2 000 bare elements (goal: at most
// 3 times as long), and against the same move in a document of 20 such
// elements (goal: the cost does not grow with the document, ratio at most
// 1.5). The move goes through the scheme panel as a user's move does: the
// selection moves, the labels and the point follow their element, and the
// whole is one undo step.
#include "scheme/vx_control_base.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_prop.h"
#include "shapes/shape_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"
#include "panel_bench.h"

#include <memory>

using namespace varnex;

namespace {

// A 10 x 8 mm element with a few properties to show.
class TBenchElement : public TVxControlBase {
    VARNEX_FLEX_CONTROL(TBenchElement, TVxControlBase)
public:
    T_A_Prop* CurrentProp = nullptr;
    T_kV_Prop* VoltageProp = nullptr;
    TStrProp* TypeProp = nullptr;
    void Paint(TCanvas& canvas, const TRect& r, const TPaintContext&) override
    {
        TPen pen;
        pen.Color = PenProp->Color();
        canvas.SetPen(pen);
        canvas.Rectangle(r);
    }

protected:
    using TVxControlBase::TVxControlBase;
    void CreateProperties() override
    {
        TVxControlBase::CreateProperties();
        CurrentProp = AddProp<T_A_Prop>(QString::fromUtf8("I ном"));
        VoltageProp = AddProp<T_kV_Prop>(QString::fromUtf8("U ном"));
        TypeProp = AddProp<TStrProp>(QString::fromUtf8("Тип"));
    }
    void InitControl() override
    {
        WidthProp->SetValue(40000);
        HeightProp->SetValue(32000);
        TVxControlBase::InitControl();
    }
};

struct TDocument {
    bench::TWindowHost Host{{0, 0, 1280, 960}};
    std::unique_ptr<TVxFlexPanel> Panel;
    TFlexControl* Moved = nullptr;
    TFlexControl* FirstLabel = nullptr;
    TDocument(int count, bool labels)
    {
        RegisterShapeClasses();
        RegisterLabelAndPointClasses();
        RegisterControlClass(ControlClassOf<TBenchElement>());
        Panel = std::make_unique<TVxFlexPanel>(&Host);
        Panel->SetDocWidth(50 * 240000);
        Panel->SetDocHeight((count / 50 + 1) * 200000);
        for (int i = 0; i < count; ++i) {
            auto* e = TBenchElement::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            e->SetName(QStringLiteral("QF-%1").arg(i + 1));
            e->SetLeft((i % 50) * 240000 + 20000);
            e->SetTop((i / 50) * 200000 + 60000);
            e->CurrentProp->SetValue(100 + i);
            e->VoltageProp->SetValue(0.4);
            e->TypeProp->SetValue(QStringLiteral("ВА-%1").arg(i));
            if (!labels)
                continue;
            TCustomProp* shown[] = {e->NameProp, e->CurrentProp, e->VoltageProp, e->TypeProp, e->IDProp};
            for (int k = 0; k < 5; ++k) {
                TFlexControl* label =
                    CreateLabelText(e, shown[k], 2000, nullptr, k % 2 == 1, k == 1, false, true, -1, k * 12000);
                if (i == 0 && k == 0)
                    FirstLabel = label;
            }
            auto* point = TVxPointKZ::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            point->SetLeft(e->GetLeft() + 44000);
            point->SetTop(e->GetTop() - 40000);
            point->OwnerProp->SetOwnerControl(e);
            point->PlaceProp->SetPlace(1);
        }
        Moved = Panel->ActiveScheme()->GetChild(0);
        Panel->History()->Clear();
        Panel->UnselectAll();
        Panel->Select(Moved);
    }
};

TDocument& Labelled2000()
{
    static TDocument doc(2000, true);
    return doc;
}

TDocument& Labelled20()
{
    static TDocument doc(20, true);
    return doc;
}

TDocument& Bare2000()
{
    static TDocument doc(2000, false);
    return doc;
}

void MoveBackAndForth(benchmark::State& state, TDocument& doc)
{
    // The move must reach the labels: the first one follows its element.
    if (doc.FirstLabel) {
        const int32_t before = doc.FirstLabel->GetTop();
        doc.Panel->MoveSelected(0, 3000);
        const int32_t after = doc.FirstLabel->GetTop();
        doc.Panel->MoveSelected(0, -3000);
        if (after != before + 3000) {
            state.SkipWithError("the label did not follow its element");
            return;
        }
    }
    int32_t dy = 3000;
    for (auto _ : state) {
        doc.Panel->MoveSelected(0, dy);
        dy = -dy;
        // The window keeps no list of the rects it was asked to repaint.
        doc.Host.Invalidated.clear();
    }
    doc.Panel->History()->Clear();
}

void BM_MoveBareElementIn2000(benchmark::State& state) { MoveBackAndForth(state, Bare2000()); }
void BM_MoveLabelledElementIn20(benchmark::State& state) { MoveBackAndForth(state, Labelled20()); }
void BM_MoveLabelledElementIn2000(benchmark::State& state) { MoveBackAndForth(state, Labelled2000()); }

BENCHMARK(BM_MoveBareElementIn2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveLabelledElementIn20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveLabelledElementIn2000)->Unit(benchmark::kMicrosecond);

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
    reporter.PrintRatio("BM_MoveLabelledElementIn2000", "BM_MoveBareElementIn2000", "at most 3");
    reporter.PrintRatio("BM_MoveLabelledElementIn2000", "BM_MoveLabelledElementIn20", "at most 1.5");
    benchmark::Shutdown();
    Labelled2000().Panel.reset();
    Labelled20().Panel.reset();
    Bare2000().Panel.reset();
    return 0;
}
