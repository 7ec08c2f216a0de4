/*
 * These tests drive TFlexFiler over memory streams, both as reader and as writer of a line-based
 * document format. They cover line ends and leading-space trimming, UTF-8 text with a Windows-1251
 * fallback, whole-word keyword matching, and the switch into a binary record form on a
 * "flexbinary" line and back out at its end record. They also cover block skipping, progress
 * reports, rewinding, raw byte access and error messages, and the escaping of line breaks inside
 * one stored line. ReadAll gathers every ReadLine result so a table of cases compares in one step,
 * and many tests write in one form and read back to check round trips.
 */
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace varnex;

namespace {

using TLines = std::vector<std::pair<QString, bool>>;

// Every ReadLine result up to and including the first False.
TLines ReadAll(const QByteArray& bytes, int limit = 100)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    TLines out;
    QString line;
    // The limit stops the loop if ReadLine never returns false; each pair keeps the text next to
    // the returned flag.
    for (int i = 0; i < limit; ++i) {
        const bool more = filer.ReadLine(line);
        out.emplace_back(line, more);
        if (!more)
            break;
    }
    return out;
}

QByteArray Bytes(const TMemoryStream& s) { return s.ToByteArray(); }

// A stream that refuses to write.
class TFullStream : public TMemoryStream {
public:
    // The stream reports zero bytes written; RawBytesAndErrors expects WriteLine to turn that into
    // EWriteError.
    int64_t Write(const void*, int64_t) override { return 0; }
};

} // namespace

TEST(FlexFiler, LineEndsAndBlanks)
{
    struct TCase {
        const char* name;
        QByteArray input;
        TLines expected;
    };
    // For example, "a\n\rb" gives a, b because LF CR is one end, while "a\r\rb" gives a, an empty
    // line, then b; each table ends with ("", false), the result at the end of the data.
    const TCase cases[] = {
        {"CR", "a\rb\r\n", {{"a", true}, {"b", true}, {"", false}}},
        {"LF", "a\nb\r\n", {{"a", true}, {"b", true}, {"", false}}},
        {"CR LF", "a\r\nb\r\n", {{"a", true}, {"b", true}, {"", false}}},
        {"LF CR", "a\n\rb\r\n", {{"a", true}, {"b", true}, {"", false}}},
        {"CR CR is two ends", "a\r\rb\r\n", {{"a", true}, {"", true}, {"b", true}, {"", false}}},
        {"LF LF is two ends", "a\n\nb\r\n", {{"a", true}, {"", true}, {"b", true}, {"", false}}},
        {"CR LF CR LF", "a\r\n\r\nb\r\n", {{"a", true}, {"", true}, {"b", true}, {"", false}}},
        {"leading spaces dropped", "   x = 1\r\n", {{"x = 1", true}, {"", false}}},
        {"leading tab kept", "\t x\r\n", {{"\t x", true}, {"", false}}},
        {"trailing spaces kept", "x   \r\n", {{"x   ", true}, {"", false}}},
        {"blank line", "    \r\ny\r\n", {{"", true}, {"y", true}, {"", false}}},
        {"empty stream", "", {{"", false}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReadAll(c.input), c.expected) << c.name;
}

// A line ended by any line end is a whole line. Only a last line without a
// line end comes back with False (its text in Line).
TEST(FlexFiler, LastLineResults)
{
    struct TCase {
        const char* name;
        QByteArray input;
        TLines expected;
    };
    // A last line without a line end comes back with false and its text, while "last\r" returns
    // true and then ("", false); trailing spaces alone read as an empty false line.
    const TCase cases[] = {
        {"no line end", "a\r\nlast", {{"a", true}, {"last", false}}},
        {"CR LF", "a\r\nlast\r\n", {{"a", true}, {"last", true}, {"", false}}},
        {"LF CR", "last\n\r", {{"last", true}, {"", false}}},
        {"lone LF at the end", "a\nlast\n", {{"a", true}, {"last", true}, {"", false}}},
        {"lone CR at the end", "last\r", {{"last", true}, {"", false}}},
        {"spaces at the end", "a\r\n   ", {{"a", true}, {"", false}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReadAll(c.input), c.expected) << c.name;
}

TEST(FlexFiler, LinesAcrossBufferFills)
{
    // B is the filer's own buffer size, so the lengths below put chosen bytes exactly at a fill
    // boundary.
    const int B = TFlexFiler::BufferSize;
    {
        // A line that spans the first fill's end, then a pair split at a boundary.
        QByteArray bytes(B - 3, 'x');
        // Worked through: B - 3 x's, then CR at B - 3, LF at B - 2, and 'a' at B - 1, the last
        // byte of the first fill.
        bytes += "\r\nabcdef"; // "abcdef" starts at B - 1
        bytes += "\r\n";
        const TLines lines = ReadAll(bytes);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].first.size(), B - 3);
        EXPECT_EQ(lines[1], std::make_pair(QString("abcdef"), true));
    }
    {
        // CR the last byte of a fill, LF the first of the next: one line end.
        QByteArray bytes(B - 1, 'y');
        bytes += "\r\nnext\r\n";
        const TLines lines = ReadAll(bytes);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].first.size(), B - 1);
        EXPECT_EQ(lines[1], std::make_pair(QString("next"), true));
    }
    {
        // Leading spaces run across the boundary and are all skipped.
        QByteArray bytes(B - 2, 'z');
        bytes += "\r\n";
        bytes += QByteArray(10, ' ');
        bytes += "indented\r\n";
        const TLines lines = ReadAll(bytes);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], std::make_pair(QString("indented"), true));
    }
    {
        // A line longer than three fills, with multi-byte characters split at boundaries.
        QByteArray longLine;
        // Each "Жx" is three bytes, because Ж takes two in UTF-8, so the two-byte characters fall
        // at shifting offsets as the line passes 3 * B + 7 bytes.
        while (longLine.size() < 3 * B + 7)
            longLine += "Жx";
        const TLines lines = ReadAll(longLine + "\r\nend\r\n");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].first, QString::fromUtf8(longLine));
        EXPECT_EQ(lines[1].first, "end");
    }
}

TEST(FlexFiler, TextIsUtf8WithWindows1251Fallback)
{
    const QString text = QStringLiteral("Имя = Да");
    QByteArray bytes = text.toUtf8() + "\r\n";
    bytes += QByteArray("\xC8\xEC\xFF = \xC4\xE0\r\n"); // the same in Windows-1251
    const TLines lines = ReadAll(bytes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, text);
    EXPECT_EQ(lines[1].first, text);

    // The writer always emits UTF-8 ended by CR LF; an empty QString writes a bare CR LF.
    TMemoryStream out;
    TFlexFiler filer(out);
    filer.WriteLine(text);
    filer.WriteLine(QString());
    EXPECT_EQ(Bytes(out), text.toUtf8() + "\r\n\r\n");
}

// A byte order mark opening the stream is dropped; U+FEFF that begins any
// other line is part of it, in both forms.
TEST(FlexFiler, FeffKeptAtTheStartOfEveryLineButTheStreamsFirst)
{
    const QChar bom(0xFEFF);
    // The first EF BB BF is dropped as the stream's mark, the one opening the second line is kept
    // as U+FEFF, and the unended last line returns with false.
    EXPECT_EQ(ReadAll("\xEF\xBB\xBF"
                      "document X\r\n\xEF\xBB\xBF"
                      "a = 1\r\n\xEF\xBB\xBF\xD0\x96"),
        (TLines{{"document X", true}, {bom + QStringLiteral("a = 1"), true}, {bom + QString(QChar(0x0416)), false}}));
    // Only the first of two marks at the very start is dropped; the second forms a line of its
    // own.
    EXPECT_EQ(ReadAll("\xEF\xBB\xBF\xEF\xBB\xBF\r\n"), (TLines{{QString(bom), true}, {"", false}}));

    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // One line opens with one U+FEFF and another with two, so both forms must keep every mark
        // that is not at the stream's start.
        const QStringList lines{"document X", bom + QStringLiteral("x = 1"), QString(2, bom) + QStringLiteral(" = 2"),
            QStringLiteral("end")};
        TMemoryStream stream;
        {
            TFlexFiler filer(stream);
            filer.WriteLine(lines[0]);
            filer.SetBinaryMode(binary);
            for (int i = 1; i < lines.size(); ++i)
                filer.WriteLine(lines[i]);
            filer.SetBinaryMode(false);
        }
        stream.SetPosition(0);
        TFlexFiler filer(stream);
        QStringList back;
        QString line;
        // The loop goes on while ReadLine is true or the line is non-empty, so a last line
        // returned with false is kept; the "flexbinary" marker comes back as a line and is
        // filtered out.
        while (filer.ReadLine(line) || !line.isEmpty())
            if (line != QStringLiteral("flexbinary"))
                back << line;
        EXPECT_EQ(back, lines);
    }
}

// A keyword matches only if followed by the line's end or a space; a tab does not separate, case
// must match, and both the char16_t* and QStringView overloads are checked.
TEST(FlexFiler, KeywordTestIsWholeWord)
{
    struct TCase {
        const char* line;
        const char16_t* keyword;
        bool expected;
    };
    const TCase cases[] = {
        {"end", fkEnd, true},
        {"end ", fkEnd, true},
        {"endpoint = 1", fkEnd, false},
        {"en", fkEnd, false},
        {"", fkEnd, false},
        {"object L1: TFlexLayer", fkObject, true},
        {"objectType = 2", fkObject, false},
        {"property Brush", fkProperty, true},
        {"property1 = 5", fkProperty, false},
        {"End", fkEnd, false},
        {"flexbinary", fkFlexBinary, true},
        {"flexbinaryX", fkFlexBinary, false},
        {"end\tx", fkEnd, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsKeywordLine(QString::fromUtf8(c.line), c.keyword), c.expected) << c.line;
        EXPECT_EQ(IsKeywordLine(QString::fromUtf8(c.line), QStringView(c.keyword)), c.expected) << c.line;
    }
}

TEST(FlexFiler, FlexBinarySwitchesOnlyOnTheWholeLine)
{
    // Sixteen bytes the reader is expected to take as the binary end record, which it returns as
    // the line "end".
    const QByteArray endRecord("\x07\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00\x08\x00\x00\x00", 16);
    {
        // Leading spaces are trimmed before the whole-line test, so "  flexbinary" still switches
        // to binary.
        const TLines lines = ReadAll("  flexbinary\r\n" + endRecord);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].first, "flexbinary");
        EXPECT_EQ(lines[1], std::make_pair(QString("end"), true));
    }
    // A trailing space, a suffix or a value after the word must not switch; the next line still
    // reads as text.
    for (const char* other : {"flexbinaryX", "flexbinary ", "flexbinary = 1"}) {
        TMemoryStream stream;
        stream.LoadFromBytes(QByteArray(other) + "\r\nend\r\n");
        TFlexFiler filer(stream);
        QString line;
        EXPECT_TRUE(filer.ReadLine(line));
        EXPECT_FALSE(filer.Binary()) << other;
        EXPECT_TRUE(filer.ReadLine(line));
        EXPECT_EQ(line, "end");
    }
    {
        // The no-binary flag refuses the switch.
        TMemoryStream stream;
        stream.LoadFromBytes("flexbinary\r\nend\r\n");
        // The second constructor argument refuses the switch, so "flexbinary" stays an ordinary
        // text line.
        TFlexFiler filer(stream, true);
        QString line;
        filer.ReadLine(line);
        EXPECT_FALSE(filer.Binary());
        filer.ReadLine(line);
        EXPECT_EQ(line, "end");
    }
}

// A binary part ends with its end record; text may follow it.
TEST(FlexFiler, BinaryPartInsideText)
{
    TMemoryStream stream;
    {
        TFlexFiler writer(stream);
        writer.WriteLine("before");
        writer.SetBinaryMode(true);
        writer.WriteLine("document D");
        writer.WriteLine("end");
        writer.SetBinaryMode(false);
        writer.WriteLine("after");
    }
    stream.SetPosition(0);
    TFlexFiler filer(stream);
    QString line;
    QStringList got;
    // After the end record, ReadLine is expected to return ("", false) with Binary off and then go
    // on with "after"; here false does not mean the stream is over.
    for (int i = 0; i < 6; ++i) {
        const bool more = filer.ReadLine(line);
        got << QString("%1:%2:%3").arg(line).arg(more).arg(filer.Binary());
    }
    EXPECT_EQ(got, QStringList({"before:1:0", "flexbinary:1:1", "document D:1:1", "end:1:1", ":0:0", "after:1:0"}));
}

namespace {

// Lines such as "endpoint", "objectCount" and the quoted 'end' look like keywords but must not
// close a block; only the two real end lines close B and A.
const char* const kNested =
    "object A: TFlexGroup\r\n"
    "  endpoint = 1\r\n"
    "  objectCount = 2\r\n"
    "\r\n"
    "  property Brush\r\n"
    "    Color = 5\r\n"
    "  end\r\n"
    "  object B: TFlexBox\r\n"
    "    Lines = (\r\n"
    "      'end' )\r\n"
    "  end\r\n"
    "end\r\n"
    "Next = 1\r\n";

// The lines of kNested written through a filer in binary form.
QByteArray NestedAsBinary()
{
    // Every line of kNested ends with CR LF, so ReadLine returns true for each line and the binary
    // copy is complete.
    TMemoryStream text;
    text.LoadFromBytes(kNested);
    TFlexFiler reader(text);
    TMemoryStream out;
    TFlexFiler writer(out);
    writer.SetBinaryMode(true);
    QString line;
    while (reader.ReadLine(line))
        writer.WriteLine(line);
    writer.SetBinaryMode(false);
    return out.ToByteArray();
}

} // namespace

TEST(FlexFiler, SkipBlockSkipsNestedBlocksWhole)
{
    for (bool binary : {false, true}) {
        TMemoryStream stream;
        stream.LoadFromBytes(binary ? NestedAsBinary() : QByteArray(kNested));
        TFlexFiler filer(stream);
        QString line;
        ASSERT_TRUE(filer.ReadLine(line));
        // In binary form the first line read is the "flexbinary" marker, so one more read reaches
        // the object line.
        if (binary) {
            ASSERT_TRUE(filer.ReadLine(line));
        }
        ASSERT_EQ(line, "object A: TFlexGroup");
        EXPECT_TRUE(filer.SkipKeywordBlock(line));
        ASSERT_TRUE(filer.ReadLine(line));
        EXPECT_EQ(line, "Next = 1") << (binary ? "binary" : "text");
    }
}

TEST(FlexFiler, SkipKeywordBlockOnlyForBlockOpeners)
{
    const char* const opening[] = {"document D", "clipboard", "library L", "object A: T", "property P"};
    const char* const notOpening[] = {"end", "Width = 5", "objects = 1", "", "flexbinary"};
    for (const char* l : opening) {
        TMemoryStream stream;
        stream.LoadFromBytes("x = 1\r\nend\r\nafter\r\n");
        TFlexFiler filer(stream);
        // The opener line is passed in directly; the skip must consume "x = 1" and its "end", so
        // the next read is "after".
        EXPECT_TRUE(filer.SkipKeywordBlock(l)) << l;
        QString line;
        filer.ReadLine(line);
        EXPECT_EQ(line, "after") << l;
    }
    for (const char* l : notOpening) {
        TMemoryStream stream;
        stream.LoadFromBytes("x = 1\r\n");
        TFlexFiler filer(stream);
        // A non-opener returns false and reads nothing, so the stream position stays at 0.
        EXPECT_FALSE(filer.SkipKeywordBlock(l)) << l;
        EXPECT_EQ(stream.Position(), 0) << l;
    }
}

TEST(FlexFiler, SkipBlockStopsAtTheEndOfTheData)
{
    // An unclosed text block, a binary record never closed, and a closed binary part followed by
    // text; each skip must stop at the data's end without throwing.
    for (const QByteArray& data : {QByteArray("object A: T\r\n  x = 1\r\n  object B: T\r\n"),
             QByteArray("flexbinary\r\n\x04\x00\x00\x00\x08\x00\x00\x00", 20), // "object" with no end
             QByteArray("flexbinary\r\n\x07\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00\x08\x00\x00\x00"
                        "tail\r\n",
                 34)}) {
        TMemoryStream stream;
        stream.LoadFromBytes(data);
        TFlexFiler filer(stream);
        QString line;
        filer.ReadLine(line);
        filer.SkipBlock();
        SUCCEED();
    }
    // After the end record inside a skip, the text after it still reads.
    TMemoryStream stream;
    stream.LoadFromBytes(
        QByteArray("flexbinary\r\n\x04\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00\x08\x00\x00\x00"
                   "tail\r\n",
            34));
    TFlexFiler filer(stream);
    QString line;
    filer.ReadLine(line);
    filer.SkipBlock(); // depth never returns to 0: stops at the end record
    // Skipping through the end record also leaves binary mode, which is why "tail" then reads as
    // text.
    EXPECT_FALSE(filer.Binary());
    EXPECT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line, "tail");
}

TEST(FlexFiler, ProgressOncePerPercentage)
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "Line = " + QByteArray::number(1000 + i) + "\r\n"; // 14 bytes a line
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    // When reading, Total comes from the stream's size at construction.
    EXPECT_EQ(filer.Total(), bytes.size());
    std::vector<int> reports;
    filer.OnProgress = [&](TFlexFiler& sender, int progress, TFlexFilerProcess process) {
        EXPECT_EQ(&sender, &filer);
        EXPECT_EQ(process, ppLoad);
        reports.push_back(progress);
    };
    QString line;
    while (filer.ReadLine(line)) {}
    // 1000 lines, percentages 0 to 100: each reported exactly once, in order.
    ASSERT_EQ(reports.size(), 101u);
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i], static_cast<int>(i));
    EXPECT_EQ(filer.Process(), ppLoad);
}

TEST(FlexFiler, SaveProgressAndNoTotal)
{
    TMemoryStream stream;
    TFlexFiler filer(stream);
    // A filer on an empty stream starts with Total 0, and with Total 0 neither SetSaved nor
    // WriteLine reports anything.
    EXPECT_EQ(filer.Total(), 0);
    std::vector<std::pair<int, TFlexFilerProcess>> reports;
    filer.OnProgress = [&](TFlexFiler&, int p, TFlexFilerProcess process) { reports.emplace_back(p, process); };
    filer.SetSaved(3);
    filer.WriteLine("x");
    EXPECT_TRUE(reports.empty()); // Total 0: nothing
    filer.SetTotal(8);
    // The repeated 1 yields no second report, and 9 clamps to the 100 already reported, so seven
    // reports come from nine calls.
    for (int saved : {0, 1, 1, 2, 3, 4, 5, 8, 9})
        filer.SetSaved(saved);
    // Rounded halves to even: 1/8 = 12.5 -> 12, 3/8 = 37.5 -> 38, 5/8 = 62.5 -> 62; beyond Total stays 100.
    const std::vector<std::pair<int, TFlexFilerProcess>> expected = {
        {0, ppSave}, {12, ppSave}, {25, ppSave}, {38, ppSave}, {50, ppSave}, {62, ppSave}, {100, ppSave}};
    EXPECT_EQ(reports, expected);
}

TEST(FlexFiler, RewindReadsBackFromTheStart)
{
    for (bool binary : {false, true}) {
        TMemoryStream stream;
        TFlexFiler filer(stream);
        filer.SetBinaryMode(binary);
        const QStringList lines = {"document D", "Width = 12", "Name = 'a b'", "end"};
        for (const QString& l : lines)
            filer.WriteLine(l);
        EXPECT_EQ(filer.Process(), ppSave);
        // Rewind turns the writer into a reader of the same stream from its start and resets
        // Process to ppUnknown.
        filer.Rewind();
        EXPECT_EQ(filer.Process(), ppUnknown);
        QString line;
        QStringList got;
        while (filer.ReadLine(line))
            if (line != "flexbinary")
                got << line;
        EXPECT_EQ(got, lines);
        // A rewind after a partial read starts again at the first line.
        filer.Rewind();
        filer.ReadLine(line);
        filer.Rewind();
        filer.ReadLine(line);
        // In binary form the first read gives the "flexbinary" marker, so one more read is needed
        // to reach the first written line.
        if (binary) {
            filer.ReadLine(line);
        }
        EXPECT_EQ(line, "document D") << binary;
    }
}

TEST(FlexFiler, RawBytesAndErrors)
{
    TMemoryStream stream;
    stream.LoadFromBytes("abcdefgh");
    TFlexFiler filer(stream);
    char buf[8] = {};
    EXPECT_TRUE(filer.ReadBytes(buf, 3));
    EXPECT_EQ(QByteArray(buf, 3), "abc");
    EXPECT_TRUE(filer.SkipBytes(2));
    // After 3 bytes read and 2 skipped, 3 are left; the test also expects this failed read to use
    // them up, since a checked one-byte read then throws.
    EXPECT_FALSE(filer.ReadBytes(buf, 4)); // only "fgh" left
    try {
        filer.ReadBytesChecked(buf, 1);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    try {
        filer.ReadError("Other");
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Other");
    }
    try {
        filer.WriteError();
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }

    TFullStream full;
    TFlexFiler writer(full);
    // With the stream refusing every byte, WriteLine must throw rather than lose the line
    // silently.
    EXPECT_THROW(writer.WriteLine("x"), EWriteError);
}

TEST(FlexFiler, WriteBytesTextRawBinaryCutIntoLines)
{
    const QByteArray block("Data = {\r\n  0A0B\n\r  0C }\r\n\r\n", 27);
    {
        TMemoryStream out;
        TFlexFiler filer(out);
        // In text form WriteBytes passes the bytes through unchanged, odd line ends included.
        filer.WriteBytes(block.constData(), block.size());
        EXPECT_EQ(out.ToByteArray(), block);
    }
    TMemoryStream out;
    TFlexFiler filer(out);
    filer.SetBinaryMode(true);
    // In binary form the bytes are cut into records; the test expects the LF CR and the spaces
    // after it to vanish, joining "0A0B" and "0C }", and the ending blank line to give no record.
    filer.WriteBytes(block.constData(), block.size());
    filer.SetBinaryMode(false);
    filer.Rewind();
    QString line;
    QStringList got;
    while (filer.ReadLine(line))
        got << line;
    EXPECT_EQ(got, QStringList({"flexbinary", "Data = {", "0A0B0C }"}));
}

// A value with line breaks survives a text save and load: the breaks are
// stored as '#13#10' runs and the stored line stays one line.
TEST(FlexFiler, LineBreaksInsideALineSurvive)
{
    struct TCase {
        QString line;
        QByteArray stored;
    };
    // A break inside a value closes the quote, writes #13 or #10 for each byte, and reopens it:
    // 'one\r\ntwo' is stored as 'one'#13#10'two'.
    const TCase cases[] = {
        {"Text = 'one\r\ntwo'", "Text = 'one'#13#10'two'\r\n"},
        {"Text = 'a\nb\rc'", "Text = 'a'#10'b'#13'c'\r\n"},
        {"Text = '\r\r'", "Text = ''#13#13''\r\n"},
        {"Lines = (", "Lines = (\r\n"},
        {"  'end\r\nobject X: TFlexBox' )", "  'end'#13#10'object X: TFlexBox' )\r\n"},
        // Lines beyond ASCII, empty and short ones in turn (the written bytes
        // are built in storage kept from line to line).
        {"Имя = 'а\r\nб'", "Имя = 'а'#13#10'б'\r\n"},
        {"", "\r\n"},
        {"X = 1", "X = 1\r\n"},
        {"Фидер = 'x'", "Фидер = 'x'\r\n"},
        {"Y = 'z'", "Y = 'z'\r\n"},
    };
    TMemoryStream out;
    TFlexFiler filer(out);
    QByteArray all;
    for (const TCase& c : cases) {
        filer.WriteLine(c.line);
        all += c.stored;
    }
    EXPECT_EQ(out.ToByteArray(), all);
    filer.Rewind();
    QString line;
    for (const TCase& c : cases) {
        ASSERT_TRUE(filer.ReadLine(line));
        // Reading trims leading spaces, so the case that begins with two spaces comes back without
        // them.
        EXPECT_EQ(line, c.line.trimmed() == c.line ? c.line : c.line.mid(2));
    }
    EXPECT_FALSE(filer.ReadLine(line));
    // A text that literally holds escape runs comes back as it was.
    const QString literal[] = {
        "Text = 'a''#13#10''b'",
        "Caption = x'#13'y",
        "Text = '#39'",
        "Text = ''#13#10''\r\n'#10'",
        "Text = '''#13'''",
        "Name = '#'",
        "A = '#13'#10'",
    };
    for (const QString& text : literal) {
        TMemoryStream s;
        TFlexFiler w(s);
        w.WriteLine(text);
        // The following "end" line is written so the line under test has a line end, which makes
        // ReadLine return true for it.
        w.WriteLine("end");
        w.Rewind();
        QString back;
        ASSERT_TRUE(w.ReadLine(back));
        EXPECT_EQ(back, text) << s.ToByteArray().constData();
    }
    // A quote-hash text that is not a line-break run reads as it stands.
    EXPECT_EQ(ReadAll("A = 'x'#1'y' and '#13 and #10'\r\n")[0].first, "A = 'x'#1'y' and '#13 and #10'");
}

// The object and end lines written straight (the binary form as records) come
// out byte for byte as the lines written whole, names with blanks, a colon,
// line breaks, letters beyond ASCII or nothing at all included; a name met
// again is written by its table number in both.
TEST(FlexFiler, ObjectAndEndLinesMatchTheLinesWrittenWhole)
{
    // The names cover an empty name, blanks, a colon, a break, Cyrillic letters and a literal
    // escape run; "Box1" appears twice so its second use goes through the name table.
    const QString names[] = {
        "Box1", "", "  lead", "trail  ", "a: b", "Фидер 1", "two\r\nlines", "it'#13'", "Box1", "TFlexBox"};
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TMemoryStream whole, direct;
        {
            TFlexFiler a(whole), b(direct);
            a.SetBinaryMode(binary);
            b.SetBinaryMode(binary);
            int indent = 0;
            for (const QString& name : names) {
                a.WriteLine(QString(indent, u' ') + "object " + name + ": TFlexBox");
                a.WriteLine(QString(indent, u' ') + "end");
                b.WriteObjectLine(indent, name, "TFlexBox");
                b.WriteEndLine(indent);
                // The indent cycles 0, 2, 4, so both writers are compared at several depths.
                indent = (indent + 2) % 6;
            }
            a.SetBinaryMode(false);
            b.SetBinaryMode(false);
        }
        EXPECT_EQ(Bytes(direct), Bytes(whole));
    }
}
