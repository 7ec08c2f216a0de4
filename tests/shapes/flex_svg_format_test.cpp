/*
 * Checks the SVG exporter at three levels: the helpers that turn units, colours and font faces
 * into text; the whole file for an empty page, for gradient definitions and for export through the
 * file-format registry; and real shapes built by their stored class names. Shape output is checked
 * line by line, for well-formed XML with xmllint, and by rendering with rsvg-convert and comparing
 * with the panel's own painting. Tests that need a tool skip when it is missing, and shape tests
 * skip when their class is not registered in the build. FlexSvgTest gives the page 200 x 120 SVG
 * units (1000 document units each), and FlexSvgShapesTest adds helpers that make and style
 * objects.
 */
#include "shapes/flex_svg_format.h"

#include "format_test_util.h"
#include "library_classes.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/graphic_props.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnex::test {
namespace {

// An object with a brush that is none of the exported kinds: its gradient is
// defined, no element is written for it.
class TTestBrushed : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestBrushed, TFlexControl)
public:
    // Null until CreateProperties adds the prop.
    TBrushProp* BrushProp = nullptr;

protected:
    using TFlexControl::TFlexControl;
    // The "Brush" prop is what makes the exporter write a gradient definition for this object.
    void CreateProperties() override
    {
        TFlexControl::CreateProperties();
        BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    }
    // The object is made visible because hidden objects are left out of the export.
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

class FlexSvgTest : public FlexPanelTest {
protected:
    FlexSvgTest()
    {
        RegisterFormatTestClasses();
        RegisterLibraryClasses();
        RegisterControlClass(ControlClassOf<TTestBrushed>());
        // The page is 200000 x 120000 document units, written as width "200" and height "120".
        Panel.SetDocWidth(200 * 1000);
        Panel.SetDocHeight(120 * 1000);
    }
    QString Svg() { return QString::fromUtf8(ExportSvg(Panel)); }
    // The exporter ends its lines with CRLF, so that is the separator used here.
    QStringList Lines() { return Svg().split(QStringLiteral("\r\n")); }
    TTestBrushed* Gradient(TGradientStyle style, const QString& name = QString())
    {
        auto* c = NewObject<TTestBrushed>();
        if (!name.isEmpty())
            c->SetName(name);
        c->BrushProp->SetMethod(bmGradient);
        c->BrushProp->SetGradStyle(style);
        // TColor keeps red in the low byte, so 0x332211 is written as rgb(17,34,51).
        c->BrushProp->SetGradBeginColor(clRed);
        c->BrushProp->SetGradEndColor(0x332211);
        return c;
    }
    // The directory and the files written into it are removed with the fixture.
    QTemporaryDir Dir;
    QString WriteSvg()
    {
        // The export is written to a file because the external tools take a path.
        const QString file = Dir.filePath(QStringLiteral("doc.svg"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(ExportSvg(Panel));
        return file;
    }
};

TEST(SvgText, UnitsAreThousandthsWithThreeDecimalsWhenNeeded)
{
    // Whole numbers lose their decimals, and the rest keep exactly three: 1500 gives "1.500" and
    // 1005 gives "1.005". −500 keeps its sign as "-0.500". INT32_MIN is written in full as
    // "-2147483.648".
    const std::pair<int64_t, const char*> cases[] = {{0, "0"}, {1000, "1"}, {1500, "1.500"}, {1005, "1.005"},
        {2000, "2"}, {-1500, "-1.500"}, {-500, "-0.500"}, {999, "0.999"}, {-2000, "-2"}, {INT32_MIN, "-2147483.648"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SvgUnitStr(value), QLatin1String(text)) << value;
}

TEST(SvgText, ColoursHaveTheirNamesOrRgb)
{
    // The colours are in 0xBBGGRR, so 0x0000FF is red and 0xFF0000 is blue. Sixteen named colours
    // keep their names, and any other value becomes rgb(r,g,b), for example 0x030201 becomes
    // rgb(1,2,3).
    const std::pair<TColor, const char*> cases[] = {{0x000000, "black"}, {0x000080, "maroon"}, {0x0000FF, "red"},
        {0x008000, "green"}, {0x008080, "olive"}, {0x00FF00, "lime"}, {0x00FFFF, "yellow"}, {0x800000, "navy"},
        {0x800080, "purple"}, {0x808000, "teal"}, {0x808080, "gray"}, {0xC0C0C0, "silver"}, {0xFF0000, "blue"},
        {0xFF00FF, "fuchsia"}, {0xFFFFFF, "white"}, {0x030201, "rgb(1,2,3)"}, {0x00C0FF, "rgb(255,192,0)"}};
    for (const auto& [color, text] : cases) {
        EXPECT_EQ(SvgColorStr(color, false), QLatin1String(text));
        // With true, the same text is wrapped in double quotes, ready to be used as an attribute
        // value.
        EXPECT_EQ(SvgColorStr(color, true), QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"'));
    }
    // A system colour is written as what it stands for.
    EXPECT_EQ(SvgColorStr(clWindowText, false), SvgColorStr(ColorToRGB(clWindowText), false));
    // A resolved system colour must be written without a minus sign.
    EXPECT_FALSE(SvgColorStr(clBtnFace, false).contains(QStringLiteral("-")));
}

TEST(SvgText, ChineseFacesGetLatinFamilies)
{
    EXPECT_EQ(SvgFontFamily(QStringLiteral("黑体")), QStringLiteral("SimHei"));
    EXPECT_EQ(SvgFontFamily(QStringLiteral("华文彩云")), QStringLiteral("STCaiyun"));
    EXPECT_EQ(SvgFontFamily(QStringLiteral("隶书")), QStringLiteral("LiSu"));
    // A face with no entry in the table passes through unchanged.
    EXPECT_EQ(SvgFontFamily(QStringLiteral("Liberation Sans")), QStringLiteral("Liberation Sans"));
}

TEST_F(FlexSvgTest, EmptyDocumentIsTheFrameAndTheBackground)
{
    EXPECT_EQ(Svg(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\">\r\n"
                                    "<defs>\r\n"
                                    "</defs>\r\n"
                                    "<rect x=\"0\" y=\"0\" width=\"200\" height=\"120\" fill=\"white\" stroke=\"none\" "
                                    "stroke-width=\"0\" />\r\n"
                                    "</svg>"));
}

TEST_F(FlexSvgTest, GradientBrushesAreDefinedWithTheVectorOfTheirStyle)
{
    const char* const vectors[] = {"x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"", "x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"",
        "x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0\"", "cx=\"0.5\" cy=\"0.5\" r=\"0.5\" fx=\"0.5\" fy=\"0.5\"",
        "x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"", "x1=\"1\" y1=\"0\" x2=\"0\" y2=\"1\"",
        "x1=\"0\" y1=\"1\" x2=\"1\" y2=\"0\"", "x1=\"1\" y1=\"1\" x2=\"0\" y2=\"0\""};
    // vectors is indexed by the style value, with eight entries running from gsHorizontal to
    // gsBottomRight.
    for (int style = gsHorizontal; style <= gsBottomRight; ++style) {
        SCOPED_TRACE(style);
        // The children are cleared so that each pass exports exactly one gradient.
        Scheme()->ClearChildren();
        TTestBrushed* c = Gradient(static_cast<TGradientStyle>(style), QStringLiteral("G"));
        const QStringList lines = Lines();
        ASSERT_GE(lines.size(), 7);
        const QString element =
            style == gsElliptic ? QStringLiteral("radialGradient") : QStringLiteral("linearGradient");
        // The id is the object's name followed by its ID and "_Brush", so "G" with ID 5 gives
        // "G5_Brush".
        const QString id = QStringLiteral("G%1_Brush").arg(c->GetID());
        EXPECT_EQ(lines[3], QStringLiteral("<%1 id=\"%2\" gradientUnits=\"objectBoundingBox\" %3>")
                                .arg(element, id, QLatin1String(vectors[style])));
        // The elliptic style has the end colour at the centre.
        const bool swap = style == gsElliptic;
        EXPECT_EQ(lines[4], QStringLiteral("<stop offset=\"0%\" style=\"stop-color:%1; stop-opacity:1\"/>")
                                .arg(swap ? "rgb(17,34,51)" : "red"));
        EXPECT_EQ(lines[5], QStringLiteral("<stop offset=\"100%\" style=\"stop-color:%1; stop-opacity:1\"/>")
                                .arg(swap ? "red" : "rgb(17,34,51)"));
        EXPECT_EQ(lines[6], QStringLiteral("</%1>").arg(element));
    }
}

TEST_F(FlexSvgTest, GradientIdsStayDistinctWhenNamesAndIDsRunTogether)
{
    // "Щ" with ID 7100 and "Ж7" with ID 100 both make "_7100_Brush" once the
    // letters outside ASCII are replaced: the second gradient gets an id of
    // its own, else its object would be filled with the first one's colours.
    TTestBrushed* first = Gradient(gsHorizontal, QStringLiteral("Щ"));
    // The IDs are asserted because the clash only arises if both SetID calls take effect.
    first->SetID(7100);
    TTestBrushed* second = Gradient(gsVertical, QStringLiteral("Ж7"));
    second->SetID(100);
    ASSERT_EQ(first->GetID(), 7100u);
    ASSERT_EQ(second->GetID(), 100u);
    const QString svg = Svg();
    QStringList ids;
    // The pattern matches both linearGradient and radialGradient, since both end in "Gradient".
    const QRegularExpression id(QStringLiteral("Gradient id=\"([^\"]*)\""));
    for (auto it = id.globalMatch(svg); it.hasNext();)
        ids << it.next().captured(1);
    ASSERT_EQ(ids.size(), 2) << svg.toStdString();
    // The first gradient keeps its plain id; only the later one is changed.
    EXPECT_EQ(ids[0], QStringLiteral("_7100_Brush")) << svg.toStdString();
    EXPECT_NE(ids[0], ids[1]) << svg.toStdString();
}

TEST_F(FlexSvgTest, NoGradientForAnObjectWithoutIDOrWithAClearBrush)
{
    TTestBrushed* noId = Gradient(gsVertical);
    // ID 0 is how an object without an ID is made here.
    noId->SetID(0);
    ASSERT_EQ(noId->GetID(), 0u);
    TTestBrushed* clear = Gradient(gsVertical);
    clear->BrushProp->SetBrushStyle(bsClear);
    // Neither object may produce a gradient definition.
    EXPECT_FALSE(Svg().contains(QStringLiteral("Gradient")));
}

TEST_F(FlexSvgTest, NamesMakeSafeIdsAndTheFileIsWellFormed)
{
    // The name holds XML special characters, quotes, a space and a letter outside ASCII.
    Gradient(gsHorizontal, QStringLiteral("a&b<\"c\" д"));
    const QString svg = Svg();
    const QRegularExpression id(QStringLiteral("id=\"([^\"]*)\""));
    const QRegularExpressionMatch m = id.match(svg);
    ASSERT_TRUE(m.hasMatch());
    // The first id in the file must have the form of an XML name: a letter or underscore, then
    // letters, digits, '_', '.' or '-'.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$")).match(m.captured(1)).hasMatch())
        << m.captured(1).toStdString();
    // MissingTool returns a reason when the tool cannot be run, and an empty string otherwise.
    if (const QString missing = MissingTool(QStringLiteral("xmllint")); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QString output;
    EXPECT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), WriteSvg()}, output))
        << output.toStdString();
}

TEST_F(FlexSvgTest, BackgroundRendersInThePageBrushColour)
{
    if (const QString missing = MissingTool(QStringLiteral("rsvg-convert")); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // The page background takes the colour of the scheme's own "Brush" prop.
    auto* brush = dynamic_cast<TBrushProp*>(Scheme()->Props().GetPropByName(QStringLiteral("Brush")));
    ASSERT_NE(brush, nullptr);
    brush->SetColor(0x40C0E0);
    const QString png = Dir.filePath(QStringLiteral("doc.png"));
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, WriteSvg()}, output))
        << output.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(200, 120));
    // The centre pixel of the rendered page must show the brush colour.
    EXPECT_EQ(PanelPixel(image, 100, 60), TColor(0x40C0E0));
}

TEST_F(FlexSvgTest, ExportThroughTheRegistryWritesTheSameTextAndOnlyForSvg)
{
    Gradient(gsSquare);
    const TFlexFileExtension* svg = FileFormatRegistry().Find(QStringLiteral("svg"), skExport);
    ASSERT_NE(svg, nullptr);
    TMemoryStream stream;
    // Export through the registry entry must give the same bytes as ExportSvg.
    ExportDocument(stream, Panel, *svg);
    EXPECT_EQ(stream.ToByteArray(), ExportSvg(Panel));
    TFlexSvgFormat format(nullptr);
    TFlexFileExtension other = *svg;
    other.Extension = QStringLiteral("svgz");
    TMemoryStream none;
    // A copy of the entry with another extension is refused with EFlexFileFormatError.
    EXPECT_THROW(format.ExportToStream(none, Panel, nullptr, other), EFlexFileFormatError);
    // Nothing reaches the stream before the refusal.
    EXPECT_EQ(none.Size(), 0);
}

// The document's shapes, made by their stored class names: each kind that this
// build registers (the test needs at least one).
class FlexSvgShapesTest : public FlexSvgTest {
protected:
    // Returns nullptr when the class is not registered, so callers can skip. Made counts the
    // objects that were created.
    TFlexControl* Make(const char* className, const TRect& rect)
    {
        TFlexControlClass cls = FindControlClass(QLatin1String(className));
        if (!cls)
            return nullptr;
        // The object is put on the panel's scheme and layer.
        TFlexControl* c = ::varnex::CreateControl(cls, &Panel, Scheme(), Layer());
        c->SetDocRect(rect);
        ++Made;
        return c;
    }
    // Returns null when there is no prop of that name or it has another type.
    template <class P>
    static P* Prop(TFlexControl* c, const char* name)
    {
        return dynamic_cast<P*>(c->Props().GetPropByName(QLatin1String(name)));
    }
    // Each setting is applied only if the class has that prop.
    void Filled(TFlexControl* c, TColor color, int32_t penWidth)
    {
        if (auto* brush = Prop<TBrushProp>(c, "Brush")) {
            brush->SetColor(color);
            brush->SetBrushStyle(bsSolid);
        }
        if (auto* pen = Prop<TPenProp>(c, "Pen"))
            pen->SetWidth(penWidth);
    }
    // Makes one or more objects of each kind: a plain box, a rounded box, an ellipse, a closed and
    // an open curve, a connector and a text. Each is guarded, so unregistered kinds are left out.
    void Drawing()
    {
        if (TFlexControl* box = Make("TFlexBox", {10000, 10000, 60000, 50000}))
            Filled(box, clYellow, 3000);
        if (TFlexControl* round = Make("TFlexBox", {70000, 10000, 110000, 50000})) {
            Filled(round, clAqua, 1000);
            Prop<TIntProp>(round, "Roundness")->SetValue(16000);
        }
        if (TFlexControl* ellipse = Make("TFlexEllipse", {120000, 10000, 190000, 50000}))
            Filled(ellipse, clBlue, 1000);
        if (TFlexControl* curve = Make("TFlexCurve", {10000, 60000, 70000, 110000})) {
            // ptEndNodeClose closes the figure, so it can be filled.
            curve->SetPointsEx({{0, 50000}, {30000, 0}, {60000, 50000}}, {ptNode, ptNode, ptEndNodeClose});
            Filled(curve, clGreen, 1000);
        }
        if (TFlexControl* line = Make("TFlexCurve", {80000, 60000, 140000, 110000})) {
            line->SetPointsEx({{0, 0}, {30000, 50000}, {60000, 0}}, {ptNode, ptNode, ptEndNode});
            if (auto* pen = Prop<TPenProp>(line, "Pen")) {
                pen->SetWidth(6000);
                pen->SetColor(clRed);
            }
            for (const char* cap : {"BeginCap", "EndCap"})
                if (auto* prop = Prop<TLineCapProp>(line, cap))
                    prop->SetCapStyle(1);
        }
        if (TFlexControl* connector = Make("TFlexConnector", {150000, 100000, 195000, 115000})) {
            // An L-shaped connector, three points long.
            connector->SetPointsEx({{0, 0}, {45000, 0}, {45000, 15000}}, {ptNode, ptNode, ptEndNode});
            if (auto* pen = Prop<TPenProp>(connector, "Pen"))
                pen->SetWidth(3000);
        }
        if (TFlexControl* text = Make("TFlexText", {145000, 60000, 195000, 95000})) {
            Prop<TStrListProp>(text, "Text")->SetText(QStringLiteral("Ток & <КЗ>"));
            if (auto* autoSize = Prop<TBoolProp>(text, "AutoSize"))
                autoSize->SetValue(false);
            // The rect is set again once AutoSize is off, so the text ends with these extents.
            text->SetDocRect({145000, 60000, 195000, 95000});
        }
    }
    int Made = 0;
};

TEST_F(FlexSvgShapesTest, EveryShapeKindParsesAndRendersAsWePaintIt)
{
    Drawing();
    // With no shape made there is nothing to compare.
    if (Made == 0)
        GTEST_SKIP() << "no shape class is registered in this build";
    const QString svg = Svg();
    if (FindControlClass(QStringLiteral("TFlexText"))) {
        // The text's & and < must be written as entities.
        EXPECT_TRUE(svg.contains(QStringLiteral("&amp; &lt;"))) << svg.toStdString();
    }
    for (const char* tool : {"xmllint", "rsvg-convert"})
        if (const QString missing = MissingTool(QLatin1String(tool)); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    const QString file = WriteSvg();
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(QStringLiteral(VARNEX_TEST_OUTPUT "/svg_shapes.svg"));
    // The SVG and both pictures are kept in the test output directory so a failure can be looked
    // at.
    QFile::copy(file, QStringLiteral(VARNEX_TEST_OUTPUT "/svg_shapes.svg"));
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, output)) << output.toStdString();
    const QString png = Dir.filePath(QStringLiteral("doc.png"));
    ASSERT_TRUE(RunTool(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, file}, output))
        << output.toStdString();
    QImage theirs(png);
    ASSERT_EQ(theirs.size(), QSize(200, 120));
    // The rendered image is converted to RGB32 so it can be compared with the panel's picture.
    theirs = theirs.convertToFormat(QImage::Format_RGB32);
    const QImage ours = PaintDocumentImage(Panel);
    ours.save(QStringLiteral(VARNEX_TEST_OUTPUT "/svg_shapes_ours.png"));
    theirs.save(QStringLiteral(VARNEX_TEST_OUTPUT "/svg_shapes_rsvg.png"));
    // Inside the figures the two pictures agree for all but 2 % of the pixels.
    EXPECT_LT(Mismatch(ours, theirs), 0.02) << svg.toStdString();
}

TEST_F(FlexSvgShapesTest, BoxStrokesFollowThePen)
{
    if (!FindControlClass(QStringLiteral("TFlexBox")))
        GTEST_SKIP() << "TFlexBox is not registered in this build";
    // One pen setting, with the exact tail of the rect line it must produce.
    struct TCase {
        const char* Label;
        TPenStyle Style;
        int32_t Width;
        TColor Color;
        const char* Stroke;
    };
    // A width of 1000 (one unit) writes no stroke-width, while wider pens write it in units text,
    // for example 1500 gives "1.500". psClear and clNone both give stroke="none".
    const TCase cases[] = {
        {"one pixel", psSolid, 1000, clBlack, " stroke=\"black\"/>"},
        {"wider", psSolid, 1500, clRed, " stroke=\"red\" stroke-width=\"1.500\"/>"},
        {"two", psSolid, 2000, 0x102030, " stroke=\"rgb(48,32,16)\" stroke-width=\"2\"/>"},
        {"dash", psDash, 1000, clBlack, " stroke=\"black\" stroke-dasharray=\"4, 2\" />"},
        {"dot", psDot, 1000, clBlack, " stroke=\"black\" stroke-dasharray=\"2, 2\" />"},
        {"dash dot", psDashDot, 1000, clBlack, " stroke=\"black\" stroke-dasharray=\"4, 2, 2, 2\" />"},
        {"dash dot dot", psDashDotDot, 1000, clBlack, " stroke=\"black\" stroke-dasharray=\"4, 2, 2, 2, 2, 2\" />"},
        {"clear", psClear, 1000, clBlack, " stroke=\"none\"/>"},
        {"no colour", psSolid, 1000, clNone, " stroke=\"none\"/>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Scheme()->ClearChildren();
        // The rect's position is written in whole units with the half dropped: 1500 gives x="1",
        // 2500 gives y="2", and the size is 50 x 40.
        TFlexControl* box = Make("TFlexBox", {1500, 2500, 51500, 42500});
        auto* pen = Prop<TPenProp>(box, "Pen");
        pen->SetPenStyle(c.Style);
        pen->SetWidth(c.Width);
        pen->SetColor(c.Color);
        auto* brush = Prop<TBrushProp>(box, "Brush");
        brush->SetColor(clLime);
        brush->SetBrushStyle(bsSolid);
        const QStringList lines = Lines();
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[5], QStringLiteral("<rect x = \"1\" y=\"2\" width=\"50\" height=\"40\"  fill=\"lime\"") +
                                QLatin1String(c.Stroke));
    }
}

TEST_F(FlexSvgShapesTest, HiddenObjectsAndLayersAreLeftOutAsWhenPainting)
{
    TFlexControl* shown = Make("TFlexBox", {0, 0, 10000, 10000});
    if (!shown)
        GTEST_SKIP() << "TFlexBox is not registered in this build";
    TFlexControl* hidden = Make("TFlexBox", {20000, 0, 30000, 10000});
    hidden->SetVisible(false);
    TFlexLayer* other = Panel.Layers()->NewLayer();
    TFlexControl* onHiddenLayer = Make("TFlexBox", {40000, 0, 50000, 10000});
    onHiddenLayer->SetLayer(other);
    // The layer is hidden after the box has been moved onto it.
    other->SetVisible(false);
    QStringList rects;
    // Shape rects are written as "<rect x = " with spaces, unlike the background's x="0", so this
    // prefix picks only the shapes.
    for (const QString& line : Lines())
        if (line.startsWith(QStringLiteral("<rect x = ")))
            rects << line;
    ASSERT_EQ(rects.size(), 1);
    EXPECT_TRUE(rects[0].startsWith(QStringLiteral("<rect x = \"0\" "))) << rects[0].toStdString();
}

TEST_F(FlexSvgShapesTest, GradientBoxIsFilledByItsDefinition)
{
    TFlexControl* box = Make("TFlexBox", {0, 0, 50000, 40000});
    if (!box)
        GTEST_SKIP() << "TFlexBox is not registered in this build";
    box->SetName(QStringLiteral("Feeder"));
    auto* brush = Prop<TBrushProp>(box, "Brush");
    brush->SetMethod(bmGradient);
    brush->SetGradStyle(gsVertical);
    const QString id = QStringLiteral("Feeder%1_Brush").arg(box->GetID());
    const QString svg = Svg();
    // The definition uses the name-and-ID id, and the box fills with url(#id) pointing at it.
    EXPECT_TRUE(svg.contains(QStringLiteral("<linearGradient id=\"%1\"").arg(id))) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral(" style=\"fill:url(#%1)\" stroke=").arg(id))) << svg.toStdString();
}

TEST_F(FlexSvgShapesTest, CurveFiguresAreElementsOfTheirOwnWithBeziersFlattened)
{
    TFlexControl* curve = Make("TFlexCurve", {10000, 10000, 110000, 60000});
    if (!curve)
        GTEST_SKIP() << "TFlexCurve is not registered in this build";
    // A closed triangle, then an open Bezier arch.
    curve->SetPointsEx(
        {{0, 50000}, {20000, 0}, {40000, 50000}, {50000, 50000}, {50000, 0}, {100000, 0}, {100000, 50000}},
        {ptNode, ptNode, ptEndNodeClose, ptNode, ptControl, ptControl, ptEndNode});
    QStringList polygons, polylines;
    for (const QString& line : Lines()) {
        if (line.startsWith(QStringLiteral("<polygon")))
            polygons << line;
        if (line.startsWith(QStringLiteral("<polyline")))
            polylines << line;
    }
    ASSERT_EQ(polygons.size(), 1);
    ASSERT_EQ(polylines.size(), 1);
    // The closed figure becomes a polygon of its three nodes.
    EXPECT_TRUE(polygons[0].endsWith(QStringLiteral("points=\"10,60 30,10 50,60 \"/>"))) << polygons[0].toStdString();
    const QString points = polylines[0].section(QStringLiteral("points=\""), 1).section(QLatin1Char('"'), 0, 0);
    const QStringList vertices = points.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The Bezier segment is flattened into many vertices, from (60, 60) to (110, 60).
    EXPECT_GT(vertices.size(), 8);
    EXPECT_EQ(vertices.front(), QStringLiteral("60,60"));
    EXPECT_EQ(vertices.back(), QStringLiteral("110,60"));
    for (const QString& v : vertices) // no control point is a vertex
        EXPECT_NE(v, QStringLiteral("60,10"));
}

TEST_F(FlexSvgShapesTest, TextIsPlacedByItsAlignmentAndLayout)
{
    TFlexControl* text = Make("TFlexText", {20000, 10000, 120000, 60000});
    if (!text)
        GTEST_SKIP() << "TFlexText is not registered in this build";
    if (auto* autoSize = Prop<TBoolProp>(text, "AutoSize"))
        autoSize->SetValue(false);
    // The rect is set again once AutoSize is off, so the box is 100 x 50 units.
    text->SetDocRect({20000, 10000, 120000, 60000}); // 100 x 50 px
    Prop<TStrListProp>(text, "Text")->SetText(QStringLiteral("Ток"));
    auto* font = Prop<TFontProp>(text, "Font");
    QImage scratch(1, 1, QImage::Format_RGB32);
    TQtCanvas canvas(&scratch);
    // The font is set up on a scratch canvas so the test measures the same width and ascent that
    // the exporter uses.
    font->Setup(&canvas, 100);
    const int32_t width = canvas.TextWidth(QStringLiteral("Ток"));
    // The ascent is the line height minus the descent.
    const int32_t ascent = canvas.TextHeight(QStringLiteral(" ")) - canvas.GetTextMetrics().Descent;
    ASSERT_GT(width, 0);
    struct TCase {
        int Alignment, Layout;
        int32_t X, Y;
    };
    // Alignment 0, 1 and 2 put the text left, right and centred across 100 units. Layout 0, 1 and
    // 2 put the baseline an ascent below the top (10), centred so the baseline is at 60 − (50 −
    // ascent) / 2, or on the bottom edge (60).
    const TCase cases[] = {{0, 0, 20, 10 + ascent}, {1, 0, 20 + 100 - width, 10 + ascent},
        {2, 1, 20 + (100 - width) / 2, 60 - (50 - ascent) / 2}, {0, 2, 20, 60}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Alignment << "/" << c.Layout);
        Prop<TEnumProp>(text, "Alignment")->SetEnumIndex(c.Alignment);
        Prop<TEnumProp>(text, "Layout")->SetEnumIndex(c.Layout);
        const QString svg = Svg();
        EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"%1\" y=\"%2\" ").arg(c.X).arg(c.Y))) << svg.toStdString();
    }
}

TEST_F(FlexSvgShapesTest, TurnedAndMultiLineTextStaysWellFormed)
{
    TFlexControl* text = Make("TFlexText", {10000, 10000, 90000, 60000});
    if (!text)
        GTEST_SKIP() << "TFlexText is not registered in this build";
    Prop<TStrListProp>(text, "Text")->SetText(QStringLiteral("Фидер \"1\"\r\nline <2> & 'три'"));
    if (auto* angle = Prop<TIntProp>(text, "Angle"))
        angle->SetValue(90);
    if (auto* font = Prop<TFontProp>(text, "Font"))
        font->SetFontName(QStringLiteral("黑体"));
    const QString svg = Svg();
    EXPECT_TRUE(svg.contains(QStringLiteral("font-family=\"SimHei\""))) << svg.toStdString();
    // The CRLF becomes a space, double quotes and < > & become entities, and apostrophes stay as
    // they are.
    EXPECT_TRUE(svg.contains(QStringLiteral("Фидер &quot;1&quot; line &lt;2&gt; &amp; 'три'"))) << svg.toStdString();
    if (const QString missing = MissingTool(QStringLiteral("xmllint")); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QString output;
    EXPECT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), WriteSvg()}, output))
        << output.toStdString();
}

} // namespace
} // namespace varnex::test

namespace varnex::test {
namespace {

// Characters that XML 1.0 allows nowhere (U+FFFE, U+FFFF, halves of a
// surrogate pair standing alone) must not reach the file, neither from a text
// nor from a font name; a pair that is whole stays.
TEST_F(FlexSvgShapesTest, CharactersXmlForbidsAreLeftOutOfTextsAndFontNames)
{
    TFlexControl* text = Make("TFlexText", {10000, 10000, 90000, 60000});
    if (!text)
        GTEST_SKIP() << "TFlexText is not registered in this build";
    // The list also includes the control characters U+0001 and U+001F.
    const QChar bad[] = {QChar(0xFFFF), QChar(0xFFFE), QChar(0xD800), QChar(0xDC00), QChar(0x01), QChar(0x1F)};
    // "]]>" inside a text must come out with > escaped.
    QString value = QStringLiteral("a]]>b");
    for (QChar c : bad)
        value += c + QStringLiteral("x");
    // A whole surrogate pair, which must survive.
    value += QString::fromUcs4(U"\U0001F600");
    Prop<TStrListProp>(text, "Text")->SetText(value);
    // The font name carries a noncharacter and a lone low surrogate.
    Prop<TFontProp>(text, "Font")->SetFontName(QStringLiteral("Arial") + QChar(0xFFFF) + QChar(0xDFFF));
    const QByteArray bytes = ExportSvg(Panel);
    const QString svg = QString::fromUtf8(bytes);
    for (QChar c : bad)
        EXPECT_FALSE(svg.contains(c)) << "U+" << std::hex << int(c.unicode());
    // The raw bytes are checked as well as the decoded string.
    EXPECT_FALSE(bytes.contains("\xEF\xBF\xBF")) << "U+FFFF in UTF-8";
    EXPECT_FALSE(bytes.contains("\xEF\xBF\xBE")) << "U+FFFE in UTF-8";
    EXPECT_TRUE(svg.contains(QStringLiteral("a]]&gt;b"))) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QString::fromUcs4(U"\U0001F600"))) << svg.toStdString();
    if (const QString missing = MissingTool(QStringLiteral("xmllint")); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QString output;
    EXPECT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), WriteSvg()}, output))
        << output.toStdString();
}

TEST_F(FlexSvgShapesTest, HugeTextIsPlacedWithoutOverflowAndStaysWellFormed)
{
    // A word of 100 000 letters in the largest font, aligned right and centred
    // in a box of no width at the far left: the placement sums must not
    // overflow (the sanitizers watch) and the file stays well-formed.
    TFlexControl* text = Make("TFlexText", {-2000000000, 0, -2000000000, 60000});
    if (!text)
        GTEST_SKIP() << "TFlexText is not registered in this build";
    if (auto* autoSize = Prop<TBoolProp>(text, "AutoSize"))
        autoSize->SetValue(false);
    text->SetDocRect({-2000000000, 0, -2000000000, 60000});
    // One 100000-letter line, then a line of characters that must be escaped.
    Prop<TStrListProp>(text, "Text")->SetText(QString(100000, QChar(0x0416)) + QStringLiteral("\r\n]]>\"&"));
    Prop<TFontProp>(text, "Font")->SetHeight(-10000000);
    // Values 1 and 2 set both alignment and layout, giving right/centred and centred/bottom in
    // turn.
    for (int alignment : {1, 2}) {
        SCOPED_TRACE(alignment);
        Prop<TEnumProp>(text, "Alignment")->SetEnumIndex(alignment);
        Prop<TEnumProp>(text, "Layout")->SetEnumIndex(alignment);
        const QString svg = Svg();
        // The second line's characters must be escaped and followed by the end of the text
        // element. Only the last 200 characters are shown on failure.
        EXPECT_TRUE(svg.contains(QStringLiteral(" ]]&gt;&quot;&amp; </text>"))) << svg.right(200).toStdString();
    }
    if (const QString missing = MissingTool(QStringLiteral("xmllint")); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QString output;
    EXPECT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), WriteSvg()}, output))
        << output.left(2000).toStdString();
}

} // namespace
} // namespace varnex::test
