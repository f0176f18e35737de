#pragma once
// Builds one EMF record in little-endian order: type, size, then the fields;
// Finish pads to a multiple of four and writes the size.
#include <cstdint>
#include <span>
#include <vector>

namespace pelagon {

class TEmfRecordBuilder {
public:
    explicit TEmfRecordBuilder(uint32_t type);

    TEmfRecordBuilder& U32(uint32_t v);
    TEmfRecordBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    TEmfRecordBuilder& U16(uint16_t v);
    TEmfRecordBuilder& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    TEmfRecordBuilder& U8(uint8_t v);
    TEmfRecordBuilder& F32(float v);
    TEmfRecordBuilder& Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
        return I32(l).I32(t).I32(r).I32(b);
    }
    TEmfRecordBuilder& Bytes(std::span<const uint8_t> bytes);
    TEmfRecordBuilder& Zeros(size_t count);
    // The record's length so far, for the offsets that records hold to their parts.
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    // Pads to a multiple of four and patches the size field.
    std::vector<uint8_t> Finish();

private:
    std::vector<uint8_t> bytes_;
};

// Little-endian field access for records being copied or patched; the caller
// has checked that offset + 4 lies within bytes.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset);
void WriteU32(std::span<uint8_t> bytes, size_t offset, uint32_t value);

}  // namespace pelagon
