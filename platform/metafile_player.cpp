/*
 * Plays Windows metafiles, enhanced (EMF) and old-style (WMF, plain or placeable), onto a TCanvas
 * inside a destination rectangle, and reads their headers into TMetafileInfo. ReadMetafileInfo
 * checks the header and walks the records up to the end record, deriving the picture's frame in
 * logical or pixel units and its size in pixels and 0.01 mm. PlayMetafile then builds a TPlayer
 * and hands the bytes to TEmfPlayer or TWmfPlayer, whose Record switch decodes one record at a
 * time. TPlayer keeps the metafile's device context (mapping, objects, modes, clip, save stack) in
 * logical units and pushes the matching device-pixel state onto the canvas just before each
 * drawing call. A malformed header throws EReadError, which PlayMetafile turns into false; a
 * damaged record stops playback with false and keeps what was already drawn.
 */
#include "platform/metafile_player.h"

#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/metafile_dib.h"
#include "platform/metafile_records.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <variant>

namespace varnex {

using namespace metafile;

namespace {

// Every header check reports through this; only ReadEmfInfo, ReadWmfInfo and ReadMetafileInfo call
// it, and PlayMetafile catches the exception.
[[noreturn]] void Invalid(const char* reason)
{
    // The reason is a fixed ASCII text, appended after a common prefix, so callers can tell a
    // damaged file from other read errors by the EReadError type alone.
    throw EReadError(QStringLiteral("Invalid metafile: %1").arg(QLatin1String(reason)));
}

// Counts and sizes beyond these only come from damaged files.
constexpr int64_t MaxPoints = int64_t(1) << 24;
// Save records past this depth are ignored. Their Restore records then find fewer levels on the
// stack and are themselves ignored when out of range.
constexpr int MaxSaveDepth = 1024;

// Device coordinates stay within 2^22 pixels; the boxes of curved figures
// (ellipses, arcs, rounded corners) within this margin around the canvas's
// device (or the picture's rectangle on an unbounded canvas): curves of
// millions of pixels only come from damaged files and would take the canvas
// seconds to draw.
constexpr double MaxCoordinate = 4194304.0;
// Example: on a 1000 x 800 device the limit box runs from -262144 to 263144 horizontally; an
// ellipse corner at 10^7 is pulled back to 263144.
constexpr int32_t DeviceMargin = 262144;
// Pens and fonts of a damaged file are kept to sizes that draw in reasonable time.
constexpr int32_t MaxPenWidth = 4096;
// Heights are clamped to the range -4096..4096 after scaling in ApplyText, so the sign that
// selects cell or character height is kept.
constexpr int32_t MaxFontHeight = 4096;

// Turns a device coordinate into an int, rounding halves up and keeping the result inside plus or
// minus MaxCoordinate, so later sums of two coordinates cannot overflow int32.
int32_t RoundToInt(double v)
{
    // NaN and infinity come from degenerate transforms, such as a zero extent scaled by a huge
    // world matrix; they land at 0 rather than at an undefined conversion.
    if (!std::isfinite(v))
        return 0;
    // floor(v + 0.5) rounds halves toward plus infinity on both sides: 2.5 gives 3 and -2.5 gives
    // -2, so a shape keeps its width in pixels when moved across zero.
    v = std::floor(v + 0.5);
    // The clamp comes before the cast because casting a double beyond the int32 range is undefined
    // behaviour.
    return int32_t(std::clamp(v, -MaxCoordinate, MaxCoordinate));
}

// ---------------------------------------------------------------- header

TMetafileInfo ReadEmfInfo(const QByteArray& bytes)
{
    // The reader reports short reads through Failed() instead of throwing, so all header fields
    // are read first and checked together below.
    TByteReader r(bytes);
    TMetafileInfo info;
    info.Enhanced = true;
    // The first dword of an EMF is the header record's type; ReadMetafileInfo already routes here
    // only when it matches, so this check only guards direct calls.
    if (r.U32() != EMR_HEADER)
        Invalid("not a metafile");
    // The header size also gives the offset of the first record after the header, since the header
    // is itself a record.
    const uint32_t headerSize = r.U32();
    const int32_t bl = r.I32(), bt = r.I32(), br = r.I32(), bb = r.I32();
    const int32_t fl = r.I32(), ft = r.I32(), fr = r.I32(), fb = r.I32();
    const uint32_t signature = r.U32();
    r.U32(); // version
    const uint32_t nBytes = r.U32();
    const uint32_t nRecords = r.U32();
    const uint16_t nHandles = r.U16();
    // The device size in pixels and millimetres sits at a fixed offset of the header, past fields
    // that are skipped here.
    r.Seek(72);
    const int32_t devX = r.I32(), devY = r.I32(), mmX = r.I32(), mmY = r.I32();
    int32_t umX = 0, umY = 0;
    // Only headers of 108 bytes or more carry the micrometre size of the reference device, which
    // is more precise than the millimetre one.
    if (headerSize >= 108) {
        r.Seek(100);
        umX = r.I32();
        umY = r.I32();
    }
    // The header must be at least as long as the fields read up to the millimetre size,
    // dword-aligned and inside the data; a short read also counts as truncated.
    if (r.Failed() || headerSize < 88 || headerSize % 4 != 0 || headerSize > uint32_t(bytes.size()))
        Invalid("truncated header");
    if (signature != ENHMETA_SIGNATURE)
        Invalid("wrong signature");
    // nBytes bounds every later walk over the records, so it may not run past the bytes actually
    // given.
    if (nBytes < headerSize || nBytes > uint32_t(bytes.size()))
        Invalid("size beyond the data");
    // Every record inside the file, up to the end record.
    int64_t pos = headerSize;
    // Starts at one because the header is itself a record; the count written in the header is
    // ignored and the records are counted here instead.
    int32_t records = 1;
    bool ended = false;
    // Eight bytes are the type and size every record begins with; fewer left before nBytes means
    // the end record was never reached.
    while (pos + 8 <= int64_t(nBytes)) {
        TByteReader rec(bytes.constData() + pos, int64_t(nBytes) - pos);
        const uint32_t type = rec.U32();
        const uint32_t size = rec.U32();
        // A record size must hold its own eight-byte prefix, keep dword alignment and end inside
        // nBytes; otherwise the walk would step into garbage or loop on a zero size.
        if (size < 8 || size % 4 != 0 || size > uint32_t(int64_t(nBytes) - pos))
            Invalid("damaged record");
        ++records;
        pos += size;
        // The end record is counted before the break, so Records includes both header and end
        // record.
        if (type == EMR_EOF) {
            ended = true;
            break;
        }
    }
    // A file that stops before its end record is refused outright, even if every record read so
    // far was well formed.
    if (!ended)
        Invalid("no end record");
    (void)nRecords;
    // This counts the header, the records in between and the end record, so the smallest valid
    // file gives 2.
    info.Records = records;
    info.Handles = nHandles;

    // The reference device's pixels per 0.01 mm.
    double kx = 96.0 / 2540.0, ky = 96.0 / 2540.0;
    // Pixels per 0.01 mm of the reference device: micrometres divided by 10 give hundredths of a
    // millimetre, millimetres times 100 likewise. Example: 1920 pixels over 508000 micrometres
    // give 1920 / 50800, about 0.0378, the same as the 96 dpi default.
    if (devX > 0 && devY > 0) {
        // The micrometre size is preferred when present and positive; the millimetre size is the
        // fallback, and without either the 96 dpi default stays.
        if (umX > 0 && umY > 0) {
            kx = devX / (umX / 10.0);
            ky = devY / (umY / 10.0);
        } else if (mmX > 0 && mmY > 0) {
            kx = devX / (mmX * 100.0);
            ky = devY / (mmY * 100.0);
        }
    }
    // Ratios outside 0.0001..10 pixels per 0.01 mm only come from nonsense device sizes; they fall
    // back to 96 dpi so the frame cannot turn into a point or a huge box.
    if (!(kx > 1e-4 && kx < 10 && ky > 1e-4 && ky < 10))
        kx = ky = 96.0 / 2540.0;
    // The frame is inclusive in 0.01 mm, hence the +1. Example: frame 0..2539 gives mmw 2540, 2540
    // * 96 / 2540 = 96 pixels.
    int64_t mmw = int64_t(fr) - fl + 1, mmh = int64_t(fb) - ft + 1;
    // Frames must be ordered and under 2^30 in each direction; otherwise the bounds rectangle, in
    // device pixels, gives the picture's extent instead.
    if (fr >= fl && fb >= ft && mmw < (int64_t(1) << 30) && mmh < (int64_t(1) << 30)) {
        // The frame is turned into reference-device pixels and rounded at both ends, so adjacent
        // frames tile without gaps. Example: 0..2539 at 96 dpi gives the rectangle 0,0 to 96,96.
        const double left = std::round(fl * kx), top = std::round(ft * ky);
        info.Frame =
            QRectF(QPointF(left, top), QPointF(std::round((double(fr) + 1) * kx), std::round((double(fb) + 1) * ky)));
    } else if (br >= bl && bb >= bt) {
        // No frame: the bounds of what is drawn.
        info.Frame = QRectF(QPointF(bl, bt), QPointF(double(br) + 1, double(bb) + 1));
        // Without a usable frame the 0.01 mm size is derived back from the bounds through the same
        // pixels-per-0.01-mm ratio.
        mmw = int64_t(std::llround(info.Frame.width() / kx));
        mmh = int64_t(std::llround(info.Frame.height() / ky));
    } else {
        // Neither frame nor bounds is usable: Frame stays empty, and PlayMetafile then draws
        // nothing and reports success.
        mmw = mmh = 0;
    }
    // Clamped to int32 since mmw can reach 2^30 from the frame or grow past int32 when derived
    // from huge bounds with a small ratio.
    info.MMWidth = int32_t(std::clamp<int64_t>(mmw, 0, INT32_MAX));
    info.MMHeight = int32_t(std::clamp<int64_t>(mmh, 0, INT32_MAX));
    // The pixel size always counts at 96 dpi from the 0.01 mm size, whatever the reference device;
    // 2540 hundredths of a millimetre make one inch.
    info.Width = int32_t(std::llround(info.MMWidth * 96.0 / 2540.0));
    info.Height = int32_t(std::llround(info.MMHeight * 96.0 / 2540.0));
    return info;
}

// Reads an old-style metafile's header, with or without the 22-byte placeable header in front,
// checks that its records reach an end record, and derives its frame and size.
TMetafileInfo ReadWmfInfo(const QByteArray& bytes)
{
    TByteReader r(bytes);
    TMetafileInfo info;
    info.Enhanced = false;
    int64_t start = 0;
    int16_t bl = 0, bt = 0, br = 0, bb = 0;
    uint16_t inch = 0;
    // A placeable file begins with a key dword, then a handle word, the bounding box in logical
    // units and the units per inch; the standard header follows at byte 22.
    if (r.U32() == PLACEABLE_KEY) {
        info.Placeable = true;
        r.U16();
        bl = r.I16();
        bt = r.I16();
        br = r.I16();
        bb = r.I16();
        inch = r.U16();
        // 22 is the placeable header's length, so the standard 18-byte header is read right after
        // it.
        start = 22;
    }
    // Without a placeable key this rewinds to byte 0, because the key read above consumed the
    // first four bytes of the standard header.
    r.Seek(start);
    const uint16_t type = r.U16();
    const uint16_t headerWords = r.U16();
    const uint16_t version = r.U16();
    r.U32(); // size in words
    const uint16_t objects = r.U16();
    // Type 1 or 2, a header length of 9 words and one of the two versions are the only
    // combinations accepted; anything else is reported as not a metafile unless a placeable key
    // said otherwise.
    if (r.Failed() || (type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        Invalid(info.Placeable ? "damaged header" : "not a metafile");
    info.Handles = objects;
    // Records start after the 18-byte standard header.
    int64_t pos = start + 18;
    bool ended = false;
    int32_t records = 0;
    bool haveOrg = false, haveExt = false;
    double orgX = 0, orgY = 0, extX = 0, extY = 0;
    // Six bytes are the record's length in words and its function number; a record size is given
    // in 16-bit words, so a byte offset is twice it.
    while (pos + 6 <= bytes.size()) {
        TByteReader rec(bytes.constData() + pos, bytes.size() - pos);
        const uint32_t words = rec.U32();
        const uint16_t function = rec.U16();
        // At least three words hold the size and function; a size beyond the remaining data means
        // the walk cannot continue.
        if (words < 3 || int64_t(words) * 2 > bytes.size() - pos)
            Invalid("damaged record");
        ++records;
        if (function == META_EOF) {
            ended = true;
            break;
        }
        // Only plain files need the window to size the picture; a placeable file's own box is used
        // instead.
        if (!info.Placeable && words >= 5) {
            // Old-style records store their parameters in reverse order, so y comes before x here
            // and in all player records.
            const int16_t y = rec.I16(), x = rec.I16();
            if (function == META_SETWINDOWORG && !haveOrg) {
                haveOrg = true;
                orgX = x;
                orgY = y;
            } else if (function == META_SETWINDOWEXT && !haveExt && x != 0 && y != 0) {
                haveExt = true;
                extX = x;
                extY = y;
            }
        }
        // Advances in bytes; the size check above keeps pos inside the data.
        pos += int64_t(words) * 2;
    }
    if (!ended)
        Invalid("no end record");
    info.Records = records;
    // Example: box 0..1440 at 1440 units per inch gives 1440 * 96 / 1440 = 96 pixels.
    if (info.Placeable) {
        // Zero units per inch would divide by zero below.
        if (inch == 0)
            Invalid("no units per inch");
        // The box corners may be given in either order; min and max normalize them.
        info.Frame = QRectF(QPointF(std::min(bl, br), std::min(bt, bb)), QPointF(std::max(bl, br), std::max(bt, bb)));
        info.Width = int32_t(std::llround(info.Frame.width() * 96.0 / inch));
        info.Height = int32_t(std::llround(info.Frame.height() * 96.0 / inch));
    } else {
        // A plain file without a window extent has no size of its own, so it is refused.
        if (!haveExt)
            Invalid("no window extent to size it by");
        // normalized() turns a negative extent, as used for a flipped y axis, into a positive
        // width or height.
        info.Frame = QRectF(orgX, orgY, extX, extY).normalized();
        info.Width = int32_t(std::llround(info.Frame.width()));
        info.Height = int32_t(std::llround(info.Frame.height()));
    }
    // The 0.01 mm size counts back from pixels at 96 dpi: 96 pixels give 2540.
    info.MMWidth = int32_t(std::llround(info.Width * 2540.0 / 96.0));
    info.MMHeight = int32_t(std::llround(info.Height * 2540.0 / 96.0));
    return info;
}

// ---------------------------------------------------------------- player

// A bitmap's source rectangle from a file's values, kept where a QRect can
// hold it (nothing beyond 2^24 can lie inside a bitmap anyway).
QRect SourceRect(int64_t x, int64_t y, int64_t w, int64_t h)
{
    // Bounds of plus or minus 2^24 keep x + w inside int; widths and heights below zero become 0,
    // an empty source that Bitmap skips.
    constexpr int64_t Far = int64_t(1) << 24;
    return QRect(int(std::clamp(x, -Far, Far)), int(std::clamp(y, -Far, Far)), int(std::clamp<int64_t>(w, 0, Far)),
        int(std::clamp<int64_t>(h, 0, Far)));
}

// The four elliptic arc records share one drawing routine and differ only in this kind.
enum class TArc { Arc, ArcTo, Pie, Chord };

// A region created by an old-style record, stored in the object table beside pens, brushes and
// fonts.
struct TRegionObject {
    TRegion Region;
};
using TObject = std::variant<std::monostate, TPen, TBrush, TFont, TRegionObject>;

// The device context of the metafile: its mapping, objects and modes. The
// canvas holds the same state in device pixels; this one is in the records'
// logical units.
struct TDc {
    uint32_t MapMode = MM_TEXT;
    // Extents start at 1 so Recompute can divide by them before any extent record; zero extents
    // from records are ignored, so they never become 0.
    QPointF WinOrg, WinExt{1, 1}, VpOrg, VpExt{1, 1};
    // The world transform is set only by enhanced records; old-style files keep it at identity.
    QTransform World;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    // Colours here are RGB in the low 24 bits; records mask off the top byte before storing them.
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    // Opaque background fills text cells with BkColor; ApplyText turns any other mode into a clear
    // brush.
    uint32_t BkMode = BK_OPAQUE;
    uint32_t TextAlign = 0;
    TPenMode Rop = pmCopy;
    TPolyFillMode FillMode = pfmAlternate;
    // Set by the arc-direction record; Arc swaps its start and end points when true.
    bool ArcClockwise = false;
    std::optional<TRegion> Clip; // device pixels; none: only the canvas's own clip
};

// Binary raster operations 1 to 16 index the table in order; any other value draws as a plain
// copy.
TPenMode PenModeOfRop2(uint32_t rop)
{
    // The table lists pen modes in the order of the raster operation codes, so entry rop - 1 is
    // the mode of code rop.
    static const TPenMode table[16] = {pmBlack, pmNotMerge, pmMaskNotPen, pmNotCopy, pmMaskPenNot, pmNot, pmXor,
        pmNotMask, pmMask, pmNotXor, pmNop, pmMergeNotPen, pmCopy, pmMergePenNot, pmMerge, pmWhite};
    // Example: rop 7 picks pmXor, rop 0 or 17 picks pmCopy.
    return rop >= 1 && rop <= 16 ? table[rop - 1] : pmCopy;
}

// Hatch indices 0 to 5 follow bsHorizontal in the brush style order; larger indices fall back to a
// solid brush.
TBrushStyle HatchStyle(uint32_t hatch) { return hatch <= 5 ? TBrushStyle(bsHorizontal + hatch) : bsSolid; }

// The most dashes a user-styled pen takes; more make it solid.
constexpr uint32_t MaxPenDashes = 16;

// A pen of a pen record. An extended record makes a geometric pen only when
// its style says so, a one-pixel pen otherwise; a plain record (EMF's
// CREATEPEN, WMF's CREATEPENINDIRECT) wider than one unit draws as the
// geometric pen its style bits describe: its dashes, end caps and joins.
TPen MakePen(uint32_t style, int32_t width, TColor color, bool extended, std::vector<uint32_t> dashes = {})
{
    // The pen starts as the canvas default, so fields not set below keep their default values.
    TPen pen;
    // The top byte of a record's colour is a flag byte, not part of the RGB value, so it is
    // dropped.
    pen.Color = color & 0xFFFFFF;
    const uint32_t kind = style & PS_STYLE_MASK;
    // Styles above PS_INSIDEFRAME, such as user-styled or alternate pens, draw as solid lines,
    // apart from the dashes set just below.
    pen.Style = kind <= PS_INSIDEFRAME ? TPenStyle(kind) : psSolid; // PS_* and psSolid.. share their order
    if (kind == PS_USERSTYLE && extended)
        pen.Dashes = std::move(dashes); // none (too many in the file): solid
    // Example: a plain pen of width 3 and style PS_DASH becomes a geometric dashed pen 3 units
    // wide with round caps and joins.
    if ((extended && (style & PS_GEOMETRIC)) || (!extended && width > 1)) {
        pen.Geometric = true;
        // A geometric pen of width 0 or below still draws one unit wide.
        pen.Width = std::max(1, width);
        // Caps and joins other than square or flat, and bevel or miter, come out round.
        switch (style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.EndCap = pecSquare; break;
        case PS_ENDCAP_FLAT: pen.EndCap = pecFlat; break;
        default: pen.EndCap = pecRound; break;
        }
        switch (style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.Join = pjBevel; break;
        case PS_JOIN_MITER: pen.Join = pjMiter; break;
        default: pen.Join = pjRound; break;
        }
    } else {
        // An extended pen that is not geometric is a one-pixel cosmetic pen whatever width the
        // record gives; a plain pen of width 0 or 1 draws one unit wide.
        pen.Width = extended ? 1 : std::max(1, width);
    }
    return pen;
}

TFont MakeFont(int32_t height, int32_t escapement, int32_t weight, bool italic, bool underline, bool strikeOut,
    uint8_t charset, uint8_t pitchAndFamily, const QString& face)
{
    // Builds a font from a record's logical font fields; the height stays in logical units and is
    // scaled to device pixels by ApplyText.
    TFont font;
    // An empty face name falls back to Arial.
    font.Name = face.isEmpty() ? QStringLiteral("Arial") : face;
    // Height 0 becomes -13, a character height of 13 logical units, because the canvas font needs
    // an explicit size.
    font.Height = height == 0 ? -13 : height;
    // Weights of 600 or more draw bold; lighter weights draw regular.
    font.Style = TFontStyles((weight >= 600 ? fsBold : 0) | (italic ? fsItalic : 0) | (underline ? fsUnderline : 0) |
                             (strikeOut ? fsStrikeOut : 0));
    font.Charset = charset;
    // Only the low two bits of the pitch-and-family byte give the pitch; the family bits are
    // ignored.
    switch (pitchAndFamily & 3) {
    case 1: font.Pitch = fpFixed; break;
    case 2: font.Pitch = fpVariable; break;
    default: font.Pitch = fpDefault; break;
    }
    // Escapement, in tenths of a degree, becomes the font's orientation, so text records draw
    // rotated by it.
    font.Orientation = escapement;
    return font;
}

// Windows-1251 for the Russian and the default character set (the program's
// own), Latin-1 for the others.
QString DecodeAnsi(const QByteArray& bytes, uint8_t charset)
{
    // Both character sets go through the same Windows-1251 decoder; every other set, including
    // symbol sets, is read byte for byte as Latin-1.
    if (charset == RUSSIAN_CHARSET || charset == DEFAULT_CHARSET)
        return DecodeCp1251(bytes);
    return QString::fromLatin1(bytes);
}

// The playing state shared by both record decoders: the device context, object table and save
// stack in logical units, and the transforms that turn them into device pixels on the canvas.
class TPlayer {
public:
    // Frame maps the picture's frame onto dest; the mapping built from the records is multiplied
    // with it in Recompute.
    TPlayer(TCanvas& canvas, const TRect& dest, const QRectF& frame, bool wmf) : C(canvas), Wmf(wmf), FrameRect(frame)
    {
        // A frame with zero width or height keeps scale 1 on that axis instead of dividing by
        // zero.
        const double sx = frame.width() > 0 ? dest.Width() / frame.width() : 1;
        const double sy = frame.height() > 0 ? dest.Height() / frame.height() : 1;
        // Example: frame 0,0 200x100 onto dest 10,10 to 110,60 gives sx = sy = 0.5 and a shift of
        // 10,10.
        Frame = QTransform(sx, 0, 0, sy, dest.Left - frame.left() * sx, dest.Top - frame.top() * sy);
        // Curved figures are clamped near the device; a canvas without device bounds uses the
        // destination rectangle instead.
        TRect area = C.DeviceBounds();
        if (area.IsEmpty())
            area = dest;
        // The margin applies on all four sides, computed in double so it cannot overflow near the
        // int32 limits.
        Limit = QRectF(QPointF(double(area.Left) - DeviceMargin, double(area.Top) - DeviceMargin),
            QPointF(double(area.Right) + DeviceMargin, double(area.Bottom) + DeviceMargin));
        // The caller's clip is kept so every metafile clip can be intersected with it and restored
        // when the metafile clears its clip.
        BaseClip = C.GetClipRegion();
        // The returned level is the base that Restore adds to and the destructor returns to, so
        // nested saves by the metafile never unwind the caller's own saves.
        SavedLevel = C.SaveState();
        C.SetPen(TPen());
        C.SetBrush(TBrush());
        C.SetFont(TFont());
        C.SetTextAlign(0);
        C.SetPolyFillMode(pfmAlternate);
        // The brush origin is the destination's mapped logical origin, so pattern brushes line up
        // with the picture rather than with the canvas.
        C.SetBrushOrigin({RoundToInt(Frame.dx()), RoundToInt(Frame.dy())});
        // T must be computed before the first Map call.
        Recompute();
        // Logical 0,0 is the initial current position, so a line record without a preceding move
        // starts at the picture's origin.
        C.SetPenPos(Map(0, 0));
    }
    // Runs on every exit from PlayMetafile, including a damaged record, so the canvas comes back
    // to the caller's state.
    ~TPlayer()
    {
        // A path left open by an unfinished begin-path sequence would otherwise stay open on the
        // caller's canvas.
        if (C.PathOpen())
            C.AbortPath();
        // Restoring to the level taken in the constructor also drops any states the metafile saved
        // and never restored.
        C.RestoreState(SavedLevel);
    }

    TCanvas& C;
    // An old-style metafile's window is its picture: it is mapped onto the
    // frame whatever the mapping mode and viewport say.
    bool Wmf = false;
    // Set once any window-extent record is seen in an old-style file; before that the page mapping
    // stays at identity.
    bool WinSet = false;
    QRectF FrameRect;
    TDc Dc;
    std::vector<TDc> Stack;
    // The object table: as many slots as the header says, holding only the
    // objects the records create.
    std::map<uint32_t, TObject> Objects;
    // Set from the header's handle count by Play before any record; Store ignores slots at or
    // beyond it.
    uint32_t HandleCount = 1;
    QTransform Frame;
    QTransform T; // logical to device
    QRectF Limit; // device coordinates are kept inside
    // True when T only scales by positive factors and translates, so axis-aligned canvas
    // primitives keep the figure's shape; otherwise figures go through DrawLogicalPath.
    bool Simple = true;
    // The geometric mean of T's two scale factors, used for pen widths and dashes and as a
    // fallback font scale.
    double Scale = 1;
    // None when the caller's canvas had no clip region, so ApplyClip can restore that state.
    std::optional<TRegion> BaseClip;
    // The canvas state level taken before playing; Restore adds to it to address the metafile's
    // own saves.
    int SavedLevel = 0;

    // ---- mapping
    void Recompute()
    {
        // An identity page mapping stays in place for an old-style file whose window was never
        // set, so its coordinates are used as frame coordinates.
        QTransform page;
        // Old-style files map their window straight onto the frame; the map mode and viewport are
        // kept but do not enter the mapping.
        if (Wmf) {
            // Example: window origin 100,100 extent 400,200 with frame 0,0 800x400: sx = sy = 2,
            // and logical 100,100 lands on frame 0,0.
            if (WinSet && FrameRect.width() > 0 && FrameRect.height() > 0) {
                const double sx = FrameRect.width() / Dc.WinExt.x(), sy = FrameRect.height() / Dc.WinExt.y();
                page = QTransform(
                    sx, 0, 0, sy, FrameRect.left() - Dc.WinOrg.x() * sx, FrameRect.top() - Dc.WinOrg.y() * sy);
            }
        } else {
            // The origins count in every mapping mode; the extents only in the scalable ones.
            double sx = 1, sy = 1;
            // In the fixed-scale modes the extents are left out, so one logical unit is one
            // reference pixel before the frame scaling.
            if (Dc.MapMode == MM_ANISOTROPIC || Dc.MapMode == MM_ISOTROPIC) {
                sx = Dc.VpExt.x() / Dc.WinExt.x();
                sy = Dc.VpExt.y() / Dc.WinExt.y();
            }
            // Isotropic mode uses the smaller absolute scale on both axes and keeps each axis's
            // sign, so a flipped y axis stays flipped. Example: sx 2, sy -0.5 become 0.5 and -0.5.
            if (Dc.MapMode == MM_ISOTROPIC) {
                const double s = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
            // Window origin maps to viewport origin: device = VpOrg + (logical - WinOrg) * scale.
            page = QTransform(sx, 0, 0, sy, Dc.VpOrg.x() - Dc.WinOrg.x() * sx, Dc.VpOrg.y() - Dc.WinOrg.y() * sy);
        }
        // QTransform composes left to right on points, so the world transform applies first, then
        // the page mapping, then the frame onto the destination.
        T = Dc.World * page * Frame;
        // A mirrored axis also counts as not simple, since canvas rectangles and arcs would
        // otherwise lose their direction.
        Simple = T.m12() == 0 && T.m21() == 0 && T.m11() > 0 && T.m22() > 0;
        // Example: scales 2 and 0.5 give determinant 1 and Scale 1; uniform scale 3 gives 3.
        Scale = std::sqrt(std::abs(T.determinant()));
        if (!std::isfinite(Scale))
            Scale = 1;
    }
    // A logical point to device pixels through T, rounded and bounded by RoundToInt.
    TPoint Map(double x, double y) const
    {
        const QPointF p = T.map(QPointF(x, y));
        return {RoundToInt(p.x()), RoundToInt(p.y())};
    }
    // A point of a curved figure: kept near the device.
    TPoint Clamped(double x, double y) const
    {
        // Curved figures take seconds to draw when huge, so their control points are pulled to the
        // limit box before rounding.
        return {RoundToInt(std::clamp(x, Limit.left(), Limit.right())),
            RoundToInt(std::clamp(y, Limit.top(), Limit.bottom()))};
    }
    // Maps two opposite corners and returns them ordered, so a rectangle given right to left or
    // mapped through a flipped axis still has Left <= Right and Top <= Bottom.
    TRect MapRect(double l, double t, double r, double b, bool curved = false) const
    {
        const QPointF pa = T.map(QPointF(l, t)), pc = T.map(QPointF(r, b));
        const TPoint a = curved ? Clamped(pa.x(), pa.y()) : TPoint{RoundToInt(pa.x()), RoundToInt(pa.y())};
        const TPoint c = curved ? Clamped(pc.x(), pc.y()) : TPoint{RoundToInt(pc.x()), RoundToInt(pc.y())};
        // Right and Bottom are the mapped corners themselves, so a logical rectangle keeps its
        // mapped size exactly.
        return {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
    }
    // Only two opposite corners of each rectangle are mapped, giving the axis-aligned box between
    // them; rectangles that map to no area are dropped from the union.
    TRegion MapRegion(const std::vector<TRect>& rects, const QTransform& t) const
    {
        QRegion region;
        for (const TRect& r : rects) {
            // The transform is a parameter because enhanced clip regions are in reference device
            // units (Frame only) while others are logical (T).
            const QPointF a = t.map(QPointF(r.Left, r.Top)), b = t.map(QPointF(r.Right, r.Bottom));
            const int l = RoundToInt(std::min(a.x(), b.x())), tp = RoundToInt(std::min(a.y(), b.y()));
            const int rt = RoundToInt(std::max(a.x(), b.x())), bt = RoundToInt(std::max(a.y(), b.y()));
            // Zero-width or inverted results add nothing; the QRegion union then merges
            // overlapping pieces.
            if (rt > l && bt > tp)
                region += QRect(l, tp, rt - l, bt - tp);
        }
        return TRegion(region);
    }

    // ---- state onto the canvas
    void ApplyDrawing()
    {
        // A copy, so scaling the width does not change the logical pen kept in Dc.
        TPen pen = Dc.Pen;
        // Cosmetic pens of width 1 stay one pixel at any scale. Example: width 3 at Scale 2.5
        // becomes 7.5, rounded to 8, then clamped to 1..4096.
        if (pen.Width > 1)
            pen.Width = std::clamp(RoundToInt(pen.Width * Scale), 1, MaxPenWidth);
        // A geometric pen's own dashes are in logical units, as its width.
        if (pen.Geometric)
            for (uint32_t& length : pen.Dashes)
                length = uint32_t(std::clamp(RoundToInt(length * Scale), 0, MaxPenWidth * 16));
        // The raster operation is applied to the pen only; the canvas uses it for whatever the pen
        // draws.
        pen.Mode = Dc.Rop;
        C.SetPen(pen);
        C.SetBrush(Dc.Brush);
        C.SetPolyFillMode(Dc.FillMode);
    }
    void ApplyText()
    {
        // A copy, so the logical height in Dc stays unscaled for the next record.
        TFont font = Dc.Font;
        // The vertical scale sizes the font, or the overall Scale when the mapping turns the page
        // by a right angle and m22 is 0. Example: height -12 with m22 0.5 gives -6.
        font.Height = std::clamp(
            RoundToInt(font.Height * std::abs(T.m22() != 0 ? T.m22() : Scale)), -MaxFontHeight, MaxFontHeight);
        // A tiny font rounding to 0 is kept at one pixel rather than passed as 0.
        if (font.Height == 0)
            font.Height = -1;
        font.Color = Dc.TextColor;
        C.SetFont(font);
        TBrush brush;
        brush.Color = Dc.BkColor;
        // The canvas draws the text background with the brush, so opaque and transparent
        // backgrounds come from the brush style.
        brush.Style = Dc.BkMode == BK_OPAQUE ? bsSolid : bsClear;
        C.SetBrush(brush);
        // Only the horizontal centring and baseline bits pass to the canvas;
        // update-current-position and other bits of the text alignment are not applied.
        C.SetTextAlign(Dc.TextAlign & (TA_CENTER | TA_BASELINE));
    }
    void ApplyClip()
    {
        // With no metafile clip the caller's own clip, or none, is selected again.
        if (!Dc.Clip) {
            C.SelectClipRegion(BaseClip);
            return;
        }
        // The metafile clip never reaches past the caller's clip: both are intersected before
        // selecting.
        TRegion region = *Dc.Clip;
        if (BaseClip)
            region = region.Intersected(*BaseClip);
        C.SelectClipRegion(&region);
    }
    void CombineClip(const TRegion& region, uint32_t mode)
    {
        // Without a current clip the whole plane counts as the starting region for an exclude, so
        // RGN_DIFF keeps everything but the region; every other mode takes the region itself.
        if (mode == RGN_COPY || !Dc.Clip) {
            if (mode == RGN_DIFF) {
                // The rectangle stands for the whole plane while leaving room so region arithmetic
                // on its edges cannot overflow.
                TRegion all(TRect{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF});
                Dc.Clip = all.Subtracted(region);
            } else {
                Dc.Clip = region;
            }
        } else if (mode >= RGN_AND && mode <= RGN_DIFF) {
            // Mode values from RGN_AND to RGN_DIFF are cast to the canvas's combine mode; values
            // outside that range leave the clip unchanged.
            Dc.Clip->Combine(region, TRegionCombine(mode));
        }
        // The canvas clip is selected again after every change, even when an unknown mode left
        // Dc.Clip as it was.
        ApplyClip();
    }

    // ---- objects
    bool ValidIndex(uint32_t index) const { return index < HandleCount; }
    // Indices past the header's handle count are dropped silently, so a damaged index cannot grow
    // the table without bound.
    void Store(uint32_t index, TObject object)
    {
        if (ValidIndex(index))
            Objects[index] = std::move(object);
    }
    // The lowest free slot (old-style metafiles).
    void StoreFree(TObject object)
    {
        // Walks the occupied slots in ascending order and stops at the first gap. Example: slots
        // 0, 1 and 3 in use give slot 2; with 0 and 1 in use, slot 2.
        uint32_t slot = 0;
        // std::map keeps its keys sorted, which is what lets the walk stop at the first gap.
        for (const auto& [index, o] : Objects) {
            if (index != slot)
                break;
            ++slot;
        }
        // When every slot below HandleCount is taken, Store drops the object.
        Store(slot, std::move(object));
    }
    // The object in a slot (nullptr for an empty or invalid one).
    const TObject* At(uint32_t index) const
    {
        // Empty and out-of-range slots both come back as nullptr, so callers need one check only.
        const auto it = Objects.find(index);
        return it == Objects.end() ? nullptr : &it->second;
    }
    // Makes a stock or stored object current: pens, brushes and fonts replace the ones in Dc, and
    // a region object becomes the clip.
    void Select(uint32_t index)
    {
        // The high bit marks a stock object; the remaining bits give its number and are never
        // looked up in the table.
        if (index & STOCK_OBJECT) {
            switch (index & ~STOCK_OBJECT) {
            case WHITE_BRUSH:
                Dc.Brush = TBrush();
                Dc.Brush.Color = clWhite;
                break;
            case LTGRAY_BRUSH:
                Dc.Brush = TBrush();
                Dc.Brush.Color = 0xC0C0C0;
                break;
            case GRAY_BRUSH:
                Dc.Brush = TBrush();
                Dc.Brush.Color = 0x808080;
                break;
            case DKGRAY_BRUSH:
                Dc.Brush = TBrush();
                Dc.Brush.Color = 0x404040;
                break;
            case BLACK_BRUSH:
                Dc.Brush = TBrush();
                Dc.Brush.Color = clBlack;
                break;
            case NULL_BRUSH:
                Dc.Brush = TBrush();
                Dc.Brush.Style = bsClear;
                break;
            case WHITE_PEN:
                Dc.Pen = TPen();
                Dc.Pen.Color = clWhite;
                break;
            case BLACK_PEN: Dc.Pen = TPen(); break;
            case NULL_PEN:
                Dc.Pen = TPen();
                Dc.Pen.Style = psClear;
                break;
            default:
                // Stock numbers 10 to 17 reset the font to the canvas default; other unknown stock
                // numbers change nothing.
                if ((index & ~STOCK_OBJECT) >= 10 && (index & ~STOCK_OBJECT) <= 17)
                    Dc.Font = TFont();
                break;
            }
            return;
        }
        // Selecting an empty or invalid slot leaves the current objects in place.
        const TObject* found = At(index);
        if (!found)
            return;
        const TObject& o = *found;
        if (auto* pen = std::get_if<TPen>(&o))
            Dc.Pen = *pen;
        else if (auto* brush = std::get_if<TBrush>(&o))
            Dc.Brush = *brush;
        else if (auto* font = std::get_if<TFont>(&o))
            Dc.Font = *font;
        else if (auto* region = std::get_if<TRegionObject>(&o))
            CombineClip(MapRegion(region->Region.Rects(), T), RGN_COPY);
    }
    // Deleting an object that is selected keeps it in Dc, since Dc holds copies; erasing a missing
    // slot does nothing.
    void Delete(uint32_t index) { Objects.erase(index); }

    // ---- save and restore
    void Save()
    {
        // Past MaxSaveDepth the save is ignored, so the Dc stack and the canvas's saves grow in
        // step and stay bounded.
        if (int(Stack.size()) >= MaxSaveDepth)
            return;
        Stack.push_back(Dc);
        C.SaveState();
    }
    void Restore(int32_t level)
    {
        // Restore counts levels from the bottom when positive and from the top when negative.
        const int depth = int(Stack.size());
        // Example: depth 3, level -1 gives target 3, the most recent save; level 1 gives the
        // oldest; level 0 or -4 is out of range and ignored.
        const int target = level < 0 ? depth + level + 1 : level;
        if (target < 1 || target > depth)
            return;
        // The saved context comes back whole, including mapping, objects, modes and clip.
        Dc = Stack[size_t(target - 1)];
        Stack.resize(size_t(target - 1));
        // The canvas is returned to the same save, counted from the level taken in the
        // constructor, so its clip and drawing state match Dc again.
        C.RestoreState(SavedLevel + target);
        // The restored context may have a different mapping, so T, Simple and Scale are derived
        // again.
        Recompute();
    }

    // ---- figures in logical units
    // A figure through the canvas path when the mapping turns or mirrors it.
    void DrawLogicalPath(const QPainterPath& logical, bool fill)
    {
        // The whole path is mapped through T, so rotation, shear or mirroring bends the figure as
        // a logical figure would be bent.
        const QPainterPath path = T.map(logical);
        // Inside a begin/end-path sequence the figure is added to the open path and not drawn; the
        // later stroke or fill record draws it.
        const bool open = C.PathOpen();
        if (!open)
            C.BeginPath();
        // Unused; Bézier segments are handed to the canvas directly.
        std::vector<TPoint> bezier;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // Every path point is clamped near the device, curves and straight edges alike.
            const TPoint p = Clamped(e.x, e.y);
            // For a filled figure each subpath is closed before the next one starts, so its last
            // edge is drawn.
            if (e.isMoveTo()) {
                if (i > 0 && fill)
                    C.CloseFigure();
                C.MoveTo(p.X, p.Y);
            } else if (e.isLineTo()) {
                C.LineTo(p.X, p.Y);
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                // A QPainterPath cubic is stored as one curve element followed by two data
                // elements; the three make one Bézier segment from the current point.
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                const TPoint pts[3] = {p, Clamped(c2.x, c2.y), Clamped(end.x, end.y)};
                C.PolyBezierTo(pts, 3);
                // The two data elements are consumed here, so the loop resumes at the next
                // segment.
                i += 2;
            }
        }
        // Filled figures end closed, so the fill and its outline agree on the last edge.
        if (fill)
            C.CloseFigure();
        // Only a path opened here is ended and drawn; an open path from the metafile is left for
        // its own records.
        if (!open) {
            C.EndPath();
            ApplyDrawing();
            if (fill)
                C.StrokeAndFillPath();
            else
                C.StrokePath();
        }
    }
    // Like GDI's Rectangle: outline with the pen, fill with the brush, corners in logical units.
    void Rectangle(double l, double t, double r, double b)
    {
        ApplyDrawing();
        // Without turning or mirroring the mapped corners give the canvas rectangle directly.
        if (Simple) {
            C.Rectangle(MapRect(l, t, r, b));
            return;
        }
        // A turned rectangle becomes a four-sided path and is drawn through the canvas path.
        QPainterPath p;
        p.addRect(QRectF(QPointF(l, t), QPointF(r, b)));
        DrawLogicalPath(p, true);
    }
    void Ellipse(double l, double t, double r, double b)
    {
        ApplyDrawing();
        if (Simple) {
            C.Ellipse(MapRect(l, t, r, b, true));
            return;
        }
        QPainterPath p;
        p.addEllipse(QRectF(QPointF(l, t), QPointF(r, b)));
        DrawLogicalPath(p, true);
    }
    // w and h are the full width and height of the corner ellipse in logical units.
    void RoundRect(double l, double t, double r, double b, double w, double h)
    {
        ApplyDrawing();
        if (Simple) {
            const TRect box = MapRect(l, t, r, b, true);
            // The corner size is scaled per axis by T's diagonal; Simple ensures those factors are
            // positive.
            C.RoundRect(box.Left, box.Top, box.Right, box.Bottom, RoundToInt(w * T.m11()), RoundToInt(h * T.m22()));
            return;
        }
        QPainterPath p;
        // QPainterPath takes corner radii, half the corner ellipse's width and height.
        p.addRoundedRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized(), w / 2, h / 2);
        DrawLogicalPath(p, true);
    }
    // Draws an elliptic arc, pie or chord inside the logical box from the direction of the start
    // point to that of the end point, counterclockwise unless the context says clockwise.
    void Arc(TArc kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye)
    {
        ApplyDrawing();
        // The canvas draws counterclockwise, so a clockwise arc is the counterclockwise arc
        // between the swapped points; ArcTo keeps its points as given.
        if (Dc.ArcClockwise && kind != TArc::ArcTo) {
            // The same arc the other way round.
            std::swap(xs, xe);
            std::swap(ys, ye);
        }
        // The box is clamped near the device as curved; the start and end points only give
        // directions and are mapped without clamping.
        const TRect box = MapRect(l, t, r, b, true);
        const TPoint s = Map(xs, ys), e = Map(xe, ye);
        // A turned or mirrored mapping cannot go through the canvas's axis-aligned arc calls, so
        // the arc is built in logical units and mapped as a path.
        if (!Simple) {
            QPainterPath p;
            const QRectF lbox = QRectF(QPointF(l, t), QPointF(r, b)).normalized();
            // The angle of a point as seen from the box centre, after scaling the ellipse to a
            // unit circle, in degrees counterclockwise with y up, as QPainterPath expects; y is
            // negated because logical y grows downward.
            auto angle = [&](double x, double y) {
                // The 1e-9 floor keeps a zero-width or zero-height box from dividing by zero.
                return std::atan2(-(y - lbox.center().y()) / std::max(1e-9, lbox.height() / 2),
                           (x - lbox.center().x()) / std::max(1e-9, lbox.width() / 2)) *
                       180 / M_PI;
            };
            // Example: in box 0,0 to 100,100 a start point 100,50 gives 0 degrees and an end point
            // 50,0 gives 90, so the sweep is 90.
            const double a1 = angle(xs, ys);
            double sweep = angle(xe, ye) - a1;
            // Sweeps are brought into (0, 360], so equal start and end directions draw a full
            // ellipse.
            while (sweep <= 0)
                sweep += 360;
            // A pie starts at the centre so the closed figure includes both radii; arc and chord
            // start on the ellipse.
            if (kind == TArc::Pie)
                p.moveTo(lbox.center());
            else
                p.arcMoveTo(lbox, a1);
            // For a chord, closing the figure in DrawLogicalPath adds the straight edge between
            // the arc's ends.
            p.arcTo(lbox, a1, sweep);
            // Arcs and ArcTo stay open and are only stroked; pies and chords are closed and
            // filled.
            const bool closed = kind == TArc::Pie || kind == TArc::Chord;
            DrawLogicalPath(p, closed);
            return;
        }
        // On a simple mapping the mapped box and points go to the canvas's own arc calls, which
        // handle direction and figure closing.
        switch (kind) {
        case TArc::Arc: C.Arc(box.Left, box.Top, box.Right, box.Bottom, s.X, s.Y, e.X, e.Y); break;
        case TArc::ArcTo: C.ArcTo(box.Left, box.Top, box.Right, box.Bottom, s.X, s.Y, e.X, e.Y); break;
        case TArc::Pie: C.Pie(box.Left, box.Top, box.Right, box.Bottom, s.X, s.Y, e.X, e.Y); break;
        case TArc::Chord: C.Chord(box.Left, box.Top, box.Right, box.Bottom, s.X, s.Y, e.X, e.Y); break;
        }
    }
    // Maps each logical point through T with the same rounding as single points, keeping the order
    // and count.
    std::vector<TPoint> MapPoints(const std::vector<QPointF>& points) const
    {
        std::vector<TPoint> out;
        out.reserve(points.size());
        for (const QPointF& p : points)
            out.push_back(Map(p.x(), p.y()));
        return out;
    }

    // ---- text
    void Text(
        double x, double y, uint32_t options, const QRectF* rect, const QString& text, const std::vector<double>* dx)
    {
        // Font, text colour, background and alignment go to the canvas before the position is
        // mapped and the text is drawn.
        ApplyText();
        // The reference point is mapped like any other point; the font's alignment bits decide how
        // the text sits on it.
        const TPoint at = Map(x, y);
        TRect box;
        if (rect)
            box = MapRect(rect->left(), rect->top(), rect->right(), rect->bottom());
        // Stays empty when the record has no spacing or too few entries, and the canvas then
        // spaces the text itself.
        std::vector<int32_t> advances;
        // Spacing is used only when there is one entry per character.
        if (dx && dx->size() >= size_t(text.size())) {
            // Each character where its logical position lands, so that rounding does not add up.
            advances.resize(size_t(text.size()));
            // Example: advances of 10 logical units at scale 0.35 put characters at 3.5, 7 and
            // 10.5, rounded to 4, 7 and 11, giving advances 4, 3 and 4 instead of 4, 4 and 4,
            // which would end one pixel too far.
            double logical = x;
            int32_t previous = at.X;
            for (qsizetype i = 0; i < text.size(); ++i) {
                logical += (*dx)[size_t(i)];
                const int32_t next = Map(logical, y).X;
                advances[size_t(i)] = next - previous;
                previous = next;
            }
        }
        // Only the opaque and clipped flags pass on; the rectangle is handed over only when the
        // record had one.
        C.ExtTextOut(at.X, at.Y, options & (ETO_OPAQUE_FLAG | ETO_CLIPPED_FLAG), rect ? &box : nullptr, text,
            advances.empty() ? nullptr : advances.data());
    }

    // ---- bitmaps
    void Bitmap(const TRect& dest, const QImage& image, const QRect& source, bool alpha, int opacityPercent)
    {
        // Draws part of an image into a device rectangle, scaling the source rectangle onto dest;
        // parts of the source outside the image are left out rather than drawn as empty pixels.
        if (image.isNull() || dest.IsEmpty() || source.width() <= 0 || source.height() <= 0)
            return;
        // Only the part of the source inside the bitmap, into the matching part of dest.
        const QRect inside = source.intersected(image.rect());
        // A source lying entirely outside the bitmap draws nothing.
        if (inside.isEmpty())
            return;
        // Scales from source pixels to destination pixels, used to place the inside part within
        // dest.
        const double sx = double(dest.Width()) / source.width(), sy = double(dest.Height()) / source.height();
        // Example: source -10,0 20x10 on a 10x10 image into dest 0,0 to 40,20: sx = sy = 2, inside
        // is 0,0 10x10, and the drawn part runs from x 20 to 40, the right half of dest.
        const TRect part{RoundToInt(dest.Left + (inside.left() - source.left()) * sx),
            RoundToInt(dest.Top + (inside.top() - source.top()) * sy),
            RoundToInt(dest.Left + (inside.left() + inside.width() - source.left()) * sx),
            RoundToInt(dest.Top + (inside.top() + inside.height() - source.top()) * sy)};
        if (part.IsEmpty())
            return;
        // The inside part in the canvas's rectangle form, right and bottom exclusive.
        const TRect src{inside.left(), inside.top(), inside.left() + inside.width(), inside.top() + inside.height()};
        // Alpha blending takes the image as given; other bitmaps are copied through TBitmap and
        // stretched.
        if (alpha) {
            C.AlphaBlend(part, image, src, opacityPercent);
            return;
        }
        // The image is wrapped in a TBitmap for the stretch call.
        C.StretchDraw(part, TBitmap(image), src);
    }
    // A logical position and size mapped to an ordered device rectangle; a negative width or
    // height is allowed and mirrors through MapRect.
    TRect MapBox(double x, double y, double w, double h) const
    {
        TRect r = MapRect(x, y, x + w, y + h);
        return r;
    }
};

// ---------------------------------------------------------------- EMF

class TEmfPlayer {
public:
    // Holds references only: the player and the bytes must outlive this object.
    TEmfPlayer(TPlayer& player, const QByteArray& bytes) : P(player), Bytes(bytes) {}

    // Plays the records between the header and end, stopping at the end record; false means a
    // record's size or contents were damaged.
    bool Play(int64_t headerSize, int64_t end, int handles)
    {
        // The object table gets at least one slot even when the header says zero.
        P.HandleCount = uint32_t(std::max(handles, 1));
        int64_t pos = headerSize;
        // Eight bytes of prefix must remain; the walk ends at the file's end even without an end
        // record, returning true.
        while (pos + 8 <= end) {
            TByteReader head(Bytes.constData() + pos, end - pos);
            const uint32_t type = head.U32();
            const uint32_t size = head.U32();
            // The same size rules as the header walk, repeated since end may differ from what the
            // info walk used.
            if (size < 8 || size % 4 != 0 || int64_t(size) > end - pos)
                return false;
            // Records after the end record are never played.
            if (type == EMR_EOF)
                return true;
            // Each record gets a reader limited to its own bytes, so a field read past the record
            // fails instead of reading the next record.
            TByteReader r(Bytes.constData() + pos, size);
            r.Seek(8);
            if (!Record(type, r))
                return false;
            pos += size;
        }
        // Reached when fewer than eight bytes remain before end.
        return true;
    }

private:
    TPlayer& P;
    const QByteArray& Bytes;

    // Reads count points of 16-bit or 32-bit coordinate pairs as logical points; false when the
    // count is negative, above MaxPoints or longer than the record.
    static bool ReadPoints(TByteReader& r, int64_t count, bool small, std::vector<QPointF>& out)
    {
        // The size check comes before the resize, so a damaged count cannot allocate more than the
        // record can hold.
        if (count < 0 || count > MaxPoints || !r.Has(count * (small ? 4 : 8)))
            return false;
        // Points are stored as doubles so the mapping works without integer rounding until Map.
        out.resize(size_t(count));
        for (int64_t i = 0; i < count; ++i) {
            if (small) {
                const int16_t x = r.I16(), y = r.I16();
                out[size_t(i)] = QPointF(x, y);
            } else {
                const int32_t x = r.I32(), y = r.I32();
                out[size_t(i)] = QPointF(x, y);
            }
        }
        // A read that ran past the record makes the whole record count as damaged.
        return !r.Failed();
    }
    // Reads a region's rectangle list in its own units; size is the region's byte count as the
    // record gives it, header included.
    static bool ReadRegion(TByteReader& r, uint32_t size, std::vector<TRect>& rects)
    {
        // 32 bytes are the region header: its size, type, rectangle count, byte size and bounding
        // box.
        if (size < 32 || !r.Has(size))
            return false;
        const int64_t start = r.Pos();
        // The header size read here tells where the rectangles begin, which may be past the fixed
        // 32 bytes.
        const uint32_t headerSize = r.U32();
        r.U32(); // type
        const uint32_t count = r.U32();
        r.U32();
        r.Skip(16);
        // Each rectangle is 16 bytes; header plus rectangles must fit in the region's size,
        // checked in 64-bit so a huge count cannot wrap.
        if (headerSize < 32 || int64_t(headerSize) + int64_t(count) * 16 > size)
            return false;
        // Rectangles start right after the header, whatever fields it had beyond the ones read.
        r.Seek(start + headerSize);
        rects.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            TRect& rc = rects[i];
            rc.Left = r.I32();
            rc.Top = r.I32();
            rc.Right = r.I32();
            rc.Bottom = r.I32();
        }
        return !r.Failed();
    }
    // A DIB whose header and bits lie inside the record.
    QImage Dib(TByteReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, bool alpha)
    {
        // Offsets in a record count from the record's start, so both ranges are checked against
        // the record's whole size.
        const int64_t size = r.Size();
        // An empty header or any range running past the record gives a null image, which callers
        // skip.
        if (cbBmi == 0 || int64_t(offBmi) + cbBmi > size || int64_t(offBits) + cbBits > size)
            return QImage();
        return DecodeDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits, alpha);
    }

    // Decodes one enhanced record whose reader stands past its type and size. It returns false
    // only for damage that makes the record unreadable; unknown records and values out of range
    // are skipped.
    bool Record(uint32_t type, TByteReader& r)
    {
        TCanvas& C = P.C;
        switch (type) {
        // ---- mapping
        case EMR_SETMAPMODE:
            // Unknown map modes pass through Recompute as fixed-scale modes: only the origins
            // apply.
            P.Dc.MapMode = r.U32();
            P.Recompute();
            break;
        // Window and viewport extents share one decoder; the type picks the extent to change.
        case EMR_SETWINDOWEXTEX:
        case EMR_SETVIEWPORTEXTEX: {
            const int32_t x = r.I32(), y = r.I32();
            if (x == 0 || y == 0) // no mapping can divide by it
                break;
            (type == EMR_SETWINDOWEXTEX ? P.Dc.WinExt : P.Dc.VpExt) = QPointF(x, y);
            P.Recompute();
            break;
        }
        case EMR_SETWINDOWORGEX:
        case EMR_SETVIEWPORTORGEX: {
            const int32_t x = r.I32(), y = r.I32();
            (type == EMR_SETWINDOWORGEX ? P.Dc.WinOrg : P.Dc.VpOrg) = QPointF(x, y);
            P.Recompute();
            break;
        }
        // Both records carry the same six floats; only the modify record adds a mode after them.
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: {
            float m[6];
            for (float& v : m)
                v = r.F32();
            // The set record always replaces the world transform; the modify record reads its
            // mode.
            const uint32_t mode = type == EMR_SETWORLDTRANSFORM ? MWT_SET : r.U32();
            if (r.Failed())
                return false;
            // Non-finite or huge values skip this record but keep playing, since returning true
            // moves on to the next one.
            for (float v : m)
                if (!std::isfinite(v) || std::abs(v) > 1e6f)
                    return true; // a transform no picture needs: ignored
            // The six floats fill the matrix in QTransform's own order: m11, m12, m21, m22, dx,
            // dy.
            const QTransform x(m[0], m[1], m[2], m[3], m[4], m[5]);
            switch (mode) {
            case MWT_IDENTITY: P.Dc.World = QTransform(); break;
            // With QTransform's left-to-right composition this applies the new matrix before the
            // current world transform.
            case MWT_LEFTMULTIPLY: P.Dc.World = x * P.Dc.World; break;
            // This applies the new matrix after the current world transform.
            case MWT_RIGHTMULTIPLY: P.Dc.World = P.Dc.World * x; break;
            case MWT_SET: P.Dc.World = x; break;
            default: break;
            }
            P.Recompute();
            break;
        }
        // ---- modes
        case EMR_SETBKMODE: P.Dc.BkMode = r.U32(); break;
        // Colours drop their top byte, as in every colour record here.
        case EMR_SETBKCOLOR: P.Dc.BkColor = r.U32() & 0xFFFFFF; break;
        case EMR_SETTEXTCOLOR: P.Dc.TextColor = r.U32() & 0xFFFFFF; break;
        case EMR_SETTEXTALIGN: P.Dc.TextAlign = r.U32(); break;
        // Stored as a pen mode; ApplyDrawing puts it on the pen before the next drawing record.
        case EMR_SETROP2: P.Dc.Rop = PenModeOfRop2(r.U32()); break;
        // Value 2 is the winding rule; any other value means alternate.
        case EMR_SETPOLYFILLMODE: P.Dc.FillMode = r.U32() == 2 ? pfmWinding : pfmAlternate; break;
        // The brush origin is given in device units of the reference device, so it is only shifted
        // by the frame's offset and not scaled.
        case EMR_SETBRUSHORGEX: {
            const int32_t x = r.I32(), y = r.I32();
            // Applied to the canvas at once, as it is not part of TDc and is not undone by a
            // restore.
            C.SetBrushOrigin({RoundToInt(P.Frame.dx() + x), RoundToInt(P.Frame.dy() + y)});
            break;
        }
        // Saves both Dc and the canvas state, so a later restore returns the pen, brush, clip and
        // mapping together.
        case EMR_SAVEDC: P.Save(); break;
        // Positive levels count from the first save, negative ones back from the last.
        case EMR_RESTOREDC: P.Restore(r.I32()); break;
        // ---- objects
        case EMR_CREATEPEN: {
            // The index is the object slot; plain pens carry style, width and colour.
            const uint32_t index = r.U32(), style = r.U32();
            const int32_t width = r.I32();
            // The pen's y width field is read and not used; only the x width sets the pen.
            r.I32();
            const TColor color = r.U32();
            if (r.Failed())
                return false;
            // A plain pen wider than one unit becomes geometric, one of width 0 or 1 stays a
            // one-pixel line.
            P.Store(index, MakePen(style, width, color, false));
            break;
        }
        // Extended pens carry a brush description and optional dash lengths after the width.
        case EMR_EXTCREATEPEN: {
            const uint32_t index = r.U32();
            // The pen record's bitmap fields are skipped; pattern pens draw with their colour
            // only.
            r.Skip(16);
            const uint32_t style = r.U32(), width = r.U32();
            r.U32(); // brush style
            const TColor color = r.U32();
            r.U32(); // hatch
            // The count of dash entries; they follow right after it.
            const uint32_t count = r.U32();
            std::vector<uint32_t> dashes;
            // Over MaxPenDashes entries, or a style other than user-styled, reads no dashes at
            // all; MakePen then draws the pen solid.
            if ((style & PS_STYLE_MASK) == PS_USERSTYLE && count <= MaxPenDashes) // more: solid
                for (uint32_t i = 0; i < count; ++i)
                    dashes.push_back(std::min<uint32_t>(r.U32(), 1u << 20));
            if (r.Failed())
                return false;
            // Widths above 2^20 are cut to 2^20 before the int32 cast, so a huge unsigned width
            // cannot turn negative.
            P.Store(
                index, MakePen(style, int32_t(std::min<uint32_t>(width, 1u << 20)), color, true, std::move(dashes)));
            break;
        }
        // A plain brush: style, colour and hatch index.
        case EMR_CREATEBRUSHINDIRECT: {
            const uint32_t index = r.U32(), style = r.U32();
            const TColor color = r.U32() & 0xFFFFFF;
            const uint32_t hatch = r.U32();
            if (r.Failed())
                return false;
            TBrush brush;
            brush.Color = color;
            // Null brushes draw nothing, hatched ones map their hatch index, every other style,
            // including pattern styles, draws solid.
            brush.Style = style == BS_NULL ? bsClear : style == BS_HATCHED ? HatchStyle(hatch) : bsSolid;
            P.Store(index, brush);
            break;
        }
        // Both pattern brush records carry a DIB inside the record; it becomes the brush's bitmap,
        // drawn with the default brush otherwise.
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            const uint32_t index = r.U32();
            r.U32(); // usage
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            if (r.Failed())
                return false;
            TBrush brush;
            // Decoded as opaque; a brush bitmap that fails to decode leaves a default solid brush
            // in the slot, so selecting it still works.
            const QImage image = Dib(r, offBmi, cbBmi, offBits, cbBits, false);
            if (!image.isNull())
                brush.Bitmap = TBitmap(image);
            P.Store(index, brush);
            break;
        }
        // Reads the logical font at the start of the record; the later extended fields are not
        // read.
        case EMR_EXTCREATEFONTINDIRECTW: {
            const uint32_t index = r.U32();
            const int32_t height = r.I32();
            r.I32(); // width
            const int32_t escapement = r.I32();
            r.I32();
            const int32_t weight = r.I32();
            // Italic, underline and strike-out are bytes used as booleans: any non-zero value
            // turns them on.
            const uint8_t italic = r.U8(), underline = r.U8(), strike = r.U8(), charset = r.U8();
            r.Skip(3);
            const uint8_t pitch = r.U8();
            QString face;
            // The face name is at most 32 UTF-16 units and ends at the first zero.
            for (int i = 0; i < 32; ++i) {
                const uint16_t c = r.U16();
                if (c == 0)
                    break;
                face.append(QChar(c));
            }
            if (r.Failed())
                return false;
            // Fonts are stored by the record's own index, unlike old-style files.
            P.Store(index, MakeFont(height, escapement, weight, italic, underline, strike, charset, pitch, face));
            break;
        }
        // Select and Delete take the raw index, so stock objects and invalid slots are handled
        // there.
        case EMR_SELECTOBJECT: P.Select(r.U32()); break;
        case EMR_DELETEOBJECT: P.Delete(r.U32()); break;
        // ---- lines and figures
        case EMR_MOVETOEX: {
            // Moves the current position only; nothing is drawn, so drawing state is not pushed.
            const int32_t x = r.I32(), y = r.I32();
            const TPoint p = P.Map(x, y);
            C.MoveTo(p.X, p.Y);
            break;
        }
        // Draws from the current position with the context's pen and raster mode.
        case EMR_LINETO: {
            const int32_t x = r.I32(), y = r.I32();
            // The pen is pushed before the canvas draws the line.
            P.ApplyDrawing();
            const TPoint p = P.Map(x, y);
            C.LineTo(p.X, p.Y);
            break;
        }
        // A single device pixel at the mapped point; the pen and raster mode do not apply.
        case EMR_SETPIXELV: {
            const int32_t x = r.I32(), y = r.I32();
            const TColor color = r.U32() & 0xFFFFFF;
            const TPoint p = P.Map(x, y);
            // One pixel at any scale: a pixel record does not grow with the mapping.
            C.SetPixel(p.X, p.Y, color);
            break;
        }
        // Rectangles and ellipses share the four-coordinate box layout and differ only in the
        // call.
        case EMR_RECTANGLE:
        case EMR_ELLIPSE: {
            const int32_t l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
            if (type == EMR_RECTANGLE)
                P.Rectangle(l, t, rt, b);
            else
                P.Ellipse(l, t, rt, b);
            break;
        }
        // Four box coordinates followed by the corner ellipse's width and height.
        case EMR_ROUNDRECT: {
            const int32_t l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32(), w = r.I32(), h = r.I32();
            P.RoundRect(l, t, rt, b, w, h);
            break;
        }
        // The four arc records share the layout: box, then start point, then end point.
        case EMR_ARC:
        case EMR_ARCTO:
        case EMR_PIE:
        case EMR_CHORD: {
            // Eight coordinates in order: left, top, right, bottom, start x, start y, end x, end
            // y.
            int32_t v[8];
            for (int32_t& x : v)
                x = r.I32();
            const TArc kind = type == EMR_ARC     ? TArc::Arc
                              : type == EMR_ARCTO ? TArc::ArcTo
                              : type == EMR_PIE   ? TArc::Pie
                                                  : TArc::Chord;
            P.Arc(kind, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        }
        // All single-list polygon, polyline and Bézier records, 32-bit and 16-bit alike.
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIERTO:
        case EMR_POLYLINETO:
        case EMR_POLYGON16:
        case EMR_POLYLINE16:
        case EMR_POLYBEZIER16:
        case EMR_POLYBEZIERTO16:
        case EMR_POLYLINETO16: {
            // The record's bounding rectangle is skipped; the points themselves decide what is
            // drawn.
            r.Skip(16);
            const uint32_t count = r.U32();
            // The 16-bit forms are numbered from EMR_POLYBEZIER16 upward, above all the 32-bit
            // forms in this group.
            const bool small = type >= EMR_POLYBEZIER16;
            std::vector<QPointF> logical;
            // A count the record cannot hold rejects the record and stops playback.
            if (!ReadPoints(r, count, small, logical))
                return false;
            // The points are mapped before the pen is pushed; drawing starts only after both.
            const std::vector<TPoint> pts = P.MapPoints(logical);
            // Drawing state goes to the canvas before any point is drawn.
            P.ApplyDrawing();
            switch (type) {
            case EMR_POLYGON:
            case EMR_POLYGON16: C.Polygon(pts); break;
            case EMR_POLYLINE:
            case EMR_POLYLINE16: C.Polyline(pts); break;
            case EMR_POLYBEZIER:
            case EMR_POLYBEZIER16: C.PolyBezier(pts); break;
            case EMR_POLYBEZIERTO:
            case EMR_POLYBEZIERTO16: C.PolyBezierTo(pts); break;
            // PolylineTo draws from the current position through each point in turn, leaving the
            // current position at the last point.
            default:
                for (const TPoint& p : pts)
                    C.LineTo(p.X, p.Y);
                break;
            }
            break;
        }
        // Several lists of points in one record: a count per list, then all points together.
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYLINE16:
        case EMR_POLYPOLYGON16: {
            r.Skip(16);
            // The number of lists and the total number of points.
            const uint32_t polys = r.U32(), total = r.U32();
            // The list counts must fit in the record before they are read, checked as 64-bit so a
            // large count cannot wrap.
            if (polys > MaxPoints || !r.Has(int64_t(polys) * 4))
                return false;
            std::vector<int> counts(polys);
            // The counts must add up to the total exactly; a mismatch means the lists cannot be
            // split reliably.
            int64_t sum = 0;
            for (int& c : counts) {
                const uint32_t n = r.U32();
                if (n > MaxPoints)
                    return false;
                c = int(n);
                sum += n;
            }
            // Without this check a short total would let the splitting loops below read past the
            // points.
            if (sum != total)
                return false;
            const bool small = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
            std::vector<QPointF> logical;
            if (!ReadPoints(r, total, small, logical))
                return false;
            const std::vector<TPoint> pts = P.MapPoints(logical);
            P.ApplyDrawing();
            // Polygons go to one PolyPolygon call so overlapping ones fill by the context's fill
            // rule together.
            if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16) {
                // Polygons of fewer than two points are left out.
                std::vector<TPoint> kept;
                std::vector<int> keptCounts;
                // Example: counts 3, 1, 4 keep the lists at points 0..2 and 4..7 and drop the
                // single point at 3.
                size_t at = 0;
                for (int c : counts) {
                    if (c >= 2) {
                        kept.insert(kept.end(), pts.begin() + long(at), pts.begin() + long(at + size_t(c)));
                        keptCounts.push_back(c);
                    }
                    at += size_t(c);
                }
                if (!keptCounts.empty())
                    C.PolyPolygon(kept.data(), keptCounts.data(), int(keptCounts.size()));
            } else {
                // Polylines are drawn one by one, each as its own open line.
                size_t at = 0;
                for (int c : counts) {
                    C.Polyline(pts.data() + at, c);
                    at += size_t(c);
                }
            }
            break;
        }
        // ---- paths
        case EMR_BEGINPATH: C.BeginPath(); break;
        // Path records act on the canvas's own path: BeginPath starts collecting, and drawing
        // records add figures until EndPath.
        case EMR_ENDPATH: C.EndPath(); break;
        case EMR_CLOSEFIGURE: C.CloseFigure(); break;
        case EMR_ABORTPATH: C.AbortPath(); break;
        // Replaces the path's curves by straight segments.
        case 65 /* EMR_FLATTENPATH */: C.FlattenPath(); break;
        // Fill, stroke and stroke-and-fill use the context's pen, brush, fill mode and raster
        // mode, so those are pushed first.
        case EMR_FILLPATH:
            P.ApplyDrawing();
            C.FillPath();
            break;
        case EMR_STROKEPATH:
            P.ApplyDrawing();
            C.StrokePath();
            break;
        case EMR_STROKEANDFILLPATH:
            P.ApplyDrawing();
            C.StrokeAndFillPath();
            break;
        // Turns the current path into a clip region combined by the record's mode.
        case EMR_SELECTCLIPPATH: {
            const uint32_t mode = r.U32();
            // Without a path the record is skipped; the clip stays as it was.
            if (!C.HasPath())
                break;
            // The context's fill mode reaches the canvas before the path becomes a region.
            P.ApplyDrawing();
            P.CombineClip(C.PathToRegion(), mode);
            break;
        }
        // ---- clipping
        case EMR_EXTSELECTCLIPRGN: {
            // The first field is the region's byte count; the mode follows.
            const uint32_t size = r.U32(), mode = r.U32();
            if (r.Failed())
                return false;
            // An empty region with copy mode removes the metafile clip; with any other mode the
            // record changes nothing.
            if (size == 0) {
                // Back to the caller's clip only, through ApplyClip.
                if (mode == RGN_COPY) {
                    P.Dc.Clip.reset();
                    P.ApplyClip();
                }
                break;
            }
            // A region that cannot be read stops playback.
            std::vector<TRect> rects;
            if (!ReadRegion(r, size, rects))
                return false;
            // Clip regions are in device units of the reference device.
            P.CombineClip(P.MapRegion(rects, P.Frame), mode);
            break;
        }
        // Clip rectangles are in logical units, so they are mapped through T; intersect and
        // exclude differ only in the mode.
        case EMR_INTERSECTCLIPRECT:
        case EMR_EXCLUDECLIPRECT: {
            const int32_t l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
            // Excluding with no current clip removes the rectangle from the whole plane.
            P.CombineClip(P.MapRegion({TRect{l, t, rt, b}}, P.T), type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        }
        // Fill and invert share the region layout; only fill carries a brush index.
        case EMR_FILLRGN:
        case EMR_INVERTRGN: {
            // The record's bounding rectangle is skipped; the region data gives the area.
            r.Skip(16);
            const uint32_t size = r.U32();
            uint32_t brushIndex = 0;
            if (type == EMR_FILLRGN)
                brushIndex = r.U32();
            std::vector<TRect> rects;
            // The region of these records is in logical units, unlike a selected clip region, so
            // it is mapped through T.
            if (r.Failed() || !ReadRegion(r, size, rects))
                return false;
            const TRegion region = P.MapRegion(rects, P.T);
            // Inverting needs no brush, so it is done before the brush is looked up.
            if (type == EMR_INVERTRGN) {
                C.InvertRegion(region);
                break;
            }
            TBrush brush;
            // A stock brush is fetched by selecting it and then putting the context's brush back,
            // so the record leaves the current brush as it found it.
            if (brushIndex & STOCK_OBJECT) {
                // The current brush is kept here and put back once the stock brush has been read.
                const TBrush saved = P.Dc.Brush;
                P.Select(brushIndex);
                brush = P.Dc.Brush;
                P.Dc.Brush = saved;
            } else if (P.ValidIndex(brushIndex)) {
                // A slot that is empty or holds another kind of object draws nothing.
                if (auto* b = P.At(brushIndex) ? std::get_if<TBrush>(P.At(brushIndex)) : nullptr)
                    brush = *b;
                else
                    break;
            } else {
                // An index outside the table draws nothing.
                break;
            }
            // The brush is used as it is; the context's raster mode does not apply to region
            // fills.
            C.FillRegion(region, brush);
            break;
        }
        // Value 2 makes arcs run clockwise; any other value makes them counterclockwise.
        case EMR_SETARCDIRECTION: P.Dc.ArcClockwise = r.U32() == 2; break;
        // Scales an extent by two fractions; a zero numerator or denominator would make a zero
        // extent or divide by zero, so the record is skipped.
        case EMR_SCALEVIEWPORTEXTEX:
        case EMR_SCALEWINDOWEXTEX: {
            const int32_t xNum = r.I32(), xDenom = r.I32(), yNum = r.I32(), yDenom = r.I32();
            // A failed read is skipped here rather than stopping playback.
            if (r.Failed() || xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0)
                break;
            QPointF& ext = type == EMR_SCALEWINDOWEXTEX ? P.Dc.WinExt : P.Dc.VpExt;
            // Example: extent 100,200 scaled by 3/2 and 1/4 becomes 150,50.
            ext = QPointF(ext.x() * xNum / xDenom, ext.y() * yNum / yDenom);
            P.Recompute();
            break;
        }
        // Moves the metafile clip by a logical offset scaled to device pixels; with no clip it
        // does nothing.
        case EMR_OFFSETCLIPRGN: {
            const int32_t dx = r.I32(), dy = r.I32();
            if (P.Dc.Clip) {
                // Only the diagonal scale is used, so under a turned mapping the clip moves along
                // the canvas axes.
                P.Dc.Clip->Offset(RoundToInt(dx * P.T.m11()), RoundToInt(dy * P.T.m22()));
                P.ApplyClip();
            }
            break;
        }
        // Paint fills a region with the current brush; frame outlines it with a stored brush.
        case EMR_PAINTRGN:
        case EMR_FRAMERGN: {
            r.Skip(16);
            const uint32_t size = r.U32();
            uint32_t brushIndex = 0;
            // Paint regions have no border size; 1 keeps both sizes defined.
            int32_t w = 1, h = 1;
            if (type == EMR_FRAMERGN) {
                brushIndex = r.U32();
                w = r.I32();
                h = r.I32();
            }
            std::vector<TRect> rects;
            if (r.Failed() || !ReadRegion(r, size, rects))
                return false;
            const TRegion region = P.MapRegion(rects, P.T);
            // Paint uses the current brush as it stands; no brush record is read.
            if (type == EMR_PAINTRGN) {
                C.FillRegion(region, P.Dc.Brush);
            } else if (P.ValidIndex(brushIndex)) {
                // The border sizes scale by the diagonal of T and are kept to 1..4096 pixels.
                if (auto* brush = P.At(brushIndex) ? std::get_if<TBrush>(P.At(brushIndex)) : nullptr)
                    C.FrameRegion(region, *brush, std::clamp(RoundToInt(w * P.T.m11()), 1, 4096),
                        std::clamp(RoundToInt(h * P.T.m22()), 1, 4096));
            }
            break;
        }
        // Points each with a type byte: move, line or Bézier, optionally closing the figure.
        case EMR_POLYDRAW:
        case EMR_POLYDRAW16: {
            r.Skip(16);
            const uint32_t count = r.U32();
            std::vector<QPointF> logical;
            // The type bytes follow the points, one per point; both must fit in the record.
            if (!ReadPoints(r, count, type == EMR_POLYDRAW16, logical) || !r.Has(count))
                return false;
            const std::vector<TPoint> pts = P.MapPoints(logical);
            P.ApplyDrawing();
            // The first figure's start is the current position, so a close flag before any move
            // returns there.
            TPoint start = C.PenPos();
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t kind = r.U8();
                // The close flag is masked off first so a move with the flag still counts as a
                // move.
                if ((kind & ~PT_CLOSEFIGURE) == PT_MOVETO) {
                    C.MoveTo(pts[i].X, pts[i].Y);
                    start = pts[i];
                    continue;
                }
                // A Bézier uses this point and the next two as control points and end point.
                if ((kind & ~PT_CLOSEFIGURE) == PT_BEZIERTO) {
                    // A curve without its two following points ends the record's drawing; the rest
                    // of the points are not drawn.
                    if (i + 2 >= count)
                        break;
                    C.PolyBezierTo(pts.data() + i, 3);
                    i += 2;
                    // The two type bytes of the control and end points are skipped, so the next
                    // loop reads the type after the curve.
                    r.Skip(2);
                } else {
                    C.LineTo(pts[i].X, pts[i].Y);
                }
                // The close flag on a line or Bézier point ends the figure.
                if (kind & PT_CLOSEFIGURE) {
                    // Inside a path the canvas closes the figure; outside one a line back to the
                    // figure's start draws the same closing edge.
                    if (C.PathOpen())
                        C.CloseFigure();
                    else
                        C.LineTo(start.X, start.Y);
                }
            }
            break;
        }
        // ---- text
        case EMR_EXTTEXTOUTA:
        // Both text records share the layout; the W form holds UTF-16 units, the A form one byte
        // per character.
        case EMR_EXTTEXTOUTW: {
            // The bounds, graphics mode and two scale factors before the text fields are skipped.
            r.Skip(16 + 4 + 8);
            const int32_t x = r.I32(), y = r.I32();
            // Offsets are counted from the start of the record, like the bitmap offsets.
            const uint32_t chars = r.U32(), offString = r.U32(), options = r.U32();
            const int32_t l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
            const uint32_t offDx = r.U32();
            const int64_t charSize = type == EMR_EXTTEXTOUTW ? 2 : 1;
            // The string must lie inside the record; otherwise playback stops.
            if (r.Failed() || int64_t(offString) + int64_t(chars) * charSize > r.Size())
                return false;
            QString text;
            // UTF-16 units go over one by one, surrogate pairs included.
            if (type == EMR_EXTTEXTOUTW) {
                text = QString(qsizetype(chars), Qt::Uninitialized);
                TByteReader s(r.Data() + offString, int64_t(chars) * 2);
                for (uint32_t i = 0; i < chars; ++i)
                    text[i] = QChar(s.U16());
            } else {
                // Eight-bit text in the code page of the font's character set.
                text = DecodeAnsi(QByteArray(r.Data() + offString, qsizetype(chars)), P.Dc.Font.Charset);
                // A decoding that gives a different number of characters than bytes could not be
                // matched with the per-character advances, so the record is skipped.
                if (text.size() != qsizetype(chars))
                    break;
            }
            std::vector<double> dx;
            // Advances are used only when present and fully inside the record; otherwise the text
            // is drawn with the canvas's own spacing.
            if (offDx != 0 && int64_t(offDx) + int64_t(chars) * 4 <= r.Size()) {
                TByteReader d(r.Data() + offDx, int64_t(chars) * 4);
                dx.resize(chars);
                for (uint32_t i = 0; i < chars; ++i)
                    dx[i] = d.I32();
            }
            const QRectF rect(QPointF(l, t), QPointF(rt, b));
            // The rectangle is passed only when the options ask for it to be filled or to clip.
            const bool hasRect = (options & (ETO_OPAQUE_FLAG | ETO_CLIPPED_FLAG)) != 0;
            P.Text(x, y, options, hasRect ? &rect : nullptr, text, dx.empty() ? nullptr : &dx);
            break;
        }
        // ---- bitmaps
        case EMR_STRETCHDIBITS: {
            // The bounds of the record are skipped.
            r.Skip(16);
            const int32_t xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), cxs = r.I32(), cys = r.I32();
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            // The usage field is read and not used.
            r.U32();
            r.U32(); // raster operation: copied
            const int32_t cxd = r.I32(), cyd = r.I32();
            if (r.Failed())
                return false;
            // A bitmap that fails to decode draws nothing but playback goes on.
            const QImage image = Dib(r, offBmi, cbBmi, offBits, cbBits, false);
            if (image.isNull())
                break;
            // The source rectangle of a bottom-up DIB counts from its bottom row.
            const bool topDown = TByteReader(r.Data() + offBmi, cbBmi).I32() == 12 ? false : [&] {
                TByteReader h(r.Data() + offBmi, cbBmi);
                h.Skip(8);
                return h.I32() < 0;
            }();
            // Example: a bottom-up image 100 rows tall with source y 10 and height 20 starts at
            // row 100 - 10 - 20 = 70 of the decoded top-down image.
            const int64_t top = topDown ? ys : int64_t(image.height()) - ys - cys;
            // The destination is a logical box mapped through T; its width and height come from
            // the record's destination size.
            P.Bitmap(P.MapBox(xd, yd, cxd, cyd), image, SourceRect(xs, top, cxs, cys), false, 100);
            break;
        }
        // Four block transfer records with the same start; stretch and alpha blend add a source
        // size at the end.
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_MASKBLT: // drawn without its mask
        case EMR_ALPHABLEND: {
            r.Skip(16);
            const int32_t xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
            const uint32_t rop = r.U32();
            const int32_t xs = r.I32(), ys = r.I32();
            // The source transform, background colour and usage fields are skipped.
            r.Skip(24 + 4 + 4); // source transform, background colour, usage
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            // Without a source size of its own the source is as large as the destination.
            int32_t cxs = cxd, cys = cyd;
            if (type == EMR_STRETCHBLT || type == EMR_ALPHABLEND) {
                cxs = r.I32();
                cys = r.I32();
            }
            if (r.Failed())
                return false;
            const TRect dest = P.MapBox(xd, yd, cxd, cyd);
            // With no bitmap the record fills the destination, with the current brush or with
            // black or white for the two raster operations named below.
            if (cbBmi == 0) {
                // No source: a pattern fill of the destination.
                if (type != EMR_ALPHABLEND) {
                    TBrush brush = P.Dc.Brush;
                    // Only these two raster operations are told apart; every other one fills with
                    // the current brush.
                    if (rop == 0x00000042) // BLACKNESS
                        brush = TBrush{clBlack, bsSolid, {}};
                    else if (rop == 0x00FF0062) // WHITENESS
                        brush = TBrush{clWhite, bsSolid, {}};
                    // The fill covers the mapped rectangle with no clip or raster mode of its own
                    // beyond the canvas's.
                    C.FillRegion(TRegion(dest), brush);
                }
                break;
            }
            const bool alpha = type == EMR_ALPHABLEND;
            // In an alpha blend the raster operation field holds the blend function: the constant
            // opacity in its third byte, the alpha format in its fourth.
            const uint8_t constantAlpha = uint8_t(rop >> 16), format = uint8_t(rop >> 24);
            // Per-pixel alpha is decoded only when the format asks for it; otherwise the image is
            // opaque and only the constant opacity applies.
            const QImage image = Dib(r, offBmi, cbBmi, offBits, cbBits, alpha && (format & AC_SRC_ALPHA));
            if (image.isNull())
                break;
            // Example: constant alpha 128 gives 128 * 100 / 255 = 50.2, rounded to 50 percent;
            // other transfers draw at 100.
            const int percent = alpha ? int(std::lround(constantAlpha * 100.0 / 255.0)) : 100;
            P.Bitmap(dest, image, SourceRect(xs, ys, cxs, cys), alpha, percent);
            break;
        }
        // Every unknown record still passes through the read check below, which succeeds since
        // nothing was read.
        default: break; // not needed for pictures: skipped
        }
        // A field read past the record's end makes the record damaged and stops playback.
        return !r.Failed();
    }
};

// ---------------------------------------------------------------- WMF

class TWmfPlayer {
public:
    // Holds references only: the player and bytes must outlive this object.
    TWmfPlayer(TPlayer& player, const QByteArray& bytes) : P(player), Bytes(bytes) {}

    // Plays records from start, just past the headers, to the end record or the end of the data;
    // false means a damaged record.
    bool Play(int64_t start, int objects)
    {
        // At least one slot is given even when the header counts no objects.
        P.HandleCount = uint32_t(std::max(objects, 1));
        int64_t pos = start;
        // Six bytes hold the size in words and the function number; fewer left ends playing with
        // true.
        while (pos + 6 <= Bytes.size()) {
            TByteReader head(Bytes.constData() + pos, Bytes.size() - pos);
            const uint32_t words = head.U32();
            const uint16_t function = head.U16();
            // A size below three words or past the data stops playback.
            if (words < 3 || int64_t(words) * 2 > Bytes.size() - pos)
                return false;
            if (function == META_EOF)
                return true;
            // Each record gets a reader of its own length, so reading past it fails instead of
            // reading the next record.
            TByteReader r(Bytes.constData() + pos, int64_t(words) * 2);
            r.Seek(6);
            if (!Record(function, r))
                return false;
            pos += int64_t(words) * 2;
        }
        return true;
    }

private:
    TPlayer& P;
    const QByteArray& Bytes;

    // Reads count 16-bit coordinate pairs; count comes from a 16-bit field, so it is at most 65535
    // here.
    static bool ReadPoints(TByteReader& r, int64_t count, std::vector<QPointF>& out)
    {
        // The record must hold every point before any is read.
        if (count < 0 || !r.Has(count * 4))
            return false;
        out.resize(size_t(count));
        for (int64_t i = 0; i < count; ++i) {
            const int16_t x = r.I16(), y = r.I16();
            out[size_t(i)] = QPointF(x, y);
        }
        return !r.Failed();
    }
    // The packed DIB from the position to the end of the record.
    static QImage PackedDib(TByteReader& r)
    {
        // The DIB takes the rest of the record: its header and colour table, then the pixel bits.
        const char* data = r.Data() + r.Pos();
        const int64_t size = r.Left();
        // The header tells where the colour table ends and the bits begin.
        const int64_t info = DibInfoSize(data, size);
        if (info < 0)
            return QImage();
        // Old-style bitmaps are always decoded opaque.
        return DecodeDib(data, info, data + info, size - info, false);
    }
    // Reads a region object: a header of fixed fields, then scan lines each holding a top, a
    // bottom and pairs of left and right edges.
    static bool ReadRegionObject(TByteReader& r, TRegion& region)
    {
        // The header fields before the scan count are read and not used.
        r.U16(); // next in chain
        r.I16(); // object type
        r.U32(); // object count
        r.I16(); // region size
        const int16_t scans = r.I16();
        r.I16(); // largest scan
        r.Skip(8);
        // A negative scan count means the record is damaged.
        if (r.Failed() || scans < 0)
            return false;
        QRegion q;
        // Each scan line is a band from top to bottom with the listed horizontal pieces.
        for (int s = 0; s < scans; ++s) {
            const uint16_t count = r.U16();
            const int16_t top = r.I16(), bottom = r.I16();
            // The count gives edges, two per piece; an odd count or one running past the record
            // fails. The extra two bytes are the count word repeated after the edges.
            if (count % 2 != 0 || !r.Has(int64_t(count) * 2 + 2))
                return false;
            for (int i = 0; i < count / 2; ++i) {
                const int16_t left = r.I16(), right = r.I16();
                if (right > left && bottom > top)
                    q += QRect(left, top, right - left, bottom - top);
            }
            // The repeated count closing the scan line is skipped.
            r.U16();
        }
        region = TRegion(q);
        return !r.Failed();
    }

    // Decodes one old-style record; the reader stands past its size and function. Parameters in
    // these records are stored in reverse order.
    bool Record(uint16_t function, TByteReader& r)
    {
        TCanvas& C = P.C;
        switch (function) {
        case META_SETMAPMODE:
            // Stored for the context, but old-style mapping ignores it once the window is set.
            P.Dc.MapMode = r.U16();
            P.Recompute();
            break;
        case META_SETWINDOWEXT:
        case META_SETVIEWPORTEXT: {
            // y is stored before x, as in every two-coordinate record here.
            const int16_t y = r.I16(), x = r.I16();
            if (x == 0 || y == 0)
                break;
            (function == META_SETWINDOWEXT ? P.Dc.WinExt : P.Dc.VpExt) = QPointF(x, y);
            // The first window extent switches Recompute from identity to mapping the window onto
            // the frame.
            if (function == META_SETWINDOWEXT)
                P.WinSet = true;
            P.Recompute();
            break;
        }
        case META_SETWINDOWORG:
        case META_SETVIEWPORTORG: {
            const int16_t y = r.I16(), x = r.I16();
            (function == META_SETWINDOWORG ? P.Dc.WinOrg : P.Dc.VpOrg) = QPointF(x, y);
            P.Recompute();
            break;
        }
        case META_SETBKMODE: P.Dc.BkMode = r.U16(); break;
        case META_SETBKCOLOR: P.Dc.BkColor = r.U32() & 0xFFFFFF; break;
        case META_SETTEXTCOLOR: P.Dc.TextColor = r.U32() & 0xFFFFFF; break;
        // Only the centring and baseline bits reach the canvas, through ApplyText.
        case META_SETTEXTALIGN: P.Dc.TextAlign = r.U16(); break;
        case META_SETROP2: P.Dc.Rop = PenModeOfRop2(r.U16()); break;
        case META_SETPOLYFILLMODE: P.Dc.FillMode = r.U16() == 2 ? pfmWinding : pfmAlternate; break;
        // Save and restore work as for enhanced files, the level taken as a signed 16-bit value.
        case META_SAVEDC: P.Save(); break;
        case META_RESTOREDC: P.Restore(r.I16()); break;
        case META_CREATEPENINDIRECT: {
            const uint16_t style = r.U16();
            const int16_t width = r.I16();
            r.I16();
            const TColor color = r.U32();
            if (r.Failed())
                return false;
            // Old-style objects take the lowest free slot instead of an index in the record.
            P.StoreFree(MakePen(style, width, color, false));
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            const uint16_t style = r.U16();
            const TColor color = r.U32() & 0xFFFFFF;
            const uint16_t hatch = r.U16();
            if (r.Failed())
                return false;
            TBrush brush;
            brush.Color = color;
            brush.Style = style == BS_NULL ? bsClear : style == BS_HATCHED ? HatchStyle(hatch) : bsSolid;
            P.StoreFree(brush);
            break;
        }
        // The pattern DIB follows two 16-bit fields that are read and not used.
        case META_DIBCREATEPATTERNBRUSH: {
            // Two 16-bit fields before the DIB are skipped.
            r.U16();
            r.U16();
            TBrush brush;
            const QImage image = PackedDib(r);
            if (!image.isNull())
                brush.Bitmap = TBitmap(image);
            P.StoreFree(brush);
            break;
        }
        // The font's face name follows its fixed fields, in the font's own character set.
        case META_CREATEFONTINDIRECT: {
            const int16_t height = r.I16();
            r.I16();
            const int16_t escapement = r.I16();
            r.I16();
            const int16_t weight = r.I16();
            const uint8_t italic = r.U8(), underline = r.U8(), strike = r.U8(), charset = r.U8();
            r.Skip(3);
            const uint8_t pitch = r.U8();
            if (r.Failed())
                return false;
            // The name is collected as bytes so it can be decoded by the font's character set.
            QByteArray face;
            // At most 32 bytes; the name ends at a zero byte or the record's end.
            while (face.size() < 32 && r.Has(1)) {
                const uint8_t c = r.U8();
                if (c == 0)
                    break;
                face.append(char(c));
            }
            // The face name is decoded with the font's own character set, not the current font's.
            P.StoreFree(MakeFont(
                height, escapement, weight, italic, underline, strike, charset, pitch, DecodeAnsi(face, charset)));
            break;
        }
        // A region object goes into the table; selecting it later makes it the clip.
        case META_CREATEREGION: {
            TRegion region;
            if (!ReadRegionObject(r, region))
                return false;
            P.StoreFree(TRegionObject{region});
            break;
        }
        // These objects are not drawn from, but they still take a slot, so the slots of later
        // objects stay where the file expects them.
        case 0x00F7: // CREATEPALETTE
        case 0x01F9: // CREATEPATTERNBRUSH
            P.StoreFree(TBrush());
            break;
        // Selecting a region slot sets the clip; other slots set pen, brush or font.
        case META_SELECTOBJECT: P.Select(r.U16()); break;
        // Only a slot holding a region changes the clip; other indices are ignored.
        case META_SELECTCLIPREGION: {
            const uint16_t index = r.U16();
            // The region goes through Select, so it is mapped through T and replaces the clip.
            if (P.At(index) && std::holds_alternative<TRegionObject>(*P.At(index)))
                P.Select(index);
            break;
        }
        // Deleted slots become free for the next created object.
        case META_DELETEOBJECT: P.Delete(r.U16()); break;
        case META_MOVETO: {
            const int16_t y = r.I16(), x = r.I16();
            const TPoint p = P.Map(x, y);
            C.MoveTo(p.X, p.Y);
            break;
        }
        case META_LINETO: {
            const int16_t y = r.I16(), x = r.I16();
            P.ApplyDrawing();
            const TPoint p = P.Map(x, y);
            C.LineTo(p.X, p.Y);
            break;
        }
        // The colour comes before the coordinates in this record.
        case META_SETPIXEL: {
            const TColor color = r.U32() & 0xFFFFFF;
            const int16_t y = r.I16(), x = r.I16();
            const TPoint p = P.Map(x, y);
            C.SetPixel(p.X, p.Y, color);
            break;
        }
        case META_RECTANGLE:
        case META_ELLIPSE: {
            // Coordinates come in reverse: bottom, right, top, left.
            const int16_t b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
            if (function == META_RECTANGLE)
                P.Rectangle(l, t, rt, b);
            else
                P.Ellipse(l, t, rt, b);
            break;
        }
        case META_ROUNDRECT: {
            // Corner height and width first, then the box in reverse.
            const int16_t h = r.I16(), w = r.I16(), b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
            P.RoundRect(l, t, rt, b, w, h);
            break;
        }
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            // The end point, start point and box are stored in reverse order of their use.
            const int16_t ye = r.I16(), xe = r.I16(), ys = r.I16(), xs = r.I16();
            const int16_t b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
            const TArc kind = function == META_ARC ? TArc::Arc : function == META_PIE ? TArc::Pie : TArc::Chord;
            P.Arc(kind, l, t, rt, b, xs, ys, xe, ye);
            break;
        }
        // A 16-bit count of points followed by the points.
        case META_POLYGON:
        case META_POLYLINE: {
            const int16_t count = r.I16();
            std::vector<QPointF> logical;
            if (!ReadPoints(r, count, logical))
                return false;
            const std::vector<TPoint> pts = P.MapPoints(logical);
            P.ApplyDrawing();
            if (function == META_POLYGON)
                C.Polygon(pts);
            else
                C.Polyline(pts);
            break;
        }
        case META_POLYPOLYGON: {
            // The number of polygons, then their counts, then all points together.
            const uint16_t polys = r.U16();
            // The counts must fit in the record before the vector is made.
            if (!r.Has(int64_t(polys) * 2))
                return false;
            std::vector<int> counts(polys);
            int64_t total = 0;
            for (int& c : counts) {
                c = r.U16();
                total += c;
            }
            std::vector<QPointF> logical;
            if (!ReadPoints(r, total, logical))
                return false;
            const std::vector<TPoint> pts = P.MapPoints(logical);
            std::vector<TPoint> kept;
            std::vector<int> keptCounts;
            size_t at = 0;
            // Example: counts 4, 1, 3 keep the lists at points 0..3 and 5..7 and drop the single
            // point at 4.
            for (int c : counts) {
                if (c >= 2) {
                    kept.insert(kept.end(), pts.begin() + long(at), pts.begin() + long(at + size_t(c)));
                    keptCounts.push_back(c);
                }
                at += size_t(c);
            }
            P.ApplyDrawing();
            if (!keptCounts.empty())
                C.PolyPolygon(kept.data(), keptCounts.data(), int(keptCounts.size()));
            break;
        }
        // Clip rectangles in logical units, mapped through T; the function decides between
        // intersect and exclude.
        case META_INTERSECTCLIPRECT:
        case 0x0415: { // EXCLUDECLIPRECT
            // The rectangle is stored as bottom, right, top, left.
            const int16_t b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
            P.CombineClip(
                P.MapRegion({TRect{l, t, rt, b}}, P.T), function == META_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        }
        // Fill, invert and paint act on a region object from the table, mapped through T.
        case META_FILLREGION:
        case META_INVERTREGION:
        case 0x012B: { // PAINTREGION
            const uint16_t regionIndex = r.U16();
            const uint16_t brushIndex = function == META_FILLREGION ? r.U16() : 0;
            // An invalid region slot skips the record rather than stopping playback.
            if (r.Failed() || !P.ValidIndex(regionIndex))
                break;
            // A slot holding something else than a region draws nothing.
            auto* region = P.At(regionIndex) ? std::get_if<TRegionObject>(P.At(regionIndex)) : nullptr;
            if (!region)
                break;
            // Region objects are in logical units, so T maps them.
            const TRegion mapped = P.MapRegion(region->Region.Rects(), P.T);
            if (function == META_INVERTREGION) {
                C.InvertRegion(mapped);
            } else if (function == 0x012B) {
                C.FillRegion(mapped, P.Dc.Brush);
            } else if (P.ValidIndex(brushIndex)) {
                if (auto* brush = P.At(brushIndex) ? std::get_if<TBrush>(P.At(brushIndex)) : nullptr)
                    C.FillRegion(mapped, *brush);
            }
            break;
        }
        // A byte count, the text padded to an even length, then y and x.
        case META_TEXTOUT: {
            const int16_t count = r.I16();
            // The padded text and the four bytes of the position must fit in the record.
            if (count < 0 || !r.Has((int64_t(count) + 1) / 2 * 2 + 4))
                return false;
            // Exactly count bytes are taken; a padding byte is not part of the text.
            const QByteArray bytes(r.Data() + r.Pos(), count);
            // The padding keeps the following fields on a 16-bit boundary.
            r.Skip((int64_t(count) + 1) / 2 * 2);
            const int16_t y = r.I16(), x = r.I16();
            P.Text(x, y, 0, nullptr, DecodeAnsi(bytes, P.Dc.Font.Charset), nullptr);
            break;
        }
        // Position, count and options come first; the rectangle is present only when the options
        // ask for it.
        case META_EXTTEXTOUT: {
            const int16_t y = r.I16(), x = r.I16(), count = r.I16();
            const uint16_t options = r.U16();
            QRectF rect;
            const bool hasRect = (options & (ETO_OPAQUE_FLAG | ETO_CLIPPED_FLAG)) != 0;
            // Without these options the record has no rectangle at all, so the text follows
            // directly.
            if (hasRect) {
                const int16_t l = r.I16(), t = r.I16(), rt = r.I16(), b = r.I16();
                rect = QRectF(QPointF(l, t), QPointF(rt, b));
            }
            // The text's bytes must be inside the record.
            if (r.Failed() || count < 0 || !r.Has(count))
                return false;
            const QByteArray bytes(r.Data() + r.Pos(), count);
            r.Skip((int64_t(count) + 1) / 2 * 2);
            std::vector<double> dx;
            // Advances follow only when the record has room for one 16-bit value per byte;
            // otherwise the canvas spaces the text.
            if (r.Has(int64_t(count) * 2)) {
                dx.resize(size_t(count));
                for (double& d : dx)
                    d = r.I16();
            }
            // Decoded by the current font's character set.
            const QString text = DecodeAnsi(bytes, P.Dc.Font.Charset);
            // A multi-byte text has fewer characters than bytes: its advances cannot be matched.
            if (text.size() != count)
                dx.clear();
            P.Text(x, y, options, hasRect ? &rect : nullptr, text, dx.empty() ? nullptr : &dx);
            break;
        }
        // Three bitmap records with the DIB at the end; their fields come in reverse order.
        case META_STRETCHDIB:
        case META_DIBSTRETCHBLT:
        case META_DIBBITBLT: {
            // The raster operation is read and not used: the bitmap is copied.
            r.U32(); // raster operation
            if (function == META_STRETCHDIB)
                r.U16(); // colour usage
            int16_t sh = 0, sw = 0;
            // Only the stretch records carry a source size; the plain blit takes the
            // destination's.
            if (function != META_DIBBITBLT) {
                sh = r.I16();
                sw = r.I16();
            }
            const int16_t ys = r.I16(), xs = r.I16();
            const int16_t dh = r.I16(), dw = r.I16(), yd = r.I16(), xd = r.I16();
            // A plain blit copies one source pixel per destination pixel, so its source size
            // equals the destination's.
            if (function == META_DIBBITBLT) {
                sh = dh;
                sw = dw;
            }
            if (r.Failed())
                return false;
            // A bitmap that fails to decode draws nothing but playback goes on.
            const QImage image = PackedDib(r);
            if (image.isNull())
                break;
            // Bottom-up DIBs count the source from their bottom row.
            const int64_t top = function == META_STRETCHDIB ? int64_t(image.height()) - ys - sh : ys;
            // Only STRETCHDIB counts its source y from the bottom row; the two blit records use
            // the source y as given.
            P.Bitmap(P.MapBox(xd, yd, dw, dh), image, SourceRect(xs, top, sw, sh), false, 100);
            break;
        }
        default: break;
        }
        return !r.Failed();
    }
};

} // namespace

// Identifies the kind of metafile by its first dword and reads its header; throws EReadError when
// the data is not a metafile or is damaged.
TMetafileInfo ReadMetafileInfo(const QByteArray& bytes)
{
    // 18 bytes are the smallest old-style header; anything shorter cannot be either kind.
    if (bytes.size() < 18)
        Invalid("too short");
    TByteReader r(bytes);
    // An enhanced file starts with its header record's type; any other start is tried as an
    // old-style file, with or without a placeable header.
    const uint32_t first = r.U32();
    if (first == EMR_HEADER)
        return ReadEmfInfo(bytes);
    return ReadWmfInfo(bytes);
}

// Draws the metafile's frame into dest on the canvas; true when the whole file played or there was
// nothing to draw, false when the header or a record is damaged.
bool PlayMetafile(const QByteArray& bytes, TCanvas& canvas, const TRect& dest)
{
    // Reading the info first checks the whole record chain before anything is drawn.
    TMetafileInfo info;
    try {
        info = ReadMetafileInfo(bytes);
    } catch (const EReadError&) {
        return false;
    }
    // An empty destination or frame draws nothing and counts as success.
    if (dest.IsEmpty() || info.Frame.isEmpty())
        return true;
    // The player saves the canvas state now and restores it when this function returns on any
    // path.
    TPlayer player(canvas, dest, info.Frame, !info.Enhanced);
    if (info.Enhanced) {
        // The header size and file size are read again at their fixed offsets; ReadEmfInfo has
        // already checked both.
        TByteReader r(bytes);
        r.Seek(4);
        const uint32_t headerSize = r.U32();
        // The file's total byte count sits at byte 48 of the header.
        r.Seek(48);
        const uint32_t nBytes = r.U32();
        TEmfPlayer emf(player, bytes);
        // Playback ends at the byte count from the header, not at the end of the data.
        return emf.Play(headerSize, nBytes, info.Handles);
    }
    TWmfPlayer wmf(player, bytes);
    // Records start past the 18-byte header, and past the 22-byte placeable header when there is
    // one.
    return wmf.Play((info.Placeable ? 22 : 0) + 18, info.Handles);
}

} // namespace varnex
