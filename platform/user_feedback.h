#pragma once

#include "platform/exceptions.h"

#include <QString>
#include <exception>
#include <functional>

namespace varnex {

// The ways a control tells the user that something was refused (a short beep,
// an error message box) or asks before it acts (a yes/no question). All go
// through replaceable handlers so that tests (and a program without a screen)
// can count, record or answer them instead.
class TUserFeedback {
public:
    using TBeepHandler = std::function<void()>;
    using TErrorHandler = std::function<void(const QString& message)>;
    using TQuestionHandler = std::function<bool(const QString& text, const QString& caption)>;

    // A warning beep (the desktop's bell).
    static void Beep();
    // Shows the message in a modal error box over the active window.
    static void ShowError(const QString& message);

    // Asks a question with Yes and No buttons and the question icon, under the
    // caption (the application's title when empty); true for Yes. Enter
    // answers Yes, or No for a question whose Yes loses something
    // (yesByDefault false).
    static bool AskYesNo(const QString& text, const QString& caption = QString(), bool yesByDefault = true);

    // Replace the handlers; an empty function restores the desktop behaviour.
    static void SetBeepHandler(TBeepHandler handler);
    static void SetErrorHandler(TErrorHandler handler);
    static void SetQuestionHandler(TQuestionHandler handler);
};

// Runs what an event handler does: an exception must not leave a handler of
// the window system, so one that is raised is shown as an error message.
template <typename F>
void RunGuarded(F&& action) noexcept
{
    try {
        action();
    } catch (const Exception& e) {
        TUserFeedback::ShowError(e.Message());
    } catch (const std::exception& e) {
        TUserFeedback::ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        TUserFeedback::ShowError(QStringLiteral("Unknown error"));
    }
}

} // namespace varnex
