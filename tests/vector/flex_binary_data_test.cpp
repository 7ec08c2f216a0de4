#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

using namespace varnex;

namespace {

// Bytes from a hex text; blanks are ignored.
QByteArray Hex(const char* text)
{
    QByteArray compact(text);
    compact.replace(' ', "");
    return QByteArray::fromHex(compact);
}

const QByteArray kPreamble("flexbinary\r\n");

// Writes the lines in binary form and returns the stream's bytes.
QByteArray WriteBinary(const QStringList& lines)
{
    TMemoryStream out;
    TFlexFiler filer(out);
    filer.SetBinaryMode(true);
    for (const QString& l : lines)
        filer.WriteLine(l);
    filer.SetBinaryMode(false);
    return out.ToByteArray();
}

// Reads every line of a stream (the "flexbinary" line included) up to the first False.
QStringList ReadLines(const QByteArray& bytes)
{
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TFlexFiler filer(in);
    QStringList lines;
    QString line;
    while (filer.ReadLine(line))
        lines << line;
    return lines;
}

// The typed value of the one command 5 record in bytes (after the preamble).
int ReadOneValue(const QByteArray& bytes, TVariant& value)
{
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TFlexFiler filer(in);
    QString line;
    filer.ReadLine(line);
    EXPECT_TRUE(filer.Binary());
    EXPECT_TRUE(filer.BinaryData()->ReadCommandHeader());
    EXPECT_EQ(filer.BinaryData()->Command(), fbcProperty);
    return filer.BinaryData()->ReadPropValue(value);
}

} // namespace

// Records written out by hand from the format's tables, so that the writer and
// the reader cannot agree on a wrong layout.
TEST(FlexBinaryData, WritesTheRecordsByteExactly)
{
    const QStringList lines = {"document Doc", "  Width = 100", "  Name = Width",
        "  Empty = ", QStringLiteral("  Visible = Да"), "  object L1: TFlexLayer", "  end", "end"};
    QByteArray expected = kPreamble;
    // document Doc: command 1, one key, size 13; key: text, 1-byte length 3.
    expected += Hex("0100 0100 0D000000  01 03 446F63");
    // Width = 100: command 5, one key (new text), data: type 3, 100.
    expected += Hex("0500 0100 17000000  01 05 5769647468  03000000 64000000");
    // Name = Width: key 1 new text, key 2 the table entry 2 ("Width"); data: type 256, key index 1.
    expected += Hex("0500 0200 18000000  01 04 4E616D65  05 02  00010000 01000000");
    // Empty = : the empty string is table entry 0.
    expected += Hex("0500 0200 19000000  01 05 456D707479  05 00  00010000 01000000");
    // Visible = Да: type 11, true.
    expected += Hex("0500 0100 19000000  01 07 56697369626C65  0B000000 01000000");
    // object L1: TFlexLayer: command 4, two new keys.
    expected += Hex("0400 0200 18000000  01 02 4C31  01 0A 54466C65784C61796572");
    expected += Hex("0700 0000 08000000"); // end
    expected += Hex("0700 0000 08000000"); // end
    expected += Hex("0900 0000 08000000"); // end of the binary data
    EXPECT_EQ(WriteBinary(lines).toHex(' '), expected.toHex(' '));

    QStringList trimmed;
    for (const QString& l : lines)
        trimmed << l.trimmed();
    trimmed[3] = "Empty = ";
    EXPECT_EQ(ReadLines(expected), QStringList{"flexbinary"} + trimmed);
}

TEST(FlexBinaryData, ReadsHandWrittenRecords)
{
    QByteArray bytes = kPreamble;
    bytes += Hex("0300 0100 0E000000  02 0300 4C6962");              // library Lib: 2-byte length
    bytes += Hex("0600 0100 0D000000  07 01000000");                 // property + entry 1, 4-byte number
    bytes += Hex("0010 0100 0D000000  05 01  78797A");               // command 4096: an empty line, data skipped
    bytes += Hex("0500 0100 13000000  01 03 C8ECFF  02000000 FBFF"); // Windows-1251 name, smallint -5
    bytes += Hex("0800 0000 0C000000  02000000");                    // purge: entries 1 and 2 go
    bytes += Hex("0500 0100 17000000  01 01 58  14000000 FFFFFFFFFFFFFFFF"); // X: new entry 1; int64 -1
    bytes += Hex("0500 0100 12000000  05 01  13000000 FFFFFFFF");            // entry 1 again; uint32
    bytes += Hex("0200 0000 08000000");                                      // clipboard
    bytes += Hex("0900 0000 08000000");
    bytes += "after\r\n";
    EXPECT_EQ(ReadLines(bytes), QStringList({"flexbinary", "library Lib", "property Lib", "",
                                    QStringLiteral("Имя = -5"), "X = -1", "X = 4294967295", "clipboard"}));
    // The end record hands the stream back to text.
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TFlexFiler filer(in);
    QString line;
    while (filer.ReadLine(line)) {}
    EXPECT_FALSE(filer.Binary());
    EXPECT_TRUE(filer.BinaryData()->Finished());
    EXPECT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line, "after");
}

TEST(FlexBinaryData, EveryValueTypeRoundTrips)
{
    struct TCase {
        int code;
        TVariant value;
        QStringList lines; // as CommandToLine gives them, "N = " first
    };
    const TCase cases[] = {
        {varSmallint, TVariant::Smallint(-300), {"N = -300"}},
        {varInteger, TVariant(123456), {"N = 123456"}},
        {varSingle, TVariant::Single(2.5f), {"N = 2.5"}},
        {varDouble, TVariant(0.1), {"N = 0.1"}},
        {varCurrency, TVariant::Currency(12345678), {"N = 1234.5678"}},
        {varDate, TVariant::Date(45000.25), {"N = 45000.25"}},
        {varBoolean, TVariant(true), {QStringLiteral("N = Да")}},
        {varBoolean, TVariant(false), {QStringLiteral("N = Нет")}},
        {varShortInt, TVariant::ShortInt(-128), {"N = -128"}},
        {varByte, TVariant::Byte(255), {"N = 255"}},
        {varWord, TVariant::Word(65535), {"N = 65535"}},
        {varLongWord, TVariant::LongWord(4294967295u), {"N = 4294967295"}},
        {varInt64, TVariant::Int64(INT64_MIN), {"N = -9223372036854775808"}},
        {varString, TVariant("plain"), {"N = plain"}},
        {varString, TVariant("a b"), {"N = 'a b'"}},
        {varString, TVariant("(x"), {"N = '(x'"}},
        {varString, TVariant("{x"), {"N = '{x'"}},
        {varString, TVariant("it's"), {"N = 'it's'"}},
        {varString, TVariant("tab\there"), {"N = 'tab\there'"}},
        {varString, TVariant(""), {"N = "}},
        {varString, TVariant(QStringLiteral("Привет")), {QStringLiteral("N = Привет")}},
        {varStringArray, TVariant(QStringList{"a", "b c", ""}), {"N = (", "'a'", "'b c'", "'' )"}},
        {varStringArray, TVariant(QStringList{}), {"N = ( )"}},
        {varByteArray, TVariant(QByteArray("\x00\xAB\xFF", 3)), {"N = {", "00ABFF }"}},
        {varByteArray, TVariant(QByteArray()), {"N = { }"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        TMemoryStream out;
        TFlexFiler filer(out);
        filer.SetBinaryMode(true);
        ASSERT_TRUE(filer.BinaryData()->WritePropValue("N", c.code, c.value));
        filer.SetBinaryMode(false);

        TVariant read;
        EXPECT_EQ(ReadOneValue(out.ToByteArray(), read), c.code);
        if (c.code == varByteArray && c.value.AsByteArray().isEmpty())
            EXPECT_TRUE(read.IsEmpty()); // no bytes: an empty value
        else
            EXPECT_EQ(read, c.value);
        EXPECT_EQ(ReadLines(out.ToByteArray()), QStringList{"flexbinary"} + c.lines);
    }
}

TEST(FlexBinaryData, ValuesThatAreNotWritten)
{
    TMemoryStream out;
    TFlexFiler filer(out);
    filer.SetBinaryMode(true);
    TFlexBinaryData& data = *filer.BinaryData();
    EXPECT_FALSE(data.WritePropValue("N", varInteger, TVariant()));
    EXPECT_FALSE(data.WritePropValue("N", varInteger, TVariant::Null()));
    EXPECT_FALSE(data.WritePropValue("N", 8, TVariant(1)));            // not a value type of the stream
    EXPECT_FALSE(data.WritePropValue("N", varInteger, TVariant("1"))); // a string is not converted
    EXPECT_FALSE(data.WritePropValue("N", varSmallint, TVariant(70000)));
    EXPECT_FALSE(data.WritePropValue("N", varString, TVariant(5)));
    EXPECT_EQ(out.Size(), 0); // nothing at all, not even the "flexbinary" line
    // Numeric codes take any number: a double as an integer rounds half to even.
    EXPECT_TRUE(data.WritePropValue("N", varInteger, TVariant(2.5)));
    filer.SetBinaryMode(false);
    TVariant v;
    EXPECT_EQ(ReadOneValue(out.ToByteArray(), v), varInteger);
    EXPECT_EQ(v, TVariant(2));
}

// How a written value line becomes a record.
TEST(FlexBinaryData, ValueLinesAreClassified)
{
    struct TCase {
        const char* text;
        int code;
        TVariant value;
    };
    const TCase cases[] = {
        {"5", varString, TVariant("5")},
        {"15", varInteger, TVariant(15)},
        {"015", varString, TVariant("015")},
        {"-7", varInteger, TVariant(-7)},
        {"-", varString, TVariant("-")},
        {"-0", varString, TVariant("-0")},
        {"2147483647", varInteger, TVariant(2147483647)},
        {"-2147483648", varInteger, TVariant(INT32_MIN)},
        {"2147483648", varString, TVariant("2147483648")},
        {"99999999999999999999", varString, TVariant("99999999999999999999")},
        {"12a", varString, TVariant("12a")},
        {"Да", varBoolean, TVariant(true)},
        {"Нет", varBoolean, TVariant(false)},
        {"да", varString, TVariant(QStringLiteral("да"))},
        {"1.5", varString, TVariant("1.5")},
        {"'a b'", varString, TVariant("a b")},
        {"'it's'", varString, TVariant("it's")},
        {"''", varString, TVariant("")},
        {"'x'  ", varString, TVariant("x")},
        {"", varString, TVariant("")},
        {"abc  ", varString, TVariant("abc  ")},
        {"a = b", varString, TVariant("a = b")},
        {"( )", varStringArray, TVariant(QStringList())},
        {"{ }", varByteArray, TVariant()},
    };
    for (const TCase& c : cases) {
        const QString line = "  Name =  " + QString::fromUtf8(c.text);
        SCOPED_TRACE(line.toStdString());
        TVariant v;
        EXPECT_EQ(ReadOneValue(WriteBinary({line}), v), c.code);
        EXPECT_EQ(v, c.value);
    }
    // Multi-line arrays become one record each.
    const QByteArray bytes = WriteBinary({"L = (", "  'a'", "  ''", "  'b )' )", "D = {", "  0A0B", "  FF }", "end"});
    EXPECT_EQ(
        ReadLines(bytes), QStringList({"flexbinary", "L = (", "'a'", "''", "'b )' )", "D = {", "0A0BFF }", "end"}));
}

TEST(FlexBinaryData, MalformedLinesRaiseWriteError)
{
    const QStringList bad[] = {
        {"N = 'x"},
        {"N = '"},
        {"object NoColon"},
        {"no value here"},
        {"D = {", "0G }"},
    };
    for (const QStringList& lines : bad) {
        try {
            WriteBinary(lines);
            ADD_FAILURE() << lines.join('|').toStdString();
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
    }
}

TEST(FlexBinaryData, KeysAreSharedThroughTheTable)
{
    const QByteArray bytes = WriteBinary({"Alpha = 15", "Alpha = 16", "alpha = 17", "Beta = 'Beta'", "Beta = Alpha"});
    QByteArray expected = kPreamble;
    expected += Hex("0500 0100 17000000  01 05 416C706861  03000000 0F000000"); // text
    expected += Hex("0500 0100 12000000  05 01  03000000 10000000");            // by number
    expected += Hex("0500 0100 17000000  01 05 616C706861  03000000 11000000"); // other case: new text
    // A value the same as its new name: the name's entry, just made, serves it.
    expected += Hex("0500 0200 18000000  01 04 42657461  05 03  00010000 01000000");
    expected += Hex("0500 0200 14000000  05 03  05 01  00010000 01000000");
    expected += Hex("0900 0000 08000000");
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(FlexBinaryData, NumberWidthFollowsTheSize)
{
    // The string value key: flags byte and number width by text length.
    struct TCase {
        int length;
        const char* head; // flags and number
    };
    const TCase cases[] = {{255, "01FF"}, {256, "020001"}, {65535, "02FFFF"}, {65536, "0300000100"}};
    for (const TCase& c : cases) {
        const QString text(c.length, u'x');
        TMemoryStream out;
        TFlexFiler filer(out);
        filer.SetBinaryMode(true);
        filer.BinaryData()->WritePropValue("S", varString, TVariant(text));
        filer.SetBinaryMode(false);
        const QByteArray bytes = out.ToByteArray();
        // preamble 12, header 8, name key 3: the value key follows.
        const QByteArray head = Hex(c.head);
        EXPECT_EQ(bytes.mid(23, head.size()).toHex(), head.toHex()) << c.length;
        TVariant v;
        EXPECT_EQ(ReadOneValue(bytes, v), varString);
        EXPECT_EQ(v.AsString(), text);
    }
}

// A record whose first key is new when the second one overflows the table:
// both sides must purge at the same count, or later numbers decode wrongly.
TEST(FlexBinaryData, PurgeKeepsBothTablesInStep)
{
    QStringList lines;
    // Entry 0 plus 65534 names: the table holds 65535 entries.
    for (int i = 1; i < TFlexBinaryData::KeyTableLimit - 1; ++i)
        lines << QString("A%1 = 1%2").arg(i).arg(i);
    lines << "NewName = NewValue"; // two new keys: over the limit, purge first
    lines << "A100 = 1100";        // an old, kept entry: by number
    lines << "A65000 = 165000";    // a dropped entry: as text again
    lines << "NewName = NewValue"; // the two keys written after the purge: by number
    lines << "object Obj: TFlexBox";

    TMemoryStream out;
    TFlexFiler writer(out);
    writer.SetBinaryMode(true);
    for (const QString& l : lines)
        writer.WriteLine(l);
    const int writerCount = writer.BinaryData()->KeyTableCount();
    writer.SetBinaryMode(false);
    EXPECT_LE(writerCount, TFlexBinaryData::KeyTableLimit);

    TMemoryStream in;
    in.LoadFromBytes(out.ToByteArray());
    TFlexFiler reader(in);
    QString line;
    QStringList got;
    reader.ReadLine(line);
    int readerCount = 0;
    while (reader.ReadLine(line)) {
        got << line;
        readerCount = reader.BinaryData()->KeyTableCount();
    }
    EXPECT_EQ(got, lines);
    EXPECT_EQ(readerCount, writerCount);
    // 65535 entries less the 8192 purged, then NewName, NewValue, A65000 (dropped, so
    // new text again), Obj and TFlexBox.
    EXPECT_EQ(writerCount, TFlexBinaryData::KeyTableLimit - 1 - TFlexBinaryData::KeyTablePurgeCount + 5);
}

TEST(FlexBinaryData, ManyDistinctNamesRoundTrip)
{
    QStringList lines;
    for (int i = 0; i < 60000; ++i) {
        if (i % 3 == 0)
            lines << QString("K%1 = %2").arg(i).arg(i + 10);
        else
            lines << QString("K%1 = S%2").arg(i).arg(i);
        if (i % 5 == 0)
            lines << QString("K%1 = S%2").arg(i / 2).arg(i / 3);
        if (i % 1000 == 0)
            lines << QString("object O%1: TClass%2").arg(i).arg(i % 7) << "end";
    }
    const QStringList got = ReadLines(WriteBinary(lines));
    ASSERT_EQ(got.size(), lines.size() + 1);
    EXPECT_EQ(got.mid(1), lines);
}

TEST(FlexBinaryData, MalformedDataRaisesReadError)
{
    struct TCase {
        const char* name;
        const char* hex;
    };
    const TCase cases[] = {
        {"width code 0", "0100 0100 0B000000  00 01 41"},
        {"truncated header", "0700 00"},
        {"truncated key text", "0100 0100 0D000000  01 03 41"},
        {"key beyond the record", "0100 0100 0A000000  01 03 414243"},
        {"key count beyond the record", "0700 0200 0A000000  05 00  05 00"},
        {"table number out of range", "0100 0100 0A000000  05 07"},
        {"a key not kept has no number", "0100 0100 0B000000  09 01 41  0100 0100 0A000000  05 01"},
        {"record size below 8", "0700 0000 04000000"},
        {"string array count too large", "0500 0100 13000000  01 01 4E  00020000 FFFFFF7F"},
        {"string element past the data", "0500 0100 17000000  01 01 4E  00020000 01000000 09000000"},
        {"value shorter than its type", "0500 0100 0F000000  01 01 4E  05000000"},
        {"string index out of range", "0500 0100 13000000  01 01 4E  00010000 05000000"},
        {"purge of every entry", "0800 0000 0C000000  01000000"},
        {"purge without its count", "0800 0000 08000000"},
        {"command 0", "0000 0000 08000000"},
        {"command 10", "0A00 0000 08000000"},
        {"command 4095", "FF0F 0000 08000000"},
        {"no end record", "0700 0000 08000000"},
        {"data size beyond the stream", "0500 0100 FFFFFFFF  01 01 4E  03000000"},
        {"key length beyond the stream", "0100 0100 FFFFFFFF  03 FFFFFF3F 6162"},
    };
    for (const TCase& c : cases) {
        try {
            ReadLines(kPreamble + Hex(c.hex));
            ADD_FAILURE() << c.name;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error") << c.name;
        }
    }
}

TEST(FlexBinaryData, ReadingRecordByRecord)
{
    const QByteArray bytes = WriteBinary({"object Box1: TFlexBox", "Width = 250", "Text = 'a b'", "end"});
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TFlexFiler filer(in);
    QString line;
    filer.ReadLine(line);
    TFlexBinaryData& data = *filer.BinaryData();
    ASSERT_TRUE(data.ReadCommandHeader());
    EXPECT_EQ(data.Command(), fbcObject);
    EXPECT_EQ(data.GetKeyText(0), "Box1");
    EXPECT_EQ(data.GetKeyText(1), "TFlexBox");
    EXPECT_EQ(data.GetKeyText(2), "");
    TVariant v;
    EXPECT_EQ(data.ReadPropValue(v), -1); // not a value record
    // A value read as a line can still be read typed.
    ASSERT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line, "Width = 250");
    EXPECT_EQ(data.ReadPropValue(v), varInteger);
    EXPECT_EQ(v, TVariant(250));
    ASSERT_TRUE(data.ReadCommandHeader());
    EXPECT_EQ(data.ReadPropValue(v), varString);
    EXPECT_EQ(v, TVariant("a b"));
    EXPECT_EQ(data.KeyCount(), 2);
    ASSERT_TRUE(data.ReadCommandHeader());
    EXPECT_EQ(data.Command(), fbcEnd);
    EXPECT_FALSE(data.ReadCommandHeader()); // the end record
    EXPECT_FALSE(filer.Binary());
}

TEST(FlexBinaryData, LeavingAndResetting)
{
    TMemoryStream out;
    TFlexFiler filer(out);
    filer.SetBinaryMode(true);
    filer.WriteLine("A = 12");
    filer.SetBinaryMode(false);
    filer.SetBinaryMode(false); // no second end record
    filer.SetBinaryMode(true);  // a fresh coder: A is new text again
    filer.WriteLine("A = 12");
    filer.SetBinaryMode(false);
    const QByteArray part =
        kPreamble + Hex("0500 0100 13000000  01 01 41  03000000 0C000000") + Hex("0900 0000 08000000");
    EXPECT_EQ(out.ToByteArray().toHex(' '), (part + part).toHex(' '));
    EXPECT_EQ(ReadLines(out.ToByteArray()), QStringList({"flexbinary", "A = 12"}));
}

TEST(FlexBinaryData, TextToBinaryToTextKeepsTheLines)
{
    const QByteArray text =
        "document Main\r\n"
        "  Version = 3\r\n"
        "  Title = 'Шахта №2, участок 5'\r\n"
        "  object Layer1: TFlexLayer\r\n"
        "    Name = Layer1\r\n"
        "    property Brush\r\n"
        "      Color = 536870911\r\n"
        "      Method = bmHatch\r\n"
        "    end\r\n"
        "  end\r\n"
        "  object Box: TFlexBox\r\n"
        "    Left = -4000\r\n"
        "    Visible = Нет\r\n"
        "    Hint = (\r\n"
        "      'first line'\r\n"
        "      'second' )\r\n"
        "    Picture = {\r\n"
        "      00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF\r\n"
        "      0102 }\r\n"
        "    Note = 'multi\r\n"; // continues below
    QByteArray full = text;
    full.chop(2);
    full += "'#13#10'line'\r\n  end\r\nend\r\n";
    const QStringList lines = ReadLines(full);
    const QStringList back = ReadLines(WriteBinary(lines));
    QStringList expected = lines;
    // The two hex lines come back as one.
    const qsizetype hex = expected.indexOf("Picture = {") + 1;
    expected[hex] = expected[hex] + expected[hex + 1].chopped(2);
    expected.removeAt(hex + 1);
    expected[hex] = expected[hex].remove(' ') + " }";
    EXPECT_EQ(back, QStringList{"flexbinary"} + expected);
    EXPECT_TRUE(lines.contains("Note = 'multi\r\nline'"));
}
