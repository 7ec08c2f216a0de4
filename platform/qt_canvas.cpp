#include "platform/qt_canvas.h"

#include "platform/fonts.h"

#include <algorithm>
#include <array>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRawFont>
#include <QTransform>
#include <cmath>

namespace varnex {

namespace {

// Dash patterns in pixels for cosmetic (one-pixel) pens, and in pen widths for
// geometric pens, for psDash, psDot, psDashDot and psDashDotDot.
const QList<qreal> CosmeticDashes[4] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
const QList<qreal> GeometricDashes[4] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};

QPainter::CompositionMode ModeOf(TPenMode mode)
{
    switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNop:
    case pmCopy:
    default: return QPainter::CompositionMode_SourceOver;
    }
}

Qt::BrushStyle HatchOf(TBrushStyle style)
{
    switch (style) {
    case bsSolid: return Qt::SolidPattern;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern; // "\" lines
    case bsBDiagonal: return Qt::BDiagPattern; // "/" lines
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsClear:
    default: return Qt::NoBrush;
    }
}

} // namespace

// ---------------------------------------------------------------- state

// Closed rings of points on whole pixels: each ring runs from its first point
// through the others and back to the first.
struct TQtCanvas::TRings {
    std::vector<QPoint> Points;
    std::vector<int> Counts;
    void Clear()
    {
        Points.clear();
        Counts.clear();
    }
};

namespace {

// Where an edge of a ring crosses a row: the first column right of the
// crossing, and +1 for an edge running down, -1 for one running up.
struct TCrossing {
    int Y;
    int X;
    int Dir;
    bool operator<(const TCrossing& o) const { return Y != o.Y ? Y < o.Y : X < o.X; }
};

} // namespace

struct TQtCanvas::TImpl {
    QPainter Painter;
    bool RasterOps = false;
    bool ClipDirty = true;
    // The painter is ready for a fill with a plain colour as PrepareSolidFill
    // leaves it (active, the clip set and not empty, SourceOver), and nothing
    // changed since but what marks the clip dirty.
    bool SolidReady = false;
    // The QColors of the last plain colours of solid fills, a few slots by
    // the colour's bits: a paint of many objects uses a few colours in turn.
    // Colours of the system palette are converted each time (the palette may
    // change meanwhile).
    struct TFillColor {
        TColor Key = -1;
        QColor Color;
    };
    std::array<TFillColor, 8> FillColors;
    QColor SystemFillColor;

    const QColor& FillColorOf(TColor color)
    {
        if (color < 0) {
            SystemFillColor = ColorToQColor(color);
            return SystemFillColor;
        }
        TFillColor& slot = FillColors[(uint32_t(color) * 2654435761u) >> 29];
        if (slot.Key != color) {
            slot.Color = ColorToQColor(color);
            slot.Key = color;
        }
        return slot.Color;
    }
    // Buffers kept from figure to figure, so that drawing allocates nothing.
    std::vector<QPoint> On, Off;
    TRings Rings;
    std::vector<TCrossing> Crossings;
    std::vector<QPoint> Quarter, Thin;
    // Per row of an ellipse: its crossings (count, first, second).
    std::vector<int> RowCount, RowFirst, RowSecond;
    // Font cache.
    TFont CachedFont;
    QFont QtFont;
    bool FontValid = false;

    // The glyphs of the cached font, for drawing a line as one glyph run.
    QRawFont RawFont;
    bool RawFontValid = false;

    const QFont& FontOf(const TFont& font)
    {
        if (!FontValid || !(CachedFont == font)) {
            CachedFont = font;
            QtFont = MakeQFont(font);
            FontValid = true;
            RawFontValid = false;
        }
        return QtFont;
    }
    const QRawFont& RawFontOf(const TFont& font)
    {
        FontOf(font);
        if (!RawFontValid) {
            RawFont = QRawFont::fromFont(QtFont);
            // A face without the asked weight or slant is emboldened or slanted
            // by the painter's text drawing, which a glyph run would not do.
            if (RawFont.isValid() && (RawFont.weight() != QtFont.weight() || RawFont.style() != QtFont.style()))
                RawFont = QRawFont();
            RawFontValid = true;
        }
        return RawFont;
    }

    // The characters at their advances as one glyph run from (ox, oy) (the left
    // end of the baseline). False, with nothing drawn, when a character needs a
    // glyph the font lacks (the caller then draws character by character, with
    // font fallback) or is half of a surrogate pair, and for underlined or
    // struck-out text.
    bool DrawGlyphRun(const TFont& font, const QString& text, const std::vector<int32_t>& advances, qreal ox, qreal oy)
    {
        // Underline and strike-out are drawn by the painter's text drawing only.
        if (font.Style & (fsUnderline | fsStrikeOut))
            return false;
        const QRawFont& raw = RawFontOf(font);
        if (!raw.isValid())
            return false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        qreal cx = ox;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isSurrogate())
                return false;
            if (c.unicode() > 32 && !c.isSpace()) {
                quint32 glyph = 0;
                int count = 1;
                if (!raw.glyphIndexesForChars(&c, 1, &glyph, &count) || count != 1 || glyph == 0)
                    return false;
                glyphs.append(glyph);
                positions.append(QPointF(cx, oy));
            }
            cx += advances[size_t(i)];
        }
        if (glyphs.isEmpty())
            return true;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        Painter.drawGlyphRun(QPointF(0, 0), run);
        return true;
    }
};

TQtCanvas::TQtCanvas(QImage* image) : F(std::make_unique<TImpl>()), FDevice(image), FImage(image)
{
    F->Painter.begin(image);
    F->RasterOps = F->Painter.paintEngine() && F->Painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes) &&
                   image->depth() == 32;
    F->Painter.setRenderHint(QPainter::Antialiasing, false);
    F->Painter.setRenderHint(QPainter::TextAntialiasing, false);
    F->Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

TQtCanvas::TQtCanvas(QPaintDevice* device) : F(std::make_unique<TImpl>()), FDevice(device)
{
    if (device && device->devType() == QInternal::Image)
        FImage = static_cast<QImage*>(device);
    F->Painter.begin(device);
    F->RasterOps = FImage && F->Painter.paintEngine() &&
                   F->Painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes) && FImage->depth() == 32;
    F->Painter.setRenderHint(QPainter::Antialiasing, false);
    F->Painter.setRenderHint(QPainter::TextAntialiasing, false);
    F->Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

TQtCanvas::~TQtCanvas() { Finish(); }

void TQtCanvas::Finish()
{
    if (F && F->Painter.isActive()) {
        F->Painter.end();
        F->SolidReady = false;
    }
}

// An image of a device pixel ratio above 1 (a high-resolution screen's back
// buffer) holds more pixels than drawing coordinates; the painter scales.
QSize TQtCanvas::DrawingSize() const
{
    if (FImage)
        return FImage->deviceIndependentSize().toSize();
    return FDevice ? QSize(FDevice->width(), FDevice->height()) : QSize();
}

TRect TQtCanvas::DeviceBounds() const
{
    if (!FDevice)
        return {};
    const QSize size = DrawingSize();
    const TPoint o = WindowOrigin();
    auto end = [](int32_t origin, int extent) {
        return int32_t(std::min<int64_t>(int64_t(origin) + extent, INT32_MAX));
    };
    return {o.X, o.Y, end(o.X, size.width()), end(o.Y, size.height())};
}

void TQtCanvas::ClipChanged() { F->ClipDirty = true; }

// ---------------------------------------------------------------- helpers on the painter

namespace {

bool PenVisible(const TPen& pen) { return pen.Style != psClear && pen.Color != clNone && pen.Color != clDefault; }
// A brush (without a pattern) that paints something.
bool BrushVisible(const TBrush& b) { return b.Style != bsClear && b.Color != clNone && b.Color != clDefault; }
bool IsCosmetic(const TPen& pen) { return pen.Width <= 1; }
bool IsDashed(TPenStyle style) { return style >= psDash && style <= psDashDotDot; }

// The pen's own dashes in pixels, an odd count taken twice (dash and gap swap
// on the second round); empty when the pen has none, or none of any length.
QList<qreal> OwnDashes(const TPen& pen)
{
    QList<qreal> dashes;
    qreal period = 0;
    for (uint32_t length : pen.Dashes) {
        dashes.append(qreal(length));
        period += qreal(length);
    }
    if (period <= 0)
        return {};
    if (dashes.size() % 2 != 0)
        dashes.append(QList<qreal>(dashes));
    return dashes;
}

// The dashes of a one-pixel pen in pixels; empty for a solid one.
QList<qreal> CosmeticPattern(const TPen& pen)
{
    if (!pen.Dashes.empty())
        return OwnDashes(pen);
    return IsDashed(pen.Style) ? CosmeticDashes[pen.Style - psDash] : QList<qreal>();
}

// A pen wider than one pixel draws dashes: its own, or those of its style
// when it is geometric.
bool WideDashes(const TPen& pen) { return !OwnDashes(pen).isEmpty() || (pen.Geometric && IsDashed(pen.Style)); }

// The stroker settings of a pen wider than one pixel.
void SetupStroker(QPainterPathStroker& s, const TPen& pen)
{
    s.setWidth(pen.Width);
    if (const QList<qreal> own = OwnDashes(pen); !own.isEmpty()) {
        // Its own dashes, in pixels: the stroker counts in pen widths.
        QList<qreal> dashes;
        for (qreal length : own)
            dashes.append(length / std::max(1, pen.Width));
        s.setDashPattern(dashes);
        s.setCapStyle(Qt::FlatCap);
        s.setJoinStyle(!pen.Geometric || pen.Join == pjRound ? Qt::RoundJoin
                       : pen.Join == pjBevel                 ? Qt::BevelJoin
                                                             : Qt::MiterJoin);
        s.setMiterLimit(10);
        return;
    }
    if (!pen.Geometric) {
        // A plain wide pen: solid, round ends and joins.
        s.setCapStyle(Qt::RoundCap);
        s.setJoinStyle(Qt::RoundJoin);
        return;
    }
    switch (pen.EndCap) {
    case pecFlat: s.setCapStyle(Qt::FlatCap); break;
    case pecSquare: s.setCapStyle(Qt::SquareCap); break;
    case pecRound: s.setCapStyle(Qt::RoundCap); break;
    }
    switch (pen.Join) {
    case pjBevel: s.setJoinStyle(Qt::BevelJoin); break;
    case pjMiter: s.setJoinStyle(Qt::MiterJoin); break;
    case pjRound: s.setJoinStyle(Qt::RoundJoin); break;
    }
    s.setMiterLimit(10);
    if (IsDashed(pen.Style)) {
        // Dashes keep their length: the end caps do not lengthen them.
        s.setDashPattern(GeometricDashes[pen.Style - psDash]);
        s.setCapStyle(Qt::FlatCap);
    }
}

QBrush MakeBrush(const TBrush& brush)
{
    if (brush.HasPattern())
        return QBrush(brush.Bitmap.Image());
    if (!BrushVisible(brush))
        return QBrush(Qt::NoBrush);
    return QBrush(ColorToQColor(brush.Color), HatchOf(brush.Style));
}

// Pen width for the inside-frame rule (0 when the pen does not shrink the figure).
int InsideFrameWidth(const TPen& pen)
{
    if (pen.Style != psInsideFrame || pen.Width <= 1 || !PenVisible(pen))
        return 0;
    return pen.Width;
}

// Walks the pixels of a one-pixel line from a to b, leaving out b, and sorts
// them into pen pixels and dash-gap pixels. The dash position runs on from
// line to line. Pixels far outside Limit (when set) are skipped without
// walking them, so lines reaching far off the device cost no more than their
// visible part; the pixels inside are those of the whole line.
struct TDashWalker {
    const QList<qreal>* Pattern = nullptr; // nullptr: solid
    int64_t Position = 0;                  // pixels walked so far
    int64_t Period = 0;
    QRect Limit;

    TDashWalker(const QList<qreal>* pattern, const QRect& limit) : Pattern(pattern), Limit(limit)
    {
        if (Pattern)
            for (qreal len : *Pattern)
                Period += int64_t(len);
    }
    bool On(int64_t position) const
    {
        if (!Pattern || Period <= 0)
            return true;
        int64_t phase = position % Period;
        for (qsizetype i = 0; i < Pattern->size(); ++i) {
            phase -= int64_t((*Pattern)[i]);
            if (phase < 0)
                return (i % 2) == 0;
        }
        return true;
    }
    // The part [t0, t1] of the segment inside the limit; false when none.
    bool ClipToLimit(QPoint a, QPoint b, double& t0, double& t1) const
    {
        t0 = 0;
        t1 = 1;
        const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {double(a.x()) - Limit.left(), double(Limit.right()) - a.x(), double(a.y()) - Limit.top(),
            double(Limit.bottom()) - a.y()};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return false;
                continue;
            }
            double r = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        return t0 <= t1;
    }
    void Line(QPoint a, QPoint b, std::vector<QPoint>& on, std::vector<QPoint>& off)
    {
        const int64_t dx = std::abs(int64_t(b.x()) - a.x()), dy = std::abs(int64_t(b.y()) - a.y());
        const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
        const bool xMajor = dx >= dy;
        const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        int64_t first = 0, last = major; // steps to set: [first, last)
        if (Limit.isValid() && !(Limit.contains(a) && Limit.contains(b))) {
            double t0, t1;
            if (!ClipToLimit(a, b, t0, t1)) {
                Position += major;
                return;
            }
            first = std::max<int64_t>(0, int64_t(std::floor(t0 * major)) - 1);
            last = std::min<int64_t>(major, int64_t(std::ceil(t1 * major)) + 2);
        }
        // Step k sets the pixel (major: k, minor: m) with m the number of minor
        // steps taken so far: the least m with half - k * minor + m * major >= 0.
        // (first * minor passes 64 bits for a line across the whole range
        // that enters the limit past its middle: taken in 128 bits.)
        const int64_t half = major / 2;
        int64_t m = 0;
        if (first > 0) {
            const __int128 need = static_cast<__int128>(first) * minor - half;
            m = need > 0 ? int64_t((need + major - 1) / major) : 0;
        }
        int64_t err = int64_t(half - static_cast<__int128>(first) * minor + static_cast<__int128>(m) * major);
        for (int64_t k = first; k < last; ++k) {
            int64_t px = xMajor ? a.x() + sx * k : a.x() + sx * m;
            int64_t py = xMajor ? a.y() + sy * m : a.y() + sy * k;
            (On(Position + k) ? on : off).push_back(QPoint(int(px), int(py)));
            err -= minor;
            if (err < 0) {
                ++m;
                err += major;
            }
        }
        Position += major;
    }
};

} // namespace

void TQtCanvas::ApplyClip()
{
    QPainter& p = F->Painter;
    F->ClipDirty = false;
    if (State().Clip) {
        p.setClipRegion(State().Clip->Qt());
        return;
    }
    // No clip. setClipping(false) would spoil the next region clip, and after
    // a region clip Qt::NoClip leaves the raster engine's thin-line drawing
    // (points, one-pixel lines and outlines) clipped to the old region: on
    // pixels, a clip of the whole device, set in device coordinates.
    if (!FImage) {
        p.setClipRegion(QRegion(), Qt::NoClip);
        return;
    }
    const QTransform world = p.worldTransform();
    p.resetTransform();
    p.setClipRect(QRect(QPoint(0, 0), DrawingSize()));
    p.setWorldTransform(world);
}

bool TQtCanvas::Prepare(bool usePenMode)
{
    QPainter& p = F->Painter;
    if (!p.isActive())
        return false;
    // Everything clipped away: nothing to draw, and the painter is never given
    // an empty clip region (it keeps the clip's span buffers, lost).
    if (State().Clip && State().Clip->Qt().isEmpty())
        return false;
    if (F->ClipDirty)
        ApplyClip();
    p.setBrushOrigin(State().BrushOrigin.X, State().BrushOrigin.Y);
    p.setBackgroundMode(Qt::TransparentMode);
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    if (usePenMode) {
        const TPenMode mode = State().Pen.Mode;
        if (mode == pmNop)
            return false;
        if (F->RasterOps)
            composition = ModeOf(mode);
    }
    p.setCompositionMode(composition);
    F->SolidReady = composition == QPainter::CompositionMode_SourceOver;
    return true;
}

bool TQtCanvas::PrepareSolidFill()
{
    // Fill after fill of a paint: nothing to set again.
    if (F->SolidReady && !F->ClipDirty)
        return true;
    QPainter& p = F->Painter;
    if (!p.isActive())
        return false;
    if (State().Clip && State().Clip->Qt().isEmpty())
        return false;
    if (F->ClipDirty)
        ApplyClip();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    F->SolidReady = true;
    return true;
}

// Strokes the outline with the pen of the state (Prepare done).
namespace {

// The pixels of a one-pixel outline along the path's figures, each line
// without its last pixel, curves cut into pieces short enough that the polygon
// stays within about a tenth of a pixel of the curve; dash gaps go to off.
// The corners are rounded to whole pixels; a figure of one point sets nothing.
void CosmeticPixels(const QPainterPath& path, const QList<qreal>* pattern, const QRect& limit, std::vector<QPoint>& on,
    std::vector<QPoint>& off)
{
    TDashWalker walker(pattern, limit);
    QPointF last;      // the figure's last point before rounding
    QPoint prev;       // and rounded
    bool open = false; // a figure has begun
    auto to = [&](const QPointF& pt) {
        const QPoint cur(int(std::lround(pt.x())), int(std::lround(pt.y())));
        if (cur != prev)
            walker.Line(prev, cur, on, off);
        prev = cur;
        last = pt;
    };
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            last = QPointF(e.x, e.y);
            prev = QPoint(int(std::lround(e.x)), int(std::lround(e.y)));
            open = true;
        } else if (e.isLineTo()) {
            if (!open) {
                last = QPointF(e.x, e.y);
                prev = QPoint(int(std::lround(e.x)), int(std::lround(e.y)));
                open = true;
                continue;
            }
            to(QPointF(e.x, e.y));
        } else if (e.isCurveTo() && i + 2 < n && open) {
            const QPointF p0 = last, p1(e.x, e.y);
            const QPointF p2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            const qreal length = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
            const int steps = std::clamp(int(std::ceil(std::sqrt(2 * length))), 1, 10000);
            for (int k = 1; k <= steps; ++k) {
                const qreal t = qreal(k) / steps, u = 1 - t;
                to(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
            }
            i += 2;
        }
    }
}

// Just under half a pixel: a pixel belongs to a wide stroke when its centre
// lies inside, and no centre falls on an edge for whole widths and dash lengths.
constexpr qreal StrokeShift = 0.46875;

QPainterPath WideStroke(const QPainterPath& path, const TPen& pen, bool solidDashes)
{
    TPen solid = pen;
    if (solid.Style == psInsideFrame)
        solid.Style = psSolid;
    QPainterPathStroker stroker;
    SetupStroker(stroker, solid);
    if (solidDashes)
        stroker.setDashPattern(Qt::SolidLine);
    return stroker.createStroke(path.translated(StrokeShift, StrokeShift));
}

} // namespace

// The device in drawing coordinates with a margin: pixels outside it are not walked.
QRect TQtCanvas::PixelLimit() const
{
    if (!FDevice)
        return QRect();
    const QSize size = DrawingSize();
    // Corners kept within the 32-bit range (a window origin at its ends).
    auto in = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int64_t x = int64_t(WindowOrigin().X) - 2, y = int64_t(WindowOrigin().Y) - 2;
    return QRect(QPoint(in(x), in(y)), QPoint(in(x + size.width() + 3), in(y + size.height() + 3)));
}

namespace {

// The pen modes on 0x00RRGGBB values (what the painter's raster operations give).
uint32_t ApplyPenMode(TPenMode mode, uint32_t pen, uint32_t pixel)
{
    switch (mode) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return pixel;
    case pmNot: return ~pixel;
    case pmCopy: return pen;
    case pmNotCopy: return ~pen;
    case pmMergePenNot: return pen | ~pixel;
    case pmMaskPenNot: return pen & ~pixel;
    case pmMergeNotPen: return ~pen | pixel;
    case pmMaskNotPen: return ~pen & pixel;
    case pmMerge: return pen | pixel;
    case pmNotMerge: return ~(pen | pixel);
    case pmMask: return pen & pixel;
    case pmNotMask: return ~(pen & pixel);
    case pmXor: return pen ^ pixel;
    case pmNotXor: return ~(pen ^ pixel);
    }
    return pen;
}

} // namespace

// The image's memory and the part that may be set, in drawing coordinates.
struct TQtCanvas::TDirect {
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    QPoint Origin;
    // The device within the clip's bounds: columns [X0, X1), rows [Y0, Y1).
    int X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    // The clip when it is more than one rectangle.
    const QRegion* Region = nullptr;

    bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
    bool Contains(QPoint pt) const
    {
        if (pt.x() < X0 || pt.x() >= X1 || pt.y() < Y0 || pt.y() >= Y1)
            return false;
        return !Region || Region->contains(pt);
    }
    QRgb* Pixel(int x, int y) const
    {
        return reinterpret_cast<QRgb*>(Bits + qsizetype(y - Origin.y()) * Stride) + (x - Origin.x());
    }
    // Columns [x0, x1) of row y in the colour, within the clip.
    void Span(int y, int x0, int x1, uint32_t rgb) const
    {
        if (y < Y0 || y >= Y1)
            return;
        x0 = std::max(x0, X0);
        x1 = std::min(x1, X1);
        if (x0 >= x1)
            return;
        const QRgb value = 0xFF000000u | rgb;
        if (!Region) {
            std::fill_n(Pixel(x0, y), x1 - x0, value);
            return;
        }
        for (const QRect& r : *Region) {
            if (y < r.top() || y > r.bottom())
                continue;
            const int a = std::max(x0, r.left()), b = std::min(x1, r.right() + 1);
            if (a < b)
                std::fill_n(Pixel(a, y), b - a, value);
        }
    }
};

// The window origin within +-2^30, so that the image's rectangle in drawing
// coordinates and its intersection with the clip stay inside the 32-bit range
// (QRect's own arithmetic overflows at its ends); else the painter draws.
bool TQtCanvas::DirectInRange() const
{
    constexpr int Limit = 1 << 30;
    const TPoint o = WindowOrigin();
    return o.X >= -Limit && o.X <= Limit && o.Y >= -Limit && o.Y <= Limit;
}

bool TQtCanvas::DirectImage() const
{
    return FImage && FImage->format() == QImage::Format_RGB32 && FImage->isDetached() &&
           FImage->devicePixelRatio() == 1 && DirectInRange();
}

TQtCanvas::TDirect TQtCanvas::DirectTarget() const
{
    TDirect d;
    d.Bits = FImage->bits();
    d.Stride = FImage->bytesPerLine();
    d.Origin = QPoint(WindowOrigin().X, WindowOrigin().Y);
    QRect bounds(d.Origin, FImage->size());
    const std::optional<TRegion>& clip = State().Clip;
    if (clip) {
        bounds = bounds.intersected(clip->Qt().boundingRect());
        if (clip->RectCount() > 1)
            d.Region = &clip->Qt();
    }
    if (bounds.isEmpty())
        return d;
    d.X0 = bounds.left();
    d.X1 = bounds.right() + 1;
    d.Y0 = bounds.top();
    d.Y1 = bounds.bottom() + 1;
    return d;
}

// Sets the pixels straight in the image's memory, with the pen mode and the
// clip: the fast way for a 32-bit RGB image that nobody else shares (the
// painter works in the same memory). False when that cannot be done.
bool TQtCanvas::WritePixels(const std::vector<QPoint>& pixels, const QColor& color)
{
    if (!DirectImage())
        return false;
    const TDirect d = DirectTarget();
    if (d.Empty())
        return true;
    const TPenMode mode = State().Pen.Mode;
    const uint32_t pen = color.rgb() & 0xFFFFFF;
    if (mode == pmCopy) {
        const QRgb value = 0xFF000000u | pen;
        for (const QPoint& pt : pixels)
            if (d.Contains(pt))
                *d.Pixel(pt.x(), pt.y()) = value;
        return true;
    }
    for (const QPoint& pt : pixels) {
        if (!d.Contains(pt))
            continue;
        QRgb* px = d.Pixel(pt.x(), pt.y());
        *px = 0xFF000000u | (ApplyPenMode(mode, pen, *px & 0xFFFFFF) & 0xFFFFFF);
    }
    return true;
}

// Limits of the figures set straight in memory: corners within this distance
// of the origin (no product of two coordinates overflows), and slanted edges
// of a polygon no longer than this on either axis (longer ones take the
// painter's path, whose fill rounds on its own grid).
constexpr int DirectCoordinateLimit = 1 << 28;
constexpr int DirectSlantLimit = 256;

bool TQtCanvas::DirectFigure(uint32_t& pen, uint32_t& brush, bool& fill) const
{
    if (!FDirectFigures || !DirectImage())
        return false;
    const TPen& p = State().Pen;
    if (!PenVisible(p) || !IsCosmetic(p) || IsDashed(p.Style) || !p.Dashes.empty() || p.Mode != pmCopy)
        return false;
    const TBrush& b = State().Brush;
    if (b.HasPattern())
        return false;
    fill = BrushVisible(b);
    if (fill && b.Style != bsSolid)
        return false;
    // (Both visible: neither clNone nor clDefault.)
    pen = ColorToQRgb(p.Color) & 0xFFFFFF;
    brush = fill ? ColorToQRgb(b.Color) & 0xFFFFFF : 0;
    return true;
}

namespace {

bool InDirectRange(double v) { return v >= -DirectCoordinateLimit && v <= DirectCoordinateLimit; }

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The path's figures as rings when every figure is closed, has only straight
// edges with corners on whole pixels, and no slanted edge is too long to fill
// exactly; false otherwise.
bool RingsOf(const QPainterPath& path, std::vector<QPoint>& points, std::vector<int>& counts)
{
    points.clear();
    counts.clear();
    int start = -1;
    auto endRing = [&]() {
        if (start < 0)
            return true;
        const int count = int(points.size()) - start;
        if (count < 2) {
            points.resize(size_t(start)); // a lone point draws nothing
            return true;
        }
        if (points[size_t(start)] != points.back())
            return false; // an open figure: its fill closes it, its outline does not
        counts.push_back(count);
        return true;
    };
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo() || !(e.isMoveTo() || e.isLineTo()))
            return false;
        if (e.x != std::floor(e.x) || e.y != std::floor(e.y) || !InDirectRange(e.x) || !InDirectRange(e.y))
            return false;
        const QPoint pt(int(e.x), int(e.y));
        if (e.isMoveTo() || start < 0) {
            if (!endRing())
                return false;
            start = int(points.size());
        } else {
            const QPoint prev = points.back();
            const int dx = std::abs(pt.x() - prev.x()), dy = std::abs(pt.y() - prev.y());
            if (dx != 0 && dy != 0 && (dx > DirectSlantLimit || dy > DirectSlantLimit))
                return false;
        }
        points.push_back(pt);
    }
    return endRing();
}

} // namespace

// Fills the rings' inside with the brush, then sets the outline's pixels with
// the pen (Prepare done, DirectFigure true). A pixel is inside when its centre
// lies inside the rings under the fill rule; the rings' corners lie on pixel
// centres, so every pixel centre on an edge is an outline pixel, drawn over
// the fill.
void TQtCanvas::DrawRings(const TRings& rings, bool winding, uint32_t pen, bool fill, uint32_t brush)
{
    const TDirect d = DirectTarget();
    if (d.Empty())
        return;
    if (fill) {
        std::vector<TCrossing>& crossings = F->Crossings;
        crossings.clear();
        size_t start = 0;
        for (int count : rings.Counts) {
            for (int i = 0; i < count; ++i) {
                QPoint a = rings.Points[start + size_t(i)], b = rings.Points[start + size_t((i + 1) % count)];
                if (a.y() == b.y())
                    continue;
                const int dir = b.y() > a.y() ? 1 : -1;
                if (dir < 0)
                    std::swap(a, b);
                // The edge crosses rows [a.y, b.y).
                const int y0 = std::max(a.y(), d.Y0), y1 = std::min(b.y(), d.Y1);
                const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
                for (int y = y0; y < y1; ++y)
                    crossings.push_back({y, int(a.x() + FloorDiv((int64_t(y) - a.y()) * dx, dy) + 1), dir});
            }
            start += size_t(count);
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i < crossings.size();) {
            const int y = crossings[i].Y;
            int wind = 0;
            size_t j = i;
            for (; j + 1 < crossings.size() && crossings[j + 1].Y == y; ++j) {
                wind += crossings[j].Dir;
                const bool inside = winding ? wind != 0 : (j - i) % 2 == 0;
                if (inside)
                    d.Span(y, crossings[j].X, crossings[j + 1].X, brush);
            }
            i = j + 1;
        }
    }
    std::vector<QPoint>& on = F->On;
    on.clear();
    TDashWalker walker(nullptr, PixelLimit());
    size_t start = 0;
    for (int count : rings.Counts) {
        const QPoint* pts = rings.Points.data() + start;
        if (count == 1) {
            on.push_back(pts[0]);
        } else {
            for (int i = 0; i < count; ++i) {
                const QPoint a = pts[i], b = pts[(i + 1) % count];
                if (a != b)
                    walker.Line(a, b, on, F->Off);
            }
        }
        start += size_t(count);
    }
    const QRgb value = 0xFF000000u | pen;
    for (const QPoint& pt : on)
        if (d.Contains(pt))
            *d.Pixel(pt.x(), pt.y()) = value;
}

// A ring that every row crosses at most twice (an ellipse's chain of pixels):
// the pixels DrawRings sets for it under the odd-even rule, without sorting
// crossings and with the neighbouring corners of the chain set straight.
// False, with nothing drawn, when a row is crossed more often.
bool TQtCanvas::DrawRowRing(const std::vector<QPoint>& ring, uint32_t pen, bool fill, uint32_t brush)
{
    const TDirect d = DirectTarget();
    if (d.Empty())
        return true;
    const size_t n = ring.size();
    if (n == 0)
        return true;
    if (fill && n > 1) {
        int top = ring[0].y(), bottom = top;
        for (const QPoint& pt : ring) {
            top = std::min(top, pt.y());
            bottom = std::max(bottom, pt.y());
        }
        // Rows [y0, y1) of the ring inside the target.
        const int y0 = std::max(top, d.Y0), y1 = std::min(bottom, d.Y1);
        if (y0 < y1) {
            const size_t rows = size_t(y1 - y0);
            std::vector<int>& count = F->RowCount;
            std::vector<int>& first = F->RowFirst;
            std::vector<int>& second = F->RowSecond;
            count.assign(rows, 0);
            first.resize(rows);
            second.resize(rows);
            for (size_t i = 0; i < n; ++i) {
                QPoint a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
                if (a.y() == b.y())
                    continue;
                if (b.y() < a.y())
                    std::swap(a, b);
                // The edge crosses rows [a.y, b.y), as DrawRings counts them.
                const int from = std::max(a.y(), y0), to = std::min(b.y(), y1);
                const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
                for (int y = from; y < to; ++y) {
                    const int x = int(a.x() + FloorDiv((int64_t(y) - a.y()) * dx, dy) + 1);
                    const size_t row = size_t(y - y0);
                    const int k = count[row]++;
                    if (k == 0)
                        first[row] = x;
                    else if (k == 1)
                        second[row] = x;
                    else
                        return false;
                }
            }
            for (size_t row = 0; row < rows; ++row)
                if (count[row] == 1)
                    return false;
            for (size_t row = 0; row < rows; ++row)
                if (count[row] == 2)
                    d.Span(y0 + int(row), std::min(first[row], second[row]), std::max(first[row], second[row]), brush);
        }
    }
    // The outline: an edge between neighbouring pixels sets its first pixel;
    // a longer one is walked as DrawRings walks it.
    const QRgb value = 0xFF000000u | pen;
    std::vector<QPoint>& on = F->On;
    on.clear();
    if (n == 1) {
        on.push_back(ring[0]);
    } else {
        // A ring wholly inside a plain rectangle of the target needs no test per pixel.
        int x0 = ring[0].x(), x1 = x0, y0 = ring[0].y(), y1 = y0;
        for (const QPoint& pt : ring) {
            x0 = std::min(x0, pt.x());
            x1 = std::max(x1, pt.x());
            y0 = std::min(y0, pt.y());
            y1 = std::max(y1, pt.y());
        }
        const bool inside = !d.Region && x0 >= d.X0 && x1 < d.X1 && y0 >= d.Y0 && y1 < d.Y1;
        TDashWalker walker(nullptr, PixelLimit());
        for (size_t i = 0; i < n; ++i) {
            const QPoint a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
            if (std::abs(b.x() - a.x()) <= 1 && std::abs(b.y() - a.y()) <= 1) {
                if (a != b && (inside || d.Contains(a)))
                    *d.Pixel(a.x(), a.y()) = value;
            } else {
                walker.Line(a, b, on, F->Off);
            }
        }
    }
    for (const QPoint& pt : on)
        if (d.Contains(pt))
            *d.Pixel(pt.x(), pt.y()) = value;
    return true;
}

// Sets the pixels in the colour with the painter's mode: rows and columns of
// neighbouring pixels as rectangles, the others as points.
void TQtCanvas::SetPixels(const std::vector<QPoint>& pixels, const QColor& color)
{
    if (pixels.empty())
        return;
    if (WritePixels(pixels, color))
        return;
    QPainter& p = F->Painter;
    constexpr size_t MinRun = 8; // shorter runs are cheaper as points
    std::vector<QPoint> single;
    const size_t n = pixels.size();
    size_t i = 0;
    while (i < n) {
        size_t j = i + 1;
        const QPoint a = pixels[i];
        if (j < n && pixels[j].y() == a.y() && std::abs(pixels[j].x() - a.x()) == 1) {
            const int step = pixels[j].x() - a.x();
            while (j < n && pixels[j].y() == a.y() && pixels[j].x() - pixels[j - 1].x() == step)
                ++j;
            if (j - i < MinRun) {
                single.insert(single.end(), pixels.begin() + long(i), pixels.begin() + long(j));
                i = j;
                continue;
            }
            const int x1 = std::min(a.x(), pixels[j - 1].x());
            p.fillRect(QRect(x1, a.y(), int(j - i), 1), color);
        } else if (j < n && pixels[j].x() == a.x() && std::abs(pixels[j].y() - a.y()) == 1) {
            const int step = pixels[j].y() - a.y();
            while (j < n && pixels[j].x() == a.x() && pixels[j].y() - pixels[j - 1].y() == step)
                ++j;
            if (j - i < MinRun) {
                single.insert(single.end(), pixels.begin() + long(i), pixels.begin() + long(j));
                i = j;
                continue;
            }
            const int y1 = std::min(a.y(), pixels[j - 1].y());
            p.fillRect(QRect(a.x(), y1, 1, int(j - i)), color);
        } else {
            single.push_back(a);
        }
        i = j;
    }
    if (!single.empty()) {
        QPen q(color, 0);
        q.setCapStyle(Qt::SquareCap);
        p.setPen(q);
        // The painter's point drawing reads and writes past the edge of a
        // 16-bit image for points beyond it (no clip set): only points on the
        // device go to it.
        const TRect bounds = DeviceBounds();
        std::erase_if(single, [&](const QPoint& pt) {
            return pt.x() < bounds.Left || pt.x() >= bounds.Right || pt.y() < bounds.Top || pt.y() >= bounds.Bottom;
        });
        if (!single.empty())
            p.drawPoints(single.data(), int(single.size()));
    }
}

// Strokes the outline with the pen of the state (Prepare done).
void TQtCanvas::StrokeOutline(const QPainterPath& path)
{
    const TPen& pen = State().Pen;
    if (!PenVisible(pen) || path.isEmpty())
        return;
    QPainter& p = F->Painter;
    const QColor color = ColorToQColor(pen.Color);
    const QColor gap = OpaqueBackground() ? ColorToQColor(State().Brush.Color) : QColor();
    p.setBrush(Qt::NoBrush);
    if (IsCosmetic(pen)) {
        const QList<qreal> dashes = CosmeticPattern(pen);
        const QList<qreal>* pattern = dashes.isEmpty() ? nullptr : &dashes;
        if (!FImage) {
            // Printers and vector devices: a cosmetic line of the device.
            QPen q(color, 0);
            q.setCapStyle(Qt::FlatCap);
            if (pattern)
                q.setDashPattern(*pattern);
            p.strokePath(path, q);
            return;
        }
        // On pixels: set one by one, so that ends, joints and dashes come out
        // exactly and every pixel is set once (pen modes such as XOR rely on it).
        std::vector<QPoint>& on = F->On;
        std::vector<QPoint>& off = F->Off;
        on.clear();
        off.clear();
        CosmeticPixels(path, pattern, PixelLimit(), on, off);
        SetPixels(on, color);
        if (gap.isValid())
            SetPixels(off, gap);
        return;
    }
    // Wide pens: the outline of the stroke filled, centred on the pixels of the figure.
    p.setPen(Qt::NoPen);
    const bool dashed = WideDashes(pen);
    if (dashed && gap.isValid() && pen.Mode == pmCopy)
        p.fillPath(WideStroke(path, pen, true), gap);
    p.fillPath(WideStroke(path, pen, false), color);
}

// The pixels the pen sets along the path (gaps of dashes included).
QRegion TQtCanvas::OutlineRegion(const QPainterPath& path) const
{
    const TPen& pen = State().Pen;
    if (!PenVisible(pen) || path.isEmpty())
        return QRegion();
    if (!IsCosmetic(pen))
        return PathFillRegion(WideStroke(path, pen, true), PixelLimit()).Qt();
    std::vector<QPoint> on, off;
    CosmeticPixels(path, nullptr, PixelLimit(), on, off);
    if (on.empty())
        return QRegion();
    QRect box(on.front(), QSize(1, 1));
    for (const QPoint& pt : on)
        box = box.united(QRect(pt, QSize(1, 1)));
    QImage mask(box.size(), QImage::Format_ARGB32);
    mask.fill(0);
    for (const QPoint& pt : on)
        mask.setPixel(pt - box.topLeft(), 0xFF000000u);
    return RegionOfOpaquePixels(mask, box.left(), box.top()).Qt();
}

// Fills the figure with the brush and strokes it with the pen (Prepare done).
void TQtCanvas::DrawFigure(const QPainterPath& path)
{
    uint32_t pen = 0, brush = 0;
    bool fill = false;
    if (DirectFigure(pen, brush, fill) && RingsOf(path, F->Rings.Points, F->Rings.Counts)) {
        DrawRings(F->Rings, path.fillRule() == Qt::WindingFill, pen, fill, brush);
        return;
    }
    DrawFigure(path, path);
}

namespace {

// floor(v) without a library call (the common build has no rounding
// instruction): exact for every double.
inline qreal FloorOf(qreal v)
{
    constexpr qreal Exact = 4503599627370496.0; // 2^52: beyond it every double is whole
    if (!(std::abs(v) < Exact))
        return std::floor(v);
    const qreal t = qreal(int64_t(v));
    return t > v ? t - 1 : t;
}

// The ellipse in the box as a closed chain of neighbouring pixels: one quarter
// is computed and mirrored, so that the outline is symmetric like a drawn
// circle, and corner pixels that the chain does not need are left out. The
// chain goes to outline (its last point is not its first again); quarter and
// thin are working space.
void EllipseChain(
    const QRectF& box, std::vector<QPoint>& quarter, std::vector<QPoint>& thin, std::vector<QPoint>& outline)
{
    const qreal rx = box.width() / 2, ry = box.height() / 2;
    const qreal cx = box.center().x(), cy = box.center().y();
    const qreal left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();
    // The box's corners are whole pixels: so are the mirrors of whole pixels
    // (taken in 64 bits, the sums pass the 32-bit range).
    const int64_t sumX = int64_t(left) + int64_t(right), sumY = int64_t(top) + int64_t(bottom);
    const qreal midX = (left + right) / 2, midY = (top + bottom) / 2;
    // Samples at most half a pixel apart: neighbouring samples fall on the same
    // or neighbouring pixels.
    const int steps = std::clamp(int(std::ceil(2 * (rx + ry))) + 2, 2, 1 << 20);
    quarter.clear(); // from the rightmost point up to the topmost
    quarter.reserve(size_t(steps) + 1);
    // cos and sin of the angle by turning one step at a time.
    const qreal stepCos = std::cos((M_PI / 2) / steps), stepSin = std::sin((M_PI / 2) / steps);
    qreal c = 1, sn = 0;
    for (int k = 0; k <= steps; ++k) {
        if (k > 0) {
            const qreal nc = c * stepCos - sn * stepSin;
            sn = sn * stepCos + c * stepSin;
            c = nc;
        }
        if (k == steps) {
            c = 0;
            sn = 1;
        }
        const qreal x = FloorOf(cx + rx * c + 0.5), y = FloorOf(cy - ry * sn + 0.5);
        // Only this quarter's own side of the axes: the mirrors give the rest.
        if (x < midX || y > midY)
            continue;
        const QPoint pt{int(x), int(y)};
        if (quarter.empty() || quarter.back() != pt)
            quarter.push_back(pt);
    }
    // A pixel whose two neighbours in the chain touch each other is a corner to spare.
    thin.clear();
    for (size_t k = 0; k < quarter.size(); ++k) {
        if (k > 0 && k + 1 < quarter.size() && !thin.empty()) {
            const QPoint a = thin.back(), b = quarter[k + 1];
            if (std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1)
                continue;
        }
        thin.push_back(quarter[k]);
    }
    outline.clear();
    outline.reserve(4 * thin.size());
    auto add = [&outline](QPoint pt) {
        if (outline.empty() || outline.back() != pt)
            outline.push_back(pt);
    };
    auto mirrorX = [sumX](const QPoint& pt) { return int(sumX - pt.x()); };
    auto mirrorY = [sumY](const QPoint& pt) { return int(sumY - pt.y()); };
    for (const QPoint& pt : thin) // upper right
        add(pt);
    for (size_t k = thin.size(); k-- > 0;) // upper left, mirrored
        add(QPoint(mirrorX(thin[k]), thin[k].y()));
    for (const QPoint& pt : thin) // lower left
        add(QPoint(mirrorX(pt), mirrorY(pt)));
    for (size_t k = thin.size(); k-- > 0;) // lower right
        add(QPoint(thin[k].x(), mirrorY(thin[k])));
    if (outline.size() > 1 && outline.front() == outline.back())
        outline.pop_back();
}

} // namespace

// The ellipse's chain of pixels as a path: a closed polygon, or for a
// one-pixel ellipse a line over that pixel.
QPainterPath TQtCanvas::SymmetricEllipse(const QRectF& box)
{
    std::vector<QPoint> quarter, thin, chain;
    EllipseChain(box, quarter, thin, chain);
    QPainterPath path;
    if (chain.size() == 1) {
        // A one-pixel ellipse: that pixel.
        path.moveTo(QPointF(chain[0]));
        path.lineTo(QPointF(chain[0]) + QPointF(1, 0));
        return path;
    }
    QPolygonF polygon;
    polygon.reserve(qsizetype(chain.size()));
    for (const QPoint& pt : chain)
        polygon.append(QPointF(pt));
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

void TQtCanvas::DrawFigure(const QPainterPath& path, const QPainterPath& outline)
{
    QBrush brush = MakeBrush(State().Brush);
    if (brush.style() != Qt::NoBrush) {
        QPainter& p = F->Painter;
        p.setPen(Qt::NoPen);
        // Under a one-pixel outline the inside is what lies within the outline's
        // pixels, so that the fill never shows beside it; without a pen, or
        // under a wide one, the figure's own area.
        QPainterPath area = path;
        if (PenVisible(State().Pen) && IsCosmetic(State().Pen) && FImage) {
            area = outline.translated(0.5, 0.5);
            area.setFillRule(path.fillRule());
        }
        if (State().Pen.Mode != pmCopy && F->RasterOps && PenVisible(State().Pen)) {
            // Outline and inside are set once each, as the pen mode needs:
            // the fill leaves out the outline's pixels.
            QRegion inside = PathFillRegion(area, PixelLimit()).Qt().subtracted(OutlineRegion(outline));
            p.save();
            p.setClipRegion(inside, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p.fillPath(area, brush);
            p.restore();
            F->ClipDirty = true;
        } else {
            p.fillPath(area, brush);
        }
    }
    StrokeOutline(outline);
}

// ---------------------------------------------------------------- lines

void TQtCanvas::DoMoveTo(TPoint) {}

void TQtCanvas::DoLineTo(TPoint p)
{
    TPoint from = State().PenPos;
    const TPoint line[2] = {from, p};
    DoPolyline(line, 2);
}

void TQtCanvas::DoPolyline(const TPoint* points, int count)
{
    if (!Prepare(true))
        return;
    const TPen& pen = State().Pen;
    if (FImage && IsCosmetic(pen)) {
        // On pixels: the lines between the points walked straight, as the
        // path below would be.
        if (!PenVisible(pen) || count < 2)
            return;
        std::vector<QPoint>& on = F->On;
        std::vector<QPoint>& off = F->Off;
        on.clear();
        off.clear();
        const QList<qreal> dashes = CosmeticPattern(pen);
        TDashWalker walker(dashes.isEmpty() ? nullptr : &dashes, PixelLimit());
        QPoint prev(points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i) {
            const QPoint cur(points[i].X, points[i].Y);
            if (cur != prev)
                walker.Line(prev, cur, on, off);
            prev = cur;
        }
        SetPixels(on, ColorToQColor(pen.Color));
        const QColor gap = OpaqueBackground() ? ColorToQColor(State().Brush.Color) : QColor();
        if (gap.isValid())
            SetPixels(off, gap);
        return;
    }
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i].X, points[i].Y);
    StrokeOutline(path);
}

void TQtCanvas::DoPolyBezier(const TPoint* points, int count)
{
    if (!Prepare(true))
        return;
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
    StrokeOutline(path);
}

void TQtCanvas::DoPolyBezierTo(const TPoint* points, int count)
{
    TPoint from = State().PenPos;
    std::vector<TPoint> all;
    all.reserve(size_t(count) + 1);
    all.push_back(from);
    all.insert(all.end(), points, points + count);
    DoPolyBezier(all.data(), int(all.size()));
}

// ---------------------------------------------------------------- figures

void TQtCanvas::DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount)
{
    if (!Prepare(true))
        return;
    QPainterPath path;
    path.setFillRule(PolyFillMode() == pfmWinding ? Qt::WindingFill : Qt::OddEvenFill);
    const TPoint* pt = points;
    for (int k = 0; k < polygonCount; ++k) {
        path.moveTo(pt[0].X, pt[0].Y);
        for (int i = 1; i < counts[k]; ++i)
            path.lineTo(pt[i].X, pt[i].Y);
        path.closeSubpath();
        pt += counts[k];
    }
    DrawFigure(path);
}

// The figure box shrunk so that a wide inside-frame pen stays inside the rectangle.
QRectF TQtCanvas::InsideBox(const TRect& r, const TPen& pen)
{
    QRectF box = FigureBox(r);
    int w = InsideFrameWidth(pen);
    if (w > 0) {
        int a = w / 2, b = (w - 1) / 2;
        box.adjust(a, a, -b, -b);
    }
    return box;
}

void TQtCanvas::DoRectangle(const TRect& r)
{
    if (r.IsEmpty())
        return;
    // Without an outline and under a plain solid brush (a page's or a
    // figure's background), the painter's colour fill of the pixels the
    // path's fill below would set: the box less its right and bottom edges.
    const TPen& outline = State().Pen;
    const TBrush& inside = State().Brush;
    QPainter& p = F->Painter;
    if (FDirectFigures && !PenVisible(outline) && outline.Mode == pmCopy && !inside.HasPattern() &&
        inside.Style == bsSolid && BrushVisible(inside) && DirectInRange() && InDirectRange(r.Left) &&
        InDirectRange(r.Top) && InDirectRange(r.Right) && InDirectRange(r.Bottom) && p.isActive() &&
        p.worldTransform().type() <= QTransform::TxTranslate) {
        if (r.Width() > 1 && r.Height() > 1 && PrepareSolidFill())
            p.fillRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), F->FillColorOf(inside.Color));
        return;
    }
    if (!Prepare(true))
        return;
    QRectF box = InsideBox(r, State().Pen);
    uint32_t pen = 0, brush = 0;
    bool fill = false;
    if (DirectFigure(pen, brush, fill) && InDirectRange(box.left()) && InDirectRange(box.top()) &&
        InDirectRange(box.right()) && InDirectRange(box.bottom())) {
        // The corners as the path below has them (a one-pixel pen keeps the box).
        TRings& rings = F->Rings;
        rings.Clear();
        const int x0 = int(box.left()), y0 = int(box.top()), x1 = int(box.right()), y1 = int(box.bottom());
        rings.Points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        rings.Counts.push_back(4);
        DrawRings(rings, false, pen, fill, brush);
        return;
    }
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.bottomRight());
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    DrawFigure(path);
}

void TQtCanvas::DoRoundRect(const TRect& r, int32_t ellipseWidth, int32_t ellipseHeight)
{
    QRectF box = InsideBox(r, State().Pen);
    QPainterPath path;
    path.addRoundedRect(box, ellipseWidth / 2.0, ellipseHeight / 2.0);
    if (r.IsEmpty() || !Prepare(true))
        return;
    DrawFigure(path);
}

void TQtCanvas::DoEllipse(const TRect& r)
{
    if (r.IsEmpty() || !Prepare(true))
        return;
    const QRectF box = InsideBox(r, State().Pen);
    // A one-pixel outline, the same on all four sides, pixel by pixel; an
    // ellipse far larger than any device (a picture zoomed far in, a damaged
    // file) by its curves, which costs the same at any size.
    constexpr qreal MaxSymmetricSize = 16384;
    const bool symmetric =
        FImage && IsCosmetic(State().Pen) && box.width() <= MaxSymmetricSize && box.height() <= MaxSymmetricSize;
    uint32_t pen = 0, brush = 0;
    bool fill = false;
    if (symmetric && DirectFigure(pen, brush, fill) && InDirectRange(box.left()) && InDirectRange(box.top())) {
        // The chain of pixels is one ring; its inside is the fill.
        TRings& rings = F->Rings;
        rings.Clear();
        EllipseChain(box, F->Quarter, F->Thin, rings.Points);
        if (!DrawRowRing(rings.Points, pen, fill, brush)) {
            rings.Counts.push_back(int(rings.Points.size()));
            DrawRings(rings, false, pen, fill, brush);
        }
        return;
    }
    QPainterPath path;
    path.addEllipse(box);
    if (symmetric)
        DrawFigure(path, SymmetricEllipse(box));
    else
        DrawFigure(path);
}

void TQtCanvas::DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end)
{
    bool closed = kind == TArcKind::Pie || kind == TArcKind::Chord;
    QRectF box = closed ? InsideBox(r, State().Pen) : FigureBox(r);
    QPainterPath path = ArcPath(kind, box, start, end, State().PenPos);
    if (r.IsEmpty() || !Prepare(true))
        return;
    if (closed)
        DrawFigure(path);
    else
        StrokeOutline(path);
}

// ---------------------------------------------------------------- areas

void TQtCanvas::DoFillRect(const TRect& rect, const TBrush& brush)
{
    QPainter& p = F->Painter;
    // A solid colour goes straight to the painter's colour fill: no brush is
    // built for the most common fill of all.
    if (!brush.HasPattern() && brush.Style == bsSolid && BrushVisible(brush)) {
        if (PrepareSolidFill())
            p.fillRect(ToQRect(rect), F->FillColorOf(brush.Color));
        return;
    }
    if (!Prepare(false))
        return;
    QBrush b = MakeBrush(brush);
    if (b.style() == Qt::NoBrush)
        return;
    p.setBackgroundMode(Qt::TransparentMode);
    p.fillRect(ToQRect(rect), b);
}

void TQtCanvas::DoFillRegion(const TRegion& region, const TBrush& brush)
{
    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    QBrush b = MakeBrush(brush);
    if (b.style() == Qt::NoBrush)
        return;
    p.setBackgroundMode(Qt::TransparentMode);
    for (const QRect& r : region.Qt())
        p.fillRect(r, b);
}

void TQtCanvas::DoInvertRegion(const TRegion& region)
{
    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    if (!F->RasterOps)
        return;
    F->SolidReady = false;
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& r : region.Qt())
        p.fillRect(r, Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtCanvas::DoDrawFocusRect(const TRect& rect)
{
    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    if (!F->RasterOps)
        return;
    // Every other pixel of the one-pixel frame inverted (a checker anchored at
    // the device origin), so drawing it twice removes it.
    static const QImage checker = [] {
        QImage img(2, 2, QImage::Format_RGB32);
        img.setPixel(0, 0, 0xFFFFFFFF);
        img.setPixel(1, 1, 0xFFFFFFFF);
        img.setPixel(1, 0, 0xFF000000);
        img.setPixel(0, 1, 0xFF000000);
        return img;
    }();
    QRegion frame = QRegion(ToQRect(rect)).subtracted(QRegion(ToQRect(InflateRect(rect, -1, -1))));
    F->SolidReady = false;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setBrushOrigin(0, 0);
    QBrush b(checker);
    for (const QRect& r : frame)
        p.fillRect(r, b);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---------------------------------------------------------------- pixels

TColor TQtCanvas::GetPixel(int32_t x, int32_t y) const
{
    x -= WindowOrigin().X;
    y -= WindowOrigin().Y;
    if (FImage && FImage->devicePixelRatio() != 1) {
        x = int32_t(x * FImage->devicePixelRatio());
        y = int32_t(y * FImage->devicePixelRatio());
    }
    if (!FImage || x < 0 || y < 0 || x >= FImage->width() || y >= FImage->height())
        return clNone;
    return QColorToColor(FImage->pixelColor(x, y));
}

void TQtCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    // No device pixel lies at the end of the range (and its 1 x 1 rectangle would overflow).
    if (color == clNone || x == INT32_MAX || y == INT32_MAX)
        return;
    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    p.fillRect(QRect(x, y, 1, 1), ColorToQColor(color));
}

// ---------------------------------------------------------------- text

TSize TQtCanvas::TextExtent(const QString& text) const { return FontTextExtent(F->FontOf(State().Font), text); }

TTextMetric TQtCanvas::GetTextMetrics() const { return FontTextMetrics(F->FontOf(State().Font)); }

void TQtCanvas::DoTextOut(
    int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options)
{
    const TFont& tfont = State().Font;
    const QFont& font = F->FontOf(tfont);
    QFontMetrics m(font);
    std::vector<int32_t> advances = dx ? std::vector<int32_t>(dx, dx + text.size()) : CharAdvances(font, text);
    int64_t sum = 0; // a long run of a large font passes the 32-bit range
    for (int32_t a : advances)
        sum += a;
    const int32_t width = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    const int32_t ascent = m.ascent(), descent = m.descent();

    // Reference point to the left end of the baseline, in the line's own frame.
    uint32_t align = State().TextAlign;
    qreal ox = 0, oy = ascent; // TA_LEFT | TA_TOP
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = 0;
    else if (align & TA_BOTTOM)
        oy = -descent;
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -(width / 2);
    else if (align & TA_RIGHT)
        ox = -width;

    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    p.save();
    if (rect && (options & ETO_OPAQUE)) {
        QColor bk = ColorToQColor(State().Brush.Color);
        if (bk.isValid())
            p.fillRect(ToQRect(*rect), bk);
    }
    if (rect && (options & ETO_CLIPPED))
        p.setClipRect(ToQRect(*rect), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.translate(x, y);
    if (tfont.Orientation != 0)
        p.rotate(-(tfont.Orientation / 10.0)); // negated as a double: any int32_t angle
    if (OpaqueBackground() && !text.isEmpty()) {
        QColor bk = ColorToQColor(State().Brush.Color);
        if (bk.isValid())
            p.fillRect(QRectF(ox, oy - ascent, width, ascent + descent), bk);
    }
    QColor color = ColorToQColor(tfont.Color);
    if (color.isValid() && !text.isEmpty()) {
        p.setFont(font);
        p.setPen(color);
        if (F->DrawGlyphRun(tfont, text, advances, ox, oy)) {
            p.restore();
            F->ClipDirty = true;
            return;
        }
        qreal cx = ox;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size()) {
                p.drawText(QPointF(cx, oy), text.mid(i, 2));
                cx += advances[size_t(i)] + advances[size_t(i + 1)];
                ++i;
                continue;
            }
            p.drawText(QPointF(cx, oy), QString(text[i]));
            cx += advances[size_t(i)];
        }
    }
    p.restore();
    F->ClipDirty = true; // restore() brought back the painter's clip; ours is set again on the next call
}

// ---------------------------------------------------------------- bitmaps

void TQtCanvas::DoStretchBitmap(
    const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask)
{
    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    QRect src = ToQRect(source);
    if (maskColor == clNone && !mask && bitmap.BoundsRect().Contains(source.TopLeft()) &&
        source.Right <= bitmap.Width() && source.Bottom <= bitmap.Height()) {
        p.drawImage(ToQRect(dest), bitmap.Image(), src);
        return;
    }
    QImage part = bitmap.Image().copy(src);
    if (maskColor != clNone || mask) {
        part = part.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ColorToQRgb(maskColor) & 0xFFFFFF;
        for (int y = 0; y < part.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            const QRgb* maskLine = nullptr;
            int sy = src.top() + y;
            if (mask && sy >= 0 && sy < mask->Height())
                maskLine = reinterpret_cast<const QRgb*>(mask->Image().constScanLine(sy));
            for (int x = 0; x < part.width(); ++x) {
                bool clear = false;
                if (maskColor != clNone && (line[x] & 0xFFFFFF) == key)
                    clear = true;
                if (maskLine) {
                    int sx = src.left() + x;
                    if (sx >= 0 && sx < mask->Width() && (maskLine[sx] & 0xFFFFFF) == 0xFFFFFF)
                        clear = true;
                }
                if (clear)
                    line[x] = 0;
            }
        }
    }
    p.drawImage(ToQRect(dest), part);
}

void TQtCanvas::DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent)
{
    QPainter& p = F->Painter;
    if (!Prepare(false))
        return;
    p.setOpacity(opacityPercent / 100.0);
    p.drawImage(ToQRect(dest), image, ToQRect(source));
    p.setOpacity(1.0);
}

QImage TQtCanvas::GrabImage(const TRect& rect) const
{
    if (!FImage)
        return QImage();
    return FImage->copy(ToQRect(OffsetRect(rect, -WindowOrigin().X, -WindowOrigin().Y)));
}

void TQtCanvas::WindowOriginChanged()
{
    if (!F->Painter.isActive())
        return;
    F->Painter.resetTransform();
    F->Painter.translate(-qreal(WindowOrigin().X), -qreal(WindowOrigin().Y));
    F->ClipDirty = true;
}

// ---------------------------------------------------------------- paths

void TQtCanvas::DoDrawPath(const TFloatPath& floatPath, TPathDraw what)
{
    QPainter& p = F->Painter;
    const QPainterPath path = floatPath.ToPainterPath(PolyFillMode());
    if (!Prepare(true))
        return;
    switch (what) {
    case TPathDraw::Stroke: StrokeOutline(path); break;
    case TPathDraw::Fill: {
        QBrush b = MakeBrush(State().Brush);
        if (b.style() != Qt::NoBrush) {
            p.setPen(Qt::NoPen);
            p.fillPath(path, b);
        }
        break;
    }
    case TPathDraw::StrokeAndFill: DrawFigure(path); break;
    }
}

} // namespace varnex
