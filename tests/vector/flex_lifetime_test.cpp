// Object lifetime at the edges: layers that go while objects still point at
// them, objects that move to another panel, and handlers that free the object
// whose notification they are handling.
#include "flex_test_util.h"
#include "flex_tools_test_util.h"
#include "platform/streams.h"
#include "vector/flex_clone.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexLifetimeTest : public FlexPanelTest {
protected:
    // Two schemes and two layers; a group of a box and a path on both layers,
    // a box that refers to the later scheme, and a clone whose source refers
    // back to the first one (resolved at the end of a load).
    void MakeLinkedDocument()
    {
        auto* page2 = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        page2->SetName("Page2");
        auto* upper = Panel.Layers()->NewLayer();
        upper->SetName("Upper");
        auto* group = TFlexGroup::Create(&Panel, Scheme(), upper);
        TTestBox::Create(&Panel, group, upper)->SetDocRect({0, 0, 100, 100});
        TTestPath::Create(&Panel, group, Layer())->SetDocRect({200, 0, 300, 100});
        TTestBox::Create(&Panel, Scheme(), upper)->SetReference(page2);
        auto* source = TTestBox::Create(&Panel, page2, Layer());
        source->SetReference(Scheme());
        TFlexClone::Create(&Panel, page2, upper)->SetSource(source);
    }
};

TEST_F(FlexLifetimeTest, ANestedObjectOnALayerThatGoesKeepsNoPointerToIt)
{
    auto* second = Panel.Layers()->NewLayer();
    // A member is on its group's layer; one of an object on no layer may be
    // on a layer of its own.
    auto* parent = NewObject();
    auto* child = NewObject(parent);
    parent->SetLayer(nullptr);
    child->SetLayer(second);
    ASSERT_EQ(parent->Layer(), nullptr);
    ASSERT_EQ(child->Layer(), second);
    second->Free();
    ASSERT_EQ(parent->GetChildCount(), 1);
    EXPECT_EQ(child->Layer(), nullptr);
    EXPECT_TRUE(child->IsSelectable()); // reads the layer when there is one
    EXPECT_EQ(child->GetLayerName(), QString());

    // An object a file put inside a layer, on another layer.
    auto* third = Panel.Layers()->NewLayer();
    auto* inLayer = TTestBox::Create(&Panel, Layer(), third);
    ASSERT_EQ(inLayer->Parent(), Layer());
    third->Free();
    EXPECT_EQ(inLayer->Layer(), nullptr);
    EXPECT_TRUE(inLayer->IsSelectable());
}

TEST_F(FlexLifetimeTest, ALayerGoesOnlyIntoTheLayersContainer)
{
    TFlexPanel other;
    auto* box = NewObject();
    auto* layer = Panel.Layers()->NewLayer();
    box->SetLayer(layer);
    EXPECT_EQ(box->AddChild(layer), -1);
    EXPECT_EQ(Scheme()->AddChild(layer), -1);
    EXPECT_EQ(other.ActiveScheme()->AddChild(layer), -1);
    EXPECT_EQ(layer->Parent(), Panel.Layers());
    EXPECT_EQ(layer->Owner(), &Panel);
    EXPECT_EQ(box->Layer(), layer);
}

TEST_F(FlexLifetimeTest, AnObjectMovedToAnotherSchemeKeepsItsLayer)
{
    auto* second = Panel.Layers()->NewLayer();
    auto* box = NewObject();
    box->SetLayer(second);
    auto* scheme = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    scheme->AddChild(box);
    EXPECT_EQ(box->Parent(), scheme);
    EXPECT_EQ(box->Layer(), second);
}

TEST_F(FlexLifetimeTest, AnObjectMovedToAnotherPanelTakesALayerOfThatPanel)
{
    auto other = std::make_unique<TFlexPanel>();
    auto* named = other->Layers()->NewLayer();
    auto* box = NewObject();
    auto* plain = NewObject();
    box->SetLayer(Panel.Layers()->NewLayer());
    named->SetName(box->GetLayerName());
    other->ActiveScheme()->AddChild(box);
    other->ActiveScheme()->AddChild(plain);
    // The layer of the same name, else the active one.
    EXPECT_EQ(box->Layer(), named);
    EXPECT_EQ(plain->Layer(), other->ActiveLayer());
    // Nothing of the first panel is reached any more once it goes.
    Panel.ClearDocument();
    EXPECT_TRUE(box->IsSelectable());
    EXPECT_TRUE(plain->IsSelectable());
    EXPECT_EQ(other->FindControlByID(box->GetID()), box);
}

// A handler of the panel frees the object whose change it is told about; the
// object's own code touches nothing of it afterwards.
struct TFreeCase {
    const char* Name;
    TFlexNotify Notify; // the notification whose handler frees the object
    void (*Act)(TFlexControl* box, FlexPanelTest& test);
};

class FreeInHandlerCases : public FlexPanelTest, public ::testing::WithParamInterface<TFreeCase> {};

TEST_P(FreeInHandlerCases, NotifyHandler)
{
    const TFreeCase& c = GetParam();
    auto* box = NewObject();
    const uint32_t id = box->GetID();
    bool freed = false;
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* control, TFlexNotify notify) {
        if (control == box && notify == c.Notify && !freed) {
            freed = true;
            box->Free();
        }
    };
    c.Act(box, *this);
    EXPECT_TRUE(freed);
    EXPECT_EQ(Panel.FindControlByID(id), nullptr);
    Panel.OnNotify = nullptr;
    EXPECT_EQ(Panel.History()->State(), hsIdle);
}

TEST_P(FreeInHandlerCases, PropChangedHandler)
{
    const TFreeCase& c = GetParam();
    if (c.Notify != fnRect && c.Notify != fnName && c.Notify != fnID)
        GTEST_SKIP() << "not a property change";
    auto* box = NewObject();
    bool freed = false;
    Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* control, TCustomProp*) {
        if (control == box && !freed) {
            freed = true;
            box->Free();
        }
    };
    c.Act(box, *this);
    EXPECT_TRUE(freed);
    Panel.OnPropChanged = nullptr;
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

TEST_P(FreeInHandlerCases, PropBeforeChangedHandler)
{
    const TFreeCase& c = GetParam();
    if (c.Notify != fnRect && c.Notify != fnName && c.Notify != fnID)
        GTEST_SKIP() << "not a property change";
    auto* box = NewObject();
    bool freed = false;
    Panel.OnPropBeforeChanged = [&](TFlexPanel*, TFlexControl* control, TCustomProp*) {
        if (control == box && !freed) {
            freed = true;
            box->Free();
        }
    };
    c.Act(box, *this);
    EXPECT_TRUE(freed);
    Panel.OnPropBeforeChanged = nullptr;
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FreeInHandlerCases,
    ::testing::Values(
        TFreeCase{"Move", fnRect, [](TFlexControl* box, FlexPanelTest&) { box->SetLeft(box->GetLeft() + 5); }},
        TFreeCase{"DocRect", fnRect,
            [](TFlexControl* box, FlexPanelTest&) {
                box->SetDocRect({1, 2, 30, 40});
            }},
        TFreeCase{"Rename", fnName, [](TFlexControl* box, FlexPanelTest&) { box->SetName("other"); }},
        TFreeCase{"NewId", fnID, [](TFlexControl* box, FlexPanelTest&) { box->SetID(777); }},
        TFreeCase{"Reparent", fnParent,
            [](TFlexControl* box, FlexPanelTest&) {
                TTestBox::Create(box->Owner(), box->Parent(), nullptr)->AddChild(box);
            }},
        TFreeCase{"Select", fnSelect, [](TFlexControl* box, FlexPanelTest&) { box->SetSelected(true); }},
        TFreeCase{"Loaded", fnLoaded,
            [](TFlexControl* box, FlexPanelTest&) {
                TMemoryStream stream;
                {
                    TFlexFiler filer(stream);
                    filer.WriteLine("Tag = 5");
                    filer.WriteLine("end");
                }
                stream.SetPosition(0);
                TFlexFiler reader(stream);
                box->LoadFromFiler(reader);
            }}),
    [](const ::testing::TestParamInfo<TFreeCase>& info) { return std::string(info.param.Name); });

// The same for the document's service objects (a second document root, a
// layer, a scheme): their own reaction to a change runs only while they live.
struct TServiceFreeCase {
    const char* Name;
    TFlexControl* (*Make)(TFlexPanel& panel);
    void (*Act)(TFlexControl* control);
};

class ServiceFreeInHandlerCases : public FlexPanelTest, public ::testing::WithParamInterface<TServiceFreeCase> {};

TEST_P(ServiceFreeInHandlerCases, PropChangedHandler)
{
    const TServiceFreeCase& c = GetParam();
    TFlexControl* control = c.Make(Panel);
    bool freed = false;
    Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* changed, TCustomProp*) {
        if (changed == control && !freed) {
            freed = true;
            control->Free();
        }
    };
    c.Act(control);
    Panel.OnPropChanged = nullptr;
    EXPECT_TRUE(freed);
    EXPECT_EQ(Panel.Schemes()->GetChildCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ServiceFreeInHandlerCases,
    ::testing::Values(
        TServiceFreeCase{"RootWidth",
            [](TFlexPanel& panel) -> TFlexControl* { return TFlexSchemes::Create(&panel, nullptr, nullptr); },
            [](TFlexControl* c) { c->SetWidth(c->GetWidth() + 1000); }},
        TServiceFreeCase{"RootMinGap",
            [](TFlexPanel& panel) -> TFlexControl* { return TFlexSchemes::Create(&panel, nullptr, nullptr); },
            [](TFlexControl* c) { static_cast<TFlexSchemes*>(c)->ConnectorsMinGapProp->SetValue(5); }},
        TServiceFreeCase{"LayerName", [](TFlexPanel& panel) -> TFlexControl* { return panel.Layers()->NewLayer(); },
            [](TFlexControl* c) { c->SetName("Renamed"); }},
        TServiceFreeCase{"SchemeDefault",
            [](TFlexPanel& panel) -> TFlexControl* { return TFlexScheme::Create(&panel, nullptr, nullptr); },
            [](TFlexControl* c) { static_cast<TFlexScheme*>(c)->SetDefault(true); }},
        // A name another one has is put back: the handler frees the layer
        // while it is told of the name put back, inside the first change.
        TServiceFreeCase{"LayerNamedAsAnother",
            [](TFlexPanel& panel) -> TFlexControl* {
                panel.Layers()->NewLayer()->SetName("Taken");
                return panel.Layers()->NewLayer();
            },
            [](TFlexControl* c) { c->SetName("Taken"); }},
        TServiceFreeCase{"SchemeNamedAsAnother",
            [](TFlexPanel& panel) -> TFlexControl* { return TFlexScheme::Create(&panel, panel.Schemes(), nullptr); },
            [](TFlexControl* c) { c->SetName(c->Owner()->Schemes()->GetChild(0)->GetName()); }}),
    [](const ::testing::TestParamInfo<TServiceFreeCase>& info) { return std::string(info.param.Name); });

// A scheme made the default one makes the others not so; a handler told of
// that frees the scheme being made the default, or another one it is yet to
// reach.
TEST_F(FlexLifetimeTest, AHandlerFreesSchemesWhileOneIsMadeTheDefault)
{
    for (int victim : {1, 2}) {
        SCOPED_TRACE(victim);
        Panel.NewDocument();
        TFlexCustomScheme* first = Scheme();
        auto* second = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        auto* third = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        ASSERT_TRUE(first->GetDefault());
        TFlexControl* doomed = victim == 1 ? static_cast<TFlexControl*>(second) : third;
        bool freed = false;
        Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* changed, TCustomProp* prop) {
            if (changed == first && prop == first->DefaultProp && !freed) {
                freed = true;
                doomed->Free();
            }
        };
        second->SetDefault(true);
        Panel.OnPropChanged = nullptr;
        EXPECT_TRUE(freed);
        EXPECT_EQ(Panel.Schemes()->GetChildCount(), 2);
        EXPECT_FALSE(first->GetDefault());
    }
}

// ---------------------------------------------------------------- random operations

// A box that links to another object and has a connector end.
class TLifeLinker : public TTestBox {
    VARNEX_FLEX_CONTROL(TLifeLinker, TTestBox)
public:
    TLinkProp* Target = nullptr;
    TLinkPointProp* End = nullptr;

protected:
    using TTestBox::TTestBox;
    void CreateProperties() override
    {
        TTestBox::CreateProperties();
        Target = AddProp<TLinkProp>("Target");
        End = AddProp<TLinkPointProp>("End", this);
    }
    void PropStored(TPropList* props, TCustomProp* prop, const QString& sub, bool& stored) override
    {
        if (prop == Target)
            stored = Target->LinkedControl() != nullptr;
        else if (prop == End)
            stored = End->LinkedControl() != nullptr;
        else
            TTestBox::PropStored(props, prop, sub, stored);
    }
};

QByteArray Save(TFlexPanel& panel, bool binary, bool clipboard)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveAsBinary = binary;
        panel.SaveToFiler(filer, clipboard);
    }
    return stream.ToByteArray();
}

void Load(TFlexPanel& panel, const QByteArray& bytes, int mode)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    panel.LoadFromFiler(filer, mode);
}

// Every object of the panel (schemes, layers, parentless ones).
std::vector<TFlexControl*> AllObjects(TFlexPanel& panel)
{
    std::vector<TFlexControl*> all;
    std::vector<TFlexControl*> roots{panel.Schemes(), panel.Layers()};
    roots.insert(roots.end(), panel.RootControls().begin(), panel.RootControls().end());
    TPassControlRec rec;
    for (TFlexControl* root : roots)
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
            all.push_back(c);
    return all;
}

// What each panel holds points only at live objects of that panel.
void CheckPanel(TFlexPanel& panel, TFlexPanel& other, int step)
{
    const std::vector<TFlexControl*> all = AllObjects(panel);
    const std::vector<TFlexControl*> others = AllObjects(other);
    // Links may reach into the other document.
    auto linkable = [&](const TFlexControl* c) {
        return !c || std::find(all.begin(), all.end(), c) != all.end() ||
               std::find(others.begin(), others.end(), c) != others.end();
    };
    auto live = [&](const TFlexControl* c) { return std::find(all.begin(), all.end(), c) != all.end(); };
    const TFlexControl* held[] = {panel.MouseControl(), panel.HintControl(), panel.EditPointControl(),
        panel.LinkTargetControl(), panel.ActiveLayer(), panel.ActiveScheme()};
    for (const TFlexControl* p : held)
        ASSERT_TRUE(!p || live(p)) << step;
    for (int i = 0; i < panel.GetSelectedCount(); ++i)
        ASSERT_TRUE(live(panel.GetSelected(i))) << step;
    for (TFlexControl* c : all) {
        ASSERT_EQ(c->Owner(), &panel) << step;
        ASSERT_TRUE(!c->Layer() || live(c->Layer()))
            << step << " " << c->GetName().toStdString()
            << " layer of the other panel: " << (std::find(others.begin(), others.end(), c->Layer()) != others.end());
        if (auto* l = dynamic_cast<TLifeLinker*>(c)) {
            ASSERT_TRUE(linkable(l->Target->LinkedControl())) << step;
            ASSERT_TRUE(linkable(l->End->LinkedControl())) << step;
        }
    }
    ASSERT_FALSE(panel.IsLoading()) << step;
    ASSERT_EQ(panel.History()->State(), hsIdle) << step;
}

TEST_F(FlexLifetimeTest, RandomOperationsOnTwoPanelsLeaveNoDanglingPointer)
{
    RegisterControlClass(ControlClassOf<TLifeLinker>());
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    TFlexPanel* panels[] = {&Panel, &other};
    std::mt19937 rng(151515);
    auto any = [&](TFlexPanel& panel) -> TFlexControl* {
        std::vector<TFlexControl*> all = AllObjects(panel);
        std::erase_if(all, [&](TFlexControl* c) { return c == panel.Schemes() || c == panel.Layers(); });
        return all.empty() ? nullptr : all[rng() % all.size()];
    };
    auto anyLayer = [&](TFlexPanel& panel) -> TFlexLayer* {
        const int n = panel.Layers()->GetChildCount();
        return n ? panel.Layers()->GetLayer(static_cast<int>(rng() % n)) : nullptr;
    };
    for (int step = 0; step < 4000; ++step) {
        TFlexPanel& p = *panels[rng() % 2];
        TFlexPanel& q = *panels[rng() % 2];
        if (!p.ActiveScheme() || !p.ActiveLayer())
            p.NewDocument();
        TFlexControl* a = any(p);
        TFlexControl* b = any(p);
        switch (rng() % 16) {
        case 0:
        case 1: {
            TFlexControl* parent = a && !dynamic_cast<TFlexLayer*>(a) && rng() % 2 ? a : p.ActiveScheme();
            TLifeLinker::Create(&p, parent, anyLayer(p));
            break;
        }
        case 2:
            if (a && b)
                b->AddChild(a);
            break;
        case 3:
            if (a && q.ActiveScheme() && !dynamic_cast<TFlexLayer*>(a) && !dynamic_cast<TFlexCustomScheme*>(a))
                q.ActiveScheme()->AddChild(a); // perhaps to the other panel
            break;
        case 4:
            if (a)
                a->SetLayer(anyLayer(p));
            break;
        case 5:
            if (rng() % 4 == 0)
                p.Layers()->NewLayer();
            else if (TFlexLayer* l = anyLayer(p))
                l->Free();
            break;
        case 6:
            if (auto* l = dynamic_cast<TLifeLinker*>(a)) {
                if (rng() % 2)
                    l->Target->SetLinkedControl(b);
                else
                    l->End->SetLinkedControl(b);
            }
            break;
        case 7:
            if (a)
                a->Free();
            break;
        case 8:
            if (a)
                p.Select(a);
            p.SetMouseControl(a);
            p.SetHintControl(b);
            p.SetLinkTargetControl(a);
            break;
        case 9:
            if (a)
                a->SetDocRect({static_cast<int32_t>(rng() % 9000), 0, 20000, static_cast<int32_t>(rng() % 9000)});
            break;
        case 10: p.History()->Undo(); break;
        case 11: p.History()->Redo(); break;
        case 12:
            if (a) {
                if (rng() % 2)
                    a->SetID(rng() % 200 + 1);
                else
                    a->SetName(QString("n%1").arg(rng() % 20));
            }
            break;
        case 13:
            if (a && a->Parent())
                a->Parent()->ExtractChild(a);
            break;
        case 14:
            if (rng() % 8 == 0) {
                const bool binary = rng() % 2;
                Load(q, Save(p, binary, false), 0);
            }
            break;
        case 15:
            if (a && rng() % 2 && p.Select(a)) {
                const QByteArray clip = Save(p, rng() % 2, true);
                Load(q, clip, 1);
            }
            break;
        }
        CheckPanel(Panel, other, step);
        CheckPanel(other, Panel, step);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(FlexLifetimeTest, AConnectorEndInsideTheObjectItIsLinkedToGoesWithIt)
{
    RegisterControlClass(ControlClassOf<TLifeLinker>());
    auto* parent = NewObject(nullptr, {0, 0, 20000, 20000});
    auto* inner = NewObject<TLifeLinker>(parent, {1000, 1000, 2000, 2000});
    auto* outer = NewObject<TLifeLinker>(nullptr, {30000, 0, 31000, 1000});
    inner->End->SetLinkedControl(parent);
    outer->End->SetLinkedControl(parent);
    outer->End->SetLinkPoint({5000, 5000});
    ASSERT_EQ(parent->GetLinkCount(), 2);
    parent->Free(); // moving out of the scheme must not move ends it let go
    EXPECT_EQ(outer->End->LinkedControl(), nullptr);
    EXPECT_EQ(outer->End->LinkPoint(), (TPoint{5000, 5000}));
}

// ---------------------------------------------------------------- hostile files

TEST_F(FlexLifetimeTest, AnObjectThatFailsToLoadLeavesNoQueuedReference)
{
    RegisterControlClass(ControlClassOf<TLifeLinker>());
    const QByteArray text =
        "document D\r\n"
        "  object Scheme1: TFlexScheme\r\n"
        "    object b: TLifeLinker\r\n"
        "      ID = 6\r\n"
        "    end\r\n"
        "    object a: TLifeLinker\r\n"
        "      Target = \\6:b\r\n"
        "      Transparency = 99999999999\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n";
    try {
        Load(Panel, text, 0);
    } catch (const Exception&) {}
    EXPECT_FALSE(Panel.IsLoading());
    EXPECT_EQ(Panel.RefList()->Count(), 0);
}

TEST_F(FlexLifetimeTest, RenamingOneOfTwoLayersOfOneNameEnds)
{
    Load(Panel,
        "document D\r\n"
        "  object L: TFlexLayer\r\n"
        "  end\r\n"
        "  object L: TFlexLayer\r\n"
        "  end\r\n"
        "  object Scheme1: TFlexScheme\r\n"
        "  end\r\n"
        "end\r\n",
        0);
    ASSERT_EQ(Panel.Layers()->GetChildCount(), 2);
    TFlexLayer* first = Panel.Layers()->GetLayer(0);
    first->SetName(""); // refused: the previous name comes back, invalid as it is
    EXPECT_EQ(first->GetName(), "L");
    first->SetName("M");
    EXPECT_EQ(first->GetName(), "M");
    Panel.Layers()->GetLayer(1)->SetName("m"); // taken, in another case
    EXPECT_EQ(Panel.Layers()->GetLayer(1)->GetName(), "L");
}

TEST_F(FlexLifetimeTest, PositionsSummedBeyondTheRangeStopAtItsEnds)
{
    auto* parent = NewObject(nullptr, {0, 0, 10, 10});
    auto* child = NewObject(parent, {0, 0, 10, 10});
    parent->SetLeft(INT32_MAX - 5);
    parent->SetTop(INT32_MIN + 5);
    child->SetLeft(100);
    child->SetTop(-100);
    const TRect r = child->GetDocRect();
    EXPECT_EQ(r.Left, INT32_MAX);
    EXPECT_EQ(r.Right, INT32_MAX);
    EXPECT_EQ(r.Top, INT32_MIN);
    EXPECT_EQ(r.Bottom, INT32_MIN);
}

// A link point far from the object it is linked to (a damaged file can say
// so) follows the object's moves and resizes as far as the coordinate range
// goes, without the sum wrapping round.
TEST_F(FlexLifetimeTest, ALinkPointFarFromItsObjectFollowsItToTheRangesEnd)
{
    RegisterControlClass(ControlClassOf<TLifeLinker>());
    auto* box = NewObject(nullptr, {0, 0, 10000, 10000});
    auto* linker = TLifeLinker::Create(&Panel, Scheme(), Layer());
    linker->End->SetLinkPoint({-1500000000, 1500000000});
    linker->End->SetLinkedControl(box);
    box->SetDocRect({-1000000000, 1000000000, -999990000, 1000010000});
    EXPECT_EQ(linker->End->LinkPoint(), (TPoint{INT32_MIN, INT32_MAX}));
    // Resized: the offset scaled with the size, held at the range's ends.
    box->SetDocRect({0, 0, 20000, 20000});
    EXPECT_EQ(linker->End->LinkPoint(), (TPoint{INT32_MIN, INT32_MAX}));
}

// A parent moved across most of the coordinate range while the history
// records: the move its children are noted with is held at the range's ends,
// and undo gives the parent back its place.
TEST_F(FlexLifetimeTest, AParentMovedAcrossTheWholeRangeIsRecordedAndUndone)
{
    auto* parent = NewObject(nullptr, {0, 0, 10, 10});
    NewObject(parent, {0, 0, 10, 10});
    for (const int32_t to : {INT32_MIN, INT32_MAX - 20}) {
        SCOPED_TRACE(to);
        Panel.History()->Clear();
        parent->SetLeft(to);
        parent->SetTop(to);
        EXPECT_EQ(parent->GetLeft(), to);
        while (Panel.History()->Undo()) {}
        EXPECT_EQ(parent->GetLeft(), 0);
        EXPECT_EQ(parent->GetTop(), 0);
        parent->SetLeft(-10);
        parent->SetTop(-10);
        parent->SetLeft(0);
        parent->SetTop(0);
    }
}

// A handler of the panel frees an object while the document it belongs to is
// being loaded (at any of the notifications loading sends, or when one of its
// properties is set); the rest loads, linked objects lose the freed target,
// and the panel paints, saves and loads again without touching freed memory.
class FreeWhileLoadingCases : public FlexPanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(FreeWhileLoadingCases, TheRestOfTheDocumentLoads)
{
    RegisterControlClass(ControlClassOf<TLifeLinker>());
    const int notify = GetParam(); // -1: the handler of property changes frees it
    const QByteArray text =
        "document D\r\n"
        "  object Scheme1: TFlexScheme\r\n"
        "    object b: TLifeLinker\r\n"
        "      ID = 6\r\n"
        "      Left = 1000\r\n"
        "      Width = 5000\r\n"
        "      Height = 5000\r\n"
        "      Tag = 3\r\n"
        "      object inner: TLifeLinker\r\n"
        "        ID = 8\r\n"
        "        Target = \\9:a\r\n"
        "      end\r\n"
        "    end\r\n"
        "    object a: TLifeLinker\r\n"
        "      ID = 9\r\n"
        "      Target = \\6:b\r\n"
        "      End = \\6:b\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n";
    int freedAny = 0;
    for (const char* victimName : {"b", "inner", "a"}) {
        SCOPED_TRACE(victimName);
        Panel.ClearDocument();
        bool freed = false;
        auto freeVictim = [&](TFlexControl* control) {
            if (!freed && control && control->GetName() == QLatin1String(victimName)) {
                freed = true;
                control->Free();
            }
        };
        Panel.OnNotify = [&](TFlexPanel*, TFlexControl* control, TFlexNotify n) {
            if (notify >= 0 && n == TFlexNotify(notify))
                freeVictim(control);
        };
        Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* control, TCustomProp*) {
            if (notify < 0)
                freeVictim(control);
        };
        try {
            Load(Panel, text, 0);
        } catch (const Exception&) {}
        Panel.OnNotify = nullptr;
        Panel.OnPropChanged = nullptr;
        freedAny += freed;
        EXPECT_FALSE(Panel.IsLoading());
        EXPECT_EQ(Panel.RefList()->Count(), 0);
        for (TFlexControl* c : AllObjects(Panel)) {
            auto* linker = dynamic_cast<TLifeLinker*>(c);
            TFlexControl* target = linker ? linker->Target->LinkedControl() : nullptr;
            if (target) {
                EXPECT_EQ(Panel.FindControlByID(target->GetID()), target);
            }
        }
        (void)Panel.PaintWindow(Host.Client);
        const QByteArray saved = Save(Panel, false, false);
        Load(Panel, saved, 0);
        EXPECT_EQ(Save(Panel, false, false), saved);
    }
    EXPECT_GT(freedAny, 0);
}

INSTANTIATE_TEST_SUITE_P(Notify, FreeWhileLoadingCases,
    ::testing::Values(-1, int(fnName), int(fnID), int(fnRect), int(fnLoaded)),
    [](const ::testing::TestParamInfo<int>& info) {
        return info.param < 0 ? std::string("PropChanged") : "Notify" + std::to_string(info.param);
    });

// ---------------------------------------------------------------- every notice

// A handler frees the object at each of the notices a change makes in turn
// (told of a property change, of a notification, or of a coming property
// change): every notice may be the last the object lives to see, and what
// follows in the change touches nothing of it. Objects still being made are
// left alone.
struct TEveryNoticeCase {
    const char* Name;
    TFlexControl* (*Make)(TFlexPanel& panel);
    void (*Change)(TFlexControl* control);
};

TFlexControl* TwoBoxes(TFlexPanel& p)
{
    auto* c = TTestBox::Create(&p, p.ActiveScheme(), p.ActiveLayer());
    c->SetDocRect({1000, 1000, 5000, 5000});
    c->SetName("box");
    TTestBox::Create(&p, p.ActiveScheme(), p.ActiveLayer())->SetName("other");
    return c;
}

TFlexControl* SelectedBox(TFlexPanel& p)
{
    TFlexControl* c = TwoBoxes(p);
    c->SetSelected(true);
    return c;
}

TFlexControl* GroupOfTwo(TFlexPanel& p)
{
    auto* g = TFlexGroup::Create(&p, p.ActiveScheme(), p.ActiveLayer());
    TTestBox::Create(&p, g, p.ActiveLayer())->SetDocRect({1000, 1000, 5000, 5000});
    TTestBox::Create(&p, g, p.ActiveLayer())->SetDocRect({7000, 1000, 9000, 5000});
    return g;
}

// A clone and the box it may show (the first object).
TFlexControl* CloneOfABox(TFlexPanel& p)
{
    TTestBox::Create(&p, p.ActiveScheme(), p.ActiveLayer())->SetDocRect({1000, 1000, 5000, 5000});
    auto* c = TFlexClone::Create(&p, p.ActiveScheme(), p.ActiveLayer());
    c->SetDocRect({10000, 1000, 11000, 2000});
    return c;
}

TFlexControl* CloneSizedByHand(TFlexPanel& p)
{
    auto* c = static_cast<TFlexClone*>(CloneOfABox(p));
    c->SetAutoSize(false);
    c->SetSource(p.ActiveScheme()->GetChild(0));
    c->SetWidth(50);
    return c;
}

TFlexControl* LayerBesideTaken(TFlexPanel& p)
{
    p.Layers()->NewLayer()->SetName("Taken");
    return p.Layers()->NewLayer();
}

TFlexControl* SecondScheme(TFlexPanel& p)
{
    auto* s = TFlexScheme::Create(&p, p.Schemes(), nullptr);
    TFlexScheme::Create(&p, p.Schemes(), nullptr);
    return s;
}

TFlexControl* DefaultSecondScheme(TFlexPanel& p)
{
    auto* s = static_cast<TFlexCustomScheme*>(SecondScheme(p));
    s->SetDefault(true);
    return s;
}

class EveryNoticeCases : public FlexPanelTest, public ::testing::WithParamInterface<TEveryNoticeCase> {};

TEST_P(EveryNoticeCases, EachNoticeMayBeTheLast) { FreeAtEveryNotice(Panel, GetParam().Make, GetParam().Change); }

INSTANTIATE_TEST_SUITE_P(Table, EveryNoticeCases,
    ::testing::Values(TEveryNoticeCase{"NewRect", TwoBoxes,
                          [](TFlexControl* c) {
                              c->SetDocRect({0, 0, 100, -5});
                          }},
        TEveryNoticeCase{"NameTaken", TwoBoxes, [](TFlexControl* c) { c->SetName("other"); }},
        TEveryNoticeCase{"NameEmptied", TwoBoxes, [](TFlexControl* c) { c->SetName(""); }},
        TEveryNoticeCase{"IdTaken", TwoBoxes, [](TFlexControl* c) { c->SetID(c->Parent()->GetChild(1)->GetID()); }},
        TEveryNoticeCase{"NewLayer", TwoBoxes, [](TFlexControl* c) { c->SetLayer(c->Owner()->Layers()->NewLayer()); }},
        TEveryNoticeCase{"SelectedMadeUnselectable", SelectedBox, [](TFlexControl* c) { c->SetSelectable(false); }},
        TEveryNoticeCase{"NewParent", TwoBoxes, [](TFlexControl* c) { c->Parent()->GetChild(1)->AddChild(c); }},
        TEveryNoticeCase{"GroupWidened", GroupOfTwo, [](TFlexControl* c) { c->SetWidth(c->GetWidth() * 2); }},
        TEveryNoticeCase{"GroupMoved", GroupOfTwo, [](TFlexControl* c) { c->SetLeft(c->GetLeft() + 500); }},
        TEveryNoticeCase{"GroupNewRect", GroupOfTwo,
            [](TFlexControl* c) {
                c->SetDocRect({0, 0, 100000, 200});
            }},
        TEveryNoticeCase{"CloneGivenASource", CloneOfABox,
            [](TFlexControl* c) { static_cast<TFlexClone*>(c)->SetSource(c->Parent()->GetChild(0)); }},
        TEveryNoticeCase{"CloneSizedToItsSource", CloneSizedByHand,
            [](TFlexControl* c) { static_cast<TFlexClone*>(c)->SetAutoSize(true); }},
        TEveryNoticeCase{"LayerNameTaken", LayerBesideTaken, [](TFlexControl* c) { c->SetName("Taken"); }},
        TEveryNoticeCase{"LayerMadeUnselectable", LayerBesideTaken,
            [](TFlexControl* c) { static_cast<TFlexLayer*>(c)->SetSelectable(false); }},
        TEveryNoticeCase{"SchemeMadeDefault", SecondScheme,
            [](TFlexControl* c) { static_cast<TFlexCustomScheme*>(c)->SetDefault(true); }},
        TEveryNoticeCase{"SchemeNoLongerDefault", DefaultSecondScheme,
            [](TFlexControl* c) { static_cast<TFlexCustomScheme*>(c)->SetDefault(false); }},
        TEveryNoticeCase{
            "SchemeNameTaken", SecondScheme, [](TFlexControl* c) { c->SetName(c->Parent()->GetChild(0)->GetName()); }},
        TEveryNoticeCase{"SchemeMadeActive", SecondScheme,
            [](TFlexControl* c) { c->Owner()->SetActiveScheme(static_cast<TFlexCustomScheme*>(c)); }}),
    [](const ::testing::TestParamInfo<TEveryNoticeCase>& info) { return std::string(info.param.Name); });

// A handler told that an object has a new parent frees that parent (and the
// object with it): the parent's own word of its new child is not sent.
TEST_F(FlexLifetimeTest, AHandlerThatFreesTheNewParentOfAnObjectLeavesItUntouched)
{
    auto* box = NewObject();
    auto* parent = NewObject();
    bool freed = false;
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
        if (c == box && n == fnParent && !freed) {
            freed = true;
            parent->Free();
        }
    };
    parent->AddChild(box);
    Panel.OnNotify = nullptr;
    EXPECT_TRUE(freed);
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

// A handler frees whichever object it is told of at each notice in turn while
// a document of links loads: the load goes on without it, and the
// document then clears. Objects still being made, and a parent while it takes
// a new child, are left alone.
TEST_F(FlexLifetimeTest, AHandlerMayFreeAnyObjectAtAnyNoticeOfALoad)
{
    MakeLinkedDocument();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        const QByteArray document = Save(Panel, binary, false);
        for (int handler = 0; handler < NoticeHandlerKinds; ++handler) {
            SCOPED_TRACE(handler);
            for (int notice = 1;; ++notice) {
                SCOPED_TRACE(notice);
                TRecordingHost host;
                TFlexPanel target(&host);
                int count = 0;
                bool freed = false;
                auto told = [&](TFlexControl* c) {
                    if (freed || !c || c == target.Schemes() || c == target.Layers() || c->HasState(fsCreating))
                        return;
                    if (c->GetChildCount() > 0 && c->GetChild(c->GetChildCount() - 1)->HasState(fsCreating))
                        return;
                    if (++count == notice) {
                        freed = true;
                        c->Free();
                    }
                };
                SetNoticeHandler(target, handler, told);
                Load(target, document, 0);
                ClearNoticeHandlers(target);
                EXPECT_FALSE(target.IsLoading());
                EXPECT_EQ(target.RefList()->Count(), 0);
                if (!freed)
                    break; // the load made fewer notices
                (void)target.PaintWindow(host.Client);
                target.ClearDocument();
            }
        }
    }
}

// ---------------------------------------------------------------- while made

// A handler frees an object while it is being made (told of its name, its
// new parent, its first values or that it was made), or the object it is
// being made in: its creator gives back nothing and the panel goes on.
struct TMadeCase {
    const char* Name;
    TFlexControl* (*Make)(TFlexPanel& panel);
};

class FreeWhileMadeCases : public FlexPanelTest, public ::testing::WithParamInterface<std::tuple<TMadeCase, bool>> {};

TEST_P(FreeWhileMadeCases, TheCreatorGetsNothingAndThePanelGoesOn)
{
    FreeWhileMadeAtEveryNotice(Panel, std::get<0>(GetParam()).Make, std::get<1>(GetParam()));
    Panel.AutoNames = false;
}

INSTANTIATE_TEST_SUITE_P(Table, FreeWhileMadeCases,
    ::testing::Combine(
        ::testing::Values(
            TMadeCase{"Box",
                [](TFlexPanel& p) -> TFlexControl* { return TTestBox::Create(&p, p.ActiveScheme(), p.ActiveLayer()); }},
            TMadeCase{"AutoNamedPath",
                [](TFlexPanel& p) -> TFlexControl* {
                    p.AutoNames = true;
                    return TTestPath::Create(&p, p.ActiveScheme(), p.ActiveLayer());
                }},
            TMadeCase{"BoxInANewGroup",
                [](TFlexPanel& p) -> TFlexControl* {
                    TFlexGroup* group = TFlexGroup::Create(&p, p.ActiveScheme(), p.ActiveLayer());
                    return group ? TTestBox::Create(&p, group, p.ActiveLayer()) : nullptr;
                }},
            TMadeCase{"Connector",
                [](TFlexPanel& p) -> TFlexControl* {
                    RegisterToolTestClasses();
                    return TTestConnector::Create(&p, p.ActiveScheme(), p.ActiveLayer());
                }},
            TMadeCase{"Clone",
                [](TFlexPanel& p) -> TFlexControl* {
                    return TFlexClone::Create(&p, p.ActiveScheme(), p.ActiveLayer());
                }},
            TMadeCase{
                "Parentless", [](TFlexPanel& p) -> TFlexControl* { return TTestBox::Create(&p, nullptr, nullptr); }},
            TMadeCase{"Layer", [](TFlexPanel& p) -> TFlexControl* { return p.Layers()->NewLayer(); }},
            TMadeCase{
                "Scheme", [](TFlexPanel& p) -> TFlexControl* { return TFlexScheme::Create(&p, p.Schemes(), nullptr); }},
            TMadeCase{"ByThePanel",
                [](TFlexPanel& p)
                    -> TFlexControl* { return p.CreateControl(ControlClassOf<TTestBox>(), 1000, 2000); }}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TMadeCase, bool>>& info) {
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "_ItsParent" : "_Itself");
    });

// A handler frees whichever object it is told of, the objects being made
// included, at each notice in turn while a document loads or is pasted: the
// load goes on without it, and the panel saves, loads and clears again.
TEST_F(FlexLifetimeTest, AHandlerMayFreeAnObjectBeingMadeByALoadOrAPaste)
{
    MakeLinkedDocument();
    for (TFlexControl* c : Scheme()->Children())
        Panel.Select(c);
    for (bool paste : {false, true})
        for (bool binary : {false, true}) {
            SCOPED_TRACE(testing::Message() << (paste ? "paste" : "load") << (binary ? " binary" : " text"));
            const QByteArray document = Save(Panel, binary, paste);
            for (int handler = 0; handler < NoticeHandlerKinds; ++handler) {
                SCOPED_TRACE(handler);
                for (int notice = 1;; ++notice) {
                    SCOPED_TRACE(notice);
                    TRecordingHost host;
                    TFlexPanel target(&host);
                    target.NewDocument();
                    int count = 0;
                    bool freed = false;
                    auto told = [&](TFlexControl* c) {
                        if (freed || !c || c == target.Schemes() || c == target.Layers())
                            return;
                        if (++count == notice) {
                            freed = true;
                            c->Free();
                        }
                    };
                    SetNoticeHandler(target, handler, told);
                    try {
                        Load(target, document, paste ? 1 : 0);
                    } catch (const Exception&) {}
                    ClearNoticeHandlers(target);
                    EXPECT_FALSE(target.IsLoading());
                    EXPECT_EQ(target.RefList()->Count(), 0);
                    if (!freed)
                        break; // the load made fewer notices
                    while (target.History()->Undo()) {}
                    while (target.History()->Redo()) {}
                    (void)target.PaintWindow(host.Client);
                    const QByteArray again = Save(target, binary, false);
                    Load(target, again, 0);
                    EXPECT_EQ(Save(target, binary, false), again);
                    target.ClearDocument();
                }
            }
        }
}

} // namespace
