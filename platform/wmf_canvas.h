#pragma once

// A canvas that writes an old-style (placeable WMF) metafile. The format knows
// 16-bit coordinates, no curves, no paths and no transparency, so: Beziers,
// arcs drawn from the pen and paths are written as polygons and polylines;
// clip paths as regions; text in the code page of the font's character set;
// masked and alpha-blended bitmaps as the bitmap clipped to its opaque pixels;
// geometric pens as plain wide pens. A metafile is made old-style by playing
// its enhanced recording onto this canvas.
#include "platform/canvas.h"

#include <QByteArray>
#include <QFont>
#include <optional>

namespace varnex {

class TWmfCanvas : public TCanvas {
public:
    // A picture of width x height pixels at 96 per inch.
    TWmfCanvas(int32_t width, int32_t height);
    ~TWmfCanvas() override;

    // The placeable WMF file of everything drawn so far.
    QByteArray WmfBytes() const;

    TRect DeviceBounds() const override
    {
        return {WindowOrigin().X, WindowOrigin().Y, WindowOrigin().X + FWidth, WindowOrigin().Y + FHeight};
    }
    TColor GetPixel(int32_t, int32_t) const override { return clNone; }
    void SetPixel(int32_t x, int32_t y, TColor color) override;
    TSize TextExtent(const QString& text) const override;
    TTextMetric GetTextMetrics() const override;

protected:
    void DoMoveTo(TPoint p) override;
    void DoLineTo(TPoint p) override;
    void DoPolyline(const TPoint* points, int count) override;
    void DoPolyBezier(const TPoint* points, int count) override;
    void DoPolyBezierTo(const TPoint* points, int count) override;
    void DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount) override;
    void DoRectangle(const TRect& r) override;
    void DoRoundRect(const TRect& r, int32_t ellipseWidth, int32_t ellipseHeight) override;
    void DoEllipse(const TRect& r) override;
    void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) override;
    void DoFillRect(const TRect& rect, const TBrush& brush) override;
    void DoFillRegion(const TRegion& region, const TBrush& brush) override;
    void DoInvertRegion(const TRegion& region) override;
    void DoDrawFocusRect(const TRect&) override {}
    void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options) override;
    void DoStretchBitmap(
        const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask) override;
    void DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent) override;
    QImage GrabImage(const TRect&) const override { return QImage(); }
    void DoDrawPath(const TFloatPath& path, TPathDraw what) override;
    void WindowOriginChanged() override;

private:
    struct TRecorded;
    void Emit(uint16_t function, const QByteArray& params);
    int CreateObject(uint16_t function, const QByteArray& params); // the slot it took
    void DeleteObject(int slot);
    int CreateRegion(const TRegion& region);
    QByteArray BrushParams(const TBrush& brush, uint16_t& function) const;
    void SyncFigure();
    void SyncPen();
    void SyncBrush();
    void SyncFont();
    void SyncClip(const std::optional<TRegion>* clip = nullptr);
    void SyncPosition();
    void MoveRecord(TPoint p);
    void PolyRecord(uint16_t function, const std::vector<TPoint>& points);
    void Image(const TRect& dest, const QImage& image, const std::optional<TRegion>& opaque);
    const QFont& QtFont() const;

    int32_t FWidth;
    int32_t FHeight;
    QByteArray FBody;
    uint32_t FMaxRecordWords = 0;
    std::vector<bool> FSlots; // object slots in use
    std::unique_ptr<TRecorded> R;
};

} // namespace varnex
