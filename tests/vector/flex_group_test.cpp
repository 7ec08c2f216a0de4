#include "flex_test_util.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>
#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

// An object that may be a line without width or height (the base keeps
// both at 1 or more).
class TTestLine : public TTestBox {
    VARNEX_FLEX_CONTROL(TTestLine, TTestBox)
public:
    void PropChanged(TPropList* props, TCustomProp* prop) override
    {
        if ((prop == WidthProp && GetWidth() == 0) || (prop == HeightProp && GetHeight() == 0)) {
            DoNotify(fnRect);
            return;
        }
        TTestBox::PropChanged(props, prop);
    }

protected:
    using TTestBox::TTestBox;
};

class FlexGroupTest : public FlexPanelTest {
protected:
    FlexGroupTest()
    {
        ClientOfThePagesSize();
        RegisterControlClass(ControlClassOf<TTestLine>());
    }
    ~FlexGroupTest() override { Panel.OnNotify = nullptr; }
    TFlexGroup* NewGroup(TFlexControl* parent = nullptr)
    {
        return TFlexGroup::Create(&Panel, parent ? parent : Scheme(), Layer());
    }
    QByteArray Saved()
    {
        TMemoryStream stream;
        {
            TFlexFiler filer(stream);
            Panel.SaveToFiler(filer, false);
        }
        return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
    }
    static TRect Relative(const TFlexControl* c)
    {
        return {c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight()};
    }
};

TEST_F(FlexGroupTest, FitsToItsChildrenWhoKeepTheirDocumentRects)
{
    auto* group = NewGroup();
    auto* a = NewObject(group, {1000, 2000, 3000, 4000});
    auto* b = NewObject(group, {5000, 1000, 6000, 3000});
    EXPECT_EQ(group->GetDocRect(), (TRect{1000, 1000, 6000, 4000}));
    EXPECT_EQ(a->GetDocRect(), (TRect{1000, 2000, 3000, 4000}));
    EXPECT_EQ(b->GetDocRect(), (TRect{5000, 1000, 6000, 3000}));
    EXPECT_EQ(Relative(a), (TRect{0, 1000, 2000, 3000}));
    EXPECT_EQ(Relative(b), (TRect{4000, 0, 5000, 2000}));

    // A child moved out to the left and below: the group grows, the union starts at (0,0).
    a->SetDocRect({-500, 2000, 1000, 9000});
    EXPECT_EQ(group->GetDocRect(), (TRect{-500, 1000, 6000, 9000}));
    EXPECT_EQ(Relative(a).TopLeft(), (TPoint{0, 1000}));
    EXPECT_EQ(b->GetDocRect(), (TRect{5000, 1000, 6000, 3000}));
}

// A group keeps its members' places relative to its own corner: objects
// farther apart than the coordinate range can hold stay ungrouped, as they
// were; up to that width they group as any others.
TEST_F(FlexGroupTest, ObjectsFartherApartThanTheRangeAreNotGrouped)
{
    struct TCase {
        const char* Name;
        TRect First;
        TRect Second;
        bool Grouped;
    };
    const TCase cases[] = {
        {"across the range", {INT32_MIN, 0, INT32_MIN + 1000, 1000}, {1000, 0, 2000, 1000}, false},
        {"one unit too tall", {0, INT32_MIN, 1000, INT32_MIN + 1000}, {0, 0, 1000, 1}, false},
        {"as wide as the range holds", {INT32_MIN, 0, INT32_MIN + 1000, 1000}, {-2000, 0, -1, 1000}, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        auto* first = NewObject(nullptr, k.First);
        auto* second = NewObject(nullptr, k.Second);
        const int steps = Panel.History()->GetActionCount();
        Panel.UnselectAll();
        Panel.Select(first);
        Panel.Select(second);
        TFlexControl* group = Panel.Group(nullptr);
        EXPECT_EQ(group != nullptr, k.Grouped);
        EXPECT_EQ(first->GetDocRect(), k.First);
        EXPECT_EQ(second->GetDocRect(), k.Second);
        EXPECT_EQ(Panel.History()->GetActionCount(), steps + (k.Grouped ? 1 : 0));
        EXPECT_EQ(first->Parent() == Scheme(), !k.Grouped);
        Panel.UnselectAll();
        if (group)
            group->Free();
        else
            for (TFlexControl* c : {first, second})
                c->Free();
    }
}

// Grouping puts the members one level deeper: a member whose subtree already
// reaches the deepest level a document holds refuses the whole group, and
// nothing moves; one level less groups, and undo takes it back.
TEST_F(FlexGroupTest, AMemberAtTheNestingLimitRefusesTheGroupAndNothingMoves)
{
    for (bool atLimit : {true, false}) {
        SCOPED_TRACE(atLimit);
        Panel.NewDocument();
        auto* chain = NewObject(nullptr, {20000, 20000, 30000, 30000});
        TFlexControl* deepest = chain;
        for (int level = 3; level < MaxControlDepth - (atLimit ? 0 : 1); ++level)
            deepest = TTestBox::Create(&Panel, deepest, Layer());
        ASSERT_EQ(DeepestLevelOf(chain), MaxControlDepth - (atLimit ? 0 : 1));
        auto* other = NewObject(nullptr, {0, 0, 10000, 10000});
        Panel.UnselectAll();
        Panel.Select(chain);
        Panel.Select(other);
        const QByteArray before = Saved();
        const int steps = Panel.History()->ActionIndex();

        TFlexControl* group = Panel.Group(nullptr);
        EXPECT_EQ(group == nullptr, atLimit);
        EXPECT_EQ(chain->Parent() == Scheme(), atLimit);
        EXPECT_EQ(chain->GetDocRect(), (TRect{20000, 20000, 30000, 30000}));
        EXPECT_EQ(Panel.History()->ActionIndex(), steps + (atLimit ? 0 : 1));
        if (atLimit) {
            EXPECT_EQ(Saved(), before);
        } else {
            ASSERT_TRUE(Panel.History()->Undo());
            EXPECT_EQ(chain->Parent(), Scheme());
            EXPECT_EQ(Saved(), before);
        }
    }
}

TEST_F(FlexGroupTest, ALineWithoutWidthAfterTheFirstChildCountsAsOneUnit)
{
    auto* group = NewGroup();
    NewObject(group, {0, 0, 1000, 1000});
    auto* line = NewObject<TTestLine>(group, {5000, 0, 5000, 1000});
    ASSERT_EQ(line->GetWidth(), 0);
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 5001, 1000}));
}

TEST_F(FlexGroupTest, NestedGroupsRefitUpwards)
{
    auto* outer = NewGroup();
    auto* inner = NewGroup(outer);
    NewObject(outer, {0, 0, 1000, 1000});
    auto* deep = NewObject(inner, {2000, 2000, 3000, 3000});
    EXPECT_EQ(inner->GetDocRect(), (TRect{2000, 2000, 3000, 3000}));
    EXPECT_EQ(outer->GetDocRect(), (TRect{0, 0, 3000, 3000}));
    deep->SetDocRect({2000, 2000, 8000, 4000});
    EXPECT_EQ(inner->GetDocRect(), (TRect{2000, 2000, 8000, 4000}));
    EXPECT_EQ(outer->GetDocRect(), (TRect{0, 0, 8000, 4000}));
}

TEST_F(FlexGroupTest, AGroupUpdateDefersTheRefitToItsEnd)
{
    auto* group = NewGroup();
    NewObject(group, {0, 0, 1000, 1000});
    auto* b = NewObject(group, {2000, 0, 3000, 1000});
    ASSERT_TRUE(group->BeginGroupUpdate());
    b->SetDocRect({2000, 0, 9000, 1000});
    b->SetDocRect({2000, 0, 7000, 5000});
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 3000, 1000}));
    EXPECT_TRUE(group->RefitPending());
    EXPECT_TRUE(group->EndGroupUpdate());
    EXPECT_FALSE(group->RefitPending());
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 7000, 5000}));
}

TEST_F(FlexGroupTest, MovingAGroupCarriesTheAttachedLinkEndsOfItsSubtree)
{
    auto* group = NewGroup();
    auto* inner = NewGroup(group);
    auto* a = NewObject(group, {1000, 1000, 2000, 2000});
    auto* b = NewObject(inner, {5000, 5000, 6000, 6000});
    TPoint endA{1500, 1000};
    TPoint endB{6000, 5500};
    a->AddLink(&endA);
    b->AddLink(&endB);
    group->SetLeft(group->GetLeft() + 3000);
    group->SetTop(group->GetTop() - 500);
    EXPECT_EQ(a->GetDocRect(), (TRect{4000, 500, 5000, 1500}));
    EXPECT_EQ(endA, (TPoint{4500, 500}));
    EXPECT_EQ(endB, (TPoint{9000, 5000}));
    // A refit (children moved one way, the group the other) leaves the ends alone.
    a->SetDocRect({3000, 500, 5000, 1500});
    EXPECT_EQ(group->GetDocRect().Left, 3000);
    EXPECT_EQ(endB, (TPoint{9000, 5000}));
    // The ends live on this stack: they leave before the objects do.
    a->RemoveLink(&endA);
    b->RemoveLink(&endB);
}

TEST_F(FlexGroupTest, ANewWidthOrHeightRescalesTheSubtreeAndIsUndone)
{
    auto* group = NewGroup();
    auto* a = NewObject(group, {10000, 10000, 20000, 20000});
    auto* inner = NewGroup(group);
    auto* b = NewObject(inner, {30000, 10000, 40000, 15000});
    ASSERT_EQ(group->GetDocRect(), (TRect{10000, 10000, 40000, 20000}));
    const int before = Panel.History()->ActionIndex();

    group->SetWidth(60000);
    EXPECT_EQ(group->GetDocRect(), (TRect{10000, 10000, 70000, 20000}));
    EXPECT_EQ(a->GetDocRect(), (TRect{10000, 10000, 30000, 20000}));
    EXPECT_EQ(inner->GetDocRect(), (TRect{50000, 10000, 70000, 15000}));
    EXPECT_EQ(b->GetDocRect(), (TRect{50000, 10000, 70000, 15000}));
    group->SetHeight(5000);
    EXPECT_EQ(a->GetDocRect(), (TRect{10000, 10000, 30000, 15000}));
    EXPECT_EQ(b->GetDocRect(), (TRect{50000, 10000, 70000, 12500}));
    EXPECT_FALSE(group->HasState(fsResizing));
    EXPECT_FALSE(group->ResizingByProp());

    while (Panel.History()->ActionIndex() > before)
        ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(group->GetDocRect(), (TRect{10000, 10000, 40000, 20000}));
    EXPECT_EQ(a->GetDocRect(), (TRect{10000, 10000, 20000, 20000}));
    EXPECT_EQ(b->GetDocRect(), (TRect{30000, 10000, 40000, 15000}));
}

// One change of a group by the user is one step of the history, whatever
// it does to the members: a new layer (which reaches the whole subtree), a
// new width (which rescales the members) and a new document rect. One undo
// gives back the group and every member as they were, and the document saves
// the same bytes as before the change; one redo does the whole change again.
TEST_F(FlexGroupTest, OneChangeOfAGroupIsOneStepOfTheHistory)
{
    auto* upper = Panel.Layers()->NewLayer();
    struct Change {
        const char* What;
        std::function<void(TFlexControl*)> Do;
    };
    const Change changes[] = {
        {"layer", [&](TFlexControl* g) { g->SetLayer(upper); }},
        {"layer by name", [&](TFlexControl* g) { g->LayerProp->SetDisplayValue(upper->GetName()); }},
        {"width", [](TFlexControl* g) { g->SetWidth(g->GetWidth() * 2); }},
        {"height", [](TFlexControl* g) { g->SetHeight(g->GetHeight() * 3); }},
        {"document rect",
            [](TFlexControl* g) {
                g->SetDocRect({0, 0, 90000, 50000});
            }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.What);
        Panel.NewDocument();
        upper = Panel.Layers()->NewLayer();
        auto* group = NewGroup();
        auto* a = NewObject(group, {10000, 10000, 20000, 20000});
        auto* inner = NewGroup(group);
        auto* b = NewObject(inner, {30000, 10000, 40000, 15000});
        const QByteArray before = Saved();
        const int steps = Panel.History()->ActionIndex();

        change.Do(group);
        EXPECT_EQ(Panel.History()->ActionIndex(), steps + 1);
        EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
        const QByteArray changed = Saved();
        ASSERT_NE(changed, before);

        ASSERT_TRUE(Panel.History()->Undo());
        for (TFlexControl* c : std::vector<TFlexControl*>{group, a, inner, b})
            EXPECT_EQ(c->Layer(), Layer());
        EXPECT_EQ(Saved(), before);
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(Saved(), changed);
    }
}

// A handler told of a member's new place frees the group (and the member
// with it) while a new size or place of the group is carried to its members:
// the carrying ends there without touching either.
TEST_F(FlexGroupTest, AHandlerThatFreesTheGroupWhileItsMembersFollowLeavesItUntouched)
{
    for (const char* change : {"width", "left"}) {
        SCOPED_TRACE(change);
        Panel.NewDocument();
        auto* group = NewGroup();
        auto* a = NewObject(group, {10000, 10000, 20000, 20000});
        auto* b = NewObject(group, {30000, 10000, 40000, 15000});
        TPoint endA{15000, 10000};
        TPoint endB{40000, 12000};
        a->AddLink(&endA);
        b->AddLink(&endB);
        bool freed = false;
        auto freeGroup = [&](TFlexControl* c) {
            if ((c == a || c == b) && !freed) {
                freed = true;
                group->Free(); // the members let go of the ends as they go
            }
        };
        Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp*) { freeGroup(c); };
        Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
            if (n == fnRect)
                freeGroup(c);
        };
        if (QByteArray(change) == "width")
            group->SetWidth(60000);
        else
            group->SetLeft(group->GetLeft() + 3000);
        Panel.OnPropChanged = nullptr;
        Panel.OnNotify = nullptr;
        EXPECT_TRUE(freed);
        EXPECT_EQ(Scheme()->GetChildCount(), 0);
    }
}

// A member moved so that its group refits, or the group turned (the members
// shift, the group takes their union): a handler told of any notice of it may
// free the moved member, another member, the group or the group around it;
// what follows touches nothing that went, and the history undoes and redoes.
TEST_F(FlexGroupTest, AHandlerMayFreeAMemberOrTheGroupWhileTheGroupRefits)
{
    const char* const victims[] = {"moved member", "other member", "group", "outer group"};
    for (const bool turn : {false, true})
        for (int victimKind = 0; victimKind < 4; ++victimKind)
            for (int handler = 0; handler < NoticeHandlerKinds; ++handler)
                for (int notice = 1;; ++notice) {
                    SCOPED_TRACE(testing::Message() << (turn ? "turn, " : "move, ") << victims[victimKind]
                                                    << " handler " << handler << " notice " << notice);
                    Panel.NewDocument();
                    auto* outer = NewGroup();
                    auto* group = NewGroup(outer);
                    auto* moved = NewObject(group, {10000, 10000, 20000, 20000});
                    auto* other = NewObject(group, {30000, 10000, 40000, 15000});
                    NewObject(outer, {50000, 50000, 60000, 60000});
                    TPoint end{15000, 10000};
                    moved->AddLink(&end);
                    TFlexControl* const victim = victimKind == 0   ? moved
                                                 : victimKind == 1 ? other
                                                 : victimKind == 2 ? static_cast<TFlexControl*>(group)
                                                                   : outer;
                    int count = 0;
                    bool freed = false;
                    auto told = [&] {
                        if (!freed && ++count == notice) {
                            freed = true;
                            victim->Free();
                        }
                    };
                    SetNoticeHandler(Panel, handler, [&](TFlexControl*) { told(); });
                    // The leftmost member moves left: the group takes a new place and its members shift.
                    if (turn) {
                        TTransformInfo info;
                        info.Center = {25000, 12500};
                        info.Rotate = 90;
                        outer->TransformAll(info);
                    } else {
                        moved->SetLeft(moved->GetLeft() - 3000);
                    }
                    ClearNoticeHandlers(Panel);
                    if (!freed)
                        break; // the move sent fewer notices
                    EXPECT_EQ(Panel.History()->State(), hsIdle);
                    while (Panel.History()->Undo()) {}
                    while (Panel.History()->Redo()) {}
                }
}

// The selection grouped: a handler told of any notice of it may free the
// first member (moved into the group first), the last one or the new group;
// the grouping touches nothing that went, and the history undoes and redoes.
TEST_F(FlexGroupTest, AHandlerMayFreeAMemberOrTheNewGroupWhileTheSelectionIsGrouped)
{
    const char* const victims[] = {"first member", "last member", "new group"};
    for (int victimKind = 0; victimKind < 3; ++victimKind)
        for (int handler = 0; handler < NoticeHandlerKinds; ++handler)
            for (int notice = 1;; ++notice) {
                SCOPED_TRACE(
                    testing::Message() << victims[victimKind] << " handler " << handler << " notice " << notice);
                Panel.NewDocument();
                TFlexControl* const members[] = {NewObject(nullptr, {10000, 10000, 20000, 20000}),
                    NewObject(nullptr, {30000, 5000, 40000, 15000}), NewObject(nullptr, {50000, 20000, 60000, 30000})};
                Panel.UnselectAll();
                for (TFlexControl* m : members)
                    Panel.Select(m);
                int count = 0;
                bool freed = false;
                auto told = [&] {
                    if (freed)
                        return;
                    TFlexControl* victim = victimKind == 0 ? members[0] : victimKind == 1 ? members[2] : nullptr;
                    if (victimKind == 2)
                        for (TFlexControl* c : Scheme()->Children())
                            if (dynamic_cast<TFlexGroup*>(c))
                                victim = c;
                    if (victim && ++count == notice) {
                        freed = true;
                        victim->Free();
                    }
                };
                SetNoticeHandler(Panel, handler, [&](TFlexControl*) { told(); });
                Panel.Group();
                ClearNoticeHandlers(Panel);
                if (!freed)
                    break; // the grouping sent fewer notices
                EXPECT_EQ(Panel.History()->State(), hsIdle);
                EXPECT_FALSE(Panel.IsSelectionUpdating());
                while (Panel.History()->Undo()) {}
                while (Panel.History()->Redo()) {}
            }
}

TEST_F(FlexGroupTest, TransformAllSendsOneRectNotificationWithTheRectFromBefore)
{
    auto* group = NewGroup();
    auto* a = NewObject(group, {0, 0, 4000, 2000});
    auto* b = NewObject(group, {6000, 0, 8000, 1000});
    TPoint end{8000, 500};
    b->AddLink(&end);
    int rects = 0;
    TRect carried;
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
        if (c == group && n == fnRect) {
            ++rects;
            carried = group->UpdateRect();
        }
    };
    TTransformInfo info;
    info.Center = {4000, 1000};
    info.Rotate = 90;
    group->TransformAll(info);
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(carried, (TRect{0, 0, 8000, 2000}));
    // A quarter turn about the centre: 8000 x 2000 becomes 2000 x 8000 about (4000,1000).
    EXPECT_EQ(group->GetDocRect(), (TRect{3000, -3000, 5000, 5000}));
    TRect u = a->GetDocRect();
    u = UnionRect(u, b->GetDocRect());
    EXPECT_EQ(u, group->GetDocRect());
    EXPECT_EQ(Relative(a).TopLeft().X == 0 || Relative(b).TopLeft().X == 0, true);
    // The attached end turned with its object, not scaled.
    EXPECT_EQ(end, RotatePoint(TPoint{8000, 500}, info));
    b->RemoveLink(&end);
}

TEST_F(FlexGroupTest, TransformAllInsideAGroupUpdateGivesTheSameRects)
{
    TTransformInfo info;
    info.Center = {1000, 3000};
    info.Rotate = 90;
    std::vector<TRect> results[2];
    for (int deferred = 0; deferred < 2; ++deferred) {
        auto* group = NewGroup();
        NewObject(group, {0, 0, 4000, 2000});
        NewObject(group, {6000, 0, 8000, 1000});
        if (deferred)
            group->BeginGroupUpdate();
        group->TransformAll(info);
        if (deferred)
            group->EndGroupUpdate();
        results[deferred] = {group->GetDocRect(), group->GetChild(0)->GetDocRect(), group->GetChild(1)->GetDocRect()};
        group->Free();
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0][1].Width(), 2000);
    EXPECT_EQ(results[0][1].Height(), 4000);
}

TEST_F(FlexGroupTest, TransformAllIsRefusedWhereTheLayerLocksTheSize)
{
    auto* group = NewGroup();
    NewObject(group, {0, 0, 4000, 2000});
    Layer()->SetMoveable(true);
    Layer()->SetResizable(false);
    TTransformInfo mirror;
    mirror.Center = {0, 0};
    mirror.Mirror = true;
    group->TransformAll(mirror);
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 4000, 2000}));
    TTransformInfo halfTurn;
    halfTurn.Rotate = -180;
    group->TransformAll(halfTurn);
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 4000, 2000}));
}

TEST_F(FlexGroupTest, HitTestAndRefreshRectComeFromTheChildren)
{
    auto* group = NewGroup();
    NewObject(group, {0, 0, 10000, 10000});
    NewObject(group, {20000, 0, 30000, 10000});
    EXPECT_TRUE(group->IsGroup());
    EXPECT_TRUE(group->NoOwnPaint);
    EXPECT_TRUE(group->IsPointInside(5, 5));
    EXPECT_TRUE(group->IsPointInside(25, 5));
    EXPECT_FALSE(group->IsPointInside(15, 5)); // the gap between them
    EXPECT_FALSE(group->IsPointInside(30, 5)); // right edge is outside
    TRect r;
    group->GetRefreshRect(100, 200, r);
    EXPECT_EQ(r, (TRect{100, 200, 30100, 10200}));
    EXPECT_EQ(Scheme()->FindControlAtPoint(25, 5), group);
}

TEST_F(FlexGroupTest, DeletingALayerFreesTheGroupsOnItWithTheirMembers)
{
    // Members are on their group's layer: the group with everything in it
    // is put on the layer that goes.
    auto* upper = Panel.Layers()->NewLayer();
    auto* group = NewGroup();
    auto* inner = NewGroup(group);
    auto* deep = TTestBox::Create(&Panel, inner, Layer());
    deep->SetDocRect({0, 0, 1000, 1000});
    auto* staying = NewGroup();
    group->SetLayer(upper);
    ASSERT_EQ(deep->Layer(), upper);
    ASSERT_EQ(staying->Layer(), Layer());
    const uint32_t ids[] = {group->GetID(), inner->GetID(), deep->GetID()};
    upper->Free();
    for (const uint32_t id : ids)
        EXPECT_EQ(Panel.FindControlByID(id), nullptr) << id;
    EXPECT_EQ(staying->Layer(), Layer()); // a group on a layer that stays stays
}

TEST_F(FlexGroupTest, NestedGroupsSurviveASaveAndLoadUnchanged)
{
    auto* group = NewGroup();
    auto* inner = NewGroup(group);
    NewObject(group, {1000, 1000, 2000, 2000});
    NewObject(inner, {5000, 3000, 6000, 7000});
    NewObject(inner, {4000, 4000, 4500, 4500});
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TMemoryStream stream;
        {
            TFlexFiler filer(stream);
            Panel.SaveAsBinary = binary;
            Panel.SaveToFiler(filer, false);
        }
        const QByteArray bytes(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
        TRecordingHost host;
        TFlexPanel copy(&host);
        stream.SetPosition(0);
        {
            TFlexFiler filer(stream);
            copy.LoadFromFiler(filer, 0);
        }
        auto* scheme = copy.ActiveScheme();
        ASSERT_EQ(scheme->GetChildCount(), 1);
        auto* loaded = dynamic_cast<TFlexGroup*>(scheme->GetChild(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetDocRect(), group->GetDocRect());
        auto* loadedInner = dynamic_cast<TFlexGroup*>(loaded->GetChild(0));
        ASSERT_NE(loadedInner, nullptr);
        EXPECT_EQ(loadedInner->GetDocRect(), inner->GetDocRect());
        EXPECT_EQ(loadedInner->GetChild(1)->GetDocRect(), (TRect{4000, 4000, 4500, 4500}));
        TMemoryStream again;
        {
            TFlexFiler filer(again);
            copy.SaveAsBinary = binary;
            copy.SaveToFiler(filer, false);
        }
        EXPECT_EQ(QByteArray(static_cast<const char*>(again.Memory()), static_cast<int>(again.Size())), bytes);
    }
}

} // namespace
