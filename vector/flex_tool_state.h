#pragma once

// The editor panel's tools. Each tool mode is a small state object that takes
// the mouse and the keys while it is current and says when it is done; the
// panel keeps one current state and shows its Mode() as ToolMode. A new tool
// is a new class: a derived panel hands out its own states for a mode
// (TFlexPanel::CreateToolState) or makes one current (TFlexPanel::SetToolState).
//
// The panel calls a state in this order: CanEnter, Enter, then any number of
// MouseDown, Track, MouseUp and KeyDown, and Leave when another state takes
// over. A state may make another one current from any of its handlers; the
// panel keeps it alive until the handler returns. Asked for from Enter or
// Leave, another state is made current once the change under way is through.

#include "platform/cursors.h"
#include "vector/flex_tool_types.h"

namespace varnex {

class TFlexPanel;

class TFlexToolState {
public:
    explicit TFlexToolState(TFlexPanel& panel) : FPanel(panel) {}
    virtual ~TFlexToolState() = default;
    TFlexToolState(const TFlexToolState&) = delete;
    TFlexToolState& operator=(const TFlexToolState&) = delete;

    TFlexPanel& Panel() const { return FPanel; }

    // The panel's ToolMode while this state is current.
    virtual int Mode() const = 0;
    // A gesture runs from a press of the left button to its release: no other
    // gesture starts meanwhile, and Escape takes it back.
    virtual bool IsGesture() const { return false; }
    // Whether the panel may make the state current now (false: it stays in
    // the state it is in).
    virtual bool CanEnter() { return true; }
    virtual void Enter() {}
    // Another state takes over. cancelled: the gesture is being taken back
    // (its history step is undone afterwards), nothing of it is to be applied.
    virtual void Leave(bool cancelled) { (void)cancelled; }
    // The left button was pressed (the panel holds the position, the shift
    // state and the press point; a double click has ssDouble in shift).
    virtual void MouseDown(TShiftState shift) { (void)shift; }
    // The mouse moved, or a key changed the shift state at the same position.
    virtual void Track() {}
    // The left button was released: true when the state is done, the panel
    // then goes to ReturnMode(). A state that goes on (drawing a line point by
    // point) answers false.
    virtual bool MouseUp() { return ReturnMode() >= 0; }
    // The mode the state goes back to when it is done or taken back; -1: it
    // does not end by itself (the idle tools).
    virtual int ReturnMode() const { return -1; }
    // A key was pressed: true when the state took it (the panel then does
    // nothing else with it; otherwise Escape takes a gesture back).
    virtual bool KeyDown(int key, TShiftState shift)
    {
        (void)key;
        (void)shift;
        return false;
    }
    // The cursor the state shows (OnUpdateCursor may change it).
    virtual int Cursor() { return crDefault; }
    // The state ends (back to PrevToolMode) when an object leaves the selection.
    virtual bool EndsOnUnselect() const { return false; }
    // The points of the edit-point object are shown and hit while it is current.
    virtual bool ShowsEditPoints() const { return false; }

private:
    TFlexPanel& FPanel;
};

} // namespace varnex
