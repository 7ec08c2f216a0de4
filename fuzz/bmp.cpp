// Fuzz target of the BMP reader: any bytes read or raise EReadError; a
// picture read writes back and reads back the same, and so does the bitmap
// graphic with the pixel format it was read in.
#include "platform/bitmap.h"
#include "platform/bmp_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

constexpr int64_t RoundTripPixels = 1 << 22;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "bmp fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TBmpImage bmp;
    try {
        bmp = ReadBmp(bytes);
    } catch (const EReadError&) {
        return 0;
    }
    Check(!bmp.Image.isNull(), "a picture read has no pixels");
    // Writing back is checked on pictures of ordinary size; the reader was
    // the point, and huge RLE pictures take seconds to write under the fuzzer.
    if (int64_t(bmp.Image.width()) * bmp.Image.height() > RoundTripPixels)
        return 0;
    const QImage rgb = bmp.Image.convertToFormat(QImage::Format_RGB32);
    Check(ReadBmp(WriteBmp(rgb, {24, {}, false, false})).Image == rgb, "24-bit copy reads back differently");

    TBitmap bitmap;
    bitmap.LoadFromBytes(bytes);
    TBitmap again;
    again.LoadFromBytes(bitmap.SaveToBytes());
    Check(again.Image() == bitmap.Image(), "saved bitmap reads back differently");
    return 0;
}
