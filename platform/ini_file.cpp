/*
 * Keeps an ini file in memory as a vector of TLine, each holding the line's text together with its
 * parsed kind, name and value. The constructor or LoadFromBytes splits raw bytes into lines and
 * ParseLine classifies each one. Reads go FindSection, then FindKey, scanning only up to
 * SectionEnd. Writes first check the names, then change or insert a single line and rebuild only
 * that line's Text. SaveToBytes joins every Text with CR LF, so lines that were never written come
 * back as they were decoded.
 */
#include "platform/ini_file.h"

#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace varnex {
namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// U+FEFF counts as a blank, so a stray byte order mark is trimmed away like a space.
bool IsBlank(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

bool HasLineBreak(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

} // namespace

QString TIniFile::Trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// Rejects names the reader would not give back unchanged: "a]b" would read back as "a", and
// surrounding blanks would be trimmed off.
void CheckSectionName(const QString& section)
{
    if (section.isEmpty() || section != TIniFile::Trimmed(section) || HasLineBreak(section) ||
        section.contains(QLatin1Char(']')))
        throw EInvalidOperation(QStringLiteral("Invalid ini section name \"%1\"").arg(section));
}

// An '=' would split the name, a leading '[' would make the line read as a section header, and a
// leading ';' would make it read as a comment.
void CheckKeyName(const QString& key)
{
    if (key.isEmpty() || key != TIniFile::Trimmed(key) || HasLineBreak(key) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')))
        throw EInvalidOperation(QStringLiteral("Invalid ini key name \"%1\"").arg(key));
}

} // namespace

// A missing file leaves the object empty with no LoadError. An open or read failure records the
// error text and skips parsing, so nothing partial is loaded.
TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    QFile f(fileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        FLoadError = f.errorString();
        return;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        FLoadError = f.errorString();
        return;
    }
    LoadFromBytes(bytes);
}

// Text always keeps the line as given, so a saved file reproduces it. A '[' line is a section even
// without a closing bracket: "[ Main" gives "Main", and "[a]junk" gives "a".
TIniFile::TLine TIniFile::ParseLine(const QString& text)
{
    TLine line;
    line.Text = text;
    const QString t = Trimmed(text);
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        line.Kind = TLineKind::Section;
        line.Name = Trimmed(close < 0 ? t.mid(1) : t.mid(1, close - 1));
        return line;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return line; // no key name: not addressable, kept as it stands
    line.Name = Trimmed(t.left(eq));
    if (line.Name.isEmpty())
        return line;
    line.Kind = TLineKind::Key;
    // Blanks around the value are dropped: "k =  a b " gives "a b".
    line.Value = Trimmed(t.mid(eq + 1));
    return line;
}

// Lines end at CR, LF or CR LF. A final break adds no empty line: "a\r\nb\n" gives two lines.
void TIniFile::LoadFromBytes(QByteArrayView bytes)
{
    FLines.clear();
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    // UTF-8 byte order marks (all of them, so that a save, which writes none,
    // reads back the same).
    while (bytes.sliced(start).startsWith("\xEF\xBB\xBF"))
        start += 3;
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        // Byte order marks that begin a line are dropped, all of them, so
        // that a saved line reads back the same.
        QString text = DecodeTextLine(bytes.sliced(start, end - start));
        // The marks are removed before ParseLine, so they are not in Text either and are not
        // saved.
        qsizetype marks = 0;
        while (marks < text.size() && text[marks] == QChar(0xFEFF))
            ++marks;
        FLines.push_back(ParseLine(text.mid(marks)));
        // CR LF counts as one break, but LF CR counts as two, with an empty line between them.
        if (end < n && bytes[end] == '\r')
            ++end;
        if (end < n && bytes[end] == '\n')
            ++end;
        start = end;
    }
}

// Every line, the last one included, ends with CR LF. Lines decoded as Windows-1251 are written
// back as UTF-8.
QByteArray TIniFile::SaveToBytes() const
{
    QByteArray out;
    for (const TLine& line : FLines) {
        out += line.Text.toUtf8();
        out += "\r\n";
    }
    return out;
}

void TIniFile::UpdateFile() const { SaveToFile(FFileName); }

void TIniFile::SaveToFile(const QString& fileName) const
{
    // The rule of every file the program writes: through links, keeping a
    // hard link's other names, whole or not at all.
    WriteFileBytes(fileName, SaveToBytes(), FOwnerOnly);
}

// Erasing shifts the indices, so the search restarts after each removal until no section of that
// name is left. Lines before the first header are untouched.
void TIniFile::EraseSection(const QString& section)
{
    for (int s = FindSection(section); s >= 0; s = FindSection(section))
        FLines.erase(FLines.begin() + s, FLines.begin() + SectionEnd(s));
}

int TIniFile::FindSection(const QString& section) const
{
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == TLineKind::Section && SameName(FLines[i].Name, section))
            return static_cast<int>(i);
    return -1;
}

// Comments and other lines up to the next header belong to the section.
int TIniFile::SectionEnd(int sectionLine) const
{
    size_t i = static_cast<size_t>(sectionLine) + 1;
    while (i < FLines.size() && FLines[i].Kind != TLineKind::Section)
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int sectionLine, const QString& key) const
{
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const TLine& line = FLines[static_cast<size_t>(i)];
        if (line.Kind == TLineKind::Key && SameName(line.Name, key))
            return i;
    }
    return -1;
}

// "k=" gives an empty string, not the default; only a missing section or key gives the default.
QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const int k = FindKey(s, key);
    return k < 0 ? defaultValue : FLines[static_cast<size_t>(k)].Value;
}

// The sign is optional, at least one digit is required, and blanks are not allowed. On failure,
// value is left untouched.
bool TIniFile::ParseInteger(const QString& text, int32_t& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        // The cap keeps the 64-bit sum from overflowing on long digit strings. It still admits
        // "-2147483648", while "2147483648" fails the range check below.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return false;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const
{
    int32_t value;
    // A missing key reads as an empty string, which fails to parse and so gives the default.
    return ParseInteger(ReadString(section, key, QString()), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    int32_t value;
    // "2" gives true, "0" gives false, and "yes" gives the default.
    return ParseInteger(ReadString(section, key, QString()), value) ? value != 0 : defaultValue;
}

// The value is normalised to what the reader would return, so the equality check below compares
// like with like: "a\r\nb " becomes "a  b".
void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckSectionName(section);
    CheckKeyName(key);
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    v = Trimmed(v); // what the reader gives back

    TLine keyLine;
    keyLine.Kind = TLineKind::Key;
    keyLine.Value = v;

    int s = FindSection(section);
    if (s < 0) {
        // A separating blank line is added only when the file does not already end with one.
        if (!FLines.empty() && !FLines.back().Text.trimmed().isEmpty())
            FLines.push_back(TLine{}); // a blank line between sections
        TLine header;
        header.Kind = TLineKind::Section;
        header.Name = section;
        header.Text = QLatin1Char('[') + section + QLatin1Char(']');
        FLines.push_back(header);
        keyLine.Name = key;
        keyLine.Text = key + QLatin1Char('=') + v;
        FLines.push_back(keyLine);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        TLine& line = FLines[static_cast<size_t>(k)];
        // The line keeps its spelling and spacing.
        if (line.Value == v)
            return; // the line keeps its spelling and spacing
        line.Value = v;
        // The rebuilt line uses the stored Name, which keeps the file's spelling of the key rather
        // than the caller's.
        line.Text = line.Name + QLatin1Char('=') + v;
        return;
    }
    // After the last key of the section, or right after its header.
    int at = s + 1;
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (FLines[static_cast<size_t>(i)].Kind == TLineKind::Key)
            at = i + 1;
    keyLine.Name = key;
    keyLine.Text = key + QLatin1Char('=') + v;
    FLines.insert(FLines.begin() + at, keyLine);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

// Duplicate sections are compared case-folded, and the first spelling is kept. A header with an
// empty name, "[]", is skipped.
QStringList TIniFile::ReadSections() const
{
    QStringList out;
    QSet<QString> seen; // case-folded names
    for (const TLine& line : FLines)
        if (line.Kind == TLineKind::Section && !line.Name.isEmpty() && !seen.contains(line.Name.toCaseFolded())) {
            seen.insert(line.Name.toCaseFolded());
            out << line.Name;
        }
    return out;
}

// Lists keys of the first section with that name only, with duplicate keys collapsed to their
// first spelling.
QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    const int s = FindSection(section);
    if (s < 0)
        return out;
    QSet<QString> seen; // case-folded names
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        const TLine& line = FLines[static_cast<size_t>(i)];
        if (line.Kind == TLineKind::Key && !seen.contains(line.Name.toCaseFolded())) {
            seen.insert(line.Name.toCaseFolded());
            out << line.Name;
        }
    }
    return out;
}

} // namespace varnex
