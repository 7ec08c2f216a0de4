/*
 * Tests the flex panel's undo history. They check the captions each action class gives, that
 * action classes can be found by name, how panel groups nest, and that an undo or redo plays
 * inside one selection update. They also check that edits, creations, destructions, what handlers
 * do meanwhile, freed schemes, and grouping all undo and redo back to the same saved bytes.
 * SaveDocument turns the whole panel into bytes, and most checks compare those bytes.
 * TGroupingPanel supplies a Group/Ungroup that records one history action per group, with
 * recording switched off while it moves controls. Both fixtures register TTestGroup so it can be
 * made by class.
 */
#include "flex_test_util.h"
#include "platform/scope_guard.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"

#include <algorithm>
#include <functional>
#include <set>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Writes the whole panel through a filer into a memory stream and copies the stream's bytes out.
// The filer lives in its own block, so it is destroyed before the stream's memory and size are
// read.
QByteArray SaveDocument(TFlexPanel& panel)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveToFiler(filer, false);
    }
    // The stream's size is cast to int because that is the length type QByteArray takes here.
    return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
}

// A container object standing in for the real group in these tests.
class TTestGroup : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestGroup, TFlexControl)
public:
    // Returning true is what lets TGroupingPanel::Ungroup pick this control out of the selection.
    bool IsGroup() override { return true; }

protected:
    using TFlexControl::TFlexControl;
    // Base initialisation runs first and visibility is set after it, so the base step cannot
    // override the visible state.
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

// A panel with a small grouping of its own: members directly in one parent
// move into a new group at their union rect; ungrouping moves them back.
class TGroupingPanel : public TFlexPanel {
public:
    using TFlexPanel::TFlexPanel;

    // Needs at least two selected controls, or it returns null and records nothing. All members
    // are taken to share the first member's parent. The new group gets the members' union rect and
    // the child index of the topmost member. Each member is moved into the group with its rect
    // made relative to the group's top-left. Recording stays off for all of that, and a single
    // group action is recorded at the end.
    TFlexControl* Group(TFlexControlClass groupClass) override
    {
        if (GetSelectedCount() < 2)
            return nullptr;
        std::vector<TFlexControl*> members;
        // The union starts from the first member's rect rather than an empty rect, so an empty
        // rect can never widen the result.
        TRect r = GetSelected(0)->GetDocRect();
        for (int i = 0; i < GetSelectedCount(); ++i) {
            members.push_back(GetSelected(i));
            r = UnionRect(r, GetSelected(i)->GetDocRect());
        }
        TFlexControl* parent = members[0]->Parent();
        // Starts below any real index, so the largest member index always replaces it.
        int highest = -1;
        for (TFlexControl* m : members)
            highest = std::max(highest, parent->IndexOfChild(m));
        TFlexControl* group = nullptr;
        {
            History()->DisableRecording();
            // The guard turns recording back on when the block ends, including an exit by
            // exception.
            TScopeGuard enable([&] { History()->EnableRecording(); });
            group = ::varnex::CreateControl(
                groupClass ? groupClass : ControlClassOf<TTestGroup>(), this, parent, members[0]->Layer());
            group->SetDocRect(r);
            // Moves the new group from wherever it was created to the topmost member's index, so
            // it paints at that member's place in the order.
            parent->ChangeChildOrder(parent->IndexOfChild(group), highest);
            for (TFlexControl* m : members) {
                // The rect is read before reparenting and reapplied as an offset from the group's
                // top-left. For example, a member at {1000,1000,5000,5000} in a union starting at
                // 1000,1000 becomes {0,0,4000,4000}.
                const TRect mr = m->GetDocRect();
                m->SetParent(group);
                m->SetDocRect(OffsetRect(mr, -r.Left, -r.Top));
            }
        }
        // The group becomes the only selection before the action is recorded. Recording is enabled
        // again by then, so this one action is the whole step.
        UnselectAll();
        Select(group);
        History()->RecordAction(ActionClassOf<TControlGroupHistoryAction>(), group);
        return group;
    }

    // Dissolves each selected group. Its ungroup action is recorded first, while the group is
    // still whole. Then, with recording off, each child moves back into the group's parent, rect
    // offset back, layer taken from the group and selected. The emptied group is then freed.
    void Ungroup() override
    {
        // The groups are collected first because Select(c) below adds to the selection, and
        // looping over a growing selection would revisit controls.
        std::vector<TFlexControl*> groups;
        for (int i = 0; i < GetSelectedCount(); ++i)
            if (GetSelected(i)->IsGroup())
                groups.push_back(GetSelected(i));
        for (TFlexControl* group : groups) {
            History()->RecordAction(ActionClassOf<TControlUngroupHistoryAction>(), group);
            History()->DisableRecording();
            // This guard is scoped to one loop pass, so recording comes back on after each group.
            TScopeGuard enable([&] { History()->EnableRecording(); });
            TFlexControl* parent = group->Parent();
            const TRect gr = group->GetDocRect();
            const int index = parent->IndexOfChild(group);
            // Children are taken last to first and each one is put at the group's old index. With
            // children x,y at index i, y goes to i, then x goes to i and pushes y to i+1. The
            // children keep their order and take the group's place.
            while (group->GetChildCount() > 0) {
                TFlexControl* c = group->GetChild(group->GetChildCount() - 1);
                const TRect cr = c->GetDocRect();
                c->SetParent(parent);
                c->SetDocRect(OffsetRect(cr, gr.Left, gr.Top));
                c->SetLayer(group->Layer());
                parent->ChangeChildOrder(parent->IndexOfChild(c), index);
                Select(c);
            }
            // Freed only once it has no children left, so nothing inside it goes with it.
            group->Free();
        }
    }
};

// The fixture registers TTestGroup so that group actions can create it by class.
class FlexHistoryTest : public FlexPanelTest {
protected:
    FlexHistoryTest() { RegisterControlClass(ControlClassOf<TTestGroup>()); }
    TFlexPanelHistory* History() { return Panel.History(); }
    // Reads the caption of the newest action, so at least one action must exist.
    QString LastCaption() { return History()->GetAction(History()->GetActionCount() - 1)->Caption; }
};

TEST_F(FlexHistoryTest, CaptionsNameTheObjectOrItsClass)
{
    auto* box = NewObject();
    box->SetName("Box1");
    // An empty name makes captions fall back to the class name in angle brackets.
    auto* unnamed = NewObject();
    unnamed->SetName("");
    auto* path = NewObject<TTestPath>();
    path->SetName("P");
    path->SetPointsEx({{0, 0}, {5000, 5000}}, {ptNode, ptEndNode});

    struct TCase {
        THistoryActionClass Class;
        TObject* Source;
        QString Caption;
    };
    // Object actions name the object, or "<class>" when it has no name. Property actions name
    // owner.property. Panel groups have fixed texts, and TPropHistoryGroup and
    // TPanelPropsHistoryGroup share one text.
    const TCase cases[] = {
        {ActionClassOf<TDocRectHistoryAction>(), box, "Change Box1 size/position"},
        {ActionClassOf<TDocRectHistoryAction>(), unnamed, "Change <TTestBox> size/position"},
        {ActionClassOf<TOrderHistoryAction>(), box, "Change Box1 order"},
        {ActionClassOf<TPointsHistoryAction>(), path, "Change P points"},
        {ActionClassOf<TPropHistoryAction>(), box->TagProp, "Change Box1.Tag property"},
        {ActionClassOf<TPropHistoryAction>(), unnamed->TagProp, "Change <TTestBox>.Tag property"},
        {ActionClassOf<TPropHistoryGroup>(), box, "Change control(s) properties"},
        {ActionClassOf<TControlCreateHistoryGroup>(), box, "Create Box1 control"},
        {ActionClassOf<TControlDestroyHistoryGroup>(), unnamed, "Destroy <TTestBox> control"},
        {ActionClassOf<TPanelSizeMoveHistoryGroup>(), &Panel, "Size/move control(s)"},
        {ActionClassOf<TPanelAlignHistoryGroup>(), &Panel, "Align control(s)"},
        {ActionClassOf<TPanelCreateControlsHistoryGroup>(), &Panel, "Create control(s)"},
        {ActionClassOf<TPanelDestroyControlsHistoryGroup>(), &Panel, "Delete control(s)"},
        {ActionClassOf<TPanelUngroupControlsHistoryGroup>(), &Panel, "Ungroup control(s)"},
        {ActionClassOf<TPanelDuplicateHistoryGroup>(), &Panel, "Duplicate control(s)"},
        {ActionClassOf<TPanelCloneHistoryGroup>(), &Panel, "Clone control(s)"},
        {ActionClassOf<TPanelOrderHistoryGroup>(), &Panel, "Change control(s) order"},
        {ActionClassOf<TPanelPointsHistoryGroup>(), &Panel, "Change control(s) points"},
        {ActionClassOf<TPanelRerouteHistoryGroup>(), &Panel, "Reroute control(s)"},
        {ActionClassOf<TPanelColorHistoryGroup>(), &Panel, "Change control(s) color"},
        {ActionClassOf<TPanelPropsHistoryGroup>(), &Panel, "Change control(s) properties"},
    };
    for (const TCase& c : cases) {
        // Captions are asked for directly: the classes' own recording rules are
        // tested elsewhere.
        std::unique_ptr<THistoryAction> action = CreateHistoryAction(c.Class, History(), nullptr);
        // The expected caption is streamed so a failure names the case.
        ASSERT_TRUE(action) << c.Caption.toStdString();
        QString caption;
        History()->GetActionCaption(action.get(), c.Source, caption);
        EXPECT_EQ(caption, c.Caption);
    }

    // A caption given by the handler is kept; an object action without an object has none.
    History()->OnGetActionCaption = [](THistory*, THistoryAction*, QString& caption, TObject*) { caption = "Own"; };
    auto action = CreateHistoryAction(ActionClassOf<TOrderHistoryAction>(), History(), nullptr);
    QString caption;
    History()->GetActionCaption(action.get(), box, caption);
    EXPECT_EQ(caption, "Own");
    History()->OnGetActionCaption = nullptr;
    // Cleared so the next check sees only what the call writes.
    caption.clear();
    // The panel is passed where an object action expects a control, so the result is empty.
    History()->GetActionCaption(action.get(), &Panel, caption);
    EXPECT_EQ(caption, "");

    // And real recordings get theirs.
    box->SetTag(5);
    EXPECT_EQ(LastCaption(), "Change Box1.Tag property");
    // Inside an update bracket, the Left change records a size/position action instead of a
    // property one.
    box->BeginUpdate();
    box->SetLeft(box->GetLeft() + 1000);
    box->EndUpdate();
    EXPECT_EQ(LastCaption(), "Change Box1 size/position");
}

TEST_F(FlexHistoryTest, AllActionClassesAreRegisteredByName)
{
    const char* names[] = {"TDocRectHistoryAction", "TOrderHistoryAction", "TPointsHistoryAction",
        "TControlCreateHistoryGroup", "TControlDestroyHistoryGroup", "TControlGroupHistoryAction",
        "TControlUngroupHistoryAction", "TPanelSizeMoveHistoryGroup", "TPanelAlignHistoryGroup",
        "TPanelCreateControlsHistoryGroup", "TPanelDestroyControlsHistoryGroup", "TPanelUngroupControlsHistoryGroup",
        "TPanelDuplicateHistoryGroup", "TPanelCloneHistoryGroup", "TPanelOrderHistoryGroup", "TPanelPointsHistoryGroup",
        "TPanelRerouteHistoryGroup", "TPanelColorHistoryGroup", "TPanelPropsHistoryGroup"};
    // Each name must resolve to a class whose ClassName is exactly that name.
    for (const char* name : names) {
        THistoryActionClass cls = FindHistoryActionClass(name);
        ASSERT_TRUE(cls) << name;
        EXPECT_STREQ(cls->Class->ClassName, name);
    }
}

TEST_F(FlexHistoryTest, PanelGroupsOpenOnlyOutsideAnotherActionAndEndOnlyTheirOwnClass)
{
    auto* box = NewObject();
    const int before = History()->GetActionCount();
    // Opened with no other action open, so a group is returned.
    THistoryAction* outer = History()->BeginPanelGroup(ActionClassOf<TPanelAlignHistoryGroup>());
    ASSERT_TRUE(outer);
    // Nested: no new group, and ending another class leaves the outer one open.
    EXPECT_EQ(History()->BeginPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>()), nullptr);
    // This move, made while the outer group is open, is recorded into that group.
    box->SetLeft(box->GetLeft() + 3000);
    // Ending a class that is not the open group's fails and leaves the outer group open.
    EXPECT_FALSE(History()->EndPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>()));
    EXPECT_EQ(History()->OpenGroup(), outer);
    EXPECT_TRUE(History()->EndPanelGroup(ActionClassOf<TPanelAlignHistoryGroup>()));
    EXPECT_EQ(History()->OpenGroup(), nullptr);
    // The nested begin, the move and the end together add exactly one step.
    ASSERT_EQ(History()->GetActionCount(), before + 1);
    EXPECT_EQ(LastCaption(), "Align control(s)");

    // An empty panel group leaves no step.
    History()->BeginPanelGroup(ActionClassOf<TPanelOrderHistoryGroup>());
    History()->EndPanelGroup(ActionClassOf<TPanelOrderHistoryGroup>());
    // The count is unchanged, so an ended group with nothing in it is dropped.
    EXPECT_EQ(History()->GetActionCount(), before + 1);
}

// An undo or a redo is one selection update of the panel: a watcher of the
// selection (an inspector) hears of the step once, and the markers are worked
// out once at its end, not once per object the step puts back.
TEST_F(FlexHistoryTest, UndoAndRedoPlayInsideOneSelectionUpdate)
{
    std::vector<TFlexControl*> boxes;
    for (int i = 0; i < 3; ++i) {
        // The boxes are 10000 wide at 20000 apart, so together they span 0 to 50000 across and 0
        // to 10000 down. The move then shifts them by 5000 and 7000.
        boxes.push_back(NewObject(nullptr, {i * 20000, 0, i * 20000 + 10000, 10000}));
        Panel.Select(boxes.back());
    }
    const TRect before = Panel.SelectionRect();
    Panel.MoveSelected(5000, 7000);
    const TRect after = Panel.SelectionRect();
    ASSERT_NE(before, after);

    int begun = 0;
    int ended = 0;
    // Collects the selection rect's top-left at every rect notification. A single entry equal to
    // From shows that the selection rect did not follow each object during the step.
    std::set<std::pair<int32_t, int32_t>> seen; // selection rects' top-left while the step plays
    Panel.OnBeginSelectionUpdate = [&](TFlexPanel*) { ++begun; };
    Panel.OnEndSelectionUpdate = [&](TFlexPanel*) { ++ended; };
    Panel.OnNotify = [&](TFlexPanel* p, TFlexControl*, TFlexNotify n) {
        if (n == fnRect)
            seen.insert({p->SelectionRect().Left, p->SelectionRect().Top});
    };
    struct Play {
        const char* What;
        std::function<bool()> Run;
        TRect From, To;
    };
    // Undo takes the selection from after to before, and redo takes it back.
    for (const Play& play : {Play{"undo", [&] { return History()->Undo(); }, after, before},
             Play{"redo", [&] { return History()->Redo(); }, before, after}}) {
        SCOPED_TRACE(play.What);
        // Counters are reset so each play is counted alone.
        begun = ended = 0;
        seen.clear();
        ASSERT_TRUE(play.Run());
        EXPECT_EQ(begun, 1);
        EXPECT_EQ(ended, 1);
        // Only the starting top-left was seen, so the selection rect changed just once, after the
        // objects were put back.
        EXPECT_EQ(seen, (std::set<std::pair<int32_t, int32_t>>{{play.From.Left, play.From.Top}}));
        EXPECT_EQ(Panel.SelectionRect(), play.To);
    }
    // The handlers capture locals by reference, so they are cleared before those locals go.
    Panel.OnBeginSelectionUpdate = nullptr;
    Panel.OnEndSelectionUpdate = nullptr;
    Panel.OnNotify = nullptr;
}

TEST_F(FlexHistoryTest, LeftChangedInsideAnUpdateBracketRecordsNoPropertyAction)
{
    auto* box = NewObject();
    box->SetName("Box1");
    const int before = History()->GetActionCount();
    box->BeginUpdate();
    box->SetLeft(5000);
    box->EndUpdate();
    // Exactly one action is added, and it is a rect action, not a property action for Left.
    ASSERT_EQ(History()->GetActionCount(), before + 1);
    EXPECT_TRUE(dynamic_cast<TDocRectHistoryAction*>(History()->GetAction(before)));
}

TEST_F(FlexHistoryTest, SelectionCreateIsOneStepInPaintOrderThatUndoesAndRedoesToTheSameBytes)
{
    TFlexLayer* upper = Panel.Layers()->NewLayer();
    auto* other = NewObject();
    other->SetName("other");
    auto* a = NewObject();
    a->SetName("a");
    auto* b = NewObject();
    b->SetName("b");
    // Moving b to the upper layer paints it after c, though c was made later.
    b->SetLayer(upper); // painted after c, which is on the lower layer
    auto* c = NewObject();
    c->SetName("c");
    // Clearing makes the recorded step action 0, and withAll is the state that redo must
    // reproduce.
    History()->Clear();
    const QByteArray withAll = SaveDocument(Panel);

    Panel.Select(b);
    Panel.Select(c);
    Panel.Select(a);
    // The three selections were made in the order b, c, a. The inner actions come out in paint
    // order instead: a and c on the lower layer, then b.
    History()->RecordSelectionCreate(Panel.GetSelected(0));
    ASSERT_EQ(History()->GetActionCount(), 1);
    auto* step = dynamic_cast<THistoryGroup*>(History()->GetAction(0));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->Caption, "Create control(s)");
    std::vector<QString> captions;
    for (int i = 0; i < step->GetActionCount(); ++i)
        captions.push_back(step->GetAction(i)->Caption);
    EXPECT_EQ(captions, (std::vector<QString>{"Create a control", "Create c control", "Create b control"}));

    ASSERT_TRUE(History()->Undo());
    // Only the unselected control is left after undo.
    EXPECT_EQ(Scheme()->GetChildCount(), 1);
    EXPECT_EQ(Scheme()->GetChild(0), other);
    ASSERT_TRUE(History()->Redo());
    // Redo must bring back the three controls byte for byte, IDs and order included.
    EXPECT_EQ(SaveDocument(Panel), withAll);
}

TEST_F(FlexHistoryTest, EveryEditUndoesAndRedoesToTheSavedBytes)
{
    struct TCase {
        const char* Name;
        std::function<void(TFlexPanel&)> Edit;
    };
    const TCase cases[] = {
        {"rectangle",
            [](TFlexPanel& p) {
                // Child 0 is the box made first in the setup below.
                TFlexControl* box = p.ActiveScheme()->GetChild(0);
                box->BeginUpdate();
                box->SetDocRect({5000, 6000, 9000, 7000});
                box->EndUpdate();
            }},
        {"points",
            [](TFlexPanel& p) {
                auto* path = dynamic_cast<TTestPath*>(p.ActiveScheme()->FindChildByName("path"));
                // A points change is recorded only between an explicit BeginAction and EndAction.
                p.History()->BeginAction(ActionClassOf<TPointsHistoryAction>(), path);
                path->SetPointsEx({{0, 0}, {3000, 0}, {3000, 3000}}, {ptNode, ptNode, ptEndNodeClose});
                p.History()->EndAction();
            }},
        {"order", [](TFlexPanel& p) { p.ActiveScheme()->ChangeChildOrder(0, 2); }},
        {"parent", [](TFlexPanel& p) { p.ActiveScheme()->GetChild(2)->AddChild(p.ActiveScheme()->GetChild(0)); }},
        {"create",
            [](TFlexPanel& p) {
                // Creating and then setting the rect may record more than one step, which is why
                // the steps are counted below.
                auto* box = TTestBox::Create(&p, p.ActiveScheme(), p.ActiveLayer());
                box->SetDocRect({100, 200, 3000, 4000});
            }},
        {"destroy", [](TFlexPanel& p) { p.ActiveScheme()->GetChild(0)->Free(); }},
        {"destroy a child", [](TFlexPanel& p) { p.ActiveScheme()->GetChild(2)->GetChild(0)->Free(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh document with box at child 0, path at 1, and holder at 2
        // holding inner1 and inner2. So "parent" moves box into holder, and "destroy a child"
        // frees inner1.
        Panel.NewDocument();
        NewObject(nullptr, {0, 0, 2000, 2000})->SetName("box");
        auto* path = NewObject<TTestPath>(nullptr, {1000, 1000, 4000, 4000});
        path->SetName("path");
        path->SetPointsEx({{0, 0}, {3000, 3000}}, {ptNode, ptEndNode});
        auto* holder = NewObject(nullptr, {0, 0, 9000, 9000});
        holder->SetName("holder");
        NewObject(holder, {10, 20, 300, 400})->SetName("inner1");
        NewObject(holder, {30, 40, 500, 600})->SetName("inner2");
        // Cleared so the step count covers only the edit.
        History()->Clear();
        // The test path keeps its points outside the stream: they are added to the bytes.
        const auto state = [&] {
            QByteArray bytes = SaveDocument(Panel);
            if (auto* p = dynamic_cast<TTestPath*>(Scheme()->FindChildByName("path")))
                for (size_t i = 0; i < p->Points.size(); ++i)
                    bytes += QByteArray::number(p->Points[i].X) + "," + QByteArray::number(p->Points[i].Y) + ":" +
                             QByteArray::number(int(p->Types[i])) + ";";
            return bytes;
        };
        const QByteArray before = state();
        c.Edit(Panel);
        const QByteArray after = state();
        ASSERT_NE(after, before);
        // Every recorded step is undone and redone, however many the edit produced.
        const int steps = History()->GetActionCount();
        ASSERT_GE(steps, 1);
        const auto undoAll = [&] {
            // A failed ASSERT here returns only from the lambda. The state check that follows then
            // reports the mismatch.
            for (int k = 0; k < steps; ++k)
                ASSERT_TRUE(History()->Undo());
        };
        const auto redoAll = [&] {
            for (int k = 0; k < steps; ++k)
                ASSERT_TRUE(History()->Redo());
        };
        undoAll();
        EXPECT_EQ(state(), before);
        redoAll();
        EXPECT_EQ(state(), after);
        // A second undo after the redo shows the redo left the history able to go back again.
        undoAll();
        EXPECT_EQ(state(), before);
    }
}

// What a handler does to another object while one is made or goes (told that
// it is made or goes, or of the new one's first rect) belongs to that step:
// undo gives back the bytes before it and redo the bytes after. What it does
// to the object's own children is in the object's block and no step of its own.
TEST_F(FlexHistoryTest, WhatAHandlerDoesToOtherObjectsWhileOneIsMadeOrGoesIsPartOfItsStep)
{
    // TRoad says how the subject is made or goes, and TDeed says what the handler does to another
    // object at that moment.
    enum TRoad { Made, MadeInHolder, MadeByThePanel, Freed };
    enum TDeed { FreeBox, FreeInner, MakeBox, FreeHolder };
    struct TCase {
        const char* Name;
        TRoad Road;
        TDeed Deed;
    };
    const TCase cases[] = {
        {"made, frees another", Made, FreeBox},
        {"made, frees a child of another", Made, FreeInner},
        {"made, makes another", Made, MakeBox},
        {"made in another, frees that one", MadeInHolder, FreeHolder},
        {"made in another, frees its sibling", MadeInHolder, FreeInner},
        {"made by the panel, frees another", MadeByThePanel, FreeBox},
        {"made by the panel, makes another", MadeByThePanel, MakeBox},
        {"freed, frees another", Freed, FreeBox},
        {"freed, frees one of its own children", Freed, FreeInner},
        {"freed, makes another", Freed, MakeBox},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel.NewDocument();
        NewObject(nullptr, {0, 0, 2000, 2000})->SetName("box");
        TFlexControl* holder = NewObject(nullptr, {0, 0, 9000, 9000});
        holder->SetName("holder");
        NewObject(holder, {10, 20, 300, 400})->SetName("inner1");
        NewObject(holder, {30, 40, 500, 600})->SetName("inner2");
        History()->Clear();
        const QByteArray before = SaveDocument(Panel);

        TFlexControl* subject = nullptr;
        bool armed = true;
        // Acts once, and only for the subject. Clearing armed first keeps the deed's own creations
        // and frees from setting it off again.
        const auto deed = [&](TFlexControl* control) {
            if (!armed || control != subject)
                return;
            armed = false;
            if (c.Deed == FreeBox) {
                Scheme()->FindChildByName("box")->Free();
            } else if (c.Deed == FreeInner) {
                holder->FindChildByName("inner1")->Free();
            } else if (c.Deed == FreeHolder) {
                holder->Free();
            } else {
                TTestBox::Create(&Panel, Scheme(), Panel.ActiveLayer());
            }
        };
        // In the Freed road the deed runs when the holder is told it is destroyed. In the other
        // roads nothing else is handled here.
        Panel.OnNotify = [&](TFlexPanel*, TFlexControl* control, TFlexNotify notify) {
            if (c.Road == Freed) {
                if (notify == fnDestroyed)
                    deed(control);
                return;
            }
            // The new object is known by its class: the first box made.
            if (notify == fnCreated && !subject && dynamic_cast<TTestBox*>(control))
                subject = control;
            // For MadeByThePanel the deed waits for OnControlCreate, the handler that is told the
            // new control's first rect.
            if (notify == fnCreated && (c.Road == Made || c.Road == MadeInHolder))
                deed(control);
        };
        // Set for every road. armed and the subject check keep the deed to one run, whichever
        // handler reaches it first.
        Panel.OnControlCreate = [&](TFlexPanel*, TFlexControl* control, TRect&) { deed(control); };
        // Clears both handlers when the iteration ends, including an early return from a failed
        // ASSERT, because they capture this iteration's locals.
        TScopeGuard quiet([&] {
            Panel.OnNotify = nullptr;
            Panel.OnControlCreate = nullptr;
        });
        if (c.Road == Freed) {
            // The subject is set before Free because the handler matches it by pointer.
            subject = holder;
            holder->Free();
        } else if (c.Road == Made) {
            TTestBox::Create(&Panel, Scheme(), Panel.ActiveLayer());
        } else if (c.Road == MadeInHolder) {
            TTestBox::Create(&Panel, holder, Panel.ActiveLayer());
        } else {
            ASSERT_NE(Panel.CreateControl(ControlClassOf<TTestBox>(), 3000, 3000), nullptr);
        }
        // Proves the deed actually ran during the step.
        ASSERT_FALSE(armed);
        const QByteArray after = SaveDocument(Panel);
        ASSERT_NE(after, before);
        // The subject's change and the deed together must make a single step.
        EXPECT_EQ(History()->GetActionCount(), 1);
        // Two rounds show that undo and redo can be repeated and still give the same bytes.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(History()->Undo());
            EXPECT_EQ(SaveDocument(Panel), before);
            ASSERT_TRUE(History()->Redo());
            EXPECT_EQ(SaveDocument(Panel), after);
        }
    }
}

// A scheme that objects refer to, freed on its own, is one step with the
// references it clears: undone, the scheme comes back and the objects refer to
// it again; redone, both go once more.
TEST_F(FlexHistoryTest, AReferencedSchemeFreedAloneIsOneStepWithTheClearedReferences)
{
    auto* page2 = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    page2->SetName("Page2");
    TFlexControl* box = NewObject(nullptr, {0, 0, 2000, 2000});
    box->SetName("box");
    TFlexControl* holder = NewObject(nullptr, {0, 0, 9000, 9000});
    holder->SetName("holder");
    TFlexControl* inner = NewObject(holder, {10, 20, 300, 400});
    inner->SetName("inner");
    // One reference comes from a top-level control and one from a control nested in holder.
    box->SetReference(page2);
    inner->SetReference(page2);
    History()->Clear();
    const QByteArray before = SaveDocument(Panel);
    page2->Free();
    const QByteArray after = SaveDocument(Panel);
    ASSERT_NE(after, before);
    // Freeing the scheme cleared the references to it.
    EXPECT_EQ(box->GetReference(), nullptr);
    EXPECT_EQ(History()->GetActionCount(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(History()->Undo());
        EXPECT_TRUE(SaveDocument(Panel) == before);
        TFlexControl* scheme = Panel.Schemes()->FindChildByName("Page2");
        ASSERT_NE(scheme, nullptr);
        EXPECT_EQ(box->GetReference(), scheme);
        EXPECT_EQ(inner->GetReference(), scheme);
        // Undo fails now, showing the free and the cleared references were one step.
        EXPECT_FALSE(History()->Undo());
        ASSERT_TRUE(History()->Redo());
        EXPECT_TRUE(SaveDocument(Panel) == after);
        EXPECT_EQ(Panel.Schemes()->FindChildByName("Page2"), nullptr);
        // Redo clears the nested reference again as well.
        EXPECT_EQ(inner->GetReference(), nullptr);
    }
}

// The group and ungroup actions, on a panel with a grouping of its own.
class FlexGroupHistoryTest : public ::testing::Test {
protected:
    FlexGroupHistoryTest()
    {
        // The test control classes and TTestGroup are registered so that undo and redo can
        // recreate them by class.
        RegisterTestControlClasses();
        RegisterControlClass(ControlClassOf<TTestGroup>());
    }
    TRecordingHost Host;
    // Host is declared before Panel, so it is constructed first and destroyed after the panel that
    // uses it.
    TGroupingPanel Panel{&Host};

    TFlexControl* NewBox(const QString& name, TRect rect)
    {
        auto* c = TTestBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        c->SetDocRect(rect);
        c->SetName(name);
        return c;
    }
};

TEST_F(FlexGroupHistoryTest, GroupAndUngroupAreUndoneAndRedoneToTheSameBytesAndIds)
{
    auto* a = NewBox("a", {1000, 1000, 5000, 5000});
    auto* b = NewBox("b", {8000, 2000, 12000, 9000});
    // c stays outside the group, so grouping has an unselected sibling to keep its place around.
    NewBox("c", {0, 0, 2000, 2000});
    const QByteArray beforeGroup = SaveDocument(Panel);

    Panel.Select(a);
    Panel.Select(b);
    TFlexControl* group = Panel.Group(nullptr);
    ASSERT_TRUE(group);
    // The ID is kept to check that redo brings back the same object identity.
    const uint32_t groupId = group->GetID();
    EXPECT_EQ(Panel.History()->GetAction(Panel.History()->GetActionCount() - 1)->Caption, "Group controls");
    const QByteArray afterGroup = SaveDocument(Panel);
    ASSERT_NE(afterGroup, beforeGroup);

    ASSERT_TRUE(Panel.History()->Undo());
    // After undo no control has the group's ID.
    EXPECT_EQ(Panel.FindControlByID(groupId), nullptr);
    EXPECT_EQ(SaveDocument(Panel), beforeGroup);
    ASSERT_TRUE(Panel.History()->Redo());
    TFlexControl* regrouped = Panel.FindControlByID(groupId);
    ASSERT_TRUE(regrouped);
    EXPECT_TRUE(regrouped->IsGroup());
    EXPECT_EQ(SaveDocument(Panel), afterGroup);

    // Ungroup, then undo and redo it; a second undo of the grouping still finds the group.
    Panel.UnselectAll();
    Panel.Select(regrouped);
    Panel.Ungroup();
    EXPECT_EQ(Panel.History()->GetAction(Panel.History()->GetActionCount() - 1)->Caption, "Ungroup control");
    const QByteArray afterUngroup = SaveDocument(Panel);
    ASSERT_TRUE(Panel.History()->Undo());
    // Undoing the ungroup brings the group back under its old ID.
    ASSERT_TRUE(Panel.FindControlByID(groupId));
    EXPECT_EQ(SaveDocument(Panel), afterGroup);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(SaveDocument(Panel), afterUngroup);
    EXPECT_EQ(Panel.FindControlByID(groupId), nullptr);

    ASSERT_TRUE(Panel.History()->Undo()); // the ungroup
    // Both undos in a row must give back the state before grouping.
    ASSERT_TRUE(Panel.History()->Undo()); // the grouping
    EXPECT_EQ(SaveDocument(Panel), beforeGroup);
}

TEST_F(FlexGroupHistoryTest, AnUngroupStepGoesThroughThePanelsGrouping)
{
    // An ungroup step recorded without the ungroup: its undo finds no
    // selectable members to group (they are inside the group) and changes
    // nothing; its redo dissolves the group through the panel.
    TRecordingHost host;
    // A plain TFlexPanel, not TGroupingPanel, so the history's undo and redo go through that
    // panel's own Group and Ungroup.
    TFlexPanel panel{&host};
    auto* group = TTestGroup::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    group->SetDocRect({1000, 1000, 4000, 4000});
    auto* child = TTestBox::Create(&panel, group, panel.ActiveLayer());
    child->SetDocRect({0, 0, 2000, 2000});
    const TRect childRect = child->GetDocRect();
    // The action is recorded directly while the group is intact, with no ungroup done before it.
    panel.History()->RecordAction(ActionClassOf<TControlUngroupHistoryAction>(), group);
    const QByteArray bytes = SaveDocument(panel);
    ASSERT_TRUE(panel.History()->Undo());
    EXPECT_EQ(SaveDocument(panel), bytes);
    ASSERT_TRUE(panel.History()->Redo());
    // After redo the scheme holds only the child, the group is gone, and the child's rect is
    // unchanged.
    ASSERT_EQ(panel.ActiveScheme()->GetChildCount(), 1);
    EXPECT_EQ(panel.ActiveScheme()->GetChild(0), child);
    EXPECT_EQ(child->GetDocRect(), childRect);
}

} // namespace
