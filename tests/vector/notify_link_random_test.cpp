// Random sequences of linking, unlinking, notifying and freeing, where the
// handlers themselves link, unlink, notify again and free objects (the
// notifier, the object being told, others), checked under the sanitizers: no
// freed link is touched, and the pairs of the links that remain stay two-way.
#include "vector/notify_link.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace varnex;

namespace {

class TLinked : public TObject {
public:
    explicit TLinked(int id) : Id(id) {}
    int Id;
    TNotifyLink Link{this};
};

class TLinkWorld {
public:
    explicit TLinkWorld(unsigned seed) : FRng(seed)
    {
        for (int i = 0; i < 12; ++i)
            Make();
    }

    void Step()
    {
        switch (Pick(6)) {
        case 0: Make(); break;
        case 1:
        case 2:
            if (TLinked* a = Any())
                if (TLinked* b = Any())
                    a->Link.LinkTo(&b->Link);
            break;
        case 3:
            if (TLinked* a = Any())
                if (TLinked* b = Any())
                    a->Link.UnlinkFrom(&b->Link);
            break;
        case 4:
            if (TLinked* a = Any()) {
                TNotifyLinkInfo info;
                info.Code = nlcControlNotify;
                a->Link.Notify(info);
            }
            break;
        case 5:
            if (TLinked* a = Any())
                Free(a->Id);
            break;
        }
    }

    // Every link left: each pair has its counterpart in the other link, which
    // is one of the live objects.
    void CheckPairs() const
    {
        std::map<const TNotifyLink*, const TLinked*> live;
        for (const auto& [id, o] : FObjects)
            live[&o->Link] = o.get();
        for (const auto& [id, o] : FObjects) {
            const TNotifyLink& link = o->Link;
            for (int i = 0; i < link.GetLinkCount(); ++i) {
                TNotifyLink* other = link.GetLink(i);
                ASSERT_TRUE(live.count(other)) << "object " << id << " keeps a pair with a freed link";
                ASSERT_GE(other->IndexOfLink(&link), 0) << "object " << id << " has a one-way pair";
                ASSERT_GE(link.GetLinkRefCount(i), 0);
            }
        }
    }

    int Alive() const { return static_cast<int>(FObjects.size()); }

private:
    int Pick(int n) { return static_cast<int>(FRng() % static_cast<unsigned>(n)); }

    TLinked* Any()
    {
        if (FObjects.empty())
            return nullptr;
        auto it = FObjects.begin();
        std::advance(it, Pick(static_cast<int>(FObjects.size())));
        return it->second.get();
    }

    void Make()
    {
        const int id = FNextId++;
        auto o = std::make_unique<TLinked>(id);
        TNotifyLink* link = &o->Link;
        link->OnNotify = [this, id](TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo&) {
            EXPECT_EQ(sender->Owner(), Find(id));
            EXPECT_NE(source, nullptr);
            React(id, source);
        };
        link->OnFreeNotify = [this, id](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) {
            if (FDepth < 3 && Pick(4) == 0)
                if (TLinked* other = Any(); other && other->Id != id && !other->Link.Destroying())
                    Free(other->Id);
        };
        FObjects[id] = std::move(o);
    }

    TLinked* Find(int id) const
    {
        auto it = FObjects.find(id);
        return it == FObjects.end() ? nullptr : it->second.get();
    }

    // A handler of object id told by source: does something to the world.
    void React(int id, TNotifyLink* source)
    {
        if (FDepth >= 4)
            return;
        ++FDepth;
        switch (Pick(9)) {
        case 0: // frees itself
            Free(id);
            break;
        case 1: // frees the notifier's owner
            Free(static_cast<TLinked*>(source->Owner())->Id);
            break;
        case 2: // frees someone else
            if (TLinked* o = Any())
                Free(o->Id);
            break;
        case 3: // notifies again from the notifier
        {
            TNotifyLinkInfo info;
            info.Code = nlcControlNotify;
            source->Notify(info);
            break;
        }
        case 4: // unlinks the notifier from itself
            if (TLinked* self = Find(id))
                source->UnlinkFrom(&self->Link);
            break;
        case 5: // links something new to the notifier
            Make();
            if (TLinked* o = Any())
                source->LinkTo(&o->Link);
            break;
        case 6: // notifies from itself
            if (TLinked* self = Find(id)) {
                TNotifyLinkInfo info;
                info.Code = nlcControlNotify;
                self->Link.Notify(info);
            }
            break;
        default: break;
        }
        --FDepth;
    }

    void Free(int id)
    {
        auto it = FObjects.find(id);
        if (it == FObjects.end() || it->second->Link.Destroying())
            return;
        // Out of the map first: the free handlers see only live objects.
        std::unique_ptr<TLinked> gone = std::move(it->second);
        FObjects.erase(it);
        gone.reset();
    }

    std::mt19937 FRng;
    std::map<int, std::unique_ptr<TLinked>> FObjects;
    int FNextId = 0;
    int FDepth = 0;
};

} // namespace

TEST(NotifyLinkRandom, HandlersThatLinkUnlinkNotifyAndFreeAtRandom)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TLinkWorld world(seed);
        for (int step = 0; step < 300 && world.Alive() > 0; ++step) {
            world.Step();
            world.CheckPairs();
            if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
                return;
        }
    }
}

// One hub that hundreds of objects link to and that links back to some: the
// hub's long list keeps an index and leaves holes where pairs go. Against a
// plain model of the hub's pairs in their order: every link, unlink, free
// and notification keeps the order, the counts and who is told.
TEST(NotifyLinkRandom, LongListKeepsItsOrderThroughLinksUnlinksAndFrees)
{
    struct TModelPair {
        TLinked* Object;
        int Count; // the hub's count to the object
    };
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
        auto hubObject = std::make_unique<TLinked>(-1);
        TLinked& hub = *hubObject;
        std::vector<std::unique_ptr<TLinked>> objects;
        std::vector<TModelPair> model;
        std::vector<int> told;
        int nextId = 0;
        auto modelFind = [&model](const TLinked* o) {
            return std::find_if(model.begin(), model.end(), [o](const TModelPair& p) { return p.Object == o; });
        };
        for (int step = 0; step < 3000; ++step) {
            const size_t action = pick(10);
            if (action < 4 || objects.empty()) { // a new object links to the hub
                auto o = std::make_unique<TLinked>(nextId++);
                const int id = o->Id;
                o->Link.OnNotify = [&told, id](
                                       TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { told.push_back(id); };
                o->Link.LinkTo(&hub.Link);
                model.push_back({o.get(), 0});
                objects.push_back(std::move(o));
            } else if (action < 6) { // the hub links to (or again to) an object
                TLinked* o = objects[pick(objects.size())].get();
                hub.Link.LinkTo(&o->Link);
                ++modelFind(o)->Count;
            } else if (action < 7) { // the hub unlinks from an object
                TLinked* o = objects[pick(objects.size())].get();
                auto it = modelFind(o);
                // The object still links to the hub: the pair stays, with the hub's count less one.
                ASSERT_EQ(hub.Link.UnlinkFrom(&o->Link), std::max(0, it->Count - 1));
                it->Count = std::max(0, it->Count - 1);
            } else if (action < 9) { // an object goes
                const size_t i = pick(objects.size());
                model.erase(modelFind(objects[i].get()));
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            } else { // the hub tells the objects it links to
                told.clear();
                TNotifyLinkInfo info;
                info.Code = nlcControlNotify;
                hub.Link.Notify(info);
                std::vector<int> expected;
                for (const TModelPair& p : model)
                    if (p.Count > 0)
                        expected.push_back(p.Object->Id);
                ASSERT_EQ(told, expected) << "step " << step;
            }
            if (step % 50 != 0)
                continue;
            ASSERT_EQ(hub.Link.GetLinkCount(), static_cast<int>(model.size())) << "step " << step;
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(hub.Link.GetLink(static_cast<int>(i)), &model[i].Object->Link) << "step " << step;
                ASSERT_EQ(hub.Link.GetLinkRefCount(static_cast<int>(i)), model[i].Count) << "step " << step;
                ASSERT_EQ(hub.Link.IndexOfLink(&model[i].Object->Link), static_cast<int>(i)) << "step " << step;
            }
        }
        // The hub goes: every object still there keeps no pair.
        objects.resize(objects.size() / 2);
        hubObject.reset();
        for (const auto& o : objects)
            ASSERT_EQ(o->Link.GetLinkCount(), 0);
    }
}
