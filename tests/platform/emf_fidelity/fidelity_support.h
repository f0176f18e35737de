#pragma once
// Record builders for the fidelity fixtures: fonts, text runs, rectangles.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "../emf_support/emf_test_support.h"
#include "platform/emf/emf_player.h"
#include "platform/emf/emf_recording_backend.h"

namespace pelagon::emf::testing {

struct TFontSpec {
    QString Face = QStringLiteral("Arial");
    int32_t Height = -40;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Weight = 400;
};

// EXTCREATEFONTINDIRECTW into slot, then SELECTOBJECT.
inline void CreateAndSelectFont(TEmfBuilder& b, uint32_t slot, const TFontSpec& f) {
    std::vector<uint8_t> body;
    TEmfBuilder::Put32(body, slot);
    for (int32_t v : {f.Height, f.Width, f.Escapement, f.Escapement, f.Weight}) {
        TEmfBuilder::Put32(body, U(v));
    }
    for (uint8_t v : {0, 0, 0, 0, 0, 0, 0, 0}) {  // styles, charset, precisions, pitch
        body.push_back(v);
    }
    for (int i = 0; i < 32; ++i) {
        TEmfBuilder::Put16(body, i < f.Face.size() ? f.Face[i].unicode() : 0);
    }
    b.Raw(EMR_EXTCREATEFONTINDIRECTW, body);
    b.Record(EMR_SELECTOBJECT, {slot});
}

struct TTextSpec {
    int32_t X = 0;
    int32_t Y = 0;
    std::vector<uint16_t> Units;  // characters, or glyph ids with ETO_GLYPH_INDEX
    uint32_t Options = 0;
    TEmfRectL Rect{};
    std::vector<int32_t> Dx;  // empty: no dx array
};

inline std::vector<uint16_t> Units(const QString& text) {
    std::vector<uint16_t> units;
    for (QChar c : text) {
        units.push_back(c.unicode());
    }
    return units;
}

// EMR_EXTTEXTOUTW with the string at 76 and the dx array after it.
inline void TextOut(TEmfBuilder& b, const TTextSpec& t) {
    const uint32_t n = static_cast<uint32_t>(t.Units.size());
    const uint32_t offString = 76;
    const uint32_t offDx = t.Dx.empty() ? 0 : offString + ((2 * n + 3) / 4) * 4;
    std::vector<uint8_t> body;
    for (uint32_t v :
         {0u, 0u, U(-1), U(-1), uint32_t{GM_COMPATIBLE}, 0u, 0u, U(t.X), U(t.Y), n, offString,
          t.Options, U(t.Rect.Left), U(t.Rect.Top), U(t.Rect.Right), U(t.Rect.Bottom), offDx}) {
        TEmfBuilder::Put32(body, v);
    }
    for (uint16_t u : t.Units) {
        TEmfBuilder::Put16(body, u);
    }
    while ((body.size() + 8) % 4 != 0) {
        body.push_back(0);
    }
    for (int32_t d : t.Dx) {
        TEmfBuilder::Put32(body, U(d));
    }
    b.Raw(EMR_EXTTEXTOUTW, body);
}

// Text drawn black on white from the top-left of the reference point.
inline void TransparentBlackText(TEmfBuilder& b) {
    b.Record(EMR_SETBKMODE, {TRANSPARENT});
    b.Record(EMR_SETTEXTCOLOR, {0});
}

// The calls the player makes for emf over a width x height target.
inline std::vector<TEmfRecordedCall> Record(std::span<const uint8_t> emf, int width, int height) {
    TEmfRecordingBackEnd backEnd;
    PlayOnBackEnd(backEnd, emf, QRectF(0, 0, width, height));
    return backEnd.Calls;
}

// The bounding box of the pixels darker than mid-grey; null when there are none.
inline QRect InkBounds(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace pelagon::emf::testing
