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
    QStringList Calls;

    TRect DeviceBounds() const override { return {0, 0, 1000, 1000}; }
    TColor GetPixel(int32_t, int32_t) const override { return clNone; }
    void SetPixel(int32_t x, int32_t y, TColor c) override;
    // Seven pixels a character, fifteen a line.
    TSize TextExtent(const QString& text) const override { return {int32_t(text.size()) * 7, 15}; }
    TTextMetric GetTextMetrics() const override;
    // The calls whose line starts with prefix.
    int Count(const QString& prefix) const;

protected:
    // "pen=<colour>/<width>/<style>/mode<mode> brush=<colour>/<style>"
    QString StateText() const;
    static QString R(const TRect& r);
    // Lines written while a path is open start with "path ".
    void Add(const QString& s);

    void DoMoveTo(TPoint p) override;
    void DoLineTo(TPoint p) override;
    void DoPolyline(const TPoint*, int count) override;
    void DoPolyBezier(const TPoint*, int count) override;
    void DoPolyBezierTo(const TPoint*, int count) override;
    void DoPolyPolygon(const TPoint*, const int*, int polygonCount) override;
    void DoRectangle(const TRect& r) override;
    void DoRoundRect(const TRect& r, int32_t w, int32_t h) override;
    void DoEllipse(const TRect& r) override;
    void DoArc(TArcKind kind, const TRect& r, TPoint, TPoint) override;
    void DoFillRect(const TRect& rect, const TBrush& b) override;
    void DoFillRegion(const TRegion& region, const TBrush&) override;
    void DoInvertRegion(const TRegion& region) override;
    void DoDrawFocusRect(const TRect& rect) override;
    void DoTextOut(int32_t x, int32_t y, const QString& text, const int32_t*, const TRect*, uint32_t options) override;
    void DoStretchBitmap(const TRect& dest, const TBitmap&, const TRect& source, TColor mask, const TBitmap*) override;
    void DoAlphaBlend(const TRect& dest, const QImage&, const TRect&, int opacity) override;
    QImage GrabImage(const TRect&) const override { return QImage(); }
    void DoDrawPath(const TFloatPath& path, TPathDraw what) override;
    void ClipChanged() override;
};

} // namespace varnex::test
