#pragma once
// The records the player knows: each one's smallest legal size (type and size
// fields included) and its handler. Sizes are checked here, once, before any
// handler reads a field.
#include <cstdint>

#include "platform/emf/emf_player.h"

namespace pelagon::emf {

struct TEmfRecordInfo {
    uint32_t MinSize = 0;
    TEmfPlayer::THandler Handler = nullptr;
};

// The entry for type, or null for a type the player does not know.
const TEmfRecordInfo* LookupRecord(uint32_t type);

}  // namespace pelagon::emf
