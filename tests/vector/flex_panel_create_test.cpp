// The panel's document side around its objects: a new panel, default names,
// creating objects (refusals and the one undo step), the selection rules,
// notifications and Modified, the connectors' gap, and references between
// pasted objects.
#include "flex_test_util.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_grid.h"
#include "vector/flex_group.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Tests the panel's document side around its objects. It covers a fresh panel's defaults, how
// default names are numbered and based, and how CreateControl refuses or records its single undo
// step. It also covers which objects Select accepts, which changes set Modified and reach
// OnNotify, the connectors' minimum gap, and the references and layers of pasted objects. TAbc and
// TMyShape differ from TTestBox only in their class names, which show how the base of a default
// name is cut. TLinkingBox is a connector with one link property, and it counts the route updates
// asked of it. The fixture registers all three classes, and several tests reset the document with
// NewDocument between cases.
class TAbc : public TTestBox {
    VARNEX_FLEX_CONTROL(TAbc, TTestBox)
protected:
    using TTestBox::TTestBox;
};

// A name longer than five characters that does not start with TFlex, so only its leading T is
// dropped, giving MyShape.
class TMyShape : public TTestBox {
    VARNEX_FLEX_CONTROL(TMyShape, TTestBox)
protected:
    using TTestBox::TTestBox;
};

// A box that points at another object and counts the routes asked of it.
class TLinkingBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TLinkingBox, TTestBox)
public:
    // Stays null until CreateProperties adds the property.
    TLinkProp* Target = nullptr;
    int Routes = 0;
    // Reporting itself as a connector is what makes SetConnectorsMinGap reroute this box.
    bool IsConnector() override { return true; }
    void UpdateRoute() override { ++Routes; }

protected:
    using TTestBox::TTestBox;
    void CreateProperties() override
    {
        // The base properties come first, and then the link property is added and kept in Target.
        TTestBox::CreateProperties();
        Target = AddProp<TLinkProp>(QStringLiteral("Target"));
    }
};

class FlexPanelCreateTest : public FlexPanelTest {
protected:
    FlexPanelCreateTest()
    {
        RegisterControlClass(ControlClassOf<TAbc>());
        RegisterControlClass(ControlClassOf<TMyShape>());
        RegisterControlClass(ControlClassOf<TLinkingBox>());
    }
    TFlexControl* Box(const QString& name, TFlexControl* parent = nullptr)
    {
        // Whatever NewObject makes under parent (the scheme when null) is then given the name
        // asked for.
        TFlexControl* c = NewObject(parent);
        c->SetName(name);
        return c;
    }
};

TEST_F(FlexPanelCreateTest, ANewPanelHasOneActiveSchemeAndLayerAndNothingToUndo)
{
    ASSERT_EQ(Panel.Schemes()->GetChildCount(), 1);
    ASSERT_EQ(Panel.Layers()->GetChildCount(), 1);
    EXPECT_EQ(Panel.ActiveScheme(), Panel.Schemes()->GetChild(0));
    EXPECT_EQ(Panel.ActiveLayer(), Panel.Layers()->GetChild(0));
    // The document size and grid are in document units; 320000 matches the 320 px client.
    EXPECT_EQ(Panel.DocWidth(), 320000);
    EXPECT_EQ(Panel.DocHeight(), 240000);
    EXPECT_EQ(Panel.Grid()->GetHSize(), 10000);
    EXPECT_EQ(Panel.Grid()->GetVSize(), 10000);
    EXPECT_EQ(Panel.ConnectorsMinGap(), 8000);
    EXPECT_FALSE(Panel.Modified);
    EXPECT_EQ(Panel.History()->GetActionCount(), 0);
}

TEST_F(FlexPanelCreateTest, DefaultNamesTakeTheSmallestFreeDistinctNumber)
{
    struct TCase {
        const char* Name;
        std::vector<const char*> Scheme;  // names at the scheme's top level
        std::vector<const char*> InGroup; // names inside a group of the scheme
        const char* Expected;
    } cases[] = {
        {"Gap", {"TestBox1", "TestBox3"}, {}, "TestBox2"},
        {"GapAtOne", {"TestBox2", "TestBox3"}, {}, "TestBox1"},
        // A number used twice (names are unique among siblings only) counts once.
        {"Duplicates", {"TestBox1", "TestBox2"}, {"TestBox1"}, "TestBox3"},
        {"NoNumberOrOtherText", {"TestBox", "TestBoxA", "TestBox0", "testbox1"}, {}, "TestBox2"},
    };
    // Each case starts from a new document, so names left by earlier cases take no numbers.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel.NewDocument();
        for (const char* name : c.Scheme)
            Box(name);
        if (!c.InGroup.empty()) {
            auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
            group->SetName("g");
            for (const char* name : c.InGroup)
                Box(name, group);
        }
        auto* box = NewObject();
        // Passing true asks for the smallest free number and false for the base alone. In the Gap
        // case, 1 and 3 are taken, so the result is 2. In the last case, the result TestBox2 shows
        // that lowercase testbox1 takes 1, while TestBox0, TestBoxA and a bare TestBox take none.
        EXPECT_EQ(Panel.MakeUniqueName(box, nullptr, true), c.Expected);
        EXPECT_EQ(Panel.MakeUniqueName(box, nullptr, false), "TestBox");
    }
    // The base: at most five characters lose only a leading "T", longer ones "TFlex" or "T".
    auto* abc = TAbc::Create(&Panel, Scheme(), Layer());
    auto* shape = TMyShape::Create(&Panel, Scheme(), Layer());
    auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
    // Abc has at most five characters, so only its T goes; TFlexGroup loses TFlex and gives Group.
    EXPECT_EQ(Panel.MakeUniqueName(abc, nullptr, false), "Abc");
    EXPECT_EQ(Panel.MakeUniqueName(shape, nullptr, false), "MyShape");
    EXPECT_EQ(Panel.MakeUniqueName(group, nullptr, false), "Group");
}

TEST_F(FlexPanelCreateTest, CreateControlRefusesWithoutASchemeOrAUsableLayer)
{
    auto* layer = Layer();
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        const char* Message;
    } cases[] = {
        {"Invisible", [&] { layer->SetVisible(false); }, "Can't create control on invisible or disabled layer"},
        {"NotSelectable", [&] { layer->SetSelectable(false); }, "Can't create control on invisible or disabled layer"},
        {"ReadOnly", [&] { layer->SetReadOnly(true); }, "Can't create control on invisible or disabled layer"},
        {"NotMoveable", [&] { layer->SetMoveable(false); }, "Can't create control on invisible or disabled layer"},
        {"NoLayer", [&] { Panel.SetActiveLayer(nullptr); }, "Layer must exist"},
        {"NoScheme", [&] { Panel.SetActiveScheme(nullptr); }, "Scheme must exist"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        // The count is taken before the call, so a refusal must leave the history exactly as it
        // was.
        const int steps = Panel.History()->GetActionCount();
        try {
            Panel.CreateControl(ControlClassOf<TTestBox>(), 0, 0);
            ADD_FAILURE() << "created";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // In the NoScheme case Scheme() is null, so the document's first scheme is checked
        // instead.
        EXPECT_EQ(Scheme() ? Scheme()->GetChildCount() : Panel.Schemes()->GetScheme(0)->GetChildCount(), 0);
        EXPECT_EQ(Panel.History()->GetActionCount(), steps);
        // No history group may be left open after the refusal.
        EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
        // A new document restores a scheme and a usable layer, and layer is fetched again for the
        // next case.
        Panel.NewDocument();
        layer = Layer();
    }
}

TEST_F(FlexPanelCreateTest, CreateControlIsOneStepThatKeepsItsRect)
{
    // Numbered names are switched on, so the step's caption reads TestBox1.
    Panel.AutoNameNumbs = true;
    TRect asked;
    // The handler sees x and y with width 5000 and height 6000, that is {3000, 4000, 8000, 10000},
    // and widens Right to 9000.
    Panel.OnControlCreate = [&](TFlexPanel*, TFlexControl*, TRect& rect) {
        asked = rect;
        rect.Right += 1000;
    };
    auto* box = Panel.CreateControl(ControlClassOf<TTestBox>(), 3000, 4000, false, nullptr, nullptr, 5000, 6000);
    EXPECT_EQ(asked, (TRect{3000, 4000, 8000, 10000}));
    EXPECT_EQ(box->GetDocRect(), (TRect{3000, 4000, 9000, 10000}));
    const uint32_t id = box->GetID();
    ASSERT_EQ(Panel.History()->GetActionCount(), 1);
    EXPECT_EQ(Panel.History()->GetAction(0)->Caption, "Create TestBox1 control");
    EXPECT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
    // Redo brings back the same ID with the widened rect, so the handler's change is part of the
    // one step.
    EXPECT_TRUE(Panel.History()->Redo());
    ASSERT_NE(Panel.FindControlByID(id), nullptr);
    EXPECT_EQ(Panel.FindControlByID(id)->GetDocRect(), (TRect{3000, 4000, 9000, 10000}));

    // A create step the history refuses: the rect does not join the step before it.
    Panel.OnControlCreate = nullptr;
    auto* moved = NewObject();
    moved->SetDocRect({0, 0, 1000, 1000});
    const int index = Panel.History()->ActionIndex();
    // The history is told not to record the create group, so the new box's rect has no step to
    // join.
    Panel.History()->OnIsRecordable = [](THistory*, THistoryActionClass& cls, bool& recordable, THistoryGroup*,
                                          TObject*&) {
        if (cls == ActionClassOf<TControlCreateHistoryGroup>())
            recordable = false;
    };
    auto* late = Panel.CreateControl(ControlClassOf<TTestBox>(), 50000, 50000, false, nullptr, nullptr, 1000, 1000);
    Panel.History()->OnIsRecordable = nullptr;
    // Steps of its own it may have; the step before it is the other box's alone.
    while (Panel.History()->ActionIndex() > index)
        ASSERT_TRUE(Panel.History()->Undo());
    const TRect lateRect = late->GetDocRect();
    ASSERT_TRUE(Panel.History()->Undo());
    // That step undoes only moved's SetDocRect, returning it to its 10000 square, and late's rect
    // stays unchanged.
    EXPECT_EQ(moved->GetDocRect(), (TRect{0, 0, 10000, 10000}));
    EXPECT_EQ(late->GetDocRect(), lateRect);
}

TEST_F(FlexPanelCreateTest, OnlyDirectChildrenOfASchemeAreSelected)
{
    auto* box = Box("box");
    auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
    auto* child = Box("child", group);
    auto* fixed = Box("fixed");
    fixed->SetSelectable(false);
    // A box with no parent and no layer; it belongs to no scheme, so it can't be selected and must
    // be freed by hand.
    auto* loose = TTestBox::Create(&Panel, nullptr, nullptr);
    EXPECT_FALSE(Panel.Select(nullptr));
    EXPECT_TRUE(Panel.Select(box));
    // Selecting an object already selected returns false and adds nothing.
    EXPECT_FALSE(Panel.Select(box)); // already
    EXPECT_FALSE(Panel.Select(child));
    EXPECT_FALSE(Panel.Select(fixed));
    EXPECT_FALSE(Panel.Select(loose));
    EXPECT_FALSE(Panel.Select(Layer()));
    EXPECT_EQ(Panel.GetSelectedCount(), 1);
    loose->Free();
}

TEST_F(FlexPanelCreateTest, NotificationsSetModifiedAndReachOnNotifyForTheDocumentOnly)
{
    std::vector<std::pair<TFlexControl*, TFlexNotify>> told;
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) { told.emplace_back(c, n); };
    auto* box = Box("box");
    Panel.Modified = false;
    // A property change, a new object and a reorder each set Modified again after it was cleared.
    box->SetTag(3);
    EXPECT_TRUE(Panel.Modified);
    Panel.Modified = false;
    Box("other");
    EXPECT_TRUE(Panel.Modified);
    Panel.Modified = false;
    Scheme()->ChangeChildOrder(0, 1);
    EXPECT_TRUE(Panel.Modified);

    told.clear();
    auto* loose = TTestBox::Create(&Panel, nullptr, nullptr);
    // A change to an object outside the document reaches no handler; only its destruction is
    // reported, once, as fnDestroyed.
    loose->SetLeft(5000);
    EXPECT_TRUE(told.empty());
    loose->Free();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].second, fnDestroyed);
    told.clear();
    // Making a new layer active does reach OnNotify.
    Panel.SetActiveLayer(Panel.Layers()->NewLayer());
    EXPECT_FALSE(told.empty());
    Panel.OnNotify = nullptr;
}

TEST_F(FlexPanelCreateTest, TheConnectorsGapReroutesEveryConnectorAndRefusesZero)
{
    auto* a = TLinkingBox::Create(&Panel, Scheme(), Layer());
    auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
    auto* b = TLinkingBox::Create(&Panel, group, Layer());
    // Zero is refused: the gap stays 8000 and no connector is rerouted.
    Panel.SetConnectorsMinGap(0);
    EXPECT_EQ(Panel.ConnectorsMinGap(), 8000);
    EXPECT_EQ(a->Routes, 0);
    // The new gap reroutes both connectors exactly once, the top-level one and the one inside the
    // group.
    Panel.SetConnectorsMinGap(5000);
    EXPECT_EQ(Panel.ConnectorsMinGap(), 5000);
    EXPECT_EQ(a->Routes, 1);
    EXPECT_EQ(b->Routes, 1);
}

TEST_F(FlexPanelCreateTest, PastedReferencesFollowThePastedObjectsAndUnknownLayersBecomeTheActiveOne)
{
    auto* target = Box("target");
    auto* linker = TLinkingBox::Create(&Panel, Scheme(), Layer());
    linker->SetName("linker");
    linker->Target->SetLinkedControl(target);
    Panel.Select(target);
    Panel.Select(linker);
    ASSERT_TRUE(Panel.CopyToClipboard());
    // Each of the two pastes links its new linker to that paste's own copy of target, not to the
    // original or to the first round's copy.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Panel.PasteFromClipboard(true));
        ASSERT_EQ(Panel.GetSelectedCount(), 2);
        auto* pastedTarget = Panel.GetSelected(0);
        auto* pastedLinker = dynamic_cast<TLinkingBox*>(Panel.GetSelected(1));
        ASSERT_NE(pastedLinker, nullptr);
        EXPECT_NE(pastedTarget, target);
        EXPECT_EQ(pastedLinker->Target->LinkedControl(), pastedTarget);
    }
    // Pasting leaves the original link as it was.
    EXPECT_EQ(linker->Target->LinkedControl(), target);

    // A block naming a layer this document does not have lands on the active one.
    Host.Clipboard =
        "clipboard\r\n"
        "  object x: TTestBox\r\n"
        "    Width = 100\r\n"
        "    Height = 100\r\n"
        "    Layer = Nowhere\r\n"
        "  end\r\n"
        "end\r\n";
    auto* upper = Panel.Layers()->NewLayer();
    // With upper active, the block's unknown layer Nowhere falls back to upper.
    Panel.SetActiveLayer(upper);
    ASSERT_TRUE(Panel.PasteFromClipboard(true));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    EXPECT_EQ(Panel.GetSelected(0)->Layer(), upper);
}

} // namespace
