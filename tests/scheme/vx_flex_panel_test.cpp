// The scheme panel: the selection highlight, copy, cut, delete, duplicate and
// paste that carry value labels and short-circuit points along as one undo
// step each, automatic designations, markers, the pop-up event, and the
// labels and points that follow their objects.

#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "shapes/shape_test_util.h"
#include "tests/support/platform/recording_canvas.h"
#include "tests/support/scheme/options_reset.h"

#include "scheme_test_classes.h"

#include <gtest/gtest.h>
#include <limits>

using namespace varnex;
using namespace varnex::test;

namespace {

// Each test gets a fresh options reset, a recording host and a panel on that host in design mode.
// Members are built in declaration order, so Options exists before the host and panel and is
// destroyed after them.
class SchemePanelTest : public ::testing::Test {
protected:
    SchemePanelTest()
    {
        // The classes are registered before any Create call in the tests needs them. Registering
        // them again in each test is expected to be harmless.
        RegisterTestControlClasses();
        RegisterSchemeTestClasses();
        // The client area is set on the host first, and the panel is then told of the resize, so
        // it works from a 400 by 300 area.
        Host.Client = {0, 0, 400, 300};
        Panel.ClientResized();
        Panel.DesignMode = true;
    }
    TOptionsReset Options;
    TRecordingHost Host;
    // The panel takes the host's address, so Host must be declared above it to be built first.
    TVxFlexPanel Panel{&Host};

    TFlexCustomScheme* Scheme() { return Panel.ActiveScheme(); }
    // Left and top are document coordinates: an element put at (40000, 60000) reports that point
    // as the top-left of GetDocRect.
    TTestElement* NewElement(const QString& name, int32_t left, int32_t top)
    {
        auto* e = TTestElement::Create(&Panel, Scheme(), Panel.ActiveLayer());
        e->SetName(name);
        e->SetLeft(left);
        e->SetTop(top);
        return e;
    }
    // The point is placed before its owner is set, so the offsets it keeps come out as dx and dy.
    // For example, 44000 and -40000 for an owner at (40000, 60000) put it at (84000, 20000). Every
    // point made here is named K1, which later lookups by name rely on.
    TVxPointKZ* NewPoint(TFlexControl* owner, int32_t dx, int32_t dy)
    {
        auto* p = TVxPointKZ::Create(&Panel, Scheme(), Panel.ActiveLayer());
        p->SetName(QStringLiteral("K1"));
        const TRect r = owner->GetDocRect();
        p->SetLeft(r.Left + dx);
        p->SetTop(r.Top + dy);
        p->OwnerProp->SetOwnerControl(owner);
        p->PlaceProp->SetPlace(1);
        return p;
    }
    // An element with two labels and a short-circuit point, nothing selected.
    struct TCarrier {
        TTestElement* Element;
        TVxLabelText* Name;
        TVxLabelText* Current;
        TVxPointKZ* Point;
    };
    // The carrier adds four children to the scheme: the element, two labels and the point. The
    // delete, cut and paste counts below rely on that number.
    TCarrier NewCarrier(const QString& name, int32_t left, int32_t top)
    {
        TCarrier c;
        c.Element = NewElement(name, left, top);
        c.Element->CurrentProp->SetValue(125);
        // The name label sits 2000 to the right of the element: its Dx comes out as
        // TTestElement::W + 2000 and its Dy as 0.
        c.Name = CreateLabelText(c.Element, c.Element->NameProp, 2000, nullptr, false, false, false, true);
        c.Current =
            CreateLabelText(c.Element, c.Element->CurrentProp, 2000, nullptr, true, true, false, true, -1, 12000);
        c.Point = NewPoint(c.Element, 44000, -40000);
        // Creating labels and points may select them, so the carrier ends with nothing selected.
        Panel.UnselectAll();
        return c;
    }
    // Steps counts undo actions, to check how many steps a command records. Count counts the
    // children of the active scheme.
    int Steps() { return Panel.History()->GetActionCount(); }
    int Count() { return Scheme()->GetChildCount(); }
};

TEST_F(SchemePanelTest, SelectingHighlightsTheElementAndItsLabelsAndRecordsNothing)
{
    const TCarrier c = NewCarrier(QStringLiteral("QF-1"), 40000, 60000);
    // Modified is cleared after the carrier is built, so only a change made by selecting could set
    // it again.
    Panel.Modified = false;
    const int steps = Steps();

    Panel.Select(c.Element);
    EXPECT_TRUE(c.Element->GetHighlight());
    EXPECT_EQ(c.Element->GetPen()->Color(), VxHighlightColor);
    EXPECT_TRUE(c.Name->GetHighlight());
    EXPECT_TRUE(c.Current->GetHighlight());
    // Selecting the point turns its pen to the highlight colour, and UnselectAll gives it
    // VxPointKZColor back. Selection is shown by colour only and leaves neither an undo step nor a
    // modified flag.
    Panel.Select(c.Point);
    EXPECT_EQ(c.Point->PenProp->Color(), VxHighlightColor);
    Panel.UnselectAll();
    EXPECT_FALSE(c.Element->GetHighlight());
    EXPECT_FALSE(c.Name->GetHighlight());
    EXPECT_EQ(c.Point->PenProp->Color(), VxPointKZColor);
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Panel.Modified);
}

TEST_F(SchemePanelTest, CopyTakesTheLabelsAndThePointAndLeavesTheSelectionAsItWas)
{
    const TCarrier c = NewCarrier(QStringLiteral("QF-1"), 40000, 60000);
    int selectionEvents = 0;
    Panel.OnBeginSelectionUpdate = [&](TFlexPanel*) { ++selectionEvents; };
    Panel.OnEndSelectionUpdate = [&](TFlexPanel*) { ++selectionEvents; };
    Panel.Select(c.Element);
    const int steps = Steps();
    Panel.Modified = false;
    // The counter is zeroed after Select, so only events raised by CopySelection are counted.
    selectionEvents = 0;

    Panel.CopySelection();
    EXPECT_EQ(selectionEvents, 0);
    // Both handlers must still be set after the copy; neither may be left empty.
    EXPECT_TRUE(Panel.OnBeginSelectionUpdate && Panel.OnEndSelectionUpdate);
    EXPECT_TRUE(Panel.StateBlue.IsEmpty());
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    EXPECT_EQ(Panel.GetSelected(0), c.Element);
    EXPECT_TRUE(c.Element->GetHighlight());
    EXPECT_TRUE(c.Name->GetHighlight());
    // The labels stay highlighted with their element but cannot be selected on their own, before
    // and after the copy.
    EXPECT_FALSE(c.Name->SelectableNow());
    EXPECT_FALSE(c.Name->IsSelectable());
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Panel.Modified);
    const QString clip = QString::fromUtf8(Host.Clipboard);
    EXPECT_TRUE(clip.contains(QStringLiteral("TVxLabelText")));
    EXPECT_TRUE(clip.contains(QStringLiteral("TVxPointKZ")));
    // The clipboard text is searched for the word Pen: no pen property of the element, labels or
    // point may be written there.
    EXPECT_FALSE(clip.contains(QStringLiteral("Pen")));
}

// Delete, cut and paste of an element with two labels and a point: one step
// each, and undo and redo give the saved document back byte for byte.
TEST_F(SchemePanelTest, DeleteCutAndPasteAreOneStepEachAndUndoGivesTheSavedBytesBack)
{
    enum TCommand { Delete, Cut, Paste };
    // Each round starts from a new document and an empty history, so the counts and saved bytes
    // belong to that round only.
    for (TCommand command : {Delete, Cut, Paste}) {
        SCOPED_TRACE(int(command));
        Panel.NewDocument();
        Panel.History()->Clear();
        const TCarrier c = NewCarrier(QStringLiteral("QF-1"), 40000, 60000);
        NewElement(QStringLiteral("QF-2"), 160000, 60000);
        if (command == Paste) {
            Panel.Select(c.Element);
            // For paste, the carrier is copied before the snapshot. Copying changes neither the
            // document nor the history, so the snapshot still matches the state before the paste.
            Panel.CopySelection();
            Panel.UnselectAll();
        }
        const int count = Count();
        // Both the text and the binary format are saved, so undo is checked byte for byte in each.
        const QByteArray text = SaveDocumentBytes(Panel, false);
        const QByteArray binary = SaveDocumentBytes(Panel, true);
        const int steps = Steps();

        if (command == Paste) {
            Panel.PasteSelection();
            // A paste brings the element back with its two labels and its point, 4 children.
            // Delete and cut remove the same four, K1 among them.
            EXPECT_EQ(Count(), count + 4);
        } else {
            Panel.Select(c.Element);
            command == Delete ? Panel.DeleteSelection() : Panel.CutSelection();
            EXPECT_EQ(Count(), count - 4);
            EXPECT_EQ(FindNamed(Panel, QStringLiteral("K1")), nullptr);
        }
        EXPECT_TRUE(Panel.StateBlue.IsEmpty());
        // ASSERT stops the round here unless exactly one step was recorded, so the single Undo
        // below undoes the whole command.
        ASSERT_EQ(Steps(), steps + 1);
        Panel.History()->Undo();
        EXPECT_EQ(SaveDocumentBytes(Panel, false), text);
        EXPECT_EQ(SaveDocumentBytes(Panel, true), binary);
        // Redo then Undo again checks that the one step can be replayed and reversed. Moving
        // through the history adds no step, so the count stays at steps + 1.
        Panel.History()->Redo();
        EXPECT_EQ(Count(), command == Paste ? count + 4 : count - 4);
        Panel.History()->Undo();
        EXPECT_EQ(SaveDocumentBytes(Panel, false), text);
        EXPECT_EQ(Steps(), steps + 1);
    }
}

TEST_F(SchemePanelTest, PastedAndDuplicatedLabelsAndPointsBelongToTheCopy)
{
    const TCarrier c = NewCarrier(QStringLiteral("QF-1"), 40000, 60000);
    Panel.Select(c.Element);
    // The selection is duplicated moved by 100000 across and 20000 down.
    Panel.DuplicateSelection(100000, 20000);
    // The copies of the element and of its point are selected.
    ASSERT_EQ(Panel.GetSelectedCount(), 2);
    TTestElement* copy = nullptr;
    // The order of the two selected copies is not relied on, so the element is found by its type.
    for (int i = 0; i < 2; ++i)
        if (auto* e = dynamic_cast<TTestElement*>(Panel.GetSelected(i)))
            copy = e;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, c.Element);
    EXPECT_TRUE(copy->GetHighlight());
    // The selection moves to the copy, so the original element loses its highlight.
    EXPECT_FALSE(c.Element->GetHighlight());
    std::vector<TFlexControl*> labels, points;
    GetLinkedLabels(copy, labels);
    GetLinkedPointsKZ(copy, points);
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_EQ(points.size(), 1u);
    for (TFlexControl* l : labels) {
        auto* label = static_cast<TVxLabelText*>(l);
        // Each label of the copy is a new object, highlighted with its element and not selectable
        // by itself.
        EXPECT_NE(label, c.Name);
        EXPECT_TRUE(label->GetHighlight());
        EXPECT_FALSE(label->IsSelectable());
    }
    // The copies stand where the originals stand, moved by the same amount.
    auto* copyName = static_cast<TVxLabelText*>(labels[0]);
    // GetLinkedLabels gives no fixed order, so the name label is picked by the property it shows.
    if (copyName->LinkedProp() != copy->NameProp)
        copyName = static_cast<TVxLabelText*>(labels[1]);
    EXPECT_EQ(copyName->LinkedProp(), copy->NameProp);
    EXPECT_EQ(copyName->GetDocRect().TopLeft(),
        (TPoint{c.Name->GetDocRect().Left + 100000, c.Name->GetDocRect().Top + 20000}));
    EXPECT_EQ(points[0]->GetDocRect().TopLeft(),
        (TPoint{c.Point->GetDocRect().Left + 100000, c.Point->GetDocRect().Top + 20000}));
    // The original element stays at (40000, 60000); its copy's labels and point are shifted by
    // (100000, 20000) from the originals.
    EXPECT_EQ(c.Element->GetDocRect().TopLeft(), (TPoint{40000, 60000}));
}

TEST_F(SchemePanelTest, LabelsAndPointsFollowTheirElement)
{
    const TCarrier c = NewCarrier(QStringLiteral("QF-1"), 40000, 60000);
    EXPECT_EQ(c.Name->GetText(), QStringLiteral("QF-1"));
    // The current label builds its text from the property value 125, so changing the value changes
    // the text.
    EXPECT_EQ(c.Current->GetText(), QString::fromUtf8("I ном = 125 А"));
    EXPECT_EQ(c.Name->DxProp->GetValue(), TTestElement::W + 2000);
    EXPECT_EQ(c.Name->DyProp->GetValue(), 0);
    const TPoint name = c.Name->GetDocRect().TopLeft();
    const TPoint point = c.Point->GetDocRect().TopLeft();
    const int steps = Steps();

    // Moving the element moves both labels and the point by as much, in one step.
    Panel.Select(c.Element);
    // Only the element is selected, yet both labels and the point move with it in a single step.
    // The label's Dx stays W + 2000 because offsets are kept relative to the element.
    Panel.MoveSelected(5000, 7000);
    EXPECT_EQ(c.Name->GetDocRect().TopLeft(), (TPoint{name.X + 5000, name.Y + 7000}));
    EXPECT_EQ(c.Point->GetDocRect().TopLeft(), (TPoint{point.X + 5000, point.Y + 7000}));
    EXPECT_EQ(c.Name->DxProp->GetValue(), TTestElement::W + 2000);
    EXPECT_EQ(Steps(), steps + 1);
    Panel.History()->Undo();
    EXPECT_EQ(c.Name->GetDocRect().TopLeft(), name);
    EXPECT_EQ(c.Point->GetDocRect().TopLeft(), point);

    // Moved together, the point keeps its offset also when it moves first
    // (it comes before its element in the document).
    auto* early = TVxPointKZ::Create(&Panel, Scheme(), Panel.ActiveLayer());
    // The point is created before its owner, so it comes first among the scheme's children and is
    // moved before the element. It is placed at (244000, 80000) against an owner at (200000,
    // 120000), so Dx is 44000 and Dy is -40000.
    TTestElement* late = NewElement(QStringLiteral("QF-9"), 200000, 120000);
    early->SetLeft(244000);
    early->SetTop(80000);
    early->OwnerProp->SetOwnerControl(late);
    ASSERT_EQ(early->DxProp->GetValue(), 44000);
    Panel.Select(early);
    Panel.Select(late);
    // The move of (-3000, 4000) takes the owner to (197000, 124000) and the point to (241000,
    // 84000). Its offsets of 44000 and -40000 are unchanged.
    Panel.MoveSelected(-3000, 4000);
    EXPECT_EQ(early->DxProp->GetValue(), 44000);
    EXPECT_EQ(early->DyProp->GetValue(), -40000);
    EXPECT_EQ(early->GetDocRect().TopLeft(), (TPoint{241000, 84000}));
    Panel.UnselectAll();
    // After UnselectAll, setting the owner's left directly still carries the point: 210000 + 44000
    // = 254000.
    late->SetLeft(210000);
    EXPECT_EQ(early->GetDocRect().TopLeft(), (TPoint{254000, 84000}));

    // A change of the shown property changes the text; a removed property shows so.
    c.Element->SetName(QStringLiteral("QF-7"));
    EXPECT_EQ(c.Name->GetText(), QStringLiteral("QF-7"));
    // Removing the shown property from the element's property list leaves the label in place with
    // a placeholder text.
    c.Element->Props().Delete(c.Element->Props().IndexOf(c.Element->CurrentProp));
    EXPECT_EQ(c.Current->GetText(), QStringLiteral("<NO PROPERTY>"));
}

// Offsets and places at the ends of the coordinate range (typed into the
// inspector or read from a damaged document): the label and the point stop
// at the edge of the range instead of wrapping round to the other side.
TEST_F(SchemePanelTest, OffsetsAtTheEndsOfTheRangeStopThere)
{
    // far is 1000 below the int32 maximum, so adding it to any element position greater than 1000
    // goes past the range. The checks ask only that the result lands on the side the offset points
    // to.
    const int32_t far = std::numeric_limits<int32_t>::max() - 1000;
    const TCarrier c = NewCarrier(QStringLiteral("QF-1"), 40000, 60000);
    c.Name->DxProp->SetValue(far);
    c.Point->DxProp->SetValue(far);
    EXPECT_GT(c.Name->GetDocRect().Left, 40000);
    EXPECT_GT(c.Point->GetDocRect().Left, 40000);
    c.Name->DyProp->SetValue(-far);
    EXPECT_LT(c.Name->GetDocRect().Top, 60000);
    // The element goes to the far side: its label and point follow it there.
    c.Name->DxProp->SetValue(2000);
    c.Point->DxProp->SetValue(44000);
    c.Element->SetLeft(-far);
    EXPECT_LT(c.Name->GetDocRect().Left, 0);
    EXPECT_LT(c.Point->GetDocRect().Left, 0);
    c.Element->SetLeft(far / 2);
    // With the element at far/2, a label at -far needs an offset below the int32 minimum. The only
    // check is that the stored Dx comes out negative.
    c.Name->SetLeft(-far);
    EXPECT_LT(c.Name->DxProp->GetValue(), 0);
    c.Point->SetLeft(-far);
    EXPECT_LT(c.Point->DxProp->GetValue(), 0);
}

TEST_F(SchemePanelTest, LabelTextsAndAnchors)
{
    auto* e = NewElement(QStringLiteral("QF-1"), 40000, 60000);
    // An empty string makes no label.
    EXPECT_EQ(CreateLabelText(e, e->DesignationProp, 0, nullptr, false, false, false, true), nullptr);
    EXPECT_EQ(CreateLabelText(e, nullptr, 0, nullptr, false, false, false, true), nullptr);
    EXPECT_EQ(CreateLabelText(nullptr, e->NameProp, 0, nullptr, false, false, false, true), nullptr);
    // With these flags the label shows the property caption with its value, stands at 270 degrees
    // and cannot be moved.
    TVxLabelText* named = CreateLabelText(e, e->NameProp, 0, nullptr, false, true, true, false);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetText(), QString::fromUtf8("Имя = QF-1"));
    EXPECT_EQ(named->GetAngle(), 270);
    EXPECT_FALSE(named->IsMovable());
    // ApplyLabelStyle turns it to 90 degrees and makes it movable, but does not change its anchor.
    ApplyLabelStyle(named, 3, true, nullptr, false, false, true);
    EXPECT_EQ(named->GetAngle(), 90);
    EXPECT_TRUE(named->IsMovable());
    EXPECT_EQ(named->NumPointProp->GetValue(), -1); // anchored to the origin: stays so

    // A label anchored to point 5 of a line of 3 points follows point 2.
    auto* path = TTestPath::Create(&Panel, Scheme(), Panel.ActiveLayer());
    // The path's points are relative to its rect, so the last one sits at (100000 + 10000, 100000
    // + 30000) = (110000, 130000).
    path->Points = {{0, 0}, {10000, 0}, {10000, 30000}};
    path->Types = {ptNode, ptNode, ptEndNode};
    path->SetDocRect({100000, 100000, 110000, 130000});
    TVxLabelText* atPoint = CreateLabelText(path, path->NameProp, 1000, nullptr, false, false, false, true, 5, 2000);
    ASSERT_NE(atPoint, nullptr);
    EXPECT_EQ(atPoint->AnchorPoint(), (TPoint{110000, 130000}));
    // The label is placed at the path's top-left plus (1000, 2000). Its offsets are measured from
    // the anchor: 101000 - 110000 = -9000 and 102000 - 130000 = -28000.
    EXPECT_EQ(atPoint->GetDocRect().TopLeft(), (TPoint{101000, 102000}));
    EXPECT_EQ(atPoint->DxProp->GetValue(), -9000);
    EXPECT_EQ(atPoint->DyProp->GetValue(), -28000);
    path->SetLeft(120000);
    // Moving the path by 20000 moves the anchor, and the label with it, by 20000.
    EXPECT_EQ(atPoint->GetDocRect().TopLeft(), (TPoint{121000, 102000}));
}

TEST_F(SchemePanelTest, PointShowsRoundedCurrentsAndIsHitOnItsArrowOnly)
{
    auto* e = NewElement(QStringLiteral("QF-1"), 40000, 60000);
    TVxPointKZ* p = NewPoint(e, 44000, -40000);
    // The two currents are painted rounded to whole numbers and separated by a slash, while the
    // params text keeps one decimal with units.
    p->I3Prop->SetValue(5123.6);
    p->I2Prop->SetValue(4014.6);
    // The point's size is fixed at PointWidth by PointHeight, whatever it shows.
    EXPECT_EQ(p->GetDocRect().Width(), TVxPointKZ::PointWidth);
    EXPECT_EQ(p->GetDocRect().Height(), TVxPointKZ::PointHeight);
    TRecordingCanvas canvas;
    p->Paint(canvas, {0, 0, 100, 36}, TPaintContext());
    EXPECT_TRUE(canvas.Calls.join(QLatin1Char('\n')).contains(QStringLiteral("5124/4015")))
        << canvas.Calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(canvas.Calls.join(QLatin1Char('\n')).contains(QStringLiteral("K1")));
    EXPECT_EQ(p->GetParamsText(), QString::fromUtf8("Выключатель / QF-1(Вход)     5123.6 А/4014.6 А"));

    // Hit testing uses client pixels, so both probes are converted from document coordinates. Only
    // the arrow rect counts: a probe 20000 to the right of it is a miss.
    const TRect arrow = p->ArrowRect();
    const TPoint inside = Panel.DocToClient({arrow.Left + 1000, arrow.Top + 1000});
    const TPoint beside = Panel.DocToClient({arrow.Right + 20000, arrow.Top + 1000});
    EXPECT_TRUE(p->IsPointInside(inside.X, inside.Y));
    EXPECT_FALSE(p->IsPointInside(beside.X, beside.Y));
    // Saved without its results and its pen; loaded, it follows its owner again.
    const QByteArray bytes = SaveDocumentBytes(Panel, false);
    // The number 5123 does not appear in the saved bytes, so the current results are not written.
    EXPECT_FALSE(bytes.contains("5123"));
    TRecordingHost host;
    // The document is loaded into a separate panel on a separate host, and the owner link is
    // checked by name there.
    TVxFlexPanel loaded(&host);
    LoadDocumentBytes(loaded, bytes);
    auto* lp = dynamic_cast<TVxPointKZ*>(FindNamed(loaded, QStringLiteral("K1")));
    ASSERT_NE(lp, nullptr);
    ASSERT_EQ(lp->OwnerControl(), FindNamed(loaded, QStringLiteral("QF-1")));
    lp->OwnerControl()->SetLeft(50000);
    // 50000 + 44000 shows that the Dx of 44000 survived the save and load.
    EXPECT_EQ(lp->GetDocRect().Left, 50000 + 44000);
}

TEST_F(SchemePanelTest, Designations)
{
    // The names include lower case, a non-number and a zero. KM-3 has a longer prefix and must not
    // count for M.
    for (const char* name : {"QF-1", "QF-2", "qf-4", "QF-x", "QF-0", "KM-3"})
        NewElement(QString::fromUtf8(name), 0, 0);
    auto* self = NewElement(QStringLiteral("QF-3"), 0, 0);
    EXPECT_EQ(Panel.NextFreeDesignation(self, QStringLiteral("QF")), QStringLiteral("QF-3"));
    // QF-5 can only come out if qf-4 counts as taken. Otherwise 4 would be free, whether the rule
    // is the first free number or one above the highest. With self passed, its own QF-3 is kept.
    EXPECT_EQ(Panel.NextFreeDesignation(nullptr, QStringLiteral("QF")), QStringLiteral("QF-5"));
    EXPECT_EQ(Panel.NextFreeDesignation(self, QStringLiteral("M")), QStringLiteral("M-1"));

    // The prefix is given with spaces around it, and the resulting QF-3 shows they do not reach
    // the designation.
    DesignationPrefixes.SetValues(QString::fromUtf8("Выключатель"), QStringLiteral(" QF "));
    EXPECT_EQ(Panel.AutoDesignation(self), QStringLiteral("QF-3"));
    AppOptions.AutoIndexName = false;
    EXPECT_EQ(Panel.AutoDesignation(self), QStringLiteral("QF"));
    AppOptions.EmptyName = true;
    EXPECT_EQ(Panel.AutoDesignation(self), QString());
    // Resetting the options turns indexing back on. An element with no name then gets the next
    // number after the five QF names that exist.
    AppOptions = DefaultOptions();
    EXPECT_EQ(Panel.AutoDesignation(NewElement(QString(), 0, 0)), QStringLiteral("QF-5"));
    DesignationPrefixes.Clear();
    EXPECT_EQ(Panel.AutoDesignation(self), QString());

    // A new element is named, gets its defaults, and its label only when asked.
    DesignationPrefixes.SetValues(QString::fromUtf8("Выключатель"), QStringLiteral("QF"));
    // CreateControl names the new element from the prefix and calls its defaults once. Labels are
    // made only once CreateDefaultLabels is set, which the second element checks.
    auto* made = dynamic_cast<TTestElement*>(Panel.CreateControl(ControlClassOf<TTestElement>(), 200000, 10000));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("QF-5"));
    EXPECT_EQ(made->DefaultParams, 1);
    EXPECT_EQ(made->DefaultLabels, 0);
    Panel.CreateDefaultLabels = true;
    made = dynamic_cast<TTestElement*>(Panel.CreateControl(ControlClassOf<TTestElement>(), 200000, 60000));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("QF-6"));
    EXPECT_EQ(made->DefaultLabels, 1);
    std::vector<TFlexControl*> labels;
    GetLinkedLabels(made, labels);
    EXPECT_EQ(labels.size(), 1u);
    EXPECT_TRUE(Panel.StateBlue.IsEmpty());
}

TEST_F(SchemePanelTest, MarkersEscapeAndThePopUp)
{
    auto* a = NewElement(QStringLiteral("QF-1"), 40000, 60000);
    auto* b = NewElement(QStringLiteral("QF-2"), 140000, 60000);
    Panel.Select(a);
    // A single selected element shows no markers, two selected elements do, and a single selected
    // box does too.
    EXPECT_TRUE(Panel.GetMarkersRegion().IsEmpty());
    Panel.Select(b);
    EXPECT_FALSE(Panel.GetMarkersRegion().IsEmpty());
    Panel.UnselectAll();
    auto* box = TTestBox::Create(&Panel, Scheme(), Panel.ActiveLayer());
    box->SetDocRect({200000, 200000, 220000, 220000});
    Panel.Select(box);
    EXPECT_FALSE(Panel.GetMarkersRegion().IsEmpty());

    // Escape with no line being drawn clears the selection.
    Panel.KeyDown(Qt::Key_Escape, 0);
    EXPECT_EQ(Panel.GetSelectedCount(), 0);

    std::vector<TPoint> popUps;
    Panel.OnPopUp = [&](TFlexPanel*, int32_t x, int32_t y) { popUps.push_back({x, y}); };
    // Only the right button with no creating class raises the pop-up, at the client point of the
    // release. The left release and the right release with the line tool raise none.
    Panel.MouseUp(mbRight, 0, 30, 40);
    Panel.MouseUp(mbLeft, 0, 31, 41);
    Panel.SetCreatingControlClass(ControlClassOf<TTestLine>());
    Panel.MouseUp(mbRight, 0, 50, 60);
    EXPECT_EQ(popUps, (std::vector<TPoint>{{30, 40}}));
}

} // namespace

namespace {

// A clipboard that refuses what it is given.
class TRefusingHost : public TRecordingHost {
public:
    // Every clipboard write throws, so copy and cut fail partway through.
    void SetClipboardData(const QByteArray&, const QImage&, const QByteArray&) override
    {
        throw std::runtime_error("clipboard busy");
    }
};

TEST(SchemePanelGuards, ACopyThatFailsLeavesHandlersStateAndSelectionAsTheyWere)
{
    // A plain TEST has no fixture, so it registers the classes and resets the options itself.
    RegisterTestControlClasses();
    RegisterSchemeTestClasses();
    TOptionsReset options;
    TRefusingHost host;
    TVxFlexPanel panel(&host);
    auto* e = TTestElement::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    e->SetName(QStringLiteral("QF-1"));
    TVxLabelText* label = CreateLabelText(e, e->NameProp, 0, nullptr, false, false, false, true);
    ASSERT_NE(label, nullptr);
    int begins = 0;
    panel.OnBeginSelectionUpdate = [&](TFlexPanel*) { ++begins; };
    // An empty end handler is set so that both handlers are present before the failing calls.
    panel.OnEndSelectionUpdate = [&](TFlexPanel*) {};
    panel.Select(e);
    const int steps = panel.History()->GetActionCount();

    // Round 0 copies and round 1 cuts; the exception must pass out of each.
    for (int command = 0; command < 2; ++command) {
        EXPECT_THROW(command == 0 ? panel.CopySelection() : panel.CutSelection(), std::runtime_error);
        EXPECT_TRUE(panel.StateBlue.IsEmpty());
        EXPECT_TRUE(panel.OnBeginSelectionUpdate && panel.OnEndSelectionUpdate);
        ASSERT_EQ(panel.GetSelectedCount(), 1);
        EXPECT_EQ(panel.GetSelected(0), e);
        EXPECT_FALSE(label->IsSelectable());
        EXPECT_TRUE(e->GetHighlight());
        // A failed cut records no step and removes nothing; the label and the selection are still
        // there.
        EXPECT_EQ(panel.History()->GetActionCount(), steps);
    }
    // The handlers are the panel's again.
    begins = 0;
    // The begin handler fires exactly once, so the test's own handler is in place again after the
    // failures.
    panel.BeginSelectionUpdate();
    panel.EndSelectionUpdate();
    EXPECT_EQ(begins, 1);
}

} // namespace
