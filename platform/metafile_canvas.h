#pragma once

// A canvas that records what is drawn on it as an enhanced metafile (EMF):
// one logical unit is one pixel at 96 per inch. Played back into a rectangle
// of the same size, the picture is the one drawn (paths keep their points to
// the pixel; a focus rectangle, being a screen marker, is not recorded).
#include "platform/canvas.h"

#include <QByteArray>
#include <QFont>
#include <optional>

namespace varnex {

class TMetafileCanvas : public TCanvas {
public:
    // A picture of width x height pixels; with 0 x 0 the picture is as large
    // as what is drawn on it (from 0, 0).
    TMetafileCanvas(int32_t width = 0, int32_t height = 0);
    ~TMetafileCanvas() override;

    // The EMF file of everything recorded so far (header, records, end record).
    QByteArray EmfBytes() const;
    // Records so far (without header and end record).
    int RecordCount() const { return FRecords; }

    TRect DeviceBounds() const override;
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
    void DoDrawFocusRect(const TRect& rect) override;
    void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options) override;
    void DoStretchBitmap(
        const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor maskColor, const TBitmap* mask) override;
    void DoAlphaBlend(const TRect& dest, const QImage& image, const TRect& source, int opacityPercent) override;
    QImage GrabImage(const TRect&) const override { return QImage(); }
    void DoDrawPath(const TFloatPath& path, TPathDraw what) override;
    void WindowOriginChanged() override;

private:
    struct TRecorded; // what the player's state is at this point of the recording
    // Adds a record: type, size, then the body.
    void Emit(uint32_t type, const QByteArray& body);
    // Brings the recorded state up to the canvas's state before a drawing record.
    void SyncLines();
    void SyncFigure();
    void SyncText();
    void SyncPen();
    void SyncBrush();
    void SyncFont();
    void SyncClip();
    void SyncPosition();
    QByteArray BrushObject(uint32_t index, const TBrush& brush) const;
    void Include(const TRect& box);
    void IncludePoints(const TPoint* points, int count);
    void PolyRecord(uint32_t type16, uint32_t type32, const TPoint* points, int count);
    void AlphaRecord(const TRect& dest, const QImage& premultiplied, int opacityPercent);
    const QFont& QtFont() const;

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    QByteArray FBody;
    int FRecords = 0;
    std::optional<TRect> FBounds; // inclusive box of what was drawn
    std::unique_ptr<TRecorded> R;
};

} // namespace varnex
