/*
 * Unit tests for the vector module's helpers: an id pool that keeps used ids as sorted inclusive
 * ranges, notify links counted from both sides, unit scaling, text, hex and array helpers, and
 * class and rectangle helpers. The NotifyLinkFreeing fixture keeps heap objects in a map so that
 * any handler can free one by name during a notification. It also records, in order, which
 * handlers ran, which returned and which heard of a free. The random id-pool test checks the pool
 * against a boolean array after every step.
 */
#include "platform/exceptions.h"
#include "vector/id_pool.h"
#include "vector/notify_link.h"
#include "vector/text_utils.h"
#include "vector/units.h"

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <utility>
#include <string>
#include <memory>
#include <map>
#include <functional>
#include <gtest/gtest.h>

using namespace varnex;

namespace {
// Claims each id in turn on a fresh pool and returns the flat range list; a refused claim fails
// the test with the id shown.
std::vector<int32_t> PoolOf(std::initializer_list<int32_t> ids)
{
    TIdPool pool;
    for (int32_t id : ids)
        EXPECT_TRUE(pool.ClaimId(id)) << id;
    return pool.Ranges();
}
} // namespace

// Ranges() lists inclusive first/last pairs. AllocId takes the lowest id not in use and joins it
// to its neighbours: with 1, 2 and 5 used, 3 extends [1,2] to [1,3] but cannot reach 5, giving {1,
// 3, 5, 5}.
TEST(IdPool, AllocTakesTheLowestFreeIdAndMerges)
{
    struct Case {
        std::initializer_list<int32_t> used;
        int32_t expected;
        std::vector<int32_t> ranges;
    } cases[] = {
        {{}, 1, {1, 1}},
        {{2, 3, 4, 5}, 1, {1, 5}},
        {{3, 4}, 1, {1, 1, 3, 4}},
        {{1, 2, 4}, 3, {1, 4}},
        {{1, 2, 5}, 3, {1, 3, 5, 5}},
    };
    for (const auto& c : cases) {
        TIdPool pool;
        for (int32_t id : c.used)
            pool.ClaimId(id);
        EXPECT_EQ(pool.AllocId(), c.expected);
        EXPECT_EQ(pool.Ranges(), c.ranges);
    }
}

TEST(IdPool, ClaimMergesExtendsOrInserts)
{
    EXPECT_EQ(PoolOf({1, 3, 2}), (std::vector<int32_t>{1, 3}));    // closes a gap
    EXPECT_EQ(PoolOf({5, 6, 4}), (std::vector<int32_t>{4, 6}));    // extends down
    EXPECT_EQ(PoolOf({5, 9, 7}), (std::vector<int32_t>{5, 5, 7, 7, 9, 9}));
    TIdPool pool;
    EXPECT_TRUE(pool.ClaimId(7));
    EXPECT_FALSE(pool.ClaimId(7));
    EXPECT_FALSE(pool.ClaimId(0));
    EXPECT_FALSE(pool.ClaimId(-3));
    EXPECT_FALSE(pool.IdInUse(0));
}

// FreeId undoes claims three ways: from [1,4], freeing 3 splits it into [1,2],[4,4], freeing 4
// drops [4,4], and freeing 1 shrinks [1,2] to [2,2]. Freeing an id not in use returns false.
TEST(IdPool, FreeShrinksSplitsAndRemoves)
{
    TIdPool pool;
    for (int32_t id : {1, 2, 4})
        pool.ClaimId(id);
    EXPECT_EQ(pool.AllocId(), 3);
    EXPECT_EQ(pool.Ranges(), (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(pool.FreeId(3)); // inner id splits
    EXPECT_EQ(pool.Ranges(), (std::vector<int32_t>{1, 2, 4, 4}));
    EXPECT_TRUE(pool.FreeId(4)); // single-id range disappears
    EXPECT_TRUE(pool.FreeId(1)); // an end shrinks
    EXPECT_EQ(pool.Ranges(), (std::vector<int32_t>{2, 2}));
    EXPECT_FALSE(pool.FreeId(1));
    EXPECT_FALSE(pool.FreeId(0));
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(pool.IdInUse(id), id == 2) << id;
}

TEST(IdPool, AgreesWithASetOverRandomOperations)
{
    TIdPool pool;
    std::vector<bool> used(64, false);
    // A fixed seed and a multiply-add step give the same sequence on every run, so any failure
    // repeats.
    uint32_t seed = 12345;
    for (int step = 0; step < 5000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const int32_t id = static_cast<int32_t>((seed >> 16) % 63) + 1;
        switch ((seed >> 8) % 3) {
        case 0:
            ASSERT_EQ(pool.ClaimId(id), !used[id]);
            used[id] = true;
            break;
        case 1:
            ASSERT_EQ(pool.FreeId(id), used[id]);
            used[id] = false;
            break;
        default: {
            int32_t lowest = 1;
            while (lowest < 64 && used[lowest])
                ++lowest;
            if (lowest < 64) {
                ASSERT_EQ(pool.AllocId(), lowest);
                used[lowest] = true;
            }
        }
        }
        const auto& r = pool.Ranges();
        // At odd i, r[i-1] and r[i] are one range's first and last, checked as first <= last. At
        // even i they are a last and the next first, checked as last + 1 < first, so [1,2],[3,3]
        // fails because adjacent ranges must be merged.
        for (size_t i = 1; i < r.size(); ++i) // sorted, neither overlapping nor touching
            ASSERT_LT(r[i - 1] + (i % 2 == 0 ? 1 : 0), r[i] + (i % 2 == 0 ? 0 : 1));
        for (int32_t k = 1; k < 64; ++k)
            ASSERT_EQ(pool.IdInUse(k), used[k]) << k;
    }
}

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
    // LinkTo returns a's own count for b after the call, which is 2 on the second link. Meanwhile
    // b holds one entry for a, with a count of 0 on its own side.
    EXPECT_EQ(a.LinkTo(&b), 1);
    EXPECT_EQ(a.LinkTo(&b), 2);
    ASSERT_EQ(b.GetLinkCount(), 1);
    EXPECT_EQ(b.GetLinkRefCount(0), 0); // b only knows a links to it
    EXPECT_EQ(b.LinkTo(&a), 1);          // b now links back
    // UnlinkFrom returns the count left on a's side, and -1 once the pair is gone from both links.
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

// PropNotify tells a link only when the notifier's count for it is positive and it has an OnNotify
// handler, and returns how many it told: here only withHandler, so 1 each time.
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

// a's handler removes both entries while they are being notified; b, not yet told, is skipped and
// the call returns 1.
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

// Destroying a first calls its own OnFreeNotify with no source, then the free handlers of linked
// objects with a as source, last linked first: c before b. Unlike PropNotify, this reaches c,
// whose link to a has count 0 on a's side. Afterwards neither b nor c keeps an entry for a.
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
    // Creates source, then a, b and c, each linked to it in that order, so PropNotify tells a, b,
    // c and destroying source reports the free to c, b, a.
    void SetUp() override
    {
        Objects["source"] = std::make_unique<TLinkedObject>();
        for (const char* name : {"a", "b", "c"}) {
            Objects[name] = std::make_unique<TLinkedObject>();
            TNotifyLink& link = Objects[name]->Link;
            // The handler goes on with its own state after the action, even
            // when the action freed the link that holds it.
            link.OnNotify = [this, name](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) {
                // Told grows before the action and Returned after it, so a test can see whether a
                // handler got past an action that freed its own link.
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
    // Erasing destroys the object and its link, which sends that link's free notifications; an
    // unknown name erases nothing.
    void Free(const std::string& name) { Objects.erase(name); }

    std::map<std::string, std::unique_ptr<TLinkedObject>> Objects;
    std::map<std::string, std::function<void()>> Actions;
    std::string Told;  // the names told, in order
    std::string Returned; // the names whose handler returned, in order
    std::string Freed; // the names told that a linked object went
};

} // namespace

// Freeing source inside a's handler stops the notification after one object; source's destruction
// told c, b, a and left each of them with no links.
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
    // b frees itself in its own handler, yet that handler returns, c is still told and the return
    // value counts all three.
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
    // The flag lets a start only one nested notification. It tells a again, which does nothing
    // more, then b, whose action frees source. So the inner call returns 2 and the outer stops
    // after a, giving aab.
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
    // On its first run a frees b and links a new d, so the running notification tells only c after
    // a and returns 2. The next notification tells a, c and d, and the guard keeps a from adding d
    // twice.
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
    // While source is destroyed, c's free handler frees c and a. c was told first and b next,
    // while a, already gone, is never told, leaving b alone with no links.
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

TEST(Units, ScaleRoundsLikeMulDiv)
{
    // The cases fit value × scale / 100000 with halves rounded away from zero: 1500 × 100 gives
    // 1.5, so 2, and -1500 gives -2. RemoveScale inverts it, 3 × 100000 / 300 = 1000, and a zero
    // scale gives -1.
    EXPECT_EQ(ApplyScale(1000, 100), 1);
    EXPECT_EQ(ApplyScale(1500, 100), 2);
    EXPECT_EQ(ApplyScale(500, 100), 1);
    EXPECT_EQ(ApplyScale(-1500, 100), -2);
    EXPECT_EQ(ApplyScale(4000, 250), 10);
    EXPECT_EQ(RemoveScale(1, 100), 1000);
    EXPECT_EQ(RemoveScale(3, 300), 1000);
    EXPECT_EQ(RemoveScale(1, 0), -1); // no division by zero
    EXPECT_EQ(PixelsToUnits(7), 7000);
    EXPECT_EQ(UnitsToPixels(-1999), -1);
    EXPECT_EQ(UnitsToPixels(1999), 1);
}

TEST(TextHelpers, StartsWithQuotesAndFields)
{
    EXPECT_TRUE(TextStartsWith("endpoint", "end"));
    EXPECT_TRUE(TextStartsWith("end", "endpoint")); // n is the shorter length
    EXPECT_TRUE(TextStartsWith("", "object"));
    EXPECT_FALSE(TextStartsWith("End", "end"));

    // Quotes are expected for a leading ( or {, or for any space, tab or apostrophe; a ( further
    // in, non-ASCII letters and an empty value need none.
    struct Q {
        const char* text;
        bool quote;
    } quotes[] = {{"(a", true}, {"{a", true}, {"a b", true}, {"a\tb", true}, {"it's", true},
                  {"abc", false}, {"Кабель", false}, {"a(b", false}, {"", false}};
    for (const auto& q : quotes)
        EXPECT_EQ(ValueNeedsQuotes(QString::fromUtf8(q.text)), q.quote) << q.text;

    // Fields are numbered from 1 and empty ones count, so field 3 of a,b,,d is empty and field 4
    // is d; field 0 or one past the end gives an empty string.
    EXPECT_EQ(NthWord("a,b,,d", 1, ','), "a");
    EXPECT_EQ(NthWord("a,b,,d", 3, ','), "");
    EXPECT_EQ(NthWord("a,b,,d", 4, ','), "d");
    EXPECT_EQ(NthWord("a,b,,d", 5, ','), "");
    EXPECT_EQ(NthWord("a,b", 0, ','), "");
}

TEST(TextHelpers, HexPairsRoundTripEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const QString pair = ByteToHexPair(static_cast<uint8_t>(b));
        ASSERT_EQ(pair, QString::asprintf("%02X", b));
        EXPECT_EQ(HexPairToByte(pair[0], pair[1]), b);
    }
    EXPECT_THROW(HexPairToByte('G', '0'), EConvertError);
    EXPECT_THROW(HexPairToByte('0', 'a'), EConvertError);
}

TEST(TextHelpers, InvariantFloatUnderACommaLocale)
{
    QTemporaryDir dir;
    // A numeric locale with a decimal comma is needed. If de_DE.UTF-8 is missing, it is built with
    // localedef into the temporary directory and found through LOCPATH; otherwise the test is
    // skipped.
    bool active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!active && QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")}) == 0) {
        setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
        active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    if (!active)
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(FloatToInvariantText(2.5), "2.5");
    EXPECT_DOUBLE_EQ(InvariantTextToFloat("2.5"), 2.5);
    EXPECT_THROW(InvariantTextToFloat("2,5"), EConvertError);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
}

TEST(ArrayHelpers, IndexOfAndLowerBound)
{
    const int32_t a[] = {1, 3, 3, 7};
    // IndexOf gives the first match, or -1 when the value is absent or the array is null.
    // IndexOfFrom starts at its third argument, so 3 from index 2 finds 2 and 1 from index 1 finds
    // nothing.
    EXPECT_EQ(IntArrayIndexOf(3, a, 4), 1);
    EXPECT_EQ(IntArrayIndexOfFrom(3, a, 2, 4), 2);
    EXPECT_EQ(IntArrayIndexOfFrom(1, a, 1, 4), -1);
    EXPECT_EQ(IntArrayIndexOf(9, a, 4), -1);
    EXPECT_EQ(IntArrayIndexOf(1, nullptr, 4), -1);
    // LowerBound gives the first index whose value is not below the key, the count if there is
    // none, and 0 for a null array: 4 gives 3.
    EXPECT_EQ(IntListLowerBound(0, a, 4), 0);
    EXPECT_EQ(IntListLowerBound(3, a, 4), 1);
    EXPECT_EQ(IntListLowerBound(4, a, 4), 3);
    EXPECT_EQ(IntListLowerBound(8, a, 4), 4);
    EXPECT_EQ(IntListLowerBound(8, nullptr, 4), 0);
}

namespace {
struct TBase : TObject {
    VARNEX_CLASS(TBase, TObject)
};
struct TDerived : TBase {
    VARNEX_CLASS(TDerived, TBase)
};
} // namespace

TEST(ClassHelpers, InheritanceAndRectangles)
{
    EXPECT_TRUE(ClassInheritsFrom(TDerived::StaticClass(), TBase::StaticClass()));
    EXPECT_TRUE(ClassInheritsFrom(TBase::StaticClass(), TBase::StaticClass()));
    EXPECT_FALSE(ClassInheritsFrom(TBase::StaticClass(), TDerived::StaticClass()));
    EXPECT_FALSE(ClassInheritsFrom(nullptr, TBase::StaticClass()));
    TDerived d;
    EXPECT_STREQ(d.ClassName(), "TDerived");
    // NormalizeRect orders each coordinate pair, turning (10, 8, 2, 3) into (2, 3, 10, 8), whose
    // width is 10 - 2 = 8 and height 8 - 3 = 5.
    EXPECT_EQ(NormalizeRect(Rect(10, 8, 2, 3)), Rect(2, 3, 10, 8));
    EXPECT_EQ(RectWidth(Rect(2, 3, 10, 8)), 8);
    EXPECT_EQ(RectHeight(Rect(2, 3, 10, 8)), 5);
}
