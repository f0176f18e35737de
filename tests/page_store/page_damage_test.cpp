// Damaged reports: each row applies one mutation to a small valid document and
// names what reading a page must give. Every read must end, with the page, no
// page, or a clear error; never a hang, a crash or a read outside the bytes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "page_fixtures.h"
#include "page_store/page_errors.h"
#include "page_store/page_list.h"
#include "page_store/prp_format.h"
#include "platform/errors.h"

namespace pelagon {
namespace {

using testing::Bytes;
using testing::TRecordSpan;

// ReadOutcome folds the result or exception of a read into one of these, so that a table row can
// name what it expects as a single value.
enum class Outcome {
    Page,            // the right page's bytes
    NoPage,          // null
    DamagedRecords,  // EReadError kDamagedPageRecords
    DamagedBody,     // EReadError kDamagedCodedBody
    StreamRead,      // EReadError "Stream read error"
    InvalidGraphic,  // EInvalidGraphic "Metafile is not valid"
};

// An undamaged document with what is needed to judge it: the pages that went in, and where each
// record lies. Both lists are 0-based, so page 3 is pages[2] and spans[2].
struct Fixture {
    std::vector<Bytes> pages;
    Bytes doc;
    std::vector<TRecordSpan> spans;
};

// Builds five pages from differing arguments, (40, 60) up to (44, 92), so that a read that ends at
// the wrong page can show up in the byte comparison. The records are looked for from offset 128,
// where the header ends.
Fixture MakeFixture(bool compress) {
    Fixture f;
    for (uint32_t i = 0; i < 5; ++i) {
        f.pages.push_back(testing::MakeEmf(40 + i, 60 + 8 * static_cast<int32_t>(i)));
    }
    f.doc = testing::BuildDocument(f.pages, compress);
    f.spans = testing::RecordSpans(f.doc, 128);
    return f;
}

// Overwrites in place and never grows the document, so four bytes must exist at the offset; there
// is no range check.
void Set32(Bytes& b, int64_t at, int32_t value) {
    PutInt32LE(&b[static_cast<size_t>(at)], value);
}

using Mutation = std::function<void(Bytes&, const std::vector<TRecordSpan>&)>;

// One row of the table. The mutation runs on a fresh document, then the pages in before are read
// in order, and last comes the page under test. Where before leaves the list decides which links
// the last read follows.
struct DamageCase {
    const char* name;
    bool compress;
    Mutation mutate;
    std::vector<int32_t> before;  // pages read first, each must succeed
    int32_t page;
    Outcome expected;
};

// Reads page n and tells what came of it.
Outcome ReadOutcome(TPRPageList& list, int32_t n, const Bytes* expected) {
    // Only the two expected exception types are caught; one of another type leaves this function
    // and fails the test. The kinds of EReadError differ only in their message, so the message
    // decides.
    try {
        auto page = list.ReadPage(n);
        if (page == nullptr) {
            return Outcome::NoPage;
        }
        // A null expected means that the fixture has no such page, so getting a page back at all
        // is then a failure too.
        EXPECT_TRUE(expected != nullptr && page->Bytes() == *expected) << "wrong bytes, page " << n;
        return Outcome::Page;
    } catch (const EReadError& e) {
        if (e.Message() == kDamagedPageRecords)
            return Outcome::DamagedRecords;
        if (e.Message() == kDamagedCodedBody)
            return Outcome::DamagedBody;
        // An EReadError with neither of the two messages above must be the plain stream error;
        // other text is reported as a failure even though StreamRead is returned.
        EXPECT_EQ(e.Message(), "Stream read error");
        return Outcome::StreamRead;
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), kMetafileNotValid);
        return Outcome::InvalidGraphic;
    }
}

class DamagedReport : public ::testing::TestWithParam<DamageCase> {};

// Damages a copy of the document, brings the list to a starting point, then reads the page twice
// if the first read does not give it. The repeat catches a failed read that leaves changed state
// behind, which a single read would not show.
TEST_P(DamagedReport, ReadingEndsWithTheNamedOutcome) {
    const DamageCase& c = GetParam();
    const Fixture f = MakeFixture(c.compress);
    Bytes doc = f.doc;
    // The spans were taken from the intact document, so a mutation can rely on them while it
    // changes the links or the length.
    c.mutate(doc, f.spans);
    auto list = testing::ListOf(doc);
    auto pageBytes = [&](int32_t n) -> const Bytes* {
        // Some rows ask for page 6 or 7, which the fixture does not have; null stands for these.
        return n >= 1 && n <= 5 ? &f.pages[static_cast<size_t>(n - 1)] : nullptr;
    };
    for (const int32_t n : c.before) {
        ASSERT_EQ(ReadOutcome(*list, n, pageBytes(n)), Outcome::Page) << "page " << n;
    }
    // Taken after the preparatory reads, because those may move the stream; a failed read has to
    // return to this place, not to the start.
    const int32_t here = list->PageData->Position();
    const Outcome got = ReadOutcome(*list, c.page, pageBytes(c.page));
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.expected));
    if (got != Outcome::Page) {
        EXPECT_EQ(list->PageData->Position(), here) << "a failed read keeps the position";
        // Nothing was disturbed: the same lookup ends the same way.
        EXPECT_EQ(static_cast<int>(ReadOutcome(*list, c.page, pageBytes(c.page))),
                  static_cast<int>(got));
    }
}

// The page count is the 32-bit field at offset 8 of the header. Changing it leaves the records
// alone, so the count and the records disagree.
const auto kHeaderCount = [](int32_t count) {
    return [count](Bytes& b, const std::vector<TRecordSpan>&) { Set32(b, 8, count); };
};
// NextRecordOffset of record i (0-based) := where(spans).
Mutation Next(size_t i, std::function<int64_t(const Bytes&, const std::vector<TRecordSpan>&)> to) {
    // The mutation runs long after this function has returned, so it holds copies of i and to. As
    // these helpers use it, a record has its page number at +0, the next link at +4, the body from
    // +8 and the back link in its last four bytes.
    return [i, to](Bytes& b, const std::vector<TRecordSpan>& s) {
        Set32(b, s[i].start + 4, static_cast<int32_t>(to(b, s)));
    };
}
// RecordOffset of record i := where(spans).
Mutation Back(size_t i, std::function<int64_t(const Bytes&, const std::vector<TRecordSpan>&)> to) {
    return [i, to](Bytes& b, const std::vector<TRecordSpan>& s) {
        // The span's end is one past the record, so the back link starts at end - 4. In the last
        // record this is the link that a read of page 5 on a fresh list depends on.
        Set32(b, s[i].end - 4, static_cast<int32_t>(to(b, s)));
    };
}
// Changes only the number that the record claims; its links still lead to the right neighbours, so
// the walk itself has to notice the mismatch.
Mutation PageNo(size_t i, int32_t value) {
    return [i, value](Bytes& b, const std::vector<TRecordSpan>& s) { Set32(b, s[i].start, value); };
}
// A field inside record i's body, at the body's offset.
Mutation BodyField(size_t i, int32_t offset, int32_t value) {
    return [i, offset, value](Bytes& b, const std::vector<TRecordSpan>& s) {
        // The 8 skips the page number and the next link. In a coded record, body offset 0 is
        // therefore the size field, and the coded bytes follow from offset 4.
        Set32(b, s[i].start + 8 + offset, value);
    };
}
// Shortens the document and leaves the header's count and the remaining links as they were, so
// these may now point past the end.
Mutation CutTo(std::function<size_t(const std::vector<TRecordSpan>&)> size) {
    return [size](Bytes& b, const std::vector<TRecordSpan>& s) { b.resize(size(s)); };
}
// The length of the coded data alone: it starts after the page number, next link and size field,
// 12 bytes in, and stops before the back link. A record from 128 to 228 holds 224 - 140 = 84 coded
// bytes.
int64_t CodedBytes(const std::vector<TRecordSpan>& s, size_t i) {
    return s[i].end - 4 - (s[i].start + 12);
}

using S = const std::vector<TRecordSpan>&;
using B = const Bytes&;

// Record indexes are one less than page numbers: Next(1, ...) spoils the link of page 2, which a
// read of page 3 after page 1 must follow. Back links are reached by reading a later page first,
// as with {4} and then 2, or through the last record when page 5 is read on a fresh list. Going
// back from 5 to 2, a record numbered 9 is passed over, but one numbered 1 is already below the
// target and ends the search as damaged.
INSTANTIATE_TEST_SUITE_P(
    Container, DamagedReport,
    ::testing::Values(
        DamageCase{"intact_middle_page", false, [](Bytes&, S) {}, {1}, 3, Outcome::Page},
        DamageCase{"count_zero", false, kHeaderCount(0), {}, 1, Outcome::NoPage},
        DamageCase{"count_negative", false, kHeaderCount(-5), {}, 1, Outcome::NoPage},
        DamageCase{"count_min_int", false, kHeaderCount(INT32_MIN), {}, 1, Outcome::NoPage},
        DamageCase{"count_above_records_walks_off_the_end", false, kHeaderCount(7), {1}, 6,
                   Outcome::DamagedRecords},
        DamageCase{"count_above_records_last_is_another_page", false, kHeaderCount(7), {}, 7,
                   Outcome::DamagedRecords},
        DamageCase{"count_max_int", false, kHeaderCount(INT32_MAX), {2}, 4, Outcome::Page},
        DamageCase{"count_below_records", false, kHeaderCount(3), {}, 3,
                   Outcome::DamagedRecords},
        DamageCase{"next_past_the_end", false, Next(1, [](B b, S) { return b.size() + 100; }), {1},
                   3, Outcome::DamagedRecords},
        DamageCase{"next_at_the_end", false, Next(1, [](B b, S) { return b.size(); }), {1}, 3,
                   Outcome::DamagedRecords},
        DamageCase{"next_into_the_header", false, Next(1, [](B, S) { return 50; }), {1}, 3,
                   Outcome::DamagedRecords},
        DamageCase{"next_at_its_own_record", false, Next(1, [](B, S s) { return s[1].start; }),
                   {1}, 3, Outcome::DamagedRecords},
        DamageCase{"next_backwards", false, Next(2, [](B, S s) { return s[0].start; }), {1}, 4,
                   Outcome::DamagedRecords},
        DamageCase{"next_negative", false, Next(1, [](B, S) { return -8; }), {1}, 3,
                   Outcome::DamagedRecords},
        DamageCase{"next_into_another_record", false,
                   Next(1, [](B, S s) { return s[2].start + 10; }), {1}, 3,
                   Outcome::DamagedRecords},
        DamageCase{"back_past_the_end", false, Back(2, [](B b, S) { return b.size() + 4; }), {4},
                   2, Outcome::DamagedRecords},
        DamageCase{"back_into_the_header", false, Back(2, [](B, S) { return 16; }), {4}, 2,
                   Outcome::DamagedRecords},
        DamageCase{"back_at_its_own_record", false,
                   Back(2, [](B, S s) { return s[3].start; }), {4}, 2, Outcome::DamagedRecords},
        DamageCase{"back_forward_makes_a_cycle", false,
                   Back(1, [](B, S s) { return s[3].start; }), {4}, 2,
                   Outcome::DamagedRecords},
        DamageCase{"last_link_past_the_end", false,
                   Back(4, [](B b, S) { return b.size(); }), {}, 5, Outcome::DamagedRecords},
        DamageCase{"last_link_into_the_header", false, Back(4, [](B, S) { return 0; }), {}, 5,
                   Outcome::DamagedRecords},
        DamageCase{"last_link_into_a_body", false,
                   Back(4, [](B, S s) { return s[4].start + 20; }), {}, 5,
                   Outcome::DamagedRecords},
        DamageCase{"page_number_skipped_forward", false, PageNo(2, 9), {1}, 4,
                   Outcome::DamagedRecords},
        DamageCase{"page_number_above_is_passed_going_back", false, PageNo(2, 9), {5}, 2,
                   Outcome::Page},
        DamageCase{"page_number_below_going_back", false, PageNo(2, 1), {5}, 2,
                   Outcome::DamagedRecords},
        DamageCase{"wrong_number_at_first_record", false, PageNo(0, 2), {}, 1,
                   Outcome::DamagedRecords},
        DamageCase{"body_length_zero", false, BodyField(2, 48, 0), {2}, 3,
                   Outcome::InvalidGraphic},
        DamageCase{"body_runs_past_the_end", false, BodyField(4, 48, 1 << 20), {}, 5,
                   Outcome::InvalidGraphic},
        DamageCase{"body_beyond_any_stream", false, BodyField(4, 48, -1), {}, 5,
                   Outcome::InvalidGraphic},
        DamageCase{"body_not_a_metafile", false, BodyField(2, 40, 0x12345678), {2}, 3,
                   Outcome::InvalidGraphic},
        DamageCase{"cut_inside_page_3_read_3", false,
                   CutTo([](S s) { return static_cast<size_t>(s[2].start + 40); }), {1, 2}, 3,
                   Outcome::InvalidGraphic},
        DamageCase{"cut_inside_page_3_read_4", false,
                   CutTo([](S s) { return static_cast<size_t>(s[2].start + 40); }), {1}, 4,
                   Outcome::DamagedRecords},
        DamageCase{"cut_inside_page_3_read_last", false,
                   CutTo([](S s) { return static_cast<size_t>(s[2].start + 40); }), {}, 5,
                   Outcome::DamagedRecords},
        DamageCase{"cut_to_header_with_pages_counted", false, CutTo([](S) { return 128u; }), {},
                   1, Outcome::StreamRead},
        DamageCase{"cut_to_header_last_page", false, CutTo([](S) { return 128u; }), {}, 5,
                   Outcome::DamagedRecords},
        DamageCase{"coded_read_as_plain", true,
                   [](Bytes& b, S) { b[PreparedReportHeader::kCompressedPagesOffset] = 0; }, {},
                   1, Outcome::InvalidGraphic},
        DamageCase{"plain_read_as_coded", false,
                   [](Bytes& b, S) { b[PreparedReportHeader::kCompressedPagesOffset] = 1; }, {},
                   1, Outcome::InvalidGraphic},
        DamageCase{"coded_intact", true, [](Bytes&, S) {}, {4}, 2, Outcome::Page},
        DamageCase{"coded_size_negative", true, BodyField(1, 0, -1), {1}, 2,
                   Outcome::DamagedBody},
        DamageCase{"coded_size_min_int", true, BodyField(1, 0, INT32_MIN), {1}, 2,
                   Outcome::DamagedBody},
        DamageCase{"coded_size_max_int", true, BodyField(1, 0, INT32_MAX), {1}, 2,
                   Outcome::DamagedBody},
        DamageCase{"coded_size_over_8_per_coded_byte", true,
                   [](Bytes& b, S s) {
                       // The smallest size over the limit of 8 per coded byte: with 84 coded bytes
                       // that is 8 * 84 + 1 = 673. It is still a plausible positive number, so
                       // only the comparison with the coded length can reject it.
                       Set32(b, s[1].start + 8, static_cast<int32_t>(8 * CodedBytes(s, 1) + 1));
                   },
                   {1}, 2, Outcome::DamagedBody},
        DamageCase{"coded_size_zero", true, BodyField(1, 0, 0), {1}, 2, Outcome::InvalidGraphic},
        DamageCase{"coded_body_garbage", true,
                   [](Bytes& b, S s) {
                       // Changes every coded byte, since XOR with a nonzero value never leaves a
                       // byte as it was. The size field and both links are spared, so the record
                       // is still found and the fault shows only in the decoded page.
                       for (int32_t i = s[1].start + 12; i < s[1].end - 4; ++i) b[i] ^= 0x5A;
                   },
                   {1}, 2, Outcome::InvalidGraphic},
        DamageCase{"coded_next_link_below_its_fields", true,
                   Next(1, [](B, S s) { return s[1].start + 8; }), {1}, 2,
                   Outcome::DamagedBody},
        DamageCase{"coded_next_link_past_the_end", true,
                   Next(1, [](B b, S) { return b.size() + 1000; }), {1}, 2,
                   Outcome::DamagedBody}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedReport, HeaderShorterThanItsFixedPartFailsToLoad) {
    // From an empty stream up to 127 bytes, one short of the 128 that the fixed part takes.
    for (const size_t size : {0u, 4u, 100u, 127u}) {
        auto stream = testing::StreamOf(Bytes(size, 0));
        TPRPageList list;
        list.PageData = stream.release();
        // A value that must survive: the check after the failed load shows that the count is not
        // overwritten by a header that could be read only in part.
        list.StoredPages = 9;
        try {
            list.LoadHeader();
            ADD_FAILURE() << size << " bytes loaded";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        EXPECT_EQ(list.StoredPages, 9);
    }
}

// Truncation at every byte of a small coded document: an error or the page,
// never a crash or hang.
TEST(DamagedReport, CodedDocumentCutAtEveryByte) {
    const Fixture f = MakeFixture(true);
    // The bound leaves out the full length, so each document here lacks at least its last byte.
    for (size_t cut = 0; cut < f.doc.size(); ++cut) {
        Bytes doc(f.doc.begin(), f.doc.begin() + static_cast<std::ptrdiff_t>(cut));
        TPRPageList list;
        list.PageData = testing::StreamOf(doc).release();
        try {
            list.LoadHeader();
        } catch (const EReadError&) {
            // Loading may fail only while the header is incomplete; from 128 bytes on an exception
            // here is a test failure. The cuts that end here have no pages to read.
            ASSERT_LT(cut, 128u);
            continue;
        }
        // One list serves all seven reads, so each starts from whatever the one before left,
        // failed or not. The order goes forward through the document and then back to 3 and 1, so
        // that links in both directions are tried.
        for (const int32_t n : {1, 2, 3, 4, 5, 3, 1}) {
            const Outcome got = ReadOutcome(list, n, &f.pages[static_cast<size_t>(n - 1)]);
            if (got == Outcome::Page) {
                // A page may be returned only if its whole record, back link included, lies before
                // the cut: a record that ends at 228 needs a cut of at least 228. Other outcomes
                // are accepted as they come, since ReadOutcome has already checked their messages.
                EXPECT_LE(f.spans[static_cast<size_t>(n - 1)].end, static_cast<int32_t>(cut))
                    << "page " << n << " read from a stream cut at " << cut;
            }
        }
    }
}

}  // namespace
}  // namespace pelagon
