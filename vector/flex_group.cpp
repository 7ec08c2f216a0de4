#include "vector/flex_group.h"

#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_utils.h"
#include "vector/flex_history.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnex {

namespace {

TRect ParentRelativeRect(const TFlexControl* c)
{
    return {c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight()};
}

bool IsHalfTurn(int32_t degrees) { return ((degrees % 360) + 360) % 360 == 180; }

} // namespace

void TFlexGroup::InitControl()
{
    NoOwnPaint = true;
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexGroup::SetDocRect(const TRect& rect)
{
    // A refit is a part of what changed the members: it records into their step.
    TFlexPanelHistory* history = !FRefitting && GetChildCount() > 0 && Owner() ? Owner()->History() : nullptr;
    const THistoryActionClass step = ActionClassOf<TPanelSizeMoveHistoryGroup>();
    const bool opened = history && history->BeginPanelGroup(step);
    TScopeGuard end([&] {
        if (opened)
            history->EndPanelGroup(step);
    });
    TFlexControl::SetDocRect(rect);
}

bool TFlexGroup::ChangeRecordsMore(TCustomProp* prop)
{
    // A new size rescales the members.
    return GetChildCount() > 0 && (prop == WidthProp || prop == HeightProp);
}

bool TFlexGroup::InHistoryProcess(const TFlexControl* control) const
{
    const THistory* history = Owner() ? Owner()->History() : nullptr;
    const TObject* source = history ? history->GetInProcessSource() : nullptr;
    if (!source)
        return false;
    if (source == control)
        return true;
    // A property action names the property: it counts for the object holding it.
    const auto* prop = dynamic_cast<const TCustomProp*>(source);
    return prop && prop->Owner() && prop->Owner()->Owner() == control;
}

void TFlexGroup::OffsetChildren(int32_t dx, int32_t dy)
{
    // Handlers told of a member's move may free members or the group: each
    // is watched, and what went is touched no more.
    TLiveGuard alive(LiveTracker());
    const TWatchedControls members({Children().begin(), Children().end()});
    for (size_t i = 0; i < members.Size() && alive; ++i) {
        const TLiveGuard& childAlive = members.Alive(i);
        if (!childAlive)
            continue;
        TFlexControl* child = members[i];
        child->BeginUpdate();
        TScopeGuard end([child, &childAlive] {
            if (childAlive)
                child->EndUpdate();
        });
        child->SetLeft(child->GetLeft() + dx);
        if (childAlive)
            child->SetTop(child->GetTop() + dy);
    }
}

void TFlexGroup::FitToChildren()
{
    if (FRefitting || FMovingChildren)
        return;
    if (GroupUpdateCounter() > 0) {
        FRefitPending = true;
        return;
    }
    if (GetChildCount() == 0)
        return; // an emptied group keeps its rect
    // Handlers told of the members' shift may free the group.
    TLiveGuard alive(LiveTracker());
    FRefitting = true;
    TScopeGuard refitted([this, &alive] {
        if (alive)
            FRefitting = false;
    });
    for (TFlexControl* child : Children())
        if (InHistoryProcess(child))
            return;
    TRect u = ParentRelativeRect(GetChild(0));
    for (int i = 1; i < GetChildCount(); ++i) {
        TRect r = ParentRelativeRect(GetChild(i));
        // A line without width or height still counts: it is one unit wide.
        if (r.Right == r.Left)
            ++r.Right;
        if (r.Bottom == r.Top)
            ++r.Bottom;
        u = UnionRect(u, r);
    }
    TRect doc = GetDocRect();
    if (u.Left != 0 || u.Top != 0) {
        OffsetChildren(-u.Left, -u.Top);
        if (!alive)
            return;
        doc = OffsetRect(doc, u.Left, u.Top);
        u = OffsetRect(u, -u.Left, -u.Top);
    }
    // Members reaching past the end of the range: the group ends there.
    const auto end = [](int32_t from, int32_t size) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + size, INT32_MIN, INT32_MAX));
    };
    SetDocRect({doc.Left, doc.Top, end(doc.Left, u.Right), end(doc.Top, u.Bottom)});
}

bool TFlexGroup::EndGroupUpdate()
{
    const bool ended = TFlexControl::EndGroupUpdate();
    if (ended && FRefitPending) {
        FRefitPending = false;
        FitToChildren();
    }
    return ended;
}

void TFlexGroup::PropBeforeChanged(TPropList* props, TCustomProp* prop)
{
    if (!InHistoryProcess(this)) {
        if ((prop == LeftProp || prop == TopProp) && !FMovingChildren) {
            FSavedRect = GetDocRect();
        } else if ((prop == WidthProp || prop == HeightProp) && !HasState(fsResizing) && !FRefitting) {
            FResizingByProp = true;
            BeginResize(GetDocRect().TopLeft());
        }
    }
    TFlexControl::PropBeforeChanged(props, prop);
}

void TFlexGroup::PropChanged(TPropList* props, TCustomProp* prop)
{
    // Handlers told of the members' changes may free members or the group:
    // the subtree is taken first, and what went is touched no more.
    TLiveGuard alive(LiveTracker());
    TWatchedControls members;
    auto takeMembers = [&](bool linkedOnly) {
        TPassControlRec rec;
        TFlexControl* c = BeginControlWalk(this, rec);
        for (c = c ? NextControlInWalk(rec) : nullptr; c; c = NextControlInWalk(rec)) {
            if (linkedOnly && c->GetLinkCount() == 0)
                continue;
            members.Add(c);
        }
    };
    if (!InHistoryProcess(this)) {
        if ((prop == LeftProp || prop == TopProp) && !FMovingChildren &&
            (!Parent() || Parent()->GroupUpdateCounter() == 0)) {
            // The attached connector ends of the subtree follow the move.
            FMovingChildren = true;
            TScopeGuard moved([this, &alive] {
                if (alive)
                    FMovingChildren = false;
            });
            const TRect doc = GetDocRect();
            // Wide: a group may go from one end of the coordinate range to the other.
            auto delta = [](int32_t from, int32_t to) {
                return static_cast<int32_t>(std::clamp<int64_t>(int64_t(from) - to, INT32_MIN, INT32_MAX));
            };
            const int32_t dx = delta(FSavedRect.Left, doc.Left);
            const int32_t dy = delta(FSavedRect.Top, doc.Top);
            takeMembers(true);
            for (size_t i = 0; i < members.Size() && alive; ++i) {
                TFlexControl* c = members[i];
                const TLiveGuard& memberAlive = members.Alive(i);
                if (!memberAlive || c->GetLinkCount() == 0)
                    continue;
                c->BeginUpdate();
                TScopeGuard end([c, &memberAlive] {
                    if (memberAlive)
                        c->EndUpdate();
                });
                c->SetLinkRect(OffsetRect(c->LinkRect(), dx, dy));
                if (memberAlive)
                    c->DoNotify(fnRect);
            }
        } else if ((prop == WidthProp || prop == HeightProp) && FResizingByProp) {
            TScopeGuard endResize([this, &alive] {
                if (!alive)
                    return;
                FResizingByProp = false;
                EndResize();
            });
            const TRect& rr = ResizeRect();
            if (GetChildCount() > 0 && !rr.IsEmpty()) {
                const double kx = static_cast<double>(GetWidth()) / rr.Width();
                const double ky = static_cast<double>(GetHeight()) / rr.Height();
                takeMembers(false);
                for (size_t i = 0; i < members.Size() && alive; ++i) {
                    TFlexControl* c = members[i];
                    if (!members.Alive(i))
                        continue;
                    const TRect& r = c->ResizeRect();
                    const TPoint& o = c->ResizeOrigin();
                    c->SetDocRect({static_cast<int32_t>(Round(r.Left * kx)) + o.X,
                        static_cast<int32_t>(Round(r.Top * ky)) + o.Y, static_cast<int32_t>(Round(r.Right * kx)) + o.X,
                        static_cast<int32_t>(Round(r.Bottom * ky)) + o.Y});
                }
            }
        }
    }
    // The members' guards go first, newest first.
    members.Clear();
    if (alive)
        TFlexControl::PropChanged(props, prop);
}

void TFlexGroup::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    for (TFlexControl* child : Children()) {
        TRect r;
        child->GetRefreshRect(paintX + child->GetLeft(), paintY + child->GetTop(), r);
        rect = UnionRect(rect, r);
    }
}

bool TFlexGroup::IsPointInside(int32_t x, int32_t y)
{
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (GetChild(i)->IsPointInside(x, y))
            return true;
    return false;
}

void TFlexGroup::Transform(const TTransformInfo& info)
{
    if (GetChildCount() == 0) {
        TFlexControl::Transform(info);
        return;
    }
    // A refit of its own: no refit from the children meanwhile, and the new
    // size does not rescale them. Handlers told of the members' shift or of
    // the new rectangle may free the group.
    TLiveGuard alive(LiveTracker());
    const bool wasRefitting = FRefitting;
    FRefitting = true;
    TScopeGuard refitted([this, &alive, wasRefitting] {
        if (alive)
            FRefitting = wasRefitting;
    });
    TRect u;
    for (int i = 0; i < GetChildCount(); ++i)
        u = i == 0 ? ParentRelativeRect(GetChild(i)) : UnionRect(u, ParentRelativeRect(GetChild(i)));
    OffsetChildren(-u.Left, -u.Top);
    if (!alive)
        return;
    const TRect doc = GetDocRect();
    u = OffsetRect(u, doc.Left, doc.Top);
    BeginTransform();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndTransform();
    });
    SetDocRect(u);
    if (alive)
        TransformLinkPoints(info);
}

void TFlexGroup::TransformAll(const TTransformInfo& info)
{
    if (InHistoryProcess(this))
        return;
    if (info.Mirror && Props().IsReadOnly(WidthProp))
        return;
    if (IsHalfTurn(info.Rotate) && Props().IsReadOnly(HeightProp))
        return;
    // Handlers told of the members' turn may free the group.
    TLiveGuard alive(LiveTracker());
    TRect before;
    bool pending = false;
    {
        BeginUpdate();
        TScopeGuard end([this, &alive] {
            if (alive)
                EndUpdate();
        });
        before = UpdateRect();
        TFlexControl::TransformAll(info);
        if (!alive)
            return;
        pending = PendingRect();
        SetPendingRect(false);
    }
    if (!alive || !pending)
        return;
    // One notification for the whole transform, carrying the rect from before it.
    BeginUpdate();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndUpdate();
    });
    SetUpdateRect(before);
    SetPendingRect(true);
}

} // namespace varnex
