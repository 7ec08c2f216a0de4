/*
 * Tests the base object class of the vector editor inside a full panel: its standard property set,
 * creation and naming with IDs from the panel's pool, size limits and update brackets, the
 * parent-child tree, layer rules, ID changes, undo and redo of create, destroy and moves, the
 * order of notifications, and moving objects between panels. FlexControlTest hooks the panel's
 * OnNotify to record each notification as the object's name and kind. Its destructor clears the
 * panel callbacks so none is left capturing the fixture or a finished test's locals. Parameterised
 * tables cover name validity and the layer's move, resize and read-only flags.
 */
#include "flex_test_util.h"
#include "platform/exceptions.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>
#include <map>

using namespace varnex;
using namespace varnex::test;

namespace {

// Records the panel's notifications (object name and kind) in order.
class FlexControlTest : public FlexPanelTest {
protected:
    FlexControlTest()
    {
        // Notifications without an object are recorded under the name <panel>.
        Panel.OnNotify = [this](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
            Notes.push_back({c ? c->GetName() : QString("<panel>"), n});
        };
    }
    // Clears the panel callbacks, including the two that one test sets with lambdas capturing its
    // locals.
    ~FlexControlTest() override
    {
        Panel.OnNotify = nullptr;
        Panel.OnPropChanged = nullptr;
        Panel.OnPropBeforeChanged = nullptr;
    }
    struct TNote {
        QString Name;
        TFlexNotify Notify;
        friend bool operator==(const TNote&, const TNote&) = default;
    };
    std::vector<TNote> Notes;
    // Counts the recorded notifications that match both name and kind.
    int Count(const QString& name, TFlexNotify n) const
    {
        return static_cast<int>(std::count(Notes.begin(), Notes.end(), TNote{name, n}));
    }
    // The newest history action, at index count - 1.
    THistoryAction* LastAction() { return Panel.History()->GetAction(Panel.History()->GetActionCount() - 1); }
};

// ---------------------------------------------------------------- construction

struct TStdPropCase {
    const char* Name;
    TClass Kind;
    uint8_t Style;
};

TEST_F(FlexControlTest, StandardPropertiesInCreationOrderWithKindsAndStyles)
{
    auto* box = NewObject();
    // Creation order, with each property's class and style flags; Name and Visible carry
    // psDontStore, and Visible and Selectable lack psVisible.
    const std::vector<TStdPropCase> expected{
        {"ID", TLongWordProp::StaticClass(), psVisible | psNoRepaint},
        {"Tag", TIntProp::StaticClass(), psVisible | psNoRepaint},
        {"Name", TStrProp::StaticClass(), psVisible | psDontStore | psNoRepaint},
        {"Left", TIntProp::StaticClass(), psVisible | psScaled},
        {"Top", TIntProp::StaticClass(), psVisible | psScaled},
        {"Width", TIntProp::StaticClass(), psVisible | psScaled},
        {"Height", TIntProp::StaticClass(), psVisible | psScaled},
        {"Visible", TBoolProp::StaticClass(), psDontStore},
        {"Hint", TStrListProp::StaticClass(), psVisible | psNoRepaint},
        {"ShowHint", TBoolProp::StaticClass(), psVisible | psNoRepaint},
        {"Layer", TLayerProp::StaticClass(), psVisible | psReference},
        {"Reference", TSchemeRefProp::StaticClass(), psVisible | psNoRepaint | psReference},
        {"UserData", TUserDataProp::StaticClass(), psVisible},
        {"Transparency", TIntProp::StaticClass(), psVisible},
        {"Selectable", TBoolProp::StaticClass(), psNoRepaint},
    };
    // Exactly these 15 properties, no more.
    ASSERT_EQ(box->Props().Count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        TCustomProp* prop = box->Props().GetProp(static_cast<int>(i));
        EXPECT_EQ(box->Props().GetPropName(static_cast<int>(i)), expected[i].Name);
        EXPECT_EQ(prop->ClassType(), expected[i].Kind);
        EXPECT_EQ(prop->Style(), expected[i].Style);
    }
    EXPECT_TRUE(box->GetShowHint());
    EXPECT_TRUE(box->GetSelectable());
    EXPECT_EQ(box->State(), 0);
    // NewObject places the object on the fixture's layer and under its scheme.
    EXPECT_EQ(box->Layer(), Layer());
    EXPECT_EQ(box->Parent(), Scheme());
}

TEST_F(FlexControlTest, CreationTakesTheLowestFreeIdAndADefaultNameInOneHistoryStep)
{
    const int before = Panel.History()->GetActionCount();
    auto* a = TTestBox::Create(&Panel, Scheme(), Layer());
    EXPECT_EQ(a->GetName(), "TestBox");
    // Creation adds one history step, a create group that records no property changes from set-up,
    // and leaves the history idle.
    EXPECT_EQ(Panel.History()->GetActionCount(), before + 1);
    auto* group = dynamic_cast<TControlCreateHistoryGroup*>(LastAction());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetActionCount(), 0); // no property changes recorded while creating
    EXPECT_EQ(Panel.History()->State(), hsIdle);

    // With AutoNameNumbs set, the second box of the class gets a number after the class name.
    Panel.AutoNameNumbs = true;
    auto* b = TTestBox::Create(&Panel, Scheme(), Layer());
    EXPECT_EQ(b->GetName(), "TestBox1");
    EXPECT_NE(a->GetID(), b->GetID());
    EXPECT_TRUE(Panel.IdPool().IdInUse(static_cast<int32_t>(b->GetID())));

    // The freed ID is the next one given.
    const uint32_t id = a->GetID();
    // Freeing a returns its ID to the pool, and the next creation takes that same ID as the lowest
    // free one.
    a->Free();
    EXPECT_FALSE(Panel.IdPool().IdInUse(static_cast<int32_t>(id)));
    auto* c = TTestBox::Create(&Panel, Scheme(), Layer());
    EXPECT_EQ(c->GetID(), id);
}

// A class whose properties clash by name (letter case ignored).
class TClashingBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TClashingBox, TTestBox)
protected:
    using TTestBox::TTestBox;
    // Adds TAG, which clashes with the standard Tag because names are compared without regard to
    // letter case.
    void CreateProperties() override
    {
        TTestBox::CreateProperties();
        AddProp<TIntProp>("TAG");
    }
};

// The names of a class's standard properties are checked with its first
// object; every later one makes the same properties, and a property added to
// an object afterwards is checked as ever. A class whose names clash fails
// every time, not only the first.
TEST_F(FlexControlTest, StandardPropertyNamesAreCheckedForEveryClassAndEveryLaterAdd)
{
    std::vector<TFlexControlPtr<TTestBox>> boxes;
    // Each of the three boxes must behave alike, whether it was the first of its class or a later
    // one.
    for (int i = 0; i < 3; ++i)
        boxes.emplace_back(TTestBox::Create(&Panel, Scheme(), Layer()));
    for (auto& box : boxes) {
        ASSERT_EQ(box->Props().Count(), 15);
        // Lookup ignores case: selectable finds Selectable.
        EXPECT_EQ(box->Props().GetPropByName("selectable"), box->SelectableProp);
        try {
            // Left is taken, so Add throws EListError with this message; the count of 16 after
            // Extra shows nothing was added here.
            box->Props().Add<TIntProp>("Left");
            ADD_FAILURE() << "a clashing name was taken";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "Property Left already exist");
        }
        box->Props().Add<TIntProp>("Extra");
        EXPECT_EQ(box->Props().Count(), 16);
    }
    // The scheme's object count before the failing creations.
    const int objects = Scheme()->GetChildCount();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Both attempts throw, and neither leaves an object behind in the scheme.
        EXPECT_THROW(TClashingBox::Create(&Panel, Scheme(), Layer()), EListError);
        EXPECT_EQ(Scheme()->GetChildCount(), objects);
    }
}

TEST_F(FlexControlTest, ObjectWithoutPanelLivesOnItsOwn)
{
    // Without a panel there is no ID and no default name.
    TFlexControlPtr<TTestBox> loose(TTestBox::Create(nullptr, nullptr, nullptr));
    EXPECT_EQ(loose->GetID(), 0u);
    EXPECT_EQ(loose->GetName(), "");
    loose->SetWidth(5);
    // 0 clamps to 1 here too.
    loose->SetWidth(0);
    EXPECT_EQ(loose->GetWidth(), 1);
    // A loose object can still be a parent.
    auto* child = TTestBox::Create(nullptr, loose.get(), nullptr);
    EXPECT_EQ(child->Parent(), loose.get());
}

// ---------------------------------------------------------------- size and brackets

TEST_F(FlexControlTest, WidthAndHeightNeverStayBelowOne)
{
    auto* box = NewObject();
    box->SetName("b");
    // 0 and -5 clamp to 1 while 7 is kept; each set sends exactly one fnRect, clamped or not.
    for (int32_t value : {0, -5, 7}) {
        Notes.clear();
        box->SetWidth(value);
        EXPECT_EQ(box->GetWidth(), value < 1 ? 1 : value);
        EXPECT_EQ(Count("b", fnRect), 1) << value;
        Notes.clear();
        box->SetHeight(value);
        EXPECT_EQ(box->GetHeight(), value < 1 ? 1 : value);
        EXPECT_EQ(Count("b", fnRect), 1) << value;
    }
}

TEST_F(FlexControlTest, UpdateBracketSendsOneRectNotificationWithTheFirstRect)
{
    auto* box = NewObject(nullptr, {100, 200, 300, 400});
    box->SetName("b");
    Notes.clear();
    // Only the outermost BeginUpdate returns true, and only the EndUpdate that closes it returns
    // true.
    EXPECT_TRUE(box->BeginUpdate());
    box->SetLeft(150);
    box->SetLeft(170);
    EXPECT_FALSE(box->BeginUpdate());
    box->SetTop(230);
    EXPECT_FALSE(box->EndUpdate());
    // No fnRect is sent while a bracket is open; the closing EndUpdate sends one for all three
    // changes.
    EXPECT_EQ(Count("b", fnRect), 0);
    EXPECT_TRUE(box->EndUpdate());
    EXPECT_EQ(Count("b", fnRect), 1);
    // UpdateRect holds the rect from before the first change.
    EXPECT_EQ(box->UpdateRect(), (TRect{100, 200, 300, 400}));
    // An EndUpdate with no open bracket returns false and leaves the counter at zero.
    EXPECT_FALSE(box->EndUpdate());
    EXPECT_EQ(box->UpdateCounter(), 0);
}

TEST_F(FlexControlTest, BracketsAreReleasedWhenTheWorkInsideThrows)
{
    auto* box = NewObject();
    box->SetName("b");
    // Every property change now throws from inside SetDocRect's bracket.
    box->Props().OnPropChanged = [](TPropList*, TCustomProp*) { throw EInvalidOperation("boom"); };
    EXPECT_THROW(box->SetDocRect({1, 2, 3, 4}), EInvalidOperation);
    // The bracket is closed on the way out, so later updates are not held behind it.
    EXPECT_EQ(box->UpdateCounter(), 0);
    EXPECT_FALSE(box->HasState(fsEndUpdating));
}

// ---------------------------------------------------------------- tree

TEST_F(FlexControlTest, AddChildTakesTheParentsLayerAndNotifies)
{
    auto* parent = NewObject();
    parent->SetName("p");
    // A second layer makes the layer handover on AddChild visible.
    auto* second = Panel.Layers()->NewLayer();
    TFlexControlPtr<TTestBox> loose(TTestBox::Create(&Panel, nullptr, second));
    loose->SetName("c");
    EXPECT_EQ(loose->Layer(), second);
    Notes.clear();
    // AddChild returns the child's index in the parent, here 0, and the child takes the parent's
    // layer.
    const int index = parent->AddChild(loose.get());
    TTestBox* child = loose.release();
    EXPECT_EQ(index, 0);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->Layer(), Layer());
    // Adding an existing child again gives its current index.
    EXPECT_EQ(parent->AddChild(child), 0);
    ASSERT_GE(Notes.size(), 2u);
    // The last two notifications are fnParent to the child, then fnOrder to the parent.
    EXPECT_EQ(Notes[Notes.size() - 2], (TNote{"c", fnParent}));
    EXPECT_EQ(Notes.back(), (TNote{"p", fnOrder}));
    // Now that it has a parent, it is no longer a root object.
    EXPECT_TRUE(
        std::find(Panel.RootControls().begin(), Panel.RootControls().end(), child) == Panel.RootControls().end());

    // A parent without a layer: the child keeps its own.
    TFlexControlPtr<TTestBox> bare(TTestBox::Create(&Panel, nullptr, nullptr));
    TFlexControlPtr<TTestBox> other(TTestBox::Create(&Panel, nullptr, second));
    bare->AddChild(other.get());
    EXPECT_EQ(other->Layer(), second);
    other.release();
}

TEST_F(FlexControlTest, AddChildRefusesCycles)
{
    // a sits under the scheme, b under a and c under b.
    auto* a = NewObject();
    auto* b = NewObject(a);
    auto* c = NewObject(b);
    // Taking itself, its grandchild or its child as a new parent would close a loop for a, so each
    // is refused with -1 and the tree is unchanged.
    EXPECT_EQ(a->AddChild(a), -1);
    EXPECT_EQ(c->AddChild(a), -1);
    EXPECT_EQ(b->AddChild(a), -1);
    EXPECT_EQ(a->Parent(), Scheme());
    EXPECT_EQ(c->Parent(), b);
    TPassControlRec rec;
    int count = 0;
    // The walk from a visits a, b and c, so no extra link was made.
    for (TFlexControl* x = BeginControlWalk(a, rec); x; x = NextControlInWalk(rec))
        ++count;
    EXPECT_EQ(count, 3);
}

TEST_F(FlexControlTest, ExtractDetachesAndDeleteFrees)
{
    auto* parent = NewObject();
    auto* a = NewObject(parent);
    auto* b = NewObject(parent);
    Panel.UnselectAll();
    // Extracting clears both parent and layer, and the panel lists a as a root object.
    parent->ExtractChild(a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->Layer(), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 1);
    EXPECT_NE(std::find(Panel.RootControls().begin(), Panel.RootControls().end(), a), Panel.RootControls().end());
    const uint32_t bId = b->GetID();
    // With a gone, b is at index 0; DeleteChild frees it and its ID no longer finds anything.
    parent->DeleteChild(0);
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(Panel.FindControlByID(bId), nullptr);
    // Freeing the last root empties the list.
    a->Free();
    EXPECT_TRUE(Panel.RootControls().empty());
}

TEST_F(FlexControlTest, FreeingAParentFreesChildrenLastToFirst)
{
    auto* parent = NewObject();
    parent->SetName("p");
    for (const char* name : {"c0", "c1", "c2"})
        NewObject(parent)->SetName(name);
    Notes.clear();
    Panel.History()->DisableRecording();
    parent->Free();
    std::vector<QString> destroyed;
    for (const TNote& n : Notes)
        if (n.Notify == fnDestroyed)
            destroyed.push_back(n.Name);
    // The parent reports fnDestroyed first, then its children from last to first.
    EXPECT_EQ(destroyed, (std::vector<QString>{"p", "c2", "c1", "c0"}));
}

TEST_F(FlexControlTest, ChangeChildOrderIsUndone)
{
    auto* a = NewObject();
    auto* b = NewObject();
    auto* c = NewObject();
    // Moves the child at index 0 to index 2, so {a,b,c} becomes {b,c,a}.
    Scheme()->ChangeChildOrder(0, 2);
    EXPECT_EQ(Scheme()->Children(), (std::vector<TFlexControl*>{b, c, a}));
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Scheme()->Children(), (std::vector<TFlexControl*>{a, b, c}));
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(Scheme()->Children(), (std::vector<TFlexControl*>{b, c, a}));
}

TEST_F(FlexControlTest, FindControlAtPointTakesTheTopmostVisibleSelectable)
{
    auto* parent = NewObject(nullptr, {0, 0, 100000, 100000});
    auto* low = NewObject(parent, {0, 0, 50000, 50000});
    auto* high = NewObject(parent, {0, 0, 50000, 50000});
    // The point in client pixels (the page is centred in the window).
    const TPoint p = Panel.DocToClient({10000, 10000});
    // Both children cover the point, and the later one in child order is on top.
    EXPECT_EQ(parent->FindControlAtPoint(p.X, p.Y), high);
    high->SetVisible(false);
    EXPECT_EQ(parent->FindControlAtPoint(p.X, p.Y), low);
    low->SetSelectable(false);
    // Neither child qualifies, and the parent itself is not returned although it covers the point.
    EXPECT_EQ(parent->FindControlAtPoint(p.X, p.Y), nullptr);
    low->SetSelectable(true);
    parent->SetSelectable(false);
    EXPECT_EQ(parent->FindControlAtPoint(p.X, p.Y), nullptr); // an ancestor decides too
}

struct TNameCase {
    const char* Name;
    const char* Own;
    const char* Sibling;
    bool CheckEmpty;
    bool Valid;
};

class IsValidNameCases : public FlexPanelTest, public ::testing::WithParamInterface<TNameCase> {};

TEST_P(IsValidNameCases, Table)
{
    const TNameCase& k = GetParam();
    auto* a = NewObject();
    auto* b = NewObject();
    // The sibling is named first, so a's name is checked against a name already in use.
    b->SetName(k.Sibling);
    a->SetName(k.Own);
    EXPECT_EQ(a->IsValidName(k.CheckEmpty, true), k.Valid);
}

// Comparison ignores letter case, for Cyrillic as for Latin; an empty name is invalid only when
// CheckEmpty asks for it.
INSTANTIATE_TEST_SUITE_P(Table, IsValidNameCases,
    ::testing::Values(TNameCase{"EmptyChecked", "", "x", true, false},
        TNameCase{"EmptyUnchecked", "", "x", false, true}, TNameCase{"Unique", "box1", "box2", true, true},
        TNameCase{"OtherCase", "box1", "Box1", true, false}, TNameCase{"Cyrillic", "щит", "ЩИТ", true, false}),
    [](const ::testing::TestParamInfo<TNameCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- layers

struct TReadOnlyCase {
    const char* Name;
    bool ReadOnly;
    bool Moveable;
    bool Resizable;
    // Expected read-only state of Left and Top.
    bool LeftTop;
    // Expected read-only state of Width and Height.
    bool WidthHeight;
};

class LayerReadOnlyCases : public FlexPanelTest, public ::testing::WithParamInterface<TReadOnlyCase> {};

TEST_P(LayerReadOnlyCases, PositionPropertiesFollowTheLayer)
{
    const TReadOnlyCase& k = GetParam();
    auto* box = NewObject(nullptr, {1000, 1000, 5000, 5000});
    Layer()->SetMoveable(k.Moveable);
    Layer()->SetResizable(k.Resizable);
    // ReadOnly is set last; in the table it locks all four position properties whatever the other
    // flags say.
    Layer()->SetReadOnly(k.ReadOnly);
    EXPECT_EQ(box->Props().IsReadOnly(box->LeftProp), k.LeftTop);
    EXPECT_EQ(box->Props().IsReadOnly(box->TopProp), k.LeftTop);
    EXPECT_EQ(box->Props().IsReadOnly(box->WidthProp), k.WidthHeight);
    EXPECT_EQ(box->Props().IsReadOnly(box->HeightProp), k.WidthHeight);
    // A refused change raises nothing and changes nothing.
    EXPECT_NO_THROW(box->SetLeft(7));
    // Left changes only when it is writable.
    EXPECT_EQ(box->GetLeft(), k.LeftTop ? 1000 : 7);
}

// Moveable off locks Left and Top, Resizable off locks Width and Height, and ReadOnly locks all
// four.
INSTANTIATE_TEST_SUITE_P(Table, LayerReadOnlyCases,
    ::testing::Values(TReadOnlyCase{"Free", false, true, true, false, false},
        TReadOnlyCase{"MoveOnly", false, true, false, false, true},
        TReadOnlyCase{"ResizeOnly", false, false, true, true, false},
        TReadOnlyCase{"Fixed", false, false, false, true, false},
        TReadOnlyCase{"ReadOnly", true, true, true, true, true}),
    [](const ::testing::TestParamInfo<TReadOnlyCase>& info) { return std::string(info.param.Name); });

TEST_F(FlexControlTest, SelectableOffUnselects)
{
    auto* box = NewObject();
    ASSERT_TRUE(Panel.Select(box));
    // Turning Selectable off drops the object from the selection, and Select then refuses it.
    box->SetSelectable(false);
    EXPECT_FALSE(Panel.IsSelected(box));
    EXPECT_FALSE(Panel.Select(box));
}

TEST_F(FlexControlTest, DeletingALayerFreesItsObjectsAndClearsTheActiveLayer)
{
    auto* second = Panel.Layers()->NewLayer();
    auto* onFirst = NewObject();
    auto* onSecond = TTestBox::Create(&Panel, Scheme(), second);
    const uint32_t secondId = onSecond->GetID();
    Panel.SetActiveLayer(second);
    // Freeing the active layer frees the objects on it and makes layer 0 active.
    second->Free();
    EXPECT_EQ(Panel.FindControlByID(secondId), nullptr);
    EXPECT_EQ(onFirst->Parent(), Scheme());
    EXPECT_EQ(Panel.ActiveLayer(), Panel.Layers()->GetLayer(0));
    // Freeing the last layer leaves no active layer and frees onFirst with it, which empties the
    // scheme.
    Panel.Layers()->GetLayer(0)->Free();
    EXPECT_EQ(Panel.ActiveLayer(), nullptr);
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

// ---------------------------------------------------------------- IDs

TEST_F(FlexControlTest, IdChangesAreCheckedAgainstThePool)
{
    auto* a = NewObject();
    auto* b = NewObject();
    a->SetName("a");
    const uint32_t aId = a->GetID();
    Notes.clear();
    // 500 is free, so it is taken, the old ID is released and one fnID is sent.
    a->SetID(500);
    EXPECT_EQ(a->GetID(), 500u);
    EXPECT_TRUE(Panel.IdPool().IdInUse(500));
    EXPECT_FALSE(Panel.IdPool().IdInUse(static_cast<int32_t>(aId)));
    EXPECT_EQ(Count("a", fnID), 1);
    EXPECT_EQ(Panel.FindControlByID(500), a);

    // A taken ID is refused: the old one comes back (the change still counts).
    Notes.clear();
    a->SetID(b->GetID());
    EXPECT_EQ(a->GetID(), 500u);
    EXPECT_EQ(Count("a", fnID), 1);
    EXPECT_EQ(Panel.FindControlByID(b->GetID()), b);
    EXPECT_EQ(Panel.FindControlByID(500), a);

    // A read-only ID changed by a load (a restored value): a free one is
    // taken, a taken one refused without a notification.
    a->IDProp->SetStyle(a->IDProp->Style() | psReadOnly);
    Notes.clear();
    // The value is set between BeginLoading and EndLoadSave, as a load would set it.
    a->Props().BeginLoading();
    a->IDProp->SetPropValue("", TVariant(static_cast<int32_t>(b->GetID())));
    a->Props().EndLoadSave();
    // b's ID is taken, so a keeps 500 and no fnID is sent.
    EXPECT_EQ(a->GetID(), 500u);
    EXPECT_EQ(Count("a", fnID), 0);
    EXPECT_EQ(Panel.FindControlByID(b->GetID()), b);
}

TEST_F(FlexControlTest, DestroyIsUndoneWithTheSameIdParentAndIndex)
{
    auto* parent = NewObject();
    auto* a = NewObject(parent);
    auto* b = NewObject(parent);
    auto* c = NewObject(parent);
    b->SetName("middle");
    b->SetTag(42);
    const uint32_t id = b->GetID();
    // b is the middle child, at index 1, when it is freed.
    b->Free();
    ASSERT_EQ(parent->GetChildCount(), 2);
    // Undo rebuilds b at index 1, between a and c, with its ID, name and tag.
    ASSERT_TRUE(Panel.History()->Undo());
    ASSERT_EQ(parent->GetChildCount(), 3);
    TFlexControl* back = parent->GetChild(1);
    EXPECT_EQ(back->GetID(), id);
    EXPECT_EQ(back->GetName(), "middle");
    EXPECT_EQ(back->GetTag(), 42);
    EXPECT_EQ(parent->GetChild(0), a);
    EXPECT_EQ(parent->GetChild(2), c);
    // Redo frees it again, and its ID is no longer found.
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(parent->GetChildCount(), 2);
    EXPECT_EQ(Panel.FindControlByID(id), nullptr);
}

TEST_F(FlexControlTest, CreateIsUndoneAndRedone)
{
    auto* box = NewObject();
    box->SetName("made");
    const uint32_t id = box->GetID();
    // Undo the rect, then the creation.
    while (Panel.FindControlByID(id) && Panel.History()->Undo()) {}
    EXPECT_EQ(Panel.FindControlByID(id), nullptr);
    // Redo returning false likewise bounds this loop.
    while (!Panel.FindControlByID(id) && Panel.History()->Redo()) {}
    ASSERT_NE(Panel.FindControlByID(id), nullptr);
    EXPECT_EQ(Panel.FindControlByID(id)->Parent(), Scheme());
}

TEST_F(FlexControlTest, SizeMoveOfAParentIsOneStepThatRestoresChildren)
{
    auto* parent = NewObject(nullptr, {0, 0, 10000, 10000});
    auto* child = NewObject(parent, {1000, 1000, 2000, 2000});
    const TRect childRect = child->GetDocRect();
    const int before = Panel.History()->GetActionCount();
    // The size is kept and the offset is (5000,5000): one step that carries the child along.
    parent->SetDocRect({5000, 5000, 15000, 15000});
    EXPECT_EQ(Panel.History()->GetActionCount(), before + 1);
    EXPECT_EQ(child->GetDocRect(), OffsetRect(childRect, 5000, 5000));
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(parent->GetDocRect(), (TRect{0, 0, 10000, 10000}));
    // One undo restores both parent and child.
    EXPECT_EQ(child->GetDocRect(), childRect);
}

TEST_F(FlexControlTest, DeleteLinkWithoutLinksNamesTheIndex)
{
    auto* box = NewObject();
    try {
        // With no links, index 0 is out of range and the message names it.
        box->DeleteLink(0);
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (0)");
    }
    // Reading a link position out of range throws as well.
    EXPECT_THROW(box->GetLinkPos(3), EListError);
}

// ---------------------------------------------------------------- notifications

TEST_F(FlexControlTest, NotificationOrderOfChangeMoveReparentAndDestroy)
{
    auto* parent = NewObject();
    parent->SetName("p");
    auto* box = NewObject();
    box->SetName("b");
    std::vector<QString> order;
    Panel.OnPropBeforeChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* p) {
        order.push_back("before " + c->GetName() + "." + p->Name());
    };
    Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* p) {
        order.push_back("after " + c->GetName() + "." + p->Name());
    };
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
        order.push_back(QString("notify %1 %2").arg(c ? c->GetName() : "-").arg(n));
    };
    // A link watcher receives the box's link notices, so their place in the order can be checked.
    TNotifyLink watcher(&Panel);
    box->GetNotifyLink()->LinkTo(&watcher);
    watcher.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
        order.push_back(QString("link %1").arg(info.Code));
    };
    watcher.OnFreeNotify = [&](TNotifyLink*, TNotifyLink* source, const TNotifyLinkInfo&) {
        // Notices without a source are not recorded.
        if (source)
            order.push_back("link freed");
    };

    box->SetTag(3);
    // A Tag change gives the before-hook and a link notice, then the after-hook and another link
    // notice.
    EXPECT_EQ(order, (std::vector<QString>{"before b.Tag", "link 2", "after b.Tag", "link 3"}));

    order.clear();
    box->SetLeft(500);
    // A Left change adds fnRect to the panel and one more link notice between the before and after
    // pairs.
    EXPECT_EQ(order, (std::vector<QString>{"before b.Left", "link 2", QString("notify b %1").arg(fnRect), "link 4",
                         "after b.Left", "link 3"}));

    order.clear();
    parent->AddChild(box);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], QString("link 4")); // fnParent to the box's links
    EXPECT_EQ(order.back(), QString("notify p %1").arg(fnOrder));

    order.clear();
    Panel.History()->DisableRecording();
    box->Free();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), QString("link freed")); // the links hear first that it goes
    EXPECT_NE(std::find(order.begin(), order.end(), QString("notify b %1").arg(fnDestroyed)), order.end());
}

// ---------------------------------------------------------------- moving between panels

TEST_F(FlexControlTest, MoveBetweenPanelsIsADestroyHereAndACreateThere)
{
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    auto* box = NewObject();
    box->SetName("moved");
    const uint32_t id = box->GetID();
    const int here = Panel.History()->GetActionCount();
    const int there = other.History()->GetActionCount();
    // Adding to the other panel's scheme moves the box there, recording a destroy group here and a
    // create group there.
    other.ActiveScheme()->AddChild(box);
    EXPECT_EQ(box->Owner(), &other);
    EXPECT_EQ(Panel.History()->GetActionCount(), here + 1);
    EXPECT_NE(
        dynamic_cast<TControlDestroyHistoryGroup*>(Panel.History()->GetAction(Panel.History()->GetActionCount() - 1)),
        nullptr);
    EXPECT_EQ(other.History()->GetActionCount(), there + 1);
    EXPECT_NE(
        dynamic_cast<TControlCreateHistoryGroup*>(other.History()->GetAction(other.History()->GetActionCount() - 1)),
        nullptr);
    // The ID is released here and the box is found by ID in the other panel.
    EXPECT_FALSE(Panel.IdPool().IdInUse(static_cast<int32_t>(id)));
    EXPECT_EQ(other.FindControlByID(box->GetID()), box);
    EXPECT_EQ(Panel.FindControlByID(id), nullptr);

    // An ID taken in the new panel is replaced by a fresh one.
    auto* second = NewObject();
    const uint32_t taken = other.ActiveScheme()->GetChild(0)->GetID();
    // taken is the moved box's ID, free in this panel since the move, so SetID accepts it.
    second->SetID(taken);
    EXPECT_EQ(second->GetID(), taken);
    other.ActiveScheme()->AddChild(second);
    // That ID is taken in the other panel, so the move gives second a fresh one.
    EXPECT_NE(second->GetID(), taken);
    EXPECT_EQ(other.FindControlByID(second->GetID()), second);
}

TEST_F(FlexControlTest, AChildGivenToAnotherPanelIsListedOnlyThere)
{
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    auto* box = NewObject();
    // SetOwner alone leaves the box without a parent, listed as a root of the other panel only.
    box->SetOwner(&other);
    EXPECT_EQ(box->Parent(), nullptr);
    EXPECT_TRUE(Panel.RootControls().empty());
    ASSERT_EQ(other.RootControls().size(), 1u);
    // Freeing it removes it from the other panel's roots.
    box->Free();
    EXPECT_TRUE(other.RootControls().empty());
}

} // namespace
