// Precise text layout: line breaking, measuring, word splitting, drawing with
// rounded running advances, justification and turned paragraphs, on the
// installed Liberation Sans (the face that stands for "Arial").

#include "text_test_util.h"

#include "platform/font_metrics.h"
#include "platform/qt_canvas.h"
#include "shapes/text_formator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

using namespace varnex;
using namespace varnex::test;

namespace {

// Draws into a 400x300 white image through a canvas that records each text run. SetUp fills the
// image and sets up F with Arial at 16, failing at once if the font cannot be set up.
class TextFormatorTest : public ::testing::Test {
protected:
    QImage Image{400, 300, QImage::Format_RGB32};
    TTextCaptureCanvas Canvas{&Image};
    TTextFormator F;

    void SetUp() override
    {
        Image.fill(Qt::white);
        Canvas.Font().Name = QStringLiteral("Arial");
        Canvas.Font().Height = -16;
        ASSERT_TRUE(F.SetupFont(&Canvas, true, true, 16)) << "Liberation Sans must be installed";
    }
    // Measures the whole string, from 0 to its size.
    double Width(const QString& s) { return F.MeasureLine(s, 0, int32_t(s.size())); }
    QStringList Lines(const QString& text, double maxWidth, bool wrap)
    {
        QStringList lines;
        int32_t pos = 0;
        TTextLineRange line;
        // The 1000-line cap keeps a NextLine that never ends from hanging the test. NextLine moves
        // pos forward and fills line with each line's range.
        while (lines.size() < 1000 && F.NextLine(text, pos, maxWidth, wrap, line))
            lines << text.mid(line.Start, line.End - line.Start);
        return lines;
    }
};

struct TBreakCase {
    const char* Name;
    const char* Text;
    bool Wrap;
    const char* FitsOn; // the line width is that of this text (design units); "" = very wide
    std::vector<const char*> Lines;
};

// gtest prints the case name instead of the struct's bytes.
void PrintTo(const TBreakCase& c, std::ostream* os) { *os << c.Name; }

class NextLineTest : public TextFormatorTest, public ::testing::WithParamInterface<TBreakCase> {};

TEST_P(NextLineTest, BreaksAsExpected)
{
    const TBreakCase& c = GetParam();
    // An empty FitsOn gives a width of 1e9, so no wrap can happen. Otherwise the line is exactly
    // as wide as that text.
    const double maxWidth = *c.FitsOn ? Width(QString::fromUtf8(c.FitsOn)) : 1e9;
    QStringList expected;
    for (const char* l : c.Lines)
        expected << QString::fromUtf8(l);
    EXPECT_EQ(Lines(QString::fromUtf8(c.Text), maxWidth, c.Wrap), expected);
}

// For example, in HyphenStaysOnFirstLine the width of "well-kno" holds "well-" but not
// "well-known", so the line breaks after the hyphen. In LongWordOverflowsWhole, a word wider than
// the line is kept whole on its own line.
INSTANTIATE_TEST_SUITE_P(Cases, NextLineTest,
    ::testing::Values(TBreakCase{"CrLf", "one\r\ntwo", false, "", {"one", "two"}},
        TBreakCase{"LfCr", "one\n\rtwo", false, "", {"one", "two"}},
        TBreakCase{"LoneCr", "one\rtwo", false, "", {"one", "two"}},
        TBreakCase{"LoneLf", "one\ntwo", false, "", {"one", "two"}},
        TBreakCase{"TwoBreaksGiveAnEmptyLine", "one\r\n\r\ntwo", false, "", {"one", "", "two"}},
        TBreakCase{"CrCrIsTwoBreaks", "one\r\rtwo", false, "", {"one", "", "two"}},
        TBreakCase{"TrailingBlanksLeftOut", "one   \r\ntwo ", false, "", {"one", "two"}},
        TBreakCase{"EmptyTextHasNoLine", "", true, "", {}},
        TBreakCase{"WrapAtBlank", "alpha beta gamma", true, "alpha beta", {"alpha beta", "gamma"}},
        TBreakCase{
            "WrapKeepsEmptyParagraph", "alpha\r\n\r\nbeta gamma", true, "beta gamma", {"alpha", "", "beta gamma"}},
        TBreakCase{"HyphenStaysOnFirstLine", "well-known fact", true, "well-kno", {"well-", "known", "fact"}},
        TBreakCase{
            "TooLongHyphenatedWordStillBreaksAtItsHyphen", "extra-ordinarily", true, "ext", {"extra-", "ordinarily"}},
        TBreakCase{"LongWordOverflowsWhole", "extraordinarily long", true, "extra", {"extraordinarily", "long"}},
        TBreakCase{"BlanksAtWrapAreDropped", "alpha     beta", true, "alpha b", {"alpha", "beta"}},
        TBreakCase{"CyrillicWraps", "Электрическая сеть участка", true, "Электрическая сеть",
            {"Электрическая сеть", "участка"}}),
    [](const ::testing::TestParamInfo<TBreakCase>& info) { return std::string(info.param.Name); });

TEST_F(TextFormatorTest, EveryLineConsumesTextSoLayoutEnds)
{
    // Random texts of blanks, breaks, hyphens and letters at random widths,
    // down to none: NextLine must end, and lines must cover the text in order.
    const char16_t alphabet[] = u"ab -\r\n\tЖ.";
    // A fixed linear congruential generator gives the same texts on every run.
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        QString text;
        // Texts are 0 to 39 characters long.
        const int length = int(next() % 40);
        for (int i = 0; i < length; ++i)
            text += QChar(alphabet[(next() >> 8) % (sizeof(alphabet) / sizeof(alphabet[0]) - 1)]);
        // Widths run from -100 to 5899, so zero and negative widths are tried too.
        const double maxWidth = double(next() % 6000) - 100;
        for (bool wrap : {false, true}) {
            int32_t pos = 0, lines = 0, lastEnd = 0;
            TTextLineRange line;
            while (F.NextLine(text, pos, maxWidth, wrap, line)) {
                // More lines than characters plus one would mean a call that consumed no text.
                ASSERT_LE(++lines, length + 1) << "round " << round;
                // Each line starts at or after the end of the one before, lies within the text and
                // has Start <= End.
                ASSERT_GE(line.Start, lastEnd);
                ASSERT_LE(line.Start, line.End);
                ASSERT_LE(line.End, text.size());
                lastEnd = line.End;
            }
        }
    }
}

TEST_F(TextFormatorTest, LongHyphenatedWordAndLongBlankRunsBreakInLinearTime)
{
    // One word of thousands of hyphenated parts, and words parted by
    // thousands of blanks: each line is still the longest that fits. Trying the
    // places to break one by one, each measured from the line's start, made
    // such a text take hours.
    const double maxWidth = Width(QStringLiteral("ab-ab-ab-"));
    // 3000 parts plus a closing "ab" should give 1000 full lines and one last "ab", 1001 lines in
    // all.
    const QString word = QStringLiteral("ab-").repeated(3000) + QStringLiteral("ab");
    QStringList lines;
    int32_t pos = 0;
    TTextLineRange line;
    // The loop limit lets one extra line be collected, so a line too many would show in the size
    // check.
    while (lines.size() <= 1001 && F.NextLine(word, pos, maxWidth, true, line))
        lines << word.mid(line.Start, line.End - line.Start);
    ASSERT_EQ(lines.size(), 1001);
    // Joining the lines gives back the word, so no character is lost or added at any break and
    // each hyphen stays on its line.
    EXPECT_EQ(lines.join(QString()), word);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i], QStringLiteral("ab-ab-ab-")) << "line " << i;
    EXPECT_EQ(lines.last(), QStringLiteral("ab"));

    // 30000 spaces and then 30000 tabs part the three letters, and the width fits one letter. The
    // blanks at each wrap are dropped.
    const QString blanks = QStringLiteral("a") + QString(30000, QLatin1Char(' ')) + QStringLiteral("b ") +
                           QString(30000, QLatin1Char('\t')) + QStringLiteral("c");
    EXPECT_EQ(Lines(blanks, Width(QStringLiteral("a")), true),
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(TextFormatorTest, MeasureLineAddsTheLastCSpaceAndSkipsControlCodes)
{
    const TCharWidths& a = F.Widths(u'a');
    const TCharWidths& b = F.Widths(u'b');
    EXPECT_GT(a.Advance, 0);
    // The width is the sum of the advances plus the last character's C space. LastA is the first
    // character's A and LastC the last one's C.
    EXPECT_EQ(Width(QStringLiteral("ab")), a.Advance + b.Advance + b.C);
    EXPECT_EQ(F.LastA(), a.A);
    EXPECT_EQ(F.LastC(), b.C);
    // The tab adds nothing to the width.
    EXPECT_EQ(Width(QStringLiteral("a\tb")), Width(QStringLiteral("ab")));
    // An empty string gives 0 and sets LastA and LastC back to 0.
    EXPECT_EQ(Width(QString()), 0);
    EXPECT_EQ(F.LastA(), 0);
    EXPECT_EQ(F.LastC(), 0);
}

TEST_F(TextFormatorTest, MeasureTextCountsLinesOfAnUnwrappedText)
{
    const QString text = QStringLiteral("first\r\nsecond, longer\r\nthird");
    // Without wrapping, each of the three breaks starts a line. The height is three line spacings
    // and the width is that of the widest line.
    const TTextExtent e = F.MeasureText(text, false, 0, true);
    EXPECT_EQ(e.LineCount, 3);
    EXPECT_DOUBLE_EQ(e.Height, 3 * F.LineSpacing());
    EXPECT_DOUBLE_EQ(e.Width, Width(QStringLiteral("second, longer")));
    const TTextExtent none = F.MeasureText(QString(), true, 100, true);
    EXPECT_EQ(none.LineCount, 0);
    // An empty text has no lines but is still one line spacing high.
    EXPECT_DOUBLE_EQ(none.Height, F.LineSpacing());
    const TTextExtent pixels = F.MeasureText(text, false, 0, false);
    // With the last argument false, the height comes in pixels and is rounded.
    EXPECT_EQ(pixels.Height, std::round(3 * F.LineSpacing() * F.Scale()));
}

TEST_F(TextFormatorTest, ScaledLineSpacingIsWholePixels)
{
    // The sizes include fractional ones. The line spacing scaled to pixels must be within 0.02 of
    // a whole number.
    for (double size : {6.5, 13.0, 17.3, 52.0}) {
        ASSERT_TRUE(F.SetupFont(&Canvas, true, true, size));
        const double px = F.LineSpacing() * F.Scale();
        EXPECT_NEAR(px, std::round(px), 0.02) << size;
    }
}

TEST_F(TextFormatorTest, SplitWordsFindsEveryWordOfShortTexts)
{
    // Two words in three characters: more than half the length.
    EXPECT_DOUBLE_EQ(F.SplitWords(QStringLiteral("a b"), 0, 3, false), Width("a") + Width("b"));
    ASSERT_EQ(F.Words().size(), 2u);
    EXPECT_EQ(F.Words()[1].Start, 2);
    EXPECT_EQ(F.Words()[1].End, 3);
    F.SplitWords(QStringLiteral("x y z w"), 0, 7, true);
    EXPECT_EQ(F.Words().size(), 4u);
    // A text of blanks alone has no words.
    F.SplitWords(QStringLiteral("   "), 0, 3, false);
    EXPECT_TRUE(F.Words().empty());
}

TEST_F(TextFormatorTest, DrawTextLineRoundsTheRunningSumSoErrorsDoNotPileUp)
{
    ASSERT_TRUE(F.SetupFont(&Canvas, true, true, 11.3));
    // At 11.3 the advance of 'i' is fractional, so rounding each advance on its own would drift
    // over 200 characters.
    const QString text = QString(200, u'i');
    F.DrawTextLine(5, 7, text, 0, int32_t(text.size()));
    ASSERT_EQ(Canvas.Runs.size(), 1u);
    const TTextRun& run = Canvas.Runs[0];
    EXPECT_EQ(run.X, 5);
    EXPECT_EQ(run.Y, 7);
    int64_t position = 0;
    double sum = 0;
    for (int i = 0; i < text.size(); ++i) {
        // Each Dx added to the running position must equal the exact running sum scaled and
        // rounded.
        position += run.Dx[size_t(i)];
        sum += F.Widths(u'i').Advance;
        ASSERT_EQ(position, std::llround(sum * F.Scale())) << i; // exact at every character
    }
}

TEST_F(TextFormatorTest, JustifiedLinesStartAtTheLeftAndEndAtTheRight)
{
    const TRect rect{10, 10, 310, 200};
    // The maximum width is in design units: the rectangle's 300 pixels divided by Scale.
    const double maxWidth = rect.Width() / F.Scale();
    const QString text = QStringLiteral("Solitary\r\nleft right\r\nthree words here");
    F.FormatText(rect, text, 0, maxWidth, true, tlTop, taLeftJustify, true);
    // Lines: one word, two words, three words.
    std::vector<std::vector<TTextRun>> lines;
    for (const TTextRun& r : Canvas.Runs) {
        // Runs are grouped into lines by their Y. A new line starts whenever Y changes, which
        // relies on each line's runs coming one after another.
        if (lines.empty() || lines.back().front().Y != r.Y)
            lines.emplace_back();
        lines.back().push_back(r);
    }
    ASSERT_EQ(lines.size(), 3u);
    // The one-word line has a single run that starts at the left. The other two start at the left
    // and end within 1 pixel of the right, and the last one has three runs.
    EXPECT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].X, rect.Left);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(lines[i].front().X, rect.Left);
        EXPECT_NEAR(lines[i].back().EndX(), rect.Right, 1) << i;
    }
    EXPECT_EQ(lines[2].size(), 3u);
}

TEST_F(TextFormatorTest, AlignmentShiftsTheLine)
{
    const TRect rect{0, 0, 300, 100};
    const QString text = QStringLiteral("word");
    // w is the word's width in pixels. The expected X is 0 for left, 300 - w for right and (300 -
    // w) / 2 for centre, each within 1 pixel.
    const double w = Width(text) * F.Scale();
    for (int32_t alignment : {taLeftJustify, taRightJustify, taCenter}) {
        Canvas.Runs.clear();
        F.FormatText(rect, text, 0, 0, false, tlTop, alignment, false);
        ASSERT_EQ(Canvas.Runs.size(), 1u);
        const double expected = alignment == taLeftJustify ? 0 : alignment == taRightJustify ? 300 - w : (300 - w) / 2;
        EXPECT_NEAR(Canvas.Runs[0].X, expected, 1) << alignment;
    }
}

TEST_F(TextFormatorTest, LayoutMovesTheTextDown)
{
    const TRect rect{0, 0, 300, 200};
    // h is one line's height in pixels. The expected Y is 0 for top, (200 - h) / 2 for centre and
    // 200 - h for bottom.
    const double h = F.LineSpacing() * F.Scale();
    for (int32_t layout : {tlTop, tlCenter, tlBottom}) {
        Canvas.Runs.clear();
        F.FormatText(rect, QStringLiteral("word"), 0, 0, false, layout, taLeftJustify, false);
        ASSERT_EQ(Canvas.Runs.size(), 1u);
        const double expected = layout == tlTop ? 0 : layout == tlCenter ? (200 - h) / 2 : 200 - h;
        EXPECT_NEAR(Canvas.Runs[0].Y, expected, 1) << layout;
    }
}

TEST_F(TextFormatorTest, TurnedParagraphStaysInsideItsRectangle)
{
    const TRect rect{50, 40, 350, 260};
    const QString text = QStringLiteral("Turned paragraph of several words\r\nin two lines");
    for (int32_t angle : {30, 45, 90, 180, 270, 300}) {
        for (int32_t layout : {tlTop, tlCenter, tlBottom}) {
            Canvas.Runs.clear();
            // The canvas font's orientation is set to the angle times ten, in step with the angle
            // given to FormatText.
            Canvas.Font().Orientation = angle * 10;
            F.FormatText(rect, text, angle, 0, false, layout, taLeftJustify, true);
            ASSERT_FALSE(Canvas.Runs.empty());
            for (const TTextRun& r : Canvas.Runs) {
                // The run's start lies within the rectangle (the block fits inside it).
                EXPECT_GE(r.X, rect.Left - 1) << angle << " " << layout;
                EXPECT_LE(r.X, rect.Right + 1) << angle << " " << layout;
                EXPECT_GE(r.Y, rect.Top - 1) << angle << " " << layout;
                EXPECT_LE(r.Y, rect.Bottom + 1) << angle << " " << layout;
            }
        }
    }
}

TEST_F(TextFormatorTest, FontWithoutOutlineIsRefused)
{
    // The hook makes every font seem to have no outline. A new formator and a height not used
    // before, -17, force the question to be asked.
    SetOutlineFontTestHook([](const TFont&) { return false; });
    TTextFormator other;
    Canvas.Font().Height = -17; // a font not set up before
    EXPECT_FALSE(other.SetupFont(&Canvas, true, true, 17));
    SetOutlineFontTestHook({});
    Canvas.Font().Height = -18; // the answer is kept with the font: another one asks again
    // With the hook removed, a new height of -18 is asked again and is accepted. A null canvas or
    // a size of 0 is refused.
    EXPECT_TRUE(other.SetupFont(&Canvas, true, true, 18));
    EXPECT_FALSE(other.SetupFont(nullptr, true, true, 17));
    EXPECT_FALSE(other.SetupFont(&Canvas, true, true, 0));
}

TEST(FontMetricsTest, DesignUnitsDoNotDependOnTheHeight)
{
    TFont small, big;
    small.Height = -9;
    big.Height = -90;
    const TFontMetricsTable& a = FontMetrics(small);
    const TFontMetricsTable& b = FontMetrics(big);
    ASSERT_TRUE(a.IsValid());
    // Both heights give the same table object, so the metrics kept are in design units that do not
    // depend on the height. The font height must also be more than half the em square.
    EXPECT_EQ(&a, &b);
    EXPECT_GT(a.EmSquare(), 0);
    EXPECT_GT(a.Height(), a.EmSquare() / 2);
    // Italic ink reaches past the advance: some character has a negative C.
    TFont italic = small;
    italic.Style = fsItalic;
    EXPECT_LT(FontMetrics(italic).MostNegativeC(), 0);
    EXPECT_TRUE(IsOutlineFont(small));
}

} // namespace
