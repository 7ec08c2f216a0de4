/*
 * Builds a data-aware grid on top of the generic grid view. Each column names a field of the data
 * set behind a data link, and the grid shows only the link's window of buffered records, one row
 * per buffer. Rows never scroll; vertical movement moves the data set instead. The link's
 * notifications (activation, scrolling, record and layout changes) then bring the row count,
 * focused row, vertical scroll bar and painting back in line. Cursor changes made under the cursor
 * lock are recorded and applied at unlock, with the data set moved by the row difference. Editing
 * puts the data set into edit state on demand and writes the editor text into the field; an
 * indicator strip at the left marks the active record's state.
 */
#include "controls/db_grid.h"

#include "controls/grid_draw.h"
#include "platform/frame_edges.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWheelEvent>

namespace varnex {

namespace {

// The indicator images, 16 x 16 on a transparent ground: the current record
// (a right-pointing triangle), a record being edited (an I-beam) and a record
// being inserted (an asterisk).
QPixmap IndicatorImage(int index)
{
    // ARGB32 filled transparent keeps the ground of each image see-through when the image list
    // draws it.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    switch (index) {
    case 0: p.drawPolygon(QPolygon({QPoint(5, 4), QPoint(9, 8), QPoint(5, 12)})); break;
    case 1:
        p.fillRect(QRect(5, 3, 5, 1), Qt::black);
        p.fillRect(QRect(7, 4, 1, 8), Qt::black);
        p.fillRect(QRect(5, 12, 5, 1), Qt::black);
        break;
    default:
        p.fillRect(QRect(7, 4, 1, 9), Qt::black);
        p.fillRect(QRect(3, 8, 9, 1), Qt::black);
        // The asterisk's diagonals are set pixel by pixel, from (4,5) to (10,11) and from (4,11)
        // to (10,5), crossing the bars at (7,8).
        for (int i = -3; i <= 3; ++i) {
            image.setPixel(7 + i, 8 + i, qRgb(0, 0, 0));
            image.setPixel(7 + i, 8 - i, qRgb(0, 0, 0));
        }
        break;
    }
    p.end();
    return QPixmap::fromImage(image);
}

bool IsBinaryOrObjectType(TFieldType type)
{
    // Fields of these types count as not editable as text unless the field has an OnSetText
    // handler; see IsFieldEditable.
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet: return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------- TDBGridColumn

TDBGridColumn::TDBGridColumn(TGridColumns* owner) : TCustomGridColumn(owner) {}

TCustomDBGridView* TDBGridColumn::DBGrid() const { return qobject_cast<TCustomDBGridView*>(Grid()); }

TField* TDBGridColumn::Field() const
{
    // Returns null when the column is not in a data grid, names no field, the data set is missing
    // or closed, or no field of that name exists.
    TCustomDBGridView* grid = DBGrid();
    if (!grid || FFieldName.isEmpty())
        return nullptr;
    TDataSet* dataSet = grid->DataLink().DataSet();
    if (!dataSet || !dataSet->Active())
        return nullptr;
    return dataSet->FindField(FFieldName);
}

void TDBGridColumn::SetFieldName(const QString& value)
{
    // A default column reloads its caption, width and the rest from the new field; Changed(false)
    // reports the change either way.
    FFieldName = value;
    if (FDefaultColumn)
        RestoreDefaults();
    Changed(false);
}

void TDBGridColumn::SetDefaultColumn(bool value)
{
    if (FDefaultColumn == value)
        return;
    FDefaultColumn = value;
    // Switching the flag on reloads from the field at once; switching it off keeps the current
    // values.
    if (value)
        RestoreDefaults();
}

void TDBGridColumn::Assign(const TCustomGridColumn& source)
{
    // The field name and default flag are copied only from a data column; any other column source
    // copies the base properties alone.
    TCustomGridColumn::Assign(source);
    if (const auto* column = dynamic_cast<const TDBGridColumn*>(&source)) {
        FFieldName = column->FFieldName;
        FDefaultColumn = column->FDefaultColumn;
    }
}

void TDBGridColumn::RestoreDefaults()
{
    TField* field = Field();
    TCustomDBGridView* grid = DBGrid();
    if (!field || !grid)
        return;
    // FRestoring is raised for this scope so that the setters below do not clear FDefaultColumn.
    // It is a count, so nested restores also work.
    TValueRestorer<int32_t> restoring(FRestoring, FRestoring + 1);
    SetAlignment(field->Alignment());
    SetCaption(field->DisplayLabel());
    SetEditMask(field->EditMask());
    // Lookup fields with a data-bound list are not offered: the pick list, if any.
    SetEditStyle(PickList().isEmpty() ? geSimple : gePickList);
    SetReadOnly(!TCustomDBGridView::IsFieldEditable(field));
    const TFieldType type = field->DataType();
    // The maximum length follows the field size only for string types and is 0 for all others.
    SetMaxLength(type == ftString || type == ftWideString ? field->Size() : 0);
    const QFont font = grid->font();
    const TPoint indent{grid->FTextLeftRight.X, grid->FTextLeftRight.Y};
    const int32_t digits = grid->GetFontWidth(font, field->DisplayWidth());
    const int32_t caption = QFontMetrics(font).horizontalAdvance(Caption()) + indent.X + indent.Y;
    // The width is the larger of the field's display width in digits and the caption plus its left
    // and right indents. For example, a 7-pixel digit and DisplayWidth 10 give 7 * 10 + 4 = 74,
    // which beats a 40-pixel caption with a 4 + 4 indent.
    SetWidth(std::max(digits, caption));
}

void TDBGridColumn::SetAlignment(TAlignment value)
{
    TCustomGridColumn::SetAlignment(value);
    // A change made from outside RestoreDefaults marks the column as the user's own, so
    // UpdateLayout stops reloading it from the field. The setters below follow the same rule.
    if (FRestoring == 0)
        FDefaultColumn = false;
}

void TDBGridColumn::SetCaption(const QString& value)
{
    TCustomGridColumn::SetCaption(value);
    if (FRestoring == 0)
        FDefaultColumn = false;
}

void TDBGridColumn::SetEditMask(const QString& value)
{
    TCustomGridColumn::SetEditMask(value);
    if (FRestoring == 0)
        FDefaultColumn = false;
}

void TDBGridColumn::SetEditStyle(TGridEditStyle value)
{
    TCustomGridColumn::SetEditStyle(value);
    if (FRestoring == 0)
        FDefaultColumn = false;
}

void TDBGridColumn::SetMaxLength(int32_t value)
{
    TCustomGridColumn::SetMaxLength(value);
    if (FRestoring == 0)
        FDefaultColumn = false;
}

void TDBGridColumn::SetReadOnly(bool value)
{
    TCustomGridColumn::SetReadOnly(value);
    if (FRestoring == 0)
        FDefaultColumn = false;
}

void TDBGridColumn::SetWidth(int32_t value)
{
    TCustomGridColumn::SetWidth(value);
    if (FRestoring == 0)
        FDefaultColumn = false;
}

// ---------------------------------------------------------------- header, rows, fixed

TDBGridHeader::TDBGridHeader(TCustomGridView* grid) : TCustomGridHeader(grid)
{
    // The header starts with raised frames, not flat ones.
    FFlat = false;
    FFullSynchronizing = false;
}

TDBGridRows::TDBGridRows(TCustomGridView* grid) : TCustomGridRows(grid) {}

void TDBGridRows::SetCount(int32_t value)
{
    auto* grid = qobject_cast<TCustomDBGridView*>(FGrid);
    // The row count follows only the link's buffer window: any SetCount that does not come from
    // UpdateBufferCount (which sets FSettingRowCount) is ignored.
    if (grid && !grid->FSettingRowCount)
        return;
    TCustomGridRows::SetCount(value);
}

void TDBGridRows::Change()
{
    // A new height changes how many records the window holds.
    auto* grid = qobject_cast<TCustomDBGridView*>(FGrid);
    // Skipped while the count is being set and before the grid parts exist.
    if (grid && !grid->FSettingRowCount && grid->PartsCreated())
        grid->UpdateBufferCount();
    TCustomGridRows::Change();
}

TDBGridFixed::TDBGridFixed(TCustomGridView* grid) : TCustomGridFixed(grid) { FFlat = false; }

// ---------------------------------------------------------------- TDBGridScrollBar

TDBGridScrollBar::TDBGridScrollBar(TCustomDBGridView* grid, TScrollBarKind kind)
    : TGridScrollBar(grid, kind), FDBGrid(grid)
{
    // Page and line steps are zero because this bar takes its range from the data set, not from
    // the row geometry.
    FPageStep = 0;
    FLineStep = 0;
}

void TDBGridScrollBar::SetParams(int32_t, int32_t, int32_t, int32_t)
{
    // Row-based parameters from the base grid are discarded; Update recomputes the data range.
    FMin = FMax = FPageStep = FLineStep = FPosition = 0;
    Update();
}

void TDBGridScrollBar::SetPositionEx(int32_t, TScrollCode)
{
    // The base's positioning is discarded the same way; moves arrive through ScrollMessage.
    FPosition = 0;
    Update();
}

void TDBGridScrollBar::Update()
{
    TDataSet* dataSet = FDBGrid->ActiveDataSet();
    if (!dataSet) {
        FDataMin = FDataMax = FDataPage = FDataPosition = 0;
    } else if (dataSet->IsSequenced()) {
        // A sequenced data set maps record numbers onto the bar. With 100 records and 10 visible
        // rows the range is 1..110 with a page of 10, and the thumb sits at RecNo.
        const int32_t rows = std::max(1, FDBGrid->VisSize().Row);
        FDataMin = 1;
        FDataMax = dataSet->RecordCount() + rows;
        FDataPage = rows;
        // While a record is edited or inserted the thumb stays where it is.
        if (dataSet->State() == dsBrowse)
            FDataPosition = dataSet->RecNo();
    } else {
        // Without record numbers the bar has five positions: 0 at the start, 4 at the end and 2
        // anywhere in between.
        FDataMin = 0;
        FDataMax = 4;
        FDataPage = 0;
        FDataPosition = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
    }
    TGridScrollBar::Update();
}

// Reports the data range to the window bar in place of the row-based range.
TWindowBarParams TDBGridScrollBar::WindowParams() const { return {FDataMin, FDataMax, FDataPage, 1, FDataPosition}; }

bool TDBGridScrollBar::ScrollMessage(TScrollCode code, int32_t thumbPosition)
{
    TDataSet* dataSet = FDBGrid->ActiveDataSet();
    // The message is reported as handled whether or not there is a data set.
    if (!dataSet)
        return true;
    TDBGridDataLink& link = FDBGrid->DataLink();
    // A page is the number of visible rows, at least 1.
    const int32_t page = std::max(1, FDBGrid->VisSize().Row);
    const bool sequenced = dataSet->IsSequenced();
    FDBGrid->CatchAbort([&] {
        FDBGrid->DataMove([&] {
            switch (code) {
            case scLineUp: link.MoveBy(-1); break;
            case scLineDown: link.MoveBy(1); break;
            case scPageUp: link.MoveBy(-page); break;
            case scPageDown: link.MoveBy(page); break;
            case scTop: dataSet->First(); break;
            case scBottom: dataSet->Last(); break;
            case scTrack:
                // A tracking drag moves records only when tracking is on and the data set is
                // sequenced; otherwise only the final position acts.
                if (!Tracking() || !sequenced)
                    break;
                [[fallthrough]];
            case scPosition: {
                // thumbPosition is scaled over 10000 and rounded. With range 1..110 (109), a thumb
                // of 5000 gives (545000 + 5000) / 10000 + 1 = 56, so record 56 becomes current.
                // The 64-bit product keeps large record counts from overflowing.
                const int64_t range = int64_t(FDataMax) - FDataMin;
                const int64_t n = int64_t(thumbPosition) * range;
                const int32_t position = int32_t((n + 5000) / 10000 + FDataMin);
                if (sequenced) {
                    // Positions at or below 1 go to the first record and positions at or past
                    // RecordCount go to the last, so the ends need no exact match.
                    if (position <= 1)
                        dataSet->First();
                    else if (position < dataSet->RecordCount())
                        dataSet->SetRecNo(position);
                    else
                        dataSet->Last();
                } else {
                    // Position 2, the middle, does nothing; positions 1 and 3 page by the number
                    // of visible rows.
                    switch (position) {
                    case 0: dataSet->First(); break;
                    case 1: link.MoveBy(-page); break;
                    case 3: link.MoveBy(page); break;
                    case 4: dataSet->Last(); break;
                    default: break;
                    }
                }
                break;
            }
            default: break;
            }
        });
    });
    // The bar is recomputed from wherever the data set ended up.
    Update();
    return true;
}

// ---------------------------------------------------------------- TDBGridDataLink

void TDBGridDataLink::ActiveChanged() { FGrid->DataActiveChanged(); }

void TDBGridDataLink::DataSetChanged() { FGrid->DataSetChanged(); }

void TDBGridDataLink::DataSetScrolled(int distance) { FGrid->DataSetScrolled(distance); }

// The grid rebuilds its columns before the base link handles the layout change.
void TDBGridDataLink::LayoutChanged()
{
    FGrid->DataLayoutChanged();
    TDataLink::LayoutChanged();
}

void TDBGridDataLink::RecordChanged(TField* field)
{
    FGrid->DataRecordChanged(field);
    // FModified is cleared after the grid reacts, so the editor text no longer counts as pending.
    FModified = false;
}

void TDBGridDataLink::EditingChanged()
{
    // The focused row's indicator repaints to show the edit or insert image. When the data set
    // leaves edit state, the open editor closes unless the grid always edits.
    FGrid->InvalidateIndicatorRow(FGrid->CellFocused().Row);
    if (!Editing() && FGrid->Editing() && !FGrid->AlwaysEdit())
        FGrid->HideEdit();
}

void TDBGridDataLink::FocusControl(TField*& field)
{
    if (!field)
        return;
    // Columns are searched in order, and the first column showing the field gets the cursor on the
    // current row.
    for (int32_t i = 0; i < FGrid->Columns().Count(); ++i) {
        if (FGrid->GetColumnField(i) != field)
            continue;
        FGrid->ApplyCursor({i, FGrid->CellFocused().Row}, true, true);
        // The editor opens only if that column actually became selected and the grid can take
        // focus.
        if (FGrid->SelectedField() == field && FGrid->focusPolicy() != Qt::NoFocus && FGrid->isEnabled()) {
            FGrid->setFocus();
            FGrid->SetEditing(true);
        }
        // The caller's field is cleared only when a column showed it; otherwise it is left as
        // given.
        field = nullptr;
        return;
    }
}

void TDBGridDataLink::UpdateData()
{
    // Writes only pending editor text. FUpdateLock keeps a field write that leads back here from
    // writing a second time.
    if (!FModified || FUpdateLock > 0)
        return;
    TValueRestorer<int32_t> lock(FUpdateLock, FUpdateLock + 1);
    FGrid->UpdateFieldText();
    FModified = false;
}

void TDBGridDataLink::Reset()
{
    // Reset works in two steps. With no pending editor text, the data set's changes are cancelled.
    // With pending text, only that text is dropped: the record is treated as freshly changed,
    // which repaints and clears FModified. A second call then cancels the record.
    if (!FModified) {
        if (TDataSet* dataSet = DataSet())
            dataSet->Cancel();
    } else {
        RecordChanged(nullptr);
    }
}

// ---------------------------------------------------------------- TDBGridEdit

void TDBGridEdit::UpdateStyle()
{
    TGridEdit::UpdateStyle();
    // A cell that may not be modified edits plainly.
    auto* grid = qobject_cast<TCustomDBGridView*>(Grid());
    // List styles on a read-only cell fall back to a plain editor; the ellipsis style is kept.
    if (grid && EditStyle() != geSimple && EditStyle() != geEllipsis && grid->IsCellReadOnly(grid->EditCell()))
        SetEditStyle(geSimple);
}

void TDBGridEdit::UpdateListValue(bool accept)
{
    auto* grid = qobject_cast<TCustomDBGridView*>(Grid());
    const QString before = Text();
    TGridEdit::UpdateListValue(accept);
    // A list choice that changes the text counts as a modification only when the cell may be
    // modified. EditCanModify also puts the data set into edit state.
    if (grid && Text() != before && grid->EditCanModify(grid->EditCell()))
        grid->DataLink().Modified(true);
}

// ---------------------------------------------------------------- TCustomDBGridView

TCustomDBGridView::TCustomDBGridView(QWidget* parent)
    : TCustomGridView(parent), FDataLink(std::make_unique<TDBGridDataLink>(this))
{
    // By default editing is allowed, and arrows, Tab and the mouse move the cursor; a click on a
    // column does not act as a column click.
    FAllowEdit = true;
    FColumnClick = false;
    FCursorKeys = gkArrows | gkTabs | gkMouse;
}

TCustomDBGridView::~TCustomDBGridView()
{
    // FDestroying stops data notifications and layout work during teardown. The image-list
    // connection and the data source are dropped before the base grid goes.
    FDestroying = true;
    QObject::disconnect(FIndicatorImagesLink);
    FDataLink->SetDataSource(nullptr);
}

std::unique_ptr<TCustomGridColumn> TCustomDBGridView::CreateColumn(TGridColumns* columns)
{
    return std::make_unique<TDBGridColumn>(columns);
}
std::unique_ptr<TCustomGridEdit> TCustomDBGridView::CreateEdit() { return std::make_unique<TDBGridEdit>(this); }
std::unique_ptr<TCustomGridFixed> TCustomDBGridView::CreateFixed() { return std::make_unique<TDBGridFixed>(this); }
std::unique_ptr<TCustomGridHeader> TCustomDBGridView::CreateHeader() { return std::make_unique<TDBGridHeader>(this); }
std::unique_ptr<TCustomGridRows> TCustomDBGridView::CreateRows() { return std::make_unique<TDBGridRows>(this); }
std::unique_ptr<TGridScrollBar> TCustomDBGridView::CreateScrollBar(TScrollBarKind kind)
{
    // Only the vertical bar is data-driven; the horizontal bar scrolls columns as in the base.
    if (kind == sbVertical)
        return std::make_unique<TDBGridScrollBar>(this, kind);
    return TCustomGridView::CreateScrollBar(kind);
}

// Returns null whenever the link is inactive, even with a data set attached; the handlers below
// treat that as having no data.
TDataSet* TCustomDBGridView::ActiveDataSet() const { return FDataLink->Active() ? FDataLink->DataSet() : nullptr; }

// ---------------------------------------------------------------- properties

void TCustomDBGridView::SetDataSource(TDataSource* value)
{
    if (FDataLink->DataSource() == value)
        return;
    FDataLink->SetDataSource(value);
    // Binding to a closed data set or none: nothing was reported.
    DataActiveChanged();
}

void TCustomDBGridView::SetDefaultLayout(bool value)
{
    if (FDefaultLayout == value)
        return;
    FDefaultLayout = value;
    // Switching the layout mode rebuilds the columns at once.
    DataLayoutChanged();
    viewport()->update();
}

void TCustomDBGridView::SetShowIndicator(bool value)
{
    if (FShowIndicator == value)
        return;
    FShowIndicator = value;
    ChangeIndicator();
}

void TCustomDBGridView::SetIndicatorImages(TImageList* value)
{
    if (FIndicatorImages == value)
        return;
    QObject::disconnect(FIndicatorImagesLink);
    FIndicatorImages = value;
    // The connection makes changes in the image list repaint the indicator. The old list's
    // connection is dropped first so that list cannot call back.
    if (value)
        FIndicatorImagesLink = connect(value, &TImageList::Changed, this, [this] { ChangeIndicator(); });
    ChangeIndicator();
}

TImageList& TCustomDBGridView::DefaultIndicatorImages()
{
    // Built once on first use and shared by every grid that has no list of its own; it is never
    // freed.
    static TImageList* images = [] {
        auto* list = new TImageList(16, 16);
        for (int i = 0; i < 3; ++i)
            list->Add(IndicatorImage(i));
        return list;
    }();
    return *images;
}

void TCustomDBGridView::SetIndicatorWidth(int32_t value)
{
    // Negative widths become 0, and a zero width hides the strip in Paint.
    value = std::max(0, value);
    if (FIndicatorWidth == value)
        return;
    FIndicatorWidth = value;
    ChangeIndicator();
}

void TCustomDBGridView::ChangeIndicator()
{
    // The indicator width changes the client rectangle, so sections, scroll bars, visible size,
    // row cursor and editor position are all recomputed.
    if (!PartsCreated())
        return;
    Header().UpdateSections();
    UpdateScrollBars();
    UpdateVisOriginSize();
    UpdateRowCursor();
    UpdateEdit(false);
    viewport()->update();
}

TField* TCustomDBGridView::GetColumnField(int32_t column) const
{
    if (column < 0 || column >= Columns().Count())
        return nullptr;
    return Column(column).Field();
}

bool TCustomDBGridView::IsFieldEditable(const TField* field)
{
    // Read-only, calculated and lookup fields are never editable. Binary and object types also
    // need an OnSetText handler, so a memo field without one is shown but not edited.
    if (!field || field->ReadOnly() || field->Calculated() || field->Lookup())
        return false;
    if (IsBinaryOrObjectType(field->DataType()) && !field->OnSetText)
        return false;
    return true;
}

int32_t TCustomDBGridView::GetFontWidth(const QFont& font, int32_t digits) const
{
    // Digits are measured by the width of '0', and the extra 4 pixels are added once for the whole
    // column.
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * digits + 4;
}

// ---------------------------------------------------------------- layout

void TCustomDBGridView::ColumnsChange()
{
    // The user changed the columns: they are no longer the fields' own.
    if (FLayoutLock == 0 && PartsCreated() && !FCreatingParts && !FDestroying)
        FDefaultLayout = false;
    TCustomGridView::ColumnsChange();
}

void TCustomDBGridView::DataLayoutChanged()
{
    if (!PartsCreated())
        return;
    // Only the outermost call brackets the columns with BeginUpdate and EndUpdate, so nested
    // layout changes produce a single update. The guard undoes the count and the bracket when the
    // call ends.
    const bool first = FLayoutLock == 0;
    ++FLayoutLock;
    if (first)
        Columns().BeginUpdate();
    TScopeGuard unlock([&] {
        if (first)
            Columns().EndUpdate();
        --FLayoutLock;
    });
    UpdateLayout();
}

void TCustomDBGridView::UpdateLayout()
{
    if (FDestroying || !PartsCreated())
        return;
    // FLayoutLock above zero tells ColumnsChange that these column edits are the grid's own and
    // must not clear DefaultLayout.
    TValueRestorer<int32_t> lock(FLayoutLock, FLayoutLock + 1);
    TDataSet* dataSet = ActiveDataSet();
    if (!FDefaultLayout) {
        // In a user layout, only columns still flagged as default reload from their fields.
        for (int32_t i = 0; i < Columns().Count(); ++i)
            if (Column(i).DefaultColumn())
                Column(i).RestoreDefaults();
    } else if (dataSet) {
        std::vector<TField*> fields;
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            fields.push_back(dataSet->Fields(i));
        const int32_t count = int32_t(fields.size());
        // The default layout has one column per field. Surplus columns are removed from the front,
        // and every remaining column is then rebound in field order; with 5 fields and 7 columns,
        // columns 0 and 1 go.
        while (Columns().Count() < count)
            Columns().Add();
        while (Columns().Count() > count)
            Columns().Delete(0);
        for (int32_t i = 0; i < count; ++i) {
            TDBGridColumn& column = Column(i);
            // Flag and name are written directly, which avoids SetFieldName's Changed call and a
            // second RestoreDefaults; RestoreDefaults runs once just below.
            column.FDefaultColumn = true;
            column.FFieldName = fields[size_t(i)]->FullName();
            column.RestoreDefaults();
        }
    } else {
        // A default layout with no open data set has no columns.
        Columns().Clear();
    }
    if (FDefaultLayout) {
        // Default columns keep the header sections synchronized with the columns.
        Header().SetFullSynchronizing(true);
        Header().SetSynchronized(true);
    }
    UpdateFixed();
    UpdateBufferCount();
    UpdateRowCursor();
}

void TCustomDBGridView::UpdateBufferCount()
{
    if (!PartsCreated())
        return;
    int32_t count = 0;
    if (FDataLink->Active()) {
        // The buffer count is the grid height divided by the row height: a 200-pixel grid with
        // 18-pixel rows holds 11 records.
        const int32_t h = Rows().Height();
        // At least one record, even in a grid lower than a row.
        FDataLink->SetBufferCount(h > 0 ? std::max(1, GetGridRect().Height() / h) : 1);
        // Rows are the records the link actually holds. That can be fewer than the buffers near
        // the end of the data, and 0 when the data set is empty.
        count = FDataLink->RecordCount();
    }
    // FSettingRowCount lets TDBGridRows::SetCount through for this one call.
    TValueRestorer<bool> setting(FSettingRowCount, true);
    Rows().SetCount(count);
}

// ---------------------------------------------------------------- data notifications

void TCustomDBGridView::DataActiveChanged()
{
    if (!PartsCreated() || FDestroying)
        return;
    // A full refresh: columns, scroll bars, row cursor, editor and painting all follow the new
    // active state.
    ResetClickPos();
    DataLayoutChanged();
    UpdateScrollBars();
    UpdateScrollPos();
    UpdateRowCursor();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomDBGridView::DataSetChanged()
{
    if (!PartsCreated() || FDestroying)
        return;
    ResetClickPos();
    // The content changed but the layout did not, so the buffer window, bars, cursor row and
    // editor text are refreshed.
    UpdateBufferCount();
    UpdateScrollBars();
    UpdateRowCursor();
    UpdateEditContents(false);
    viewport()->update();
}

void TCustomDBGridView::DataSetScrolled(int32_t /*distance*/)
{
    if (!PartsCreated() || FDestroying)
        return;
    // The distance is not used. The cursor is hidden, the focused row is reset from the active
    // record, and the whole viewport is repainted.
    HideCursor();
    // An active record beyond the rows means the window has grown, so the row count is refreshed
    // first.
    if (FDataLink->ActiveRecord() >= Rows().Count())
        UpdateBufferCount();
    UpdateScrollBars();
    UpdateRowCursor();
    // Painting follows the state: the rows are simply painted again.
    viewport()->update();
    ShowCursor();
}

void TCustomDBGridView::DataRecordChanged(TField* field)
{
    if (!PartsCreated() || FDestroying)
        return;
    // No field means the whole record changed, so everything is repainted.
    if (!field) {
        viewport()->update();
        return;
    }
    for (int32_t i = 0; i < Columns().Count(); ++i)
        if (GetColumnField(i) == field)
            InvalidateColumn(i);
    InvalidateRow(FCellFocused.Row);
    InvalidateIndicatorRow(FCellFocused.Row);
    // FFieldText is the text last loaded into or written from the editor. The editor is reloaded
    // only when the field now shows something else, so the change caused by the grid's own write
    // does not overwrite what the user typed.
    if (field == SelectedField() && Editing() && field->EditText() != FFieldText) {
        UpdateEditContents(false);
        if (Edit())
            Edit()->selectAll();
    }
}

void TCustomDBGridView::DataEditError(const Exception& e, TDBGridDataAction& action)
{
    if (OnDataEditError)
        OnDataEditError(this, e, action);
}

void TCustomDBGridView::DataUpdateError(const Exception& e, TDBGridDataAction& action)
{
    if (OnDataUpdateError)
        OnDataUpdateError(this, e, action);
}

void TCustomDBGridView::DataUpdateField(TField* field)
{
    if (OnDataUpdateField)
        OnDataUpdateField(this, field);
}

// ---------------------------------------------------------------- records

void TCustomDBGridView::MoveRecord(int32_t distance)
{
    TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || distance == 0)
        return;
    // An inserted record that nobody has changed is treated as disposable in both directions.
    const bool newUnmodified = dataSet->State() == dsInsert && !dataSet->Modified();
    if (distance < 0) {
        // Moving up from an untouched new record at the end cancels it instead of moving; the
        // editor closes first.
        if (newUnmodified && FDataLink->Eof() && !FDataLink->Modified()) {
            // Leaving an untouched new last record drops it.
            if (Editing())
                HideEdit();
            dataSet->Cancel();
        } else {
            DataMove([&] { FDataLink->MoveBy(distance); });
        }
        return;
    }
    // Moving down moves normally unless the cursor is on an untouched new record. There, at the
    // end nothing happens, so Down does not stack new records; anywhere else the insert is
    // cancelled.
    if (!newUnmodified || FDataLink->Modified()) {
        DataMove([&] { FDataLink->MoveBy(distance); });
    } else {
        if (FDataLink->Eof())
            return;
        dataSet->Cancel();
        if (Editing())
            HideEdit();
    }
    // Reaching the end while going down appends a new record. For Down on the last record,
    // MoveBy(1) stays put, Eof is set, and InsertRecord(true) appends if that is allowed.
    if (FDataLink->Active() && FDataLink->Eof())
        InsertRecord(true);
}

void TCustomDBGridView::InsertRecord(bool append)
{
    TDataSet* dataSet = ActiveDataSet();
    // No insert while already inserting, on a data set that cannot change, or when the grid is
    // read-only or disallows edits.
    if (!dataSet || dataSet->State() == dsInsert || !dataSet->CanModify() || FReadOnly || !FAllowEdit)
        return;
    // The handler receives AllowInsertRecord as the default and may change it.
    bool allow = FAllowInsertRecord;
    if (OnDataInsertRecord)
        OnDataInsertRecord(this, allow);
    if (!allow)
        return;
    DataMove([&] {
        if (append)
            dataSet->Append();
        else
            dataSet->Insert();
    });
}

void TCustomDBGridView::DeleteRecord()
{
    TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || dataSet->State() == dsInsert || dataSet->IsEmpty() || !dataSet->CanModify() || FReadOnly)
        return;
    bool allow = FAllowDeleteRecord;
    // A delete handler replaces the confirmation: only without a handler is the user asked, and
    // only if deletion is allowed.
    if (OnDataDeleteRecord)
        OnDataDeleteRecord(this, allow);
    else if (allow)
        allow = TUserFeedback::AskYesNo(QStringLiteral("Delete record?"));
    if (allow)
        DataMove([&] { dataSet->Delete(); });
}

// ---------------------------------------------------------------- cursor

void TCustomDBGridView::LockCursor()
{
    // Locks nest, and only the first lock forgets a pending target cell.
    if (FCursorLock++ == 0)
        FLockedSet = false;
}

void TCustomDBGridView::UnlockCursor(bool moveDataSet)
{
    // Only the outermost unlock with a recorded target acts.
    if (FCursorLock == 0 || --FCursorLock > 0 || !FLockedSet)
        return;
    FLockedSet = false;
    const TGridCell target = FLockedCell;
    const bool selected = FLockedSelected;
    const int32_t current = FCellFocused.Row;
    // The target's column is applied now on the current row; the row itself follows the data set.
    ApplyCursor({target.Col, current}, selected, true);
    // The data set then moves by the row difference: focused row 3 and target row 7 give
    // MoveBy(4). The link's scroll notification then moves the focused row.
    if (moveDataSet && FDataLink->Active() && target.Row >= 0 && target.Row != current)
        DataMove([&] { FDataLink->MoveBy(target.Row - current); });
}

void TCustomDBGridView::ApplyCursor(const TGridCell& cell, bool selected, bool show)
{
    // While FRowCursorUpdate is raised, SetCursor passes cells straight to the base, rows
    // included.
    TValueRestorer<int32_t> updating(FRowCursorUpdate, FRowCursorUpdate + 1);
    TCustomGridView::SetCursor(cell, selected, show);
}

void TCustomDBGridView::SetCursor(TGridCell cell, bool selected, bool show)
{
    // There are three cases. An internal update sets the cell as given; under a lock the cell is
    // only recorded for UnlockCursor; otherwise only the column changes.
    if (FRowCursorUpdate > 0) {
        TCustomGridView::SetCursor(cell, selected, show);
        return;
    }
    if (FCursorLock > 0) {
        FLockedCell = cell;
        FLockedSelected = selected;
        FLockedSet = true;
        return;
    }
    // Outside the lock the row stays: only the column changes.
    ApplyCursor({cell.Col, FCellFocused.Row}, selected, show);
}

void TCustomDBGridView::UpdateSelection(TGridCell& cell, bool& selected)
{
    TCustomGridView::UpdateSelection(cell, selected);
    // The selected row is always the link's active record, clamped into the rows: active record 5
    // with 4 rows gives row 3.
    if (FDataLink->Active())
        cell.Row = std::clamp(FDataLink->ActiveRecord(), 0, std::max(0, Rows().Count() - 1));
}

void TCustomDBGridView::UpdateCursor()
{
    // Checking the cursor never moves the data set.
    TValueRestorer<int32_t> updating(FRowCursorUpdate, FRowCursorUpdate + 1);
    TCustomGridView::UpdateCursor();
}

void TCustomDBGridView::UpdateRowCursor()
{
    if (!PartsCreated())
        return;
    // The focused row is taken from the link's active record, or row 0 column 0 when inactive.
    // Both indicator cells are repainted when the row moved.
    const int32_t old = FCellFocused.Row;
    if (FDataLink->Active())
        ApplyCursor({FCellFocused.Col, FDataLink->ActiveRecord()}, FCellSelected, false);
    else
        ApplyCursor({0, 0}, FCellSelected, false);
    if (old != FCellFocused.Row) {
        InvalidateIndicatorRow(old);
        InvalidateIndicatorRow(FCellFocused.Row);
    }
}

void TCustomDBGridView::MakeCellVisible(const TGridCell& cell, bool partialOK)
{
    // The rows never scroll (the link's window does): columns only.
    if (IsCellVisible(cell, partialOK) || FRowSelect || cell.Col < Fixed().Count())
        return;
    // Row select and fixed columns never scroll. For a cell whose right edge is 450 with the
    // grid's right at 400, dx is -50 and the position grows by 50. If that would hide the cell's
    // left edge under the fixed columns, the left edge is aligned instead.
    const TRect r = GetCellRect(cell);
    const TRect grid = GetGridRect();
    const int32_t fixedRight = GetFixedRect().Right;
    int32_t dx = 0;
    if (r.Right > grid.Right)
        dx = grid.Right - r.Right;
    if (r.Left + dx < fixedRight)
        dx = fixedRight - r.Left;
    if (dx != 0)
        HorzScrollBar().SetPositionEx(int32_t(int64_t(HorzScrollBar().Position()) - dx), scPosition);
}

void TCustomDBGridView::UpdateScrollBars()
{
    TCustomGridView::UpdateScrollBars();
    // The vertical bar is recomputed from the data set after the base update.
    VertScrollBar().Update();
}

// ---------------------------------------------------------------- cells

TRect TCustomDBGridView::ClientRect() const
{
    TRect r = TCustomGridView::ClientRect();
    // The indicator width is taken off the left edge, but never past the right edge.
    if (FShowIndicator)
        r.Left = std::min(r.Right, r.Left + FIndicatorWidth);
    return r;
}

QString TCustomDBGridView::GetCellText(const TGridCell& cell)
{
    QString text;
    // For a buffered row, the link's active record is switched to that row so fields read that
    // row's values, and the guard switches it back. Other rows use the base. OnGetCellText may
    // change the text. GetCellColors and DrawCell below use the same switch.
    if (FDataLink->Active() && cell.Row >= 0 && cell.Row < FDataLink->RecordCount()) {
        const int saved = FDataLink->ActiveRecord();
        FDataLink->SetActiveRecord(cell.Row);
        TScopeGuard restore([&] { FDataLink->SetActiveRecord(saved); });
        if (TField* field = GetColumnField(cell.Col))
            text = field->DisplayText();
        if (OnGetCellText)
            OnGetCellText(this, cell, text);
        return text;
    }
    return TCustomGridView::GetCellText(cell);
}

void TCustomDBGridView::GetCellColors(const TGridCell& cell, TGridCanvas& canvas)
{
    if (FDataLink->Active() && cell.Row >= 0 && cell.Row < FDataLink->RecordCount()) {
        const int saved = FDataLink->ActiveRecord();
        FDataLink->SetActiveRecord(cell.Row);
        TScopeGuard restore([&] { FDataLink->SetActiveRecord(saved); });
        TCustomGridView::GetCellColors(cell, canvas);
        return;
    }
    TCustomGridView::GetCellColors(cell, canvas);
}

void TCustomDBGridView::DrawCell(const TGridCell& cell, const TRect& rect)
{
    if (FDataLink->Active() && cell.Row >= 0 && cell.Row < FDataLink->RecordCount()) {
        const int saved = FDataLink->ActiveRecord();
        FDataLink->SetActiveRecord(cell.Row);
        TScopeGuard restore([&] { FDataLink->SetActiveRecord(saved); });
        TCustomGridView::DrawCell(cell, rect);
        return;
    }
    TCustomGridView::DrawCell(cell, rect);
}

QString TCustomDBGridView::GetEditText(const TGridCell& cell)
{
    // The field's edit text is remembered as loaded, for the comparison in DataRecordChanged.
    QString text = TCustomGridView::GetEditText(cell);
    if (TField* field = SelectedField())
        FFieldText = field->EditText();
    return text;
}

bool TCustomDBGridView::IsCellReadOnly(const TGridCell& cell)
{
    // A cell is read-only if the base says so or if its field cannot be edited; a column without a
    // field counts as not editable.
    return TCustomGridView::IsCellReadOnly(cell) || !IsFieldEditable(GetColumnField(cell.Col));
}

bool TCustomDBGridView::EditCanShow(const TGridCell& cell)
{
    return FDataLink->Active() && TCustomGridView::EditCanShow(cell);
}

bool TCustomDBGridView::EditCanAcceptKey(const TGridCell& cell, QChar key)
{
    // Inactive data, invalid cells and fixed columns take no keys. Otherwise the field's character
    // check decides, and OnEditAcceptKey has the last word.
    if (!FDataLink->Active() || !IsCellValid(cell) || cell.Col < Fixed().Count())
        return false;
    TField* field = GetColumnField(cell.Col);
    bool accept = field && field->IsValidChar(key);
    if (OnEditAcceptKey)
        OnEditAcceptKey(this, cell, key, accept);
    return accept;
}

bool TCustomDBGridView::EditCanModify(const TGridCell& cell)
{
    // Beyond the base checks, the field must be editable and modifiable. A data set not yet in
    // edit state is put into it here; a failure, an abort, or still not editing afterwards
    // refuses. On success the link is marked modified, so asking this question also starts
    // editing.
    if (!TCustomGridView::EditCanModify(cell) || !FDataLink->Active() || FDataLink->ReadOnly())
        return false;
    TField* field = GetColumnField(cell.Col);
    if (!IsFieldEditable(field) || !field->CanModify())
        return false;
    if (!FDataLink->Editing() && !CatchAbort([&] { Guarded([&] { FDataLink->Edit(); }, true); }))
        return false;
    if (!FDataLink->Editing())
        return false;
    FDataLink->Modified(true);
    return true;
}

void TCustomDBGridView::SetEditText(const TGridCell& cell, QString& value)
{
    // Only the cell being edited is written, and only when the grid and field are active and
    // writable.
    if (!IsCellEqual(cell, FEditCell) || !FDataLink->Active() || FReadOnly ||
        !IsFieldEditable(GetColumnField(cell.Col)))
        return;
    // UpdateRecord writes the pending text, and the editor's text is then handed back to the base
    // as the value.
    FDataLink->UpdateRecord();
    if (Edit())
        value = Edit()->Text();
}

void TCustomDBGridView::UpdateFieldText()
{
    TField* field = GetColumnField(FEditCell.Col);
    if (!field || !Edit())
        return;
    QString text = Edit()->Text();
    // OnSetEditText may change the text before it is written.
    if (OnSetEditText)
        OnSetEditText(this, FEditCell, text);
    // The write reports the field's change: the editor already shows that text.
    FFieldText = text;
    Guarded([&] { field->SetEditText(text); }, false);
    // Read back from the field, since the field may hold a different text than the one given.
    FFieldText = field->EditText();
    DataUpdateField(field);
}

void TCustomDBGridView::ChangeEditText(const QString& text)
{
    // EditCanModify also enters edit state; the text is then set and marked as pending.
    if (!Editing() || !EditCanModify(FEditCell))
        return;
    Edit()->SetText(text);
    FDataLink->Modified(true);
}

void TCustomDBGridView::CancelEdit()
{
    // Reset drops pending editor text, or cancels the record when there is none.
    if (FDataLink->Active())
        FDataLink->Reset();
    TCustomGridView::CancelEdit();
}

void TCustomDBGridView::UndoEdit()
{
    // Undo resets only when editor text is pending, so it never cancels the record itself.
    if (FDataLink->Modified())
        FDataLink->Reset();
    TCustomGridView::UndoEdit();
}

void TCustomDBGridView::CheckExit()
{
    QWidget* focus = QApplication::focusWidget();
    // Focus still inside the grid, its editor included, is not an exit.
    if (focus && (focus == this || isAncestorOf(focus)))
        return;
    CatchAbort([&] {
        if (FCancelOnExit && FDataLink->Active()) {
            TDataSet* dataSet = FDataLink->DataSet();
            // With CancelOnExit, leaving drops an untouched new record and otherwise writes
            // pending text into the record.
            if (dataSet->State() == dsInsert && !dataSet->Modified() && !FDataLink->Modified())
                dataSet->Cancel();
            else
                FDataLink->UpdateRecord();
        }
        TCustomGridView::CheckExit();
    });
}

// ---------------------------------------------------------------- keys and mouse

bool TCustomDBGridView::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Without active data, every key goes to the base.
    if (!FDataLink->Active())
        return TCustomGridView::KeyDown(key, modifiers);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool plain = (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == 0;
    // Only these keys get data handling; all others go to the base.
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete: break;
    default: return TCustomGridView::KeyDown(key, modifiers);
    }
    bool used = true;
    CatchAbort([&] {
        used = WithCursorLock([&]() -> bool {
            const int32_t page = std::max(1, FVisSize.Row);
            if (FCursorKeys & gkArrows) {
                switch (key) {
                // Page keys move by the number of visible rows. Ctrl+Home and Ctrl+End go to the
                // first and last record, while plain Home and End fall through to the base.
                case Qt::Key_PageUp: DataMove([&] { FDataLink->MoveBy(-page); }); return true;
                case Qt::Key_PageDown: DataMove([&] { FDataLink->MoveBy(page); }); return true;
                case Qt::Key_End:
                    if (ctrl) {
                        DataMove([&] { FDataLink->DataSet()->Last(); });
                        return true;
                    }
                    break;
                case Qt::Key_Home:
                    if (ctrl) {
                        DataMove([&] { FDataLink->DataSet()->First(); });
                        return true;
                    }
                    break;
                case Qt::Key_Up:
                case Qt::Key_Down:
                    // Up and Down move one record, which may drop or append a new record (see
                    // MoveRecord), and then set the focused cell again.
                    MoveRecord(key == Qt::Key_Up ? -1 : 1);
                    SetCursor(FCellFocused, true, true);
                    return true;
                default: break;
                }
            }
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (FCursorKeys & gkTabs) && !FRowSelect) {
                const bool back = key == Qt::Key_Backtab || shift;
                const TGridCell next = GetCursorCell(FCellFocused, back ? 13 : 12);
                // No next cell in the same row, or no move at all, means the end of the row. Tab
                // then continues on the following record, and Shift+Tab or Backtab on the previous
                // one.
                if (next.Row != FCellFocused.Row || IsCellEqual(next, FCellFocused)) {
                    // Past the last (first) column: the next (previous) record.
                    MoveRecord(back ? -1 : 1);
                    SetCursor(GetCursorCell(FCellFocused, back ? 7 : 6), true, true);
                    return true;
                }
            }
            if (key == Qt::Key_Escape) {
                CancelEdit();
                SetCursor(FCellFocused, true, true);
                return true;
            }
            // Insert and Delete act only without modifiers and with no editor open, so inside the
            // editor they keep their usual text meaning.
            if (key == Qt::Key_Insert && plain && !Editing()) {
                InsertRecord(false);
                return true;
            }
            if (key == Qt::Key_Delete && plain && !Editing()) {
                DeleteRecord();
                SetCursor(FCellFocused, true, true);
                return true;
            }
            // Anything not taken above, such as Home without Ctrl, goes to the base handler.
            return TCustomGridView::KeyDown(key, modifiers);
        });
    });
    return used;
}

bool TCustomDBGridView::KeyPress(QChar key)
{
    const bool enter = key == QChar('\r') || key == QChar('\n');
    // Enter gets the record step only while editing active data with gkReturn set; otherwise the
    // base handles the key.
    if (!enter || !FDataLink->Active() || !Editing() || !(FCursorKeys & gkReturn))
        return TCustomGridView::KeyPress(key);
    bool used = true;
    CatchAbort([&] {
        used = WithCursorLock([&] {
            // After the grid's Enter (store, next cell), the last column goes on to the next record.
            const bool lastColumn = IsCellEqual(GetCursorCell(FCellFocused, 1), FCellFocused);
            const bool used = TCustomGridView::KeyPress(key);
            if (lastColumn) {
                // The target recorded during the base handling is dropped, and the cursor goes to
                // the next record instead.
                FLockedSet = false;
                MoveRecord(1);
                SetCursor(GetCursorCell(FCellFocused, 6), true, true);
            }
            return used;
        });
    });
    return used;
}

void TCustomDBGridView::MouseSelectCell(Qt::MouseButton button, int32_t x, int32_t y)
{
    // Acts only when mouse selection is on, and for the right button only with RightClickSelect.
    if (!(FCursorKeys & gkMouse) || !(button == Qt::LeftButton || (button == Qt::RightButton && FRightClickSelect)))
        return;
    const TPoint point{x, y};
    TGridCell cell;
    // In the indicator strip, the row under the pointer is taken with the current column; inside
    // the grid, the cell under the pointer is taken. Anything else, or a row outside the buffered
    // records, does nothing.
    if (FShowIndicator && PtInRect(GetIndicatorFixedRect(), point))
        cell = {FCellFocused.Col, GetRowAt(x, y)};
    else if (PtInRect(GetGridRect(), point))
        cell = GetCellAt(x, y);
    if (cell.Row < 0 || cell.Row >= Rows().Count())
        return;
    CatchAbort([&] {
        // A cell with no column keeps the focused column.
        WithCursorLock([&] { SetCursor(cell.Col >= 0 ? cell : GridCell(FCellFocused.Col, cell.Row), true, true); });
    });
}

void TCustomDBGridView::MouseDown(
    Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick)
{
    if (!FDataLink->Active()) {
        TCustomGridView::MouseDown(button, shift, x, y, doubleClick);
        return;
    }
    // A press in the indicator column selects the row under it.
    if (FShowIndicator && PtInRect(GetIndicatorFixedRect(), {x, y})) {
        // The grid takes focus first when it can, because an indicator press bypasses the base
        // handler.
        if (!hasFocus() && !IsActiveControl() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        MouseSelectCell(button, x, y);
        return;
    }
    CatchAbort([&] { WithCursorLock([&] { TCustomGridView::MouseDown(button, shift, x, y, doubleClick); }); });
}

void TCustomDBGridView::MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y)
{
    // Dragging with a button held moves to the record under the pointer, unless a column resize or
    // a header click is under way.
    if (FDataLink->Active() && !FColResizing && !FHeaderClicking && (FCursorKeys & gkMouseMove) &&
        (buttons & (Qt::LeftButton | Qt::RightButton))) {
        MouseSelectCell((buttons & Qt::LeftButton) ? Qt::LeftButton : Qt::RightButton, x, y);
        UpdateCursorShape(x, y);
        return;
    }
    TCustomGridView::MouseMove(buttons, x, y);
}

void TCustomDBGridView::wheelEvent(QWheelEvent* event)
{
    if (!FDataLink->Active() || !(FCursorKeys & gkMouseWheel)) {
        TCustomGridView::wheelEvent(event);
        return;
    }
    RunGuarded([&] {
        // One record per wheel event whatever the delta: scrolling down (negative y) gives the
        // next record, scrolling up the previous one.
        const int delta = event->angleDelta().y();
        if (delta == 0)
            return;
        CatchAbort([&] {
            WithCursorLock([&] {
                DataMove([&] { FDataLink->MoveBy(delta < 0 ? 1 : -1); });
                SetCursor(FCellFocused, true, true);
            });
        });
    });
    event->accept();
}

void TCustomDBGridView::resizeEvent(QResizeEvent* event)
{
    RunGuarded([&] {
        // The buffer count and the focused row follow the new height before the base lays out.
        EnsureParts();
        UpdateBufferCount();
        UpdateRowCursor();
        VertScrollBar().Update();
    });
    TCustomGridView::resizeEvent(event);
}

// ---------------------------------------------------------------- indicator

TRect TCustomDBGridView::GetIndicatorRect() const
{
    // The base client rectangle is used because this class's ClientRect already excludes the
    // strip.
    const TRect client = TCustomGridView::ClientRect();
    TRect r = client;
    // A hidden indicator gives a zero-width rectangle at the left edge.
    r.Right = FShowIndicator ? std::min(client.Right, client.Left + FIndicatorWidth) : client.Left;
    return r;
}

TRect TCustomDBGridView::GetIndicatorHeaderRect() const
{
    TRect r = GetIndicatorRect();
    // The header part runs down to the header's bottom, while the fixed part below starts at the
    // grid's top.
    r.Bottom = GetHeaderRect().Bottom;
    return r;
}

TRect TCustomDBGridView::GetIndicatorFixedRect() const
{
    TRect r = GetIndicatorRect();
    r.Top = GetGridRect().Top;
    return r;
}

TRect TCustomDBGridView::GetIndicatorCellRect(int32_t row) const
{
    const TRect strip = GetIndicatorRect();
    const TRect tb = GetRowTopBottom(row);
    // One indicator cell per row, with the strip's width and the row's top and bottom.
    return Rect(strip.Left, tb.Top, strip.Right, tb.Bottom);
}

int32_t TCustomDBGridView::GetIndicatorImage(int32_t dataRow)
{
    int32_t index = -1;
    TDataSet* dataSet = ActiveDataSet();
    // Only the active record's row gets an image: 0 when browsing, 1 in edit state, 2 while
    // inserting. -1 means none, which is also the result for an empty data set.
    // OnGetIndicatorImage may replace the index.
    if (dataSet && dataSet->RecordCount() > 0 && dataRow == FDataLink->ActiveRecord()) {
        index = 0;
        if (dataSet->State() == dsEdit)
            index = 1;
        else if (dataSet->State() == dsInsert)
            index = 2;
    }
    if (OnGetIndicatorImage)
        OnGetIndicatorImage(this, dataRow, index);
    return index;
}

void TCustomDBGridView::InvalidateIndicatorRow(int32_t row)
{
    // Repaints only with a visible strip, created parts and a real row.
    if (FShowIndicator && PartsCreated() && row >= 0)
        InvalidateRect(GetIndicatorCellRect(row));
}

void TCustomDBGridView::PaintIndicatorImage(const TRect& rect, int32_t dataRow)
{
    const int32_t index = GetIndicatorImage(dataRow);
    if (index < 0)
        return;
    TImageList& images = FIndicatorImages ? *FIndicatorImages : DefaultIndicatorImages();
    // The image is centred in the cell: a 20-pixel cell with 16-pixel images gives x = Left + 2.
    // Flat fixed parts shift the image one pixel up and left.
    int32_t x = rect.Left + (rect.Width() - images.Width()) / 2;
    int32_t y = rect.Top + (rect.Height() - images.Height()) / 2;
    if (Fixed().Flat()) {
        --x;
        --y;
    }
    QPainter& p = *Painter();
    p.save();
    // Clipped to the cell so that larger images do not spill into neighbouring cells.
    p.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::IntersectClip);
    images.Draw(p, x, y, index);
    p.restore();
}

void TCustomDBGridView::PaintIndicator()
{
    QPainter& p = *Painter();
    const TRect strip = GetIndicatorFixedRect();
    int32_t bottom = strip.Top;
    // One cell per visible row, with the last cell cut at the strip's bottom. Raised frames are
    // drawn when the fixed part is not flat, and the image then goes inside the frame.
    for (int32_t r = FVisOrigin.Row; r < FVisOrigin.Row + FVisSize.Row; ++r) {
        TRect cell = GetIndicatorCellRect(r);
        cell.Bottom = std::min(cell.Bottom, strip.Bottom);
        FillRect(p, cell, Fixed().Color());
        if (!Fixed().Flat()) {
            TRect frame = cell;
            PaintFrame3D(p, frame, false, BF_RECT);
            PaintIndicatorImage(frame, r);
        } else {
            PaintIndicatorImage(cell, r);
        }
        bottom = cell.Bottom;
    }
    // The space below the last row takes the grid's colour when there are no fixed columns and no
    // list-view style, and the fixed colour otherwise.
    if (bottom < strip.Bottom) {
        const bool plain = Fixed().Count() == 0 && !(FGridStyle & gsListViewLike);
        FillRect(p, Rect(strip.Left, bottom, strip.Right, strip.Bottom), plain ? FColor : Fixed().Color());
    }
    // A flat strip gets a right-hand separator down to the last row: a shadow and highlight pair,
    // or a single grid-colour line when the fixed part has a grid colour.
    if (Fixed().Flat()) {
        if (!Fixed().GridColor()) {
            VertLine(p, strip.Right - 2, strip.Top, bottom, clBtnShadow);
            VertLine(p, strip.Right - 1, strip.Top, bottom, clBtnHighlight);
        } else {
            VertLine(p, strip.Right - 1, strip.Top, bottom, GetGridLineColor(Fixed().Color()));
        }
    }
}

void TCustomDBGridView::PaintIndicatorGridLines()
{
    if (!Fixed().Flat())
        return; // the raised frames are the lines
    QPainter& p = *Painter();
    const TRect strip = GetIndicatorFixedRect();
    // One horizontal line at each row's bottom, in the grid colour or as a shadow and highlight
    // pair.
    for (int32_t r = FVisOrigin.Row; r < FVisOrigin.Row + FVisSize.Row; ++r) {
        const int32_t y = GetRowTopBottom(r).Bottom - 1;
        if (Fixed().GridColor()) {
            HorzLine(p, strip.Left, strip.Right, y, GetGridLineColor(Fixed().Color()));
        } else {
            HorzLine(p, strip.Left, strip.Right, y - 1, clBtnShadow);
            HorzLine(p, strip.Left, strip.Right, y, clBtnHighlight);
        }
    }
}

void TCustomDBGridView::PaintIndicatorHeader()
{
    const TRect r = GetIndicatorHeaderRect();
    // An empty rectangle, such as one from a zero-width indicator, paints nothing.
    if (r.IsEmpty())
        return;
    QPainter& p = *Painter();
    FillRect(p, r, Header().Color());
    // A raised frame, or otherwise flat lines on the bottom and right edges like those of the
    // indicator strip.
    if (!Header().Flat()) {
        TRect frame = r;
        PaintFrame3D(p, frame, false, BF_RECT);
    } else if (Header().GridColor()) {
        const TColor color = GetGridLineColor(Header().Color());
        HorzLine(p, r.Left, r.Right, r.Bottom - 1, color);
        VertLine(p, r.Right - 1, r.Top, r.Bottom, color);
    } else {
        HorzLine(p, r.Left, r.Right, r.Bottom - 2, clBtnShadow);
        HorzLine(p, r.Left, r.Right, r.Bottom - 1, clBtnHighlight);
        VertLine(p, r.Right - 2, r.Top, r.Bottom - 1, clBtnShadow);
        VertLine(p, r.Right - 1, r.Top, r.Bottom, clBtnHighlight);
    }
}

void TCustomDBGridView::Paint()
{
    if (FShowIndicator && FIndicatorWidth > 0) {
        QPainter& p = *Painter();
        p.save();
        TScopeGuard restore([&] { p.restore(); });
        // Clipped to the area being painted and drawn before the base grid; the guard restores the
        // painter state.
        p.setClipRegion(FPaintClip);
        if (FShowHeader)
            PaintIndicatorHeader();
        PaintIndicator();
        if (FGridLines)
            PaintIndicatorGridLines();
    }
    TCustomGridView::Paint();
}

// ---------------------------------------------------------------- TDBGridView

TDBGridView::TDBGridView(QWidget* parent) : TCustomDBGridView(parent) {}

} // namespace varnex
