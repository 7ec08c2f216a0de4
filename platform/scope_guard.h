#pragma once

// One bracket helper for every "begin ... end" pair: the end runs when the
// scope is left, by return or by exception.
//
//     BeginUpdate();
//     TScopeGuard end([&] { EndUpdate(); });
//
// Dismiss() cancels the end; a guard cannot be copied, only moved out of a
// function that opens the bracket for its caller.

#include <utility>

namespace varnex {

template <typename F>
class [[nodiscard]] TScopeGuard {
public:
    explicit TScopeGuard(F onExit) : FOnExit(std::move(onExit)) {}
    TScopeGuard(TScopeGuard&& other) noexcept : FOnExit(std::move(other.FOnExit)), FActive(other.FActive)
    {
        other.FActive = false;
    }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    TScopeGuard& operator=(TScopeGuard&&) = delete;
    ~TScopeGuard()
    {
        if (FActive)
            FOnExit();
    }
    void Dismiss() { FActive = false; }

private:
    F FOnExit;
    bool FActive = true;
};

// Sets a variable for the scope and puts the old value back when it is left.
template <typename T>
class [[nodiscard]] TValueRestorer {
public:
    TValueRestorer(T& ref, T value) : FRef(ref), FOld(std::exchange(ref, std::move(value))) {}
    explicit TValueRestorer(T& ref) : FRef(ref), FOld(ref) {}
    TValueRestorer(const TValueRestorer&) = delete;
    TValueRestorer& operator=(const TValueRestorer&) = delete;
    ~TValueRestorer() { FRef = std::move(FOld); }

private:
    T& FRef;
    T FOld;
};

} // namespace varnex
