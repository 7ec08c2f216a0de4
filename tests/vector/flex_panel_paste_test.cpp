// Paste of a picture or a text from the clipboard: it becomes an object of the
// class registered under the name the panel asks for, sized once to what it
// shows and centred in the window. The two classes here stand in for the text
// and picture shapes.
#include "flex_test_util.h"
#include "platform/bitmap.h"
#include "vector/graphic_props.h"
#include "vector/value_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Its size follows the text when AutoSize is switched on: 1000 units a character, 2000 a line.
class TFlexText : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexText, TFlexControl)
public:
    TStrListProp* Text = nullptr;
    TBoolProp* AutoSize = nullptr;
    void PropChanged(TPropList* props, TCustomProp* prop) override
    {
        TFlexControl::PropChanged(props, prop);
        if (prop == AutoSize && AutoSize->GetValue()) {
            int longest = 0;
            for (const QString& line : Text->Lines())
                longest = std::max(longest, static_cast<int>(line.size()));
            SetWidth(longest * 1000);
            SetHeight(Text->GetCount() * 2000);
        }
    }

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override
    {
        TFlexControl::CreateProperties();
        Text = AddProp<TStrListProp>(QStringLiteral("Text"));
        AutoSize = AddProp<TBoolProp>(QStringLiteral("AutoSize"));
    }
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

// Its size follows the picture (a pixel is 1000 units) when AutoSize is switched on.
class TFlexPicture : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexPicture, TFlexControl)
public:
    TPictureProp* Picture = nullptr;
    TBoolProp* AutoSize = nullptr;
    void PropChanged(TPropList* props, TCustomProp* prop) override
    {
        TFlexControl::PropChanged(props, prop);
        if (prop == AutoSize && AutoSize->GetValue()) {
            SetWidth(Picture->Width() * 1000);
            SetHeight(Picture->Height() * 1000);
        }
    }

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override
    {
        TFlexControl::CreateProperties();
        Picture = AddProp<TPictureProp>(QStringLiteral("Picture"));
        AutoSize = AddProp<TBoolProp>(QStringLiteral("AutoSize"));
    }
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

class TClipboardHost : public TRecordingHost {
public:
    QImage Picture;
    QString Text;
    QImage ClipboardPicture() override { return Picture; }
    QString ClipboardText() override { return Text; }
};

class FlexPanelPasteTest : public ::testing::Test {
protected:
    FlexPanelPasteTest()
    {
        RegisterTestControlClasses();
        RegisterControlClass(ControlClassOf<TFlexText>());
        RegisterControlClass(ControlClassOf<TFlexPicture>());
    }
    TClipboardHost Host;
    TFlexPanel Panel{&Host};

    // The document point at the middle of the window.
    TPoint Centre()
    {
        const TRect client = Host.ClientRect();
        return Panel.ClientToDoc({(client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2});
    }
};

TEST_F(FlexPanelPasteTest, TextBecomesATextObjectSizedOnceAndCentred)
{
    Host.Text = "first\nsecond line";
    EXPECT_TRUE(Panel.CanPaste(false));
    EXPECT_FALSE(Panel.CanPaste(true));
    EXPECT_FALSE(Panel.PasteFromClipboard(true));
    const int steps = Panel.History()->GetActionCount();
    ASSERT_TRUE(Panel.PasteFromClipboard(false));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    auto* text = dynamic_cast<TFlexText*>(Panel.GetSelected(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Parent(), Panel.ActiveScheme());
    EXPECT_EQ(text->Layer(), Panel.ActiveLayer());
    EXPECT_EQ(text->Text->Lines(), (QStringList{"first", "second line"}));
    EXPECT_FALSE(text->AutoSize->GetValue());
    const TPoint c = Centre();
    EXPECT_EQ(text->GetDocRect(), (TRect{c.X - 5500, c.Y - 2000, c.X + 5500, c.Y + 2000}));
    // One step, undone and redone whole.
    ASSERT_EQ(Panel.History()->GetActionCount(), steps + 1);
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 0);
    EXPECT_TRUE(Panel.History()->Redo());
    ASSERT_EQ(Panel.ActiveScheme()->GetChildCount(), 1);
    auto* again = dynamic_cast<TFlexText*>(Panel.ActiveScheme()->GetChild(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text->Lines(), (QStringList{"first", "second line"}));
    EXPECT_EQ(again->GetDocRect(), (TRect{c.X - 5500, c.Y - 2000, c.X + 5500, c.Y + 2000}));
}

TEST_F(FlexPanelPasteTest, APictureGoesBeforeTextAndTheOwnFormatBeforeBoth)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    Host.Picture = image;
    Host.Text = "words";
    ASSERT_TRUE(Panel.PasteFromClipboard(false));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    auto* picture = dynamic_cast<TFlexPicture*>(Panel.GetSelected(0));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->Picture->Graphic(), nullptr);
    EXPECT_EQ(picture->Picture->Width(), 30);
    EXPECT_EQ(picture->Picture->Height(), 20);
    const TPoint c = Centre();
    EXPECT_EQ(picture->GetDocRect(), (TRect{c.X - 15000, c.Y - 10000, c.X + 15000, c.Y + 10000}));

    // The own format wins: the picture object is pasted as a copy of itself.
    ASSERT_TRUE(Panel.CopyToClipboard());
    ASSERT_TRUE(Panel.PasteFromClipboard(false));
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 2);
    EXPECT_NE(dynamic_cast<TFlexPicture*>(Panel.GetSelected(0)), nullptr);
    EXPECT_NE(Panel.GetSelected(0), picture);

    // An empty clipboard pastes nothing and leaves no step.
    Host.Clipboard.clear();
    Host.Picture = QImage();
    Host.Text.clear();
    const int steps = Panel.History()->GetActionCount();
    EXPECT_FALSE(Panel.CanPaste(false));
    EXPECT_FALSE(Panel.PasteFromClipboard(false));
    EXPECT_EQ(Panel.History()->GetActionCount(), steps);
}

} // namespace
