/*
 * Keeps three process-wide hooks, each in a function-local static that starts empty. An empty beep
 * handler falls back to QApplication::beep, an empty tick source to a timer started at its first
 * use, and an empty reporter to qWarning.
 */
#include "platform/ui_hooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtGlobal>

namespace varnex {

namespace {

std::function<void()>& BeepHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<int64_t()>& TickSource()
{
    static std::function<int64_t()> source;
    return source;
}

std::function<void(const QString&)>& Reporter()
{
    static std::function<void(const QString&)> reporter;
    return reporter;
}

} // namespace

void MessageBeep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

void SetMessageBeepHandler(std::function<void()> handler) { BeepHandler() = std::move(handler); }

int64_t TickCount()
{
    if (TickSource())
        return TickSource()();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void SetTickCountSource(std::function<int64_t()> source) { TickSource() = std::move(source); }

void ReportException(const QString& message)
{
    if (Reporter()) {
        // A reporter that throws must not let its exception out of Guarded, which is noexcept, so
        // the message then goes to qWarning instead.
        try {
            Reporter()(message);
        } catch (...) {
            qWarning("%s", qPrintable(message));
        }
        return;
    }
    qWarning("%s", qPrintable(message));
}

void SetExceptionReporter(std::function<void(const QString&)> reporter) { Reporter() = std::move(reporter); }

} // namespace varnex
