#pragma once

// A request to end the program, taken from a signal handler. Work that runs
// long without coming back to the event loop (a document's load) checks it
// now and then and stops with EEndRequested, so that the program goes on to
// its end promptly instead of after the work.

#include "platform/exceptions.h"

namespace varnex {

// The work stopped because the program is ending.
VARNEX_DECLARE_EXCEPTION(EEndRequested, Exception);

// Async-signal-safe: a lock-free flag.
void RequestEnd() noexcept;
void ForgetEndRequest() noexcept;
bool EndRequested() noexcept;
// Raises EEndRequested when an end was requested.
void CheckEndRequest();

} // namespace varnex
