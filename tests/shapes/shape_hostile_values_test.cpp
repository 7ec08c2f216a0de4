// Shapes and connectors with values only a damaged or foreign file (or a
// careless script) gives them: negative sizes, angles far out of range, equal
// arc angles on an ellipse of no width, corners rounder than any side, links
// to the connector itself, to nothing, to a freed object and to an object of
// another scheme. Each is painted, hit-tested, moved, undone and saved; the
// saved document loads back to the same bytes.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"

using namespace varnex;
using namespace varnex::test;

namespace {

const char* const HostileDocument = R"(document Document
  ID = 1
  Version = 170
  object Layer1: TFlexLayer
    ID = 2
  end
  object Scheme1: TFlexScheme
    ID = 3
    object Box1: TFlexBox
      ID = 4
      Left = 50000
      Top = 40000
      Width = -30000
      Height = -20000
      Layer = Layer1
      Roundness = 2147483647
    end
    object Ellipse1: TFlexEllipse
      ID = 5
      Left = 10000
      Top = 20000
      Width = 0
      Height = 30000
      Layer = Layer1
      BeginAngle = 45000
      EndAngle = 45000
    end
    object Ellipse2: TFlexEllipse
      ID = 6
      Left = 60000
      Top = 20000
      Width = 40000
      Height = 0
      Layer = Layer1
      BeginAngle = -2147483648
      EndAngle = 2147483647
    end
    object Link1: TFlexConnector
      ID = 7
      Left = 0
      Top = 0
      Width = 20000
      Height = 20000
      Layer = Layer1
      LinkA = \7:Link1
      LinkB = \99:Nothing
    end
    object Link2: TFlexConnector
      ID = 8
      Left = 0
      Top = 50000
      Width = 20000
      Height = 20000
      Layer = Layer1
      LinkA = \4:Box1
      LinkB = \10:Far
    end
  end
  object Scheme2: TFlexScheme
    ID = 9
    object Far: TFlexBox
      ID = 10
      Width = 10000
      Height = 10000
      Layer = Layer1
    end
  end
end
)";

class ShapeHostileValuesTest : public ShapeTest {
protected:
    // Everything the panel does with the shapes of the active scheme.
    void Exercise(const char* what)
    {
        // Only the steps taken here are undone: the objects stay the test's.
        Panel.History()->Clear();
        const QImage image = PaintClient();
        (void)image;
        for (int32_t y = 0; y <= 100000; y += 10000)
            for (int32_t x = 0; x <= 100000; x += 10000)
                (void)Panel.ActiveScheme()->FindControlAtPoint(x, y);
        for (TFlexControl* c : Panel.ActiveScheme()->Children()) {
            for (int i = -1; i <= c->GetLinkPointCount(); ++i)
                (void)c->GetLinkPoint(i);
            for (int i = -1; i <= c->GetPointCount(); ++i)
                (void)c->GetPoint(i);
            TRect r;
            c->GetRefreshRect(0, 0, r);
        }
        Panel.UnselectAll();
        for (TFlexControl* c : Panel.ActiveScheme()->Children())
            Panel.Select(c);
        Panel.MoveSelected(7000, -3000);
        TTransformInfo turn;
        turn.Center = {50000, 50000};
        turn.Rotate = 90;
        Panel.TransformSelected(turn);
        Panel.UnselectAll();
        for (TFlexControl* c : Panel.ActiveScheme()->Children())
            if (auto* conn = dynamic_cast<TFlexConnector*>(c))
                conn->Reroute();
        while (Panel.History()->Undo()) {}
        while (Panel.History()->Redo()) {}
        (void)PaintClient();
        for (const bool binary : {false, true}) {
            const QByteArray first = SaveDocumentBytes(Panel, binary);
            TRecordingHost host;
            TFlexPanel other(&host);
            LoadDocumentBytes(other, first);
            EXPECT_EQ(SaveDocumentBytes(other, binary), first) << what << (binary ? " binary" : " text");
        }
    }
};

TEST_F(ShapeHostileValuesTest, AStoredDocumentWithOddValues)
{
    LoadDocumentBytes(Panel, QByteArray(HostileDocument));
    ASSERT_EQ(Panel.ActiveScheme()->GetChildCount(), 5);
    auto* self = dynamic_cast<TFlexConnector*>(Panel.ActiveScheme()->FindChildByName(QStringLiteral("Link1")));
    ASSERT_TRUE(self);
    // A connector is not linked to itself, nor to what is not there.
    EXPECT_NE(self->LinkAProp->LinkedControl(), self);
    EXPECT_EQ(self->LinkBProp->LinkedControl(), nullptr);
    Exercise("stored");
    SavePng(PaintClient(), QStringLiteral("hostile_values"));
}

TEST_F(ShapeHostileValuesTest, LinksToItselfToAFreedObjectAndToAnotherScheme)
{
    auto* box = New<TFlexBox>({10000, 10000, 30000, 30000});
    auto* doomed = New<TFlexBox>({60000, 10000, 80000, 30000});
    auto* c = TFlexConnector::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    c->SetName(QStringLiteral("Link"));
    c->LinkAProp->SetLinkPoint({30000, 20000});
    c->LinkAProp->SetLinkedControl(box);
    c->LinkBProp->SetLinkPoint({60000, 20000});
    c->LinkBProp->SetLinkedControl(doomed);
    c->Reroute();
    // Its own end on itself: nothing loops, the connector keeps working.
    c->LinkBProp->SetLinkedControl(c);
    c->Reroute();
    c->LinkBProp->SetLinkedControl(doomed);
    c->Reroute();
    doomed->Free();
    EXPECT_EQ(c->LinkBProp->LinkedControl(), nullptr);
    Exercise("freed");
    c = dynamic_cast<TFlexConnector*>(FindNamed(Panel, QStringLiteral("Link")));
    ASSERT_TRUE(c);

    // An object of another scheme.
    auto* other = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    auto* far = TFlexBox::Create(&Panel, other, Panel.ActiveLayer());
    far->SetDocRect({0, 0, 10000, 10000});
    c->LinkBProp->SetLinkPoint({10000, 5000});
    c->LinkBProp->SetLinkedControl(far);
    c->Reroute();
    far->SetDocRect({5000, 5000, 15000, 15000});
    Exercise("other scheme");
}

} // namespace
