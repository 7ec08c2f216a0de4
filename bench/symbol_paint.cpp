// Painting a scheme of 2 000 elements of mixed classes, each with two value
// labels, through the panel (symbols through the canvas, labels through the
// text layout, the scheme's walk, the refresh rects) against its reference, a
// bare QPainter drawing the same primitives in the same run: the lines,
// figures (with their pen and brush), Bezier curves (as curves), arcs (their
// angles found from their end points at each paint) and texts that the
// panel's paint issued, recorded once and played back.
#include "bench/ratio_reporter.h"
#include "platform/fonts.h"
#include "platform/qt_canvas.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_palette_element.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace varnex;

constexpr int Elements = 2000;
// The width and height in pixels of every image painted, both by the panel and by the bare
// QPainter.
constexpr int Side = 1600;

// The scheme: elements of every palette element class in turn, in rows, with
// the label of their name and one of their first parameter; at a zoom where
// the whole scheme shows in Side x Side pixels.
struct TScheme {
    TVxFlexPanel Panel{nullptr};
    TScheme()
    {
        RegisterSchemeElementClasses();
        Panel.NewDocument();
        // Adds layers until there are at least three, so GetLayer(2), the third, exists; every
        // element goes on that layer.
        while (Panel.Layers()->GetChildCount() < 3)
            Panel.Layers()->NewLayer();
        TFlexLayer* data = Panel.Layers()->GetLayer(2);
        Panel.SetActiveLayer(data);
        Panel.History()->DisableRecording();
        std::vector<TFlexControlClass> classes;
        // Every description not marked IsLine whose class name is registered in this build, taken
        // in turn by i modulo their count.
        for (const TVxClassDescription& d : VxClassDescriptions())
            if (!d.IsLine)
                if (TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName)))
                    classes.push_back(cls);
        const int perRow = 45;
        for (int i = 0; i < Elements; ++i) {
            TFlexControl* c = CreateControl(classes[size_t(i) % classes.size()], &Panel, Panel.ActiveScheme(), data);
            // Cells are 90000 units apart, 45 to a row; element 100 lands in column 10 of row 2,
            // at left 920000 and top 220000.
            c->SetLeft(20000 + (i % perRow) * 90000);
            c->SetTop(40000 + (i / perRow) * 90000);
            c->SetName(QStringLiteral("E%1").arg(i));
            auto* element = dynamic_cast<TVxElementBase*>(c);
            element->CreateDefaultLabel();
            // A second label: the first physical parameter, with its name.
            for (int k = 0; k < c->Props().Count(); ++k)
                if (auto* phys = dynamic_cast<TPhysProp*>(c->Props().GetProp(k)); phys && !phys->IsResult()) {
                    phys->SetValue(100 + i % 50);
                    CreateLabelText(c, phys, 30000, nullptr, true, false, false, true, -1, 30000);
                    break;
                }
        }
        // 45 columns give 4090000 units of width; 2000 / 45 is 44 in integer division, so the
        // height is 46 rows of 90000, 4140000.
        Panel.SetDocWidth((perRow * 90000 + 40000));
        Panel.SetDocHeight((Elements / perRow + 2) * 90000);
        Panel.SetScale(40);
    }
    void Paint(TCanvas& canvas)
    {
        // Both the recording pass and the timed benchmark paint through this one call, so the
        // primitives played back are those that the timed paint issues.
        TPaintContext context = TPaintContext::Window({0, 0, Side, Side}, Panel.Scale(), {0, 0});
        context.Export = true;
        Panel.PaintDocument(canvas, context);
    }
};

TScheme& Scheme()
{
    static TScheme scheme;
    return scheme;
}

// What a paint issued, for the bare QPainter to draw again.
struct TPrimitive {
    // K decides which fields count: Points hold the vertices of lines, polylines, polygons and
    // Beziers and the origin of texts; Box holds the rectangle of rects, round rects, ellipses and
    // arcs, and a text's clip; A and B hold a round rect's corner sizes.
    enum Kind { Line, Polyline, Polygon, Rect, RoundRect, Ellipse, Arc, Bezier, Text } K = Line;
    std::vector<QPoint> Points;
    QRect Box;
    int A = 0, B = 0;
    QString String;
    QFont Font;
    QColor Color;
    int Width = 1;
    QBrush Fill;                                                   // figures: the brush they were filled with
    enum ArcShape { OpenArc, PieArc, ChordArc } ArcKind = OpenArc; // arcs: the kind, and the points that end them
    QPoint ArcStart, ArcEnd;
};

// Each drawing hook it overrides appends what it was asked to draw and then calls the TQtCanvas
// version, so the image is painted as usual while the primitives are recorded.
class TRecordingCanvas : public TQtCanvas {
public:
    using TQtCanvas::TQtCanvas;
    std::vector<TPrimitive> Recorded;

protected:
    // Snapshots the pen and brush current at the call; the RGB value is unpacked with red in the
    // low byte, so 0x00FF0000 gives red 0, green 0, blue 255.
    TPrimitive Make(TPrimitive::Kind k)
    {
        TPrimitive p;
        p.K = k;
        const TColor c = ColorToRGB(Pen().Color);
        p.Color = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        p.Width = Pen().Width;
        const TBrush& brush = Brush();
        // A patterned brush becomes a Qt brush of its bitmap's image; any other style except
        // bsClear goes through the table, which is indexed by the style's integer value and so has
        // to follow the order of the style enumeration; a clear brush leaves Fill as a default
        // QBrush.
        if (brush.HasPattern()) {
            p.Fill = QBrush(brush.Bitmap.Image());
        } else if (brush.Style != bsClear) {
            static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
                Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            const TColor b = ColorToRGB(brush.Color);
            p.Fill = QBrush(QColor(int(b & 0xFF), int((b >> 8) & 0xFF), int((b >> 16) & 0xFF)), styles[brush.Style]);
        }
        return p;
    }
    void DoLineTo(TPoint to) override
    {
        TPrimitive p = Make(TPrimitive::Line);
        // The start is read before the base call, so it is the pen position as it was when the
        // line began.
        p.Points = {QPoint(PenPos().X, PenPos().Y), QPoint(to.X, to.Y)};
        Recorded.push_back(p);
        TQtCanvas::DoLineTo(to);
    }
    void DoPolyline(const TPoint* points, int count) override
    {
        Recorded.push_back(Points(TPrimitive::Polyline, points, count));
        TQtCanvas::DoPolyline(points, count);
    }
    void DoPolyBezier(const TPoint* points, int count) override
    {
        Recorded.push_back(Points(TPrimitive::Bezier, points, count));
        TQtCanvas::DoPolyBezier(points, count);
    }
    void DoPolyPolygon(const TPoint* points, const int* counts, int polygonCount) override
    {
        // Each polygon of the set is recorded on its own, with at advancing by the counts: counts
        // {4, 3} give points 0 to 3, then 4 to 6.
        for (int k = 0, at = 0; k < polygonCount; at += counts[k], ++k)
            Recorded.push_back(Points(TPrimitive::Polygon, points + at, counts[k]));
        TQtCanvas::DoPolyPolygon(points, counts, polygonCount);
    }
    void DoRectangle(const TRect& r) override
    {
        Recorded.push_back(Box(TPrimitive::Rect, r));
        TQtCanvas::DoRectangle(r);
    }
    void DoRoundRect(const TRect& r, int32_t ew, int32_t eh) override
    {
        TPrimitive p = Box(TPrimitive::RoundRect, r);
        p.A = ew;
        p.B = eh;
        Recorded.push_back(p);
        TQtCanvas::DoRoundRect(r, ew, eh);
    }
    void DoEllipse(const TRect& r) override
    {
        Recorded.push_back(Box(TPrimitive::Ellipse, r));
        TQtCanvas::DoEllipse(r);
    }
    void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) override
    {
        TPrimitive p = Box(TPrimitive::Arc, r);
        // Pie and Chord keep their kind, and every other kind is recorded as an open arc.
        p.ArcKind = kind == TArcKind::Pie     ? TPrimitive::PieArc
                    : kind == TArcKind::Chord ? TPrimitive::ChordArc
                                              : TPrimitive::OpenArc;
        // The end points are kept as given, and the replay turns them into angles.
        p.ArcStart = QPoint(start.X, start.Y);
        p.ArcEnd = QPoint(end.X, end.Y);
        Recorded.push_back(p);
        TQtCanvas::DoArc(kind, r, start, end);
    }
    void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options) override
    {
        TPrimitive p = Make(TPrimitive::Text);
        p.Points = {QPoint(x, y)};
        p.String = text;
        p.Font = MakeQFont(Font());
        // The clip rectangle, when given, is converted the same way as Box; without one Box stays
        // a null QRect, which the replay checks.
        if (rect)
            p.Box = QRect(QPoint(rect->Left, rect->Top), QPoint(rect->Right - 1, rect->Bottom - 1));
        Recorded.push_back(p);
        TQtCanvas::DoTextOut(x, y, text, dx, rect, options);
    }

private:
    TPrimitive Points(TPrimitive::Kind k, const TPoint* points, int count)
    {
        TPrimitive p = Make(k);
        for (int i = 0; i < count; ++i)
            p.Points.emplace_back(points[i].X, points[i].Y);
        return p;
    }
    TPrimitive Box(TPrimitive::Kind k, const TRect& r)
    {
        TPrimitive p = Make(k);
        // Right and Bottom are taken as one past the last pixel: TRect {0, 0, 10, 5} becomes the
        // QRect from (0, 0) to (9, 4), 10 by 5.
        p.Box = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
        return p;
    }
};

const std::vector<TPrimitive>& Primitives()
{
    // Recorded once, on the first call, by painting the scheme into a white image through the
    // recording canvas; Finish runs before the record is taken out.
    static const std::vector<TPrimitive> recorded = [] {
        QImage image(Side, Side, QImage::Format_RGB32);
        image.fill(Qt::white);
        TRecordingCanvas canvas(&image);
        Scheme().Paint(canvas);
        canvas.Finish();
        return canvas.Recorded;
    }();
    return recorded;
}

void BM_SchemePaint(benchmark::State& state)
{
    QImage image(Side, Side, QImage::Format_RGB32);
    TScheme& scheme = Scheme();
    for (auto _ : state) {
        image.fill(Qt::white);
        // A fresh canvas each iteration, so making it and calling Finish are part of the timed
        // paint, as the image fill is.
        TQtCanvas canvas(&image);
        scheme.Paint(canvas);
        canvas.Finish();
    }
    // Called after the timing loop, so the recording pass on the first run is not timed; the
    // counter shows how many primitives one paint issues.
    state.counters["primitives"] = double(Primitives().size());
}
BENCHMARK(BM_SchemePaint)->Unit(benchmark::kMillisecond);

// The angle of a point seen from the centre of a box, in sixteenths of a
// degree counterclockwise from three o'clock.
int ArcAngle(const QRect& box, const QPoint& at)
{
    const QPointF c = QRectF(box).center();
    // The y difference is taken upward because image y grows downward; in a 100 by 100 box at the
    // origin the centre is (50, 50), and the point (50, 0) gives 90 degrees, 1440.
    return qRound(std::atan2(c.y() - at.y(), at.x() - c.x()) * 180.0 / M_PI * 16.0);
}

// The same primitives through one QPainter: pen and brush set per primitive,
// texts clipped where ours were.
void BM_QPainterSamePrimitives(benchmark::State& state)
{
    QImage image(Side, Side, QImage::Format_RGB32);
    const std::vector<TPrimitive>& prims = Primitives();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (const TPrimitive& pr : prims) {
            // Widths of 1 or less become a width-0 cosmetic pen, drawn one pixel wide at any
            // scale.
            QPen pen(pr.Color, pr.Width > 1 ? pr.Width : 0);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(pr.Fill);
            switch (pr.K) {
            case TPrimitive::Line: p.drawLine(pr.Points[0], pr.Points[1]); break;
            case TPrimitive::Polyline: p.drawPolyline(pr.Points.data(), int(pr.Points.size())); break;
            case TPrimitive::Bezier: {
                // The first point starts the path and each following three make one cubic segment,
                // so 7 points give two curves; strokePath draws them without a fill.
                QPainterPath path(pr.Points[0]);
                for (size_t i = 1; i + 2 < pr.Points.size(); i += 3)
                    path.cubicTo(pr.Points[i], pr.Points[i + 1], pr.Points[i + 2]);
                p.strokePath(path, pen);
                break;
            }
            case TPrimitive::Polygon: p.drawPolygon(pr.Points.data(), int(pr.Points.size())); break;
            case TPrimitive::Rect: p.drawRect(pr.Box); break;
            // A and B are the corner ellipse's full width and height, so they are halved into
            // radii.
            case TPrimitive::RoundRect: p.drawRoundedRect(pr.Box, pr.A / 2.0, pr.B / 2.0); break;
            case TPrimitive::Ellipse: p.drawEllipse(pr.Box); break;
            case TPrimitive::Arc: {
                const int from = ArcAngle(pr.Box, pr.ArcStart);
                int span = ArcAngle(pr.Box, pr.ArcEnd) - from;
                // The span runs counterclockwise from start to end, and a full turn is added when
                // it is not positive: from 1440 to 0 gives −1440, then 4320, three quarters of the
                // ellipse; equal ends draw the whole ellipse.
                if (span <= 0)
                    span += 360 * 16;
                if (pr.ArcKind == TPrimitive::PieArc)
                    p.drawPie(pr.Box, from, span);
                else if (pr.ArcKind == TPrimitive::ChordArc)
                    p.drawChord(pr.Box, from, span);
                else
                    p.drawArc(pr.Box, from, span);
                break;
            }
            case TPrimitive::Text:
                p.setFont(pr.Font);
                if (!pr.Box.isNull()) {
                    // Save and restore keep the clip to this one text, so it does not cut into the
                    // primitives after it.
                    p.save();
                    p.setClipRect(pr.Box);
                    p.drawText(pr.Points[0], pr.String);
                    p.restore();
                } else {
                    p.drawText(pr.Points[0], pr.String);
                }
                break;
            }
        }
    }
}
BENCHMARK(BM_QPainterSamePrimitives)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object comes before the first Scheme() call, which the benchmarks make.
    QGuiApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    // Prints the panel's paint time over the bare QPainter replay of the same primitives, passing
    // "at most 2" along with it.
    reporter.PrintRatio("BM_SchemePaint", "BM_QPainterSamePrimitives", "at most 2");
    benchmark::Shutdown();
    return 0;
}
