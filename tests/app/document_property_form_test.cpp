/*
 * Tests of the document property dialog, run on a panel with three layers whose sheet starts at
 * 420 × 297 mm. The fixture writes the program's templates into a temporary folder and loads the
 * template list from it. Each test opens a TfmProperty over the panel, sets its widgets and calls
 * accept. It then reads the result back from the panel: the frame layer's pieces through OnLayer,
 * sizes through MmToDocUnits, and the sheet of new documents through AppOptions. Pictures are
 * judged by scanning their pixels with InkOf, and a few tests save grabs to VARNEX_TEST_OUTPUT.
 */
#include "layer_objects.h"

#include "app/common/document_panel.h"
#include "app/forms/document_property_form.h"
#include "app/printing/frame_layer.h"
#include "app/common/options_file.h"
#include "app/forms/sheet_width_frame.h"
#include "app/printing/title_block_template.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_option.h"
#include "scheme/vx_primitives.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/history.h"
#include "vector/paint_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::OnLayer;

namespace {

// A document of three layers on a sheet, the program's templates in the
// template folder and in the template list.
class DocumentProperties : public ::testing::Test {
protected:
    // The order matters: the template files are written before LoadRamkaList reads the folder, and
    // the layers are made before GetLayer is asked for the frame, background and third layer.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // FramesDir ends in a slash, so a file name such as "Form1.rmk" can be appended to it
        // directly.
        FramesDir = FDir.path() + QLatin1Char('/');
        WriteTitleBlockTemplates(FDir.path());
        LoadRamkaList(FramesDir);
        // Adds only the missing layers, so a panel that already has three gets none.
        while (Panel->Layers()->GetChildCount() < 3)
            Panel->Layers()->NewLayer();
        Frame = Panel->Layers()->GetLayer(FrameLayerIndex);
        Back = Panel->Layers()->GetLayer(BackgroundLayerIndex);
        // The background layer starts hidden, so the background test can see that accepting a
        // picture shows it and clearing it hides the layer again.
        Back->SetVisible(false);
        Panel->SetActiveLayer(Panel->Layers()->GetLayer(2));
        // Undo recording is on, so the unchanged action count after a size change is measured
        // while history could record.
        Panel->History()->SetActive(true);
        // Sets A3 landscape, which the dialog must recognise as a standard size.
        SetSheet(420, 297);
    }
    // RamkaList outlives the test, so it is cleared to keep this test's templates, the damaged
    // ones included, out of the next.
    void TearDown() override { RamkaList.Clear(); }
    void SetSheet(int widthMm, int heightMm)
    {
        Panel->SetDocWidth(MmToDocUnits(widthMm));
        Panel->SetDocHeight(MmToDocUnits(heightMm));
    }
    // Gives null when the frame layer holds zero boxes or more than one, so asserting non-null
    // also checks that there is exactly one title box.
    TRBox* TitleBox()
    {
        const auto boxes = OnLayer<TRBox>(*Panel, Frame);
        return boxes.size() == 1 ? boxes[0] : nullptr;
    }

    // Members are destroyed in reverse order, so Panel goes first, then FDir removes the folder,
    // and FReset is the last to end.
    const test::TOptionsReset FReset;
    QTemporaryDir FDir;
    std::unique_ptr<TFlexPanel> Panel = CreateDocumentPanel();
    TFlexLayer* Frame = nullptr;
    TFlexLayer* Back = nullptr;
};

TEST_F(DocumentProperties, SheetShowsStandardSizesReadOnlyAndOthersAsCustom)
{
    {
        // The first dialog lives in a block, so it is gone before the sheet changes to 300 × 200
        // and a second dialog is built.
        TfmProperty dialog(Panel.get());
        TfrSheetWidth* f = dialog.frSheetWidth1;
        EXPECT_EQ(f->cboSize->currentText(), QStringLiteral("A3"));
        EXPECT_EQ(f->cboPortition->currentIndex(), 0);
        EXPECT_EQ(f->txtWidth->value(), 420);
        EXPECT_EQ(f->txtHeight->value(), 297);
        EXPECT_TRUE(f->txtWidth->isReadOnly());
        EXPECT_TRUE(f->txtHeight->isReadOnly());
        // Index 1 swaps the sides: 420 × 297 is shown as 297 × 420.
        f->cboPortition->setCurrentIndex(1);
        EXPECT_EQ(f->txtWidth->value(), 297);
        EXPECT_EQ(f->txtHeight->value(), 420);
        // The template list: "Нет" first, chosen for a document without one.
        EXPECT_EQ(f->cboRamka->itemText(0), QStringLiteral("Нет"));
        EXPECT_GE(f->cboRamka->findText(QStringLiteral("Form1")), 1);
        EXPECT_GE(f->cboRamka->findText(QStringLiteral("Form2a")), 1);
        // The setup applies no template, so the dialog chooses "Нет".
        EXPECT_EQ(f->cboRamka->currentIndex(), 0);
    }
    SetSheet(300, 200);
    TfmProperty dialog(Panel.get());
    TfrSheetWidth* f = dialog.frSheetWidth1;
    // 300 × 200 mm matches no standard size, so the dialog shows the custom entry with editable
    // sides.
    EXPECT_EQ(f->cboSize->currentText(), QStringLiteral("пользовательский"));
    EXPECT_EQ(f->txtWidth->value(), 300);
    EXPECT_EQ(f->txtHeight->value(), 200);
    EXPECT_FALSE(f->txtWidth->isReadOnly());
    // isVisibleTo is used because this dialog is never shown, and isVisible would be false
    // whatever the choice.
    EXPECT_FALSE(f->cboPortition->isVisibleTo(&dialog));
}

// The ink of a picture: the bounding box of its dark pixels and whether the
// title block's grey is in its bottom-right quarter.
struct TInk {
    QRect Box;
    bool GreyBottomRight = false;
};
// Visits every pixel. A pixel with alpha above 128 and grey below 100 is dark and grows Box. A
// pixel with grey exactly 200 sets the flag only when both x and y are past half the image; in a
// 100 × 80 image, (60, 50) counts but (50, 50) does not. An image with no dark pixel leaves Box
// null.
TInk InkOf(const QImage& image)
{
    TInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Uniting a null QRect with a one-pixel rect gives that pixel, so the first dark pixel
            // starts the box.
            if (qAlpha(c) > 128 && qGray(c) < 100)
                ink.Box |= QRect(x, y, 1, 1);
            if (qAlpha(c) > 128 && qGray(c) == 200 && x > image.width() / 2 && y > image.height() / 2)
                ink.GreyBottomRight = true;
        }
    return ink;
}

// The orientation pictures: a lying sheet for landscape, a standing one for
// portrait, each with its title block; neither for a custom size.
TEST_F(DocumentProperties, OrientationPicturesFollowTheChoice)
{
    TfmProperty dialog(Panel.get());
    // Shown, because the isVisible checks below are false for widgets of a hidden window.
    dialog.show();
    TfrSheetWidth* f = dialog.frSheetWidth1;
    ASSERT_EQ(f->cboSize->currentText(), QStringLiteral("A3"));
    EXPECT_TRUE(f->sh0->isVisible());
    EXPECT_FALSE(f->sh1->isVisible());
    f->cboPortition->setCurrentIndex(1);
    EXPECT_FALSE(f->sh0->isVisible());
    EXPECT_TRUE(f->sh1->isVisible());
    // Index 5 is the custom size, which hides both pictures and the orientation choice.
    f->cboSize->setCurrentIndex(5);
    EXPECT_FALSE(f->sh0->isVisible());
    EXPECT_FALSE(f->sh1->isVisible());
    EXPECT_FALSE(f->cboPortition->isVisible());
    // Back to A3, and portrait is still chosen from before, so the standing picture returns.
    f->cboSize->setCurrentIndex(3);
    EXPECT_TRUE(f->sh1->isVisible());

    const TInk lying = InkOf(f->sh0->grab().toImage());
    const TInk standing = InkOf(f->sh1->grab().toImage());
    // The 5-pixel margin makes a near-square picture fail.
    EXPECT_GT(lying.Box.width(), lying.Box.height() + 5);
    EXPECT_GT(standing.Box.height(), standing.Box.width() + 5);
    EXPECT_TRUE(lying.GreyBottomRight);
    EXPECT_TRUE(standing.GreyBottomRight);
}

// The size list draws each size's sheet and sides beside its name, in the
// chosen orientation; what the lists hold stays as it was.
TEST_F(DocumentProperties, SizeAndTemplateListsDrawTheirSheets)
{
    TfmProperty dialog(Panel.get());
    TfrSheetWidth* f = dialog.frSheetWidth1;
    const QStringList names = {"A0", "A1", "A2", "A3", "A4", "пользовательский"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(f->cboSize->itemText(i), names[i]);
    ASSERT_NE(dynamic_cast<TSheetItemDelegate*>(f->cboSize->itemDelegate()), nullptr);
    ASSERT_NE(dynamic_cast<TSheetItemDelegate*>(f->cboRamka->itemDelegate()), nullptr);
    // The sides text is held in each item's NoteRole data.
    const auto note = [&](int i) { return f->cboSize->itemData(i, TSheetItemDelegate::NoteRole).toString(); };
    EXPECT_EQ(note(3), QStringLiteral("420 × 297 мм"));
    // The custom size has no sides, so its note is empty.
    EXPECT_EQ(note(5), QString());
    const auto picture = [](QComboBox* combo, int i) {
        return InkOf(combo->itemIcon(i).pixmap(combo->iconSize()).toImage());
    };
    // A0's picture must be more than 8 pixels wider than A4's, so the sheets are drawn to scale
    // rather than as one shape.
    EXPECT_GT(picture(f->cboSize, 0).Box.width(), picture(f->cboSize, 4).Box.width() + 8);
    EXPECT_GT(picture(f->cboSize, 3).Box.width(), picture(f->cboSize, 3).Box.height());
    // The orientation changes after the landscape notes were read; the note for A3 swaps its
    // sides, and the chosen size stays A3.
    f->cboPortition->setCurrentIndex(1);
    EXPECT_EQ(note(3), QStringLiteral("297 × 420 мм"));
    EXPECT_GT(picture(f->cboSize, 3).Box.height(), picture(f->cboSize, 3).Box.width());
    EXPECT_EQ(f->cboSize->currentText(), QStringLiteral("A3"));
    // A template's sheet carries a border and title block, "Нет"'s is bare.
    EXPECT_FALSE(picture(f->cboRamka, 0).GreyBottomRight);
    {
        // The dark box of "Нет"'s icon is the outline of its sheet. Only the pixels strictly
        // inside it are scanned, edges excluded, and each one must be pure white.
        const QImage bare = f->cboRamka->itemIcon(0).pixmap(f->cboRamka->iconSize()).toImage();
        const QRect paper = InkOf(bare).Box;
        int marks = 0;
        for (int y = paper.top() + 1; y < paper.bottom(); ++y)
            for (int x = paper.left() + 1; x < paper.right(); ++x)
                marks += bare.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(marks, 0);
    }
    EXPECT_TRUE(picture(f->cboRamka, f->cboRamka->findText(QStringLiteral("Form1"))).GreyBottomRight);

    // A row is wide enough for the picture, the name and the sides.
    QStyleOptionViewItem option;
    option.font = f->cboSize->font();
    const QFontMetrics metrics(option.font);
    // The hint for row 3 (A3) must fit the icon, the name and the sides side by side, and be at
    // least as tall as the icon.
    const QSize hint = f->cboSize->itemDelegate()->sizeHint(option, f->cboSize->model()->index(3, 0));
    EXPECT_GE(hint.width(), f->cboSize->iconSize().width() + metrics.horizontalAdvance(QStringLiteral("A3")) +
                                metrics.horizontalAdvance(note(3)));
    EXPECT_GE(hint.height(), f->cboSize->iconSize().height());

    // The opened list, for looking at.
    dialog.show();
    f->cboSize->showPopup();
    // The output folder may not exist yet, and saving into a missing folder fails.
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    // Grabbing the view's window captures the whole opened popup, not only the combo box.
    EXPECT_TRUE(f->cboSize->view()->window()->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/sheet_size_list.png")));
    f->cboSize->hidePopup();
    f->cboRamka->showPopup();
    EXPECT_TRUE(f->cboRamka->view()->window()->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/title_block_list.png")));
    f->cboRamka->hidePopup();
}

// OK after changing only the size: the border is redrawn, the title block
// moves to the new corner; none of it can be undone, and the document is
// marked modified.
TEST_F(DocumentProperties, SizeChangeMovesTheTitleBlockWithoutUndoSteps)
{
    // Form1 is applied before the dialog opens, so the dialog starts with it chosen.
    ApplyRamka(Panel.get(), QStringLiteral("Form1"));
    const auto designation = [&]() -> TRText* {
        for (TRText* field : OnLayer<TRText>(*Panel, Frame))
            if (field->GetName() == QLatin1String("Designation"))
                return field;
        return nullptr;
    };
    ASSERT_NE(designation(), nullptr);
    designation()->SetText(QStringLiteral("ШУ-1.001"));
    const size_t pieces = OnLayer<TFlexControl>(*Panel, Frame).size();
    // Gives the field's rectangle relative to the title box's top-left corner. If the box moves
    // from 415 to 292 mm on the right and the field moves by the same amount, this value is
    // unchanged, so equality shows that the block moved as a whole.
    const auto inBox = [&] {
        const TRect field = designation()->GetDocRect(), box = TitleBox()->GetDocRect();
        return TRect(field.Left - box.Left, field.Top - box.Top, field.Right - box.Left, field.Bottom - box.Top);
    };
    const TRect before = inBox();
    // Cleared here, so the later check shows that accepting set it.
    Panel->Modified = false;
    const int actions = Panel->History()->GetActionCount();
    TfmProperty dialog(Panel.get());
    EXPECT_EQ(dialog.frSheetWidth1->RamkaName(), QStringLiteral("Form1"));
    // Landscape is still chosen, so A4 becomes 297 × 210 mm.
    dialog.frSheetWidth1->cboSize->setCurrentIndex(4); // A4
    dialog.memDescription->setPlainText(QStringLiteral("Участок 5, лава 12"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(Panel->DocWidth(), MmToDocUnits(297));
    EXPECT_EQ(Panel->DocHeight(), MmToDocUnits(210));
    ASSERT_NE(TitleBox(), nullptr);
    // 292 = 297 − 5 and 205 = 210 − 5: the title box's corner sits 5 mm inside the new sheet's
    // edge.
    EXPECT_EQ(TitleBox()->GetDocRect().Right, MmToDocUnits(292));
    EXPECT_EQ(TitleBox()->GetDocRect().Bottom, MmToDocUnits(205));
    const auto border = OnLayer<TRLineTemp>(*Panel, Frame);
    ASSERT_EQ(border.size(), 4u);
    EXPECT_EQ(border[2]->GetLeft(), MmToDocUnits(292)); // the right side
    // The title block is the one filled in, moved.
    EXPECT_EQ(OnLayer<TFlexControl>(*Panel, Frame).size(), pieces);
    ASSERT_NE(designation(), nullptr);
    EXPECT_EQ(designation()->GetText(), QStringLiteral("ШУ-1.001"));
    EXPECT_EQ(inBox(), before);
    EXPECT_EQ(Frame->GetHint(), QStringLiteral("Form1"));
    EXPECT_EQ(DocumentDescription(Panel.get()), QStringLiteral("Участок 5, лава 12"));
    EXPECT_EQ(Panel->History()->GetActionCount(), actions);
    EXPECT_TRUE(Panel->Modified);
    // The sheet of new documents stays.
    EXPECT_EQ(AppOptions.SheetWidth, TVxOption().SheetWidth);
}

// "Нет" removes every frame piece and the border; another template replaces
// the first; a template whose file is gone leaves the border alone.
TEST_F(DocumentProperties, TemplateChoiceReplacesTheFrame)
{
    ApplyRamka(Panel.get(), QStringLiteral("Form1"));
    // An empty name chooses index 0, "Нет". findText gives −1 for an unknown name, and the ASSERT
    // then ends only this lambda, with the failure recorded.
    const auto choose = [&](const QString& name) {
        TfmProperty dialog(Panel.get());
        QComboBox* combo = dialog.frSheetWidth1->cboRamka;
        combo->setCurrentIndex(name.isEmpty() ? 0 : combo->findText(name));
        ASSERT_GE(combo->currentIndex(), 0);
        dialog.accept();
    };
    choose(QStringLiteral("Form2a"));
    ASSERT_NE(TitleBox(), nullptr);
    // Form2a's box is 15 mm high, which tells it apart from the Form1 block it replaced.
    EXPECT_EQ(TitleBox()->GetHeight(), MmToDocUnits(15));
    EXPECT_EQ(OnLayer<TRLineTemp>(*Panel, Frame).size(), 4u);
    EXPECT_EQ(Frame->GetHint(), QStringLiteral("Form2a"));

    choose(QString());
    EXPECT_TRUE(OnLayer<TFlexControl>(*Panel, Frame).empty());
    EXPECT_EQ(Frame->GetHint(), QString());

    // The list is not reloaded, so Form1 can still be chosen after its file is gone. Only the four
    // border lines are then left, and the hint is empty.
    ASSERT_TRUE(QFile::remove(FramesDir + QStringLiteral("Form1.rmk")));
    choose(QStringLiteral("Form1"));
    EXPECT_EQ(OnLayer<TFlexControl>(*Panel, Frame).size(), 4u);
    EXPECT_EQ(OnLayer<TRLineTemp>(*Panel, Frame).size(), 4u);
    EXPECT_EQ(Frame->GetHint(), QString());
}

// A template file that cannot be read: OK tells why and changes nothing, so
// the title block filled in on the drawing stays; the dialog stays open.
TEST_F(DocumentProperties, ADamagedTemplateIsToldAndTheOldTitleBlockStays)
{
    QStringList errors;
    // Error messages are collected here; the scope guard removes the handler even when an
    // assertion ends the test early.
    TUserFeedback::SetErrorHandler([&](const QString& m) { errors << m; });
    const auto restore = qScopeGuard([] { TUserFeedback::SetErrorHandler(nullptr); });
    const QByteArray good = ReadFileBytes(FramesDir + QStringLiteral("Form2a.rmk"));
    // Two truncations of a good template (two thirds and one half of its bytes), and 7 bytes
    // repeated 60 times, 420 bytes in all.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } damaged[] = {
        {"Cut", good.left(good.size() * 2 / 3)},
        {"Half", good.left(good.size() / 2)},
        {"Noise", QByteArray::fromHex("0102ff00fe7f80").repeated(60)},
    };
    ApplyRamka(Panel.get(), QStringLiteral("Form1"));
    ASSERT_NE(TitleBox(), nullptr);
    const auto designation = [&]() -> QString {
        for (TRText* text : OnLayer<TRText>(*Panel, Frame))
            if (text->GetName() == QLatin1String("Designation"))
                return text->GetText();
        return QStringLiteral("(none)");
    };
    for (TRText* text : OnLayer<TRText>(*Panel, Frame))
        if (text->GetName() == QLatin1String("Designation"))
            text->SetText(QStringLiteral("ШУ-12.Э1"));
    ASSERT_EQ(designation(), QStringLiteral("ШУ-12.Э1"));
    const size_t pieces = OnLayer<TFlexControl>(*Panel, Frame).size();
    Panel->Modified = false;
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.Name);
        // Each damaged file is written and the list reloaded, so its name appears in the template
        // list.
        WriteFileBytes(FramesDir + QLatin1String(d.Name) + QStringLiteral(".rmk"), d.Bytes);
        LoadRamkaList(FramesDir);
        errors.clear();
        TfmProperty dialog(Panel.get());
        QComboBox* combo = dialog.frSheetWidth1->cboRamka;
        combo->setCurrentIndex(combo->findText(QLatin1String(d.Name)));
        // Above 0, because 0 is "Нет" and −1 means the name was not found.
        ASSERT_GT(combo->currentIndex(), 0);
        // The size is changed too, so the unchanged 420 mm width shows that nothing was applied in
        // part.
        dialog.frSheetWidth1->cboSize->setCurrentIndex(4); // A4 as well
        dialog.accept();
        // The refused accept leaves the result short of Accepted and reports exactly one error per
        // file.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(Frame->GetHint(), QStringLiteral("Form1"));
        EXPECT_EQ(OnLayer<TFlexControl>(*Panel, Frame).size(), pieces);
        EXPECT_EQ(designation(), QStringLiteral("ШУ-12.Э1"));
        EXPECT_EQ(Panel->DocWidth(), MmToDocUnits(420));
        EXPECT_FALSE(Panel->Modified);
    }
}

// The background page: a loaded picture becomes the background at the sheet's
// size with its transparency and shown; cleared, it goes and the layer hides.
// "Применять к новым документам" gives the sheet to new documents.
TEST_F(DocumentProperties, BackgroundAndSheetOfNewDocuments)
{
    const QString file = FDir.filePath(QStringLiteral("back.bmp"));
    // A 30 × 20 picture saved as BMP, so its width can be checked after loading.
    ASSERT_TRUE(TBitmap(30, 20).Image().save(file, "BMP"));
    {
        TfmProperty dialog(Panel.get());
        dialog.LoadBackground(file);
        // A file of no picture class is refused, the loaded picture kept.
        try {
            dialog.LoadBackground(FDir.filePath(QStringLiteral("back.txt")));
            ADD_FAILURE() << "a text file loaded as a picture";
        } catch (const EReadError& e) {
            // The message names only the file, not its folder.
            EXPECT_EQ(e.Message(), QStringLiteral("Неизвестный формат рисунка: back.txt"));
        }
        ASSERT_NE(dialog.Background(), nullptr);
        EXPECT_EQ(dialog.Background()->Width(), 30);
        dialog.txtTransparency->setValue(60);
        dialog.chkShowBackground->setChecked(true);
        // A template is chosen as well, so the ticked box passes it to AppOptions.SheetRamka along
        // with the sides.
        dialog.frSheetWidth1->cboRamka->setCurrentIndex(dialog.frSheetWidth1->cboRamka->findText("Form2a"));
        dialog.chkApplyToNew->setChecked(true);
        dialog.accept();
    }
    const auto backgrounds = OnLayer<TFlexBackgroundNoLink>(*Panel, nullptr);
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0]->Layer(), Back);
    // The background covers the whole 420 × 297 mm sheet, not the 30 × 20 picture.
    EXPECT_EQ(backgrounds[0]->GetDocRect(), TRect(0, 0, MmToDocUnits(420), MmToDocUnits(297)));
    EXPECT_EQ(backgrounds[0]->GetTransparency(), 60);
    EXPECT_TRUE(Back->GetVisible());
    EXPECT_EQ(AppOptions.SheetWidth, 420);
    EXPECT_EQ(AppOptions.SheetHeight, 297);
    EXPECT_EQ(AppOptions.SheetRamka, QStringLiteral("Form2a"));

    {
        // A reopened dialog reads the background, transparency and shown state back from the
        // document.
        TfmProperty dialog(Panel.get());
        ASSERT_NE(dialog.Background(), nullptr);
        EXPECT_EQ(dialog.txtTransparency->value(), 60);
        EXPECT_TRUE(dialog.chkShowBackground->isChecked());
        dialog.ClearBackground();
        dialog.accept();
    }
    EXPECT_TRUE(OnLayer<TFlexControl>(*Panel, Back).empty());
    EXPECT_FALSE(Back->GetVisible());
}

TEST_F(DocumentProperties, ListAndPagesShowTheSamePage)
{
    TfmProperty dialog(Panel.get());
    // Going 2, 1, 0 makes each step a change of row.
    for (int page : {2, 1, 0}) {
        dialog.lstProperty->setCurrentRow(page);
        EXPECT_EQ(dialog.pgcProperty->currentIndex(), page);
    }
}

// Screenshots: the dialog over a document with a title block, and the A3
// sheet with its border and title block.
TEST_F(DocumentProperties, Screenshots)
{
    ApplyRamka(Panel.get(), QStringLiteral("Form1"));
    TfmProperty dialog(Panel.get());
    dialog.show();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/document_properties.png")));
    dialog.frSheetWidth1->cboSize->setCurrentIndex(5);
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/document_properties_custom.png")));
    dialog.frSheetWidth1->cboSize->setCurrentIndex(3);
    dialog.lstProperty->setCurrentRow(2);
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/document_properties_background.png")));

    // A3 at half the 100 % scale: 840 x 594 pixels.
    QImage sheet(840, 594, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        TQtCanvas canvas(&sheet);
        Panel->PaintDocument(canvas, TPaintContext::Picture({0, 0, 840, 594}, 50));
        // The canvas ends inside the block, so its drawing is complete before the image is read.
        canvas.Finish();
    }
    EXPECT_TRUE(sheet.save(QStringLiteral(VARNEX_TEST_OUTPUT "/title_block_a3.png")));
    // Ink in the title block's corner, none in the middle of the sheet.
    const auto inked = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(sheet.pixel(x, y)) < 128;
        return n;
    };
    // 840 pixels for 420 mm is 2 pixels per mm, so this is a 185 × 55 mm corner set 5 mm in from
    // the right and bottom edges.
    EXPECT_GT(inked({840 - 10 - 370, 594 - 10 - 110, 370, 110}), 500);
    // A 200 × 150 pixel area in the middle of the sheet, where no dark pixel may appear.
    EXPECT_EQ(inked({200, 150, 200, 150}), 0);

    // The title block at twice the 100 % scale, its captions readable.
    QImage large(3360, 2376, QImage::Format_RGB32);
    large.fill(Qt::white);
    {
        TQtCanvas canvas(&large);
        // 3360 pixels for 420 mm is 8 pixels per mm, so the crop below is 190 × 55 mm of title
        // block plus 7.5 mm of margin on two sides.
        Panel->PaintDocument(canvas, TPaintContext::Picture({0, 0, 3360, 2376}, 200));
        canvas.Finish();
    }
    EXPECT_TRUE(large.copy(3360 - 1520 - 60, 2376 - 440 - 60, 1520 + 60, 440 + 60)
                    .save(QStringLiteral(VARNEX_TEST_OUTPUT "/title_block_a3_corner.png")));
}

} // namespace
