// Clearing a whole document: every object is freed and told so once, those
// who listen hear of each end, objects that refer to one another across
// schemes go without touching what went before them, and a handler that
// frees objects while the document goes leaves nothing behind.
#include "flex_test_util.h"
#include "vector/flex_group.h"
#include "vector/flex_utils.h"
#include "vector/notify_link.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexDocumentClearTest : public FlexPanelTest {
protected:
    // Two schemes: a group of three boxes and a box on the first, a box on the
    // second; each scheme's last box refers to the other scheme.
    void MakeDocument()
    {
        auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
        group->SetName("group");
        for (int i = 0; i < 3; ++i) {
            auto* c = TTestBox::Create(&Panel, group, Layer());
            c->SetDocRect({i * 10000, 0, i * 10000 + 5000, 5000});
            c->SetName(QStringLiteral("inner%1").arg(i));
        }
        auto* first = NewObject(nullptr, {0, 20000, 5000, 25000});
        first->SetName("first");
        auto* scheme2 = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        auto* second = TTestBox::Create(&Panel, scheme2, Layer());
        second->SetName("second");
        first->SetReference(scheme2);
        second->SetReference(Scheme());
    }
    std::set<QString> Names()
    {
        std::set<QString> names;
        for (TFlexControl* c : AllObjects())
            names.insert(c->GetName());
        return names;
    }
    std::vector<TFlexControl*> AllObjects()
    {
        std::vector<TFlexControl*> all;
        TPassControlRec rec;
        for (TFlexControl* root :
            {static_cast<TFlexControl*>(Panel.Schemes()), static_cast<TFlexControl*>(Panel.Layers())})
            for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
                if (c != root)
                    all.push_back(c);
        return all;
    }
};

TEST_F(FlexDocumentClearTest, EveryObjectIsToldOfItsEndOnceAndGoingParentsHearNothing)
{
    MakeDocument();
    const std::set<QString> names = Names();
    ASSERT_EQ(names.size(), 9u); // 2 schemes, 1 layer, group, 3 inner, first, second
    auto* inner = Scheme()->GetChild(0)->GetChild(1);
    TNotifyLink watcher(&Panel);
    int innerFreed = 0;
    watcher.OnFreeNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
        innerFreed += info.Code == nlcFree;
    };
    inner->GetNotifyLink()->LinkTo(&watcher);
    std::map<QString, int> destroyed;
    std::vector<std::pair<QString, TFlexNotify>> others;
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
        if (n == fnDestroyed)
            ++destroyed[c->GetName()];
        else
            others.emplace_back(c ? c->GetName() : QString("-"), n);
    };
    int linkDestroyed = 0;
    TNotifyLink panelWatcher(&Panel);
    Panel.NotifyLink()->LinkTo(&panelWatcher);
    panelWatcher.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
        linkDestroyed += info.Code == nlcControlNotify && info.Notify == fnDestroyed;
    };
    Host.Invalidated.clear();
    Host.InvalidatedAll = 0;

    Panel.ClearDocument();
    Panel.OnNotify = nullptr;

    EXPECT_EQ(Panel.Schemes()->GetChildCount(), 0);
    EXPECT_EQ(Panel.Layers()->GetChildCount(), 0);
    for (const QString& name : names)
        EXPECT_EQ(destroyed[name], 1) << name.toStdString();
    EXPECT_EQ(destroyed.size(), names.size());
    EXPECT_EQ(linkDestroyed, 9);
    EXPECT_EQ(innerFreed, 1);
    // Only the containers that stay are told of their children leaving.
    for (const auto& [name, notify] : others) {
        EXPECT_TRUE(name == "Document" || name == "Layers" || name == "-") << name.toStdString() << " " << notify;
    }
    // Repainted as a whole, not object by object.
    EXPECT_GE(Host.InvalidatedAll, 1);
    EXPECT_LE(Host.Invalidated.size(), 2u);
    EXPECT_TRUE(Panel.Modified);

    // The panel goes on as before.
    Panel.NewDocument();
    MakeDocument();
    EXPECT_EQ(Names(), names);
}

TEST_F(FlexDocumentClearTest, AHandlerThatFreesObjectsWhileTheDocumentGoesLeavesNothingBehind)
{
    for (const char* victim : {"inner0", "inner2", "group", "first", "second"}) {
        SCOPED_TRACE(victim);
        Panel.NewDocument();
        MakeDocument();
        // When any object is told of its end, the victim (if still there) goes too.
        Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
            if (n != fnDestroyed || c->GetName() == victim)
                return;
            for (TFlexControl* other : AllObjects())
                if (other->GetName() == victim && !other->HasState(fsDestroying)) {
                    other->Free();
                    break;
                }
        };
        Panel.ClearDocument();
        Panel.OnNotify = nullptr;
        EXPECT_EQ(Panel.Schemes()->GetChildCount(), 0);
        EXPECT_EQ(Panel.Layers()->GetChildCount(), 0);
        EXPECT_TRUE(Panel.RootControls().empty());
    }
}

// A parent freed with its children while no one listens and nothing is
// recorded: the children leave it untold, yet their places are repainted
// (one may lie outside the parent) and their IDs are free again.
TEST_F(FlexDocumentClearTest, ChildrenOfAFreedParentAreRepaintedAndTheirIdsFreed)
{
    Panel.History()->SetActive(false);
    ClientOfThePagesSize();
    auto* parent = NewObject(nullptr, {0, 0, 10000, 10000});
    auto* inside = NewObject(parent, {1000, 1000, 2000, 2000});
    auto* outside = NewObject(parent, {100000, 100000, 110000, 110000});
    const uint32_t ids[] = {parent->GetID(), inside->GetID(), outside->GetID()};
    Host.Invalidated.clear();
    parent->Free();
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
    for (uint32_t id : ids)
        EXPECT_EQ(Panel.FindControlByID(id), nullptr);
    const TRect outsideClient = Panel.DocToClientRect({100000, 100000, 110000, 110000});
    bool repainted = false;
    for (const TRect& r : Host.Invalidated)
        repainted = repainted || (r.Left <= outsideClient.Left && r.Right >= outsideClient.Right &&
                                     r.Top <= outsideClient.Top && r.Bottom >= outsideClient.Bottom);
    EXPECT_TRUE(repainted);
    // A new object may take any of the freed IDs again.
    auto* again = NewObject();
    EXPECT_LE(again->GetID(), *std::max_element(std::begin(ids), std::end(ids)));
}

} // namespace
