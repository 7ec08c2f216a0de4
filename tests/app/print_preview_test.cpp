#include "app/printing/preview_control.h"
#include "app/printing/preview_form.h"
#include "app/printing/print_form.h"
#include "platform/cursors.h"
#include "print_test_util.h"
#include "vector/editor_cursors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

void SaveShot(const QImage& image, const char* name)
{
    image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/") + QLatin1String(name));
}

// A 600 x 450 mm document over 2 x 2 sheets of 400 x 300 mm, in a preview of
// 440 x 340 pixels: the sheet grid fills 400 x 300 at (20, 20), one sheet
// 200 x 150.
class PreviewControl : public PrintFixture {
protected:
    PreviewControl()
    {
        Panel.SetDocWidth(600 * UnitsPerMm);
        Panel.SetDocHeight(450 * UnitsPerMm);
        Fill(20, 20, 150, 150, clRed);
        Preview.resize(440, 340);
        Tiling.Panel = &Panel;
        TileAtScale(100, TenPixelsPerMm(), Tiling);
        Preview.SetTiling(Tiling);
        Preview.OnSheetClick = [this](int sheet) { Clicks.push_back(sheet); };
        Preview.show();
    }
    void Click(QPoint at) { QTest::mouseClick(&Preview, Qt::LeftButton, {}, at); }

    TVxPreview Preview;
    TPaperFlex Tiling;
    std::vector<int> Clicks;
};

TEST_F(PreviewControl, LayoutFitsTheSheetsIntoTheRoomAndCentresThem)
{
    EXPECT_EQ(Preview.SheetCount(), 4);
    EXPECT_TRUE(Preview.GridShown());
    EXPECT_EQ(Preview.PageRect(), QRect(20, 20, 400, 300));
    EXPECT_EQ(Preview.CellSize(), QSize(200, 150));
    EXPECT_EQ(Preview.Origin(), QPoint(0, 0));
    // 6000 of the 8000 printer pixels across are the document, 600 mm wide:
    // 300 screen pixels at 12.5 %.
    EXPECT_EQ(Preview.ScreenScale(), 13);

    Preview.resize(840, 340); // now the height limits
    Preview.UpdateLayout();
    EXPECT_EQ(Preview.PageRect(), QRect(220, 20, 400, 300));
}

TEST_F(PreviewControl, ClickingASheetTogglesItsCrossAndTellsWhichSheet)
{
    EXPECT_EQ(Preview.SelectedCount(), 4);
    EXPECT_EQ(Preview.CursorAt({5, 5}), int(crDefault));
    EXPECT_EQ(Preview.CursorAt({320, 95}), int(crHandPoint));
    Click({320, 95}); // sheet 1
    EXPECT_FALSE(Preview.SheetOn(1));
    EXPECT_EQ(Preview.SelectedCount(), 3);
    Click({419, 319}); // the last pixel of the page: sheet 3
    EXPECT_FALSE(Preview.SheetOn(3));
    Click({419, 319});
    EXPECT_TRUE(Preview.SheetOn(3));
    Click({5, 5}); // outside the page: nothing
    EXPECT_EQ(Clicks, (std::vector<int>{1, 3, 3}));

    const QImage image = Preview.Render();
    SaveShot(image, "preview_control_grid.png");
    const QColor blue(Qt::blue), red(Qt::red);
    EXPECT_EQ(image.pixelColor(320, 95), blue); // the cross's centre on sheet 1
    EXPECT_EQ(image.pixelColor(270, 57), blue); // on its diagonal
    EXPECT_TRUE(image.pixelColor(370, 57) == blue || image.pixelColor(370, 58) == blue); // the diamond
    EXPECT_NE(image.pixelColor(120, 95), blue);                                          // sheet 0 is on: no cross
    EXPECT_EQ(image.pixelColor(220, 120), blue);                                         // between the sheets
    EXPECT_EQ(image.pixelColor(45, 45), red);                                            // the red area of the document
    EXPECT_EQ(image.pixelColor(5, 5), ColorToQColor(clAppWorkSpace));
}

TEST_F(PreviewControl, ZoomModeZoomsIntoASheetAndAClickLeavesIt)
{
    Preview.SetZoomMode(true);
    EXPECT_EQ(Preview.CursorAt({120, 95}), int(crZoomInCursor));
    Click({320, 245}); // sheet 3
    EXPECT_TRUE(Preview.ZoomedIn());
    EXPECT_EQ(Preview.ZoomedSheet(), 3);
    EXPECT_EQ(Preview.SelectedCount(), 4); // zooming switches nothing off
    EXPECT_EQ(Preview.PageRect(), QRect(20, 20, 400, 300));
    EXPECT_EQ(Preview.Origin(), QPoint(400, 300));
    EXPECT_EQ(Preview.CursorAt({120, 95}), int(crZoomOutCursor));
    // 6000 of 4000 printer pixels over 400 screen pixels.
    EXPECT_EQ(Preview.ScreenScale(), 25);
    Click({120, 95});
    EXPECT_FALSE(Preview.ZoomedIn());
    EXPECT_EQ(Clicks, (std::vector<int>{3, -1}));

    Preview.ShowSheet(0);
    const QImage zoomed = Preview.Render();
    SaveShot(zoomed, "preview_control_zoomed.png");
    // One pixel a millimetre: the red area's 20 .. 150 mm from the page's corner.
    EXPECT_EQ(zoomed.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_NE(zoomed.pixelColor(200, 200), QColor(Qt::red));
    Preview.SetZoomMode(false); // leaves the zoom
    EXPECT_FALSE(Preview.ZoomedIn());
}

TEST_F(PreviewControl, ADocumentOnOneSheetHasNoGridAndNoZoomMode)
{
    TileAtScale(50, TenPixelsPerMm(), Tiling);
    Preview.SetTiling(Tiling);
    EXPECT_EQ(Preview.SheetCount(), 1);
    EXPECT_FALSE(Preview.GridShown());
    Preview.SetZoomMode(true);
    EXPECT_FALSE(Preview.ZoomMode());
    const QImage image = Preview.Render();
    EXPECT_NE(image.pixelColor(Preview.PageRect().left() + 1, 100), QColor(Qt::blue));
}

// The print dialog and the preview window on the PDF printer with the 2 x 2
// document.
class PrintForms : public PrintFixture {
protected:
    PrintForms() { TwoByTwoDocument(); }
    int Scale = 100;
};

TEST_F(PrintForms, TheInitialRangeFollowsThePreview)
{
    const struct {
        std::vector<bool> sheets;
        int zoomed;
        TfmPrint::TPrintRange range;
        const char* label;
    } rows[] = {
        {{true, true, true, true}, -1, TfmPrint::prAll, "Страниц на печать: 4 из 4"},
        {{true, false, true, true}, -1, TfmPrint::prSelection, "Страниц на печать: 3 из 4"},
        {{true, false, true, true}, 2, TfmPrint::prCurrent, "Страниц на печать: 1 из 4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions, nullptr, &row.sheets, row.zoomed);
        EXPECT_EQ(dialog.Range(), row.range);
        EXPECT_EQ(dialog.lblPages->text(), QString::fromUtf8(row.label));
        EXPECT_TRUE(dialog.rbSelection->isEnabled());
        EXPECT_EQ(dialog.rbCurrent->isEnabled(), row.zoomed >= 0);
    }
    // From the main window: all sheets; no selection, no current sheet.
    TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions);
    EXPECT_EQ(dialog.Range(), TfmPrint::prAll);
    EXPECT_FALSE(dialog.rbSelection->isEnabled());
    EXPECT_FALSE(dialog.rbCurrent->isEnabled());
    EXPECT_EQ(dialog.lblPrinter->text(), QStringLiteral("PDF: out.pdf").left(3));
}

// A PDF file named in the printer set-up is printed into without a second
// question; the print after that asks again.
TEST_F(PrintForms, APdfFileNamedInThePrinterSetUpIsNotAskedForAgain)
{
    const QString chosen = Dir.filePath(QStringLiteral("chosen.pdf"));
    Answers->PrinterSetup = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(chosen);
        return true;
    };
    int asked = 0;
    Answers->GetPdfFileName = [&](QWidget*, const QString&) {
        ++asked;
        return PdfPath();
    };
    {
        TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions);
        dialog.cmdSetup->click();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_FALSE(QFileInfo::exists(PdfPath()));
    {
        TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions);
        dialog.accept();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo::exists(PdfPath()));
}

TEST_F(PrintForms, TheFromToRangeKeepsItsEndsInOrderAndIsChosenWhenTouched)
{
    TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions);
    EXPECT_EQ(dialog.spnFrom->value(), 1);
    EXPECT_EQ(dialog.spnTo->value(), 4);
    dialog.spnTo->setValue(2);
    EXPECT_EQ(dialog.Range(), TfmPrint::prPages);
    EXPECT_EQ(dialog.lblPages->text(), QStringLiteral("Страниц на печать: 2 из 4"));
    dialog.spnFrom->setValue(3); // above the end: the end moves up
    EXPECT_EQ(dialog.spnTo->value(), 3);
    EXPECT_EQ(dialog.ChosenSheets(), (std::vector<int>{2}));
    dialog.spnTo->setValue(1); // below the start: the start moves down
    EXPECT_EQ(dialog.spnFrom->value(), 1);
    dialog.rbAll->setChecked(true);
    dialog.spnFrom->setValue(2); // touching chooses the range again
    EXPECT_EQ(dialog.Range(), TfmPrint::prPages);
    EXPECT_EQ(dialog.lblPages->text(), QStringLiteral("Страниц на печать: 1 из 4"));
}

TEST_F(PrintForms, ScaleAndAutoScaleRetileAndOkPrintsAndKeepsTheScale)
{
    TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions);
    dialog.cboScale->setEditText(QStringLiteral("50 %"));
    emit dialog.cboScale->lineEdit()->editingFinished();
    EXPECT_EQ(dialog.Tiling().Scale, 50);
    EXPECT_EQ(dialog.lblPages->text(), QStringLiteral("Страниц на печать: 1 из 1"));
    dialog.cboScale->setCurrentIndex(0); // the empty entry keeps the scale
    emit dialog.cboScale->activated(0);
    EXPECT_EQ(dialog.Tiling().Scale, 50);
    dialog.chkAutoScale->setChecked(true);
    EXPECT_EQ(dialog.Tiling().Scale, 66); // 210 / 315 and 297 / 445 of the sheet
    EXPECT_EQ(dialog.Tiling().SheetCount(), 1);
    EXPECT_EQ(Scale, 100); // not yet printed
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scale, 66);
    EXPECT_TRUE(QFile::exists(PdfPath()));
}

// Switching a sheet off in the preview: the print dialog opened afterwards
// counts only the sheets on.
TEST_F(PrintForms, ThePreviewShowsTheSheetsAndItsChoiceReachesThePrintDialog)
{
    Panel.Select(Panel.ActiveScheme()->GetChild(0));
    {
        TfmPreview preview(Panel, QStringLiteral("Документ 1"), Scale, AppOptions);
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предварительный просмотр    [Документ 1]"));
        EXPECT_EQ(Panel.GetSelectedCount(), 0);
        preview.resize(900, 650);
        preview.show();
        TVxPreview* control = preview.Preview();
        EXPECT_EQ(control->SheetCount(), 4);
        EXPECT_EQ(preview.lblPage->text(), QStringLiteral("Страница 1  из  4"));
        EXPECT_EQ(preview.lblSelected->text(), QStringLiteral("Выделено 4"));
        const QRect page = control->PageRect();
        QTest::mouseClick(control, Qt::LeftButton, {}, page.topLeft() + QPoint(page.width() * 3 / 4, 10));
        EXPECT_EQ(preview.lblSelected->text(), QStringLiteral("Выделено 3"));
        EXPECT_EQ(preview.lblPage->text(), QStringLiteral("Страница 2  из  4"));
        SaveShot(preview.grab().toImage(), "preview_form_grid.png");

        TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions, &preview, &control->Sheets(),
            control->ZoomedSheet());
        EXPECT_EQ(dialog.Range(), TfmPrint::prSelection);
        EXPECT_EQ(dialog.lblPages->text(), QStringLiteral("Страниц на печать: 3 из 4"));
        EXPECT_EQ(dialog.ChosenSheets(), (std::vector<int>{0, 2, 3}));

        // Zoom mode and the sheet steps.
        preview.acZoom->trigger();
        EXPECT_TRUE(control->ZoomMode());
        preview.acLast->trigger();
        EXPECT_EQ(control->ZoomedSheet(), 3);
        preview.acPrev->trigger();
        EXPECT_EQ(control->ZoomedSheet(), 2);
        EXPECT_EQ(preview.lblPage->text(), QStringLiteral("Страница 3  из  4"));
        SaveShot(preview.grab().toImage(), "preview_form_zoomed.png");

        // The zoom box: typed scale, Esc, auto zoom.
        preview.cboZoom->setEditText(QStringLiteral("50 %"));
        preview.ApplyZoomText();
        EXPECT_EQ(Scale, 50);
        EXPECT_EQ(control->SheetCount(), 1);
        preview.cboZoom->setEditText(QStringLiteral("abc"));
        QTest::keyClick(preview.cboZoom->lineEdit(), Qt::Key_Escape);
        EXPECT_EQ(preview.cboZoom->currentText(), QStringLiteral("50 %"));
        EXPECT_TRUE(preview.isVisible());
        preview.acAutoZoom->trigger();
        EXPECT_EQ(Scale, 66);
    }
    EXPECT_EQ(Panel.GetSelectedCount(), 1); // the selection is back
}

} // namespace

namespace {

// The printer turned from portrait to landscape under the print dialog: the
// 250 x 250 mm drawing lies on 2 x 1 sheets before and on 1 x 2 after. The
// preview's choice named sheets that are no longer there: every sheet is on
// again, and no sheet is "the current one" any more.
TEST_F(PrintForms, SheetsChosenInThePreviewGoWhenTheSheetsAreOthersAfterThePrinterSetUp)
{
    Panel.SetDocWidth(250 * UnitsPerMm);
    Panel.SetDocHeight(250 * UnitsPerMm);
    Fill(10, 10, 240, 240, clRed);
    const std::vector<bool> sheets{true, false};
    TfmPrint dialog(Panel, QStringLiteral("Документ 1"), Scale, AppOptions, nullptr, &sheets, 1);
    ASSERT_EQ(dialog.Tiling().SheetsAcross, 2);
    ASSERT_EQ(dialog.Tiling().SheetsDown, 1);
    EXPECT_EQ(dialog.Range(), TfmPrint::prCurrent);
    dialog.SetRange(TfmPrint::prSelection);
    EXPECT_EQ(dialog.lblPages->text(), QStringLiteral("Страниц на печать: 1 из 2"));
    Answers->PrinterSetup = [](QPrinter& printer, QWidget*) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    dialog.cmdSetup->click();
    ASSERT_EQ(dialog.Tiling().SheetsAcross, 1);
    ASSERT_EQ(dialog.Tiling().SheetsDown, 2);
    EXPECT_EQ(dialog.lblPages->text(), QStringLiteral("Страниц на печать: 2 из 2"));
    EXPECT_FALSE(dialog.rbCurrent->isEnabled());
    EXPECT_EQ(dialog.ChosenSheets(), (std::vector<int>{0, 1}));
}

} // namespace
