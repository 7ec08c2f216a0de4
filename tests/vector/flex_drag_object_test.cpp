/*
 * These tests check how a TFlexDragObject moves a prepared group between its holder panel and a
 * target panel. A drop attaches the group to the target's active scheme and layer under the mouse,
 * without adding history actions. DetachGroup hands the group back to the holder, and destroying
 * the drag object mid-drag removes every trace of it. SaveDocument turns a panel into bytes, so a
 * test can compare the whole document before and after a step. The last test checks that
 * TFlexPaintList paint states nest and that ending each one puts the panel's scale and origin
 * back.
 */
#include "flex_test_util.h"
#include "platform/streams.h"
#include "vector/flex_drag_object.h"
#include "vector/flex_filer.h"
#include "vector/flex_paint_list.h"

#include <gtest/gtest.h>
#include <memory>

using namespace varnex;
using namespace varnex::test;

namespace {

// The filer lives in its own scope, so it is destroyed before the stream's bytes are copied, and
// the copy includes whatever it writes on destruction.
QByteArray SaveDocument(TFlexPanel& panel)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveToFiler(filer, false);
    }
    return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
}

// Panel (the fixture's) holds the drag group; Target is the panel it is dragged onto.
class FlexDragObjectTest : public FlexPanelTest {
protected:
    // The target starts with one box named "existing" in its active scheme, so after the group
    // leaves, that scheme is expected to hold exactly one child again.
    FlexDragObjectTest()
    {
        auto* box = TTestBox::Create(&Target, Target.ActiveScheme(), Target.ActiveLayer());
        box->SetDocRect({0, 0, 3000, 3000});
        box->SetName("existing");

        // Recording is switched off while the group is built, so the holder's history stays at
        // zero actions; the tests check that count after drops and detaches.
        Panel.History()->DisableRecording();
        // The group has no parent or layer, which makes it a root control of Panel; its child box
        // is nested inside it.
        Group = TTestBox::Create(&Panel, nullptr, nullptr);
        Group->SetName("DragGroup");
        Group->SetDocRect({0, 0, 8000, 6000});
        auto* child = TTestBox::Create(&Panel, Group, nullptr);
        child->SetDocRect({1000, 1000, 4000, 4000});
        Panel.History()->EnableRecording();

        Drag = std::make_unique<TFlexDragObject>();
        Drag->DragGroup = Group;
        Drag->DragHolder = &Panel;
        // The offset is subtracted from the drop point in document units: a drop at client (50,
        // 60) puts the group's left at ClientToDoc(50, 60).X - 2000 and its top at .Y - 1000.
        Drag->DragOffset = {2000, 1000};
    }

    TRecordingHost TargetHost;
    // TargetHost is declared first, so it is built before Target and destroyed after it.
    TFlexPanel Target{&TargetHost};
    TFlexControl* Group = nullptr;
    // The drag object is held by pointer so a test can end the drag by resetting it, with no leave
    // and no drop.
    std::unique_ptr<TFlexDragObject> Drag;
};

TEST_F(FlexDragObjectTest, ADropIsRefusedWithoutASchemeOrOntoAReadOnlyOrHiddenLayer)
{
    // Each case spoils one precondition on a fresh target, never on the fixture's Target.
    struct TCase {
        const char* Name;
        std::function<void(TFlexPanel&)> Spoil;
    } cases[] = {
        {"no active scheme", [](TFlexPanel& p) { p.SetActiveScheme(nullptr); }},
        {"no active layer", [](TFlexPanel& p) { p.SetActiveLayer(nullptr); }},
        {"read-only layer", [](TFlexPanel& p) { p.ActiveLayer()->SetReadOnly(true); }},
        {"hidden layer", [](TFlexPanel& p) { p.ActiveLayer()->SetVisible(false); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingHost host;
        TFlexPanel target{&host};
        // The original scheme and layer are kept so they can be restored before the second save;
        // equal bytes then show the refused drop changed nothing.
        TFlexCustomScheme* scheme = target.ActiveScheme();
        TFlexLayer* layer = target.ActiveLayer();
        c.Spoil(target);
        const QByteArray before = SaveDocument(target);
        // Both the static check and the drop itself must refuse, and the group must stay a
        // parentless root of the holder.
        EXPECT_FALSE(TFlexDragObject::CanDropOn(&target));
        EXPECT_FALSE(Drag->DropOnPanel(&target, 10, 10));
        EXPECT_EQ(Group->Owner(), &Panel);
        EXPECT_EQ(Group->Parent(), nullptr);
        target.SetActiveScheme(scheme);
        target.SetActiveLayer(layer);
        EXPECT_EQ(SaveDocument(target), before);
    }
}

TEST_F(FlexDragObjectTest, ADropPlacesTheGroupUnderTheMouseWithoutRecording)
{
    const int actions = Target.History()->GetActionCount();
    ASSERT_TRUE(Drag->DropOnPanel(&Target, 50, 60));
    EXPECT_EQ(Group->Owner(), &Target);
    EXPECT_EQ(Group->Parent(), Target.ActiveScheme());
    EXPECT_EQ(Group->Layer(), Target.ActiveLayer());
    // Expected place worked through ClientToDoc, so the test does not depend on the target's scale
    // or scroll.
    const TPoint doc = Target.ClientToDoc({50, 60});
    EXPECT_EQ(Group->GetLeft(), doc.X - 2000);
    EXPECT_EQ(Group->GetTop(), doc.Y - 1000);
    // Moving over the panel moves the group.
    ASSERT_TRUE(Drag->DropOnPanel(&Target, 70, 60));
    EXPECT_EQ(Group->GetLeft(), Target.ClientToDoc({70, 60}).X - 2000);
    EXPECT_EQ(Target.History()->GetActionCount(), actions);
    EXPECT_EQ(Panel.History()->GetActionCount(), 0);

    // Leaving the panel: back to the holder, off any layer, IDs 0, at (0, 0).
    Drag->DetachGroup();
    EXPECT_EQ(Group->Owner(), &Panel);
    EXPECT_EQ(Group->Parent(), nullptr);
    EXPECT_EQ(Group->Layer(), nullptr);
    EXPECT_EQ(Group->GetID(), 0u);
    EXPECT_EQ(Group->GetChild(0)->GetID(), 0u);
    EXPECT_EQ(Group->GetLeft(), 0);
    EXPECT_EQ(Group->GetTop(), 0);
    // The one child left is the fixture's "existing" box.
    EXPECT_EQ(Target.ActiveScheme()->GetChildCount(), 1);
    EXPECT_EQ(Target.History()->GetActionCount(), actions);
}

TEST_F(FlexDragObjectTest, ADragEndingWithoutADropLeavesNoTraceInTheDocumentItWasOver)
{
    const QByteArray before = SaveDocument(Target);
    const int actions = Target.History()->GetActionCount();
    ASSERT_TRUE(Drag->DropOnPanel(&Target, 50, 60));
    Target.Select(Group);
    // This proves the drop and the selection really changed the target, so the later equal
    // comparison means something.
    ASSERT_NE(SaveDocument(Target), before);
    Drag.reset(); // cancelled: no leave, no drop
    EXPECT_EQ(SaveDocument(Target), before);
    // Destroying the drag object must also clear the target's selection of the group and free the
    // group from both panels.
    EXPECT_EQ(Target.GetSelectedCount(), 0);
    EXPECT_EQ(Target.History()->GetActionCount(), actions);
    EXPECT_TRUE(Panel.RootControls().empty());
    EXPECT_TRUE(Target.RootControls().empty());
    // The target's IDs are all still usable.
    auto* box = TTestBox::Create(&Target, Target.ActiveScheme(), Target.ActiveLayer());
    EXPECT_NE(box->GetID(), 0u);
}

TEST_F(FlexDragObjectTest, ADragEndingOverNoPanelFreesTheDetachedGroup)
{
    ASSERT_TRUE(Drag->DropOnPanel(&Target, 50, 60));
    Drag->DetachGroup();
    // After detaching, the group is the holder's only root control; resetting the drag object must
    // free it.
    ASSERT_EQ(Panel.RootControls().size(), 1u);
    Drag.reset();
    EXPECT_TRUE(Panel.RootControls().empty());
    EXPECT_EQ(Panel.History()->GetActionCount(), 0);
}

// ---------------------------------------------------------------------------

TEST_F(FlexPanelTest, PaintStatesNestAndPutThePanelBackInOrder)
{
    TFlexPaintList list(&Panel);
    Panel.SetScale(100);
    // The origin is taken at scale 100 so it can be compared once the outer state ends.
    const TPoint origin = Panel.DocToClient({0, 0});

    // The first record handed out is flagged First and remembers the control it was begun for.
    TFlexPaintState* outer = list.BeginPaintState(Scheme());
    EXPECT_TRUE(outer->First);
    EXPECT_EQ(outer->Control, Scheme());
    Panel.SetScale(200);

    TFlexPaintState* inner = list.BeginPaintState(nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(list.Count(), 2);
    Panel.SetScale(50);

    // Ending the inner state brings back the scale in force when it began (200), not the outer
    // one's 100.
    list.EndPaintState(inner);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Panel.Scale(), 200);

    // Ending the outermost state restores the original scale and origin, leaves the paint clip
    // empty and frees the first record.
    list.EndPaintState(outer);
    EXPECT_EQ(Panel.Scale(), 100);
    EXPECT_EQ(Panel.DocToClient({0, 0}), origin);
    EXPECT_TRUE(Panel.PaintClipRect().IsEmpty());
    EXPECT_FALSE(list.FirstInUse());

    // Ending a record twice, or one the list never gave, changes nothing.
    Panel.SetScale(300);
    // The outer record has already ended and the stranger was never issued, so both calls must
    // leave scale 300 alone.
    list.EndPaintState(outer);
    TFlexPaintState stranger;
    list.EndPaintState(&stranger);
    EXPECT_EQ(Panel.Scale(), 300);
    // The first record is reused.
    EXPECT_EQ(list.BeginPaintState(nullptr), outer);
}

} // namespace
