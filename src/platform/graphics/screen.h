#pragma once
#include <cstdint>

namespace pelagon {

// The screen's nominal resolution. Recorded and loaded pages are measured in
// these logical pixels; 96 unless a test sets another value.
class TScreen {
public:
    int32_t PixelsPerInch = 96;
};

TScreen& Screen();

}  // namespace pelagon
