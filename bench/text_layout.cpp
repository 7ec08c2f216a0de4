// A justified text box of 2 000 words laid out in design units and painted
// (the text shape in precise mode with justification, at 100 %), against the
// same text painted by QPainter with its own word wrap and justification into
// the same image with the same font. Reported: the ratio of the two, and the
// share of the precise paint that the line layout alone takes.
#include "platform/fonts.h"
#include "platform/qt_canvas.h"
#include "shapes/flex_text.h"
#include "shapes/shape_classes.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>

using namespace varnex;

namespace {

constexpr int W = 640, H = 4200;
constexpr int Words = 2000;

QString SampleText()
{
    static const char* const words[] = {"the", "cable", "protection", "current", "of", "a", "section", "breaker",
        "fault", "network", "защита", "ток", "кабель", "участка", "выключатель", "сети", "замыкания", "и"};
    QString text;
    unsigned seed = 12345;
    for (int i = 0; i < Words; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i)
            text += (i % 150 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
        text += QString::fromUtf8(words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))]);
    }
    return text;
}

struct TBench {
    QImage Image{W, H, QImage::Format_RGB32};
    TFlexControlPtr<TFlexText> Text;
    QString Sample = SampleText();
    TBench()
    {
        RegisterShapeClasses();
        Text.reset(TFlexText::Create(nullptr, nullptr, nullptr));
        Text->SetDocRect({0, 0, (W - 20) * 1000, (H - 20) * 1000});
        Text->FontProp->SetFontName(QStringLiteral("Arial"));
        Text->FontProp->SetHeight(-14000);
        Text->SetText(Sample);
        Text->SetWordWrap(true);
        Text->SetPrecise(true);
        Text->SetPreciseJustify(true);
        Image.fill(Qt::white);
    }
};

TBench& Bench()
{
    static TBench b;
    return b;
}

void BM_PreciseJustifiedTextPaint(benchmark::State& state)
{
    TBench& b = Bench();
    TQtCanvas canvas(&b.Image);
    const TRect r{10, 10, W - 10, H - 10};
    for (auto _ : state)
        b.Text->Paint(canvas, r, {});
}

// The layout alone: the lines of the same text measured in design units.
void BM_PreciseLayoutOnly(benchmark::State& state)
{
    TBench& b = Bench();
    TQtCanvas canvas(&b.Image);
    canvas.Font().Name = QStringLiteral("Arial");
    canvas.Font().Height = -14;
    TTextFormator f;
    f.SetupFont(&canvas, true, true, 14);
    const double maxWidth = (W - 20) / f.Scale();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.MeasureText(b.Sample, true, maxWidth, true).Height);
}

void BM_QPainterWordWrapJustified(benchmark::State& state)
{
    TBench& b = Bench();
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Height = -14;
    const QFont qfont = MakeQFont(font);
    QPainter p(&b.Image);
    p.setFont(qfont);
    p.setPen(Qt::black);
    const QRect r(10, 10, W - 20, H - 20);
    for (auto _ : state)
        p.drawText(r, Qt::TextWordWrap | Qt::AlignJustify | Qt::AlignTop, b.Sample);
}

} // namespace

BENCHMARK(BM_PreciseJustifiedTextPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseLayoutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterWordWrapJustified)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_PreciseJustifiedTextPaint", "BM_QPainterWordWrapJustified");
    reporter.PrintRatio("BM_PreciseLayoutOnly", "BM_PreciseJustifiedTextPaint", "none: the share of the layout");
    benchmark::Shutdown();
    Bench().Text.reset();
    return 0;
}
