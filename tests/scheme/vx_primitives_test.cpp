// The symbol primitives and the drawing-frame shapes: no connector attaches
// to them, the inspector sees their reduced property sets, "Толщина" and
// "Стиль" follow the pen both ways in one undo step, the highlight shows in
// the pen without touching the document, the background is left off paper
// without the background option, the frame shapes store what they must, and
// a picture of all of them for a person to look at.

#include "drawn_scheme.h"

#include "platform/qt_canvas.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_primitives.h"
#include "shapes/shape_test_util.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_history.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

// Exercises the no-link primitives and the frame pieces against their plain counterparts. Each
// test builds a TDrawnScheme or a TTestDocument, acts on it through the panel, the property
// objects and the history, then reads the outcome back. The common check is a round trip:
// SaveDocumentBytes writes the document, a second TDrawnScheme loads the bytes with
// LoadDocumentBytes, and FindNamed finds the object again by the name it was given when placed.
// The two helpers below compare the properties the inspector shows as sorted name lists, so the
// tests never depend on the order in which a class declares its properties. Frame pieces are
// always placed on layer 1.
QStringList VisibleNames(TFlexControl* c)
{
    QStringList names;
    for (int i = 0; i < c->Props().Count(); ++i)
        if (c->Props().GetProp(i)->HasStyle(psVisible))
            names << c->Props().GetPropName(i);
    // Sorting here and in Sorted lets the expected lists be written in any order.
    names.sort();
    return names;
}

// Takes the list by value, so the caller's literal list is sorted as a copy and left as written.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(SchemePrimitives, RegisteredInTheirOrder)
{
    RegisterSchemeElementClasses();
    // The loop below walks the registry in its own order and keeps only these names, so the
    // equality checks both that each class is registered and that they appear in exactly this
    // order.
    const QStringList expected = {"TFlexTextNoLink", "TFlexBoxNoLink", "TFlexEllipseNoLink", "TFlexTriangleNoLink",
        "TFlexCurveNoLink", "TFlexPictureNoLink", "TFlexBackgroundNoLink", "TFlexEllipseNoLink2", "TRLine", "TRCaption",
        "TRText", "TRBox", "TRLineTemp"};
    QStringList registered;
    for (TFlexControlClass cls : FlexControlClasses())
        if (expected.contains(QString::fromLatin1(cls->ClassName())))
            registered << QString::fromLatin1(cls->ClassName());
    EXPECT_EQ(registered, expected);
    // Documents find them by their stored names; the palette by its captions.
    QString caption;
    ASSERT_NE(FindControlClass(QStringLiteral("TFlexBackgroundNoLink")), nullptr);
    // Palette caption index 0 is the palette group; the inspector test later expects the same text
    // in each primitive's group property.
    EXPECT_TRUE(FindControlClass(QStringLiteral("TFlexBackgroundNoLink"))->GetPaletteCaption(0, caption));
    EXPECT_EQ(caption, QStringLiteral("Примитивы"));
    EXPECT_TRUE(FindControlClass(QStringLiteral("TFlexEllipseNoLink2"))->GetPaletteCaption(1, caption));
    EXPECT_EQ(caption, QStringLiteral("Окружность"));
    // The box has no third caption, so asking for index 2 must report failure.
    EXPECT_FALSE(ControlClassOf<TFlexBoxNoLink>()->GetPaletteCaption(2, caption));
}

// ---------------------------------------------------------------------------
// No connector attaches: the same drag that links a connector to the plain
// shape leaves it free over the primitive.

class PrimitiveLinks : public ::testing::Test, public TTestDocument {
protected:
    PrimitiveLinks() : TTestDocument({0, 0, 400, 300}) {}

    // Draws a connector from the client pixel to (300, 250); the object its start is linked to.
    TFlexControl* DrawFrom(TPoint client)
    {
        // The drag is a full mouse sequence: hover at the start, press, move with the left button
        // held to (300, 250), release. The start hover and press are where the panel decides what
        // the connector's first end links to.
        Panel.SetCreatingControlClass(ControlClassOf<TFlexConnector>());
        Panel.MouseMove(0, client.X, client.Y);
        Panel.MouseDown(mbLeft, ssLeft, client.X, client.Y);
        Panel.MouseMove(ssLeft, 300, 250);
        Panel.MouseUp(mbLeft, 0, 300, 250);
        // A newly drawn connector is expected to be the only selected object. Anything else means
        // the drag made no connector, and the EXPECT below records that.
        auto* connector = Panel.GetSelectedCount() == 1 ? dynamic_cast<TFlexConnector*>(Panel.GetSelected(0)) : nullptr;
        EXPECT_NE(connector, nullptr);
        TFlexControl* linked = connector ? connector->LinkAProp->LinkedControl() : nullptr;
        // The connector is freed at once, so every probe starts over an empty panel except for the
        // shape under test and nothing links to a leftover line.
        if (connector)
            connector->Free();
        // Clearing the creating class stops later mouse events in the test from drawing further
        // connectors.
        Panel.SetCreatingControlClass(nullptr);
        return linked;
    }
    // The client pixels of the plain shape's link points.
    std::vector<TPoint> LinkProbe;
};

TEST_F(PrimitiveLinks, NoConnectorAttachesToAnyPrimitive)
{
    struct TCase {
        const char* Name;
        TFlexControlClass Plain;
        TFlexControlClass Primitive;
    };
    const TCase cases[] = {
        {"box", ControlClassOf<TFlexBox>(), ControlClassOf<TFlexBoxNoLink>()},
        {"text", ControlClassOf<TFlexText>(), ControlClassOf<TFlexTextNoLink>()},
        {"ellipse", ControlClassOf<TFlexEllipse>(), ControlClassOf<TFlexEllipseNoLink>()},
        {"ellipse 2", ControlClassOf<TFlexEllipse>(), ControlClassOf<TFlexEllipseNoLink2>()},
        {"triangle", ControlClassOf<TFlexTriangle>(), ControlClassOf<TFlexTriangleNoLink>()},
        {"curve", ControlClassOf<TFlexCurve>(), ControlClassOf<TFlexCurveNoLink>()},
        {"picture", ControlClassOf<TFlexPicture>(), ControlClassOf<TFlexPictureNoLink>()},
        {"background", ControlClassOf<TFlexPicture>(), ControlClassOf<TFlexBackgroundNoLink>()},
        {"frame line", ControlClassOf<TFlexCurve>(), ControlClassOf<TRLine>()},
        {"frame caption", ControlClassOf<TFlexText>(), ControlClassOf<TRCaption>()},
        {"frame text", ControlClassOf<TFlexText>(), ControlClassOf<TRText>()},
        {"frame box", ControlClassOf<TFlexBox>(), ControlClassOf<TRBox>()},
        {"sheet border", ControlClassOf<TFlexCurve>(), ControlClassOf<TRLineTemp>()},
    };
    const TRect rect{40000, 40000, 160000, 120000};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The plain class always comes first in each pair, because its pass fills LinkProbe with
        // the pixels the primitive's pass then tries.
        for (TFlexControlClass cls : {c.Plain, c.Primitive}) {
            TFlexControl* shape = CreateControl(cls, &Panel, Scheme(), Layer());
            ASSERT_NE(shape, nullptr);
            // Both the point list and the rectangle are set, so curves and lines get a path and
            // box-like shapes get a size, and every class ends up over the same area.
            shape->SetPoints({{rect.Left, rect.Top}, {rect.Right, rect.Bottom}});
            shape->SetDocRect(rect);
            if (cls == c.Plain) {
                // Where the plain shape takes a connector.
                ASSERT_GT(shape->GetLinkPointCount(), 0);
                // Link points are relative to the shape's top-left corner, so the document point
                // adds rect.Left and rect.Top. For a point at (0, 40000) that gives (40000,
                // 80000).
                const TPoint p = shape->GetLinkPoint(0);
                const TPoint doc{rect.Left + p.X, rect.Top + p.Y};
                // This proves the drag really does link on the plain shape. Otherwise the nullptr
                // results for the primitive would say nothing.
                EXPECT_EQ(DrawFrom(Panel.DocToClient(doc)), shape);
                for (int i = 0; i < shape->GetLinkPointCount(); ++i) {
                    const TPoint q = shape->GetLinkPoint(i);
                    LinkProbe.push_back(Panel.DocToClient({rect.Left + q.X, rect.Top + q.Y}));
                }
            } else {
                // The primitive exposes no link points. Each pixel where the plain shape took a
                // connector must then leave the connector's start unlinked.
                EXPECT_EQ(shape->GetLinkPointCount(), 0);
                for (const TPoint& at : LinkProbe)
                    EXPECT_EQ(DrawFrom(at), nullptr) << at.X << "," << at.Y;
            }
            shape->Free();
        }
        // Cleared so each case probes only its own plain shape's points.
        LinkProbe.clear();
    }
}

// ---------------------------------------------------------------------------
// Properties, mirrors and highlight in the scheme panel.

class PrimitiveProps : public ::testing::Test {
protected:
    template <class T>
    T* Make(const QString& name = QStringLiteral("P"), int32_t left = 40000, int32_t top = 40000)
    {
        // Make clears the history and the modified flag after placing, so a test that counts steps
        // or checks Modified starts from zero.
        auto* c = S.Place<T>(name, left, top);
        S.Panel.History()->Clear();
        S.Panel.Modified = false;
        return c;
    }
    TDrawnScheme S;
};

TEST_F(PrimitiveProps, TheInspectorSeesTheReducedSetsAndTheRestIsStillStored)
{
    const QStringList outline = {"Name", "Группа", "Элемент", "Толщина", "Стиль"};
    const QStringList picture = {"Name", "Picture", "Transparency", "AutoSize", "Группа", "Элемент"};
    struct TCase {
        TFlexControlClass Class;
        QStringList Shown;
    };
    const TCase cases[] = {
        {ControlClassOf<TFlexBoxNoLink>(), outline},
        {ControlClassOf<TFlexTextNoLink>(), {"Name", "Text", "AutoSize", "Font", "WordWrap", "Angle", "Alignment",
                                                "AutoScaleFontSize", "Layout", "Группа", "Элемент"}},
        {ControlClassOf<TFlexEllipseNoLink>(), outline + QStringList{"BeginAngle", "EndAngle"}},
        {ControlClassOf<TFlexEllipseNoLink2>(), outline + QStringList{"BeginAngle", "EndAngle"}},
        {ControlClassOf<TFlexTriangleNoLink>(), outline + QStringList{"Direction"}},
        {ControlClassOf<TFlexCurveNoLink>(), outline + QStringList{"IsSolid"}},
        {ControlClassOf<TFlexPictureNoLink>(), picture},
        {ControlClassOf<TFlexBackgroundNoLink>(), picture},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class->ClassName());
        TFlexControl* p = S.Panel.CreateControl(c.Class, 0, 0, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(VisibleNames(p), Sorted(c.Shown));
        QString group, caption;
        c.Class->GetPaletteCaption(1, caption);
        // The group property shows palette caption 0 for every primitive, and the element property
        // shows the class's own caption at index 1, fetched just above.
        EXPECT_EQ(p->Props().GetPropByName(QStringLiteral("Группа"))->GetDisplayValue(), QStringLiteral("Примитивы"));
        EXPECT_EQ(p->Props().GetPropByName(QStringLiteral("Элемент"))->GetDisplayValue(), caption);
    }
    // A hidden property keeps its value through a save and a load.
    auto* box = Make<TFlexBoxNoLink>();
    // Brush colour and tag are not among the visible names for a box primitive. The round trip
    // shows hidden properties are still written and read back.
    box->BrushProp->SetColor(0x00FF00);
    box->SetTag(17);
    TDrawnScheme loaded;
    LoadDocumentBytes(loaded.Panel, SaveDocumentBytes(S.Panel, false));
    auto* back = dynamic_cast<TFlexBoxNoLink*>(FindNamed(loaded.Panel, QStringLiteral("P")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BrushProp->Color(), 0x00FF00u);
    EXPECT_EQ(back->GetTag(), 17);
    // The geometry must come back unchanged too, so hiding properties has not dropped Left, Top,
    // Width or Height.
    EXPECT_EQ(back->GetDocRect(), box->GetDocRect());
}

TEST_F(PrimitiveProps, ANewPrimitiveHasItsInitialState)
{
    auto* box = Make<TFlexBoxNoLink>();
    // A new box primitive measures 100000 by 100000 document units.
    EXPECT_EQ(box->GetWidth(), 100000);
    EXPECT_EQ(box->GetHeight(), 100000);
    auto* text = Make<TFlexTextNoLink>();
    EXPECT_EQ(text->GetText(), QStringLiteral("Текст"));
    for (TFlexControl* c : {static_cast<TFlexControl*>(box), static_cast<TFlexControl*>(Make<TFlexCurveNoLink>()),
             static_cast<TFlexControl*>(Make<TFlexEllipseNoLink2>()),
             static_cast<TFlexControl*>(Make<TFlexPictureNoLink>())})
        EXPECT_FALSE(dynamic_cast<IFlexControl*>(c)->GetHighlight());
    EXPECT_EQ(box->PenProp->Color(), VxNormalColor);
    // The thickness mirror shows item "1" for the initial pen, whose width the next test reads as
    // 1000. Style index 0 matches psSolid.
    EXPECT_EQ(box->ThicknessProp->GetDisplayValue(), QStringLiteral("1"));
    EXPECT_EQ(box->LineStyleProp->EnumIndex(), 0);
}

TEST_F(PrimitiveProps, ThicknessAndStyleFollowThePenBothWaysInOneStep)
{
    for (TFlexControlClass cls : {ControlClassOf<TFlexBoxNoLink>(), ControlClassOf<TFlexEllipseNoLink>(),
             ControlClassOf<TFlexTriangleNoLink>(), ControlClassOf<TFlexCurveNoLink>()}) {
        SCOPED_TRACE(cls->ClassName());
        TFlexControl* c = S.Panel.CreateControl(cls, 40000, 40000, false);
        ASSERT_NE(c, nullptr);
        auto* pen = dynamic_cast<TPenProp*>(c->Props().GetPropByName(QStringLiteral("Pen")));
        auto* thickness = dynamic_cast<TEnumProp*>(c->Props().GetPropByName(QStringLiteral("Толщина")));
        auto* style = dynamic_cast<TEnumProp*>(c->Props().GetPropByName(QStringLiteral("Стиль")));
        ASSERT_TRUE(pen && thickness && style);
        THistory* history = S.Panel.History();
        // Cleared after creation so the action count below counts only the two inspector edits.
        history->Clear();

        // Typed in the inspector: the pen follows, one step for both.
        thickness->SetDisplayValue(QStringLiteral("4"));
        // One thickness item is 1000 pen units, so typing "4" gives width 4000.
        EXPECT_EQ(pen->Width(), 4000);
        // Item 2 of the style list maps to psDot. Index 0 is psSolid and index 4 is psDashDotDot,
        // as checked further down.
        style->SetDisplayValue(style->Items().at(2));
        EXPECT_EQ(pen->PenStyle(), psDot);
        // Two edits give exactly two steps. Each step changes both the mirror and the pen, so undo
        // never leaves them disagreeing.
        EXPECT_EQ(history->GetActionCount(), 2);
        EXPECT_TRUE(S.Panel.Modified);
        // Undo runs last-first: the first undo reverts only the style and leaves width 4000, and
        // the second restores width 1000 and the mirror's "1".
        history->Undo();
        EXPECT_EQ(pen->PenStyle(), psSolid);
        EXPECT_EQ(style->EnumIndex(), 0);
        EXPECT_EQ(pen->Width(), 4000);
        history->Undo();
        EXPECT_EQ(pen->Width(), 1000);
        EXPECT_EQ(thickness->GetDisplayValue(), QStringLiteral("1"));
        history->Redo();
        EXPECT_EQ(pen->Width(), 4000);
        EXPECT_EQ(thickness->GetDisplayValue(), QStringLiteral("4"));

        // The pen set itself (a document, a tool): the mirrors follow, no step.
        history->Clear();
        for (const auto& [width, item] : std::vector<std::pair<int32_t, QString>>{
                 {7000, "7"}, {11000, "11"}, {2400, "2"}, {2600, "3"}, {0, "1"}, {50000, "11"}}) {
            pen->SetWidth(width);
            EXPECT_EQ(thickness->GetDisplayValue(), item) << width;
        }
        pen->SetPenStyle(psDashDotDot);
        EXPECT_EQ(style->EnumIndex(), 4);
        // A clear pen has no item: the mirror stays in the list.
        pen->SetPenStyle(psClear);
        EXPECT_EQ(style->EnumIndex(), 4);
        EXPECT_EQ(history->GetActionCount(), 0);
        // An index beyond the items sets the last pen style there is.
        style->SetEnumIndex(9);
        EXPECT_EQ(pen->PenStyle(), psDashDotDot);
        c->Free();
    }
}

TEST_F(PrimitiveProps, SelectionTurnsThePenBlueWithoutAStepAndASavedDocumentHoldsNoHighlight)
{
    auto* box = Make<TFlexBoxNoLink>();
    auto* curve = Make<TFlexCurveNoLink>(QStringLiteral("C"), 200000, 40000);
    auto* text = Make<TFlexTextNoLink>(QStringLiteral("T"), 40000, 200000);
    // The text gets a non-default font colour, so the check after selecting shows the highlight
    // leaves the font alone.
    text->FontProp->SetColor(0x0000FF);
    S.Panel.History()->Clear();
    S.Panel.Modified = false;

    S.Panel.Select(box);
    S.Panel.Select(curve);
    S.Panel.Select(text);
    EXPECT_TRUE(box->GetHighlight());
    // Selecting replaces the pen colour with VxHighlightColor on outline primitives only. The
    // text's pen and font keep theirs.
    EXPECT_EQ(box->PenProp->Color(), VxHighlightColor);
    EXPECT_EQ(curve->PenProp->Color(), VxHighlightColor);
    // The text keeps its colours.
    EXPECT_TRUE(text->GetHighlight());
    EXPECT_EQ(text->FontProp->Color(), 0x0000FFu);
    EXPECT_EQ(text->PenProp->Color(), VxNormalColor);
    // The highlight is display state: no history step and no modified flag. Undo therefore cannot
    // bring a stale colour back.
    EXPECT_EQ(S.Panel.History()->GetActionCount(), 0);
    EXPECT_FALSE(S.Panel.Modified);

    // Saved while selected: loaded black.
    const QByteArray saved = SaveDocumentBytes(S.Panel, false);
    TDrawnScheme loaded;
    LoadDocumentBytes(loaded.Panel, saved);
    // Only the box and the curve are checked. They are the two whose pens turned to the highlight
    // colour.
    for (const char* name : {"P", "C"}) {
        auto* shape = FindNamed(loaded.Panel, QString::fromLatin1(name));
        ASSERT_NE(shape, nullptr) << name;
        auto* pen = dynamic_cast<TPenProp*>(shape->Props().GetPropByName(QStringLiteral("Pen")));
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->Color(), VxNormalColor) << name;
        EXPECT_FALSE(dynamic_cast<IFlexControl*>(shape)->GetHighlight());
    }
    // The text form must not carry the colour line that is injected by hand in the next test.
    EXPECT_FALSE(saved.contains("Color = 16711680"));

    S.Panel.UnselectAll();
    EXPECT_EQ(box->PenProp->Color(), VxNormalColor);
    EXPECT_EQ(curve->PenProp->Color(), VxNormalColor);
    EXPECT_EQ(S.Panel.History()->GetActionCount(), 0);
    EXPECT_FALSE(S.Panel.Modified);
}

TEST_F(PrimitiveProps, ADocumentWithAnotherPenColourLoadsInTheNormalColour)
{
    auto* box = Make<TFlexBoxNoLink>();
    box->ThicknessProp->SetDisplayValue(QStringLiteral("3"));
    QByteArray text = SaveDocumentBytes(S.Panel, false);
    // A document written while the box was selected, by a writer that kept the colour.
    ASSERT_FALSE(text.contains("Color = 16711680"));
    const int at = text.indexOf("property Pen");
    ASSERT_GE(at, 0) << text.toStdString();
    // eol + 1 is the position just past that newline, so the inserted line becomes the first line
    // inside the pen block.
    const int eol = text.indexOf('\n', at);
    text.insert(eol + 1, "      Color = 16711680\r\n");
    TDrawnScheme loaded;
    LoadDocumentBytes(loaded.Panel, text);
    auto* back = dynamic_cast<TFlexBoxNoLink*>(FindNamed(loaded.Panel, QStringLiteral("P")));
    ASSERT_NE(back, nullptr);
    // Loading discards the stored colour for the normal one, yet keeps the width of 3000 that the
    // "3" item set, and the mirror rebuilt from it shows "3" again.
    EXPECT_EQ(back->PenProp->Color(), VxNormalColor);
    EXPECT_EQ(back->PenProp->Width(), 3000);
    EXPECT_EQ(back->ThicknessProp->GetDisplayValue(), QStringLiteral("3"));
}

// ---------------------------------------------------------------------------
// The background on paper.

TEST(SchemeBackground, PaintedOnScreenAndOnPaperOnlyWithTheBackgroundOption)
{
    TDrawnScheme s;
    // The background is placed explicitly on layer 0.
    auto* background = s.Place<TFlexBackgroundNoLink>(QStringLiteral("Фон"), 0, 0, s.Panel.Layers()->GetLayer(0));
    ASSERT_NE(background, nullptr);
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const TBitmap bitmap(red);
    background->PictureProp->SetGraphic(&bitmap);
    background->SetAutoSize(false);
    background->SetDocRect({0, 0, 100000, 80000});

    // Each call paints a fresh white image through the given context and returns the pixel at (50,
    // 40). The check at 855 reads the Picture context as 1000 document units per pixel, so the
    // 100000 by 80000 rectangle covers 100 by 80 pixels and that pixel falls inside it.
    auto paint = [&](TPaintContext context) {
        QImage image(120, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(&image);
        // The clip is overwritten with the whole image, whatever the context factory chose.
        context.ClipRect = {0, 0, 120, 100};
        s.Panel.PaintDocument(canvas, context);
        return image.pixel(50, 40);
    };
    const TRect clip{0, 0, 120, 100};
    // On screen and in a picture export the background always paints red.
    EXPECT_EQ(paint(TPaintContext::Window(clip, 100, {})), qRgb(255, 0, 0));
    EXPECT_EQ(paint(TPaintContext::Picture(clip)), qRgb(255, 0, 0));
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        // The Page context's last argument decides the background: with it red, without it the
        // paper stays white, in both preview and non-preview.
        EXPECT_EQ(paint(TPaintContext::Page(clip, 100, {}, preview, true)), qRgb(255, 0, 0));
        EXPECT_EQ(paint(TPaintContext::Page(clip, 100, {}, preview, false)), qRgb(255, 255, 255));
    }
    // A picture primitive is no background: on paper always.
    background->Free();
    auto* picture = s.Place<TFlexPictureNoLink>(QStringLiteral("Рис"), 0, 0);
    picture->PictureProp->SetGraphic(&bitmap);
    picture->SetAutoSize(false);
    picture->SetDocRect({0, 0, 100000, 80000});
    EXPECT_EQ(paint(TPaintContext::Page(clip, 100, {}, false, false)), qRgb(255, 0, 0));
}

// ---------------------------------------------------------------------------
// The frame shapes.

class FrameShapes : public ::testing::Test {
protected:
    // The text of the document with just this object.
    static QString Saved(TDrawnScheme& s) { return QString::fromUtf8(SaveDocumentBytes(s.Panel, false)); }
    TDrawnScheme S;
};

TEST_F(FrameShapes, InitialStateAndWhatIsNotStored)
{
    TFlexLayer* frame = S.Panel.Layers()->GetLayer(1);
    auto* line = S.Place<TRLine>(QStringLiteral("L"), 0, 0, frame);
    auto* temp = S.Place<TRLineTemp>(QStringLiteral("T"), 0, 0, frame);
    auto* box = S.Place<TRBox>(QStringLiteral("B"), 0, 0, frame);
    auto* caption = S.Place<TRCaption>(QStringLiteral("C"), 0, 0, frame);
    auto* field = S.Place<TRText>(QStringLiteral("F"), 0, 0, frame);
    for (TFlexControl* c : {static_cast<TFlexControl*>(line), static_cast<TFlexControl*>(temp),
             static_cast<TFlexControl*>(box), static_cast<TFlexControl*>(caption)})
        EXPECT_FALSE(c->GetSelectable()) << c->ClassType()->ClassName;
    EXPECT_TRUE(field->GetSelectable());
    EXPECT_EQ(line->PenProp->EndCap(), pecSquare);
    EXPECT_EQ(temp->PenProp->EndCap(), pecSquare);
    EXPECT_EQ(box->PenProp->EndCap(), pecSquare);
    for (TFlexText* t : {static_cast<TFlexText*>(caption), static_cast<TFlexText*>(field)}) {
        EXPECT_EQ(t->FontProp->FontName(), QStringLiteral("Arial"));
        EXPECT_EQ(t->FontProp->Size(), 9000);
    }
    EXPECT_TRUE(caption->GetAutoSize());
    // The dynamic_cast succeeds only because TRLineTemp derives from TRLine. The sheet border
    // therefore shares the line's storage rules checked below.
    EXPECT_TRUE(dynamic_cast<TRLine*>(temp));

    struct TCase {
        TFlexControl* Object;
        QStringList NotStored;
    };
    // The pens they are made with are not stored (a changed one is, below).
    caption->SetText(QStringLiteral("Лист"));
    field->SetText(QStringLiteral("Иванов"));
    field->SetAutoSize(true);
    const TCase cases[] = {
        {line, {"Pen", "Selectable"}},
        {temp, {"Pen", "Selectable"}},
        {box, {"Pen", "Selectable"}},
        {caption, {"Pen", "Selectable", "AutoSize", "Width", "Height", "Font"}},
        {field, {"Pen", "Selectable", "AutoSize", "Font"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Object->ClassType()->ClassName);
        for (const QString& name : c.NotStored) {
            TCustomProp* p = c.Object->Props().GetPropByName(name);
            ASSERT_NE(p, nullptr) << name.toStdString();
            bool stored = true;
            // PropStored takes the flag by reference. It starts true, so false can only come from
            // the class turning storage off for that property.
            c.Object->PropStored(&c.Object->Props(), p, QString(), stored);
            EXPECT_FALSE(stored) << name.toStdString();
        }
    }
    // A field's size is stored (it is no caption that fits itself).
    field->SetAutoSize(false);
    bool stored = true;
    // With autosize off, the field's width is stored. The caption never stores Width or Height, as
    // in its case above.
    field->PropStored(&field->Props(), field->WidthProp, QString(), stored);
    EXPECT_TRUE(stored);
    // The text of the document: no pen, no font in Arial 9000, but the text.
    const QString document = Saved(S);
    // No "Font" anywhere in the text: the frame font of Arial 9000 is what both text pieces are
    // made with, so it is left out.
    EXPECT_FALSE(document.contains(QStringLiteral("Font"))) << document.toStdString();
    EXPECT_FALSE(document.contains(QStringLiteral("property Pen"))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("Иванов")));
}

// A title block drawn with thick outer lines and thin inner ones keeps them
// through a save and a load in both forms; only the colour (the selection's)
// is never stored. A piece with the pen it is made with stores no pen, and
// loads that pen back.
TEST_F(FrameShapes, AThickOrDashedFrameLineOrBoxKeepsItsPen)
{
    struct TCase {
        const char* Name;
        TFlexControlClass Class;
        std::function<void(TPenProp*, TFlexControl*)> Change;
        int32_t Width;
        TPenStyle Style;
    };
    // Makes a Change that types the given item into the thickness mirror and ignores the pen
    // argument, so the pen changes only through the mirror.
    auto thickness = [](const char* item) {
        return [item](TPenProp*, TFlexControl* c) {
            c->Props().GetPropByName(QStringLiteral("Толщина"))->SetDisplayValue(QString::fromLatin1(item));
        };
    };
    const TCase cases[] = {
        {"thick line", ControlClassOf<TRLine>(), thickness("3"), 3000, psSolid},
        {"thick box", ControlClassOf<TRBox>(), thickness("5"), 5000, psSolid},
        {"dashed line", ControlClassOf<TRLine>(), [](TPenProp* p, TFlexControl*) { p->SetPenStyle(psDash); }, 1000,
            psDash},
        {"dotted box", ControlClassOf<TRBox>(),
            [](TPenProp* p, TFlexControl*) {
                p->SetPenStyle(psDot);
                p->SetWidth(2000);
            },
            2000, psDot},
        {"border line", ControlClassOf<TRLineTemp>(), [](TPenProp* p, TFlexControl*) { p->SetWidth(1); }, 1, psSolid},
        {"as made", ControlClassOf<TRLine>(), [](TPenProp*, TFlexControl*) {}, 1000, psSolid},
    };
    for (const TCase& c : cases)
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (binary ? " binary" : " text"));
            TDrawnScheme s;
            // A new scheme for each case and form keeps exactly one piece in each saved document.
            TFlexControl* piece = s.Panel.CreateControl(c.Class, 0, 0, false, s.Panel.Layers()->GetLayer(1));
            ASSERT_NE(piece, nullptr);
            piece->SetName(QStringLiteral("P"));
            piece->SetDocRect({4000, 4000, 100000, 60000});
            auto* pen = dynamic_cast<TPenProp*>(piece->Props().GetPropByName(QStringLiteral("Pen")));
            ASSERT_NE(pen, nullptr);
            c.Change(pen, piece);
            // Shown as selected while saved: the colour stays out.
            pen->SetColor(VxHighlightColor);
            const QByteArray saved = SaveDocumentBytes(s.Panel, binary);
            if (!binary) {
                // The pen block is written exactly when width or style differ from the made pen of
                // 1000 and psSolid, so only the "as made" case writes none. It is checked in text
                // form only, where the name can be searched.
                EXPECT_EQ(saved.contains("property Pen"), c.Width != 1000 || c.Style != psSolid) << saved.constData();
            }
            TDrawnScheme loaded;
            LoadDocumentBytes(loaded.Panel, saved);
            TFlexControl* back = FindNamed(loaded.Panel, QStringLiteral("P"));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->ClassType(), piece->ClassType());
            auto* backPen = dynamic_cast<TPenProp*>(back->Props().GetPropByName(QStringLiteral("Pen")));
            ASSERT_NE(backPen, nullptr);
            EXPECT_EQ(backPen->Width(), c.Width);
            EXPECT_EQ(backPen->PenStyle(), c.Style);
            EXPECT_EQ(backPen->EndCap(), pecSquare);
            EXPECT_EQ(backPen->Color(), VxNormalColor);
            // The loaded mirror is rebuilt from the loaded pen, and must show the same item as the
            // piece that was saved.
            EXPECT_EQ(back->Props().GetPropByName(QStringLiteral("Толщина"))->GetDisplayValue(),
                piece->Props().GetPropByName(QStringLiteral("Толщина"))->GetDisplayValue());
            EXPECT_FALSE(back->GetSelectable());
            // Saving the loaded document gives the same bytes, so the round trip is stable in both
            // forms.
            EXPECT_EQ(SaveDocumentBytes(loaded.Panel, binary), SaveDocumentBytes(s.Panel, binary));
        }
}

TEST_F(FrameShapes, AFieldInTheFrameFontStoresNoFontAnotherFontIsStored)
{
    auto* field = S.Place<TRText>(QStringLiteral("F"), 0, 0, S.Panel.Layers()->GetLayer(1));
    auto* caption = S.Place<TRCaption>(QStringLiteral("C"), 0, 40000, S.Panel.Layers()->GetLayer(1));
    EXPECT_FALSE(Saved(S).contains(QStringLiteral("Font")));

    struct TCase {
        const char* Name;
        std::function<void(TFontProp*)> Change;
    };
    const TCase cases[] = {
        {"size", [](TFontProp* f) { f->SetSize(10000); }},
        {"face", [](TFontProp* f) { f->SetFontName(QStringLiteral("Times New Roman")); }},
        {"bold", [](TFontProp* f) { f->SetFontStyle(fsBold); }},
        {"colour", [](TFontProp* f) { f->SetColor(0x0000FF); }},
    };
    for (TFlexText* t : {static_cast<TFlexText*>(field), static_cast<TFlexText*>(caption)})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(t->ClassType()->ClassName) + " " + c.Name);
            c.Change(t->FontProp);
            const QByteArray saved = SaveDocumentBytes(S.Panel, false);
            EXPECT_TRUE(saved.contains("property Font"));
            // And it comes back.
            TDrawnScheme loaded;
            LoadDocumentBytes(loaded.Panel, saved);
            auto* back = dynamic_cast<TFlexText*>(FindNamed(loaded.Panel, t->GetName()));
            ASSERT_NE(back, nullptr);
            // Whole fonts are compared, so face, size, style and colour all survive the round
            // trip.
            EXPECT_TRUE(back->FontProp->Font() == t->FontProp->Font());
            // Back in the frame font: nothing stored again.
            t->FontProp->SetFontName(QStringLiteral("Arial"));
            t->FontProp->SetSize(9000);
            t->FontProp->SetFontStyle(0);
            t->FontProp->SetColor(clBlack);
            EXPECT_FALSE(Saved(S).contains(QStringLiteral("Font")));
        }
}

// ---------------------------------------------------------------------------
// A picture for a person to look at: the primitives in a row, selected and
// not, and a title block made of frame pieces.

TEST(SchemePrimitivePicture, PrimitivesAndFramePieces)
{
    TDrawnScheme s;
    // All coordinates are written in millimetres of 4000 document units. At the 1000 units per
    // pixel used by pixelAt, one millimetre is 4 pixels.
    const int32_t mm = 4000;
    auto* box = s.Place<TFlexBoxNoLink>(QStringLiteral("box"), 10 * mm, 10 * mm);
    box->SetDocRect({10 * mm, 10 * mm, 35 * mm, 30 * mm});
    box->ThicknessProp->SetDisplayValue(QStringLiteral("3"));
    auto* ellipse = s.Place<TFlexEllipseNoLink>(QStringLiteral("ellipse"), 0, 0);
    ellipse->SetDocRect({45 * mm, 10 * mm, 70 * mm, 30 * mm});
    ellipse->LineStyleProp->SetEnumIndex(1);
    auto* triangle = s.Place<TFlexTriangleNoLink>(QStringLiteral("triangle"), 0, 0);
    triangle->SetDocRect({80 * mm, 10 * mm, 100 * mm, 30 * mm});
    triangle->ThicknessProp->SetDisplayValue(QStringLiteral("2"));
    auto* curve = s.Place<TFlexCurveNoLink>(QStringLiteral("curve"), 0, 0);
    curve->SetPoints({{110 * mm, 30 * mm}, {120 * mm, 10 * mm}, {130 * mm, 30 * mm}, {140 * mm, 10 * mm}});
    curve->LineStyleProp->SetEnumIndex(3);
    auto* text = s.Place<TFlexTextNoLink>(QStringLiteral("text"), 10 * mm, 38 * mm);
    text->SetAutoSize(true);
    auto* selected = s.Place<TFlexBoxNoLink>(QStringLiteral("selected"), 45 * mm, 38 * mm);
    selected->SetDocRect({45 * mm, 38 * mm, 70 * mm, 50 * mm});
    // Selecting before painting gives this box the highlighted pen in the picture.
    s.Panel.Select(selected);

    // A small title block of frame pieces.
    TFlexLayer* frame = s.Panel.Layers()->GetLayer(1);
    auto* outer = s.Place<TRBox>(QStringLiteral("frame"), 0, 0, frame);
    outer->SetDocRect({10 * mm, 60 * mm, 140 * mm, 90 * mm});
    outer->ThicknessProp->SetDisplayValue(QStringLiteral("2"));
    // Two thin rows at 70 and 80 mm divide the block. The split at 60 mm, which crosses them, is
    // what the third pixel check hits.
    for (int32_t y : {70, 80}) {
        auto* l = s.Place<TRLine>(QStringLiteral("row"), 0, 0, frame);
        l->SetPoints({{10 * mm, y * mm}, {140 * mm, y * mm}});
    }
    auto* split = s.Place<TRLineTemp>(QStringLiteral("split"), 0, 0, frame);
    split->SetPoints({{60 * mm, 60 * mm}, {60 * mm, 90 * mm}});
    auto* caption = s.Place<TRCaption>(QStringLiteral("cap"), 12 * mm, 62 * mm, frame);
    caption->SetText(QStringLiteral("Разработал"));
    auto* field = s.Place<TRText>(QStringLiteral("fld"), 0, 0, frame);
    field->SetText(QStringLiteral("Иванов И.И."));
    field->SetDocRect({62 * mm, 61 * mm, 138 * mm, 69 * mm});

    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    TPaintContext context = TPaintContext::Picture({0, 0, 600, 400}, 100);
    s.Panel.PaintDocument(canvas, context);
    // Saved for a person to look at. The checks below cover only three pixels.
    SaveScreenshot(image, QStringLiteral("scheme_primitives"));

    // The selected box is blue, the others black; the text is drawn.
    auto pixelAt = [&](int32_t x, int32_t y) { return image.pixel(x / 1000, y / 1000); };
    // Pixel (40, 80) is on the left side of the unselected box, whose thickness of 3 makes it wide
    // enough to hit there. It must be black.
    EXPECT_EQ(pixelAt(10 * mm + 500, 20 * mm), qRgb(0, 0, 0));
    // Pixel (180, 176) is the left side of the selected box at mid-height, and is expected in the
    // highlight blue.
    EXPECT_EQ(pixelAt(45 * mm + 500, 44 * mm), qRgb(0, 0, 255));
    // Pixel (240, 300) lies on the vertical split line, between the rows at 280 and 320 pixels.
    EXPECT_EQ(pixelAt(60 * mm, 75 * mm), qRgb(0, 0, 0));
}

} // namespace
