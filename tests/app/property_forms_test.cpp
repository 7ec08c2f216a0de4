// The edit forms of the labels, text and picture properties over a scheme
// document: what they show, what OK writes (one step of the history), and
// that Cancel writes nothing.

#include "app/forms/property_forms.h"
#include "app/common/dialogs.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/user_feedback.h"
#include "scheme/prop_dictionary.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_source.h"
#include "scheme/vx_units.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_text.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/custom_prop.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/graphic_props.h"
#include "vector/value_props.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// Fixture: a panel with one source element named G1 and no labels, a cleared history so Steps()
// counts only what a form writes, and error messages collected in Errors rather than shown.
class PropertyFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Errors reported through user feedback are appended to Errors, so tests can assert that
        // none came. TearDown removes the handler so the lambda holding this does not outlive the
        // fixture.
        TUserFeedback::SetErrorHandler([this](const QString& message) { Errors << message; });
        Source = TVxSource::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        ASSERT_NE(Source, nullptr);
        Source->SetName(QStringLiteral("G1"));
        // The element spans 40000 document units each way, from 100000 to 140000.
        Source->SetDocRect({100000, 100000, 140000, 140000});
        // No labels to begin with.
        std::vector<TFlexControl*> labels;
        // GetLinkedLabels fills the list, and each label found is freed, so every test starts from
        // an element with no labels, whatever Create attached.
        GetLinkedLabels(Source, labels);
        for (TFlexControl* label : labels)
            label->Free();
        // Cleared after the set-up edits, so ActionIndex starts at -1 and Steps() at 0.
        Panel.History()->Clear();
    }
    void TearDown() override { TUserFeedback::SetErrorHandler(nullptr); }

    // Each linked control is cast to a label text. A linked control of another class would appear
    // in the result as a null entry.
    std::vector<TVxLabelText*> LabelsOf(TFlexControl* control)
    {
        std::vector<TFlexControl*> list;
        GetLinkedLabels(control, list);
        std::vector<TVxLabelText*> labels;
        for (TFlexControl* c : list)
            labels.push_back(dynamic_cast<TVxLabelText*>(c));
        return labels;
    }
    // Linear search by property name. It returns -1 when the form has no such row; tests use this
    // both to assert that a row is absent and, through ASSERT_GE, that it is present.
    static int RowOf(const TfmLabels& form, const QString& name)
    {
        for (int i = 0; i < form.RowCount(); ++i)
            if (form.Row(i).Prop->Name() == name)
                return i;
        return -1;
    }
    // ActionIndex is the index of the last action done, so an empty history gives 0 and one
    // recorded action gives 1.
    int Steps() { return Panel.History()->ActionIndex() + 1; }

    // Members are built in declaration order, so ProgramDir exists before Reset takes a path
    // inside it. Panel exists before SetUp makes Source on it.
    QTemporaryDir ProgramDir;
    test::TOptionsReset Reset{ProgramDir.filePath(QStringLiteral("varnex"))};
    // The font test sets the font dialog's answer through Answers->GetFont.
    TDialogAnswers Answers;
    TVxFlexPanel Panel;
    TVxSource* Source = nullptr;
    QStringList Errors;
};

TEST_F(PropertyFormsTest, LabelRowsOfAnElementWithoutLabels)
{
    TfmLabels form(*Source->LabelsProp);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Метки   [") + Source->GetCaption() + QStringLiteral("]    G1"));
    EXPECT_TRUE(form.cboPoint->isHidden()) << "only a line's labels choose a point";
    // The rows list the element's properties except the Метки and Сборка ones. The loop below
    // checks that each row starts unchecked, has no label and has the default font, and that the
    // rows follow nondecreasing PropOrder.
    ASSERT_GT(form.RowCount(), 2);
    EXPECT_EQ(RowOf(form, QStringLiteral("Метки")), -1);
    EXPECT_EQ(RowOf(form, QStringLiteral("Сборка")), -1);
    int last = -1;
    for (int i = 0; i < form.RowCount(); ++i) {
        const TfmLabels::TRow& row = form.Row(i);
        EXPECT_TRUE(row.Prop->HasStyle(psVisible));
        EXPECT_FALSE(row.Shown || row.Vertical || row.Access || row.Caption || row.Units);
        EXPECT_EQ(row.Label, nullptr);
        // The font cell is the family, four spaces and the size in whole points. The default 9
        // here matches the 9000 used as the default size in the stacking test.
        EXPECT_EQ(form.CellText(i, TfmLabels::colFont), QStringLiteral("Arial    9"));
        EXPECT_EQ(form.CellText(i, TfmLabels::colNumber), QString::number(i + 1));
        EXPECT_EQ(form.CellText(i, TfmLabels::colCaption), TranslatePropName(row.Prop->Name()));
        // last starts at -1, so the first row passes for any order of at least -1.
        const int order = PropOrder(row.Prop->Name());
        EXPECT_GE(order, last) << row.Prop->Name().toStdString();
        last = order;
    }
    // Nothing changed yet: OK waits.
    EXPECT_FALSE(form.btnOK->isEnabled());
    // Selecting a row puts that property's description in the label under the grid.
    form.SetCurrentRow(RowOf(form, QStringLiteral("Name")));
    EXPECT_EQ(form.lblDescription->text(), PropDescription(QStringLiteral("Name")));
}

TEST_F(PropertyFormsTest, TheCheckColumnsPullEachOtherAlong)
{
    TfmLabels form(*Source->LabelsProp);
    const int row = RowOf(form, QStringLiteral("Name"));
    ASSERT_GE(row, 0);
    form.CheckClick(row, TfmLabels::colShown);
    EXPECT_TRUE(form.Row(row).Shown);
    EXPECT_TRUE(form.Row(row).Access) << "a label shown can be moved";
    EXPECT_TRUE(form.btnOK->isEnabled());
    form.CheckClick(row, TfmLabels::colShown);
    EXPECT_FALSE(form.Row(row).Shown);

    // Picks a row other than Name's: row 1 when Name is row 0, otherwise row 0.
    const int other = row == 0 ? 1 : 0;
    form.CheckClick(other, TfmLabels::colUnits);
    EXPECT_TRUE(form.Row(other).Units);
    EXPECT_TRUE(form.Row(other).Shown) << "a style switched on shows the label";
    form.CheckClick(other, TfmLabels::colUnits);
    EXPECT_FALSE(form.Row(other).Units);
    EXPECT_TRUE(form.Row(other).Shown) << "switched off, it leaves the label shown";
}

TEST_F(PropertyFormsTest, TwoNewLabelsStackDownwardsInBlueAndGoInOneUndo)
{
    TfmLabels form(*Source->LabelsProp);
    const int name = RowOf(form, QStringLiteral("Name"));
    // Another row with a text to show.
    int type = -1;
    // Looks for the first row other than Name whose display value is not blank, so its label has
    // visible text.
    for (int i = 0; i < form.RowCount() && type < 0; ++i)
        if (i != name && !form.Row(i).Prop->GetDisplayValue().trimmed().isEmpty())
            type = i;
    ASSERT_GE(name, 0);
    ASSERT_GE(type, 0);
    form.CheckClick(name, TfmLabels::colShown);
    // Ticking the name column on that row is what later sets ShowNameProp on its label.
    form.CheckClick(type, TfmLabels::colName);
    TVxLabelFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    // Sizes are in thousandths of a point, so 12000 is 12 pt.
    font.Size = 12000;
    form.SetRowFont(name, font);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

    const std::vector<TVxLabelText*> labels = LabelsOf(Source);
    ASSERT_EQ(labels.size(), 2u);
    // The label linked to NameProp is taken as first, whichever order GetLinkedLabels returns.
    TVxLabelText* first = labels[0]->LinkedProp() == Source->NameProp ? labels[0] : labels[1];
    TVxLabelText* second = first == labels[0] ? labels[1] : labels[0];
    EXPECT_EQ(first->FontProp->Color(), TColor(0xFF0000));
    EXPECT_EQ(second->FontProp->Color(), TColor(0xFF0000));
    EXPECT_EQ(first->FontProp->FontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(second->ShowNameProp->GetValue());
    // Rows in the form's order: the later one stands lower by the earlier
    // one's font size and the gap.
    TVxLabelText* upper = name < type ? first : second;
    TVxLabelText* lower = upper == first ? second : first;
    // Worked case: if the Name row comes first, upper is the 12 pt label and lower's Dy exceeds it
    // by 12000 + 9000 = 21000. Otherwise upper keeps the default 9000 and the difference is 18000.
    const int32_t upperSize = upper == first ? 12000 : 9000;
    EXPECT_EQ(lower->DyProp->GetValue() - upper->DyProp->GetValue(), upperSize + 9000);
    EXPECT_GT(lower->GetTop(), upper->GetTop());

    // Both labels made by one accept form a single history action, so one Undo removes both.
    EXPECT_EQ(Steps(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_TRUE(LabelsOf(Source).empty()) << "both labels go in one step";
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(PropertyFormsTest, UncheckingDeletesOnOkAndCancelChangesNothing)
{
    // A Name label made directly, with flags that make the row start as Shown and Vertical without
    // Access, as asserted below.
    ASSERT_NE(CreateLabelText(Source, Source->NameProp, 30000, nullptr, false, false, true, false), nullptr);
    // Clearing here keeps the label's creation out of Steps().
    Panel.History()->Clear();
    {
        TfmLabels form(*Source->LabelsProp);
        const int row = RowOf(form, QStringLiteral("Name"));
        ASSERT_TRUE(form.Row(row).Shown);
        EXPECT_TRUE(form.Row(row).Vertical);
        EXPECT_FALSE(form.Row(row).Access);
        form.CheckClick(row, TfmLabels::colShown);
        form.reject();
    }
    EXPECT_EQ(LabelsOf(Source).size(), 1u);
    EXPECT_EQ(Steps(), 0);

    // The same uncheck, accepted this time, deletes the label as one action, and Undo brings it
    // back.
    TfmLabels form(*Source->LabelsProp);
    form.CheckClick(RowOf(form, QStringLiteral("Name")), TfmLabels::colShown);
    form.accept();
    EXPECT_TRUE(LabelsOf(Source).empty());
    EXPECT_EQ(Steps(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(LabelsOf(Source).size(), 1u);
}

TEST_F(PropertyFormsTest, ALinesLabelsChooseTheirPoint)
{
    TVxCable* cable = TVxCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    ASSERT_NE(cable, nullptr);
    cable->SetName(QStringLiteral("W1"));
    // Labels that Create attached to the cable are freed, so the only one left is the label made
    // next.
    for (TVxLabelText* label : LabelsOf(cable))
        label->Free();
    // The trailing 1 is the point index that the form's point combo is expected to select.
    ASSERT_NE(CreateLabelText(cable, cable->LProp, 10000, nullptr, true, false, false, true, 1), nullptr);
    TfmLabels form(*cable->LabelsProp);
    EXPECT_FALSE(form.cboPoint->isHidden());
    // One combo entry per cable point. The texts count from 1 while the indexes count from 0.
    ASSERT_EQ(form.cboPoint->count(), cable->GetPointCount());
    EXPECT_EQ(form.cboPoint->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(form.cboPoint->currentIndex(), 1) << "the point of the label there is";
}

// The font column's dialog opens on the row's font, and its choice becomes
// the label's font: the family, the size in thousandths of a point, the
// styles; Cancel keeps the font.
TEST_F(PropertyFormsTest, TheFontDialogGoesFromTheRowsFontToTheLabelsFont)
{
    TfmLabels form(*Source->LabelsProp);
    const int row = RowOf(form, QStringLiteral("Name"));
    ASSERT_GE(row, 0);
    // 10500 is 10.5 pt, with bold and underline as its styles.
    form.SetRowFont(row, TVxLabelFont{QStringLiteral("DejaVu Sans"), 10500, TFontStyles(fsBold | fsUnderline)});
    QFont initial;
    // Records the font the dialog opened on and answers with a different family, size and set of
    // styles.
    Answers->GetFont = [&](QWidget*, const QFont& font) -> std::optional<QFont> {
        initial = font;
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSizeF(12.25);
        chosen.setItalic(true);
        chosen.setStrikeOut(true);
        return chosen;
    };
    form.EditRowFont(row);
    EXPECT_EQ(initial.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(initial.pointSizeF(), 10.5);
    EXPECT_TRUE(initial.bold() && initial.underline());
    EXPECT_FALSE(initial.italic() || initial.strikeOut());
    EXPECT_EQ(form.Row(row).Font.Name, QStringLiteral("DejaVu Serif"));
    // 12.25 pt is stored as 12250 thousandths, while the cell shows whole points only.
    EXPECT_EQ(form.Row(row).Font.Size, 12250);
    EXPECT_EQ(form.Row(row).Font.Style, TFontStyles(fsItalic | fsStrikeOut));
    EXPECT_EQ(form.CellText(row, TfmLabels::colFont), QStringLiteral("DejaVu Serif    12"));
    EXPECT_TRUE(form.Modified());
    // An empty optional is the dialog's Cancel, which leaves the row's font as it was.
    Answers->GetFont = [](QWidget*, const QFont&) { return std::optional<QFont>(); };
    form.EditRowFont(row);
    EXPECT_EQ(form.Row(row).Font.Size, 12250);
}

TEST_F(PropertyFormsTest, TheTextFormWritesItsLinesInOneStep)
{
    TFlexText* text = TFlexText::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    text->TextProp->SetText(QStringLiteral("one"));
    Panel.History()->Clear();
    {
        // The form is built on the text's string-list property.
        TStrListPropForm form(*text->TextProp);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Текст"));
        EXPECT_EQ(form.mmText->toPlainText(), QStringLiteral("one"));
        form.mmText->setPlainText(QStringLiteral("changed"));
        form.reject();
    }
    EXPECT_EQ(text->TextProp->GetText(), QStringLiteral("one"));
    TStrListPropForm form(*text->TextProp);
    form.mmText->setPlainText(QStringLiteral("first\nsecond"));
    form.accept();
    // The edited text is split at line breaks into the property's lines.
    EXPECT_EQ(text->TextProp->Lines(), (QStringList{"first", "second"}));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(PropertyFormsTest, ThePicturePreviewRule)
{
    // Worked cases for PreviewRect: 40x30 is centred at ((240-40)/2, (180-30)/2) = (100, 75).
    // 480x180 is halved to 240x90 and set at y = 45. 100x360 is halved to 50x180 and set at x =
    // 95.
    const QSize box(240, 180);
    // A small bitmap at its own size, centred.
    EXPECT_EQ(TPicturePropForm::PreviewRect(box, {40, 30}, true), QRect(100, 75, 40, 30));
    // Larger: scaled down to fit, centred.
    EXPECT_EQ(TPicturePropForm::PreviewRect(box, {480, 180}, true), QRect(0, 45, 240, 90));
    EXPECT_EQ(TPicturePropForm::PreviewRect(box, {100, 360}, true), QRect(95, 0, 50, 180));
    // Any other picture is never scaled up.
    EXPECT_EQ(TPicturePropForm::PreviewRect(box, {40, 30}, false), QRect(100, 75, 40, 30));
    // A picture with no size gives an empty rectangle.
    EXPECT_TRUE(TPicturePropForm::PreviewRect(box, {0, 0}, true).isEmpty());
}

TEST_F(PropertyFormsTest, ThePictureFormWorksOnACopyAndGivesItBackInOneStep)
{
    TFlexPicture* picture = TFlexPicture::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    // A 20x10 red image. Shown unscaled, it reaches only 10 pixels either side of the preview's
    // centre.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const TBitmap bitmap(red);
    picture->PictureProp->SetGraphic(&bitmap);
    Panel.History()->Clear();

    TPicturePropForm form(*picture->PictureProp);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Рисунок"));
    form.show();
    QCoreApplication::processEvents();
    const QImage shown = form.PreviewImage();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(shown.pixelColor(centre), QColor(Qt::red));
    // 12 pixels right of centre lies past the image's half width of 10, so red there would mean it
    // had been scaled up.
    EXPECT_NE(shown.pixelColor(centre + QPoint(12, 0)), QColor(Qt::red)) << "at its own size";
    EXPECT_NE(shown.pixelColor(0, 0), QColor(Qt::red));

    // Cleared in the form only, until OK.
    form.ClearPicture();
    // ClearPicture changed only the form's copy; the property keeps its picture until accept.
    EXPECT_TRUE(picture->PictureProp->IsLoaded());
    form.accept();
    EXPECT_FALSE(picture->PictureProp->IsLoaded());
    EXPECT_EQ(Steps(), 1);
    // Undo of the single accept step restores the original 20-pixel-wide bitmap.
    ASSERT_TRUE(Panel.History()->Undo());
    ASSERT_TRUE(picture->PictureProp->IsLoaded());
    EXPECT_EQ(picture->PictureProp->Width(), 20);
}

TEST_F(PropertyFormsTest, ThePictureFormLoadsAndSavesFilesAndRefusesUnknownOnes)
{
    TFlexPicture* picture = TFlexPicture::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    QTemporaryDir dir;
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // A 30x20 bitmap written to a file for the form to load.
    TBitmap(blue).SaveToFile(dir.filePath(QStringLiteral("blue.bmp")));
    TPicturePropForm form(*picture->PictureProp);
    // With nothing loaded in the property, the form starts with no picture.
    EXPECT_EQ(form.Picture(), nullptr);
    ASSERT_TRUE(form.LoadPicture(dir.filePath(QStringLiteral("blue.bmp"))));
    ASSERT_NE(form.Picture(), nullptr);
    EXPECT_EQ(form.Picture()->Width(), 30);
    EXPECT_TRUE(form.SavePicture(dir.filePath(QStringLiteral("copy.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("copy.bmp"))));
    try {
        // notes.txt is never written to dir. The expected EReadError names only the file, not its
        // folder.
        form.LoadPicture(dir.filePath(QStringLiteral("notes.txt")));
        ADD_FAILURE() << "a text file loaded as a picture";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Неизвестный формат рисунка: notes.txt"));
    }
    EXPECT_EQ(form.Picture()->Width(), 30) << "a refused file leaves the copy";
    EXPECT_FALSE(picture->PictureProp->IsLoaded()) << "nothing given back before OK";
}

TEST_F(PropertyFormsTest, TheFormsAreRegisteredForTheirPropertyClasses)
{
    // After registration each of the three property classes has an edit form, and the labels
    // property carries the psHasEditForm style.
    RegisterPropertyForms();
    EXPECT_NE(FindPropEditForm(TListLabelsProp::StaticClass()), nullptr);
    EXPECT_NE(FindPropEditForm(TStrListProp::StaticClass()), nullptr);
    EXPECT_NE(FindPropEditForm(TPictureProp::StaticClass()), nullptr);
    EXPECT_TRUE(Source->LabelsProp->HasStyle(psHasEditForm));
}

TEST_F(PropertyFormsTest, ScreenshotOfTheLabelsForm)
{
    // A label is made first, so the captured grid shows a checked row.
    ASSERT_NE(CreateLabelText(Source, Source->NameProp, 30000, nullptr, true, true, false, true), nullptr);
    TfmLabels form(*Source->LabelsProp);
    form.resize(660, 380);
    form.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The output folder is made first because saving an image does not create missing folders.
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(form.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/labels_form.png")));
}

} // namespace
