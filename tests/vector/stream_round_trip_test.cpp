// Round trips of property values through the document stream, in the text and
// the binary form, with values chosen to trip the encoding: quotes, blanks at
// the ends, line breaks and the texts of their escapes, control characters,
// keyword-like texts, Cyrillic, lines longer than the filer's buffer, numeric
// edges, empty and large lists and data, nested blocks and more distinct keys
// than the binary key table holds. Every value must come back exactly.

#include "prop_test_util.h"

#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace varnex;
using namespace varnex::test;

namespace {

// The UTF-16 code units of a text in hex, for exact and readable comparisons.
std::string Hex(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2).toHex().toStdString();
}

// One property of every value kind, in a list of its own.
struct TKinds {
    TPropList List;
    TStrProp* Str;
    TStrListProp* Lines;
    TIntProp* Int;
    TLongWordProp* Word;
    TDoubleProp* Dbl;
    TBoolProp* Bool;
    TEnumProp* Enum;
    TDataProp* Data;
    TOuterTestProp* Outer;
    QByteArray Blob;

    TKinds()
    {
        Str = List.Add<TStrProp>("Str");
        Lines = List.Add<TStrListProp>("Lines");
        Int = List.Add<TIntProp>("Int");
        Word = List.Add<TLongWordProp>("Word");
        Dbl = List.Add<TDoubleProp>("Dbl");
        Bool = List.Add<TBoolProp>("Bool");
        Enum = List.Add<TEnumProp>("Enum");
        for (const char* item : {"Медь", "Алюминий", "end", "a b", "'q'"})
            Enum->AddItem(QString::fromUtf8(item));
        Data = List.Add<TDataProp>("Data");
        Data->OnGetData = [this](TDataProp*, TVariant& v) {
            if (!Blob.isEmpty())
                v = TVariant(Blob);
        };
        Data->OnSetData = [this](TDataProp*, const TVariant& v) { Blob = v.AsByteArray(); };
        Outer = List.Add<TOuterTestProp>("Outer");
    }
};

QByteArray Save(TKinds& k, bool binary) { return SaveStream(k.List, binary, true); }

void Load(TKinds& k, const QByteArray& bytes) { LoadStream(k.List, bytes); }

const char* FormName(bool binary) { return binary ? "binary" : "text"; }

// Texts that stress the text form: quoting, trimming, line breaks, escapes,
// keywords, hex-like and number-like texts, characters outside ASCII.
QStringList AdversarialStrings()
{
    QStringList s;
    s << ""
      << " "
      << "  "
      << "'"
      << "''"
      << "'''"
      << "'a"
      << "a'"
      << "'a'"
      << "a'b"
      << "it's"
      << " lead"
      << "trail "
      << "  both  "
      << "\tTab"
      << "tab\t"
      << "a\tb"
      << "("
      << "(a"
      << "(a)"
      << "( )"
      << ")"
      << "{"
      << "{ }"
      << "{AB}"
      << "[a,b]"
      << "AB"
      << "ABCD"
      << "="
      << "a = b"
      << " = "
      << "=="
      << "x="
      << "=x"
      << "end"
      << "end "
      << "endpoint = 1"
      << "object X"
      << "object X: TFlexBox"
      << "property"
      << "property P"
      << "flexbinary"
      << "flexbinary "
      << "document"
      << "library L"
      << "clipboard"
      << "Да"
      << "Нет"
      << "True"
      << "False"
      << "5"
      << "15"
      << "015"
      << "-7"
      << "-0"
      << "2147483648"
      << "-2147483649"
      << "1.5"
      << "1,5"
      << "1E300"
      << "NAN"
      << "INF" << QString::fromUtf8("Проводник ШБВ 3×95 — «отходящая»") << QString::fromUtf8("ёЁ")
      << QString(QChar(0xA0)) << QString::fromUtf8("a\u00A0") << QString::fromUtf8("\u00A0a")
      << QString::fromUtf8("\u2028x") << QString::fromUtf8("😀 astral") << "a\r\nb"
      << "a\rb"
      << "a\nb"
      << "a\n\rb"
      << "a\r\r\nb"
      << "\r\n"
      << "\r"
      << "\n"
      << "\r\n\r\n"
      << "x\r\n"
      << "\r\nx"
      << "a\r\nend\r\nobject Y: TFoo"
      << "'\r\n'"
      << "a'\r\n'b"
      << "#13"
      << "'#13'"
      << "'#10'"
      << "'#39'"
      << "'#13#10'"
      << "x'#13'y"
      << "''#13''"
      << "'#"
      << "#'"
      << "'#13"
      << "#13'"
      << "'#1"
      << "'#"
      << "'##'"
      << "'#13#10#13'"
      << "a'#39'#13'b"
      << "'#13'\r\n'#10'";
    // U+FEFF (a byte order mark at the start of UTF-8 text) is data inside a value
    const QChar bom(0xFEFF);
    s << QString(bom) << bom + QStringLiteral("bom") << QString(2, bom) + QStringLiteral("\x01")
      << bom + QString::fromUtf8("Ж") << QStringLiteral("a") + bom;
    // every control character below 32 on its own and inside a text
    for (int c = 0; c < 32; ++c) {
        s << QString(QChar(c));
        s << QStringLiteral("a") + QChar(c) + QStringLiteral("b");
    }
    return s;
}

// A text of n characters with Cyrillic, quotes and blanks spread over it, so
// that the UTF-8 form of its line crosses the 64 KB buffer of the filer.
QString LongString(int n, int seed)
{
    std::mt19937 rng(static_cast<unsigned>(seed));
    const QString alphabet = QString::fromUtf8("abcXYZ 0123'()#{}=Жжюя\t");
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += alphabet[static_cast<int>(rng() % alphabet.size())];
    return s;
}

} // namespace

// Every adversarial text as a string property, as a string-list element (the
// whole table as one list) and as string sub-properties of a nested block.
TEST(StreamRoundTripReview, StringsComeBackExactly)
{
    const QStringList strings = AdversarialStrings();
    for (bool binary : {false, true}) {
        for (const QString& s : strings) {
            SCOPED_TRACE(::testing::Message() << FormName(binary) << " string " << Hex(s));
            TKinds src;
            src.Str->SetValue(s);
            src.Lines->SetPropValue(QString(), TVariant(QStringList{s, QStringLiteral("x"), s}));
            ChangePropField(*src.Outer, src.Outer->Caption, s);
            src.Outer->Inner.Title = s;
            src.Outer->Inner.Size = 7;
            const QByteArray bytes = Save(src, binary);
            TKinds dst;
            dst.Str->SetValue(QStringLiteral("old"));
            Load(dst, bytes);
            EXPECT_EQ(Hex(dst.Str->GetValue()), Hex(s));
            ASSERT_EQ(dst.Lines->GetCount(), 3);
            EXPECT_EQ(Hex(dst.Lines->Lines()[0]), Hex(s));
            EXPECT_EQ(dst.Lines->Lines()[1], QStringLiteral("x"));
            EXPECT_EQ(Hex(dst.Lines->Lines()[2]), Hex(s));
            EXPECT_EQ(Hex(dst.Outer->Caption), Hex(s));
            EXPECT_EQ(Hex(dst.Outer->Inner.Title), Hex(s));
            EXPECT_EQ(dst.Outer->Inner.Size, 7);
        }
        // all of them in one list, and one list of the empty text only
        TKinds src;
        src.Lines->SetPropValue(QString(), TVariant(strings));
        TKinds dst;
        Load(dst, Save(src, binary));
        ASSERT_EQ(dst.Lines->GetCount(), strings.size()) << FormName(binary);
        for (qsizetype i = 0; i < strings.size(); ++i)
            EXPECT_EQ(Hex(dst.Lines->Lines()[i]), Hex(strings[i])) << FormName(binary) << " element " << i;
        TKinds src2;
        src2.Lines->SetPropValue(QString(), TVariant(QStringList{QString()}));
        TKinds dst2;
        Load(dst2, Save(src2, binary));
        EXPECT_EQ(dst2.Lines->Lines(), QStringList{QString()}) << FormName(binary);
    }
}

// Texts longer than the read buffer, on their own and inside a list, with
// other values before and after them, so that lines start and end at many
// places relative to the buffer's boundary.
TEST(StreamRoundTripReview, LongStringsAcrossTheBuffer)
{
    for (bool binary : {false, true}) {
        for (int n : {TFlexFiler::BufferSize - 20, TFlexFiler::BufferSize + 3, 3 * TFlexFiler::BufferSize + 1}) {
            SCOPED_TRACE(::testing::Message() << FormName(binary) << " length " << n);
            TKinds src;
            const QString a = LongString(n, n);
            const QString b = LongString(n / 3, n + 1) + QStringLiteral("\r\n") + LongString(n / 2, n + 2);
            src.Str->SetValue(a);
            src.Lines->SetPropValue(QString(), TVariant(QStringList{b, a, QString(), b}));
            src.Int->SetValue(-42);
            ChangePropField(*src.Outer, src.Outer->Caption, b);
            TKinds dst;
            Load(dst, Save(src, binary));
            EXPECT_TRUE(dst.Str->GetValue() == a);
            EXPECT_TRUE(dst.Lines->Lines() == (QStringList{b, a, QString(), b}));
            EXPECT_EQ(dst.Int->GetValue(), -42);
            EXPECT_TRUE(dst.Outer->Caption == b);
        }
    }
}

TEST(StreamRoundTripReview, NumberEdges)
{
    const int32_t ints[] = {0, 1, -1, 9, 10, -10, 255, 256, 65535, 65536, std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1};
    const uint32_t words[] = {0u, 1u, 9u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    const double doubles[] = {0.0, 1.0, -1.0, 0.5, 0.1, 2.5, -2.5, 1e-300, -1e-300, 1e300, -1e300, 2147483648.0,
        4294967296.0, 1e15, 123456789012345.0, 1e-5, 1.5e-7, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()};
    for (bool binary : {false, true}) {
        for (size_t i = 0; i < std::size(ints); ++i) {
            TKinds src;
            src.Int->SetValue(ints[i]);
            src.Word->SetValue(words[i % std::size(words)]);
            src.Dbl->SetValue(doubles[i % std::size(doubles)]);
            ChangePropField(*src.Outer, src.Outer->Width, ints[i]);
            ChangePropField(*src.Outer, src.Outer->Mask, words[i % std::size(words)]);
            ChangePropField(*src.Outer, src.Outer->Ratio, doubles[i % std::size(doubles)]);
            TKinds dst;
            dst.Int->SetValue(12345);
            dst.Word->SetValue(12345);
            dst.Dbl->SetValue(12345);
            Load(dst, Save(src, binary));
            EXPECT_EQ(dst.Int->GetValue(), ints[i]) << FormName(binary);
            EXPECT_EQ(dst.Outer->Width, ints[i]) << FormName(binary);
        }
        for (uint32_t w : words) {
            TKinds src;
            src.Word->SetValue(w);
            ChangePropField(*src.Outer, src.Outer->Mask, w);
            TKinds dst;
            dst.Word->SetValue(12345);
            Load(dst, Save(src, binary));
            EXPECT_EQ(dst.Word->GetValue(), w) << FormName(binary);
            EXPECT_EQ(dst.Outer->Mask, w) << FormName(binary);
        }
        for (double d : doubles) {
            TKinds src;
            src.Dbl->SetValue(d);
            ChangePropField(*src.Outer, src.Outer->Ratio, d);
            TKinds dst;
            dst.Dbl->SetValue(12345);
            Load(dst, Save(src, binary));
            EXPECT_EQ(dst.Dbl->GetValue(), d) << FormName(binary) << " " << d;
            EXPECT_EQ(dst.Outer->Ratio, d) << FormName(binary) << " " << d;
        }
    }
}

// The largest finite double, the smallest normal one and a subnormal one.
// The text form keeps 15 significant digits: such a value may move by its
// last digits, but must stay finite, and of its sign.
TEST(StreamRoundTripReview, ExtremeDoublesStayFiniteInText)
{
    const double values[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::min()};
    for (bool binary : {false, true}) {
        for (double d : values) {
            TKinds src;
            src.Dbl->SetValue(d);
            TKinds dst;
            Load(dst, Save(src, binary));
            const double got = dst.Dbl->GetValue();
            if (binary) {
                EXPECT_EQ(got, d);
                continue;
            }
            EXPECT_TRUE(std::isfinite(got)) << d << " came back as " << got;
            EXPECT_NE(got, 0.0) << d << " came back as 0";
            EXPECT_LE(std::fabs(got - d), std::fabs(d) * 1e-14) << d << " came back as " << got;
        }
    }
}

TEST(StreamRoundTripReview, BooleansAndEnumerations)
{
    for (bool binary : {false, true}) {
        for (int index = 0; index < 5; ++index) {
            TKinds src;
            src.Bool->SetValue(index % 2 == 1);
            src.Enum->SetEnumIndex(index);
            ChangePropField(*src.Outer, src.Outer->Visible, index % 2 == 0);
            ChangePropField(*src.Outer, src.Outer->Method, index % 3);
            ChangePropField(*src.Outer, src.Outer->Options, int64_t{index});
            TKinds dst;
            dst.Bool->SetValue(index % 2 == 0);
            dst.Enum->SetEnumIndex(4 - index == index ? 0 : 4 - index);
            Load(dst, Save(src, binary));
            EXPECT_EQ(dst.Bool->GetValue(), index % 2 == 1) << FormName(binary);
            EXPECT_EQ(dst.Enum->EnumIndex(), index) << FormName(binary);
            EXPECT_EQ(dst.Outer->Visible, index % 2 == 0) << FormName(binary);
            EXPECT_EQ(dst.Outer->Method, index % 3) << FormName(binary);
            EXPECT_EQ(dst.Outer->Options, index) << FormName(binary);
        }
    }
}

TEST(StreamRoundTripReview, DataBlobs)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    QByteArray big;
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i)
        big.append(static_cast<char>(rng()));
    const QByteArray blobs[] = {QByteArray(1, '\0'), QByteArray(1, '\r'), QByteArray("\r\n"), QByteArray(31, 'x'),
        QByteArray(32, '\xFF'), QByteArray(33, '\x0A'), all, big};
    for (bool binary : {false, true}) {
        for (const QByteArray& blob : blobs) {
            SCOPED_TRACE(::testing::Message() << FormName(binary) << " size " << blob.size());
            TKinds src;
            src.Blob = blob;
            ChangePropField(*src.Outer, src.Outer->Data, blob);
            src.Int->SetValue(99); // after the data: the data must end where it should
            TKinds dst;
            dst.Blob = "old";
            Load(dst, Save(src, binary));
            EXPECT_TRUE(dst.Blob == blob);
            EXPECT_TRUE(dst.Outer->Data == blob);
            EXPECT_EQ(dst.Int->GetValue(), 99);
        }
        // empty data and an empty list clear what was there
        TKinds src;
        TKinds dst;
        dst.Blob = "old";
        dst.Outer->Data = "old";
        dst.Lines->SetText(QStringLiteral("a\r\nb"));
        Load(dst, Save(src, binary));
        EXPECT_TRUE(dst.Blob.isEmpty()) << FormName(binary);
        EXPECT_TRUE(dst.Outer->Data.isEmpty()) << FormName(binary);
        EXPECT_EQ(dst.Lines->GetCount(), 0) << FormName(binary);
    }
}

TEST(StreamRoundTripReview, HugeStringList)
{
    QStringList lines;
    for (int i = 0; i < 30000; ++i)
        lines << (i % 7 == 0 ? QString() : QStringLiteral("'line %1' )").arg(i));
    for (bool binary : {false, true}) {
        TKinds src;
        src.Lines->SetPropValue(QString(), TVariant(lines));
        src.Int->SetValue(5);
        TKinds dst;
        Load(dst, Save(src, binary));
        EXPECT_TRUE(dst.Lines->Lines() == lines) << FormName(binary);
        EXPECT_EQ(dst.Int->GetValue(), 5) << FormName(binary);
    }
}

// More distinct names and string values than the binary key table holds: the
// writer and the reader must purge the same entries. Each record's name is new
// and so is its value, so a purge falls between the two keys of a record too.
TEST(StreamRoundTripReview, MoreKeysThanTheKeyTableHolds)
{
    const int count = TFlexBinaryData::KeyTableLimit + 3 * TFlexBinaryData::KeyTablePurgeCount / 2;
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        filer.SetBinaryMode(true);
        for (int i = 0; i < count; ++i) {
            // a recurring name every third record, so numbered keys mix with new ones
            const QString name = i % 3 == 0 ? QStringLiteral("Name") : QStringLiteral("n%1").arg(i);
            filer.BinaryData()->WritePropValue(name, TVariant(QStringLiteral("v%1").arg(i)));
            if (i % 1000 == 0)
                filer.BinaryData()->WritePropValue(QStringLiteral("n%1").arg(i / 1000), TVariant(i));
        }
        filer.SetBinaryMode(false);
    }
    TMemoryStream in;
    in.LoadFromBytes(stream.ToByteArray());
    TFlexFiler filer(in);
    QString line;
    ASSERT_TRUE(filer.ReadLine(line));
    ASSERT_TRUE(filer.Binary());
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(filer.ReadLine(line)) << i;
        const QString name = i % 3 == 0 ? QStringLiteral("Name") : QStringLiteral("n%1").arg(i);
        ASSERT_EQ(line, name + QStringLiteral(" = v%1").arg(i)) << i;
        if (i % 1000 == 0) {
            ASSERT_TRUE(filer.ReadLine(line)) << i;
            ASSERT_EQ(line, QStringLiteral("n%1 = %2").arg(i / 1000).arg(i)) << i;
        }
    }
    EXPECT_FALSE(filer.ReadLine(line));
}

// Text, then a binary part, then text again, then a second binary part: every
// part reads back, the values of each part as they were saved.
TEST(StreamRoundTripReview, MixedTextAndBinaryParts)
{
    TMemoryStream stream;
    TKinds src;
    const QStringList strings = AdversarialStrings();
    auto fill = [&](int round) {
        src.Str->SetValue(strings[round * 7 % strings.size()]);
        src.Int->SetValue(round * 1000 - 7);
        src.Lines->SetPropValue(QString(), TVariant(strings.mid(round, 5)));
        src.Blob = QByteArray(round * 17 + 1, static_cast<char>(round));
        ChangePropField(*src.Outer, src.Outer->Caption, strings[(round * 11 + 3) % strings.size()]);
    };
    {
        TFlexFiler filer(stream);
        for (int round = 0; round < 4; ++round) {
            fill(round);
            filer.SetBinaryMode(round % 2 == 1);
            filer.WriteLine(QStringLiteral("document D%1").arg(round));
            src.List.SaveToFiler(filer, 2, true);
            filer.WriteLine(QStringLiteral("end"));
        }
        filer.SetBinaryMode(false);
    }
    TMemoryStream in;
    in.LoadFromBytes(stream.ToByteArray());
    TFlexFiler filer(in);
    QString line;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        fill(round);
        TKinds dst;
        // the end of a binary part reads as the end of the data once
        bool more = filer.ReadLine(line);
        if (!more && line.isEmpty() && round % 2 == 0 && round > 0)
            more = filer.ReadLine(line);
        if (line == QStringLiteral("flexbinary"))
            more = filer.ReadLine(line);
        ASSERT_TRUE(more);
        ASSERT_EQ(line, QStringLiteral("document D%1").arg(round));
        dst.List.BeginLoading();
        while (filer.ReadLine(line) && line != QStringLiteral("end"))
            dst.List.LoadProperty(filer, line);
        dst.List.EndLoadSave();
        EXPECT_EQ(line, QStringLiteral("end"));
        EXPECT_EQ(Hex(dst.Str->GetValue()), Hex(src.Str->GetValue()));
        EXPECT_EQ(dst.Int->GetValue(), src.Int->GetValue());
        EXPECT_EQ(dst.Lines->Lines(), src.Lines->Lines());
        EXPECT_TRUE(dst.Blob == src.Blob);
        EXPECT_EQ(Hex(dst.Outer->Caption), Hex(src.Outer->Caption));
    }
}

// A text document turned into the binary form line by line loads the same
// values as the text itself. Not "Да" and "Нет": a value line holding exactly
// one of them becomes a Boolean record, which a string property takes as
// "True" / "False". (No writer sends value lines through the coder today; the
// property list writes typed records.)
TEST(StreamRoundTripReview, TextLinesReencodedAsBinary)
{
    QStringList strings = AdversarialStrings();
    strings.removeAll(QStringLiteral("Да"));
    strings.removeAll(QStringLiteral("Нет"));
    for (const QString& s : strings) {
        SCOPED_TRACE(Hex(s));
        TKinds src;
        src.Str->SetValue(s);
        src.Lines->SetPropValue(QString(), TVariant(QStringList{s, s}));
        ChangePropField(*src.Outer, src.Outer->Caption, s);
        src.Int->SetValue(-15);
        src.Blob = QByteArray("\x01\x02\xFE", 3);
        const QByteArray text = Save(src, false);
        TMemoryStream textIn;
        textIn.LoadFromBytes(text);
        TFlexFiler reader(textIn);
        TMemoryStream binaryOut;
        {
            TFlexFiler writer(binaryOut);
            writer.SetBinaryMode(true);
            QString line;
            for (;;) {
                const bool more = reader.ReadLine(line);
                if (!line.isEmpty())
                    writer.WriteLine(line);
                if (!more)
                    break;
            }
            writer.SetBinaryMode(false);
        }
        TKinds dst;
        Load(dst, binaryOut.ToByteArray());
        EXPECT_EQ(Hex(dst.Str->GetValue()), Hex(s));
        EXPECT_EQ(dst.Lines->Lines(), (QStringList{s, s}));
        EXPECT_EQ(Hex(dst.Outer->Caption), Hex(s));
        EXPECT_EQ(dst.Int->GetValue(), -15);
        EXPECT_TRUE(dst.Blob == QByteArray("\x01\x02\xFE", 3));
    }
}

// Random short texts over the characters that mean something in the text form
// (quotes, '#', the digits of the escape codes, CR, LF, blanks, brackets).
TEST(StreamRoundTripReview, RandomTextsOverTheEscapeAlphabet)
{
    const QString alphabet = QStringLiteral("'#1390\r\n ()={}a\t");
    std::mt19937 rng(20261212);
    QStringList texts;
    for (int i = 0; i < 4000; ++i) {
        QString s;
        const int n = static_cast<int>(rng() % 14);
        for (int k = 0; k < n; ++k)
            s += alphabet[static_cast<int>(rng() % alphabet.size())];
        texts << s;
    }
    for (bool binary : {false, true}) {
        TKinds src;
        src.Lines->SetPropValue(QString(), TVariant(texts));
        TKinds dst;
        Load(dst, Save(src, binary));
        ASSERT_EQ(dst.Lines->GetCount(), texts.size()) << FormName(binary);
        for (qsizetype i = 0; i < texts.size(); ++i)
            ASSERT_EQ(Hex(dst.Lines->Lines()[i]), Hex(texts[i])) << FormName(binary) << " element " << i;
        for (int i = 0; i < 400; ++i) {
            TKinds one;
            one.Str->SetValue(texts[i]);
            ChangePropField(*one.Outer, one.Outer->Caption, texts[i]);
            TKinds back;
            back.Str->SetValue(QStringLiteral("old"));
            Load(back, Save(one, binary));
            ASSERT_EQ(Hex(back.Str->GetValue()), Hex(texts[i])) << FormName(binary);
            ASSERT_EQ(Hex(back.Outer->Caption), Hex(texts[i])) << FormName(binary);
        }
    }
}

namespace {

// An object with a property list whose property changes are recorded as
// property undo actions under id 1.
class TUndoOwner : public TObject {
public:
    TUndoOwner()
    {
        History.SetActive(true);
        Kinds.List.SetHistory(&History);
        History.OnSetActionSource = [](THistory*, THistoryAction* action, TObject* source) {
            auto* propAction = dynamic_cast<TPropHistoryAction*>(action);
            auto* prop = dynamic_cast<TCustomProp*>(source);
            if (propAction && prop) {
                propAction->SourceId = 1;
                propAction->PropName = prop->Name();
            }
        };
        History.OnGetActionSource = [this](THistory*, THistoryAction* action, bool& enabled, TObject*& source) {
            if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action))
                source = Kinds.List.GetPropByName(propAction->PropName);
            enabled = source != nullptr;
        };
    }
    THistory History{nullptr};
    TKinds Kinds;
};

} // namespace

// Undo and redo keep a property's value as its stream image: every value must
// come back exactly, the empty ones included.
TEST(StreamRoundTripReview, UndoAndRedoRestoreValuesExactly)
{
    const QStringList strings = AdversarialStrings();
    TUndoOwner o;
    TKinds& k = o.Kinds;
    QStringList seen{QString()};
    for (const QString& s : strings) {
        SCOPED_TRACE(Hex(s));
        const QString before = k.Str->GetValue();
        k.Str->SetValue(s);
        if (before == s)
            continue;
        ASSERT_TRUE(o.History.Undo());
        EXPECT_EQ(Hex(k.Str->GetValue()), Hex(before));
        ASSERT_TRUE(o.History.Redo());
        EXPECT_EQ(Hex(k.Str->GetValue()), Hex(s));
    }
    // lists: empty -> adversarial -> empty, data likewise, and numbers
    k.Lines->SetPropValue(QString(), TVariant(strings));
    ASSERT_TRUE(o.History.Undo());
    EXPECT_EQ(k.Lines->GetCount(), 0);
    ASSERT_TRUE(o.History.Redo());
    EXPECT_TRUE(k.Lines->Lines() == strings);
    k.Lines->SetPropValue(QString(), TVariant());
    ASSERT_TRUE(o.History.Undo());
    EXPECT_TRUE(k.Lines->Lines() == strings);

    for (int32_t v : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0, -1}) {
        const int32_t before = k.Int->GetValue();
        k.Int->SetValue(v);
        if (before == v)
            continue;
        ASSERT_TRUE(o.History.Undo());
        EXPECT_EQ(k.Int->GetValue(), before);
        ASSERT_TRUE(o.History.Redo());
        EXPECT_EQ(k.Int->GetValue(), v);
    }
    for (uint32_t v : {0xFFFFFFFFu, 0x80000000u, 0u}) {
        const uint32_t before = k.Word->GetValue();
        k.Word->SetValue(v);
        if (before == v)
            continue;
        ASSERT_TRUE(o.History.Undo());
        EXPECT_EQ(k.Word->GetValue(), before);
        ASSERT_TRUE(o.History.Redo());
        EXPECT_EQ(k.Word->GetValue(), v);
    }
    for (double v : {2.5, -1e300, 1e-300, std::numeric_limits<double>::max(), 0.0}) {
        const double before = k.Dbl->GetValue();
        k.Dbl->SetValue(v);
        ASSERT_TRUE(o.History.Undo());
        EXPECT_EQ(k.Dbl->GetValue(), before);
        ASSERT_TRUE(o.History.Redo());
        EXPECT_EQ(k.Dbl->GetValue(), v);
    }
}

// The undo record keeps every bit of a double, at the top and inside a block,
// so that undo then redo leaves the document's saved bytes as they were.
TEST(StreamRoundTripReview, UndoAndRedoKeepDoublesToTheLastBit)
{
    const double values[] = {
        0.1 + 0.2, 1.0 / 3.0, 5e-324, std::nextafter(1.0, 2.0), 123456.78901234567, -2.2250738585072014e-308, 0.0};
    auto bits = [](double d) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    TUndoOwner o;
    TKinds& k = o.Kinds;
    for (const double v : values) {
        SCOPED_TRACE(QString::number(v, 'g', 17).toStdString());
        const double before = k.Dbl->GetValue();
        const double outerBefore = k.Outer->Ratio;
        const QByteArray savedBefore = Save(k, true);
        k.Dbl->SetValue(v);
        k.Outer->SetPropValue("Ratio", TVariant(v));
        const QByteArray savedAfter = Save(k, true);
        ASSERT_TRUE(o.History.Undo());
        ASSERT_TRUE(o.History.Undo());
        EXPECT_EQ(bits(k.Dbl->GetValue()), bits(before));
        EXPECT_EQ(bits(k.Outer->Ratio), bits(outerBefore));
        EXPECT_EQ(Save(k, true), savedBefore);
        ASSERT_TRUE(o.History.Redo());
        ASSERT_TRUE(o.History.Redo());
        EXPECT_EQ(bits(k.Dbl->GetValue()), bits(v));
        EXPECT_EQ(bits(k.Outer->Ratio), bits(v));
        EXPECT_EQ(Save(k, true), savedAfter);
    }
}

// A reader that knows only some of the properties passes over the others
// whole (lists and data whose lines look like stream keywords, blocks with
// nested blocks) and loads the ones it knows, the last one included.
TEST(StreamRoundTripReview, UnknownPropertiesArePassedOverWhole)
{
    const QStringList tricky{"end", "object X: TFoo", "property P", ")", "' )", "}", "flexbinary", "end\r\nend"};
    for (bool binary : {false, true}) {
        TKinds src;
        src.Str->SetValue(QStringLiteral("end"));
        src.Lines->SetPropValue(QString(), TVariant(tricky));
        src.Blob = QByteArray(100, '}');
        ChangePropField(*src.Outer, src.Outer->Caption, QStringLiteral("end"));
        src.Outer->Inner.Title = QStringLiteral("property Q");
        ChangePropField(*src.Outer, src.Outer->Data, QByteArray("end"));
        src.Int->SetValue(-3);
        auto* tail = src.List.Add<TStrProp>("Tail");
        tail->SetValue(QStringLiteral("last 'one'"));
        const QByteArray bytes = Save(src, binary);

        TPropList dst;
        auto* word = dst.Add<TLongWordProp>("Word");
        auto* dstTail = dst.Add<TStrProp>("Tail");
        auto* dstInt = dst.Add<TIntProp>("Int");
        word->SetValue(1);
        LoadStream(dst, bytes);
        EXPECT_EQ(dstInt->GetValue(), -3) << FormName(binary);
        EXPECT_EQ(word->GetValue(), 0u) << FormName(binary);
        EXPECT_EQ(dstTail->GetValue(), QStringLiteral("last 'one'")) << FormName(binary);

        // a complex property of another shape: its unknown nested block and
        // sub-properties are passed over, the known ones load
        TPropList other;
        auto* inner = other.Add<TInnerTestProp>("Outer"); // Size and Title only
        auto* otherTail = other.Add<TStrProp>("Tail");
        LoadStream(other, bytes);
        EXPECT_EQ(inner->Title, QString()) << FormName(binary);
        EXPECT_EQ(inner->Size, 8000) << FormName(binary);
        EXPECT_EQ(otherTail->GetValue(), QStringLiteral("last 'one'")) << FormName(binary);
    }
}

// One binary stream holding a list saved round after round with new string
// values, more distinct keys in all than the key table holds: each round loads
// back with the values it was saved with, across the table's purges.
TEST(StreamRoundTripReview, ListSavedRepeatedlyAcrossKeyTablePurges)
{
    constexpr int kProps = 40;
    const int rounds = (TFlexBinaryData::KeyTableLimit + 2 * TFlexBinaryData::KeyTablePurgeCount) / kProps;
    auto value = [](int round, int i) {
        return i % 5 == 0 ? QStringLiteral("same") : QStringLiteral("r%1 p%2 '%3'").arg(round).arg(i).arg(round * i);
    };
    TPropList src;
    std::vector<TStrProp*> props;
    for (int i = 0; i < kProps; ++i)
        props.push_back(src.Add<TStrProp>(QStringLiteral("P%1").arg(i)));
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        filer.SetBinaryMode(true);
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < kProps; ++i)
                props[static_cast<size_t>(i)]->SetValue(value(round, i));
            src.SaveToFiler(filer, 0, true);
        }
        filer.SetBinaryMode(false);
    }
    TMemoryStream in;
    in.LoadFromBytes(stream.ToByteArray());
    TFlexFiler filer(in);
    TPropList dst;
    std::vector<TStrProp*> got;
    for (int i = 0; i < kProps; ++i)
        got.push_back(dst.Add<TStrProp>(QStringLiteral("P%1").arg(i)));
    QString line;
    ASSERT_TRUE(filer.ReadLine(line));
    ASSERT_EQ(line, QStringLiteral("flexbinary"));
    dst.BeginLoading();
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kProps; ++i) {
            ASSERT_TRUE(filer.ReadLine(line)) << round << " " << i;
            dst.LoadProperty(filer, line);
        }
        for (int i = 0; i < kProps; ++i)
            ASSERT_EQ(got[static_cast<size_t>(i)]->GetValue(), value(round, i)) << round << " " << i;
    }
    dst.EndLoadSave();
    EXPECT_FALSE(filer.ReadLine(line));
}
