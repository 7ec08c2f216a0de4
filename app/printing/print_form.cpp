/*
 * Runs the print dialog: it lays out its controls, reads the printer's paper and tiles the panel's
 * document at the print scale into FTiling. The range radio buttons, the page spin boxes and the
 * preview's sheet flags (FSheets, FZoomedSheet) decide ChosenSheets, which feeds both the page
 * count label and the Job that PrintNow sends. Typing a scale or ticking auto scale goes through
 * Retile, which reads the paper again and drops the preview's choice once the sheet grid changes.
 * OK prints first and stores the tiling's scale back into the caller's printScale only when pages
 * were actually sent.
 */
#include "app/printing/print_form.h"

#include "app/common/dialogs.h"
#include "app/common/shell_dialogs.h"

#include "app/common/printer_setup.h"
#include "platform/exceptions.h"
#include "platform/user_feedback.h"
#include "vector/flex_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace varnex {

QStringList MainZoomSteps()
{
    return {QStringLiteral("10 %"), QStringLiteral("20 %"), QStringLiteral("50 %"), QStringLiteral("75 %"),
        QStringLiteral("100 %"), QStringLiteral("150 %"), QStringLiteral("200 %"), QStringLiteral("500 %"),
        QStringLiteral("750 %"), QStringLiteral("1000 %")};
}

// Counts the leading digits after trimming and converts only those. For example, " 150 %" trims to
// "150 %", the loop stops at the space after three digits, and the result is 150. "%" or an empty
// text gives 0. At most seven digits reach toInt, so the conversion cannot overflow an int.
int ZoomTextValue(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n] >= u'0' && t[n] <= u'9')
        ++n;
    if (n == 0)
        return 0;
    // More digits than a scale can have give the largest; the tiling limits it.
    if (n > 7)
        return 9999999;
    return t.left(n).toInt();
}

TfmPrint::TfmPrint(TFlexPanel& panel, const QString& documentName, int& printScale, const TVxOption& options,
    QWidget* parent, const TPArrBool* previewSheets, int zoomedSheet)
    : QDialog(parent), FPanel(panel), FPrintScale(printScale), FOptions(options)
{
    setWindowTitle(QStringLiteral("Печать"));
    setObjectName(QStringLiteral("fmPrint"));

    auto* printerBox = new QGroupBox(QStringLiteral("Принтер"), this);
    lblPrinter = new QLabel(printerBox);
    cmdSetup = new QPushButton(QStringLiteral("Настройки"), printerBox);
    auto* printerRow = new QHBoxLayout(printerBox);
    printerRow->addWidget(lblPrinter, 1);
    printerRow->addWidget(cmdSetup);

    lblDocument = new QLabel(documentName, this);

    auto* rangeBox = new QGroupBox(QStringLiteral("Печатать"), this);
    rbAll = new QRadioButton(QStringLiteral("Все"), rangeBox);
    rbPages = new QRadioButton(QStringLiteral("Страницы с:"), rangeBox);
    spnFrom = new QSpinBox(rangeBox);
    auto* lblTo = new QLabel(QStringLiteral("по:"), rangeBox);
    spnTo = new QSpinBox(rangeBox);
    rbSelection = new QRadioButton(QStringLiteral("Выделенный фрагмент"), rangeBox);
    rbCurrent = new QRadioButton(QStringLiteral("Текущий"), rangeBox);
    auto* rangeGrid = new QGridLayout(rangeBox);
    rangeGrid->addWidget(rbAll, 0, 0, 1, 4);
    rangeGrid->addWidget(rbPages, 1, 0);
    rangeGrid->addWidget(spnFrom, 1, 1);
    rangeGrid->addWidget(lblTo, 1, 2);
    rangeGrid->addWidget(spnTo, 1, 3);
    rangeGrid->addWidget(rbSelection, 2, 0, 1, 4);
    rangeGrid->addWidget(rbCurrent, 3, 0, 1, 4);

    auto* copiesBox = new QGroupBox(QStringLiteral("Копии"), this);
    spnCopies = new QSpinBox(copiesBox);
    spnCopies->setRange(1, 999);
    chkCollate = new QCheckBox(QStringLiteral("Разобрать по копиям"), copiesBox);
    chkCollate->setChecked(true);
    auto* copiesGrid = new QGridLayout(copiesBox);
    copiesGrid->addWidget(new QLabel(QStringLiteral("Число копий:"), copiesBox), 0, 0);
    copiesGrid->addWidget(spnCopies, 0, 1);
    copiesGrid->addWidget(chkCollate, 1, 0, 1, 2);

    auto* scaleBox = new QGroupBox(QStringLiteral("Масштаб"), this);
    cboScale = new QComboBox(scaleBox);
    cboScale->setEditable(true);
    cboScale->setInsertPolicy(QComboBox::NoInsert);
    // The blank first entry gives ZoomTextValue 0, which ScaleTyped treats as no number and
    // reverts to the current scale.
    cboScale->addItem(QString());
    cboScale->addItems(MainZoomSteps());
    chkAutoScale = new QCheckBox(QStringLiteral("Автомасштаб"), scaleBox);
    auto* scaleRow = new QHBoxLayout(scaleBox);
    scaleRow->addWidget(cboScale, 1);
    scaleRow->addWidget(chkAutoScale);

    lblPages = new QLabel(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addWidget(lblDocument);
    auto* middle = new QHBoxLayout;
    middle->addWidget(rangeBox);
    auto* right = new QVBoxLayout;
    right->addWidget(copiesBox);
    right->addWidget(scaleBox);
    middle->addLayout(right);
    layout->addLayout(middle);
    layout->addWidget(lblPages);
    layout->addWidget(buttons);

    // The tiling at the document's print scale.
    FTiling.Panel = &FPanel;
    FTiling.FileName = documentName;
    // The paper must be read before tiling. TileAtScale clamps printScale to 1..MaxPrintScale, so
    // FTiling.Scale can differ from the value passed in.
    ReadPrinterPaper(FPaper, Printer());
    TileAtScale(FPrintScale, FPaper, FTiling);
    FFromPreview = previewSheets != nullptr;
    // The preview's flags are used only when their count equals this tiling's sheet count. For
    // example, four flags against a six-sheet tiling are dropped and all six sheets are switched
    // on.
    if (previewSheets && static_cast<int>(previewSheets->size()) == FTiling.SheetCount())
        FSheets = *previewSheets;
    else
        FSheets.assign(static_cast<size_t>(FTiling.SheetCount()), true);
    // A zoomed sheet outside the tiling counts as none.
    FZoomedSheet = zoomedSheet >= 0 && zoomedSheet < FTiling.SheetCount() ? zoomedSheet : -1;
    if (QPrinter* printer = Printer())
        lblPrinter->setText(PrinterCaption(*printer));

    rbSelection->setEnabled(FFromPreview);
    rbCurrent->setEnabled(FFromPreview && FZoomedSheet >= 0);
    // The zoomed sheet from the preview wins. Otherwise all sheets are chosen when the dialog does
    // not come from the preview or every flag is on, and the preview's selection is chosen when
    // only some flags are on.
    if (FFromPreview && FZoomedSheet >= 0)
        rbCurrent->setChecked(true);
    else if (!FFromPreview || std::all_of(FSheets.begin(), FSheets.end(), [](bool on) { return on; }))
        rbAll->setChecked(true);
    else
        rbSelection->setChecked(true);

    {
        // Blocked so that setting the ranges and values does not reach FromChanged/ToChanged,
        // which would check rbPages.
        const QSignalBlocker blockFrom(spnFrom), blockTo(spnTo);
        spnFrom->setRange(1, std::max(1, FTiling.SheetCount()));
        spnTo->setRange(1, std::max(1, FTiling.SheetCount()));
        spnFrom->setValue(1);
        spnTo->setValue(std::max(1, FTiling.SheetCount()));
    }
    // Shows the clamped scale of the tiling, not necessarily the requested one.
    cboScale->setEditText(QString::number(FTiling.Scale) + QStringLiteral(" %"));

    connect(spnFrom, &QSpinBox::valueChanged, this, [this] { RunGuarded([&] { FromChanged(); }); });
    connect(spnTo, &QSpinBox::valueChanged, this, [this] { RunGuarded([&] { ToChanged(); }); });
    for (QRadioButton* rb : {rbAll, rbPages, rbSelection, rbCurrent})
        connect(rb, &QRadioButton::toggled, this, [this] { RunGuarded([&] { UpdatePages(); }); });
    // Picking from the list and finishing a typed entry both end in ScaleTyped.
    connect(cboScale, &QComboBox::activated, this, [this] { RunGuarded([&] { ScaleTyped(); }); });
    connect(cboScale->lineEdit(), &QLineEdit::editingFinished, this, [this] { RunGuarded([&] { ScaleTyped(); }); });
    connect(chkAutoScale, &QCheckBox::toggled, this, [this] { RunGuarded([&] { AutoScaleClicked(); }); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] {
        RunGuarded([&] {
            QPrinter* printer = Printer();
            // With no printer, or when the set-up is cancelled, nothing changes. Otherwise the
            // paper may have changed, so the document is tiled again at the current scale, or at
            // the fit scale while auto scale is on.
            if (!printer || !RunPrinterSetup(*printer, this))
                return;
            lblPrinter->setText(PrinterCaption(*printer));
            Retile(FTiling.Scale, chkAutoScale->isChecked());
        });
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmPrint::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfmPrint::reject);
    // Fills the page count and the spin boxes' look for the initial range.
    UpdatePages();
}

// The first checked button in this order decides; with none checked the range is prAll.
TfmPrint::TPrintRange TfmPrint::Range() const
{
    if (rbPages->isChecked())
        return prPages;
    if (rbSelection->isChecked())
        return prSelection;
    if (rbCurrent->isChecked())
        return prCurrent;
    return prAll;
}

void TfmPrint::SetRange(TPrintRange range)
{
    // Indexed by the enum value, so the array must follow the order prAll, prPages, prSelection,
    // prCurrent. A disabled button is left unchecked.
    QRadioButton* const buttons[] = {rbAll, rbPages, rbSelection, rbCurrent};
    if (buttons[range]->isEnabled())
        buttons[range]->setChecked(true);
}

std::vector<int> TfmPrint::ChosenSheets() const
{
    std::vector<int> sheets;
    const int count = FTiling.SheetCount();
    switch (Range()) {
    case prAll:
        for (int i = 0; i < count; ++i)
            sheets.push_back(i);
        break;
    case prPages:
        // The 1-based spin values become 0-based sheets, capped at the sheet count. For example, 2
        // to 4 gives sheets 1, 2, 3.
        for (int i = spnFrom->value(); i <= spnTo->value() && i <= count; ++i)
            sheets.push_back(i - 1);
        break;
    case prSelection:
        // FSheets has one entry per sheet: the constructor sizes it to the sheet count, and Retile
        // reassigns it whenever the grid changes.
        for (int i = 0; i < count; ++i)
            if (FSheets[static_cast<size_t>(i)])
                sheets.push_back(i);
        break;
    case prCurrent:
        if (FZoomedSheet >= 0)
            sheets.push_back(FZoomedSheet);
        break;
    }
    return sheets;
}

QString TfmPrint::PagesText() const
{
    // Reads, for example, "Страниц на печать: 3 из 6" when three of six sheets are chosen.
    return QStringLiteral("Страниц на печать: ") + QString::number(ChosenSheets().size()) + QStringLiteral(" из ") +
           QString::number(FTiling.SheetCount());
}

TPrintJob TfmPrint::Job() const
{
    TPrintJob job;
    job.Sheets = ChosenSheets();
    job.Copies = spnCopies->value();
    job.Collate = chkCollate->isChecked();
    // Colour and background come from the options, not from any control of this dialog.
    job.PrintColor = FOptions.PrintColor;
    job.PrintBackground = FOptions.PrintBackground;
    return job;
}

void TfmPrint::Retile(int scale, bool fit)
{
    // The grid before retiling, compared below to tell whether the sheets are still the same
    // sheets.
    const int acrossBefore = FTiling.SheetsAcross, downBefore = FTiling.SheetsDown;
    ReadPrinterPaper(FPaper, Printer());
    // The fit scale ignores the scale argument.
    if (fit)
        CalcSheetTiling(FPaper, &FPanel, FTiling);
    else
        TileAtScale(scale, FPaper, FTiling);
    const int count = FTiling.SheetCount();
    // Other sheets (as many as before, but laid out otherwise after the
    // paper was turned, are other sheets too): the preview's choice no
    // longer applies.
    if (FTiling.SheetsAcross != acrossBefore || FTiling.SheetsDown != downBefore) {
        FSheets.assign(static_cast<size_t>(count), true);
        FZoomedSheet = -1;
        // FZoomedSheet is now -1, so rbCurrent is disabled, and a checked "current" falls back to
        // all sheets.
        rbCurrent->setEnabled(FFromPreview && FZoomedSheet >= 0);
        if (rbCurrent->isChecked() && !rbCurrent->isEnabled())
            rbAll->setChecked(true);
        // Blocked so that resetting to 1..count does not check rbPages through
        // FromChanged/ToChanged.
        const QSignalBlocker blockFrom(spnFrom), blockTo(spnTo);
        spnFrom->setRange(1, std::max(1, count));
        spnTo->setRange(1, std::max(1, count));
        spnFrom->setValue(1);
        spnTo->setValue(std::max(1, count));
    }
    // The flag makes ScaleTyped return at once if it is reached while the text is being set, so no
    // second retile starts.
    FUpdating = true;
    cboScale->setEditText(QString::number(FTiling.Scale) + QStringLiteral(" %"));
    FUpdating = false;
    UpdatePages();
}

void TfmPrint::ScaleTyped()
{
    // While auto scale is on, the fit scale rules and typed text is ignored.
    if (FUpdating || chkAutoScale->isChecked())
        return;
    const int scale = ZoomTextValue(cboScale->currentText());
    if (scale <= 0) {
        // The empty entry or no number: the scale stays.
        FUpdating = true;
        cboScale->setEditText(QString::number(FTiling.Scale) + QStringLiteral(" %"));
        FUpdating = false;
        return;
    }
    // A typed value equal to the current scale does not retile. Any other value is clamped by
    // TileAtScale, and Retile then shows the clamped value.
    if (scale != FTiling.Scale)
        Retile(scale, false);
}

void TfmPrint::AutoScaleClicked()
{
    const bool fit = chkAutoScale->isChecked();
    // Unticking only enables the box again; the fit scale stays until another one is typed.
    cboScale->setEnabled(!fit);
    if (fit)
        Retile(FTiling.Scale, true);
}

void TfmPrint::FromChanged()
{
    // Keeps From at or below To by moving To up. For example, From set to 5 while To is 3 makes To
    // 5. The blocker stops ToChanged from running in turn.
    if (spnFrom->value() > spnTo->value()) {
        const QSignalBlocker block(spnTo);
        spnTo->setValue(spnFrom->value());
    }
    // Touching either spin box chooses the page range.
    rbPages->setChecked(true);
    UpdatePages();
}

void TfmPrint::ToChanged()
{
    // The mirror of FromChanged: lowering To below From pulls From down with it.
    if (spnTo->value() < spnFrom->value()) {
        const QSignalBlocker block(spnFrom);
        spnFrom->setValue(spnTo->value());
    }
    rbPages->setChecked(true);
    UpdatePages();
}

void TfmPrint::UpdatePages()
{
    lblPages->setText(PagesText());
    UpdateRangeLook();
}

void TfmPrint::UpdateRangeLook()
{
    // Greyed while the range is not chosen, yet still at hand: touching one chooses it.
    const bool chosen = rbPages->isChecked();
    for (QSpinBox* spin : {spnFrom, spnTo}) {
        // Starts from the style's standard palette each time, so the grey is undone as soon as the
        // page range is chosen.
        QPalette palette = spin->style()->standardPalette();
        if (!chosen)
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        spin->setPalette(palette);
    }
}

bool TfmPrint::PrintNow()
{
    QPrinter* printer = Printer();
    if (!printer)
        return false;
    const TPrintJob job = Job();
    // An empty job is reported to the user, for example a selection with no sheet on, or pages
    // beyond the sheet count.
    if (job.Sheets.empty()) {
        TUserFeedback::ShowError(QStringLiteral("Не выбрано ни одной страницы для печати"));
        return false;
    }
    if (PrintsToPdf(*printer) && !TakeChosenPdfFile(*printer)) {
        // Every print into a PDF file names its file (in the printer set-up
        // just before, or here): a file printed before is not overwritten
        // unasked.
        QString suggested = printer->outputFileName();
        // Without a file name already set on the printer, the suggestion is the document's base
        // name with .pdf in the remembered print folder. For example, "plan.vx" suggests
        // "plan.pdf".
        if (suggested.isEmpty())
            suggested = DialogPath(TFileKind::Print,
                FTiling.FileName.isEmpty() ? QString()
                                           : QFileInfo(FTiling.FileName).completeBaseName() + QStringLiteral(".pdf"));
        const QString file = Dialogs().GetPdfFileName(this, suggested);
        // Cancelling the file dialog prints nothing and keeps the dialog open.
        if (file.isEmpty())
            return false;
        RememberDialogFolder(TFileKind::Print, file);
        printer->setOutputFileName(file);
    }
    PrintSheets(*printer, FTiling, job);
    return true;
}

void TfmPrint::accept()
{
    bool printed = false;
    // printed stays false unless PrintNow returns true. In that case the dialog stays open and
    // printScale is left unchanged.
    RunGuarded([&] { printed = PrintNow(); });
    if (!printed)
        return;
    FPrintScale = FTiling.Scale;
    QDialog::accept();
}

bool ExecutePrintDialog(
    QWidget* parent, TFlexPanel& panel, const QString& documentName, int& printScale, const TVxOption& options)
{
    // Without a printer no dialog is shown and the result is false.
    if (!Printer())
        return false;
    TfmPrint dialog(panel, documentName, printScale, options, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace varnex
