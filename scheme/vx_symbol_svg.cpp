/*
 * Turns a scheme object's painting into SVG markup. WriteElementSvg accepts objects that are
 * IFlexControl but not TVxLineBase, maps the object's document rectangle to pixels at the owner's
 * zoom, and lets the object paint itself onto a TSvgSymbolCanvas. That canvas appends one SVG
 * element per drawing call to the caller's list, converting coordinates back to document units.
 * Pixel reads, regions, bitmaps and paths produce nothing. Clip-path ids come from one counter
 * that all calls share, so ids stay distinct across elements.
 */
#include "scheme/vx_symbol_svg.h"

#include "platform/canvas.h"
#include "platform/fonts.h"
#include "scheme/vx_palette_element.h"
#include "shapes/flex_svg_format.h"
#include "vector/paint_context.h"

#include <QFontMetrics>
#include <cmath>

namespace varnex {

namespace {

// The ampersand is replaced first so that the entities added by the later replacements are not
// escaped again; for example "<" becomes "&lt;", not "&amp;lt;".
QString Xml(QString text)
{
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    text.replace(u'"', QStringLiteral("&quot;"));
    return text;
}

// A canvas that writes what is drawn on it as SVG elements. Its pixels are
// those of a zoom (Scale per cent); the SVG gets document pixels at 100 %.
class TSvgSymbolCanvas : public TCanvas {
public:
    // A scale below 1 is raised to 1 so that U and D never divide by zero. The list and the
    // counter are held by reference, so both must outlive the canvas.
    TSvgSymbolCanvas(QStringList& lines, int32_t scale, int& clipCount)
        : FLines(lines), FScale(std::max(scale, 1)), FClipCount(clipCount)
    {}

    TRect DeviceBounds() const override { return {}; }
    TColor GetPixel(int32_t, int32_t) const override { return clNone; }
    void SetPixel(int32_t, int32_t, TColor) override {}
    // Text is measured with the real font, so painting code that positions text by its extent lays
    // it out as it does on screen.
    TSize TextExtent(const QString& text) const override { return FontTextExtent(MakeQFont(Font()), text); }
    TTextMetric GetTextMetrics() const override { return FontTextMetrics(MakeQFont(Font())); }

protected:
    // Nothing is written for a move; DoLineTo takes its start from PenPos.
    void DoMoveTo(TPoint) override {}
    void DoLineTo(TPoint p) override
    {
        const TPoint from = PenPos();
        Add(QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"").arg(U(from.X), U(from.Y), U(p.X), U(p.Y)) +
            Stroke() + QStringLiteral("/>"));
    }
    void DoPolyline(const TPoint* points, int count) override
    {
        Add(QStringLiteral("<polyline points=\"%1\" fill=\"none\"").arg(Points(points, count)) + Stroke() +
            QStringLiteral("/>"));
    }
    void DoPolyBezier(const TPoint* points, int count) override
    {
        if (count < 1)
            return;
        QString d = QStringLiteral("M %1 %2").arg(U(points[0].X), U(points[0].Y));
        // Each cubic segment takes three points after the first. With count 7 the loop runs for i
        // = 1 and i = 4, giving two segments; fewer than three remaining points add no segment.
        for (int i = 1; i + 2 < count; i += 3)
            d += QStringLiteral(" C %1 %2 %3 %4 %5 %6")
                     .arg(U(points[i].X), U(points[i].Y), U(points[i + 1].X), U(points[i + 1].Y), U(points[i + 2].X),
                         U(points[i + 2].Y));
        Add(QStringLiteral("<path d=\"%1\" fill=\"none\"").arg(d) + Stroke() + QStringLiteral("/>"));
    }
    void DoPolyBezierTo(const TPoint* points, int count) override
    {
        // A PolyBezierTo continues from the current pen position, so that position becomes the
        // first point of an ordinary bezier.
        std::vector<TPoint> all{PenPos()};
        all.insert(all.end(), points, points + count);
        DoPolyBezier(all.data(), int(all.size()));
    }
    void DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount) override
    {
        for (int k = 0; k < polygonCount; ++k) {
            Add(QStringLiteral("<polygon points=\"%1\"").arg(Points(points, counts[k])) + Fill() + Stroke() +
                QStringLiteral("/>"));
            // All polygons share one point array, so each polygon starts where the previous one
            // ended.
            points += counts[k];
        }
    }
    void DoRectangle(const TRect& r) override
    {
        // The outline spans Width()-1 by Height()-1, as in the ellipse and arc below. DoFillRect
        // keeps the full size.
        Add(QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                .arg(U(r.Left), U(r.Top), U(r.Width() - 1), U(r.Height() - 1)) +
            Fill() + Stroke() + QStringLiteral("/>"));
    }
    void DoRoundRect(const TRect& r, int32_t ew, int32_t eh) override
    {
        Add(QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" ry=\"%6\"")
                .arg(U(r.Left), U(r.Top), U(r.Width() - 1), U(r.Height() - 1), U(ew / 2), U(eh / 2)) +
            Fill() + Stroke() + QStringLiteral("/>"));
    }
    void DoEllipse(const TRect& r) override
    {
        // D is used here because the centre and radii can fall on half pixels.
        const double w = r.Width() - 1, h = r.Height() - 1;
        Add(QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"")
                .arg(D(r.Left + w / 2), D(r.Top + h / 2), D(w / 2), D(h / 2)) +
            Fill() + Stroke() + QStringLiteral("/>"));
    }
    void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) override
    {
        // The arc runs counter-clockwise on the screen from the ray through
        // start to the ray through end.
        const double w = r.Width() - 1, h = r.Height() - 1;
        const double cx = r.Left + w / 2, cy = r.Top + h / 2, rx = w / 2, ry = h / 2;
        if (rx <= 0 || ry <= 0)
            return;
        auto at = [&](TPoint p) {
            // The angle is taken in the ellipse's normalised frame with Y negated, so angles grow
            // counter-clockwise on screen. at() moves the ray's point onto the ellipse itself.
            const double a = std::atan2(-(p.Y - cy) / ry, (p.X - cx) / rx);
            return std::pair<double, double>{cx + rx * std::cos(a), cy - ry * std::sin(a)};
        };
        auto angle = [&](TPoint p) { return std::atan2(-(p.Y - cy) / ry, (p.X - cx) / rx); };
        double sweep = angle(end) - angle(start);
        // The sweep is brought into (0, 2π]. Example: start at the right (angle 0) and end at the
        // top (π/2) give a sweep of π/2, so the large-arc flag is 0. A sweep flag of 0 makes SVG
        // draw the arc counter-clockwise on screen.
        while (sweep <= 0)
            sweep += 2 * M_PI;
        const auto [x1, y1] = at(start);
        const auto [x2, y2] = at(end);
        QString d = QStringLiteral("M %1 %2 A %3 %4 0 %5 0 %6 %7")
                        .arg(D(x1), D(y1), D(rx), D(ry), QString::number(sweep > M_PI ? 1 : 0), D(x2), D(y2));
        // A pie closes through the centre; a chord closes straight between the arc's ends.
        if (kind == TArcKind::Pie)
            d += QStringLiteral(" L %1 %2 Z").arg(D(cx), D(cy));
        else if (kind == TArcKind::Chord)
            d += QStringLiteral(" Z");
        const bool closed = kind == TArcKind::Pie || kind == TArcKind::Chord;
        Add(QStringLiteral("<path d=\"%1\"").arg(d) + (closed ? Fill() : QStringLiteral(" fill=\"none\"")) + Stroke() +
            QStringLiteral("/>"));
    }
    void DoFillRect(const TRect& r, const TBrush& brush) override
    {
        // A fill has no stroke, so the full width and height are kept.
        Add(QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=%5 stroke=\"none\"/>")
                .arg(U(r.Left), U(r.Top), U(r.Width()), U(r.Height()), SvgColorStr(brush.Color, true)));
    }
    void DoFillRegion(const TRegion&, const TBrush&) override {}
    void DoInvertRegion(const TRegion&) override {}
    void DoDrawFocusRect(const TRect&) override {}
    void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t*, const TRect* rect, uint32_t options) override
    {
        const QFont font = MakeQFont(Font());
        const QFontMetrics metrics(font);
        const uint32_t align = TextAlign();
        QString anchor = QStringLiteral("start");
        // Equality is needed because the TA_CENTER bits include TA_RIGHT, and the TA_BASELINE bits
        // include TA_BOTTOM. Testing the wider value first keeps each case apart.
        if ((align & TA_CENTER) == TA_CENTER)
            anchor = QStringLiteral("middle");
        else if (align & TA_RIGHT)
            anchor = QStringLiteral("end");
        // SVG places text by its baseline. Top alignment adds the ascent and bottom alignment
        // subtracts the descent, both measured in zoom pixels.
        int32_t baseline = y;
        if ((align & TA_BASELINE) == TA_BASELINE)
            baseline = y;
        else if (align & TA_BOTTOM)
            baseline = y - metrics.descent();
        else
            baseline = y + metrics.ascent();
        QString clip;
        // Each clipped text gets its own clipPath with a new id from the shared counter.
        if (rect && (options & ETO_CLIPPED)) {
            const QString id = QStringLiteral("symbolclip%1").arg(++FClipCount);
            Add(QStringLiteral("<clipPath id=\"%1\"><rect x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"/></clipPath>")
                    .arg(id, U(rect->Left), U(rect->Top), U(rect->Width()), U(rect->Height())));
            clip = QStringLiteral(" clip-path=\"url(#%1)\"").arg(id);
        }
        Add(
            QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" font-family=\"%4\" font-size=\"%5\" "
                           "fill=%6%7>%8</text>")
                .arg(U(x), U(baseline), anchor, Xml(SvgFontFamily(Font().Name)), D(font.pixelSize() * 100.0 / FScale),
                    SvgColorStr(Font().Color, true), clip, Xml(text)));
    }
    void DoStretchBitmap(const TRect&, const TBitmap&, const TRect&, TColor, const TBitmap*) override {}
    void DoAlphaBlend(const TRect&, const QImage&, const TRect&, int) override {}
    QImage GrabImage(const TRect&) const override { return {}; }
    void DoDrawPath(const TFloatPath&, TPathDraw) override {}

private:
    void Add(const QString& line) { FLines.append(line); }
    // A canvas coordinate in document pixels at 100 %.
    QString U(int64_t v) const { return SvgUnitStr(v * 100000 / FScale); }
    QString D(double v) const { return SvgUnitStr(static_cast<int64_t>(std::llround(v * 100000.0 / FScale))); }
    QString Points(const TPoint* points, int count) const
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += (i ? QStringLiteral(" ") : QString()) + U(points[i].X) + u',' + U(points[i].Y);
        return s;
    }
    QString Stroke() const
    {
        const TPen& pen = Pen();
        if (pen.Style == psClear)
            return QStringLiteral(" stroke=\"none\"");
        // The stroke width is at least one pixel, converted like any coordinate.
        return QStringLiteral(" stroke=%1 stroke-width=\"%2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"")
            .arg(SvgColorStr(pen.Color, true), U(std::max(pen.Width, 1)));
    }
    QString Fill() const
    {
        const TBrush& brush = Brush();
        if (brush.Style == bsClear)
            return QStringLiteral(" fill=\"none\"");
        return QStringLiteral(" fill=%1").arg(SvgColorStr(brush.Color, true));
    }

    QStringList& FLines;
    int32_t FScale;
    int& FClipCount;
};

} // namespace

bool WriteElementSvg(TFlexControl* control, QStringList& lines)
{
    // Objects of the scheme other than the shapes the export writes itself:
    // elements, short-circuit points.
    if (!dynamic_cast<IFlexControl*>(control) || dynamic_cast<TVxLineBase*>(control))
        return false;
    // The counter is static, so it keeps counting across every element and every export.
    static int clipCount = 0;
    // An object with no owner is exported at scale 100.
    const int32_t scale = control->Owner() ? control->Owner()->Scale() : 100;
    const TRect doc = control->GetDocRect();
    // px maps document units to zoom pixels, with 64-bit arithmetic against overflow. Example:
    // 50000 at scale 150 gives 75.
    auto px = [scale](int32_t v) { return static_cast<int32_t>(int64_t(v) * scale / 100000); };
    const TRect r{px(doc.Left), px(doc.Top), px(doc.Right), px(doc.Bottom)};
    TSvgSymbolCanvas canvas(lines, scale, clipCount);
    TPaintContext context;
    context.Scale = scale;
    context.Export = true;
    control->Paint(canvas, r, context);
    return true;
}

// After registration, the SVG export calls WriteElementSvg for its objects.
void RegisterElementSvgWriter() { SetSvgObjectWriter(&WriteElementSvg); }

} // namespace varnex
