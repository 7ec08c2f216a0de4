/*
 * Keeps one lazily made QPrinter in a function-local static, together with a flag that marks a PDF
 * file named in the set-up dialog. Printer() makes the printer on first use, switches it to PDF
 * output when no printer is installed, and applies the stored options. StorePrinterOptions and
 * ApplyPrinterOptions convert between the printer and the option record, with margins stored in
 * hundredths of a millimetre. RunPrinterSetup sets the flag and TakeChosenPdfFile reads and clears
 * it, so a named file serves one print only. ResetPrinter clears both the printer and the flag.
 */
#include "app/common/printer_setup.h"

#include "app/common/dialogs.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>

namespace varnex {

namespace {

// The holder owns the printer for the whole run. Only ResetPrinter or static destruction frees it,
// so pointers returned by Printer() stay valid until then.
std::unique_ptr<QPrinter>& PrinterHolder()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// A PDF file named in the printer set-up and not printed into yet: the
// print that follows takes it without asking for a name again.
bool& PdfFileChosen()
{
    static bool chosen = false;
    return chosen;
}

// Margins are kept in hundredths of a millimetre.
constexpr double MarginUnitsPerMm = 100.0;

// Rounds to the nearest hundredth: 12.5 mm is stored as 1250, and 0.004 mm as 0.
int32_t MarginToOption(double mm) { return static_cast<int32_t>(std::lround(mm * MarginUnitsPerMm)); }

// A negative stored value becomes 0 mm, so a damaged option never gives negative margins; 1250
// gives 12.5 mm.
double MarginFromOption(int32_t value) { return std::max(0, value) / MarginUnitsPerMm; }

} // namespace

QPrinter* Printer()
{
    auto& printer = PrinterHolder();
    // An invalid printer is dropped and null is returned. The holder then stays empty, so the next
    // call tries to make a printer again.
    if (!printer) {
        auto made = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // With no printer installed the printer writes PDF files.
        if (InstalledPrinterNames().isEmpty())
            made->setOutputFormat(QPrinter::PdfFormat);
        // The printer, orientation and margins chosen in an earlier run.
        if (made->isValid()) {
            ApplyPrinterOptions(AppOptions, made.get());
            printer = std::move(made);
        }
    }
    return printer.get();
}

bool PrinterMade() { return PrinterHolder() != nullptr; }

void ResetPrinter()
{
    PrinterHolder().reset();
    PdfFileChosen() = false;
}

QStringList InstalledPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

bool PrintsToPdf(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

QString PrinterCaption(const QPrinter& printer)
{
    if (!PrintsToPdf(printer))
        return printer.printerName();
    const QString file = printer.outputFileName();
    return file.isEmpty() ? QStringLiteral("PDF") : QStringLiteral("PDF: ") + QFileInfo(file).fileName();
}

void StorePrinterOptions(TVxOption& options, const QPrinter* printer)
{
    if (!printer) {
        options.PrinterName.clear();
        return;
    }
    // The PDF printer is stored with an empty name. ApplyPrinterOptions reads an empty name as
    // "keep the printer as it is", so the PDF output survives a restart.
    options.PrinterName = PrintsToPdf(*printer) ? QString() : printer->printerName();
    options.PrintWidth = printer->width();
    options.PrintHeight = printer->height();
    const QPageLayout layout = printer->pageLayout();
    options.PrintOrientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    options.MarginLeft = MarginToOption(margins.left());
    options.MarginTop = MarginToOption(margins.top());
    options.MarginRight = MarginToOption(margins.right());
    options.MarginBottom = MarginToOption(margins.bottom());
}

void StorePrinterOptions() { StorePrinterOptions(AppOptions, Printer()); }

void ApplyPrinterOptions(const TVxOption& options, QPrinter* printer)
{
    if (!printer)
        return;
    // An empty name counts as found, so the stored orientation applies to the default or PDF
    // printer. A named printer that is no longer installed keeps its own orientation, but the
    // margins below are still applied.
    bool found = options.PrinterName.isEmpty();
    if (!found && InstalledPrinterNames().contains(options.PrinterName)) {
        printer->setPrinterName(options.PrinterName);
        found = true;
    }
    if (found)
        printer->setPageOrientation(options.PrintOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(MarginFromOption(options.MarginLeft), MarginFromOption(options.MarginTop),
                                MarginFromOption(options.MarginRight), MarginFromOption(options.MarginBottom)),
        QPageLayout::Millimeter);
}

void ApplyPrinterOptions() { ApplyPrinterOptions(AppOptions, Printer()); }

bool RunPrinterSetup(QPrinter& printer, QWidget* parent)
{
    const bool accepted = Dialogs().PrinterSetup(printer, parent);
    // The flag is set only for PDF output with a file name. Accepting with a real printer clears
    // any earlier choice.
    if (accepted)
        PdfFileChosen() = PrintsToPdf(printer) && !printer.outputFileName().isEmpty();
    return accepted;
}

bool TakeChosenPdfFile(const QPrinter& printer)
{
    // The flag is cleared whatever the result, so only the first print after the set-up skips
    // asking for a file name.
    const bool chosen = PdfFileChosen() && PrintsToPdf(printer) && !printer.outputFileName().isEmpty();
    PdfFileChosen() = false;
    return chosen;
}

} // namespace varnex
