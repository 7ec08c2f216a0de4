// The editor panel's window paint of 5 000 mixed shapes (boxes, ellipses,
// pictures and lines with an arrowhead at each end, with their pens and
// brushes) at 100 %, against the same figures drawn with a bare QPainter into
// the same image (goal at most 2x).
#include "platform/bitmap.h"
#include "platform/qt_canvas.h"
#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/shape_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "ratio_reporter.h"
#include "panel_bench.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace varnex;

namespace {

// The window is 1280 x 960 px, and the page is made W * 1000 by H * 1000 units, so at 100 % one
// pixel is 1000 document units.
constexpr int W = 1280, H = 960;
constexpr int Shapes = 5000;

// A 16 x 16 gradient where red rises with x and green with y (0 to 240). Both benchmarks draw this
// same image, so they paint the same pixels.
QImage PictureImage()
{
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, 128));
    return image;
}

// The colour is picked by i % 5. Because 5 and Kinds (4) share no factor, each kind of shape
// cycles through all five colours.
const TColor Colors[] = {clRed, clNavy, clGreen, clTeal, clMaroon};

// 5 000 shapes of 12 x 9 px in a grid over a page that fills the window at 100 %:
// boxes, ellipses, pictures and capped lines in turn.
constexpr int Kinds = 4;
// At 100 % this is 4 px, and the bare painter divides it by 1000 to get the same size.
constexpr int32_t CapSize = 4000;
// Host is declared before Panel, so it is built first and destroyed after the panel that is given
// its address.
struct TDocument {
    bench::TWindowHost Host{{0, 0, W, H}};
    std::unique_ptr<TFlexPanel> Panel;
    // Exactly one control is pushed per shape, so Controls[i] is shape i. The bare benchmark
    // relies on this to recover its kind (i % Kinds) and colour (i % 5).
    std::vector<TFlexControl*> Controls;
    TDocument()
    {
        RegisterShapeClasses();
        Panel = std::make_unique<TFlexPanel>(&Host);
        Panel->SetDocWidth(W * 1000);
        Panel->SetDocHeight(H * 1000);
        // History is switched off so that creating 5 000 shapes is not recorded.
        Panel->History()->SetActive(false);
        const TBitmap picture(PictureImage());
        for (int i = 0; i < Shapes; ++i) {
            // The grid has 100 columns and 50 rows, with steps of 12800 and 19200 units. 100 x
            // 12800 = 1 280 000 and 50 x 19200 = 960 000, so it fills the page exactly. Shape
            // 4321, for example, sits at (268800, 825600).
            const int32_t x = (i % 100) * 12800, y = (i / 100) * 19200;
            const TRect rect{x, y, x + 12000, y + 9000};
            TFlexControl* c = nullptr;
            switch (i % Kinds) {
            case 0: {
                auto* box = TFlexBox::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
                box->BrushProp->SetColor(Colors[i % 5]);
                c = box;
                break;
            }
            case 1: {
                auto* e = TFlexEllipse::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
                e->BrushProp->SetColor(Colors[i % 5]);
                c = e;
                break;
            }
            case 2: {
                auto* p = TFlexPicture::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
                p->PictureProp->SetGraphic(&picture);
                c = p;
                break;
            }
            // A line gets its place from its points and SetLeft/SetTop, 4 px below the cell's top.
            // It skips SetDocRect through continue.
            default: {
                // A line across the middle of the cell with a closed arrowhead at each end.
                auto* line = TFlexCurve::Create(Panel.get(), Panel->ActiveScheme(), Panel->ActiveLayer());
                line->PenProp->SetColor(Colors[i % 5]);
                for (TLineCapProp* cap : {line->BeginCapProp, line->EndCapProp}) {
                    cap->SetCapStyle(-10);
                    cap->SetFixedSize(true);
                    cap->SetSize(CapSize);
                }
                line->SetPointsEx({{0, 0}, {12000, 0}}, {ptNode, ptEndNode});
                line->SetLeft(x);
                line->SetTop(y + 4000);
                Controls.push_back(line);
                continue;
            }
            }
            c->SetDocRect(rect);
            Controls.push_back(c);
        }
        Panel->ClientResized();
    }
};

// The function-local static builds the document on the first call, outside either timed loop, and
// both benchmarks share it.
TDocument& Document()
{
    static TDocument doc;
    return doc;
}

void BM_PanelPaintShapes(benchmark::State& state)
{
    TDocument& doc = Document();
    doc.Panel->SetScale(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Panel->PaintWindow({0, 0, W, H}).constBits());
}

// The same figures: outlined filled rectangles and ellipses, stretched
// pictures, lines with a filled triangle at each end.
void BM_BareQPainterSameShapes(benchmark::State& state)
{
    TDocument& doc = Document();
    struct TFigure {
        int Kind;
        QRect Rect;
        QColor Color;
    };
    std::vector<TFigure> figures;
    // Each figure's pixel rect comes from the panel's own mapping, so both benchmarks place shapes
    // identically. For a line, the rect's top is the line's y.
    for (size_t i = 0; i < doc.Controls.size(); ++i) {
        const TRect r = doc.Panel->DocToClientRect(doc.Controls[i]->GetDocRect());
        figures.push_back({int(i % Kinds), QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(Colors[i % 5])});
    }
    const QImage picture = PictureImage();
    QImage image(W, H, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new painter in each iteration puts its begin/end cost into the timing.
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        // A width of 0 gives a cosmetic one-pixel outline.
        painter.setPen(QPen(Qt::black, 0));
        for (const TFigure& f : figures) {
            switch (f.Kind) {
            case 0:
                painter.setBrush(f.Color);
                // A pen outline on a QRect reaches one pixel past its right and bottom. Shrinking
                // the rect keeps the figure within its 12 x 9 px.
                painter.drawRect(f.Rect.adjusted(0, 0, -1, -1));
                break;
            case 1:
                painter.setBrush(f.Color);
                painter.drawEllipse(f.Rect.adjusted(0, 0, -1, -1));
                break;
            // Stretches the 16 x 16 image into the 12 x 9 rect.
            case 2: painter.drawImage(f.Rect, picture); break;
            default: {
                const int y = f.Rect.top();
                // For left = 100 and y = 50, c = 4 gives the triangle (100,50), (104,48),
                // (104,52): its tip is at the line's end.
                const int c = CapSize / 1000;
                painter.setPen(QPen(f.Color, 0));
                painter.setBrush(f.Color);
                painter.drawLine(f.Rect.left(), y, f.Rect.left() + f.Rect.width(), y);
                const QPoint a[] = {{f.Rect.left(), y}, {f.Rect.left() + c, y - c / 2}, {f.Rect.left() + c, y + c / 2}};
                const int r = f.Rect.left() + f.Rect.width();
                const QPoint b[] = {{r, y}, {r - c, y - c / 2}, {r - c, y + c / 2}};
                painter.drawPolygon(a, 3);
                painter.drawPolygon(b, 3);
                // Restores the black outline for the boxes and ellipses that follow.
                painter.setPen(QPen(Qt::black, 0));
                break;
            }
            }
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(BM_PanelPaintShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterSameShapes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only when no platform is given, so a caller can pick another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::InitializeBenchmarks(&argc, argv);
    bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_PanelPaintShapes", "BM_BareQPainterSameShapes", "at most 2");
    benchmark::Shutdown();
    // The static document would otherwise be destroyed after main returns. Resetting here destroys
    // the panel while the QApplication still exists.
    Document().Panel.reset();
    return 0;
}
