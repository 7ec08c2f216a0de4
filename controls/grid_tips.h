#pragma once

// The window that shows a cell's whole text when the cell cuts it.

#include "controls/grid_model.h"

#include <QWidget>

namespace varnex {

class TCustomGridView;

class TGridTipsWindow : public QWidget {
    Q_OBJECT
public:
    explicit TGridTipsWindow(TCustomGridView* grid);

    // Shows text over rect (grid client coordinates) without taking the focus.
    void ActivateTips(const TRect& rect, const QString& text, const TGridCell& cell);
    const QString& Text() const { return FText; }
    const TGridCell& Cell() const { return FCell; }
    // The rectangle in the grid's client coordinates.
    const TRect& TipsRect() const { return FRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TCustomGridView* FGrid;
    QString FText;
    TGridCell FCell;
    TRect FRect;
};

} // namespace varnex
