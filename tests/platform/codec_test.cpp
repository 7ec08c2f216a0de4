/*
 * Tests the single-byte Cyrillic code page 1251 codec and the text decoders built on it. The table
 * must map all 256 bytes to distinct characters and back, text is decoded line by line choosing
 * UTF-8 or the code page for each line, a byte order mark is dropped only at the start of the
 * whole text, and the UTF-8 validator must reject malformed sequences.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

using namespace varnex;

TEST(Cp1251, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // One character per byte gives exactly 256 characters; encoding them back must give the same
    // bytes, and with the distinctness check below this shows the table is one-to-one in both
    // directions.
    const QString text = DecodeCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1251(text), all);
    // Every byte maps to a distinct character.
    for (int i = 0; i < 256; ++i)
        for (int j = i + 1; j < 256; ++j)
            ASSERT_NE(text[i], text[j]) << i << " " << j;
}

TEST(Cp1251, KnownLetters)
{
    EXPECT_EQ(Cp1251ToChar(0xC0), QChar(0x0410)); // А
    EXPECT_EQ(Cp1251ToChar(0xFF), QChar(0x044F)); // я
    EXPECT_EQ(Cp1251ToChar(0xA8), QChar(0x0401)); // Ё
    EXPECT_EQ(Cp1251ToChar(0xB8), QChar(0x0451)); // ё
    EXPECT_EQ(Cp1251ToChar(0xB9), QChar(0x2116)); // №
    // A character the code page cannot hold is encoded as a question mark rather than dropped or
    // raising.
    EXPECT_EQ(EncodeCp1251(QStringLiteral("Ω")), QByteArray("?"));
}

TEST(TextLineDecoding, Utf8AndCp1251LinesOfTheSameTextDecodeAlike)
{
    const QString russian = QStringLiteral("Трансформатор ТСВП-630 №1, ёмкость");
    const QByteArray utf8 = russian.toUtf8();
    const QByteArray cp1251 = EncodeCp1251(russian);
    // The two byte strings must differ, or the two decodes below would not show the decoder
    // telling the encodings apart.
    ASSERT_NE(utf8, cp1251);
    // The code-page bytes are not valid UTF-8, so the second decode shows a non-UTF-8 line still
    // yields the same text.
    EXPECT_FALSE(IsValidUtf8(cp1251));
    EXPECT_EQ(DecodeTextLine(utf8), russian);
    EXPECT_EQ(DecodeTextLine(cp1251), russian);
}

TEST(TextLineDecoding, MixedFileDecodesPerLine)
{
    const QString a = QStringLiteral("Кабель");
    const QString b = QStringLiteral("Двигатель");
    // The lines are UTF-8, code page and plain ASCII in turn, and the expected result keeps each
    // line ending exactly as written: CR LF, a lone LF and a lone CR.
    const QByteArray file = a.toUtf8() + "\r\n" + EncodeCp1251(b) + "\n" + "plain\r";
    EXPECT_EQ(DecodeText(file), a + "\r\n" + b + "\nplain\r");
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBFx")), QStringLiteral("x"));
}

// U+FEFF at the start of a line is a character of that line: only a whole
// text's leading byte order mark is dropped.
TEST(TextLineDecoding, LeadingFeffOfALineIsKept)
{
    const QChar bom(0xFEFF);
    EXPECT_EQ(DecodeTextLine("\xEF\xBB\xBF"), QString(bom));
    EXPECT_EQ(DecodeTextLine("\xEF\xBB\xBFx"), bom + QStringLiteral("x"));
    EXPECT_EQ(DecodeTextLine("\xEF\xBB\xBF\xEF\xBB\xBF\xD0\x96"), QString(2, bom) + QString(QChar(0x0416)));
    // Only the first mark of the whole text is dropped; the second mark and the one opening the
    // next line stay as characters.
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xEF\xBB\xBF"
                         "a\r\n\xEF\xBB\xBF\xD0\x96"),
        bom + QStringLiteral("a\r\n") + bom + QString(QChar(0x0416)));
}

TEST(Utf8Validation, RejectsMalformedSequences)
{
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"abc", true}, {"\xD0\x90", true}, // А
        {"\xF0\x9F\x98\x80", true},        // 4-byte
        {"\xC0\xAF", false},               // overlong '/'
        {"\xE0\x80\xAF", false},           // overlong
        {"\xED\xA0\x80", false},           // surrogate
        {"\xF4\x90\x80\x80", false},       // above U+10FFFF
        {"\xD0", false},                   // truncated
        {"\x80", false},                   // lone continuation
    };
    // Each case is checked on its own and its bytes are printed on failure.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(QByteArrayView(c.bytes)), c.valid) << c.bytes;
}
