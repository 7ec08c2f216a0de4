#pragma once

// A group of objects carried by a drag from one panel onto another. While it
// is over a panel the group lives in that panel's active scheme; over no panel
// it is kept, detached, by its holder panel.

#include "platform/geometry.h"

namespace varnex {

class TFlexControl;
class TFlexPanel;

class TFlexDragObject {
public:
    TFlexDragObject() = default;
    // Ends the drag: a group that was not dropped is taken out of any
    // document and freed.
    ~TFlexDragObject();
    TFlexDragObject(const TFlexDragObject&) = delete;
    TFlexDragObject& operator=(const TFlexDragObject&) = delete;

    TFlexControl* DragGroup = nullptr;
    // The mouse position minus the group's top-left when the drag started (document units).
    TPoint DragOffset;
    TFlexPanel* DragHolder = nullptr;

    // Whether panel can take the group: it needs an active scheme and an
    // active layer that is visible and not read-only.
    static bool CanDropOn(TFlexPanel* panel);
    // Puts the group into the panel's active scheme and layer with its
    // top-left at the client point (x, y) less DragOffset. False, and nothing
    // changed, when the panel cannot take it.
    bool DropOnPanel(TFlexPanel* panel, int32_t x, int32_t y);
    // Takes the group out of the panel it is over into the holder panel:
    // unselected, on no layer, every object with ID 0, at (0, 0).
    void DetachGroup();
};

} // namespace varnex
