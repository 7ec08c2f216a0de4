/*
 * Records drawing calls as a Windows metafile byte stream with a placeable header. The constructor
 * writes the mapping records; each drawing method first brings the recorded clip, pen, brush, font
 * and position up to the canvas State() through the Sync methods, which emit a record only when
 * the value differs from what TRecorded last wrote, and then emits its own record. Objects live in
 * numbered slots that CreateObject and DeleteObject track as the reader would, and WmfBytes
 * prepends the header and appends the end record to the body collected so far.
 */
#include "platform/wmf_canvas.h"

#include "platform/codec.h"
#include "platform/fonts.h"
#include "platform/metafile_dib.h"
#include "platform/metafile_records.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace varnex {

using namespace metafile;

namespace {

// Every coordinate and size field of a record is 16 bits, so values are clamped rather than
// wrapped: 40000 becomes 32767.
int16_t C16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Only the low 24 bits of the colour's RGB value go into a colour field.
uint32_t Rgb(TColor c) { return uint32_t(ColorToRGB(c)) & 0xFFFFFF; }

// lround rounds halves away from zero, so (2.5, -2.5) becomes (3, -3).
TPoint Rounded(const QPointF& p) { return {int32_t(std::lround(p.x())), int32_t(std::lround(p.y()))}; }

// The figures of a path as polygons (curves flattened), each with whether it is closed.
std::vector<std::pair<std::vector<TPoint>, bool>> Figures(const QPainterPath& path)
{
    std::vector<std::pair<std::vector<TPoint>, bool>> figures;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        std::vector<TPoint> pts;
        for (const QPointF& p : poly) {
            const TPoint q = Rounded(p);
            // Consecutive points that round to the same pixel are kept once.
            if (pts.empty() || !(pts.back() == q))
                pts.push_back(q);
        }
        // A figure is closed when it ends where it starts and has more than two points; the
        // repeated end point is then dropped, so a closed square of five points becomes four
        // points marked closed.
        const bool closed = pts.size() > 2 && pts.front() == pts.back();
        if (closed)
            pts.pop_back();
        if (!pts.empty())
            figures.emplace_back(std::move(pts), closed);
    }
    return figures;
}

// The code page of a character set: Windows-1251 for the Russian and the
// default set (the program's own), Latin-1 for the others.
QByteArray EncodeAnsi(const QString& text, uint8_t charset)
{
    if (charset == RUSSIAN_CHARSET || charset == DEFAULT_CHARSET)
        return EncodeCp1251(text);
    return text.toLatin1();
}

// The pattern as it lies from the brush origin: the format has no origin.
QImage RolledPattern(const QImage& image, TPoint origin)
{
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    // The offsets are wrapped into 0..size-1 even for negative origins: with w = 8, an origin X of
    // -3 gives (-3 % 8 + 8) % 8 = 5.
    const int ox = ((origin.X % w) + w) % w, oy = ((origin.Y % h) + h) % h;
    if (ox == 0 && oy == 0)
        return image;
    QImage rolled(w, h, QImage::Format_RGB32);
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rolled.setPixel(x, y, src.pixel((x - ox + w) % w, (y - oy + h) % h));
    return rolled;
}

} // namespace

// What has been written to the stream so far, so the Sync methods can skip records that would
// repeat it; an empty optional means nothing has been written yet and forces the next record. The
// slots hold the selected pen, brush and font objects, -1 for none, and the cached QFont is
// rebuilt by QtFont only when the font changes.
struct TWmfCanvas::TRecorded {
    std::optional<TPen> Pen;
    std::optional<TBrush> Brush;
    std::optional<TFont> Font;
    int PenSlot = -1, BrushSlot = -1, FontSlot = -1;
    std::optional<uint32_t> TextColor, BkColor, BkMode, TextAlign, Rop, FillMode;
    // Doubly optional: the outer level says whether a clip has been written, the inner one whether
    // that clip was a region or none.
    std::optional<std::optional<TRegion>> Clip;
    std::optional<TPoint> Position;
    QFont CachedQtFont;
    std::optional<TFont> CachedFont;
};

// Width and height are clamped to 0..32767 because the header and the window extent hold them as
// 16-bit values.
TWmfCanvas::TWmfCanvas(int32_t width, int32_t height)
    : FWidth(std::clamp(width, 0, int32_t(INT16_MAX))), FHeight(std::clamp(height, 0, int32_t(INT16_MAX))),
      R(std::make_unique<TRecorded>())
{
    // The anisotropic mode lets the window's extent be scaled to the picture on each axis
    // independently.
    TByteWriter m;
    m.U16(MM_ANISOTROPIC);
    Emit(META_SETMAPMODE, m.Bytes);
    TByteWriter o;
    o.I16(0);
    o.I16(0);
    Emit(META_SETWINDOWORG, o.Bytes);
    TByteWriter e;
    // Parameters are written in the reverse of the call's argument order, so the extent goes
    // height first; the same holds for every Y-before-X pair below.
    e.I16(C16(FHeight));
    e.I16(C16(FWidth));
    Emit(META_SETWINDOWEXT, e.Bytes);
}

TWmfCanvas::~TWmfCanvas() = default;

// The records keep the drawing coordinates; the window's origin maps them onto the picture.
void TWmfCanvas::WindowOriginChanged()
{
    TByteWriter o;
    o.I16(C16(WindowOrigin().Y));
    o.I16(C16(WindowOrigin().X));
    Emit(META_SETWINDOWORG, o.Bytes);
}

const QFont& TWmfCanvas::QtFont() const
{
    // The QFont is rebuilt only when the state's font differs from the one it was built from,
    // since every TextExtent, GetTextMetrics and DoTextOut asks for it.
    if (!R->CachedFont || !(*R->CachedFont == State().Font)) {
        R->CachedFont = State().Font;
        R->CachedQtFont = MakeQFont(State().Font);
    }
    return R->CachedQtFont;
}

TSize TWmfCanvas::TextExtent(const QString& text) const { return FontTextExtent(QtFont(), text); }

TTextMetric TWmfCanvas::GetTextMetrics() const { return FontTextMetrics(QtFont()); }

// ---------------------------------------------------------------- records and objects

void TWmfCanvas::Emit(uint16_t function, const QByteArray& params)
{
    TByteWriter w;
    // The record size counts 16-bit words: three for the size and function fields plus the
    // parameters rounded up, so 5 parameter bytes give 3 + 3 = 6 words and one padding byte is
    // added.
    const uint32_t words = uint32_t(3 + (params.size() + 1) / 2);
    w.U32(words);
    w.U16(function);
    w.Append(params);
    if (params.size() % 2)
        w.U8(0);
    FBody.append(w.Bytes);
    // The largest record seen is kept for the header's maximum record size field.
    FMaxRecordWords = std::max(FMaxRecordWords, words);
}

int TWmfCanvas::CreateObject(uint16_t function, const QByteArray& params)
{
    // The reader puts every new object into the lowest free slot.
    int slot = 0;
    // Takes the first free slot: with slots {used, free, used} the new object gets slot 1; the
    // list grows only when none is free.
    while (slot < int(FSlots.size()) && FSlots[size_t(slot)])
        ++slot;
    if (slot == int(FSlots.size()))
        FSlots.push_back(true);
    else
        FSlots[size_t(slot)] = true;
    Emit(function, params);
    return slot;
}

void TWmfCanvas::DeleteObject(int slot)
{
    // A slot of -1 or out of range writes nothing, which lets the Sync methods delete the previous
    // object without checking whether there was one.
    if (slot < 0 || slot >= int(FSlots.size()))
        return;
    TByteWriter w;
    w.U16(uint16_t(slot));
    Emit(META_DELETEOBJECT, w.Bytes);
    // The freed slot is taken again by the next CreateObject.
    FSlots[size_t(slot)] = false;
}

int TWmfCanvas::CreateRegion(const TRegion& region)
{
    // Bands of rectangles with the same top and bottom.
    struct TScan {
        int16_t Top, Bottom;
        std::vector<std::pair<int16_t, int16_t>> Runs;
    };
    std::vector<TScan> scans;
    // QRegion lists its rectangles band by band, left to right, so those of one band arrive
    // together and share one scan.
    for (const QRect& r : region.Qt()) {
        // Bottom and right are exclusive edges, top plus height, computed in 64 bits before
        // clamping.
        const int16_t top = C16(r.top()), bottom = C16(int64_t(r.top()) + r.height());
        if (scans.empty() || scans.back().Top != top || scans.back().Bottom != bottom)
            scans.push_back({top, bottom, {}});
        scans.back().Runs.emplace_back(C16(r.left()), C16(int64_t(r.left()) + r.width()));
    }
    // The size grows by 8 bytes per scan and 4 per run on top of the fixed part: one scan of two
    // runs gives 22 + 8 + 8 = 38.
    int64_t size = 22;
    int16_t maxScan = 0;
    for (const TScan& s : scans) {
        size += 8 + 4 * int64_t(s.Runs.size());
        // The largest scan's count of edges, two per run.
        maxScan = std::max<int16_t>(maxScan, C16(int64_t(s.Runs.size()) * 2));
    }
    const TRect box = region.GetBox();
    TByteWriter w;
    w.U16(0);
    w.I16(6); // region object
    w.U32(0);
    w.I16(C16(size));
    w.I16(C16(int64_t(scans.size())));
    w.I16(maxScan);
    w.I16(C16(box.Left));
    w.I16(C16(box.Top));
    w.I16(C16(box.Right));
    w.I16(C16(box.Bottom));
    for (const TScan& s : scans) {
        // Each scan's edge count is written both before and after its runs.
        w.U16(uint16_t(s.Runs.size() * 2));
        w.I16(s.Top);
        w.I16(s.Bottom);
        for (const auto& run : s.Runs) {
            w.I16(run.first);
            w.I16(run.second);
        }
        w.U16(uint16_t(s.Runs.size() * 2));
    }
    // The region becomes an object in a slot; every caller selects or uses it and then deletes it.
    return CreateObject(META_CREATEREGION, w.Bytes);
}

QByteArray TWmfCanvas::WmfBytes() const
{
    TByteWriter end;
    end.U32(3);
    end.U16(META_EOF);
    // The header's size field counts the body and the end record in 16-bit words.
    const uint32_t words = uint32_t(9 + (FBody.size() + end.Size()) / 2);
    TByteWriter p;
    p.U32(PLACEABLE_KEY);
    p.U16(0);
    p.I16(0);
    p.I16(0);
    p.I16(C16(FWidth));
    p.I16(C16(FHeight));
    p.U16(96); // units per inch: one unit is one pixel at 96 per inch
    p.U32(0);
    uint16_t checksum = 0;
    // The checksum XORs the first ten 16-bit words written so far, read little-endian, before the
    // checksum itself is appended.
    for (int i = 0; i < 10; ++i)
        checksum ^= uint16_t(uint8_t(p.Bytes[2 * i]) | (uint8_t(p.Bytes[2 * i + 1]) << 8));
    p.U16(checksum);
    p.U16(1); // in memory
    p.U16(9);
    p.U16(0x0300);
    p.U32(words);
    // The object count is the number of slots ever used, since the slot list never shrinks, and at
    // least one.
    p.U16(uint16_t(std::max<size_t>(1, FSlots.size())));
    // The maximum record size is at least three words, the size of the end record.
    p.U32(std::max<uint32_t>(FMaxRecordWords, 3));
    p.U16(0);
    return p.Bytes + FBody + end.Bytes;
}

// ---------------------------------------------------------------- state

QByteArray TWmfCanvas::BrushParams(const TBrush& brush, uint16_t& function) const
{
    TByteWriter w;
    // A pattern brush carries its bitmap, encoded as a device-independent bitmap, inside the
    // record.
    if (brush.HasPattern()) {
        function = META_DIBCREATEPATTERNBRUSH;
        const TDib dib = EncodeDib(brush.Bitmap.Image(), false);
        w.U16(BS_DIBPATTERN);
        w.U16(0); // RGB colours
        w.Append(dib.Info);
        w.Append(dib.Bits);
        return w.Bytes;
    }
    function = META_CREATEBRUSHINDIRECT;
    // A clear style or a clNone or clDefault colour becomes a null brush with colour 0.
    const bool none = brush.Style == bsClear || brush.Color == clNone || brush.Color == clDefault;
    w.U16(uint16_t(none ? BS_NULL : brush.Style == bsSolid ? BS_SOLID : BS_HATCHED));
    w.U32(none ? 0 : Rgb(brush.Color));
    // Hatch styles are numbered from bsHorizontal; solid and clear styles give hatch 0.
    w.U16(uint16_t(brush.Style >= bsHorizontal ? brush.Style - bsHorizontal : 0));
    return w.Bytes;
}

void TWmfCanvas::SyncPen()
{
    TPen pen = State().Pen;
    // The copy used for comparing has Mode set to pmCopy because the mode goes into its own ROP2
    // record; a change of mode alone makes no new pen.
    TPen compare = pen;
    compare.Mode = pmCopy;
    if (!R->Pen || !(*R->Pen == compare)) {
        const bool none = pen.Style == psClear || pen.Color == clNone || pen.Color == clDefault;
        // A pen wider than a unit plays as its style bits say: a plain one
        // draws solid with round ends and joins, a geometric one keeps its
        // dashes, ends and joins. Dashes of its own have no record here:
        // the style's dashes stand for them.
        uint32_t style = none ? PS_NULL : uint32_t(pen.Style);
        // For example, a 3-unit pen with a dash style, no dashes of its own and no Geometric flag
        // is recorded as PS_SOLID, while a 1-unit one keeps its own style value.
        if (!none && pen.Width > 1) {
            if (!pen.Dashes.empty())
                style = PS_DASH;
            else if (!pen.Geometric && style != PS_INSIDEFRAME)
                style = PS_SOLID;
            if (pen.Geometric) {
                style |= pen.EndCap == pecFlat     ? PS_ENDCAP_FLAT
                         : pen.EndCap == pecSquare ? PS_ENDCAP_SQUARE
                                                   : PS_ENDCAP_ROUND;
                style |= pen.Join == pjBevel ? PS_JOIN_BEVEL : pen.Join == pjMiter ? PS_JOIN_MITER : PS_JOIN_ROUND;
            }
        } else if (!none && !pen.Dashes.empty()) {
            style = PS_DASH;
        }
        TByteWriter w;
        w.U16(uint16_t(style));
        w.I16(C16(std::max(0, pen.Width)));
        w.I16(0);
        w.U32(none ? 0 : Rgb(pen.Color));
        // The new pen is created and selected before the old one is deleted, so the old pen is no
        // longer selected when it goes.
        const int slot = CreateObject(META_CREATEPENINDIRECT, w.Bytes);
        TByteWriter s;
        s.U16(uint16_t(slot));
        Emit(META_SELECTOBJECT, s.Bytes);
        DeleteObject(R->PenSlot);
        R->PenSlot = slot;
        R->Pen = compare;
    }
    // pen.Mode picks the value from this table, so it must lie in 0..15; the ROP2 record is
    // written only when the picked value differs from the recorded one.
    static const uint16_t rops[16] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};
    const uint32_t rop = rops[pen.Mode];
    if (R->Rop != rop) {
        TByteWriter w;
        w.U16(uint16_t(rop));
        Emit(META_SETROP2, w.Bytes);
        R->Rop = rop;
    }
}

void TWmfCanvas::SyncBrush()
{
    TBrush brush = State().Brush;
    // The pattern is rolled by the brush origin before comparing, so a new origin with the same
    // bitmap still makes a new brush.
    if (brush.HasPattern())
        brush.Bitmap = TBitmap(RolledPattern(brush.Bitmap.Image(), State().BrushOrigin));
    if (!R->Brush || !(*R->Brush == brush)) {
        uint16_t function = 0;
        const QByteArray params = BrushParams(brush, function);
        const int slot = CreateObject(function, params);
        TByteWriter s;
        s.U16(uint16_t(slot));
        Emit(META_SELECTOBJECT, s.Bytes);
        DeleteObject(R->BrushSlot);
        R->BrushSlot = slot;
        R->Brush = brush;
    }
    // pfmWinding is written as 2, any other fill mode as 1.
    const uint32_t fill = State().FillMode == pfmWinding ? 2 : 1;
    if (R->FillMode != fill) {
        TByteWriter w;
        w.U16(uint16_t(fill));
        Emit(META_SETPOLYFILLMODE, w.Bytes);
        R->FillMode = fill;
    }
}

void TWmfCanvas::SyncFont()
{
    TFont font = State().Font;
    // The colour is reset before comparing because text colour goes into its own record; a colour
    // change alone makes no new font.
    font.Color = clBlack;
    if (!R->Font || !(*R->Font == font)) {
        TByteWriter w;
        w.I16(C16(font.Height));
        w.I16(0);
        // The same angle fills both angle fields.
        w.I16(C16(font.Orientation));
        w.I16(C16(font.Orientation));
        // Bold is weight 700, anything else 400.
        w.I16((font.Style & fsBold) ? 700 : 400);
        w.U8((font.Style & fsItalic) ? 1 : 0);
        w.U8((font.Style & fsUnderline) ? 1 : 0);
        w.U8((font.Style & fsStrikeOut) ? 1 : 0);
        w.U8(font.Charset);
        w.U8(0);
        w.U8(0);
        w.U8(3);
        w.U8(font.Pitch == fpFixed ? 1 : font.Pitch == fpVariable ? 2 : 0);
        // The face name is encoded in the character set's code page, cut to 31 bytes and ended
        // with a zero byte, 32 bytes at most.
        QByteArray face = EncodeAnsi(font.Name, font.Charset).left(31);
        face.append('\0');
        w.Append(face);
        const int slot = CreateObject(META_CREATEFONTINDIRECT, w.Bytes);
        TByteWriter s;
        s.U16(uint16_t(slot));
        Emit(META_SELECTOBJECT, s.Bytes);
        DeleteObject(R->FontSlot);
        R->FontSlot = slot;
        R->Font = font;
    }
}

void TWmfCanvas::SyncClip(const std::optional<TRegion>* wanted)
{
    // A caller may pass a clip other than the state's, as Image does for masked pictures; since
    // the recorded clip then differs from the state's, the next plain SyncClip restores the
    // state's clip.
    const std::optional<TRegion>& clip = wanted ? *wanted : State().Clip;
    if (R->Clip && *R->Clip == clip)
        return;
    // No clip: a region over the whole coordinate range.
    const TRegion region = clip ? *clip : TRegion(TRect{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX});
    const int slot = CreateRegion(region);
    TByteWriter w;
    w.U16(uint16_t(slot));
    Emit(META_SELECTCLIPREGION, w.Bytes);
    // The region is deleted right after it is selected, so a clip change leaves no slot taken.
    DeleteObject(slot);
    R->Clip = clip;
}

void TWmfCanvas::MoveRecord(TPoint p)
{
    TByteWriter w;
    w.I16(C16(p.Y));
    w.I16(C16(p.X));
    Emit(META_MOVETO, w.Bytes);
    R->Position = p;
}

void TWmfCanvas::SyncPosition()
{
    // The position is empty at first and after arcs and paths, so the next line then always writes
    // a move first.
    if (R->Position != State().PenPos)
        MoveRecord(State().PenPos);
}

// Every shape that uses pen and brush brings the clip, pen and brush up to date before its own
// record.
void TWmfCanvas::SyncFigure()
{
    SyncClip();
    SyncPen();
    SyncBrush();
}

// ---------------------------------------------------------------- drawing

void TWmfCanvas::PolyRecord(uint16_t function, const std::vector<TPoint>& points)
{
    TByteWriter w;
    // The point count comes first, then X, Y pairs, each clamped to 16 bits.
    w.I16(C16(int64_t(points.size())));
    for (const TPoint& p : points) {
        w.I16(C16(p.X));
        w.I16(C16(p.Y));
    }
    Emit(function, w.Bytes);
}

// A move writes its record at once, unlike the pen and brush, which wait for the next shape.
void TWmfCanvas::DoMoveTo(TPoint p) { MoveRecord(p); }

void TWmfCanvas::DoLineTo(TPoint p)
{
    SyncFigure();
    SyncPosition();
    TByteWriter w;
    w.I16(C16(p.Y));
    w.I16(C16(p.X));
    Emit(META_LINETO, w.Bytes);
    // The reader's current point is now the line's end, so a following line from there needs no
    // move.
    R->Position = p;
}

void TWmfCanvas::DoPolyline(const TPoint* points, int count)
{
    SyncFigure();
    PolyRecord(META_POLYLINE, std::vector<TPoint>(points, points + count));
}

void TWmfCanvas::DoPolyBezier(const TPoint* points, int count)
{
    SyncFigure();
    // Every three points after the first make one cubic segment and leftover points are ignored: 7
    // points make two curves, and an eighth would be dropped.
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
    // The curves are written as their flattened polylines; figures of fewer than two points are
    // skipped.
    for (const auto& figure : Figures(path))
        if (figure.first.size() >= 2)
            PolyRecord(META_POLYLINE, figure.first);
}

void TWmfCanvas::DoPolyBezierTo(const TPoint* points, int count)
{
    // The curve starts from the current pen position.
    std::vector<TPoint> all{State().PenPos};
    all.insert(all.end(), points, points + count);
    DoPolyBezier(all.data(), int(all.size()));
    // The move record puts the reader's current point at the curve's end, so the next line starts
    // there.
    MoveRecord(points[count - 1]);
}

void TWmfCanvas::DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount)
{
    SyncFigure();
    // A single polygon uses the plain polygon record.
    if (polygonCount == 1) {
        PolyRecord(META_POLYGON, std::vector<TPoint>(points, points + counts[0]));
        return;
    }
    TByteWriter w;
    // The counts come first, then the points of all polygons in one run; counts 4 and 3 give 7
    // points.
    w.U16(uint16_t(polygonCount));
    int64_t total = 0;
    for (int i = 0; i < polygonCount; ++i) {
        w.U16(uint16_t(counts[i]));
        total += counts[i];
    }
    for (int64_t i = 0; i < total; ++i) {
        w.I16(C16(points[i].X));
        w.I16(C16(points[i].Y));
    }
    Emit(META_POLYPOLYGON, w.Bytes);
}

namespace {
// Rectangles are written bottom, right, top, left, the reverse of the call's left, top, right,
// bottom.
void Box(TByteWriter& w, const TRect& r)
{
    w.I16(C16(r.Bottom));
    w.I16(C16(r.Right));
    w.I16(C16(r.Top));
    w.I16(C16(r.Left));
}
} // namespace

void TWmfCanvas::DoRectangle(const TRect& r)
{
    SyncFigure();
    TByteWriter w;
    Box(w, r);
    Emit(META_RECTANGLE, w.Bytes);
}

void TWmfCanvas::DoRoundRect(const TRect& r, int32_t ellipseWidth, int32_t ellipseHeight)
{
    SyncFigure();
    TByteWriter w;
    w.I16(C16(ellipseHeight));
    w.I16(C16(ellipseWidth));
    Box(w, r);
    Emit(META_ROUNDRECT, w.Bytes);
}

void TWmfCanvas::DoEllipse(const TRect& r)
{
    SyncFigure();
    TByteWriter w;
    Box(w, r);
    Emit(META_ELLIPSE, w.Bytes);
}

void TWmfCanvas::DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end)
{
    SyncFigure();
    if (kind == TArcKind::ArcTo) {
        // No such record: the line and the arc as one polyline; the pen ends on the arc.
        const auto figures = Figures(ArcPath(kind, FigureBox(r), start, end, State().PenPos));
        for (const auto& figure : figures)
            if (figure.first.size() >= 2)
                PolyRecord(META_POLYLINE, figure.first);
        // The reader's current point after the polyline is not tracked here, so the position is
        // forgotten and the next line writes a move first.
        R->Position.reset();
        return;
    }
    TByteWriter w;
    // The arc's end point is written before its start, then the box, again in reverse order.
    w.I16(C16(end.Y));
    w.I16(C16(end.X));
    w.I16(C16(start.Y));
    w.I16(C16(start.X));
    Box(w, r);
    Emit(kind == TArcKind::Arc ? META_ARC : kind == TArcKind::Pie ? META_PIE : META_CHORD, w.Bytes);
}

// A rectangle is filled as a region of that one rectangle.
void TWmfCanvas::DoFillRect(const TRect& rect, const TBrush& brush) { DoFillRegion(TRegion(rect), brush); }

void TWmfCanvas::DoFillRegion(const TRegion& region, const TBrush& brush)
{
    // The fill uses the given brush, not the state's: a temporary region and brush are created,
    // used and deleted, leaving the selected objects as they were.
    SyncClip();
    const int regionSlot = CreateRegion(region);
    uint16_t function = 0;
    const QByteArray params = BrushParams(brush, function);
    const int brushSlot = CreateObject(function, params);
    TByteWriter w;
    w.U16(uint16_t(regionSlot));
    w.U16(uint16_t(brushSlot));
    Emit(META_FILLREGION, w.Bytes);
    // Both slots are freed for the next objects.
    DeleteObject(brushSlot);
    DeleteObject(regionSlot);
}

void TWmfCanvas::DoInvertRegion(const TRegion& region)
{
    SyncClip();
    const int slot = CreateRegion(region);
    TByteWriter w;
    w.U16(uint16_t(slot));
    Emit(META_INVERTREGION, w.Bytes);
    DeleteObject(slot);
}

void TWmfCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    // clNone draws nothing.
    if (color == clNone)
        return;
    SyncClip();
    TByteWriter w;
    w.U32(Rgb(color));
    w.I16(C16(y));
    w.I16(C16(x));
    Emit(META_SETPIXEL, w.Bytes);
}

void TWmfCanvas::DoTextOut(
    int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options)
{
    SyncClip();
    SyncFont();
    // Text colour, background mode, background colour and alignment are each written only when
    // they differ from what was last recorded.
    const uint32_t color = Rgb(State().Font.Color);
    if (R->TextColor != color) {
        TByteWriter w;
        w.U32(color);
        Emit(META_SETTEXTCOLOR, w.Bytes);
        R->TextColor = color;
    }
    const uint32_t mode = OpaqueBackground() ? BK_OPAQUE : BK_TRANSPARENT;
    if (R->BkMode != mode) {
        TByteWriter w;
        w.U16(uint16_t(mode));
        Emit(META_SETBKMODE, w.Bytes);
        R->BkMode = mode;
    }
    // The background behind opaque text is the brush colour.
    const uint32_t bk = Rgb(State().Brush.Color);
    if (R->BkColor != bk) {
        TByteWriter w;
        w.U32(bk);
        Emit(META_SETBKCOLOR, w.Bytes);
        R->BkColor = bk;
    }
    if (R->TextAlign != State().TextAlign) {
        TByteWriter w;
        w.U16(uint16_t(State().TextAlign));
        Emit(META_SETTEXTALIGN, w.Bytes);
        R->TextAlign = State().TextAlign;
    }
    const QByteArray bytes = EncodeAnsi(text, State().Font.Charset);
    const std::vector<int32_t> advances =
        dx ? std::vector<int32_t>(dx, dx + text.size()) : CharAdvances(QtFont(), text);
    TByteWriter w;
    w.I16(C16(y));
    w.I16(C16(x));
    w.I16(C16(bytes.size()));
    // The rectangle is written only when a rectangle is given and the options ask for opaque or
    // clipped output.
    const uint16_t flags = uint16_t(rect ? options & (ETO_OPAQUE_FLAG | ETO_CLIPPED_FLAG) : 0);
    w.U16(flags);
    if (flags) {
        w.I16(C16(rect->Left));
        w.I16(C16(rect->Top));
        w.I16(C16(rect->Right));
        w.I16(C16(rect->Bottom));
    }
    w.Append(bytes);
    // The string is padded to an even length so the advances start on a word.
    if (bytes.size() % 2)
        w.U8(0);
    // Advances are written only when the byte count equals the character count, since there is one
    // advance per character.
    if (bytes.size() == text.size())
        for (int32_t a : advances)
            w.I16(C16(a));
    Emit(META_EXTTEXTOUT, w.Bytes);
}

// The image into dest; with opaque, only its pixels (in dest) are painted.
void TWmfCanvas::Image(const TRect& dest, const QImage& image, const std::optional<TRegion>& opaque)
{
    // The opaque region, cut to the current clip, becomes the clip for this picture only; the next
    // SyncClip finds the recorded clip differs from the state's and restores it.
    if (opaque) {
        std::optional<TRegion> clip = *opaque;
        if (State().Clip)
            clip = clip->Intersected(*State().Clip);
        SyncClip(&clip);
    } else {
        SyncClip();
    }
    const TDib dib = EncodeDib(image, false);
    TByteWriter w;
    // The source is the whole image from (0, 0), stretched over dest, with the fields again in
    // reverse order.
    w.U32(SRCCOPY);
    w.U16(0); // RGB colours
    w.I16(C16(image.height()));
    w.I16(C16(image.width()));
    w.I16(0);
    w.I16(0);
    w.I16(C16(dest.Height()));
    w.I16(C16(dest.Width()));
    w.I16(C16(dest.Top));
    w.I16(C16(dest.Left));
    w.Append(dib.Info);
    w.Append(dib.Bits);
    Emit(META_STRETCHDIB, w.Bytes);
}

namespace {

// The destination pixels inside visible whose source pixel is at least half opaque.
TRegion OpaqueRegion(const TRect& dest, const QImage& image, const TRect& visible)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    const int64_t w = dest.Width(), h = dest.Height();
    const TRect area = IntersectRect(dest, visible);
    // An empty visible part or a zero-sized dest gives an empty region, which also keeps the
    // divisions below from dividing by zero.
    if (area.IsEmpty() || w <= 0 || h <= 0)
        return {};
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
        // Each destination row maps to a source row by scaling: with dest 100 high and the image
        // 50 high, row Top + 37 reads source row 37 * 50 / 100 = 18.
        const int sy = int((int64_t(y) - dest.Top) * argb.height() / h);
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(sy));
        int32_t runStart = INT32_MIN;
        // The loop goes one past the right edge with on false there, so a run reaching the edge is
        // still closed and added.
        for (int32_t x = area.Left; x <= area.Right; ++x) {
            const bool on = x < area.Right && qAlpha(line[(int64_t(x) - dest.Left) * argb.width() / w]) >= 128;
            if (on && runStart == INT32_MIN)
                runStart = x;
            if (!on && runStart != INT32_MIN) {
                // Each run of opaque pixels becomes a rectangle one pixel high.
                region += QRect(runStart, y, x - runStart, 1);
                runStart = INT32_MIN;
            }
        }
    }
    return TRegion(region);
}

} // namespace

void TWmfCanvas::DoStretchBitmap(
    const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask)
{
    QImage part = bitmap.Image().copy(ToQRect(source));
    // Without a mask colour or a mask the picture is drawn whole.
    if (maskColor == clNone && !mask) {
        Image(dest, part, std::nullopt);
        return;
    }
    QImage argb = part.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToQRgb(maskColor) & 0xFFFFFF;
    for (int y = 0; y < argb.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        const int sy = source.Top + y;
        for (int x = 0; x < argb.width(); ++x) {
            // A pixel is cleared when its colour matches the mask colour, or when the mask's pixel
            // at the same source position is white.
            bool clear = maskColor != clNone && (line[x] & 0xFFFFFF) == key;
            const int sx = source.Left + x;
            if (mask && sy >= 0 && sy < mask->Height() && sx >= 0 && sx < mask->Width() &&
                (mask->GetPixel(sx, sy) & 0xFFFFFF) == 0xFFFFFF)
                clear = true;
            if (clear)
                line[x] = 0;
        }
    }
    // The region is built from the cleared copy while part is what gets drawn; only the region
    // decides which pixels appear.
    Image(dest, part, OpaqueRegion(dest, argb, DeviceBounds()));
}

void TWmfCanvas::DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent)
{
    // No blending in this format: at half opacity or more the opaque pixels are drawn.
    if (opacityPercent < 50)
        return;
    const QImage part = image.copy(ToQRect(source));
    // An image with alpha is drawn as RGB inside the region of pixels at least half opaque: alpha
    // 127 is left out, 128 drawn.
    if (part.hasAlphaChannel())
        Image(dest, part.convertToFormat(QImage::Format_RGB32), OpaqueRegion(dest, part, DeviceBounds()));
    else
        Image(dest, part, std::nullopt);
}

void TWmfCanvas::DoDrawPath(const TFloatPath& path, TPathDraw what)
{
    SyncFigure();
    // The path is flattened with the canvas's fill mode into figures, as for Bezier curves.
    const auto figures = Figures(path.ToPainterPath(PolyFillMode()));
    std::vector<TPoint> points;
    std::vector<int> counts;
    bool allClosed = true;
    for (const auto& figure : figures) {
        if (figure.first.size() < 2)
            continue;
        points.insert(points.end(), figure.first.begin(), figure.first.end());
        counts.push_back(int(figure.first.size()));
        allClosed = allClosed && figure.second;
    }
    if (counts.empty())
        return;
    auto polygons = [&] {
        if (counts.size() == 1) {
            PolyRecord(META_POLYGON, points);
            return;
        }
        DoPolyPolygon(points.data(), counts.data(), int(counts.size()));
    };
    auto outlines = [&] {
        for (const auto& figure : figures) {
            if (figure.first.size() < 2)
                continue;
            std::vector<TPoint> line = figure.first;
            // A closed figure's first point is repeated so its outline closes.
            if (figure.second)
                line.push_back(line.front());
            PolyRecord(META_POLYLINE, line);
        }
    };
    if (what == TPathDraw::Stroke) {
        outlines();
    } else if (what == TPathDraw::StrokeAndFill && allClosed) {
        polygons();
    } else {
        // The inside without the pen, then the outlines.
        const TPen pen = State().Pen;
        TPen none = pen;
        none.Style = psClear;
        // SetPen changes the state, so SyncPen records a null pen; the pen is restored afterwards
        // and synced again only when outlines follow.
        SetPen(none);
        SyncPen();
        polygons();
        SetPen(pen);
        if (what == TPathDraw::StrokeAndFill) {
            SyncPen();
            outlines();
        }
    }
    // The position is forgotten so the next line writes its move record first.
    R->Position.reset();
}

} // namespace varnex
