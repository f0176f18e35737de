/*
 * Keeps icons in the order they were added and checks the index on each lookup.
 */
#include "platform/forms/image_list.h"

namespace pelagon {

int32_t TImageList::Add(const QIcon& glyph) {
    glyphs_.push_back(glyph);
    return Count() - 1;
}

QIcon TImageList::Glyph(int32_t index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return glyphs_[static_cast<size_t>(index)];
}

}  // namespace pelagon
