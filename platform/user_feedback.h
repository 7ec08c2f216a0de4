#pragma once

#include "platform/exceptions.h"

#include <QString>
#include <exception>
#include <functional>

namespace varnex {

// The two ways a control tells the user that something was refused: a short
// beep, and an error message box. Both go through replaceable handlers so that
// tests (and a program without a screen) can count or record them instead.
class TUserFeedback {
public:
    using TBeepHandler = std::function<void()>;
    using TErrorHandler = std::function<void(const QString& message)>;

    // A warning beep (the desktop's bell).
    static void Beep();
    // Shows the message in a modal error box over the active window.
    static void ShowError(const QString& message);

    // Replace the handlers; an empty function restores the desktop behaviour.
    static void SetBeepHandler(TBeepHandler handler);
    static void SetErrorHandler(TErrorHandler handler);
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
