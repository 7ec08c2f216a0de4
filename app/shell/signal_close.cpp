/*
 * Ends the program on an end signal without asking anyone. Begin closes popups and modal windows,
 * then TryFinish retries every RetryMs while a nested event loop, a modal window or a popup
 * remains, up to MaxAttempts times. Finish swaps the error, question and dialog handlers for ones
 * that print to the standard error and answer no, saves a copy of each modified document, and
 * records the copies in AppOptions so that the next start can tell of them. It then closes the
 * main window and calls OnFinished. FBegun and FFinished make repeated calls do nothing.
 */
#include "app/shell/signal_close.h"

#include "app/shell/document_window.h"
#include "app/shell/main_window.h"
#include "app/common/dialogs.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"
#include "scheme/vx_option.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace varnex {

namespace {

// How long the close waits for the work behind open dialogs to finish.
constexpr int RetryMs = 10;
// At 10 ms apart, 300 attempts wait about three seconds in all.
constexpr int MaxAttempts = 300;

void Tell(const QString& text)
{
    std::fprintf(stderr, "Varnex: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

// A file name's part made of the document's name: no folder separators or
// control characters.
QString FileNamePart(const QString& name)
{
    QString part;
    for (const QChar c : name)
        part += c == u'/' || c == u'\\' || !c.isPrint() ? u'_' : c;
    part = part.trimmed();
    while (part.startsWith(u'.'))
        part.remove(0, 1);
    return part.isEmpty() ? QStringLiteral("Документ") : part;
}

} // namespace

TSignalClose::TSignalClose(TfmMain20091225& window, QObject* parent) : QObject(parent), FWindow(window) {}

TSignalClose::~TSignalClose() = default;

void TSignalClose::Begin()
{
    if (FBegun)
        return;
    FBegun = true;
    CloseDialogs();
    // Deferred, so that the event loop can first handle the closes just asked for.
    QTimer::singleShot(0, this, [this] { TryFinish(); });
}

void TSignalClose::CloseDialogs()
{
    // The limit keeps a popup that will not close from holding the loop forever.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A guarded pointer, since a window that deletes itself on close leaves it null.
        QPointer<QWidget> w(widget);
        if (!w || !w->isVisible() || !w->isModal())
            continue;
        // Closed as by its window's close button: a message box answers with
        // its escape button (Cancel, where it has one).
        w->close();
        if (w && w->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(w.data()))
                dialog->reject();
            else
                w->hide();
        }
    }
}

void TSignalClose::TryFinish()
{
    if (FFinished)
        return;
    // A loop level above TopLoopLevel means a loop nested inside the main one, such as a dialog's
    // own exec.
    const bool nested = QThread::currentThread()->loopLevel() > TopLoopLevel;
    if (nested || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        if (++FAttempts < MaxAttempts) {
            CloseDialogs();
            QTimer::singleShot(RetryMs, this, [this] { TryFinish(); });
            return;
        }
        // The retries are used up. With a nested loop, OnFinished ends the loops and ProgramMain
        // calls Finish once exec returns; without one, the close goes on despite the remaining
        // window.
        if (nested) {
            // Something keeps a loop of its own: every loop ends, and the
            // program finishes the close after its own loop.
            if (OnFinished)
                OnFinished();
            return;
        }
    }
    Finish();
}

void TSignalClose::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    // Set so that Begun reports true when Finish is called directly.
    FBegun = true;
    // Nobody may be there to answer: nothing more is asked or shown.
    TUserFeedback::SetErrorHandler([](const QString& message) { Tell(message); });
    TUserFeedback::SetQuestionHandler([](const QString&, const QString&) { return false; });
    FNobodyThere = std::make_unique<TDialogAnswers>();
    (*FNobodyThere)->ShowMessage = [](QWidget*, const QString& text, const QString&) { Tell(text); };
    (*FNobodyThere)->AskSaveChanges = [](QWidget*, const QString&) { return TSaveAnswer::No; };
    for (TfmChild* child : FWindow.Documents()) {
        RunGuarded([&] {
            TFlexPanel* panel = child->Panel();
            // A drag or a line being drawn is taken back: the document as it was before it.
            if (panel->InGesture())
                panel->CancelGesture();
            if (panel->Modified) {
                const QString copy = KeepUnsavedCopy(*child);
                if (copy.isEmpty()) {
                    Tell(QStringLiteral("несохранённые изменения документа «%1» не удалось записать")
                             .arg(child->windowTitle()));
                } else {
                    Tell(QStringLiteral("несохранённые изменения документа «%1» записаны в %2")
                             .arg(child->windowTitle(), copy));
                    FKept << copy;
                    // The copy joins the recent files as a closed document.
                    FWindow.RecentFiles().Close(copy);
                    // Told at the next start.
                    AppOptions.RescuedDocuments
                        << (child->FileName().isEmpty() ? child->windowTitle() : child->FileName());
                    AppOptions.RescuedCopies << copy;
                }
            }
        });
        child->AnswerCloseQuestion();
    }
    FWindow.close();
    if (OnFinished)
        OnFinished();
}

// The time is written with hyphens, as "yyyy-MM-dd HH-mm-ss". A second attempt adds " 2" before
// ".vxm", so copies made in the same second get distinct names.
QString TSignalClose::CopyName(const QString& documentName, const QDateTime& time, int attempt)
{
    QString name = QStringLiteral("%1 (не сохранено %2)")
                       .arg(FileNamePart(documentName), time.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    if (attempt > 1)
        name += QStringLiteral(" %1").arg(attempt);
    return name + QStringLiteral(".vxm");
}

QString TSignalClose::KeepUnsavedCopy(TfmChild& child)
{
    const QString file = child.FileName();
    // completeBaseName drops only the last suffix, so "plan.v2.vxm" gives "plan.v2".
    const QString name = file.isEmpty() ? child.windowTitle() : QFileInfo(file).completeBaseName();
    // Folders are tried in order: the document's own folder, the application data's "unsaved"
    // folder, then the home folder. The first one where the save succeeds is used.
    QStringList folders;
    if (!file.isEmpty())
        folders << QFileInfo(file).absolutePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        folders << data + QStringLiteral("/unsaved");
    folders << QDir::homePath();
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        QString path;
        // A folder where all 100 names are taken is skipped.
        for (int attempt = 1; attempt <= 100; ++attempt) {
            path = QDir(folder).filePath(CopyName(name, now, attempt));
            if (!QFileInfo::exists(path))
                break;
            path.clear();
        }
        if (path.isEmpty())
            continue;
        try {
            child.Panel()->SaveToFile(path);
            return path;
        } catch (const std::exception& e) {
            Tell(FileErrorMessage(path, TFileAction::Write, e).Text);
        }
    }
    return {};
}

} // namespace varnex
