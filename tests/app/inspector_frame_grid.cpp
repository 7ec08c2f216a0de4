/*
 * Turns the inspector frame's grid into plain-type calls for tests: each helper builds a cell from
 * a column and row, with values in column 1, and either reads the grid or calls its edit handlers
 * directly, as the grid does when a user edits a cell.
 */
#include "inspector_frame_grid.h"

#include "app/shell/inspector_frame.h"
#include "controls/inspector.h"

namespace varnex::test {

QString GridCellText(TfrInspector& frame, int col, int row) { return frame.Grid()->GetCellText(GridCell(col, row)); }

TRowEditStyle GridEditStyle(TfrInspector& frame, int row)
{
    // Only the three named grid styles map to their own values; every other style becomes Other.
    switch (frame.Grid()->GetEditStyle(GridCell(1, row))) {
    case geSimple: return TRowEditStyle::Simple;
    case geEllipsis: return TRowEditStyle::Ellipsis;
    case gePickList: return TRowEditStyle::PickList;
    default: return TRowEditStyle::Other;
    }
}

QStringList GridEditList(TfrInspector& frame, int row)
{
    QStringList items;
    TCustomGridView* grid = frame.Grid();
    // With no handler set, the list comes back empty.
    if (grid->OnGetEditList)
        grid->OnGetEditList(grid, GridCell(1, row), items);
    return items;
}

bool GridCellReadOnly(TfrInspector& frame, int col, int row)
{
    return frame.Grid()->IsCellReadOnly(GridCell(col, row));
}

QString GridSetEditText(TfrInspector& frame, int row, const QString& text)
{
    QString value = text;
    TCustomGridView* grid = frame.Grid();
    // A read-only cell skips the handler, so the typed text comes back unchanged; otherwise the
    // handler may rewrite the value that is returned.
    if (!grid->IsCellReadOnly(GridCell(1, row)))
        grid->OnSetEditText(grid, GridCell(1, row), value);
    return value;
}

QString GridSelectNext(TfrInspector& frame, int row, const QString& text)
{
    QString value = text;
    TCustomGridView* grid = frame.Grid();
    // The handler may replace the value with the next item, which is what the caller gets back.
    grid->OnEditSelectNext(grid, GridCell(1, row), value);
    return value;
}

int GridFocusedRow(TfrInspector& frame) { return frame.Grid()->CellFocused().Row; }

void GridFocusRow(TfrInspector& frame, int row) { frame.Grid()->SetCellFocused(GridCell(1, row)); }

bool GridHidden(TfrInspector& frame) { return frame.Grid()->isHidden(); }

int GridRowHeight(TfrInspector& frame) { return frame.Grid()->Rows().Height(); }

bool GridValueFontBold(TfrInspector& frame) { return frame.Grid()->ValueFont().bold(); }

} // namespace varnex::test
