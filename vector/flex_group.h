#pragma once

// A user group: an object whose only drawing is its children. Its rect always
// encloses its children (it refits when one of them moves or arrives); moving
// it carries the attached connector ends of its subtree along; a new Width or
// Height rescales the children proportionally; a transform turns the whole
// group with one rect notification.

#include "vector/flex_control.h"

namespace varnex {

class TFlexGroup : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexGroup, TFlexControl)
public:
    // Fits the rect to the union of the children (the children are moved so
    // that the union starts at the group's top-left). Only marked as pending
    // while a group update is open.
    void FitToChildren();

    bool ResizingByProp() const { return FResizingByProp; }
    bool MovingChildren() const { return FMovingChildren; }
    bool Refitting() const { return FRefitting; }
    bool RefitPending() const { return FRefitPending; }
    const TRect& SavedRect() const { return FSavedRect; }

    void Transform(const TTransformInfo& info) override;
    void PropBeforeChanged(TPropList* props, TCustomProp* prop) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    // The two react to the position and the size only.
    using PlainPropHooksOf = TFlexGroup;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;
    bool IsGroup() override { return true; }
    bool EndGroupUpdate() override;
    bool IsPointInside(int32_t x, int32_t y) override;
    void TransformAll(const TTransformInfo& info) override;
    // A new rect moves and resizes the members too: one step of the history.
    void SetDocRect(const TRect& rect) override;
    bool ChangeRecordsMore(TCustomProp* prop) override;

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override;

private:
    // The owner's history is undoing or redoing this very object (or one of its properties).
    bool InHistoryProcess(const TFlexControl* control) const;
    // Moves every child by (dx, dy) inside its own update bracket.
    void OffsetChildren(int32_t dx, int32_t dy);

    bool FResizingByProp = false;
    bool FMovingChildren = false;
    bool FRefitting = false;
    TRect FSavedRect;
    bool FRefitPending = false;
};

} // namespace varnex
