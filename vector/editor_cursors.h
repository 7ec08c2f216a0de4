#pragma once

// The editor's own cursors: numbers, images and hot spots.

#include <QImage>

namespace varnex {

// Screen cursor numbers of the editor cursors.
enum : int {
    crShapeCursor = 1,
    crShapeAddCursor = 2,
    crShapeDelCursor = 3,
    crShapeCloseCursor = 4,
    crShapeMoveCursor = 5,
    crShapeMoveCurveCursor = 6,
    crCreateControlCursor = 7,
    crCreateRectCursor = 8,
    crCreateEllipseCursor = 9,
    crCreateTextCursor = 10,
    crCreatePicCursor = 11,
    crCreatePolyCursor = 12,
    crZoomInCursor = 13,
    crZoomOutCursor = 14,
    crPanCursor = 15,
    crPanningCursor = 16,
    crContinuePolyCursor = 17,
    crShapeMoveLineCursor = 18,
};

struct TEditorCursorInfo {
    int Number;
    const char* ResourceName;
    int HotX;
    int HotY;
};

// The 18 editor cursors: number, resource name and hot spot.
const TEditorCursorInfo* EditorCursorTable();
constexpr int EditorCursorCount = 18;

// The cursor image of a resource name (a null image when there is none).
QImage EditorCursorImage(const char* resourceName);

// Loads the 18 editor cursors into the screen cursor table (cursor 1 falls
// back to the system up-arrow cursor when its image is missing). Returns how
// many images were loaded.
int LoadEditorCursors();

} // namespace varnex
