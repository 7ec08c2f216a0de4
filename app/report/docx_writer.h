#pragma once

// A small writer of word-processor documents (.docx, Office Open XML): plain
// paragraphs with one run each and simple bordered tables, enough for the
// report. The body is built in memory and saved as a zip package in one go.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace varnex {

// Text as XML character data: & < > " ' escaped, characters XML does not
// allow (controls other than TAB, LF, CR; unpaired surrogates) dropped.
QByteArray XmlEscaped(const QString& text);

class TDocxWriter {
public:
    enum TAlign { daLeft, daCenter, daRight };

    // A paragraph of one run; size in points.
    void AddParagraph(const QString& text, TAlign align, int sizePt, bool bold);
    // A table with single borders; every row has columnCount cells (missing
    // cells are empty, extra ones are dropped); widths in twentieths of a
    // point, one per column (none: equal columns).
    void AddTable(int columnCount, const std::vector<QStringList>& rows, const std::vector<int>& widths = {});

    // The main document part as it stands.
    QByteArray DocumentXml() const;
    // Writes the package to path (created or replaced); raises EWriteError.
    void Save(const QString& path) const;

private:
    QByteArray FBody;
};

} // namespace varnex
