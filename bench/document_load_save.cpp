// Loading and saving a 10 000-object document through the editor panel, in
// text and in binary form, against the filer alone reading the same lines and
// writing the same lines (text) or the same records (binary, each written as
// the record it is: the bytes are checked to be the panel's own); goals:
// loading at most 5x, saving at most 3x. Loading is timed twice: replacing the
// panel's document (the old one is freed first), against a reference that
// reads the same lines and keeps them, freeing the lines it kept from the run
// before (as many objects freed as the document has lines); and into a new
// panel, against the filer alone reading the lines (nothing freed). The
// objects carry what a drawing's objects carry: a name, an ID, a rect, a tag,
// a layer, some with a two-line hint, some nested in groups. Ratios are of
// the medians of the repetitions.
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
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
#include <vector>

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

// One unit of the binary form as the filer writes it: a text line (the
// "flexbinary" line marks where the records begin), or a record with its keys
// and, for a property, the typed value it carries.
struct TUnit {
    bool IsRecord = false;
    QString Line;
    int Command = 0;
    int KeyCount = 0;
    QString Key1, Key2;
    int TypeCode = -1; // a property's carried value type, -1 none
    TVariant Value;
};

// The units of a binary document, read once.
std::vector<TUnit> ReadUnits(const QByteArray& bytes)
{
    std::vector<TUnit> units;
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    QString line;
    while (filer.ReadNextLine(line)) {
        TUnit text;
        text.Line = line;
        units.push_back(std::move(text));
        if (!filer.Binary())
            continue;
        // The records, read as records (a record of several lines is one).
        TFlexBinaryData& data = *filer.BinaryData();
        while (data.ReadCommandHeader()) {
            TUnit u;
            u.IsRecord = true;
            u.Command = data.Command();
            u.KeyCount = data.KeyCount();
            u.Key1 = data.GetKeyText(0);
            u.Key2 = data.GetKeyText(1);
            if (u.Command == fbcProperty) {
                TVariant value;
                const int type = data.ReadPropValue(value);
                if (TFlexBinaryData::IsCarriedValue(type, value)) {
                    u.TypeCode = type;
                    u.Value = value;
                }
            }
            units.push_back(std::move(u));
        }
    }
    return units;
}

// Writes the units as the filer's records: no line is parsed.
void WriteUnits(TFlexFiler& filer, const std::vector<TUnit>& units)
{
    for (const TUnit& u : units) {
        if (!u.IsRecord) {
            if (u.Line == QStringView(fkFlexBinary))
                filer.SetBinaryMode(true); // the first record writes the line
            else
                filer.WriteLine(u.Line);
            continue;
        }
        TFlexBinaryData& data = *filer.BinaryData();
        if (u.TypeCode >= 0)
            data.WritePropValue(u.Key1, u.TypeCode, u.Value);
        else if (u.Command == fbcObject)
            data.WriteObjectRecord(u.Key1, u.Key2);
        else
            data.WriteCommand(u.Command, u.KeyCount, u.Key1, u.Key2);
    }
    filer.SetBinaryMode(false);
}

struct TData {
    QByteArray Text;
    QByteArray Binary;
    QStringList Lines;          // the text form's lines
    std::vector<TUnit> Records; // the binary form's lines and records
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
        Records = ReadUnits(Binary);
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

// The reference of the replacing load: the lines read are kept, and those of
// the run before are freed when the new ones take their place.
void FilerReadReplacing(benchmark::State& state, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    std::vector<QString> kept;
    for (auto _ : state) {
        stream.SetPosition(0);
        TFlexFiler filer(stream);
        std::vector<QString> lines;
        QString line;
        while (filer.ReadLine(line))
            lines.push_back(line);
        kept = std::move(lines);
    }
    if (kept.size() < size_t(Objects) * 5)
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

// The text form's lines written by the filer.
void BM_FilerWriteText(benchmark::State& state)
{
    const QStringList& lines = Data().Lines;
    int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        TFlexFiler filer(stream);
        for (const QString& line : lines)
            filer.WriteLine(line);
        size = stream.Size();
    }
    if (size != Data().Text.size())
        state.SkipWithError("the lines written differ in size from the panel's");
}

// The binary form's records written by the filer as records; the bytes must
// be the panel's own.
void BM_FilerWriteBinary(benchmark::State& state)
{
    const std::vector<TUnit>& units = Data().Records;
    {
        TMemoryStream stream;
        TFlexFiler filer(stream);
        WriteUnits(filer, units);
        if (stream.ToByteArray() != Data().Binary) {
            state.SkipWithError("the records written differ from the panel's");
            return;
        }
    }
    for (auto _ : state) {
        TMemoryStream stream;
        TFlexFiler filer(stream);
        WriteUnits(filer, units);
        benchmark::DoNotOptimize(stream.Size());
    }
}

void BM_PanelLoadText(benchmark::State& state) { Load(state, Data().Text); }
void BM_PanelLoadTextNew(benchmark::State& state) { LoadNew(state, Data().Text); }
void BM_FilerReadText(benchmark::State& state) { FilerRead(state, Data().Text); }
void BM_FilerReadTextReplacing(benchmark::State& state) { FilerReadReplacing(state, Data().Text); }
void BM_PanelLoadBinary(benchmark::State& state) { Load(state, Data().Binary); }
void BM_PanelLoadBinaryNew(benchmark::State& state) { LoadNew(state, Data().Binary); }
void BM_FilerReadBinary(benchmark::State& state) { FilerRead(state, Data().Binary); }
void BM_FilerReadBinaryReplacing(benchmark::State& state) { FilerReadReplacing(state, Data().Binary); }
void BM_PanelSaveText(benchmark::State& state) { Save(state, false); }
void BM_PanelSaveBinary(benchmark::State& state) { Save(state, true); }

BENCHMARK(BM_PanelLoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelLoadTextNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadTextReplacing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelLoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelLoadBinaryNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadBinaryReplacing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelSaveText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelSaveBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerWriteBinary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::InitializeBenchmarks(&argc, argv);
    Data(); // the documents are made before anything is timed
    std::printf("document: %d objects, %lld lines, text %lld bytes, binary %lld bytes\n", Objects,
        static_cast<long long>(Data().Lines.size()), static_cast<long long>(Data().Text.size()),
        static_cast<long long>(Data().Binary.size()));
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_PanelLoadText", "BM_FilerReadTextReplacing", "at most 5");
    reporter.PrintRatio("BM_PanelLoadTextNew", "BM_FilerReadText", "at most 5");
    reporter.PrintRatio("BM_PanelLoadBinary", "BM_FilerReadBinaryReplacing", "at most 5");
    reporter.PrintRatio("BM_PanelLoadBinaryNew", "BM_FilerReadBinary", "at most 5");
    reporter.PrintRatio("BM_PanelSaveText", "BM_FilerWriteText", "at most 3");
    reporter.PrintRatio("BM_PanelSaveBinary", "BM_FilerWriteBinary", "at most 3");
    benchmark::Shutdown();
    Panel().ClearDocument();
    return 0;
}
