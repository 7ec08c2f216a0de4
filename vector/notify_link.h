#pragma once

// Two-way notification links between document objects and properties.

#include "platform/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace varnex {

class TCustomProp;
class TFlexControl;
enum TFlexNotify : int32_t;

enum : int32_t {
    nlcFree = 1,          // a linked object is being freed
    nlcPropBefore = 2,    // a property is about to change
    nlcPropAfter = 3,     // a property has changed
    nlcControlNotify = 4, // a document object notifies
};

struct TNotifyLinkInfo {
    int32_t Code = 0;
    TCustomProp* Prop = nullptr;     // codes 2 and 3
    TFlexControl* Control = nullptr; // code 4
    int32_t Notify = 0;              // code 4: the TFlexNotify value
};

class TNotifyLink;
using TNotifyLinkEvent = std::function<void(TNotifyLink* Sender, TNotifyLink* Source, const TNotifyLinkInfo& Info)>;

// A two-way counted link between objects. A link to another link makes this one
// notify the other; the other knows who links to it (a pair with count 0).
//
// A handler may free anything during a notification or a free notice: the
// sending link, its owner, the link being told or another linked object. A
// freed link leaves every pair at once, so only linked objects that are still
// there are told, and a call in progress stops touching a link once it is gone.
class TNotifyLink {
public:
    // Raises EInvalidOperation "Owner must exist" without an owner.
    explicit TNotifyLink(TObject* owner);
    ~TNotifyLink();
    TNotifyLink(const TNotifyLink&) = delete;
    TNotifyLink& operator=(const TNotifyLink&) = delete;

    TObject* Owner() const { return FOwner; }
    bool Destroying() const { return FDestroying; }

    // Returns the new count of this link to other (0 while destroying).
    int LinkTo(TNotifyLink* other);
    // Returns the new count, or -1 when not linked.
    int UnlinkFrom(TNotifyLink* other);
    int IndexOfLink(const TNotifyLink* other) const;
    int GetLinkCount() const { return static_cast<int>(FLinks.size() - FHoles); }
    TNotifyLink* GetLink(int index) const;
    int GetLinkRefCount(int index) const;

    // Tells every linked object with a count of at least 1; returns how many were told.
    int Notify(const TNotifyLinkInfo& info);
    int ControlNotify(TFlexControl* control, TFlexNotify kind);
    int PropNotify(TCustomProp* prop, bool before);

    TNotifyLinkEvent OnNotify;
    TNotifyLinkEvent OnFreeNotify;

private:
    struct TPair {
        int Count;
        TNotifyLink* Link;
    };
    // Marks a call in progress on a link; Link becomes null when the link is
    // freed during the call. Frames of one link nest like the calls that make them.
    struct TLiveFrame {
        explicit TLiveFrame(TNotifyLink& link) : Link(&link), Prev(link.FFrames) { link.FFrames = this; }
        ~TLiveFrame()
        {
            if (Link)
                Link->FFrames = Prev;
        }
        TLiveFrame(const TLiveFrame&) = delete;
        TLiveFrame& operator=(const TLiveFrame&) = delete;
        TNotifyLink* Link;
        TLiveFrame* Prev;
    };
    void DestroyNotify();
    void AddPair(int count, TNotifyLink* other);
    void RemovePair(const TNotifyLink* other);
    // The slot of other's pair in FLinks, -1 when there is none.
    int SlotOf(const TNotifyLink* other) const;
    // The pairs without the holes, in their order; the index follows.
    void Compact() const;

    TObject* FOwner;
    // The pairs in the order they were made. A long list (an object many
    // lines link to) keeps an index of its slots and leaves a hole (a null
    // link) where a pair goes, so that neither a look-up nor a removal walks
    // it; the holes go when they outnumber the pairs, or when the pairs are
    // asked for by their position.
    mutable std::vector<TPair> FLinks;
    mutable std::unique_ptr<std::unordered_map<const TNotifyLink*, int>> FIndex;
    mutable size_t FHoles = 0;
    bool FDestroying = false;
    TLiveFrame* FFrames = nullptr;
    // Unique for the run: a link made at the address of a freed one differs.
    uint64_t FSerial;
};

} // namespace varnex
