// Reading a 200 000-line document through TFlexFiler, in text form and in
// binary form, against its reference, the plain cost of reading the same
// bytes in 64 KB chunks, splitting them at line ends (CR LF, CR or LF: one
// line end each) and decoding each line from UTF-8 into a QString, as the
// filer gives its lines. The ratios of the medians are printed at the end.
#include "platform/streams.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace varnex;

namespace {

constexpr int kLines = 200000;

// A document of kLines lines shaped like a scheme: objects with simple values,
// a nested property block, a string list, hex data and some Cyrillic text.
QStringList MakeLines()
{
    QStringList lines;
    lines.reserve(kLines);
    lines << "document Scheme";
    int n = 0;
    while (lines.size() < kLines - 1) {
        const QString indent = "  ";
        lines << indent + QString("object Element%1: TVxCable").arg(n);
        lines << indent + QString("  ID = %1").arg(1000 + n);
        lines << indent + QString("  Left = %1").arg(-40000 + n * 37);
        lines << indent + QString("  Top = %1").arg(n * 91);
        lines << indent + QString("  Width = 125000");
        lines << indent + QString("  Length = %1.25").arg(n % 500);
        lines << indent + QString::fromUtf8("  Name = 'Кабель КГЭШ 3x%1'").arg(n % 95);
        lines << indent + QString::fromUtf8("  Visible = Да");
        lines << indent + "  property Pen";
        lines << indent + "    Color = 536870911";
        lines << indent + "    Width = 1000";
        lines << indent + "  end";
        lines << indent + "  Hint = (";
        lines << indent + "    'first line'";
        lines << indent + "    'second line' )";
        lines << indent + "  Layer = Layer1";
        lines << indent + "end";
        ++n;
    }
    while (lines.size() > kLines - 1)
        lines.removeLast();
    lines << "end";
    return lines;
}

QByteArray Write(const QStringList& lines, bool binary)
{
    TMemoryStream out;
    TFlexFiler filer(out);
    filer.SetBinaryMode(binary);
    for (const QString& l : lines)
        filer.WriteLine(l);
    filer.SetBinaryMode(false);
    return out.ToByteArray();
}

struct TData {
    TMemoryStream Text;
    TMemoryStream Binary;
    TData()
    {
        const QStringList lines = MakeLines();
        Text.LoadFromBytes(Write(lines, false));
        Binary.LoadFromBytes(Write(lines, true));
    }
};

TData& Data()
{
    static TData data;
    return data;
}

// The reference: read in 64 KB chunks, split at line ends (a CR LF pair is
// one, also across two chunks), decode each line from UTF-8.
void PlainSplit(benchmark::State& state, TMemoryStream& stream, bool text)
{
    std::unique_ptr<char[]> buffer(new char[65536]);
    std::string line;
    int64_t lines = 0;
    for (auto _ : state) {
        stream.SetPosition(0);
        lines = 0;
        line.clear();
        bool afterCr = false;
        for (;;) {
            const int64_t n = stream.Read(buffer.get(), 65536);
            if (n <= 0)
                break;
            const char* p = buffer.get();
            const char* end = p + n;
            if (afterCr && *p == '\n')
                ++p;
            afterCr = false;
            while (p < end) {
                const char* q = p;
                while (q < end && *q != '\r' && *q != '\n')
                    ++q;
                line.append(p, q - p);
                if (q == end)
                    break;
                const QString decoded = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
                benchmark::DoNotOptimize(decoded.constData());
                ++lines;
                line.clear();
                p = q + 1;
                if (*q == '\r') {
                    if (p == end)
                        afterCr = true;
                    else if (*p == '\n')
                        ++p;
                }
            }
        }
        if (!line.empty()) {
            const QString decoded = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
            benchmark::DoNotOptimize(decoded.constData());
            ++lines;
        }
    }
    // The text form has one line end per line, as the filer reads it.
    if (text && lines != kLines)
        state.SkipWithError("the reference split other lines than the document's");
    state.SetBytesProcessed(state.iterations() * stream.Size());
}

void FilerRead(benchmark::State& state, TMemoryStream& stream)
{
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
    if (lines < kLines)
        state.SkipWithError("not every line was read");
    state.SetBytesProcessed(state.iterations() * stream.Size());
}

void BM_PlainSplitText(benchmark::State& state) { PlainSplit(state, Data().Text, true); }
void BM_FilerText(benchmark::State& state) { FilerRead(state, Data().Text); }
void BM_PlainSplitBinaryBytes(benchmark::State& state) { PlainSplit(state, Data().Binary, false); }
void BM_FilerBinary(benchmark::State& state) { FilerRead(state, Data().Binary); }

BENCHMARK(BM_PlainSplitText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSplitBinaryBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerBinary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::InitializeBenchmarks(&argc, argv);
    Data(); // build the documents before timing
    std::printf("document: %d lines, text %lld bytes, binary %lld bytes\n", kLines,
        static_cast<long long>(Data().Text.Size()), static_cast<long long>(Data().Binary.Size()));
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_FilerText", "BM_PlainSplitText");
    reporter.PrintRatio("BM_FilerBinary", "BM_PlainSplitText");
    reporter.PrintRatio("BM_FilerBinary", "BM_PlainSplitBinaryBytes");
    benchmark::Shutdown();
    return 0;
}
