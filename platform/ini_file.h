#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace varnex {

// A Windows-style ini file held in memory as its lines.
//
// - Sections and keys stay in file order; new keys go after the last key of
//   their section, new sections at the end.
// - Section and key names are looked up case-insensitively (Cyrillic too). When
//   a section or key occurs twice, the first one counts.
// - Values are taken verbatim (backslashes, commas, quotes), only the blanks
//   around them dropped, as the Windows profile functions do.
// - Lines starting with ';', lines before the first section and lines that are
//   neither sections nor keys are kept as they stand; a line is rewritten only
//   when its value is written.
// - Reading takes UTF-8 with a Windows-1251 fallback per line; writing gives
//   UTF-8 with CR LF line ends, saved atomically (a failed save leaves the old
//   file whole).
class TIniFile {
public:
    TIniFile() = default;
    // Reads the file when it exists. Never throws: a file that exists but cannot
    // be read leaves the object empty with LoadError() set.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    // Why an existing file could not be read; empty when it was read or is missing.
    const QString& LoadError() const { return FLoadError; }

    void LoadFromBytes(QByteArrayView bytes);
    QByteArray SaveToBytes() const;
    // Writes the lines to FileName() atomically; raises EWriteError on failure.
    void UpdateFile() const;
    void SaveToFile(const QString& fileName) const;

    // A file that holds secrets is written readable and writable by its owner only.
    bool OwnerOnly() const { return FOwnerOnly; }
    void SetOwnerOnly(bool value) { FOwnerOnly = value; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A value that is not a decimal integer in the Integer range gives the default.
    int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    // Read as an integer: 0 is false, any other number true; not a number gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // A value is one line: CR and LF in it are written as blanks. Section and key
    // names must be non-empty single lines that the reader gives back as the same
    // name; others raise EInvalidOperation.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" or "0"

    // Removes the section with every key of it (each section of that name).
    void EraseSection(const QString& section);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;                      // in file order
    QStringList ReadSection(const QString& section) const; // its keys, in file order

    // What the reader keeps of a name or value: blanks (and stray byte order
    // marks, U+FEFF) around it dropped.
    static QString Trimmed(const QString& text);

    // Parses a decimal Integer as ReadInteger does ("+5", "-12"; no blanks, no hex).
    static bool ParseInteger(const QString& text, int32_t& value);

private:
    enum class TLineKind { Other, Section, Key };
    struct TLine {
        TLineKind Kind = TLineKind::Other;
        QString Text;  // the line as read or as last written
        QString Name;  // section or key name
        QString Value; // key value
    };

    // Index of the first section line with the name, or -1.
    int FindSection(const QString& section) const;
    // One past the last line of the section that starts at sectionLine.
    int SectionEnd(int sectionLine) const;
    int FindKey(int sectionLine, const QString& key) const;
    static TLine ParseLine(const QString& text);

    QString FFileName;
    QString FLoadError;
    bool FOwnerOnly = false;
    std::vector<TLine> FLines;
};

} // namespace varnex
