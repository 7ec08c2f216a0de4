/*
 * Builds a minimal .docx package. AddParagraph and AddTable append WordprocessingML to the
 * in-memory body FBody, and XmlEscaped escapes every text they place in it. DocumentXml wraps the
 * body with an A4 landscape section. Save zips that part together with the content-types and
 * relationship parts through minizip. When any step of writing fails, Save removes the partly
 * written file and raises EWriteError.
 */
#include "app/report/docx_writer.h"

#include "platform/exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <numeric>
#include <zip.h>

namespace varnex {

namespace {

// Declares the rels and xml parts by extension and names word/document.xml as the main document
// part, so a word processor knows where the text is.
const char* const ContentTypesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

// The package relationship that points readers at word/document.xml; without it the zip opens as
// no document.
const char* const PackageRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// A4 landscape with margins of 15 mm, in twentieths of a point.
constexpr int PageWidth = 16838;
constexpr int PageHeight = 11906;
constexpr int PageMargin = 851;
// 16838 - 2 * 851 = 15136 twentieths of a point, the width that equal table columns share.
constexpr int TextWidth = PageWidth - 2 * PageMargin;

// Bold is always set explicitly, on or off, so a run never inherits it. The size goes out in
// half-points: 16 pt becomes w:sz 32. A sizePt of zero or less writes no size, leaving the
// default.
QByteArray RunXml(const QString& text, int sizePt, bool bold)
{
    QByteArray xml = "<w:r><w:rPr>";
    xml += bold ? "<w:b/><w:bCs/>" : "<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>";
    if (sizePt > 0) {
        const QByteArray half = QByteArray::number(sizePt * 2);
        xml += "<w:sz w:val=\"" + half + "\"/><w:szCs w:val=\"" + half + "\"/>";
    }
    xml += "</w:rPr><w:t xml:space=\"preserve\">" + XmlEscaped(text) + "</w:t></w:r>";
    return xml;
}

// One part of the package: raises when minizip refuses it.
void WritePart(zipFile zip, const char* name, const QByteArray& data, const QString& path)
{
    // The part's modification time is the current local time; the month is zero-based, as in
    // struct tm.
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_year = static_cast<uInt>(now.date().year());
    info.tmz_date.tm_mon = static_cast<uInt>(now.date().month() - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(now.date().day());
    info.tmz_date.tm_hour = static_cast<uInt>(now.time().hour());
    info.tmz_date.tm_min = static_cast<uInt>(now.time().minute());
    info.tmz_date.tm_sec = static_cast<uInt>(now.time().second());
    // The zip64 extension is asked for only when a part reaches 0xFFFFFFFF bytes.
    bool ok = zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                  Z_DEFAULT_COMPRESSION, data.size() >= 0xFFFFFFFFLL ? 1 : 0) == ZIP_OK;
    qsizetype done = 0;
    // The length parameter is unsigned, so data goes in chunks of at most 1 GiB: a 3 GiB part
    // takes three calls. The loop stops at the first failure.
    while (ok && done < data.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<qsizetype>(data.size() - done, 1 << 30));
        ok = zipWriteInFileInZip(zip, data.constData() + done, chunk) == ZIP_OK;
        done += chunk;
    }
    // The entry is closed even after a failed write, so the handle stays usable for zipClose in
    // Save.
    if (zipCloseFileInZip(zip) != ZIP_OK || !ok)
        throw EWriteError(QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
}

} // namespace

QByteArray XmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid pair is copied whole and i skips its low half, so the check below sees only
        // unpaired surrogates.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out.toUtf8();
}

void TDocxWriter::AddParagraph(const QString& text, TAlign align, int sizePt, bool bold)
{
    // Indexed by TAlign in declaration order (daLeft = 0 gives "left"); a new TAlign member needs
    // an entry here.
    static const char* const jc[] = {"left", "center", "right"};
    FBody += "<w:p><w:pPr><w:jc w:val=\"";
    FBody += jc[align];
    FBody += "\"/></w:pPr>" + RunXml(text, sizePt, bold) + "</w:p>";
}

void TDocxWriter::AddTable(int columnCount, const std::vector<QStringList>& rows, const std::vector<int>& widths)
{
    if (columnCount <= 0)
        return;
    // With 7 columns each gets 15136 / 7 = 2162. Given widths replace these only when their count
    // matches columnCount exactly; otherwise they are ignored.
    std::vector<int> cols(static_cast<size_t>(columnCount), TextWidth / columnCount);
    if (widths.size() == cols.size())
        cols = widths;
    QByteArray xml = "<w:tbl><w:tblPr><w:tblW w:w=\"" +
                     QByteArray::number(std::accumulate(cols.begin(), cols.end(), 0)) +
                     "\" w:type=\"dxa\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
    // A fixed layout keeps the given widths whatever the cells contain.
    xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (int w : cols)
        xml += "<w:gridCol w:w=\"" + QByteArray::number(w) + "\"/>";
    xml += "</w:tblGrid>";
    FBody += xml;
    for (const QStringList& row : rows) {
        FBody += "<w:tr>";
        for (int c = 0; c < columnCount; ++c) {
            // Every cell gets a paragraph, even an empty one, since a table cell must hold at
            // least one.
            FBody += "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(cols[static_cast<size_t>(c)]) +
                     "\" w:type=\"dxa\"/></w:tcPr><w:p>";
            const QString text = c < row.size() ? row.at(c) : QString();
            if (!text.isEmpty())
                FBody += "<w:r><w:t xml:space=\"preserve\">" + XmlEscaped(text) + "</w:t></w:r>";
            FBody += "</w:p></w:tc>";
        }
        FBody += "</w:tr>";
    }
    // A table is followed by a paragraph, as word processors expect.
    FBody += "</w:tbl><w:p/>";
}

QByteArray TDocxWriter::DocumentXml() const
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>";
    xml += FBody;
    // The section properties close the body; landscape needs both the swapped width and height and
    // the orient attribute.
    xml += "<w:sectPr><w:pgSz w:w=\"" + QByteArray::number(PageWidth) + "\" w:h=\"" + QByteArray::number(PageHeight) +
           "\" w:orient=\"landscape\"/><w:pgMar w:top=\"" + QByteArray::number(PageMargin) + "\" w:right=\"" +
           QByteArray::number(PageMargin) + "\" w:bottom=\"" + QByteArray::number(PageMargin) + "\" w:left=\"" +
           QByteArray::number(PageMargin) + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    xml += "</w:body></w:document>";
    return xml;
}

void TDocxWriter::Save(const QString& path) const
{
    const QByteArray name = QFile::encodeName(path);
    // The file at path is created, or truncated if it exists.
    zipFile zip = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw EWriteError(QStringLiteral("Не удалось создать файл \"%1\"").arg(path));
    try {
        WritePart(zip, "[Content_Types].xml", ContentTypesXml, path);
        WritePart(zip, "_rels/.rels", PackageRelsXml, path);
        WritePart(zip, "word/document.xml", DocumentXml(), path);
    } catch (...) {
        zipClose(zip, nullptr);
        QFile::remove(path);
        throw;
    }
    // zipClose writes the central directory; without it the file cannot be read, so a failure here
    // also removes it.
    if (zipClose(zip, nullptr) != ZIP_OK) {
        QFile::remove(path);
        throw EWriteError(QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
    }
}

} // namespace varnex
