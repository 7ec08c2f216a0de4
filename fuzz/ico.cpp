// Fuzz target of the icon reader: any bytes read or raise EReadError; every
// image of a directory that reads can be decoded or raises EReadError; the
// icon shown writes back as an icon that reads back the same.
#include "platform/graphic_icon.h"
#include "platform/ico_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ico fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<TIcoEntry> entries;
    try {
        entries = ReadIcoDirectory(bytes);
    } catch (const EReadError&) {
        return 0;
    }
    Check(!entries.empty(), "a directory without images reads");
    for (const TIcoEntry& entry : entries) {
        try {
            ReadIcoImage(bytes, entry);
        } catch (const EReadError&) {}
    }
    TIcon icon;
    try {
        icon.LoadFromBytes(bytes);
    } catch (const EReadError&) {
        return 0;
    }
    if (int64_t(icon.Width()) * icon.Height() > (1 << 22))
        return 0; // writing back is checked on icons of ordinary size
    TIcon again;
    again.LoadFromBytes(WriteIco(icon.Image()));
    Check(again.Image() == icon.Image(), "written icon reads back differently");
    return 0;
}
