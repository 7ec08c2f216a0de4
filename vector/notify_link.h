#pragma once

// Two-way notification links between document objects and properties.

#include "platform/object.h"

#include <cstdint>
#include <functional>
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
    TCustomProp* Prop = nullptr;       // codes 2 and 3
    TFlexControl* Control = nullptr;   // code 4
    int32_t Notify = 0;                // code 4: the TFlexNotify value
};

class TNotifyLink;
using TNotifyLinkEvent = std::function<void(TNotifyLink* Sender, TNotifyLink* Source, const TNotifyLinkInfo& Info)>;

// A two-way counted link between objects. A link to another link makes this one
// notify the other; the other knows who links to it (a pair with count 0).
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
    int GetLinkCount() const { return static_cast<int>(FLinks.size()); }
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
    void DestroyNotify();
    void RemovePair(const TNotifyLink* other);

    TObject* FOwner;
    std::vector<TPair> FLinks;
    bool FDestroying = false;
};

} // namespace varnex
