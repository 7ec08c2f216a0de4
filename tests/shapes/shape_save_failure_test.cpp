// A save that fails at any write position, with a document whose objects use
// every kind of property (brush, pen, font, picture, lines of text, user data,
// links to objects and to schemes, a scheme background), raises, leaves the
// document modified and as it was: the next save writes what a save before
// the failure wrote.

#include "shape_test_util.h"

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_text.h"
#include "shapes/shape_classes.h"
#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/graphic_props.h"
#include "vector/value_props.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class ShapeSaveFailureTest : public ShapeTest {
protected:
    ShapeSaveFailureTest() { RegisterShapeClasses(); }

    void BuildDocument()
    {
        TFlexLayer* second = Panel.Layers()->NewLayer();
        second->SetName(QStringLiteral("Cables: \"HV\""));
        auto* other = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        other->SetName(QStringLiteral("Section 2"));
        other->BrushProp->SetColor(0x336699);
        other->BackgroundProp->SetLeft(1000);
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const TBitmap bitmap(image);
        other->PictureProp->SetGraphic(&bitmap);

        auto* box = New<TFlexBox>({0, 0, 20000, 10000});
        box->SetName(QStringLiteral("Transformer T1"));
        box->BrushProp->SetColor(0x00FF00);
        box->PenProp->SetWidth(700);
        box->SetRoundness(1500);
        box->SetHint(QStringLiteral("two\nlines"));
        box->SetTag(-7);
        box->UserDataProp->SetText(QStringLiteral("Rated=630 kVA\nU=6 kV"));
        box->SetReference(other);
        auto* text = New<TFlexText>({30000, 0, 60000, 8000});
        text->SetText(QStringLiteral("Feeder Ф-1\n\ttabbed \"quoted\" line"));
        text->FontProp->SetColor(0x0000FF);
        text->SetAngle(90);
        text->SetAlignment(2);
        text->SetLayer(second);
        auto* picture = New<TFlexPicture>({0, 20000, 5000, 25000});
        picture->PictureProp->SetGraphic(&bitmap);
        auto* curve = New<TFlexCurve>({10000, 20000, 30000, 40000});
        curve->SetPointsEx({{0, 0}, {5000, 9000}, {20000, 20000}}, {ptNode, ptNode, ptEndNodeClose});
        auto* link = TFlexConnector::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        for (auto [end, to] : {std::pair{link->LinkAProp, static_cast<TFlexControl*>(box)}, {link->LinkBProp, curve}}) {
            const TPoint p = to->GetLinkPoint(0);
            end->SetLinkPoint({to->GetLeft() + p.X, to->GetTop() + p.Y});
            end->SetLinkedControl(to);
        }
        link->Reroute();
        Panel.UnselectAll();
        Panel.Select(picture);
        Panel.Select(curve);
        Panel.Group();
        Panel.UnselectAll();
        auto* clone = TFlexClone::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        clone->SetSource(text);
        clone->SetDocRect({70000, 0, 90000, 10000});
    }
};

TEST_F(ShapeSaveFailureTest, ASaveFailingAtAnyPositionRaisesAndChangesNothing)
{
    BuildDocument();
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Panel.SaveAsBinary = binary;
        Panel.Modified = true;
        const QByteArray whole = SaveDocumentBytes(Panel, binary);
        // Every position near the ends and in the first part, then a spread.
        const int64_t size = whole.size();
        for (int64_t limit = 0; limit < size; limit += limit < 3000 || limit > size - 300 ? 1 : 97) {
            Panel.Modified = true;
            TFailingStream stream(limit);
            auto filer = Panel.CreateFiler(stream, ppSave, binary);
            EXPECT_THROW(Panel.SaveToFiler(*filer, false), EWriteError) << limit;
            EXPECT_TRUE(Panel.Modified) << limit;
            if (limit % 500 == 0) {
                ASSERT_EQ(SaveDocumentBytes(Panel, binary), whole) << limit;
            }
        }
        ASSERT_EQ(SaveDocumentBytes(Panel, binary), whole);
        TRecordingHost host;
        TFlexPanel copy(&host);
        LoadDocumentBytes(copy, whole);
        EXPECT_EQ(SaveDocumentBytes(copy, binary), whole);
    }
}

// A document saved onto a path that holds no regular file (a pipe here; a
// device node such as /dev/full when run as root) is refused with a clear
// message: the pipe stays a pipe and the document stays modified.
TEST_F(ShapeSaveFailureTest, ASaveOntoAPipeIsRefusedAndTheDocumentStaysModified)
{
    BuildDocument();
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.vnx");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Panel.SaveAsBinary = binary;
        Panel.Modified = true;
        try {
            Panel.SaveToFile(pipe);
            ADD_FAILURE() << "saved";
        } catch (const EWriteError& e) {
            EXPECT_TRUE(e.Message().contains("not a regular file")) << e.Message().toStdString();
        }
        EXPECT_TRUE(Panel.Modified);
        EXPECT_FALSE(QFileInfo(pipe).isFile());
    }
}

} // namespace
