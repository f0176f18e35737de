#pragma once
// The platform's abstract byte stream. Offsets, positions and sizes are 32-bit
// signed: a stream holds at most 2147483647 bytes.
#include <cstdint>

namespace pelagon {

enum : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes at the position; fewer (0 at the end) when the data ends.
    virtual int32_t ReadBytes(void* buffer, int32_t count) = 0;
    // Writes count bytes at the position, extending the data; returns what was written.
    virtual int32_t WriteBytes(const void* buffer, int32_t count) = 0;
    // origin 0 from the beginning, 1 from the current position, 2 from the end.
    virtual int32_t SeekPosition(int32_t offset, uint16_t origin) = 0;
    // Size writes do nothing unless a stream overrides them.
    virtual void SetSize(int32_t) {}

    // Raises ERangeError when the offset does not fit in 32 signed bits.
    int64_t Seek64(int64_t offset, uint16_t origin);
    int32_t Position();
    void SetPosition(int32_t position);
    // Seeks 0 from the current position, 0 from the end, then back.
    int32_t Size();

    // Read-exactly and write-exactly: "Stream read error" / "Stream write error".
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);

    // Copies count bytes from source's position (count 0: all of source, from 0).
    int32_t CopyFrom(TStream& source, int32_t count);

    // Little-endian helpers for the file formats, built on the exact operations.
    int32_t ReadInt32();
    void WriteInt32(int32_t value);
};

}  // namespace pelagon
