#pragma once

// The grid's in-place editor: one per grid, created on first use and moved
// over the edited cell, with an optional button (ellipsis or drop-down) and a
// drop-down list shown as a popup window.

#include "controls/grid_model.h"

#include <QLineEdit>
#include <QListWidget>

namespace varnex {

class TCustomGridView;
class TCustomGridEdit;

// The drop-down list of the editor.
class TGridListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TGridListBox(TCustomGridEdit* edit);

    TCustomGridEdit* Edit() const { return FEdit; }
    const QString& SearchText() const { return FSearchText; }
    // Selects the first item starting with text (case-insensitive); false when none.
    bool SelectString(const QString& text);
    // Marks the list as just opened: a release before a press in it is ignored.
    void Opened() { FPressed = false; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TCustomGridEdit* FEdit;
    QString FSearchText;
    int64_t FSearchTime = 0;
    bool FPressed = false;
};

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
    int32_t DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int32_t value) { FDropDownCount = value; }
    QString Text() const { return text(); }
    void SetText(const QString& value);

    bool ListVisible() const { return FDropDownVisible; }
    // The list in use while it is open (the own list unless GetDropList gives another).
    QListWidget* ActiveList() const { return FActiveList; }
    bool ButtonVisible() const { return FEditStyle != geSimple; }
    virtual int32_t ButtonWidth() const;
    TRect ButtonRect() const;
    bool ButtonPressed() const { return FButtonPressed; }
    bool HandingFocusBack() const { return FHandingFocusBack; }

    // Places the editor over the grid's edit cell and shows it.
    virtual void Show();
    // Hides it (the grid takes the input focus back when the editor had it).
    virtual void Hide();
    void DropDown();
    void SelectNext();

    virtual QListWidget* GetDropList();
    virtual void PaintButton(QPainter& painter, const TRect& rect, bool pressed);
    virtual void UpdateBounds(bool scrollCaret);
    virtual void UpdateColors();
    virtual void UpdateContents();
    virtual void UpdateList();
    virtual void UpdateListBounds();
    virtual void UpdateListItems();
    virtual void UpdateListValue(bool accept);
    virtual void UpdateStyle();
    virtual void CloseUp(bool accept);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    virtual void DoubleClick();
    void HandleKey(QKeyEvent* event);

private:
    TCustomGridView* FGrid;
    TGridEditStyle FEditStyle = geSimple;
    bool FWordWrap = false;
    bool FWantReturns = false;
    int32_t FDropDownCount = 20;
    bool FDropDownVisible = false;
    std::unique_ptr<TGridListBox> FDropList;
    QListWidget* FActiveList = nullptr;
    bool FButtonTracking = false;
    bool FButtonPressed = false;
    bool FHandingFocusBack = false;
    bool FLoading = false;
};

class TGridEdit : public TCustomGridEdit {
    Q_OBJECT
public:
    using TCustomGridEdit::TCustomGridEdit;
};

} // namespace varnex
