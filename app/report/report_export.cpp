#include "app/report/report_export.h"

#include "app/report/docx_writer.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/scope_guard.h"
#include "platform/streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QBuffer>
#include <QStringEncoder>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

namespace varnex {

namespace {

// The longest text a spreadsheet cell holds (characters).
constexpr qsizetype MaxCellText = 32767;

bool IsDropped(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    if (u < 0x20)
        return u != '\t' && u != '\n' && u != '\r';
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// A cell text as the files keep it: control characters other than TAB and
// line breaks (a NUL would end a cell in the middle) and halves of
// characters go, as in the word-processor file. Most texts come back as they are.
QString CellText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && !IsDropped(text, i))
        ++i;
    if (i == text.size())
        return text;
    QString kept = text.left(i);
    for (; i < text.size(); ++i)
        if (!IsDropped(text, i))
            kept += text.at(i);
    return kept;
}

// UTF-8 of one text at a time: nothing of a text carries over into the next.
QStringEncoder CellEncoder() { return QStringEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless); }

// A cell text on one line of the text form: TAB and line breaks become
// blanks. Encoded straight into the line's buffer.
void AppendCell(QByteArray& out, const QString& cell, QStringEncoder& utf8)
{
    const QString text = CellText(cell);
    const qsizetype from = out.size();
    // UTF-8 takes at most three bytes for a UTF-16 unit.
    out.resize(from + text.size() * 3 + 1);
    char* end = utf8.appendToBuffer(out.data() + from, text);
    for (char* c = out.data() + from; c != end; ++c)
        if (*c == '\t' || *c == '\n' || *c == '\r')
            *c = ' ';
    *end++ = '\t';
    out.resize(end - out.constData());
}

void AppendLine(QByteArray& out, const TReportLine& line, QStringEncoder& utf8)
{
    out += '\t';
    for (int c = 0; c <= 5; ++c)
        AppendCell(out, line.Cells[static_cast<size_t>(c)], utf8);
}

void WriteAll(QIODevice& device, const QByteArray& bytes)
{
    if (device.write(bytes) != bytes.size())
        throw EWriteError(device.errorString());
}

// A file written under a temporary name beside the target, which takes the
// target's place only once it is complete.
class TReplacingFile {
public:
    explicit TReplacingFile(const QString& target) : FTarget(target)
    {
        const QFileInfo info(target);
        FTemp = info.dir().filePath(
            QStringLiteral(".%1.%2.part").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    }
    ~TReplacingFile() { QFile::remove(FTemp); }
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    const QString& TempPath() const { return FTemp; }
    // The finished file takes the target's place by the rule of every file
    // the program writes (through a link, keeping permissions and hard links).
    void Commit() { WriteFileBytes(FTarget, ReadFileBytes(FTemp)); }

private:
    QString FTarget;
    QString FTemp;
};

} // namespace

QStringList ReportTextLines(const TReportTable& table)
{
    QStringList lines{QString(), QString()};
    QStringEncoder utf8 = CellEncoder();
    for (const TReportLine& line : table.Lines) {
        QByteArray bytes;
        AppendLine(bytes, line, utf8);
        lines << QString::fromUtf8(bytes);
    }
    return lines;
}

void WriteReportText(const TReportTable& table, QIODevice& device)
{
    QByteArray buffer = "\n\n";
    buffer.reserve(1 << 17);
    QStringEncoder utf8 = CellEncoder();
    for (const TReportLine& line : table.Lines) {
        AppendLine(buffer, line, utf8);
        buffer += '\n';
        if (buffer.size() >= (1 << 16)) {
            WriteAll(device, buffer);
            buffer.clear();
        }
    }
    WriteAll(device, buffer);
}

// A report takes the place of what is at the path: never of something that is
// not a regular file (a device, a pipe, a folder).
static void CheckReportTarget(const QString& path)
{
    try {
        CheckReplaceableFile(path);
    } catch (const Exception& e) {
        throw EWriteError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, e.Message()));
    }
}

void WriteReportTextFile(const TReportTable& table, const QString& path)
{
    CheckReportTarget(path);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteReportText(table, buffer);
    WriteFileBytes(path, buffer.data());
}

// ---------------------------------------------------------------------------

void WriteReportXlsx(const TReportTable& table, const QString& path)
{
    CheckReportTarget(path);
    TReplacingFile out(path);
    const QByteArray tempName = QFile::encodeName(out.TempPath());
    lxw_workbook_options options{};
    // Rows go out as they are written: a long report does not sit in memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book)
        throw EWriteError(QStringLiteral("Не удалось создать файл \"%1\"").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Отчёт");
    lxw_format* captionFormat = workbook_add_format(book);
    format_set_bold(captionFormat);
    format_set_font_color(captionFormat, LXW_COLOR_BLUE);
    format_set_font_size(captionFormat, 14);
    lxw_format* headerFormat = workbook_add_format(book);
    format_set_bold(headerFormat);

    static const double widths[] = {7, 17, 50, 15, 15, 20, 30};
    for (lxw_col_t c = 0; c < 7; ++c)
        worksheet_set_column(sheet, c, c, widths[c], nullptr);
    // Rows go out in order (a row is complete once the next one starts).
    worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, captionFormat);
    worksheet_write_string(sheet, 0, 1, table.Caption.toUtf8().constData(), captionFormat);
    worksheet_set_row(sheet, 1, LXW_DEF_ROW_HEIGHT, headerFormat);
    for (lxw_col_t c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 1, c, ReportColumnCaptions()[c].toUtf8().constData(), headerFormat);

    lxw_row_t row = 2;
    // One buffer for every cell's UTF-8 text.
    QByteArray text;
    QStringEncoder utf8 = CellEncoder();
    const auto put = [&](lxw_col_t col, const QString& cell) {
        QString value = CellText(cell);
        if (value.isEmpty())
            return;
        // Cut at the cell's limit, not inside a character: a longer text is
        // refused by the writer, and the cell would stay empty.
        if (value.size() > MaxCellText)
            value.truncate(value.at(MaxCellText - 1).isHighSurrogate() ? MaxCellText - 1 : MaxCellText);
        if (text.size() < value.size() * 3 + 1)
            text.resize(value.size() * 3 + 1);
        *utf8.appendToBuffer(text.data(), value) = '\0';
        worksheet_write_string(sheet, row, col, text.constData(), nullptr);
    };
    for (const TReportLine& line : table.Lines) {
        if (row >= LXW_ROW_MAX)
            break;
        bool number = false;
        const double n = line.Cells[0].toDouble(&number);
        if (number)
            worksheet_write_number(sheet, row, 0, n, nullptr);
        else
            put(0, line.Cells[0]);
        for (lxw_col_t c = 1; c < 7; ++c)
            put(c, line.Cells[c]);
        lxw_col_t col = 7;
        for (const QString& param : line.Params) {
            if (col >= LXW_COL_MAX)
                break;
            put(col++, param);
        }
        ++row;
    }
    errno = 0;
    const lxw_error error = workbook_close(book);
    // The system's cause (no space left, a read-only disk), as for any file;
    // the writer's own text names only its zip step.
    const int cause = errno;
    if (error != LXW_NO_ERROR)
        throw EWriteError(QStringLiteral("Не удалось записать файл «%1»: %2")
                              .arg(path, WriteFailureCause(cause, QStringLiteral("ошибка записи"))));
    out.Commit();
}

void WriteReportDocx(const TReportTable& table, const QString& path)
{
    TDocxWriter doc;
    doc.AddParagraph(table.Caption, TDocxWriter::daCenter, 16, true);
    doc.AddParagraph(QStringLiteral("Файл: ") + table.DocumentPath, TDocxWriter::daLeft, 12, false);
    std::vector<QStringList> rows;
    rows.reserve(table.Lines.size() + 1);
    QStringList header;
    for (const QString& caption : ReportColumnCaptions())
        header << caption;
    rows.push_back(header);
    for (const TReportLine& line : table.Lines) {
        QStringList cells;
        for (const QString& cell : line.Cells)
            cells << cell;
        rows.push_back(cells);
    }
    // Columns in the proportions of the report grid over the page's text width.
    std::vector<int> widths;
    int total = 0;
    for (int w : ReportColumnWidths())
        total += w;
    for (int w : ReportColumnWidths())
        widths.push_back(15136 * w / total);
    doc.AddTable(ReportColumnCount, rows, widths);
    CheckReportTarget(path);
    TReplacingFile out(path);
    try {
        doc.Save(out.TempPath());
    } catch (const Exception&) {
        // The message names the file asked for, not the temporary beside it.
        throw EWriteError(QStringLiteral("Не удалось записать файл «%1»: %2")
                              .arg(path, WriteFailureCause(errno, QStringLiteral("ошибка записи"))));
    }
    out.Commit();
}

// ---------------------------------------------------------------------------

int PrintReportText(const TReportTable& table, QPrinter& printer, const QFont& font)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    TScopeGuard end([&] { painter.end(); });
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double lineHeight = std::max(1.0, metrics.lineSpacing());
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF page(0, 0, paint.width(), paint.height());
    // A TAB goes to the next column; the columns are those of the report grid,
    // in the font's measure, narrowed to the page when wider.
    double total = metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    double unit = printer.resolution() / 96.0 * std::max(1.0, font.pointSizeF()) / 8.0;
    double gridWidth = 0;
    for (int c = 0; c < ReportColumnCount - 1; ++c)
        gridWidth += ReportColumnWidths()[static_cast<size_t>(c)];
    if (total + gridWidth * unit > page.width())
        unit = std::max(0.0, page.width() - total) / gridWidth;
    std::vector<double> stops{0, total};
    for (int c = 0; c < ReportColumnCount - 1; ++c) {
        total += ReportColumnWidths()[static_cast<size_t>(c)] * unit;
        stops.push_back(total);
    }

    int pages = 1;
    double y = 0;
    const QStringList lines = ReportTextLines(table);
    for (const QString& line : lines) {
        if (y > 0 && y + lineHeight > page.height()) {
            if (!printer.newPage())
                break;
            ++pages;
            y = 0;
        }
        const QStringList parts = line.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size() && i + 1 < static_cast<qsizetype>(stops.size()); ++i) {
            if (parts[i].isEmpty())
                continue;
            const double left = stops[static_cast<size_t>(i)];
            const double width = stops[static_cast<size_t>(i) + 1] - left - metrics.averageCharWidth() / 2;
            painter.drawText(QPointF(left, y + metrics.ascent()), metrics.elidedText(parts[i], Qt::ElideRight, width));
        }
        y += lineHeight;
    }
    return pages;
}

} // namespace varnex
