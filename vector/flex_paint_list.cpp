/*
 * Saves the panel's scroll origin, scale and paint clip in records and restores them when a nested
 * paint ends; the first record is kept and reused, later ones are appended and freed.
 */
#include "vector/flex_paint_list.h"

#include "vector/flex_panel.h"

#include <algorithm>

namespace varnex {

TFlexPaintList::TFlexPaintList(TFlexPanel* panel) : FPanel(panel)
{
    FList.push_back(std::make_unique<TFlexPaintState>());
    FList.front()->First = true;
}

TFlexPaintState* TFlexPaintList::BeginPaintState(TFlexControl* control)
{
    TFlexPaintState* state = nullptr;
    if (!FFirstInUse) {
        state = FList.front().get();
        FFirstInUse = true;
    } else {
        FList.push_back(std::make_unique<TFlexPaintState>());
        state = FList.back().get();
    }
    state->Control = control;
    state->Origin = FPanel->FScrollOrigin;
    state->Scale = FPanel->FScale;
    state->PaintClipRect = FPanel->FPaintClipRect;
    return state;
}

void TFlexPaintList::EndPaintState(TFlexPaintState* state)
{
    auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& s) { return s.get() == state; });
    // A null or unknown record, or the first one while it is free, changes nothing; an erased
    // record must not be used again.
    if (!state || it == FList.end() || (state->First && !FFirstInUse))
        return;
    FPanel->FScrollOrigin = state->Origin;
    FPanel->FScale = state->Scale;
    FPanel->FPaintClipRect = state->PaintClipRect;
    if (state->First) {
        state->Control = nullptr;
        FFirstInUse = false;
    } else {
        FList.erase(it);
    }
}

} // namespace varnex
