/*
 * Runs the print preview dialog around a TVxPreview. It has a toolbar for printing, printer setup,
 * arrow and zoom modes, auto scale, sheet steps and an editable scale box, plus a status bar with
 * the page and selection counts. The print scale is shared with the caller by reference, so a
 * scale chosen here or in the print dialog reaches the caller. Retile builds the tiling from the
 * scale and printer paper and hands it to the preview. UpdateInterface matches the controls to the
 * preview's state and runs on every OnChange. The document's selection is removed while the dialog
 * lives and restored by the destructor.
 */
#include "app/printing/preview_form.h"

#include "app/printing/print_form.h"
#include "app/common/printer_setup.h"
#include "platform/user_feedback.h"
#include "vector/flex_control.h"
#include "vector/flex_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace varnex {

// The preset scales offered in the scale box.
QStringList PreviewZoomSteps()
{
    return {QStringLiteral("10 %"), QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("75 %"),
        QStringLiteral("100 %"), QStringLiteral("200 %"), QStringLiteral("250 %"), QStringLiteral("500 %"),
        QStringLiteral("750 %"), QStringLiteral("1000 %")};
}

TfmPreview::TfmPreview(
    TFlexPanel& panel, const QString& documentCaption, int& printScale, const TVxOption& options, QWidget* parent)
    : QDialog(parent), FPanel(panel), FPrintScale(printScale), FOptions(options), FCaption(documentCaption)
{
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(
        QStringLiteral("Предварительный просмотр") + QStringLiteral("    [") + documentCaption + QStringLiteral("]"));
    resize(900, 700);

    // The selection is not part of the preview.
    for (int i = 0; i < FPanel.GetSelectedCount(); ++i)
        FSavedSelection.push_back(FPanel.GetSelected(i));
    FPanel.UnselectAll();

    auto* toolBar = new QToolBar(this);
    acPrint = toolBar->addAction(QStringLiteral("Печать"));
    acPrinterSetup = toolBar->addAction(QStringLiteral("Настройка принтера"));
    toolBar->addSeparator();
    auto* modes = new QActionGroup(this);
    acArrow = toolBar->addAction(QStringLiteral("Выбор листов"));
    acZoom = toolBar->addAction(QStringLiteral("Увеличение"));
    // Both modes sit in one action group, so exactly one of them is checked.
    for (QAction* mode : {acArrow, acZoom}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    acArrow->setChecked(true);
    acAutoZoom = toolBar->addAction(QStringLiteral("Автомасштаб"));
    toolBar->addSeparator();
    acFirst = toolBar->addAction(QStringLiteral("Первый лист"));
    acPrev = toolBar->addAction(QStringLiteral("Предыдущий лист"));
    acNext = toolBar->addAction(QStringLiteral("Следующий лист"));
    acLast = toolBar->addAction(QStringLiteral("Последний лист"));
    toolBar->addSeparator();
    cboZoom = new QComboBox(toolBar);
    cboZoom->setEditable(true);
    // Typed scales are applied but never added to the list.
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    cboZoom->addItems(PreviewZoomSteps());
    // The filter catches Esc in the scale box's editor.
    cboZoom->lineEdit()->installEventFilter(this);
    toolBar->addWidget(cboZoom);

    FPreview = new TVxPreview(this);
    FPreview->SetPrintBackground(FOptions.PrintBackground);
    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    lblPage = new QLabel(statusBar);
    lblSelected = new QLabel(statusBar);
    statusBar->addWidget(lblPage, 1);
    statusBar->addWidget(lblSelected, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(FPreview, 1);
    layout->addWidget(statusBar);

    // Wraps a member function in RunGuarded for use as a slot.
    auto guarded = [this](void (TfmPreview::*method)()) {
        return [this, method] { RunGuarded([&] { (this->*method)(); }); };
    };
    connect(acPrint, &QAction::triggered, this, guarded(&TfmPreview::PrintClicked));
    connect(acPrinterSetup, &QAction::triggered, this, guarded(&TfmPreview::PrinterSetupClicked));
    connect(acArrow, &QAction::triggered, this, [this] { FPreview->SetZoomMode(false); });
    connect(acZoom, &QAction::triggered, this, [this] { FPreview->SetZoomMode(true); });
    connect(acAutoZoom, &QAction::triggered, this, [this] {
        RunGuarded([&] {
            TPaperFlex fit;
            fit.FileName = FCaption;
            // The scale that fits the document to the paper is computed on a fresh tiling;
            // SetScale ignores a non-positive result.
            SetScale(CalcSheetTiling(FPaper, &FPanel, fit));
        });
    });
    connect(acFirst, &QAction::triggered, this, [this] { GoToSheet(0); });
    // GoToSheet clamps, so stepping back from sheet 0 stays on 0.
    connect(acPrev, &QAction::triggered, this, [this] { GoToSheet(FCurrentSheet - 1); });
    connect(acNext, &QAction::triggered, this, [this] { GoToSheet(FCurrentSheet + 1); });
    connect(acLast, &QAction::triggered, this, [this] { GoToSheet(FPreview->SheetCount() - 1); });
    connect(cboZoom, &QComboBox::activated, this, guarded(&TfmPreview::ApplyZoomText));
    connect(cboZoom->lineEdit(), &QLineEdit::editingFinished, this, guarded(&TfmPreview::ApplyZoomText));
    // A -1 report (a zoom left) keeps the current sheet.
    FPreview->OnSheetClick = [this](int sheet) {
        if (sheet >= 0)
            FCurrentSheet = sheet;
    };
    FPreview->OnChange = [this] { UpdateInterface(); };

    // The paper is read before Retile, which tiles on FPaper.
    ReadPrinterPaper(FPaper, Printer());
    Retile();
}

TfmPreview::~TfmPreview()
{
    // The preview is a child deleted after this body runs, so its callbacks are cleared first to
    // keep them from reaching a dialog being torn down.
    FPreview->OnChange = nullptr;
    FPreview->OnSheetClick = nullptr;
    for (TFlexControl* control : FSavedSelection)
        FPanel.Select(control);
}

QString TfmPreview::PageText() const
{
    // Sheets are shown counting from 1.
    return QStringLiteral("Страница ") + QString::number(FCurrentSheet + 1) + QStringLiteral("  из  ") +
           QString::number(FPreview->SheetCount());
}

QString TfmPreview::SelectedText() const
{
    return QStringLiteral("Выделено ") + QString::number(FPreview->SelectedCount());
}

void TfmPreview::Retile()
{
    TPaperFlex tiling;
    tiling.Panel = &FPanel;
    tiling.FileName = FCaption;
    // The tiling may settle on another scale, which is written back to the shared scale.
    TileAtScale(FPrintScale, FPaper, tiling);
    FPrintScale = tiling.Scale;
    // SetTiling can switch zoom mode off, so it is saved and reapplied; SetZoomMode keeps it only
    // while the grid is shown.
    const bool zoomMode = FPreview->ZoomMode();
    FPreview->SetTiling(tiling);
    FPreview->SetZoomMode(zoomMode);
    // A current sheet beyond the new count falls back to the first.
    if (FCurrentSheet >= FPreview->SheetCount())
        FCurrentSheet = 0;
    UpdateInterface();
}

void TfmPreview::SetScale(int scale)
{
    // A non-positive scale is ignored.
    if (scale <= 0)
        return;
    // An unchanged scale only refreshes the controls, which also puts the box text back.
    if (scale != FPrintScale) {
        FPrintScale = scale;
        Retile();
    } else {
        UpdateInterface();
    }
}

void TfmPreview::ApplyZoomText() { SetScale(ZoomTextValue(cboZoom->currentText())); }

void TfmPreview::GoToSheet(int sheet)
{
    // Sheet steps work only in zoom mode; a request for sheet 7 of 5 lands on sheet 4.
    if (!FPreview->ZoomMode() || FPreview->SheetCount() == 0)
        return;
    sheet = std::clamp(sheet, 0, FPreview->SheetCount() - 1);
    FCurrentSheet = sheet;
    FPreview->ShowSheet(sheet);
    UpdateInterface();
}

void TfmPreview::UpdateInterface()
{
    const bool grid = FPreview->GridShown();
    acArrow->setEnabled(grid);
    acZoom->setEnabled(grid);
    acArrow->setChecked(!FPreview->ZoomMode());
    acZoom->setChecked(FPreview->ZoomMode());
    for (QAction* step : {acFirst, acPrev, acNext, acLast})
        step->setEnabled(FPreview->ZoomMode());
    acPrint->setEnabled(Printer() != nullptr);
    // The text is not overwritten while the user is typing in the box.
    if (!cboZoom->lineEdit()->hasFocus())
        cboZoom->setEditText(QString::number(FPrintScale) + QStringLiteral(" %"));
    lblPage->setText(PageText());
    lblSelected->setText(SelectedText());
}

void TfmPreview::PrintClicked()
{
    if (!Printer())
        return;
    // The print dialog can change the scale through the shared reference, so the old value is kept
    // for comparison.
    const int scale = FPrintScale;
    // The per-sheet flags and the zoomed sheet (-1 when none) tell the print dialog what to print.
    TfmPrint dialog(FPanel, FCaption, FPrintScale, FOptions, this, &FPreview->Sheets(), FPreview->ZoomedSheet());
    dialog.exec();
    if (FPrintScale != scale)
        Retile();
}

void TfmPreview::PrinterSetupClicked()
{
    QPrinter* printer = Printer();
    if (!printer || !RunPrinterSetup(*printer, this))
        return;
    const TPaperMetrics before = FPaper;
    ReadPrinterPaper(FPaper, printer);
    // The dialog retiles only when the printable page size in pixels changed.
    if (FPaper.PageWidthPx != before.PageWidthPx || FPaper.PageHeightPx != before.PageHeightPx)
        Retile();
}

bool TfmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboZoom->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc gives the box its scale back (and does not close the window).
        cboZoom->setEditText(QString::number(FPrintScale) + QStringLiteral(" %"));
        // The key is consumed here.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ExecutePreview(
    QWidget* parent, TFlexPanel& panel, const QString& documentCaption, int& printScale, const TVxOption& options)
{
    // Without a printer no preview opens.
    if (!Printer())
        return;
    TfmPreview preview(panel, documentCaption, printScale, options, parent);
    preview.exec();
}

} // namespace varnex
