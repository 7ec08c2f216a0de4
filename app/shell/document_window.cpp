/*
 * A document window that owns one panel and a view over it that fills the widget. It asks before a
 * modified document closes and turns keys and mouse buttons on the view into tool-mode changes.
 * closeEvent gets its answer from CanClose, tells the main window and then clears the document.
 * The destructor reports to the main window again and deletes the view before the panel. FMain is
 * null after DetachMain, so every call to it is checked first.
 */
#include "app/shell/document_window.h"

#include "app/common/document_panel.h"
#include "app/shell/main_window.h"
#include "app/common/dialogs.h"
#include "platform/user_feedback.h"
#include "vector/flex_history.h"
#include "vector/flex_panel_view.h"
#include "vector/flex_tool_types.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace varnex {

TfmChild::TfmChild(TfmMain20091225* mainWindow, QWidget* parent)
    : QWidget(parent), FMain(mainWindow), FPanel(CreateDocumentPanel())
{
    // A close does not delete the window; the destructor runs only when the window is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The view is built on the panel, which the initializer list has already created.
    FCanvas = new TFlexPanelView(FPanel.get(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCanvas);
    setFocusProxy(FCanvas);
    // The panel asks for the pop-up menu itself (a right-button release).
    FCanvas->setContextMenuPolicy(Qt::PreventContextMenu);
    // Keys come through the view and mouse buttons through its viewport; eventFilter checks which
    // object was watched for each event type.
    FCanvas->installEventFilter(this);
    FCanvas->viewport()->installEventFilter(this);
}

TfmChild::~TfmChild()
{
    // IsClosing reports true while the main window handles ChildDestroyed.
    FClosing = true;
    if (FMain)
        FMain->ChildDestroyed(this);
    // The window goes before its panel: it is the panel's screen.
    delete FCanvas;
    FCanvas = nullptr;
    FPanel.reset();
}

void TfmChild::SetFileName(const QString& path)
{
    FFileName = path;
    setWindowTitle(QFileInfo(path).fileName());
}

bool TfmChild::CanClose()
{
    // A connector being drawn is finished first.
    if (FPanel->ToolMode() == ftmPointEditing)
        return false;
    // FAnswered skips the question, so a close after an answer or after AnswerCloseQuestion goes
    // through.
    if (FAnswered || !FPanel->Modified)
        return true;
    const QString text = QStringLiteral("Файл   [") + windowTitle() + QStringLiteral("]   был изменен.") +
                         QStringLiteral("\n\n") + QStringLiteral("Сохранить изменения ?");
    switch (Dialogs().AskSaveChanges(this, text)) {
    case TSaveAnswer::Cancel: return false;
    case TSaveAnswer::Yes:
        // A document that was not saved (a failure, a cancelled Save As)
        // keeps its window: closing it would lose the edits.
        return FMain && FMain->SaveDocument(this, false);
    case TSaveAnswer::No: return true;
    }
    return false;
}

void TfmChild::closeEvent(QCloseEvent* event)
{
    bool close = false;
    // close stays false unless CanClose ran and agreed.
    RunGuarded([&] { close = CanClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    // A later close event does not ask again.
    FAnswered = true;
    FClosing = true;
    if (FMain)
        FMain->ChildClosing(this);
    RunGuarded([&] {
        FCanvas->hide();
        // Recording stops before the selection and document are cleared, so the clearing is not
        // recorded in the history.
        FPanel->History()->DisableRecording();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The wait cursor is restored even when the clearing throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        FPanel->UnselectAll();
        FPanel->ClearDocument();
    });
    event->accept();
}

bool TfmChild::eventFilter(QObject* watched, QEvent* event)
{
    // Only KeyDown sets this, for Escape; true keeps the event from the view.
    bool handled = false;
    RunGuarded([&] {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == FCanvas)
                KeyDown(static_cast<QKeyEvent*>(event), handled);
            break;
        case QEvent::KeyRelease:
            if (watched == FCanvas)
                KeyUp(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::MouseButtonPress:
            if (watched == FCanvas->viewport()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (!FCanvas->hasFocus())
                    FCanvas->setFocus(Qt::MouseFocusReason);
                // The middle button turns select mode into panning, and its release below returns
                // to select.
                if (mouse->button() == Qt::MiddleButton && FPanel->ToolMode() == ftmSelect)
                    FPanel->SetToolMode(ftmPanning);
            }
            break;
        case QEvent::MouseButtonDblClick:
            // Once the canvas has taken the click: the type of the one selected element.
            if (watched == FCanvas->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                FMain) {
                QPointer<TfmChild> self(this);
                // A zero timer lets the view handle the double click first; the QPointer skips the
                // call if the window is destroyed before the timer fires.
                QTimer::singleShot(0, this, [self] {
                    if (self && self->FMain)
                        RunGuarded([&] { self->FMain->CanvasDoubleClick(self); });
                });
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == FCanvas->viewport()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const int mode = FPanel->ToolMode();
                if (mouse->button() == Qt::MiddleButton && (mode == ftmPan || mode == ftmPanning))
                    FPanel->SetToolMode(ftmSelect);
            }
            break;
        default: break;
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

void TfmChild::KeyDown(QKeyEvent* event, bool& handled)
{
    // Holding Alt turns select into pan; auto-repeats are ignored, and KeyUp returns to select.
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat()) {
        if (FPanel->ToolMode() == ftmSelect)
            FPanel->SetToolMode(ftmPan);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // A line being drawn point by point is ended by the panel itself.
        if (FPanel->ToolMode() != ftmSelect)
            return;
        // In select mode Escape first clears the selection; with nothing selected it drops the
        // class chosen for creating and refreshes the interface.
        if (FPanel->GetSelectedCount() > 0) {
            FPanel->UnselectAll();
        } else if (FMain) {
            FMain->SetCreatingClass(nullptr);
            FMain->UpdateInterface();
        }
        handled = true;
    }
}

void TfmChild::KeyUp(QKeyEvent* event)
{
    // Both pan modes go back to select, so releasing Alt also ends panning started with the middle
    // button.
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat()) {
        const int mode = FPanel->ToolMode();
        if (mode == ftmPan || mode == ftmPanning)
            FPanel->SetToolMode(ftmSelect);
    }
}

} // namespace varnex
