#pragma once

#include <QString>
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

} // namespace varnex
