/*
 * Declares a Qt scroll-area grid widget whose cells are never stored, plus the small enums and
 * value structs it uses. TCustomGridView owns its scroll bars, columns, header, rows, fixed part
 * and editor through unique_ptr members. Each part accessor except Edit() calls EnsureParts, so
 * the first such access builds the parts through the virtual Create* factories. The cell and
 * header queries are virtual methods, each paired with a std::function event that receives the
 * value by reference so a handler can overwrite it. The parts report their changes back through
 * the *Change reactions. TGridView is the concrete class that adds only a constructor.
 */
#pragma once

// The owner-data grid: a windowed grid that stores no cell values. Every cell
// query computes a default from the columns and then fires an event through
// which the owner supplies the data.

#include "controls/grid_model.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <memory>

// Only QPainter pointers and references appear in this header, so a forward declaration is enough.
class QPainter;

namespace varnex {

// The editor and the tips window are held through unique_ptr, which needs their complete types
// wherever it deletes them; the destructor is therefore declared here without a body rather than
// defaulted inline.
class TCustomGridEdit;
class TGridTipsWindow;

enum TGridCheckStyle { csFlat, cs3D, csWin95 };

// Bit flags meant to be OR-ed into a TGridCursorKeys value; the combined value is a plain uint32_t
// so any mix of bits, such as gkArrows | gkMouse = 0x09, stays representable without a cast back
// to the enum.
enum TGridCursorKey : uint32_t {
    gkArrows = 0x01,
    gkTabs = 0x02,
    gkReturn = 0x04,
    gkMouse = 0x08,
    gkMouseMove = 0x10,
    gkMouseWheel = 0x20,
};
using TGridCursorKeys = uint32_t;

// Bit flags OR-ed into a TGridStyles value; a new grid uses gsHorzLine | gsVertLine, that is 0x01
// | 0x02 = 0x03.
enum TGridStyle : uint32_t {
    gsHorzLine = 0x01,
    gsVertLine = 0x02,
    gsFullHorzLine = 0x04,
    gsFullVertLine = 0x08,
    gsListViewLike = 0x10,
    gsDotLines = 0x20,
};
using TGridStyles = uint32_t;

// The sort mark a header section reports through GetSortDirection, which OnGetSortDirection can
// overwrite.
enum TGridSortDirection { gsNone, gsAscending, gsDescending };

enum TBorderStyle { bsNone, bsSingle };

// Options of a text search.
struct TFindOptions {
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
};

// What a cell or a header section is painted with; the colour events change it.
struct TGridCanvas {
    // The defaults match the grid's own FColor and FFontColor defaults, so an unchanged canvas
    // paints like the grid itself; Font starts as a default QFont.
    TColor BrushColor = clWindow;
    QFont Font;
    TColor FontColor = clWindowText;
};

// As a QAbstractScrollArea, the grid receives paint and mouse events for its viewport widget; its
// own TGridScrollBar parts are separate objects that PushScrollBar mirrors onto the window bars.
class TCustomGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCustomGridView(QWidget* parent = nullptr);
    // The unique_ptr members are destroyed in reverse declaration order, so FTipsWindow goes first
    // and FEdit is deleted before the fixed part, rows, columns, header and both scroll bars.
    ~TCustomGridView() override;

    // A grid is made in two steps. The constructors set plain values only and
    // touch no part. The parts (scroll bars, columns, header, rows, fixed part)
    // are made through the virtual factories on first use, when the object is
    // complete, so the most derived grid chooses every one of them; InitParts
    // then gives each class in turn its part defaults, and the grid is laid
    // out once. CreateParts does the second step at once (nothing on a second
    // call); the editor is made by CreateEdit when it is first shown.
    void CreateParts();
    // EnsureParts tests this flag first, so once the parts exist each later part access costs only
    // this check.
    bool PartsCreated() const { return FPartsCreated; }

    // ---- parts (made on first use)
    TGridColumns& Columns() const { return EnsureParts(), *FColumns; }
    TCustomGridHeader& Header() const { return EnsureParts(), *FHeader; }
    TCustomGridRows& Rows() const { return EnsureParts(), *FRows; }
    TCustomGridFixed& Fixed() const { return EnsureParts(), *FFixed; }
    TGridScrollBar& HorzScrollBar() const { return EnsureParts(), *FHorzScrollBar; }
    TGridScrollBar& VertScrollBar() const { return EnsureParts(), *FVertScrollBar; }
    // Unlike the other part accessors, this one does not call EnsureParts; it returns null until
    // the editor has been made.
    TCustomGridEdit* Edit() const { return FEdit.get(); }

    // ---- published properties
    bool AllowEdit() const { return FAllowEdit; }
    // The setters declared without a body are implemented elsewhere. The ones written inline
    // below, such as SetCancelOnExit, SetColumnClick and SetDoubleBuffered, only store the flag
    // and trigger no repaint or relayout.
    void SetAllowEdit(bool value);
    bool AllowSelect() const { return FAllowSelect; }
    void SetAllowSelect(bool value);
    bool AlwaysEdit() const { return FAlwaysEdit; }
    void SetAlwaysEdit(bool value);
    bool AlwaysSelected() const { return FAlwaysSelected; }
    void SetAlwaysSelected(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool CancelOnExit() const { return FCancelOnExit; }
    void SetCancelOnExit(bool value) { FCancelOnExit = value; }
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool value);
    TGridCheckStyle CheckStyle() const { return FCheckStyle; }
    void SetCheckStyle(TGridCheckStyle value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool value) { FColumnClick = value; }
    bool ColumnsFullDrag() const { return FColumnsFullDrag; }
    void SetColumnsFullDrag(bool value) { FColumnsFullDrag = value; }
    TGridCursorKeys CursorKeys() const { return FCursorKeys; }
    void SetCursorKeys(TGridCursorKeys value);
    bool DefaultEditMenu() const { return FDefaultEditMenu; }
    void SetDefaultEditMenu(bool value) { FDefaultEditMenu = value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool value);
    bool FlatBorder() const { return FFlatBorder; }
    void SetFlatBorder(bool value);
    bool FlatScrollBars() const { return FFlatScrollBars; }
    void SetFlatScrollBars(bool value) { FFlatScrollBars = value; }
    bool FocusOnScroll() const { return FFocusOnScroll; }
    void SetFocusOnScroll(bool value) { FFocusOnScroll = value; }
    TColor GridColor() const { return FGridColor; }
    void SetGridColor(TColor value);
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool value);
    TGridStyles GridStyle() const { return FGridStyle; }
    void SetGridStyle(TGridStyles value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    int32_t ImageIndexDef() const { return FImageIndexDef; }
    void SetImageIndexDef(int32_t value);
    bool ImageHighlight() const { return FImageHighlight; }
    void SetImageHighlight(bool value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    bool ShowCellTips() const { return FShowCellTips; }
    void SetShowCellTips(bool value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool value);
    bool ShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool value);
    // The grid's font is the widget's own; its colour is kept beside it.
    void SetGridFont(const QFont& font);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);

    // ---- cursor and editing state
    const TGridCell& CellFocused() const { return FCellFocused; }
    // Both setters go through the virtual SetCursor with show set to true and pass the other half
    // of the cursor state unchanged, so an override of SetCursor sees every cursor change made
    // through these properties.
    void SetCellFocused(const TGridCell& cell) { SetCursor(cell, FCellSelected, true); }
    bool CellSelected() const { return FCellSelected; }
    void SetCellSelected(bool value) { SetCursor(FCellFocused, value, true); }
    const TGridCell& EditCell() const { return FEditCell; }
    bool Editing() const;
    void SetEditing(bool value);
    const TGridCell& VisOrigin() const { return FVisOrigin; }
    const TGridCell& VisSize() const { return FVisSize; }
    // The grid line thickness in pixels, 1 for a new grid; no setter is declared, so only this
    // class and its descendants can change FGridLineWidth.
    int32_t GridWidth() const { return FGridLineWidth; }
    QSize CheckSize() const { return {16, 16}; }
    // The grid is its window's focused control, or holds it.
    bool IsActiveControl() const;
    // A bulk change: layout updates and repaints wait for the end.
    void BeginUpdate();
    void EndUpdate();
    // True for any positive FUpdateLock, so a count of 2 reports the same as a count of 1.
    bool IsLoading() const { return FUpdateLock > 0; }

    // ---- geometry (client coordinates)
    virtual TRect ClientRect() const;
    TRect GetHeaderRect() const;
    TRect GetGridRect() const;
    TRect GetFixedRect() const;
    int32_t GetFixedWidth() const;
    int32_t GetColumnsWidth(int32_t first, int32_t last) const;
    TRect GetColumnLeftRight(int32_t column) const;
    TRect GetRowTopBottom(int32_t row) const;
    TRect GetColumnRect(int32_t column) const;
    TRect GetRowRect(int32_t row) const;
    TRect GetCellRect(const TGridCell& cell) const;
    TRect GetHeaderSectionRect(const TGridHeaderSection& section) const;
    int32_t HorzOffset() const;
    int32_t VertOffset() const;
    // A call with only a cell applies both the position check and the visibility check, because
    // both flags default to true.
    bool IsCellValid(const TGridCell& cell, bool checkPosition = true, bool checkVisible = true) const;
    // partialOK has no default, so every caller has to decide whether a partly shown cell counts.
    bool IsCellVisible(const TGridCell& cell, bool partialOK) const;
    bool IsColumnVisible(int32_t column) const;
    bool IsRowVisible(int32_t row) const;
    bool IsFocusAllowed() const;

    // ---- operations
    virtual void ApplyEdit();
    virtual void CancelEdit();
    virtual void DefaultDrawCell(const TGridCell& cell, const TRect& rect);
    virtual void DefaultDrawHeader(TGridHeaderSection& section, const TRect& rect);
    virtual void DrawFocusRect(const TRect& rect);
    virtual bool FindText(const QString& text, const TGridCell& start, TGridCell& found, const TFindOptions& options);
    virtual TGridCell GetCellAt(int32_t x, int32_t y) const;
    virtual int32_t GetColumnAt(int32_t x, int32_t y) const;
    virtual TRect GetEditRect(const TGridCell& cell);
    virtual TRect GetFocusRect();
    virtual int32_t GetRowAt(int32_t x, int32_t y) const;
    virtual void InvalidateCell(const TGridCell& cell);
    virtual void InvalidateColumn(int32_t column);
    virtual void InvalidateRow(int32_t row);
    virtual void InvalidateFocus();
    virtual void InvalidateRect(const TRect& rect);
    // Unlike the other Invalidate methods, these two are not virtual, so a derived grid cannot
    // replace them.
    void InvalidateGrid();
    void InvalidateHeader();
    virtual bool IsCellAcceptCursor(const TGridCell& cell);
    virtual bool IsCellHasCheck(const TGridCell& cell);
    virtual bool IsCellHasImage(const TGridCell& cell);
    virtual bool IsCellReadOnly(const TGridCell& cell);
    virtual bool IsHeaderHasImage(TGridHeaderSection& section);
    virtual bool IsHeaderPressed(TGridHeaderSection& section);
    virtual void MakeCellVisible(const TGridCell& cell, bool partialOK);
    // The cell is taken by value. SetCellSelected passes FCellFocused itself, so the parameter
    // stays a separate copy even when the member changes inside the call.
    virtual void SetCursor(TGridCell cell, bool selected, bool show);
    virtual void UndoEdit();
    virtual void UpdateCursor();
    virtual void UpdateColors();
    virtual void UpdateEdit(bool activate);
    virtual void UpdateEditContents(bool saveText);
    virtual void UpdateEditText();
    virtual void UpdateFixed();
    virtual void UpdateFocus();
    virtual void UpdateFonts();
    virtual void UpdateHeader();
    virtual void UpdateRows();
    virtual void UpdateScrollBars();
    virtual void UpdateScrollPos();
    // Both arguments are references, so this step can correct the target cell and the selection
    // flag in place before they are applied.
    virtual void UpdateSelection(TGridCell& cell, bool& selected);
    virtual void UpdateText();
    virtual void UpdateVisOriginSize();

    // ---- cell queries (default, then the event)
    virtual void GetCellColors(const TGridCell& cell, TGridCanvas& canvas);
    virtual int32_t GetCellImage(const TGridCell& cell);
    virtual TPoint GetCellImageIndent(const TGridCell& cell);
    virtual TRect GetCellImageRect(const TGridCell& cell);
    virtual TRect GetCellHintRect(const TGridCell& cell);
    virtual QString GetCellText(const TGridCell& cell);
    virtual TRect GetCellTextBounds(const TGridCell& cell);
    virtual TPoint GetCellTextIndent(const TGridCell& cell);
    virtual TAlignment GetCheckAlignment(const TGridCell& cell);
    // Fills the caller's image instead of returning one, and OnGetCheckImage receives that same
    // image to change.
    virtual void GetCheckImage(const TGridCell& cell, QImage& checkImage);
    virtual TPoint GetCheckIndent(const TGridCell& cell);
    virtual TGridCheckKind GetCheckKind(const TGridCell& cell);
    virtual TRect GetCheckRect(const TGridCell& cell);
    virtual TCheckBoxState GetCheckState(const TGridCell& cell);
    virtual TGridCell GetCursorCell(const TGridCell& cell, int32_t offset);
    virtual QStringList GetEditList(const TGridCell& cell);
    virtual TRect GetEditListBounds(const TGridCell& cell, const TRect& rect);
    virtual QString GetEditMask(const TGridCell& cell);
    virtual TGridEditStyle GetEditStyle(const TGridCell& cell);
    virtual QString GetEditText(const TGridCell& cell);
    virtual TColor GetGridLineColor(TColor background);
    virtual int32_t GetHeaderImage(TGridHeaderSection& section);
    virtual void GetHeaderColors(TGridHeaderSection& section, TGridCanvas& canvas);
    virtual TGridSortDirection GetSortDirection(TGridHeaderSection& section);
    virtual void GetSortImage(TGridHeaderSection& section, QImage& sortImage);
    // Used for placing text, with wrapping, line breaks, alignment and the two indents given
    // explicitly rather than read from the grid's fields.
    virtual TRect GetTextRect(const QFont& font, const TRect& rect, const QString& text, bool wordWrap,
        bool wantReturns, TAlignment alignment, int32_t topIndent, int32_t leftIndent);
    virtual TRect GetTipsRect(const TGridCell& cell);
    virtual QString GetTipsText(const TGridCell& cell);

    // ---- events; the sender comes first
    std::function<void(TCustomGridView* Sender, TGridCell Cell, bool& Accept)> OnCellAcceptCursor;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y)>
        OnCellClick;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, bool& AllowTips)> OnCellTips;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, bool Selected)> OnChange;
    // Cell and Selected are references, so a handler can move the pending cursor to another cell
    // or change its selection before it is applied.
    std::function<void(TCustomGridView* Sender, TGridCell& Cell, bool& Selected)> OnChanging;
    std::function<void(TCustomGridView* Sender)> OnChangeColumns;
    std::function<void(TCustomGridView* Sender)> OnChangeEditing;
    std::function<void(TCustomGridView* Sender)> OnChangeEditMode;
    std::function<void(TCustomGridView* Sender)> OnChangeFixed;
    std::function<void(TCustomGridView* Sender)> OnChangeRows;
    std::function<void(TCustomGridView* Sender, TGridCell Cell)> OnCheckClick;
    std::function<void(TCustomGridView* Sender, TGridCell Cell)> OnEditButtonPress;
    std::function<void(TCustomGridView* Sender, TGridCell Cell)> OnEditCanceled;
    std::function<void(TCustomGridView* Sender, TGridCell Cell)> OnEditChange;
    // All three column-width events pass Width by reference, so a handler can replace the width
    // the grid proposes.
    std::function<void(TCustomGridView* Sender, int32_t Column, int32_t& Width)> OnColumnAutoSize;
    std::function<void(TCustomGridView* Sender, int32_t Column, int32_t& Width)> OnColumnResizing;
    std::function<void(TCustomGridView* Sender, int32_t Column, int32_t& Width)> OnColumnResize;
    // DefaultDrawing is a reference flag: a handler sets it to tell the grid whether its own
    // drawing should still run.
    std::function<void(TCustomGridView* Sender, bool& DefaultDrawing)> OnDraw;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TRect& Rect, bool& DefaultDrawing)> OnDrawCell;
    // The header events pass a section pointer, while the matching virtual methods take the
    // section by reference.
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section, TRect Rect, bool& DefaultDrawing)>
        OnDrawHeader;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QChar Key, bool& Accept)> OnEditAcceptKey;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, bool& CanModify)> OnEditCanModify;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, int32_t ItemIndex, bool& Accept)> OnEditCloseUp;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QString& Value)> OnEditSelectNext;
    // Value arrives holding the default computed by GetCellText.
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QString& Value)> OnGetCellText;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QString& Value)> OnGetEditMask;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QString& Value)> OnGetEditText;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QString& Value)> OnGetTipsText;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QString& Value)> OnSetEditText;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TGridCanvas& Canvas)> OnGetCellColors;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, int32_t& ImageIndex)> OnGetCellImage;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TPoint& Indent)> OnGetCellImageIndent;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TPoint& Indent)> OnGetCellTextIndent;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TPoint& Indent)> OnGetCheckIndent;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TRect& Rect)> OnGetCellHintRect;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TRect& Rect)> OnGetEditListBounds;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TRect& Rect)> OnGetTipsRect;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, bool& CellReadOnly)> OnGetCellReadOnly;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TAlignment& CheckAlignment)> OnGetCheckAlignment;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QImage& CheckImage)> OnGetCheckImage;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TGridCheckKind& CheckKind)> OnGetCheckKind;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TCheckBoxState& CheckState)> OnGetCheckState;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, QStringList& Items)> OnGetEditList;
    std::function<void(TCustomGridView* Sender, TGridCell Cell, TGridEditStyle& Style)> OnGetEditStyle;
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section, TGridCanvas& Canvas)> OnGetHeaderColors;
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section, int32_t& ImageIndex)> OnGetHeaderImage;
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section, TGridSortDirection& SortDirection)>
        OnGetSortDirection;
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section, QImage& SortImage)> OnGetSortImage;
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section)> OnHeaderClick;
    std::function<void(TCustomGridView* Sender, TGridHeaderSection* Section, bool& AllowClick)> OnHeaderClicking;

    // ---- part-change reactions (called by the parts)
    virtual void ColumnsChange();
    virtual void HeaderChange();
    virtual void RowsChange();
    virtual void FixedChange();
    virtual void HorzScrollChange();
    virtual void VertScrollChange();
    // Receives both the old and the new position, so a reaction can work from the distance moved.
    virtual void ScrollBarScrolled(TGridScrollBar& bar, int32_t oldPosition, int32_t newPosition);
    void ImagesChange();
    // Shows a scroll bar's state on the window's bar.
    void PushScrollBar(TGridScrollBar& bar);
    // The header, the fixed part and the sections need these for their automatic sizes.
    int32_t TextHeight(const QFont& font) const;

    // ---- factories
    virtual std::unique_ptr<TCustomGridColumn> CreateColumn(TGridColumns* columns);
    virtual std::unique_ptr<TGridColumns> CreateColumns();
    virtual std::unique_ptr<TCustomGridEdit> CreateEdit();
    virtual std::unique_ptr<TCustomGridFixed> CreateFixed();
    virtual std::unique_ptr<TCustomGridHeader> CreateHeader();
    virtual std::unique_ptr<TGridHeaderSection> CreateHeaderSection(TGridHeaderSections* sections);
    virtual std::unique_ptr<TCustomGridRows> CreateRows();
    virtual std::unique_ptr<TGridScrollBar> CreateScrollBar(TScrollBarKind kind);

    // Paints the whole client area (or the part in region) with painter.
    void PaintTo(QPainter& painter, const QRegion& region);
    // Draws a text as the cells do, with the font and colour of canvas.
    void PaintCellText(QPainter& painter, const TGridCanvas& canvas, const TRect& rect, const QString& text,
        bool wordWrap, bool wantReturns, TAlignment alignment, int32_t topIndent, int32_t leftIndent);

    // ---- input (also called by the editor for the keys it passes on)
    // Answers true when the key was used.
    virtual bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Receives a typed character, while KeyDown receives a key code with its modifiers.
    virtual bool KeyPress(QChar key);
    // Starts editing with a typed character.
    virtual void ShowEditChar(const QString& text);
    // The section whose resize zone holds the point, or null.
    TGridHeaderSection* GetResizeSectionAt(int32_t x, int32_t y);
    // The section under a point of the header, or null.
    TGridHeaderSection* GetSectionAt(int32_t x, int32_t y);
    // These read-only accessors expose FColResizing and FHeaderClicking.
    bool ColResizing() const { return FColResizing; }
    bool HeaderClickingNow() const { return FHeaderClicking; }
    // Auto-sizes a column as a double click on its header border does.
    void AutoSizeColumn(int32_t column);
    // Null until a tips window has been assigned, because FTipsWindow starts empty.
    TGridTipsWindow* TipsWindow() const { return FTipsWindow.get(); }
    const TGridCell& TipsCell() const { return FTipsCell; }
    void CancelCellTips();
    // Moves the input focus to the next (or previous) control outside the grid
    // and its editor; false when there is none.
    bool FocusOutside(bool next);
    // The time of the last left press, for the editor's double clicks.
    int64_t LastClickTime() const { return FLastClickTime; }
    // A scroll-bar message as the window bar gives it.
    void ScrollMessage(TGridScrollBar& bar, TScrollCode code, int32_t thumbPosition);

protected:
    // FCreatingParts stops the recursion when a factory or InitParts calls a part accessor. The
    // const_cast lets const accessors such as Columns() start the construction.
    void EnsureParts() const
    {
        if (!FPartsCreated && !FCreatingParts)
            const_cast<TCustomGridView*>(this)->CreateParts();
    }
    // The part defaults of this class, run once right after the parts are
    // made (an override calls its base first). Nothing is laid out yet.
    virtual void InitParts() {}
    // Re-lays out everything: fixed count, header, rows, scroll bars, visible
    // area, cursor and editor.
    void LayoutAll();

    // ---- events
    virtual void CellClick(const TGridCell& cell, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
    // Returns the answer that OnCellTips passes back as AllowTips.
    virtual bool CellTips(const TGridCell& cell);
    virtual void Change(const TGridCell& cell, bool selected);
    virtual void ChangeColumns();
    virtual void ChangeEditing();
    virtual void ChangeEditMode();
    virtual void ChangeFixed();
    virtual void ChangeRows();
    // The references mirror OnChanging, so a derived class can redirect the cursor just as a
    // handler can.
    virtual void Changing(TGridCell& cell, bool& selected);
    virtual void CheckClick(const TGridCell& cell);
    virtual void ColumnAutoSize(int32_t column, int32_t& width);
    virtual void ColumnResize(int32_t column, int32_t& width);
    virtual void ColumnResizing(int32_t column, int32_t& width);
    // ---- editor hooks
public:
    virtual void EditButtonPress(const TGridCell& cell);
    virtual bool EditCanAcceptKey(const TGridCell& cell, QChar key);
    virtual void EditCanceled(const TGridCell& cell);
    virtual bool EditCanModify(const TGridCell& cell);
    virtual bool EditCanShow(const TGridCell& cell);
    virtual bool EditCanUndo(const TGridCell& cell);
    virtual void EditChange(const TGridCell& cell);
    // accept is a reference, so the hook and OnEditCloseUp can turn down the chosen list item.
    virtual void EditCloseUp(const TGridCell& cell, int32_t itemIndex, bool& accept);
    virtual void EditSelectNext(const TGridCell& cell, QString& value);

protected:
    virtual void HeaderClick(TGridHeaderSection& section);
    virtual bool HeaderClicking(TGridHeaderSection& section);
    virtual void HideCursor();
    virtual void HideEdit();
    virtual void HideFocus();
    virtual void ShowCursor();
    virtual void ShowEdit();
    virtual void ShowFocus();
    // value is a non-const reference, as in OnSetEditText, so the text being stored can be
    // rewritten on the way.
    virtual void SetEditText(const TGridCell& cell, QString& value);

    // ---- painting, in paint order
    virtual void Paint();
    // sideFlags is a bit mask that selects the frame sides to draw.
    virtual void Paint3DFrame(const TRect& rect, uint32_t sideFlags);
    virtual void DrawCell(const TGridCell& cell, const TRect& rect);
    virtual void PaintCells();
    virtual void PaintFixed();
    virtual void PaintFixedGrid();
    virtual void PaintFreeField();
    virtual void PaintFocus();
    virtual void PaintGridLines();
    virtual void DrawHeader(TGridHeaderSection& section, const TRect& rect);
    virtual void PaintHeader(bool drawFixed);
    virtual void PaintHeaderSections(TGridHeaderSections& sections, bool drawFixed);
    virtual void PaintText(const TRect& rect, const QString& text, bool wordWrap, bool wantReturns,
        TAlignment alignment, int32_t topIndent, int32_t leftIndent);
    virtual void PreparePatternBitmap(TColor fillColor, TColor fieldColor);
    virtual void ResetClickPos();

    // Qt
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // QAbstractScrollArea sends the viewport's events through this method before its specific
    // handlers run.
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Qt calls this when a window scroll bar moves, with the pixel distance; WindowBarMoved has
    // the same shape but is not a Qt override.
    void scrollContentsBy(int dx, int dy) override;
    void WindowBarMoved(int dx, int dy);
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Qt calls this to move the focus on Tab and Backtab; returning true tells Qt the move was
    // handled.
    bool focusNextPrevChild(bool next) override;

    // Mouse handling in the grid's own terms, without Qt's event types.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick);
    virtual void MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y);
    virtual void MouseUp(Qt::MouseButton button, int32_t x, int32_t y);
    virtual bool ShowCellTipsAt(int32_t x, int32_t y);
    // Start, Step and Stop make up one column-resize drag; Stop takes abort so the drag can end
    // with or without keeping the new width.
    void StartColResize(TGridHeaderSection& section, int32_t x, int32_t y);
    void StepColResize(int32_t x, int32_t y);
    void StopColResize(bool abort);
    void StartHeaderClick(TGridHeaderSection& section, int32_t x, int32_t y);
    void StepHeaderClick(int32_t x, int32_t y);
    void StopHeaderClick(bool abort);
    virtual void UpdateCursorShape(int32_t x, int32_t y);
    // The focus left the grid and its editor: end what leaving ends.
    virtual void CheckExit();
    // The friend declaration gives the editor access to the protected members, including ShowEdit,
    // HideEdit and the fields below.
    friend class TCustomGridEdit;

    // The painter of the paint in progress, with the colours of the cell or
    // section being drawn.
    QPainter* Painter() const { return FPainter; }
    // Returns a non-const reference, so the colour events can change the canvas of the cell being
    // drawn in place.
    TGridCanvas& Canvas() { return FCanvas; }
    // Excludes a rectangle from the rest of the paint.
    void ExcludeClipRect(const TRect& rect);
    // Together with ExcludeClipRect this works on the clip of the paint in progress, which is kept
    // in FPaintClip.
    bool RectVisible(const TRect& rect) const;

    // The grid lines of one area: vertical lines at the right of the visible
    // columns in [firstColumn, lastColumn], horizontal lines under visible rows.
    void PaintLines(const std::vector<std::pair<TPoint, TPoint>>& lines, TColor color);
    // Takes no colour, unlike PaintLines.
    void PaintDotLines(const std::vector<std::pair<TPoint, TPoint>>& lines);

    // The owned parts. Except for FEdit, they are filled by CreateParts and then kept for the
    // grid's lifetime.
    std::unique_ptr<TGridScrollBar> FHorzScrollBar;
    std::unique_ptr<TGridScrollBar> FVertScrollBar;
    std::unique_ptr<TCustomGridHeader> FHeader;
    std::unique_ptr<TGridColumns> FColumns;
    std::unique_ptr<TCustomGridRows> FRows;
    std::unique_ptr<TCustomGridFixed> FFixed;
    std::unique_ptr<TCustomGridEdit> FEdit;

    // Property defaults: a new grid allows selection but not editing, shows its header and grid
    // lines, and has check boxes and cell tips turned off.
    bool FAllowEdit = false;
    bool FAllowSelect = true;
    bool FAlwaysEdit = false;
    bool FAlwaysSelected = false;
    TBorderStyle FBorderStyle = bsSingle;
    bool FCancelOnExit = true;
    bool FCheckBoxes = false;
    TGridCheckStyle FCheckStyle = csWin95;
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
    bool FColumnClick = true;
    bool FColumnsFullDrag = false;
    // gkArrows | gkMouse = 0x01 | 0x08 = 0x09, with tabs, return, mouse move and wheel left out.
    TGridCursorKeys FCursorKeys = gkArrows | gkMouse;
    bool FDefaultEditMenu = false;
    bool FDoubleBuffered = false;
    bool FEndEllipsis = true;
    bool FFlatBorder = false;
    bool FFlatScrollBars = false;
    bool FFocusOnScroll = false;
    TColor FGridColor = clSilver;
    bool FGridLines = true;
    // Horizontal and vertical lines only (0x03), with no full lines, list-view look or dotted
    // lines.
    TGridStyles FGridStyle = gsHorzLine | gsVertLine;
    bool FHideSelection = false;
    int32_t FImageIndexDef = 0;
    bool FImageHighlight = true;
    // A QPointer clears itself when the image list object is destroyed, so Images() then returns
    // null instead of a dangling pointer.
    QPointer<TImageList> FImages;
    QMetaObject::Connection FImagesLink;
    bool FReadOnly = false;
    bool FRightClickSelect = true;
    bool FRowSelect = false;
    bool FShowCellTips = false;
    bool FShowHint = false;
    bool FShowFocusRect = true;
    bool FShowHeader = true;

    // The cursor state behind CellFocused, CellSelected and EditCell; FClickCell is a separate
    // cell from the focused one.
    TGridCell FCellFocused;
    bool FCellSelected = false;
    TGridCell FEditCell;
    TGridCell FClickCell;
    bool FEditing = false;
    TGridCell FVisOrigin{0, 0};
    TGridCell FVisSize{0, 0};

    // layout constants
    TPoint FImageIndent{2, 1};
    // Two indents are packed into one TPoint here, so X and Y are not coordinates.
    TPoint FTextLeftRight{6, 6}; // X: left, Y: right
    int32_t FTextTopIndent = 2;
    TPoint FSortIndent{10, 0};
    int32_t FGridLineWidth = 1;

    // FUpdateLock is the counter that IsLoading reads, and FPendingLayout is a flag stored beside
    // it.
    int32_t FUpdateLock = 0;
    bool FPendingLayout = false;
    // The two flags that EnsureParts checks: one marks the parts as finished, the other marks
    // construction as in progress.
    bool FPartsCreated = false;
    bool FCreatingParts = false;
    QPainter* FPainter = nullptr;
    QRegion FPaintClip;
    TGridCanvas FCanvas;
    QImage FCheckBuffer;
    QImage FSortBuffer;
    // The pattern bitmap kept with the fill and field colours and the parity stored beside it; the
    // colours start at clNone and the parity at -1.
    QPixmap FPatternBitmap;
    TColor FPatternFill = clNone;
    TColor FPatternField = clNone;
    int32_t FPatternParity = -1;
    bool FInWindowScroll = false;

    // resizing
    bool FColResizing = false;
    TGridHeaderSection* FColResizeSection = nullptr;
    int32_t FColResizeIndex = -1;
    int32_t FColResizeOffset = 0;
    int32_t FColResizePos = 0;
    int32_t FColResizeMinWidth = 0;
    int32_t FColResizeMaxWidth = 10000;
    int32_t FColResizeTop = 0;
    int32_t FColResizeBottom = 0;
    int32_t FColResizeCount = 0;
    bool FColumnsSizing = true;
    // header clicking
    bool FHeaderClicking = false;
    bool FHeaderClickState = false;
    TGridHeaderSection* FHeaderClickSection = nullptr;
    TRect FHeaderClickRect;
    // tips and clicks
    std::unique_ptr<TGridTipsWindow> FTipsWindow;
    TGridCell FTipsCell;
    QString FTipsText;
    TRect FTipsCursorRect;
    int64_t FLastClickTime = -1000000;
};

// The concrete grid; it adds only a constructor, so every behaviour and default comes from
// TCustomGridView.
class TGridView : public TCustomGridView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);
};

} // namespace varnex
