#pragma once

// The grid's in-place editor: one per grid, created on first use and moved
// over the edited cell.

#include "controls/grid_model.h"

#include <QLineEdit>

namespace varnex {

class TCustomGridView;

class TCustomGridEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomGridEdit(TCustomGridView* grid);
    ~TCustomGridEdit() override;

    TCustomGridView* Grid() const { return FGrid; }
    TGridEditStyle EditStyle() const { return FEditStyle; }
    void SetEditStyle(TGridEditStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    QString Text() const { return text(); }
    void SetText(const QString& value);

    // Places the editor over the grid's edit cell and shows it.
    virtual void Show();
    // Hides it (the grid keeps the input focus when the editor had it).
    virtual void Hide();
    virtual void UpdateBounds(bool showing);
    virtual void UpdateColors();
    virtual void UpdateContents();
    virtual void UpdateStyle();

private:
    TCustomGridView* FGrid;
    TGridEditStyle FEditStyle = geSimple;
    bool FWordWrap = false;
    bool FWantReturns = false;
};

class TGridEdit : public TCustomGridEdit {
    Q_OBJECT
public:
    using TCustomGridEdit::TCustomGridEdit;
};

} // namespace varnex
