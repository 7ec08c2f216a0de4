#pragma once

// The program's main window shown for a test, and the settling of the events
// it queues.

#include "app/shell/main_window.h"
#include "app/common/shell_dialogs.h"
#include "platform/user_feedback.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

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
// first at the end, then the shell dialogs and the options are put back.
class TMainWindowFixture {
protected:
    TMainWindowFixture()
    {
        AppOptions.CreateNewDoc = false;
        AppOptions.FormMaximized = false;
        AppOptions.FormWidth = 1000;
        AppOptions.FormHeight = 700;
        TUserFeedback::SetErrorHandler([this](const QString& m) { Errors << m; });
        ShellDialogs().AskSaveChanges = [](QWidget*, const QString&) { return TSaveAnswer::No; };
        ShellDialogs().AskOverwrite = [](QWidget*, const QString&) { return false; };
    }
    virtual ~TMainWindowFixture()
    {
        Window.reset();
        ResetShellDialogs();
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
    QStringList Errors;
    std::unique_ptr<TfmMain20091225> Window;
};

} // namespace varnex::test
