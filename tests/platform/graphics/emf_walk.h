#pragma once
// An independent reading of EMF bytes for the tests: the records in order,
// checked for the sizes the format demands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace pelagon::test {

struct Record {
    uint32_t Type = 0;
    std::vector<uint8_t> Bytes;
    uint32_t U32(size_t offset) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | Bytes.at(offset + i);
        }
        return v;
    }
    int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    int16_t I16(size_t offset) const {
        return static_cast<int16_t>(Bytes.at(offset) | (Bytes.at(offset + 1) << 8));
    }
    float F32(size_t offset) const {
        const uint32_t bits = U32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

// Every record at least 8 bytes, a multiple of 4, inside the image; the first
// the header, the last EMR_EOF ending exactly at nBytes.
inline std::vector<Record> Walk(std::span<const uint8_t> emf) {
    std::vector<Record> out;
    size_t at = 0;
    while (at < emf.size()) {
        EXPECT_GE(emf.size() - at, 8u);
        if (emf.size() - at < 8) {
            break;
        }
        Record r;
        r.Bytes.assign(emf.begin() + at, emf.begin() + at + 8);
        r.Type = r.U32(0);
        const uint32_t size = r.U32(4);
        EXPECT_GE(size, 8u) << "record " << out.size();
        EXPECT_EQ(size % 4, 0u) << "record " << out.size();
        EXPECT_LE(size, emf.size() - at) << "record " << out.size();
        if (size < 8 || size > emf.size() - at) {
            break;
        }
        r.Bytes.assign(emf.begin() + at, emf.begin() + at + size);
        out.push_back(std::move(r));
        at += size;
    }
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
        EXPECT_EQ(out.front().Type, 1u) << "EMR_HEADER first";
        EXPECT_EQ(out.back().Type, 14u) << "EMR_EOF last";
        EXPECT_EQ(out.front().U32(48), emf.size()) << "nBytes";
        EXPECT_EQ(out.front().U32(52), out.size()) << "nRecords";
    }
    return out;
}

inline std::vector<uint32_t> Types(const std::vector<Record>& records) {
    std::vector<uint32_t> t;
    for (const Record& r : records) {
        t.push_back(r.Type);
    }
    return t;
}

}  // namespace pelagon::test
