#include "vector/notify_link.h"

#include "platform/exceptions.h"

#include <algorithm>

namespace varnex {

TNotifyLink::TNotifyLink(TObject* owner) : FOwner(owner)
{
    if (!owner)
        throw EInvalidOperation(QStringLiteral("Owner must exist"));
}

TNotifyLink::~TNotifyLink() { DestroyNotify(); }

int TNotifyLink::IndexOfLink(const TNotifyLink* other) const
{
    for (size_t i = 0; i < FLinks.size(); ++i)
        if (FLinks[i].Link == other)
            return static_cast<int>(i);
    return -1;
}

TNotifyLink* TNotifyLink::GetLink(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FLinks[static_cast<size_t>(index)].Link;
}

int TNotifyLink::GetLinkRefCount(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FLinks[static_cast<size_t>(index)].Count;
}

int TNotifyLink::LinkTo(TNotifyLink* other)
{
    if (FDestroying || !other || other == this || other->FDestroying)
        return 0;
    const int i = IndexOfLink(other);
    if (i >= 0)
        return ++FLinks[static_cast<size_t>(i)].Count;
    FLinks.push_back({1, other});
    if (other->IndexOfLink(this) < 0)
        other->FLinks.push_back({0, this});
    return 1;
}

void TNotifyLink::RemovePair(const TNotifyLink* other)
{
    const int i = IndexOfLink(other);
    if (i >= 0)
        FLinks.erase(FLinks.begin() + i);
}

int TNotifyLink::UnlinkFrom(TNotifyLink* other)
{
    const int i = IndexOfLink(other);
    if (i < 0)
        return -1;
    auto& pair = FLinks[static_cast<size_t>(i)];
    if (pair.Count > 0)
        --pair.Count;
    const int count = pair.Count;
    if (count == 0) {
        const int j = other->IndexOfLink(this);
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
    // Handlers may link or unlink: walk a snapshot and re-check each target.
    std::vector<TNotifyLink*> targets;
    targets.reserve(FLinks.size());
    for (const auto& pair : FLinks)
        if (pair.Count >= 1)
            targets.push_back(pair.Link);
    int told = 0;
    for (TNotifyLink* target : targets) {
        const int i = IndexOfLink(target);
        if (i < 0 || FLinks[static_cast<size_t>(i)].Count < 1)
            continue;
        if (!target->OnNotify || target->FDestroying)
            continue;
        target->OnNotify(target, this, info);
        ++told;
        if (FDestroying)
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
    while (!FLinks.empty()) {
        TNotifyLink* other = FLinks.back().Link;
        FLinks.pop_back();
        if (other->IndexOfLink(this) >= 0) {
            if (other->OnFreeNotify && !other->FDestroying)
                other->OnFreeNotify(other, this, info);
            other->RemovePair(this);
        }
    }
}

} // namespace varnex
