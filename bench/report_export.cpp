// A report of 100 000 rows exported to .xlsx against its reference,
// libxlsxwriter writing the same cells itself (the same workbook options,
// formats and widths, the texts already in UTF-8); and to text against its
// reference, a plain file stream writing the same lines, which it makes from
// the report's cells at each run (each cell to UTF-8, its tabs and line breaks
// to blanks, tab-separated; ours also writes under a temporary name that takes
// the file's place once complete).

#include "app/report/report_export.h"
#include "ratio_reporter.h"

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>
#include <xlsxwriter.h>

using namespace varnex;

namespace {

constexpr int Rows = 100000;

// Builds the shared report once, in a function-local static, so its construction stays outside
// every timed loop and all four benchmarks export the very same table.
const TReportTable& Table()
{
    static const TReportTable table = [] {
        TReportTable t;
        t.Caption = QStringLiteral("Защиты");
        t.DocumentPath = QStringLiteral("/home/user/Участок.vxm");
        t.Lines.reserve(Rows);
        // Each line gets seven cells and three parameters; when i is a multiple of three the
        // second cell is "Ошибка", otherwise "Предупреждение", and for i = 5 the current reads 45
        // A and the length 105 m.
        for (int i = 0; i < Rows; ++i) {
            TReportLine line;
            line.Cells = {QString::number(i + 1), i % 3 ? QStringLiteral("Предупреждение") : QStringLiteral("Ошибка"),
                QStringLiteral("Расчетный ток больше допустимого %1 А > 40 А").arg(40 + i % 97),
                QStringLiteral("W%1").arg(i), QStringLiteral("КГЭШ 3x50+1x10"), QStringLiteral("-W%1").arg(i),
                QStringLiteral("Кабель")};
            line.Params = QStringList{QStringLiteral("L = %1 м").arg(100 + i % 900), QStringLiteral("I р = 50 А"),
                QStringLiteral("dU = 1.2 В")};
            t.Lines.push_back(std::move(line));
        }
        return t;
    }();
    return table;
}

// The table's cells in UTF-8, made once.
struct TBareData {
    // Each row holds the seven cell texts followed by the three parameter texts, ten strings in
    // all.
    std::vector<std::vector<std::string>> Cells; // per row: A (number text), B..G, H...
};
// Converts every cell and parameter to UTF-8 once and keeps it in a static, so the libxlsxwriter
// reference pays for no conversion inside its timed loop.
const TBareData& Bare()
{
    static const TBareData data = [] {
        TBareData d;
        for (const TReportLine& line : Table().Lines) {
            std::vector<std::string> row;
            for (const QString& c : line.Cells)
                row.push_back(c.toStdString());
            for (const QString& p : line.Params)
                row.push_back(p.toStdString());
            d.Cells.push_back(std::move(row));
        }
        return d;
    }();
    return data;
}

// One temporary directory for all the outputs, removed when the static is destroyed at exit; each
// benchmark writes its own file name, so repeated runs overwrite one file each.
QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_ReportXlsx(benchmark::State& state)
{
    const TReportTable& table = Table();
    const QString path = Dir().filePath(QStringLiteral("report.xlsx"));
    for (auto _ : state)
        WriteReportXlsx(table, path);
}

// Each iteration creates, fills and closes a whole workbook; with constant_memory libxlsxwriter
// streams rows as they are written, which works only with rows in increasing order, and the loop
// keeps that: caption row 0, header row 1, data from row 2.
void BM_BareXlsxWriter(benchmark::State& state)
{
    const TBareData& bare = Bare();
    const std::string path = Dir().filePath(QStringLiteral("bare.xlsx")).toStdString();
    const std::string caption = Table().Caption.toStdString();
    static const char* const header[] = {"№", "", "Сообщение", "Имя", "Тип", "Обозначение", "Элемент"};
    static const double widths[] = {7, 17, 50, 15, 15, 20, 30};
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Отчёт");
        lxw_format* captionFormat = workbook_add_format(book);
        format_set_bold(captionFormat);
        format_set_font_color(captionFormat, LXW_COLOR_BLUE);
        format_set_font_size(captionFormat, 14);
        lxw_format* headerFormat = workbook_add_format(book);
        format_set_bold(headerFormat);
        for (lxw_col_t c = 0; c < 7; ++c)
            worksheet_set_column(sheet, c, c, widths[c], nullptr);
        worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, captionFormat);
        worksheet_write_string(sheet, 0, 1, caption.c_str(), captionFormat);
        worksheet_set_row(sheet, 1, LXW_DEF_ROW_HEIGHT, headerFormat);
        for (lxw_col_t c = 0; c < 7; ++c)
            worksheet_write_string(sheet, 1, c, header[c], headerFormat);
        lxw_row_t r = 2;
        for (const std::vector<std::string>& row : bare.Cells) {
            // Column A gets the row number as a number rather than text: data row r = 2 gets 1,
            // which equals the first cell "1" (i + 1); that cell is therefore skipped by starting
            // the inner loop at column 1.
            worksheet_write_number(sheet, r, 0, static_cast<double>(r - 1), nullptr);
            // The loop runs over all ten strings of the row, so the three parameters land in
            // columns H to J; empty strings produce no cell.
            for (lxw_col_t c = 1; c < row.size(); ++c)
                if (!row[c].empty())
                    worksheet_write_string(sheet, r, c, row[c].c_str(), nullptr);
            ++r;
        }
        // The file is written out at close, so that is where a write failure shows up.
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("workbook_close failed");
    }
}

void BM_ReportText(benchmark::State& state)
{
    const TReportTable& table = Table();
    const QString path = Dir().filePath(QStringLiteral("report.txt"));
    for (auto _ : state)
        WriteReportTextFile(table, path);
}

// The file starts with two empty lines; each report line is then a tab, the first six cells each
// followed by a tab, and a line break; each cell is converted to UTF-8 inside the timed loop, just
// as the program converts per run.
void BM_PlainFileStream(benchmark::State& state)
{
    const TReportTable& table = Table();
    const std::string path = Dir().filePath(QStringLiteral("plain.txt")).toStdString();
    std::string line;
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "\n\n";
        for (const TReportLine& row : table.Lines) {
            // The buffer is reused across rows and reset to a single leading tab, so its capacity
            // is kept between lines.
            line.assign(1, '\t');
            for (int c = 0; c <= 5; ++c) {
                const QByteArray cell = row.Cells[static_cast<size_t>(c)].toUtf8();
                for (const char ch : cell)
                    line += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
                line += '\t';
            }
            line += '\n';
            out << line;
        }
        out.close();
        // The stream state is checked after close, so a failure while flushing is caught too.
        if (!out)
            state.SkipWithError("write failed");
    }
    // The same bytes as the program's text.
    const QStringList lines = ReportTextLines(table);
    // After the timed runs the third line of the file, the first data line after the two empty
    // ones, is compared with the program's third text line; if the program returns fewer lines,
    // value(2) gives an empty string and the check fails.
    std::ifstream in(path, std::ios::binary);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    if (third != lines.value(2).toStdString())
        state.SkipWithError("the reference wrote other lines");
}

BENCHMARK(BM_ReportXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXlsxWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileStream)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading("100 000 report rows");
    reporter.PrintRatio("BM_ReportXlsx", "BM_BareXlsxWriter", "<= 1.3");
    reporter.PrintRatio("BM_ReportText", "BM_PlainFileStream", "<= 2");
    benchmark::Shutdown();
    return 0;
}
