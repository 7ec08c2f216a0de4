#include "shape_test_util.h"

#include "platform/exceptions.h"
#include "platform/scope_guard.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "vector/flex_clone.h"
#include "vector/flex_history.h"

#include <algorithm>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexConnectorTest : public FlexPanelTest {
protected:
    FlexConnectorTest()
    {
        A = NewBox("BoxA", {10000, 10000, 30000, 30000});
        B = NewBox("BoxB", {80000, 50000, 100000, 70000});
    }

    TFlexControl* NewBox(const char* name, const TRect& rect)
    {
        auto* box = NewObject<TFlexBox>(nullptr, rect);
        box->SetName(QString::fromLatin1(name));
        return box;
    }

    // A connector from the middle of A's right side to the middle of B's left side.
    TFlexConnector* Connect(TFlexControl* a, TPoint pa, TFlexControl* b, TPoint pb)
    {
        auto* c = TFlexConnector::Create(&Panel, Scheme(), Layer());
        c->SetName(QStringLiteral("Link"));
        c->LinkAProp->SetLinkedControl(a);
        c->LinkAProp->SetLinkPoint(pa);
        c->LinkBProp->SetLinkedControl(b);
        c->LinkBProp->SetLinkPoint(pb);
        c->Reroute();
        return c;
    }
    TFlexConnector* ConnectAB() { return Connect(A, RightOf(A), B, LeftOf(B)); }
    // A group of box A and another box; nothing stays selected.
    TFlexControl* GroupAWithAnother()
    {
        Panel.UnselectAll();
        Panel.Select(A);
        Panel.Select(NewBox("Other", {40000, 10000, 50000, 30000}));
        TFlexControl* group = Panel.Group(nullptr);
        Panel.UnselectAll();
        return group;
    }

    static TPoint RightOf(TFlexControl* box)
    {
        const TRect r = box->GetDocRect();
        return {r.Right, int32_t((int64_t(r.Top) + r.Bottom) / 2)};
    }
    static TPoint LeftOf(TFlexControl* box)
    {
        const TRect r = box->GetDocRect();
        return {r.Left, int32_t((int64_t(r.Top) + r.Bottom) / 2)};
    }

    // The route runs from a to b in horizontal and vertical segments.
    static void ExpectRoute(TFlexControl* c, TPoint a, TPoint b, const char* what)
    {
        const TPointArray p = DocPoints(c);
        ASSERT_GE(p.size(), 2u) << what;
        EXPECT_EQ(p.front(), a) << what;
        EXPECT_EQ(p.back(), b) << what;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            EXPECT_TRUE(p[i].X == p[i + 1].X || p[i].Y == p[i + 1].Y) << what << " segment " << i;
    }

    void MoveBox(TFlexControl* box, int32_t dx, int32_t dy)
    {
        Panel.UnselectAll();
        Panel.Select(box);
        Panel.MoveSelected(dx, dy);
        Panel.UnselectAll();
    }

    TFlexControl* A = nullptr;
    TFlexControl* B = nullptr;
};

// ---------------------------------------------------------------- rerouting

TEST_F(FlexConnectorTest, ReroutesWhenEitherBoxMovesAndUndoesInOneStep)
{
    TFlexConnector* c = ConnectAB();
    ExpectRoute(c, {30000, 20000}, {80000, 60000}, "first route");
    EXPECT_TRUE(c->RectLocked());
    THistory* history = Panel.History();
    for (TFlexControl* box : {A, B}) {
        const TPointArray before = DocPoints(c);
        const int steps = history->GetActionCount();
        MoveBox(box, 5000, 25000);
        ExpectRoute(c, box == A ? TPoint{35000, 45000} : RightOf(A), box == B ? TPoint{85000, 85000} : LeftOf(B),
            box->GetName().toLatin1().constData());
        const TPointArray after = DocPoints(c);
        // The box's move and the connector's new route are one step.
        EXPECT_EQ(history->GetActionCount(), steps + 1);
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(DocPoints(c), before);
        EXPECT_EQ(c->LinkAProp->LinkPoint(), before.front());
        EXPECT_EQ(c->LinkBProp->LinkPoint(), before.back());
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(DocPoints(c), after);
        EXPECT_EQ(c->LinkBProp->LinkPoint(), after.back());
    }
}

TEST_F(FlexConnectorTest, UndoAndRedoOfAMoveGiveBackEveryRouteOfTwoConnectorsBetweenTheBoxes)
{
    // Two connectors between the same boxes: putting one back tells the boxes
    // of its ends, which must not lay the other one out anew.
    auto corner = [](TFlexControl* box) { return box->GetDocRect().TopLeft(); };
    TFlexConnector* first = Connect(A, corner(A), B, corner(B));
    TFlexConnector* second = ConnectAB();
    Panel.History()->Clear();
    Panel.UnselectAll();
    Panel.Select(A);
    Panel.Select(B);
    Panel.MoveSelected(1000, 2000);
    Panel.UnselectAll();
    const TPointArray moved[] = {DocPoints(first), DocPoints(second)};
    ASSERT_TRUE(Panel.History()->Undo());
    const TPointArray undone[] = {DocPoints(first), DocPoints(second)};
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(DocPoints(first), moved[0]);
    EXPECT_EQ(DocPoints(second), moved[1]);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(DocPoints(first), undone[0]);
    EXPECT_EQ(DocPoints(second), undone[1]);
}

TEST_F(FlexConnectorTest, APropertySetAloneOnALinkedBoxOrAConnectorIsOneStepWithTheNewRoutes)
{
    // One property set on a box that two connectors link to, on one of the
    // connectors or on a group holding the box, is one step: its undo gives
    // back the box and both routes, its redo the changed document.
    TFlexConnector* c = Connect(A, RightOf(A), B, LeftOf(B));
    Connect(B, RightOf(B), A, LeftOf(A));
    struct TCase {
        TFlexControl* Object;
        const char* Prop;
        TVariant Value;
    };
    const TCase cases[] = {{A, "Left", 15000}, {A, "Top", 45000}, {A, "Width", 5000}, {A, "Height", 1},
        {c, "Ortogonal", false}, {c, "RerouteMode", "Never"}, {c, "Ortogonal", true}, {c, "RerouteMode", "Always"},
        {c, "MinimalGap", 3000}};
    // The property set alone is one step; its undo gives back the document
    // before, its redo the one after.
    auto expectOneStep = [&](const TCase& k) {
        Panel.History()->Clear();
        const QByteArray before = SaveDocumentBytes(Panel, false);
        k.Object->Props().GetPropByName(QString::fromLatin1(k.Prop))->SetPropValue(QString(), k.Value);
        const QByteArray after = SaveDocumentBytes(Panel, false);
        ASSERT_NE(after, before);
        EXPECT_EQ(Panel.History()->GetActionCount(), 1);
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
        EXPECT_FALSE(Panel.History()->Undo());
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == after);
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(std::string(k.Prop) + " " + VarToStr(k.Value).toStdString());
        expectOneStep(k);
    }
    // The same for a group that holds the linked box.
    TFlexControl* group = GroupAWithAnother();
    ASSERT_NE(group, nullptr);
    for (const TCase& k : {TCase{group, "Left", 25000}, TCase{group, "Top", 5000}, TCase{group, "Width", 80000}}) {
        SCOPED_TRACE(std::string("group ") + k.Prop);
        expectOneStep(k);
    }
}

TEST_F(FlexConnectorTest, ALinkedBoxFreedWhileItsPropertyChangesLeavesLaterStepsApart)
{
    // A handler frees the box while its new Left is told: what comes later
    // is not taken into that step.
    ConnectAB();
    TFlexControl* other = NewBox("Other", {40000, 80000, 50000, 90000});
    Panel.History()->Clear();
    Panel.OnNotify = [this](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
        if (c == A && n == fnRect) {
            Panel.OnNotify = nullptr;
            A->Free();
        }
    };
    TScopeGuard forget([this] { Panel.OnNotify = nullptr; });
    A->SetLeft(15000);
    ASSERT_EQ(FindNamed(Panel, QStringLiteral("BoxA")), nullptr);
    const int steps = Panel.History()->GetActionCount();
    const QByteArray before = SaveDocumentBytes(Panel, false);
    other->SetLeft(45000);
    EXPECT_EQ(Panel.History()->GetActionCount(), steps + 1);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
}

TEST_F(FlexConnectorTest, WhateverAHandlerFreesWhileALinkedBoxChangesNothingLaterJoinsItsStep)
{
    // A handler frees the box, its group or the connector at any notice of
    // the box's new Left (before the change, at a notice sent while it is
    // made, after the panel is told). Once the change is over the history
    // joins nothing to its step: a new object may be made where the freed one
    // was and with its ID, and it and its change are steps of their own.
    enum TVictim { vBox, vGroup, vConnector };
    const std::pair<TVictim, const char*> victims[] = {{vBox, "box"}, {vGroup, "group"}, {vConnector, "connector"}};
    TScopeGuard forget([this] { ClearNoticeHandlers(Panel); });
    THistory* history = Panel.History();
    for (const auto& [kind, name] : victims)
        for (int handler = 0; handler < NoticeHandlerKinds; ++handler)
            for (int notice = 1;; ++notice) {
                SCOPED_TRACE(testing::Message() << name << " handler " << handler << " notice " << notice);
                Panel.NewDocument();
                A = NewBox("BoxA", {10000, 10000, 30000, 30000});
                B = NewBox("BoxB", {80000, 50000, 100000, 70000});
                TFlexConnector* c = ConnectAB();
                TFlexControl* group = GroupAWithAnother();
                ASSERT_NE(group, nullptr);
                TFlexControl* victim = kind == vBox ? A : kind == vGroup ? group : static_cast<TFlexControl*>(c);
                history->Clear();
                int count = 0;
                bool freed = false;
                auto told = [&] {
                    if (!freed && ++count == notice) {
                        freed = true;
                        victim->Free();
                    }
                };
                SetNoticeHandler(Panel, handler, [&](TFlexControl*) { told(); });
                A->SetLeft(A->GetLeft() + 1000);
                ClearNoticeHandlers(Panel);
                if (!freed)
                    break; // the change sent fewer notices
                EXPECT_EQ(history->State(), hsIdle);
                EXPECT_EQ(history->JoinStep(), nullptr);
                TFlexControl* made = NewBox("Made", {40000, 80000, 50000, 90000});
                const int steps = history->GetActionCount();
                const QByteArray before = SaveDocumentBytes(Panel, false);
                made->SetLeft(45000);
                const QByteArray after = SaveDocumentBytes(Panel, false);
                EXPECT_EQ(history->GetActionCount(), steps + 1);
                ASSERT_TRUE(history->Undo());
                EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
                ASSERT_TRUE(history->Redo());
                EXPECT_TRUE(SaveDocumentBytes(Panel, false) == after);
                while (history->Undo()) {}
                while (history->Redo()) {}
            }
}

TEST_F(FlexConnectorTest, AHandlerRaisingWhileALinkedBoxChangesLeavesLaterStepsApart)
{
    // A handler raises while the new Left of a linked box is told (before the
    // change, at its rectangle's notice or after it): the next change of
    // another object is a step of its own, and its undo gives back exactly
    // the document before it.
    ConnectAB();
    TFlexControl* other = NewBox("Other", {40000, 80000, 50000, 90000});
    auto raise = [] { throw EInvalidOperation(QStringLiteral("refused")); };
    TScopeGuard forget([this] { ClearNoticeHandlers(Panel); });
    for (int handler = 0; handler < 3; ++handler) {
        SCOPED_TRACE(handler);
        Panel.History()->Clear();
        if (handler == 0)
            Panel.OnPropBeforeChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp*) {
                if (c == A)
                    raise();
            };
        else if (handler == 1)
            Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
                if (c == A && n == fnRect)
                    raise();
            };
        else
            Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp*) {
                if (c == A)
                    raise();
            };
        EXPECT_THROW(A->SetLeft(A->GetLeft() + 1000), EInvalidOperation);
        ClearNoticeHandlers(Panel);
        const int steps = Panel.History()->GetActionCount();
        const QByteArray before = SaveDocumentBytes(Panel, false);
        other->SetLeft(other->GetLeft() + 1000);
        const QByteArray after = SaveDocumentBytes(Panel, false);
        EXPECT_EQ(Panel.History()->GetActionCount(), steps + 1);
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == after);
    }
}

TEST_F(FlexConnectorTest, ALinkedBoxChangeAfterTheLastBegunStepWasFreedIsOneStep)
{
    // The step begun last goes (the history cleared or trimmed, an empty
    // group dropped, a refused or cancelled step, a redo tail replaced): the
    // next property set alone on a linked box is still one step with the new
    // route, and its undo gives back exactly the document before it.
    ConnectAB();
    TFlexControl* other = NewBox("Other", {40000, 80000, 50000, 90000});
    TFlexPanelHistory* history = Panel.History();
    const std::pair<const char*, std::function<void()>> frees[] = {
        {"cleared", [&] { history->Clear(); }},
        {"trimmed",
            [&] {
                history->SetCapacity(1);
                other->SetTop(other->GetTop() + 1000);
                history->SetCapacity(100);
            }},
        {"empty group dropped",
            [&] {
                history->BeginPanelGroup(ActionClassOf<TPanelAlignHistoryGroup>());
                history->EndPanelGroup(ActionClassOf<TPanelAlignHistoryGroup>());
            }},
        {"cancelled",
            [&] {
                history->BeginAction(ActionClassOf<TPanelAlignHistoryGroup>(), &Panel);
                history->CancelAction();
            }},
        {"redo tail replaced",
            [&] {
                other->SetTop(other->GetTop() + 1000);
                ASSERT_TRUE(history->Undo());
                other->SetLeft(other->GetLeft() + 1000);
            }},
    };
    for (const auto& [name, free] : frees) {
        SCOPED_TRACE(name);
        other->SetTop(other->GetTop() + 500); // begun last, then freed below
        free();
        const int steps = history->GetActionCount();
        const QByteArray before = SaveDocumentBytes(Panel, false);
        A->SetLeft(A->GetLeft() + 1000);
        const QByteArray after = SaveDocumentBytes(Panel, false);
        EXPECT_EQ(history->GetActionCount(), steps + 1);
        ASSERT_TRUE(history->Undo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
        ASSERT_TRUE(history->Redo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == after);
    }
}

TEST_F(FlexConnectorTest, NeverKeepsTheRouteAndAlwaysReroutesAgain)
{
    TFlexConnector* c = ConnectAB();
    const TPointArray first = DocPoints(c);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1].X, 55000); // the middle segment halfway between the boxes
    c->SetRerouteMode(rmNever);
    EXPECT_EQ(DocPoints(c), first);
    MoveBox(B, 20000, 30000);
    // Only the ends and their neighbours follow; the middle segment stays.
    ExpectRoute(c, RightOf(A), LeftOf(B), "Never");
    EXPECT_EQ(DocPoints(c).size(), 4u);
    EXPECT_EQ(DocPoints(c)[1], first[1]);
    EXPECT_EQ(DocPoints(c)[2].X, 55000);
    const TPointArray kept = DocPoints(c);
    THistory* history = Panel.History();
    const int index = history->ActionIndex();
    c->SetRerouteMode(rmAlways);
    ExpectRoute(c, RightOf(A), LeftOf(B), "back to Always");
    EXPECT_EQ(DocPoints(c)[1].X, 65000);
    const TPointArray rerouted = DocPoints(c);
    // Undone to before the switch and redone: the same two routes.
    while (history->ActionIndex() > index)
        ASSERT_TRUE(history->Undo());
    EXPECT_EQ(c->GetRerouteMode(), rmNever);
    EXPECT_EQ(DocPoints(c), kept);
    while (history->Redo()) {}
    EXPECT_EQ(c->GetRerouteMode(), rmAlways);
    EXPECT_EQ(DocPoints(c), rerouted);
}

TEST_F(FlexConnectorTest, AsNeededStretchesTheRoute)
{
    TFlexConnector* c = ConnectAB();
    c->SetRerouteMode(rmAsNeeded);
    const size_t count = DocPoints(c).size();
    MoveBox(B, 3000, 4000);
    ExpectRoute(c, RightOf(A), LeftOf(B), "stretched");
    EXPECT_EQ(DocPoints(c).size(), count);
}

TEST_F(FlexConnectorTest, MovingWithBothBoxesMovesItWhole)
{
    TFlexConnector* c = ConnectAB();
    const TPointArray before = DocPoints(c);
    Panel.UnselectAll();
    for (TFlexControl* o : {static_cast<TFlexControl*>(c), A, B})
        Panel.Select(o);
    Panel.BeginSelectionUpdate(true);
    Panel.MoveSelected(7000, -3000);
    Panel.EndSelectionUpdate(true);
    TPointArray moved = before;
    for (TPoint& p : moved)
        p = {p.X + 7000, p.Y - 3000};
    EXPECT_EQ(DocPoints(c), moved);
    EXPECT_TRUE(c->RectLocked());
    EXPECT_EQ(c->LinkAProp->LinkPoint(), moved.front());
}

TEST_F(FlexConnectorTest, TheRectangleIsLockedWhileLinked)
{
    TFlexConnector* c = ConnectAB();
    const TRect rect = c->GetDocRect();
    c->SetLeft(rect.Left + 5000);
    c->SetDocRect(OffsetRect(rect, 1000, 1000));
    c->Transform({{0, 0}, 90, false});
    EXPECT_EQ(c->GetDocRect(), rect);
    EXPECT_TRUE(c->LeftProp->IsReadOnly());
    c->LinkAProp->SetLinkedControl(nullptr);
    EXPECT_TRUE(c->RectLocked()); // B still holds it
    c->LinkBProp->SetLinkedControl(nullptr);
    EXPECT_FALSE(c->RectLocked());
    c->SetDocRect(OffsetRect(rect, 1000, 1000));
    EXPECT_EQ(c->GetDocRect(), OffsetRect(rect, 1000, 1000));
}

TEST_F(FlexConnectorTest, PropertyEdgeCases)
{
    // Free ends and three points of zero size: the first two meet at LinkA's point.
    auto* free = TFlexConnector::Create(&Panel, Scheme(), Layer());
    EXPECT_EQ(free->GetPointCount(), 3);
    // A free end's new point moves the end.
    free->LinkAProp->SetLinkPoint({5000, 6000});
    EXPECT_EQ(DocPoints(free), (TPointArray{{5000, 6000}, {5000, 6000}, {0, 0}}));
    free->LinkBProp->SetLinkPoint({9000, 16000});
    EXPECT_EQ(DocPoints(free), (TPointArray{{5000, 6000}, {5000, 6000}, {9000, 16000}}));

    TFlexConnector* c = ConnectAB();
    c->SetMinimalGap(-5);
    EXPECT_EQ(c->GetMinimalGap(), 0);
    bool stored = true;
    c->PropStored(&c->Props(), c->MinimalGapProp, QString(), stored);
    EXPECT_FALSE(stored);
    c->PropStored(&c->Props(), c->OrtogonalProp, QString(), stored);
    EXPECT_FALSE(stored);
    c->PropStored(&c->Props(), c->LinkAProp, QString(), stored);
    EXPECT_TRUE(stored);
}

TEST_F(FlexConnectorTest, DraggingAMiddleSegmentStopsAutomaticRouting)
{
    A->SetDocRect({10000, 10000, 30000, 30000});
    B->SetDocRect({80000, 50000, 100000, 70000});
    TFlexConnector* c = ConnectAB();
    ASSERT_GE(c->GetPointCount(), 4);
    const int mid = c->GetPointCount() / 2 - 1; // a segment that touches no end
    const TPointArray before = DocPoints(c);
    EXPECT_TRUE(c->MoveSegmentPoint(mid, mid + 1, 0.5, {6000, 6000}));
    EXPECT_EQ(c->GetRerouteMode(), rmNever);
    ExpectRoute(c, before.front(), before.back(), "segment moved");
    EXPECT_NE(DocPoints(c), before);
    // A segment at a linked end does not move.
    EXPECT_FALSE(c->MoveSegmentPoint(0, 1, 0.5, {0, 5000}));
    // One undo step takes the drag and the mode back.
    const TPointArray dragged = DocPoints(c);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(DocPoints(c), before);
    EXPECT_EQ(c->GetRerouteMode(), rmAlways);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(DocPoints(c), dragged);
    EXPECT_EQ(c->GetRerouteMode(), rmNever);
}

// ---------------------------------------------------------------- files and clipboard

TEST_F(FlexConnectorTest, LinksSurviveSaveAndLoadInBothForms)
{
    ConnectAB();
    for (const bool binary : {false, true}) {
        Panel.SaveAsBinary = binary;
        const QByteArray bytes = SaveDocumentBytes(Panel, binary);
        TRecordingHost host;
        TFlexPanel other(&host);
        LoadDocumentBytes(other, bytes);
        auto* c = dynamic_cast<TFlexConnector*>(FindNamed(other, QStringLiteral("Link")));
        ASSERT_NE(c, nullptr);
        TFlexControl* a = FindNamed(other, QStringLiteral("BoxA"));
        TFlexControl* b = FindNamed(other, QStringLiteral("BoxB"));
        EXPECT_EQ(c->LinkAProp->LinkedControl(), a);
        EXPECT_EQ(c->LinkBProp->LinkedControl(), b);
        EXPECT_TRUE(c->RectLocked());
        // The loaded boxes still pull the loaded connector.
        b->SetDocRect(OffsetRect(b->GetDocRect(), 0, 20000));
        ExpectRoute(c, RightOf(a), LeftOf(b), binary ? "binary" : "text");
    }
}

// Many connectors between the same two boxes: the load links every end,
// keeps every stored route, gives the same bytes back, and each box hears of
// its new link ends once (not once per connector, each time telling every
// connector linked before).
TEST_F(FlexConnectorTest, ManyConnectorsOnOneBoxLoadWithOneNoticeToTheBox)
{
    constexpr int Lines = 60;
    for (int i = 0; i < Lines; ++i)
        Connect(A, {RightOf(A).X, RightOf(A).Y + i * 100}, B, {LeftOf(B).X, LeftOf(B).Y + i * 100});
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Panel.SaveAsBinary = binary;
        const QByteArray bytes = SaveDocumentBytes(Panel, binary);
        TRecordingHost host;
        TFlexPanel other(&host);
        std::map<QString, int> notices;
        other.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify kind) {
            if (c && kind == fnLinkPoints)
                ++notices[c->GetName()];
        };
        LoadDocumentBytes(other, bytes);
        other.OnNotify = nullptr;
        TFlexControl* a = FindNamed(other, QStringLiteral("BoxA"));
        TFlexControl* b = FindNamed(other, QStringLiteral("BoxB"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(notices[QStringLiteral("BoxA")], 1);
        EXPECT_EQ(notices[QStringLiteral("BoxB")], 1);
        EXPECT_EQ(a->GetLinkCount(), Lines);
        EXPECT_EQ(b->GetLinkCount(), Lines);
        int linked = 0;
        for (TFlexControl* c : other.ActiveScheme()->Children())
            if (auto* line = dynamic_cast<TFlexConnector*>(c)) {
                EXPECT_EQ(line->LinkAProp->LinkedControl(), a);
                EXPECT_EQ(line->LinkBProp->LinkedControl(), b);
                EXPECT_GE(a->IndexOfLink(line->LinkAProp->LinkPointRef()), 0);
                ++linked;
            }
        EXPECT_EQ(linked, Lines);
        EXPECT_EQ(SaveDocumentBytes(other, binary), bytes);
        // Every end follows its box afterwards.
        b->SetDocRect(OffsetRect(b->GetDocRect(), 0, 20000));
        for (TFlexControl* c : other.ActiveScheme()->Children()) {
            if (auto* line = dynamic_cast<TFlexConnector*>(c)) {
                EXPECT_EQ(DocPoints(line).back(), line->LinkBProp->LinkPoint());
            }
        }
    }
}

TEST_F(FlexConnectorTest, PastedEndsLinkToPastedCopiesOrTheOriginals)
{
    TFlexConnector* c = ConnectAB();
    struct TCase {
        const char* Name;
        bool WithB;
    };
    for (const TCase k : {TCase{"both ends", true}, TCase{"one end", false}}) {
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.Select(A);
        if (k.WithB)
            Panel.Select(B);
        ASSERT_TRUE(Panel.CopyToClipboard()) << k.Name;
        ASSERT_TRUE(Panel.PasteFromClipboard()) << k.Name;
        TFlexConnector* pasted = nullptr;
        std::vector<TFlexControl*> boxes;
        for (int i = 0; i < Panel.GetSelectedCount(); ++i) {
            TFlexControl* s = Panel.GetSelected(i);
            if (auto* conn = dynamic_cast<TFlexConnector*>(s))
                pasted = conn;
            else
                boxes.push_back(s);
        }
        // The copies keep their places relative to each other: A's is the upper one.
        std::sort(boxes.begin(), boxes.end(),
            [](TFlexControl* x, TFlexControl* y) { return x->GetDocRect().Top < y->GetDocRect().Top; });
        ASSERT_EQ(boxes.size(), k.WithB ? 2u : 1u) << k.Name;
        TFlexControl* pastedA = boxes[0];
        TFlexControl* pastedB = k.WithB ? boxes[1] : nullptr;
        ASSERT_NE(pasted, nullptr) << k.Name;
        ASSERT_NE(pastedA, nullptr) << k.Name;
        EXPECT_NE(pasted, c);
        EXPECT_EQ(pasted->LinkAProp->LinkedControl(), pastedA) << k.Name;
        EXPECT_NE(pastedA, A);
        if (k.WithB) {
            ASSERT_NE(pastedB, nullptr);
            EXPECT_EQ(pasted->LinkBProp->LinkedControl(), pastedB) << k.Name;
        } else {
            EXPECT_EQ(pasted->LinkBProp->LinkedControl(), B) << k.Name;
        }
        // The original keeps its own links.
        EXPECT_EQ(c->LinkAProp->LinkedControl(), A);
        EXPECT_EQ(c->LinkBProp->LinkedControl(), B);
    }
}

// A paste may come from another document, where the IDs name other objects:
// an end linked to an object the paste does not bring links, in the document
// pasted into, only to the object of that ID that bears the name it was
// linked to (else it would join some unrelated object). In the document it
// came from it links to the original, also after the original was renamed.
TEST_F(FlexConnectorTest, APastedEndLinksToNoObjectThatOnlySharesItsID)
{
    TFlexConnector* c = ConnectAB();
    A->SetName(QStringLiteral("Transformer T1"));
    Panel.UnselectAll();
    Panel.Select(c);
    ASSERT_TRUE(Panel.CopyToClipboard());

    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    // The other document's objects of the same IDs: one of another name, one of B's.
    auto* feeder = TFlexBox::Create(&other, other.ActiveScheme(), other.ActiveLayer());
    auto* namesake = TFlexBox::Create(&other, other.ActiveScheme(), other.ActiveLayer());
    ASSERT_EQ(feeder->GetID(), A->GetID());
    ASSERT_EQ(namesake->GetID(), B->GetID());
    feeder->SetName(QStringLiteral("Feeder F7"));
    namesake->SetName(B->GetName());
    otherHost.Clipboard = Host.Clipboard;
    ASSERT_TRUE(other.PasteFromClipboard());
    auto* pasted = dynamic_cast<TFlexConnector*>(other.GetSelected(0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->LinkAProp->LinkedControl(), nullptr);
    EXPECT_EQ(feeder->GetLinkCount(), 0);
    EXPECT_EQ(pasted->LinkBProp->LinkedControl(), namesake);

    // Back in its own document, after the box was renamed (with a blank at the end).
    A->SetName(QStringLiteral("Transformer T2 "));
    Panel.UnselectAll();
    Panel.Select(c);
    ASSERT_TRUE(Panel.CopyToClipboard());
    ASSERT_TRUE(Panel.PasteFromClipboard());
    auto* copy = dynamic_cast<TFlexConnector*>(Panel.GetSelected(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c);
    EXPECT_EQ(copy->LinkAProp->LinkedControl(), A);
    EXPECT_EQ(copy->LinkBProp->LinkedControl(), B);
}

// A copy taken earlier is pasted after the document changed: the objects its
// connector and clone referred to were renamed or freed, their IDs taken by
// new objects. The copies refer only to an object of the ID that still bears
// the name; the paste is one step that undo and redo take exactly, and the
// document saves and loads the same again.
TEST_F(FlexConnectorTest, AnOldCopyPastedAfterTheDocumentChangedRefersOnlyToWhatItNamed)
{
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        bool KeepsA;
        bool KeepsB;
    };
    const TCase cases[] = {
        {"unchanged", [] {}, true, true},
        {"A renamed", [this] { A->SetName(QStringLiteral("Renamed")); }, false, true},
        {"B freed", [this] { B->Free(); }, true, false},
        {"B freed, its ID taken by another",
            [this] {
                const uint32_t id = B->GetID();
                B->Free();
                EXPECT_EQ(NewBox("Another", {0, 80000, 5000, 85000})->GetID(), id);
            },
            true, false},
        {"everything freed, the IDs taken again",
            [this] {
                while (Panel.ActiveScheme()->GetChildCount() > 0)
                    Panel.ActiveScheme()->GetChild(0)->Free();
                for (int i = 0; i < 4; ++i)
                    NewBox("New", {i * 10000, 0, i * 10000 + 5000, 5000});
            },
            false, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Panel.NewDocument();
        A = NewBox("BoxA", {10000, 10000, 30000, 30000});
        B = NewBox("BoxB", {80000, 50000, 100000, 70000});
        TFlexConnector* c = ConnectAB();
        auto* clone = TFlexClone::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        clone->SetDocRect({0, 40000, 10000, 50000});
        clone->SetSource(A);
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.Select(clone);
        ASSERT_TRUE(Panel.CopyToClipboard());
        Panel.UnselectAll();
        k.Change();
        Panel.History()->Clear();
        const QByteArray before = SaveDocumentBytes(Panel, false);
        ASSERT_TRUE(Panel.PasteFromClipboard());
        ASSERT_EQ(Panel.GetSelectedCount(), 2);
        TFlexConnector* pasted = nullptr;
        TFlexClone* pastedClone = nullptr;
        for (int i = 0; i < 2; ++i) {
            if (auto* p = dynamic_cast<TFlexConnector*>(Panel.GetSelected(i)))
                pasted = p;
            if (auto* p = dynamic_cast<TFlexClone*>(Panel.GetSelected(i)))
                pastedClone = p;
        }
        ASSERT_NE(pasted, nullptr);
        ASSERT_NE(pastedClone, nullptr);
        TFlexControl* const nameA = FindNamed(Panel, QStringLiteral("BoxA"));
        TFlexControl* const nameB = FindNamed(Panel, QStringLiteral("BoxB"));
        EXPECT_EQ(pasted->LinkAProp->LinkedControl(), k.KeepsA ? nameA : nullptr);
        EXPECT_EQ(pasted->LinkBProp->LinkedControl(), k.KeepsB ? nameB : nullptr);
        EXPECT_EQ(pastedClone->GetSource(), k.KeepsA ? nameA : nullptr);
        const QByteArray after = SaveDocumentBytes(Panel, false);
        for (const bool binary : {false, true}) {
            TRecordingHost host;
            TFlexPanel loaded(&host);
            const QByteArray bytes = SaveDocumentBytes(Panel, binary);
            LoadDocumentBytes(loaded, bytes);
            EXPECT_TRUE(SaveDocumentBytes(loaded, binary) == bytes) << binary;
        }
        EXPECT_EQ(Panel.History()->GetActionCount(), 1);
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == after);
    }
}

TEST_F(FlexConnectorTest, DeletingALinkedBoxLeavesAFreeEndThatSavesAndLoads)
{
    TFlexConnector* c = ConnectAB();
    const TPointArray before = DocPoints(c);
    Panel.UnselectAll();
    Panel.Select(B);
    Panel.DeleteSelected();
    EXPECT_EQ(c->LinkBProp->LinkedControl(), nullptr);
    EXPECT_EQ(c->LinkAProp->LinkedControl(), A);
    EXPECT_EQ(DocPoints(c), before);
    for (const bool binary : {false, true}) {
        Panel.SaveAsBinary = binary;
        TRecordingHost host;
        TFlexPanel other(&host);
        LoadDocumentBytes(other, SaveDocumentBytes(Panel, binary));
        auto* loaded = dynamic_cast<TFlexConnector*>(FindNamed(other, QStringLiteral("Link")));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->LinkBProp->LinkedControl(), nullptr);
        EXPECT_EQ(loaded->LinkAProp->LinkedControl(), FindNamed(other, QStringLiteral("BoxA")));
        EXPECT_EQ(DocPoints(loaded), before);
        EXPECT_EQ(loaded->LinkBProp->LinkPoint(), before.back());
    }
    // Undoing the delete links the box again.
    ASSERT_TRUE(Panel.History()->Undo());
    TFlexControl* back = FindNamed(Panel, QStringLiteral("BoxB"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(c->LinkBProp->LinkedControl(), back);
}

TEST_F(FlexConnectorTest, ADeletedConnectorComesBackLinkedOnUndo)
{
    TFlexConnector* c = ConnectAB();
    const TPointArray route = DocPoints(c);
    Panel.UnselectAll();
    Panel.Select(c);
    Panel.DeleteSelected();
    ASSERT_EQ(FindNamed(Panel, QStringLiteral("Link")), nullptr);
    EXPECT_EQ(A->GetLinkCount(), 0);
    ASSERT_TRUE(Panel.History()->Undo());
    auto* back = dynamic_cast<TFlexConnector*>(FindNamed(Panel, QStringLiteral("Link")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->LinkAProp->LinkedControl(), A);
    EXPECT_EQ(back->LinkBProp->LinkedControl(), B);
    EXPECT_EQ(DocPoints(back), route);
    // It follows the boxes again.
    MoveBox(A, 0, 10000);
    ExpectRoute(back, RightOf(A), LeftOf(B), "after undo");
}

// A connector on a read-only layer keeps its links while it is freed (it
// cannot let go of them first). Letting go of an end as its property goes
// tells the box, which tells the ends linked to it: the connector, half gone,
// must not lay out its route then. One end or both on a box that moved since
// the connector last heard of it; the connector freed alone, with its layer,
// with the document or by a load over it.
TEST_F(FlexConnectorTest, AConnectorOnAReadOnlyLayerIsFreedWithItsLinksSafely)
{
    for (const bool bothEnds : {false, true})
        for (int way = 0; way < 4; ++way) {
            SCOPED_TRACE(std::to_string(way) + (bothEnds ? " both ends" : " one end"));
            Panel.NewDocument();
            A = NewBox("BoxA", {10000, 10000, 30000, 30000});
            TFlexLayer* locked = Panel.Layers()->NewLayer();
            auto* c = TFlexConnector::Create(&Panel, Scheme(), Layer());
            c->LinkBProp->SetLinkedControl(A);
            c->LinkBProp->SetLinkPoint(LeftOf(A));
            if (bothEnds) {
                c->LinkAProp->SetLinkedControl(A);
                c->LinkAProp->SetLinkPoint(RightOf(A));
            }
            c->Reroute();
            c->SetLayer(locked);
            locked->SetReadOnly(true);
            MoveBox(A, 5000, 7000);
            ASSERT_EQ(A->GetLinkCount(), bothEnds ? 2 : 1);
            switch (way) {
            case 0: c->Free(); break;
            case 1: locked->Free(); break;
            case 2: Panel.ClearDocument(); break;
            default: LoadDocumentBytes(Panel, SaveDocumentBytes(Panel, false)); break;
            }
            if (way < 2) {
                EXPECT_EQ(A->GetLinkCount(), 0);
                while (Panel.History()->Undo()) {}
                while (Panel.History()->Redo()) {}
            }
        }
}

TEST_F(FlexConnectorTest, ADeletedGroupComesBackWithTheLinksOfConnectorsToItsMembers)
{
    // The connector stays; the group holding the box under its end goes,
    // through the selection or freed alone. Undone, the end links the box
    // again; redone, it is let go again.
    TFlexConnector* c = ConnectAB();
    TFlexControl* other = NewBox("Other", {40000, 10000, 50000, 30000});
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "freed alone" : "deleted");
        Panel.UnselectAll();
        Panel.Select(A);
        Panel.Select(other);
        TFlexControl* group = Panel.Group(nullptr);
        ASSERT_NE(group, nullptr);
        Panel.UnselectAll();
        Panel.History()->Clear();
        const QByteArray before = SaveDocumentBytes(Panel, false);
        if (alone) {
            group->Free();
        } else {
            Panel.Select(group);
            Panel.DeleteSelected();
        }
        EXPECT_EQ(c->LinkAProp->LinkedControl(), nullptr);
        const QByteArray after = SaveDocumentBytes(Panel, false);
        ASSERT_EQ(Panel.History()->GetActionCount(), 1);
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == before);
        A = FindNamed(Panel, QStringLiteral("BoxA"));
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(c->LinkAProp->LinkedControl(), A);
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_TRUE(SaveDocumentBytes(Panel, false) == after);
        EXPECT_EQ(c->LinkAProp->LinkedControl(), nullptr);
        ASSERT_TRUE(Panel.History()->Undo());
        A = FindNamed(Panel, QStringLiteral("BoxA"));
        other = FindNamed(Panel, QStringLiteral("Other"));
        Panel.UnselectAll();
        Panel.Select(FindNamed(Panel, QStringLiteral("Group")));
        Panel.Ungroup();
        Panel.UnselectAll();
        ASSERT_EQ(A->Parent(), Scheme());
        ASSERT_EQ(c->LinkAProp->LinkedControl(), A);
    }
}

TEST_F(FlexConnectorTest, AnUndoneAndRedoneUngroupKeepsTheLinksToItsMembers)
{
    // The connector stays outside the group; its first end is linked to a
    // member (a curve or a box), its other end to A.
    for (const bool curve : {true, false}) {
        SCOPED_TRACE(curve ? "curve" : "box");
        TFlexControl* member = nullptr;
        if (curve) {
            auto* c = NewObject<TFlexCurve>(nullptr, {40000, 80000, 60000, 90000});
            c->SetPointsEx({{0, 0}, {20000, 10000}, {0, 10000}}, {ptNode, ptNode, ptEndNode});
            member = c;
        } else {
            member = NewBox("Member", {40000, 80000, 60000, 90000});
        }
        member->SetName(QStringLiteral("Member"));
        ASSERT_GT(member->GetLinkPointCount(), 0);
        const TPoint p = member->GetLinkPoint(0);
        const TRect r = member->GetDocRect();
        TFlexConnector* c = Connect(member, {r.Left + p.X, r.Top + p.Y}, A, RightOf(A));
        Panel.UnselectAll();
        Panel.Select(member);
        Panel.Select(B);
        TFlexControl* group = Panel.Group(nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(c->LinkAProp->LinkedControl(), member);
        const QByteArray grouped = SaveDocumentBytes(Panel, false);
        Panel.UnselectAll();
        Panel.Select(group);
        Panel.Ungroup();
        const QByteArray ungrouped = SaveDocumentBytes(Panel, false);

        ASSERT_TRUE(Panel.History()->Undo());
        TFlexControl* back = FindNamed(Panel, QStringLiteral("Member"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(c->LinkAProp->LinkedControl(), back);
        EXPECT_EQ(SaveDocumentBytes(Panel, false), grouped);
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(c->LinkAProp->LinkedControl(), back);
        EXPECT_EQ(SaveDocumentBytes(Panel, false), ungrouped);

        // Back to A and B alone for the next kind.
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.Select(back);
        Panel.DeleteSelected();
        B = FindNamed(Panel, QStringLiteral("BoxB"));
        ASSERT_NE(B, nullptr);
    }
}

TEST_F(FlexConnectorTest, AnUngroupUndoneAfterTheGroupMovedKeepsTheRoutesToItsMembers)
{
    // The group's move carries the ends linked to its member (no word of a
    // new link point reaches the connectors); the undone ungroup links them
    // again, which lays no route out anew: undo and redo give back the same
    // document.
    TFlexConnector* c = ConnectAB();
    TFlexConnector* loop = Connect(A, LeftOf(A), A, RightOf(A));
    TFlexControl* group = GroupAWithAnother();
    ASSERT_NE(group, nullptr);
    Panel.Select(group);
    Panel.MoveSelected(0, 7000);
    for (TFlexConnector* k : {c, loop}) {
        // A route laid by hand, which a new layout would change.
        const TPointArray p = DocPoints(k);
        const TPoint origin = k->GetDocRect().TopLeft();
        TPointArray own{{p.front().X - origin.X, p.front().Y - origin.Y}};
        own.push_back({own.front().X, own.front().Y - 3000});
        own.push_back({p.back().X - origin.X, own.front().Y - 3000});
        own.push_back({p.back().X - origin.X, p.back().Y - origin.Y});
        k->SetPointsEx(own, {ptNode, ptNode, ptNode, ptEndNode});
    }
    Panel.UnselectAll();
    Panel.Select(group);
    Panel.Ungroup();
    Panel.UnselectAll();
    const QByteArray ungrouped = SaveDocumentBytes(Panel, false);
    ASSERT_TRUE(Panel.History()->Undo());
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_TRUE(SaveDocumentBytes(Panel, false) == ungrouped);
}

TEST_F(FlexConnectorTest, AGroupInsideAnUngroupedGroupKeepsTheLinkPointsOfItsMembers)
{
    // Both ends of the connector lie on a member of the inner group; the
    // inner group and A make the outer group. Put into the scheme, the inner
    // group passes through its place relative to the outer one: no move of
    // the member.
    TFlexControl* member = NewBox("Member", {139822, 140310, 162732, 145727});
    TFlexControl* other = NewBox("Other", {25254, 40298, 40000, 60000});
    const TPoint corner = member->GetDocRect().TopLeft();
    TFlexConnector* c = Connect(member, corner, member, corner);
    Panel.UnselectAll();
    Panel.Select(member);
    Panel.Select(other);
    TFlexControl* inner = Panel.Group(nullptr);
    ASSERT_NE(inner, nullptr);
    const QByteArray ungrouped = SaveDocumentBytes(Panel, false);
    const TPointArray route = DocPoints(c);
    Panel.UnselectAll();
    Panel.Select(A);
    Panel.Select(c);
    Panel.Select(inner);
    TFlexControl* outer = Panel.Group(nullptr);
    ASSERT_NE(outer, nullptr);
    Panel.UnselectAll();
    const QByteArray grouped = SaveDocumentBytes(Panel, false);
    EXPECT_EQ(DocPoints(c), route);

    // Undoing the grouping ungroups, redoing it groups again.
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(c->LinkAProp->LinkPoint(), corner);
    EXPECT_EQ(DocPoints(c), route);
    EXPECT_EQ(SaveDocumentBytes(Panel, false), ungrouped);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(SaveDocumentBytes(Panel, false), grouped);

    // The user's ungroup too; then the inner group moves and the ends follow.
    Panel.UnselectAll();
    Panel.Select(FindNamed(Panel, QStringLiteral("Group")));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    Panel.Ungroup();
    EXPECT_EQ(c->LinkAProp->LinkPoint(), corner);
    EXPECT_EQ(c->LinkBProp->LinkPoint(), corner);
    EXPECT_EQ(DocPoints(c), route);
    MoveBox(inner, 1000, 0);
    EXPECT_EQ(c->LinkAProp->LinkPoint(), (TPoint{corner.X + 1000, corner.Y}));
    EXPECT_EQ(DocPoints(c).front(), (TPoint{corner.X + 1000, corner.Y}));
}

TEST_F(FlexConnectorTest, GroupingAndUngroupingLayNoRouteOutAnew)
{
    // Nothing moves in the document: a route laid by hand between the boxes
    // stays as it is through the grouping, its undo and redo and the ungroup.
    TFlexConnector* c = ConnectAB();
    const TPointArray hand{{30000, 20000}, {40000, 20000}, {40000, 60000}, {80000, 60000}};
    const TPoint origin = c->GetDocRect().TopLeft();
    TPointArray own;
    for (const TPoint& p : hand)
        own.push_back({p.X - origin.X, p.Y - origin.Y});
    c->SetPointsEx(own, {ptNode, ptNode, ptNode, ptEndNode});
    ASSERT_EQ(DocPoints(c), hand);
    ASSERT_EQ(c->LinkAProp->LinkedControl(), A);
    TFlexControl* other = NewBox("Other", {0, 90000, 5000, 95000});
    Panel.UnselectAll();
    Panel.Select(A);
    Panel.Select(other);
    TFlexControl* group = Panel.Group(nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(DocPoints(c), hand) << "grouped";
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(DocPoints(c), hand) << "undone";
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(DocPoints(c), hand) << "redone";
    Panel.UnselectAll();
    Panel.Select(FindNamed(Panel, QStringLiteral("Group")));
    Panel.Ungroup();
    EXPECT_EQ(DocPoints(c), hand) << "ungrouped";
    EXPECT_EQ(c->LinkAProp->LinkPoint(), hand.front());
    EXPECT_EQ(c->LinkBProp->LinkPoint(), hand.back());
    // It follows a moved box again.
    MoveBox(A, 0, 10000);
    ExpectRoute(c, RightOf(A), LeftOf(B), "moved");
}

TEST_F(FlexConnectorTest, UndoAndRedoOfADuplicateGiveBackTheCopiedRoute)
{
    // A copy whose ends link to the originals' objects (not copied along)
    // keeps the route of the original, a hand-laid one that a new layout
    // would change; its redone creation keeps it too. One end lies on the
    // document's origin.
    TFlexControl* o = NewBox("Origin", {0, -10000, 20000, 10000});
    TFlexConnector* c = Connect(A, RightOf(A), o, LeftOf(o));
    const TPointArray hand{{30000, 20000}, {40000, 20000}, {40000, -20000}, {-5000, -20000}, {-5000, 0}, {0, 0}};
    const TPoint origin = c->GetDocRect().TopLeft();
    TPointArray own;
    for (const TPoint& p : hand)
        own.push_back({p.X - origin.X, p.Y - origin.Y});
    c->SetPointsEx(own, {ptNode, ptNode, ptNode, ptNode, ptNode, ptEndNode});
    ASSERT_EQ(DocPoints(c), hand);
    Panel.History()->Clear();
    Panel.UnselectAll();
    Panel.Select(c);
    Panel.Duplicate(5000, 5000);
    Panel.UnselectAll();
    const QByteArray duplicated = SaveDocumentBytes(Panel, false);
    ASSERT_EQ(Panel.History()->GetActionCount(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(SaveDocumentBytes(Panel, false), duplicated);
}

TEST_F(FlexConnectorTest, UndoAndRedoOfATurnedArcGiveBackTheRouteOfAConnectorLinkedToIt)
{
    // The turn is one step holding the arc's rectangle, the route and then
    // the arc's axes and angles: putting the axes back keeps the route the
    // step holds, and the connector's ends stay on it.
    struct TCase {
        const char* Name;
        int LinkPoint; // the arc's link point where the connector begins
        bool WithB;    // B turns along
        bool Mirror;
    };
    const TCase cases[] = {
        {"top", 0, false, false},
        {"centre, with a box", 4, true, false},
        {"left, mirrored", 3, false, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        auto* e = NewObject<TFlexEllipse>(nullptr, {40000, 80000, 60000, 90000});
        e->SetName(QStringLiteral("Arc"));
        e->SetBeginAngle(10000);
        e->SetEndAngle(130000);
        const TPoint p = e->GetLinkPoint(k.LinkPoint);
        const TRect r = e->GetDocRect();
        TFlexConnector* c = Connect(e, {r.Left + p.X, r.Top + p.Y}, A, RightOf(A));
        const QByteArray before = SaveDocumentBytes(Panel, false);
        Panel.History()->Clear();
        Panel.UnselectAll();
        Panel.Select(e);
        if (k.WithB)
            Panel.Select(B);
        TTransformInfo info;
        info.Center = {70000, 30000};
        info.Rotate = 90;
        info.Mirror = k.Mirror;
        Panel.TransformSelected(info);
        Panel.UnselectAll();
        const QByteArray after = SaveDocumentBytes(Panel, false);
        ASSERT_NE(after, before);
        ASSERT_EQ(Panel.History()->GetActionCount(), 1);
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), before);
        EXPECT_EQ(c->LinkAProp->LinkPoint(), DocPoints(c).front()) << "undone";
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), after);
        EXPECT_EQ(c->LinkAProp->LinkPoint(), DocPoints(c).front()) << "redone";
        EXPECT_EQ(c->LinkBProp->LinkPoint(), DocPoints(c).back()) << "redone";

        Panel.UnselectAll();
        Panel.Select(c);
        Panel.Select(e);
        Panel.DeleteSelected();
    }
}

TEST_F(FlexConnectorTest, AnArcPutBackWhereItLiesKeepsTheRouteOfAConnectorLinkedToIt)
{
    // A turn by nothing only brings the arc's angles into one turn: its step
    // holds the arc alone. Played back, the arc passes through its whole
    // axes and back to where it lies, which lays no route to it out anew.
    auto* e = NewObject<TFlexEllipse>(nullptr, {40000, 80000, 60000, 90000});
    e->SetEndAngle(925063);
    e->SetBeginAngle(876078);
    const TPoint p = e->GetLinkPoint(1);
    const TRect r = e->GetDocRect();
    TFlexConnector* c = Connect(A, RightOf(A), e, {r.Left + p.X, r.Top + p.Y});
    const TPointArray route = DocPoints(c);
    TPointArray hand{route.front(), {route.front().X, route.back().Y - 5000},
        {route.back().X + 5000, route.back().Y - 5000}, {route.back().X + 5000, route.back().Y}, route.back()};
    const TPoint origin = c->GetDocRect().TopLeft();
    for (TPoint& q : hand)
        q = {q.X - origin.X, q.Y - origin.Y};
    c->SetPointsEx(hand, {ptNode, ptNode, ptNode, ptNode, ptEndNode});
    Panel.History()->Clear();
    Panel.UnselectAll();
    Panel.Select(e);
    Panel.TransformSelected(TTransformInfo{});
    Panel.UnselectAll();
    const QByteArray turned = SaveDocumentBytes(Panel, false);
    ASSERT_EQ(e->GetBeginAngle(), 156078);
    ASSERT_TRUE(Panel.History()->Undo());
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_TRUE(SaveDocumentBytes(Panel, false) == turned);
}

TEST_F(FlexConnectorTest, UndoAndRedoOfNewAnglesGiveBackTheRouteOfAConnectorLinkedToTheEllipse)
{
    // New angles refit the shape's rectangle; the link points follow it with
    // rounding. Each change keeps the route with the arc in one step.
    for (const int linkPoint : {0, 4}) {
        SCOPED_TRACE(linkPoint);
        auto* e = NewObject<TFlexEllipse>(nullptr, {40000, 80000, 60000, 90000});
        const TPoint p = e->GetLinkPoint(linkPoint);
        const TRect r = e->GetDocRect();
        TFlexConnector* c = Connect(e, {r.Left + p.X, r.Top + p.Y}, A, RightOf(A));
        const QByteArray before = SaveDocumentBytes(Panel, false);
        Panel.History()->Clear();
        e->SetBeginAngle(20000);
        e->SetEndAngle(200000);
        const QByteArray after = SaveDocumentBytes(Panel, false);
        ASSERT_EQ(Panel.History()->GetActionCount(), 2);
        ASSERT_TRUE(Panel.History()->Undo());
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), before);
        EXPECT_EQ(c->LinkAProp->LinkPoint(), DocPoints(c).front()) << "undone";
        ASSERT_TRUE(Panel.History()->Redo());
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), after);
        EXPECT_EQ(c->LinkAProp->LinkPoint(), DocPoints(c).front()) << "redone";

        Panel.UnselectAll();
        Panel.Select(c);
        Panel.Select(e);
        Panel.DeleteSelected();
    }
}

// Ends at the ends of the coordinate range, free or on boxes there: the route
// is laid without overflow, and where the connector's rectangle can hold both
// ends it runs from one to the other.
TEST_F(FlexConnectorTest, EndsAtTheEndsOfTheCoordinateRange)
{
    constexpr int32_t lo = INT32_MIN;
    constexpr int32_t hi = INT32_MAX;
    struct TCase {
        const char* Name;
        TRect BoxA; // empty: a free end at the corner
        TRect BoxB;
        bool Representable;
    };
    const TCase cases[] = {
        {"both at the lowest corner", {lo, lo, lo, lo}, {lo, lo, lo, lo}, true},
        {"lowest to origin", {lo, lo, lo, lo}, {0, 0, 0, 0}, false},
        {"lowest to highest", {lo, lo, lo, lo}, {hi, hi, hi, hi}, false},
        {"highest to lowest", {hi, hi, hi, hi}, {lo, lo, lo, lo}, false},
        {"almost the whole range", {lo + 1000, 0, lo + 1000, 0}, {-1000, 0, -1000, 0}, true},
        {"boxes at both ends", {lo, lo, lo + 10000, lo + 10000}, {hi - 10000, hi - 10000, hi, hi}, false},
        {"boxes near the lowest corner", {lo + 10000, lo + 10000, lo + 30000, lo + 30000},
            {lo + 80000, lo + 50000, lo + 100000, lo + 70000}, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TFlexControl* a = k.BoxA.IsEmpty() ? nullptr : NewBox("EdgeA", k.BoxA);
        TFlexControl* b = k.BoxB.IsEmpty() ? nullptr : NewBox("EdgeB", k.BoxB);
        const TPoint endA = a ? RightOf(a) : k.BoxA.TopLeft();
        const TPoint endB = b ? LeftOf(b) : k.BoxB.TopLeft();
        auto* c = TFlexConnector::Create(&Panel, Scheme(), Layer());
        c->LinkAProp->SetLinkedControl(a);
        c->LinkAProp->SetLinkPoint(endA);
        c->LinkBProp->SetLinkedControl(b);
        c->LinkBProp->SetLinkPoint(endB);
        c->Reroute();
        c->Reroute();
        ASSERT_GE(c->GetPointCount(), 2);
        if (k.Representable) {
            EXPECT_EQ(DocPoints(c).front(), endA);
            EXPECT_EQ(DocPoints(c).back(), endB);
        }
        if (a)
            MoveBox(a, 1000, 1000);
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.DeleteSelected();
        for (TFlexControl* box : {a, b})
            if (box)
                box->Free();
    }
}

// ---------------------------------------------------------------- registration

TEST(ShapeRegistration, StandardShapesLoadFromTheirObjectBlocks)
{
    for (const char* name : {"TFlexCurve", "TFlexConnector"}) {
        TFlexControlClass cls = FindControlClass(QString::fromLatin1(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(cls->ClassName(), name);
    }
    // The curve comes before the connector, as the standard order has it.
    const auto& classes = FlexControlClasses();
    const auto curve = std::find(classes.begin(), classes.end(), ControlClassOf<TFlexCurve>());
    const auto connector = std::find(classes.begin(), classes.end(), ControlClassOf<TFlexConnector>());
    EXPECT_LT(curve - classes.begin(), connector - classes.begin());
}

} // namespace

namespace {

// ---------------------------------------------------------------- orthogonal point editing

class FlexConnectorEditTest : public FlexConnectorTest {
protected:
    // A free connector on the given orthogonal path.
    TFlexConnector* FreePath(const TPointArray& points)
    {
        auto* c = TFlexConnector::Create(&Panel, Scheme(), Layer());
        TPointTypeArray types(points.size(), ptNode);
        types.back() = ptEndNode;
        c->SetPointsEx(points, types);
        c->SetRerouteMode(rmAlways);
        return c;
    }
    const TPointArray Stairs{{0, 0}, {20000, 0}, {20000, 20000}, {40000, 20000}, {40000, 40000}, {60000, 40000}};
};

TEST_F(FlexConnectorEditTest, PointsMovedPastTheEndsOfTheRangeStopThere)
{
    // A path as wide as the range, its points and segments dragged beyond it.
    constexpr int32_t far = 2000000000;
    const TPointArray wide{{0, 0}, {far, 0}, {far, far}, {0, far}, {0, 100}, {far, 100}};
    TFlexConnector* c = FreePath(wide);
    c->MoveEditPoint(2, {far, far}, false, false, {});
    c->MoveEditPoint(3, {-far, -far}, false, false, {});
    c->MoveSegmentPoint(2, 3, 0.5, {far, far});
    c->MoveSegmentPoint(1, 2, 0.5, {far, -far});
    const TPointArray p = DocPoints(c);
    ASSERT_EQ(p.size(), wide.size());
    for (size_t i = 0; i + 1 < p.size(); ++i)
        EXPECT_TRUE(p[i].X == p[i + 1].X || p[i].Y == p[i + 1].Y) << "segment " << i;
    c->Free();
}

TEST_F(FlexConnectorEditTest, MovedPointsKeepEverySegmentHorizontalOrVertical)
{
    struct TCase {
        const char* Name;
        int Index;
        TPoint Delta;
        TPointArray Expected;
        bool StopsRouting;
    };
    const TCase cases[] = {
        {"inner point", 2, {5000, 9000},
            {{0, 0}, {25000, 0}, {25000, 29000}, {40000, 29000}, {40000, 40000}, {60000, 40000}}, true},
        {"second point slides along the first segment", 1, {6000, 7000},
            {{0, 0}, {26000, 0}, {26000, 20000}, {40000, 20000}, {40000, 40000}, {60000, 40000}}, true},
        {"within 4 pixels of its old line it stays there", 2, {5000, 3000},
            {{0, 0}, {25000, 0}, {25000, 20000}, {40000, 20000}, {40000, 40000}, {60000, 40000}}, true},
        {"snaps onto the neighbour's line", 2, {0, -18500},
            {{0, 0}, {20000, 0}, {20000, 0}, {40000, 0}, {40000, 40000}, {60000, 40000}}, true},
        {"end point takes its neighbour along", 0, {0, 5000},
            {{0, 5000}, {20000, 5000}, {20000, 20000}, {40000, 20000}, {40000, 40000}, {60000, 40000}}, false},
    };
    for (const TCase& k : cases) {
        TFlexConnector* c = FreePath(Stairs);
        EXPECT_TRUE(c->MoveEditPoint(k.Index, k.Delta, false, false, {})) << k.Name;
        EXPECT_EQ(DocPoints(c), k.Expected) << k.Name;
        EXPECT_EQ(c->GetRerouteMode(), k.StopsRouting ? rmNever : rmAlways) << k.Name;
        c->Free();
    }
    // With three points the middle one stays.
    TFlexConnector* three = FreePath({{0, 0}, {20000, 0}, {20000, 20000}});
    EXPECT_FALSE(three->MoveEditPoint(1, {5000, 5000}, false, false, {}));
}

TEST_F(FlexConnectorEditTest, DraggingOrDeletingAnEndReleasesItsLinkUnlessThePanelKeepsLinks)
{
    for (const bool keep : {false, true}) {
        Panel.KeepLinksOnEdit = keep;
        TFlexConnector* c = ConnectAB();
        ASSERT_TRUE(c->MoveEditPoint(c->GetPointCount() - 1, {0, 9000}, false, false, {}));
        EXPECT_EQ(c->LinkBProp->LinkedControl() != nullptr, keep);
        if (c->GetPointCount() > 2) {
            c->DeletePoint(0);
            EXPECT_EQ(c->LinkAProp->LinkedControl() != nullptr, keep);
        }
        c->Free();
    }
}

TEST_F(FlexConnectorEditTest, InsertedPairsAndDeletions)
{
    TFlexConnector* c = FreePath(Stairs);
    // A pair of equal points on the segment nearest to the click.
    const int index = c->InsertNearestPoint({30000, 21000});
    ASSERT_EQ(index, 3);
    EXPECT_EQ(c->GetPoint(3), c->GetPoint(4));
    EXPECT_EQ(DocPoints(c)[3], (TPoint{30000, 20000}));
    EXPECT_EQ(c->GetRerouteMode(), rmNever);
    // A lone inner point is not deleted; one of an equal pair goes with its partner.
    c->DeletePoint(2);
    EXPECT_EQ(c->GetPointCount(), 8);
    c->DeletePoint(4);
    EXPECT_EQ(DocPoints(c), Stairs);
    // An end of a longer path goes alone.
    c->DeletePoint(5);
    EXPECT_EQ(c->GetPointCount(), 5);
    EXPECT_EQ(c->GetPointType(4), ptEndNode);
}

TEST_F(FlexConnectorEditTest, TheEndOfASingleEditRemovesCoincidentPairsBesideTheMovedSegment)
{
    Panel.SingleEditPoint = true;
    // Two straight runs broken by a coincident pair each, around a vertical segment.
    TFlexConnector* c = FreePath(
        {{0, 0}, {10000, 0}, {10000, 0}, {20000, 0}, {20000, 20000}, {30000, 20000}, {30000, 20000}, {40000, 20000}});
    c->BeginPointsEdit();
    ASSERT_TRUE(c->MoveSegmentPoint(3, 4, 0.5, {2000, 9000}));
    EXPECT_EQ(c->GetRerouteMode(), rmNever);
    c->EndPointsEdit();
    EXPECT_EQ(DocPoints(c), (TPointArray{{0, 0}, {22000, 0}, {22000, 20000}, {40000, 20000}}));
    EXPECT_EQ(PointTypes(c).back(), ptEndNode);
}

// A connector whose ends are linked to two other connectors, one of them
// linked to an ellipse, with a route that a new layout would change (four
// points where one laid out now has three).
TEST(FlexConnectorLoadTest, ConnectorsLinkedToConnectorsKeepTheirStoredRoutes)
{
    const QByteArray text =
        "document Document\n"
        "  ID = 1\n"
        "  Width = 320000\n"
        "  Height = 240000\n"
        "  Version = 170\n"
        "  object Layer1: TFlexLayer\n"
        "    ID = 4\n"
        "    Visible = Да\n"
        "  end\n"
        "  object Scheme1: TFlexScheme\n"
        "    ID = 3\n"
        "    Default = Да\n"
        "    object Connector: TFlexConnector\n"
        "      ID = 6\n"
        "      Left = 0\n"
        "      Top = 0\n"
        "      Width = 194168\n"
        "      Height = 49748\n"
        "      Layer = Layer1\n"
        "      PathPoints = {\n"
        "        0400000000000000000000000000000054C2000078F6020054C2000078F60200\n"
        "        14A3000000000001 }\n"
        "    end\n"
        "    object Ellipse: TFlexEllipse\n"
        "      ID = 18\n"
        "      Left = 36222\n"
        "      Top = -211184\n"
        "      Width = 17798\n"
        "      Height = 29336\n"
        "      Layer = Layer1\n"
        "      BeginAngle = 78020\n"
        "      EndAngle = 78020\n"
        "    end\n"
        "    object Connector: TFlexConnector\n"
        "      ID = 26\n"
        "      Left = 54020\n"
        "      Top = -196516\n"
        "      Width = 41748\n"
        "      Height = 194168\n"
        "      Layer = Layer1\n"
        "      PathPoints = {\n"
        "        0300000014A3000078F6020014A30000000000000000000000000000000001 }\n"
        "      LinkB = \\18:Ellipse\n"
        "    end\n"
        "    object Connector: TFlexConnector\n"
        "      ID = 8\n"
        "      Left = 0\n"
        "      Top = -2348\n"
        "      Width = 95768\n"
        "      Height = 2348\n"
        "      Layer = Layer1\n"
        "      PathPoints = {\n"
        "        0400000018760100000000001876010096040000000000009604000000000000\n"
        "        2C09000000000001 }\n"
        "      LinkA = \\26:Connector\n"
        "      LinkB = \\6:Connector\n"
        "    end\n"
        "  end\n"
        "end\n";
    TRecordingHost host;
    TFlexPanel loaded(&host);
    LoadDocumentBytes(loaded, text);
    EXPECT_EQ(SaveDocumentBytes(loaded, false).replace("\r\n", "\n").toStdString(), text.toStdString());
    const QByteArray binary = SaveDocumentBytes(loaded, true);
    TFlexPanel again(&host);
    LoadDocumentBytes(again, binary);
    EXPECT_EQ(SaveDocumentBytes(again, true), binary);
}

} // namespace
