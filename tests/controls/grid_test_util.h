#pragma once

// A grid view for tests: protected operations opened up, a pinned font and a
// viewport of an exact size (no frame, no scroll bars).

#include "controls/grid_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace varnex::test {

inline QFont GridTestFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The grid's viewport painted into an image over magenta, so that whatever the
// grid leaves unpainted shows.
inline QImage RenderGrid(TCustomGridView& grid)
{
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    grid.PaintTo(painter, QRegion(0, 0, image.width(), image.height()));
    return image;
}

// The centre of a cell in viewport coordinates, where a click lands on it.
inline QPoint CellCenter(const TCustomGridView& grid, TGridCell cell)
{
    const TRect r = grid.GetCellRect(cell);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

class TTestGrid : public TGridView {
public:
    TTestGrid() { SetGridFont(GridTestFont()); }
    using TCustomGridView::GetCellTextIndent;
    using TCustomGridView::HeaderClicking;
    using TCustomGridView::IsFocusAllowed;

    // A viewport of exactly width x height: no frame, no window scroll bars.
    void Place(int width, int height)
    {
        SetBorderStyle(bsNone);
        HorzScrollBar().SetVisible(false);
        VertScrollBar().SetVisible(false);
        resize(width, height);
        show();
    }

    // Columns of the given widths.
    void SetColumnWidths(std::initializer_list<int> widths)
    {
        Columns().BeginUpdate();
        Columns().Clear();
        for (int w : widths)
            Columns().Add().SetWidth(w);
        Columns().EndUpdate();
    }

    QImage Render() { return RenderGrid(*this); }
};

// Makes the grid the focused control of an active window.
inline bool FocusGrid(QWidget& grid)
{
    grid.activateWindow();
    QApplication::setActiveWindow(grid.window());
    grid.setFocus();
    QApplication::processEvents();
    return grid.hasFocus();
}

inline QRgb Rgb(TColor color) { return ColorToQRgb(color) | 0xFF000000u; }

} // namespace varnex::test
