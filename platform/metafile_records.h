/*
 * Record numbers here are matched against the type field a metafile player reads for each record,
 * and the field-value enums against record parameters. TByteReader walks a byte range with a
 * position and a failure flag that, once set, stays set and parks the position at the end. A
 * caller can run a group of reads and test Failed() once. TByteWriter only appends, except
 * PutU32/PutU16, which overwrite bytes already written at an offset the caller took from Size()
 * earlier.
 */
#pragma once

// Record numbers and field values of the enhanced (EMF) and old-style (WMF)
// metafile formats, and the little-endian byte reader and writer that every
// metafile routine uses. The reader never reads outside its bytes: a read past
// the end gives zeros and marks the reader failed.
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace varnex::metafile {

// ---------------------------------------------------------------- EMF records
enum : uint32_t {
    // Every enumerator has an explicit value, so the order of this list is free; EMR_OFFSETCLIPRGN
    // and the two SCALE records sit out of numeric order without effect.
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_OFFSETCLIPRGN = 26,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_MASKBLT = 78,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_ALPHABLEND = 114,
};

constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520; // " EMF"
// High bit of an object index; with the enum below, STOCK_OBJECT | BLACK_PEN is 0x80000007.
constexpr uint32_t STOCK_OBJECT = 0x80000000;
// Stock objects (STOCK_OBJECT | n).
enum : uint32_t {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};

// ---------------------------------------------------------------- WMF records
enum : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_FILLREGION = 0x0228,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7;

// ---------------------------------------------------------------- field values
enum : uint32_t { MM_TEXT = 1, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };
enum : uint32_t { BK_TRANSPARENT = 1, BK_OPAQUE = 2 };
enum : uint32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : uint32_t { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
enum : uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6 };
enum : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    // Style, end cap and join occupy separate bit fields, each read with its mask; 0x12201 gives
    // style 1 (PS_DASH), cap 0x200 (flat) and join 0x2000 (miter). Round cap and round join are
    // zero, so a value that sets neither field means round.
    PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x000,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0x0000,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_GEOMETRIC = 0x10000,
};
// Bit flags, tested one by one against an options field rather than compared whole.
enum : uint32_t { ETO_OPAQUE_FLAG = 0x2, ETO_CLIPPED_FLAG = 0x4 };
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint8_t AC_SRC_ALPHA = 0x01;

// ---------------------------------------------------------------- bytes

// Reads little-endian values from a byte range. Reading past the end gives
// zeros and sets Failed(); a caller checks it once after a group of reads.
class TByteReader {
public:
    // A negative size is treated as zero, giving an empty reader on which every read fails.
    TByteReader(const char* data, int64_t size) : FData(data), FSize(size < 0 ? 0 : size) {}
    explicit TByteReader(const QByteArray& bytes) : TByteReader(bytes.constData(), bytes.size()) {}

    int64_t Size() const { return FSize; }
    int64_t Pos() const { return FPos; }
    int64_t Left() const { return FSize - FPos; }
    bool Failed() const { return FFailed; }
    // Seeking exactly to the end is allowed and leaves Left() at 0; anything outside 0..Size()
    // fails and moves to the end, so later reads fail too.
    void Seek(int64_t pos)
    {
        if (pos < 0 || pos > FSize) {
            FFailed = true;
            FPos = FSize;
        } else {
            FPos = pos;
        }
    }
    // A negative n moves backward; range checking is left to Seek.
    void Skip(int64_t n) { Seek(FPos + n); }
    // True when n bytes can be read from the position.
    bool Has(int64_t n) const { return n >= 0 && n <= FSize - FPos; }

    uint8_t U8() { return uint8_t(Raw(1)); }
    uint16_t U16() { return uint16_t(Raw(2)); }
    // Bytes FE FF read as -2: the unsigned value is reinterpreted, not range-checked.
    int16_t I16() { return int16_t(Raw(2)); }
    uint32_t U32() { return uint32_t(Raw(4)); }
    // Goes through uint32_t first, so FF FF FF FF reads as -1.
    int32_t I32() { return int32_t(uint32_t(Raw(4))); }
    // The four bytes are copied bit for bit into the float; a failed read yields 0.0f because its
    // bits are all zero.
    float F32()
    {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // Base of the whole range, not the current position; add Pos() for the next unread byte.
    const char* Data() const { return FData; }

private:
    // Bytes are assembled lowest first, so the result does not depend on the host's byte order: 34
    // 12 gives 0x1234. n must be at most 8 to fit the 64-bit result.
    uint64_t Raw(int n)
    {
        // On a short read nothing is consumed partially: the position jumps to the end and 0 is
        // returned.
        if (!Has(n)) {
            FFailed = true;
            FPos = FSize;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(uint8_t(FData[FPos + i])) << (8 * i);
        FPos += n;
        return v;
    }

    const char* FData;
    int64_t FSize;
    int64_t FPos = 0;
    // Never cleared once set; a new reader is needed to start over.
    bool FFailed = false;
};

// Appends little-endian values to a byte array.
class TByteWriter {
public:
    // Public, so the finished bytes are taken straight from the field.
    QByteArray Bytes;

    void U8(uint8_t v) { Bytes.append(char(v)); }
    void U16(uint16_t v)
    {
        // Low byte first; U32 builds on this, so 0x11223344 is appended as 44 33 22 11.
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void I16(int16_t v) { U16(uint16_t(v)); }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Append(const QByteArray& b) { Bytes.append(b); }
    // Pads relative to the start of the whole array: size 6 gets two zero bytes to reach 8, and a
    // size already divisible by 4 gets none.
    void Pad4()
    {
        while (Bytes.size() % 4)
            U8(0);
    }
    int64_t Size() const { return Bytes.size(); }
    // Lets a value known only after later appends replace four bytes written earlier; at through
    // at + 3 must already lie inside Bytes.
    void PutU32(int64_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Bytes[qsizetype(at + i)] = char(uint8_t(v >> (8 * i)));
    }
    void PutU16(int64_t at, uint16_t v)
    {
        Bytes[qsizetype(at)] = char(uint8_t(v));
        Bytes[qsizetype(at + 1)] = char(uint8_t(v >> 8));
    }
};

} // namespace varnex::metafile
