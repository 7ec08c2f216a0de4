/*
 * Bridges Qt widget events to the flex panel core. Mouse, key, paint, scroll, focus, tooltip and
 * drag events are turned into the core's coordinates, button codes and shift-state bits, then
 * passed to the matching TFlexPanel method. The core calls back through the IFlexPanelHost methods
 * to invalidate areas and to set the scroll bars, cursor, hint and clipboard. Scroll state moves
 * one way at a time: SetScrollBar raises FSettingBars so that scrollContentsBy does not send the
 * change back. A group drag between panels carries a mime format that only names the drag, while
 * the group pointer sits in the file-level ActiveDrag during StartDrag's exec loop.
 */
#include "vector/flex_panel_view.h"

#include "platform/cursors.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "vector/flex_clipboard.h"
#include "vector/flex_drag_object.h"
#include "vector/flex_filer.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace varnex {

namespace {

// The format of a drag of object groups between panels; the group itself
// stays in the process (ActiveDrag), the data only names the drag.
constexpr const char* FlexDragFormat = "application/x-varnex-flex-drag";
// Set only around StartDrag's QDrag::exec. While it is null, DragOf yields null even for our
// format, and the drag and drop handlers then refuse the event.
TFlexDragObject* ActiveDrag = nullptr;

// Folds Qt modifiers and held buttons into one TShiftState bit set. For example, Ctrl held with
// the left button down gives ssCtrl | ssLeft, and nothing held gives 0.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// The shift state of a key event: a modifier key counts as held while it is
// down, whatever the window system reports with its own press or release.
TShiftState KeyShiftOf(const QKeyEvent* event, bool down)
{
    TShiftState shift = ShiftOf(event->modifiers(), QGuiApplication::mouseButtons());
    TShiftState bit = 0;
    switch (event->key()) {
    case Qt::Key_Shift: bit = ssShift; break;
    case Qt::Key_Control: bit = ssCtrl; break;
    case Qt::Key_Alt: bit = ssAlt; break;
    default: break;
    }
    // OR-ing the key's own bit on press and masking it off on release makes the result follow the
    // key, whatever modifiers() says. For example, releasing Ctrl while Shift is held yields
    // ssShift alone.
    return down ? TShiftState(shift | bit) : TShiftState(shift & ~bit);
}

// Any button other than right or middle maps to mbLeft, including NoButton and extra buttons.
TMouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// A drag event's group, when the drag is one of ours.
TFlexDragObject* DragOf(const QMimeData* data)
{
    return data && data->hasFormat(QLatin1String(FlexDragFormat)) ? ActiveDrag : nullptr;
}

} // namespace

// Without a panel the view creates and owns one, constructed with this view. A panel passed in
// stays the caller's and is only told its new host.
TFlexPanelView::TFlexPanelView(TFlexPanel* panel, QWidget* parent) : QAbstractScrollArea(parent), FPanel(panel)
{
    if (!FPanel) {
        FOwnPanel = std::make_unique<TFlexPanel>(this);
        FPanel = FOwnPanel.get();
    } else {
        FPanel->SetHost(this);
    }
    // Key events reach the panel only while the view has focus; StrongFocus takes focus both by
    // click and by tab.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Hovering changes the cursor and the hover modes.
    viewport()->setMouseTracking(true);
    // The panel paints every pixel itself; Qt need not clear the viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    horizontalScrollBar()->setSingleStep(TFlexPanel::ScrollLineStep);
    verticalScrollBar()->setSingleStep(TFlexPanel::ScrollLineStep);
    // The core pushes its ranges into the freshly configured bars before the first paint.
    RunGuarded([this] { FPanel->UpdateScrollRanges(); });
}

TFlexPanelView::~TFlexPanelView()
{
    // A borrowed panel still pointing at this view is detached so it does not call back into a
    // dead widget; a panel already moved to another host is left alone.
    if (FPanel && FPanel->Host() == this && !FOwnPanel)
        FPanel->SetHost(nullptr);
    // The owned panel is destroyed here, before the rest of the view is torn down.
    FOwnPanel.reset();
}

// ---------------------------------------------------------------------------
// The screen of the panel

TRect TFlexPanelView::ClientRect()
{
    // Uses the viewport's size, so the frame and the scroll bars are excluded; Right and Bottom
    // equal the width and height.
    const QSize size = viewport()->size();
    return {0, 0, size.width(), size.height()};
}

void TFlexPanelView::InvalidateRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    // TRect keeps right and bottom edges, while QRect wants width and height.
    viewport()->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TFlexPanelView::InvalidateAll() { viewport()->update(); }

void TFlexPanelView::SetScrollBar(int axis, int32_t min, int32_t max, int32_t page, int32_t pos)
{
    QScrollBar* bar = axis == 0 ? horizontalScrollBar() : verticalScrollBar();
    const bool wasSetting = FSettingBars;
    FSettingBars = true;
    // The bar's maximum is the distance that can be scrolled. For example, min 0, max 1000 and
    // page 300 give a range of 0..700 with a page step of 300; a page larger than the content
    // gives 0..0.
    bar->setRange(0, std::max(0, max - min - page));
    bar->setPageStep(std::max(1, page));
    bar->setValue(pos);
    // The earlier flag value is restored rather than cleared, so nested calls keep it set until
    // the outermost one returns.
    FSettingBars = wasSetting;
}

void TFlexPanelView::SetFocus() { setFocus(Qt::OtherFocusReason); }

bool TFlexPanelView::Focused() { return hasFocus(); }

void TFlexPanelView::SetCursor(int cursor) { viewport()->setCursor(TScreenCursors::Get(cursor)); }

TPoint TFlexPanelView::CursorPos()
{
    // Maps the global cursor into viewport coordinates, the same space as mouse events.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void TFlexPanelView::SetClipboardData(const QByteArray& ownFormat, const QImage& picture, const QByteArray& emf)
{
    SetFlexClipboardData(ownFormat, picture, emf);
}

QByteArray TFlexPanelView::ClipboardOwnFormat() { return FlexClipboardOwnFormat(); }

QImage TFlexPanelView::ClipboardPicture() { return FlexClipboardPicture(); }

QString TFlexPanelView::ClipboardText() { return FlexClipboardText(); }

void TFlexPanelView::ShowHint(const QString& text, const TRect& cursorRect)
{
    const QRect area(cursorRect.Left, cursorRect.Top, cursorRect.Width(), cursorRect.Height());
    // Passing area makes Qt hide the tooltip once the pointer leaves cursorRect.
    QToolTip::showText(viewport()->mapToGlobal(area.topLeft()), text, viewport(), area);
}

// ---------------------------------------------------------------------------
// Events

void TFlexPanelView::paintEvent(QPaintEvent* event)
{
    RunGuarded([&] {
        QPainter painter(viewport());
        // Each rect costs a pass over the objects near it and a pass of the
        // page look: very many small ones are painted as their bounding rect.
        const QRegion& region = event->region();
        std::vector<QRect> rects(region.begin(), region.end());
        if (rects.size() > 16)
            rects = {region.boundingRect()};
        // The back buffer holds the screen's device pixels.
        const double ratio = viewport()->devicePixelRatioF();
        // Each rect becomes a TRect with Right = left + width. The source rect is scaled by the
        // buffer's own pixel ratio, so at ratio 2 a 100x50 area draws 200x100 buffer pixels taken
        // from the buffer's origin.
        for (const QRect& r : rects) {
            const QImage& buffer =
                FPanel->PaintWindow({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, ratio);
            // A null buffer leaves that area undrawn.
            if (buffer.isNull())
                continue;
            const qreal k = buffer.devicePixelRatio();
            painter.drawImage(QRectF(r), buffer, QRectF(0, 0, r.width() * k, r.height() * k));
        }
    });
}

void TFlexPanelView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The core re-reads its client area after the base class has handled the resize.
    RunGuarded([this] { FPanel->ClientResized(); });
}

void TFlexPanelView::scrollContentsBy(int, int)
{
    // The dx and dy values are ignored; the core gets both bars' absolute values. While
    // FSettingBars is set, the change came from the core itself.
    if (FSettingBars)
        return;
    RunGuarded([this] {
        FPanel->SetScrollPos(0, horizontalScrollBar()->value());
        FPanel->SetScrollPos(1, verticalScrollBar()->value());
    });
}

void TFlexPanelView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The whole panel is repainted on a focus change, since the core may paint differently with
    // and without focus.
    RunGuarded([this] { FPanel->InvalidateAll(); });
}

void TFlexPanelView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    RunGuarded([this] { FPanel->InvalidateAll(); });
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TFlexPanelView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] {
        FPanel->MouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
    });
}

void TFlexPanelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] {
        // Qt reports the second press of a double click here; it reaches the core as another
        // MouseDown with ssDouble added, which the tool states check before starting a gesture.
        FPanel->MouseDown(ButtonOf(event->button()),
            TShiftState(ShiftOf(event->modifiers(), event->buttons()) | ssDouble), p.x(), p.y());
    });
}

void TFlexPanelView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { FPanel->MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y()); });
}

void TFlexPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] {
        FPanel->MouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
    });
}

void TFlexPanelView::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    RunGuarded([&] {
        // Escape during a gesture belongs to the panel alone.
        handled = event->key() == Qt::Key_Escape && FPanel->InGesture();
        // The panel sees every key; only an Escape that took back a gesture is withheld from the
        // base class, which can scroll on arrow and page keys.
        FPanel->KeyDown(event->key(), KeyShiftOf(event, true));
    });
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
}

void TFlexPanelView::keyReleaseEvent(QKeyEvent* event)
{
    // The panel sees the release before the base class does.
    RunGuarded([&] { FPanel->KeyUp(event->key(), KeyShiftOf(event, false)); });
    QAbstractScrollArea::keyReleaseEvent(event);
}

bool TFlexPanelView::viewportEvent(QEvent* event)
{
    // Tooltips are decided only by the core's GetHint. Without a hint, any visible tooltip is
    // hidden and the event ignored. Returning true in both cases keeps the base class from
    // handling the event.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        bool shown = false;
        RunGuarded([&] {
            TFlexHintInfo info;
            if (FPanel->GetHint(info)) {
                ShowHint(info.HintStr, info.CursorRect);
                shown = true;
            }
        });
        if (!shown) {
            QToolTip::hideText();
            help->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---------------------------------------------------------------------------
// Drag and drop of object groups

void TFlexPanelView::StartDrag()
{
    TFlexDragObject* drag = FPanel->AutoDragObject();
    // Only one group drag runs at a time: a start while ActiveDrag is set is dropped.
    if (!drag || ActiveDrag)
        return;
    // ActiveDrag points at the group for the duration of exec; the restorer puts back its earlier
    // value when StartDrag returns.
    TValueRestorer<TFlexDragObject*> active(ActiveDrag, drag);
    auto* data = new QMimeData;
    // The payload is only a marker. Receivers take the group from ActiveDrag, so the format works
    // only between views in this process.
    data->setData(QLatin1String(FlexDragFormat), QByteArray("group"));
    auto* qdrag = new QDrag(this);
    qdrag->setMimeData(data);
    // exec blocks in its own event loop, in which the enter, move, leave and drop handlers of this
    // and other views run; only a move is offered.
    qdrag->exec(Qt::MoveAction);
}

void TFlexPanelView::DragOverEvent(QDragMoveEvent* event, TDragState state)
{
    // Foreign drags are refused outright. For ours, the core decides through the accept
    // out-parameter, which stays false unless the core sets it.
    TFlexDragObject* drag = DragOf(event->mimeData());
    if (!drag) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    bool accept = false;
    RunGuarded([&] { FPanel->DragOver(drag, p.x(), p.y(), state, accept); });
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFlexPanelView::dragEnterEvent(QDragEnterEvent* event) { DragOverEvent(event, dsDragEnter); }

void TFlexPanelView::dragMoveEvent(QDragMoveEvent* event) { DragOverEvent(event, dsDragMove); }

void TFlexPanelView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A leave carries no position or mime data, so the panel gets 0,0 and the group from
    // ActiveDrag, and only while one of our drags runs.
    if (ActiveDrag) {
        bool accept = false;
        RunGuarded([&] { FPanel->DragOver(ActiveDrag, 0, 0, dsDragLeave, accept); });
    }
    event->accept();
}

void TFlexPanelView::dropEvent(QDropEvent* event)
{
    TFlexDragObject* drag = DragOf(event->mimeData());
    if (!drag) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { FPanel->DragDrop(drag, p.x(), p.y()); });
    // Accepted whenever the drag is ours, whatever DragDrop did with it.
    event->acceptProposedAction();
}

} // namespace varnex
