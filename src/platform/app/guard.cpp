#include "platform/app/guard.h"

#include "platform/app/application.h"

namespace pelagon {

void ReportGuardedException(const std::exception* error, TGuardReport when) noexcept {
    // Showing the box may itself fail (no memory, a failing hook); nothing may
    // leave this function all the same.
    try {
        const std::string text = error != nullptr ? error->what() : "Unknown exception";
        if (when == TGuardReport::Later) {
            Application().ShowExceptionLater(text);
        } else {
            Application().ShowException(text);
        }
    } catch (...) {
    }
}

}  // namespace pelagon
