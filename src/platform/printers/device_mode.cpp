/*
 * Counts locks on a device-mode block, which starts at one for its owner, so a matched lock and
 * unlock still returns true.
 */
#include "platform/printers/device_mode.h"

namespace pelagon {

DEVMODE* GlobalLock(HGLOBAL handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    ++handle->LockCount;
    return &handle->DevMode;
}

bool GlobalUnlock(HGLOBAL handle) {
    if (handle == nullptr || handle->LockCount <= 0) {
        return false;
    }
    --handle->LockCount;
    return handle->LockCount > 0;
}

}  // namespace pelagon
