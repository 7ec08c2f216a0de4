// Reading pictures: our BMP reader (24-bit and 8-bit RLE files of 2000 x 1500
// pixels) and our JPEG decoder (the same picture) against Qt's own readers of
// the same bytes in the same run. The ratios of the medians are printed at the
// end.
#include "platform/bmp_codec.h"
#include "platform/jpeg_codec.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>

using namespace varnex;

namespace {

struct TFiles {
    QByteArray Bmp24, Rle8, Jpeg;
};

const TFiles& Files()
{
    // Built once, on the first call. The encoding cost stays out of every timing because main
    // calls Files() before any benchmark runs, and every benchmark then decodes the same bytes.
    static const TFiles files = [] {
        // A drawing-like picture: white ground, coloured bands and lines.
        QImage image(2000, 1500, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        // Each marked pixel takes one of 8 red and 8 green levels with blue fixed at 90, so the
        // picture has at most 64 colours plus white and fits the 8-bit file's palette.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x / 40 + y / 30) % 7 == 0 || x % 97 == 0 || y % 61 == 0)
                    image.setPixel(x, y, qRgb((x / 40) % 8 * 32, (y / 30) % 8 * 32, 90)); // 64 colours
        TFiles f;
        f.Bmp24 = WriteBmp(image, {24, {}, false, false});
        f.Rle8 = WriteBmp(image, {8, {}, true, false});
        f.Jpeg = EncodeJpeg(image, 90);
        return f;
    }();
    return files;
}

QImage QtRead(const QByteArray& bytes, const char* format)
{
    // QBuffer takes a non-const array, so the const input is read through this copy.
    QByteArray copy = bytes; // shares the data
    QBuffer buffer(&copy);
    // The format is named explicitly, so Qt uses that reader for these bytes.
    return QImageReader(&buffer, format).read();
}

void BM_OursBmp24(benchmark::State& state)
{
    // The decoded width goes to DoNotOptimize so the decode cannot be dropped. The same pattern
    // holds in each benchmark below.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBmp(Files().Bmp24).Image.width());
}
void BM_QtBmp24(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QtRead(Files().Bmp24, "bmp").width());
}
void BM_OursRle8(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBmp(Files().Rle8).Image.width());
}
void BM_QtRle8(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QtRead(Files().Rle8, "bmp").width());
}
void BM_OursJpeg(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpeg(Files().Jpeg).width());
}
void BM_QtJpeg(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QtRead(Files().Jpeg, "jpeg").width());
}

BENCHMARK(BM_OursBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::InitializeBenchmarks(&argc, argv);
    // This call also builds the files, before the benchmarks start.
    std::printf("files: BMP 24-bit %lld bytes, RLE8 %lld bytes, JPEG %lld bytes\n",
        static_cast<long long>(Files().Bmp24.size()), static_cast<long long>(Files().Rle8.size()),
        static_cast<long long>(Files().Jpeg.size()));
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio is ours over Qt's, so a value below 1 means our reader was faster.
    reporter.PrintHeading("ours / Qt's");
    for (const char* kind : {"Bmp24", "Rle8", "Jpeg"})
        reporter.PrintRatio(std::string("BM_Ours") + kind, std::string("BM_Qt") + kind);
    benchmark::Shutdown();
    return 0;
}
