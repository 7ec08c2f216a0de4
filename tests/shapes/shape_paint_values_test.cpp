// What a paint reads of every object without asking its properties (the
// position, size, Visible and Transparency the object keeps beside its other
// first fields) is what the properties hold: for every registered class of
// document object, through every way a value changes (a set, the inspector's
// typed text and value, undo and redo, a load), and for the properties that
// compute their value (the scheme's and the grid's size follow the page).

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The accessors (the object's own fields) against the properties.
void ExpectPaintValuesFollowProps(TFlexControl* c, const char* when)
{
    SCOPED_TRACE(std::string(c->ClassName()) + ": " + when);
    EXPECT_EQ(c->GetLeft(), c->LeftProp->GetValue());
    EXPECT_EQ(c->GetTop(), c->TopProp->GetValue());
    EXPECT_EQ(c->GetWidth(), c->WidthProp->GetValue());
    EXPECT_EQ(c->GetHeight(), c->HeightProp->GetValue());
    EXPECT_EQ(c->GetVisible(), c->VisibleProp->GetValue());
    EXPECT_EQ(c->GetTransparency(), c->TransparencyProp->GetValue());
}

// Classes of objects a user places on a scheme (not the document's own
// layers, schemes and grid).
std::vector<TFlexControlClass> PlacedClasses()
{
    std::vector<TFlexControlClass> classes;
    for (TFlexControlClass cls : FlexControlClasses())
        if (!ClassInheritsFrom(cls->Class, TFlexServiceControl::StaticClass()) &&
            !ClassInheritsFrom(cls->Class, TFlexCustomScheme::StaticClass()))
            classes.push_back(cls);
    return classes;
}

class ShapePaintValues : public ShapeTest {};

TEST_F(ShapePaintValues, EveryClassKeepsThemThroughSetsTypingUndoRedoAndLoad)
{
    const std::vector<TFlexControlClass> classes = PlacedClasses();
    ASSERT_GE(classes.size(), 8u);
    std::vector<TFlexControl*> objects;
    for (TFlexControlClass cls : classes) {
        TFlexControl* c = CreateControl(cls, &Panel, Scheme(), Layer());
        ASSERT_NE(c, nullptr) << cls->ClassName();
        objects.push_back(c);
        ExpectPaintValuesFollowProps(c, "made");
    }
    THistory* history = Panel.History();
    const int before = history->GetActionCount();
    for (TFlexControl* c : objects) {
        c->SetDocRect({4000, 6000, 44000, 30000});
        ExpectPaintValuesFollowProps(c, "doc rect");
        c->WidthProp->SetDisplayValue(QStringLiteral("12.5"));
        c->LeftProp->SetPropValue(QString(), TVariant(int32_t(7000)));
        c->SetTop(c->GetTop() + 3000);
        ExpectPaintValuesFollowProps(c, "typed and set");
        c->SetTransparency(40);
        c->SetVisible(false);
        ExpectPaintValuesFollowProps(c, "hidden, transparent");
        c->VisibleProp->SetPropValue(QString(), TVariant(true));
        ExpectPaintValuesFollowProps(c, "shown again");
    }
    const int steps = history->GetActionCount() - before;
    ASSERT_GT(steps, 0);
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(history->Undo());
        for (TFlexControl* c : objects)
            ExpectPaintValuesFollowProps(c, "undone");
    }
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(history->Redo());
        for (TFlexControl* c : objects)
            ExpectPaintValuesFollowProps(c, "redone");
    }
    for (const bool binary : {false, true}) {
        TTestDocument loaded;
        LoadDocumentBytes(loaded.Panel, SaveDocumentBytes(Panel, binary));
        ASSERT_EQ(loaded.Scheme()->GetChildCount(), Scheme()->GetChildCount());
        for (int i = 0; i < loaded.Scheme()->GetChildCount(); ++i) {
            TFlexControl* c = loaded.Scheme()->GetChild(i);
            ExpectPaintValuesFollowProps(c, binary ? "loaded (binary)" : "loaded (text)");
            EXPECT_EQ(c->GetDocRect(), Scheme()->GetChild(i)->GetDocRect()) << c->ClassName();
            EXPECT_EQ(c->GetTransparency(), 40) << c->ClassName();
        }
    }
}

// The scheme's and the grid's size are computed from the page's: read
// through their properties, never from fields set once.
TEST_F(ShapePaintValues, ComputedSizesFollowThePage)
{
    for (const TPoint page : {TPoint{300000, 200000}, TPoint{123000, 456000}}) {
        Panel.SetDocWidth(page.X);
        Panel.SetDocHeight(page.Y);
        EXPECT_EQ(Scheme()->GetWidth(), page.X);
        EXPECT_EQ(Scheme()->GetHeight(), page.Y);
        ExpectPaintValuesFollowProps(Scheme(), "page resized");
        ASSERT_NE(Panel.Grid(), nullptr);
        ExpectPaintValuesFollowProps(Panel.Grid(), "page resized");
    }
}

// A hidden object is left out of the paint and painted again once its
// Visible comes back by undo: the paint reads the value the undo restored.
TEST_F(ShapePaintValues, PaintFollowsVisibleThroughUndo)
{
    ClientOfThePagesSize();
    auto* box = New<TFlexBox>({10000, 10000, 60000, 40000});
    box->BrushProp->SetColor(clRed);
    const TPoint inside = Panel.DocToClient({30000, 25000});
    const QImage shown = PaintClient();
    box->SetVisible(false);
    const QImage hidden = PaintClient();
    ASSERT_TRUE(Panel.History()->Undo());
    const QImage back = PaintClient();
    EXPECT_EQ(Pixel(shown, inside), clRed);
    EXPECT_NE(Pixel(hidden, inside), clRed);
    EXPECT_EQ(Pixel(back, inside), clRed);
}

} // namespace
