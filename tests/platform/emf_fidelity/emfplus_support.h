#pragma once
// Builders for EMF+ fixtures: records, objects, and the GDI comments that carry them.
#include <cstring>
#include <string>
#include <vector>

#include "fidelity_support.h"

namespace pelagon::emf::testing {

using TBytes = std::vector<uint8_t>;

inline void PutF(TBytes& v, float f) {
    TEmfBuilder::Put32(v, TEmfBuilder::Float(f));
}

inline void PutFloats(TBytes& v, std::initializer_list<float> values) {
    for (float f : values) {
        PutF(v, f);
    }
}

// One EMF+ record: type, flags, size and data size, then the data padded to 4.
inline TBytes PlusRecord(uint16_t type, uint16_t flags, TBytes data) {
    while (data.size() % 4 != 0) {
        data.push_back(0);
    }
    TBytes r;
    TEmfBuilder::Put16(r, type);
    TEmfBuilder::Put16(r, flags);
    TEmfBuilder::Put32(r, static_cast<uint32_t>(12 + data.size()));
    TEmfBuilder::Put32(r, static_cast<uint32_t>(data.size()));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// EMR_GDICOMMENT holding "EMF+" and the records.
inline void PlusComment(TEmfBuilder& b, const std::vector<TBytes>& records) {
    TBytes body;
    TBytes data = {'E', 'M', 'F', '+'};
    for (const TBytes& r : records) {
        data.insert(data.end(), r.begin(), r.end());
    }
    TEmfBuilder::Put32(body, static_cast<uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    b.Raw(EMR_GDICOMMENT, body);
}

constexpr uint32_t kGraphicsVersion = 0xDBC01002;

// Header (dual, 96 dpi) and a page transform of pixels.
inline std::vector<TBytes> PlusStart() {
    TBytes header;
    for (uint32_t v : {kGraphicsVersion, 1u, 96u, 96u}) {
        TEmfBuilder::Put32(header, v);
    }
    TBytes page;
    PutF(page, 1);
    return {PlusRecord(0x4001, 1, header), PlusRecord(0x4030, 2, page)};
}

inline TBytes Rect(float x, float y, float w, float h) {
    TBytes v;
    PutFloats(v, {x, y, w, h});
    return v;
}

inline TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

inline TBytes U32s(std::initializer_list<uint32_t> values) {
    TBytes v;
    for (uint32_t x : values) {
        TEmfBuilder::Put32(v, x);
    }
    return v;
}

inline TBytes SolidBrushObject(uint32_t argb) {
    return U32s({kGraphicsVersion, 0, argb});
}

// A pen of width (world units) with a solid brush.
inline TBytes PenObject(float width, uint32_t argb) {
    TBytes v = U32s({kGraphicsVersion, 0, 0, 0});
    PutF(v, width);
    const TBytes brush = SolidBrushObject(argb);
    v.insert(v.end(), brush.begin(), brush.end());
    return v;
}

// A path of float points with the given point types.
inline TBytes PathObject(const std::vector<QPointF>& points, const std::vector<uint8_t>& types) {
    TBytes v = U32s({kGraphicsVersion, static_cast<uint32_t>(points.size()), 0});
    for (const QPointF& p : points) {
        PutFloats(v, {static_cast<float>(p.x()), static_cast<float>(p.y())});
    }
    v.insert(v.end(), types.begin(), types.end());
    return v;
}

// An Object record putting object (of type) into slot id.
inline TBytes ObjectRecord(uint32_t type, uint8_t id, const TBytes& object) {
    return PlusRecord(0x4008, static_cast<uint16_t>((type << 8) | id), object);
}

inline TBytes FontObject(const QString& family, float em, uint32_t unit) {
    TBytes v = U32s({kGraphicsVersion});
    PutF(v, em);
    for (uint32_t x : {unit, 0u, 0u, static_cast<uint32_t>(family.size())}) {
        TEmfBuilder::Put32(v, x);
    }
    for (QChar c : family) {
        TEmfBuilder::Put16(v, c.unicode());
    }
    return v;
}

}  // namespace pelagon::emf::testing
