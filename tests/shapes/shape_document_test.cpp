// Shapes read from a document as it is stored in a file, including values
// only a damaged or foreign file holds.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"

using namespace varnex;
using namespace varnex::test;

namespace {

// Fixture that adds a lookup of the active scheme's children by the names the document gives them.
class ShapeDocumentTest : public ShapeTest {
protected:
    // The result is cast to the expected class and asserted non-null at each use, so a missing
    // name or a wrong class both fail there.
    TFlexControl* Shape(const QString& name) { return Panel.ActiveScheme()->FindChildByName(name); }
};

// Lengths are in document units, and angles are in thousandths of a degree (180000 is half a
// turn). The arc is stored with explicit axes. The ellipse has angles but no axes. Sides,
// Direction and FrameIndex hold values out of the usual range.
const char* const Document = R"(document Document
  ID = 1
  Version = 170
  object Layer1: TFlexLayer
    ID = 2
  end
  object Scheme1: TFlexScheme
    ID = 3
    object Arc1: TFlexArc
      ID = 4
      Left = 50000
      Top = 0
      Width = 50000
      Height = 50000
      Layer = Layer1
      EndAngle = 90000
      ArcAxes = 0;0;100000;100000;0;90000
    end
    object Ellipse1: TFlexEllipse
      ID = 5
      Left = 10000
      Top = 20000
      Width = 40000
      Height = 30000
      Layer = Layer1
      BeginAngle = 180000
      EndAngle = 270000
    end
    object Polygon1: TFlexRegularPolygon
      ID = 6
      Width = 30000
      Height = 30000
      Layer = Layer1
      Sides = 2147483647
    end
    object Triangle1: TFlexTriangle
      ID = 7
      Width = 30000
      Height = 30000
      Layer = Layer1
      Direction = 9
    end
    object Box1: TFlexBox
      ID = 8
      Width = 30000
      Height = 20000
      Layer = Layer1
      Roundness = 6000
    end
    object Picture1: TFlexPicture
      ID = 9
      Width = 30000
      Height = 20000
      Layer = Layer1
      FrameIndex = -3
    end
  end
end
)";

TEST_F(ShapeDocumentTest, StoredShapesLoadAsTheyWereSaved)
{
    LoadDocumentBytes(Panel, QByteArray(Document));

    // The stored class name TFlexArc has to load as an object that casts to TFlexArc.
    auto* arc = dynamic_cast<TFlexArc*>(Shape(QStringLiteral("Arc1")));
    ASSERT_TRUE(arc) << "the second name of the ellipse";
    EXPECT_TRUE(arc->ArcMode());
    // The axes come from the first four ArcAxes numbers, not from the rectangle.
    EXPECT_EQ(arc->GetDocAxes(), (TRect{0, 0, 100000, 100000}));
    // The rectangle comes from Left, Top, Width and Height: 50000 + 50000 gives Right 100000, and
    // 0 + 50000 gives Bottom 50000.
    EXPECT_EQ(arc->GetDocRect(), (TRect{50000, 0, 100000, 50000}));
    // Points are relative to the rectangle's corner. Angle 0 on axes centred at (50000, 50000)
    // with radius 50000 is (100000, 50000), minus the corner (50000, 0).
    EXPECT_EQ(arc->GetPoint(0), (TPoint{50000, 50000}));
    // End angle 90000 is the top of the axes, (50000, 0), which is the rectangle's corner.
    EXPECT_EQ(arc->GetPoint(1), (TPoint{0, 0}));

    // Angles without the axes: the rectangle is taken for them.
    auto* ellipse = dynamic_cast<TFlexEllipse*>(Shape(QStringLiteral("Ellipse1")));
    ASSERT_TRUE(ellipse);
    EXPECT_TRUE(ellipse->ArcMode());
    // With no ArcAxes stored, the axes equal the rectangle: 10000 + 40000 and 20000 + 30000 give
    // (10000, 20000, 50000, 50000).
    EXPECT_EQ(ellipse->GetDocAxes(), (TRect{10000, 20000, 50000, 50000}));
    // Angle 180000 is the left middle: x 0, and y half of the height 30000.
    EXPECT_EQ(ellipse->GetPoint(0), (TPoint{0, 15000}));

    auto* polygon = dynamic_cast<TFlexRegularPolygon*>(Shape(QStringLiteral("Polygon1")));
    ASSERT_TRUE(polygon);
    // The maximum int stored for Sides loads as MaxSides.
    EXPECT_EQ(polygon->GetSides(), TFlexRegularPolygon::MaxSides);

    auto* triangle = dynamic_cast<TFlexTriangle*>(Shape(QStringLiteral("Triangle1")));
    ASSERT_TRUE(triangle);
    // The stored Direction 9 is not kept as stored; it loads as 3.
    EXPECT_EQ(triangle->GetDirection(), 3);

    auto* box = dynamic_cast<TFlexBox*>(Shape(QStringLiteral("Box1")));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetRoundness(), 6000);
    EXPECT_EQ(box->GetLinkPointCount(), 13);

    auto* picture = dynamic_cast<TFlexPicture*>(Shape(QStringLiteral("Picture1")));
    ASSERT_TRUE(picture);
    // The negative frame index is kept as stored.
    EXPECT_EQ(picture->GetFrameIndex(), -3);
    // Painting the whole document (the empty picture, the huge polygon) is safe.
    const QImage image = PaintClient();
    SavePng(image, QStringLiteral("stored_document"));
}

} // namespace
