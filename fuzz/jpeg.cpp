// Fuzz target of the JPEG reader: any bytes decode or raise EReadError (the
// library's error exit never ends the process); a picture decoded encodes
// again and decodes to the same size.
#include "platform/jpeg_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage image;
    try {
        image = DecodeJpeg(bytes);
    } catch (const EReadError&) {
        return 0;
    }
    if (!image.isNull() && int64_t(image.width()) * image.height() > (1 << 22))
        return 0; // encoding back is checked on pictures of ordinary size
    if (image.isNull() || DecodeJpeg(EncodeJpeg(image, 50)).size() != image.size()) {
        std::fprintf(stderr, "jpeg fuzz: decoded picture does not encode back\n");
        std::abort();
    }
    return 0;
}
