#pragma once
// A bounded little-endian reader over one EMF record. Every read names its
// offset from the record's start and is checked against the record's size;
// a read outside it throws EEmfBadRecord, which skips the record.
#include <QPointF>
#include <cstdint>
#include <cstring>
#include <span>

namespace pelagon::emf {

// Thrown for a record whose fields do not fit its size or hold impossible values.
struct EEmfBadRecord {};

// Fixed-size point and rectangle forms of the records, in logical units.
struct TEmfRectL {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

struct TEmfXForm {
    float M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

class TEmfRecordReader {
public:
    TEmfRecordReader(uint32_t type, std::span<const uint8_t> bytes) : type_(type), bytes_(bytes) {}

    uint32_t Type() const { return type_; }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    std::span<const uint8_t> Bytes() const { return bytes_; }

    // True when [offset, offset + length) lies inside the record (64-bit checked).
    bool Holds(uint64_t offset, uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    // Checks that count elements of elementSize bytes fit at offset; throws otherwise.
    void RequireArray(uint64_t offset, uint64_t count, uint64_t elementSize) const {
        if (elementSize != 0 && count > (UINT64_MAX / elementSize)) {
            throw EEmfBadRecord{};
        }
        Require(offset, count * elementSize);
    }
    void Require(uint64_t offset, uint64_t length) const {
        if (!Holds(offset, length)) {
            throw EEmfBadRecord{};
        }
    }

    uint8_t U8(uint64_t offset) const {
        Require(offset, 1);
        return bytes_[offset];
    }
    uint16_t U16(uint64_t offset) const {
        Require(offset, 2);
        return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    int16_t I16(uint64_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(uint64_t offset) const {
        Require(offset, 4);
        return static_cast<uint32_t>(bytes_[offset]) |
               (static_cast<uint32_t>(bytes_[offset + 1]) << 8) |
               (static_cast<uint32_t>(bytes_[offset + 2]) << 16) |
               (static_cast<uint32_t>(bytes_[offset + 3]) << 24);
    }
    int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }
    float F32(uint64_t offset) const {
        const uint32_t bits = U32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    TEmfRectL RectL(uint64_t offset) const {
        return TEmfRectL{I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)};
    }
    QPointF PointL(uint64_t offset) const { return QPointF(I32(offset), I32(offset + 4)); }
    QPointF PointS(uint64_t offset) const { return QPointF(I16(offset), I16(offset + 2)); }
    TEmfXForm XForm(uint64_t offset) const {
        return TEmfXForm{F32(offset),      F32(offset + 4),  F32(offset + 8),
                         F32(offset + 12), F32(offset + 16), F32(offset + 20)};
    }
    // A checked view of length bytes at offset.
    std::span<const uint8_t> Sub(uint64_t offset, uint64_t length) const {
        Require(offset, length);
        return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    }

private:
    uint32_t type_;
    std::span<const uint8_t> bytes_;
};

}  // namespace pelagon::emf
