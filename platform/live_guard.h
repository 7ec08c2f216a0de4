#pragma once

// Lets a method that calls out (events, notifications) learn whether its own
// object was freed by what it called, so that it touches nothing afterwards.
//
//     class TThing { ... TLiveTracker FLive; };
//
//     void TThing::Change()
//     {
//         TLiveGuard alive(FLive);
//         OnChanging(this);   // may free this
//         if (!alive)
//             return;
//         ...
//     }
//
// Guards are stack objects: those of one tracker nest like the calls that make
// them. A tracker that is destroyed tells every guard still open on it.

namespace varnex {

class TLiveGuard;

class TLiveTracker {
public:
    TLiveTracker() = default;
    TLiveTracker(const TLiveTracker&) = delete;
    TLiveTracker& operator=(const TLiveTracker&) = delete;
    inline ~TLiveTracker();

private:
    friend class TLiveGuard;
    TLiveGuard* FGuards = nullptr;
};

// The guard takes itself out of the tracker's chain when it goes, so the
// address it leaves there never outlives it; g++ 12 cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
class [[nodiscard]] TLiveGuard {
public:
    explicit TLiveGuard(TLiveTracker& tracker) : FTracker(&tracker), FPrev(tracker.FGuards) { tracker.FGuards = this; }
    ~TLiveGuard()
    {
        if (FTracker)
            FTracker->FGuards = FPrev;
    }
    TLiveGuard(const TLiveGuard&) = delete;
    TLiveGuard& operator=(const TLiveGuard&) = delete;

    // The tracker's object still exists.
    explicit operator bool() const { return FTracker != nullptr; }

private:
    friend class TLiveTracker;
    TLiveTracker* FTracker;
    TLiveGuard* FPrev;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TLiveTracker::~TLiveTracker()
{
    for (TLiveGuard* guard = FGuards; guard; guard = guard->FPrev)
        guard->FTracker = nullptr;
}

} // namespace varnex
