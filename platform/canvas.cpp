/*
 * Front end of a GDI-style drawing surface. Each drawing call checks and normalizes its arguments,
 * then either records geometry into FPath while a path is being built (BeginPath to EndPath) or
 * hands it to the Do* backend methods. FState holds pen position, clip region, brush, font, text
 * alignment and fill mode, and SaveState/RestoreState keep a stack of copies of it. After EndPath
 * the recorded path is used up once by the stroke and fill calls, SelectClipPath or PathToRegion;
 * FlattenPath and GetPath work on it in place. DrawText's layout and the font metrics come from Qt
 * font metrics.
 */
#include "platform/canvas.h"

#include "platform/fonts.h"
#include "platform/win_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <QFontMetrics>
#include <QLineF>
#include <QStringList>
#include <QTransform>

namespace varnex {

// ---------------------------------------------------------------- font sizes

namespace {
// Resolutions of zero or below fall back to 96, so MulDiv never divides by zero.
int32_t SafePpi(int32_t ppi) { return ppi > 0 ? ppi : 96; }

TRect Normalized(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
} // namespace

// A negative Height is a character height in pixels, and Size converts it to points. Example:
// Height -16 at 96 ppi gives 12, and SetSize(12) gives back -16. The X1000 forms work in
// thousandths of a point.
int32_t TFont::Size() const { return -MulDiv(Height, 72, SafePpi(PixelsPerInch)); }
void TFont::SetSize(int32_t points) { Height = -MulDiv(points, SafePpi(PixelsPerInch), 72); }
int32_t TFont::SizeX1000() const { return -MulDiv(Height, 72000, SafePpi(PixelsPerInch)); }
void TFont::SetSizeX1000(int32_t pointsX1000) { Height = -MulDiv(pointsX1000, SafePpi(PixelsPerInch), 72000); }

// ---------------------------------------------------------------- state

int TCanvas::SaveState()
{
    // Returns the new depth, 1 for the first save; that number is a level RestoreState accepts.
    FSaved.push_back(FState);
    return int(FSaved.size());
}

bool TCanvas::RestoreState(int level)
{
    int depth = int(FSaved.size());
    // Negative levels count back from the top. Example: at depth 3, -1 restores save 3 and -3
    // restores save 1. The chosen save and every save above it are dropped.
    int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return false;
    // Compared before FState is overwritten, so ClipChanged runs only when the restored clip
    // differs.
    bool clipChanged = !(FSaved[size_t(target - 1)].Clip == FState.Clip);
    FState = FSaved[size_t(target - 1)];
    FSaved.resize(size_t(target - 1));
    if (clipChanged)
        ClipChanged();
    return true;
}

// ---------------------------------------------------------------- clipping

void TCanvas::SelectClipRegion(const TRegion* region)
{
    if (region)
        FState.Clip = *region;
    else
        FState.Clip.reset();
    ClipChanged();
}

void TCanvas::ExtSelectClipRegion(const TRegion& region, TRegionCombine mode)
{
    // No clip stands for the whole device, so excluding from it needs a base: the device bounds,
    // or a ±0x3FFFFFFF rectangle when those are empty. Any other mode takes the region itself as
    // the clip.
    if (!FState.Clip) {
        if (mode == rcDiff) {
            TRect bounds = DeviceBounds();
            if (bounds.IsEmpty())
                bounds = {-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};
            FState.Clip = TRegion(bounds).Subtracted(region);
        } else {
            FState.Clip = region;
        }
    } else {
        FState.Clip->Combine(region, mode);
    }
    ClipChanged();
}

void TCanvas::IntersectClipRect(const TRect& rect) { ExtSelectClipRegion(TRegion(rect), rcAnd); }

void TCanvas::ExcludeClipRect(const TRect& rect) { ExtSelectClipRegion(TRegion(rect), rcDiff); }

// The clip's bounding box, or the device bounds when there is no clip.
TRect TCanvas::ClipRect() const
{
    if (FState.Clip)
        return FState.Clip->GetBox();
    return DeviceBounds();
}

// ---------------------------------------------------------------- lines

void TCanvas::SetWindowOrigin(TPoint origin)
{
    if (origin == FWindowOrigin)
        return;
    FWindowOrigin = origin;
    WindowOriginChanged();
}

void TCanvas::MoveTo(int32_t x, int32_t y)
{
    // Inside a path a move only records a point; the pen position is updated either way.
    if (FPathOpen)
        PathAdd(QPointF(x, y), PT_MOVETO);
    else
        DoMoveTo({x, y});
    FState.PenPos = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y)
{
    if (FPathOpen) {
        // Starts a new figure at the pen when the open figure does not end there, so the line
        // always has its start point in the path.
        PathContinueFrom(QPointF(FState.PenPos.X, FState.PenPos.Y));
        PathAdd(QPointF(x, y), PT_LINETO);
    } else {
        DoLineTo({x, y});
    }
    FState.PenPos = {x, y};
}

void TCanvas::Polyline(const TPoint* points, int count)
{
    // Polyline, PolyBezier and PolyPolygon leave the pen position as it was; only MoveTo, LineTo,
    // PolyBezierTo and ArcTo move it.
    if (!points || count < 2)
        return;
    if (FPathOpen)
        PathAddRun(points, count, PT_LINETO);
    else
        DoPolyline(points, count);
}

void TCanvas::PolyBezier(const TPoint* points, int count)
{
    // A Bezier needs a start point plus three points per segment (4, 7, 10, ...); other counts
    // draw nothing.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    if (FPathOpen)
        PathAddRun(points, count, PT_BEZIERTO);
    else
        DoPolyBezier(points, count);
}

void TCanvas::PolyBezierTo(const TPoint* points, int count)
{
    // The curve continues from the pen, so only whole segments of three points are accepted.
    if (!points || count < 3 || count % 3 != 0)
        return;
    if (FPathOpen) {
        PathContinueFrom(QPointF(FState.PenPos.X, FState.PenPos.Y));
        for (int i = 0; i < count; ++i)
            PathAdd(QPointF(points[i].X, points[i].Y), PT_BEZIERTO);
    } else {
        DoPolyBezierTo(points, count);
    }
    FState.PenPos = points[count - 1];
}

// ---------------------------------------------------------------- figures

void TCanvas::Polygon(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    PolyPolygon(points, &count, 1);
}

void TCanvas::PolyPolygon(const TPoint* points, const int* counts, int polygonCount)
{
    if (!points || !counts || polygonCount < 1)
        return;
    // A single polygon with fewer than two points rejects the whole call.
    for (int i = 0; i < polygonCount; ++i)
        if (counts[i] < 2)
            return;
    if (FPathOpen) {
        const TPoint* pt = points;
        // Each polygon becomes its own closed figure in the path.
        for (int k = 0; k < polygonCount; ++k) {
            PathAddRun(pt, counts[k], PT_LINETO);
            PathClose();
            pt += counts[k];
        }
        return;
    }
    DoPolyPolygon(points, counts, polygonCount);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Corner order does not matter. Example: (10,5,0,0) becomes (0,0,10,5).
    const TRect r = Normalized(x1, y1, x2, y2);
    if (!FPathOpen) {
        DoRectangle(r);
        return;
    }
    // Counter-clockwise from the top-right corner.
    const QRectF box = FigureBox(r);
    PathAdd(box.topRight(), PT_MOVETO);
    PathAdd(box.topLeft(), PT_LINETO);
    PathAdd(box.bottomLeft(), PT_LINETO);
    PathAdd(box.bottomRight(), PT_LINETO);
    PathClose();
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth, int32_t ellipseHeight)
{
    // |INT32_MIN| does not fit: such a corner is as large as the largest one.
    auto size = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); };
    const TRect r = Normalized(x1, y1, x2, y2);
    if (!FPathOpen) {
        DoRoundRect(r, size(ellipseWidth), size(ellipseHeight));
        return;
    }
    QPainterPath path;
    path.addRoundedRect(FigureBox(r), size(ellipseWidth) / 2.0, size(ellipseHeight) / 2.0);
    PathAppend(path, false);
    PathClose();
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TRect r = Normalized(x1, y1, x2, y2);
    if (!FPathOpen) {
        DoEllipse(r);
        return;
    }
    QPainterPath path;
    path.addEllipse(FigureBox(r));
    PathAppend(path, false);
    PathClose();
}

void TCanvas::AddArc(TArcKind kind, const TRect& r, TPoint start, TPoint end)
{
    if (!FPathOpen) {
        DoArc(kind, r, start, end);
        return;
    }
    // Only ArcTo joins its arc to the open figure, with a line from the pen. Pie and Chord become
    // closed figures.
    PathAppend(ArcPath(kind, FigureBox(r), start, end, FState.PenPos), kind == TArcKind::ArcTo);
    if (kind == TArcKind::Pie || kind == TArcKind::Chord)
        PathClose();
}

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    AddArc(TArcKind::Arc, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

void TCanvas::ArcTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    TRect r = Normalized(x1, y1, x2, y2);
    AddArc(TArcKind::ArcTo, r, {x3, y3}, {x4, y4});
    // The pen ends where the ray through (x4, y4) meets the ellipse.
    double rx = (double(r.Right) - r.Left) / 2.0, ry = (double(r.Bottom) - r.Top) / 2.0;
    double cx = r.Left + rx, cy = r.Top + ry;
    double dx = double(x4) - cx, dy = double(y4) - cy;
    if (rx > 0 && ry > 0 && (dx != 0 || dy != 0)) {
        double t = std::atan2(dy / ry, dx / rx);
        FState.PenPos = {int32_t(Round(cx + rx * std::cos(t))), int32_t(Round(cy + ry * std::sin(t)))};
    }
}

void TCanvas::Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    AddArc(TArcKind::Pie, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

void TCanvas::Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    AddArc(TArcKind::Chord, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

// ---------------------------------------------------------------- areas

void TCanvas::FillRect(const TRect& rect)
{
    // An empty rectangle draws nothing, here and in the other area calls.
    if (!rect.IsEmpty())
        DoFillRect(rect, FState.Brush);
}

void TCanvas::FrameRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    // A one-pixel frame: the rectangle minus itself shrunk by 1 on each side.
    TRegion frame = TRegion(rect).Subtracted(TRegion(InflateRect(rect, -1, -1)));
    DoFillRegion(frame, FState.Brush);
}

void TCanvas::InvertRect(const TRect& rect)
{
    if (!rect.IsEmpty())
        DoInvertRegion(TRegion(rect));
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    if (!rect.IsEmpty())
        DoDrawFocusRect(rect);
}

void TCanvas::FillRegion(const TRegion& region, const TBrush& brush)
{
    if (!region.IsEmpty())
        DoFillRegion(region, brush);
}

void TCanvas::FrameRegion(const TRegion& region, const TBrush& brush, int32_t width, int32_t height)
{
    if (region.IsEmpty() || width <= 0 || height <= 0)
        return;
    // The frame is the region less the region shrunk by width and height.
    TRegion inner = region.Intersected(region.Offsetted(width, 0))
                        .Intersected(region.Offsetted(-width, 0))
                        .Intersected(region.Offsetted(0, height))
                        .Intersected(region.Offsetted(0, -height));
    DoFillRegion(region.Subtracted(inner), brush);
}

void TCanvas::InvertRegion(const TRegion& region)
{
    if (!region.IsEmpty())
        DoInvertRegion(region);
}

// ---------------------------------------------------------------- text

void TCanvas::TextOut(int32_t x, int32_t y, const QString& text)
{
    if (!text.isEmpty())
        AddText(x, y, text, nullptr, nullptr, 0);
}

void TCanvas::AddText(int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options)
{
    if (!FPathOpen) {
        DoTextOut(x, y, text, dx, rect, options);
        return;
    }
    PathAppend(TextPath(x, y, text, dx), false);
    // After text no figure is open, so a following LineTo starts a new figure at the pen.
    FFigureOpen = false;
}

void TCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, const QString& text)
{
    // Always clipped to rect; the background is painted unless the brush is clear.
    uint32_t options = ETO_CLIPPED;
    if (FState.Brush.Style != bsClear)
        options |= ETO_OPAQUE;
    AddText(x, y, text, nullptr, &rect, options);
}

int32_t TCanvas::DrawText(const QString& text, TRect& rect, uint32_t flags) { return LayoutText(text, rect, flags); }

void TCanvas::ExtTextOut(
    int32_t x, int32_t y, uint32_t options, const TRect* rect, const QString& text, const int32_t* dx)
{
    // Without a rectangle there is nothing to clip to or fill. With ETO_OPAQUE, empty text still
    // fills the rectangle.
    if (!rect)
        options &= ~(ETO_OPAQUE | ETO_CLIPPED);
    if (text.isEmpty() && !(options & ETO_OPAQUE))
        return;
    AddText(x, y, text, dx, rect, options);
}

namespace {

// Splits text into the lines its CR, LF, CR LF and LF CR end.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // A CR followed by LF, or LF followed by CR, ends one line; two equal characters end two
        // lines. Example: "a\r\n\r\nb" gives a, an empty line, and b. A trailing break gives a
        // final empty line.
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            if (i + 1 < text.size()) {
                QChar n = text[i + 1];
                if ((n == u'\r' || n == u'\n') && n != c)
                    ++i;
            }
        } else {
            line.append(c);
        }
    }
    lines.append(line);
    return lines;
}

// Removes the "&" prefix marks ("&&" stands for one "&").
QString StripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone & is dropped, including one at the end. Example: "&File" becomes File, and "A&&B"
        // becomes A&B.
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.append(u'&');
                ++i;
            }
            continue;
        }
        out.append(text[i]);
    }
    return out;
}

QString ExpandTabs(const QString& text)
{
    if (!text.contains(u'\t'))
        return text;
    QString out;
    for (QChar c : text) {
        if (c == u'\t') {
            // Pads with at least one space up to the next multiple of 8 characters of output so
            // far. Example: "ab\t" becomes ab plus 6 spaces, and a tab at column 8 gives 8 spaces.
            do
                out.append(u' ');
            while (out.size() % 8 != 0);
        } else {
            out.append(c);
        }
    }
    return out;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

// Strips prefix marks, expands tabs, and splits the text into paragraphs (one line for
// DT_SINGLELINE). It wraps them to the rectangle width, applies the end ellipsis, then either
// measures (DT_CALCRECT) or draws each line with TextAlign forced to top left. Returns the text
// height, plus the vertical offset when single-line text is drawn centred or at the bottom.
int32_t TCanvas::LayoutText(const QString& source, TRect& rect, uint32_t flags)
{
    QString text = source;
    if (!(flags & DT_NOPREFIX))
        text = StripPrefixes(text);
    if (flags & DT_EXPANDTABS)
        text = ExpandTabs(text);

    QStringList paragraphs;
    if (flags & DT_SINGLELINE) {
        QString single = text;
        single.remove(u'\r');
        single.remove(u'\n');
        paragraphs.append(single);
    } else {
        paragraphs = SplitLines(text);
    }

    const int32_t width = rect.Right - rect.Left;
    QStringList lines;
    bool wrap = (flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE);
    for (const QString& para : paragraphs) {
        if (!wrap) {
            lines.append(para);
            continue;
        }
        // Greedy breaking at blanks; a word longer than the width stays whole
        // on its own line. Blanks at a break are dropped.
        qsizetype start = 0;
        const qsizetype n = para.size();
        if (n == 0) {
            lines.append(QString());
            continue;
        }
        while (start < n) {
            qsizetype lastFit = -1; // end (exclusive) of the longest fitting piece that ends a word
            qsizetype i = start;
            while (i < n) {
                // advance over one word and its following blanks
                qsizetype wordEnd = i;
                while (wordEnd < n && !IsBlank(para[wordEnd]))
                    ++wordEnd;
                // The piece runs from start to the end of the next word. It is rejected only when
                // an earlier piece already fits, so the first word always goes on the line.
                // Example: a width that holds "aa bb" but not "aa bb cc" gives "aa bb" and then
                // "cc".
                if (TextWidth(para.mid(start, wordEnd - start)) > width && lastFit >= 0)
                    break;
                lastFit = wordEnd;
                i = wordEnd;
                while (i < n && IsBlank(para[i]))
                    ++i;
                if (lastFit == start) // leading blanks only so far
                    lastFit = i;
            }
            qsizetype end = lastFit < 0 ? n : lastFit;
            if (end <= start)
                end = std::max(start + 1, i); // always make progress
            lines.append(para.mid(start, end - start));
            start = end;
            while (start < n && IsBlank(para[start]))
                ++start;
        }
    }

    TTextMetric tm = GetTextMetrics();
    // External leading is added only with DT_EXTERNALLEADING.
    int32_t lineHeight = tm.Height + ((flags & DT_EXTERNALLEADING) ? tm.ExternalLeading : 0);
    if (lines.isEmpty())
        lines.append(QString());

    // The ellipsis applies only to unwrapped lines. Characters are dropped from the end until the
    // line plus "..." fits, possibly down to "..." alone.
    if ((flags & DT_END_ELLIPSIS) && (flags & DT_SINGLELINE || !wrap)) {
        const QString dots = QStringLiteral("...");
        for (QString& line : lines) {
            if (TextWidth(line) <= width)
                continue;
            while (!line.isEmpty() && TextWidth(line + dots) > width)
                line.chop(1);
            line += dots;
        }
    }

    int32_t maxWidth = 0;
    std::vector<int32_t> widths;
    widths.reserve(size_t(lines.size()));
    for (const QString& line : lines) {
        int32_t w = line.isEmpty() ? 0 : TextWidth(line);
        widths.push_back(w);
        maxWidth = std::max(maxWidth, w);
    }
    const int32_t totalHeight = lineHeight * int32_t(lines.size());

    if (flags & DT_CALCRECT) {
        // A single empty line measures as zero wide but still one line high.
        if (!lines.isEmpty() && !(lines.size() == 1 && lines[0].isEmpty()))
            rect.Right = rect.Left + maxWidth;
        else
            rect.Right = rect.Left;
        rect.Bottom = rect.Top + totalHeight;
        return totalHeight;
    }

    int32_t y = rect.Top;
    if (flags & DT_SINGLELINE) {
        // Vertical centring and bottom alignment apply only to single-line text. Example: a
        // rectangle 30 high with line height 16 puts a centred line at top + 7.
        if (flags & DT_VCENTER)
            y = rect.Top + (rect.Bottom - rect.Top - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = rect.Bottom - lineHeight;
    }
    const int32_t top = y;
    uint32_t savedAlign = FState.TextAlign;
    // AddText places text by the current alignment, so it is forced to top left for the layout and
    // restored afterwards.
    FState.TextAlign = TA_LEFT | TA_TOP;
    uint32_t options = (flags & DT_NOCLIP) ? 0u : uint32_t(ETO_CLIPPED);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int32_t x = rect.Left;
        if (flags & DT_CENTER)
            x = rect.Left + (width - widths[size_t(i)]) / 2;
        else if (flags & DT_RIGHT)
            x = rect.Right - widths[size_t(i)];
        if (!lines[i].isEmpty())
            AddText(x, y, lines[i], nullptr, (flags & DT_NOCLIP) ? nullptr : &rect, options);
        y += lineHeight;
    }
    FState.TextAlign = savedAlign;
    // Counted from rect.Top, so the offset is included. Example: 7 + 16 = 23 in the example above.
    return (top - rect.Top) + totalHeight;
}

// ---------------------------------------------------------------- bitmaps

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    // Natural size at (x, y), with the whole bitmap as source.
    StretchDraw({x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap, bitmap.BoundsRect());
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) { StretchDraw(dest, bitmap, bitmap.BoundsRect()); }

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap, const TRect& source)
{
    if (bitmap.Empty() || dest.IsEmpty() || source.IsEmpty())
        return;
    // A transparent bitmap passes its key colour; clNone keys nothing out.
    DoStretchBitmap(dest, bitmap, source, bitmap.Transparent() ? bitmap.TransparentColor() : clNone, nullptr);
}

void TCanvas::DrawMasked(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor)
{
    if (bitmap.Empty() || dest.IsEmpty() || source.IsEmpty())
        return;
    DoStretchBitmap(dest, bitmap, source, maskColor, nullptr);
}

void TCanvas::DrawWithMask(const TRect& dest, const TBitmap& bitmap, const TRect& source, const TBitmap& mask)
{
    // The mask must match the bitmap's size, or nothing is drawn.
    if (bitmap.Empty() || dest.IsEmpty() || source.IsEmpty() || mask.Width() != bitmap.Width() ||
        mask.Height() != bitmap.Height())
        return;
    DoStretchBitmap(dest, bitmap, source, clNone, &mask);
}

void TCanvas::AlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent)
{
    if (image.isNull() || dest.IsEmpty() || source.IsEmpty() || opacityPercent <= 0)
        return;
    // Opacity at or below 0 draws nothing; above 100 it is capped at 100.
    DoAlphaBlend(dest, image, source, std::min(opacityPercent, 100));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    if (dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    // The source pixels are taken as an image and drawn as a bitmap through the same stretch call
    // as the other bitmap methods.
    QImage pixels = source.GrabImage(sourceRect);
    if (pixels.isNull())
        return;
    TBitmap bitmap(pixels);
    DoStretchBitmap(dest, bitmap, bitmap.BoundsRect(), clNone, nullptr);
}

// ---------------------------------------------------------------- figure geometry

QRectF TCanvas::FigureBox(const TRect& r)
{
    // In floating point: the width of a rectangle spanning the 32-bit range does not fit an int.
    return QRectF(r.Left, r.Top, double(r.Right) - r.Left - 1, double(r.Bottom) - r.Top - 1);
}

// Gives p's angle in Qt's convention: degrees, counter-clockwise, y up, hence -dy. Dividing by the
// radii measures the angle in the ellipse's own terms. Example: a 100 × 50 box centred at (50,25)
// and p = (50,0) give atan2(1,0), which is 90. A degenerate box, or p at the centre, gives 0.
qreal TCanvas::RayAngle(const QRectF& box, TPoint p)
{
    qreal rx = box.width() / 2, ry = box.height() / 2;
    qreal dx = p.X - box.center().x(), dy = p.Y - box.center().y();
    if (rx <= 0 || ry <= 0 || (dx == 0 && dy == 0))
        return 0;
    return std::atan2(-dy / ry, dx / rx) * 180.0 / M_PI;
}

QPainterPath TCanvas::ArcPath(TArcKind kind, const QRectF& box, TPoint start, TPoint end, TPoint from)
{
    const qreal a1 = RayAngle(box, start);
    const qreal a2 = RayAngle(box, end);
    // The sweep is forced into (0, 360], so arcs run counter-clockwise from start to end, and
    // equal angles give a full ellipse.
    qreal sweep = a2 - a1;
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    switch (kind) {
    case TArcKind::Arc:
    // Arc and Chord begin on the ellipse. ArcTo begins at the pen, so its first segment is a line
    // to the arc. Pie begins at the centre, so both radii are drawn once it is closed.
    case TArcKind::Chord: path.arcMoveTo(box, a1); break;
    case TArcKind::ArcTo: path.moveTo(from.X, from.Y); break;
    case TArcKind::Pie: path.moveTo(box.center()); break;
    }
    path.arcTo(box, a1, sweep);
    if (kind == TArcKind::Pie || kind == TArcKind::Chord)
        path.closeSubpath();
    return path;
}

std::vector<int32_t> TCanvas::CharAdvances(const QFont& font, const QString& text)
{
    QFontMetricsF m(font);
    std::vector<int32_t> result(size_t(text.size()), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured as one character. Its advance sits at the high surrogate
        // and the low one keeps 0, so there is still one entry per UTF-16 unit, as TextPath
        // expects.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result[size_t(i)] = int32_t(std::lround(m.horizontalAdvance(text.mid(i, 2))));
            ++i;
            continue;
        }
        result[size_t(i)] = int32_t(std::lround(m.horizontalAdvance(text[i])));
    }
    return result;
}

TSize TCanvas::FontTextExtent(const QFont& font, const QString& text)
{
    QFontMetrics m(font);
    int32_t width = 0;
    // Summing the rounded advances keeps widths in line with where TextPath places characters. The
    // height is ascent plus descent, without leading.
    for (int32_t a : CharAdvances(font, text))
        width += a;
    return {width, m.ascent() + m.descent()};
}

TTextMetric TCanvas::FontTextMetrics(const QFont& font)
{
    QFontMetrics m(font);
    TTextMetric tm;
    tm.Ascent = m.ascent();
    tm.Descent = m.descent();
    tm.Height = tm.Ascent + tm.Descent;
    // Internal leading is whatever of the height exceeds the font's pixel size, and never
    // negative.
    tm.InternalLeading = std::max(0, tm.Height - font.pixelSize());
    tm.ExternalLeading = std::max(0, m.leading());
    tm.AveCharWidth = int32_t(std::lround(QFontMetricsF(font).averageCharWidth()));
    tm.MaxCharWidth = m.maxWidth();
    return tm;
}

QPainterPath TCanvas::TextPath(int32_t x, int32_t y, const QString& text, const int32_t* dx) const
{
    const TFont& tfont = FState.Font;
    const QFont font = MakeQFont(tfont);
    QFontMetrics m(font);
    // When dx is given it must supply text.size() advances. Characters are placed one by one at
    // these advances, so custom spacing is kept.
    std::vector<int32_t> advances = dx ? std::vector<int32_t>(dx, dx + text.size()) : CharAdvances(font, text);
    int32_t width = 0;
    for (int32_t a : advances)
        width += a;
    uint32_t align = FState.TextAlign;
    qreal ox = 0, oy = m.ascent();
    // TA_BASELINE and TA_CENTER span more than one bit, so they are tested by equality. addText
    // puts the baseline at oy, so top alignment shifts down by the ascent.
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = 0;
    else if (align & TA_BOTTOM)
        oy = -m.descent();
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -(width / 2);
    else if (align & TA_RIGHT)
        ox = -width;
    QPainterPath path;
    qreal cx = ox;
    for (qsizetype i = 0; i < text.size(); ++i) {
        path.addText(cx, oy, font, QString(text[i]));
        cx += advances[size_t(i)];
    }
    QTransform t;
    // The path is built at the origin and then translated, so rotation turns around (x, y).
    // Orientation is in tenths of a degree.
    t.translate(x, y);
    if (tfont.Orientation != 0)
        t.rotate(-(tfont.Orientation / 10.0)); // negated as a double: any int32_t angle
    return t.map(path);
}

// ---------------------------------------------------------------- the path in the making

QPainterPath TFloatPath::ToPainterPath(TPolyFillMode mode) const
{
    QPainterPath path;
    path.setFillRule(mode == pfmWinding ? Qt::WindingFill : Qt::OddEvenFill);
    // Only as many points as both arrays hold are used.
    const size_t n = std::min(Points.size(), Types.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t kind = Types[i] & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO) {
            path.moveTo(Points[i]);
        } else if (kind == PT_LINETO) {
            path.lineTo(Points[i]);
        } else if (kind == PT_BEZIERTO && i + 2 < n) {
            path.cubicTo(Points[i], Points[i + 1], Points[i + 2]);
            i += 2;
        }
        // The close flag is read on the last point used, after i has moved past a Bezier's points.
        if (Types[i] & PT_CLOSEFIGURE)
            path.closeSubpath();
    }
    return path;
}

TFloatPath TFloatPath::Flattened() const
{
    TFloatPath out;
    // Each Bezier run replaced by its polygon; a closed figure keeps its close mark.
    const size_t n = std::min(Points.size(), Types.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t kind = Types[i] & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO || kind == PT_LINETO) {
            out.Points.push_back(Points[i]);
            out.Types.push_back(kind);
        } else if (kind == PT_BEZIERTO && i + 2 < n && !out.Points.empty()) {
            // The curve starts at the last point already output; its polygon repeats that point
            // first, so the loop skips it. A Bezier with no point before it is dropped.
            QPainterPath curve(out.Points.back());
            curve.cubicTo(Points[i], Points[i + 1], Points[i + 2]);
            QPolygonF poly = curve.toSubpathPolygons().value(0);
            for (int k = 1; k < poly.size(); ++k) {
                out.Points.push_back(poly[k]);
                out.Types.push_back(PT_LINETO);
            }
            i += 2;
        }
        if ((Types[i] & PT_CLOSEFIGURE) && !out.Types.empty())
            out.Types.back() |= PT_CLOSEFIGURE;
    }
    return out;
}

void TCanvas::PathClear()
{
    FPath.Points.clear();
    FPath.Types.clear();
    FFigureOpen = false;
}

void TCanvas::PathAdd(QPointF p, uint8_t type)
{
    FPath.Points.push_back(p);
    FPath.Types.push_back(type);
    // Any added point leaves a figure open.
    FFigureOpen = true;
}

// Starts a figure at p unless the open figure already ends there.
void TCanvas::PathContinueFrom(QPointF p)
{
    if (!FFigureOpen || FPath.Points.empty() || FPath.Points.back() != p)
        PathAdd(p, PT_MOVETO);
}

void TCanvas::PathClose()
{
    // Only an open figure is marked, so a repeated close leaves the path as it is.
    if (!FPath.Types.empty() && FFigureOpen)
        FPath.Types.back() |= PT_CLOSEFIGURE;
    FFigureOpen = false;
}

// A figure: a move to the first point, then the others as points of the type.
void TCanvas::PathAddRun(const TPoint* points, int count, uint8_t type)
{
    // Callers pass at least two points, so points[0] always exists.
    PathAdd(QPointF(points[0].X, points[0].Y), PT_MOVETO);
    for (int i = 1; i < count; ++i)
        PathAdd(QPointF(points[i].X, points[i].Y), type);
}

// Appends a Qt path (already in GDI point order); continueFigure joins its
// first point to the open figure.
void TCanvas::PathAppend(const QPainterPath& path, bool continueFigure)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // When continuing, the first move becomes a line, so the appended shape joins the open
            // figure.
            if (continueFigure && i == 0 && FFigureOpen)
                PathAdd(QPointF(e.x, e.y), PT_LINETO);
            else
                PathAdd(QPointF(e.x, e.y), PT_MOVETO);
        } else if (e.isLineTo()) {
            PathAdd(QPointF(e.x, e.y), PT_LINETO);
        } else if (e.isCurveTo() && i + 2 < n) {
            PathAdd(QPointF(e.x, e.y), PT_BEZIERTO);
            QPainterPath::Element c2 = path.elementAt(i + 1);
            QPainterPath::Element p = path.elementAt(i + 2);
            PathAdd(QPointF(c2.x, c2.y), PT_BEZIERTO);
            PathAdd(QPointF(p.x, p.y), PT_BEZIERTO);
            i += 2;
        }
    }
}

// ---------------------------------------------------------------- paths

void TCanvas::BeginPath()
{
    // Any earlier path, open or finished, is discarded.
    PathClear();
    FPathOpen = true;
    FPathReady = false;
}

void TCanvas::EndPath()
{
    if (!FPathOpen)
        return;
    // A finished path waits for one of the calls that use it; EndPath without an open path does
    // nothing.
    FPathOpen = false;
    FPathReady = true;
    FFigureOpen = false;
}

void TCanvas::AbortPath()
{
    FPathOpen = false;
    FPathReady = false;
    PathClear();
}

void TCanvas::CloseFigure()
{
    if (FPathOpen)
        PathClose();
}

void TCanvas::UsePath(TPathDraw what)
{
    if (!FPathReady)
        return;
    // The path is taken out and the canvas reset before drawing, so each finished path is drawn at
    // most once.
    TFloatPath path = std::move(FPath);
    PathClear();
    FPathReady = false;
    DoDrawPath(path, what);
}

void TCanvas::StrokePath() { UsePath(TPathDraw::Stroke); }

void TCanvas::FillPath() { UsePath(TPathDraw::Fill); }

void TCanvas::StrokeAndFillPath() { UsePath(TPathDraw::StrokeAndFill); }

void TCanvas::SelectClipPath(TRegionCombine mode)
{
    if (!FPathReady)
        return;
    // Pixels far outside the device cannot be painted: they are left out.
    const TRect bounds = DeviceBounds();
    // The region is built only within the device bounds plus 2 pixels on each side; when the
    // bounds are empty, an empty QRect is passed.
    const QRect limit = bounds.IsEmpty() ? QRect() : ToQRect(InflateRect(bounds, 2, 2));
    TRegion region = PathFillRegion(FPath.ToPainterPath(FState.FillMode), limit);
    PathClear();
    FPathReady = false;
    // rcCopy replaces the clip; other modes combine with it, treating no clip as the whole device.
    if (mode == rcCopy)
        SelectClipRegion(&region);
    else
        ExtSelectClipRegion(region, mode);
}

void TCanvas::FlattenPath()
{
    // Only a finished path is flattened, with its Beziers replaced by line points.
    if (FPathReady)
        FPath = FPath.Flattened();
}

TCanvasPath TCanvas::GetPath() const
{
    if (!FPathReady)
        return {};
    TCanvasPath result;
    result.Points.reserve(FPath.Points.size());
    for (const QPointF& pt : FPath.Points)
        result.Points.push_back({int32_t(std::lround(pt.x())), int32_t(std::lround(pt.y()))});
    result.Types = FPath.Types;
    return result;
}

TRegion TCanvas::PathToRegion()
{
    if (!FPathReady)
        return {};
    // Uses the current fill mode, and uses up the path just as the drawing calls do.
    TRegion region = PathFillRegion(FPath.ToPainterPath(FState.FillMode));
    PathClear();
    FPathReady = false;
    return region;
}

} // namespace varnex
