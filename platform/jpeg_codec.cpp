#include "platform/jpeg_codec.h"

#include "platform/graphic.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace varnex {

namespace {

// libjpeg reports errors through error_exit, which must not return. It jumps
// back to the setjmp of the function that called into the library; those
// functions hold no objects with destructors, so nothing is skipped but the
// library's own frames. Every decoder or encoder is destroyed afterwards with
// jpeg_destroy, which is what the library asks for after an error.
struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// More scans than any real progressive file has; each one passes over the
// whole picture, so an endless list of tiny scans would otherwise take hours.
constexpr int MaxJpegScans = 100;

// Limit of the library's own working memory (coefficient buffers of
// progressive pictures).
constexpr long MaxJpegWorkMemory = 1L << 30;

extern "C" void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    // Warnings that mean the picture is incomplete or damaged end decoding;
    // the library would go on with grey or garbage pixels. Others (extra
    // bytes between markers, unknown JFIF revisions) are harmless.
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: JpegErrorExit(cinfo); break;
    default: break;
    }
}

extern "C" void JpegOutputMessage(j_common_ptr) {}

extern "C" void JpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > MaxJpegScans) {
            auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
            std::snprintf(err->Message, sizeof err->Message, "more than %d scans", MaxJpegScans);
            std::longjmp(err->Jump, 1);
        }
    }
}

void InitError(TJpegError& err)
{
    jpeg_std_error(&err.Pub);
    err.Pub.error_exit = JpegErrorExit;
    err.Pub.emit_message = JpegEmitMessage;
    err.Pub.output_message = JpegOutputMessage;
    err.Message[0] = 0;
}

struct TDecoder {
    jpeg_decompress_struct Info;
    TJpegError Error;
    jpeg_progress_mgr Progress;
    bool Created = false;
    bool Cmyk = false;

    ~TDecoder()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
};

// Header only: true on success, else Error.Message holds the reason.
bool StartDecoder(TDecoder* d, const unsigned char* data, unsigned long size)
{
    std::memset(&d->Info, 0, sizeof d->Info);
    InitError(d->Error);
    d->Info.err = &d->Error.Pub;
    if (setjmp(d->Error.Jump))
        return false;
    jpeg_create_decompress(&d->Info);
    d->Created = true;
    d->Info.mem->max_memory_to_use = MaxJpegWorkMemory;
    d->Progress.progress_monitor = JpegProgress;
    d->Info.progress = &d->Progress;
    jpeg_mem_src(&d->Info, data, size);
    jpeg_read_header(&d->Info, TRUE);
    return true;
}

// Decodes into rows of 4 bytes per pixel (B, G, R, X; CMYK as read when Cmyk).
bool RunDecoder(TDecoder* d, unsigned char* bits, long stride)
{
    if (setjmp(d->Error.Jump))
        return false;
    jpeg_decompress_struct* info = &d->Info;
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        info->out_color_space = JCS_CMYK;
        d->Cmyk = true;
    } else {
        info->out_color_space = JCS_EXT_BGRX;
    }
    jpeg_start_decompress(info);
    if (info->output_components != 4)
        ERREXIT(info, JERR_CONVERSION_NOTIMPL);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = bits + stride * long(info->output_scanline);
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            ERREXIT(info, JERR_INPUT_EOF);
    }
    jpeg_finish_decompress(info);
    return true;
}

[[noreturn]] void FailRead(const char* reason)
{
    throw EReadError(QStringLiteral("Invalid JPEG data: %1").arg(QString::fromLatin1(reason)));
}

void CheckData(QByteArrayView data)
{
    if (!IsJpeg(data))
        FailRead("no JPEG start marker");
    if (uint64_t(data.size()) > uint64_t(ULONG_MAX))
        FailRead("too large");
}

} // namespace

bool IsJpeg(QByteArrayView data)
{
    return data.size() >= 3 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8 && uint8_t(data[2]) == 0xFF;
}

QSize ReadJpegSize(QByteArrayView data)
{
    CheckData(data);
    auto d = std::make_unique<TDecoder>();
    if (!StartDecoder(d.get(), reinterpret_cast<const unsigned char*>(data.data()), (unsigned long)data.size()))
        FailRead(d->Error.Message);
    return QSize(int(d->Info.image_width), int(d->Info.image_height));
}

QImage DecodeJpeg(QByteArrayView data)
{
    CheckData(data);
    auto d = std::make_unique<TDecoder>();
    if (!StartDecoder(d.get(), reinterpret_cast<const unsigned char*>(data.data()), (unsigned long)data.size()))
        FailRead(d->Error.Message);
    CheckGraphicSize(d->Info.image_width, d->Info.image_height, "Invalid JPEG data");
    // Huffman coding spends at least one bit on every 8 x 8 block of the
    // first scan: more pixels than 512 a byte cannot be in the data.
    // (Arithmetic coding can go below that; such files have only the limit.)
    if (!d->Info.arith_code &&
        int64_t(d->Info.image_width) * d->Info.image_height > int64_t(data.size()) * 512 + 64 * 64)
        throw EReadError(QStringLiteral("Invalid JPEG data: %1 x %2 pixels cannot be in %3 bytes")
                             .arg(d->Info.image_width)
                             .arg(d->Info.image_height)
                             .arg(data.size()));
    QImage image(int(d->Info.image_width), int(d->Info.image_height), QImage::Format_RGB32);
    if (image.isNull())
        FailRead("no memory for the pixels");
    if (!RunDecoder(d.get(), image.bits(), long(image.bytesPerLine())))
        FailRead(d->Error.Message);
    if (d->Cmyk) {
        // Adobe writes CMYK inverted (0 = full ink), as nearly every CMYK JPEG is.
        const bool inverted = d->Info.saw_Adobe_marker;
        for (int y = 0; y < image.height(); ++y) {
            uint8_t* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, p += 4) {
                int c = p[0], m = p[1], ye = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                reinterpret_cast<QRgb*>(p)[0] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
            }
        }
    }
    return image;
}

namespace {

struct TEncoder {
    jpeg_compress_struct Info;
    TJpegError Error;
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    bool Created = false;

    ~TEncoder()
    {
        if (Created)
            jpeg_destroy_compress(&Info);
        std::free(Buffer);
    }
};

bool RunEncoder(TEncoder* e, const QImage* image, int quality, bool greyscale, unsigned char* grey)
{
    std::memset(&e->Info, 0, sizeof e->Info);
    InitError(e->Error);
    e->Info.err = &e->Error.Pub;
    if (setjmp(e->Error.Jump))
        return false;
    jpeg_create_compress(&e->Info);
    e->Created = true;
    jpeg_mem_dest(&e->Info, &e->Buffer, &e->Size);
    e->Info.image_width = JDIMENSION(image->width());
    e->Info.image_height = JDIMENSION(image->height());
    e->Info.input_components = greyscale ? 1 : 4;
    e->Info.in_color_space = greyscale ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&e->Info);
    jpeg_set_quality(&e->Info, quality, TRUE);
    // 96 pixels per inch, as the program draws.
    e->Info.density_unit = 1;
    e->Info.X_density = 96;
    e->Info.Y_density = 96;
    jpeg_start_compress(&e->Info, TRUE);
    while (e->Info.next_scanline < e->Info.image_height) {
        const int y = int(e->Info.next_scanline);
        JSAMPROW row;
        if (greyscale) {
            const auto* src = reinterpret_cast<const QRgb*>(image->constScanLine(y));
            for (int x = 0; x < image->width(); ++x)
                grey[x] = (unsigned char)qGray(src[x]);
            row = grey;
        } else {
            row = const_cast<unsigned char*>(image->constScanLine(y));
        }
        jpeg_write_scanlines(&e->Info, &row, 1);
    }
    jpeg_finish_compress(&e->Info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& source, int quality, bool greyscale)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        throw EWriteError(QStringLiteral("JPEG image cannot be written: it is empty"));
    if (source.width() > JPEG_MAX_DIMENSION || source.height() > JPEG_MAX_DIMENSION)
        throw EWriteError(QStringLiteral("JPEG image cannot be written: %1 x %2 pixels is above the format's limit")
                              .arg(source.width())
                              .arg(source.height()));
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned char> grey(greyscale ? size_t(image.width()) : 0);
    auto e = std::make_unique<TEncoder>();
    if (!RunEncoder(e.get(), &image, std::clamp(quality, 1, 100), greyscale, grey.data()))
        throw EWriteError(
            QStringLiteral("JPEG image cannot be written: %1").arg(QString::fromLatin1(e->Error.Message)));
    return QByteArray(reinterpret_cast<const char*>(e->Buffer), qsizetype(e->Size));
}

} // namespace varnex
