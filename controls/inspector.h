#pragma once

// The property inspector: a two-column grid of names and values. The "Value"
// column is always in edit mode; category rows span both columns in their own
// font and are never edited. Like every grid view it holds no data: the owner
// answers texts, edit styles, lists and the category question through events.

#include "controls/grid_edit.h"
#include "controls/grid_view.h"

namespace varnex {

// The inspector's editor: a square button and window colours; whatever moves
// or changes it repaints the grid's focus row, whose edges frame it.
class TInspectorEdit : public TGridEdit {
    Q_OBJECT
public:
    using TGridEdit::TGridEdit;

    int32_t ButtonWidth() const override;
    void Show() override;
    void Hide() override;
    void UpdateBounds(bool scrollCaret) override;
    void UpdateColors() override;

private:
    void InvalidateFocusRow();
};

class TCustomInspector : public TCustomGridView {
    Q_OBJECT
public:
    // Width that fitting and the splitter leave to each of the two columns.
    static constexpr int32_t MinColumnWidth = 35;
    // Width of the splitter strip left of the name column's right edge.
    static constexpr int32_t SplitterWidth = 4;

    explicit TCustomInspector(QWidget* parent = nullptr);
    ~TCustomInspector() override;

    // The three fonts, each with its colour; copies of the grid font at first.
    const QFont& NameFont() const { return FNameFont; }
    void SetNameFont(const QFont& value);
    TColor NameFontColor() const { return FNameFontColor; }
    void SetNameFontColor(TColor value);
    const QFont& ValueFont() const { return FValueFont; }
    void SetValueFont(const QFont& value);
    TColor ValueFontColor() const { return FValueFontColor; }
    void SetValueFontColor(TColor value);
    const QFont& CategoryFont() const { return FCategoryFont; }
    void SetCategoryFont(const QFont& value);
    TColor CategoryFontColor() const { return FCategoryFontColor; }
    void SetCategoryFontColor(TColor value);

    // Fires OnGetCategoryRow (Category starts false).
    virtual bool IsCategoryRow(int32_t row);
    // Value width := client width - Property width, each of the two kept at
    // 35 pixels at least where the client width allows.
    virtual void FitColumns();

    // The splitter strip over which a press resizes the name column.
    TRect GetSplitterRect() const;
    // Repaints the focused row and the row above it, whose edges mark it.
    void InvalidateFocusRows();

    std::function<void(TCustomGridView* Sender, int32_t Row, bool& Category)> OnGetCategoryRow;

    // ---- overrides of the grid view
    void GetCellColors(const TGridCell& cell, TGridCanvas& canvas) override;
    QString GetCellText(const TGridCell& cell) override;
    TRect GetCellHintRect(const TGridCell& cell) override;
    TPoint GetCellTextIndent(const TGridCell& cell) override;
    TRect GetEditListBounds(const TGridCell& cell, const TRect& rect) override;
    TRect GetTipsRect(const TGridCell& cell) override;
    TRect GetEditRect(const TGridCell& cell) override;
    TRect GetFocusRect() override;
    int32_t GetColumnAt(int32_t x, int32_t y) const override;
    int32_t GetRowAt(int32_t x, int32_t y) const override;
    bool EditCanShow(const TGridCell& cell) override;
    void UpdateScrollBars() override;

protected:
    void InitParts() override;
    std::unique_ptr<TCustomGridEdit> CreateEdit() override;
    void ChangeColumns() override;
    void ColumnResizing(int32_t column, int32_t& width) override;
    void HideCursor() override;
    void ShowCursor() override;
    void HideFocus() override;
    void PaintFocus() override;
    void ShowFocus() override;
    void DrawCell(const TGridCell& cell, const TRect& rect) override;
    void MouseDown(
        Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick) override;
    void MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y) override;
    void UpdateCursorShape(int32_t x, int32_t y) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IsCategoryRow for a row inside the grid; false for any other.
    bool RowIsCategory(int32_t row);

    QFont FNameFont;
    TColor FNameFontColor = clBtnText;
    QFont FValueFont;
    TColor FValueFontColor = TColor(0x800000);
    QFont FCategoryFont;
    TColor FCategoryFontColor = TColor(0x800080);
    int32_t FFitting = 0;
};

class TExInspector : public TCustomInspector {
    Q_OBJECT
public:
    explicit TExInspector(QWidget* parent = nullptr);
};

} // namespace varnex
