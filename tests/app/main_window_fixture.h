#pragma once

// The program's main window shown for a test, and the settling of the events
// it queues.

#include "app/shell/main_window.h"
#include "app/common/dialogs.h"
#include "platform/user_feedback.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace varnex::test {

// Lets the queued events run and the closed windows go.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs work on the dialog of class T once it is the modal window (from the
// event loop of its exec); a dialog that never shows fails the test.
template <class T>
void WhenModal(std::function<void(T&)> work)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [timer, poll, work] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* wanted = dynamic_cast<T*>(dialog)) {
                work(*wanted);
                *poll = nullptr; // the cycle of the lambda and its holder ends here
                return;
            }
        }
        if (timer->elapsed() > 10000) {
            ADD_FAILURE() << "the dialog did not show";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, [poll] {
            if (*poll)
                (*poll)();
        });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

// A document's text without the view settings (which layer takes the mouse
// is a view setting, no change of the document).
inline QByteArray WithoutViewSettings(const QByteArray& bytes)
{
    QByteArray result;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.contains("Selectable"))
            result += line + '\n';
    return result;
}

// The options of a main window of 1000 x 700 pixels, not maximised, that
// makes no document at the start; the errors told to the user kept in Errors;
// a document closes without saving (unless a test answers otherwise). A
// fixture sets what else it needs and calls ShowWindow. The window goes
// first at the end, then the dialogs and the options are put back.
class TMainWindowFixture {
protected:
    TMainWindowFixture()
    {
        AppOptions.CreateNewDoc = false;
        AppOptions.FormMaximized = false;
        AppOptions.FormWidth = 1000;
        AppOptions.FormHeight = 700;
        TUserFeedback::SetErrorHandler([this](const QString& m) { Errors << m; });
        Answers->AskSaveChanges = [](QWidget*, const QString&) { return TSaveAnswer::No; };
        Answers->AskOverwrite = [](QWidget*, const QString&) { return false; };
    }
    virtual ~TMainWindowFixture()
    {
        Window.reset();
        TUserFeedback::SetErrorHandler(nullptr);
    }
    TMainWindowFixture(const TMainWindowFixture&) = delete;
    TMainWindowFixture& operator=(const TMainWindowFixture&) = delete;

    // Makes the main window and shows it.
    void ShowWindow()
    {
        Window = std::make_unique<TfmMain20091225>();
        Window->show();
        Settle();
    }

    const TOptionsReset Reset;
    // The dialogs' answers of the test (the window goes first).
    TDialogAnswers Answers;
    QStringList Errors;
    std::unique_ptr<TfmMain20091225> Window;
};

} // namespace varnex::test
