/*
 * Builds the shared stream operations on the three virtual calls that a concrete stream supplies.
 * Position and size queries are all done by seeking through Seek64. ReadBuffer and WriteBuffer
 * turn a short or failed transfer into an exception, and block copying and the integer helpers
 * rely on them.
 */
#include "platform/streams/stream.h"

#include <limits>
#include <vector>

#include "platform/errors.h"

namespace pelagon {

int64_t TStream::Seek64(int64_t offset, uint16_t origin) {
    if (offset < std::numeric_limits<int32_t>::min() ||
        offset > std::numeric_limits<int32_t>::max()) {
        throw ERangeError();
    }
    return SeekPosition(static_cast<int32_t>(offset), origin);
}

int32_t TStream::Position() { return static_cast<int32_t>(Seek64(0, soFromCurrent)); }

void TStream::SetPosition(int32_t position) { Seek64(position, soFromBeginning); }

int32_t TStream::Size() {
    const int64_t here = Seek64(0, soFromCurrent);
    const int64_t size = Seek64(0, soFromEnd);
    // Size moves the position for a moment, so it must be put back before returning.
    Seek64(here, soFromBeginning);
    return static_cast<int32_t>(size);
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    // A short read raises after the stream has already moved past the bytes it got.
    if (count > 0 && ReadBytes(buffer, count) != count) {
        throw EReadError();
    }
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count > 0 && WriteBytes(buffer, count) != count) {
        throw EWriteError();
    }
}

int32_t TStream::CopyFrom(TStream& source, int32_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int32_t kBlock = 61440;
    // At least one byte, even when there is nothing to copy. A copy of 100000 bytes uses blocks of
    // 61440 and 38560.
    std::vector<uint8_t> block(static_cast<size_t>(count < kBlock ? (count > 0 ? count : 1) : kBlock));
    const int32_t total = count;
    while (count > 0) {
        const int32_t n = count < kBlock ? count : kBlock;
        source.ReadBuffer(block.data(), n);
        WriteBuffer(block.data(), n);
        count -= n;
    }
    return total;
}

int32_t TStream::ReadInt32() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    // Shifting as unsigned keeps the top byte out of the sign bit until the final cast. Bytes 1,
    // 2, 0, 0 give 513.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

void TStream::WriteInt32(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    WriteBuffer(b, 4);
}

}  // namespace pelagon
