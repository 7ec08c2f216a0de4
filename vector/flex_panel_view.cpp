#include "vector/flex_panel_view.h"

#include "platform/cursors.h"
#include "platform/user_feedback.h"
#include "vector/flex_filer.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace varnex {

TFlexPanelView::TFlexPanelView(TFlexPanel* panel, QWidget* parent) : QAbstractScrollArea(parent), FPanel(panel)
{
    if (!FPanel) {
        FOwnPanel = std::make_unique<TFlexPanel>(this);
        FPanel = FOwnPanel.get();
    } else {
        FPanel->SetHost(this);
    }
    setFocusPolicy(Qt::StrongFocus);
    // The panel paints every pixel itself; Qt need not clear the viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    horizontalScrollBar()->setSingleStep(TFlexPanel::ScrollLineStep);
    verticalScrollBar()->setSingleStep(TFlexPanel::ScrollLineStep);
    RunGuarded([this] { FPanel->UpdateScrollRanges(); });
}

TFlexPanelView::~TFlexPanelView()
{
    if (FPanel && FPanel->Host() == this && !FOwnPanel)
        FPanel->SetHost(nullptr);
    FOwnPanel.reset();
}

// ---------------------------------------------------------------------------
// The screen of the panel

TRect TFlexPanelView::ClientRect()
{
    const QSize size = viewport()->size();
    return {0, 0, size.width(), size.height()};
}

void TFlexPanelView::InvalidateRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    viewport()->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TFlexPanelView::InvalidateAll() { viewport()->update(); }

void TFlexPanelView::SetScrollBar(int axis, int32_t min, int32_t max, int32_t page, int32_t pos)
{
    QScrollBar* bar = axis == 0 ? horizontalScrollBar() : verticalScrollBar();
    const bool wasSetting = FSettingBars;
    FSettingBars = true;
    bar->setRange(0, std::max(0, max - min - page));
    bar->setPageStep(std::max(1, page));
    bar->setValue(pos);
    FSettingBars = wasSetting;
}

void TFlexPanelView::SetFocus() { setFocus(Qt::OtherFocusReason); }

bool TFlexPanelView::Focused() { return hasFocus(); }

void TFlexPanelView::SetCursor(int cursor) { viewport()->setCursor(TScreenCursors::Get(cursor)); }

TPoint TFlexPanelView::CursorPos()
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void TFlexPanelView::SetClipboardData(const QByteArray& ownFormat, const QImage& picture)
{
    auto* data = new QMimeData;
    data->setData(QLatin1String(FlexClipboardFormat), ownFormat);
    if (!picture.isNull())
        data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
}

QByteArray TFlexPanelView::ClipboardOwnFormat()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(QLatin1String(FlexClipboardFormat)) : QByteArray();
}

void TFlexPanelView::ShowHint(const QString& text, const TRect& cursorRect)
{
    const QRect area(cursorRect.Left, cursorRect.Top, cursorRect.Width(), cursorRect.Height());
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
        for (const QRect& r : rects) {
            const QImage& buffer =
                FPanel->PaintWindow({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, ratio);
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
    RunGuarded([this] { FPanel->ClientResized(); });
}

void TFlexPanelView::scrollContentsBy(int, int)
{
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
    RunGuarded([this] { FPanel->InvalidateAll(); });
}

void TFlexPanelView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    RunGuarded([this] { FPanel->InvalidateAll(); });
}

} // namespace varnex
