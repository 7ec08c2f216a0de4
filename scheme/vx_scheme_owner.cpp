/*
 * Finds the scheme side of a control's owner and makes automatic designations of the form prefix-n
 * by scanning the owner's whole document for the numbers already in use.
 */
#include "scheme/vx_scheme_owner.h"

#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"

#include <set>

namespace varnex {

IVxSchemeOwner* SchemeOwnerOf(const TFlexControl* control)
{
    // A null control gives null, and so does an owner that does not implement the interface.
    return control ? dynamic_cast<IVxSchemeOwner*>(control->Owner()) : nullptr;
}

QString NextFreeDesignationIn(const TFlexControlOwner* owner, const TFlexControl* control, const QString& prefix)
{
    const QString head = prefix + QLatin1Char('-');
    std::set<int64_t> taken;
    std::vector<TFlexControl*> stack;
    if (owner) {
        for (TFlexControl* root :
            {static_cast<TFlexControl*>(owner->Schemes()), static_cast<TFlexControl*>(owner->Layers())})
            if (root)
                stack.push_back(root);
        // When the owner keeps neither schemes nor layers, its root controls are scanned.
        if (stack.empty())
            stack = owner->RootControls();
    }
    while (!stack.empty()) {
        TFlexControl* c = stack.back();
        stack.pop_back();
        // Children are pushed before the control is skipped, so the control's own children still
        // count.
        stack.insert(stack.end(), c->Children().begin(), c->Children().end());
        if (c == control)
            continue;
        const QString name = c->GetName();
        if (!name.startsWith(head, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // Only a tail that parses fully as a positive number counts; "Q-0" and "Q-x" are ignored.
        const qlonglong n = name.mid(head.size()).toLongLong(&ok);
        if (ok && n > 0)
            taken.insert(n);
    }
    // With {1, 2, 4} taken the walk stops at 3; with nothing taken, including when there is no
    // owner, it gives 1.
    int64_t next = 1;
    for (int64_t n : taken) {
        if (n != next)
            break;
        ++next;
    }
    return head + QString::number(next);
}

QString AutoDesignationIn(const TFlexControlOwner* owner, const TFlexControl* control)
{
    if (AppOptions.EmptyName || !control)
        return {};
    const QString caption = GetControlClassCaption(control->ControlClass());
    if (caption.isEmpty())
        return {};
    const QString prefix = DesignationPrefixes.Values(caption).trimmed();
    if (prefix.isEmpty())
        return {};
    return AppOptions.AutoIndexName ? NextFreeDesignationIn(owner, control, prefix) : prefix;
}

} // namespace varnex
