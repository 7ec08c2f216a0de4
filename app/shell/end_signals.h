#pragma once

// The program's end on SIGTERM, SIGINT and SIGHUP (a logout, Ctrl-C in the
// terminal that started it, a closed terminal).
//
// The handlers do nothing but write the signal's number into a pipe; the GUI
// thread reads it through a socket notifier and ends the program there, by its
// own close path. Signals that come together (a logout sends SIGTERM and
// SIGHUP at once, a closed terminal SIGHUP twice) are one request. A signal
// that comes later while the program has not yet ended ends it at once, with
// the signal's default action, for a close that does not come to an end.
//
// The database client library puts its own handlers on SIGTERM and SIGINT
// when the first connection is made, and those ignore the signal for the
// program: KeepHandlers takes the signals back once a connection is made.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace varnex {

class TEndSignals : public QObject {
    Q_OBJECT

public:
    // Signals that come within this time of the first one are the same request.
    static constexpr int BurstMs = 1000;

    // Installs the handlers (and makes the pipe, once per process); forgets a
    // request taken before. Needs no application object. False when the pipe
    // cannot be made (the signals keep their actions then).
    static bool InstallHandlers();
    // Installs the handlers again where someone else has put theirs since.
    // True when one had to be put back.
    static bool KeepHandlers();
    // The signals' default actions again.
    static void RemoveHandlers();
    // Whether the handlers are the installed actions of all three signals.
    static bool HandlersInstalled();

    // Reads the pipe in the calling thread's event loop (the GUI thread's):
    // OnSignal gets the first signal of a request, once.
    explicit TEndSignals(QObject* parent = nullptr);
    ~TEndSignals() override;
    std::function<void(int signal)> OnSignal;

private:
    void Read();
    std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace varnex
