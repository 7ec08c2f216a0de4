#pragma once

// The report's outputs: the tab-separated text (to a file and to the
// printer) and the .xlsx and .docx files. Each writer takes the table of one
// list; a writer that cannot finish raises Exception with the reason and
// leaves any earlier file of that name as it was.

#include "app/report/report_lists.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QIODevice;
class QPrinter;

namespace varnex {

// The text lines: two empty lines, then per row a TAB, the row number, a TAB,
// and the kind, message, name, type and designation each followed by a TAB.
// A TAB or line break inside a text becomes a blank.
QStringList ReportTextLines(const TReportTable& table);
// The lines into a device, UTF-8, each ended by "\n".
void WriteReportText(const TReportTable& table, QIODevice& device);
void WriteReportTextFile(const TReportTable& table, const QString& path);

// The spreadsheet: sheet "Отчёт", column widths 7, 17, 50, 15, 15, 20, 30;
// row 1 the caption in B1, bold, blue, size 14; row 2 the bold header; from
// row 3 one row per line (A the row number, B to G the cells of columns 1 to
// 6, then the main parameters from H on).
void WriteReportXlsx(const TReportTable& table, const QString& path);

// The word-processor document: the caption centred, bold, size 16; "Файл: "
// with the document's path, size 12; a table of 7 columns: the header row,
// then one row per line.
void WriteReportDocx(const TReportTable& table, const QString& path);

// Prints the text lines with the font, one page after another; the number of
// pages printed (0 when the printer could not start).
int PrintReportText(const TReportTable& table, QPrinter& printer, const QFont& font);

} // namespace varnex
