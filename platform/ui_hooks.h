#pragma once

// Process-wide hooks of the user interface that tests replace: the beep of a
// rejected key, the millisecond clock of timed input, and the one place that
// reports an exception caught at the boundary of an event handler.

#include <QString>
#include <cstdint>
#include <functional>

namespace varnex {

// The short warning sound (QApplication::beep unless replaced).
void MessageBeep();
void SetMessageBeepHandler(std::function<void()> handler);

// Milliseconds of a monotonic clock (replaceable for tests).
int64_t TickCount();
void SetTickCountSource(std::function<int64_t()> source);

// Shows the message of an exception that reached an event handler. The default
// writes a warning; the application installs its message box.
void ReportException(const QString& message);
void SetExceptionReporter(std::function<void(const QString&)> reporter);

// Runs an event handler's body; an exception never leaves it, it is reported.
// Answers false when the body threw.
template <typename F>
bool Guarded(F&& body) noexcept
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        ReportException(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportException(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace varnex
