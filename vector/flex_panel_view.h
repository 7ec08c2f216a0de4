#pragma once

// The editor panel's window: a scroll area that is the panel's screen. It
// forwards paint, size, scroll and focus events to the panel core and repaints
// just the areas the core invalidates. No exception leaves an event handler:
// one raised is shown as an error message.

#include "vector/flex_panel.h"

#include <QAbstractScrollArea>
#include <memory>

namespace varnex {

class TFlexPanelView : public QAbstractScrollArea, public IFlexPanelHost {
public:
    // A window over the panel (which outlives it), or, without one, over a
    // panel of its own.
    explicit TFlexPanelView(TFlexPanel* panel = nullptr, QWidget* parent = nullptr);
    ~TFlexPanelView() override;

    TFlexPanel* Panel() const { return FPanel; }

    // ---- IFlexPanelHost
    TRect ClientRect() override;
    bool HasWindow() override { return true; }
    void InvalidateRect(const TRect& rect) override;
    void InvalidateAll() override;
    void SetScrollBar(int axis, int32_t min, int32_t max, int32_t page, int32_t pos) override;
    void SetFocus() override;
    bool Focused() override;
    void SetCursor(int cursor) override;
    TPoint CursorPos() override;
    // Runs the drag of the panel's drag object until it is dropped or given up.
    void StartDrag() override;
    void SetClipboardData(const QByteArray& ownFormat, const QImage& picture, const QByteArray& emf) override;
    QByteArray ClipboardOwnFormat() override;
    QImage ClipboardPicture() override;
    QString ClipboardText() override;
    void ShowHint(const QString& text, const TRect& cursorRect) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // An enter or move of a drag over the window, told to the panel.
    void DragOverEvent(QDragMoveEvent* event, TDragState state);
    std::unique_ptr<TFlexPanel> FOwnPanel;
    TFlexPanel* FPanel;
    // Set while the core's scroll state is copied into the bars, so that the
    // bars' own change signals do not come back to the core.
    bool FSettingBars = false;
};

} // namespace varnex
