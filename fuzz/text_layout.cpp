// Fuzz target of the text layout: a text from a document (any UTF-8, with
// blanks, breaks, hyphens and control codes) at any wrap width, angle,
// alignment and layout. Line breaking must end (every line consumes text) and
// keep its lines in order inside the text; the precise layout and the
// canvas's rectangle text drawing must paint without reading outside their
// arrays (the sanitizers watch).
//
// Input: byte 0 flags (wrap, justify, alignment, layout), bytes 1-2 the angle,
// bytes 3-4 the wrap width in pixels (signed), byte 5 the font height in
// pixels, the rest the text.
#include "platform/qt_canvas.h"
#include "shapes/text_formator.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The font configuration library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace varnex;

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "text layout fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv); // fonts need it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6 || size > 4096)
        return 0;
    const uint8_t flags = data[0];
    const int32_t angle = int16_t(data[1] | (data[2] << 8));
    const int32_t width = int16_t(data[3] | (data[4] << 8));
    const int32_t height = 1 + data[5] % 64;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));
    const bool wrap = flags & 1, justify = flags & 2;
    const int32_t alignment = (flags >> 2) % 3, layout = (flags >> 4) % 3;

    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    TQtCanvas canvas(&image);
    canvas.Font().Name = (flags & 0x40) ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
    canvas.Font().Height = -height;

    TTextFormator f;
    if (f.SetupFont(&canvas, true, true, height)) {
        const double maxWidth = width / f.Scale();
        for (bool w : {false, true}) {
            int32_t pos = 0, lines = 0, lastEnd = 0;
            TTextLineRange line;
            while (f.NextLine(text, pos, maxWidth, w, line)) {
                Check(++lines <= text.size() + 1, "more lines than characters: a line consumed nothing");
                Check(line.Start >= lastEnd && line.Start <= line.End && line.End <= text.size(),
                    "a line outside the text or out of order");
                lastEnd = line.End;
            }
        }
        f.MeasureText(text, wrap, maxWidth, false);
        canvas.Font().Orientation = (angle % 360) * 10;
        f.FormatText({4, 4, 92, 60}, text, angle, maxWidth, justify, layout, alignment, wrap);
        canvas.Font().Orientation = 0;
    }
    TRect r{2, 2, 2 + std::abs(width) % 200, 62};
    uint32_t dt = DT_EXPANDTABS | DT_NOPREFIX | (wrap ? DT_WORDBREAK : 0);
    canvas.DrawText(text, r, dt | DT_CALCRECT);
    r = {2, 2, 94, 62};
    canvas.DrawText(text, r, dt);
    return 0;
}
