#pragma once

// The panel's own tools, one class per tool mode. A derived panel's tool may
// derive from one of them and change what it needs (a line drawn point by
// point is a point drag that goes on after a release).

#include "vector/flex_tool_state.h"

namespace varnex {

// 0: idle selection tool; a press selects, moves, starts a band or creates.
class TFlexSelectTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmSelect; }
    void Enter() override;
    void MouseDown(TShiftState shift) override;
    void Track() override;
    int Cursor() override;
};

// What the rubber bands share: the band runs from the press to the mouse.
class TFlexBandTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    bool IsGesture() const override { return true; }
    void Enter() override;
    void Track() override;
    int ReturnMode() const override;
};

// 1: rubber-band selection; leaving it toggles the objects in the band.
class TFlexSelectBandTool : public TFlexBandTool {
public:
    using TFlexBandTool::TFlexBandTool;
    int Mode() const override { return ftmSelecting; }
    void Leave(bool cancelled) override;
};

// 2: idle zoom tool.
class TFlexZoomTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmZoom; }
    void Enter() override;
    void MouseDown(TShiftState shift) override;
    int Cursor() override;
};

// 3: zoom band; leaving it zooms to the band, or by two on a click.
class TFlexZoomBandTool : public TFlexBandTool {
public:
    using TFlexBandTool::TFlexBandTool;
    int Mode() const override { return ftmZooming; }
    void Enter() override;
    void Leave(bool cancelled) override;
    int ReturnMode() const override;
    int Cursor() override;
};

// 4: hovering over the selection.
class TFlexMoveHoverTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmMove; }
    void MouseDown(TShiftState shift) override;
    void Track() override;
    int ReturnMode() const override;
    int Cursor() override { return crSizeAll; }
    bool EndsOnUnselect() const override { return true; }
};

// 5: moving the selection: one "Size/move" step.
class TFlexMoveTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmMoving; }
    bool IsGesture() const override { return true; }
    void Enter() override;
    void Leave(bool cancelled) override;
    void Track() override;
    int ReturnMode() const override;
    int Cursor() override { return crSizeAll; }
    bool EndsOnUnselect() const override { return true; }
};

// 6: hovering over a resize marker.
class TFlexResizeHoverTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmResize; }
    void MouseDown(TShiftState shift) override;
    void Track() override;
    int ReturnMode() const override;
    int Cursor() override;
    bool EndsOnUnselect() const override { return true; }
};

// 7: resizing the selection by a marker: one "Size/move" step.
class TFlexResizeTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmResizing; }
    bool IsGesture() const override { return true; }
    void Enter() override;
    void Leave(bool cancelled) override;
    void Track() override;
    int ReturnMode() const override;
    int Cursor() override;
    bool EndsOnUnselect() const override { return true; }
};

// 8: sizing a new object from its top-left (the bottom-right marker).
class TFlexCreateSizeTool : public TFlexResizeTool {
public:
    using TFlexResizeTool::TFlexResizeTool;
    int Mode() const override { return ftmCreating; }
    int Cursor() override;
};

// 9: idle point editing of the edit-point object.
class TFlexPointEditTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmPointEdit; }
    void Enter() override;
    void MouseDown(TShiftState shift) override;
    void Track() override;
    int ReturnMode() const override;
    int Cursor() override;
    bool EndsOnUnselect() const override { return true; }
    bool ShowsEditPoints() const override { return true; }
};

// 10: band over the edit points; leaving it toggles the nodes in the band
// (a click selects the object under the mouse instead).
class TFlexPointBandTool : public TFlexBandTool {
public:
    using TFlexBandTool::TFlexBandTool;
    int Mode() const override { return ftmPointSelecting; }
    void Leave(bool cancelled) override;
    int Cursor() override;
    bool ShowsEditPoints() const override { return true; }
};

// 11: dragging one point of the edit-point object (also the last point of a
// new line or curve while it is drawn): one "Change points" step. A
// connector end released over a link point is linked there.
class TFlexPointDragTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmPointEditing; }
    bool IsGesture() const override { return true; }
    void Enter() override;
    void Leave(bool cancelled) override;
    void Track() override;
    bool MouseUp() override;
    int ReturnMode() const override;
    int Cursor() override;
    bool EndsOnUnselect() const override { return true; }
    bool ShowsEditPoints() const override { return true; }
};

// 12: dragging a segment of the edit-point object.
class TFlexSegmentDragTool : public TFlexPointDragTool {
public:
    using TFlexPointDragTool::TFlexPointDragTool;
    int Mode() const override { return ftmCurveMoving; }
    // Only over a segment of the edit-point object.
    bool CanEnter() override;
    void Enter() override;
    void Track() override;
    bool MouseUp() override { return true; }
    int Cursor() override;
    bool EndsOnUnselect() const override { return false; }
};

// 13: hovering over an open end of the edit-point object that the creating
// class can continue; a press adds a node there and drags it.
class TFlexContinueHoverTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmCurveContinue; }
    void MouseDown(TShiftState shift) override;
    void Track() override;
    int Cursor() override;
};

// 14: idle pan tool.
class TFlexPanTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmPan; }
    void MouseDown(TShiftState shift) override;
    int Cursor() override;
};

// 15: panning; the view follows the mouse.
class TFlexPanningTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmPanning; }
    bool IsGesture() const override { return true; }
    void Enter() override;
    void Leave(bool cancelled) override;
    void Track() override;
    int ReturnMode() const override;
    int Cursor() override;
};

} // namespace varnex
