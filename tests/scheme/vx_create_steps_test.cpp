// New objects of the scheme panel: each creation is one undo step whichever
// road it takes (a direct call, a click on the canvas, a line drawn), and a
// paste links its lines only to the objects their copies were linked to.

#include "document_text.h"
#include "drawn_scheme.h"

#include "scheme/vx_element_classes.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "scheme/vx_palette_classes.h"
#include "tests/support/scheme/options_reset.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_history.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class CreateStepsTest : public ::testing::Test {
protected:
    CreateStepsTest()
    {
        RegisterSchemeElementClasses();
        RegisterLabelAndPointClasses();
    }
    TOptionsReset Options;
    TDrawnScheme S;
    TVxFlexPanel& Panel = S.Panel;

    QByteArray Bytes() { return SaveDocumentBytes(Panel, false); }
    int Steps() { return Panel.History()->ActionIndex() + 1; }
    TVxCable* LastCable()
    {
        const auto& children = Panel.ActiveScheme()->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* cable = dynamic_cast<TVxCable*>(*it))
                return cable;
        return nullptr;
    }
    void CopyAlone(TFlexControl* c)
    {
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.CopySelection();
        Panel.UnselectAll();
    }
    void Delete(TFlexControl* c)
    {
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.DeleteSelection();
    }
};

// The element with its designation, catalogue values and its label; a line
// with its designation and values; on each road one step that undo takes
// back to the bytes before and redo brings back to the bytes after.
TEST_F(CreateStepsTest, EveryRoadOfACreationIsOneStep)
{
    DesignationPrefixes.SetValues(GetControlClassCaption(ControlClassOf<TVxKabYaschik>()), QStringLiteral("XS"));
    DesignationPrefixes.SetValues(GetControlClassCaption(ControlClassOf<TVxCable>()), QStringLiteral("W"));
    Panel.CreateDefaultLabels = true;
    S.Place<TVxKabYaschik>(QStringLiteral("XS-7"), 300000, 200000);
    Panel.History()->Clear();
    struct TRoad {
        const char* Name;
        TFlexControlClass Class;
        bool Canvas;
    };
    const TRoad roads[] = {
        {"element by a call", ControlClassOf<TVxKabYaschik>(), false},
        {"line by a call", ControlClassOf<TVxCable>(), false},
        {"element by a click", ControlClassOf<TVxKabYaschik>(), true},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.Name);
        const QByteArray before = Bytes();
        const int steps = Steps();
        const int count = Panel.ActiveScheme()->GetChildCount();
        if (road.Canvas) {
            Panel.SetCreatingControlClass(road.Class);
            Panel.MouseDown(mbLeft, 0, 100, 100);
            Panel.MouseUp(mbLeft, 0, 100, 100);
            Panel.SetCreatingControlClass(nullptr);
        } else {
            ASSERT_NE(Panel.CreateControl(road.Class, 50000, 40000), nullptr);
        }
        ASSERT_GT(Panel.ActiveScheme()->GetChildCount(), count);
        EXPECT_EQ(Steps(), steps + 1);
        const QByteArray after = Bytes();
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_SAME_TEXT(Bytes(), before, "undone");
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_SAME_TEXT(Bytes(), after, "redone");
    }
    // The element got its designation and its label in that step.
    std::vector<TFlexControl*> labels;
    TFlexControl* last = nullptr;
    for (TFlexControl* c : Panel.ActiveScheme()->Children())
        if (dynamic_cast<TVxKabYaschik*>(c))
            last = c;
    ASSERT_NE(last, nullptr);
    GetLinkedLabels(last, labels);
    EXPECT_EQ(last->GetName(), QStringLiteral("XS-2"));
    EXPECT_EQ(labels.size(), 1u);
}

// A line pasted without the objects it was linked to links to them only
// where its end still lies on one of their link points: not to an object that
// took the number of a deleted one (IDs are given again once freed), nor to
// one that moved away from the end; an unmoved one keeps its line.
TEST_F(CreateStepsTest, APastedLineLinksOnlyToTheObjectsItsCopyWasLinkedTo)
{
    enum TCase { Unmoved, Moved, NumberTaken, NumberTakenByACopy };
    for (TCase what : {Unmoved, Moved, NumberTaken, NumberTakenByACopy}) {
        SCOPED_TRACE(int(what));
        TDrawnScheme s;
        TVxFlexPanel& p = s.Panel;
        // Made first: its number is the lowest free once it is deleted.
        auto* a = s.Place<TVxKabYaschik>(QString(), 100000, 100000);
        auto* b = s.Place<TVxKabYaschik>(QString(), 300000, 100000);
        auto* w = s.Link(QString(), a, 0, b, 0);
        const uint32_t aid = a->GetID();
        p.UnselectAll();
        p.Select(what == NumberTakenByACopy ? static_cast<TFlexControl*>(b) : static_cast<TFlexControl*>(w));
        if (what == NumberTakenByACopy)
            p.Select(w);
        p.CopySelection();
        p.UnselectAll();
        if (what == Moved)
            a->SetLeft(150000);
        if (what == NumberTaken || what == NumberTakenByACopy) {
            p.Select(a);
            p.DeleteSelection();
        }
        if (what == NumberTaken) {
            ASSERT_EQ(s.Place<TVxKabYaschik>(QString(), 100000, 250000)->GetID(), aid);
        }
        const QByteArray before = SaveDocumentBytes(p, false);
        const int steps = p.History()->ActionIndex();
        p.PasteSelection();
        EXPECT_EQ(p.History()->ActionIndex(), steps + 1);
        TVxCable* pasted = nullptr;
        for (TFlexControl* c : p.ActiveScheme()->Children())
            if (auto* cable = dynamic_cast<TVxCable*>(c); cable && cable != w)
                pasted = cable;
        ASSERT_NE(pasted, nullptr);
        TFlexControl* target = pasted->LinkAProp->LinkedControl();
        if (what == Unmoved) {
            EXPECT_EQ(target, a);
        } else {
            EXPECT_EQ(target, nullptr) << target->ClassName() << " " << target->GetID();
        }
        // The other end keeps its object (the copy of b, or b itself).
        ASSERT_NE(pasted->LinkBProp->LinkedControl(), nullptr);
        EXPECT_EQ(pasted->LinkBProp->LinkedControl() == b, what != NumberTakenByACopy);
        const QByteArray after = SaveDocumentBytes(p, false);
        ASSERT_TRUE(p.History()->Undo());
        EXPECT_SAME_TEXT(SaveDocumentBytes(p, false), before, "undone");
        ASSERT_TRUE(p.History()->Redo());
        EXPECT_SAME_TEXT(SaveDocumentBytes(p, false), after, "redone");
    }
}

// A handler that frees another object while a new one is made (told that the
// new one is made, or of its first rect), or makes one more: the other
// object's going (or coming) belongs to the step of the creation, so undo
// gives back the document before it and redo the one after, byte for byte.
TEST_F(CreateStepsTest, WhatAHandlerDoesToOtherObjectsWhileOneIsMadeIsPartOfItsStep)
{
    enum TVictim { Element, LinkedElement, Line, MadeElement };
    enum THandler { Created, ControlCreate };
    for (THandler handler : {Created, ControlCreate}) {
        for (TVictim what : {Element, LinkedElement, Line, MadeElement}) {
            SCOPED_TRACE(testing::Message() << "handler " << int(handler) << ", victim " << int(what));
            TDrawnScheme s;
            TVxFlexPanel& p = s.Panel;
            auto* a = s.Place<TVxKabYaschik>(QStringLiteral("A"), 100000, 100000);
            auto* b = s.Place<TVxKabYaschik>(QStringLiteral("B"), 300000, 100000);
            auto* w = s.Link(QStringLiteral("W"), a, 0, b, 0);
            auto* c = s.Place<TVxKabYaschik>(QStringLiteral("C"), 100000, 300000);
            TFlexControl* const victims[] = {c, b, w, nullptr};
            TFlexControl* victim = victims[what];
            const uint32_t victimId = victim ? victim->GetID() : 0;
            p.History()->Clear();
            const QByteArray before = SaveDocumentBytes(p, false);
            const int count = p.ActiveScheme()->GetChildCount();

            bool armed = true;
            auto act = [&](TFlexControl* made) {
                if (!armed || !dynamic_cast<TVxKabYaschik*>(made))
                    return;
                armed = false;
                if (victim) {
                    victim->Free();
                } else {
                    ASSERT_NE(p.CreateControl(ControlClassOf<TVxKabYaschik>(), 400000, 300000), nullptr);
                }
            };
            if (handler == Created)
                p.OnNotify = [&](TFlexPanel*, TFlexControl* control, TFlexNotify notify) {
                    if (notify == fnCreated)
                        act(control);
                };
            else
                p.OnControlCreate = [&](TFlexPanel*, TFlexControl* control, TRect&) { act(control); };
            ASSERT_NE(p.CreateControl(ControlClassOf<TVxKabYaschik>(), 500000, 300000), nullptr);
            p.OnNotify = nullptr;
            p.OnControlCreate = nullptr;
            ASSERT_FALSE(armed);
            if (victim) {
                EXPECT_EQ(p.FindControlByID(victimId), nullptr);
            }
            EXPECT_EQ(p.ActiveScheme()->GetChildCount(), count + 1 + (what == MadeElement) - (victim != nullptr));
            EXPECT_EQ(p.History()->ActionIndex(), 0);
            const QByteArray after = SaveDocumentBytes(p, false);
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(p.History()->Undo());
                EXPECT_SAME_TEXT(SaveDocumentBytes(p, false), before, "undone");
                ASSERT_TRUE(p.History()->Redo());
                EXPECT_SAME_TEXT(SaveDocumentBytes(p, false), after, "redone");
            }
        }
    }
}

} // namespace
