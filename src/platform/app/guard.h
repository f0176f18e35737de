#pragma once
// The one way from Qt into our code. Event handlers, slots, timers and message
// dispatch run their body through Guarded, which hands any exception to the
// application's error box, so that no exception ever crosses Qt.
#include <cstdint>
#include <exception>

namespace pelagon {

enum class TGuardReport : uint8_t {
    Now,    // show the error box before returning
    Later,  // show it on the next turn of the loop (inside a paint event)
};

// Shows the exception's text (null: an exception of no known type).
void ReportGuardedException(const std::exception* error, TGuardReport when) noexcept;

// Runs body; true when it returned normally.
template <class Body>
bool Guarded(Body&& body, TGuardReport when = TGuardReport::Now) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        ReportGuardedException(&error, when);
    } catch (...) {
        ReportGuardedException(nullptr, when);
    }
    return false;
}

}  // namespace pelagon
