#pragma once

#include "platform/canvas.h"

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QImage;
class QPainterPath;
class QRegion;
class QPoint;
class QColor;
class QRect;
class QRectF;

namespace varnex {

// The canvas over a QPainter: on a QImage (the back buffer, pictures, tests)
// or any other paint device (printer, PDF). Antialiasing is off.
//
// All sixteen pen modes work on a QImage of a 32-bit format; on other devices
// every mode except pmNop draws as pmCopy. Reading pixels (GetPixel, CopyRect
// from this canvas) needs a QImage.
class TQtCanvas : public TCanvas {
public:
    // Paints on the image (which must outlive the canvas). 32-bit images are
    // painted directly; the pen modes need one.
    explicit TQtCanvas(QImage* image);
    // Paints on any device (which must outlive the canvas).
    explicit TQtCanvas(QPaintDevice* device);
    ~TQtCanvas() override;

    // Ends painting early (the canvas cannot be used afterwards). The device is
    // complete only after this call or the destructor.
    void Finish();

    QPaintDevice* Device() const { return FDevice; }

    QImage* Image() const { return FImage; }

    // On (the default): figures (rectangles, ellipses, polygons) on an
    // unshared 32-bit RGB image are set straight in its memory. Off: their
    // fills and outlines go through the painter, the slower way to the same
    // pixels.
    void SetDirectFigures(bool on) { FDirectFigures = on; }
    bool DirectFigures() const { return FDirectFigures; }

    TRect DeviceBounds() const override;
    TColor GetPixel(int32_t x, int32_t y) const override;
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
    void DoDrawFocusRect(const TRect& rect) override;
    void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options) override;
    void DoStretchBitmap(
        const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask) override;
    void DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent) override;
    QImage GrabImage(const TRect& rect) const override;
    void DoDrawPath(const TFloatPath& path, TPathDraw what) override;
    void ClipChanged() override;
    void WindowOriginChanged() override;

private:
    // The device's size in drawing coordinates.
    QSize DrawingSize() const;
    // Sets clip, brush origin and composition mode; false when the pen mode draws nothing.
    bool Prepare(bool usePenMode);
    // Gives the painter the clip of the state.
    void ApplyClip();
    // Prepare for a fill with one plain colour (no pen, no pattern): the brush
    // origin and the background mode do not touch such a fill, so they are
    // left as they are; the next Prepare sets them.
    bool PrepareSolidFill();
    void StrokeOutline(const QPainterPath& path);
    void DrawFigure(const QPainterPath& path);
    void DrawFigure(const QPainterPath& path, const QPainterPath& outline);
    static QPainterPath SymmetricEllipse(const QRectF& box);
    // The figure box shrunk so that a wide inside-frame pen stays inside the rectangle.
    static QRectF InsideBox(const TRect& r, const TPen& pen);
    QRegion OutlineRegion(const QPainterPath& path) const;
    void SetPixels(const std::vector<QPoint>& pixels, const QColor& color);
    bool WritePixels(const std::vector<QPoint>& pixels, const QColor& color);
    QRect PixelLimit() const;

    // Figures set straight in the image's memory: closed rings of corners on
    // whole pixels, filled with a solid brush and outlined with a one-pixel
    // solid pen in pmCopy, pixel for pixel as the painter's path does it.
    struct TRings;
    struct TDirect;
    // True, with the colours, when the figure in the present pen and brush can
    // be set straight in the image.
    bool DirectFigure(uint32_t& pen, uint32_t& brush, bool& fill) const;
    // The image's memory and the part of it that may be set (Prepare done).
    TDirect DirectTarget() const;
    bool DirectInRange() const;
    // The image's memory may be set straight (an unshared 32-bit RGB image at
    // one device pixel per pixel, the origin in range).
    bool DirectImage() const;
    void DrawRings(const TRings& rings, bool winding, uint32_t pen, bool fill, uint32_t brush);
    bool DrawRowRing(const std::vector<QPoint>& ring, uint32_t pen, bool fill, uint32_t brush);

    struct TImpl;
    std::unique_ptr<TImpl> F;
    QPaintDevice* FDevice = nullptr;
    QImage* FImage = nullptr;
    bool FDirectFigures = true;
};

} // namespace varnex
