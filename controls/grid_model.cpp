#include "controls/grid_model.h"

#include "controls/grid_view.h"
#include "platform/scope_guard.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace varnex {

namespace {

// Measures through the grid when there is one; a header or fixed part without a grid falls back to
// QFontMetrics.
int32_t FontTextHeight(const TCustomGridView* grid, const QFont& font)
{
    return grid ? grid->TextHeight(font) : QFontMetrics(font).height();
}

} // namespace

// ---------------------------------------------------------------- sections

TGridHeaderSection::TGridHeaderSection(TGridHeaderSections* owner) : FOwner(owner) {}

TGridHeaderSection::~TGridHeaderSection() = default;

TCustomGridHeader* TGridHeaderSection::Header() const { return FOwner ? FOwner->Header() : nullptr; }

TGridHeaderSection* TGridHeaderSection::Parent() const { return FOwner ? FOwner->OwnerSection() : nullptr; }

// Linear search in the owner's list; gives -1 for a section with no owner.
int32_t TGridHeaderSection::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

// Counts parent links, so top-level sections are level 0; column resizing uses it to start the
// marker line at the section's row.
int32_t TGridHeaderSection::Level() const
{
    int32_t level = 0;
    for (TGridHeaderSection* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

// Does not create the child list; Sections() creates an empty one lazily, after which HasSections
// still reports false.
bool TGridHeaderSection::HasSections() const { return FSections && FSections->Count() > 0; }

TGridHeaderSections& TGridHeaderSection::Sections()
{
    if (!FSections)
        FSections = std::make_unique<TGridHeaderSections>(Header(), this);
    return *FSections;
}

bool TGridHeaderSection::FixedColumn() const
{
    TCustomGridHeader* header = Header();
    if (!header || !header->Grid())
        return false;
    // A parent uses its last leaf's column index here, so it counts as fixed when that leaf's
    // column is fixed.
    return FColumnIndex < header->Grid()->Fixed().Count();
}

void TGridHeaderSection::Changed()
{
    if (FOwner && FOwner->Header())
        FOwner->Header()->Change();
}

int32_t TGridHeaderSection::Width() const
{
    // A parent's width is the sum of its children's, capped at the int32 maximum. Example:
    // children of 30 and 40 give 70.
    if (HasSections()) {
        int64_t sum = 0;
        for (int32_t i = 0; i < FSections->Count(); ++i)
            sum += (*FSections)[i].Width();
        return int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    }
    TCustomGridHeader* header = Header();
    TCustomGridView* grid = header ? header->Grid() : nullptr;
    // A leaf tied to an existing column reports the column's width; FWidth is used only when there
    // is no such column.
    if (grid && FColumnIndex >= 0 && FColumnIndex < grid->Columns().Count())
        return grid->Columns()[FColumnIndex].Width();
    return FWidth;
}

void TGridHeaderSection::SetWidth(int32_t value)
{
    // Negative or unchanged widths are ignored.
    if (value < 0 || value == Width())
        return;
    TCustomGridHeader* header = Header();
    TCustomGridView* grid = header ? header->Grid() : nullptr;
    const bool beyondColumns = !grid || FColumnIndex > grid->Columns().Count() - 1;
    // For a parent beyond the columns, the change goes to its last child. Example: a parent of
    // 30+40 set to 100 makes the last child 70; shrinking it to 20 floors that child at 0.
    if (beyondColumns && HasSections()) {
        TGridHeaderSection& last = FSections->Last();
        last.SetWidth(std::max(0, last.Width() + (value - Width())));
        return;
    }
    FWidth = value;
    Changed();
}

void TGridHeaderSection::SetCaption(const QString& value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    // Holds the grid's model objects: a tree of header sections, the header that lays the tree
    // out, the columns, the rows, the fixed-column settings and the scroll bars. Each object
    // reports changes upward. Section edits call the header's Change, which renumbers leaves,
    // recomputes bounds unless the grid is loading, and fires OnChange. Column setters go through
    // TGridColumns::Update to the grid's ColumnsChange, while rows, fixed settings and scroll bars
    // fire their own OnChange. Batches use FUpdating in the header and BeginUpdate/EndUpdate in
    // columns and scroll bars, so many edits give one report. Leaf sections map to columns by
    // their order, and SynchronizeSections keeps that mapping in step with the column count.
    Changed();
}

void TGridHeaderSection::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Changed();
}

void TGridHeaderSection::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    Changed();
}

void TGridHeaderSection::Assign(const TGridHeaderSection& source)
{
    // Copies only the stored values; column index and bounds are rebuilt by the header's Change.
    FCaption = source.FCaption;
    FWidth = source.FWidth;
    FAlignment = source.FAlignment;
    FWordWrap = source.FWordWrap;
    if (source.HasSections())
        Sections().Assign(*source.FSections);
    else if (FSections)
        FSections->Clear();
    Changed();
}

TGridHeaderSections::TGridHeaderSections(TCustomGridHeader* header, TGridHeaderSection* ownerSection)
    : FHeader(header), FOwnerSection(ownerSection)
{}

TGridHeaderSections::~TGridHeaderSections() = default;

void TGridHeaderSections::Changed()
{
    if (FHeader)
        FHeader->Change();
}

TGridHeaderSection& TGridHeaderSections::Add()
{
    std::unique_ptr<TGridHeaderSection> section;
    // The grid's CreateHeaderSection can supply a derived section; a plain one is used when it
    // gives none.
    if (FHeader && FHeader->Grid())
        section = FHeader->Grid()->CreateHeaderSection(this);
    if (!section)
        section = std::make_unique<TGridHeaderSection>(this);
    FItems.push_back(std::move(section));
    TGridHeaderSection& added = *FItems.back();
    Changed();
    return added;
}

void TGridHeaderSections::Delete(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    // Erasing the unique_ptr destroys the section together with its subtree.
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TGridHeaderSections::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

int32_t TGridHeaderSections::IndexOf(const TGridHeaderSection* section) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == section)
            return int32_t(i);
    return -1;
}

void TGridHeaderSections::Assign(const TGridHeaderSections& source)
{
    if (&source == this)
        return;
    // New sections are built with this list as their owner and swap in only at the end, so the
    // source's owner links are never copied.
    std::vector<std::unique_ptr<TGridHeaderSection>> items;
    for (const auto& s : source.FItems) {
        std::unique_ptr<TGridHeaderSection> section;
        if (FHeader && FHeader->Grid())
            section = FHeader->Grid()->CreateHeaderSection(this);
        if (!section)
            section = std::make_unique<TGridHeaderSection>(this);
        items.push_back(std::move(section));
        items.back()->FCaption = s->FCaption;
        items.back()->FWidth = s->FWidth;
        items.back()->FAlignment = s->FAlignment;
        items.back()->FWordWrap = s->FWordWrap;
        if (s->HasSections())
            items.back()->Sections().Assign(*s->FSections);
    }
    FItems = std::move(items);
    Changed();
}

// ---------------------------------------------------------------- header

TCustomGridHeader::TCustomGridHeader(TCustomGridView* grid)
    : FGrid(grid), FSections(std::make_unique<TGridHeaderSections>(this, nullptr))
{
    if (grid)
        FFont = grid->font();
}

TCustomGridHeader::~TCustomGridHeader()
{
    QObject::disconnect(FImagesLink);
    FUpdating = 1; // the sections go without reports
    FSections.reset();
}

// Does nothing while FUpdating is above zero. Otherwise it always renumbers, skips the bounds
// while the grid loads, then fires OnChange.
void TCustomGridHeader::Change()
{
    if (FUpdating > 0)
        return;
    UpdateSectionIndices();
    if (!FGrid || !FGrid->IsLoading())
        UpdateSections();
    if (OnChange)
        OnChange();
}

void TCustomGridHeader::UpdateSectionIndices()
{
    int32_t next = 0;
    // Leaves are numbered left to right, depth first, and a parent takes its last leaf's number.
    // Example: A, P[B, C], D give A 0, B 1, C 2, P 2, D 3.
    std::function<void(TGridHeaderSections&)> walk = [&](TGridHeaderSections& sections) {
        for (int32_t i = 0; i < sections.Count(); ++i) {
            TGridHeaderSection& s = sections[i];
            if (s.HasSections()) {
                walk(s.Sections());
                s.FColumnIndex = next - 1;
            } else {
                s.FColumnIndex = next++;
            }
        }
    };
    walk(*FSections);
}

void TCustomGridHeader::UpdateSections()
{
    UpdateSectionIndices();
    int32_t left = 0;
    int32_t top = 0;
    if (FGrid) {
        const TRect r = FGrid->GetHeaderRect();
        left = r.Left;
        top = r.Top;
    }
    const int32_t bottom = top + Height();
    // A parent fills one row of FSectionHeight with its children placed below; a leaf reaches down
    // to the header's bottom. Example: height 20 with one nesting level gives A 0-40, P 0-20, and
    // B and C 20-40.
    std::function<void(TGridHeaderSections&, int32_t, int32_t)> place = [&](TGridHeaderSections& sections, int32_t x,
                                                                            int32_t y) {
        for (int32_t i = 0; i < sections.Count(); ++i) {
            TGridHeaderSection& s = sections[i];
            const int32_t w = s.Width();
            if (s.HasSections()) {
                s.FBoundsRect = Rect(x, y, x + w, y + FSectionHeight);
                place(s.Sections(), x, y + FSectionHeight);
            } else {
                s.FBoundsRect = Rect(x, y, x + w, bottom);
            }
            x += w;
        }
    };
    place(*FSections, left, top);
}

int32_t TCustomGridHeader::MaxLevel() const
{
    // Depth of the deepest nesting: 0 when no section has children.
    std::function<int32_t(const TGridHeaderSections&, int32_t)> deepest = [&](const TGridHeaderSections& sections,
                                                                              int32_t level) {
        int32_t result = level;
        for (int32_t i = 0; i < sections.Count(); ++i) {
            TGridHeaderSection& s = sections[i];
            if (s.HasSections())
                result = std::max(result, deepest(s.Sections(), level + 1));
        }
        return result;
    };
    return deepest(*FSections, 0);
}

// Example: one nesting level with a section height of 20 gives a header 40 high.
int32_t TCustomGridHeader::Height() const { return (MaxLevel() + 1) * FSectionHeight; }

TGridHeaderSection* TCustomGridHeader::FindSection(int32_t columnIndex) const
{
    std::function<TGridHeaderSection*(TGridHeaderSections&)> find =
        [&](TGridHeaderSections& sections) -> TGridHeaderSection* {
        for (int32_t i = 0; i < sections.Count(); ++i) {
            TGridHeaderSection& s = sections[i];
            // Only leaves match a column index; a parent never does, even though it carries its
            // last leaf's index.
            if (s.HasSections()) {
                if (TGridHeaderSection* found = find(s.Sections()))
                    return found;
            } else if (s.ColumnIndex() == columnIndex) {
                return &s;
            }
        }
        return nullptr;
    };
    return find(*FSections);
}

void TCustomGridHeader::SetSections(const TGridHeaderSections& value)
{
    {
        // The block runs with FUpdating raised, so the copy makes no reports and one Change
        // follows.
        TValueRestorer<int32_t> quiet(FUpdating, FUpdating + 1);
        FSections->Assign(value);
    }
    // Assigned sections no longer mirror the columns, so a later SetSynchronized(true) will resync
    // them.
    FSynchronized = false;
    Change();
}

void TCustomGridHeader::SetSectionHeight(int32_t value)
{
    value = std::max(0, value);
    if (FSectionHeight == value)
        return;
    FSectionHeight = value;
    Change();
}

void TCustomGridHeader::SetAutoHeight(bool value)
{
    if (FAutoHeight == value)
        return;
    FAutoHeight = value;
    if (value)
        SetSectionHeightAuto();
}

void TCustomGridHeader::SetSectionHeightAuto()
{
    // Example: a text height of 15 gives 19; 16-pixel images give 18, plus 1 when not using the
    // grid colour and 1 when not flat, so 20 with both; the larger value wins.
    const int32_t textHeight = FontTextHeight(FGrid, FFont) + 4;
    int32_t imageHeight = 0;
    if (FImages) {
        imageHeight = FImages->Height() + 2;
        if (!FGridColor)
            ++imageHeight;
        if (!FFlat)
            ++imageHeight;
    }
    SetSectionHeight(std::max(textHeight, imageHeight));
}

void TCustomGridHeader::SetSynchronized(bool value)
{
    if (FSynchronized == value)
        return;
    FSynchronized = value;
    if (value)
        SynchronizeSections();
}

void TCustomGridHeader::SetAutoSynchronize(bool value)
{
    if (FAutoSynchronize == value)
        return;
    FAutoSynchronize = value;
    if (value)
        SetSynchronized(true);
}

void TCustomGridHeader::SetFullSynchronizing(bool value)
{
    if (FFullSynchronizing == value)
        return;
    FFullSynchronizing = value;
    // Clearing FSynchronized makes the next SetSynchronized(true) run SynchronizeSections again,
    // this time copying captions.
    if (value)
        FSynchronized = false;
}

void TCustomGridHeader::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    // An explicit colour detaches the header from the grid's colour.
    FGridColor = false;
    Change();
}

void TCustomGridHeader::SetGridColor(bool value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    if (value && FGrid)
        GridColorChanged(FGrid->Color());
    if (FAutoHeight)
        SetSectionHeightAuto();
    Change();
}

void TCustomGridHeader::GridColorChanged(TColor newColor)
{
    if (!FGridColor)
        return;
    if (FColor != newColor) {
        FColor = newColor;
        Change();
    }
}

void TCustomGridHeader::SetFont(const QFont& value)
{
    // Any explicit font, even an equal one, detaches the header from the grid's font.
    FGridFont = false;
    if (FFont == value)
        return;
    FFont = value;
    if (FAutoHeight)
        SetSectionHeightAuto();
    Change();
}

void TCustomGridHeader::SetGridFont(bool value)
{
    if (FGridFont == value)
        return;
    FGridFont = value;
    if (value && FGrid)
        GridFontChanged(FGrid->font());
}

void TCustomGridHeader::SetFontColor(TColor value)
{
    FGridFont = false;
    if (FFontColor == value)
        return;
    FFontColor = value;
    Change();
}

void TCustomGridHeader::GridFontChanged(const QFont& newFont)
{
    if (!FGridFont)
        return;
    if (FFont != newFont) {
        FFont = newFont;
        if (FAutoHeight)
            SetSectionHeightAuto();
        Change();
    }
}

void TCustomGridHeader::SetImages(TImageList* value)
{
    if (FImages == value)
        return;
    // Only one image-list connection exists at a time; the destructor disconnects it too, since
    // the lambda captures this.
    QObject::disconnect(FImagesLink);
    FImages = value;
    if (value)
        FImagesLink = QObject::connect(value, &TImageList::Changed, [this] {
            if (FAutoHeight)
                SetSectionHeightAuto();
            Change();
        });
    if (FAutoHeight)
        SetSectionHeightAuto();
    Change();
}

void TCustomGridHeader::SetFlat(bool value)
{
    if (FFlat == value)
        return;
    FFlat = value;
    // Header and fixed flatness are linked both ways; the recursion stops because each SetFlat
    // returns early when nothing changes.
    if (value && FGrid)
        FGrid->Fixed().SetFlat(true);
    if (FAutoHeight)
        SetSectionHeightAuto();
    Change();
}

void TCustomGridHeader::Assign(const TCustomGridHeader& source)
{
    {
        TValueRestorer<int32_t> quiet(FUpdating, FUpdating + 1);
        FSections->Assign(*source.FSections);
        FSectionHeight = source.FSectionHeight;
        FSynchronized = source.FSynchronized;
        FAutoSynchronize = source.FAutoSynchronize;
        FColor = source.FColor;
        FGridColor = source.FGridColor;
        FFont = source.FFont;
        FGridFont = source.FGridFont;
    }
    // Colour and font that follow the grid are taken from this grid, not from the source.
    if (FGridColor && FGrid)
        FColor = FGrid->Color();
    if (FGridFont && FGrid)
        FFont = FGrid->font();
    if (FSynchronized)
        SynchronizeSections();
    else
        Change();
}

void TCustomGridHeader::SynchronizeSections()
{
    // Skipped without a grid or while the grid loads.
    if (!FGrid || FGrid->IsLoading())
        return;
    {
        TValueRestorer<int32_t> quiet(FUpdating, FUpdating + 1);
        TGridColumns& columns = FGrid->Columns();
        const int32_t lastColumn = columns.Count() - 1;
        UpdateSectionIndices();
        // An empty header gets one top-level section per column, with its width, caption and
        // alignment.
        if (FSections->Count() == 0) {
            for (int32_t c = 0; c <= lastColumn; ++c) {
                TGridHeaderSection& s = FSections->Add();
                s.FWidth = columns[c].Width();
                s.FCaption = columns[c].Caption();
                s.FAlignment = columns[c].Alignment();
            }
        } else {
            // A top-level section carries its last leaf's index, so this is the highest mapped
            // column; missing columns are appended as plain top-level sections.
            const int32_t lastIndex = FSections->Last().ColumnIndex();
            if (lastIndex < lastColumn) {
                for (int32_t c = lastIndex + 1; c <= lastColumn; ++c)
                    FSections->Add().FWidth = columns[c].Width();
            } else if (lastIndex > lastColumn) {
                // From the right, depth first: every leaf beyond the last
                // column goes, and a parent whose leaves all went.
                std::function<void(TGridHeaderSections&)> cut = [&](TGridHeaderSections& sections) {
                    for (int32_t i = sections.Count() - 1; i >= 0; --i) {
                        TGridHeaderSection& s = sections[i];
                        if (s.ColumnIndex() <= lastColumn && !s.HasSections())
                            continue;
                        if (s.HasSections()) {
                            cut(s.Sections());
                            if (!s.HasSections())
                                sections.Delete(i);
                        } else {
                            sections.Delete(i);
                        }
                    }
                };
                cut(*FSections);
            }
        }
        // Renumbered after the additions or cuts, so the copy below matches leaves to the right
        // columns.
        UpdateSectionIndices();
        std::function<void(TGridHeaderSections&)> copy = [&](TGridHeaderSections& sections) {
            for (int32_t i = 0; i < sections.Count(); ++i) {
                TGridHeaderSection& s = sections[i];
                if (s.HasSections()) {
                    copy(s.Sections());
                    continue;
                }
                const int32_t c = s.ColumnIndex();
                if (c < 0 || c > lastColumn)
                    continue;
                // Widths always follow the columns; captions and alignment follow only with
                // FFullSynchronizing.
                s.FWidth = columns[c].Width();
                if (FFullSynchronizing) {
                    s.FCaption = columns[c].Caption();
                    s.FAlignment = columns[c].Alignment();
                }
            }
        };
        copy(*FSections);
    }
    Change();
}

// ---------------------------------------------------------------- columns

TCustomGridColumn::TCustomGridColumn(TGridColumns* owner) : FOwner(owner) {}

TCustomGridColumn::~TCustomGridColumn() = default;

TCustomGridView* TCustomGridColumn::Grid() const { return FOwner ? FOwner->Grid() : nullptr; }

int32_t TCustomGridColumn::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

TGridHeaderSection* TCustomGridColumn::Title() const
{
    TCustomGridView* grid = Grid();
    return grid ? grid->Header().FindSection(Index()) : nullptr;
}

void TCustomGridColumn::Changed(bool allItems)
{
    // The shown TGridColumns::Update ignores the item and reports the whole collection.
    if (FOwner)
        FOwner->Update(allItems ? nullptr : this);
}

void TCustomGridColumn::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Changed(false);
}

void TCustomGridColumn::SetCaption(const QString& value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    Changed(false);
}

void TCustomGridColumn::SetEditMask(const QString& value)
{
    if (FEditMask == value)
        return;
    FEditMask = value;
    Changed(false);
}

void TCustomGridColumn::SetEditStyle(TGridEditStyle value)
{
    if (FEditStyle == value)
        return;
    FEditStyle = value;
    Changed(false);
}

void TCustomGridColumn::SetMaxLength(int32_t value)
{
    value = std::max(0, value);
    if (FMaxLength == value)
        return;
    FMaxLength = value;
    Changed(false);
}

void TCustomGridColumn::SetReadOnly(bool value)
{
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    Changed(false);
}

void TCustomGridColumn::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed(true);
}

void TCustomGridColumn::SetWidth(int32_t value)
{
    // Always kept within FMinWidth..FMaxWidth; a width change reports for all columns.
    value = std::clamp(value, FMinWidth, FMaxWidth);
    if (FWidth == value)
        return;
    FWidth = value;
    Changed(true);
}

void TCustomGridColumn::SetMinWidth(int32_t value)
{
    // The minimum is kept within 0..FMaxWidth, then the width is reapplied to satisfy it. Example:
    // width 30 with a new minimum of 50 becomes 50.
    value = std::clamp(value, 0, FMaxWidth);
    if (FMinWidth == value)
        return;
    FMinWidth = value;
    SetWidth(FWidth);
}

void TCustomGridColumn::SetMaxWidth(int32_t value)
{
    // The maximum is kept within FMinWidth..10000, and the width is reapplied in the same way.
    value = std::clamp(value, FMinWidth, 10000);
    if (FMaxWidth == value)
        return;
    FMaxWidth = value;
    SetWidth(FWidth);
}

void TCustomGridColumn::SetFixedSize(bool value)
{
    if (FFixedSize == value)
        return;
    FFixedSize = value;
    Changed(false);
}

void TCustomGridColumn::SetWantReturns(bool value)
{
    if (FWantReturns == value)
        return;
    FWantReturns = value;
    Changed(false);
}

void TCustomGridColumn::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    Changed(false);
}

void TCustomGridColumn::SetCheckKind(TGridCheckKind value)
{
    if (FCheckKind == value)
        return;
    FCheckKind = value;
    Changed(false);
}

void TCustomGridColumn::SetTabStop(bool value)
{
    if (FTabStop == value)
        return;
    FTabStop = value;
    Changed(false);
}

void TCustomGridColumn::SetPickList(const QStringList& value)
{
    if (FPickList == value)
        return;
    FPickList = value;
    Changed(false);
}

void TCustomGridColumn::SetAllowClick(bool value)
{
    if (FAllowClick == value)
        return;
    FAllowClick = value;
    Changed(false);
}

void TCustomGridColumn::SetAlignEdit(bool value)
{
    if (FAlignEdit == value)
        return;
    FAlignEdit = value;
    Changed(false);
}

// Changing the tag reports nothing.
void TCustomGridColumn::SetTag(int32_t value) { FTag = value; }

void TCustomGridColumn::Assign(const TCustomGridColumn& source)
{
    if (&source == this)
        return;
    // Every setter runs inside one batch, so the guard gives a single ColumnsChange at the end,
    // even if a setter throws.
    if (FOwner)
        FOwner->BeginUpdate();
    TScopeGuard end([&] {
        if (FOwner)
            FOwner->EndUpdate();
    });
    SetCaption(source.Caption());
    // Copies DefWidth rather than Width; each value goes through its setter, so it is clamped
    // against the limits in effect at that moment.
    SetWidth(source.DefWidth());
    SetMinWidth(source.MinWidth());
    SetMaxWidth(source.MaxWidth());
    SetFixedSize(source.FixedSize());
    SetMaxLength(source.MaxLength());
    SetAlignment(source.Alignment());
    SetReadOnly(source.ReadOnly());
    SetEditStyle(source.EditStyle());
    SetEditMask(source.EditMask());
    SetCheckKind(source.CheckKind());
    SetWantReturns(source.WantReturns());
    SetWordWrap(source.WordWrap());
    SetTabStop(source.TabStop());
    SetVisible(source.Visible());
    SetPickList(source.PickList());
    SetTag(source.Tag());
    SetAllowClick(source.AllowClick());
}

TGridColumns::TGridColumns(TCustomGridView* grid) : FGrid(grid) {}

TGridColumns::~TGridColumns() = default;

TCustomGridColumn& TGridColumns::Add()
{
    std::unique_ptr<TCustomGridColumn> column;
    // The grid's CreateColumn can supply a derived column; TGridColumn is the fallback.
    if (FGrid)
        column = FGrid->CreateColumn(this);
    if (!column)
        column = std::make_unique<TGridColumn>(this);
    FItems.push_back(std::move(column));
    TCustomGridColumn& added = *FItems.back();
    Update(nullptr);
    return added;
}

void TGridColumns::Delete(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Update(nullptr);
}

void TGridColumns::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Update(nullptr);
}

void TGridColumns::SetCount(int32_t count)
{
    count = std::max(0, count);
    if (count == Count())
        return;
    BeginUpdate();
    // The guard ends the batch, so growing or shrinking reports once.
    TScopeGuard end([this] { EndUpdate(); });
    while (Count() < count)
        Add();
    while (Count() > count)
        Delete(Count() - 1);
}

void TGridColumns::Assign(const TGridColumns& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    TScopeGuard end([this] { EndUpdate(); });
    FItems.clear();
    // Clearing FItems directly reports nothing, so the pending flag makes EndUpdate report even
    // when the source is empty.
    FPendingChange = true;
    for (int32_t i = 0; i < source.Count(); ++i)
        Add().Assign(source[i]);
}

int32_t TGridColumns::IndexOf(const TCustomGridColumn* column) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == column)
            return int32_t(i);
    return -1;
}

void TGridColumns::EndUpdate()
{
    // Batches nest; an extra EndUpdate at zero is tolerated, and the pending change is reported
    // once when the count reaches zero.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0 && FPendingChange)
        Update(nullptr);
}

void TGridColumns::Update(TCustomGridColumn* /*item*/)
{
    // Inside a batch the change is only recorded.
    if (FUpdateCount > 0) {
        FPendingChange = true;
        return;
    }
    FPendingChange = false;
    if (FGrid)
        FGrid->ColumnsChange();
}

// ---------------------------------------------------------------- rows

TCustomGridRows::TCustomGridRows(TCustomGridView* grid) : FGrid(grid) {}

TCustomGridRows::~TCustomGridRows() = default;

void TCustomGridRows::Change()
{
    if (OnChange)
        OnChange();
}

int32_t TCustomGridRows::MaxCount() const
{
    // Keeps the rows' total height within int32 range. Example: a height of 20 allows 107374180
    // rows; a height of 0 allows 2147483645.
    if (FHeight >= 1)
        return 2147483645 / FHeight - 2;
    return 2147483645;
}

void TCustomGridRows::SetCount(int32_t value)
{
    value = std::clamp(value, 0, MaxCount());
    if (FCount == value)
        return;
    FCount = value;
    Change();
}

void TCustomGridRows::SetHeight(int32_t value)
{
    value = std::max(0, value);
    if (FHeight == value)
        return;
    FHeight = value;
    // A new height can lower the count; that change is part of this one report.
    const int32_t clamped = std::min(FCount, MaxCount());
    FCount = clamped;
    Change();
}

void TCustomGridRows::SetAutoHeight(bool value)
{
    if (FAutoHeight == value)
        return;
    FAutoHeight = value;
    if (value)
        SetHeightAuto();
}

void TCustomGridRows::SetHeightAuto()
{
    if (!FAutoHeight || !FGrid)
        return;
    TCustomGridView& grid = *FGrid;
    const int32_t topIndent = 2;
    const bool horzLines = grid.GridLines() && (grid.GridStyle() & gsHorzLine);
    const TCustomGridFixed& fixed = grid.Fixed();
    int32_t allowance = 0;
    // allowance is 3 with raised fixed columns, or 1 with horizontal lines when there are no fixed
    // columns or they are flat without the grid colour.
    if (fixed.Count() > 0 && !fixed.Flat())
        allowance = 3;
    else if (horzLines && (fixed.Count() == 0 || (fixed.Flat() && !fixed.GridColor())))
        allowance = 1;
    // Example: a text height of 15 gives 19; 16-pixel images with an allowance of 3 need 20, so
    // the row height is 20.
    int32_t height = grid.TextHeight(grid.font()) + 2 * topIndent;
    height = std::max(height, grid.TextHeight(fixed.Font()) + 2 * topIndent);
    if (grid.CheckBoxes())
        height = std::max(height, grid.CheckSize().height() + 0 + allowance);
    if (grid.Images())
        height = std::max(height, grid.Images()->Height() + 1 + allowance);
    if (horzLines)
        height = std::max(height, 2 * grid.GridWidth());
    SetHeight(std::max(0, height));
}

void TCustomGridRows::Assign(const TCustomGridRows& source)
{
    SetCount(source.Count());
    // Count is set before height, so the new height can lower the copied count.
    SetHeight(source.Height());
}

// ---------------------------------------------------------------- fixed

TCustomGridFixed::TCustomGridFixed(TCustomGridView* grid) : FGrid(grid)
{
    if (grid)
        FFont = grid->font();
}

TCustomGridFixed::~TCustomGridFixed() = default;

void TCustomGridFixed::Change()
{
    if (OnChange)
        OnChange();
}

void TCustomGridFixed::SetCount(int32_t value)
{
    // The requested count is kept so that it can be restored when columns are added.
    FRequestedCount = std::max(0, value);
    const int32_t columns = FGrid ? FGrid->Columns().Count() : 0;
    // At least one column stays non-fixed, and with no columns the count is 0. Example: a request
    // for 3 with 2 columns gives 1.
    value = std::max(0, std::min(FRequestedCount, columns - 1));
    if (FCount == value)
        return;
    FCount = value;
    Change();
}

void TCustomGridFixed::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    FGridColor = false;
    Change();
}

void TCustomGridFixed::SetGridColor(bool value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    if (value && FGrid)
        FColor = FGrid->Color();
    Change();
}

void TCustomGridFixed::GridColorChanged(TColor newColor)
{
    // The colour follows the grid only while FGridColor is set.
    if (!FGridColor || FColor == newColor)
        return;
    FColor = newColor;
    Change();
}

void TCustomGridFixed::SetFont(const QFont& value)
{
    FGridFont = false;
    if (FFont == value)
        return;
    FFont = value;
    Change();
}

void TCustomGridFixed::SetGridFont(bool value)
{
    if (FGridFont == value)
        return;
    FGridFont = value;
    if (value && FGrid)
        GridFontChanged(FGrid->font());
}

void TCustomGridFixed::SetFontColor(TColor value)
{
    FGridFont = false;
    if (FFontColor == value)
        return;
    FFontColor = value;
    Change();
}

void TCustomGridFixed::GridFontChanged(const QFont& newFont)
{
    // The font follows the grid only while FGridFont is set.
    if (!FGridFont || FFont == newFont)
        return;
    FFont = newFont;
    Change();
}

void TCustomGridFixed::SetFlat(bool value)
{
    if (FFlat == value)
        return;
    FFlat = value;
    if (!value && FGrid)
        FGrid->Header().SetFlat(false);
    Change();
}

void TCustomGridFixed::Assign(const TCustomGridFixed& source)
{
    // Copies the requested count, so it is limited again by this grid's columns.
    SetCount(source.FRequestedCount);
    SetColor(source.Color());
    SetGridColor(source.GridColor());
    SetFont(source.Font());
    SetGridFont(source.GridFont());
}

// ---------------------------------------------------------------- scroll bar

TGridScrollBar::TGridScrollBar(TCustomGridView* grid, TScrollBarKind kind) : FGrid(grid), FKind(kind) {}

TGridScrollBar::~TGridScrollBar() = default;

void TGridScrollBar::Change()
{
    if (OnChange)
        OnChange();
}

void TGridScrollBar::ChangeParams() { Update(); }

void TGridScrollBar::Scroll(TScrollCode code, int32_t& position)
{
    if (OnScroll)
        OnScroll(code, position);
}

// Computed in 64 bits and never below FMin. Example: min 0, max 100 and page 30 give 70.
int32_t TGridScrollBar::MaxPosition() const { return int32_t(std::max<int64_t>(FMin, int64_t(FMax) - FPageStep)); }

int32_t TGridScrollBar::ClampPosition(int32_t position) const { return std::clamp(position, FMin, MaxPosition()); }

void TGridScrollBar::SetParams(int32_t min, int32_t max, int32_t lineStep, int32_t pageStep)
{
    // Max is raised to min and steps are floored at 0; the position is re-clamped to the new
    // range.
    max = std::max(max, min);
    lineStep = std::max(0, lineStep);
    pageStep = std::max(0, pageStep);
    if (min == FMin && max == FMax && lineStep == FLineStep && pageStep == FPageStep)
        return;
    FMin = min;
    FMax = max;
    FLineStep = lineStep;
    FPageStep = pageStep;
    FPosition = ClampPosition(FPosition);
    ChangeParams();
    Change();
}

void TGridScrollBar::SetPositionEx(int32_t position, TScrollCode code)
{
    position = ClampPosition(position);
    // OnScroll may change the position, so it is clamped before and after the call.
    Scroll(code, position);
    position = ClampPosition(position);
    if (position == FPosition)
        return;
    const int32_t old = FPosition;
    FPosition = position;
    // The grid hears the old and new positions before the bar is pushed and OnChange fires.
    if (FGrid)
        FGrid->ScrollBarScrolled(*this, old, position);
    Update();
    Change();
}

void TGridScrollBar::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Update();
    Change();
}

void TGridScrollBar::Assign(const TGridScrollBar& source)
{
    // Inside the batch, Update pushes nothing; EndUpdate pushes the result once.
    BeginUpdate();
    {
        TScopeGuard end([this] { EndUpdate(); });
        SetParams(source.FMin, source.FMax, source.FLineStep, source.FPageStep);
        SetPositionEx(source.FPosition, scPosition);
        FTracking = source.FTracking;
        SetVisible(source.FVisible);
    }
}

void TGridScrollBar::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    // The bar is pushed at the end of a batch even if nothing changed.
    if (FUpdateCount == 0)
        Update();
}

namespace {

// a x b / c in 64 bits, rounded half away from zero (b and c are positive here).
int32_t ScaleRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    const int64_t product = a * b; // |a| < 2^33, b <= 2^33: fits
    const bool negative = product < 0;
    const uint64_t num = negative ? uint64_t(-product) : uint64_t(product);
    // Rounds the magnitude half up, then restores the sign. Example: 1 x 10000 / 8 gives 1250, and
    // -1 x 10000 / 3 gives -3333.
    const uint64_t q = (num + uint64_t(c) / 2) / uint64_t(c);
    const int64_t result = negative ? -int64_t(q) : int64_t(q);
    return int32_t(
        std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t TGridScrollBar::ScrollPosToScaled(int32_t position) const
{
    // An empty range maps to 0, since there is nothing to scale.
    if (FMin == FMax)
        return 0;
    // Maps Min..Max onto 0..10000. Example: min 0, max 400 and position 100 give 2500.
    return ScaleRound(int64_t(position) - FMin, 10000, int64_t(FMax) - FMin);
}

int32_t TGridScrollBar::ScaledToScrollPos(int32_t scaled) const
{
    // The inverse mapping: with min 0 and max 400, 2500 gives back 100.
    return int32_t(std::clamp<int64_t>(int64_t(ScaleRound(scaled, int64_t(FMax) - FMin, 10000)) + FMin,
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TWindowBarParams TGridScrollBar::WindowParams() const { return {FMin, FMax, FPageStep, FLineStep, FPosition}; }

// This base version declines every message, so the grid's ScrollMessage handles it.
bool TGridScrollBar::ScrollMessage(TScrollCode /*code*/, int32_t /*thumbPosition*/) { return false; }

void TGridScrollBar::Update()
{
    // Without a grid, or inside a batch, nothing is pushed.
    if (!FGrid || FUpdateCount > 0)
        return;
    FGrid->PushScrollBar(*this);
}

} // namespace varnex
