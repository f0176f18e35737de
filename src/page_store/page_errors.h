#pragma once
// What a damaged report raises: an EReadError with a text that says what is
// wrong, so that the user's error box tells more than "Stream read error".
#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace pelagon {

inline constexpr const char* kDamagedPageRecords =
    "The prepared report is damaged: its page records cannot be followed";
inline constexpr const char* kDamagedCodedBody =
    "The prepared report is damaged: a coded page has an impossible size";

[[noreturn]] inline void RaiseDamagedPageRecords() {
    throw EReadError(kDamagedPageRecords);
}
[[noreturn]] inline void RaiseDamagedCodedBody() {
    throw EReadError(kDamagedCodedBody);
}

}  // namespace pelagon
