/*
 * Each Do* override turns its call into one text line and passes it to Add, which appends it to
 * Calls. Add puts "path " in front while a path is open, and Count tallies lines by prefix. Lines
 * for drawing that depends on pen and brush end with StateText, so a test can check the state a
 * shape was drawn with. Text metrics are fixed numbers, so text layout is predictable without real
 * fonts.
 */
#include "tests/support/platform/recording_canvas.h"

#include "platform/bitmap.h"
#include "platform/region.h"

namespace varnex::test {

void TRecordingCanvas::SetPixel(int32_t x, int32_t y, TColor c)
{
    // Nothing is stored, so a later GetPixel still gives clNone.
    Add(QStringLiteral("SetPixel %1 %2 %3").arg(x).arg(y).arg(c));
}

TTextMetric TRecordingCanvas::GetTextMetrics() const
{
    TTextMetric tm;
    // These agree with TextExtent's fifteen-pixel line: Ascent 12 plus Descent 3 gives Height 15,
    // and AveCharWidth matches its seven pixels a character.
    tm.Height = 15;
    tm.Ascent = 12;
    tm.Descent = 3;
    tm.AveCharWidth = 7;
    tm.MaxCharWidth = 14;
    return tm;
}

int TRecordingCanvas::Count(const QString& prefix) const
{
    int n = 0;
    // A bool adds 0 or 1, so each matching line counts once; an empty prefix matches every line.
    for (const QString& c : Calls)
        n += c.startsWith(prefix);
    return n;
}

QString TRecordingCanvas::StateText() const
{
    // Enums are cast to int so arg writes them as numbers.
    return QStringLiteral("pen=%1/%2/%3/mode%4 brush=%5/%6")
        .arg(State().Pen.Color)
        .arg(State().Pen.Width)
        .arg(int(State().Pen.Style))
        .arg(int(State().Pen.Mode))
        .arg(State().Brush.Color)
        .arg(int(State().Brush.Style));
}

QString TRecordingCanvas::R(const TRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// PathOpen is checked on each call, so lines written while a path is open start with "path ";
// Count with the bare operation name does not match them.
void TRecordingCanvas::Add(const QString& s) { Calls.append(PathOpen() ? QStringLiteral("path ") + s : s); }

void TRecordingCanvas::DoMoveTo(TPoint p) { Add(QStringLiteral("MoveTo %1 %2").arg(p.X).arg(p.Y)); }

void TRecordingCanvas::DoLineTo(TPoint p) { Add(QStringLiteral("LineTo %1 %2 %3").arg(p.X).arg(p.Y).arg(StateText())); }

void TRecordingCanvas::DoPolyline(const TPoint*, int count)
{
    Add(QStringLiteral("Polyline %1 %2").arg(count).arg(StateText()));
}

void TRecordingCanvas::DoPolyBezier(const TPoint*, int count) { Add(QStringLiteral("PolyBezier %1").arg(count)); }

void TRecordingCanvas::DoPolyBezierTo(const TPoint*, int count) { Add(QStringLiteral("PolyBezierTo %1").arg(count)); }

void TRecordingCanvas::DoPolyPolygon(const TPoint*, const int*, int polygonCount)
{
    Add(QStringLiteral("PolyPolygon %1 %2").arg(polygonCount).arg(StateText()));
}

// The two-string arg fills %1 and %2 in one pass.
void TRecordingCanvas::DoRectangle(const TRect& r) { Add(QStringLiteral("Rectangle %1 %2").arg(R(r), StateText())); }

void TRecordingCanvas::DoRoundRect(const TRect& r, int32_t w, int32_t h)
{
    Add(QStringLiteral("RoundRect %1 %2 %3").arg(R(r)).arg(w).arg(h));
}

void TRecordingCanvas::DoEllipse(const TRect& r) { Add(QStringLiteral("Ellipse %1 %2").arg(R(r), StateText())); }

void TRecordingCanvas::DoArc(TArcKind kind, const TRect& r, TPoint, TPoint)
{
    Add(QStringLiteral("Arc%1 %2").arg(int(kind)).arg(R(r)));
}

void TRecordingCanvas::DoFillRect(const TRect& rect, const TBrush& b)
{
    Add(QStringLiteral("FillRect %1 %2").arg(R(rect)).arg(b.Color));
}

void TRecordingCanvas::DoFillRegion(const TRegion& region, const TBrush&)
{
    Add(QStringLiteral("FillRegion %1").arg(R(region.GetBox())));
}

void TRecordingCanvas::DoInvertRegion(const TRegion& region)
{
    Add(QStringLiteral("InvertRegion %1").arg(R(region.GetBox())));
}

void TRecordingCanvas::DoDrawFocusRect(const TRect& rect) { Add(QStringLiteral("FocusRect %1").arg(R(rect))); }

void TRecordingCanvas::DoTextOut(
    int32_t x, int32_t y, const QString& text, const int32_t*, const TRect*, uint32_t options)
{
    // The advances and the clipping rect are dropped; only the position, the text in quotes and
    // the option bits are kept.
    Add(QStringLiteral("TextOut %1 %2 \"%3\" %4").arg(x).arg(y).arg(text).arg(options));
}

void TRecordingCanvas::DoStretchBitmap(
    const TRect& dest, const TBitmap&, const TRect& source, TColor mask, const TBitmap*)
{
    // Only the rectangles and the mask colour are kept, not the bitmaps.
    Add(QStringLiteral("StretchBitmap %1 from %2 mask %3").arg(R(dest), R(source)).arg(mask));
}

void TRecordingCanvas::DoAlphaBlend(const TRect& dest, const QImage&, const TRect&, int opacity)
{
    Add(QStringLiteral("AlphaBlend %1 %2").arg(R(dest)).arg(opacity));
}

void TRecordingCanvas::DoDrawPath(const TFloatPath& path, TPathDraw what)
{
    Add(QStringLiteral("DrawPath %1 %2 points").arg(int(what)).arg(path.Points.size()));
}

void TRecordingCanvas::ClipChanged()
{
    // Records the clip region's bounding box, or "none" when no clip is set.
    Add(QStringLiteral("Clip %1").arg(HasClip() ? R(ClipRegion()->GetBox()) : QStringLiteral("none")));
}

} // namespace varnex::test
