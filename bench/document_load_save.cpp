// Loading and saving a 10 000-object document through the editor panel, in
// text and in binary form, against the filer alone reading and writing the
// same lines (goals: loading at most 5x, saving at most 3x). Loading is timed
// twice: replacing the panel's document (the old one is freed first) and
// into a new panel. The objects carry
// what a drawing's objects carry: a name, an ID, a rect, a tag, a layer, some
// with a two-line hint, some nested in groups. Run with
// --benchmark_repetitions=5 on a busy machine.
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>
#include <memory>

using namespace varnex;

namespace {

constexpr int Objects = 10000;

class TBenchShape : public TFlexControl {
    VARNEX_FLEX_CONTROL(TBenchShape, TFlexControl)
protected:
    using TFlexControl::TFlexControl;
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

struct TData {
    QByteArray Text;
    QByteArray Binary;
    QStringList Lines; // the text form's lines
    TData()
    {
        RegisterFlexDocumentClasses();
        RegisterControlClass(ControlClassOf<TBenchShape>());
        TFlexPanel panel;
        panel.History()->SetActive(false);
        TFlexLayer* upper = panel.Layers()->NewLayer();
        upper->SetName(QStringLiteral("Upper"));
        TFlexControl* group = nullptr;
        for (int i = 0; i < Objects; ++i) {
            TFlexControl* parent = panel.ActiveScheme();
            // Every tenth object is a group holding the next nine (on its layer).
            if (i % 10 == 0) {
                group = TFlexGroup::Create(&panel, parent, i % 30 ? panel.ActiveLayer() : upper);
                group->SetName(QStringLiteral("Group%1").arg(i / 10 + 1));
                continue;
            }
            auto* c = TBenchShape::Create(&panel, group, group->Layer());
            const int32_t x = (i % 100) * 12800, y = (i / 100) * 19200;
            c->SetDocRect({x, y, x + 12000, y + 9000});
            c->SetName(QStringLiteral("Shape%1").arg(i));
            c->SetTag(i % 7);
            if (i % 5 == 0)
                c->SetHint(QString::fromUtf8("Фидер %1\nвторая строка").arg(i));
        }
        for (bool binary : {false, true}) {
            TMemoryStream stream;
            {
                TFlexFiler filer(stream);
                panel.SaveAsBinary = binary;
                panel.SaveToFiler(filer, false);
            }
            (binary ? Binary : Text) = stream.ToByteArray();
        }
        Lines = QString::fromUtf8(Text).split(QStringLiteral("\r\n"));
        if (!Lines.isEmpty() && Lines.back().isEmpty())
            Lines.removeLast();
    }
};

TData& Data()
{
    static TData data;
    return data;
}

// The panel loaded into and saved from; made once so that its construction is not timed.
TFlexPanel& Panel()
{
    static TFlexPanel panel;
    return panel;
}

void Load(benchmark::State& state, const QByteArray& bytes)
{
    TFlexPanel& panel = Panel();
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    for (auto _ : state) {
        stream.SetPosition(0);
        TFlexFiler filer(stream);
        panel.LoadFromFiler(filer, 0);
    }
    int count = 0;
    for (TFlexControl* c : panel.ActiveScheme()->Children())
        count += 1 + c->GetChildCount();
    if (count != Objects)
        state.SkipWithError("the document did not load whole");
}

// Into a new panel each time: the building of the document alone (making and
// freeing the panel is not timed).
void LoadNew(benchmark::State& state, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<TFlexPanel>();
        stream.SetPosition(0);
        state.ResumeTiming();
        {
            TFlexFiler filer(stream);
            panel->LoadFromFiler(filer, 0);
        }
        state.PauseTiming();
        count = 0;
        for (TFlexControl* c : panel->ActiveScheme()->Children())
            count += 1 + c->GetChildCount();
        panel.reset();
        state.ResumeTiming();
    }
    if (count != Objects)
        state.SkipWithError("the document did not load whole");
}

void FilerRead(benchmark::State& state, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    int64_t lines = 0;
    for (auto _ : state) {
        stream.SetPosition(0);
        TFlexFiler filer(stream);
        QString line;
        lines = 0;
        while (filer.ReadLine(line)) {
            benchmark::DoNotOptimize(line.constData());
            ++lines;
        }
    }
    // The binary form holds a list of lines as one record.
    if (lines < Objects * 5)
        state.SkipWithError("not every line was read");
}

void Save(benchmark::State& state, bool binary)
{
    TFlexPanel& panel = Panel();
    {
        TMemoryStream stream;
        stream.LoadFromBytes(Data().Text);
        TFlexFiler filer(stream);
        panel.LoadFromFiler(filer, 0);
    }
    panel.SaveAsBinary = binary;
    int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        TFlexFiler filer(stream);
        panel.SaveToFiler(filer, false);
        size = stream.Size();
    }
    if (size != (binary ? Data().Binary : Data().Text).size())
        state.SkipWithError("the saved document differs in size");
}

void FilerWrite(benchmark::State& state, bool binary)
{
    const QStringList& lines = Data().Lines;
    int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        TFlexFiler filer(stream);
        filer.SetBinaryMode(binary);
        for (const QString& line : lines)
            filer.WriteLine(line);
        filer.SetBinaryMode(false);
        size = stream.Size();
    }
    benchmark::DoNotOptimize(size);
}

void BM_PanelLoadText(benchmark::State& state) { Load(state, Data().Text); }
void BM_PanelLoadTextNew(benchmark::State& state) { LoadNew(state, Data().Text); }
void BM_FilerReadText(benchmark::State& state) { FilerRead(state, Data().Text); }
void BM_PanelLoadBinary(benchmark::State& state) { Load(state, Data().Binary); }
void BM_PanelLoadBinaryNew(benchmark::State& state) { LoadNew(state, Data().Binary); }
void BM_FilerReadBinary(benchmark::State& state) { FilerRead(state, Data().Binary); }
void BM_PanelSaveText(benchmark::State& state) { Save(state, false); }
void BM_FilerWriteText(benchmark::State& state) { FilerWrite(state, false); }
void BM_PanelSaveBinary(benchmark::State& state) { Save(state, true); }
void BM_FilerWriteBinary(benchmark::State& state) { FilerWrite(state, true); }

BENCHMARK(BM_PanelLoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelLoadTextNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelLoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelLoadBinaryNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelSaveText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelSaveBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerWriteBinary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Data(); // the documents are made before anything is timed
    std::printf("document: %d objects, %lld lines, text %lld bytes, binary %lld bytes\n", Objects,
                static_cast<long long>(Data().Lines.size()), static_cast<long long>(Data().Text.size()),
                static_cast<long long>(Data().Binary.size()));
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto* times : {&reporter.Fastest, &reporter.Median}) {
        auto& t = *times;
        if (t.empty())
            continue;
        std::printf("ratios (%s):\n", times == &reporter.Fastest ? "fastest repetition" : "median");
        auto ratio = [&](const char* a, const char* b, const char* goal) {
            if (t.count(a) && t.count(b) && t[b] > 0)
                std::printf("  %-20s / %-20s = %.2f (goal %s)\n", a, b, t[a] / t[b], goal);
        };
        ratio("BM_PanelLoadText", "BM_FilerReadText", "at most 5");
        ratio("BM_PanelLoadTextNew", "BM_FilerReadText", "at most 5");
        ratio("BM_PanelLoadBinary", "BM_FilerReadBinary", "at most 5");
        ratio("BM_PanelLoadBinaryNew", "BM_FilerReadBinary", "at most 5");
        ratio("BM_PanelSaveText", "BM_FilerWriteText", "at most 3");
        ratio("BM_PanelSaveBinary", "BM_FilerWriteBinary", "at most 3");
    }
    benchmark::Shutdown();
    Panel().ClearDocument();
    return 0;
}
