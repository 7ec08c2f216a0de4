/*
 * Shows a cell's full text in a frameless tool-tip window owned by the grid. ActivateTips records
 * the text, cell and client rectangle, moves the window to that rectangle in screen coordinates
 * and shows it without taking activation. paintEvent then draws an info-coloured framed box and
 * has the grid paint the text with the cell's font and its column's wrap, returns and alignment
 * settings.
 */
#include "controls/grid_tips.h"

#include "controls/grid_view.h"
#include "platform/tick_count.h"
#include "platform/user_feedback.h"

#include <QPainter>

namespace varnex {

TGridTipsWindow::TGridTipsWindow(TCustomGridView* grid)
    : QWidget(grid, Qt::ToolTip | Qt::FramelessWindowHint), FGrid(grid)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TGridTipsWindow::ActivateTips(const TRect& rect, const QString& text, const TGridCell& cell)
{
    FText = text;
    FCell = cell;
    FRect = rect;
    const QPoint topLeft = FGrid->viewport()->mapToGlobal(QPoint(rect.Left, rect.Top));
    // Even a zero-width or zero-height rectangle yields a window of at least 1x1, because each
    // side passed to setGeometry is at least 1.
    setGeometry(topLeft.x(), topLeft.y(), std::max(1, rect.Width()), std::max(1, rect.Height()));
    show();
    raise();
    update();
}

void TGridTipsWindow::paintEvent(QPaintEvent* /*event*/)
{
    RunGuarded([&] {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, ColorToQColor(clInfoBk));
        p.setPen(ColorToQColor(clBlack));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // If the stored cell no longer lies within the grid's columns and rows, only the empty
        // framed box is painted.
        if (!FGrid->IsCellValid(FCell, true, false))
            return;
        // The cell's font, in the tips colours, placed as the cell places it.
        TGridCanvas canvas;
        FGrid->GetCellColors(FCell, canvas);
        canvas.BrushColor = clInfoBk;
        canvas.FontColor = clInfoText;
        const TCustomGridColumn& column = FGrid->Columns()[FCell.Col];
        const TPoint indent = FGrid->GetCellTextIndent(FCell);
        FGrid->PaintCellText(p, canvas, Rect(1, 1, r.width() - 1, r.height() - 1), FText, column.WordWrap(),
            column.WantReturns(), column.Alignment(), indent.Y, indent.X);
    });
}

} // namespace varnex
