/*
 * Exercises the document-level behaviour of TFlexPanel: selection update brackets, the editing
 * commands (move, transform, delete, duplicate, group, ungroup) and their undo history, saving and
 * loading in text and binary form, clipboard copy and paste, and the IDs a load gives objects.
 * Each test builds objects on the fixture's panel through Named, which names an object made by the
 * fixture's NewObject. It then drives panel commands and checks document rectangles, child order
 * through Names, and the history's action count. SaveBytes writes the whole panel to memory, so
 * whole-document states before and after undo and redo can be compared byte for byte. TCountingBox
 * and TConnectorBox each override hooks that let a test observe or steer the panel.
 */
#include "flex_test_util.h"
#include "locked_folder.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_clipboard.h"
#include "vector/flex_filer.h"
#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/flex_utils.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Counts the selection-update calls an object gets.
class TCountingBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TCountingBox, TTestBox)
public:
    // Raised after the base call returns, so a test reads how many selection brackets actually
    // reached this object; the nesting test expects exactly one of each even when the panel is
    // bracketed twice.
    int Begins = 0;
    int Ends = 0;
    void BeginSelectionUpdate() override
    {
        TTestBox::BeginSelectionUpdate();
        ++Begins;
    }
    void EndSelectionUpdate() override
    {
        TTestBox::EndSelectionUpdate();
        ++Ends;
    }

protected:
    using TTestBox::TTestBox;
};

// A box that counts as a connector: selected with others, it stays out of a group.
class TConnectorBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TConnectorBox, TTestBox)
public:
    // Reporting true makes the panel treat the box as a connector when grouping: the grouping
    // tests expect it to stay out of the group's members, while its place in the order, and when
    // selected first its place in the selection, still count.
    bool IsConnector() override { return true; }

protected:
    using TTestBox::TTestBox;
};

// Runs the panel's own save through a filer on an in-memory stream and returns every byte written;
// the clipboard flag asks for the clipboard form, which the copy tests compare with what the host
// received. Text or binary follows the panel's SaveAsBinary at the time of the call.
QByteArray SaveBytes(TFlexPanel& panel, bool clipboard = false)
{
    TMemoryStream stream;
    TFlexFiler filer(stream);
    panel.SaveToFiler(filer, clipboard);
    return stream.ToByteArray();
}

// Joins the names of parent's direct children with commas in child order, so an expected string
// such as "a,c,b,d,x" pins both which objects are there and their stacking order; a parent without
// children gives an empty string.
QString Names(TFlexControl* parent)
{
    QStringList names;
    for (TFlexControl* c : parent->Children())
        names << c->GetName();
    return names.join(',');
}

class FlexPanelDocumentTest : public FlexPanelTest {
protected:
    template <class T = TTestBox>
    T* Named(const QString& name, TRect rect = {0, 0, 10000, 10000})
    {
        // A null parent puts the object at the top level of the fixture's scheme, where
        // Names(Scheme()) lists it; the default rect is a 10000-unit square at the origin.
        T* c = NewObject<T>(nullptr, rect);
        c->SetName(name);
        return c;
    }
};

// ---------------------------------------------------------------- selection

TEST_F(FlexPanelDocumentTest, SelectionUpdatesNestCallObjectsOnceAndOpenOneHistoryGroup)
{
    auto* a = Named<TCountingBox>("a");
    // b lies to the right of a and is shorter, so the two together give the selection rect (0, 0,
    // 30000, 10000).
    auto* b = Named<TCountingBox>("b", {20000, 0, 30000, 5000});
    Panel.Select(a);
    Panel.Select(b);
    int begins = 0;
    int ends = 0;
    // These panel handlers fire on every balanced begin and end, nested ones included, which is
    // why two of each are expected below while each object sees only one.
    Panel.OnBeginSelectionUpdate = [&](TFlexPanel*) { ++begins; };
    Panel.OnEndSelectionUpdate = [&](TFlexPanel*) { ++ends; };
    const int steps = Panel.History()->GetActionCount();
    // The same history group class is passed to every begin and end, so all edits made inside the
    // outer bracket are recorded as one TPanelSizeMoveHistoryGroup action.
    const THistoryActionClass group = ActionClassOf<TPanelSizeMoveHistoryGroup>();
    Panel.BeginSelectionUpdate(true, group);
    Panel.BeginSelectionUpdate(true, group);
    a->SetLeft(5000);
    // The rect waits for the outermost end.
    EXPECT_EQ(Panel.SelectionRect(), (TRect{0, 0, 30000, 10000}));
    Panel.EndSelectionUpdate(true, group);
    EXPECT_EQ(Panel.SelectionRect(), (TRect{0, 0, 30000, 10000}));
    // b becomes (20000, 1000, 30000, 6000) and a is now (5000, 0, 15000, 10000), so once the
    // outermost bracket closes, the union is (5000, 0, 30000, 10000).
    b->SetTop(1000);
    // Closes the outermost bracket: only now is the selection rect recomputed and the single
    // history step finished.
    Panel.EndSelectionUpdate(true, group);
    Panel.EndSelectionUpdate(true, group); // unbalanced: ignored
    EXPECT_EQ(Panel.SelectionRect(), (TRect{5000, 0, 30000, 10000}));
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    // Two nested brackets reached each selected object only once, through the outermost begin and
    // end.
    for (auto* c : {a, b}) {
        EXPECT_EQ(c->Begins, 1);
        EXPECT_EQ(c->Ends, 1);
    }
    // Both edits are one step, undone together.
    ASSERT_EQ(Panel.History()->GetActionCount(), steps + 1);
    EXPECT_TRUE(dynamic_cast<TPanelSizeMoveHistoryGroup*>(Panel.History()->GetAction(steps)));
    // One undo takes back both the SetLeft on a and the SetTop on b, and the selection rect
    // follows the restored objects.
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(a->GetLeft(), 0);
    EXPECT_EQ(b->GetTop(), 0);
    EXPECT_EQ(Panel.SelectionRect(), (TRect{0, 0, 30000, 10000}));
}

TEST_F(FlexPanelDocumentTest, SelectionRectAndEditPointObjectFollowTheSelection)
{
    auto* box = Named("box", {0, 0, 10000, 10000});
    auto* path = Named<TTestPath>("path", {20000, 20000, 30000, 40000});
    // Two points typed as a node and an end node give the path the points that make it the
    // edit-point object when it is selected alone.
    path->Points = {{0, 0}, {10000, 20000}};
    path->Types = {ptNode, ptEndNode};
    auto* other = Named<TTestPath>("other", {50000, 0, 60000, 1000});
    other->Points = {{0, 0}, {100, 100}};
    other->Types = {ptNode, ptEndNode};

    EXPECT_TRUE(Panel.SelectionRect().IsEmpty());
    Panel.Select(path);
    EXPECT_EQ(Panel.EditPointControl(), path);
    EXPECT_EQ(Panel.SelectionRect(), (TRect{20000, 20000, 30000, 40000}));
    // With two objects selected, no object shows edit points, and the rect grows to the union of
    // box and path.
    Panel.Select(box);
    EXPECT_EQ(Panel.EditPointControl(), nullptr);
    EXPECT_EQ(Panel.SelectionRect(), (TRect{0, 0, 30000, 40000}));
    Panel.Unselect(path);
    // A lone object without points shows no edit points.
    EXPECT_EQ(Panel.EditPointControl(), nullptr);
    // Selecting other and then dropping box leaves other alone in the selection, and its points
    // make it the edit-point object.
    Panel.Select(other);
    Panel.Unselect(box);
    EXPECT_EQ(Panel.EditPointControl(), other);
    // A selected object that moves or goes takes the rect along.
    other->SetLeft(40000);
    EXPECT_EQ(Panel.SelectionRect(), (TRect{40000, 0, 50000, 1000}));
    // Freeing a selected object takes it out of the selection, so the count is zero, the rect is
    // empty and no edit-point object is left.
    other->Free();
    EXPECT_TRUE(Panel.SelectionRect().IsEmpty());
    EXPECT_EQ(Panel.EditPointControl(), nullptr);
    EXPECT_EQ(Panel.GetSelectedCount(), 0);
}

// ---------------------------------------------------------------- commands

TEST_F(FlexPanelDocumentTest, MoveSelectedIsOneStepAndOnlyMovesObjectsOfASchemeLevel)
{
    auto* a = Named("a");
    auto* b = Named("b", {20000, 0, 30000, 5000});
    // The child lies inside a at coordinates relative to a. The move shifts only the top-level
    // selected objects; the child goes along with its parent, but its own Left stays 1000.
    auto* child = NewObject(a, {1000, 1000, 2000, 2000});
    Panel.Select(a);
    Panel.Select(b);
    const int steps = Panel.History()->GetActionCount();
    // A zero offset records no history step.
    Panel.MoveSelected(0, 0);
    EXPECT_EQ(Panel.History()->GetActionCount(), steps);
    // a moves from (0, 0, 10000, 10000) by (500, -700) to (500, -700, 10500, 9300), and b from
    // (20000, 0, 30000, 5000) to (20500, -700, 30500, 4300).
    Panel.MoveSelected(500, -700);
    EXPECT_EQ(a->GetDocRect(), (TRect{500, -700, 10500, 9300}));
    EXPECT_EQ(b->GetDocRect(), (TRect{20500, -700, 30500, 4300}));
    EXPECT_EQ(child->GetLeft(), 1000); // relative to its parent
    EXPECT_EQ(Panel.SelectionRect(), (TRect{500, -700, 30500, 9300}));
    ASSERT_EQ(Panel.History()->GetActionCount(), steps + 1);
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(a->GetDocRect(), (TRect{0, 0, 10000, 10000}));
    EXPECT_EQ(b->GetDocRect(), (TRect{20000, 0, 30000, 5000}));
    // Redo moves the objects again by the same offset, so b's left returns to 20500.
    EXPECT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(b->GetLeft(), 20500);
}

TEST_F(FlexPanelDocumentTest, TransformSelectedRoundsTheRotationToQuarterTurns)
{
    struct TCase {
        int32_t Rotate;
        TRect Expected; // of the box (0, 0, 2000, 1000) turned about (0, 0)
    };
    // Halves go to the even quarter (45 -> 0, 135 -> 180); whole turns drop.
    const TRect unturned{0, 0, 2000, 1000};
    // Half a turn about the origin maps (0, 0, 2000, 1000) onto (-2000, -1000, 0, 0).
    const TRect half{-2000, -1000, 0, 0};
    // 44 rounds down to no turn, 400 is 40 past a whole turn and drops to none, -360 is a whole
    // turn, and 540 is 180 past one, which gives the half turn.
    const TCase cases[] = {{0, unturned}, {45, unturned}, {44, unturned}, {135, half}, {180, half}, {400, unturned},
        {-360, unturned}, {540, half}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rotate);
        // A new document for each case, so every rotation starts from an unturned box and is not
        // added to the previous one.
        Panel.NewDocument();
        auto* box = NewObject(nullptr, unturned);
        Panel.Select(box);
        TTransformInfo info;
        info.Rotate = c.Rotate;
        Panel.TransformSelected(info);
        EXPECT_EQ(box->GetDocRect(), c.Expected);
    }
    // A quarter turn swaps the sides; objects on a read-only layer stay.
    Panel.NewDocument();
    auto* box = NewObject(nullptr, unturned);
    auto* locked = Panel.Layers()->NewLayer();
    // The rect is set while the new layer is still writable; the layer is made read-only only
    // afterwards.
    auto* fixed = TTestBox::Create(&Panel, Scheme(), locked);
    fixed->SetDocRect(unturned);
    locked->SetReadOnly(true);
    Panel.Select(box);
    Panel.Select(fixed);
    TTransformInfo info;
    // A quarter turn; only the swapped sides are checked, a width of 1000 and a height of 2000,
    // not where the box ends up.
    info.Rotate = -90;
    const int steps = Panel.History()->GetActionCount();
    Panel.TransformSelected(info);
    const TRect turned = box->GetDocRect();
    EXPECT_EQ(turned.Right - turned.Left, 1000);
    EXPECT_EQ(turned.Bottom - turned.Top, 2000);
    EXPECT_EQ(fixed->GetDocRect(), unturned);
    // The turn is one history step even though the object on the read-only layer was left as it
    // was.
    EXPECT_EQ(Panel.History()->GetActionCount(), steps + 1);
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(box->GetDocRect(), unturned);
}

TEST_F(FlexPanelDocumentTest, DeleteSelectedIsOneStepThatUndoesWithIdsAndOrder)
{
    Named("a");
    auto* b = Named("b");
    Named("c");
    auto* d = Named("d");
    const uint32_t bId = b->GetID();
    const uint32_t dId = d->GetID();
    // d and b are selected out of stacking order; deleting them leaves "a,c" and an empty
    // selection.
    Panel.Select(d);
    Panel.Select(b);
    const int steps = Panel.History()->GetActionCount();
    Panel.DeleteSelected();
    EXPECT_EQ(Names(Scheme()), "a,c");
    EXPECT_EQ(Panel.GetSelectedCount(), 0);
    EXPECT_TRUE(Panel.SelectionRect().IsEmpty());
    ASSERT_EQ(Panel.History()->GetActionCount(), steps + 1);
    EXPECT_TRUE(dynamic_cast<TPanelDestroyControlsHistoryGroup*>(Panel.History()->GetAction(steps)));
    // Undo puts b and d back at their old indexes and with their old IDs, so FindControlByID finds
    // them through the IDs read before the delete.
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Names(Scheme()), "a,b,c,d");
    ASSERT_NE(Panel.FindControlByID(bId), nullptr);
    EXPECT_EQ(Panel.FindControlByID(bId)->GetName(), "b");
    EXPECT_EQ(Panel.FindControlByID(dId)->GetName(), "d");
    EXPECT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(Names(Scheme()), "a,c");
}

TEST_F(FlexPanelDocumentTest, DuplicateMakesMovedSelectedCopiesInOneStep)
{
    auto* a = Named("a", {0, 0, 1000, 1000});
    // The child with tag 9 shows whether a copy takes its parent's children along.
    NewObject(a, {100, 100, 200, 200})->SetTag(9);
    auto* b = Named("b", {5000, 0, 6000, 1000});
    Panel.Select(a);
    Panel.Select(b);
    const int steps = Panel.History()->GetActionCount();
    std::vector<int> progress;
    // Every progress report of a duplicate is expected to name the copy process; the values are
    // kept for the checks of order and halves below.
    Panel.OnProgress = [&](TFlexPanel*, int p, TFlexFilerProcess process) {
        EXPECT_EQ(process, ppCopy);
        progress.push_back(p);
    };
    // With the offset (300, 400), a's copy lands at (300, 400, 1300, 1400) and b's at (5300, 400,
    // 6300, 1400).
    Panel.Duplicate(300, 400);
    ASSERT_EQ(Scheme()->GetChildCount(), 4);
    // The selection moves to the two copies, in the order of their originals.
    ASSERT_EQ(Panel.GetSelectedCount(), 2);
    auto* copyA = Panel.GetSelected(0);
    auto* copyB = Panel.GetSelected(1);
    EXPECT_NE(copyA, a);
    EXPECT_EQ(copyA->GetDocRect(), (TRect{300, 400, 1300, 1400}));
    EXPECT_EQ(copyB->GetDocRect(), (TRect{5300, 400, 6300, 1400}));
    ASSERT_EQ(copyA->GetChildCount(), 1);
    EXPECT_EQ(copyA->GetChild(0)->GetTag(), 9);
    // Each copy, the nested child included, is registered under its own ID, which differs from its
    // original's.
    for (TFlexControl* c : {copyA, copyB, copyA->GetChild(0)})
        EXPECT_EQ(Panel.FindControlByID(c->GetID()), c);
    EXPECT_NE(copyA->GetID(), a->GetID());
    // The copy reports its save as the first half and its load as the second.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p == 50; }));

    ASSERT_EQ(Panel.History()->GetActionCount(), steps + 1);
    EXPECT_TRUE(dynamic_cast<TPanelDuplicateHistoryGroup*>(Panel.History()->GetAction(steps)));
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Names(Scheme()), "a,b");
    EXPECT_TRUE(Panel.History()->Redo());
    ASSERT_EQ(Scheme()->GetChildCount(), 4);
    // After redo the copies sit again at indexes 2 and 3, after a and b, with a's copy first.
    EXPECT_EQ(Scheme()->GetChild(2)->GetDocRect(), (TRect{300, 400, 1300, 1400}));
}

TEST_F(FlexPanelDocumentTest, GroupTakesTheSelectionAtItsHighestPlaceAndUngroupPutsItBack)
{
    Named("a", {0, 0, 1000, 1000});
    auto* b = Named("b", {2000, 3000, 4000, 5000});
    Named("c", {9000, 9000, 9500, 9500});
    // Together b and d span (1000, 1000, 4000, 5000), the rect the group is expected to take.
    auto* d = Named("d", {1000, 1000, 3000, 2000});
    // Refused: one object; objects on two layers.
    Panel.Select(b);
    // A single selected object is not grouped, and Group returns null.
    EXPECT_EQ(Panel.Group(nullptr), nullptr);
    auto* other = Panel.Layers()->NewLayer();
    // e is on another layer; a selection of b and e spans two layers and is refused too.
    auto* e = TTestBox::Create(&Panel, Scheme(), other);
    Panel.Select(e);
    EXPECT_EQ(Panel.Group(nullptr), nullptr);
    Panel.Unselect(e);
    // e is freed so that the child lists below hold only a, b, c and d.
    e->Free();

    Panel.Select(d);
    const int steps = Panel.History()->GetActionCount();
    TFlexControl* group = Panel.Group(nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsGroup());
    // The group takes the place of the higher of its members, d at the end, and b and d move
    // inside it in their old order.
    EXPECT_EQ(Names(Scheme()), "a,c," + group->GetName());
    EXPECT_EQ(Names(group), "b,d");
    EXPECT_EQ(group->GetDocRect(), (TRect{1000, 1000, 4000, 5000}));
    // b's left is stored relative to the group: 2000 - 1000 = 1000, while its document rect is
    // unchanged.
    EXPECT_EQ(b->GetLeft(), 1000); // relative to the group
    EXPECT_EQ(b->GetDocRect(), (TRect{2000, 3000, 4000, 5000}));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    EXPECT_EQ(Panel.GetSelected(0), group);
    ASSERT_EQ(Panel.History()->GetActionCount(), steps + 1);
    const uint32_t groupId = group->GetID();
    // Undone, the members go back to their own places (not only to the group's).
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Names(Scheme()), "a,b,c,d");
    EXPECT_EQ(b->GetDocRect(), (TRect{2000, 3000, 4000, 5000}));
    EXPECT_TRUE(Panel.History()->Redo());
    // After redo the group is looked up again by its ID instead of through the old pointer.
    group = Panel.FindControlByID(groupId);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Names(group), "b,d");

    // A group at index 2 of three children gives them indexes 2, 3, 4 in order.
    auto* x = NewObject(group, {0, 0, 100, 100});
    x->SetName("x");
    Panel.UnselectAll();
    Panel.Select(group);
    // Ungrouping the group, at index 2 of "a,c,group", puts b, d and x at indexes 2, 3 and 4, with
    // unchanged document rects, and selects all three.
    Panel.Ungroup();
    EXPECT_EQ(Names(Scheme()), "a,c,b,d,x");
    EXPECT_EQ(b->GetDocRect(), (TRect{2000, 3000, 4000, 5000}));
    EXPECT_EQ(Panel.GetSelectedCount(), 3);
    EXPECT_EQ(Panel.FindControlByID(groupId), nullptr);
    // Undoing the ungroup brings back the group under its old ID, holding all three members.
    EXPECT_TRUE(Panel.History()->Undo());
    group = Panel.FindControlByID(groupId);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Names(group), "b,d,x");
}

TEST_F(FlexPanelDocumentTest, ARedoneGroupComesBackAtItsOwnPlaceInTheOrder)
{
    // A selected connector does not go into the group but its place counts
    // for the group's; a redo selects only the members again.
    auto* a = Named("a");
    auto* b = Named("b");
    Named("x");
    auto* k = Named<TConnectorBox>("k");
    Panel.Select(a);
    Panel.Select(b);
    Panel.Select(k);
    TFlexControl* group = Panel.Group(nullptr);
    ASSERT_NE(group, nullptr);
    const QString grouped = Names(Scheme());
    // Grouping a, b and the connector k leaves k outside: the group goes after x, and k keeps its
    // last place.
    ASSERT_EQ(grouped, "x," + group->GetName() + ",k");
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Names(Scheme()), "a,b,x,k");
    ASSERT_TRUE(Panel.History()->Redo());
    // Redo rebuilds exactly the order of the first grouping.
    EXPECT_EQ(Names(Scheme()), grouped);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Names(Scheme()), "a,b,x,k");

    // Selected first, a connector counts for the grouping: one member is enough,
    // and the redo makes the same group again.
    Panel.UnselectAll();
    // With k selected first, a alone is enough for a group: the connector counts toward the
    // grouping but still does not become a member.
    Panel.Select(k);
    Panel.Select(a);
    group = Panel.Group(nullptr);
    ASSERT_NE(group, nullptr);
    const uint32_t groupId = group->GetID();
    const QString single = Names(Scheme());
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Names(Scheme()), "a,b,x,k");
    ASSERT_TRUE(Panel.History()->Redo());
    // Redo brings the group back under the same ID, with a as its only member and the same order
    // at the top level.
    group = Panel.FindControlByID(groupId);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Names(group), "a");
    EXPECT_EQ(Names(Scheme()), single);
}

TEST_F(FlexPanelDocumentTest, AnUndoneUngroupGivesBackTheGroupAsItWas)
{
    // A group of one member, with properties of its own.
    Named("a");
    // The group has its own name, tag and hint; comparing whole saved documents shows whether undo
    // restores these as well as the member.
    auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
    group->SetName("g");
    group->SetTag(5);
    group->SetHint("note");
    auto* member = NewObject(group, {1000, 2000, 3000, 4000});
    Named("b");
    const uint32_t groupId = group->GetID();
    const uint32_t memberId = member->GetID();
    // before is the document with the group, after the one without it; undo must give back the
    // first byte for byte, and redo the second.
    const QByteArray before = SaveBytes(Panel);
    Panel.Select(group);
    Panel.Ungroup();
    ASSERT_EQ(Panel.FindControlByID(groupId), nullptr);
    const QByteArray after = SaveBytes(Panel);
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
    ASSERT_NE(Panel.FindControlByID(groupId), nullptr);
    // The member is again a child of the restored group, found through the old IDs.
    EXPECT_EQ(Panel.FindControlByID(memberId)->Parent(), Panel.FindControlByID(groupId));
    EXPECT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(SaveBytes(Panel), after);
}

// Objects on a layer that locks places or sizes (read-only, not moveable,
// not resizable) are not grouped: the group could take neither the place
// nor the size of its members, nor they their places inside it.
TEST_F(FlexPanelDocumentTest, GroupRefusesObjectsOnALayerThatLocksPlacesOrSizes)
{
    // Each pass locks the layer in one way: 0 makes it read-only, 1 not moveable, 2 not resizable.
    for (int lock = 0; lock < 3; ++lock) {
        SCOPED_TRACE(lock);
        Panel.NewDocument();
        auto* a = Named("a", {50000, 50000, 60000, 60000});
        auto* b = Named("b", {70000, 80000, 90000, 90000});
        if (lock == 0)
            Layer()->SetReadOnly(true);
        else if (lock == 1)
            Layer()->SetMoveable(false);
        else
            Layer()->SetResizable(false);
        // The snapshot is taken after the layer is locked and before the selection, so the refused
        // grouping must leave these bytes.
        const QByteArray before = SaveBytes(Panel);
        const int steps = Panel.History()->GetActionCount();
        Panel.Select(a);
        Panel.Select(b);
        // Group returns null, adds no history step, and a keeps its rect.
        EXPECT_EQ(Panel.Group(), nullptr);
        EXPECT_EQ(Panel.History()->GetActionCount(), steps);
        EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
        EXPECT_EQ(a->GetDocRect(), (TRect{50000, 50000, 60000, 60000}));
    }
}

// A group whose members' places are locked by their layer (read-only, or not
// moveable) is not dissolved: its members could not take the coordinates
// that keep them where they are. Another selected group is.
TEST_F(FlexPanelDocumentTest, UngroupLeavesAGroupWhoseLayerLocksItsMembersWhole)
{
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "not moveable");
        Panel.NewDocument();
        auto* a = Named("a", {50000, 50000, 60000, 60000});
        auto* b = Named("b", {70000, 80000, 90000, 90000});
        Panel.Select(a);
        Panel.Select(b);
        // The locked group is built while its layer can still be edited; the lock comes later, so
        // grouping itself is never refused here.
        TFlexControl* locked = Panel.Group();
        ASSERT_TRUE(locked);
        Panel.UnselectAll();
        TFlexLayer* other = Panel.Layers()->NewLayer();
        // Making the new layer active puts c and d, and the free group made from them, on that
        // layer.
        Panel.SetActiveLayer(other);
        auto* c = Named("c", {10000, 10000, 20000, 20000});
        auto* d = Named("d", {30000, 10000, 40000, 20000});
        Panel.Select(c);
        Panel.Select(d);
        TFlexControl* free = Panel.Group();
        ASSERT_TRUE(free);
        if (readOnly)
            locked->Layer()->SetReadOnly(true);
        else
            locked->Layer()->SetMoveable(false);
        const QByteArray before = SaveBytes(Panel);
        // Alone, the locked group's ungroup changes nothing and is no step.
        Panel.UnselectAll();
        ASSERT_TRUE(Panel.Select(locked));
        const int steps = Panel.History()->GetActionCount();
        // Ungrouping the locked group alone adds no history step, leaves the saved bytes as they
        // were and keeps the group selected.
        Panel.Ungroup();
        EXPECT_EQ(Panel.History()->GetActionCount(), steps);
        EXPECT_FALSE(Panel.Modified);
        EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
        EXPECT_TRUE(Panel.IsSelected(locked));
        Panel.UnselectAll();
        ASSERT_TRUE(Panel.Select(locked));
        ASSERT_TRUE(Panel.Select(free));
        // With both groups selected, only the free one is dissolved: a stays in the locked group,
        // c goes to the scheme, and every document rect is unchanged.
        Panel.Ungroup();
        EXPECT_EQ(a->Parent(), locked);
        EXPECT_EQ(a->GetDocRect(), (TRect{50000, 50000, 60000, 60000}));
        EXPECT_EQ(b->GetDocRect(), (TRect{70000, 80000, 90000, 90000}));
        EXPECT_EQ(c->Parent(), Scheme());
        EXPECT_EQ(c->GetDocRect(), (TRect{10000, 10000, 20000, 20000}));
        EXPECT_EQ(d->GetDocRect(), (TRect{30000, 10000, 40000, 20000}));
        // One undo restores the free group, so the whole document matches the snapshot again.
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
    }
}

TEST_F(FlexPanelDocumentTest, AMovedObjectWithPointsGoesBackOnUndo)
{
    auto* path = Named<TTestPath>("path", {1000, 2000, 11000, 12000});
    path->Points = {{0, 0}, {10000, 10000}};
    path->Types = {ptNode, ptEndNode};
    Panel.Select(path);
    // The points are stored relative to the path, so the move shifts the doc rect from (1000,
    // 2000, 11000, 12000) to (1500, 2700, 11500, 12700).
    Panel.MoveSelected(500, 700);
    EXPECT_EQ(path->GetDocRect(), (TRect{1500, 2700, 11500, 12700}));
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(path->GetDocRect(), (TRect{1000, 2000, 11000, 12000}));
    EXPECT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(path->GetDocRect(), (TRect{1500, 2700, 11500, 12700}));
    // Moved by its property, outside any bracket.
    path->SetLeft(9000);
    // Undoes until left no longer reads 9000, however many steps the property edit took, and stops
    // as well when Undo reports there is nothing left.
    while (Panel.History()->Undo() && path->GetLeft() == 9000) {}
    EXPECT_EQ(path->GetDocRect(), (TRect{1500, 2700, 11500, 12700}));
}

TEST_F(FlexPanelDocumentTest, AnUndoneResizeOfAGroupPutsItsMembersBack)
{
    auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
    NewObject(group, {1000, 2000, 5000, 4000});
    auto* inner = TFlexGroup::Create(&Panel, group, Layer());
    NewObject(inner, {6000, 1000, 9000, 7000});
    NewObject(inner, {7000, 5000, 8000, 9000});
    // An empty history lets undo-all below go back to exactly this state, and redo-all forward to
    // the resized one.
    Panel.History()->Clear();
    const QByteArray before = SaveBytes(Panel);
    // Resizing the outer group changes its members on both levels, so the saved bytes differ from
    // before.
    group->SetDocRect({30000, 40000, 51000, 47000});
    const QByteArray after = SaveBytes(Panel);
    ASSERT_NE(after, before);
    while (Panel.History()->Undo()) {}
    EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
    while (Panel.History()->Redo()) {}
    EXPECT_EQ(SaveBytes(Panel).toStdString(), after.toStdString());
}

// ---------------------------------------------------------------- files

TEST_F(FlexPanelDocumentTest, FilesRoundTripAndSaveClearsModifiedOnlyWhenTheFileIsInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.vxm");
    // A name with colons checks that the object's name reads back whole from the file.
    Named("first:part: with colons");
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        Panel.SaveAsBinary = binary;
        Panel.Modified = true;
        // A save that put the file in place clears Modified.
        Panel.SaveToFile(path);
        EXPECT_FALSE(Panel.Modified);
        const QByteArray bytes = ReadFileBytes(path);
        // Only the binary form starts with "flexbinary".
        EXPECT_EQ(bytes.startsWith("flexbinary"), binary);
        TRecordingHost host;
        TFlexPanel copy(&host);
        copy.Modified = true;
        copy.LoadFromFile(path);
        EXPECT_FALSE(copy.Modified);
        // The load takes the file's form, so the copy would save again in that form.
        EXPECT_EQ(copy.SaveAsBinary, binary);
        ASSERT_EQ(copy.ActiveScheme()->GetChildCount(), 1);
        EXPECT_EQ(copy.ActiveScheme()->GetChild(0)->GetName(), "first:part: with colons");
        copy.SaveToFile(path);
        // Saving the loaded copy over the file writes the same bytes again.
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
    // A missing file raises EFOpenError and leaves the panel's current document as it was.
    EXPECT_THROW(Panel.LoadFromFile(dir.filePath("missing.vxm")), EFOpenError);
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 1); // nothing cleared

    // A folder that takes no new file: the old file stays whole, Modified stays set.
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = folder + "/doc.vxm";
    Panel.SaveToFile(locked);
    const QByteArray old = ReadFileBytes(locked);
    Named("added");
    ASSERT_TRUE(Panel.Modified);
    {
        // The lock holds for this block only; where the platform cannot make a folder read-only,
        // the rest is skipped.
        TLockedFolder lock(folder);
        if (!lock.Locked())
            GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_THROW(Panel.SaveToFile(locked), EWriteError);
    }
    EXPECT_TRUE(Panel.Modified);
    EXPECT_EQ(ReadFileBytes(locked), old);
    // After the failed save, the old file is whole, Modified is still set, and no other file,
    // hidden or not, is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.vxm"});
}

TEST_F(FlexPanelDocumentTest, ASaveThatFailsAtAnyWritePositionKeepsModified)
{
    auto* a = Named("a");
    NewObject(a, {1, 2, 3, 4})->SetHint("two\nlines");
    Panel.Layers()->NewLayer();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        Panel.SaveAsBinary = binary;
        const QByteArray whole = SaveBytes(Panel);
        // Each limit below the size of the whole document makes the save fail at a different write
        // position, and every one must raise EWriteError and leave Modified set.
        for (int64_t limit = 0; limit < whole.size(); ++limit) {
            Panel.Modified = true;
            TFailingStream stream(limit);
            TFlexFiler filer(stream);
            EXPECT_THROW(Panel.SaveToFiler(filer, false), EWriteError) << limit;
            EXPECT_TRUE(Panel.Modified) << limit;
        }
    }
    // A full disk.
    if (QFile::exists("/dev/full")) {
        Panel.Modified = true;
        TFileStream full("/dev/full", TFileMode::fmOpenWrite);
        TFlexFiler filer(full);
        EXPECT_THROW(Panel.SaveToFiler(filer, false), EWriteError);
        EXPECT_TRUE(Panel.Modified);
    }
}

TEST_F(FlexPanelDocumentTest, SaveProgressCountsObjectsAndAssignKeepsTheSourceModified)
{
    // Three top-level boxes, each holding one child: six boxes in all.
    for (int i = 0; i < 3; ++i)
        NewObject(NewObject());
    std::vector<int> progress;
    Panel.OnProgress = [&](TFlexPanel*, int p, TFlexFilerProcess process) {
        EXPECT_EQ(process, ppSave);
        progress.push_back(p);
    };
    TMemoryStream stream;
    // A filer made by the panel for the save process counts the objects it writes and reports
    // progress through OnProgress.
    auto filer = Panel.CreateFiler(stream, ppSave, false);
    Panel.SaveToFiler(*filer, false);
    // Layer, scheme and six boxes: eight objects.
    EXPECT_EQ(filer->Total(), 8);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    Panel.OnProgress = nullptr;

    Panel.Modified = true;
    TRecordingHost host;
    TFlexPanel copy(&host);
    // Assign copies the document: the copy starts unmodified, the source keeps its Modified flag,
    // and both save the same bytes.
    copy.Assign(Panel);
    EXPECT_TRUE(Panel.Modified);
    EXPECT_FALSE(copy.Modified);
    EXPECT_EQ(SaveBytes(copy), SaveBytes(Panel));
}

TEST_F(FlexPanelDocumentTest, ADocumentCutShortLoadsNothingAndRaises)
{
    auto* a = Named("a");
    NewObject(a, {1, 2, 3, 4})->SetHint("two\nlines");
    Named("b");
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        Panel.SaveAsBinary = binary;
        const QByteArray whole = SaveBytes(Panel);
        // Text at every line end, binary at every byte.
        std::vector<int> cuts;
        for (int i = 0; i < whole.size(); ++i)
            if (binary || whole[i] == '\n')
                cuts.push_back(binary ? i : i + 1);
        int failed = 0;
        for (int cut : cuts) {
            // A cut that reaches the full size would be the whole text, so it is skipped.
            if (cut >= whole.size())
                continue;
            TRecordingHost host;
            TFlexPanel target(&host);
            TMemoryStream stream;
            stream.LoadFromBytes(whole.left(cut));
            TFlexFiler filer(stream);
            try {
                // A load that does not raise is allowed only in binary, where the missing part is
                // just the end record, and the document must then save to the full bytes.
                target.LoadFromFiler(filer, 0);
                // Only the binary end record after the closing command may be
                // missing: then the whole document is there.
                EXPECT_TRUE(binary) << cut;
                target.SaveAsBinary = binary;
                EXPECT_EQ(SaveBytes(target), whole) << cut;
                continue;
            } catch (const EStreamError&) {
                ++failed;
            } catch (const EDataError&) {
                ++failed;
            }
            // After a failed load the panel holds a new empty document: one scheme without
            // objects, one layer, not loading and not modified.
            ASSERT_EQ(target.Schemes()->GetChildCount(), 1) << cut;
            EXPECT_EQ(target.ActiveScheme()->GetChildCount(), 0) << cut;
            EXPECT_EQ(target.Layers()->GetChildCount(), 1) << cut;
            EXPECT_FALSE(target.IsLoading());
            EXPECT_FALSE(target.Modified);
            // Usable: objects are made and undone again.
            auto* box = TTestBox::Create(&target, target.ActiveScheme(), target.ActiveLayer());
            EXPECT_NE(box->GetID(), 0u);
            EXPECT_TRUE(target.History()->Undo());
        }
        // More than three cuts must fail in each form, so the check cannot pass without truncated
        // loads being exercised.
        EXPECT_GT(failed, 3);
    }
    // A paste cut short takes back what it made.
    Panel.SaveAsBinary = false;
    Panel.Select(a);
    Panel.CopyToClipboard();
    const QByteArray clip = Host.Clipboard;
    const int objects = Scheme()->GetChildCount();
    // Cutting the clipboard text before its last "end" drops the closing of the stream.
    Host.Clipboard = clip.left(clip.lastIndexOf("end"));
    // The cut paste raises EReadError and takes back what it made: the same object count, no
    // selection and no open selection update.
    EXPECT_THROW(Panel.PasteFromClipboard(true), EReadError);
    EXPECT_EQ(Scheme()->GetChildCount(), objects);
    EXPECT_EQ(Panel.GetSelectedCount(), 0);
    EXPECT_FALSE(Panel.IsSelectionUpdating());
}

TEST_F(FlexPanelDocumentTest, EveryContainerKindSavesTheSameBytesAgainInBothForms)
{
    // Layers with settings, two schemes (one with a brush), nested groups, a
    // clone of a box in a group, an object holding a child, a path.
    auto* upper = Panel.Layers()->NewLayer();
    upper->SetName("Upper");
    upper->SetMoveable(false);
    auto* locked = Panel.Layers()->NewLayer();
    locked->SetName("Locked");
    locked->SetReadOnly(true);
    // A second scheme, made with a null layer, has a brush colour of its own to be saved and read
    // back.
    auto* second = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    second->SetName("Second");
    second->BrushProp->SetColor(0x123456);
    auto* outer = TFlexGroup::Create(&Panel, Scheme(), Layer());
    outer->SetName("outer");
    auto* inner = TFlexGroup::Create(&Panel, outer, Layer());
    auto* shown = NewObject(inner, {1000, 1000, 4000, 3000});
    shown->SetName("shown");
    NewObject(inner, {5000, 500, 6000, 9000})->SetTag(3);
    NewObject(outer, {0, 12000, 2000, 14000})->SetHint("two\nlines");
    // The clone sits on the upper layer and shows shown from the inner group; with AutoSize off,
    // its own rect is what gets saved.
    auto* clone = TFlexClone::Create(&Panel, Scheme(), upper);
    clone->SetDocRect({50000, 0, 51000, 1000});
    clone->SetAutoSize(false);
    clone->SetSource(shown);
    auto* holder = NewObject(nullptr, {20000, 20000, 30000, 30000});
    NewObject(holder, {100, 100, 200, 200});
    auto* path = TTestPath::Create(&Panel, second, upper);
    path->SetDocRect({0, 0, 5000, 5000});
    TTestBox::Create(&Panel, second, upper)->SetDocRect({7000, 0, 8000, 1000});

    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Panel.SaveAsBinary = binary;
        // Saving, loading into a new panel and saving again must give the same bytes, and the load
        // takes the form of the stream.
        const QByteArray first = SaveBytes(Panel);
        TRecordingHost host;
        TFlexPanel copy(&host);
        TMemoryStream stream;
        stream.LoadFromBytes(first);
        TFlexFiler filer(stream);
        copy.LoadFromFiler(filer, 0);
        ASSERT_EQ(copy.SaveAsBinary, binary);
        EXPECT_EQ(SaveBytes(copy), first);
        // The other form says the same.
        copy.SaveAsBinary = !binary;
        Panel.SaveAsBinary = !binary;
        EXPECT_EQ(SaveBytes(copy), SaveBytes(Panel));
        // The clone is found by name in the loaded copy, and its source is linked again to the
        // object named shown.
        auto* loadedClone = dynamic_cast<TFlexClone*>(copy.ActiveScheme()->FindChildByName(clone->GetName()));
        ASSERT_NE(loadedClone, nullptr);
        ASSERT_NE(loadedClone->GetSource(), nullptr);
        EXPECT_EQ(loadedClone->GetSource()->GetName(), "shown");
    }
}

TEST_F(FlexPanelDocumentTest, ACorruptBinaryDocumentLoadsWholeOrNotAtAll)
{
    auto* a = Named("a");
    NewObject(a, {1, 2, 3, 4})->SetHint("two\nlines");
    Named("b")->SetTag(7);
    Panel.SaveAsBinary = true;
    const QByteArray whole = SaveBytes(Panel);
    // Corruption starts after the first line, so the binary marker line itself is never changed.
    const int start = whole.indexOf('\n') + 1; // after the "flexbinary" line
    int raised = 0;
    for (int i = start; i < whole.size(); ++i)
        for (char value : {'\xFF', static_cast<char>(whole[i] ^ 0x5A)}) {
            if (value == whole[i])
                continue;
            QByteArray bytes = whole;
            bytes[i] = value;
            TRecordingHost host;
            TFlexPanel target(&host);
            TMemoryStream stream;
            stream.LoadFromBytes(bytes);
            TFlexFiler filer(stream);
            try {
                target.LoadFromFiler(filer, 0);
            } catch (const Exception& e) {
                ++raised;
                EXPECT_FALSE(e.Message().isEmpty());
                // Nothing of it stays: a new empty document, usable.
                ASSERT_EQ(target.Schemes()->GetChildCount(), 1) << i;
                EXPECT_EQ(target.ActiveScheme()->GetChildCount(), 0) << i;
                EXPECT_EQ(target.Layers()->GetChildCount(), 1) << i;
                EXPECT_FALSE(target.IsLoading()) << i;
                EXPECT_FALSE(target.IsSelectionUpdating()) << i;
                EXPECT_EQ(target.History()->State(), hsIdle) << i;
                TTestBox::Create(&target, target.ActiveScheme(), target.ActiveLayer());
                EXPECT_TRUE(target.History()->Undo()) << i;
                continue;
            }
            // Taken whole (a changed value or name): an ordinary document.
            EXPECT_FALSE(target.IsLoading()) << i;
            EXPECT_FALSE(target.Modified) << i;
            EXPECT_EQ(target.History()->GetActionCount(), 0) << i;
        }
    // More than half as many raised loads as corrupted positions are required, counting both
    // replacement values.
    EXPECT_GT(raised, (whole.size() - start) / 2);
}

// ---------------------------------------------------------------- clipboard

TEST_F(FlexPanelDocumentTest, CopyAndPasteThroughTheHost)
{
    auto* a = Named("a", {0, 0, 10000, 5000});
    a->SetTag(3);
    // With nothing selected, copy returns false, and nothing on the clipboard can be pasted.
    EXPECT_FALSE(Panel.CopyToClipboard()); // nothing selected
    EXPECT_FALSE(Panel.CanPaste(false));
    Panel.Select(a);
    ASSERT_TRUE(Panel.CopyToClipboard());
    // The host receives the clipboard form of the save, which starts with a "clipboard" line.
    EXPECT_EQ(Host.Clipboard, SaveBytes(Panel, true));
    EXPECT_TRUE(Host.Clipboard.startsWith("clipboard\r\n"));
    EXPECT_TRUE(Panel.CanPaste(true));

    std::vector<uint32_t> ids{a->GetID()};
    // Each of two pastes is one step that selects a single pasted object at the top level of the
    // scheme, with tag 3 and an ID not used before.
    for (int round = 0; round < 2; ++round) {
        const int steps = Panel.History()->GetActionCount();
        ASSERT_TRUE(Panel.PasteFromClipboard(true));
        ASSERT_EQ(Panel.GetSelectedCount(), 1);
        TFlexControl* pasted = Panel.GetSelected(0);
        EXPECT_EQ(pasted->GetTag(), 3);
        EXPECT_EQ(pasted->Parent(), Scheme());
        EXPECT_EQ(std::count(ids.begin(), ids.end(), pasted->GetID()), 0);
        ids.push_back(pasted->GetID());
        EXPECT_EQ(Panel.History()->GetActionCount(), steps + 1);
    }
    // a and the two pasted objects make three; undo takes back only the last paste.
    EXPECT_EQ(Scheme()->GetChildCount(), 3);
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Scheme()->GetChildCount(), 2);
}

TEST_F(FlexPanelDocumentTest, APastedDocumentKeepsThisDocumentsNameAndProperties)
{
    Panel.Schemes()->SetName("Mine");
    Panel.SetConnectorsMinGap(5000);
    const QByteArray before = SaveBytes(Panel);
    // A whole document stream on the clipboard, with its own name, gap and width; a paste must
    // take only its object.
    Host.Clipboard =
        "document Theirs\r\n"
        "  ConnectorsMinGap = 123\r\n"
        "  Width = 7\r\n"
        "  object b: TTestBox\r\n"
        "    Tag = 5\r\n"
        "    Left = 100\r\n"
        "    Top = 200\r\n"
        "    Width = 300\r\n"
        "    Height = 400\r\n"
        "  end\r\n"
        "end\r\n";
    ASSERT_TRUE(Panel.PasteFromClipboard(true));
    EXPECT_EQ(Panel.Schemes()->GetName(), "Mine");
    EXPECT_EQ(Panel.ConnectorsMinGap(), 5000);
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    EXPECT_EQ(Panel.GetSelected(0)->GetTag(), 5);
    // Deleting the pasted object brings back the saved bytes of before, so the paste left this
    // document's name and settings as they were.
    Panel.DeleteSelected();
    EXPECT_EQ(SaveBytes(Panel), before);
    // Garbage is refused with the stream's message and the panel stays usable.
    Host.Clipboard = "hello\r\n";
    EXPECT_THROW(Panel.PasteFromClipboard(true), EDataError);
    EXPECT_FALSE(Panel.IsLoading());
    EXPECT_FALSE(Panel.IsSelectionUpdating());
    EXPECT_EQ(Panel.History()->State(), hsIdle);
}

// Objects of a clipboard stream without IDs (one this program did not write)
// take fresh IDs: the paste is one step that undo takes back whole, and a
// paste that fails part way takes back everything it made, leaving no step.
TEST_F(FlexPanelDocumentTest, PastedObjectsWithoutIDsTakeFreshOnesAndGoWhenThePasteIsTakenBack)
{
    auto* a = Named("a");
    Panel.Select(a);
    const QByteArray before = SaveBytes(Panel);
    const QByteArray objects =
        "  object b: TTestBox\r\n"
        "    Left = 5\r\n"
        "  end\r\n"
        "  object g: TFlexGroup\r\n"
        "    object c: TTestBox\r\n"
        "      Left = 7\r\n"
        "    end\r\n"
        "  end\r\n";
    struct TCase {
        const char* Name;
        QByteArray Tail;
        bool Fails;
    };
    // The three endings close the stream, add an object with a value the load rejects, or stop in
    // the middle of an object.
    for (const TCase& k : {TCase{"whole", "end\r\n", false},
             TCase{"a bad value", "  object d: TTestBox\r\n    Left = 99999999999\r\n  end\r\nend\r\n", true},
             TCase{"cut short", "  object d: TTestBox\r\n", true}}) {
        SCOPED_TRACE(k.Name);
        Host.Clipboard = "clipboard\r\n" + objects + k.Tail;
        if (k.Fails) {
            // The index of the current step, taken before a paste that must fail.
            const int done = Panel.History()->ActionIndex();
            EXPECT_ANY_THROW(Panel.PasteFromClipboard(true));
            EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
            // No step that would undo nothing: the last step is the one before.
            EXPECT_EQ(Panel.History()->ActionIndex(), done);
            // The failed paste left no step behind: the history ends at the step that was current
            // before.
            EXPECT_EQ(Panel.History()->GetActionCount(), done + 1);
            continue;
        }
        ASSERT_TRUE(Panel.PasteFromClipboard(true));
        ASSERT_EQ(Scheme()->GetChildCount(), 3);
        TPassControlRec rec;
        // The walk visits every object below the scheme, the member inside g included, and each
        // must have a non-zero ID.
        for (TFlexControl* c = BeginControlWalk(Scheme(), rec); c; c = NextControlInWalk(rec))
            EXPECT_NE(c->GetID(), 0u) << c->GetName().toStdString();
        const QByteArray after = SaveBytes(Panel);
        // Undo, redo and undo again: the first two must match the states before and after the
        // paste, and the last keeps the next case starting from before.
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_EQ(SaveBytes(Panel).toStdString(), before.toStdString());
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(SaveBytes(Panel).toStdString(), after.toStdString());
        ASSERT_TRUE(Panel.History()->Undo());
    }
}

// A document whose objects have no IDs (a stream this program did not write):
// they take fresh ones, distinct from those of the document's other objects,
// so that edits of them are undone and redone (undo finds objects by ID).
TEST_F(FlexPanelDocumentTest, LoadedObjectsWithoutIDsTakeFreshOnesThatEditsAreUndoneBy)
{
    // Only a has an ID, 2; the layer, the scheme, g, b and c come without one.
    const QByteArray document =
        "document Doc\r\n"
        "  object Layer1: TFlexLayer\r\n"
        "  end\r\n"
        "  object Scheme1: TFlexScheme\r\n"
        "    object a: TTestBox\r\n"
        "      ID = 2\r\n"
        "      Left = 1000\r\n"
        "    end\r\n"
        "    object g: TFlexGroup\r\n"
        "      object b: TTestBox\r\n"
        "        Left = 5000\r\n"
        "      end\r\n"
        "    end\r\n"
        "    object c: TTestBox\r\n"
        "      Left = 9000\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n";
    TMemoryStream stream;
    stream.LoadFromBytes(document);
    TFlexFiler filer(stream);
    Panel.LoadFromFiler(filer, 0);
    std::set<uint32_t> ids;
    int objects = 0;
    // Both roots are walked and skipped themselves; a set the size of the object count shows that
    // every ID is distinct.
    for (TFlexControl* root :
        {static_cast<TFlexControl*>(Panel.Schemes()), static_cast<TFlexControl*>(Panel.Layers())}) {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec)) {
            if (c == Panel.Schemes() || c == Panel.Layers())
                continue;
            ++objects;
            EXPECT_NE(c->GetID(), 0u) << c->GetName().toStdString();
            ids.insert(c->GetID());
        }
    }
    EXPECT_EQ(int(ids.size()), objects);
    // Returns the first object with the name in a walk of the schemes, or null.
    auto named = [this](const char* name) -> TFlexControl* {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(Panel.Schemes(), rec); c; c = NextControlInWalk(rec))
            if (c->GetName() == QLatin1String(name))
                return c;
        return nullptr;
    };
    // The load recorded no history steps.
    EXPECT_EQ(Panel.History()->GetActionCount(), 0);
    const QByteArray loaded = SaveBytes(Panel);
    // g moves together with b inside it, then c moves alone; undo and redo must find them through
    // the IDs the load gave them.
    for (const char* name : {"g", "c"}) {
        SCOPED_TRACE(name);
        TFlexControl* c = named(name);
        ASSERT_NE(c, nullptr);
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.MoveSelected(300, 400);
        const QByteArray moved = SaveBytes(Panel);
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_EQ(SaveBytes(Panel).toStdString(), loaded.toStdString());
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(SaveBytes(Panel).toStdString(), moved.toStdString());
        ASSERT_TRUE(Panel.History()->Undo());
    }
}

// The IDs a load gives objects that come without one, pinned: once the whole
// stream is read, the lowest free ones, in the order of a walk of the schemes,
// then of the layers (the two roots hold 1 and 2). An ID read that is taken is
// replaced at once by the lowest free one; a zero one counts as none. The text
// and the binary form of a stream give the same.
TEST_F(FlexPanelDocumentTest, TheIdsALoadGivesObjectsWithoutOneArePinned)
{
    struct TCase {
        const char* Name;
        QStringList Lines; // inside "document Doc" ... "end"
        const char* Ids;   // name=ID of every object, in the order of the walk
    };
    // In the third case the layers are read first: L2's 1 is held by a root and becomes 3, a's 3
    // is now taken and becomes 4, c keeps 6, and S2's 4 becomes 5; S1, g, b, d, e and L1 then fill
    // 7 to 12. In the fourth, L1's 2 becomes 3, a's 2 becomes 4, c's 5 becomes 6 and d's 3 becomes
    // 7, leaving b, whose 0 counts as none, with 8.
    const TCase cases[] = {
        {"every object has its ID",
            {"  object L1: TFlexLayer", "    ID = 7", "  end", "  object S1: TFlexScheme", "    ID = 8",
                "    object a: TTestBox", "      ID = 3", "    end", "    object g: TFlexGroup", "      ID = 4",
                "      object b: TTestBox", "        ID = 5", "      end", "    end", "  end"},
            "S1=8 a=3 g=4 b=5 L1=7"},
        {"no object has one",
            {"  object L1: TFlexLayer", "  end", "  object L2: TFlexLayer", "  end", "  object S1: TFlexScheme",
                "    object a: TTestBox", "    end", "    object g: TFlexGroup", "      object b: TTestBox",
                "      end", "      object c: TTestBox", "      end", "    end", "    object d: TTestBox", "    end",
                "  end"},
            "S1=3 a=4 g=5 b=6 c=7 d=8 L1=9 L2=10"},
        {"some have one: the others fill the gaps, schemes first",
            {"  object L1: TFlexLayer", "  end", "  object L2: TFlexLayer", "    ID = 1", "  end",
                "  object S1: TFlexScheme", "    object a: TTestBox", "      ID = 3", "    end",
                "    object g: TFlexGroup", "      object b: TTestBox", "      end", "      object c: TTestBox",
                "        ID = 6", "      end", "    end", "    object d: TTestBox", "    end", "  end",
                "  object S2: TFlexScheme", "    ID = 4", "    object e: TTestBox", "    end", "  end"},
            "S1=7 a=4 g=8 b=9 c=6 d=10 S2=5 e=11 L1=12 L2=3"},
        {"a taken ID is replaced at once, a zero one counts as none",
            {"  object L1: TFlexLayer", "    ID = 2", "  end", "  object S1: TFlexScheme", "    ID = 5",
                "    object a: TTestBox", "      ID = 2", "    end", "    object b: TTestBox", "      ID = 0",
                "    end", "    object c: TTestBox", "      ID = 5", "    end", "    object d: TTestBox",
                "      ID = 3", "    end", "  end"},
            "S1=5 a=4 b=8 c=6 d=7 L1=3"},
        {"an ID read and then cleared counts as none",
            {"  object L1: TFlexLayer", "    ID = 9", "  end", "  object S1: TFlexScheme", "    ID = 8",
                "    object a: TTestBox", "      ID = 5", "      ID = 0", "    end", "    object b: TTestBox",
                "      ID = 4", "    end", "  end"},
            "S1=8 a=3 b=4 L1=9"},
    };
    for (const TCase& c : cases) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (binary ? ", binary" : ", text"));
            // The case's lines go between a "document Doc" line and a closing "end".
            QStringList lines = c.Lines;
            lines.prepend(QStringLiteral("document Doc"));
            lines.append(QStringLiteral("end"));
            TMemoryStream stream;
            {
                // In binary mode the writer puts the same lines into the stream in binary form,
                // and it is switched back to text before it goes out of scope.
                TFlexFiler writer(stream);
                writer.SetBinaryMode(binary);
                for (const QString& line : lines)
                    writer.WriteLine(line);
                writer.SetBinaryMode(false);
            }
            // Rewound, the same stream is read back by a new filer.
            stream.SetPosition(0);
            TFlexFiler filer(stream);
            Panel.LoadFromFiler(filer, 0);
            QStringList ids;
            for (TFlexControl* root :
                {static_cast<TFlexControl*>(Panel.Schemes()), static_cast<TFlexControl*>(Panel.Layers())}) {
                TPassControlRec rec;
                for (TFlexControl* o = BeginControlWalk(root, rec); o; o = NextControlInWalk(rec))
                    if (o != root)
                        ids << QStringLiteral("%1=%2").arg(o->GetName()).arg(o->GetID());
            }
            EXPECT_EQ(ids.join(' ').toStdString(), c.Ids);
            EXPECT_EQ(Panel.History()->GetActionCount(), 0);
            EXPECT_FALSE(Panel.Modified);
        }
    }
    // An ID that a handler clears after its object's block was read counts as none too.
    Panel.OnNotify = [this](TFlexPanel*, TFlexControl* c, TFlexNotify notify) {
        if (notify == fnLoaded && c->GetName() == QLatin1String("b"))
            for (TFlexControl* o : Panel.Schemes()->GetScheme(0)->Children())
                if (o->GetName() == QLatin1String("a"))
                    o->SetID(0);
    };
    TMemoryStream stream;
    stream.LoadFromBytes(
        "document Doc\r\n  object S1: TFlexScheme\r\n    ID = 8\r\n"
        "    object a: TTestBox\r\n      ID = 5\r\n    end\r\n"
        "    object b: TTestBox\r\n      ID = 4\r\n    end\r\n  end\r\nend\r\n");
    TFlexFiler filer(stream);
    Panel.LoadFromFiler(filer, 0);
    Panel.OnNotify = nullptr;
    QStringList ids;
    for (TFlexControl* o : Panel.Schemes()->GetScheme(0)->Children())
        ids << QStringLiteral("%1=%2").arg(o->GetName()).arg(o->GetID());
    EXPECT_EQ(ids.join(' ').toStdString(), "a=3 b=4");
}

TEST_F(FlexPanelDocumentTest, TheSystemClipboardCarriesTheStreamAPictureAndAMetafile)
{
    auto* a = Named("a", {0, 0, 40000, 20000});
    Panel.Select(a);
    // Both pictures are the document's paint of the selected objects.
    int selectedPaints = 0;
    // Counts the paints made for export of the selected objects only; one copy is expected to make
    // two, one for each picture.
    Panel.OnPaintScheme = [&](TFlexPanel*, TCanvas&, TFlexControl*, const TPaintContext& context) {
        selectedPaints += context.SelectedOnly && context.Export ? 1 : 0;
    };
    ASSERT_TRUE(Panel.CopyToClipboard());
    Panel.OnPaintScheme = nullptr;
    EXPECT_EQ(selectedPaints, 2);
    EXPECT_EQ(Host.Clipboard, SaveBytes(Panel, true));
    const QImage picture = Panel.PaintSelectionPicture();
    // A 40000 by 20000 object gives a 40 by 20 pixel picture.
    EXPECT_EQ(picture.size(), QSize(40, 20));
    EXPECT_EQ(Host.ClipboardEmf, Panel.PaintSelectionMetafile());
    ASSERT_GE(Host.ClipboardEmf.size(), 4);
    EXPECT_EQ(Host.ClipboardEmf.left(4), QByteArray("\x01\0\0\0", 4)); // the EMF header record
    // Puts the stream, the picture and the metafile on the system clipboard; each reads back
    // through its own accessor or MIME format, the picture also as PNG.
    SetFlexClipboardData(SaveBytes(Panel, true), picture, Host.ClipboardEmf);
    EXPECT_EQ(FlexClipboardOwnFormat(), SaveBytes(Panel, true));
    EXPECT_EQ(FlexClipboardPicture().size(), QSize(40, 20));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(QString::fromLatin1(FlexClipboardEmfFormat)), Host.ClipboardEmf);
    EXPECT_FALSE(data->data(QStringLiteral("image/png")).isEmpty());
    // Empty data removes the panel's own format and the metafile format from the system clipboard.
    SetFlexClipboardData(QByteArray(), QImage());
    EXPECT_TRUE(FlexClipboardOwnFormat().isEmpty());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(FlexClipboardEmfFormat)));
    Panel.UnselectAll();
    // With nothing selected, copy fails and the selection gives no metafile.
    EXPECT_FALSE(Panel.CopyToClipboard());
    EXPECT_TRUE(Panel.PaintSelectionMetafile().isEmpty());
}

// A document stores its page's size, a new one too, and a load gives the
// panel that size whatever it had before (the root held no size until one
// was set, and a load of "Width = 0" made the page one unit wide).
TEST_F(FlexPanelDocumentTest, ADocumentCarriesItsPageSize)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        TRecordingHost host;
        TFlexPanel fresh(&host);
        fresh.SaveAsBinary = binary;
        // The saved bytes of a new, untouched panel, which hold its page size.
        const QByteArray bytes = SaveBytes(fresh);
        TFlexPanel other(&host);
        other.SetDocWidth(400000);
        other.SetDocHeight(100000);
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        TFlexFiler filer(stream);
        // Loading them into a panel set to 400000 by 100000 gives it the stored page of 320000 by
        // 240000.
        other.LoadFromFiler(filer, 0);
        EXPECT_EQ(other.DocWidth(), 320000);
        EXPECT_EQ(other.DocHeight(), 240000);
        // A width of 500000, saved and loaded again, replaces the width the other panel had.
        fresh.SetDocWidth(500000);
        stream.LoadFromBytes(SaveBytes(fresh));
        TFlexFiler again(stream);
        other.LoadFromFiler(again, 0);
        EXPECT_EQ(other.DocWidth(), 500000);
    }
}

// The document's settings (the connectors' gap, linking to points) belong to
// the document: one loaded or made new after another does not keep its
// settings, which are stored only when they differ from a new document's.
TEST_F(FlexPanelDocumentTest, DocumentSettingsDoNotOutliveTheirDocument)
{
    Panel.SetConnectorsMinGap(5000);
    Panel.Schemes()->ConnectorLinkToPointProp->SetValue(true);
    const QByteArray set = SaveBytes(Panel);
    ASSERT_TRUE(set.contains("ConnectorsMinGap"));
    Panel.NewDocument();
    // A new document returns the gap to 8000 and turns linking to points off, and then saves
    // neither setting.
    EXPECT_EQ(Panel.ConnectorsMinGap(), 8000);
    EXPECT_FALSE(Panel.Schemes()->ConnectorLinkToPointProp->GetValue());
    const QByteArray plain = SaveBytes(Panel);
    EXPECT_FALSE(plain.contains("ConnectorsMinGap"));
    EXPECT_FALSE(plain.contains("ConnectorLinkToPoint"));
    // Loading set, plain and set again: each load saves back to its own bytes, and the gap follows
    // the loaded document, so the plain load returns 5000 to 8000.
    for (const QByteArray* bytes : {&set, &plain, &set}) {
        TMemoryStream stream;
        stream.LoadFromBytes(*bytes);
        TFlexFiler filer(stream);
        Panel.LoadFromFiler(filer, 0);
        EXPECT_EQ(SaveBytes(Panel), *bytes);
        EXPECT_EQ(Panel.ConnectorsMinGap(), bytes == &set ? 5000 : 8000);
    }
}

} // namespace
