#pragma once

// The layout objects of the owner-data grid: cell address, header sections,
// columns, rows, fixed columns and scroll-bar state. None of them holds cell
// data. Each reports every effective change to its grid (setters compare first).

#include "platform/colors.h"
#include "platform/control_types.h"
#include "platform/geometry.h"
#include "platform/image_list.h"
#include "platform/win_math.h"

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace varnex {

class TCustomGridView;
class TCustomGridHeader;
class TGridHeaderSections;
class TGridColumns;

struct TGridCell {
    int32_t Col = -1;
    int32_t Row = -1;
    friend bool operator==(const TGridCell&, const TGridCell&) = default;
};

inline TGridCell GridCell(int32_t col, int32_t row) { return {col, row}; }
inline bool IsCellEqual(const TGridCell& a, const TGridCell& b) { return a.Col == b.Col && a.Row == b.Row; }
inline bool IsCellEmpty(const TGridCell& c) { return c.Col == -1 || c.Row == -1; }

enum TGridEditStyle { geSimple, geEllipsis, gePickList, geDataList, geUserDefine };
enum TGridCheckKind { gcNone, gcCheckBox, gcRadioButton, gcUserDefine };

// One header cell; a section with sub-sections spans them.
class TGridHeaderSection {
public:
    explicit TGridHeaderSection(TGridHeaderSections* owner);
    virtual ~TGridHeaderSection();
    TGridHeaderSection(const TGridHeaderSection&) = delete;
    TGridHeaderSection& operator=(const TGridHeaderSection&) = delete;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // The width rule: the column's width for a leaf over a column, the sum of the
    // sub-sections for a parent, the stored width otherwise.
    int32_t Width() const;
    void SetWidth(int32_t value);
    int32_t StoredWidth() const { return FWidth; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Created on first access.
    TGridHeaderSections& Sections();
    bool HasSections() const;
    // Copies caption, width, alignment, word wrap and the sub-sections.
    void Assign(const TGridHeaderSection& source);

    // Computed: the column the section stands over (a parent: its last leaf).
    int32_t ColumnIndex() const { return FColumnIndex; }
    // Computed: the rectangle in client coordinates (scrolling sections unshifted).
    const TRect& BoundsRect() const { return FBoundsRect; }
    // Number of section collections above this one (top level 0).
    int32_t Level() const;
    int32_t Index() const;
    TGridHeaderSections* ParentSections() const { return FOwner; }
    TGridHeaderSection* Parent() const;
    TCustomGridHeader* Header() const;
    // Over a fixed column.
    bool FixedColumn() const;

private:
    friend class TCustomGridHeader;
    friend class TGridHeaderSections;
    void Changed();

    TGridHeaderSections* FOwner;
    QString FCaption;
    int32_t FWidth = 64;
    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = false;
    std::unique_ptr<TGridHeaderSections> FSections;
    int32_t FColumnIndex = 0;
    TRect FBoundsRect;
};

class TGridHeaderSections {
public:
    TGridHeaderSections(TCustomGridHeader* header, TGridHeaderSection* ownerSection);
    ~TGridHeaderSections();

    TCustomGridHeader* Header() const { return FHeader; }
    TGridHeaderSection* OwnerSection() const { return FOwnerSection; }
    int32_t Count() const { return int32_t(FItems.size()); }
    TGridHeaderSection& operator[](int32_t index) const { return *FItems.at(size_t(index)); }
    TGridHeaderSection& Last() const { return *FItems.back(); }
    // New section at the end, made by the grid's factory when there is a grid.
    TGridHeaderSection& Add();
    void Delete(int32_t index);
    void Clear();
    void Assign(const TGridHeaderSections& source);
    int32_t IndexOf(const TGridHeaderSection* section) const;

private:
    void Changed();

    TCustomGridHeader* FHeader;
    TGridHeaderSection* FOwnerSection;
    std::vector<std::unique_ptr<TGridHeaderSection>> FItems;
};

class TCustomGridHeader {
public:
    explicit TCustomGridHeader(TCustomGridView* grid);
    virtual ~TCustomGridHeader();
    TCustomGridHeader(const TCustomGridHeader&) = delete;
    TCustomGridHeader& operator=(const TCustomGridHeader&) = delete;

    TCustomGridView* Grid() const { return FGrid; }

    TGridHeaderSections& Sections() { return *FSections; }
    const TGridHeaderSections& Sections() const { return *FSections; }
    // Copies the sections; the header is then no longer synchronised.
    void SetSections(const TGridHeaderSections& value);
    int32_t SectionHeight() const { return FSectionHeight; }
    void SetSectionHeight(int32_t value);
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool value);
    bool Synchronized() const { return FSynchronized; }
    void SetSynchronized(bool value);
    bool AutoSynchronize() const { return FAutoSynchronize; }
    void SetAutoSynchronize(bool value);
    bool FullSynchronizing() const { return FFullSynchronizing; }
    void SetFullSynchronizing(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool GridColor() const { return FGridColor; }
    void SetGridColor(bool value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& value);
    bool GridFont() const { return FGridFont; }
    void SetGridFont(bool value);
    // The colour of the font (the grid's while GridFont is on).
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);

    // Deepest section level (0 for a flat header or no sections).
    int32_t MaxLevel() const;
    // (MaxLevel + 1) x SectionHeight.
    int32_t Height() const;
    void Assign(const TCustomGridHeader& source);
    // Re-applies the automatic height (font and images).
    void SetSectionHeightAuto();
    // Makes the sections follow the columns.
    void SynchronizeSections();
    // The leaf over a column, or null.
    TGridHeaderSection* FindSection(int32_t columnIndex) const;

    std::function<void()> OnChange;

    virtual void Change();
    virtual void GridColorChanged(TColor newColor);
    virtual void GridFontChanged(const QFont& newFont);
    virtual void UpdateSections();

protected:
    // Numbers the leaves from 0, depth first; parents take their last leaf's index.
    void UpdateSectionIndices();

    TCustomGridView* FGrid;
    std::unique_ptr<TGridHeaderSections> FSections;
    int32_t FSectionHeight = 17;
    bool FAutoHeight = false;
    bool FSynchronized = true;
    bool FAutoSynchronize = true;
    bool FFullSynchronizing = false;
    TColor FColor = clBtnFace;
    bool FGridColor = false;
    QFont FFont;
    bool FGridFont = true;
    TColor FFontColor = clWindowText;
    QPointer<TImageList> FImages;
    QMetaObject::Connection FImagesLink;
    bool FFlat = true;
    int32_t FUpdating = 0;
};

class TGridHeader : public TCustomGridHeader {
public:
    using TCustomGridHeader::TCustomGridHeader;
};

class TCustomGridColumn {
public:
    explicit TCustomGridColumn(TGridColumns* owner);
    virtual ~TCustomGridColumn();
    TCustomGridColumn(const TCustomGridColumn&) = delete;
    TCustomGridColumn& operator=(const TCustomGridColumn&) = delete;

    TGridColumns* Columns() const { return FOwner; }
    TCustomGridView* Grid() const;
    int32_t Index() const;

    const QString& Caption() const { return FCaption; }
    // 0 while the column is hidden.
    int32_t Width() const { return FVisible ? FWidth : 0; }
    // The stored width.
    int32_t DefWidth() const { return FWidth; }
    void SetDefWidth(int32_t value) { SetWidth(value); }
    int32_t MinWidth() const { return FMinWidth; }
    void SetMinWidth(int32_t value);
    int32_t MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int32_t value);
    bool FixedSize() const { return FFixedSize; }
    void SetFixedSize(bool value);
    TAlignment Alignment() const { return FAlignment; }
    bool ReadOnly() const { return FReadOnly; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    int32_t MaxLength() const { return FMaxLength; }
    TGridEditStyle EditStyle() const { return FEditStyle; }
    const QString& EditMask() const { return FEditMask; }
    TGridCheckKind CheckKind() const { return FCheckKind; }
    void SetCheckKind(TGridCheckKind value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    bool Visible() const { return FVisible; }
    QStringList& PickList() { return FPickList; }
    const QStringList& PickList() const { return FPickList; }
    void SetPickList(const QStringList& value);
    bool AllowClick() const { return FAllowClick; }
    void SetAllowClick(bool value);
    bool AlignEdit() const { return FAlignEdit; }
    void SetAlignEdit(bool value);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t value);
    // The display name is the caption.
    QString DisplayName() const { return FCaption; }
    // Alignment with AlignEdit, else left.
    TAlignment EditAlignment() const { return FAlignEdit ? FAlignment : taLeftJustify; }
    // The header leaf over this column, or null.
    TGridHeaderSection* Title() const;

    virtual void Assign(const TCustomGridColumn& source);

    // The setters a derived column may watch, in this order.
    virtual void SetAlignment(TAlignment value);
    virtual void SetCaption(const QString& value);
    virtual void SetEditMask(const QString& value);
    virtual void SetEditStyle(TGridEditStyle value);
    virtual void SetMaxLength(int32_t value);
    virtual void SetReadOnly(bool value);
    virtual void SetVisible(bool value);
    virtual void SetWidth(int32_t value);

protected:
    // allItems: the change affects the whole layout.
    void Changed(bool allItems);

    TGridColumns* FOwner;
    QString FCaption;
    int32_t FWidth = 64;
    int32_t FMinWidth = 0;
    int32_t FMaxWidth = 10000;
    bool FFixedSize = false;
    TAlignment FAlignment = taLeftJustify;
    bool FReadOnly = false;
    bool FWantReturns = false;
    bool FWordWrap = false;
    int32_t FMaxLength = 0;
    TGridEditStyle FEditStyle = geSimple;
    QString FEditMask;
    TGridCheckKind FCheckKind = gcNone;
    bool FTabStop = true;
    bool FVisible = true;
    QStringList FPickList;
    bool FAllowClick = true;
    bool FAlignEdit = false;
    int32_t FTag = 0;
};

class TGridColumn : public TCustomGridColumn {
public:
    using TCustomGridColumn::TCustomGridColumn;
};

class TGridColumns {
public:
    explicit TGridColumns(TCustomGridView* grid);
    virtual ~TGridColumns();
    TGridColumns(const TGridColumns&) = delete;
    TGridColumns& operator=(const TGridColumns&) = delete;

    TCustomGridView* Grid() const { return FGrid; }
    int32_t Count() const { return int32_t(FItems.size()); }
    TCustomGridColumn& operator[](int32_t index) const { return *FItems.at(size_t(index)); }
    // New column at the end, made by the grid's factory when there is a grid.
    TCustomGridColumn& Add();
    void Delete(int32_t index);
    void Clear();
    // Sets the count by adding or deleting at the end.
    void SetCount(int32_t count);
    void Assign(const TGridColumns& source);
    int32_t IndexOf(const TCustomGridColumn* column) const;
    // A bracket for bulk changes: one change report at the end.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // Called by the columns on a change (item null: the whole layout).
    void Update(TCustomGridColumn* item);

private:
    TCustomGridView* FGrid;
    std::vector<std::unique_ptr<TCustomGridColumn>> FItems;
    int32_t FUpdateCount = 0;
    bool FPendingChange = false;
};

class TCustomGridRows {
public:
    explicit TCustomGridRows(TCustomGridView* grid);
    virtual ~TCustomGridRows();
    TCustomGridRows(const TCustomGridRows&) = delete;
    TCustomGridRows& operator=(const TCustomGridRows&) = delete;

    TCustomGridView* Grid() const { return FGrid; }
    int32_t Count() const { return FCount; }
    virtual void SetCount(int32_t value);
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t value);
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool value);
    // The largest count the height allows.
    int32_t MaxCount() const;
    void Assign(const TCustomGridRows& source);
    // Re-applies the automatic height.
    void SetHeightAuto();

    std::function<void()> OnChange;
    virtual void Change();

protected:
    TCustomGridView* FGrid;
    int32_t FCount = 0;
    int32_t FHeight = 17;
    bool FAutoHeight = false;
};

class TGridRows : public TCustomGridRows {
public:
    using TCustomGridRows::TCustomGridRows;
};

class TCustomGridFixed {
public:
    explicit TCustomGridFixed(TCustomGridView* grid);
    virtual ~TCustomGridFixed();
    TCustomGridFixed(const TCustomGridFixed&) = delete;
    TCustomGridFixed& operator=(const TCustomGridFixed&) = delete;

    TCustomGridView* Grid() const { return FGrid; }
    int32_t Count() const { return FCount; }
    // The count is clamped to 0..(column count - 1); the count asked for is
    // kept and applied again when the columns change.
    virtual void SetCount(int32_t value);
    int32_t RequestedCount() const { return FRequestedCount; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool GridColor() const { return FGridColor; }
    void SetGridColor(bool value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& value);
    bool GridFont() const { return FGridFont; }
    void SetGridFont(bool value);
    // The colour of the font (the grid's while GridFont is on).
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    void Assign(const TCustomGridFixed& source);

    std::function<void()> OnChange;
    virtual void Change();
    virtual void GridColorChanged(TColor newColor);
    virtual void GridFontChanged(const QFont& newFont);

protected:
    TCustomGridView* FGrid;
    int32_t FCount = 0;
    int32_t FRequestedCount = 0;
    TColor FColor = clBtnFace;
    bool FGridColor = false;
    QFont FFont;
    bool FGridFont = true;
    TColor FFontColor = clWindowText;
    bool FFlat = true;
};

class TGridFixed : public TCustomGridFixed {
public:
    using TCustomGridFixed::TCustomGridFixed;
};

enum TScrollBarKind { sbHorizontal, sbVertical };

// Scroll codes of a position change.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// What the window bar shows: a range, a page and a position (before scaling to 0..10000).
struct TWindowBarParams {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t PageStep = 0;
    int32_t LineStep = 0;
    int32_t Position = 0;
};

// The state of one scroll bar over any range Min..Max; the window bar always
// works on 0..10000 (the scaled position).
class TGridScrollBar {
public:
    TGridScrollBar(TCustomGridView* grid, TScrollBarKind kind);
    virtual ~TGridScrollBar();
    TGridScrollBar(const TGridScrollBar&) = delete;
    TGridScrollBar& operator=(const TGridScrollBar&) = delete;

    TCustomGridView* Grid() const { return FGrid; }
    TScrollBarKind Kind() const { return FKind; }
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t value) { SetPositionEx(value, scPosition); }
    int32_t Min() const { return FMin; }
    void SetMin(int32_t value) { SetParams(value, FMax, FLineStep, FPageStep); }
    int32_t Max() const { return FMax; }
    void SetMax(int32_t value) { SetParams(FMin, value, FLineStep, FPageStep); }
    int32_t PageStep() const { return FPageStep; }
    void SetPageStep(int32_t value) { SetParams(FMin, FMax, FLineStep, value); }
    int32_t LineStep() const { return FLineStep; }
    void SetLineStep(int32_t value) { SetParams(FMin, FMax, value, FPageStep); }
    int32_t LineSize() const { return FLineSize; }
    void SetLineSize(int32_t value) { FLineSize = value; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool value)
    {
        FTracking = value;
        Update();
    }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // The largest position: Max - PageStep, never below Min.
    int32_t MaxPosition() const;

    void Assign(const TGridScrollBar& source);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // p of Min..Max onto 0..10000 and back (64-bit, rounded like MulDiv).
    int32_t ScrollPosToScaled(int32_t position) const;
    int32_t ScaledToScrollPos(int32_t scaled) const;

    // The notifications of the grid: after a change, and while a position is
    // being set (it may change the new position).
    std::function<void()> OnChange;
    std::function<void(TScrollCode code, int32_t& position)> OnScroll;

    virtual void Change();
    virtual void ChangeParams();
    virtual void Scroll(TScrollCode code, int32_t& position);
    virtual void SetParams(int32_t min, int32_t max, int32_t lineStep, int32_t pageStep);
    virtual void SetPositionEx(int32_t position, TScrollCode code);
    // Pushes the state to the window bar.
    virtual void Update();
    // What the window bar is to show (the bar's own state).
    virtual TWindowBarParams WindowParams() const;
    // A message of the window bar (thumbPosition scaled to 0..10000); true
    // when the bar handled it itself, false for the grid's handling.
    virtual bool ScrollMessage(TScrollCode code, int32_t thumbPosition);

protected:
    int32_t ClampPosition(int32_t position) const;

    TCustomGridView* FGrid;
    TScrollBarKind FKind;
    int32_t FPosition = 0;
    int32_t FMin = 0;
    int32_t FMax = 0;
    int32_t FPageStep = 100;
    int32_t FLineStep = 8;
    int32_t FLineSize = 1;
    bool FTracking = true;
    bool FVisible = true;
    int32_t FUpdateCount = 0;
};

} // namespace varnex
