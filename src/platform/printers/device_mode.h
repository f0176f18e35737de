#pragma once
// The device-mode block behind an HGLOBAL. A printer object owns one block for
// its whole life and refills it in place, so views taken by locking it stay
// valid while the printer object exists.
#include <cstdint>

#include "platform/printers/printer.h"

namespace pelagon {

struct DevModeBlock {
    DEVMODE DevMode;
    int32_t LockCount = 1;  // the owner's own lock
};

}  // namespace pelagon
