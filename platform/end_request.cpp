/*
 * Keeps one process-wide flag: RequestEnd sets it, ForgetEndRequest clears it, and CheckEndRequest
 * turns a set flag into EEndRequested for long work to stop on.
 */
#include "platform/end_request.h"

#include <atomic>

namespace varnex {

namespace {
std::atomic<bool> Requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

void RequestEnd() noexcept { Requested.store(true, std::memory_order_relaxed); }

void ForgetEndRequest() noexcept { Requested.store(false, std::memory_order_relaxed); }

bool EndRequested() noexcept { return Requested.load(std::memory_order_relaxed); }

void CheckEndRequest()
{
    if (EndRequested())
        throw EEndRequested(QStringLiteral("Работа прервана: программа завершается"));
}

} // namespace varnex
