/*
 * Holds the program's one TScreen, created on the first call.
 */
#include "platform/graphics/screen.h"

namespace pelagon {

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace pelagon
