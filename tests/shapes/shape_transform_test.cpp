// Every closed shape through every transform (move, resize, a quarter turn,
// a mirror, both), then saved and loaded: the loaded shape has the same
// geometry, and its link points went where the transform took the old ones.

#include "shape_test_util.h"

#include "platform/bitmap.h"
#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "shapes/shape_classes.h"

#include <functional>
#include <sstream>

using namespace varnex;
using namespace varnex::test;

namespace {

// Every shape starts on this rectangle, 80000 wide and 50000 high, so each transform has a known
// start.
const TRect Doc{30000, 20000, 110000, 70000};

// One shape kind of the table, made on a panel; the test pairs each maker with each transform.
struct TShapeMaker {
    const char* Name;
    std::function<TFlexControl*(TFlexPanel& panel)> Make;
    // False skips the link point check for that shape; its geometry is still compared after the
    // save and load.
    bool LinkPointsFollow; // the link points map onto the transformed ones
};

// Makes a T on the panel's active scheme and layer and places it on Doc.
template <class T>
T* Place(TFlexPanel& panel)
{
    auto* c = T::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    c->SetDocRect(Doc);
    return c;
}

// Seven shape makers; with the five transforms below this gives 35 test cases.
const TShapeMaker Makers[] = {
    {"RoundBox",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* b = Place<TFlexBox>(p);
            b->SetRoundness(16000);
            b->BrushProp->SetColor(clRed);
            return b;
        },
        true},
    {"Ellipse", [](TFlexPanel& p) -> TFlexControl* { return Place<TFlexEllipse>(p); }, true},
    {"Pie",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* e = Place<TFlexEllipse>(p);
            e->BrushProp->SetColor(clRed);
            e->SetEndAngle(120000);
            e->SetBeginAngle(30000);
            return e;
        },
        true},
    {"StoredAsArc",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* e = Place<TFlexArc>(p);
            e->SetEndAngle(300000);
            e->SetBeginAngle(200000);
            return e;
        },
        true},
    {"Picture",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* pic = Place<TFlexPicture>(p);
            QImage image(8, 4, QImage::Format_RGB32);
            image.fill(Qt::green);
            const TBitmap bitmap(image);
            // Geometry writes down the picture's size, so the loaded copy must bring back the same
            // 8 by 4 graphic.
            pic->PictureProp->SetGraphic(&bitmap);
            pic->SetFrameIndex(1);
            return pic;
        },
        false},
    {"Pentagon",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* g = Place<TFlexRegularPolygon>(p);
            g->SetSides(5);
            g->SetAngle(10);
            return g;
        },
        true},
    {"Triangle",
        [](TFlexPanel& p) -> TFlexControl* {
            auto* t = Place<TFlexTriangle>(p);
            t->SetDirection(1);
            return t;
        },
        true},
};

// A transform applied to a shape, with the map of document points the link point check uses.
struct TTransformCase {
    const char* Name;
    std::function<void(TFlexControl*)> Apply;
    // Where a document point goes.
    std::function<TPoint(TPoint)> Map;
};

// Center, turn and mirror flag, in the order the lock test below sets them by name; the third case
// mirrors and turns about another center.
const TTransformInfo Turn{{70000, 45000}, 90, false};
const TTransformInfo Mirror{{70000, 45000}, 0, true};
const TTransformInfo MirrorTurn{{60000, 40000}, 270, true};

const TTransformCase Transforms[] = {
    {"Move", [](TFlexControl* c) { c->SetDocRect(OffsetRect(c->GetDocRect(), 7000, -3000)); },
        [](TPoint p) {
            // Move example: the corner 30000,20000 goes to 37000,17000.
            return TPoint{p.X + 7000, p.Y - 3000};
        }},
    {"Resize",
        [](TFlexControl* c) {
            const TRect r = c->GetDocRect();
            // Doc becomes 30000,20000,190000,95000: width 80000 doubled, height 50000 times 3/2.
            c->SetDocRect({r.Left, r.Top, r.Left + r.Width() * 2, r.Top + r.Height() * 3 / 2});
        },
        nullptr},
    {"Turn", [](TFlexControl* c) { c->Transform(Turn); }, [](TPoint p) { return RotatePoint(p, Turn); }},
    {"Mirror", [](TFlexControl* c) { c->Transform(Mirror); }, [](TPoint p) { return RotatePoint(p, Mirror); }},
    {"MirrorAndTurn", [](TFlexControl* c) { c->Transform(MirrorTurn); },
        [](TPoint p) { return RotatePoint(p, MirrorTurn); }},
};

// Link points in document units: each point is stored relative to the rectangle's top-left corner,
// so that corner is added.
std::vector<TPoint> DocLinkPoints(TFlexControl* c)
{
    const TRect doc = c->GetDocRect();
    std::vector<TPoint> points;
    for (int i = 0; i < c->GetLinkPointCount(); ++i) {
        const TPoint p = c->GetLinkPoint(i);
        points.push_back({doc.Left + p.X, doc.Top + p.Y});
    }
    return points;
}

// The shape's geometry as text: class, rectangle, link points, edit points,
// anchor and what each kind adds.
std::string Geometry(TFlexControl* c)
{
    // Each part goes on its own line, so a failing compare shows which part differs.
    std::ostringstream s;
    const TRect r = c->GetDocRect();
    s << c->ClassName() << " rect " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "\nlinks";
    for (const TPoint& p : DocLinkPoints(c))
        s << " " << p.X << "," << p.Y;
    s << "\npoints";
    for (int i = 0; i < c->GetPointCount(); ++i)
        s << " " << c->GetPoint(i).X << "," << c->GetPoint(i).Y;
    TPoint anchor;
    c->GetAnchorPoint(anchor);
    s << "\nanchor " << anchor.X << "," << anchor.Y;
    // Parts that only one kind has are added after the common ones, each chosen by a dynamic_cast.
    if (auto* e = dynamic_cast<TFlexEllipse*>(c))
        s << "\narc " << e->GetArcAxes().toStdString();
    if (auto* t = dynamic_cast<TFlexTriangle*>(c))
        s << "\ndirection " << t->GetDirection();
    if (auto* g = dynamic_cast<TFlexRegularPolygon*>(c))
        s << "\nsides " << g->GetSides() << " angle " << g->GetAngle();
    if (auto* b = dynamic_cast<TFlexBox*>(c))
        s << "\nroundness " << b->GetRoundness();
    if (auto* p = dynamic_cast<TFlexPicture*>(c))
        s << "\nframe " << p->GetFrameIndex() << " picture " << p->PictureProp->Width() << "x"
          << p->PictureProp->Height();
    return s.str();
}

// Pointers into the static tables, which live for the whole run.
struct TTransformParam {
    const TShapeMaker* Maker;
    const TTransformCase* Transform;
};

class ShapeTransformTest : public ShapeTest, public ::testing::WithParamInterface<TTransformParam> {};

TEST_P(ShapeTransformTest, SaveAndLoadKeepTheTransformedGeometry)
{
    const TTransformParam& param = GetParam();
    // Made on the fixture's panel, so FirstShape finds this object after the load.
    TFlexControl* shape = param.Maker->Make(Panel);
    // Taken before the transform, as the points the map is applied to.
    const std::vector<TPoint> before = DocLinkPoints(shape);
    param.Transform->Apply(shape);

    // Skipped for makers that set LinkPointsFollow false and for transforms with no map.
    if (param.Maker->LinkPointsFollow && param.Transform->Map) {
        const std::vector<TPoint> after = DocLinkPoints(shape);
        ASSERT_EQ(after.size(), before.size());
        for (const TPoint& b : before) {
            const TPoint m = param.Transform->Map(b);
            // Link points are matched in any order, within 2 units on each axis, since the check
            // may not count on index order.
            const bool found = std::any_of(after.begin(), after.end(),
                [&](const TPoint& a) { return std::abs(a.X - m.X) <= 2 && std::abs(a.Y - m.Y) <= 2; });
            EXPECT_TRUE(found) << "link point " << b.X << "," << b.Y << " should go to " << m.X << "," << m.Y;
        }
    }

    // Taken before the save, so the compare also covers anything the save itself would change.
    const std::string geometry = Geometry(shape);
    const QByteArray saved = SaveDocumentBytes(Panel, false);
    TRecordingHost host;
    // The loaded panel gets the same client area as the fixture's host before it is resized.
    host.Client = Host.Client;
    TFlexPanel loaded(&host);
    loaded.ClientResized();
    LoadDocumentBytes(loaded, saved);
    TFlexControl* copy = FirstShape(loaded);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Geometry(copy), geometry);
    // A second save of the loaded document must give the same bytes, so loading is stable and not
    // merely close.
    EXPECT_EQ(SaveDocumentBytes(loaded, false), saved) << "saved again unchanged";
}

std::vector<TTransformParam> AllTransformParams()
{
    std::vector<TTransformParam> params;
    // Makers outside, transforms inside: case names read as shape then transform, as in
    // RoundBoxTurn.
    for (const TShapeMaker& m : Makers)
        for (const TTransformCase& t : Transforms)
            params.push_back({&m, &t});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTransformTest, ::testing::ValuesIn(AllTransformParams()),
    [](const auto& info) { return std::string(info.param.Maker->Name) + info.param.Transform->Name; });

// A turn or a mirror of the selection leaves an object whose layer locks
// what the transform would change (read-only: anything; not moveable: its
// place; not resizable: its size, which a quarter turn swaps); what the lock
// allows is done as on a free layer. A locked shape was turned in part: its
// points left its rectangle.
TEST(ShapeTransformLockTest, TransformsLeaveObjectsWhoseLayerLocksWhatTheyChange)
{
    RegisterTestControlClasses();
    RegisterShapeClasses();
    enum TLock { lkNone, lkReadOnly, lkNotMoveable, lkNotResizable };
    struct TTransformCase {
        const char* Name;
        int32_t Rotate;
        bool Mirror;
    };
    const TTransformCase transforms[] = {{"quarter turn", 90, false}, {"half turn", 180, false}, {"mirror", 0, true}};
    for (const TTransformCase& t : transforms) {
        std::pair<TPointArray, TRect> free;
        // lkNone must come first, because it fills free, which the lkNotResizable case compares
        // against.
        for (const int lock : {lkNone, lkReadOnly, lkNotMoveable, lkNotResizable}) {
            SCOPED_TRACE(std::string(t.Name) + " lock " + std::to_string(lock));
            TRecordingHost host;
            // A new panel for each lock, so a lock set on the layer never carries over into the
            // next case.
            TFlexPanel panel(&host);
            auto* curve = TFlexCurve::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            // A 40000 by 10000 rectangle: a quarter turn makes it 10000 by 40000, which is the
            // size change a not-resizable layer forbids.
            curve->SetDocRect({10000, 10000, 50000, 20000});
            curve->SetPointsEx({{0, 0}, {40000, 10000}}, {ptNode, ptEndNode});
            const std::pair<TPointArray, TRect> before{DocPoints(curve), curve->GetDocRect()};
            TFlexLayer* layer = panel.ActiveLayer();
            if (lock == lkReadOnly)
                layer->SetReadOnly(true);
            else if (lock == lkNotMoveable)
                layer->SetMoveable(false);
            else if (lock == lkNotResizable)
                layer->SetResizable(false);
            ASSERT_TRUE(panel.Select(curve));
            TTransformInfo info;
            // A turn about the document origin also moves the curve away from its place, so a
            // not-moveable layer must leave it too.
            info.Center = {0, 0};
            info.Rotate = t.Rotate;
            info.Mirror = t.Mirror;
            panel.TransformSelected(info);
            const std::pair<TPointArray, TRect> after{DocPoints(curve), curve->GetDocRect()};
            if (lock == lkNone) {
                free = after;
                EXPECT_NE(after, before);
            } else if (lock == lkNotResizable && t.Rotate % 180 == 0) {
                EXPECT_EQ(after, free);
            } else {
                // Every other lock must leave both the points and the rectangle exactly as they
                // were.
                EXPECT_EQ(after, before);
            }
        }
    }
}

} // namespace
