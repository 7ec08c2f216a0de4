/*
 * Implements a virtual grid widget on a Qt scroll area. Each cell's text, colours, images, checks
 * and edit settings come from query methods that start from column or part defaults and then let
 * owner callbacks override them. The parts (two grid scroll bars, columns, header, rows and fixed
 * columns) come from factory methods, and their OnChange handlers recompute scroll ranges, the
 * visible origin and size, the cursor and the editor, then repaint. While loading, those handlers
 * only set FPendingLayout, and a later EndUpdate or CreateParts runs a single LayoutAll. Geometry
 * is built from column widths, one row height and the grid bars, whose state is copied onto the
 * window bars on a 0..10000 scale.
 */
#include "controls/grid_view.h"

#include "controls/grid_edit.h"
#include "controls/grid_tips.h"
#include "platform/scope_guard.h"
#include "platform/tick_count.h"
#include "platform/user_feedback.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace varnex {

namespace {

// Rectangles far outside the window are kept within a range QRect and the
// painter take without overflow.
int32_t Clamp30(int64_t v)
{
    // For example, a 64-bit sum of 3,000,000,000 comes back as 1,073,741,824 (2^30), and values
    // within plus or minus 2^30 pass through unchanged.
    constexpr int64_t limit = int64_t(1) << 30;
    return int32_t(std::clamp(v, -limit, limit));
}

} // namespace

TCustomGridView::TCustomGridView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The viewport declares opaque painting, so Qt does not clear it before each paint event.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBorderStyle(bsSingle);
    FBorderStyle = bsSingle;
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Mouse tracking lets pointer moves with no button pressed reach the viewport.
    viewport()->setMouseTracking(true);
    resize(185, 105);
    // The window bars report actions; the grid's bars decide the position.
    for (QScrollBar* window : {horizontalScrollBar(), verticalScrollBar()}) {
        const bool horizontal = window == horizontalScrollBar();
        connect(window, &QScrollBar::actionTriggered, this, [this, window, horizontal](int action) {
            RunGuarded([&] {
                // Actions that arrive before CreateParts has built the grid bars are dropped.
                // Checking FHorzScrollBar covers both bars, because CreateParts creates them
                // together.
                if (!FHorzScrollBar)
                    return;
                TGridScrollBar& bar = horizontal ? HorzScrollBar() : VertScrollBar();
                // Any other action, such as SliderNoAction, is passed on as scEndScroll.
                TScrollCode code = scEndScroll;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
                case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
                case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
                case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
                case QAbstractSlider::SliderToMinimum: code = scTop; break;
                case QAbstractSlider::SliderToMaximum: code = scBottom; break;
                case QAbstractSlider::SliderMove: code = scTrack; break;
                default: break;
                }
                // sliderPosition follows the thumb during a drag even when tracking is off and
                // value has not changed yet.
                const int thumb = window->sliderPosition();
                {
                    // FInWindowScroll is held true while ScrollMessage runs, so value changes it
                    // causes on the window bar are ignored by scrollContentsBy instead of being
                    // fed back into the grid bar.
                    TValueRestorer<bool> pushing(FInWindowScroll, true);
                    ScrollMessage(bar, code, thumb);
                }
                // During a drag with tracking off, the window bar is left where the user holds the
                // thumb. Every other action, and drags with tracking on, copy the grid bar's
                // resulting state back onto the window bar.
                if (code != scTrack || bar.Tracking()) {
                    // The window bar shows what the grid's bar took.
                    PushScrollBar(bar);
                }
            });
        });
        // On release, the thumb's final place is sent as scPosition. This is what applies a drag
        // that was made with tracking off.
        connect(window, &QScrollBar::sliderReleased, this, [this, window, horizontal] {
            RunGuarded([&] {
                if (!FHorzScrollBar)
                    return;
                TGridScrollBar& bar = horizontal ? HorzScrollBar() : VertScrollBar();
                TValueRestorer<bool> pushing(FInWindowScroll, true);
                ScrollMessage(bar, scPosition, window->sliderPosition());
            });
        });
    }
}

TCustomGridView::~TCustomGridView()
{
    // The image list's Changed link is cut first, so a later Changed signal cannot reach
    // ImagesChange on a grid that is being destroyed.
    QObject::disconnect(FImagesLink);
    // The editor goes first: it is a child window that may still ask the grid.
    FEdit.reset();
    FTipsWindow.reset();
    FUpdateLock = 1; // no reports while the parts go
    FHeader.reset();
    FColumns.reset();
    FRows.reset();
    FFixed.reset();
    FHorzScrollBar.reset();
    FVertScrollBar.reset();
}

void TCustomGridView::CreateParts()
{
    // FCreatingParts stops re-entry while the parts are being built, and FPartsCreated makes every
    // later call do nothing.
    if (FPartsCreated || FCreatingParts)
        return;
    {
        TValueRestorer<bool> creating(FCreatingParts, true);
        // The lock is raised for this block. InvalidateRect and ScrollBarScrolled check
        // FUpdateLock and skip repainting while it is above zero.
        TValueRestorer<int32_t> quiet(FUpdateLock, FUpdateLock + 1);
        FHorzScrollBar = CreateScrollBar(sbHorizontal);
        FVertScrollBar = CreateScrollBar(sbVertical);
        FHorzScrollBar->OnChange = [this] { HorzScrollChange(); };
        FVertScrollBar->OnChange = [this] { VertScrollChange(); };
        FColumns = CreateColumns();
        FHeader = CreateHeader();
        FHeader->OnChange = [this] { HeaderChange(); };
        FRows = CreateRows();
        FRows->OnChange = [this] { RowsChange(); };
        FFixed = CreateFixed();
        FFixed->OnChange = [this] { FixedChange(); };
        // FPartsCreated is set before InitParts. Otherwise the FPartsCreated checks in
        // UpdateScrollBars, UpdateVisOriginSize, UpdateEdit and InvalidateFocus would drop the
        // updates that InitParts triggers.
        FPartsCreated = true;
        InitParts();
    }
    // One layout with every class's defaults in place, when they changed the
    // parts (an untouched grid keeps the parts' own defaults until it is sized).
    if (FUpdateLock == 0 && FPendingLayout) {
        FPendingLayout = false;
        LayoutAll();
    }
}

// ---------------------------------------------------------------- factories

std::unique_ptr<TCustomGridColumn> TCustomGridView::CreateColumn(TGridColumns* columns)
{
    // The factories return the default part classes. CreateParts and UpdateEdit keep the results
    // in the grid's owning unique_ptr members.
    return std::make_unique<TGridColumn>(columns);
}
std::unique_ptr<TGridColumns> TCustomGridView::CreateColumns() { return std::make_unique<TGridColumns>(this); }
std::unique_ptr<TCustomGridEdit> TCustomGridView::CreateEdit() { return std::make_unique<TGridEdit>(this); }
std::unique_ptr<TCustomGridFixed> TCustomGridView::CreateFixed() { return std::make_unique<TGridFixed>(this); }
std::unique_ptr<TCustomGridHeader> TCustomGridView::CreateHeader() { return std::make_unique<TGridHeader>(this); }
std::unique_ptr<TGridHeaderSection> TCustomGridView::CreateHeaderSection(TGridHeaderSections* sections)
{
    return std::make_unique<TGridHeaderSection>(sections);
}
std::unique_ptr<TCustomGridRows> TCustomGridView::CreateRows() { return std::make_unique<TGridRows>(this); }
std::unique_ptr<TGridScrollBar> TCustomGridView::CreateScrollBar(TScrollBarKind kind)
{
    return std::make_unique<TGridScrollBar>(this, kind);
}

// ---------------------------------------------------------------- updates

void TCustomGridView::BeginUpdate() { ++FUpdateLock; }

void TCustomGridView::EndUpdate()
{
    // Unbalanced EndUpdate calls never push the lock below zero.
    if (FUpdateLock > 0)
        --FUpdateLock;
    // Layout waits for the outermost EndUpdate, and runs only if a change was deferred and the
    // parts exist. For example, after two BeginUpdate calls, the first EndUpdate leaves the lock
    // at 1 and does nothing.
    if (FUpdateLock == 0 && FPendingLayout && FPartsCreated) {
        FPendingLayout = false;
        LayoutAll();
    }
}

// Steps run in dependency order. Row auto height comes before UpdateScrollBars, which divides by
// the row height. The scroll ranges come before UpdateVisOriginSize, which reads the bar
// positions. Both come before the cursor, whose moves may scroll, and before the editor, which is
// placed over the focused cell.
void TCustomGridView::LayoutAll()
{
    Fixed().SetCount(Fixed().RequestedCount());
    UpdateHeader();
    UpdateRows();
    UpdateScrollBars();
    UpdateVisOriginSize();
    UpdateCursor();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::ColumnsChange()
{
    // Column reports that arrive before the parts exist are ignored.
    if (!FPartsCreated)
        return;
    if (IsLoading()) {
        FPendingLayout = true;
        return;
    }
    Fixed().SetCount(Fixed().RequestedCount());
    UpdateHeader();
    // A header without AutoSynchronize is marked unsynchronised, so later UpdateHeader calls take
    // the Header().Change() path instead of SynchronizeSections.
    if (!Header().AutoSynchronize())
        Header().SetSynchronized(false);
    UpdateScrollBars();
    UpdateVisOriginSize();
    UpdateCursor();
    UpdateEdit(false);
    viewport()->update();
    ChangeColumns();
}

void TCustomGridView::HeaderChange()
{
    if (IsLoading()) {
        FPendingLayout = true;
        return;
    }
    UpdateScrollBars();
    UpdateVisOriginSize();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::RowsChange()
{
    if (IsLoading()) {
        FPendingLayout = true;
        return;
    }
    UpdateScrollBars();
    UpdateVisOriginSize();
    UpdateCursor();
    UpdateEdit(false);
    viewport()->update();
    ChangeRows();
}

void TCustomGridView::FixedChange()
{
    if (IsLoading()) {
        FPendingLayout = true;
        return;
    }
    UpdateRows();
    UpdateScrollBars();
    UpdateVisOriginSize();
    UpdateCursor();
    UpdateEdit(false);
    viewport()->update();
    ChangeFixed();
}

void TCustomGridView::HorzScrollChange()
{
    if (IsLoading())
        return;
    UpdateVisOriginSize();
    UpdateEdit(false);
}

// Both directions need the same work, so the vertical bar reuses the horizontal handler.
void TCustomGridView::VertScrollChange() { HorzScrollChange(); }

void TCustomGridView::ScrollBarScrolled(TGridScrollBar& bar, int32_t oldPosition, int32_t newPosition)
{
    // Open cell tips would otherwise stay over content that has moved.
    CancelCellTips();
    // With FFocusOnScroll set, scrolling a visible grid that lacks focus gives it the focus.
    if (FFocusOnScroll && !hasFocus() && isVisible())
        setFocus();
    // Painting is state driven: the moved area is simply painted again.
    if (FUpdateLock == 0)
        viewport()->update();
}

void TCustomGridView::ImagesChange()
{
    UpdateRows();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::PushScrollBar(TGridScrollBar& bar)
{
    // Window bars are only fed once both grid bars exist.
    if (!FHorzScrollBar || !FVertScrollBar)
        return;
    QScrollBar* window = bar.Kind() == sbHorizontal ? horizontalScrollBar() : verticalScrollBar();
    // setRange and setValue below can emit value changes that reach scrollContentsBy. The flag
    // makes those be ignored, since the grid bar already holds the position.
    TValueRestorer<bool> pushing(FInWindowScroll, true);
    // The window bar is shown exactly when the grid bar is visible.
    const Qt::ScrollBarPolicy policy = bar.Visible() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar.Kind() == sbHorizontal) {
        if (horizontalScrollBarPolicy() != policy)
            setHorizontalScrollBarPolicy(policy);
    } else if (verticalScrollBarPolicy() != policy) {
        setVerticalScrollBarPolicy(policy);
    }
    const TWindowBarParams params = bar.WindowParams();
    // Min..Max onto 0..10000, rounded.
    auto scaled = [&](int64_t position) -> int32_t {
        const int64_t range = int64_t(params.Max) - params.Min;
        // A bar whose Min equals Max maps every position to 0 instead of dividing by zero.
        if (range == 0)
            return 0;
        const int64_t n = (position - params.Min) * 10000;
        // Rounds half away from zero. With Min 0 and Max 99, position 50 gives (500000 + 49) / 99
        // = 5051, and a page of 10 gives 1010, so the window bar runs from 0 to 8990 with a page
        // step of 1010.
        return int32_t((n >= 0 ? n + range / 2 : n - range / 2) / range);
    };
    // The window bar scrolls only when the grid bar is visible and its span exceeds one page.
    // Otherwise it gets the empty range 0..0 and is disabled.
    const bool scrolls = bar.Visible() && int64_t(params.Max) - params.Min > params.PageStep;
    const int32_t page = scaled(int64_t(params.Min) + params.PageStep);
    if (scrolls) {
        window->setRange(0, std::max(0, 10000 - page));
        window->setPageStep(std::max(1, page));
        // A line is at least one grid unit and is scaled like the page. With LineStep 1 on 0..99,
        // this gives (10000 + 49) / 99 = 101.
        window->setSingleStep(std::max(1, scaled(int64_t(params.Min) + std::max(1, params.LineStep))));
        window->setValue(scaled(params.Position));
    } else {
        window->setRange(0, 0);
    }
    // The window bar is enabled only when it can scroll and the grid widget itself is enabled.
    window->setEnabled(scrolls && isEnabled());
    window->setTracking(bar.Tracking());
}

void TCustomGridView::scrollContentsBy(int dx, int dy)
{
    // Qt calls this when a window bar's value changes. Changes the grid makes itself
    // (FInWindowScroll) and changes that come before the parts exist are ignored.
    if (FInWindowScroll || !FHorzScrollBar)
        return;
    RunGuarded([&] { WindowBarMoved(dx, dy); });
}

void TCustomGridView::WindowBarMoved(int dx, int dy)
{
    // Only a bar that actually moved is read back. Its 0..10000 value goes through
    // ScaledToScrollPos before being applied as scPosition.
    if (dx != 0) {
        TGridScrollBar& bar = HorzScrollBar();
        bar.SetPositionEx(bar.ScaledToScrollPos(horizontalScrollBar()->value()), scPosition);
    }
    if (dy != 0) {
        TGridScrollBar& bar = VertScrollBar();
        bar.SetPositionEx(bar.ScaledToScrollPos(verticalScrollBar()->value()), scPosition);
    }
}

void TCustomGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RunGuarded([&] {
        // Every call after EnsureParts reads the parts through HorzScrollBar, Header and similar
        // accessors.
        EnsureParts();
        UpdateScrollBars();
        UpdateVisOriginSize();
        Header().UpdateSections();
        UpdateEdit(false);
    });
}

void TCustomGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (!FPartsCreated)
        return;
    RunGuarded([&] {
        // A font change reaches the header, the fixed part and the row heights through
        // UpdateFonts. An enable change repaints, because GetCellColors picks the grey text colour
        // when the grid is disabled.
        if (event->type() == QEvent::FontChange) {
            UpdateFonts();
        } else if (event->type() == QEvent::EnabledChange) {
            FHorzScrollBar->Update();
            FVertScrollBar->Update();
            viewport()->update();
        }
    });
}

void TCustomGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RunGuarded([&] {
        EnsureParts();
        InvalidateFocus();
        // With FAlwaysEdit, gaining focus opens the editor, unless the editor reports through
        // HandingFocusBack that it is returning focus to the grid.
        if (FAlwaysEdit && !(FEdit && FEdit->HandingFocusBack()))
            UpdateEdit(true);
    });
}

void TCustomGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    RunGuarded([&] {
        if (!FPartsCreated)
            return;
        InvalidateFocus();
        // Focus lost to a popup does not count as leaving the grid.
        if (event->reason() != Qt::PopupFocusReason)
            CheckExit();
    });
}

void TCustomGridView::CheckExit()
{
    // Focus that moves to the grid or to one of its descendants is not an exit, and neither is one
    // while the editor's list is visible. Otherwise the click position and tips are reset. With
    // FCancelOnExit, editing ends through SetEditing(false), which still stores the text.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)))
        return;
    if (FEdit && FEdit->ListVisible())
        return;
    ResetClickPos();
    CancelCellTips();
    if (FCancelOnExit && Editing())
        SetEditing(false);
}

bool TCustomGridView::viewportEvent(QEvent* event)
{
    // Tool-tip events are handled here. The cell under the pointer gets its tips window if
    // ShowCellTipsAt succeeds, and otherwise any open tips close. Returning true ends Qt's own
    // handling of the event.
    if (event->type() == QEvent::ToolTip) {
        bool shown = false;
        RunGuarded([&] {
            const QPoint p = static_cast<QHelpEvent*>(event)->pos();
            shown = ShowCellTipsAt(p.x(), p.y());
        });
        if (!shown)
            CancelCellTips();
        return true;
    }
    // Leaving the viewport closes the tips, and normal handling then continues.
    if (event->type() == QEvent::Leave)
        CancelCellTips();
    return QAbstractScrollArea::viewportEvent(event);
}

// ---------------------------------------------------------------- properties

void TCustomGridView::SetAllowEdit(bool value)
{
    if (FAllowEdit == value)
        return;
    FAllowEdit = value;
    // Editing and row selection exclude each other. Turning editing off also drops FAlwaysEdit and
    // hides the editor, and turning editing on ends row selection.
    if (!value) {
        FAlwaysEdit = false;
        HideEdit();
    } else if (FRowSelect) {
        FRowSelect = false;
        viewport()->update();
    }
    ChangeEditMode();
}

void TCustomGridView::SetAlwaysEdit(bool value)
{
    if (FAlwaysEdit == value)
        return;
    // FAlwaysEdit needs FAllowEdit, so turning it on enables editing first (which may end row
    // selection) and opens the editor. Turning it off hides the editor.
    FAlwaysEdit = value;
    if (value) {
        SetAllowEdit(true);
        SetEditing(true);
    } else {
        HideEdit();
    }
    InvalidateFocus();
}

void TCustomGridView::SetRowSelect(bool value)
{
    if (FRowSelect == value)
        return;
    FRowSelect = value;
    if (value)
        SetAllowEdit(false);
    // Selection is forced on unless row selection is being turned on while selection is off. As a
    // result, SetAllowSelect(false) leads to row selection without re-enabling selection, and
    // turning row selection off always brings selection back.
    if (!(value && !FAllowSelect))
        FAllowSelect = true;
    viewport()->update();
}

void TCustomGridView::SetAllowSelect(bool value)
{
    if (FAllowSelect == value)
        return;
    FAllowSelect = value;
    if (!value)
        SetRowSelect(true);
    InvalidateFocus();
}

void TCustomGridView::SetAlwaysSelected(bool value)
{
    if (FAlwaysSelected == value)
        return;
    FAlwaysSelected = value;
    // Turning this on marks the current cell selected at once, and UpdateSelection keeps every
    // later move selected.
    if (value)
        FCellSelected = true;
    InvalidateFocus();
}

void TCustomGridView::SetBorderStyle(TBorderStyle value)
{
    // There is no equality guard here, because SetFlatBorder calls this with the current style to
    // rebuild the frame.
    FBorderStyle = value;
    if (value == bsNone)
        setFrameStyle(QFrame::NoFrame);
    else if (FFlatBorder)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void TCustomGridView::SetFlatBorder(bool value)
{
    if (FFlatBorder == value)
        return;
    FFlatBorder = value;
    SetBorderStyle(FBorderStyle);
}

void TCustomGridView::SetCheckBoxes(bool value)
{
    if (FCheckBoxes == value)
        return;
    FCheckBoxes = value;
    UpdateRows();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::SetCheckStyle(TGridCheckStyle value)
{
    if (FCheckStyle == value)
        return;
    FCheckStyle = value;
    viewport()->update();
}

void TCustomGridView::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    UpdateColors();
    viewport()->update();
}

void TCustomGridView::SetFontColor(TColor value)
{
    if (FFontColor == value)
        return;
    FFontColor = value;
    viewport()->update();
}

void TCustomGridView::SetCursorKeys(TGridCursorKeys value)
{
    // Adding gkMouseMove brings gkMouse with it, and a set without gkMouse loses gkMouseMove. For
    // example, {gkMouseMove} set over an old value that lacked it becomes {gkMouse, gkMouseMove}.
    // Setting {gkMouseMove} over {gkMouse, gkMouseMove} leaves an empty set.
    const bool mouseMoveAdded = (value & gkMouseMove) && !(FCursorKeys & gkMouseMove);
    if (mouseMoveAdded)
        value |= gkMouse;
    else if (!(value & gkMouse))
        value &= ~TGridCursorKeys(gkMouseMove);
    FCursorKeys = value;
}

void TCustomGridView::SetEndEllipsis(bool value)
{
    if (FEndEllipsis == value)
        return;
    FEndEllipsis = value;
    viewport()->update();
}

void TCustomGridView::SetGridColor(TColor value)
{
    if (FGridColor == value)
        return;
    FGridColor = value;
    viewport()->update();
}

void TCustomGridView::SetGridLines(bool value)
{
    if (FGridLines == value)
        return;
    FGridLines = value;
    UpdateRows();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::SetGridStyle(TGridStyles value)
{
    if (FGridStyle == value)
        return;
    FGridStyle = value;
    UpdateRows();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::SetHideSelection(bool value)
{
    if (FHideSelection == value)
        return;
    FHideSelection = value;
    InvalidateFocus();
}

void TCustomGridView::SetImageIndexDef(int32_t value)
{
    if (FImageIndexDef == value)
        return;
    FImageIndexDef = value;
    viewport()->update();
}

void TCustomGridView::SetImageHighlight(bool value)
{
    if (FImageHighlight == value)
        return;
    FImageHighlight = value;
    InvalidateFocus();
}

void TCustomGridView::SetImages(TImageList* value)
{
    if (FImages == value)
        return;
    // The old list's link is dropped before the new one is attached. ImagesChange runs once either
    // way, so rows, the editor and the view are refreshed even when the list is cleared.
    QObject::disconnect(FImagesLink);
    FImages = value;
    if (value)
        FImagesLink = connect(value, &TImageList::Changed, this, [this] { ImagesChange(); });
    ImagesChange();
}

void TCustomGridView::SetReadOnly(bool value)
{
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    // The editor's contents are rebuilt for the new state while the typed text is kept.
    UpdateEditContents(true);
}

void TCustomGridView::SetShowCellTips(bool value)
{
    if (FShowCellTips == value)
        return;
    FShowCellTips = value;
    // Cell tips require hints, so enabling tips also turns hints on.
    if (value)
        FShowHint = true;
}

void TCustomGridView::SetShowHint(bool value)
{
    FShowHint = value;
    // Turning hints off also turns tips off. Turning hints back on leaves tips off until they are
    // enabled again.
    FShowCellTips = FShowCellTips && value;
}

void TCustomGridView::SetShowFocusRect(bool value)
{
    if (FShowFocusRect == value)
        return;
    FShowFocusRect = value;
    InvalidateFocus();
}

void TCustomGridView::SetShowHeader(bool value)
{
    if (FShowHeader == value)
        return;
    // The header's height changes the grid rectangle, so ranges and the visible area are
    // recomputed before the sections, editor and cursor are placed.
    FShowHeader = value;
    UpdateScrollBars();
    UpdateVisOriginSize();
    Header().UpdateSections();
    UpdateEdit(false);
    UpdateCursor();
    viewport()->update();
}

void TCustomGridView::SetGridFont(const QFont& font) { setFont(font); }

void TCustomGridView::UpdateFonts()
{
    Header().GridFontChanged(font());
    Fixed().GridFontChanged(font());
    // Header height follows the font only when the header's AutoHeight is set.
    if (Header().AutoHeight())
        Header().SetSectionHeightAuto();
    UpdateRows();
    UpdateEdit(false);
    viewport()->update();
}

void TCustomGridView::UpdateColors()
{
    Header().GridColorChanged(FColor);
    Fixed().GridColorChanged(FColor);
    if (FEdit)
        FEdit->UpdateColors();
}

void TCustomGridView::UpdateRows()
{
    // Only rows with AutoHeight are resized. The null check allows calls before the parts are
    // created.
    if (FRows && FRows->AutoHeight())
        FRows->SetHeightAuto();
}

void TCustomGridView::UpdateFixed() { Fixed().SetCount(Fixed().RequestedCount()); }

void TCustomGridView::UpdateHeader()
{
    if (Header().Synchronized())
        Header().SynchronizeSections();
    else
        Header().Change();
}

void TCustomGridView::UpdateText() { viewport()->update(); }

bool TCustomGridView::IsActiveControl() const
{
    if (hasFocus())
        return true;
    QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}

int32_t TCustomGridView::TextHeight(const QFont& font) const { return QFontMetrics(font).height(); }

// ---------------------------------------------------------------- geometry

TRect TCustomGridView::ClientRect() const
{
    const QSize size = viewport()->size();
    return Rect(0, 0, size.width(), size.height());
}

TRect TCustomGridView::GetHeaderRect() const
{
    TRect r = ClientRect();
    // The header has zero height when it is hidden or not yet created.
    r.Bottom = r.Top + (FShowHeader && FHeader ? FHeader->Height() : 0);
    return r;
}

TRect TCustomGridView::GetGridRect() const
{
    TRect r = ClientRect();
    // The top is clamped so that a header taller than the viewport yields an empty rectangle
    // rather than an inverted one.
    r.Top = std::min(r.Bottom, GetHeaderRect().Bottom);
    return r;
}

int32_t TCustomGridView::GetColumnsWidth(int32_t first, int32_t last) const
{
    // The range is clipped to existing columns, so first greater than last gives 0. For example,
    // GetColumnsWidth(0, -1) with no fixed columns is 0.
    first = std::max(first, 0);
    last = std::min(last, Columns().Count() - 1);
    int64_t sum = 0;
    for (int32_t i = first; i <= last; ++i)
        sum += Columns()[i].Width();
    return Clamp30(sum);
}

int32_t TCustomGridView::GetFixedWidth() const { return GetColumnsWidth(0, Fixed().Count() - 1); }

TRect TCustomGridView::GetFixedRect() const
{
    TRect r = GetGridRect();
    r.Right = r.Left + GetFixedWidth();
    return r;
}

// The horizontal bar counts pixels directly.
int32_t TCustomGridView::HorzOffset() const { return FHorzScrollBar ? FHorzScrollBar->Position() : 0; }

int32_t TCustomGridView::VertOffset() const
{
    // The vertical position is a row index, so the offset is position times row height. For
    // example, position 3 with 20-pixel rows is a 60-pixel offset.
    return Clamp30(int64_t(FVertScrollBar ? FVertScrollBar->Position() : 0) * Rows().Height());
}

TRect TCustomGridView::GetColumnLeftRight(int32_t column) const
{
    // Only Left and Right are meaningful here, and Top and Bottom are 0. An index out of range
    // gives a zero-width edge at the first column's left or the last column's right, and with no
    // columns at the grid's left.
    const int32_t count = Columns().Count();
    if (count == 0) {
        const int32_t left = GetGridRect().Left;
        return Rect(left, 0, left, 0);
    }
    if (column < 0) {
        const TRect first = GetColumnLeftRight(0);
        return Rect(first.Left, 0, first.Left, 0);
    }
    if (column >= count) {
        const TRect last = GetColumnLeftRight(count - 1);
        return Rect(last.Right, 0, last.Right, 0);
    }
    // Fixed columns keep their place and scrolled ones subtract the offset. For example, with
    // widths 50, 60 and 70, one fixed column and offset 20, column 2 runs from 50 + 60 - 20 = 90
    // to 160.
    int64_t left = ClientRect().Left;
    for (int32_t i = 0; i < column; ++i)
        left += Columns()[i].Width();
    if (column >= Fixed().Count())
        left -= HorzOffset();
    const int64_t right = left + Columns()[column].Width();
    return Rect(Clamp30(left), 0, Clamp30(right), 0);
}

TRect TCustomGridView::GetRowTopBottom(int32_t row) const
{
    // Any row index is accepted, and rows outside the range fall beyond the edges. For example,
    // with grid top 20, 18-pixel rows and vertical position 2 (offset 36), row 5 spans 20 + 90 -
    // 36 = 74 to 92.
    const int64_t top = int64_t(GetGridRect().Top) + int64_t(row) * Rows().Height() - VertOffset();
    return Rect(0, Clamp30(top), 0, Clamp30(top + Rows().Height()));
}

TRect TCustomGridView::GetColumnRect(int32_t column) const
{
    const TRect lr = GetColumnLeftRight(column);
    const TRect first = GetRowTopBottom(0);
    const TRect last = GetRowTopBottom(Rows().Count() - 1);
    // With no rows, the column rectangle has zero height at row 0's top.
    return Rect(lr.Left, first.Top, lr.Right, Rows().Count() > 0 ? last.Bottom : first.Top);
}

TRect TCustomGridView::GetRowRect(int32_t row) const
{
    const TRect tb = GetRowTopBottom(row);
    // The minimum keeps Left at the viewport edge, covering the fixed columns, unless scrolling
    // pushes the first scrolled column's left edge beyond it.
    const int32_t left = std::min(ClientRect().Left, GetColumnLeftRight(Fixed().Count()).Left);
    const int32_t right = GetColumnLeftRight(Columns().Count() - 1).Right;
    return Rect(left, tb.Top, right, tb.Bottom);
}

TRect TCustomGridView::GetCellRect(const TGridCell& cell) const
{
    const TRect lr = GetColumnLeftRight(cell.Col);
    const TRect tb = GetRowTopBottom(cell.Row);
    return Rect(lr.Left, tb.Top, lr.Right, tb.Bottom);
}

TRect TCustomGridView::GetHeaderSectionRect(const TGridHeaderSection& section) const
{
    TRect r = section.BoundsRect();
    // Section bounds are unscrolled, and only sections of scrolled columns move with the
    // horizontal offset.
    if (!section.FixedColumn())
        r = OffsetRect(r, -HorzOffset(), 0);
    return r;
}

int32_t TCustomGridView::GetColumnAt(int32_t x, int32_t /*y*/) const
{
    // Fixed columns are tested at their own places first, then scrolled columns with the offset
    // subtracted. A point over a fixed column therefore wins over a scrolled column running
    // beneath it. Zero-width columns never match, and -1 means no column.
    const int32_t count = Columns().Count();
    const int32_t fixed = Fixed().Count();
    int64_t left = ClientRect().Left;
    for (int32_t i = 0; i < fixed && i < count; ++i) {
        const int32_t w = Columns()[i].Width();
        if (w > 0 && left <= x && x < left + w)
            return i;
        left += w;
    }
    left -= HorzOffset();
    for (int32_t i = fixed; i < count; ++i) {
        const int32_t w = Columns()[i].Width();
        if (w > 0 && left <= x && x < left + w)
            return i;
        left += w;
    }
    return -1;
}

int32_t TCustomGridView::GetRowAt(int32_t /*x*/, int32_t y) const
{
    const int32_t h = Rows().Height();
    const TRect grid = GetGridRect();
    // A point above the grid (in the header) is no row, whatever the offset.
    if (h < 1 || y < grid.Top)
        return -1;
    // The division is safe because h is at least 1. For example, with grid top 20, 18-pixel rows
    // and offset 36, y 75 gives (75 - 20 + 36) / 18 = 5.
    const int64_t row = (int64_t(y) - grid.Top + VertOffset()) / h;
    if (row < 0 || row >= Rows().Count())
        return -1;
    return int32_t(row);
}

TGridCell TCustomGridView::GetCellAt(int32_t x, int32_t y) const
{
    const int32_t col = GetColumnAt(x, y);
    const int32_t row = GetRowAt(x, y);
    // A point that misses either a column or a row gives a default-constructed cell.
    if (col == -1 || row == -1)
        return {};
    return {col, row};
}

bool TCustomGridView::IsCellValid(const TGridCell& cell, bool checkPosition, bool checkVisible) const
{
    // The position check needs both indices in range. The visibility check applies only to an
    // in-range column and rejects hidden or zero-width ones. With both checks off, every cell
    // passes.
    if (checkPosition && (cell.Col < 0 || cell.Col >= Columns().Count() || cell.Row < 0 || cell.Row >= Rows().Count()))
        return false;
    if (checkVisible && cell.Col >= 0 && cell.Col < Columns().Count()) {
        const TCustomGridColumn& column = Columns()[cell.Col];
        if (!column.Visible() || column.Width() < 1)
            return false;
    }
    return true;
}

bool TCustomGridView::IsCellVisible(const TGridCell& cell, bool partialOK) const
{
    const TRect cellRect = GetCellRect(cell);
    TRect area = GetGridRect();
    // Scrolled cells count as visible only to the right of the fixed columns, which cover them.
    if (cell.Col >= Fixed().Count())
        area.Left = GetFixedRect().Right;
    const TRect common = IntersectRect(cellRect, area);
    if (partialOK)
        return !common.IsEmpty();
    // A full view requires the clipped rectangle to equal the cell's own rectangle.
    return !common.IsEmpty() && common == cellRect;
}

bool TCustomGridView::IsColumnVisible(int32_t column) const
{
    return column >= FVisOrigin.Col && column < FVisOrigin.Col + FVisSize.Col;
}

bool TCustomGridView::IsRowVisible(int32_t row) const
{
    return row >= FVisOrigin.Row && row < FVisOrigin.Row + FVisSize.Row;
}

// The focus highlight applies only when selection is allowed, and either rows are selected or no
// editor is open or always shown. Otherwise HideCursor and ShowCursor act on the editor instead.
bool TCustomGridView::IsFocusAllowed() const { return FAllowSelect && (FRowSelect || (!Editing() && !FAlwaysEdit)); }

void TCustomGridView::UpdateVisOriginSize()
{
    if (!FPartsCreated)
        return;
    const TRect grid = GetGridRect();
    const int32_t count = Columns().Count();
    if (count > 0) {
        const int32_t fixedRight = GetFixedRect().Right;
        int32_t c = Fixed().Count();
        int64_t x = int64_t(fixedRight) - HorzOffset();
        // Skips scrolled columns that lie wholly behind the fixed ones. For example, with fixed
        // width 50, next widths 60, 70 and 80, and offset 70, x starts at -20 and column 1 ends at
        // 40, so the origin becomes column 2.
        while (c < count - 1 && x + Columns()[c].Width() <= fixedRight) {
            x += Columns()[c].Width();
            ++c;
        }
        FVisOrigin.Col = std::min(c, count - 1);
        int32_t n = 0;
        // Columns are counted until the right edge is passed, so a partly shown last column
        // counts. In the example, columns 2 and 3 end at 110 and 190 against a grid right of 150,
        // giving a size of 2.
        while (FVisOrigin.Col + n < count && x < grid.Right) {
            x += Columns()[FVisOrigin.Col + n].Width();
            ++n;
        }
        FVisSize.Col = n;
    } else {
        FVisOrigin.Col = 0;
        FVisSize.Col = 0;
    }
    const int32_t h = Rows().Height();
    if (Rows().Count() > 0 && h >= 1) {
        FVisOrigin.Row = VertScrollBar().Position();
        const int32_t height = std::max(0, grid.Height());
        // The row count rounds up, so a partly shown row counts. A 100-pixel grid with 18-pixel
        // rows holds (100 + 17) / 18 = 6 rows, capped by the rows left after the origin.
        const int32_t visible = (height + h - 1) / h;
        FVisSize.Row = std::max(0, std::min(visible, Rows().Count() - FVisOrigin.Row));
    } else {
        FVisOrigin.Row = 0;
        FVisSize.Row = 0;
    }
}

void TCustomGridView::UpdateScrollBars()
{
    if (!FPartsCreated)
        return;
    const TRect grid = GetGridRect();
    const int32_t h = Rows().Height();
    if (Rows().Count() > 0 && h >= 1) {
        VertScrollBar().SetLineSize(h);
        // The vertical span is in rows, 0 to Count - 1, and the last argument is the number of
        // whole rows that fit, less one. For example, 100 rows in a 100-pixel grid with 18-pixel
        // rows gives SetParams(0, 99, 1, 4).
        VertScrollBar().SetParams(0, Rows().Count() - 1, 1, std::max(0, grid.Height()) / h - 1);
    } else {
        VertScrollBar().SetLineSize(0);
        VertScrollBar().SetParams(0, 0, 0, 0);
    }
    // The horizontal span is in pixels: the scrolled columns' total width against the width left
    // beside the fixed columns.
    if (Columns().Count() > 0) {
        const int32_t fixedWidth = GetFixedWidth();
        HorzScrollBar().SetLineSize(1);
        HorzScrollBar().SetParams(
            0, GetColumnsWidth(0, Columns().Count() - 1) - fixedWidth, 8, grid.Width() - fixedWidth);
    } else {
        HorzScrollBar().SetParams(0, 0, 0, 0);
    }
}

void TCustomGridView::UpdateScrollPos()
{
    VertScrollBar().SetPositionEx(FVisOrigin.Row, scPosition);
    // This is the inverse of UpdateVisOriginSize. The horizontal position is the width of the
    // scrolled columns before the origin, which puts the origin column at the fixed edge. An
    // origin at the first scrolled column gives 0.
    HorzScrollBar().SetPositionEx(GetColumnsWidth(Fixed().Count(), FVisOrigin.Col - 1), scPosition);
}

void TCustomGridView::MakeCellVisible(const TGridCell& cell, bool partialOK)
{
    if (IsCellVisible(cell, partialOK))
        return;
    const TRect r = GetCellRect(cell);
    const TRect grid = GetGridRect();
    int32_t dx = 0;
    // Under row selection, or for a fixed column, the view never scrolls sideways.
    if (!FRowSelect && cell.Col >= Fixed().Count()) {
        const int32_t fixedRight = GetFixedRect().Right;
        if (r.Right > grid.Right)
            dx = grid.Right - r.Right;
        if (r.Left + dx < fixedRight)
            dx = fixedRight - r.Left; // the left edge wins when the cell is wider than the space
    }
    int32_t dy = 0;
    if (r.Bottom > grid.Bottom)
        dy = grid.Bottom - r.Bottom;
    if (r.Top + dy < grid.Top)
        dy = grid.Top - r.Top;
    int32_t rows = 0;
    const int32_t h = Rows().Height();
    // The pixel shift becomes whole rows. A cell ending 25 pixels below the bottom with 18-pixel
    // rows gives -25 / 18 = -1, and the remainder adds another, giving -2. With one visible row or
    // fewer, the remainder is dropped.
    if (dy != 0 && h >= 1) {
        rows = dy / h;
        if (FVisSize.Row > 1 && dy % h != 0)
            rows += dy < 0 ? -1 : 1;
    }
    // The deltas are subtracted from the positions, so a cell lying right of or below the view
    // increases the scroll position.
    if (dx != 0)
        HorzScrollBar().SetPositionEx(int32_t(int64_t(HorzScrollBar().Position()) - dx), scPosition);
    if (rows != 0)
        VertScrollBar().SetPositionEx(int32_t(int64_t(VertScrollBar().Position()) - rows), scPosition);
}

TRect TCustomGridView::GetEditRect(const TGridCell& cell)
{
    // The editor starts after any check box and image and keeps clear of the grid lines on its
    // right and bottom. Left is clamped so it never passes Right in narrow cells.
    TRect r = GetCellRect(cell);
    if (IsCellHasCheck(cell))
        r.Left += GetCheckIndent(cell).X + CheckSize().width();
    if (IsCellHasImage(cell))
        r.Left += GetCellImageIndent(cell).X + FImages->Width();
    if (FGridLines) {
        if (FGridStyle & gsVertLine)
            r.Right -= FGridLineWidth;
        if (FGridStyle & gsHorzLine)
            r.Bottom -= FGridLineWidth;
    }
    r.Left = std::min(r.Left, r.Right);
    return r;
}

TRect TCustomGridView::GetFocusRect()
{
    TGridCell cell = FCellFocused;
    TRect r;
    // Under row selection, the rectangle spans from the first scrolled column to the last, and the
    // check and image offsets are taken from that first column.
    if (FRowSelect) {
        const TRect tb = GetRowTopBottom(cell.Row);
        r = Rect(GetColumnLeftRight(Fixed().Count()).Left, tb.Top, GetColumnLeftRight(Columns().Count() - 1).Right,
            tb.Bottom);
        cell.Col = Fixed().Count();
    } else {
        r = GetCellRect(cell);
    }
    // With FImageHighlight, the check and image stay inside the focus rectangle.
    if (!FImageHighlight) {
        if (IsCellHasCheck(cell))
            r.Left += GetCheckIndent(cell).X + CheckSize().width();
        if (IsCellHasImage(cell))
            r.Left += GetCellImageIndent(cell).X + FImages->Width();
    }
    r.Left = std::min(r.Left, r.Right);
    return r;
}

TRect TCustomGridView::GetCheckRect(const TGridCell& cell)
{
    const TRect cellRect = GetCellRect(cell);
    // A cell without a check gets an empty rectangle at its top-left. Otherwise the box is clipped
    // to the cell.
    if (!IsCellHasCheck(cell))
        return Rect(cellRect.Left, cellRect.Top, cellRect.Left, cellRect.Top);
    const TPoint indent = GetCheckIndent(cell);
    const TRect r =
        Bounds(cellRect.Left + indent.X, cellRect.Top + indent.Y, CheckSize().width(), CheckSize().height());
    return IntersectRect(r, cellRect);
}

TRect TCustomGridView::GetCellImageRect(const TGridCell& cell)
{
    const TRect cellRect = GetCellRect(cell);
    if (!IsCellHasImage(cell))
        return Rect(cellRect.Left, cellRect.Top, cellRect.Left, cellRect.Top);
    int32_t left = cellRect.Left;
    if (IsCellHasCheck(cell))
        left += GetCheckIndent(cell).X + CheckSize().width();
    const TPoint indent = GetCellImageIndent(cell);
    const TRect r = Bounds(left + indent.X, cellRect.Top + indent.Y, FImages->Width(), FImages->Height());
    return IntersectRect(r, cellRect);
}

TRect TCustomGridView::GetTextRect(const QFont& font, const TRect& rect, const QString& text, bool wordWrap,
    bool wantReturns, TAlignment alignment, int32_t topIndent, int32_t leftIndent)
{
    const QFontMetrics metrics(font);
    const int32_t rightIndent = FTextLeftRight.Y;
    int32_t width = 0;
    int32_t height = 0;
    // The result never becomes smaller than rect. It is anchored at rect's top and at its left,
    // right or centre according to alignment, and the right indent comes from FTextLeftRight.Y.
    if (!wordWrap && !wantReturns) {
        // One line: its advance and the line height (with or without an ellipsis).
        width = metrics.horizontalAdvance(text) + leftIndent + rightIndent;
        height = metrics.height();
    } else {
        int flags = Qt::TextDontClip;
        if (alignment == taRightJustify)
            flags |= Qt::AlignRight;
        else if (alignment == taCenter)
            flags |= Qt::AlignHCenter;
        if (wordWrap)
            flags |= Qt::TextWordWrap;
        // Without word wrap, lines break only at returns, so a width of 2^20 is given to keep
        // every line whole.
        const int32_t available = wordWrap ? std::max(1, rect.Width() - leftIndent - rightIndent) : 1 << 20;
        const QRect measured = metrics.boundingRect(QRect(0, 0, available, 1 << 20), flags, text);
        width = measured.width() + leftIndent + rightIndent;
        height = std::max(measured.height(), int(metrics.height()));
    }
    width = std::max(width, rect.Width());
    height = std::max(height, rect.Height());
    TRect r;
    r.Top = rect.Top;
    r.Bottom = rect.Top + height;
    switch (alignment) {
    case taRightJustify:
        r.Right = rect.Right;
        r.Left = rect.Right - width;
        break;
    case taCenter:
        // Centred text wider than rect grows equally on both sides. For example, text 140 wide in
        // a 100-wide rect starts 20 pixels left of rect.Left.
        r.Left = rect.Left + (rect.Width() - width) / 2;
        r.Right = r.Left + width;
        break;
    default:
        r.Left = rect.Left;
        r.Right = rect.Left + width;
        break;
    }
    return r;
}

TRect TCustomGridView::GetCellTextBounds(const TGridCell& cell)
{
    if (!IsCellValid(cell, true, false))
        return {};
    TGridCanvas canvas;
    GetCellColors(cell, canvas);
    const TCustomGridColumn& column = Columns()[cell.Col];
    const TPoint indent = GetCellTextIndent(cell);
    TRect r;
    // Word-wrapped columns wrap at the edit rectangle's width. Other columns pass a default
    // rectangle, so the text alone sets the size.
    if (column.WordWrap()) {
        const TRect edit = GetEditRect(cell);
        r = Rect(0, 0, edit.Width(), 0);
    }
    r = GetTextRect(canvas.Font, r, GetCellText(cell), column.WordWrap(), column.WantReturns(), column.Alignment(),
        indent.Y, indent.X);
    // The bounds are returned moved to origin 0,0.
    return OffsetRect(r, -r.Left, -r.Top);
}

// ---------------------------------------------------------------- cell queries

void TCustomGridView::GetCellColors(const TGridCell& cell, TGridCanvas& canvas)
{
    // Fixed columns take the fixed part's colour and font, and use the grid's font colour when the
    // fixed part follows the grid font.
    if (cell.Col >= 0 && cell.Col < Fixed().Count()) {
        canvas.BrushColor = Fixed().Color();
        canvas.Font = Fixed().Font();
        canvas.FontColor = Fixed().GridFont() ? FFontColor : Fixed().FontColor();
    } else {
        canvas.BrushColor = FColor;
        canvas.Font = font();
        canvas.FontColor = isEnabled() ? FFontColor : clGrayText;
        const bool focused = IsCellEqual(cell, FCellFocused) || (FRowSelect && cell.Row == FCellFocused.Row);
        // The focused cell, or its whole row under row selection, is highlighted only when
        // enabled, focusable and selected. It is highlighted strongly while the grid or a
        // descendant has focus, and in button face when inactive unless the selection is hidden.
        if (focused && isEnabled() && IsFocusAllowed() && FCellSelected) {
            if (IsActiveControl()) {
                canvas.BrushColor = clHighlight;
                canvas.FontColor = clHighlightText;
            } else if (!FHideSelection) {
                canvas.BrushColor = clBtnFace;
            }
        }
    }
    // The owner's callback sees and may change every default chosen above. The tips window also
    // paints with these values.
    if (OnGetCellColors)
        OnGetCellColors(this, cell, canvas);
}

int32_t TCustomGridView::GetCellImage(const TGridCell& cell)
{
    // By default, only the first scrolled column of non-zero width shows FImageIndexDef. The owner
    // may set an index for any cell, and -1 means no image.
    int32_t index = -1;
    if (FImages) {
        int32_t first = Fixed().Count();
        while (first < Columns().Count() && Columns()[first].Width() < 1)
            ++first;
        if (cell.Col == first)
            index = FImageIndexDef;
    }
    if (OnGetCellImage)
        OnGetCellImage(this, cell, index);
    return index;
}

TPoint TCustomGridView::GetCellImageIndent(const TGridCell& cell)
{
    TPoint indent = FImageIndent;
    // When there are non-flat fixed columns, content moves down one pixel. The same rule applies
    // to text and check indents.
    if (Fixed().Count() > 0 && !Fixed().Flat())
        ++indent.Y;
    if (OnGetCellImageIndent)
        OnGetCellImageIndent(this, cell, indent);
    return indent;
}

TRect TCustomGridView::GetCellHintRect(const TGridCell& cell)
{
    TRect r = GetEditRect(cell);
    if (OnGetCellHintRect)
        OnGetCellHintRect(this, cell, r);
    return r;
}

QString TCustomGridView::GetCellText(const TGridCell& cell)
{
    QString text;
    if (OnGetCellText)
        OnGetCellText(this, cell, text);
    return text;
}

TPoint TCustomGridView::GetCellTextIndent(const TGridCell& cell)
{
    TPoint indent{FTextLeftRight.X, FTextTopIndent};
    // Beside a check or an image, the text starts 2 pixels after them instead of at the usual left
    // indent.
    if (IsCellHasCheck(cell) || IsCellHasImage(cell))
        indent.X = 2;
    if (Fixed().Count() > 0 && !Fixed().Flat())
        ++indent.Y;
    if (OnGetCellTextIndent)
        OnGetCellTextIndent(this, cell, indent);
    return indent;
}

TAlignment TCustomGridView::GetCheckAlignment(const TGridCell& cell)
{
    TAlignment alignment = taLeftJustify;
    if (OnGetCheckAlignment)
        OnGetCheckAlignment(this, cell, alignment);
    return alignment;
}

void TCustomGridView::GetCheckImage(const TGridCell& cell, QImage& checkImage)
{
    if (OnGetCheckImage)
        OnGetCheckImage(this, cell, checkImage);
}

TPoint TCustomGridView::GetCheckIndent(const TGridCell& cell)
{
    TPoint indent{0, 0};
    if (Fixed().Count() > 0 && !Fixed().Flat())
        ++indent.Y;
    // A centred check is placed in the middle of the column. For example, a 60-wide column and a
    // 13-wide box give (60 - 13) / 2 - 1 = 22.
    if (GetCheckAlignment(cell) == taCenter && cell.Col >= 0 && cell.Col < Columns().Count())
        indent.X = (Columns()[cell.Col].Width() - CheckSize().width()) / 2 - 1;
    if (OnGetCheckIndent)
        OnGetCheckIndent(this, cell, indent);
    return indent;
}

TGridCheckKind TCustomGridView::GetCheckKind(const TGridCell& cell)
{
    TGridCheckKind kind = gcNone;
    // Without FCheckBoxes the default is gcNone. The callback may still set a kind, but
    // IsCellHasCheck ignores it unless FCheckBoxes is on.
    if (FCheckBoxes && cell.Col >= 0 && cell.Col < Columns().Count())
        kind = Columns()[cell.Col].CheckKind();
    if (OnGetCheckKind)
        OnGetCheckKind(this, cell, kind);
    return kind;
}

TCheckBoxState TCustomGridView::GetCheckState(const TGridCell& cell)
{
    TCheckBoxState state = cbUnchecked;
    if (OnGetCheckState)
        OnGetCheckState(this, cell, state);
    return state;
}

QStringList TCustomGridView::GetEditList(const TGridCell& cell)
{
    QStringList items;
    // Only pick-list columns supply their own items.
    if (cell.Col >= 0 && cell.Col < Columns().Count() && Columns()[cell.Col].EditStyle() == gePickList)
        items = Columns()[cell.Col].PickList();
    if (OnGetEditList)
        OnGetEditList(this, cell, items);
    return items;
}

TRect TCustomGridView::GetEditListBounds(const TGridCell& cell, const TRect& rect)
{
    TRect r = rect;
    if (OnGetEditListBounds)
        OnGetEditListBounds(this, cell, r);
    return r;
}

QString TCustomGridView::GetEditMask(const TGridCell& cell)
{
    QString mask;
    if (cell.Col >= 0 && cell.Col < Columns().Count())
        mask = Columns()[cell.Col].EditMask();
    if (OnGetEditMask)
        OnGetEditMask(this, cell, mask);
    return mask;
}

TGridEditStyle TCustomGridView::GetEditStyle(const TGridCell& cell)
{
    TGridEditStyle style = geSimple;
    if (cell.Col >= 0 && cell.Col < Columns().Count())
        style = Columns()[cell.Col].EditStyle();
    if (OnGetEditStyle)
        OnGetEditStyle(this, cell, style);
    return style;
}

QString TCustomGridView::GetEditText(const TGridCell& cell)
{
    QString text = GetCellText(cell);
    if (OnGetEditText)
        OnGetEditText(this, cell, text);
    return text;
}

TColor TCustomGridView::GetGridLineColor(TColor background)
{
    TColor color = FGridColor;
    // When the line colour would equal the background, its RGB value is XORed with 0x808080. For
    // example, white 0xFFFFFF becomes 0x7F7F7F.
    if (ColorToRGB(color) == ColorToRGB(background))
        color = TColor(uint32_t(ColorToRGB(color)) ^ 0x808080u);
    return color;
}

int32_t TCustomGridView::GetHeaderImage(TGridHeaderSection& section)
{
    int32_t index = -1;
    // With header images, the default image index is the section's column index.
    if (Header().Images())
        index = section.ColumnIndex();
    if (OnGetHeaderImage)
        OnGetHeaderImage(this, &section, index);
    return index;
}

void TCustomGridView::GetHeaderColors(TGridHeaderSection& section, TGridCanvas& canvas)
{
    canvas.BrushColor = Header().Color();
    canvas.Font = Header().Font();
    canvas.FontColor = Header().GridFont() ? FFontColor : Header().FontColor();
    if (OnGetHeaderColors)
        OnGetHeaderColors(this, &section, canvas);
}

TGridSortDirection TCustomGridView::GetSortDirection(TGridHeaderSection& section)
{
    TGridSortDirection direction = gsNone;
    if (OnGetSortDirection)
        OnGetSortDirection(this, &section, direction);
    return direction;
}

void TCustomGridView::GetSortImage(TGridHeaderSection& section, QImage& sortImage)
{
    if (OnGetSortImage)
        OnGetSortImage(this, &section, sortImage);
}

TRect TCustomGridView::GetTipsRect(const TGridCell& cell)
{
    // The rectangle starts as the edit rectangle and grows to the text. A result taller than one
    // row gets both top indents added at the bottom. The one-pixel inflation leaves room for the
    // frame that the tips window draws around text placed at 1,1.
    TRect r = GetEditRect(cell);
    if (IsCellValid(cell, true, false)) {
        TGridCanvas canvas;
        GetCellColors(cell, canvas);
        const TCustomGridColumn& column = Columns()[cell.Col];
        const TPoint indent = GetCellTextIndent(cell);
        r = GetTextRect(canvas.Font, r, GetTipsText(cell), column.WordWrap(), column.WantReturns(), column.Alignment(),
            indent.Y, indent.X);
        if (r.Height() > Rows().Height())
            r.Bottom += 2 * indent.Y;
        r = InflateRect(r, 1, 1);
    }
    if (OnGetTipsRect)
        OnGetTipsRect(this, cell, r);
    return r;
}

QString TCustomGridView::GetTipsText(const TGridCell& cell)
{
    QString text = GetCellText(cell);
    if (OnGetTipsText)
        OnGetTipsText(this, cell, text);
    return text;
}

bool TCustomGridView::IsCellReadOnly(const TGridCell& cell)
{
    // Cells are read-only by default. Only valid cells in scrolled columns of a grid that is not
    // read-only take their column's setting, before the owner decides.
    bool readOnly = true;
    if (IsCellValid(cell) && !FReadOnly && cell.Col >= Fixed().Count())
        readOnly = Columns()[cell.Col].ReadOnly();
    if (OnGetCellReadOnly)
        OnGetCellReadOnly(this, cell, readOnly);
    return readOnly;
}

bool TCustomGridView::IsCellAcceptCursor(const TGridCell& cell)
{
    // Only valid cells in scrolled columns whose column has TabStop accept the cursor by default,
    // and the owner may change that.
    bool accept = IsCellValid(cell) && cell.Col >= Fixed().Count() && Columns()[cell.Col].TabStop();
    if (OnCellAcceptCursor)
        OnCellAcceptCursor(this, cell, accept);
    return accept;
}

bool TCustomGridView::IsCellHasCheck(const TGridCell& cell) { return FCheckBoxes && GetCheckKind(cell) != gcNone; }

bool TCustomGridView::IsCellHasImage(const TGridCell& cell) { return FImages && GetCellImage(cell) != -1; }

bool TCustomGridView::IsHeaderHasImage(TGridHeaderSection& section)
{
    return Header().Images() && GetHeaderImage(section) != -1;
}

// ---------------------------------------------------------------- events

void TCustomGridView::CellClick(const TGridCell& cell, Qt::KeyboardModifiers shift, int32_t x, int32_t y)
{
    if (OnCellClick)
        OnCellClick(this, cell, shift, x, y);
}

bool TCustomGridView::CellTips(const TGridCell& cell)
{
    bool allow = true;
    if (OnCellTips)
        OnCellTips(this, cell, allow);
    return allow;
}

void TCustomGridView::Change(const TGridCell& cell, bool selected)
{
    if (OnChange)
        OnChange(this, cell, selected);
}

void TCustomGridView::ChangeColumns()
{
    if (OnChangeColumns)
        OnChangeColumns(this);
}

void TCustomGridView::ChangeEditing()
{
    if (OnChangeEditing)
        OnChangeEditing(this);
}

void TCustomGridView::ChangeEditMode()
{
    if (OnChangeEditMode)
        OnChangeEditMode(this);
}

void TCustomGridView::ChangeFixed()
{
    if (OnChangeFixed)
        OnChangeFixed(this);
}

void TCustomGridView::ChangeRows()
{
    if (OnChangeRows)
        OnChangeRows(this);
}

void TCustomGridView::Changing(TGridCell& cell, bool& selected)
{
    if (OnChanging)
        OnChanging(this, cell, selected);
}

void TCustomGridView::CheckClick(const TGridCell& cell)
{
    if (OnCheckClick)
        OnCheckClick(this, cell);
}

void TCustomGridView::ColumnAutoSize(int32_t column, int32_t& width)
{
    if (OnColumnAutoSize)
        OnColumnAutoSize(this, column, width);
}

void TCustomGridView::ColumnResize(int32_t column, int32_t& width)
{
    if (OnColumnResize)
        OnColumnResize(this, column, width);
}

void TCustomGridView::ColumnResizing(int32_t column, int32_t& width)
{
    if (OnColumnResizing)
        OnColumnResizing(this, column, width);
}

void TCustomGridView::EditButtonPress(const TGridCell& cell)
{
    if (OnEditButtonPress)
        OnEditButtonPress(this, cell);
}

bool TCustomGridView::EditCanAcceptKey(const TGridCell& cell, QChar key)
{
    // The owner is only asked about valid cells, so invalid cells reject keys whatever the
    // callback would say.
    bool accept = IsCellValid(cell);
    if (accept && OnEditAcceptKey)
        OnEditAcceptKey(this, cell, key, accept);
    return accept;
}

void TCustomGridView::EditCanceled(const TGridCell& cell)
{
    if (OnEditCanceled)
        OnEditCanceled(this, cell);
}

bool TCustomGridView::EditCanModify(const TGridCell& cell)
{
    bool canModify = !IsCellReadOnly(cell);
    if (OnEditCanModify)
        OnEditCanModify(this, cell, canModify);
    return canModify;
}

bool TCustomGridView::EditCanShow(const TGridCell& /*cell*/)
{
    // The editor needs the parts to exist, at least one scrolled column and one row, and a visible
    // grid with editing allowed. It also needs FAlwaysEdit or focus inside the grid. The cell
    // argument is not consulted.
    if (IsLoading() || !FPartsCreated)
        return false;
    if (Fixed().Count() >= Columns().Count() || Rows().Count() == 0)
        return false;
    if (!isVisible() || !FAllowEdit)
        return false;
    if (FAlwaysEdit)
        return true;
    return IsActiveControl();
}

bool TCustomGridView::EditCanUndo(const TGridCell& cell) { return EditCanModify(cell); }

void TCustomGridView::EditChange(const TGridCell& cell)
{
    if (OnEditChange)
        OnEditChange(this, cell);
}

void TCustomGridView::EditCloseUp(const TGridCell& cell, int32_t itemIndex, bool& accept)
{
    if (OnEditCloseUp)
        OnEditCloseUp(this, cell, itemIndex, accept);
}

void TCustomGridView::EditSelectNext(const TGridCell& cell, QString& value)
{
    if (OnEditSelectNext)
        OnEditSelectNext(this, cell, value);
}

void TCustomGridView::HeaderClick(TGridHeaderSection& section)
{
    if (OnHeaderClick)
        OnHeaderClick(this, &section);
}

bool TCustomGridView::HeaderClicking(TGridHeaderSection& section)
{
    const int32_t c = section.ColumnIndex();
    // By default, a click is allowed only on a leaf section of an existing column with AllowClick,
    // and only while FColumnClick is on.
    bool allow = FColumnClick && !section.HasSections() && c >= 0 && c < Columns().Count() && Columns()[c].AllowClick();
    if (OnHeaderClicking)
        OnHeaderClicking(this, &section, allow);
    return allow;
}

void TCustomGridView::SetEditText(const TGridCell& cell, QString& value)
{
    if (OnSetEditText)
        OnSetEditText(this, cell, value);
}

// ---------------------------------------------------------------- cursor

void TCustomGridView::UpdateSelection(TGridCell& cell, bool& selected)
{
    // With FAlwaysSelected the cell always stays selected, and an empty grid never has a
    // selection.
    if (FAlwaysSelected)
        selected = true;
    if (Rows().Count() == 0 || Columns().Count() == 0)
        selected = false;
    // Clamps the cell into the scrolled area. For example, with 2 fixed columns of 5 and 10 rows,
    // (0,-3) becomes (2,0) and (9,12) becomes (4,9).
    cell.Col = std::max(Fixed().Count(), std::min(cell.Col, Columns().Count() - 1));
    cell.Row = std::max(0, std::min(cell.Row, Rows().Count() - 1));
}

TGridCell TCustomGridView::GetCursorCell(const TGridCell& cell, int32_t offset)
{
    const int32_t first = Fixed().Count();
    const int32_t lastCol = Columns().Count() - 1;
    const int32_t lastRow = Rows().Count() - 1;
    auto accepts = [this](int32_t c, int32_t r) { return IsCellAcceptCursor({c, r}); };
    // Each direction searches from its start toward the grid edge. It falls back to the original
    // cell when nothing accepts the cursor, so a blocked move keeps the cursor in place.
    auto left = [&](int32_t from, int32_t row) -> TGridCell {
        for (int32_t c = from; c >= first; --c)
            if (accepts(c, row))
                return {c, row};
        return cell;
    };
    auto right = [&](int32_t from, int32_t row) -> TGridCell {
        for (int32_t c = std::max(from, first); c <= lastCol; ++c)
            if (accepts(c, row))
                return {c, row};
        return cell;
    };
    auto up = [&](int32_t from, int32_t col) -> TGridCell {
        for (int32_t r = from; r >= 0; --r)
            if (accepts(col, r))
                return {col, r};
        return cell;
    };
    auto down = [&](int32_t from, int32_t col) -> TGridCell {
        for (int32_t r = std::max(from, 0); r <= lastRow; ++r)
            if (accepts(col, r))
                return {col, r};
        return cell;
    };
    // A page is one row less than the visible rows, and at least 1. With 6 visible rows, a page
    // moves 5.
    const int32_t page = std::max(1, FVisSize.Row - 1);
    // Offsets 0 to 3 step one cell left, right, up or down, and 4 and 5 move a page up or down.
    // Offsets 6 and 7 take the row's first or last accepting column. Offsets 8 and 9 search the
    // block toward the top-left or bottom-right corner. Offset 10 finds the nearest accepting cell
    // on the way back to the focused cell. Offset 11 takes the first accepting cell in reading
    // order, and 12 and 13 the next or previous one, wrapping across rows.
    switch (offset) {
    case 0: return left(std::max(cell.Col - 1, first), cell.Row);
    case 1: return right(std::min(cell.Col + 1, lastCol), cell.Row);
    case 2: return up(std::max(cell.Row - 1, 0), cell.Col);
    case 3: return down(std::min(cell.Row + 1, lastRow), cell.Col);
    case 4: return up(std::max(cell.Row - page, 0), cell.Col);
    case 5: return down(std::min(cell.Row + page, lastRow), cell.Col);
    case 6: return right(first, cell.Row);
    case 7: return left(lastCol, cell.Row);
    case 8:
        for (int32_t c = first; c <= std::min(cell.Col, lastCol); ++c)
            for (int32_t r = 0; r <= std::min(cell.Row, lastRow); ++r)
                if (accepts(c, r))
                    return {c, r};
        return cell;
    case 9:
        for (int32_t c = lastCol; c >= std::max(cell.Col, first); --c)
            for (int32_t r = lastRow; r >= std::max(cell.Row, 0); --r)
                if (accepts(c, r))
                    return {c, r};
        return cell;
    case 10: {
        // Column distance is tried before row distance, and the focused cell is the fallback.
        if (accepts(cell.Col, cell.Row))
            return cell;
        if (cell.Col < FCellFocused.Col) {
            for (int32_t c = cell.Col + 1; c <= std::min(FCellFocused.Col, lastCol); ++c)
                if (accepts(c, cell.Row))
                    return {c, cell.Row};
        } else if (cell.Col > FCellFocused.Col) {
            for (int32_t c = cell.Col - 1; c >= std::max(FCellFocused.Col, first); --c)
                if (accepts(c, cell.Row))
                    return {c, cell.Row};
        }
        if (cell.Row < FCellFocused.Row) {
            for (int32_t r = cell.Row + 1; r <= std::min(FCellFocused.Row, lastRow); ++r)
                if (accepts(cell.Col, r))
                    return {cell.Col, r};
        } else if (cell.Row > FCellFocused.Row) {
            for (int32_t r = cell.Row - 1; r >= std::max(FCellFocused.Row, 0); --r)
                if (accepts(cell.Col, r))
                    return {cell.Col, r};
        }
        return FCellFocused;
    }
    case 11:
        for (int32_t r = 0; r <= lastRow; ++r)
            for (int32_t c = first; c <= lastCol; ++c)
                if (accepts(c, r))
                    return {c, r};
        return FCellFocused;
    case 12: {
        int32_t c = cell.Col + 1;
        int32_t r = cell.Row;
        if (FRowSelect) {
            c = first;
            ++r;
        }
        // After the first row, c restarts at the first scrolled column. Under row selection the
        // search starts at the next row's beginning. For example, from the last column of row 2,
        // it continues at row 3.
        for (; r <= lastRow; ++r, c = first)
            for (c = std::max(c, first); c <= lastCol; ++c)
                if (accepts(c, r))
                    return {c, r};
        return FCellFocused;
    }
    case 13: {
        int32_t c = cell.Col - 1;
        int32_t r = cell.Row;
        if (FRowSelect) {
            c = lastCol;
            --r;
        }
        for (; r >= 0; --r, c = lastCol)
            for (c = std::min(c, lastCol); c >= first; --c)
                if (accepts(c, r))
                    return {c, r};
        return FCellFocused;
    }
    default: return cell;
    }
}

void TCustomGridView::SetCursor(TGridCell cell, bool selected, bool show)
{
    UpdateSelection(cell, selected);
    // If the target is unchanged, the method only scrolls into view when asked, and neither
    // Changing nor Change fires.
    if (IsCellEqual(cell, FCellFocused) && selected == FCellSelected) {
        if (show)
            MakeCellVisible(cell, false);
        return;
    }
    // The owner sees the clamped target and may change the cell or the selected flag through the
    // references.
    Changing(cell, selected);
    // The owner may have redirected the move or changed the grid meanwhile.
    UpdateSelection(cell, selected);
    if (!IsCellEqual(cell, FCellFocused)) {
        if (Editing()) {
            SetEditing(false);
            // Storing the text went through the owner, who may have changed the rows.
            UpdateSelection(cell, selected);
        }
        // The old focus is invalidated before FCellFocused changes and the new one after, so both
        // places repaint.
        HideCursor();
        FCellFocused = cell;
        FCellSelected = selected;
        if (show)
            MakeCellVisible(cell, false);
        ShowCursor();
    } else if (selected != FCellSelected) {
        // While editing, a selection change on the same cell only shows the editor again.
        if (Editing()) {
            ShowEdit();
        } else {
            HideCursor();
            FCellSelected = selected;
            if (show)
                MakeCellVisible(cell, false);
            ShowCursor();
        }
    }
    // Change fires after every real move or selection change, with the final values.
    Change(FCellFocused, FCellSelected);
}

void TCustomGridView::UpdateCursor()
{
    TGridCell cell = FCellFocused;
    bool selected = FCellSelected;
    // A focused cell that is invalid or refuses the cursor is clamped first. If clamping did not
    // move it, or the clamped cell still refuses, the first accepting cell in reading order is
    // taken. The view scrolls only when the cell had to be fixed.
    const bool valid = IsCellValid(cell) && IsCellAcceptCursor(cell);
    if (!valid) {
        const TGridCell old = cell;
        UpdateSelection(cell, selected);
        if (IsCellEqual(cell, old) || !IsCellAcceptCursor(cell))
            cell = GetCursorCell(cell, 11);
    }
    SetCursor(cell, selected, !valid);
}

void TCustomGridView::UpdateFocus()
{
    // When a descendant such as the editor holds focus, the grid takes it back. Otherwise it takes
    // focus only when visible, enabled and focusable, and then opens the editor under FAlwaysEdit.
    if (IsActiveControl()) {
        setFocus();
        return;
    }
    if (isVisible() && focusPolicy() != Qt::NoFocus && isEnabled()) {
        setFocus();
        if (FAlwaysEdit)
            UpdateEdit(true);
    }
}

void TCustomGridView::HideCursor()
{
    // Where no focus rectangle is drawn, the editor acts as the cursor. Hiding the cursor hides
    // the editor, and showing the cursor reopens it when editing is wanted.
    if (IsFocusAllowed())
        InvalidateFocus();
    else
        HideEdit();
}

void TCustomGridView::ShowCursor()
{
    if (IsFocusAllowed())
        InvalidateFocus();
    else if (FAlwaysEdit || FEditing)
        UpdateEdit(true);
}

void TCustomGridView::HideFocus() { InvalidateFocus(); }

void TCustomGridView::ShowFocus() { InvalidateFocus(); }

// ---------------------------------------------------------------- editing

bool TCustomGridView::Editing() const { return FEdit && FEditing; }

void TCustomGridView::SetEditing(bool value)
{
    // Turning editing off first stores the text through UpdateEditText, and keeps the editor open
    // under FAlwaysEdit. ChangeEditing fires on every call, even when nothing changed.
    if (value) {
        if (FAllowEdit && focusPolicy() != Qt::NoFocus)
            ShowEdit();
    } else if (FEditing) {
        UpdateEditText();
        if (!FAlwaysEdit)
            HideEdit();
    }
    ChangeEditing();
}

void TCustomGridView::ShowEdit() { UpdateEdit(true); }

void TCustomGridView::HideEdit()
{
    if (!FEdit)
        return;
    // The editor's CloseUp(false) runs before the edit cell is forgotten. The focus repaints only
    // if editing was active.
    FEdit->CloseUp(false);
    const bool wasEditing = FEditing;
    FEditCell = TGridCell{};
    FEditing = false;
    FEdit->Hide();
    if (wasEditing)
        InvalidateFocus();
}

void TCustomGridView::UpdateEdit(bool activate)
{
    if (!FPartsCreated)
        return;
    // The editor is hidden unless it is wanted, allowed, and over a valid focused cell. If the
    // focused cell moved away from the edit cell, the editor is hidden before being reopened
    // there.
    const bool wanted = FEditing || FAlwaysEdit || activate;
    if (!wanted || !EditCanShow(FCellFocused) || !IsCellValid(FCellFocused)) {
        HideEdit();
        return;
    }
    if (FEdit && FEditing && !IsCellEqual(FEditCell, FCellFocused))
        HideEdit();
    if (!FEdit)
        FEdit = CreateEdit();
    // Contents, style and selection are reloaded only for a new cell, so showing the editor again
    // on the same cell keeps the typed text.
    if (!FEditing || !IsCellEqual(FEditCell, FCellFocused)) {
        FEditCell = FCellFocused;
        FEditing = true;
        FEdit->UpdateContents();
        FEdit->UpdateStyle();
        FEdit->selectAll();
        InvalidateCell(FEditCell);
    }
    FEdit->Show();
}

void TCustomGridView::UpdateEditContents(bool saveText)
{
    if (!Editing())
        return;
    const QString text = FEdit->Text();
    FEdit->UpdateContents();
    // saveText keeps the typed text across the reload. Without it the editor shows the cell's text
    // again, which is how CancelEdit uses it under FAlwaysEdit.
    if (saveText)
        FEdit->SetText(text);
}

void TCustomGridView::UpdateEditText()
{
    if (!Editing() || !IsCellValid(FEditCell))
        return;
    // Read-only cells never store text. The owner may adjust the value in SetEditText, and the
    // editor then shows the adjusted text.
    if (IsCellReadOnly(FEditCell))
        return;
    QString text = FEdit->Text();
    SetEditText(FEditCell, text);
    FEdit->SetText(text);
}

void TCustomGridView::ApplyEdit() { SetEditing(false); }

void TCustomGridView::CancelEdit()
{
    if (!Editing())
        return;
    // The cell is captured first because HideEdit clears FEditCell. Under FAlwaysEdit the editor
    // stays open and only reloads the cell's text.
    const TGridCell cell = FEditCell;
    if (FAlwaysEdit)
        UpdateEditContents(false);
    else
        HideEdit();
    EditCanceled(cell);
}

void TCustomGridView::UndoEdit()
{
    if (FEdit && EditCanUndo(FEditCell))
        FEdit->undo();
}

// ---------------------------------------------------------------- search

bool TCustomGridView::FindText(
    const QString& text, const TGridCell& start, TGridCell& found, const TFindOptions& options)
{
    // Matching rows are searched whole, starting next to start.Row in the chosen direction.
    // Columns run left to right including fixed ones, and zero-width columns are skipped.
    // start.Col is not used, so other cells in the starting row are not searched. Empty cells
    // never match, and WholeWord requires the entire cell text to equal the search text.
    found = TGridCell{};
    const Qt::CaseSensitivity cs = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto matches = [&](const QString& cellText) {
        if (cellText.isEmpty())
            return false;
        if (options.WholeWord)
            return cellText.compare(text, cs) == 0;
        if (options.MatchCase)
            return cellText.contains(text);
        return cellText.toUpper().contains(text.toUpper());
    };
    auto searchRow = [&](int32_t row) {
        for (int32_t c = 0; c < Columns().Count(); ++c) {
            if (Columns()[c].Width() <= 0)
                continue;
            if (matches(GetCellText({c, row}))) {
                found = {c, row};
                return true;
            }
        }
        return false;
    };
    // Searching down from row -1 begins at row 0.
    if (options.Down) {
        for (int32_t r = std::max(start.Row + 1, 0); r < Rows().Count(); ++r)
            if (searchRow(r))
                return true;
    } else {
        // Searching up from a row past the end begins at the last row.
        for (int32_t r = std::min(start.Row - 1, Rows().Count() - 1); r >= 0; --r)
            if (searchRow(r))
                return true;
    }
    return false;
}

// ---------------------------------------------------------------- invalidation

void TCustomGridView::InvalidateRect(const TRect& rect)
{
    // Nothing repaints while updates are held, and empty rectangles are skipped.
    if (FUpdateLock > 0 || rect.IsEmpty())
        return;
    viewport()->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TCustomGridView::InvalidateCell(const TGridCell& cell) { InvalidateRect(GetCellRect(cell)); }

void TCustomGridView::InvalidateColumn(int32_t column) { InvalidateRect(GetColumnRect(column)); }

void TCustomGridView::InvalidateRow(int32_t row) { InvalidateRect(GetRowRect(row)); }

void TCustomGridView::InvalidateFocus()
{
    if (!FPartsCreated)
        return;
    // Under row selection, the focus repaint covers the whole row.
    if (FRowSelect)
        InvalidateRow(FCellFocused.Row);
    else
        InvalidateCell(FCellFocused);
}

void TCustomGridView::InvalidateGrid() { InvalidateRect(GetGridRect()); }

void TCustomGridView::InvalidateHeader() { InvalidateRect(GetHeaderRect()); }

// ---------------------------------------------------------------- TGridView

TGridView::TGridView(QWidget* parent) : TCustomGridView(parent) {}

} // namespace varnex
