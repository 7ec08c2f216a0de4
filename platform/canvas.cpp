#include "platform/canvas.h"

#include "platform/win_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <QStringList>

namespace varnex {

// ---------------------------------------------------------------- font sizes

namespace {
int32_t SafePpi(int32_t ppi) { return ppi > 0 ? ppi : 96; }

TRect Normalized(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
} // namespace

int32_t TFont::Size() const { return -MulDiv(Height, 72, SafePpi(PixelsPerInch)); }
void TFont::SetSize(int32_t points) { Height = -MulDiv(points, SafePpi(PixelsPerInch), 72); }
int32_t TFont::SizeX1000() const { return -MulDiv(Height, 72000, SafePpi(PixelsPerInch)); }
void TFont::SetSizeX1000(int32_t pointsX1000) { Height = -MulDiv(pointsX1000, SafePpi(PixelsPerInch), 72000); }

// ---------------------------------------------------------------- state

int TCanvas::SaveState()
{
    FSaved.push_back(FState);
    return int(FSaved.size());
}

bool TCanvas::RestoreState(int level)
{
    int depth = int(FSaved.size());
    int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return false;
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

TRect TCanvas::ClipRect() const
{
    if (FState.Clip)
        return FState.Clip->GetBox();
    return DeviceBounds();
}

// ---------------------------------------------------------------- lines

void TCanvas::MoveTo(int32_t x, int32_t y)
{
    DoMoveTo({x, y});
    FState.PenPos = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y)
{
    DoLineTo({x, y});
    FState.PenPos = {x, y};
}

void TCanvas::Polyline(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    DoPolyline(points, count);
}

void TCanvas::PolyBezier(const TPoint* points, int count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    DoPolyBezier(points, count);
}

void TCanvas::PolyBezierTo(const TPoint* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return;
    DoPolyBezierTo(points, count);
    FState.PenPos = points[count - 1];
}

// ---------------------------------------------------------------- figures

void TCanvas::Polygon(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    DoPolyPolygon(points, &count, 1);
}

void TCanvas::PolyPolygon(const TPoint* points, const int* counts, int polygonCount)
{
    if (!points || !counts || polygonCount < 1)
        return;
    for (int i = 0; i < polygonCount; ++i)
        if (counts[i] < 2)
            return;
    DoPolyPolygon(points, counts, polygonCount);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { DoRectangle(Normalized(x1, y1, x2, y2)); }

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth, int32_t ellipseHeight)
{
    // |INT32_MIN| does not fit: such a corner is as large as the largest one.
    auto size = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); };
    DoRoundRect(Normalized(x1, y1, x2, y2), size(ellipseWidth), size(ellipseHeight));
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { DoEllipse(Normalized(x1, y1, x2, y2)); }

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    DoArc(TArcKind::Arc, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

void TCanvas::ArcTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    TRect r = Normalized(x1, y1, x2, y2);
    DoArc(TArcKind::ArcTo, r, {x3, y3}, {x4, y4});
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
    DoArc(TArcKind::Pie, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

void TCanvas::Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    DoArc(TArcKind::Chord, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

// ---------------------------------------------------------------- areas

void TCanvas::FillRect(const TRect& rect)
{
    if (!rect.IsEmpty())
        DoFillRect(rect, FState.Brush);
}

void TCanvas::FrameRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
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
        DoTextOut(x, y, text, nullptr, nullptr, 0);
}

void TCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, const QString& text)
{
    uint32_t options = ETO_CLIPPED;
    if (FState.Brush.Style != bsClear)
        options |= ETO_OPAQUE;
    DoTextOut(x, y, text, nullptr, &rect, options);
}

int32_t TCanvas::DrawText(const QString& text, TRect& rect, uint32_t flags) { return LayoutText(text, rect, flags); }

void TCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, const QString& text,
                         const int32_t* dx)
{
    if (!rect)
        options &= ~(ETO_OPAQUE | ETO_CLIPPED);
    if (text.isEmpty() && !(options & ETO_OPAQUE))
        return;
    DoTextOut(x, y, text, dx, rect, options);
}

namespace {

// Splits text into the lines its CR, LF, CR LF and LF CR end.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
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
    int32_t lineHeight = tm.Height + ((flags & DT_EXTERNALLEADING) ? tm.ExternalLeading : 0);
    if (lines.isEmpty())
        lines.append(QString());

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
        if (!lines.isEmpty() && !(lines.size() == 1 && lines[0].isEmpty()))
            rect.Right = rect.Left + maxWidth;
        else
            rect.Right = rect.Left;
        rect.Bottom = rect.Top + totalHeight;
        return totalHeight;
    }

    int32_t y = rect.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = rect.Top + (rect.Bottom - rect.Top - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = rect.Bottom - lineHeight;
    }
    const int32_t top = y;
    uint32_t savedAlign = FState.TextAlign;
    FState.TextAlign = TA_LEFT | TA_TOP;
    uint32_t options = (flags & DT_NOCLIP) ? 0u : uint32_t(ETO_CLIPPED);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int32_t x = rect.Left;
        if (flags & DT_CENTER)
            x = rect.Left + (width - widths[size_t(i)]) / 2;
        else if (flags & DT_RIGHT)
            x = rect.Right - widths[size_t(i)];
        if (!lines[i].isEmpty())
            DoTextOut(x, y, lines[i], nullptr, (flags & DT_NOCLIP) ? nullptr : &rect, options);
        y += lineHeight;
    }
    FState.TextAlign = savedAlign;
    return (top - rect.Top) + totalHeight;
}

// ---------------------------------------------------------------- bitmaps

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    StretchDraw({x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap, bitmap.BoundsRect());
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap)
{
    StretchDraw(dest, bitmap, bitmap.BoundsRect());
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap, const TRect& source)
{
    if (bitmap.Empty() || dest.IsEmpty() || source.IsEmpty())
        return;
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
    if (bitmap.Empty() || dest.IsEmpty() || source.IsEmpty() || mask.Width() != bitmap.Width() ||
        mask.Height() != bitmap.Height())
        return;
    DoStretchBitmap(dest, bitmap, source, clNone, &mask);
}

void TCanvas::AlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent)
{
    if (image.isNull() || dest.IsEmpty() || source.IsEmpty() || opacityPercent <= 0)
        return;
    DoAlphaBlend(dest, image, source, std::min(opacityPercent, 100));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    if (dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    QImage pixels = source.GrabImage(sourceRect);
    if (pixels.isNull())
        return;
    TBitmap bitmap(pixels);
    DoStretchBitmap(dest, bitmap, bitmap.BoundsRect(), clNone, nullptr);
}

// ---------------------------------------------------------------- paths

void TCanvas::BeginPath()
{
    FPathOpen = true;
    FPathReady = false;
    DoPathOp(TPathOp::Begin, rcCopy);
}

void TCanvas::EndPath()
{
    if (!FPathOpen)
        return;
    FPathOpen = false;
    FPathReady = true;
    DoPathOp(TPathOp::End, rcCopy);
}

void TCanvas::AbortPath()
{
    FPathOpen = false;
    FPathReady = false;
    DoPathOp(TPathOp::Abort, rcCopy);
}

void TCanvas::CloseFigure()
{
    if (FPathOpen)
        DoPathOp(TPathOp::CloseFigure, rcCopy);
}

void TCanvas::StrokePath()
{
    if (!FPathReady)
        return;
    DoPathOp(TPathOp::Stroke, rcCopy);
    FPathReady = false;
}

void TCanvas::FillPath()
{
    if (!FPathReady)
        return;
    DoPathOp(TPathOp::Fill, rcCopy);
    FPathReady = false;
}

void TCanvas::StrokeAndFillPath()
{
    if (!FPathReady)
        return;
    DoPathOp(TPathOp::StrokeAndFill, rcCopy);
    FPathReady = false;
}

void TCanvas::SelectClipPath(TRegionCombine mode)
{
    if (!FPathReady)
        return;
    TRegion region = DoPathClipRegion();
    DoPathOp(TPathOp::SelectClip, mode);
    FPathReady = false;
    if (mode == rcCopy)
        SelectClipRegion(&region);
    else
        ExtSelectClipRegion(region, mode);
}

void TCanvas::FlattenPath()
{
    if (FPathReady)
        DoPathOp(TPathOp::Flatten, rcCopy);
}

TCanvasPath TCanvas::GetPath() const
{
    if (!FPathReady)
        return {};
    return DoGetPath();
}

TRegion TCanvas::PathToRegion()
{
    if (!FPathReady)
        return {};
    TRegion region = DoPathToRegion();
    DoPathOp(TPathOp::Abort, rcCopy);
    FPathReady = false;
    return region;
}

} // namespace varnex
