// Fuzz target of the picture stream image (seeds in fuzz/corpus/
// picture_stream): any bytes give a graphic or raise EReadError; a graphic
// read draws onto a small image and writes a stream image that reads back to
// the same stream image. Every registered class is reached: bitmap, JPEG,
// icon and metafile (enhanced, placeable and plain old-style).
#include "metafile_fuzz.h"
#include "platform/graphic_classes.h"
#include "platform/picture_stream.h"

using namespace varnex;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::InitQt(argc, argv); // metafile text needs fonts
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
        return 0; // drawing and writing back are checked on pictures of ordinary size
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    {
        TQtCanvas canvas(&image);
        graphic->Draw(canvas, {1, 1, 23, 15});
    }
    const QByteArray written = GraphicStreamImage(*graphic);
    if (GraphicStreamImage(*GraphicFromStreamImage(written)) != written) {
        std::fprintf(stderr, "stream image fuzz: written image reads back differently\n");
        std::abort();
    }
    return 0;
}
