/*
 * Implements a byte stream on a vector whose size is the stream's size, with a separate 32-bit
 * position. Seeking never changes the data and may leave the position negative or past the end, so
 * reading and writing check it themselves. Writes and size changes go through Reserve, which turns
 * allocation failures into EStreamError. Growth can move the bytes, so a pointer from Memory()
 * must not be kept across it.
 */
#include "platform/streams/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <limits>
#include <new>

#include "platform/errors.h"

namespace pelagon {

int32_t TMemoryStream::ReadBytes(void* buffer, int32_t count) {
    if (count <= 0 || position_ < 0 || position_ >= DataSize()) {
        return 0;
    }
    const int32_t n = std::min(count, DataSize() - position_);
    if (n == 1) {
        // Byte-at-a-time readers (the page coder) skip the copy call.
        *static_cast<uint8_t*>(buffer) = data_[static_cast<size_t>(position_)];
    } else {
        std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    }
    position_ += n;
    return n;
}

// Sets the size as well as the capacity; bytes added by growth are zero.
void TMemoryStream::Reserve(int64_t size) {
    if (size > std::numeric_limits<int32_t>::max()) {
        throw EStreamError(kOutOfMemoryExpandingStream);
    }
    try {
        if (static_cast<size_t>(size) > data_.capacity()) {
            // Grow geometrically so that byte-at-a-time writers stay linear.
            size_t want = std::max<size_t>(static_cast<size_t>(size), data_.capacity() * 2);
            want = std::min<size_t>(want, std::numeric_limits<int32_t>::max());
            data_.reserve(want);
        }
        data_.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw EStreamError(kOutOfMemoryExpandingStream);
    } catch (const std::length_error&) {
        throw EStreamError(kOutOfMemoryExpandingStream);
    }
}

int32_t TMemoryStream::WriteBytes(const void* buffer, int32_t count) {
    if (count <= 0 || position_ < 0) {
        return 0;
    }
    // Added in 64 bits, so a sum above 2147483647 reaches Reserve's check instead of overflowing.
    const int64_t end = static_cast<int64_t>(position_) + count;
    // After a seek past the end, this also fills the gap with zeros: 10 bytes of data, position 15
    // and a 2-byte write give size 17 with bytes 10 to 14 zero.
    if (end > DataSize()) {
        Reserve(end);
    }
    if (count == 1) {
        data_[static_cast<size_t>(position_)] = *static_cast<const uint8_t*>(buffer);
    } else {
        std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    }
    position_ = static_cast<int32_t>(end);
    return count;
}

int32_t TMemoryStream::SeekPosition(int32_t offset, uint16_t origin) {
    int64_t base = 0;
    switch (origin) {
        case soFromBeginning: base = 0; break;
        case soFromCurrent: base = position_; break;
        case soFromEnd: base = DataSize(); break;
        default: return position_;
    }
    const int64_t target = base + offset;
    if (target < std::numeric_limits<int32_t>::min() ||
        target > std::numeric_limits<int32_t>::max()) {
        throw ERangeError();
    }
    position_ = static_cast<int32_t>(target);
    return position_;
}

void TMemoryStream::SetSize(int32_t size) {
    if (size < 0) {
        size = 0;
    }
    // Comes before the position changes, so a failed growth leaves the position alone.
    Reserve(size);
    if (position_ > size) {
        position_ = size;
    }
}

void TMemoryStream::Clear() {
    data_.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    data_.shrink_to_fit();
    position_ = 0;
}

}  // namespace pelagon
