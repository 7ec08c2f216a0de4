// SVG export of a 5 000-object page against saving the same document in the
// text form of the document stream, both into memory (reported as a ratio).
// The objects are the document's shapes of each kind this build registers
// (box, rounded box, ellipse, closed and open curve, text), made by their
// stored class names and set up through their properties.
#include "platform/streams.h"
#include "shapes/flex_svg_format.h"
#include "shapes/shape_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/graphic_props.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace varnex;

namespace {

constexpr int Objects = 5000;

template <class P>
P* Prop(TFlexControl* c, const char* name)
{
    return dynamic_cast<P*>(c->Props().GetPropByName(QLatin1String(name)));
}

struct TDocument {
    std::unique_ptr<TFlexPanel> Panel;
    int Made = 0;
    TDocument()
    {
        RegisterShapeClasses();
        Panel = std::make_unique<TFlexPanel>(nullptr);
        Panel->History()->SetActive(false);
        // The document is 1280000 by 960000 units, which holds the whole grid laid out below: the
        // last shape (i = 4999) spans x 1267200 to 1279200 and y 940800 to 949800.
        Panel->SetDocWidth(1280 * 1000);
        Panel->SetDocHeight(960 * 1000);
        const char* const kinds[] = {"TFlexBox", "TFlexEllipse", "TFlexCurve", "TFlexText"};
        std::vector<TFlexControlClass> classes;
        // Names this build does not register are skipped, so classes holds only the kinds that can
        // be made; with none found the constructor returns early, Made stays 0 and BM_SvgExport
        // skips with an error.
        for (const char* kind : kinds)
            if (TFlexControlClass cls = FindControlClass(QLatin1String(kind)))
                classes.push_back(cls);
        if (classes.empty())
            return;
        const TColor colors[] = {clRed, clNavy, clGreen, 0x3366CC, clMaroon};
        for (int i = 0; i < Objects; ++i) {
            // Kinds are taken in turn by i modulo their count; with all four found, i = 5 takes
            // the second kind.
            TFlexControlClass cls = classes[size_t(i) % classes.size()];
            TFlexControl* c = ::varnex::CreateControl(cls, Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
            // A grid of 100 columns, each shape 12000 by 9000 in a cell 12800 by 19200; i = 250
            // lands at x 640000, y 38400.
            const int32_t x = (i % 100) * 12800, y = (i / 100) * 19200;
            c->SetDocRect({x, y, x + 12000, y + 9000});
            // Each property is set only where the shape has one of that name and type: the brush
            // colour cycles through five, and the pen width goes 1000, 1500, 2000 by i modulo 3.
            if (auto* brush = Prop<TBrushProp>(c, "Brush"))
                brush->SetColor(colors[i % 5]);
            if (auto* pen = Prop<TPenProp>(c, "Pen"))
                pen->SetWidth(1000 + (i % 3) * 500);
            // Only odd-numbered shapes that have a Roundness property get 4000; the even ones keep
            // their default.
            if (auto* round = Prop<TIntProp>(c, "Roundness"); round && i % 2)
                round->SetValue(4000);
            // Curves get four points, and the kind of the last node closes odd-numbered curves and
            // leaves even ones open, so the page holds both.
            if (QLatin1String(cls->ClassName()) == QLatin1String("TFlexCurve"))
                c->SetPointsEx({{0, 9000}, {6000, 0}, {12000, 9000}, {3000, 4000}},
                    {ptNode, ptNode, ptNode, i % 2 ? ptEndNodeClose : ptEndNode});
            if (auto* text = Prop<TStrListProp>(c, "Text"))
                text->SetText(QStringLiteral("Фидер %1 & <КЗ>").arg(i));
            // Counts each shape made, and is printed at the end of the run.
            ++Made;
        }
    }
};

TDocument& Document()
{
    // A function-local static, built on the first call, which comes after main has made the
    // QApplication; both benchmarks share this one document.
    static TDocument doc;
    return doc;
}

void BM_SvgExport(benchmark::State& state)
{
    TDocument& doc = Document();
    if (doc.Made == 0) {
        state.SkipWithError("no shape class is registered in this build");
        return;
    }
    // The export's size goes to DoNotOptimize so that the export's result counts as used.
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportSvg(*doc.Panel).size());
}

void BM_TextStreamSave(benchmark::State& state)
{
    TDocument& doc = Document();
    for (auto _ : state) {
        // A fresh memory stream each iteration, so the stream's growth to full size is part of the
        // timed save.
        TMemoryStream stream;
        TFlexFiler filer(stream);
        doc.Panel->SaveToFiler(filer, false);
        benchmark::DoNotOptimize(stream.Size());
    }
}

BENCHMARK(BM_SvgExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextStreamSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set only when the caller has chosen none, so the run needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("objects: %d\n", Document().Made);
    reporter.PrintHeading();
    // Prints the SVG export's time over the text-stream save's time.
    reporter.PrintRatio("BM_SvgExport", "BM_TextStreamSave");
    benchmark::Shutdown();
    // The panel is freed here while the QApplication is still alive; the static document itself is
    // destroyed only after main returns.
    Document().Panel.reset();
    return 0;
}
