/*
 * Lists the objects that link to a scheme object by walking its notify link, filtered by kind, and
 * finds the connector ends attached to it. CollectLinked does the walk shared by the four list
 * functions: it maps each link to its document object and skips the object itself and anything
 * being destroyed. It drops duplicates by a linear search while the list is short and by a set
 * once it reaches 16 entries.
 */
#include "scheme/vx_linked.h"

#include "platform/class_cast.h"
#include "scheme/vx_control_abstract.h"
#include "vector/link_props.h"
#include "vector/notify_link.h"

#include <algorithm>
#include <unordered_set>

namespace varnex {

namespace {

// The document object behind a notify link: the object itself, or the object
// whose property owns the link.
TFlexControl* ControlOfLink(TNotifyLink* link)
{
    // A link owned by a property resolves through its property list to that list's owner. Any
    // other owner gives null.
    TObject* owner = link ? link->Owner() : nullptr;
    if (auto* control = ClassCast<TFlexControl>(owner))
        return control;
    if (auto* prop = ClassCast<TCustomProp>(owner))
        if (TPropList* props = prop->Owner())
            return ClassCast<TFlexControl>(props->Owner());
    return nullptr;
}

template <class TKeep>
void CollectLinked(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear, TKeep keep)
{
    if (clear)
        list.clear();
    // A null or destroying control yields no links, so the list is at most cleared.
    TNotifyLink* notify = control && !control->HasState(fsDestroying) ? control->GetNotifyLink() : nullptr;
    const int count = notify ? notify->GetLinkCount() : 0;
    // Each object once: a long list is told from what it holds by a set.
    constexpr size_t setFrom = 16;
    std::unordered_set<TFlexControl*> listed;
    bool useSet = false;
    for (int i = 0; i < count; ++i) {
        TFlexControl* linked = ControlOfLink(notify->GetLink(i));
        if (!linked || linked == control || linked->HasState(fsDestroying) || !keep(linked))
            continue;
        // Once the list holds 16 entries, everything already in it seeds the set. When clear is
        // unset this includes entries from earlier calls, so later checks against them stay
        // constant-time.
        if (!useSet && list.size() >= setFrom) {
            listed.insert(list.begin(), list.end());
            useSet = true;
        }
        if (useSet ? listed.insert(linked).second : std::find(list.begin(), list.end(), linked) == list.end())
            list.push_back(linked);
    }
}

} // namespace

void GetLinkedControls(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear)
{
    CollectLinked(control, list, clear, [](TFlexControl*) { return true; });
}

void GetLinkedLabels(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear)
{
    CollectLinked(control, list, clear, [](TFlexControl* c) { return ClassCast<TVxLinkTextAbstract>(c); });
}

void GetLinkedPointsKZ(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear)
{
    CollectLinked(control, list, clear, [](TFlexControl* c) { return ClassCast<TVxPointKZAbstract>(c); });
}

void GetLinkedLabelsAndPointsKZ(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear)
{
    CollectLinked(control, list, clear,
        [](TFlexControl* c) { return ClassCast<TVxLinkTextAbstract>(c) || ClassCast<TVxPointKZAbstract>(c); });
}

void GetAttachedLineLinks(TFlexControl* control, std::vector<TLinkPointProp*>& list, bool clear)
{
    if (clear)
        list.clear();
    if (!control || control->HasState(fsDestroying))
        return;
    ForEachLinkTo(control, [&](TLinkProp& link, TFlexControl& owner) {
        auto* end = dynamic_cast<TLinkPointProp*>(&link);
        if (!end || !owner.IsConnector())
            return;
        TCustomProp* a = nullptr;
        TCustomProp* b = nullptr;
        owner.GetLinkProps(a, b);
        // Only the connector's own begin or end property counts, and an end already listed is not
        // added twice.
        if ((end == a || end == b) && std::find(list.begin(), list.end(), end) == list.end())
            list.push_back(end);
    });
}

QString GetControlClassCaption(TFlexControlClass cls)
{
    QString caption;
    // A null class, a class without a caption function, or a caption function that reports failure
    // all give an empty string.
    if (!cls || !cls->GetPaletteCaption || !cls->GetPaletteCaption(1, caption))
        return {};
    return caption;
}

} // namespace varnex
