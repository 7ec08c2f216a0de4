#include "vector/editor_cursors.h"

#include "platform/cursors.h"

#include <QFile>
#include <QPixmap>

// The cursor images live in a resource file of this library; a static library
// must register its resources by hand before first use.
static void InitCursorResources()
{
    // A function-local static runs its initialiser exactly once, even with several threads, so
    // Q_INIT_RESOURCE is never repeated.
    static const bool done = [] {
        Q_INIT_RESOURCE(cursors);
        return true;
    }();
    (void)done;
}

namespace varnex {

namespace {

// Hot spots are where each image's point or cross centre is drawn.
const TEditorCursorInfo CursorTable[EditorCursorCount] = {
    {crShapeCursor, "SHAPE_CUR", 1, 1},
    {crShapeAddCursor, "SHAPE_ADD_CUR", 1, 1},
    {crShapeDelCursor, "SHAPE_DEL_CUR", 1, 1},
    {crShapeCloseCursor, "SHAPE_CLOSE_CUR", 1, 1},
    {crShapeMoveCursor, "SHAPE_MOVE_CUR", 1, 1},
    {crShapeMoveCurveCursor, "SHAPE_MOVE_CURVE_CUR", 1, 1},
    {crCreateControlCursor, "CREATE_CTRL_CUR", 8, 8},
    {crCreateRectCursor, "CREATE_RECT_CUR", 8, 8},
    {crCreateEllipseCursor, "CREATE_ELLIPSE_CUR", 8, 8},
    {crCreateTextCursor, "CREATE_TEXT_CUR", 8, 8},
    {crCreatePicCursor, "CREATE_PIC_CUR", 8, 8},
    {crCreatePolyCursor, "CREATE_POLY_CUR", 8, 8},
    {crZoomInCursor, "ZOOM_IN_CUR", 11, 11},
    {crZoomOutCursor, "ZOOM_OUT_CUR", 11, 11},
    {crPanCursor, "PAN_CUR", 15, 15},
    {crPanningCursor, "PANNING_CUR", 15, 15},
    {crContinuePolyCursor, "CONT_POLY_CUR", 8, 8},
    {crShapeMoveLineCursor, "SHAPE_MOVE_LINE_CUR", 1, 1},
};

} // namespace

const TEditorCursorInfo* EditorCursorTable() { return CursorTable; }

QImage EditorCursorImage(const char* resourceName)
{
    InitCursorResources();
    const QString path = QStringLiteral(":/cursors/%1.png").arg(QLatin1String(resourceName));
    // Checking first makes a missing resource give a null image rather than depending on how
    // QImage reacts to a bad path.
    if (!QFile::exists(path))
        return QImage();
    return QImage(path);
}

int LoadEditorCursors()
{
    int loaded = 0;
    // The table's order is the loading order; each entry is independent, so a failure of one never
    // stops the others.
    for (const TEditorCursorInfo& info : CursorTable) {
        QImage image = EditorCursorImage(info.ResourceName);
        if (image.isNull()) {
            // Only cursor 1 falls back when its image is missing; any other missing cursor is left
            // as it was in the screen table.
            if (info.Number == crShapeCursor)
                TScreenCursors::Set(info.Number, QCursor(Qt::UpArrowCursor));
            continue;
        }
        TScreenCursors::Set(info.Number, QCursor(QPixmap::fromImage(image), info.HotX, info.HotY));
        ++loaded;
    }
    // With every image present this is 18, the table's size.
    return loaded;
}

} // namespace varnex
