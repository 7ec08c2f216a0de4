#pragma once

// The program's printer and its settings in the options: the chosen printer
// (or the PDF printer, which every machine has), the orientation and the page
// margins.

#include "scheme/vx_option.h"

#include <QString>

class QPrinter;
class QWidget;

namespace varnex {

// The one printer of the program, made on first use with the printer options
// of AppOptions applied. Printing to a PDF file is a printer like the others:
// with no printer installed it is the one chosen. Null only when no printer at
// all can be made.
QPrinter* Printer();
// Whether Printer() has made the printer.
bool PrinterMade();
// Frees the printer (the next Printer() makes a fresh one): for the end of the
// run and for tests.
void ResetPrinter();

// The names of the installed printers (the PDF printer has none).
QStringList InstalledPrinterNames();

// True when the printer prints into a PDF file.
bool PrintsToPdf(const QPrinter& printer);
// What the print dialog shows as the printer: its name, or for the PDF printer
// "PDF" and the file.
QString PrinterCaption(const QPrinter& printer);

// The printer's choices into the options: the printer's name (empty for the
// PDF printer), its printable page in device pixels, its orientation, and the
// page margins (hundredths of a millimetre). Without a printer, PrinterName
// becomes empty and the rest stays.
void StorePrinterOptions(TVxOption& options, const QPrinter* printer);
void StorePrinterOptions(); // AppOptions from Printer()

// The options onto the printer: the printer named by PrinterName when it is
// installed (an empty name is the PDF printer, or the system's default one),
// with the stored orientation; then, always, the margins.
void ApplyPrinterOptions(const TVxOption& options, QPrinter* printer);
void ApplyPrinterOptions(); // AppOptions onto Printer()

// The printer set-up (Dialogs().PrinterSetup) over the printer; true on OK.
// A PDF file named there is the next print's file.
bool RunPrinterSetup(QPrinter& printer, QWidget* parent);
// Whether the printer's PDF file was named in the printer set-up since the
// last print (that print then asks no name again); the next print asks.
bool TakeChosenPdfFile(const QPrinter& printer);

} // namespace varnex
