#include "platform/exceptions.h"
#include "vector/notify_link.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
    EXPECT_EQ(b.LinkTo(&a), 1);         // b now links back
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

namespace {

// A document object with its own link, freed as a whole by a handler.
struct TLinkedObject : TObject {
    TNotifyLink Link{this};
};

// A notifier and three linked objects a, b, c, each on the heap; the handlers
// write who was told and who heard of a free, and one handler frees something.
class NotifyLinkFreeing : public ::testing::Test {
protected:
    void SetUp() override
    {
        Objects["source"] = std::make_unique<TLinkedObject>();
        for (const char* name : {"a", "b", "c"}) {
            Objects[name] = std::make_unique<TLinkedObject>();
            TNotifyLink& link = Objects[name]->Link;
            // The handler goes on with its own state after the action, even
            // when the action freed the link that holds it.
            link.OnNotify = [this, name](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) {
                Told += name;
                if (auto it = Actions.find(name); it != Actions.end())
                    it->second();
                Returned += name;
            };
            link.OnFreeNotify = [this, name](TNotifyLink*, TNotifyLink* source, const TNotifyLinkInfo&) {
                if (source)
                    Freed += name;
            };
            Source().LinkTo(&link);
        }
    }
    TNotifyLink& Source() { return Objects["source"]->Link; }
    void Free(const std::string& name) { Objects.erase(name); }

    std::map<std::string, std::unique_ptr<TLinkedObject>> Objects;
    std::map<std::string, std::function<void()>> Actions;
    std::string Told;     // the names told, in order
    std::string Returned; // the names whose handler returned, in order
    std::string Freed;    // the names told that a linked object went
};

} // namespace

TEST_F(NotifyLinkFreeing, HandlerFreesTheNotifiersOwner)
{
    Actions["a"] = [this] { Free("source"); };
    EXPECT_EQ(Source().PropNotify(nullptr, false), 1);
    EXPECT_EQ(Told, "a");
    EXPECT_EQ(Freed, "cba"); // the source told every linked object that it went
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(Objects[name]->Link.GetLinkCount(), 0) << name;
}

TEST_F(NotifyLinkFreeing, HandlerFreesAnObjectNotYetTold)
{
    Actions["a"] = [this] { Free("b"); };
    EXPECT_EQ(Source().PropNotify(nullptr, false), 2);
    EXPECT_EQ(Told, "ac");
    EXPECT_EQ(Source().GetLinkCount(), 2);
}

TEST_F(NotifyLinkFreeing, HandlerFreesTheObjectBeingTold)
{
    Actions["b"] = [this] { Free("b"); };
    EXPECT_EQ(Source().PropNotify(nullptr, false), 3);
    EXPECT_EQ(Told, "abc");
    EXPECT_EQ(Returned, "abc");
    EXPECT_EQ(Source().GetLinkCount(), 2);
}

TEST_F(NotifyLinkFreeing, HandlerFreesEveryObject)
{
    Actions["a"] = [this] {
        Free("c");
        Free("b");
        Free("a");
        Free("source");
    };
    EXPECT_EQ(Source().PropNotify(nullptr, false), 1);
    EXPECT_EQ(Told, "a");
    EXPECT_TRUE(Objects.empty());
}

// A handler notifies again; inside, a handler frees the notifier: both the
// inner and the outer notification stop there.
TEST_F(NotifyLinkFreeing, NestedNotificationFreesTheNotifier)
{
    bool nested = false;
    Actions["a"] = [this, &nested] {
        if (!std::exchange(nested, true)) {
            EXPECT_EQ(Source().PropNotify(nullptr, true), 2);
        }
    };
    Actions["b"] = [this] { Free("source"); };
    Source().PropNotify(nullptr, false);
    EXPECT_EQ(Told, "aab");
    EXPECT_EQ(Objects.count("source"), 0u);
}

// A handler that links a new object during a notification: only the objects
// linked when it began are told.
TEST_F(NotifyLinkFreeing, ObjectLinkedDuringNotificationIsNotTold)
{
    Actions["a"] = [this] {
        if (Objects.count("d"))
            return;
        Free("b");
        Objects["d"] = std::make_unique<TLinkedObject>();
        Objects["d"]->Link.OnNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { Told += "d"; };
        Source().LinkTo(&Objects["d"]->Link);
    };
    EXPECT_EQ(Source().PropNotify(nullptr, false), 2);
    EXPECT_EQ(Told, "ac");
    EXPECT_EQ(Source().PropNotify(nullptr, false), 3);
    EXPECT_EQ(Told, "acacd");
}

// While a link goes, the free handler of a linked object frees that object,
// or another one still to be told.
TEST_F(NotifyLinkFreeing, FreeHandlerFreesLinkedObjects)
{
    Objects["c"]->Link.OnFreeNotify = [this](TNotifyLink*, TNotifyLink* source, const TNotifyLinkInfo&) {
        if (source) {
            Freed += "c";
            Free("c");
            Free("a");
        }
    };
    Free("source");
    EXPECT_EQ(Freed, "cb");
    EXPECT_EQ(Objects.size(), 1u);
    EXPECT_EQ(Objects["b"]->Link.GetLinkCount(), 0);
}
