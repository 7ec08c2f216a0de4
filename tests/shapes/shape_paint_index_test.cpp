// The panel's paint index with the real shapes: their refresh rects grow by
// pens, line caps and mitred joins, and their hit areas by a few pixels beyond
// the outline. Painting small clips and hit-testing points over a random
// drawing gives the same pixels and the same objects as the walk over all
// objects, at several zooms.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_paint_index.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

class ShapePaintIndexTest : public ShapeTest {
protected:
    std::mt19937 Random{2019};
    int Next(int from, int to) { return std::uniform_int_distribution<int>(from, to)(Random); }
    TRect AnyRect()
    {
        const int32_t x = Next(-10, 380) * 1000, y = Next(-10, 280) * 1000;
        return {x, y, x + Next(2, 50) * 1000, y + Next(2, 50) * 1000};
    }
    template <class T>
    void Style(T* shape)
    {
        shape->PenProp->SetWidth(Next(0, 3) == 0 ? Next(3, 12) * 1000 : Next(0, 1) * 1000);
        shape->PenProp->SetColor(RGB(uint8_t(Next(0, 255)), 0, uint8_t(Next(0, 255))));
        shape->BrushProp->SetColor(RGB(0, uint8_t(Next(0, 255)), uint8_t(Next(0, 255))));
        shape->BrushProp->SetBrushStyle(Next(0, 2) == 0 ? bsClear : bsSolid);
    }
    void AnyShape()
    {
        switch (Next(0, 4)) {
        case 0: Style(New<TFlexBox>(AnyRect())); break;
        case 1: Style(New<TFlexEllipse>(AnyRect())); break;
        case 2: Style(New<TFlexRegularPolygon>(AnyRect())); break;
        case 3: Style(New<TFlexTriangle>(AnyRect())); break;
        default: {
            auto* curve = TFlexCurve::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
            const TRect r = AnyRect();
            curve->SetLeft(r.Left);
            curve->SetTop(r.Top);
            const bool closed = Next(0, 1) == 1;
            curve->SetPointsEx({{0, 0}, {r.Width(), Next(0, r.Height())}, {Next(0, r.Width()), r.Height()}},
                {ptNode, ptNode, closed ? ptEndNodeClose : ptEndNode});
            Style(curve);
            break;
        }
        }
    }
    QImage PaintClip(const TRect& clip) { return Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height()); }
};

// One zoom per test (the same drawing in each), so that the shards share them.
class ShapePaintIndexZoomTest : public ShapePaintIndexTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ShapePaintIndexZoomTest, RandomShapesPaintAndHitAsThePlainWalk)
{
    for (int i = 0; i < 120; ++i)
        AnyShape();
    TFlexPaintIndex& index = *Panel.PaintIndex();
    TFlexCustomScheme* scheme = Panel.ActiveScheme();
    {
        const int32_t scale = GetParam();
        SetScale(scale);
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        for (int k = 0; k < 12; ++k) {
            const int32_t x = Next(0, 390), y = Next(0, 290);
            const TRect clip{x, y, std::min(400, x + Next(1, 60)), std::min(300, y + Next(1, 60))};
            const QImage indexed = PaintClip(clip);
            index.SetEnabled(false);
            const QImage plain = PaintClip(clip);
            index.SetEnabled(true);
            ASSERT_EQ(indexed, plain) << clip.Left << "," << clip.Top;
        }
        int hits = 0;
        for (int y = 0; y < 300; y += 4)
            for (int x = 0; x < 400; x += 4) {
                TFlexControl* found = scheme->FindControlAtPoint(x, y);
                index.SetEnabled(false);
                TFlexControl* plain = scheme->FindControlAtPoint(x, y);
                index.SetEnabled(true);
                ASSERT_EQ(found, plain) << x << "," << y;
                hits += found != nullptr;
            }
        EXPECT_GT(hits, 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ShapePaintIndexZoomTest, ::testing::Values(50, 100, 250),
    [](const ::testing::TestParamInfo<int32_t>& info) { return "Percent" + std::to_string(info.param); });

} // namespace
