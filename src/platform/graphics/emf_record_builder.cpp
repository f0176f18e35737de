/*
 * Serialises one EMF record into a byte vector, low byte first whatever the host's own order. The
 * constructor writes the type and a blank size, the chained writers append fields in call order,
 * and Finish completes the record and moves the buffer out, so one builder makes one record.
 */
#include "platform/graphics/emf_record_builder.h"

#include <bit>

namespace pelagon {

TEmfRecordBuilder::TEmfRecordBuilder(uint32_t type) {
    bytes_.reserve(64);
    U32(type);
    // Holds the place of the size, which Finish overwrites at offset 4.
    U32(0);
}

TEmfRecordBuilder& TEmfRecordBuilder::U32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<uint8_t>(v >> shift));
    }
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::F32(float v) {
    // The bits are kept, not the numeric value: 1.0f goes out as 00 00 80 3F.
    return U32(std::bit_cast<uint32_t>(v));
}

TEmfRecordBuilder& TEmfRecordBuilder::Bytes(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

std::vector<uint8_t> TEmfRecordBuilder::Finish() {
    // Padding comes first so that the size includes it: 8 leading bytes and one U16 make 10,
    // padded to 12, and 12 is written.
    while (bytes_.size() % 4 != 0) {
        bytes_.push_back(0);
    }
    WriteU32(bytes_, 4, static_cast<uint32_t>(bytes_.size()));
    return std::move(bytes_);
}

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

void WriteU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace pelagon
