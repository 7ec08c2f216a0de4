#pragma once

// Little-endian values in byte arrays, as the Windows file formats keep them.
// The readers do not check the position: the caller has checked the size.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace varnex {

inline uint16_t LE16(QByteArrayView d, int64_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }

inline uint32_t LE32(QByteArrayView d, int64_t at)
{
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
           uint32_t(uint8_t(d[at + 3])) << 24;
}

inline void AppendLE16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void AppendLE32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace varnex
