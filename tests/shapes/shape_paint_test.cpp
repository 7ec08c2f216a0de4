// Painting of every closed shape, sampled at pixels whose colour the shape's
// geometry decides (fill, outline, outside), at 100 % and 200 %. Each case
// leaves its picture under the build tree.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"

#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

// The colour a sample expects: Fill is the brush's clRed, Outline is clBlack, and Background is
// any colour that is neither.
enum TColorKind { Fill, Outline, Background };

struct TSample {
    // The place in the control's rectangle: fractions of its width and height
    // plus a pixel offset at the zoom.
    double Fx, Fy;
    // The offset is scaled by Scale / 100 with integer division, so Dx = -1 moves one pixel left
    // at 100 % and two pixels at 200 %.
    int Dx, Dy;
    TColorKind Kind;
};

struct TPaintCase {
    const char* Name;
    std::function<TFlexControl*(TFlexPanel& panel)> Make;
    std::vector<TSample> Samples;
};

// Make gives every shape this rectangle, so each case's fractions measure the same 80 by 60 pixel
// box.
const TRect Doc{40000, 30000, 120000, 90000}; // 80 x 60 pixels at 100 %

template <class T>
T* Make(TFlexPanel& panel)
{
    // The control goes on the panel's active scheme and layer. Only the brush is set, so the
    // Outline samples rely on the pen the control is created with drawing clBlack.
    auto* c = T::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    c->SetDocRect(Doc);
    c->BrushProp->SetColor(clRed);
    return c;
}

// Each case builds its shape on a fresh fixture panel and lists its samples. A sample at fraction
// 1 is pulled back with Dx or Dy = -1 because the right and bottom edge pixels lie one pixel
// inside the paint rectangle.
const TPaintCase Cases[] = {
    {"Box", [](TFlexPanel& p) -> TFlexControl* { return Make<TFlexBox>(p); },
        {{0.5, 0.5, 0, 0, Fill}, {0, 0.5, 0, 0, Outline}, {1, 0.5, -1, 0, Outline}, {0.5, 1, 0, -1, Outline},
            {0, 0.5, -2, 0, Background}, {1, 1, 1, 1, Background}}},
    {"RoundBox",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* box = Make<TFlexBox>(p);
            box->SetRoundness(40000);
            return box;
        },
        {{0.5, 0.5, 0, 0, Fill}, {0.5, 0, 0, 0, Outline}, {0, 0, 2, 2, Background}, {1, 1, -3, -3, Background},
            {0, 0.5, 0, 0, Outline}}},
    {"Ellipse", [](TFlexPanel& p) -> TFlexControl* { return Make<TFlexEllipse>(p); },
        {{0.5, 0.5, 0, 0, Fill}, {0, 0.5, 0, 0, Outline}, {0.5, 0, 0, 0, Outline}, {0, 0, 3, 3, Background},
            {1, 1, -3, -3, Background}}},
    {"Pie",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* e = Make<TFlexEllipse>(p);
            e->SetEndAngle(90000); // the control keeps the upper right quarter
            return e;
        },
        {{0.3, 0.6, 0, 0, Fill}, {0.02, 0.99, 0, 0, Outline}, {0.9, 0.1, 0, 0, Background}, {0, 0, 1, 0, Outline}}},
    {"Arc",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* e = Make<TFlexEllipse>(p);
            // With bsClear there is no fill, so even the point Pie expects as red must be neither
            // red nor black.
            e->BrushProp->SetBrushStyle(bsClear);
            e->SetEndAngle(90000);
            return e;
        },
        {{0.3, 0.6, 0, 0, Background}, {0.02, 0.99, 0, 0, Background}, {0.9, 0.1, 0, 0, Background}}},
    {"Triangle", [](TFlexPanel& p) -> TFlexControl* { return Make<TFlexTriangle>(p); },
        {{0.5, 0.6, 0, 0, Fill}, {0.5, 0, 0, 0, Outline},
            {0.5, 1, 0, 0, Outline}, // the corners lie on the box's right and bottom edges
            {0.5, 1, 0, -1, Fill}, {0, 0, 3, 3, Background}, {1, 0, -3, 3, Background}}},
    {"TriangleRight",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* t = Make<TFlexTriangle>(p);
            t->SetDirection(1);
            return t;
        },
        {{0.4, 0.5, 0, 0, Fill}, {1, 0.5, -1, 0, Outline}, {0, 0.5, 0, 0, Outline}, {1, 0, -3, 3, Background}}},
    {"Diamond", [](TFlexPanel& p) -> TFlexControl* { return Make<TFlexRegularPolygon>(p); },
        {{0.5, 0.5, 0, 0, Fill}, {0.5, 0, 0, 0, Outline}, {0, 0.5, 0, 0, Outline}, {0, 0, 4, 4, Background},
            {1, 1, -4, -4, Background}}},
};

// One run: a case and the zoom percentage it is painted at.
struct TPaintParam {
    const TPaintCase* Case;
    int32_t Scale;
};

class ShapePaintTest : public ShapeTest, public ::testing::WithParamInterface<TPaintParam> {};

TEST_P(ShapePaintTest, SampledPixelsShowFillOutlineAndBackground)
{
    const TPaintParam& param = GetParam();
    // The scale is set before the shape is made and painted, so the whole picture and GetPaintRect
    // follow the zoom.
    SetScale(param.Scale);
    TFlexControl* shape = param.Case->Make(Panel);
    const QImage image = PaintClient();
    SavePng(image, QString::fromLatin1(param.Case->Name) + QString::number(param.Scale));
    const TRect r = shape->GetPaintRect();
    for (const TSample& s : param.Case->Samples) {
        // Worked example at 200 % for the Box sample {1, 0.5, -1, 0}: x is r.Left + r.Width() - 2,
        // the last column of the right outline.
        const TPoint p{int32_t(r.Left + s.Fx * r.Width()) + s.Dx * param.Scale / 100,
            int32_t(r.Top + s.Fy * r.Height()) + s.Dy * param.Scale / 100};
        const TColor c = Pixel(image, p);
        switch (s.Kind) {
        case Fill: EXPECT_EQ(c, clRed) << "fill at " << p.X << "," << p.Y; break;
        case Outline: EXPECT_EQ(c, clBlack) << "outline at " << p.X << "," << p.Y; break;
        case Background:
            // Background checks only exclude the fill and outline colours, so the page or grid
            // colour under the point passes either way.
            EXPECT_NE(c, clRed) << "background at " << p.X << "," << p.Y;
            EXPECT_NE(c, clBlack) << "background at " << p.X << "," << p.Y;
            break;
        }
    }
}

// Builds the cross product of every case with 100 and 200, giving 16 runs for the 8 cases. The
// pointers refer to the static Cases array, so they stay valid for the whole run.
std::vector<TPaintParam> AllPaintParams()
{
    std::vector<TPaintParam> params;
    for (const TPaintCase& c : Cases)
        for (int32_t scale : {100, 200})
            params.push_back({&c, scale});
    return params;
}

// Test names join the case name and the scale, for example BoxAt200.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapePaintTest, ::testing::ValuesIn(AllPaintParams()),
    [](const auto& info) { return std::string(info.param.Case->Name) + "At" + std::to_string(info.param.Scale); });

class ShapeFillTest : public ShapeTest {};

TEST_F(ShapeFillTest, GradientStaysInsideTheRoundedCorners)
{
    auto* box = Make<TFlexBox>(Panel);
    box->SetRoundness(40000);
    box->BrushProp->SetMethod(bmGradient);
    box->BrushProp->SetGradBeginColor(clBlue);
    box->BrushProp->SetGradEndColor(clLime);
    const QImage image = PaintClient();
    SavePng(image, QStringLiteral("box_gradient"));
    const TRect r = box->GetPaintRect();
    // Two pixels in from the corner lies outside the rounded outline, so a gradient that filled
    // the whole rectangle would show there instead of the white page.
    EXPECT_EQ(Pixel(image, {r.Left + 2, r.Top + 2}), clWhite) << "the corner keeps the page";
    // Neither white nor black at the centre shows that the gradient was painted inside.
    const TColor middle = Pixel(image, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    EXPECT_NE(middle, clWhite);
    EXPECT_NE(middle, clBlack);
}

TEST_F(ShapeFillTest, GradientPieStaysInsideThePie)
{
    auto* e = Make<TFlexEllipse>(Panel);
    e->BrushProp->SetMethod(bmGradient);
    e->BrushProp->SetGradBeginColor(clBlue);
    e->BrushProp->SetGradEndColor(clLime);
    e->SetEndAngle(90000);
    const QImage image = PaintClient();
    SavePng(image, QStringLiteral("pie_gradient"));
    const TRect r = e->GetPaintRect();
    // Three pixels in from the top right corner lies outside the ellipse's curve, so it must keep
    // the white page.
    EXPECT_EQ(Pixel(image, {r.Right - 3, r.Top + 3}), clWhite) << "outside the arc";
    const TColor inside = Pixel(image, {r.Left + r.Width() / 3, r.Top + r.Height() * 2 / 3});
    EXPECT_NE(inside, clWhite);
    EXPECT_NE(inside, clBlack);
}

} // namespace
