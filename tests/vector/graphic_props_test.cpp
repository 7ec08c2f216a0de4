/*
 * Checks the graphic property kinds (brush, line cap, pen, font, picture and background options)
 * through their text and binary streams and their painting helpers. Each test builds properties in
 * a TPropList, sets values either through typed setters or through SetPropValue with stream text,
 * and compares what SaveTextLines writes or what the helpers return against tables of expected
 * values. The stream tests save with SaveStream and read back with LoadStream into a freshly
 * created property of the same kind, so each form must reproduce exactly the lines of the source.
 * The painting tests draw into a small QImage through TQtCanvas and read the brush, pen or font
 * the property put on the canvas.
 */
#include "platform/exceptions.h"
#include "platform/win_math.h"
#include "prop_test_util.h"
#include "vector/graphic_props.h"
#include "vector/paint_utils.h"

#include <functional>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A graphic property kind created in a list under the name "P".
struct TGraphicKind {
    // Kind name used both as the lookup key in CreateKind and as the trace text in loops.
    const char* Label;
    // Adds a new property of this kind to the given list and returns it; the list owns the result.
    std::function<TCustomProp*(TPropList&)> Create;
};

// The six kinds in one fixed order, which is the order every loop over kinds follows.
const std::vector<TGraphicKind>& GraphicKinds()
{
    // A function-local static, so the table is built once on first use and shared by all tests.
    static const std::vector<TGraphicKind> kinds = {
        {"Brush", [](TPropList& l) -> TCustomProp* { return l.Add<TBrushProp>("P"); }},
        {"LineCap", [](TPropList& l) -> TCustomProp* { return l.Add<TLineCapProp>("P"); }},
        {"Pen", [](TPropList& l) -> TCustomProp* { return l.Add<TPenProp>("P"); }},
        {"Font", [](TPropList& l) -> TCustomProp* { return l.Add<TFontProp>("P"); }},
        {"Picture", [](TPropList& l) -> TCustomProp* { return l.Add<TPictureProp>("P"); }},
        {"BackgroundOptions", [](TPropList& l) -> TCustomProp* { return l.Add<TBackgroundOptionsProp>("P"); }},
    };
    return kinds;
}

// Finds the kind whose label equals the given text and creates it in the list; an unknown label
// records a non-fatal failure and yields nullptr, so the calling test keeps running with the
// failure reported.
TCustomProp* CreateKind(TPropList& list, const QString& label)
{
    for (const TGraphicKind& k : GraphicKinds())
        if (label == QLatin1String(k.Label))
            return k.Create(list);
    ADD_FAILURE() << "no kind " << label.toStdString();
    return nullptr;
}

// The lines a font writes whatever its state (sub-properties without a default).
const QStringList FontAlwaysLines = {"  PixelsPerInch = 96", "  Height = -13000", "  Name = Arial", "  Size = 9750"};

} // namespace

// A fresh property writes nothing but what has no default (the font's size,
// face and resolution); its sub-properties are published in the table order.
TEST(GraphicProps, FreshPropertiesWriteOnlyWhatHasNoDefault)
{
    // Each kind gets its own list, so the one property in it is always the single "P" being saved.
    for (const TGraphicKind& kind : GraphicKinds()) {
        SCOPED_TRACE(kind.Label);
        TPropList list;
        TCustomProp* p = kind.Create(list);
        // Every graphic kind reports itself as complex, which is why it is written as a "property
        // P ... end" block rather than one line.
        EXPECT_EQ(p->PropType(), ptComplex);
        // A kind with nothing differing from its defaults writes no block at all, so an empty list
        // of lines is the expected result for all but the font.
        const QStringList lines = SaveTextLines(list);
        // The font always writes its four lines, framed by the property header and "end".
        if (QLatin1String(kind.Label) == QLatin1String("Font"))
            EXPECT_EQ(lines, QStringList{"property P"} + FontAlwaysLines + QStringList{"end"});
        else
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'|').toStdString();
    }
}

// Checks both the names each kind publishes and their order, since the stream writes
// sub-properties in this table order.
TEST(GraphicProps, PublishedTablesInOrder)
{
    // Expected published names per kind, in the exact order the property's Published table must
    // list them.
    const std::pair<const char*, QStringList> tables[] = {
        {"Brush", {"Method", "Color", "Style", "Bitmap", "BitmapLinkName", "BitmapMasked", "BitmapMaskColor",
                      "BitmapCache", "BitmapDisplay", "GradStyle", "GradBeginColor", "GradEndColor"}},
        {"LineCap",
            {"CapStyle", "FixedSize", "Size", "FixedOutlineColor", "OutlineColor", "FixedFillColor", "FillColor"}},
        {"Pen", {"Style", "Color", "Mode", "Width", "EndCap", "Join", "SolidAsInside"}},
        {"Font", {"PixelsPerInch", "Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}},
        {"Picture", {"Graphic", "Columns", "Rows", "Masked", "MaskColor", "LinkName", "FastBuffer"}},
        {"BackgroundOptions", {"BrushEnabled", "PictureEnabled", "PictureOptions", "Top", "Left", "Width", "Height"}},
    };
    // Structured bindings give the label and its expected names for each row.
    for (const auto& [label, names] : tables) {
        SCOPED_TRACE(label);
        TPropList list;
        TCustomProp* p = CreateKind(list, label);
        QStringList published;
        // Published returns a pointer to the kind's table of descriptors, whose Name fields are
        // gathered in order.
        for (const TPublishedProp& d : *p->Published())
            published << d.Name;
        EXPECT_EQ(published, names);
        for (const QString& name : names) {
            // Only the image sub-properties carry binary data; every other published name must
            // report a simple type.
            const bool data = name == "Bitmap" || name == "Graphic";
            EXPECT_EQ(p->GetPropType(name), data ? ptHexData : ptSimple) << name.toStdString();
        }
    }
}

// The display text is what the property shows as its own value; the font and picture show an arrow
// instead of a bracketed kind name.
TEST(GraphicProps, DisplayTexts)
{
    // Pairs of kind label and the exact display text expected from GetDisplayValue.
    const std::pair<const char*, const char*> texts[] = {
        {"Brush", "(Brush)"},
        {"LineCap", "(LineCap)"},
        {"Pen", "(Pen)"},
        {"Font", "----->"},
        {"Picture", "----->"},
        {"BackgroundOptions", "(BackgroundOptions)"},
    };
    for (const auto& [label, text] : texts) {
        TPropList list;
        EXPECT_EQ(CreateKind(list, label)->GetDisplayValue(), QString::fromUtf8(text)) << label;
    }
}

// ---------------------------------------------------------------------------
// Each sub-property set away from its default writes exactly its own line, and
// comes back from both stream forms.

namespace {

// One sub-property value to set on a fresh property of the named kind.
struct TSubCase {
    const char* Kind;
    const char* Name;
    const char* Text; // as written after "Name = "
};

// Lets gtest print a case as Kind.Name=Text in failure messages instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TSubCase& c) { return os << c.Kind << "." << c.Name << "=" << c.Text; }

// Every value here differs from the sub-property's default, so it must produce its own written
// line; kinds may repeat a name with several values to cover more of its range, including negative
// system colours and the largest 32-bit integer.
const TSubCase SubCases[] = {
    {"Brush", "Method", "bmGradient"},
    {"Brush", "Method", "bmBitmap"},
    {"Brush", "Color", "0"},
    {"Brush", "Color", "255"},
    {"Brush", "Color", "-2147483643"}, // clWindow
    {"Brush", "Style", "bsClear"},
    {"Brush", "Style", "bsDiagCross"},
    {"Brush", "BitmapLinkName", "pics\\missing.bmp"},
    {"Brush", "BitmapMasked", "Да"},
    {"Brush", "BitmapMaskColor", "16777215"},
    {"Brush", "BitmapCache", "Да"},
    {"Brush", "BitmapDisplay", "bdCenter"},
    {"Brush", "BitmapDisplay", "bdStretch"},
    {"Brush", "GradStyle", "gsBottomRight"},
    {"Brush", "GradBeginColor", "536870911"},
    {"Brush", "GradEndColor", "-2147483633"},
    {"LineCap", "CapStyle", "17"},
    {"LineCap", "FixedSize", "Да"},
    {"LineCap", "Size", "12500"},
    {"LineCap", "FixedOutlineColor", "Да"},
    {"LineCap", "OutlineColor", "255"},
    {"LineCap", "FixedFillColor", "Да"},
    {"LineCap", "FillColor", "0"},
    {"LineCap", "FillColor", "536870911"},
    {"Pen", "Style", "psDot"},
    {"Pen", "Style", "psClear"},
    {"Pen", "Style", "psInsideFrame"},
    {"Pen", "Color", "536870911"},
    {"Pen", "Color", "-2147483640"},
    {"Pen", "Mode", "pmBlack"},
    {"Pen", "Mode", "pmXor"},
    {"Pen", "Mode", "pmNotXor"},
    {"Pen", "Width", "0"},
    {"Pen", "Width", "3500"},
    {"Pen", "EndCap", "pecFlat"},
    {"Pen", "EndCap", "pecSquare"},
    {"Pen", "Join", "pjBevel"},
    {"Pen", "Join", "pjMiter"},
    {"Pen", "SolidAsInside", "Нет"},
    {"Font", "Charset", "204"},
    {"Font", "Charset", "0"},
    {"Font", "Color", "255"},
    {"Font", "Color", "-2147483640"},
    {"Font", "Pitch", "fpVariable"},
    {"Font", "Pitch", "fpFixed"},
    {"Font", "Style", "[fsBold]"},
    {"Font", "Style", "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"},
    {"Picture", "Masked", "Да"},
    {"Picture", "MaskColor", "65280"},
    {"Picture", "LinkName", "pics\\missing.bmp"},
    {"Picture", "FastBuffer", "Да"},
    {"BackgroundOptions", "BrushEnabled", "Нет"},
    {"BackgroundOptions", "PictureEnabled", "Нет"},
    {"BackgroundOptions", "PictureOptions", "[]"},
    {"BackgroundOptions", "PictureOptions", "[bpOffsetLeft,bpNewHeight,bpCenterVert,bpAlignRight]"},
    {"BackgroundOptions", "PictureOptions",
        "[bpOffsetLeft,bpOffsetTop,bpNewWidth,bpNewHeight,bpStretchHoriz,bpStretchVert,bpScaledSize,bpCenterHoriz,"
        "bpCenterVert,bpAlignRight,bpAlignBottom]"},
    {"BackgroundOptions", "Top", "-4000"},
    {"BackgroundOptions", "Left", "2147483647"},
    {"BackgroundOptions", "Width", "100000"},
    {"BackgroundOptions", "Height", "1"},
};

// Parameterised fixture with no state of its own; each instance receives one TSubCase.
class GraphicSubProperty : public ::testing::TestWithParam<TSubCase> {};

} // namespace

// For one sub-property value, checks the exact written lines and that both stream forms bring the
// same lines back.
TEST_P(GraphicSubProperty, WritesItsLineAndRoundTrips)
{
    const TSubCase& c = GetParam();
    TPropList list;
    TCustomProp* p = CreateKind(list, c.Kind);
    const QString text = QString::fromUtf8(c.Text);
    // Set through the text the stream carries (a set without its brackets, as the loader passes it).
    const bool isSet = text.startsWith(u'[');
    // Set values arrive bracketed in the table; mid(1, size - 2) strips the first and last
    // character, so "[fsBold]" is passed as "fsBold" and "[]" as an empty string.
    p->SetPropValue(QString::fromLatin1(c.Name), TVariant(isSet ? text.mid(1, text.size() - 2) : text));

    // The expected written line: two spaces of indent, the name, " = ", and the text exactly as
    // given in the case.
    const QString line = QStringLiteral("  %1 = %2").arg(QLatin1String(c.Name), text);
    QStringList expected;
    // A font block always holds its four lines, so the changed line is inserted among them rather
    // than standing alone.
    if (QLatin1String(c.Kind) == QLatin1String("Font")) {
        expected = FontAlwaysLines;
        // Font lines keep the table order: Charset and Color before Height, Pitch before Size, Style last.
        const QString name = QString::fromLatin1(c.Name);
        // Indices follow FontAlwaysLines (PixelsPerInch 0, Height 1, Name 2, Size 3): inserting at
        // 1 puts Charset or Color before Height, at 3 puts Pitch between Name and Size, and at 4
        // puts Style after Size.
        const int at = name == "Charset" || name == "Color" ? 1 : name == "Pitch" ? 3 : 4;
        expected.insert(at, line);
    } else {
        expected = {line};
    }
    // Framing is added after the insert so the indices above count only the sub-property lines.
    expected.prepend("property P");
    expected.append("end");
    const QStringList written = SaveTextLines(list);
    EXPECT_EQ(written, expected);

    // The same saved list is checked in text and binary form, each loaded into its own fresh
    // target.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TPropList target;
        CreateKind(target, c.Kind);
        // The target starts at defaults, so matching lines prove the stream alone carried the
        // changed value.
        LoadStream(target, SaveStream(list, binary));
        EXPECT_EQ(SaveTextLines(target), written);
    }
}

// Instantiates the suite once per entry of SubCases, with readable test names.
INSTANTIATE_TEST_SUITE_P(
    All, GraphicSubProperty, ::testing::ValuesIn(SubCases), [](const ::testing::TestParamInfo<TSubCase>& info) {
        // Kind and Name repeat across cases (for example Brush Method twice), so the index is
        // appended to keep each generated test name unique.
        std::string name = std::string(info.param.Kind) + "_" + info.param.Name + "_" + std::to_string(info.index);
        return name;
    });

// Every sub-property of a kind changed at once survives both forms, and saving
// everything (the undo record) brings a changed property back to the defaults.
TEST(GraphicProps, SaveAllRestoresDefaultsOverChangedValues)
{
    // Per kind, applies every SubCases value for that kind at once and checks both round trips and
    // the restore-to-defaults path.
    for (const TGraphicKind& kind : GraphicKinds()) {
        SCOPED_TRACE(kind.Label);
        TPropList fresh;
        kind.Create(fresh);
        // Lines of an untouched property: empty for all kinds except the font's four
        // always-written lines.
        const QStringList defaults = SaveTextLines(fresh);
        TPropList changed;
        TCustomProp* p = kind.Create(changed);
        // Later cases for the same name overwrite earlier ones, so each sub-property ends at the
        // last value listed for it.
        for (const TSubCase& c : SubCases)
            if (QLatin1String(c.Kind) == QLatin1String(kind.Label)) {
                const QString text = QString::fromUtf8(c.Text);
                const bool isSet = text.startsWith(u'[');
                // Same bracket stripping as the parameterised test, since SetPropValue takes a set
                // without its brackets.
                p->SetPropValue(QString::fromLatin1(c.Name), TVariant(isSet ? text.mid(1, text.size() - 2) : text));
            }
        const QStringList all = SaveTextLines(changed);
        // Fatal if nothing changed, because the checks below could then pass without testing
        // anything.
        ASSERT_NE(all, defaults);
        // The loop body must leave changed as it found it, because the second pass, in binary,
        // starts from the same state.
        for (const bool binary : {false, true}) {
            TPropList copy;
            kind.Create(copy);
            LoadStream(copy, SaveStream(changed, binary));
            EXPECT_EQ(SaveTextLines(copy), all) << (binary ? "binary" : "text");
            // The third argument saves every sub-property, defaults included; loading that over
            // the changed property must overwrite each changed value, not only the ones a normal
            // save would write.
            LoadStream(changed, SaveStream(fresh, binary, true));
            EXPECT_EQ(SaveTextLines(changed), defaults) << (binary ? "binary" : "text");
            // Restores the changed values from copy so the next form starts from the fully changed
            // property again.
            LoadStream(changed, SaveStream(copy, binary));
        }
    }
}

// Damaged values: an unknown identifier raises; an index beyond the identifiers
// (as a damaged binary stream may carry) and out-of-range numbers change nothing.
TEST(GraphicProps, BadValuesAreRefusedOrIgnored)
{
    // One pen and one font in a single list, each tested with values outside what they accept.
    TPropList list;
    auto* pen = list.Add<TPenProp>("Pen");
    auto* font = list.Add<TFontProp>("Font");
    // An identifier that names no pen style raises a conversion error instead of being stored.
    EXPECT_THROW(pen->SetPropValue("Style", TVariant("psWavy")), EConvertError);
    // Numeric modes 16 and -1 lie outside the indexes the pen accepts and are dropped, so the mode
    // stays at its default pmCopy; 15 is accepted and maps to pmNotXor.
    pen->SetPropValue("Mode", TVariant(16));
    pen->SetPropValue("Mode", TVariant(-1));
    EXPECT_EQ(pen->Mode(), pmCopy);
    pen->SetPropValue("Mode", TVariant(15));
    EXPECT_EQ(pen->Mode(), pmNotXor);
    // 256 does not fit a charset, so the call leaves the default of 1 in place.
    font->SetPropValue("Charset", TVariant(256));
    EXPECT_EQ(font->Charset(), 1);
    // An integer mask is taken as the style set; the expectation shows that from this mask only
    // bold and italic are kept.
    font->SetPropValue("Style", TVariant::Int64(0x1F3));
    EXPECT_EQ(font->FontStyle(), fsBold | fsItalic);
    // One unknown name in a set makes the whole set fail with a conversion error.
    EXPECT_THROW(font->SetPropValue("Style", TVariant("fsBold,fsWide")), EConvertError);
}

// ---------------------------------------------------------------------------
// Brush

TEST(BrushProp, SetupAndIsClear)
{
    // Each row gives the brush settings, whether a bitmap is attached, the style Setup must leave
    // on the canvas, and the expected IsClear result.
    struct TCase {
        TBrushMethod Method;
        TColor Color;
        TBrushStyle Style;
        bool WithBitmap;
        TBrushStyle CanvasStyle;
        bool Clear;
    } cases[] = {
        {bmHatch, clRed, bsSolid, false, bsSolid, false},
        {bmHatch, clRed, bsCross, false, bsCross, false},
        {bmHatch, clNone, bsSolid, false, bsClear, true},
        {bmHatch, clRed, bsClear, false, bsClear, true},
        {bmGradient, clRed, bsSolid, false, bsClear, false},
        {bmGradient, clNone, bsClear, false, bsClear, false},
        {bmBitmap, clRed, bsSolid, false, bsClear, true},
        {bmBitmap, clRed, bsSolid, true, bsClear, false},
    };
    // A fresh list and brush per row, so no setting carries over between rows.
    for (const TCase& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << int(c.Method) << " " << c.Color << " " << int(c.Style) << " " << c.WithBitmap);
        TPropList list;
        auto* b = list.Add<TBrushProp>("Brush");
        b->SetMethod(c.Method);
        b->SetColor(c.Color);
        b->SetBrushStyle(c.Style);
        // The bitmap is a local; the row expecting it counts as not clear, so the brush must hold
        // what it needs after the local is gone.
        if (c.WithBitmap) {
            TBitmap bmp(2, 2);
            b->SetBitmap(&bmp);
        }
        QImage image(4, 4, QImage::Format_RGB32);
        TQtCanvas canvas(&image);
        // Only hatch brushes keep their own style on the canvas; gradient and bitmap brushes leave
        // the canvas brush clear, while the colour is passed through in every row.
        b->Setup(&canvas, 100);
        EXPECT_EQ(canvas.Brush().Style, c.CanvasStyle);
        EXPECT_EQ(canvas.Brush().Color, c.Color);
        EXPECT_EQ(b->IsClear(), c.Clear);
        // Every non-hatch method is painted by the alternate path, whatever the colour or bitmap.
        EXPECT_EQ(b->IsPaintAlternate(), c.Method != bmHatch);
    }
}

TEST(BrushProp, TransformGradientOverRotationAndMirror)
{
    // Two distinct colours, so a swap of begin and end is visible.
    const TColor A = clRed, B = clBlue;
    // Each row: the start style, a rotation in degrees, whether to mirror, the resulting style and
    // whether begin and end colours swap.
    struct TCase {
        TGradientStyle Style;
        int32_t Rotation;
        bool Mirror;
        TGradientStyle Result;
        bool Swapped;
    } cases[] = {
        {gsHorizontal, 0, false, gsHorizontal, false},
        {gsHorizontal, 0, true, gsHorizontal, true},
        {gsHorizontal, 90, false, gsVertical, true},
        {gsHorizontal, 90, true, gsVertical, false},
        {gsHorizontal, 180, false, gsHorizontal, true},
        {gsHorizontal, 270, false, gsVertical, false},
        {gsHorizontal, -90, false, gsVertical, false},
        {gsHorizontal, 450, false, gsVertical, true},
        {gsHorizontal, 315, false, gsHorizontal, false}, // 3.5 quarters round to 4
        {gsHorizontal, 45, false, gsHorizontal, false},  // 0.5 rounds to the even 0
        {gsHorizontal, 135, false, gsHorizontal, true},  // 1.5 rounds to 2
        {gsHorizontal, -315, false, gsHorizontal, false},
        {gsVertical, 0, true, gsVertical, false},
        {gsVertical, 90, false, gsHorizontal, false},
        {gsVertical, 180, false, gsVertical, true},
        {gsVertical, 270, false, gsHorizontal, true},
        {gsVertical, -90, true, gsHorizontal, true},
        {gsSquare, 90, true, gsSquare, false},
        {gsElliptic, 180, false, gsElliptic, false},
        {gsTopLeft, 90, false, gsBottomLeft, false},
        {gsTopLeft, 180, false, gsBottomRight, false},
        {gsTopLeft, 270, false, gsTopRight, false},
        {gsTopLeft, -90, false, gsTopRight, false},
        {gsTopLeft, 0, true, gsTopRight, false},
        {gsTopLeft, 90, true, gsTopLeft, false},
        {gsBottomLeft, 0, true, gsBottomRight, false},
        {gsBottomRight, 90, false, gsTopRight, false},
        {gsTopRight, 90, false, gsTopLeft, false},
        {gsTopRight, 450, true, gsBottomLeft, false},
    };
    // Transform applies only to a gradient brush, so each row sets bmGradient first.
    for (const TCase& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << int(c.Style) << " rotated " << c.Rotation << (c.Mirror ? " mirrored" : ""));
        TPropList list;
        auto* b = list.Add<TBrushProp>("Brush");
        b->SetMethod(bmGradient);
        b->SetGradStyle(c.Style);
        b->SetGradBeginColor(A);
        b->SetGradEndColor(B);
        // Rotations are counted in quarter turns, rounded half to even as the row comments show;
        // 450 behaves as 90 and -90 as 270, and 315 rounds to a full turn.
        b->Transform(c.Rotation, c.Mirror);
        EXPECT_EQ(b->GradStyle(), c.Result);
        EXPECT_EQ(b->GradBeginColor(), c.Swapped ? B : A);
        EXPECT_EQ(b->GradEndColor(), c.Swapped ? A : B);
    }
    // Only gradients turn.
    TPropList list;
    // The default brush is not a gradient, so Transform must leave style and colours untouched.
    auto* hatch = list.Add<TBrushProp>("Brush");
    hatch->SetGradBeginColor(A);
    hatch->SetGradEndColor(B);
    hatch->Transform(90, false);
    EXPECT_EQ(hatch->GradStyle(), gsHorizontal);
    EXPECT_EQ(hatch->GradBeginColor(), A);
}

// The bitmap as a value: its stored data (a size and the BMP file), set back
// into another brush; the kept mask settings apply to a bitmap given, and a
// change of the bitmap's transparency comes back into the property.
TEST(BrushProp, BitmapValueAndMask)
{
    // Exercises the Bitmap value: empty and not stored at first, then stored, copied as bytes into
    // another brush, replaced by a non-byte value and rejected when damaged.
    TPropList list;
    auto* b = list.Add<TBrushProp>("Brush");
    // With no bitmap the value is an empty byte array and nothing is written for it.
    EXPECT_TRUE(b->GetPropValue("Bitmap").AsByteArray().isEmpty());
    EXPECT_FALSE(b->IsPropStored("Bitmap"));
    b->SetBitmapMaskColor(clLime);
    b->SetBitmapMasked(true);
    TBitmap bmp(3, 2);
    bmp.Fill(clRed);
    bmp.SetPixel(1, 1, clLime);
    // The mask colour and flag were set before the bitmap, and are applied to it when it arrives,
    // so the held bitmap comes back transparent on lime.
    b->SetBitmap(&bmp);
    ASSERT_NE(b->Bitmap(), nullptr);
    EXPECT_TRUE(b->Bitmap()->Transparent());
    EXPECT_EQ(b->Bitmap()->TransparentColor(), clLime);
    EXPECT_TRUE(b->IsPropStored("Bitmap"));

    // Stored layout: a four-byte size followed by the BMP file, whose data starts with "BM".
    const QByteArray data = b->GetPropValue("Bitmap").AsByteArray();
    ASSERT_GT(data.size(), 4);
    EXPECT_EQ(data.mid(4, 2), QByteArray("BM"));
    // The size is read little-endian, low byte first; it must equal the bytes after it, so for a
    // 120-byte value it would read 116.
    const uint32_t size =
        uint8_t(data[0]) | uint8_t(data[1]) << 8 | uint8_t(data[2]) << 16 | uint32_t(uint8_t(data[3])) << 24;
    EXPECT_EQ(qsizetype(size), data.size() - 4);

    auto* other = list.Add<TBrushProp>("Other");
    // Setting the raw bytes into a second brush rebuilds the image, so the lime pixel at (1,1) and
    // red elsewhere come back.
    other->SetPropValue("Bitmap", TVariant(data));
    ASSERT_NE(other->Bitmap(), nullptr);
    EXPECT_EQ(other->Bitmap()->GetPixel(1, 1), clLime);
    EXPECT_EQ(other->Bitmap()->GetPixel(2, 0), clRed);
    // A value that is text rather than bytes clears the bitmap instead of raising.
    other->SetPropValue("Bitmap", TVariant(QStringLiteral("not data")));
    EXPECT_EQ(other->Bitmap(), nullptr);
    // This value claims 16 bytes of data after the size but carries only four, so reading fails
    // with EReadError and the bitmap stays cleared.
    EXPECT_THROW(other->SetPropValue("Bitmap", TVariant(QByteArray("\x10\0\0\0BMxx", 8))), EReadError);
    EXPECT_EQ(other->Bitmap(), nullptr);

    // A linked bitmap is not stored as data.
    b->SetBitmapLinkName("pics/none.bmp");
    EXPECT_FALSE(b->IsPropStored("Bitmap"));
}

// ---------------------------------------------------------------------------
// Line cap

TEST(LineCapProp, ActualSize)
{
    // Each row: whether the size is fixed, the cap size, pen width, scale and the expected actual
    // size.
    struct TCase {
        bool Fixed;
        int32_t Size, PenWidth, Scale, Expected;
    } cases[] = {
        {true, 8000, 1000, 1000, 8000},
        {true, 12000, 5000, 1000, 12000},
        {true, 12000, 1000, 500, 6000},
        {true, 10000, 1000, 4000, 40000},
        {false, 20000, 1000, 1000, 8000},
        {false, 8000, 3000, 1000, 12000},
        {false, 8000, 4000, 4000, 32000},
        {false, 8000, 12000, 4000, 48000},
        {false, 8000, 1000, 4000, 26000},
    };
    // With a fixed size the pen width is ignored and the size scales by Scale/1000: 12000 at 500
    // gives 6000 and 10000 at 4000 gives 40000. Unfixed rows follow the pen width instead, so
    // 20000 with a 1000 pen at 1000 gives only 8000.
    for (const TCase& c : cases) {
        TPropList list;
        auto* cap = list.Add<TLineCapProp>("Cap");
        cap->SetFixedSize(c.Fixed);
        cap->SetSize(c.Size);
        EXPECT_EQ(cap->GetActualSize(c.PenWidth, c.Scale), c.Expected)
            << c.Fixed << " " << c.Size << " " << c.PenWidth << " " << c.Scale;
    }
}

// ---------------------------------------------------------------------------
// Pen

TEST(PenProp, PenParamsAndActiveWidth)
{
    // Precondition for the geometric expectations in the table below; the test stops if it fails.
    ASSERT_TRUE(CheckGeometricPenStyles());
    // Each row: the pen settings, the scale, the expected pixel width, canvas style and geometric
    // flag, and the expected active width.
    struct TCase {
        const char* Label;
        TPenStyle Style;
        TColor Color;
        int32_t Width;
        TPenEndCap Cap;
        TPenJoin Join;
        bool SolidAsInside;
        int32_t Scale;
        TPenParams Params;
        int32_t ActiveWidth;
    } cases[] = {
        {"1000 at 100", psSolid, clBlack, 1000, pecRound, pjRound, true, 100, {1, psSolid, false}, 1000},
        {"1000 at 50", psSolid, clBlack, 1000, pecRound, pjRound, true, 50, {1, psSolid, false}, 1000},
        {"400 at 100", psSolid, clBlack, 400, pecRound, pjRound, true, 100, {1, psSolid, false}, 400},
        {"2000 solid inside", psSolid, clBlack, 2000, pecRound, pjRound, true, 100, {2, psInsideFrame, false}, 2000},
        {"2000 solid", psSolid, clBlack, 2000, pecRound, pjRound, false, 100, {2, psSolid, false}, 2000},
        {"1000 at 200 inside", psSolid, clBlack, 1000, pecRound, pjRound, true, 200, {2, psInsideFrame, false}, 1000},
        {"3000 dotted round", psDot, clBlack, 3000, pecRound, pjRound, true, 100, {3, psDot, true}, 3000},
        {"1000 dotted round", psDot, clBlack, 1000, pecRound, pjRound, true, 100, {0, psDot, false}, 1000},
        {"1000 dashed flat", psDash, clBlack, 1000, pecFlat, pjRound, true, 100, {1, psDash, true}, 1000},
        {"3000 solid square", psSolid, clBlack, 3000, pecSquare, pjRound, true, 100, {3, psInsideFrame, true}, 3000},
        {"3000 solid miter", psSolid, clBlack, 3000, pecRound, pjMiter, false, 100, {3, psSolid, true}, 3000},
        {"no colour", psSolid, clNone, 3000, pecRound, pjRound, true, 100, {0, psClear, false}, 0},
        {"clear", psClear, clBlack, 3000, pecFlat, pjRound, true, 100, {0, psClear, false}, 0},
        {"width 0", psSolid, clBlack, 0, pecRound, pjRound, true, 100, {0, psClear, false}, 0},
        {"width -5", psDash, clBlack, -5, pecFlat, pjMiter, true, 100, {0, psClear, false}, -5},
        {"3000 dotted at 25", psDot, clBlack, 3000, pecRound, pjRound, true, 25, {0, psDot, false}, 3000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPropList list;
        auto* pen = list.Add<TPenProp>("Pen");
        pen->SetPenStyle(c.Style);
        pen->SetColor(c.Color);
        pen->SetWidth(c.Width);
        pen->SetEndCap(c.Cap);
        pen->SetJoin(c.Join);
        pen->SetSolidAsInside(c.SolidAsInside);
        // The table is the reference for these parameters: widths round to pixels at the scale, a
        // missing colour, clear style or zero width all give a clear pen of width 0, and some wide
        // or non-round pens become geometric.
        const TPenParams p = pen->GetPenParams(c.Scale);
        EXPECT_EQ(p.Width, c.Params.Width);
        EXPECT_EQ(p.Style, c.Params.Style);
        EXPECT_EQ(p.Geometric, c.Params.Geometric);
        EXPECT_EQ(pen->GetActiveWidth(), c.ActiveWidth);

        QImage image(4, 4, QImage::Format_RGB32);
        TQtCanvas canvas(&image);
        // The mode is set after the parameters are read, so Setup must copy it to the canvas
        // without it affecting width or style.
        pen->SetMode(pmXor);
        pen->Setup(&canvas, c.Scale);
        EXPECT_EQ(canvas.Pen().Width, c.Params.Width);
        EXPECT_EQ(canvas.Pen().Style, c.Params.Style);
        EXPECT_EQ(canvas.Pen().Geometric, c.Params.Geometric);
        EXPECT_EQ(canvas.Pen().Mode, pmXor);
        // End cap and join only reach the canvas for geometric pens, so they are compared only in
        // those rows.
        if (c.Params.Geometric) {
            EXPECT_EQ(canvas.Pen().EndCap, c.Cap);
            EXPECT_EQ(canvas.Pen().Join, c.Join);
        }
    }
}

// ---------------------------------------------------------------------------
// Font

TEST(FontProp, HeightAndSizeAt96PixelsPerInch)
{
    // A fresh font starts at 96 pixels per inch with Arial, charset 1 and an edit form.
    TPropList list;
    auto* f = list.Add<TFontProp>("Font");
    EXPECT_EQ(f->PixelsPerInch(), 96);
    EXPECT_EQ(f->FontName(), "Arial");
    EXPECT_EQ(f->Charset(), 1);
    EXPECT_TRUE(f->HasStyle(psHasEditForm));

    // Each row: a size in thousandths of a point, the height it gives, the font's pixel height and
    // the size read back.
    struct TCase {
        int32_t Size, Height, FontHeight, SizeBack;
    } sizes[] = {
        {10000, -13333, -13, 10000},
        {8000, -10667, -10, 8000},
        {12000, -16000, -16, 12000},
        {7500, -10000, -10, 7500},
        {72000, -96000, -96, 72000},
        {-10000, 13333, 13, -10000},
    };
    // Height is -size x 96 / 72 rounded: 10000 gives -13333.33, so -13333; the pixel height
    // truncates to -13, and the size converts back to exactly 10000. A negative size flips the
    // sign of both.
    for (const TCase& c : sizes) {
        f->SetSize(c.Size);
        EXPECT_EQ(f->Height(), c.Height) << c.Size;
        EXPECT_EQ(f->Font().Height, c.FontHeight) << c.Size;
        EXPECT_EQ(f->Size(), c.SizeBack) << c.Size;
    }
    // Height in document units, the font's in pixels (div 1000).
    f->SetHeight(-15999);
    EXPECT_EQ(f->Font().Height, -15);

    // Taking over a font: size x PixelsPerInch x 1000 div 72.
    TFont chosen;
    chosen.Name = "Courier New";
    chosen.PixelsPerInch = 96;
    chosen.SetSize(10);
    chosen.Style = fsItalic;
    chosen.Color = clRed;
    chosen.Charset = RUSSIAN_CHARSET;
    f->AssignFont(chosen);
    // A chosen font of size 10 at 96 ppi gives 10 x 96 x 1000 / 72 = 13333.3, taken as height
    // -13333, along with its name, style, colour and charset.
    EXPECT_EQ(f->Height(), -13333);
    EXPECT_EQ(f->FontName(), "Courier New");
    EXPECT_EQ(f->FontStyle(), fsItalic);
    EXPECT_EQ(f->Color(), clRed);
    EXPECT_EQ(f->Charset(), RUSSIAN_CHARSET);

    // Setup: the height at the scale.
    QImage image(4, 4, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    // The canvas height is the height scaled by scale/100, in pixels, rounded: -13333 at 200 is
    // -26.666, so -27; at 50 it is -6.67, so -7.
    for (const auto& [scale, height] : {std::pair{100, -13}, {200, -27}, {50, -7}, {400, -53}}) {
        f->Setup(&canvas, scale);
        EXPECT_EQ(canvas.Font().Height, height) << scale;
        EXPECT_EQ(canvas.Font().Name, "Courier New");
        EXPECT_EQ(canvas.Font().Color, clRed);
    }
}

// A resolution of 0 or below in a file cannot convert sizes: it is ignored,
// and the size that follows it converts with the resolution there was.
TEST(FontProp, NonPositivePixelsPerInchInFileIsIgnored)
{
    // Both a zero and a negative resolution must be ignored by the loader.
    for (const char* ppi : {"0", "-96"}) {
        TPropList list;
        auto* f = list.Add<TFontProp>("Font");
        const QByteArray file = QStringLiteral(
            "property Font\r\n  PixelsPerInch = %1\r\n  Height = -20000\r\n"
            "  Name = Arial\r\n  Size = 12000\r\nend\r\n")
                                    .arg(QLatin1String(ppi))
                                    .toUtf8();
        // The block sets Height -20000 first and Size 12000 after it, so the later size decides
        // the height.
        LoadStream(list, file);
        EXPECT_EQ(f->PixelsPerInch(), 96) << ppi;
        // With the resolution ignored, 96 stays: 12000 x 96 / 72 = 16000, so the height becomes
        // -16000 and the stored -20000 is overwritten.
        EXPECT_EQ(f->Height(), -16000) << ppi;
        EXPECT_EQ(f->Size(), 12000) << ppi;
    }
    // Another resolution converts with itself.
    TPropList list;
    auto* f = list.Add<TFontProp>("Font");
    // At 120 ppi the same size gives 12000 x 120 / 72 = 20000, so height -20000.
    LoadStream(list, "property Font\r\n  PixelsPerInch = 120\r\n  Size = 12000\r\nend\r\n");
    EXPECT_EQ(f->Height(), -20000);
    EXPECT_EQ(f->Size(), 12000);
}

// A stored font lists its Height and, after it, its Size (worked out from the
// height, rounded): reading the size back must not move the height, in either
// form. -70298 at 96 pixels per inch was read back as -70299.
TEST(FontProp, HeightComesBackExactlyAfterSaveAndLoad)
{
    // Pairs of resolution and height, including positive heights, tiny and very large values, and
    // resolutions other than 96.
    const std::pair<int32_t, int32_t> fonts[] = {
        {96, -70298},
        {96, -13000},
        {96, -13333},
        {96, -1},
        {96, 70298},
        {120, -20001},
        {72, -12345},
        {300, -99999},
        {96, -2147483},
    };
    for (bool binary : {false, true})
        for (const auto& [ppi, height] : fonts) {
            SCOPED_TRACE(
                QStringLiteral("%1 at %2 ppi, %3").arg(height).arg(ppi).arg(binary ? "binary" : "text").toStdString());
            TPropList source;
            auto* saved = source.Add<TFontProp>("Font");
            saved->SetPixelsPerInch(ppi);
            saved->SetHeight(height);
            // The saved block holds both Height and Size, and the load must not let the rounded
            // size shift the exact height.
            const QByteArray bytes = SaveStream(source, binary);
            ASSERT_TRUE(bytes.contains("Size")) << "the size is stored beside the height";

            TPropList target;
            auto* loaded = target.Add<TFontProp>("Font");
            LoadStream(target, bytes);
            EXPECT_EQ(loaded->PixelsPerInch(), ppi);
            // The exact height must survive, together with the pixel height and the derived size.
            EXPECT_EQ(loaded->Height(), height);
            EXPECT_EQ(loaded->Font().Height, saved->Font().Height);
            EXPECT_EQ(loaded->Size(), saved->Size());
        }
    // A size alone, or one that does not match the height before it, still sets the height.
    TPropList list;
    auto* f = list.Add<TFontProp>("Font");
    // Here the size does not match the height before it, so it wins: 9000 x 96 / 72 = 12000,
    // height -12000; setting the same size again leaves it unchanged.
    LoadStream(list, "property Font\r\n  PixelsPerInch = 96\r\n  Height = -70298\r\n  Size = 9000\r\nend\r\n");
    EXPECT_EQ(f->Height(), -12000);
    f->SetSize(f->Size());
    EXPECT_EQ(f->Height(), -12000);
}

// ---------------------------------------------------------------------------
// Background

namespace {

// A picture of the given size.
void LoadPicture(TPictureProp& picture, int32_t w, int32_t h)
{
    // A solid green bitmap of w by h pixels, handed to the picture property; the local is gone
    // after the call.
    TBitmap bmp(w, h);
    bmp.Fill(clGreen);
    picture.SetGraphic(&bmp);
}

} // namespace

TEST(BackgroundOptionsProp, PictureRectangleOverTheOptions)
{
    using O = TBackgroundPictureOption;
    // Builds an options set by OR-ing the flag of each option given, starting from an empty set.
    auto set = [](std::initializer_list<O> options) {
        TBackgroundPictureOptions s = 0;
        for (O o : options)
            s |= BackgroundOption(o);
        return s;
    };
    // Picture rectangles below are computed inside this 200 by 100 target placed at (10,20).
    const TRect target{10, 20, 210, 120}; // 200 x 100
    // Each row: a label, the option set, the scale and the expected rectangle for a 40 by 30
    // picture.
    struct TCase {
        const char* Label;
        TBackgroundPictureOptions Options;
        int32_t Scale;
        TRect Expected;
    } cases[] = {
        {"default: whole target", 112, 100, target},
        {"default at 200", 112, 200, target},
        {"none: own size at origin", 0, 100, {10, 20, 50, 50}},
        {"scaled size", set({bpScaledSize}), 200, {10, 20, 90, 80}},
        {"new size", set({bpNewWidth, bpNewHeight}), 100, {10, 20, 60, 45}},
        {"new size at 200", set({bpNewWidth, bpNewHeight}), 200, {10, 20, 110, 70}},
        {"new size scaled at 200", set({bpNewWidth, bpNewHeight, bpScaledSize}), 200, {10, 20, 210, 120}},
        {"stretch width only", set({bpStretchHoriz}), 100, {10, 20, 210, 50}},
        {"centred", set({bpCenterHoriz, bpCenterVert}), 100, {90, 55, 130, 85}},
        {"centred horizontally", set({bpCenterHoriz}), 100, {90, 20, 130, 50}},
        {"right bottom", set({bpAlignRight, bpAlignBottom}), 100, {170, 90, 210, 120}},
        {"centre wins over right", set({bpCenterHoriz, bpAlignRight}), 100, {90, 20, 130, 50}},
        {"offsets", set({bpOffsetLeft, bpOffsetTop}), 100, {17, 15, 57, 45}},
        {"offsets at 200", set({bpOffsetLeft, bpOffsetTop}), 200, {24, 10, 64, 40}},
        {"offset ignored when stretched", set({bpOffsetLeft, bpOffsetTop, bpStretchHoriz}), 100, {10, 15, 210, 45}},
        {"right then offset", set({bpAlignRight, bpOffsetLeft}), 100, {177, 20, 217, 50}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPropList list;
        auto* bg = list.Add<TBackgroundOptionsProp>("Background");
        auto* picture = list.Add<TPictureProp>("Picture");
        // Before a picture is loaded there is nothing to place, so the rectangle is empty.
        EXPECT_TRUE(bg->CalcPictureRect(*picture, target, 100).IsEmpty()); // no picture yet
        LoadPicture(*picture, 40, 30);
        bg->SetPictureOptions(c.Options);
        // Width 50000 and height 25000 are 50 by 25 at scale 100 (100 by 50 at 200); left 7000 and
        // top -5000 shift by 7 and -5 (14 and -10 at 200).
        bg->SetWidth(50000);
        bg->SetHeight(25000);
        bg->SetLeft(7000);
        bg->SetTop(-5000);
        // Worked rows: centred gives (200-40)/2 = 80 and (100-30)/2 = 35, so (90,55); right-bottom
        // gives 210-40 = 170 and 120-30 = 90; right then offset adds 7 to 170, giving 177.
        EXPECT_EQ(bg->CalcPictureRect(*picture, target, c.Scale), c.Expected);
    }
}
