#pragma once
// TImageList: glyphs of one size (16 x 16 by default) with transparency,
// addressed by index; tool buttons take their pictures from one.
#include <QIcon>
#include <cstdint>
#include <vector>

#include "platform/controls/component.h"

namespace pelagon {

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner) : TComponent(owner) {}

    int32_t Width() const { return 16; }
    int32_t Height() const { return 16; }
    int32_t Count() const { return static_cast<int32_t>(glyphs_.size()); }
    // Adds a glyph; returns its index.
    int32_t Add(const QIcon& glyph);
    // The glyph at index; a null icon outside 0..Count - 1.
    QIcon Glyph(int32_t index) const;
    void Clear() { glyphs_.clear(); }

private:
    std::vector<QIcon> glyphs_;
};

}  // namespace pelagon
