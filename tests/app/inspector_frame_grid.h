#pragma once

// The frame's grid as a user meets it, in plain types.

#include <QString>
#include <QStringList>

namespace varnex {
class TfrInspector;
}

namespace varnex::test {

enum class TRowEditStyle { Simple, Ellipsis, PickList, Other };

QString GridCellText(varnex::TfrInspector& frame, int col, int row);
TRowEditStyle GridEditStyle(varnex::TfrInspector& frame, int row);
QStringList GridEditList(varnex::TfrInspector& frame, int row);
bool GridCellReadOnly(varnex::TfrInspector& frame, int col, int row);
// Hands a typed text over as the grid does when the edit is applied; gives the
// editor's text afterwards.
QString GridSetEditText(varnex::TfrInspector& frame, int row, const QString& text);
// A double click on a pick-list row's editor; gives the editor's text.
QString GridSelectNext(varnex::TfrInspector& frame, int row, const QString& text);
int GridFocusedRow(varnex::TfrInspector& frame);
void GridFocusRow(varnex::TfrInspector& frame, int row);
bool GridHidden(varnex::TfrInspector& frame);
int GridRowHeight(varnex::TfrInspector& frame);
bool GridValueFontBold(varnex::TfrInspector& frame);

} // namespace varnex::test
