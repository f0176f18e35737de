/*
 * Turns the file header into bytes and back with shifts, so the result does not depend on the
 * machine's byte order. A record read from a stream goes through WidenLegacyHeader before Decode,
 * because Decode knows the 128-byte layout only. Nothing in the header tells its length;
 * ProbeHeaderSize infers it from a page signature that stands where the shorter header would put
 * it.
 */
#include "page_store/prp_format.h"

#include <bit>
#include <cstring>

namespace pelagon {

uint16_t GetUInt16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (static_cast<uint16_t>(p[1]) << 8));
}

// Built up unsigned, because shifting a byte of 128 or more left by 24 would overflow an int. FF
// FF FF FF gives -1.
int32_t GetInt32LE(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

void PutUInt16LE(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void PutInt32LE(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

namespace {

void PutUInt64LE(uint8_t* p, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t GetUInt64LE(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

}  // namespace

THeaderRecord PreparedReportHeader::Encode() const {
    THeaderRecord r{};
    PutUInt16LE(&r[kFormatLevelOffset], FormatLevel);
    PutUInt16LE(&r[kWriterVersionOffset], WriterVersion);
    PutInt32LE(&r[kPagesInFileOffset], PagesInFile);
    PutUInt64LE(&r[kCreatedAtOffset], std::bit_cast<uint64_t>(CreatedAt));
    r[kCompressedPagesOffset] = CompressedPages;
    return r;
}

PreparedReportHeader PreparedReportHeader::Decode(const THeaderRecord& record) {
    PreparedReportHeader h;
    h.FormatLevel = GetUInt16LE(&record[kFormatLevelOffset]);
    h.WriterVersion = GetUInt16LE(&record[kWriterVersionOffset]);
    h.PagesInFile = GetInt32LE(&record[kPagesInFileOffset]);
    h.CreatedAt = std::bit_cast<double>(GetUInt64LE(&record[kCreatedAtOffset]));
    h.CompressedPages = record[kCompressedPagesOffset];
    return h;
}

int32_t ProbeHeaderSize(TStream& stream) {
    const int32_t here = stream.Position();
    // Too short for a plain first page behind a legacy header: the file of a
    // report without pages is 128 bytes, and must open.
    if (stream.Size() < kLegacyProbeOffset + 4) {
        return PreparedReportHeader::kSize;
    }
    uint8_t probe[4];
    try {
        stream.SetPosition(kLegacyProbeOffset);
        stream.ReadBuffer(probe, 4);
    } catch (...) {
        // A failed seek or read also puts the caller's position back before the error goes on.
        stream.SetPosition(here);
        throw;
    }
    stream.SetPosition(here);
    // "EMF" then the zero low byte of the EMF version.
    const bool legacy = probe[0] == 'E' && probe[1] == 'M' && probe[2] == 'F' && probe[3] == 0;
    return legacy ? LegacyHeader::kSize : PreparedReportHeader::kSize;
}

void WidenLegacyHeader(TStream& stream, THeaderRecord& record) {
    if (ProbeHeaderSize(stream) != LegacyHeader::kSize) {
        return;
    }
    // The moves overlap: old bytes 12..19 go to 16..23, so writing within the record would destroy
    // 16..19 before they were read. Hence the copy.
    uint8_t old[LegacyHeader::kSize];
    std::memcpy(old, record.data(), sizeof old);
    // FormatLevel, WriterVersion, the reserved byte at 4 and PagesInFile keep
    // their offsets; bytes 12..122 move 4 up to 16..126.
    std::memcpy(&record[0], &old[0], 5);
    std::memcpy(&record[8], &old[8], 4);
    std::memcpy(&record[16], &old[12], 8);
    // The flag at 21 lands at 25, where Decode looks for it. Bytes 12..15 keep half of the old
    // CreatedAt, which Decode does not read.
    record[24] = old[20];
    record[25] = old[21];
    std::memcpy(&record[26], &old[22], 101);
}

}  // namespace pelagon
