#pragma once

// What the editor panel's mouse and key handlers take: the shift state of an
// event, the mouse buttons, the tool modes and the drag states.

#include <cstdint>

namespace varnex {

// Keys and buttons held during a mouse or key event (a set of bits).
enum TShiftStateBit : uint16_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = uint16_t;

enum TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// The panel's tool modes. The idle modes the application chooses are
// ftmSelect, ftmZoom, ftmPointEdit and ftmPan; the others are gestures and
// hover states the mouse moves through.
enum TFlexToolMode : uint8_t {
    ftmSelect = 0,
    ftmSelecting = 1,
    ftmZoom = 2,
    ftmZooming = 3,
    ftmMove = 4,
    ftmMoving = 5,
    ftmResize = 6,
    ftmResizing = 7,
    ftmCreating = 8,
    ftmPointEdit = 9,
    ftmPointSelecting = 10,
    ftmPointEditing = 11,
    ftmCurveMoving = 12,
    ftmCurveContinue = 13,
    ftmPan = 14,
    ftmPanning = 15,
};

// Where a drag is relative to a panel.
enum TDragState : uint8_t { dsDragEnter = 0, dsDragLeave = 1, dsDragMove = 2 };

} // namespace varnex
