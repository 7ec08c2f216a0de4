#include "platform/exceptions.h"
#include "vector/notify_link.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace varnex;

namespace {
struct Owner : TObject {};

struct Recorder {
    std::vector<std::pair<int, TNotifyLink*>> calls; // (code, source)
    TNotifyLinkEvent Handler()
    {
        return [this](TNotifyLink*, TNotifyLink* source, const TNotifyLinkInfo& info) {
            calls.push_back({info.Code, source});
        };
    }
};
} // namespace

TEST(NotifyLink, OwnerMustExist)
{
    try {
        TNotifyLink link(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Owner must exist");
    }
}

TEST(NotifyLink, CountsFromBothSides)
{
    Owner o;
    TNotifyLink a(&o), b(&o);
    EXPECT_EQ(a.LinkTo(&b), 1);
    EXPECT_EQ(a.LinkTo(&b), 2);
    ASSERT_EQ(b.GetLinkCount(), 1);
    EXPECT_EQ(b.GetLinkRefCount(0), 0); // b only knows a links to it
    EXPECT_EQ(b.LinkTo(&a), 1);          // b now links back
    EXPECT_EQ(a.UnlinkFrom(&b), 1);
    EXPECT_EQ(a.UnlinkFrom(&b), 0);
    // b still links to a: both pairs stay.
    EXPECT_EQ(a.GetLinkCount(), 1);
    EXPECT_EQ(b.GetLinkCount(), 1);
    EXPECT_EQ(b.UnlinkFrom(&a), 0);
    EXPECT_EQ(a.GetLinkCount(), 0);
    EXPECT_EQ(b.GetLinkCount(), 0);
    EXPECT_EQ(a.UnlinkFrom(&b), -1);
}

TEST(NotifyLink, NotifyReachesOnlyCountedLinksWithHandlers)
{
    Owner o;
    TNotifyLink source(&o), withHandler(&o), noHandler(&o), linksBack(&o);
    Recorder rec, recBack;
    withHandler.OnNotify = rec.Handler();
    linksBack.OnNotify = recBack.Handler();
    source.LinkTo(&withHandler);
    source.LinkTo(&noHandler);
    linksBack.LinkTo(&source); // source holds (0, linksBack): not told
    EXPECT_EQ(source.PropNotify(nullptr, true), 1);
    EXPECT_EQ(source.PropNotify(nullptr, false), 1);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0], std::make_pair(int(nlcPropBefore), &source));
    EXPECT_EQ(rec.calls[1].first, nlcPropAfter);
    EXPECT_TRUE(recBack.calls.empty());
}

TEST(NotifyLink, HandlerThatUnlinksDuringNotifyIsSafe)
{
    Owner o;
    TNotifyLink source(&o), a(&o), b(&o);
    int told = 0;
    a.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) {
        ++told;
        source.UnlinkFrom(&b);
        source.UnlinkFrom(&a);
    };
    b.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { ++told; };
    source.LinkTo(&a);
    source.LinkTo(&b);
    EXPECT_EQ(source.PropNotify(nullptr, false), 1);
    EXPECT_EQ(told, 1);
}

TEST(NotifyLink, DestructionTellsOwnThenLinkedFreeHandlersLastFirst)
{
    Owner o;
    std::vector<std::string> order;
    auto a = std::make_unique<TNotifyLink>(&o);
    TNotifyLink* const aRaw = a.get();
    TNotifyLink b(&o), c(&o);
    a->OnFreeNotify = [&](TNotifyLink*, TNotifyLink* src, const TNotifyLinkInfo& info) {
        EXPECT_EQ(src, nullptr);
        EXPECT_EQ(info.Code, nlcFree);
        order.push_back("a");
    };
    // b and c are told with a as the source; their own destruction at the end of
    // the test tells them again with no source.
    b.OnFreeNotify = [&](TNotifyLink*, TNotifyLink* src, const TNotifyLinkInfo&) {
        if (src)
            order.push_back(src == aRaw ? "b" : "b?");
    };
    c.OnFreeNotify = [&](TNotifyLink*, TNotifyLink* src, const TNotifyLinkInfo&) {
        if (src)
            order.push_back(src == aRaw ? "c" : "c?");
    };
    a->LinkTo(&b);
    c.LinkTo(a.get());
    a.reset();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(b.GetLinkCount(), 0);
    EXPECT_EQ(c.GetLinkCount(), 0);
}
