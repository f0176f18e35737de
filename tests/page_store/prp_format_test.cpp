/*
 * Pins down the byte layout of prepared report files, from the header to the page records. The
 * header tests build raw bytes by hand, run the probe, the widening of older headers or the
 * encoder over them, and compare the result byte by byte. The layout tests build whole documents
 * and read the numbers back at fixed offsets, including the links that join the records. Widening
 * relies on the probe's answer, so its test needs both a stream that looks old and a record to
 * change.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "page_fixtures.h"
#include "page_store/prp_format.h"
#include "platform/errors.h"
#include "platform/system/date_time.h"

namespace pelagon {
namespace {

using testing::Bytes;

struct ProbeCase {
    const char* name;
    size_t size;
    // A plain page has 8 bytes before its EMF, and an EMF header has its signature at byte 40, a
    // space and then the letters. Behind a 124-byte header the letters therefore start at 124 + 8
    // + 41 = 173. Bytes that would fall past the stream's end are dropped.
    Bytes at173;  // bytes placed at 173 (as far as the stream reaches)
    int32_t expected;
};

class HeaderProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(HeaderProbe, TellsTheHeaderSizeAndKeepsThePosition) {
    const ProbeCase& c = GetParam();
    // The filler is not zero, so a zero at 176 is there only if the case puts it there.
    Bytes data(c.size, 0x11);
    for (size_t i = 0; i < c.at173.size() && 173 + i < data.size(); ++i) {
        data[173 + i] = c.at173[i];
    }
    auto stream = testing::StreamOf(data);
    // A position away from both ends shows that the probe puts it back after reading elsewhere.
    stream->SetPosition(37);
    EXPECT_EQ(ProbeHeaderSize(*stream), c.expected);
    EXPECT_EQ(stream->Position(), 37);
}

// The answer 124 needs the three letters and the zero after them, so 177 bytes is the shortest
// stream that can give it. Anything else, even an empty stream, counts as the 128-byte layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderProbe,
    ::testing::Values(ProbeCase{"legacy_signature", 177, {'E', 'M', 'F', 0}, 124},
                      ProbeCase{"legacy_in_a_long_file", 5000, {'E', 'M', 'F', 0}, 124},
                      ProbeCase{"emf_then_other_byte", 177, {'E', 'M', 'F', 1}, 128},
                      ProbeCase{"zero_at_173", 177, {0, 'M', 'F', 0}, 128},
                      ProbeCase{"only_em", 177, {'E', 'M', 0, 0}, 128},
                      ProbeCase{"ordinary_bytes", 177, {}, 128},
                      // Too short for a plain first page behind a legacy header.
                      ProbeCase{"176_bytes", 176, {'E', 'M', 'F'}, 128},
                      ProbeCase{"header_only", 128, {}, 128}, ProbeCase{"empty", 0, {}, 128}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte i holds i + 1, so the values 1 to 124 are distinct and none is zero; a moved byte tells
// where it came from.
Bytes LegacyRecord() {
    Bytes r(124);
    for (size_t i = 0; i < r.size(); ++i) {
        r[i] = static_cast<uint8_t>(i + 1);
    }
    return r;
}

TEST(LegacyHeader, IsWidenedIntoThe128ByteLayoutOnlyWhenTheProbeSaysSo) {
    Bytes legacyStream = LegacyRecord();
    legacyStream.resize(200, 0);
    legacyStream[173] = 'E';
    legacyStream[174] = 'M';
    legacyStream[175] = 'F';
    legacyStream[176] = 0;
    THeaderRecord record{};
    std::copy_n(legacyStream.begin(), 124, record.begin());
    // Widening has to overwrite this leftover: byte 124 receives old byte 120, which is 121.
    record[124] = 0xAA;  // beyond what the legacy header filled
    auto stream = testing::StreamOf(legacyStream);
    WidenLegacyHeader(*stream, record);
    THeaderRecord expected{};
    const Bytes old = LegacyRecord();
    for (int i = 0; i < 5; ++i)
        expected[i] = old[i];
    for (int i = 5; i < 8; ++i)
        expected[i] = old[i];  // padding is left as it was
    for (int i = 8; i < 12; ++i)
        expected[i] = old[i];
    for (int i = 12; i < 16; ++i)
        expected[i] = old[i];  // not copied over: unchanged
    for (int i = 16; i < 24; ++i)
        expected[i] = old[i - 4];
    // From 16 on, fields sit four bytes later than in the old layout, so old bytes 20 and 21 land
    // at 24 and 25.
    expected[24] = old[20];
    expected[25] = old[21];
    for (int i = 26; i <= 126; ++i)
        expected[i] = old[i - 4];
    // The last byte is cleared; old byte 123, with the value 124, has no place in the new layout.
    expected[127] = 0;
    EXPECT_EQ(record, expected);

    // With zeros at 173 the probe answers 128, so the record has to come back as it went in.
    THeaderRecord untouched{};
    untouched[25] = 1;
    const THeaderRecord before = untouched;
    auto plain = testing::StreamOf(Bytes(200, 0));
    WidenLegacyHeader(*plain, untouched);
    EXPECT_EQ(untouched, before);
}

// Each field gets a value whose bytes reveal their order: 309 is 0x0135, stored as 0x35 then 1,
// and -2 is 0xFE followed by three 0xFF. Decoding the same record must give the fields back.
TEST(PreparedReportHeader, EncodesEveryFieldLittleEndianWithZerosElsewhere) {
    PreparedReportHeader h;
    h.PagesInFile = -2;
    h.CreatedAt = 45000.5;
    h.CompressedPages = 1;
    const THeaderRecord r = h.Encode();
    Bytes expected(128, 0);
    expected[0] = 3;
    expected[2] = 309 & 0xFF;
    expected[3] = 309 >> 8;
    expected[8] = 0xFE;
    expected[9] = expected[10] = expected[11] = 0xFF;
    // The double is compared by its bit pattern, lowest byte at 16; bytes 12 to 15 before it stay
    // zero.
    const uint64_t bits = std::bit_cast<uint64_t>(45000.5);
    for (int i = 0; i < 8; ++i) {
        expected[16 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    expected[25] = 1;
    EXPECT_EQ(Bytes(r.begin(), r.end()), expected);
    const PreparedReportHeader back = PreparedReportHeader::Decode(r);
    EXPECT_EQ(back.PagesInFile, -2);
    EXPECT_EQ(back.CreatedAt, 45000.5);
    EXPECT_EQ(back.CompressedPages, 1);
}

TEST(PrpLayout, ReportWithoutPagesIsTheHeaderAlone) {
    for (const bool compress : {false, true}) {
        // The clock is read on both sides of the build, so the creation time can be checked
        // without knowing it exactly.
        const double before = LocalNowAsDays();
        const Bytes doc = testing::BuildDocument({}, compress);
        const double after = LocalNowAsDays();
        ASSERT_EQ(doc.size(), 128u);
        THeaderRecord r;
        std::copy(doc.begin(), doc.end(), r.begin());
        const PreparedReportHeader h = PreparedReportHeader::Decode(r);
        EXPECT_EQ(h.FormatLevel, 3);
        EXPECT_EQ(h.WriterVersion, 309);
        EXPECT_EQ(h.PagesInFile, 0);
        EXPECT_EQ(h.CompressedPages, compress ? 1 : 0);
        EXPECT_GE(h.CreatedAt, before);
        EXPECT_LE(h.CreatedAt, after);
        PreparedReportHeader zeroed = h;
        zeroed.CreatedAt = 0;
        THeaderRecord rest = zeroed.Encode();
        // Clears the non-zero bytes that the field checks above have covered, which leaves a
        // record of zeros if nothing else was written.
        for (int i : {0, 2, 3, 25})
            rest[i] = 0;
        EXPECT_EQ(rest, THeaderRecord{}) << "zeros everywhere else";
    }
}

TEST(PrpLayout, PlainPageRecordSitsBehindTheHeaderWithBothLinks) {
    const Bytes emf = testing::MakeEmf(1, 40);
    const Bytes doc = testing::BuildDocument({emf}, false);
    ASSERT_EQ(doc.size(), 128 + 8 + emf.size() + 4);
    EXPECT_EQ(GetInt32LE(&doc[8]), 1);
    EXPECT_EQ(GetInt32LE(&doc[128]), 1) << "PageNo";
    // For the only page, the next record would start where the document ends.
    EXPECT_EQ(GetInt32LE(&doc[132]), static_cast<int32_t>(doc.size())) << "NextRecordOffset";
    EXPECT_EQ(Bytes(doc.begin() + 136, doc.end() - 4), emf) << "the EMF starts at 136";
    // The closing link holds the start of its own record, so the record can be found from its end.
    EXPECT_EQ(GetInt32LE(&doc[doc.size() - 4]), 128) << "RecordOffset";
}

TEST(PrpLayout, CodedPageRecordHoldsTheSizeThenExactlyTheCodedBytes) {
    const Bytes emf = testing::MakeEmf(2, 300);
    const Bytes doc = testing::BuildDocument({emf, emf}, true);
    const auto spans = testing::RecordSpans(doc, 128);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(doc[25], 1);
    for (const auto& span : spans) {
        EXPECT_EQ(GetInt32LE(&doc[static_cast<size_t>(span.start) + 8]),
                  static_cast<int32_t>(emf.size()))
            << "UncompressedSize";
        EXPECT_EQ(GetInt32LE(&doc[static_cast<size_t>(span.end) - 4]), span.start);
    }
    // Each page is coded from a fresh tree: both bodies are the same bytes.
    const Bytes body1(doc.begin() + spans[0].start + 12, doc.begin() + spans[0].end - 4);
    // The coded bytes lie between 12 leading bytes (page number, next offset, uncompressed size)
    // and the 4-byte link that closes the record.
    const Bytes body2(doc.begin() + spans[1].start + 12, doc.begin() + spans[1].end - 4);
    EXPECT_EQ(body1, body2);
    EXPECT_LT(body1.size(), emf.size());
}

}  // namespace
}  // namespace pelagon
