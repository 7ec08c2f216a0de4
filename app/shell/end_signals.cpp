#include "app/shell/end_signals.h"

#include "platform/end_request.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace varnex {

namespace {

constexpr std::array<int, 3> EndSignals = {SIGTERM, SIGINT, SIGHUP};

// What the handler may touch: plain values, set up before the handlers are.
int PipeRead = -1;
int PipeWrite = -1;
// Monotonic nanoseconds of the request's first signal; 0 while none came.
std::atomic<std::int64_t> FirstSignalNs{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
// Signals the program was started with ignored (nohup, a background job of
// a script): they stay ignored.
std::array<bool, 3> IgnoredAtStart{};
bool StartChecked = false;

std::int64_t NowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Never 0, which means "no signal yet".
    return (static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec) | 1;
}

// Async-signal-safe only: the clock, the pipe, the signal calls.
void HandleEndSignal(int signal)
{
    const int savedErrno = errno;
    const std::int64_t now = NowNs();
    std::int64_t first = 0;
    if (FirstSignalNs.compare_exchange_strong(first, now)) {
        // Work that keeps the event loop waiting (a long load) stops.
        RequestEnd();
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request.
        [[maybe_unused]] const ssize_t written = ::write(PipeWrite, &number, 1);
    } else if (now - first >= std::int64_t(TEndSignals::BurstMs) * 1000000) {
        // Asked again while ending: the default action at once.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }
    errno = savedErrno;
}

bool IsOurs(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == &HandleEndSignal;
}

void Install(size_t i)
{
    struct sigaction action = {};
    if (IgnoredAtStart[i]) {
        action.sa_handler = SIG_IGN;
    } else {
        action.sa_handler = &HandleEndSignal;
        // Interrupted calls of the rest of the program go on.
        action.sa_flags = SA_RESTART;
    }
    sigemptyset(&action.sa_mask);
    for (const int other : EndSignals)
        sigaddset(&action.sa_mask, other);
    ::sigaction(EndSignals[i], &action, nullptr);
}

bool Installed(size_t i)
{
    struct sigaction current = {};
    if (::sigaction(EndSignals[i], nullptr, &current) != 0)
        return false;
    return IgnoredAtStart[i] ? (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN : IsOurs(current);
}

void Drain()
{
    unsigned char buffer[64];
    while (PipeRead >= 0 && ::read(PipeRead, buffer, sizeof buffer) > 0) {}
}

} // namespace

bool TEndSignals::InstallHandlers()
{
    if (PipeRead < 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        PipeRead = ends[0];
        PipeWrite = ends[1];
    }
    if (!StartChecked) {
        StartChecked = true;
        for (size_t i = 0; i < EndSignals.size(); ++i) {
            struct sigaction current = {};
            IgnoredAtStart[i] = ::sigaction(EndSignals[i], nullptr, &current) == 0 &&
                                (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
        }
    }
    Drain();
    FirstSignalNs = 0;
    ForgetEndRequest();
    for (size_t i = 0; i < EndSignals.size(); ++i)
        Install(i);
    return true;
}

bool TEndSignals::KeepHandlers()
{
    if (PipeRead < 0)
        return false;
    bool put = false;
    for (size_t i = 0; i < EndSignals.size(); ++i)
        if (!Installed(i)) {
            Install(i);
            put = true;
        }
    return put;
}

void TEndSignals::RemoveHandlers()
{
    for (const int signal : EndSignals) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

bool TEndSignals::HandlersInstalled()
{
    if (PipeRead < 0)
        return false;
    for (size_t i = 0; i < EndSignals.size(); ++i)
        if (!Installed(i))
            return false;
    return true;
}

TEndSignals::TEndSignals(QObject* parent) : QObject(parent)
{
    if (PipeRead < 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(PipeRead, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
}

TEndSignals::~TEndSignals() = default;

void TEndSignals::Read()
{
    unsigned char numbers[16];
    const ssize_t count = ::read(PipeRead, numbers, sizeof numbers);
    // The request reached the event loop: what runs from here (the close
    // itself) goes to its end.
    if (count > 0)
        ForgetEndRequest();
    for (ssize_t i = 0; i < count; ++i)
        if (OnSignal)
            OnSignal(numbers[i]);
}

} // namespace varnex
