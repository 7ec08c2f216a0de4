#pragma once

// The data-aware grid: the records of a data set, seen through a data source,
// one grid row per record of the data link's window and one column per field.
// Cursor moves between rows become record moves of the data set; fields are
// edited in place; records are appended, inserted and deleted; an indicator
// column at the left marks the current record and its state.

#include "controls/grid_edit.h"
#include "controls/grid_view.h"
#include "platform/data_set.h"

#include <QPointer>
#include <type_traits>

namespace varnex {

class TCustomDBGridView;

// What follows a failed data-set call: raise the error again (shown to the
// user), or stop silently.
enum TDBGridDataAction { gdaFail, gdaAbort };

class TDBGridColumn : public TCustomGridColumn {
public:
    explicit TDBGridColumn(TGridColumns* owner);

    TCustomDBGridView* DBGrid() const;
    const QString& FieldName() const { return FFieldName; }
    // Stores the name; a default column takes the field's defaults.
    void SetFieldName(const QString& value);
    // The field of that name in the open data set, or null (looked up each
    // time: fields live only while their data set is open).
    TField* Field() const;
    // A default column follows its field; setting it true restores the field's defaults.
    bool DefaultColumn() const { return FDefaultColumn; }
    void SetDefaultColumn(bool value);
    // The field name when set, else the caption.
    QString DisplayName() const { return FFieldName.isEmpty() ? Caption() : FFieldName; }

    void Assign(const TCustomGridColumn& source) override;
    // Alignment, caption, edit mask and style, length, read-only state and
    // width from the field.
    virtual void RestoreDefaults();

    // A change by the user makes the column no longer a default one.
    void SetAlignment(TAlignment value) override;
    void SetCaption(const QString& value) override;
    void SetEditMask(const QString& value) override;
    void SetEditStyle(TGridEditStyle value) override;
    void SetMaxLength(int32_t value) override;
    void SetReadOnly(bool value) override;
    void SetWidth(int32_t value) override;

private:
    friend class TCustomDBGridView;
    QString FFieldName;
    bool FDefaultColumn = true;
    int32_t FRestoring = 0;
};

class TDBGridHeader : public TCustomGridHeader {
public:
    explicit TDBGridHeader(TCustomGridView* grid);
};

// The row count is the number of records in the link's window: only the grid sets it.
class TDBGridRows : public TCustomGridRows {
public:
    explicit TDBGridRows(TCustomGridView* grid);
    void SetCount(int32_t value) override;
    void Change() override;
};

class TDBGridFixed : public TCustomGridFixed {
public:
    explicit TDBGridFixed(TCustomGridView* grid);
};

// The vertical bar shows the place of the current record in the data set:
// its own Min, Max, PageStep and Position stay 0 (the rows do not scroll, the
// link's window does), values set from outside are dropped, and the window
// bar shows what the data set says.
class TDBGridScrollBar : public TGridScrollBar {
public:
    TDBGridScrollBar(TCustomDBGridView* grid, TScrollBarKind kind);

    void SetParams(int32_t min, int32_t max, int32_t lineStep, int32_t pageStep) override;
    void SetPositionEx(int32_t position, TScrollCode code) override;
    void Update() override;
    TWindowBarParams WindowParams() const override;
    bool ScrollMessage(TScrollCode code, int32_t thumbPosition) override;

    // What the window bar shows, in data terms.
    int32_t DataMin() const { return FDataMin; }
    int32_t DataMax() const { return FDataMax; }
    int32_t DataPage() const { return FDataPage; }
    int32_t DataPosition() const { return FDataPosition; }

private:
    TCustomDBGridView* FDBGrid;
    int32_t FDataMin = 0;
    int32_t FDataMax = 0;
    int32_t FDataPage = 0;
    int32_t FDataPosition = 0;
};

class TDBGridDataLink : public TDataLink {
public:
    explicit TDBGridDataLink(TCustomDBGridView* grid) : FGrid(grid) {}

    // The editor holds text not yet written to the field.
    bool Modified() const { return FModified; }
    void Modified(bool value) { FModified = value; }
    // Not modified: the data set drops its edit; else the record is read again.
    void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void FocusControl(TField*& field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TCustomDBGridView* FGrid;
    bool FModified = false;
    int32_t FUpdateLock = 0;
};

class TDBGridEdit : public TGridEdit {
    Q_OBJECT
public:
    using TGridEdit::TGridEdit;
    void UpdateStyle() override;
    void UpdateListValue(bool accept) override;
};

class TCustomDBGridView : public TCustomGridView {
    Q_OBJECT
public:
    explicit TCustomDBGridView(QWidget* parent = nullptr);
    ~TCustomDBGridView() override;

    TDBGridDataLink& DataLink() { return *FDataLink; }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    bool DefaultLayout() const { return FDefaultLayout; }
    void SetDefaultLayout(bool value);
    bool ShowIndicator() const { return FShowIndicator; }
    void SetShowIndicator(bool value);
    TImageList* IndicatorImages() const { return FIndicatorImages; }
    void SetIndicatorImages(TImageList* value);
    // The images drawn without IndicatorImages: 0 current record, 1 editing, 2 inserting.
    static TImageList& DefaultIndicatorImages();
    int32_t IndicatorWidth() const { return FIndicatorWidth; }
    void SetIndicatorWidth(int32_t value);
    bool AllowInsertRecord() const { return FAllowInsertRecord; }
    void SetAllowInsertRecord(bool value) { FAllowInsertRecord = value; }
    bool AllowDeleteRecord() const { return FAllowDeleteRecord; }
    void SetAllowDeleteRecord(bool value) { FAllowDeleteRecord = value; }

    TDBGridColumn& Column(int32_t index) const { return static_cast<TDBGridColumn&>(Columns()[index]); }
    // The field of a column, or null.
    TField* GetColumnField(int32_t column) const;
    // The field under the cursor, or null.
    TField* SelectedField() const { return GetColumnField(FCellFocused.Col); }
    // The field can be edited in a cell.
    static bool IsFieldEditable(const TField* field);
    // The width of n digits in a font, as the default column widths use it.
    int32_t GetFontWidth(const QFont& font, int32_t digits) const;

    // ---- events
    std::function<void(TCustomGridView* Sender, bool& AllowDelete)> OnDataDeleteRecord;
    std::function<void(TCustomGridView* Sender, const Exception& E, TDBGridDataAction& Action)> OnDataEditError;
    std::function<void(TCustomGridView* Sender, bool& AllowInsert)> OnDataInsertRecord;
    std::function<void(TCustomGridView* Sender, const Exception& E, TDBGridDataAction& Action)> OnDataUpdateError;
    std::function<void(TCustomGridView* Sender, TField* Field)> OnDataUpdateField;
    std::function<void(TCustomGridView* Sender, int32_t DataRow, int32_t& ImageIndex)> OnGetIndicatorImage;

    // ---- operations of the data-aware grid, in order
    virtual void ChangeIndicator();
    virtual void DataEditError(const Exception& e, TDBGridDataAction& action);
    virtual void DataUpdateField(TField* field);
    virtual void DataLayoutChanged();
    virtual void DataActiveChanged();
    virtual void DataRecordChanged(TField* field);
    virtual void DataSetChanged();
    virtual void DeleteRecord();
    virtual void InsertRecord(bool append);
    virtual void DataSetScrolled(int32_t distance);
    virtual void DataUpdateError(const Exception& e, TDBGridDataAction& action);
    virtual void MoveRecord(int32_t distance);
    virtual void MouseSelectCell(Qt::MouseButton button, int32_t x, int32_t y);
    virtual void PaintIndicator();
    virtual void PaintIndicatorGridLines();
    virtual void PaintIndicatorHeader();
    virtual void PaintIndicatorImage(const TRect& rect, int32_t dataRow);
    virtual void UpdateFieldText();
    virtual void ChangeEditText(const QString& text);
    virtual TRect GetIndicatorHeaderRect() const;
    virtual TRect GetIndicatorFixedRect() const;
    virtual int32_t GetIndicatorImage(int32_t dataRow);
    virtual TRect GetIndicatorCellRect(int32_t row) const;
    virtual TRect GetIndicatorRect() const;
    virtual void UpdateRowCursor();
    virtual void UpdateLayout();
    virtual void UpdateBufferCount();

    // Cursor moves between rows become record moves while the cursor is
    // locked: the key, mouse and wheel handlers run inside such a lock.
    void LockCursor();
    void UnlockCursor(bool moveDataSet = true);
    bool CursorLocked() const { return FCursorLock > 0; }
    // Runs action inside a cursor lock; the end of the outermost lock moves
    // the data set to the row the cursor was sent to (not after an error).
    template <typename F>
    auto WithCursorLock(F&& action);
    // Runs a record move of the data set; a move that fails (a refused post of
    // the record being left) reports the error through OnDataUpdateError.
    template <typename F>
    void DataMove(F&& move);

    // ---- overrides of the grid view
    TRect ClientRect() const override;
    QString GetCellText(const TGridCell& cell) override;
    void GetCellColors(const TGridCell& cell, TGridCanvas& canvas) override;
    QString GetEditText(const TGridCell& cell) override;
    bool IsCellReadOnly(const TGridCell& cell) override;
    bool EditCanShow(const TGridCell& cell) override;
    bool EditCanAcceptKey(const TGridCell& cell, QChar key) override;
    bool EditCanModify(const TGridCell& cell) override;
    void CancelEdit() override;
    void UndoEdit() override;
    void SetCursor(TGridCell cell, bool selected, bool show) override;
    void UpdateSelection(TGridCell& cell, bool& selected) override;
    void UpdateCursor() override;
    void MakeCellVisible(const TGridCell& cell, bool partialOK) override;
    void UpdateScrollBars() override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool KeyPress(QChar key) override;
    void ColumnsChange() override;

protected:
    std::unique_ptr<TCustomGridColumn> CreateColumn(TGridColumns* columns) override;
    std::unique_ptr<TCustomGridEdit> CreateEdit() override;
    std::unique_ptr<TCustomGridFixed> CreateFixed() override;
    std::unique_ptr<TCustomGridHeader> CreateHeader() override;
    std::unique_ptr<TCustomGridRows> CreateRows() override;
    std::unique_ptr<TGridScrollBar> CreateScrollBar(TScrollBarKind kind) override;

    void SetEditText(const TGridCell& cell, QString& value) override;
    void DrawCell(const TGridCell& cell, const TRect& rect) override;
    void Paint() override;
    void MouseDown(
        Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick) override;
    void MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y) override;
    void CheckExit() override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TDBGridDataLink;
    friend class TDBGridRows;
    friend class TDBGridScrollBar;
    friend class TDBGridColumn;
    friend class TDBGridEdit;

    // Runs what a user's key, click or scroll does: a silent abort (the
    // owner chose gdaAbort) ends it without a message; false then.
    template <typename F>
    bool CatchAbort(F&& action);
    // Calls the data set under the two guards: the error goes to the event,
    // whose action decides between raising it again and a silent abort.
    template <typename F>
    void Guarded(F&& call, bool edit);
    // Sets the cursor as it is, without the row rule (inside UpdateRowCursor).
    void ApplyCursor(const TGridCell& cell, bool selected, bool show);
    void InvalidateIndicatorRow(int32_t row);
    TDataSet* ActiveDataSet() const;

    std::unique_ptr<TDBGridDataLink> FDataLink;
    bool FDefaultLayout = true;
    bool FShowIndicator = true;
    QPointer<TImageList> FIndicatorImages;
    QMetaObject::Connection FIndicatorImagesLink;
    int32_t FIndicatorWidth = 12;
    bool FAllowInsertRecord = true;
    bool FAllowDeleteRecord = true;
    int32_t FLayoutLock = 0;
    int32_t FCursorLock = 0;
    TGridCell FLockedCell;
    bool FLockedSelected = false;
    bool FLockedSet = false;
    int32_t FRowCursorUpdate = 0;
    bool FSettingRowCount = false;
    QString FFieldText;
    bool FDestroying = false;
};

template <typename F>
void TCustomDBGridView::Guarded(F&& call, bool edit)
{
    try {
        call();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        TDBGridDataAction action = gdaFail;
        if (edit)
            DataEditError(e, action);
        else
            DataUpdateError(e, action);
        if (action == gdaFail)
            throw;
        throw EAbort(QString());
    }
}

template <typename F>
auto TCustomDBGridView::WithCursorLock(F&& action)
{
    LockCursor();
    try {
        if constexpr (std::is_void_v<decltype(action())>) {
            action();
            UnlockCursor(true);
        } else {
            auto result = action();
            UnlockCursor(true);
            return result;
        }
    } catch (...) {
        if (FCursorLock > 0)
            UnlockCursor(false);
        throw;
    }
}

template <typename F>
bool TCustomDBGridView::CatchAbort(F&& action)
{
    try {
        action();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

template <typename F>
void TCustomDBGridView::DataMove(F&& move)
{
    Guarded(std::forward<F>(move), false);
}

class TDBGridView : public TCustomDBGridView {
    Q_OBJECT
public:
    explicit TDBGridView(QWidget* parent = nullptr);
};

} // namespace varnex
