/*
 * Each drawing hook appends one formatted line to Calls, and while a path is open the line is
 * prefixed with "path ". The figure and line hooks also append the current pen and brush state
 * through StateText, while the others record only their geometry. Queries answer with fixed values
 * (a 1000 by 1000 device, 7-pixel-wide characters 15 high, a 10 by 10 path region), so drawing
 * code that measures text or reads back pixels behaves the same on every run.
 */
#pragma once

// A canvas that draws nothing and writes down every drawing operation with the
// state it was called with, one text line per call. It shows that the canvas
// can be implemented without painting (as a metafile recorder does), and lets
// tests check what a painting routine asked for.
#include "platform/canvas.h"

#include <QStringList>

namespace varnex::test {

class TRecordingCanvas : public TCanvas {
public:
    // One entry per drawing operation, in call order; tests read it directly or through Count.
    QStringList Calls;

    TRect DeviceBounds() const override { return {0, 0, 1000, 1000}; }
    // Every pixel reads as clNone, because nothing is ever painted.
    TColor GetPixel(int32_t, int32_t) const override { return clNone; }
    void SetPixel(int32_t x, int32_t y, TColor c) override { Add(QStringLiteral("SetPixel %1 %2 %3").arg(x).arg(y).arg(c)); }
    // Width is seven per character, matching AveCharWidth, and height 15 matches the metrics'
    // Height, which is Ascent 12 plus Descent 3; "Feeder" measures 42 by 15.
    TSize TextExtent(const QString& text) const override { return {int32_t(text.size()) * 7, 15}; }
    TTextMetric GetTextMetrics() const override
    {
        TTextMetric tm;
        tm.Height = 15;
        tm.Ascent = 12;
        tm.Descent = 3;
        tm.AveCharWidth = 7;
        tm.MaxCharWidth = 14;
        return tm;
    }
    // Counts entries beginning with prefix, so "Arc" matches every arc kind, and a call made
    // inside a path starts with "path " and is not matched by its bare name.
    int Count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : Calls)
            n += c.startsWith(prefix);
        return n;
    }

protected:
    // Gives pen colour, width, style and mode, then brush colour and style; style and mode enums
    // are printed as their integer values.
    QString StateText() const
    {
        return QStringLiteral("pen=%1/%2/%3/mode%4 brush=%5/%6")
            .arg(State().Pen.Color)
            .arg(State().Pen.Width)
            .arg(int(State().Pen.Style))
            .arg(int(State().Pen.Mode))
            .arg(State().Brush.Color)
            .arg(int(State().Brush.Style));
    }
    // Prints a rectangle as its left, top, right and bottom edges.
    static QString R(const TRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); }
    void Add(const QString& s) { Calls.append(PathOpen() ? QStringLiteral("path ") + s : s); }

    void DoMoveTo(TPoint p) override { Add(QStringLiteral("MoveTo %1 %2").arg(p.X).arg(p.Y)); }
    void DoLineTo(TPoint p) override { Add(QStringLiteral("LineTo %1 %2 %3").arg(p.X).arg(p.Y).arg(StateText())); }
    // Only the point count is written, not the points themselves.
    void DoPolyline(const TPoint*, int count) override { Add(QStringLiteral("Polyline %1 %2").arg(count).arg(StateText())); }
    void DoPolyBezier(const TPoint*, int count) override { Add(QStringLiteral("PolyBezier %1").arg(count)); }
    void DoPolyBezierTo(const TPoint*, int count) override { Add(QStringLiteral("PolyBezierTo %1").arg(count)); }
    void DoPolyPolygon(const TPoint*, const int*, int polygonCount) override
    {
        Add(QStringLiteral("PolyPolygon %1 %2").arg(polygonCount).arg(StateText()));
    }
    void DoRectangle(const TRect& r) override { Add(QStringLiteral("Rectangle %1 %2").arg(R(r), StateText())); }
    void DoRoundRect(const TRect& r, int32_t w, int32_t h) override
    {
        Add(QStringLiteral("RoundRect %1 %2 %3").arg(R(r)).arg(w).arg(h));
    }
    void DoEllipse(const TRect& r) override { Add(QStringLiteral("Ellipse %1 %2").arg(R(r), StateText())); }
    void DoArc(TArcKind kind, const TRect& r, TPoint, TPoint) override
    {
        Add(QStringLiteral("Arc%1 %2").arg(int(kind)).arg(R(r)));
    }
    // Writes the colour of the brush passed in, not the canvas's current brush.
    void DoFillRect(const TRect& rect, const TBrush& b) override
    {
        Add(QStringLiteral("FillRect %1 %2").arg(R(rect)).arg(b.Color));
    }
    // A region is written as its bounding box only, so regions with the same box cannot be told
    // apart.
    void DoFillRegion(const TRegion& region, const TBrush&) override { Add(QStringLiteral("FillRegion %1").arg(R(region.GetBox()))); }
    void DoInvertRegion(const TRegion& region) override { Add(QStringLiteral("InvertRegion %1").arg(R(region.GetBox()))); }
    void DoDrawFocusRect(const TRect& rect) override { Add(QStringLiteral("FocusRect %1").arg(R(rect))); }
    void DoTextOut(int32_t x, int32_t y, const QString& text, const int32_t*, const TRect*, uint32_t options) override
    {
        Add(QStringLiteral("TextOut %1 %2 \"%3\" %4").arg(x).arg(y).arg(text).arg(options));
    }
    void DoStretchBitmap(const TRect& dest, const TBitmap&, const TRect& source, TColor mask, const TBitmap*) override
    {
        Add(QStringLiteral("StretchBitmap %1 from %2 mask %3").arg(R(dest), R(source)).arg(mask));
    }
    void DoAlphaBlend(const TRect& dest, const QImage&, const TRect&, int opacity) override
    {
        Add(QStringLiteral("AlphaBlend %1 %2").arg(R(dest)).arg(opacity));
    }
    QImage GrabImage(const TRect&) const override { return QImage(); }
    void DoPathOp(TPathOp op, TRegionCombine mode) override { Add(QStringLiteral("PathOp %1 %2").arg(int(op)).arg(int(mode))); }
    TCanvasPath DoGetPath() const override { return {}; }
    // Whatever path was built, the region is always the rectangle from 0,0 to 10,10.
    TRegion DoPathToRegion() const override { return TRegion(Rect(0, 0, 10, 10)); }
    // Records the new clip's bounding box, or "none" once the clip is removed.
    void ClipChanged() override { Add(QStringLiteral("Clip %1").arg(HasClip() ? R(ClipRegion()->GetBox()) : QStringLiteral("none"))); }
};

} // namespace varnex::test
