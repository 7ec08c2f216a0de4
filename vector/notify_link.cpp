#include "vector/notify_link.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <atomic>

namespace varnex {

namespace {
std::atomic<uint64_t> LinkSerials{0};
// A list of more pairs than this keeps an index of them.
constexpr size_t IndexedLinks = 16;
} // namespace

TNotifyLink::TNotifyLink(TObject* owner) : FOwner(owner), FSerial(++LinkSerials)
{
    if (!owner)
        throw EInvalidOperation(QStringLiteral("Owner must exist"));
}

TNotifyLink::~TNotifyLink()
{
    DestroyNotify();
    // Calls in progress on this link (a notification whose handler freed it)
    // learn that it is gone.
    for (TLiveFrame* frame = FFrames; frame; frame = frame->Prev)
        frame->Link = nullptr;
}

int TNotifyLink::SlotOf(const TNotifyLink* other) const
{
    if (!other)
        return -1;
    if (FIndex) {
        const auto it = FIndex->find(other);
        return it == FIndex->end() ? -1 : it->second;
    }
    for (size_t i = 0; i < FLinks.size(); ++i)
        if (FLinks[i].Link == other)
            return static_cast<int>(i);
    return -1;
}

void TNotifyLink::Compact() const
{
    if (FHoles == 0)
        return;
    std::erase_if(FLinks, [](const TPair& pair) { return pair.Link == nullptr; });
    FHoles = 0;
    if (FIndex)
        for (size_t i = 0; i < FLinks.size(); ++i)
            (*FIndex)[FLinks[i].Link] = static_cast<int>(i);
}

int TNotifyLink::IndexOfLink(const TNotifyLink* other) const
{
    Compact();
    return SlotOf(other);
}

TNotifyLink* TNotifyLink::GetLink(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    Compact();
    return FLinks[static_cast<size_t>(index)].Link;
}

int TNotifyLink::GetLinkRefCount(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    Compact();
    return FLinks[static_cast<size_t>(index)].Count;
}

int TNotifyLink::LinkTo(TNotifyLink* other)
{
    if (FDestroying || !other || other == this || other->FDestroying)
        return 0;
    const int i = SlotOf(other);
    if (i >= 0)
        return ++FLinks[static_cast<size_t>(i)].Count;
    AddPair(1, other);
    if (other->SlotOf(this) < 0)
        other->AddPair(0, this);
    return 1;
}

void TNotifyLink::AddPair(int count, TNotifyLink* other)
{
    FLinks.push_back({count, other});
    if (FIndex) {
        FIndex->emplace(other, static_cast<int>(FLinks.size()) - 1);
    } else if (FLinks.size() > IndexedLinks) {
        FIndex = std::make_unique<std::unordered_map<const TNotifyLink*, int>>();
        FIndex->reserve(FLinks.size() * 2);
        for (size_t i = 0; i < FLinks.size(); ++i)
            if (FLinks[i].Link)
                FIndex->emplace(FLinks[i].Link, static_cast<int>(i));
    }
}

void TNotifyLink::RemovePair(const TNotifyLink* other)
{
    const int i = SlotOf(other);
    if (i < 0)
        return;
    if (!FIndex) {
        FLinks.erase(FLinks.begin() + i);
        return;
    }
    FIndex->erase(other);
    if (static_cast<size_t>(i) + 1 == FLinks.size()) {
        FLinks.pop_back();
    } else {
        FLinks[static_cast<size_t>(i)] = {0, nullptr};
        ++FHoles;
    }
    while (!FLinks.empty() && !FLinks.back().Link) {
        FLinks.pop_back();
        --FHoles;
    }
    if (FHoles > IndexedLinks && FHoles > FLinks.size() / 2)
        Compact();
}

int TNotifyLink::UnlinkFrom(TNotifyLink* other)
{
    const int i = SlotOf(other);
    if (i < 0)
        return -1;
    auto& pair = FLinks[static_cast<size_t>(i)];
    if (pair.Count > 0)
        --pair.Count;
    const int count = pair.Count;
    if (count == 0) {
        const int j = other->SlotOf(this);
        if (j < 0 || other->FLinks[static_cast<size_t>(j)].Count == 0) {
            RemovePair(other);
            other->RemovePair(this);
        }
    }
    return count;
}

int TNotifyLink::Notify(const TNotifyLinkInfo& info)
{
    if (FDestroying)
        return 0;
    // Handlers may link, unlink or free: walk a snapshot and re-check each
    // target. A target still paired with this link is alive (a freed link leaves
    // its pairs), and its serial tells it from a new link at a freed one's address.
    struct TTarget {
        TNotifyLink* Link;
        uint64_t Serial;
    };
    std::vector<TTarget> targets;
    targets.reserve(FLinks.size());
    for (const auto& pair : FLinks)
        if (pair.Link && pair.Count >= 1)
            targets.push_back({pair.Link, pair.Link->FSerial});
    TLiveFrame self(*this);
    int told = 0;
    for (const TTarget& target : targets) {
        const int i = SlotOf(target.Link);
        if (i < 0 || FLinks[static_cast<size_t>(i)].Count < 1 || target.Link->FSerial != target.Serial)
            continue;
        if (!target.Link->OnNotify || target.Link->FDestroying)
            continue;
        // The handler runs from a copy: it may free the link that holds it.
        const TNotifyLinkEvent handler = target.Link->OnNotify;
        handler(target.Link, this, info);
        ++told;
        // Freed by the handler, or being freed: nothing more is told.
        if (!self.Link || FDestroying)
            break;
    }
    return told;
}

int TNotifyLink::ControlNotify(TFlexControl* control, TFlexNotify kind)
{
    TNotifyLinkInfo info;
    info.Code = nlcControlNotify;
    info.Control = control;
    info.Notify = static_cast<int32_t>(kind);
    return Notify(info);
}

int TNotifyLink::PropNotify(TCustomProp* prop, bool before)
{
    TNotifyLinkInfo info;
    info.Code = before ? nlcPropBefore : nlcPropAfter;
    info.Prop = prop;
    return Notify(info);
}

void TNotifyLink::DestroyNotify()
{
    if (FDestroying)
        return;
    FDestroying = true;
    TNotifyLinkInfo info;
    info.Code = nlcFree;
    if (OnFreeNotify)
        OnFreeNotify(this, nullptr, info);
    // A link in the list is alive: one that is freed meanwhile (by a free
    // handler) leaves this list too.
    while (!FLinks.empty()) {
        TNotifyLink* other = FLinks.back().Link;
        FLinks.pop_back();
        if (!other) {
            --FHoles;
            continue;
        }
        if (FIndex)
            FIndex->erase(other);
        if (other->SlotOf(this) >= 0) {
            TLiveFrame frame(*other);
            if (other->OnFreeNotify && !other->FDestroying) {
                const TNotifyLinkEvent handler = other->OnFreeNotify;
                handler(other, this, info);
            }
            if (frame.Link)
                other->RemovePair(this);
        }
    }
}

} // namespace varnex
