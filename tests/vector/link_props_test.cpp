#include "flex_test_util.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// An object that links to another (as clones do) and has one connector end.
class TTestLinker : public TTestBox {
    VARNEX_FLEX_CONTROL(TTestLinker, TTestBox)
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

class LinkPropsTest : public FlexPanelTest {
protected:
    LinkPropsTest() { RegisterControlClass(ControlClassOf<TTestLinker>()); }
    TTestLinker* NewLinker() { return NewObject<TTestLinker>(); }
};

TEST_F(LinkPropsTest, TypingAnIdLinksThatObject)
{
    auto* target = NewObject();
    target->SetID(12);
    target->SetName("Line3");
    auto* linker = NewLinker();
    linker->Target->SetDisplayValue("12");
    EXPECT_EQ(linker->Target->LinkedControl(), target);
    EXPECT_EQ(linker->Target->GetDisplayValue(), "\\12:Line3");
    linker->Target->SetDisplayValue("12:Line3\\Width");
    EXPECT_EQ(linker->Target->LinkedProp(), target->WidthProp);
    EXPECT_EQ(linker->Target->GetDisplayValue(), "\\12:Line3\\Width");
    // An unresolved text keeps the link.
    linker->Target->SetDisplayValue("999");
    EXPECT_EQ(linker->Target->LinkedControl(), target);
    // An ID change of the target rebuilds the text; a rename alone does not need to.
    target->SetID(40);
    EXPECT_EQ(linker->Target->GetDisplayValue(), "\\40:Line3\\Width");
}

// Every form a user may type links: with or without the leading "\", with or
// without the name, to the object or to one of its properties, and with a
// quoted document name when that document can be found.
TEST_F(LinkPropsTest, EveryTypedFormOfAReferenceLinks)
{
    auto* target = NewObject();
    target->SetID(12);
    target->SetName("Line3");
    SetFindDocumentHook([this](const QString& name) { return name == "My doc" ? &Panel : nullptr; });
    struct Typed {
        const char* Text;
        bool ToWidth;
    };
    for (const Typed& typed : {Typed{"12", false}, Typed{"12:Line3", false}, Typed{"\\12", false},
             Typed{"\\12:Line3", false}, Typed{"\\12:Line3\\Width", true}, Typed{"12:Line3\\Width", true},
             Typed{"\"My doc\"\\12:Line3", false}, Typed{"\"My doc\"\\12", false}}) {
        SCOPED_TRACE(typed.Text);
        auto* linker = NewLinker();
        linker->Target->SetDisplayValue(QString::fromUtf8(typed.Text));
        EXPECT_EQ(linker->Target->LinkedControl(), target);
        EXPECT_EQ(linker->Target->LinkedProp(), typed.ToWidth ? target->WidthProp : nullptr);
    }
    SetFindDocumentHook(nullptr);
}

// A scheme reference made read-only (by its style or by the list's handler)
// refuses a new value, yet undo and redo put it back like any other property.
TEST_F(LinkPropsTest, AReadOnlySchemeReferenceIsRefusedButUndoPutsItBack)
{
    auto* page2 = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    auto* box = NewObject();
    box->ReferenceProp->SetDisplayValue(page2->GetName());
    ASSERT_EQ(box->GetReference(), page2);
    box->ReferenceProp->SetStyle(box->ReferenceProp->Style() | psReadOnly);
    box->ReferenceProp->SetDisplayValue(QString());
    EXPECT_EQ(box->GetReference(), page2);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(box->GetReference(), nullptr);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(box->GetReference(), page2);
}

TEST_F(LinkPropsTest, LinkIsClearedWhenTheTargetGoesAndTheChangeIsUndoable)
{
    auto* target = NewObject();
    auto* linker = NewLinker();
    int freed = 0;
    linker->Target->OnLinkFree = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { ++freed; };
    linker->Target->SetLinkedControl(target);
    const uint32_t targetId = target->GetID();
    target->Free();
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(linker->Target->LinkedControl(), nullptr);
    EXPECT_EQ(linker->Target->GetDisplayValue(), "");
    // Undo brings the target back, and the link's own change back too.
    ASSERT_TRUE(Panel.History()->Undo());
    ASSERT_NE(Panel.FindControlByID(targetId), nullptr);
}

TEST_F(LinkPropsTest, LinkPointFollowsTheLinkedObject)
{
    auto* box = NewObject(nullptr, {0, 0, 10000, 10000});
    auto* linker = NewLinker();
    linker->End->SetLinkedControl(box);
    EXPECT_EQ(box->GetLinkCount(), 1);
    linker->End->SetLinkPoint({10000, 5000});
    box->SetDocRect({0, 0, 20000, 10000});
    EXPECT_EQ(linker->End->LinkPoint(), (TPoint{20000, 5000}));
    box->SetLeft(1000);
    EXPECT_EQ(linker->End->LinkPoint(), (TPoint{21000, 5000}));
    // A quarter turn moves the end by the same turn, without rescaling it.
    box->Transform({{11000, 5000}, 90, false});
    EXPECT_EQ(linker->End->LinkPoint(), (TPoint{11000, -5000}));
    // The linker going takes its end off the box.
    linker->Free();
    EXPECT_EQ(box->GetLinkCount(), 0);
}

TEST_F(LinkPropsTest, LinkPointOutsideADocumentObjectIsRefused)
{
    TPropList list;
    try {
        list.Add<TLinkPointProp>("End", nullptr);
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Can't create link prop");
    }
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(LinkPropsTest, ReferencesSurviveReloadAndFollowPastedCopies)
{
    auto* target = NewObject();
    target->SetName("target");
    auto* linker = NewLinker();
    linker->SetName("linker");
    linker->Target->SetLinkedControl(target);
    // The linker is written before its target.
    Scheme()->ChangeChildOrder(Scheme()->IndexOfChild(linker), 0);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        Panel.SaveAsBinary = binary;
        TFlexPanel copy;
        CopyDocument(Panel, copy);
        auto* l = dynamic_cast<TTestLinker*>(copy.ActiveScheme()->FindChildByName("linker"));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Target->LinkedControl(), copy.ActiveScheme()->FindChildByName("target"));
    }

    // Pasting both into the same panel: new IDs, and the pasted link goes to the pasted target.
    Panel.SaveAsBinary = false;
    Panel.UnselectAll();
    Panel.Select(target);
    Panel.Select(linker);
    TMemoryStream clip;
    {
        TFlexFiler filer(clip);
        ASSERT_TRUE(Panel.SaveToFiler(filer, true));
    }
    clip.SetPosition(0);
    TFlexFiler filer(clip);
    Panel.LoadFromFiler(filer, 1);
    ASSERT_EQ(Panel.GetSelectedCount(), 2);
    TTestLinker* pasted = nullptr;
    TFlexControl* pastedTarget = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (auto* l = dynamic_cast<TTestLinker*>(Panel.GetSelected(i)))
            pasted = l;
        else
            pastedTarget = Panel.GetSelected(i);
    }
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pastedTarget, nullptr);
    EXPECT_NE(pasted, linker);
    EXPECT_NE(pastedTarget->GetID(), target->GetID());
    EXPECT_EQ(pasted->Target->LinkedControl(), pastedTarget);
}

TEST_F(LinkPropsTest, LayerAndSchemeReferenceByName)
{
    auto* upper = Panel.Layers()->NewLayer();
    upper->SetName("Upper");
    auto* box = NewObject();
    box->LayerProp->SetDisplayValue("upper");
    EXPECT_EQ(box->Layer(), upper);
    EXPECT_EQ(box->LayerProp->GetDisplayValue(), "Upper");
    QStringList names;
    box->LayerProp->GetEnumList(names);
    EXPECT_EQ(names.size(), 2);
    box->LayerProp->SetDisplayValue("");
    EXPECT_EQ(box->Layer(), nullptr);

    auto* page2 = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    box->ReferenceProp->SetDisplayValue(page2->GetName());
    EXPECT_EQ(box->GetReference(), page2);
    box->ReferenceProp->SetDisplayValue("no such page");
    EXPECT_EQ(box->GetReference(), page2);
    // A scheme that goes clears every reference to it.
    page2->Free();
    EXPECT_EQ(box->GetReference(), nullptr);
}

// A reference read from a document counts like one set by hand: when the
// scheme goes, the objects that pointed at it (on any scheme) point at none.
TEST_F(LinkPropsTest, ASchemeReferencedFromALoadedDocumentClearsTheReferenceWhenItGoes)
{
    auto* page2 = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    page2->SetName("Page2");
    NewObject()->SetReference(page2);
    TFlexPanel copy;
    CopyDocument(Panel, copy);
    auto* scheme = dynamic_cast<TFlexCustomScheme*>(copy.Schemes()->FindChildByName("Page2"));
    ASSERT_NE(scheme, nullptr);
    ASSERT_EQ(copy.ActiveScheme()->GetChildCount(), 1);
    TFlexControl* box = copy.ActiveScheme()->GetChild(0);
    ASSERT_EQ(box->GetReference(), scheme);
    scheme->Free();
    EXPECT_EQ(box->GetReference(), nullptr);
}

TEST_F(LinkPropsTest, RenamingALayerToATakenNameKeepsTheOldName)
{
    auto* a = Panel.Layers()->GetLayer(0);
    a->SetName("layer1");
    auto* b = Panel.Layers()->NewLayer();
    b->SetName("Second");
    b->SetName("LAYER1");
    EXPECT_EQ(b->GetName(), "Second");
    b->SetName("");
    EXPECT_EQ(b->GetName(), "Second");
}

} // namespace
