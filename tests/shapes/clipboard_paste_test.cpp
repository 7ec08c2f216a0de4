// The panel's paste of a clipboard text or picture makes the text and picture
// shapes: the text's lines, the picture's graphic, each sized once to what it shows.

#include "library_classes.h"
#include "shape_test_util.h"

#include "shapes/flex_picture.h"
#include "shapes/flex_text.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class TClipboardHost : public TRecordingHost {
public:
    QImage Picture;
    QString Text;
    QImage ClipboardPicture() override { return Picture; }
    QString ClipboardText() override { return Text; }
};

class ClipboardPasteTest : public ::testing::Test {
protected:
    ClipboardPasteTest() { RegisterLibraryClasses(); }
    TClipboardHost Host;
    TFlexPanel Panel{&Host};
};

TEST_F(ClipboardPasteTest, TextAndPictureBecomeTheirShapes)
{
    Host.Text = "first\nsecond";
    ASSERT_TRUE(Panel.PasteFromClipboard(false));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    auto* text = dynamic_cast<TFlexText*>(Panel.GetSelected(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TextProp->Lines(), (QStringList{"first", "second"}));
    EXPECT_FALSE(text->AutoSizeProp->GetValue());
    EXPECT_GT(text->GetWidth(), 1000);
    EXPECT_GT(text->GetHeight(), 1000);

    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    Host.Picture = image;
    ASSERT_TRUE(Panel.PasteFromClipboard(false));
    auto* picture = dynamic_cast<TFlexPicture*>(Panel.GetSelected(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->PictureProp->Width(), 30);
    EXPECT_FALSE(picture->GetAutoSize());
    EXPECT_EQ(picture->GetWidth(), 30000);
    EXPECT_EQ(picture->GetHeight(), 20000);
    // Each paste is one step.
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 0);
}

} // namespace
