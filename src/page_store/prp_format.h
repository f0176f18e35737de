#pragma once
// The PRP file layout: a header, then one record per page in page order.
// All integers are little-endian; offsets are absolute, 32-bit signed.
// Records are read and written field by field, never by casting memory.
#include <array>
#include <cstdint>

#include "platform/streams/stream.h"

namespace pelagon {

// A header as it stands in the stream: always 128 bytes in memory, of which a
// legacy header fills the first 124.
using THeaderRecord = std::array<uint8_t, 128>;

// The 128-byte header, the only one written.
struct PreparedReportHeader {
    static constexpr int32_t kSize = 128;
    static constexpr int32_t kFormatLevelOffset = 0;       // uint16
    static constexpr int32_t kWriterVersionOffset = 2;     // uint16
    static constexpr int32_t kPagesInFileOffset = 8;       // int32
    static constexpr int32_t kCreatedAtOffset = 16;        // float64, days since 1899-12-30
    static constexpr int32_t kCompressedPagesOffset = 25;  // byte, 0 or 1

    static constexpr uint16_t kFormatLevelWritten = 3;
    static constexpr uint16_t kWriterVersionWritten = 309;

    uint16_t FormatLevel = kFormatLevelWritten;
    uint16_t WriterVersion = kWriterVersionWritten;
    int32_t PagesInFile = 0;
    double CreatedAt = 0.0;
    uint8_t CompressedPages = 0;

    // All reserved bytes and padding are zero.
    THeaderRecord Encode() const;
    // Reads the fields of a record in this layout; reserved bytes are ignored.
    static PreparedReportHeader Decode(const THeaderRecord& record);
};

// The 124-byte header of older files, read only: CreatedAt is not aligned, so
// everything behind PagesInFile sits 4 bytes earlier.
struct LegacyHeader {
    static constexpr int32_t kSize = 124;
    static constexpr int32_t kPagesInFileOffset = 8;
    static constexpr int32_t kCreatedAtOffset = 12;
    static constexpr int32_t kCompressedPagesOffset = 21;
};

// One page: PageNo, NextRecordOffset, Body, RecordOffset.
struct PageRecord {
    static constexpr int32_t kPageNoOffset = 0;
    static constexpr int32_t kNextRecordOffsetOffset = 4;
    static constexpr int32_t kBodyOffset = 8;
    // The two leading fields and the trailing RecordOffset: the smallest record.
    static constexpr int32_t kFramingSize = 12;
};

// Where a plain first page's "EMF\0" stands behind a legacy header: 124 + 8 + 41.
inline constexpr int32_t kLegacyProbeOffset = 173;

// The size of the stream's header, 124 or 128; the position is unchanged. A
// stream too short to hold a plain first page behind a legacy header has the
// 128-byte header.
int32_t ProbeHeaderSize(TStream& stream);

// When the stream has a legacy header, re-lays the record (read as a legacy
// header) into the 128-byte layout; otherwise leaves it unchanged.
void WidenLegacyHeader(TStream& stream, THeaderRecord& record);

// Little-endian field access on byte buffers; the caller checks the bounds.
uint16_t GetUInt16LE(const uint8_t* p);
int32_t GetInt32LE(const uint8_t* p);
void PutUInt16LE(uint8_t* p, uint16_t value);
void PutInt32LE(uint8_t* p, int32_t value);

}  // namespace pelagon
