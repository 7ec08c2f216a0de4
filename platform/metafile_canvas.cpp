/*
 * Records drawing calls as EMF records and assembles them into an enhanced metafile. Each drawing
 * method first calls the Sync methods, which compare the canvas State() with what TRecorded says
 * was last written and emit records only for what changed; the method then emits its own record
 * through Emit into FBody and widens FBounds. GDI objects live in fixed handle slots, two per kind
 * in turn, so a new pen, brush or font is selected before the old one is deleted. EmfBytes is
 * const: it adds a header and an EOF record around the body and can be called at any point.
 */
#include "platform/metafile_canvas.h"

#include "platform/fonts.h"
#include "platform/metafile_dib.h"
#include "platform/metafile_records.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace varnex {

using namespace metafile;

namespace {

// Object slots: two per kind, so that a new object is selected before the
// old one is deleted; one for the brush of a region fill.
constexpr uint32_t PenSlot = 1, BrushSlot = 3, FontSlot = 5, FillBrushSlot = 7, HandleCount = 8;

// Resolves the colour through ColorToRGB and keeps the low 24 bits, the COLORREF form every colour
// field in these records takes.
uint32_t Rgb(TColor c) { return uint32_t(ColorToRGB(c)) & 0xFFFFFF; }

// True when every coordinate fits a signed 16-bit value, allowing the smaller 16-bit point
// records; one x of 40000 forces the 32-bit form. No points gives true.
bool Fits16(const TPoint* points, int count)
{
    for (int i = 0; i < count; ++i)
        if (points[i].X < INT16_MIN || points[i].X > INT16_MAX || points[i].Y < INT16_MIN || points[i].Y > INT16_MAX)
            return false;
    return true;
}

// Four 32-bit values left, top, right, bottom: the RECTL layout every bounds field here uses.
void WriteRect(TByteWriter& w, const TRect& r)
{
    w.I32(r.Left);
    w.I32(r.Top);
    w.I32(r.Right);
    w.I32(r.Bottom);
}

// An inclusive box around points.
TRect BoxOf(const TPoint* points, int count)
{
    // Starts inverted so that the first point sets all four edges; with no points the inverted box
    // is never returned.
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
        box.Left = std::min(box.Left, points[i].X);
        box.Top = std::min(box.Top, points[i].Y);
        box.Right = std::max(box.Right, points[i].X);
        box.Bottom = std::max(box.Bottom, points[i].Y);
    }
    return count > 0 ? box : TRect{};
}

// Builds RGNDATA: a 32-byte header (its size, the rectangle type, the rectangle count, 16 bytes
// per rectangle), the bounding box, then each rectangle. Three rectangles give 48 bytes of
// rectangles and 96 bytes in all.
QByteArray RegionData(const TRegion& region)
{
    const std::vector<TRect> rects = region.Rects();
    TByteWriter w;
    w.U32(32);
    w.U32(1); // rectangles
    w.U32(uint32_t(rects.size()));
    w.U32(uint32_t(rects.size() * 16));
    WriteRect(w, region.GetBox());
    for (const TRect& r : rects)
        WriteRect(w, r);
    return w.Bytes;
}

// Turns exclusive right and bottom edges into the inclusive bounds EMF records carry: {0, 0, 10,
// 5} becomes {0, 0, 9, 4}.
TRect Inclusive(const TRect& r) { return {r.Left, r.Top, r.Right - 1, r.Bottom - 1}; }

// The mix mode goes out as its own SETROP2 record, so a change of mode alone must not recreate the
// pen object.
bool SamePen(TPen a, TPen b)
{
    a.Mode = b.Mode = pmCopy;
    return a == b;
}

// Text colour is written by SETTEXTCOLOR in SyncText, so a colour change alone must not recreate
// the font object.
bool SameFont(TFont a, TFont b)
{
    a.Color = b.Color = clBlack;
    return a == b;
}

} // namespace

// The state last written to the metafile. An empty optional means not written yet or invalidated,
// so the next sync emits it. Clip nests two optionals so that "known to have no clip" differs from
// "unknown". Slot fields hold the handle currently selected, 0 for none.
struct TMetafileCanvas::TRecorded {
    std::optional<TPen> Pen;
    std::optional<TBrush> Brush;
    std::optional<TFont> Font;
    uint32_t PenSlot = 0, BrushSlot = 0, FontSlot = 0;
    std::optional<uint32_t> TextColor, BkColor, BkMode, TextAlign, Rop, FillMode;
    std::optional<TPoint> BrushOrigin;
    std::optional<std::optional<TRegion>> Clip;
    std::optional<TPoint> Position;
    QFont CachedQtFont;
    std::optional<TFont> CachedFont;
};

// Negative sizes clamp to 0; a zero size makes EmfBytes take the picture size from what was drawn.
TMetafileCanvas::TMetafileCanvas(int32_t width, int32_t height)
    : FWidth(std::max(0, width)), FHeight(std::max(0, height)), R(std::make_unique<TRecorded>())
{}

TMetafileCanvas::~TMetafileCanvas() = default;

// With a size given, the picture's area in drawing coordinates, shifted by the window origin;
// without a size, an empty rect.
TRect TMetafileCanvas::DeviceBounds() const
{
    if (FWidth > 0 && FHeight > 0)
        return OffsetRect({0, 0, FWidth, FHeight}, WindowOrigin().X, WindowOrigin().Y);
    return {};
}

// The records keep the drawing coordinates; the window origin maps them onto
// the picture. Clip regions and the brush origin are written in the picture's
// own pixels.
void TMetafileCanvas::WindowOriginChanged()
{
    TByteWriter w;
    w.I32(WindowOrigin().X);
    w.I32(WindowOrigin().Y);
    Emit(EMR_SETWINDOWORGEX, w.Bytes);
    // Both are stored in drawing coordinates but written relative to the origin, so forgetting
    // them makes the next SyncClip and SyncBrush rewrite them for the new origin.
    R->Clip.reset();
    R->BrushOrigin.reset();
}

const QFont& TMetafileCanvas::QtFont() const
{
    // The QFont is rebuilt only when the state's font differs from the cached one; the returned
    // reference stays valid until then.
    if (!R->CachedFont || !(*R->CachedFont == State().Font)) {
        R->CachedFont = State().Font;
        R->CachedQtFont = MakeQFont(State().Font);
    }
    return R->CachedQtFont;
}

TSize TMetafileCanvas::TextExtent(const QString& text) const { return FontTextExtent(QtFont(), text); }

TTextMetric TMetafileCanvas::GetTextMetrics() const { return FontTextMetrics(QtFont()); }

// ---------------------------------------------------------------- records

void TMetafileCanvas::Emit(uint32_t type, const QByteArray& body)
{
    TByteWriter w;
    w.U32(type);
    // The size field counts the 8-byte header plus the body rounded up to 4 bytes, e.g. a 10-byte
    // body gives 20; Pad4 adds the matching padding. FRecords feeds the header's record count.
    w.U32(uint32_t(8 + ((body.size() + 3) & ~3)));
    w.Append(body);
    w.Pad4();
    FBody.append(w.Bytes);
    ++FRecords;
}

void TMetafileCanvas::Include(const TRect& box)
{
    // Inverted boxes are ignored; the first valid box sets FBounds and later ones only widen it.
    if (box.Right < box.Left || box.Bottom < box.Top)
        return;
    FBounds = FBounds ? TRect{std::min(FBounds->Left, box.Left), std::min(FBounds->Top, box.Top),
                            std::max(FBounds->Right, box.Right), std::max(FBounds->Bottom, box.Bottom)}
                      : box;
}

void TMetafileCanvas::IncludePoints(const TPoint* points, int count)
{
    // Widens by the pen width, at least 1, on every side so that wide strokes stay inside the
    // bounds: width 3 around (10,10)-(20,20) gives (7,7)-(23,23).
    const int32_t w = std::max(1, State().Pen.Width);
    Include(InflateRect(BoxOf(points, count), w, w));
}

QByteArray TMetafileCanvas::EmfBytes() const
{
    TRect bounds = FBounds.value_or(TRect{0, 0, 0, 0});
    int32_t width = FWidth, height = FHeight;
    // Without a size, the picture ends one past the furthest drawn pixel: bounds right 99 gives
    // width 100, and nothing drawn gives 1 x 1. With a size, the bounds are the whole picture.
    if (width <= 0 || height <= 0) {
        width = std::max(0, bounds.Right + 1);
        height = std::max(0, bounds.Bottom + 1);
    } else {
        bounds = {0, 0, width - 1, height - 1};
    }
    // The EOF record is 20 bytes: type, size, no palette entries, their offset, and the size
    // repeated as its last field.
    TByteWriter end;
    end.U32(EMR_EOF);
    end.U32(20);
    end.U32(0);  // palette entries
    end.U32(16); // their offset
    end.U32(20); // size again

    constexpr uint32_t HeaderSize = 108;
    TByteWriter h;
    h.U32(EMR_HEADER);
    h.U32(HeaderSize);
    WriteRect(h, bounds);
    // The frame in 0.01 mm at 96 pixels per inch, right and bottom inclusive.
    h.I32(0);
    h.I32(0);
    // For example, 96 pixels make one inch, 2540 hundredths of a millimetre, so the frame's right
    // edge is 2539.
    h.I32(int32_t(std::lround(width * 2540.0 / 96.0)) - 1);
    h.I32(int32_t(std::lround(height * 2540.0 / 96.0)) - 1);
    h.U32(ENHMETA_SIGNATURE);
    h.U32(0x10000);
    // The byte total and the record count include the header and EOF records, hence the +2.
    // HandleCount covers slots 1 to 7 plus the reserved handle 0.
    h.U32(uint32_t(HeaderSize + FBody.size() + end.Size()));
    h.U32(uint32_t(FRecords + 2));
    h.U16(uint16_t(HandleCount));
    h.U16(0);
    h.U32(0); // description
    h.U32(0);
    h.U32(0); // palette
    // A reference device of 1920 x 1080 pixels at 96 per inch.
    h.I32(1920);
    h.I32(1080);
    // The same device in millimetres: 1920 / 96 * 25.4 = 508 and 1080 / 96 * 25.4 = 285.75,
    // rounded to 286; the two values at the end give it in micrometres.
    h.I32(508);
    h.I32(286);
    h.U32(0); // pixel format
    h.U32(0);
    h.U32(0); // OpenGL
    h.I32(508000);
    h.I32(285750);
    return h.Bytes + FBody + end.Bytes;
}

// ---------------------------------------------------------------- state

QByteArray TMetafileCanvas::BrushObject(uint32_t index, const TBrush& brush) const
{
    // Body of either a DIB pattern brush record or a CREATEBRUSHINDIRECT record for the given
    // slot. For a pattern, offsets count from the record start: the 8-byte header plus six 4-byte
    // fields put the bitmap info at 32, with the bits right after it.
    TByteWriter w;
    w.U32(index);
    if (brush.HasPattern()) {
        const TDib dib = EncodeDib(brush.Bitmap.Image(), false);
        const uint32_t offBmi = 8 + 24;
        w.U32(0); // RGB colours
        w.U32(offBmi);
        w.U32(uint32_t(dib.Info.size()));
        w.U32(offBmi + uint32_t(dib.Info.size()));
        w.U32(uint32_t(dib.Bits.size()));
        w.Append(dib.Info);
        w.Append(dib.Bits);
        return w.Bytes;
    }
    // A clear style or a clNone or clDefault colour writes a null brush with colour 0; hatch
    // styles are numbered from bsHorizontal, and other styles write hatch 0.
    const bool none = brush.Style == bsClear || brush.Color == clNone || brush.Color == clDefault;
    w.U32(none ? BS_NULL : brush.Style == bsSolid ? BS_SOLID : BS_HATCHED);
    w.U32(none ? 0 : Rgb(brush.Color));
    w.U32(brush.Style >= bsHorizontal ? uint32_t(brush.Style - bsHorizontal) : 0);
    return w.Bytes;
}

void TMetafileCanvas::SyncPen()
{
    const TPen& pen = State().Pen;
    if (!R->Pen || !SamePen(*R->Pen, pen)) {
        // Pens alternate between slots 1 and 2: the new pen is created and selected before the old
        // slot is deleted, so a deleted pen is never selected.
        const uint32_t slot = R->PenSlot == PenSlot ? PenSlot + 1 : PenSlot;
        TByteWriter w;
        w.U32(slot);
        const bool none = pen.Style == psClear || pen.Color == clNone || pen.Color == clDefault;
        const bool ownDashes = !none && !pen.Dashes.empty();
        const uint32_t style = none ? PS_NULL : ownDashes ? PS_USERSTYLE : uint32_t(pen.Style);
        // A plain pen wider than a pixel draws solid with round ends and
        // joins: a geometric pen of that kind, which every reader draws wide.
        const bool wide = !none && (pen.Geometric || pen.Width > 1);
        // Three forms: a one-pixel pen with its own dashes is a cosmetic EXTCREATEPEN, a wide pen
        // a geometric EXTCREATEPEN, and any other a plain CREATEPEN whose width is the x of a
        // point with y 0.
        if (ownDashes && !wide) {
            // A one-pixel pen with dashes of its own.
            w.U32(0);
            w.U32(0);
            w.U32(0);
            w.U32(0);
            w.U32(PS_USERSTYLE);
            w.U32(1);
            w.U32(BS_SOLID);
            w.U32(Rgb(pen.Color));
            w.U32(0); // hatch
            w.U32(uint32_t(pen.Dashes.size()));
            for (uint32_t length : pen.Dashes)
                w.U32(length);
            Emit(EMR_EXTCREATEPEN, w.Bytes);
        } else if (wide) {
            w.U32(0); // no brush bitmap
            w.U32(0);
            w.U32(0);
            w.U32(0);
            uint32_t cap = PS_ENDCAP_ROUND, join = PS_JOIN_ROUND, kind = style;
            // Only an explicitly geometric pen keeps its own ends, joins and dash style; a plain
            // wide pen is forced solid unless it is inside-frame or has its own dashes.
            if (pen.Geometric) {
                cap = pen.EndCap == pecFlat     ? PS_ENDCAP_FLAT
                      : pen.EndCap == pecSquare ? PS_ENDCAP_SQUARE
                                                : PS_ENDCAP_ROUND;
                join = pen.Join == pjBevel ? PS_JOIN_BEVEL : pen.Join == pjMiter ? PS_JOIN_MITER : PS_JOIN_ROUND;
            } else if (kind != PS_INSIDEFRAME && kind != PS_USERSTYLE) {
                kind = PS_SOLID;
            }
            w.U32(PS_GEOMETRIC | kind | cap | join);
            w.U32(uint32_t(std::max(1, pen.Width)));
            w.U32(BS_SOLID);
            w.U32(Rgb(pen.Color));
            w.U32(0); // hatch
            if (ownDashes) {
                w.U32(uint32_t(pen.Dashes.size()));
                for (uint32_t length : pen.Dashes)
                    w.U32(length);
            } else {
                w.U32(0); // no own dashes
                w.U32(0); // the one dash entry the structure always has
            }
            Emit(EMR_EXTCREATEPEN, w.Bytes);
        } else {
            w.U32(style);
            w.I32(std::max(0, pen.Width));
            w.I32(0);
            w.U32(none ? 0 : Rgb(pen.Color));
            Emit(EMR_CREATEPEN, w.Bytes);
        }
        TByteWriter s;
        s.U32(slot);
        Emit(EMR_SELECTOBJECT, s.Bytes);
        if (R->PenSlot) {
            TByteWriter d;
            d.U32(R->PenSlot);
            Emit(EMR_DELETEOBJECT, d.Bytes);
        }
        R->PenSlot = slot;
        R->Pen = pen;
    }
    // The pen mode indexes a 16-entry table for the SETROP2 value, written only when it differs
    // from the last one; Rop starts empty, so the first sync always writes it.
    const uint32_t rop = [](TPenMode m) {
        static const uint32_t table[16] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};
        return table[m];
    }(pen.Mode);
    if (R->Rop != rop) {
        TByteWriter w;
        w.U32(rop);
        Emit(EMR_SETROP2, w.Bytes);
        R->Rop = rop;
    }
}

void TMetafileCanvas::SyncBrush()
{
    const TBrush& brush = State().Brush;
    if (!R->Brush || !(*R->Brush == brush)) {
        // Brushes alternate between slots 3 and 4 in the same create, select, delete order as
        // pens.
        const uint32_t slot = R->BrushSlot == BrushSlot ? BrushSlot + 1 : BrushSlot;
        Emit(brush.HasPattern() ? EMR_CREATEDIBPATTERNBRUSHPT : EMR_CREATEBRUSHINDIRECT, BrushObject(slot, brush));
        TByteWriter s;
        s.U32(slot);
        Emit(EMR_SELECTOBJECT, s.Bytes);
        if (R->BrushSlot) {
            TByteWriter d;
            d.U32(R->BrushSlot);
            Emit(EMR_DELETEOBJECT, d.Bytes);
        }
        R->BrushSlot = slot;
        R->Brush = brush;
    }
    // The GDI fill modes: WINDING is 2, ALTERNATE is 1.
    const uint32_t fill = State().FillMode == pfmWinding ? 2 : 1;
    if (R->FillMode != fill) {
        TByteWriter w;
        w.U32(fill);
        Emit(EMR_SETPOLYFILLMODE, w.Bytes);
        R->FillMode = fill;
    }
    if (R->BrushOrigin != State().BrushOrigin) {
        TByteWriter w;
        // Written in picture pixels: brush origin (5, 5) with window origin (100, 0) writes (-95,
        // 5).
        w.I32(State().BrushOrigin.X - WindowOrigin().X);
        w.I32(State().BrushOrigin.Y - WindowOrigin().Y);
        Emit(EMR_SETBRUSHORGEX, w.Bytes);
        R->BrushOrigin = State().BrushOrigin;
    }
}

void TMetafileCanvas::SyncFont()
{
    const TFont& font = State().Font;
    if (!R->Font || !SameFont(*R->Font, font)) {
        // Fonts alternate between slots 5 and 6. The LOGFONTW fields: height, width 0, escapement
        // and orientation both from Orientation, weight 700 when bold and 400 otherwise.
        const uint32_t slot = R->FontSlot == FontSlot ? FontSlot + 1 : FontSlot;
        TByteWriter w;
        w.U32(slot);
        w.I32(font.Height);
        w.I32(0);
        w.I32(font.Orientation);
        w.I32(font.Orientation);
        w.I32((font.Style & fsBold) ? 700 : 400);
        w.U8((font.Style & fsItalic) ? 1 : 0);
        w.U8((font.Style & fsUnderline) ? 1 : 0);
        w.U8((font.Style & fsStrikeOut) ? 1 : 0);
        w.U8(font.Charset);
        w.U8(0); // precision
        w.U8(0);
        w.U8(3); // not antialiased, as the canvas draws
        // GDI pitch values: 1 fixed, 2 variable, 0 default.
        w.U8(font.Pitch == fpFixed ? 1 : font.Pitch == fpVariable ? 2 : 0);
        // Truncated to 31 characters and zero-padded to 32 UTF-16 units, so the face name always
        // ends in a null.
        const QString face = font.Name.left(31);
        for (int i = 0; i < 32; ++i)
            w.U16(i < face.size() ? face[i].unicode() : 0);
        Emit(EMR_EXTCREATEFONTINDIRECTW, w.Bytes);
        TByteWriter s;
        s.U32(slot);
        Emit(EMR_SELECTOBJECT, s.Bytes);
        if (R->FontSlot) {
            TByteWriter d;
            d.U32(R->FontSlot);
            Emit(EMR_DELETEOBJECT, d.Bytes);
        }
        R->FontSlot = slot;
        R->Font = font;
    }
}

void TMetafileCanvas::SyncClip()
{
    const std::optional<TRegion>& clip = State().Clip;
    if (R->Clip && *R->Clip == clip)
        return;
    TByteWriter w;
    // No clip writes an empty region with RGN_COPY, which removes clipping; otherwise the region
    // is shifted into picture pixels first.
    if (!clip) {
        w.U32(0);
        w.U32(RGN_COPY);
    } else {
        const QByteArray data = RegionData(clip->Offsetted(-WindowOrigin().X, -WindowOrigin().Y));
        w.U32(uint32_t(data.size()));
        w.U32(RGN_COPY);
        w.Append(data);
    }
    Emit(EMR_EXTSELECTCLIPRGN, w.Bytes);
    R->Clip = clip;
}

void TMetafileCanvas::SyncPosition()
{
    // Position is cleared after ArcTo and paths, where the end point is not known here, forcing a
    // MOVETOEX before the next line.
    if (R->Position == State().PenPos)
        return;
    TByteWriter w;
    w.I32(State().PenPos.X);
    w.I32(State().PenPos.Y);
    Emit(EMR_MOVETOEX, w.Bytes);
    R->Position = State().PenPos;
}

// Lines use the brush too: dashes of a pen over a solid brush have gaps in its colour.
void TMetafileCanvas::SyncLines() { SyncFigure(); }

void TMetafileCanvas::SyncFigure()
{
    SyncClip();
    SyncPen();
    SyncBrush();
}

void TMetafileCanvas::SyncText()
{
    SyncClip();
    SyncFont();
    // Colour, background mode, background colour and alignment are each written only when they
    // differ from the last value written.
    const uint32_t color = Rgb(State().Font.Color);
    if (R->TextColor != color) {
        TByteWriter w;
        w.U32(color);
        Emit(EMR_SETTEXTCOLOR, w.Bytes);
        R->TextColor = color;
    }
    // The text's background: the brush colour, behind the characters when the brush is solid.
    const uint32_t mode = OpaqueBackground() ? BK_OPAQUE : BK_TRANSPARENT;
    if (R->BkMode != mode) {
        TByteWriter w;
        w.U32(mode);
        Emit(EMR_SETBKMODE, w.Bytes);
        R->BkMode = mode;
    }
    const uint32_t bk = Rgb(State().Brush.Color);
    if (R->BkColor != bk) {
        TByteWriter w;
        w.U32(bk);
        Emit(EMR_SETBKCOLOR, w.Bytes);
        R->BkColor = bk;
    }
    if (R->TextAlign != State().TextAlign) {
        TByteWriter w;
        w.U32(State().TextAlign);
        Emit(EMR_SETTEXTALIGN, w.Bytes);
        R->TextAlign = State().TextAlign;
    }
}

// ---------------------------------------------------------------- drawing

void TMetafileCanvas::DoMoveTo(TPoint p)
{
    TByteWriter w;
    w.I32(p.X);
    w.I32(p.Y);
    // Written at once and remembered, so that the next SyncPosition finds nothing to write.
    Emit(EMR_MOVETOEX, w.Bytes);
    R->Position = p;
}

void TMetafileCanvas::DoLineTo(TPoint p)
{
    SyncLines();
    SyncPosition();
    TByteWriter w;
    w.I32(p.X);
    w.I32(p.Y);
    Emit(EMR_LINETO, w.Bytes);
    // The bounds run from the pen position to p, widened by the pen width.
    const TPoint line[2] = {State().PenPos, p};
    IncludePoints(line, 2);
    R->Position = p;
}

void TMetafileCanvas::PolyRecord(uint32_t type16, uint32_t type32, const TPoint* points, int count)
{
    // Body: the bounds of the points, their count, then the points in 16- or 32-bit form, the form
    // also choosing between type16 and type32. The bounds written here are not widened by the pen,
    // unlike FBounds.
    const bool small = Fits16(points, count);
    TByteWriter w;
    const TRect box = BoxOf(points, count);
    WriteRect(w, box);
    w.U32(uint32_t(count));
    for (int i = 0; i < count; ++i) {
        if (small) {
            w.I16(int16_t(points[i].X));
            w.I16(int16_t(points[i].Y));
        } else {
            w.I32(points[i].X);
            w.I32(points[i].Y);
        }
    }
    Emit(small ? type16 : type32, w.Bytes);
    IncludePoints(points, count);
}

void TMetafileCanvas::DoPolyline(const TPoint* points, int count)
{
    SyncLines();
    PolyRecord(EMR_POLYLINE16, EMR_POLYLINE, points, count);
}

void TMetafileCanvas::DoPolyBezier(const TPoint* points, int count)
{
    SyncLines();
    PolyRecord(EMR_POLYBEZIER16, EMR_POLYBEZIER, points, count);
}

void TMetafileCanvas::DoPolyBezierTo(const TPoint* points, int count)
{
    SyncLines();
    SyncPosition();
    PolyRecord(EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, points, count);
    // The current position becomes the last control point, so count must be at least 1.
    R->Position = points[count - 1];
}

void TMetafileCanvas::DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount)
{
    SyncFigure();
    // A single polygon takes the simpler POLYGON record; several take POLYPOLYGON: bounds, polygon
    // count, point total, each count, then every point.
    if (polygonCount == 1) {
        PolyRecord(EMR_POLYGON16, EMR_POLYGON, points, counts[0]);
        return;
    }
    int64_t total = 0;
    for (int i = 0; i < polygonCount; ++i)
        total += counts[i];
    const bool small = Fits16(points, int(total));
    TByteWriter w;
    WriteRect(w, BoxOf(points, int(total)));
    w.U32(uint32_t(polygonCount));
    w.U32(uint32_t(total));
    for (int i = 0; i < polygonCount; ++i)
        w.U32(uint32_t(counts[i]));
    for (int64_t i = 0; i < total; ++i) {
        if (small) {
            w.I16(int16_t(points[i].X));
            w.I16(int16_t(points[i].Y));
        } else {
            w.I32(points[i].X);
            w.I32(points[i].Y);
        }
    }
    Emit(small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON, w.Bytes);
    IncludePoints(points, int(total));
}

void TMetafileCanvas::DoRectangle(const TRect& r)
{
    SyncFigure();
    TByteWriter w;
    WriteRect(w, r);
    Emit(EMR_RECTANGLE, w.Bytes);
    Include(Inclusive(r));
}

void TMetafileCanvas::DoRoundRect(const TRect& r, int32_t ellipseWidth, int32_t ellipseHeight)
{
    SyncFigure();
    TByteWriter w;
    WriteRect(w, r);
    w.I32(ellipseWidth);
    w.I32(ellipseHeight);
    Emit(EMR_ROUNDRECT, w.Bytes);
    Include(Inclusive(r));
}

void TMetafileCanvas::DoEllipse(const TRect& r)
{
    SyncFigure();
    TByteWriter w;
    WriteRect(w, r);
    Emit(EMR_ELLIPSE, w.Bytes);
    Include(Inclusive(r));
}

void TMetafileCanvas::DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end)
{
    SyncFigure();
    if (kind == TArcKind::ArcTo)
        SyncPosition();
    TByteWriter w;
    WriteRect(w, r);
    w.I32(start.X);
    w.I32(start.Y);
    w.I32(end.X);
    w.I32(end.Y);
    const uint32_t type = kind == TArcKind::Arc     ? EMR_ARC
                          : kind == TArcKind::ArcTo ? EMR_ARCTO
                          : kind == TArcKind::Pie   ? EMR_PIE
                                                    : EMR_CHORD;
    Emit(type, w.Bytes);
    Include(Inclusive(r));
    if (kind == TArcKind::ArcTo)
        R->Position.reset(); // the pen ends on the arc; the next line says where
}

void TMetafileCanvas::DoFillRect(const TRect& rect, const TBrush& brush) { DoFillRegion(TRegion(rect), brush); }

void TMetafileCanvas::DoFillRegion(const TRegion& region, const TBrush& brush)
{
    SyncClip();
    // A one-off brush in slot 7, deleted right after the fill, so the brush selected in slot 3 or
    // 4 and R->Brush stay valid.
    Emit(brush.HasPattern() ? EMR_CREATEDIBPATTERNBRUSHPT : EMR_CREATEBRUSHINDIRECT, BrushObject(FillBrushSlot, brush));
    const QByteArray data = RegionData(region);
    TByteWriter w;
    WriteRect(w, Inclusive(region.GetBox()));
    w.U32(uint32_t(data.size()));
    w.U32(FillBrushSlot);
    w.Append(data);
    Emit(EMR_FILLRGN, w.Bytes);
    TByteWriter d;
    d.U32(FillBrushSlot);
    Emit(EMR_DELETEOBJECT, d.Bytes);
    Include(Inclusive(region.GetBox()));
}

void TMetafileCanvas::DoInvertRegion(const TRegion& region)
{
    SyncClip();
    const QByteArray data = RegionData(region);
    TByteWriter w;
    // The same layout as FILLRGN without a brush index.
    WriteRect(w, Inclusive(region.GetBox()));
    w.U32(uint32_t(data.size()));
    w.Append(data);
    Emit(EMR_INVERTRGN, w.Bytes);
    Include(Inclusive(region.GetBox()));
}

// A focus rectangle marks the keyboard focus on a screen: a picture has none.
void TMetafileCanvas::DoDrawFocusRect(const TRect&) {}

void TMetafileCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    // clNone draws nothing and leaves the bounds alone.
    if (color == clNone)
        return;
    SyncClip();
    TByteWriter w;
    w.I32(x);
    w.I32(y);
    w.U32(Rgb(color));
    Emit(EMR_SETPIXELV, w.Bytes);
    Include({x, y, x, y});
}

void TMetafileCanvas::DoTextOut(
    int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options)
{
    SyncText();
    // Every advance is written, so that the text is placed the same whatever
    // reads it.
    const std::vector<int32_t> advances =
        dx ? std::vector<int32_t>(dx, dx + text.size()) : CharAdvances(QtFont(), text);
    int32_t width = 0;
    for (int32_t a : advances)
        width += a;
    const int32_t height = FontTextMetrics(QtFont()).Height;
    // Estimated bounds, reaching a full text width and height on every side of the reference
    // point, so that they hold the text whatever the alignment.
    const TRect box{x - width, y - height, x + width, y + height};

    // 8 header bytes plus 68 of fields before the characters: bounds 16, mode 4, two scales 8,
    // reference point 8, count 4, string offset 4, options 4, rectangle 16, advances offset 4.
    constexpr uint32_t TextStart = 76; // offset of the characters in the record
    const uint32_t chars = uint32_t(text.size());
    // UTF-16 padded to 4 bytes: 3 characters take 6 bytes, written as 8, so the advances start at
    // 76 + 8 = 84.
    const uint32_t stringBytes = (chars * 2 + 3) & ~3u;
    TByteWriter w;
    WriteRect(w, rect ? Inclusive(*rect) : box);
    w.U32(1); // compatible graphics mode
    w.F32(1.0f);
    w.F32(1.0f);
    w.I32(x);
    w.I32(y);
    w.U32(chars);
    w.U32(TextStart);
    // Only the opaque and clipped options are kept.
    w.U32(options & (ETO_OPAQUE_FLAG | ETO_CLIPPED_FLAG));
    WriteRect(w, rect ? *rect : TRect{});
    w.U32(TextStart + stringBytes);
    for (QChar c : text)
        w.U16(c.unicode());
    w.Pad4();
    for (int32_t a : advances)
        w.I32(a);
    Emit(EMR_EXTTEXTOUTW, w.Bytes);
    Include(rect ? Inclusive(*rect) : box);
}

void TMetafileCanvas::AlphaRecord(const TRect& dest, const QImage& image, int opacityPercent)
{
    const bool alpha = image.hasAlphaChannel();
    const TDib dib = EncodeDib(image, alpha);
    // The fields before the bitmap add up to 100: bounds 16, destination 16, blend 4, source
    // origin 8, transform 24, background 4, usage 4, four offsets and sizes 16, source size 8.
    constexpr uint32_t Fixed = 8 + 100; // the record before its bitmap
    TByteWriter w;
    WriteRect(w, Inclusive(dest));
    w.I32(dest.Left);
    w.I32(dest.Top);
    w.I32(dest.Width());
    w.I32(dest.Height());
    // Percent to 0..255: 50 gives lround(127.5) = 128. The constant alpha sits in byte 2 of the
    // blend function, with AC_SRC_ALPHA in byte 3 when the image has an alpha channel.
    const uint32_t constant = uint32_t(std::lround(opacityPercent * 255.0 / 100.0));
    w.U32((constant << 16) | (uint32_t(alpha ? AC_SRC_ALPHA : 0) << 24)); // blend: over, constant, format
    w.I32(0);
    w.I32(0);
    w.F32(1); // source transform: identity
    w.F32(0);
    w.F32(0);
    w.F32(1);
    w.F32(0);
    w.F32(0);
    w.U32(0); // background colour
    w.U32(0); // RGB colours
    w.U32(Fixed);
    w.U32(uint32_t(dib.Info.size()));
    w.U32(Fixed + uint32_t(dib.Info.size()));
    w.U32(uint32_t(dib.Bits.size()));
    w.I32(image.width());
    w.I32(image.height());
    w.Append(dib.Info);
    w.Append(dib.Bits);
    Emit(EMR_ALPHABLEND, w.Bytes);
    Include(Inclusive(dest));
}

void TMetafileCanvas::DoStretchBitmap(
    const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask)
{
    SyncClip();
    QImage part = bitmap.Image().copy(ToQRect(source));
    if (maskColor != clNone || mask) {
        // Left-out pixels become transparent: an alpha-blended picture keeps the rest.
        part = part.convertToFormat(QImage::Format_ARGB32);
        // Pixels match the key colour on RGB alone; mask pixels that are white are cleared too,
        // the mask read at source coordinates.
        const QRgb key = ColorToQRgb(maskColor) & 0xFFFFFF;
        for (int y = 0; y < part.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            const int sy = source.Top + y;
            const QRgb* maskLine = mask && sy >= 0 && sy < mask->Height()
                                       ? reinterpret_cast<const QRgb*>(mask->Image().constScanLine(sy))
                                       : nullptr;
            for (int x = 0; x < part.width(); ++x) {
                bool clear = maskColor != clNone && (line[x] & 0xFFFFFF) == key;
                const int sx = source.Left + x;
                if (maskLine && sx >= 0 && sx < mask->Width() && (maskLine[sx] & 0xFFFFFF) == 0xFFFFFF)
                    clear = true;
                if (clear)
                    line[x] = 0;
            }
        }
        AlphaRecord(dest, part.convertToFormat(QImage::Format_ARGB32_Premultiplied), 100);
        return;
    }
    const TDib dib = EncodeDib(part, false);
    // The fields before the bitmap add up to 72: bounds 16, destination origin 8, source origin 8,
    // source size 8, four offsets and sizes 16, usage 4, raster operation 4, destination size 8.
    constexpr uint32_t Fixed = 8 + 72;
    TByteWriter w;
    WriteRect(w, Inclusive(dest));
    w.I32(dest.Left);
    w.I32(dest.Top);
    w.I32(0);
    w.I32(0);
    w.I32(part.width());
    w.I32(part.height());
    w.U32(Fixed);
    w.U32(uint32_t(dib.Info.size()));
    w.U32(Fixed + uint32_t(dib.Info.size()));
    w.U32(uint32_t(dib.Bits.size()));
    w.U32(0); // RGB colours
    w.U32(SRCCOPY);
    w.I32(dest.Width());
    w.I32(dest.Height());
    w.Append(dib.Info);
    w.Append(dib.Bits);
    Emit(EMR_STRETCHDIBITS, w.Bytes);
    Include(Inclusive(dest));
}

void TMetafileCanvas::DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent)
{
    SyncClip();
    QImage part = image.copy(ToQRect(source));
    // An image with alpha goes as premultiplied ARGB and blends per pixel; one without goes as
    // RGB32 and only the constant opacity applies.
    if (part.hasAlphaChannel())
        part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        part = part.convertToFormat(QImage::Format_RGB32);
    AlphaRecord(dest, part, opacityPercent);
}

void TMetafileCanvas::DoDrawPath(const TFloatPath& path, TPathDraw what)
{
    SyncFigure();
    Emit(EMR_BEGINPATH, {});
    // Uses the shorter of the two arrays, so mismatched points and types never read past either.
    const size_t n = std::min(path.Points.size(), path.Types.size());
    std::vector<TPoint> run;
    uint8_t runKind = 0;
    auto flush = [&] {
        if (run.empty())
            return;
        PolyRecord(runKind == PT_BEZIERTO ? EMR_POLYBEZIERTO16 : EMR_POLYLINETO16,
            runKind == PT_BEZIERTO ? EMR_POLYBEZIERTO : EMR_POLYLINETO, run.data(), int(run.size()));
        run.clear();
    };
    // Points are rounded to integers; consecutive points of one kind become a single POLYLINETO or
    // POLYBEZIERTO record, and each move-to ends the run and writes MOVETOEX.
    for (size_t i = 0; i < n; ++i) {
        const TPoint p{int32_t(std::lround(path.Points[i].x())), int32_t(std::lround(path.Points[i].y()))};
        const uint8_t kind = path.Types[i] & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO) {
            flush();
            TByteWriter w;
            w.I32(p.X);
            w.I32(p.Y);
            Emit(EMR_MOVETOEX, w.Bytes);
        } else {
            if (kind != runKind)
                flush();
            runKind = kind;
            run.push_back(p);
        }
        if (path.Types[i] & PT_CLOSEFIGURE) {
            // A Bezier run is written whole: the closing mark follows its last point.
            if (runKind != PT_BEZIERTO || run.size() % 3 == 0) {
                flush();
                Emit(EMR_CLOSEFIGURE, {});
            }
        }
    }
    flush();
    Emit(EMR_ENDPATH, {});
    TByteWriter w;
    std::vector<TPoint> all;
    for (size_t i = 0; i < n; ++i)
        all.push_back({int32_t(std::lround(path.Points[i].x())), int32_t(std::lround(path.Points[i].y()))});
    // The bounds cover every point, move-to points included, without pen widening.
    WriteRect(w, BoxOf(all.data(), int(all.size())));
    Emit(what == TPathDraw::Stroke ? EMR_STROKEPATH
         : what == TPathDraw::Fill ? EMR_FILLPATH
                                   : EMR_STROKEANDFILLPATH,
        w.Bytes);
    // The path leaves the pen wherever the path ended, so the position is forgotten and the next
    // line writes MOVETOEX.
    R->Position.reset();
}

} // namespace varnex
