#pragma once

// The smallest owner of document objects: a history, the ID pool and the
// objects without a parent, and a log of what the objects tell it. Objects,
// elements and labels can be built, edited and undone against it without an
// editor panel. It makes no objects from stored blocks: a redo of a creation
// brings nothing back.

#include "vector/flex_control.h"
#include "vector/flex_control_owner.h"
#include "vector/flex_history.h"

#include <utility>
#include <vector>

namespace varnex::test {

class TSmallOwner : public TFlexControlOwner {
public:
    TSmallOwner() : FHistory(this) { FHistory.SetActive(true); }
    ~TSmallOwner() override
    {
        FHistory.Clear();
        FHistory.DisableRecording();
        while (!FRootControls.empty())
            FRootControls.back()->Free();
    }

    TFlexPanelHistory* History() const override { return &FHistory; }
    void DoNotify(TFlexControl* control, TFlexNotify notify) override { Notices.emplace_back(control, notify); }
    bool InvalidateControl(TFlexControl* control) override
    {
        Invalidated.push_back(control);
        return false;
    }

    // What the objects told, in order.
    std::vector<std::pair<TFlexControl*, TFlexNotify>> Notices;
    std::vector<TFlexControl*> Invalidated;

private:
    mutable TFlexPanelHistory FHistory;
};

} // namespace varnex::test
