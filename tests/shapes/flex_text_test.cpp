// The text shape: line breaks that zooming does not change, turned text inside
// its refresh rectangle, auto-size, the auto-scaled font, Grayed, the fall-back
// to plain painting, storage in both document forms, and a page of sample
// texts compared with a committed picture.

#include "text_test_util.h"

#include "platform/colors.h"
#include "platform/font_metrics.h"
#include "shapes/flex_text.h"
#include "shapes/shape_classes.h"
#include "vector/flex_test_util.h"
#include "vector/flex_tool_types.h"
#include "vector/units.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <map>

using namespace varnex;
using namespace varnex::test;

namespace {

// Tests the text shape through a fixture that creates Arial texts, paints them onto white images
// and reads the result in two ways: the runs a capturing canvas records (words, positions,
// colours, per-character advances) and the bounding box of all non-white pixels. Painting places
// the shape's document rectangle Margin pixels in from the image corner, and the tests treat 1000
// document units as one pixel at 100 %, so ink can be checked against the box or against the
// refresh rectangle. Other tests drive the history, file round trips, a counting subclass during
// loads and clipboard pastes. Parameterised suites cover angles and extreme font heights, and a
// sample page is compared pixel by pixel with a committed image, with a small number of
// differences allowed.
const QString Latin = QStringLiteral(
    "The protection of a mining section is checked against the least fault current at the far end of "
    "every cable; a well-known rule says the breaker must trip within the time the cable can carry the "
    "current without damage to its insulation.");
// Both paragraphs are long enough to wrap into at least five lines in a 250-pixel box, which the
// zoom test asserts; the sample page uses them whole, and the load test uses the first 40
// characters of this one.
const QString Russian = QStringLiteral(
    "Защита участковой сети проверяется по наименьшему току короткого замыкания в конце каждого "
    "кабеля; общеизвестное правило требует, чтобы автоматический выключатель отключался за время, "
    "которое кабель выдерживает без повреждения изоляции.");

// Render also uses it as room to the right and below the box, so ink that leaves the box by up to
// this many pixels still lands in the image.
constexpr int32_t Margin = 20; // pixels around the painted box

class FlexTextTest : public FlexPanelTest {
protected:
    // The shape classes are registered before each test, so loads and lookups by class name can
    // find the text shape.
    FlexTextTest() { RegisterShapeClasses(); }
    // The outline-font hook is reset after each test: one test makes it report no outline font,
    // and if it stayed in place, later turned texts would paint unturned.
    void TearDown() override { SetOutlineFontTestHook({}); }

    // Every test text starts as Arial with a height of -16000; the tests later read 16000 as one
    // 16-pixel line at 100 %, as in the justification slack and the three-line height check.
    TFlexText* NewText(const QString& text, TRect rect = {0, 0, 200000, 100000})
    {
        auto* t = NewObject<TFlexText>(nullptr, rect);
        t->FontProp->SetFontName(QStringLiteral("Arial"));
        t->FontProp->SetHeight(-16000);
        t->SetText(text);
        return t;
    }
    // The box's client rectangle at the scale, Margin pixels in from the image's corner.
    static TRect PaintRect(TFlexControl* c, int32_t scale)
    {
        // With the 1000-units-per-pixel ratio the tests rely on, a box {0, 0, 200000, 100000} at
        // scale 100 paints at {20, 20, 220, 120}.
        const TRect d = c->GetDocRect();
        return {Margin + ApplyScale(d.Left, scale), Margin + ApplyScale(d.Top, scale),
            Margin + ApplyScale(d.Right, scale), Margin + ApplyScale(d.Bottom, scale)};
    }
    // Paints the text at the scale onto white; runs go to runs when asked.
    QImage Render(TFlexText* t, int32_t scale, std::vector<TTextRun>* runs = nullptr, int32_t extra = 0)
    {
        // The scale is set on the panel as well as passed to PaintRect, so the rectangle and the
        // painting use the same zoom.
        Panel.SetScale(scale);
        const TRect r = PaintRect(t, scale);
        // The image reaches to the box's right and bottom plus Margin and the extra room, so the
        // default box gives 240 by 140 pixels; the turned-text test adds 100 pixels, so ink that
        // strays beyond the box is caught by InkBox instead of being cut off.
        QImage image(r.Right + Margin + extra, r.Bottom + Margin + extra, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The runs are copied out while the canvas is alive, and the inner scope ends the
            // canvas before the image is returned.
            TTextCaptureCanvas canvas(&image);
            t->Paint(canvas, r, {});
            if (runs)
                *runs = canvas.Runs;
        }
        return image;
    }
    static TRect InkBox(const QImage& image)
    {
        // The box starts inverted, so an image with no ink yields Left > Right, which callers test
        // for; Right and Bottom end one past the last inked pixel.
        TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                        std::max(box.Bottom, y + 1)};
        return box;
    }
    static void SaveShot(const QImage& image, const QString& name)
    {
        // The folder is made first, so saving into a fresh build tree can succeed.
        QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
        image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/") + name, "PNG");
    }
};

// The words of each line, lines told apart by their top.
QStringList LinesOf(const std::vector<TTextRun>& runs)
{
    // The map keeps the tops in ascending order, so lines come out top to bottom; runs with the
    // same top are joined by single spaces in recorded order, so 'a' and 'b' at 10 and 'c' at 30
    // give "a b" and "c".
    std::map<int32_t, QStringList> byTop;
    for (const TTextRun& r : runs)
        byTop[r.Y] << r.Text;
    QStringList lines;
    for (const auto& [y, words] : byTop)
        lines << words.join(u' ');
    return lines;
}

TEST_F(FlexTextTest, PreciseLineBreaksAndJustificationDoNotChangeWithZoom)
{
    // Each paragraph is tried ragged and justified, which makes four cases, each traced by its
    // first 12 characters.
    for (const QString& paragraph : {Latin, Russian}) {
        for (bool justify : {false, true}) {
            SCOPED_TRACE(paragraph.left(12).toStdString() + (justify ? " justified" : ""));
            TFlexText* t = NewText(paragraph, {0, 0, 250000, 200000});
            t->SetWordWrap(true);
            t->SetPrecise(true);
            t->SetPreciseJustify(justify);
            std::vector<TTextRun> runs;
            Render(t, 100, &runs);
            // The layout at 100 % is the reference that the other zooms must reproduce word for
            // word.
            const QStringList atHundred = LinesOf(runs);
            // At least five lines shows that the 250-pixel box really wrapped the paragraph; with
            // fewer lines the comparison would prove little.
            ASSERT_GE(atHundred.size(), 5);
            // Half and four times the zoom: one shrink and one growth.
            for (int32_t scale : {50, 400}) {
                const QImage image = Render(t, scale, &runs);
                EXPECT_EQ(LinesOf(runs), atHundred) << scale;
                if (justify) {
                    // Every line of two or more words ends at the right edge of the box.
                    const TRect r = PaintRect(t, scale);
                    std::map<int32_t, int32_t> rightmost;
                    std::map<int32_t, int> words;
                    for (const TTextRun& run : runs) {
                        // Keeps the rightmost run end and the word count for each line top.
                        rightmost[run.Y] = std::max(rightmost[run.Y], run.EndX());
                        ++words[run.Y];
                    }
                    // The last word is placed by its measured width, which counts the
                    // space after its last character's ink once more: allow that.
                    const double slack = std::max(2.0, 16.0 * scale / 100 * 0.15);
                    for (const auto& [y, right] : rightmost) {
                        // A line with a lone word is not checked, as a single word cannot be
                        // spread to both edges.
                        if (words[y] > 1) {
                            // The expected end is the last pixel column inside the painted
                            // rectangle.
                            EXPECT_NEAR(right, r.Right - 1, slack) << scale << " line at " << y;
                        }
                    }
                }
                // Only the 400 % justified pictures are kept, one for each paragraph, for checking
                // by eye.
                if (scale == 400 && justify)
                    SaveShot(
                        image, QStringLiteral("text_justified_%1.png").arg(paragraph == Latin ? "latin" : "russian"));
            }
            // The text is freed for each case; the next case builds a new one.
            t->Free();
        }
    }
}

// One turned-text case: the angle in degrees, precise layout or not, and auto-size or not.
struct TTurnCase {
    int32_t Angle;
    bool Precise;
    bool AutoSize;
};

// Runs the fixture once for each TTurnCase value.
class FlexTextTurnTest : public FlexTextTest, public ::testing::WithParamInterface<TTurnCase> {};

TEST_P(FlexTextTurnTest, InkLiesInsideTheRefreshRectangle)
{
    const TTurnCase c = GetParam();
    // Two lines with Cyrillic in a 160 by 90 pixel box placed 100 pixels in, so the refresh
    // coordinates differ from zero.
    TFlexText* t =
        NewText(QStringLiteral("Turned text: Ток КЗ, 3 кА\r\nsecond line"), {100000, 100000, 260000, 190000});
    t->SetAngle(c.Angle);
    t->SetPrecise(c.Precise);
    t->SetWordWrap(true);
    t->SetAutoSize(c.AutoSize);
    // 100 extra pixels of image, so ink outside the refresh rectangle is recorded rather than
    // clipped.
    const QImage image = Render(t, 100, nullptr, 100);
    TRect refresh;
    // The refresh rectangle at the text's own position, in document units.
    t->GetRefreshRect(t->GetLeft(), t->GetTop(), refresh);
    // Converted to pixels, rounding outward: left and top divide down, while right and bottom
    // round up through +999, so a right edge of 260500 gives 261, then 281 with Margin.
    const TRect allowed{Margin + refresh.Left / 1000, Margin + refresh.Top / 1000,
        Margin + (refresh.Right + 999) / 1000, Margin + (refresh.Bottom + 999) / 1000};
    // The picture is saved before the checks, so a failing case leaves it behind for inspection.
    SaveShot(image, QStringLiteral("text_turned_%1_%2%3.png")
                        .arg(c.Angle)
                        .arg(c.Precise ? "precise" : "plain")
                        .arg(c.AutoSize ? "_autosize" : ""));
    const TRect ink = InkBox(image);
    // An inverted box means nothing was painted, which would let the bounds checks below pass
    // without testing anything.
    ASSERT_LT(ink.Left, ink.Right) << "the text was painted";
    EXPECT_GE(ink.Left, allowed.Left);
    EXPECT_GE(ink.Top, allowed.Top);
    EXPECT_LE(ink.Right, allowed.Right);
    EXPECT_LE(ink.Bottom, allowed.Bottom);
}

// Auto-size is tried only upright; every right angle and 30 degrees are tried both plain and
// precise, under names such as Angle90Precise or Angle0PlainAutoSize.
INSTANTIATE_TEST_SUITE_P(Angles, FlexTextTurnTest,
    ::testing::Values(TTurnCase{0, false, false}, TTurnCase{0, false, true}, TTurnCase{0, true, false},
        TTurnCase{90, false, false}, TTurnCase{90, true, false}, TTurnCase{180, false, false},
        TTurnCase{180, true, false}, TTurnCase{270, false, false}, TTurnCase{270, true, false},
        TTurnCase{30, false, false}, TTurnCase{30, true, false}),
    [](const ::testing::TestParamInfo<TTurnCase>& info) {
        return "Angle" + std::to_string(info.param.Angle) + (info.param.Precise ? "Precise" : "Plain") +
               (info.param.AutoSize ? "AutoSize" : "");
    });

TEST_F(FlexTextTest, AutoSizeFitsTheBoxToTheText)
{
    for (bool precise : {false, true}) {
        SCOPED_TRACE(precise ? "precise" : "plain");
        // A 30 by 20 pixel box, far smaller than the three lines, so auto-size must grow it.
        TFlexText* t =
            NewText(QStringLiteral("Короткая строка\r\nand a somewhat longer second line\r\n3"), {0, 0, 30000, 20000});
        t->SetPrecise(precise);
        t->SetAutoSize(true);
        // Without wrap the fit sets both width and height, so neither can be edited.
        EXPECT_TRUE(t->WidthProp->HasStyle(psReadOnly));
        EXPECT_TRUE(t->HeightProp->HasStyle(psReadOnly));
        const QImage image = Render(t, 100);
        const TRect box = PaintRect(t, 100);
        const TRect ink = InkBox(image);
        EXPECT_GE(ink.Left, box.Left);
        EXPECT_GE(ink.Top, box.Top);
        EXPECT_LE(ink.Right, box.Right);
        EXPECT_LE(ink.Bottom, box.Bottom);
        // Snug: no more than a few pixels wider, and less than a line taller, than the ink.
        EXPECT_LE(box.Right - ink.Right, 6);
        EXPECT_LT(box.Bottom - ink.Bottom, 16);
        // Three lines need more than three font heights.
        EXPECT_GT(t->GetHeight(), 3 * 16000);
        SaveShot(image, QStringLiteral("text_autosize_%1.png").arg(precise ? "precise" : "plain"));

        // With word wrap the width is the user's; the height follows the wrapped text.
        t->SetWordWrap(true);
        EXPECT_FALSE(t->WidthProp->HasStyle(psReadOnly));
        // The height while the box is still wide enough for each line; narrowing it to 60 pixels
        // must wrap the long line and grow the box.
        const int32_t oneLine = t->GetHeight();
        t->SetWidth(60000);
        EXPECT_GT(t->GetHeight(), oneLine);
        // The width stays as set, because auto-size no longer fits it.
        EXPECT_EQ(t->GetWidth(), 60000);

        t->SetAutoSize(false);
        EXPECT_FALSE(t->WidthProp->HasStyle(psReadOnly));
        EXPECT_FALSE(t->HeightProp->HasStyle(psReadOnly));
        t->Free();
    }
    // An empty text leaves the box as it is.
    TFlexText* empty = NewText(QString(), {0, 0, 30000, 20000});
    empty->SetAutoSize(true);
    EXPECT_EQ(empty->GetWidth(), 30000);
    EXPECT_EQ(empty->GetHeight(), 20000);
}

// One edit of an auto-sized text, with the new size it fits the box to, is
// one step of the history: its undo gives back the text and the box as they
// were, its redo the edit.
TEST_F(FlexTextTest, AnEditOfAnAutoSizedTextIsOneUndoStep)
{
    // One case: the wrap and auto-size settings to start from, and the edit as a plain function
    // pointer, which the capture-free lambdas below convert to.
    struct TEdit {
        const char* Name;
        bool WordWrap;
        bool AutoSize; // before the edit
        void (*Apply)(TFlexText* t);
    };
    const TEdit edits[] = {
        {"Text", false, true,
            [](TFlexText* t) { t->SetText(QStringLiteral("a much longer line than before\r\nand a second")); }},
        {"WrappedText", true, true,
            [](TFlexText* t) { t->SetText(QStringLiteral("a much longer line than before, wrapped")); }},
        {"FontSize", false, true, [](TFlexText* t) { t->FontProp->SetHeight(-30000); }},
        {"WordWrapOff", true, true, [](TFlexText* t) { t->SetWordWrap(false); }},
        {"AutoSizeOn", false, false, [](TFlexText* t) { t->SetAutoSize(true); }},
        {"AutoSizeOff", true, true, [](TFlexText* t) { t->SetAutoSize(false); }},
    };
    // Everything an edit could touch, joined into one string (text, font height, wrap, auto-size,
    // pen width and the box), so one comparison covers the text and the fitted size together.
    auto state = [](TFlexText* t) {
        const TRect r = t->GetDocRect();
        return QStringLiteral("%1|%2|%3|%4|%5|%6,%7,%8,%9")
            .arg(t->GetText())
            .arg(t->FontProp->Height())
            .arg(t->GetWordWrap())
            .arg(t->GetAutoSize())
            .arg(t->PenProp->GetActiveWidth())
            .arg(r.Left)
            .arg(r.Top)
            .arg(r.Right)
            .arg(r.Bottom);
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        // A fresh document for each case, so texts and history from the last case do not carry
        // over.
        Panel.NewDocument();
        TFlexText* t = NewText(QStringLiteral("Short"), {0, 0, 30000, 20000});
        t->SetWordWrap(edit.WordWrap);
        t->SetAutoSize(edit.AutoSize);
        THistory* history = Panel.History();
        // Cleared after setup, so only the steps of the edit are counted.
        history->Clear();
        const QString before = state(t);
        edit.Apply(t);
        const QString after = state(t);
        // An edit that changed nothing would let the undo checks pass without testing anything.
        ASSERT_NE(after, before);
        // The edit and the refit it causes must form one action.
        EXPECT_EQ(history->GetActionCount(), 1);
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(state(t), before);
        // A second undo finds nothing left, so the refit was not recorded as a separate step.
        EXPECT_FALSE(history->Undo());
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(state(t), after);
    }
}

TEST_F(FlexTextTest, AutoScaledFontFollowsTheSizeAcrossTheText)
{
    TFlexText* t = NewText(QStringLiteral("A"), {0, 0, 50000, 20000});
    t->SetAutoScaleFontSize(true);
    // Switching auto-scale on sets the font height to the 20000 box height, stored as a negative
    // value like the other heights here.
    EXPECT_EQ(t->FontProp->Height(), -20000);
    t->SetHeight(30000);
    EXPECT_EQ(t->FontProp->Height(), -30000);
    // With the cap at 25000, a 40000 box now gives a 25000 font.
    t->SetMaxFontSize(25000);
    t->SetHeight(40000);
    EXPECT_EQ(t->FontProp->Height(), -25000);
    // Unlike auto-size, auto-scale keeps the height editable, since the font follows it.
    EXPECT_FALSE(t->HeightProp->HasStyle(psReadOnly));

    // Turned upright the width runs across the text; the cap is compared with the width too.
    TFlexText* v = NewText(QStringLiteral("B"), {0, 0, 30000, 10000});
    v->SetAngle(90);
    v->SetMaxFontSize(25000);
    v->SetAutoScaleFontSize(true);
    // At 90 degrees the 30000 width runs across the text and exceeds the 25000 cap, so the cap
    // decides the font.
    EXPECT_EQ(v->FontProp->Height(), -25000);
    v->SetWidth(20000);
    EXPECT_EQ(v->FontProp->Height(), -20000);
    v->SetHeight(5000); // not across the text: no change
    EXPECT_EQ(v->FontProp->Height(), -20000);
}

TEST_F(FlexTextTest, SizingWithShiftScalesTheFontWithoutAutoScale)
{
    TFlexText* t = NewText(QStringLiteral("A"), {0, 0, 50000, 20000});
    const int32_t before = t->FontProp->Height();
    // Shift scaling applies only while the panel is in the resizing mode.
    Panel.SetToolMode(ftmResizing);
    t->SetHeight(25000);
    EXPECT_EQ(t->FontProp->Height(), before) << "no Shift: the font stays";
    Panel.KeyDown(0, ssShift);
    t->SetHeight(30000);
    // With Shift held, the font height follows the new box height of 30000.
    EXPECT_EQ(t->FontProp->Height(), -30000);
    Panel.KeyUp(0, 0);
    Panel.SetToolMode(ftmSelect);
    Panel.KeyDown(0, ssShift);
    t->SetHeight(35000);
    EXPECT_EQ(t->FontProp->Height(), -30000) << "Shift outside the sizing modes does nothing";
    Panel.KeyUp(0, 0);
}

TEST_F(FlexTextTest, AngleStaysWithinAFullTurn)
{
    TFlexText* t = NewText(QStringLiteral("x"));
    t->SetAngle(300);
    TTransformInfo quarter;
    quarter.Rotate = 90;
    quarter.Center = {100000, 50000};
    // A quarter turn about a point adds 90 degrees: 300 + 90 = 390 wraps to 30, and the next turn
    // gives 120.
    t->Transform(quarter);
    EXPECT_EQ(t->GetAngle(), 30);
    t->Transform(quarter);
    EXPECT_EQ(t->GetAngle(), 120);
    // Set values wrap too: -90 becomes 270, and 725 - 720 gives 5.
    t->SetAngle(-90);
    EXPECT_EQ(t->GetAngle(), 270);
    t->SetAngle(725);
    EXPECT_EQ(t->GetAngle(), 5);
    // CreateCurveControl returns null for a text shape.
    EXPECT_EQ(t->CreateCurveControl(), nullptr);
    EXPECT_EQ(TFlexText::GetCreateCursor(), 10);
}

TEST_F(FlexTextTest, GrayedDrawsTheTextTwiceEmbossed)
{
    TFlexText* t = NewText(QStringLiteral("Grayed"));
    t->SetGrayed(true);
    std::vector<TTextRun> runs;
    Render(t, 100, &runs);
    // Exactly two runs for one word, one for each drawing of it.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Color, clBtnHighlight);
    EXPECT_EQ(runs[1].Color, clBtnShadow);
    // The highlight copy is drawn first, one pixel right of and below the shadow copy drawn over
    // it.
    EXPECT_EQ(runs[0].X, runs[1].X + 1);
    EXPECT_EQ(runs[0].Y, runs[1].Y + 1);
}

TEST_F(FlexTextTest, TurnedTextNeedsAnOutlineFont)
{
    TFlexText* t = NewText(QStringLiteral("Angle"));
    t->SetAngle(45);
    std::vector<TTextRun> runs;
    Render(t, 100, &runs);
    ASSERT_FALSE(runs.empty());
    // Orientation is recorded in tenths of a degree, so 45 gives 450.
    EXPECT_EQ(runs[0].Orientation, 450);
    // With the hook reporting every font as having no outline, the same text is painted unturned;
    // TearDown removes the hook.
    SetOutlineFontTestHook([](const TFont&) { return false; });
    Render(t, 100, &runs);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].Orientation, 0);
}

TEST_F(FlexTextTest, PreciseTextWithoutUsableFontPaintsPlain)
{
    TFlexText* t = NewText(QStringLiteral("Zero height"));
    t->SetPrecise(true);
    // A zero height leaves precise layout no font size to work from.
    t->FontProp->SetHeight(0);
    std::vector<TTextRun> runs;
    Render(t, 100, &runs);
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs[0].Dx.empty()) << "drawn by the plain path";
    QImage scratch(1, 1, QImage::Format_RGB32);
    TTextCaptureCanvas measuring(&scratch);
    // A rectangle 100 wide with a zero bottom; measuring sets the bottom to the text's height.
    TRect r{0, 0, 100, 0};
    t->DrawTextRect(measuring, r, false, true); // measures plain: no division by the zero height
    EXPECT_GT(r.Bottom, 0);

    // A positive (cell) height is a proper height, not a negative scale.
    t->FontProp->SetHeight(18000);
    Render(t, 100, &runs);
    ASSERT_FALSE(runs.empty());
    // Precise painting records per-character advances, and none may be negative.
    ASSERT_FALSE(runs[0].Dx.empty());
    for (int32_t d : runs[0].Dx)
        EXPECT_GE(d, 0);
    // The precise formatter's scale is positive for a positive height.
    EXPECT_GT(t->Formator()->Scale(), 0);
}

// One font height per test, so that the shards share the slow ones.
class FlexTextExtremeTest : public FlexTextTest, public ::testing::WithParamInterface<int32_t> {};

// Each height gets six rounds, plain and precise at 0, 45 and 90 degrees, on the same text, so
// each round starts from the state the last one left.
TEST_P(FlexTextExtremeTest, ExtremeSettingsPaintAndMeasureWithoutFault)
{
    // Values a damaged or hostile file may hold: the sanitizers watch for
    // overflow, and painting and auto-size must finish.
    TFlexText* t = NewText(QStringLiteral("Extreme\r\nvalues"), {0, 0, 50000, 20000});
    const int32_t height = GetParam();
    for (bool precise : {false, true}) {
        for (int32_t angle : {0, 45, 90}) {
            SCOPED_TRACE(std::to_string(height) + " " + std::to_string(angle) + (precise ? " precise" : ""));
            t->SetPrecise(precise);
            t->SetAngle(angle);
            t->FontProp->SetHeight(height);
            t->PenProp->SetPenStyle(psSolid);
            // The largest pen width is used only while painting; it is set back to 1000 before
            // auto-size and the refresh rectangle.
            t->PenProp->SetWidth(INT32_MAX);
            t->SetWordWrap(true);
            t->SetLayout(tlBottom);
            Render(t, 100);
            t->PenProp->SetWidth(1000);
            t->SetAutoSize(true);
            TRect refresh;
            // There are no assertions: the check is that the test finishes with the sanitizers
            // quiet.
            t->GetRefreshRect(0, 0, refresh);
            t->SetAutoSize(false);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, FlexTextExtremeTest, ::testing::Values(INT32_MIN, -1, 1, INT32_MAX),
    [](const ::testing::TestParamInfo<int32_t>& info) {
        // The names are Min and Max, and by index Height1 for -1 and Height2 for 1.
        return info.param == INT32_MIN   ? std::string("Min")
               : info.param == INT32_MAX ? std::string("Max")
                                         : "Height" + std::to_string(info.index);
    });

TEST_F(FlexTextTest, RandomHostileTextsAndSettingsPaintAndFit)
{
    // Texts a damaged file or a paste may bring (control codes, U+FFFF, halves
    // of surrogate pairs, a word of 20 000 letters, hyphen chains, blank runs)
    // under random settings and boxes down to no width: painting, the refresh
    // rectangle and auto-size must finish without a sanitizer's complaint.
    const QString texts[] = {QString(), QStringLiteral("\x01\x02\t\x1F\x7F"),
        QString(QChar(0xFFFF)) + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("a") + QChar(0xDC00),
        QString(20000, QChar(0x0416)), QStringLiteral("ab-").repeated(3000), QString(5000, QLatin1Char(' ')),
        QStringLiteral("\r\n").repeated(500) + QStringLiteral("x"), QStringLiteral("one two\r\rthree \n\r four")};
    const int32_t heights[] = {0, -1, 1, -16000, -1000000, 10000000, INT32_MIN, INT32_MAX};
    const TRect boxes[] = {{0, 0, 0, 0}, {0, 0, 1, 50000}, {0, 0, 200000, 100000}, {-5000, -5000, 5000, 5000}};
    uint32_t seed = 24;
    // A linear congruential generator with a fixed seed: every run sees the same 120 rounds, so a
    // failing round number can be reproduced. The low 8 bits, the least random part under a
    // power-of-two modulus, are dropped before the modulo.
    auto pick = [&seed](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return size_t(seed >> 8) % n;
    };
    TFlexText* t = NewText(QString());
    QImage image(200, 120, QImage::Format_RGB32);
    // The order of rounds matters, as settings and auto-size from one round carry into the next.
    for (int round = 0; round < 120; ++round) {
        const size_t textIndex = pick(std::size(texts));
        SCOPED_TRACE(testing::Message() << "round " << round << " text " << textIndex);
        // Auto-size is turned off before the box is set, and the round's choice to turn it on
        // comes only after painting, so any fit uses this round's text and settings.
        t->SetAutoSize(false);
        t->SetDocRect(boxes[pick(std::size(boxes))]);
        t->SetText(texts[textIndex]);
        t->FontProp->SetHeight(heights[pick(std::size(heights))]);
        t->SetWordWrap(pick(2));
        t->SetPrecise(pick(2));
        t->SetPreciseJustify(pick(2));
        t->SetAlignment(int32_t(pick(3)));
        t->SetLayout(int32_t(pick(3)));
        // The text is turned to 30 degrees in about a third of the rounds.
        t->SetAngle(pick(3) == 0 ? 30 : 0);
        image.fill(Qt::white);
        {
            // A real Qt canvas is used here instead of the capturing one, so the painting backend
            // itself receives these inputs.
            TQtCanvas canvas(&image);
            t->Paint(canvas, PaintRect(t, 100), {});
        }
        TRect refresh;
        t->GetRefreshRect(0, 0, refresh);
        t->SetAutoSize(pick(2));
        // Whatever the fit did, the box must not be inverted.
        EXPECT_LE(t->GetDocRect().Left, t->GetDocRect().Right);
        EXPECT_LE(t->GetDocRect().Top, t->GetDocRect().Bottom);
    }
}

TEST_F(FlexTextTest, EmptyTextPaintsNothing)
{
    TFlexText* t = NewText(QString());
    std::vector<TTextRun> runs;
    const QImage image = Render(t, 100, &runs);
    EXPECT_TRUE(runs.empty());
    // An inverted ink box: no pixel differs from white.
    EXPECT_GE(InkBox(image).Left, InkBox(image).Right);
}

TEST_F(FlexTextTest, RefreshRectangleTakesInTheOverflowingTextUnlessThePanelSaysNo)
{
    // A single word much wider than the 40-pixel box; wrapping cannot break it, and centred it
    // spills past both edges.
    TFlexText* t = NewText(QStringLiteral("Overflowing_single_word_that_is_wider_than_the_box"), {0, 0, 40000, 10000});
    t->SetWordWrap(true);
    t->SetAlignment(taCenter);
    t->SetAutoSize(true);
    TRect refresh;
    t->GetRefreshRect(0, 0, refresh);
    EXPECT_LT(refresh.Left, 0);
    EXPECT_GT(refresh.Right, 40000);
    // The measurement behind the refresh rectangle is kept, tagged with the 100 % scale.
    EXPECT_EQ(t->CachedTextScale(), 100);
    Panel.NoTextRefreshWidening = true;
    t->GetRefreshRect(0, 0, refresh);
    // With widening turned off, the refresh rectangle is exactly the box at the origin.
    EXPECT_EQ(refresh, (TRect{0, 0, t->GetWidth(), t->GetHeight()}));
    Panel.NoTextRefreshWidening = false;
    t->SetText(QStringLiteral("short")); // a change makes the kept measurement stale
    // Zero marks that no measurement is kept.
    EXPECT_EQ(t->CachedTextScale(), 0);
}

TEST_F(FlexTextTest, PropertiesRoundTripInBothDocumentForms)
{
    // Cyrillic, guillemets, both kinds of quotes, an empty line and an equals sign, all of which a
    // text form must keep intact; counting the empty line, there are four lines.
    const QString text = QStringLiteral("Первая строка «в кавычках»\r\n\"double\" and 'single' quotes\r\n\r\nlast = 1");
    TFlexText* t = NewText(text, {1000, 2000, 150000, 80000});
    t->SetName(QStringLiteral("Надпись1"));
    t->SetWordWrap(true);
    t->SetGrayed(true);
    t->SetAngle(30);
    t->SetAlignment(taCenter);
    t->SetLayout(tlBottom);
    t->SetPrecise(true);
    t->SetPreciseJustify(true);
    t->SetMaxFontSize(40000);
    t->FontProp->SetFontName(QStringLiteral("Times New Roman"));
    t->FontProp->SetHeight(-21000);
    // A second text with a solid pen, to check that a pen other than the default is stored; the
    // first text keeps the clear pen that new texts get.
    TFlexText* plain = NewText(QStringLiteral("plain"), {0, 0, 50000, 20000});
    plain->SetName(QStringLiteral("plain"));
    plain->PenProp->SetPenStyle(psSolid);

    QTemporaryDir dir;
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QString path = dir.filePath(binary ? "b.vxm" : "t.vxm");
        // The panel flag chooses the form before saving.
        Panel.SaveAsBinary = binary;
        Panel.SaveToFile(path);
        if (!binary) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString saved = QString::fromUtf8(f.readAll());
            // In the text form, a Grayed that is set must appear by name.
            EXPECT_TRUE(saved.contains(QStringLiteral("Grayed")));
            EXPECT_FALSE(saved.contains(QStringLiteral("AutoScaleFontSize"))) << "false is not stored";
        }
        TRecordingHost host;
        TFlexPanel copy(&host);
        copy.LoadFromFile(path);
        // The order of the children is kept: the styled text first, the plain one second.
        ASSERT_EQ(copy.ActiveScheme()->GetChildCount(), 2);
        auto* u = dynamic_cast<TFlexText*>(copy.ActiveScheme()->GetChild(0));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->GetText(), text);
        EXPECT_EQ(u->TextProp->GetCount(), 4);
        EXPECT_TRUE(u->GetWordWrap());
        EXPECT_TRUE(u->GetGrayed());
        EXPECT_EQ(u->GetAngle(), 30);
        EXPECT_EQ(u->GetAlignment(), taCenter);
        EXPECT_EQ(u->GetLayout(), tlBottom);
        EXPECT_TRUE(u->GetPrecise());
        EXPECT_TRUE(u->GetPreciseJustify());
        // Auto-size was never switched on and must not come back on.
        EXPECT_FALSE(u->GetAutoSize());
        EXPECT_EQ(u->GetMaxFontSize(), 40000);
        EXPECT_EQ(u->FontProp->FontName(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(u->FontProp->Height(), -21000);
        EXPECT_EQ(u->PenProp->PenStyle(), psClear);
        EXPECT_EQ(u->GetDocRect(), t->GetDocRect());
        auto* p = dynamic_cast<TFlexText*>(copy.ActiveScheme()->GetChild(1));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PenProp->PenStyle(), psSolid);
        EXPECT_EQ(p->GetText(), QStringLiteral("plain"));
    }
}

// A text that counts the measures of its whole text (a fit makes one).
class TMeasuredText : public TFlexText {
    VARNEX_FLEX_CONTROL(TMeasuredText, TFlexText)
public:
    // A static counter shared by all instances, so the test resets it by hand before each load.
    static inline int Measures = 0;
    void DrawTextRect(TCanvas& canvas, TRect& rect, bool fontAtPanelScale, bool calcRectOnly) override
    {
        if (calcRectOnly)
            ++Measures;
        TFlexText::DrawTextRect(canvas, rect, fontAtPanelScale, calcRectOnly);
    }

protected:
    using TFlexText::TFlexText;
};

// An auto-sized text read from a document is fitted once, when the load has
// set its layer and every other reference (each would fit it again), and
// comes with the size it was saved with: both forms load back to the same
// bytes, and an undo after the load finds nothing to take back.
TEST_F(FlexTextTest, ALoadedTextIsFittedOnceWhenTheLoadEnds)
{
    // The subclass must be registered so that the load creates TMeasuredText and its measures are
    // counted.
    RegisterControlClass(ControlClassOf<TMeasuredText>());
    std::vector<TRect> rects;
    for (const QString& text : {QStringLiteral("М1"), QStringLiteral("Uном = 6 кВ"), Russian.left(40)}) {
        // Boxes of 1 by 1 pixel, stacked 30 pixels apart; auto-size is set before the text, so the
        // box is fitted when the text arrives and must grow past 1000 wide.
        auto* t = NewObject<TMeasuredText>(nullptr, {0, 30000 * int32_t(rects.size()), 1000, 1000});
        t->FontProp->SetHeight(-12000);
        t->SetAutoSize(true);
        t->SetText(text);
        rects.push_back(t->GetDocRect());
        ASSERT_GT(rects.back().Right - rects.back().Left, 1000);
    }
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray saved = SaveDocumentBytes(Panel, binary);
        // The text form must hold the layer reference that the fit waits for.
        ASSERT_TRUE(binary || saved.contains("Layer = "));
        TRecordingHost host;
        TFlexPanel copy(&host);
        TMeasuredText::Measures = 0;
        LoadDocumentBytes(copy, saved);
        // Three texts give three measures, one fit each.
        EXPECT_EQ(TMeasuredText::Measures, 3);
        ASSERT_EQ(copy.ActiveScheme()->GetChildCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(copy.ActiveScheme()->GetChild(i)->GetDocRect(), rects[static_cast<size_t>(i)]) << i;
        // Saving the loaded copy gives the same bytes, so the fit changed no size.
        EXPECT_EQ(SaveDocumentBytes(copy, binary), saved);
        // The load left no action in the history.
        EXPECT_FALSE(copy.History()->Undo());
        EXPECT_EQ(SaveDocumentBytes(copy, binary), saved);
    }
}

TEST_F(FlexTextTest, NewTextShowsItsNameAndHasNoFrame)
{
    // A new text gets a generated name, shows that name as its text and has a clear pen.
    auto* t = TFlexText::Create(&Panel, Scheme(), Layer());
    EXPECT_FALSE(t->GetName().isEmpty());
    EXPECT_EQ(t->GetText(), t->GetName());
    EXPECT_EQ(t->PenProp->PenStyle(), psClear);
    EXPECT_TRUE(IsControlClassRegistered(ControlClassOf<TFlexText>()));
    EXPECT_EQ(FindControlClass(QStringLiteral("TFlexText")), ControlClassOf<TFlexText>());
}

} // namespace

namespace {

// A page of sample texts, painted at 100 %: every mode and setting the text
// shape has, in Latin and Cyrillic, with the installed Liberation faces.
class TextSamplePageTest : public FlexTextTest {
protected:
    // A framed sample: a light grey solid pen 1000 units wide outlines the box, so the page shows
    // where each text sits within its rectangle.
    TFlexText* Sample(
        TRect rect, const QString& text, const QString& face = QStringLiteral("Arial"), int32_t height = -14000)
    {
        TFlexText* t = NewText(text, rect);
        t->FontProp->SetFontName(face);
        t->FontProp->SetHeight(height);
        t->PenProp->SetPenStyle(psSolid);
        t->PenProp->SetColor(0xC0C0C0);
        t->PenProp->SetWidth(1000);
        return t;
    }
    QImage PaintPage()
    {
        QImage page(PageWidth, PageHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        TQtCanvas canvas(&page);
        // The children are painted in scheme order at 100 %, each at its own PaintRect, and Finish
        // is called before the page is returned.
        for (TFlexControl* c : Scheme()->Children())
            c->Paint(canvas, PaintRect(c, 100), {});
        canvas.Finish();
        return page;
    }
    // The widest sample ends at 725000 units, which is 745 pixels with Margin; the lowest ends at
    // 530000, which is 550 pixels.
    static constexpr int PageWidth = 760;
    static constexpr int PageHeight = 560;
};

TEST_F(TextSamplePageTest, PaintsTheSamePageAsTheCommittedOne)
{
    Panel.SetScale(100);
    const QString lines = QStringLiteral("Фидер 6 кВ\r\nIк = 3,2 кА\r\nCable 3x95");
    for (int32_t alignment : {taLeftJustify, taCenter, taRightJustify}) {
        // The alignment's value sets the column: each step moves a 110000-wide box 120000 units to
        // the right.
        TFlexText* t = Sample({alignment * 120000, 0, alignment * 120000 + 110000, 80000}, lines);
        t->SetAlignment(alignment);
        t->SetLayout(alignment); // top, centre, bottom
    }
    // The first 120 characters, wrapped at 180 pixels.
    TFlexText* wrapped = Sample({360000, 0, 540000, 80000}, Latin.left(120));
    wrapped->SetWordWrap(true);
    TFlexText* grayed =
        Sample({560000, 0, 720000, 40000}, QStringLiteral("Недоступно"), QStringLiteral("Arial"), -20000);
    grayed->SetGrayed(true);
    TFlexText* bold = Sample({560000, 45000, 720000, 80000}, QStringLiteral("Bold Italic Жирный"),
        QStringLiteral("Times New Roman"), -16000);
    bold->FontProp->SetFontStyle(fsBold | fsItalic);

    TFlexText* latin = Sample({0, 100000, 350000, 300000}, Latin);
    latin->SetWordWrap(true);
    latin->SetPrecise(true);
    latin->SetPreciseJustify(true);
    TFlexText* russian = Sample({370000, 100000, 720000, 300000}, Russian, QStringLiteral("Times New Roman"));
    russian->SetWordWrap(true);
    russian->SetPrecise(true);
    russian->SetPreciseJustify(true);

    int32_t x = 0;
    // Four columns 185000 apart, each holding a turned plain text 110000 wide and, beside it, a
    // precise wrapping text only 50000 wide.
    for (int32_t angle : {30, 90, 180, 270}) {
        TFlexText* turned = Sample({x, 320000, x + 110000, 420000}, QStringLiteral("Угол %1°").arg(angle));
        turned->SetAngle(angle);
        TFlexText* precise = Sample({x + 120000, 320000, x + 170000, 420000}, QStringLiteral("Precise %1").arg(angle),
            QStringLiteral("Courier New"));
        precise->SetAngle(angle);
        precise->SetPrecise(true);
        precise->SetWordWrap(true);
        x += 185000;
    }
    // A 10 by 10 pixel box that auto-size must grow to fit two lines.
    TFlexText* fitted = Sample({0, 440000, 10000, 450000},
        QStringLiteral("AutoSize: «текст по размеру»\r\nвторая строка"), QStringLiteral("Courier New"), -15000);
    fitted->SetAutoSize(true);
    // A box 90000 high with a 60000 cap, so the cap decides the font.
    TFlexText* scaled = Sample({400000, 440000, 720000, 530000}, QStringLiteral("Шрифт по высоте"));
    scaled->SetAutoScaleFontSize(true);
    scaled->SetMaxFontSize(60000);

    const QImage first = PaintPage();
    // The page is painted twice, and the two paintings must match exactly.
    EXPECT_EQ(first, PaintPage()) << "painting is repeatable";

    // VARNEX_TEXT_PAGE=<file> writes the page there (to renew the committed
    // copy); otherwise it is written beside the test and compared.
    const QString target = qEnvironmentVariable("VARNEX_TEXT_PAGE");
    // In renewing mode the page is written and the test stops, with no comparison.
    if (!target.isEmpty()) {
        EXPECT_TRUE(first.save(target, "PNG")) << target.toStdString();
        return;
    }
    SaveShot(first, QStringLiteral("text_sample_page.png"));
    const QString committedPath = QStringLiteral(VARNEX_TEST_DATA "/text_sample_page.png");
    // Converted to the page's format, so that pixel reads agree.
    const QImage committed = QImage(committedPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(committed.isNull()) << committedPath.toStdString();
    // A size mismatch fails before the loop, so pixel reads stay in range.
    ASSERT_EQ(committed.size(), first.size());
    // A pixel differs when a channel is off by more than 24; at most 1 pixel in
    // 2000 may differ: room for a glyph rasterised a pixel over, none for a
    // moved line or a missing text.
    constexpr int ChannelTolerance = 24;
    // 760 x 560 / 2000 = 212 pixels may differ.
    const int64_t allowed = int64_t(first.width()) * first.height() / 2000;
    int64_t differing = 0;
    QImage diff(first.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y), b = committed.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > ChannelTolerance || std::abs(qGreen(a) - qGreen(b)) > ChannelTolerance ||
                std::abs(qBlue(a) - qBlue(b)) > ChannelTolerance) {
                ++differing;
                // Differing pixels are marked red on white.
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // The difference picture is written only when the limit is exceeded.
    if (differing > allowed)
        SaveShot(diff, QStringLiteral("text_sample_page_diff.png"));
    EXPECT_LE(differing, allowed) << "see text_sample_page_diff.png under " VARNEX_TEST_OUTPUT;
}

} // namespace

namespace {

// A host whose clipboard returns whatever Text the test puts there.
class TTextClipboardHost : public TRecordingHost {
public:
    QString Text;
    QString ClipboardText() override { return Text; }
};

TEST(FlexTextPasteTest, PastedTextIsATextShapeFittedToItsLines)
{
    // There is no fixture here, so the classes are registered directly.
    RegisterTestControlClasses();
    RegisterShapeClasses();
    TTextClipboardHost host;
    // An 800 by 600 client area, applied through ClientResized before the paste.
    host.Client = {0, 0, 800, 600};
    TFlexPanel panel(&host);
    panel.ClientResized();
    host.Text = QStringLiteral("Вставленный текст\r\nsecond line");
    ASSERT_TRUE(panel.PasteFromClipboard());
    ASSERT_EQ(panel.GetSelectedCount(), 1);
    auto* t = dynamic_cast<TFlexText*>(panel.GetSelected(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TextProp->GetCount(), 2);
    EXPECT_EQ(t->GetText(), host.Text);
    // The pasted text is not left auto-sized.
    EXPECT_FALSE(t->GetAutoSize());
    // Sized once to the two lines at the default font, then free to be resized.
    TFlexText* probe = TFlexText::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    probe->SetText(host.Text);
    probe->SetAutoSize(true);
    EXPECT_EQ(t->GetWidth(), probe->GetWidth());
    EXPECT_EQ(t->GetHeight(), probe->GetHeight());
    // Two lines at the default font must be more than 2 x 13000 high.
    EXPECT_GT(t->GetHeight(), 2 * 13000);
    // Both sizes stay editable after the paste.
    EXPECT_FALSE(t->WidthProp->HasStyle(psReadOnly));
    EXPECT_FALSE(t->HeightProp->HasStyle(psReadOnly));
}

} // namespace
