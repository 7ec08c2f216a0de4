#include "layer_objects.h"

#include "app/common/document_panel.h"
#include "app/printing/frame_layer.h"
#include "app/printing/title_block_template.h"
#include "platform/bitmap.h"
#include "platform/streams.h"
#include "scheme/program_paths.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_primitives.h"
#include "shapes/flex_box.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/history.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::OnLayer;

namespace {

TRect Mm(int left, int top, int right, int bottom)
{
    return {MmToDocUnits(left), MmToDocUnits(top), MmToDocUnits(right), MmToDocUnits(bottom)};
}

// A document of three layers (background, frame, drawing) on an A3 landscape
// sheet, with the program's templates in a folder of its own.
class FrameLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkdir(QStringLiteral("Ramki"));
        FFolder = FDir.filePath(QStringLiteral("Ramki"));
        WriteTitleBlockTemplates(FFolder);
        FSavedFramesDir = FramesDir;
        FramesDir = FFolder + QLatin1Char('/');
        while (Panel->Layers()->GetChildCount() < 3)
            Panel->Layers()->NewLayer();
        Frame = Panel->Layers()->GetLayer(FrameLayerIndex);
        Data = Panel->Layers()->GetLayer(2);
        Frame->SetSelectable(false);
        Frame->SetMoveable(false);
        Frame->SetResizable(false);
        Panel->SetActiveLayer(Data);
        SetSheet(420, 297);
    }
    void TearDown() override { FramesDir = FSavedFramesDir; }

    void SetSheet(int widthMm, int heightMm)
    {
        Panel->SetDocWidth(MmToDocUnits(widthMm));
        Panel->SetDocHeight(MmToDocUnits(heightMm));
    }
    QString Template(const char* name) const { return QDir(FFolder).filePath(QLatin1String(name) + ".rmk"); }

    // The four border lines, 5 mm inside the sheet.
    void ExpectBorder(int widthMm, int heightMm)
    {
        std::vector<TRect> rects;
        for (TRLineTemp* line : OnLayer<TRLineTemp>(*Panel, Frame)) {
            const TRect r = line->GetDocRect();
            // A straight line's rect is one unit thick.
            rects.push_back(
                {r.Left, r.Top, r.Right - r.Left <= 1 ? r.Left : r.Right, r.Bottom - r.Top <= 1 ? r.Top : r.Bottom});
        }
        const std::vector<TRect> expected = {Mm(5, 5, 5, heightMm - 5), Mm(5, 5, widthMm - 5, 5),
            Mm(widthMm - 5, 5, widthMm - 5, heightMm - 5), Mm(5, heightMm - 5, widthMm - 5, heightMm - 5)};
        EXPECT_EQ(rects, expected);
    }
    TRBox* TitleBox()
    {
        const auto boxes = OnLayer<TRBox>(*Panel, Frame);
        return boxes.size() == 1 ? boxes[0] : nullptr;
    }
    TRText* Field(const char* name)
    {
        for (TRText* t : OnLayer<TRText>(*Panel, Frame))
            if (t->GetName() == QLatin1String(name))
                return t;
        return nullptr;
    }
    size_t FramePieces()
    {
        return OnLayer<TRBox>(*Panel, Frame).size() + OnLayer<TRText>(*Panel, Frame).size() +
               OnLayer<TRCaption>(*Panel, Frame).size() + OnLayer<TRLine>(*Panel, Frame).size() -
               OnLayer<TRLineTemp>(*Panel, Frame).size();
    }

    QTemporaryDir FDir;
    QString FFolder, FSavedFramesDir;
    std::unique_ptr<TFlexPanel> Panel = CreateDocumentPanel();
    TFlexLayer* Frame = nullptr;
    TFlexLayer* Data = nullptr;
};

TEST_F(FrameLayer, TemplateSitsFiveMillimetresInsideTheCornerInsideTheBorder)
{
    CreateSheetBorder(Panel.get(), Frame);
    ExpectBorder(420, 297);
    ASSERT_TRUE(LoadRamkaTemplate(Panel.get(), Frame, Template("Form1")));
    TRBox* box = TitleBox();
    ASSERT_NE(box, nullptr);
    const TRect r = box->GetDocRect();
    EXPECT_EQ(r.Right, MmToDocUnits(415) + 100);
    EXPECT_EQ(r.Bottom, MmToDocUnits(292) + 100);
    EXPECT_EQ(r.Right - r.Left, MmToDocUnits(185));
    EXPECT_EQ(Frame->GetHint(), QStringLiteral("Form1"));
    ASSERT_NE(Field("Designation"), nullptr);
    // The layer and the panel are as they were, nothing is left selected.
    EXPECT_FALSE(Frame->GetSelectable());
    EXPECT_FALSE(Frame->GetMoveable());
    EXPECT_FALSE(Frame->GetResizable());
    EXPECT_EQ(Panel->ActiveLayer(), Data);
    EXPECT_EQ(Panel->GetSelectedCount(), 0);
}

// The sheet changes from A3 landscape to A4 portrait with the same template:
// the border is redrawn, the title block keeps what was typed into it and
// moves to the new corner.
TEST_F(FrameLayer, SizeChangeRedrawsTheBorderAndMovesTheTitleBlock)
{
    ApplyRamka(Panel.get(), QStringLiteral("Form1"));
    ASSERT_NE(Field("Designation"), nullptr);
    Field("Designation")->SetText(QStringLiteral("ШУ-1.001"));
    const size_t pieces = FramePieces();
    const TRect fieldBefore = Field("Designation")->GetDocRect();
    const TRect boxBefore = TitleBox()->GetDocRect();

    SetSheet(210, 297);
    TFlexControl* titleBox = nullptr;
    DeleteFrameControls(Panel.get(), Frame, false, &titleBox, true);
    ASSERT_EQ(titleBox, TitleBox());
    EXPECT_TRUE(OnLayer<TRLineTemp>(*Panel, Frame).empty());
    CreateSheetBorder(Panel.get(), Frame);
    MoveTitleBlock(Panel.get(), Frame, titleBox);

    ExpectBorder(210, 297);
    EXPECT_EQ(FramePieces(), pieces);
    ASSERT_NE(TitleBox(), nullptr);
    const TRect box = TitleBox()->GetDocRect();
    EXPECT_EQ(box.Right, MmToDocUnits(205));
    EXPECT_EQ(box.Bottom, MmToDocUnits(292));
    ASSERT_NE(Field("Designation"), nullptr);
    EXPECT_EQ(Field("Designation")->GetText(), QStringLiteral("ШУ-1.001"));
    // Every piece moved by the same offset.
    const TRect field = Field("Designation")->GetDocRect();
    EXPECT_EQ(field.Left - fieldBefore.Left, box.Left - boxBefore.Left);
    EXPECT_EQ(field.Top - fieldBefore.Top, box.Top - boxBefore.Top);
}

// "Нет": the frame pieces, the border and anything else on the frame layer go;
// the drawing stays.
TEST_F(FrameLayer, NoTemplateRemovesEveryFramePiece)
{
    ApplyRamka(Panel.get(), QStringLiteral("Form2a"));
    ASSERT_NE(TitleBox(), nullptr);
    TFlexBox::Create(Panel.get(), Panel->ActiveScheme(), Frame);
    TFlexBox* drawing = TFlexBox::Create(Panel.get(), Panel->ActiveScheme(), Data);
    TFlexControl* titleBox = drawing;
    DeleteFrameControls(Panel.get(), Frame, true, &titleBox, true);
    EXPECT_EQ(titleBox, nullptr);
    EXPECT_TRUE(OnLayer<TFlexControl>(*Panel, Frame).empty());
    EXPECT_EQ(OnLayer<TFlexControl>(*Panel, Data), std::vector<TFlexControl*>{drawing});
}

// A template that is not there, or a name that would reach outside the
// template folder, leaves the border alone; so do the spellings of "none".
TEST_F(FrameLayer, MissingOrUnsafeTemplateLeavesOnlyTheBorder)
{
    // A library beside the template folder that a "../" name would find.
    WriteTitleBlockTemplate(FDir.filePath(QStringLiteral("Outside.rmk")), TTitleBlockForm::Short);
    for (const char* name : {"Missing", "../Outside", "..", "нет", "Нет", ""}) {
        SCOPED_TRACE(name);
        DeleteFrameControls(Panel.get(), Frame, true, nullptr, true);
        Frame->SetHint(QString());
        ApplyRamka(Panel.get(), QString::fromUtf8(name));
        ExpectBorder(420, 297);
        EXPECT_EQ(OnLayer<TFlexControl>(*Panel, Frame).size(), 4u);
        EXPECT_EQ(Frame->GetHint(), QString());
    }
    EXPECT_FALSE(LoadRamkaTemplate(Panel.get(), Frame, Template("Missing")));
}

// A title block whose pieces stand at the far ends of the 32-bit range (a
// damaged document, an extreme template): the move to the sheet's corner is
// worked out without overflow and brings them there.
TEST_F(FrameLayer, TitleBlockFromTheEndsOfTheRangeMovesToTheCorner)
{
    CreateSheetBorder(Panel.get(), Frame);
    ASSERT_TRUE(LoadRamkaTemplate(Panel.get(), Frame, Template("Form1")));
    TRBox* box = TitleBox();
    ASSERT_NE(box, nullptr);
    for (const int32_t left : {INT32_MIN, INT32_MAX - 1000}) {
        SCOPED_TRACE(left);
        Frame->SetMoveable(true);
        Frame->SetResizable(true);
        box->SetWidth(1000);
        box->SetLeft(left);
        Frame->SetMoveable(false);
        Frame->SetResizable(false);
        MoveTitleBlock(Panel.get(), Frame, box);
        EXPECT_EQ(box->GetLeft() + box->GetWidth(), Panel->DocWidth() - MmToDocUnits(5));
    }
}

TEST(FrameLayerNames, NoneSpellingsAndPlainNames)
{
    for (const char* none : {"", " ", "нет", "Нет", "НЕТ"})
        EXPECT_TRUE(IsNoRamka(QString::fromUtf8(none))) << none;
    EXPECT_FALSE(IsNoRamka(QStringLiteral("Form1")));
    EXPECT_EQ(RamkaFileName(QStringLiteral("/p/Ramki"), QStringLiteral("Form1")), QStringLiteral("/p/Ramki/Form1.rmk"));
    for (const char* bad : {"нет", "..", ".", "../x", "a/b", "a\\b", "/etc/x"})
        EXPECT_EQ(RamkaFileName(QStringLiteral("/p/Ramki"), QString::fromUtf8(bad)), QString()) << bad;
}

// The background: one picture on the background layer at the sheet's size,
// none anywhere else; an empty picture removes it and hides the layer.
TEST_F(FrameLayer, BackgroundIsTheOnlyOneAndGoesWithAnEmptyPicture)
{
    TFlexLayer* back = Panel->Layers()->GetLayer(BackgroundLayerIndex);
    back->SetVisible(false);
    TFlexBackgroundNoLink::Create(Panel.get(), Panel->ActiveScheme(), Data);
    TFlexBox::Create(Panel.get(), Panel->ActiveScheme(), back);
    const TBitmap picture(40, 30);
    ApplyBackground(Panel.get(), back, nullptr, 40, true, true, &picture);
    auto all = OnLayer<TFlexBackgroundNoLink>(*Panel, nullptr);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->Layer(), back);
    EXPECT_EQ(OnLayer<TFlexControl>(*Panel, back).size(), 1u);
    EXPECT_EQ(all[0]->GetDocRect(), Mm(0, 0, 420, 297));
    EXPECT_EQ(all[0]->GetTransparency(), 40);
    EXPECT_TRUE(back->GetVisible());
    EXPECT_EQ(FindBackground(Panel.get(), back), all[0]);

    // A second picture replaces the first in the same object.
    const TBitmap other(10, 10);
    ApplyBackground(Panel.get(), back, all[0], 0, false, true, &other);
    EXPECT_EQ(OnLayer<TFlexBackgroundNoLink>(*Panel, nullptr), all);
    EXPECT_EQ(all[0]->PictureProp->Width(), 10);
    EXPECT_FALSE(back->GetVisible());

    ApplyBackground(Panel.get(), back, all[0], 0, true, true, nullptr);
    EXPECT_TRUE(OnLayer<TFlexControl>(*Panel, back).empty());
    EXPECT_FALSE(back->GetVisible());
}

} // namespace
