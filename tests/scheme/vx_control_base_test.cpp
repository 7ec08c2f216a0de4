// The scheme object bases: the highlight is a view state (no undo step, the
// document's Modified as it was, nothing of it saved), "Pen" is never stored
// and takes its width from the options, and the linked-object lists.

#include "scheme/vx_control_base.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "scheme/vx_units.h"
#include "shapes/shape_test_util.h"
#include "tests/support/scheme/options_reset.h"

#include "scheme_test_classes.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Each test gets a fresh panel from FlexPanelTest, the test element, label and line classes
// registered, and pen widths in the options that the tests read back from new and reloaded
// objects.
class SchemeBaseTest : public FlexPanelTest {
protected:
    SchemeBaseTest()
    {
        RegisterSchemeTestClasses();
        // The widths are in microns, 700 for elements and 300 for lines. The tests' numbers agree
        // with four flex units per micron: a reloaded 1000 becomes 4000, 250 becomes 1000, and 700
        // gives the 2800 margin of the refresh rect.
        AppOptions.ControlPenWidth = 700;
        AppOptions.LinePenWidth = 300;
    }
    // Options is a member, so it is built before the constructor body writes the widths above.
    TOptionsReset Options;

    // Only the position is set here, so the pen, highlight and size are whatever creation gives,
    // which is what the first test checks.
    TTestElement* NewElement(int32_t left, int32_t top)
    {
        auto* e = TTestElement::Create(&Panel, Scheme(), Layer());
        e->SetLeft(left);
        e->SetTop(top);
        return e;
    }
    // The link through LinkProp makes the label follow its target's highlight and appear in the
    // target's GetLinkedLabels. Auto size with a text gives it a document rect to search for blue
    // pixels.
    TTestLabel* NewLabel(TFlexControl* target, int32_t left, int32_t top)
    {
        auto* l = TTestLabel::Create(&Panel, Scheme(), Layer());
        l->SetAutoSize(true);
        l->SetText(QStringLiteral("QF-1"));
        l->SetLeft(left);
        l->SetTop(top);
        l->LinkProp->SetLinkedControl(target);
        return l;
    }
    // Each end is linked to its object before its point is set, and the line is rerouted only once
    // both ends are known.
    TTestLine* Connect(TFlexControl* a, int pa, TFlexControl* b, int pb)
    {
        auto* line = TTestLine::Create(&Panel, Scheme(), Layer());
        // GetLinkPoint is relative to the control, so its left and top are added: a point at (0,
        // 1000) on an element at (40000, 40000) lands at (40000, 41000).
        auto at = [](TFlexControl* c, int i) {
            const TPoint p = c->GetLinkPoint(i);
            return TPoint{p.X + c->GetLeft(), p.Y + c->GetTop()};
        };
        line->LinkAProp->SetLinkedControl(a);
        line->LinkAProp->SetLinkPoint(at(a, pa));
        line->LinkBProp->SetLinkedControl(b);
        line->LinkBProp->SetLinkPoint(at(b, pb));
        line->Reroute();
        return line;
    }
    // Read before and after a change, this shows whether the change went into the undo history.
    int Steps() { return Panel.History()->GetActionCount(); }
};

TEST_F(SchemeBaseTest, NewObjectsTakeThePenOfTheOptionsAndHideTheirSize)
{
    auto* e = NewElement(40000, 40000);
    auto* line = Connect(e, 1, NewElement(40000, 120000), 0);
    EXPECT_FALSE(e->GetHighlight());
    EXPECT_EQ(e->GetPen()->Color(), VxNormalColor);
    EXPECT_EQ(e->GetPen()->PenStyle(), psSolid);
    EXPECT_EQ(e->GetPenWidth(), MicronToFlex(700));
    EXPECT_EQ(line->GetPenWidth(), MicronToFlex(300));
    EXPECT_EQ(line->GetPen()->Color(), VxNormalColor);
    EXPECT_EQ(line->GetPen()->EndCap(), pecFlat);
    EXPECT_EQ(line->GetPen()->Join(), pjMiter);
    // The size is read-only, not stored and not shown; the element keeps TTestElement::W by H, as
    // the refresh rect below assumes.
    for (TCustomProp* size : {e->WidthProp, e->HeightProp}) {
        EXPECT_TRUE(size->HasStyle(psReadOnly));
        EXPECT_TRUE(size->HasStyle(psDontStore));
        EXPECT_FALSE(size->HasStyle(psVisible));
    }
    EXPECT_TRUE(e->GetVisible());
    // The refresh rect takes in the pen.
    TRect r;
    e->GetRefreshRect(0, 0, r);
    // The element's own W by H grown by 2800 on every side, its whole pen width of 700 µm.
    EXPECT_EQ(r, (TRect{-2800, -2800, TTestElement::W + 2800, TTestElement::H + 2800}));
}

// The highlight goes through no property of the document: selecting turned
// the element and its labels blue through the pen and the font colour, and
// that marked the document modified and saved the blue font of the labels.
TEST_F(SchemeBaseTest, HighlightIsAViewStateOfElementsLinesAndLabels)
{
    auto* e = NewElement(40000, 40000);
    auto* other = NewElement(40000, 120000);
    auto* line = Connect(e, 1, other, 0);
    auto* label = NewLabel(e, 90000, 40000);
    auto* lineLabel = NewLabel(line, 90000, 80000);
    auto* otherLabel = NewLabel(other, 90000, 120000);
    // Cleared so that any change the highlight made to the document would show as Modified.
    Panel.Modified = false;
    const int steps = Steps();
    // Both saved forms are taken before highlighting, to be compared byte for byte while
    // highlighted.
    const QByteArray text = SaveDocumentBytes(Panel, false);
    const QByteArray binary = SaveDocumentBytes(Panel, true);

    e->SetHighlight(true);
    line->SetHighlight(true);
    EXPECT_EQ(e->GetPen()->Color(), VxHighlightColor);
    EXPECT_EQ(line->GetPen()->Color(), VxHighlightColor);
    // Labels follow the object they are linked to: those of e and of the line turn on, the one on
    // the other element stays off.
    EXPECT_TRUE(label->GetHighlight());
    EXPECT_TRUE(lineLabel->GetHighlight());
    EXPECT_FALSE(otherLabel->GetHighlight());
    // The font colour stays 0, so the blue comes from the view state, not from a font property
    // that would be saved.
    EXPECT_EQ(label->FontProp->Color(), 0u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Panel.Modified);

    // Saved while highlighted: the same bytes, in both forms.
    EXPECT_EQ(SaveDocumentBytes(Panel, false), text);
    EXPECT_EQ(SaveDocumentBytes(Panel, true), binary);
    EXPECT_FALSE(text.contains("Pen"));

    // The label is painted blue all the same.
    const QImage blue = RenderDocument(Panel, 100, 300, 300);
    int bluePixels = 0;
    // The label's document rect divided by 1000 indexes the rendered image; a pixel counts when
    // blue is above 150 and red below 100.
    const TRect box = label->GetDocRect();
    for (int y = box.Top / 1000; y < box.Bottom / 1000; ++y)
        for (int x = box.Left / 1000; x < box.Right / 1000; ++x)
            bluePixels += qBlue(blue.pixel(x, y)) > 150 && qRed(blue.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(bluePixels, 5);

    e->SetHighlight(false);
    line->SetHighlight(false);
    EXPECT_EQ(e->GetPen()->Color(), VxNormalColor);
    EXPECT_FALSE(label->GetHighlight());
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Panel.Modified);
    // A modified document stays modified.
    Panel.Modified = true;
    e->SetHighlight(true);
    EXPECT_TRUE(Panel.Modified);
}

TEST_F(SchemeBaseTest, PenIsNeverStoredNorUndoneAndLoadsWithTheWidthsOfTheOptions)
{
    auto* e = NewElement(40000, 40000);
    Connect(e, 1, NewElement(40000, 120000), 0);
    e->SetName(QStringLiteral("QF-1"));
    Panel.Modified = false;
    const int steps = Steps();
    // A width set directly takes effect at once yet leaves Modified false; the colour change below
    // adds no undo step either.
    e->SetPenWidth(9000);
    EXPECT_EQ(e->GetPenWidth(), 9000);
    EXPECT_FALSE(Panel.Modified);
    e->GetPen()->SetColor(0x00FF00);
    EXPECT_EQ(Steps(), steps);

    // Each pass saves in one form, then changes the option widths before loading into a new panel,
    // so the loaded widths can only come from the options.
    for (bool binary : {false, true}) {
        const QByteArray bytes = SaveDocumentBytes(Panel, binary);
        if (!binary) {
            EXPECT_FALSE(bytes.contains("Pen")) << bytes.constData();
        }
        AppOptions.ControlPenWidth = 1000;
        AppOptions.LinePenWidth = 250;
        TRecordingHost host;
        TFlexPanel loaded(&host);
        LoadDocumentBytes(loaded, bytes);
        auto* le = dynamic_cast<TTestElement*>(FindNamed(loaded, QStringLiteral("QF-1")));
        ASSERT_NE(le, nullptr);
        // 1000 µm from the changed options, not the 9000 set before saving; the colour is back to
        // normal, not the green.
        EXPECT_EQ(le->GetPenWidth(), 4000);
        EXPECT_EQ(le->GetPen()->Color(), VxNormalColor);
        int lines = 0;
        for (TFlexControl* c : loaded.ActiveScheme()->Children())
            if (auto* line = dynamic_cast<TTestLine*>(c)) {
                ++lines;
                // The line's 250 µm gives 1000.
                EXPECT_EQ(line->GetPenWidth(), 1000);
            }
        EXPECT_EQ(lines, 1);
        // Put back so the next pass starts like the first.
        AppOptions.ControlPenWidth = 700;
        AppOptions.LinePenWidth = 300;
    }
}

TEST_F(SchemeBaseTest, LinkedObjectsAndAttachedLineEnds)
{
    auto* e = NewElement(40000, 40000);
    auto* other = NewElement(40000, 120000);
    auto* down = Connect(e, 1, other, 0);
    auto* loop = Connect(e, 0, e, 1);
    auto* label = NewLabel(e, 90000, 40000);
    auto* otherLabel = NewLabel(other, 90000, 120000);

    // The list starts with otherLabel; passing false keeps it and appends e's label, while the
    // default call clears the list first.
    std::vector<TFlexControl*> list{otherLabel};
    GetLinkedLabels(e, list, false);
    EXPECT_EQ(list, (std::vector<TFlexControl*>{otherLabel, label}));
    GetLinkedLabels(e, list);
    EXPECT_EQ(list, (std::vector<TFlexControl*>{label}));
    // e has no short-circuit points, so the cleared list stays empty.
    GetLinkedPointsKZ(e, list);
    EXPECT_TRUE(list.empty());
    GetLinkedLabelsAndPointsKZ(e, list);
    EXPECT_EQ(list, (std::vector<TFlexControl*>{label}));
    // Both lines and the label, the loop once though both its ends are on e; the order is not
    // fixed, so both sides are sorted.
    GetLinkedControls(e, list);
    std::sort(list.begin(), list.end());
    std::vector<TFlexControl*> expected{down, loop, label};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list, expected);

    std::vector<TLinkPointProp*> ends;
    // One entry per line end on e: the loop gives two, down its end A.
    GetAttachedLineLinks(e, ends);
    std::sort(ends.begin(), ends.end());
    std::vector<TLinkPointProp*> expectedEnds{down->LinkAProp, loop->LinkAProp, loop->LinkBProp};
    std::sort(expectedEnds.begin(), expectedEnds.end());
    EXPECT_EQ(ends, expectedEnds);
    // The earlier contents are replaced: other holds only the B end of down.
    GetAttachedLineLinks(other, ends);
    EXPECT_EQ(ends, (std::vector<TLinkPointProp*>{down->LinkBProp}));

    // A label that goes leaves the lists.
    label->Free();
    GetLinkedLabels(e, list);
    EXPECT_TRUE(list.empty());

    // TTestElement has a caption; TTestBox has none, and a null class also gives an empty string.
    EXPECT_EQ(GetControlClassCaption(ControlClassOf<TTestElement>()), QString::fromUtf8("Выключатель"));
    EXPECT_EQ(GetControlClassCaption(ControlClassOf<TTestBox>()), QString());
    EXPECT_EQ(GetControlClassCaption(nullptr), QString());
}

} // namespace
