#pragma once

// The body of the metafile fuzz targets: any bytes either raise the read
// error or load; a loaded picture plays onto a small image, converts to the
// other kind, and what we write loads again.
#include "platform/exceptions.h"
#include "platform/metafile.h"
#include "platform/qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The font configuration library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace varnex::fuzz {

inline void InitQt(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv); // fonts need it
}

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "metafile fuzz: %s\n", what);
        std::abort();
    }
}

inline void PlayAndConvert(const uint8_t* data, size_t size)
{
    TMetafile picture;
    try {
        picture.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EReadError&) {
        return;
    }
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    {
        TQtCanvas canvas(&image);
        canvas.SaveState();
        picture.Draw(canvas, {2, 2, 46, 30});
        Check(canvas.SaveDepth() == 1, "the player left the canvas's state changed");
    }
    // Only a picture of a sensible size is converted (the writers keep 16-bit sizes).
    if (picture.Width() <= 0 || picture.Height() <= 0 || picture.Width() > 2000 || picture.Height() > 2000)
        return;
    for (bool enhanced : {true, false}) {
        const QByteArray bytes = enhanced ? picture.EmfBytes() : picture.WmfBytes();
        TMetafile again;
        try {
            again.LoadFromBytes(bytes);
        } catch (const EReadError&) {
            Check(false, "a file we wrote does not load");
        }
        Check(again.Enhanced() == enhanced, "the kind written is not the kind asked for");
    }
}

} // namespace varnex::fuzz
