// Fuzz target of the picture stream image: any bytes give a graphic or raise
// EReadError; a graphic read writes a stream image that reads back to the
// same stream image.
#include "platform/graphic_classes.h"
#include "platform/picture_stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterGraphicClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<TGraphic> graphic;
    try {
        graphic = GraphicFromStreamImage(bytes);
    } catch (const EReadError&) {
        return 0;
    }
    if (!graphic) {
        std::fprintf(stderr, "stream image fuzz: no graphic and no error\n");
        std::abort();
    }
    if (int64_t(graphic->Width()) * graphic->Height() > (1 << 22))
        return 0; // writing back is checked on pictures of ordinary size
    const QByteArray image = GraphicStreamImage(*graphic);
    if (GraphicStreamImage(*GraphicFromStreamImage(image)) != image) {
        std::fprintf(stderr, "stream image fuzz: written image reads back differently\n");
        std::abort();
    }
    return 0;
}
