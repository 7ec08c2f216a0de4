#pragma once

// The drawing surface every painting routine uses: a pen, a brush and a font,
// pen modes, lines, curves, figures, text, bitmaps, clip regions and paths, in
// integer device pixels.
//
// Conventions (those of the Windows drawing functions the drawings were made
// with, which the painting code relies on):
// - Coordinates are device pixels; a pixel is named by its top-left corner.
// - Rectangles exclude their right and bottom edges: Rectangle(0, 0, 10, 5)
//   touches columns 0..9 and rows 0..4. Filled without a pen the figure is one
//   pixel smaller (columns 0..8, rows 0..3).
// - Lines exclude their last point: LineTo(10, 0) from (0, 0) sets 0..9.
// - No antialiasing.
// - While a path is open (BeginPath .. EndPath), the figure and line calls add
//   to the path instead of drawing.
//
// TCanvas keeps the drawing state itself (pen, brush, font, clip region, pen
// position, fill mode, text alignment, brush origin and their saved copies,
// the window origin, and the path in the making with its flattening); an
// implementation draws the virtual operations with the state current at the
// call and receives finished paths. TQtCanvas (qt_canvas.h) paints through
// QPainter; TMetafileCanvas (metafile_canvas.h) records the same operations as
// an enhanced metafile, TWmfCanvas (wmf_canvas.h) as an old-style one.

#include "platform/bitmap.h"
#include "platform/colors.h"
#include "platform/geometry.h"
#include "platform/region.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace varnex {

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// ---------------------------------------------------------------- pen

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// How the pen's colour combines with the pixels under it.
enum TPenMode : uint8_t {
    pmBlack,       // 0
    pmWhite,       // 1
    pmNop,         // the pixel stays
    pmNot,         // NOT pixel
    pmCopy,        // pen (the default)
    pmNotCopy,     // NOT pen
    pmMergePenNot, // pen OR NOT pixel
    pmMaskPenNot,  // pen AND NOT pixel
    pmMergeNotPen, // NOT pen OR pixel
    pmMaskNotPen,  // NOT pen AND pixel
    pmMerge,       // pen OR pixel
    pmNotMerge,    // NOT (pen OR pixel)
    pmMask,        // pen AND pixel
    pmNotMask,     // NOT (pen AND pixel)
    pmXor,         // pen XOR pixel
    pmNotXor       // NOT (pen XOR pixel)
};

enum TPenEndCap : uint8_t { pecFlat, pecSquare, pecRound };
enum TPenJoin : uint8_t { pjBevel, pjMiter, pjRound };

struct TPen {
    TColor Color = clBlack;
    // Width in pixels. A cosmetic pen is one pixel wide whatever the width
    // (0 and 1 are the same); a plain pen wider than one pixel is solid with
    // round ends and joins (dashed styles draw solid); a geometric pen has the
    // given width, end caps, joins and dashes scaled by the width.
    int32_t Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool Geometric = false;
    TPenEndCap EndCap = pecRound;
    TPenJoin Join = pjRound;
    // A dash pattern of its own (dash, gap, dash, ... in pixels, repeated;
    // an odd count runs on with dash and gap swapped): when not empty it is
    // drawn in place of the style's dashes, whatever the width, with flat ends.
    std::vector<uint32_t> Dashes;
    friend bool operator==(const TPen&, const TPen&) = default;
};

// ---------------------------------------------------------------- brush

enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern brush when not empty: the bitmap is tiled from the brush
    // origin, and the colour and style are not used. A copy of the pixels
    // (shared until either side changes), so it lives as long as the brush.
    TBitmap Bitmap;
    bool HasPattern() const { return !Bitmap.Empty(); }
    friend bool operator==(const TBrush& a, const TBrush& b)
    {
        return a.Color == b.Color && a.Style == b.Style && a.Bitmap.Image() == b.Bitmap.Image() &&
               a.Bitmap.Transparent() == b.Bitmap.Transparent() &&
               a.Bitmap.RawTransparentColor() == b.Bitmap.RawTransparentColor();
    }
};

// ---------------------------------------------------------------- font

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t; // a combination of TFontStyle bits
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t RUSSIAN_CHARSET = 204;

struct TFont {
    QString Name = QStringLiteral("Arial");
    // Pixels: negative = em height, positive = cell height (ascent + descent).
    int32_t Height = -13;
    TFontStyles Style = 0;
    TFontPitch Pitch = fpDefault;
    uint8_t Charset = DEFAULT_CHARSET;
    TColor Color = clBlack;
    // Angle of the text line in tenths of a degree, counter-clockwise.
    int32_t Orientation = 0;
    // The pixels per inch that Size() and SetSize() convert with.
    int32_t PixelsPerInch = 96;

    // Size in points: -MulDiv(Height, 72, PixelsPerInch).
    int32_t Size() const;
    void SetSize(int32_t points);
    // Size in points x 1000, as documents keep it.
    int32_t SizeX1000() const;
    void SetSizeX1000(int32_t pointsX1000);

    bool operator==(const TFont& o) const
    {
        return Name == o.Name && Height == o.Height && Style == o.Style && Pitch == o.Pitch && Charset == o.Charset &&
               Color == o.Color && Orientation == o.Orientation;
    }
};

struct TTextMetric {
    int32_t Height = 0; // ascent + descent
    int32_t Ascent = 0;
    int32_t Descent = 0;
    int32_t InternalLeading = 0; // Height - em height
    int32_t ExternalLeading = 0;
    int32_t AveCharWidth = 0;
    int32_t MaxCharWidth = 0;
};

// ---------------------------------------------------------------- text flags

// Reference point of TextOut (combine one horizontal and one vertical value).
enum : uint32_t {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// DrawText / TextRect flags.
enum : uint32_t {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4, // with DT_SINGLELINE
    DT_BOTTOM = 0x8,  // with DT_SINGLELINE
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

// ExtTextOut options.
enum : uint32_t { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };

// ---------------------------------------------------------------- paths

// Point kinds of a path read back with GetPath.
enum TPathPointKind : uint8_t {
    PT_CLOSEFIGURE = 0x01, // added to the last point of a closed figure
    PT_LINETO = 0x02,
    PT_BEZIERTO = 0x04, // three in a row: two control points and the end point
    PT_MOVETO = 0x06,
};

struct TCanvasPath {
    std::vector<TPoint> Points;
    std::vector<uint8_t> Types; // TPathPointKind per point
    bool Empty() const { return Points.empty(); }
};

// A path as the canvas builds it: the same points and kinds in drawing
// coordinates before rounding (ellipses and arcs are Bezier curves whose
// points fall between pixels).
struct TFloatPath {
    std::vector<QPointF> Points;
    std::vector<uint8_t> Types; // TPathPointKind per point
    bool Empty() const { return Points.empty(); }
    // The path for painting, under the fill rule of the fill mode.
    QPainterPath ToPainterPath(TPolyFillMode mode) const;
    // The same figures with every curve replaced by line segments.
    TFloatPath Flattened() const;
};

// ---------------------------------------------------------------- canvas

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas() = default;

    // ---- drawing state (read at every drawing call)
    TPen& Pen() { return FState.Pen; }
    const TPen& Pen() const { return FState.Pen; }
    void SetPen(const TPen& pen) { FState.Pen = pen; }
    TBrush& Brush() { return FState.Brush; }
    const TBrush& Brush() const { return FState.Brush; }
    void SetBrush(const TBrush& brush)
    {
        // Most brushes of a paint are plain colours: the pattern bitmap is
        // copied only when it differs (a copy of even an empty one costs a
        // good part of a small object's fill).
        FState.Brush.Color = brush.Color;
        FState.Brush.Style = brush.Style;
        if (!SamePattern(FState.Brush.Bitmap, brush.Bitmap))
            FState.Brush.Bitmap = brush.Bitmap;
    }
    // A brush of a plain colour (and style), without a pattern.
    void SetBrush(TColor color, TBrushStyle style = bsSolid)
    {
        FState.Brush.Color = color;
        FState.Brush.Style = style;
        if (!SamePattern(FState.Brush.Bitmap, TBitmap::Blank()))
            FState.Brush.Bitmap = TBitmap();
    }
    TFont& Font() { return FState.Font; }
    const TFont& Font() const { return FState.Font; }
    void SetFont(const TFont& font) { FState.Font = font; }

    TPoint PenPos() const { return FState.PenPos; }
    void SetPenPos(TPoint p) { FState.PenPos = p; }
    TPolyFillMode PolyFillMode() const { return FState.FillMode; }
    void SetPolyFillMode(TPolyFillMode mode) { FState.FillMode = mode; }
    // TA_* flags for TextOut (TA_LEFT | TA_TOP by default).
    uint32_t TextAlign() const { return FState.TextAlign; }
    void SetTextAlign(uint32_t align) { FState.TextAlign = align; }
    // Where hatch and pattern brushes are anchored.
    TPoint BrushOrigin() const { return FState.BrushOrigin; }
    void SetBrushOrigin(TPoint p) { FState.BrushOrigin = p; }

    // Text and dashed lines fill their background with the brush colour when
    // the brush is solid, and leave it alone otherwise.
    bool OpaqueBackground() const { return FState.Brush.Style == bsSolid && !FState.Brush.HasPattern(); }

    // The drawing coordinate that lands on the device's top-left pixel (0, 0
    // at first). Clip regions, pixels and bounds are in drawing coordinates.
    // Not part of the saved state.
    void SetWindowOrigin(TPoint origin);
    TPoint WindowOrigin() const { return FWindowOrigin; }

    // Saves the whole state (pen, brush, font, clip, pen position, modes);
    // returns the new save depth (1 for the first save).
    int SaveState();
    // Restores the state saved at depth level (negative: relative to the top,
    // -1 the last one). Saves above it are dropped. False when there is none.
    bool RestoreState(int level = -1);
    int SaveDepth() const { return int(FSaved.size()); }

    // ---- clipping (an empty optional: no clip, everything can be painted)
    const std::optional<TRegion>& ClipRegion() const { return FState.Clip; }
    // A copy of the clip region, or nothing when there is no clip.
    std::optional<TRegion> GetClipRegion() const { return FState.Clip; }
    // Selects a copy of the region as the clip; nullptr removes the clip.
    void SelectClipRegion(const TRegion* region);
    void SelectClipRegion(const std::optional<TRegion>& region) { SelectClipRegion(region ? &*region : nullptr); }
    // Combines the clip with a region (with no clip, rcAnd selects the region).
    void ExtSelectClipRegion(const TRegion& region, TRegionCombine mode);
    void IntersectClipRect(const TRect& rect);
    void ExcludeClipRect(const TRect& rect);
    // The smallest rectangle around what may be painted: the clip's box, or the
    // device bounds without a clip.
    TRect ClipRect() const;
    bool HasClip() const { return FState.Clip.has_value(); }

    // Size of the drawing surface in pixels (empty when unbounded).
    virtual TRect DeviceBounds() const = 0;

    // ---- lines and curves
    void MoveTo(int32_t x, int32_t y);
    // A line from the pen position, without its end point; moves the pen there.
    void LineTo(int32_t x, int32_t y);
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), int(points.size())); }
    // Cubic Bezier curves: points 0, then (control, control, end) per curve.
    void PolyBezier(const TPoint* points, int count);
    void PolyBezier(const std::vector<TPoint>& points) { PolyBezier(points.data(), int(points.size())); }
    // Curves from the pen position: (control, control, end) per curve; moves the pen.
    void PolyBezierTo(const TPoint* points, int count);
    void PolyBezierTo(const std::vector<TPoint>& points) { PolyBezierTo(points.data(), int(points.size())); }

    // ---- figures (outline with the pen, interior with the brush)
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }
    // Several closed polygons filled as one figure under the fill mode.
    void PolyPolygon(const TPoint* points, const int* counts, int polygonCount);
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Corners rounded by ellipses ellipseWidth x ellipseHeight.
    void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth, int32_t ellipseHeight);
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Arc of the ellipse in (x1, y1, x2, y2), counter-clockwise from the ray
    // through (x3, y3) to the ray through (x4, y4), both from the centre.
    void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    // The same arc with a line from the pen position to its start; the pen
    // moves to its end.
    void ArcTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    // The arc closed by the two radii.
    void Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    // The arc closed by its chord.
    void Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);

    // ---- areas without the pen
    // Fills the rectangle with the brush (right and bottom excluded).
    void FillRect(const TRect& rect);
    // A one-pixel frame inside the rectangle, in the brush colour.
    void FrameRect(const TRect& rect);
    // Inverts the pixels of the rectangle.
    void InvertRect(const TRect& rect);
    // A dotted frame that a second call with the same rectangle removes.
    void DrawFocusRect(const TRect& rect);
    void FillRegion(const TRegion& region, const TBrush& brush);
    void FrameRegion(const TRegion& region, const TBrush& brush, int32_t width, int32_t height);
    void InvertRegion(const TRegion& region);

    // ---- pixels
    virtual TColor GetPixel(int32_t x, int32_t y) const = 0; // clNone outside the surface
    virtual void SetPixel(int32_t x, int32_t y, TColor color) = 0;

    // ---- text (drawn in the font colour; background after OpaqueBackground())
    // Text at (x, y) taken as the TextAlign reference point; the pen position
    // is not used or moved.
    void TextOut(int32_t x, int32_t y, const QString& text);
    // Text clipped to the rectangle; unless the brush is clear the rectangle is
    // filled with the brush colour first.
    void TextRect(const TRect& rect, int32_t x, int32_t y, const QString& text);
    // Text in a rectangle with DT_* alignment and wrapping flags. Returns the
    // height of the text. With DT_CALCRECT nothing is drawn and the rectangle
    // is set to the text's extent (its width becomes that of the longest line).
    // Lines break at CR, LF, CR LF and LF CR; with DT_WORDBREAK also at blanks
    // (a word longer than the width stays whole); DT_EXPANDTABS sets tab stops
    // every eight characters; without DT_NOPREFIX "&" marks are removed.
    int32_t DrawText(const QString& text, TRect& rect, uint32_t flags);
    int32_t TextRect(TRect& rect, const QString& text, uint32_t flags) { return DrawText(text, rect, flags); }
    // Text with explicit advances: dx[i] pixels from character i to i + 1
    // (nullptr: the font's own advances). ETO_OPAQUE fills the rectangle with
    // the brush colour first; ETO_CLIPPED clips the text to it.
    void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, const QString& text, const int32_t* dx);

    // Extent of one line of text in the current font (no line breaks).
    virtual TSize TextExtent(const QString& text) const = 0;
    int32_t TextWidth(const QString& text) const { return TextExtent(text).cx; }
    int32_t TextHeight(const QString& text) const { return TextExtent(text).cy; }
    virtual TTextMetric GetTextMetrics() const = 0;

    // ---- bitmaps
    // The bitmap at (x, y); a transparent bitmap leaves out its transparent colour.
    void Draw(int32_t x, int32_t y, const TBitmap& bitmap);
    // The whole bitmap stretched into the rectangle.
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    // A piece of the bitmap stretched into the rectangle (transparent as above).
    void StretchDraw(const TRect& dest, const TBitmap& bitmap, const TRect& source);
    // A piece of the bitmap stretched into the rectangle without the pixels of
    // maskColor, whatever the bitmap's own transparency setting.
    void DrawMasked(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor);
    // A piece of the bitmap stretched into the rectangle, keeping only the pixels
    // where the mask (same size as the bitmap) is not white.
    void DrawWithMask(const TRect& dest, const TBitmap& bitmap, const TRect& source, const TBitmap& mask);
    // A piece of an image with alpha (any format; premultiplied ARGB32 is fastest)
    // laid over the canvas: source over destination, at opacity percent
    // (100: as it is, 0 or less: nothing).
    void AlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent);
    // Pixels of another canvas copied to this one (nearest pixel when stretched).
    // Only canvases that can read their pixels can be a source.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    // ---- paths
    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    bool PathOpen() const { return FPathOpen; }
    // True when a closed path (EndPath done) waits to be used.
    bool HasPath() const { return FPathReady; }
    // These use up the path.
    void StrokePath();
    void FillPath();
    void StrokeAndFillPath();
    // The path (under the fill mode) combined with the clip; an empty path
    // gives an empty clip with rcAnd and rcCopy.
    void SelectClipPath(TRegionCombine mode);
    // The path's curves as line segments (the path stays).
    void FlattenPath();
    // The closed path's points and kinds (empty without a closed path).
    TCanvasPath GetPath() const;
    // The area of the path under the fill mode; uses up the path.
    TRegion PathToRegion();

protected:
    struct TState {
        TPen Pen;
        TBrush Brush;
        TFont Font;
        std::optional<TRegion> Clip;
        TPoint PenPos;
        TPolyFillMode FillMode = pfmAlternate;
        uint32_t TextAlign = TA_LEFT | TA_TOP;
        TPoint BrushOrigin;
    };
    const TState& State() const { return FState; }

    enum class TPathDraw { Stroke, Fill, StrokeAndFill };
    enum class TArcKind { Arc, ArcTo, Pie, Chord };

    // ---- what an implementation draws or records, with the pen, brush, font,
    // clip and modes of State(). While PathOpen() the canvas itself adds the
    // figure, line and text calls to its path and calls none of these (GDI
    // rules: MoveTo, Polyline, PolyBezier and the closed figures start new
    // figures; LineTo, PolyBezierTo and ArcTo continue the current one); an
    // implementation receives the finished path in DoDrawPath.
    virtual void DoMoveTo(TPoint p) = 0;
    // A line from the pen position (State().PenPos) to p.
    virtual void DoLineTo(TPoint p) = 0;
    virtual void DoPolyline(const TPoint* points, int count) = 0;
    // points[0] is the start; then (control, control, end) per curve.
    virtual void DoPolyBezier(const TPoint* points, int count) = 0;
    // Starts at the pen position; (control, control, end) per curve.
    virtual void DoPolyBezierTo(const TPoint* points, int count) = 0;
    virtual void DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount) = 0;
    virtual void DoRectangle(const TRect& r) = 0;
    virtual void DoRoundRect(const TRect& r, int32_t ellipseWidth, int32_t ellipseHeight) = 0;
    virtual void DoEllipse(const TRect& r) = 0;
    // start and end are the points of the two rays (not yet on the ellipse).
    virtual void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) = 0;
    // Never part of a path.
    virtual void DoFillRect(const TRect& rect, const TBrush& brush) = 0;
    virtual void DoFillRegion(const TRegion& region, const TBrush& brush) = 0;
    virtual void DoInvertRegion(const TRegion& region) = 0;
    virtual void DoDrawFocusRect(const TRect& rect) = 0;
    // One line of text; (x, y) is the TextAlign reference point; dx may be
    // nullptr. options: ETO_OPAQUE fills rect with the brush colour first,
    // ETO_CLIPPED clips the text to rect. With OpaqueBackground() the text's
    // own cells are filled with the brush colour.
    virtual void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options) = 0;
    // The source part of the bitmap into dest. maskColor: pixels of that colour
    // are left out (clNone: none). mask: pixels where it is white are left out.
    virtual void DoStretchBitmap(
        const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask) = 0;
    virtual void DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent) = 0;
    // The pixels under rect as an image (a null image when this canvas cannot
    // be read).
    virtual QImage GrabImage(const TRect& rect) const = 0;
    // Strokes and/or fills a finished path (StrokePath, FillPath,
    // StrokeAndFillPath), under PolyFillMode().
    virtual void DoDrawPath(const TFloatPath& path, TPathDraw what) = 0;
    // Called after the clip in State() changed (also by RestoreState).
    virtual void ClipChanged() {}
    // Called after the window origin changed.
    virtual void WindowOriginChanged() {}

    // ---- figure geometry shared by the implementations
    // The ellipse box of a figure given with exclusive right and bottom: its
    // outline passes through the first and the last pixel.
    static QRectF FigureBox(const TRect& r);
    // Parametric angle (degrees, counter-clockwise) of the ray from the box
    // centre through p.
    static qreal RayAngle(const QRectF& box, TPoint p);
    // The outline of an arc figure in the box (ArcTo starts at from).
    static QPainterPath ArcPath(TArcKind kind, const QRectF& box, TPoint start, TPoint end, TPoint from);
    // The advance of every character in whole pixels, each rounded by itself
    // (the second half of a surrogate pair gets 0).
    static std::vector<int32_t> CharAdvances(const QFont& font, const QString& text);
    // Text extent and metrics of a font (the sum of CharAdvances; ascent plus descent).
    static TSize FontTextExtent(const QFont& font, const QString& text);
    static TTextMetric FontTextMetrics(const QFont& font);
    // The text's outline as a path: (x, y) the TextAlign reference point.
    QPainterPath TextPath(int32_t x, int32_t y, const QString& text, const int32_t* dx) const;

    // DrawText's line breaking and placement, on TextExtent: the same for
    // every implementation. Draws through DoTextOut unless DT_CALCRECT.
    int32_t LayoutText(const QString& text, TRect& rect, uint32_t flags);

private:
    // Two pattern bitmaps that are both empty, with the same settings: a copy
    // of one over the other changes nothing.
    static bool SamePattern(const TBitmap& a, const TBitmap& b)
    {
        return a.Image().isNull() && b.Image().isNull() && a.Transparent() == b.Transparent() &&
               a.RawTransparentColor() == b.RawTransparentColor();
    }

    void AddArc(TArcKind kind, const TRect& r, TPoint start, TPoint end);
    void AddText(int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options);
    void UsePath(TPathDraw what);
    // The path in the making.
    void PathAdd(QPointF p, uint8_t type);
    void PathContinueFrom(QPointF p);
    void PathClose();
    void PathClear();
    void PathAddRun(const TPoint* points, int count, uint8_t type);
    void PathAppend(const QPainterPath& path, bool continueFigure);

    TState FState;
    std::vector<TState> FSaved;
    TPoint FWindowOrigin;
    TFloatPath FPath;
    bool FFigureOpen = false;
    bool FPathOpen = false;
    bool FPathReady = false;
};

} // namespace varnex
