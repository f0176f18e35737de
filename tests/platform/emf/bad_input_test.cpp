// Damaged input: each row puts one bad record (or damages the framing) in
// front of a small drawing and names the outcome: the record skipped and the
// drawing still made, the record unknown, or playback ended there.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "../emf_support/emf_test_support.h"
#include "platform/errors.h"
#include "platform/metafile/metafile.h"

namespace pelagon::emf::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the table. Damage writes its records ahead of the marker, and both counts must match
// exactly, so a row whose damage is tolerated expects zeros.
struct TBadCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    std::function<void(TEmfBuilder&)> Damage;
    uint32_t Skipped;  // records counted as skipped
    uint32_t Unknown;  // records counted as unknown
    bool MarkerDrawn;  // the drawing after the damage still appears
};

// Selects its own stock brush and pen, so objects left selected by the damage do not matter. Clip,
// transform and open paths are not reset: damage that wrongly changed those would make the black
// square over pixel (50, 50) disappear.
void Marker(TEmfBuilder& b) {
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    b.Record(EMR_RECTANGLE, {40, 40, 61, 61});
}

// A STRETCHDIBITS of a 2 x 2 24-bit DIB with fields replaced as given (index into
// the record's 32-bit words, from the type).
void Dib(TEmfBuilder& b, std::vector<std::pair<size_t, uint32_t>> changes) {
    // Eighteen fixed words follow the type and size, so the header starts at byte 80 and its 40
    // bytes end at 120, where the bits begin. A row is 2 x 3 = 6 bytes padded to 8, so two rows
    // make the 16 bytes given. The whole record is 136 bytes.
    std::vector<uint32_t> w = {0,          0,          0,   0,          0,
                               0,          0,          0,   2,          2,
                               80,         40,         120, 16,         DIB_RGB_COLORS,
                               SRCCOPY,    10,         10,  40,         2,
                               2,          0x00180001, 0,   16,         0,
                               0,          0,          0,   0x00FF00FF, 0xFF00FF00,
                               0x00FF00FF, 0xFF00FF00};
    for (const auto& [index, value] : changes) {
        // An index must be from 2 to 33; a smaller one would wrap around in the unsigned
        // subtraction.
        w[index - 2] = value;  // words 0 and 1 are the type and size
    }
    b.Record(EMR_STRETCHDIBITS, w);
}

std::vector<TBadCase> BadCases() {
    const uint32_t kMax = std::numeric_limits<uint32_t>::max();
    // The bit pattern of a 32-bit floating point NaN, since record fields are passed as raw words.
    const uint32_t kNaN = 0x7FC00000;
    return {
        // Framing.
        {"shorter_than_fixed_part",
         [](TEmfBuilder& b) {
             // A rectangle needs four words, and only two are there.
             b.Record(EMR_RECTANGLE, {1, 2});
         },
         1, 0, true},
        {"unknown_type",
         [](TEmfBuilder& b) {
             // A well-formed record of a type the player does not know goes into a count of its
             // own and not among the skipped.
             b.Record(200, {1, 2, 3});
         },
         0, 1, true},
        // Counts.
        {"point_count_beyond_record",
         [](TEmfBuilder& b) {
             // The count promises 1000 points of 4 bytes each, but only two points follow.
             b.Record(EMR_POLYGON16, {0, 0, 9, 9, 1000, 0x00010001, 0x00050005});
         },
         1, 0, true},
        {"point_count_overflowing",
         [=](TEmfBuilder& b) {
             // At 8 bytes a point this count needs more than 32 bits for its size, so the check
             // must not be made on a wrapped product.
             b.Record(EMR_POLYLINE, {0, 0, 9, 9, kMax, 1, 1, 5, 5});
         },
         1, 0, true},
        {"polypolygon_counts_disagree",
         [](TEmfBuilder& b) {
             // The total says 5 while the two polygons have 3 + 3 = 6 points. Six are present, so
             // the record is long enough and only the disagreement rejects it.
             b.Record(EMR_POLYPOLYGON16, {0, 0, 9, 9, 2, 5, 3, 3, 1, 2, 3, 4, 5, 6});
         },
         1, 0, true},
        {"polybezier_not_3n_plus_1",
         [](TEmfBuilder& b) {
             // A curve has a start point and three more for each segment, so 4 or 7 would do and 3
             // does not.
             b.Record(EMR_POLYBEZIER16, {0, 0, 9, 9, 3, 1, 2, 3});
         },
         1, 0, true},
        {"polybezierto_not_3n",
         [](TEmfBuilder& b) {
             // Here the current position is the start point, which leaves multiples of three; 2 is
             // not one.
             b.Record(EMR_POLYBEZIERTO16, {0, 0, 9, 9, 2, 1, 2});
         },
         1, 0, true},
        // Text.
        {"text_string_beyond_record",
         [](TEmfBuilder& b) {
             // The string begins at byte 76, where a single word is left, while 1000 characters
             // need 2000 bytes.
             b.Record(EMR_EXTTEXTOUTW,
                      {0, 0, 9, 9, 1, 0, 0, 5, 5, 1000, 76, 0, 0, 0, 0, 0, 0, 0x41});
         },
         1, 0, true},
        {"text_dx_beyond_record",
         [](TEmfBuilder& b) {
             // The two characters fit in the word at 76, but the spacing array at 80 starts just
             // where the record ends.
             b.Record(EMR_EXTTEXTOUTW,
                      {0, 0, 9, 9, 1, 0, 0, 5, 5, 2, 76, 0, 0, 0, 0, 0, 80, 0x410041});
         },
         1, 0, true},
        {"text_pdy_dx_beyond_record",
         [](TEmfBuilder& b) {
             // With ETO_PDY a character has two spacing values, so one character needs 8 bytes at
             // offset 80 and the record has only 4 there. Without the flag it would fit.
             b.Record(EMR_EXTTEXTOUTW,
                      {0, 0, 9, 9, 1, 0, 0, 5, 5, 1, 76, ETO_PDY, 0, 0, 0, 0, 80, 0x41, 5});
         },
         1, 0, true},
        {"text_offset_overflowing",
         [=](TEmfBuilder& b) {
             // The offset is 0xFFFFFFFE; adding the string's 4 bytes in 32 bits would wrap to 2
             // and look like a place inside the record.
             b.Record(EMR_EXTTEXTOUTW,
                      {0, 0, 9, 9, 1, 0, 0, 5, 5, 2, kMax - 1, 0, 0, 0, 0, 0, 0, 0});
         },
         1, 0, true},
        // Objects.
        {"select_index_zero", [](TEmfBuilder& b) { b.Record(EMR_SELECTOBJECT, {0}); }, 1, 0, true},
        {"select_beyond_handles", [](TEmfBuilder& b) { b.Record(EMR_SELECTOBJECT, {16}); }, 1, 0,
         true},
        {"select_stock_out_of_range",
         [](TEmfBuilder& b) { b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | 40}); }, 1, 0, true},
        {"select_never_created", [](TEmfBuilder& b) { b.Record(EMR_SELECTOBJECT, {3}); }, 1, 0,
         true},
        {"delete_never_created", [](TEmfBuilder& b) { b.Record(EMR_DELETEOBJECT, {3}); }, 1, 0,
         true},
        {"create_beyond_handles",
         [](TEmfBuilder& b) {
             b.Record(EMR_CREATEBRUSHINDIRECT, {99, 0, 0, 0});
         },
         1, 0, true},
        {"create_into_occupied_slot",
         [](TEmfBuilder& b) {
             b.Record(EMR_CREATEBRUSHINDIRECT, {2, 0, 0xFF, 0});
             // Creating into a slot still in use is accepted, as is selecting it afterwards, so
             // nothing counts as skipped.
             b.Record(EMR_CREATEBRUSHINDIRECT, {2, 0, 0xFF00, 0});
             b.Record(EMR_SELECTOBJECT, {2});
         },
         0, 0, true},
        // Device-context state.
        {"restoredc_positive", [](TEmfBuilder& b) { b.Record(EMR_RESTOREDC, {1}); }, 1, 0, true},
        {"restoredc_deeper_than_stack",
         [](TEmfBuilder& b) { b.Record(EMR_SAVEDC, {}).Record(EMR_RESTOREDC, {U(-2)}); }, 1, 0,
         true},
        {"savedc_unbounded",
         [](TEmfBuilder& b) {
             // Saves are taken up to a depth of 1024. The other 76 are skipped one by one, and
             // playback goes on.
             for (int i = 0; i < 1100; ++i) {
                 b.Record(EMR_SAVEDC, {});
             }
         },
         1100 - 1024, 0, true},
        {"world_transform_nan",
         [=](TEmfBuilder& b) {
             b.Record(EMR_SETWORLDTRANSFORM, {kNaN, 0, 0, 0x3F800000, 0, 0});
         },
         1, 0, true},
        {"world_transform_singular",
         [](TEmfBuilder& b) {
             // The words are floats and 0x3F800000 is 1.0. The determinant is 0 x 1 - 0 x 0 = 0,
             // so the transform has no inverse.
             b.Record(EMR_SETWORLDTRANSFORM, {0, 0, 0, 0x3F800000, 0, 0});
         },
         1, 0, true},
        {"window_extent_zero",
         [](TEmfBuilder& b) {
             // The map mode is accepted; only the extent is skipped, since scaling would divide by
             // its zero width.
             b.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC}).Record(EMR_SETWINDOWEXTEX, {0, 5});
         },
         1, 0, true},
        {"coordinates_at_the_int_limits",
         [](TEmfBuilder& b) {
             // These records are valid and must be played. The distance between the limits is
             // 4294967295, which overflows a signed 32-bit width, and the clip rectangle must
             // still let the marker through.
             b.Record(EMR_POLYLINE,
                      {0, 0, 9, 9, 2, 0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF});
             b.Record(EMR_RECTANGLE, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF});
             b.Record(EMR_INTERSECTCLIPRECT, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF});
         },
         0, 0, true},
        {"huge_pen_width",
         [](TEmfBuilder& b) {
             // The pen is white and the marker comes later, so a line that floods the image still
             // leaves the black square readable.
             b.Record(EMR_CREATEPEN, {1, PS_SOLID, 0x7FFFFFFF, 0, 0xFFFFFF});
             b.Record(EMR_SELECTOBJECT, {1});
             b.Record(EMR_MOVETOEX, {0, 0}).Record(EMR_LINETO, {5, 5});
             b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_PEN});
         },
         0, 0, true},
        // Bitmaps (words counted from the record's type).
        {"dib_header_outside_record",
         [](TEmfBuilder& b) {
             // Word 12 is the header's offset; 400 lies past the record's 136 bytes.
             Dib(b, {{12, 400}});
         },
         1, 0, true},
        {"dib_bits_offset_overflowing",
         [=](TEmfBuilder& b) {
             // Word 14 is the offset of the bits. 0xFFFFFFF7 plus their 16 bytes would wrap to 7
             // in 32 bits and seem to fit.
             Dib(b, {{14, kMax - 8}});
         },
         1, 0, true},
        {"dib_unknown_header_size",
         [](TEmfBuilder& b) {
             Dib(b, {{20, 41}});
         },
         1, 0, true},
        {"dib_width_zero",
         [](TEmfBuilder& b) {
             Dib(b, {{21, 0}});
         },
         1, 0, true},
        {"dib_height_int_min",
         [](TEmfBuilder& b) {
             // A negative height means rows from the top down, but this value has no positive
             // counterpart in 32 bits, so it cannot simply be negated.
             Dib(b, {{22, 0x80000000}});
         },
         1, 0, true},
        {"dib_bit_count_7",
         [](TEmfBuilder& b) {
             // The low half of the word is the plane count, 1, and the high half the bits per
             // pixel, 7.
             Dib(b, {{23, 0x00070001}});
         },
         1, 0, true},
        {"dib_stride_beyond_bits",
         [](TEmfBuilder& b) {
             // Three rows of 8 bytes need 24, and the record carries 16.
             Dib(b, {{22, 3}});
         },
         1, 0, true},
        {"dib_enormous",
         [](TEmfBuilder& b) {
             // A row takes 300000 bytes and the whole picture 30000000000, which is beyond 32
             // bits. The record must be refused before anything of that size is allocated.
             Dib(b, {{21, 100000}, {22, 100000}});
         },
         1, 0, true},
        {"dib_bitfields_without_masks",
         [](TEmfBuilder& b) {
             // The bitmap info is 40 bytes long and the header fills it, which leaves no room for
             // the colour masks BI_BITFIELDS calls for.
             Dib(b, {{11, 40}, {23, 0x00200001}, {24, BI_BITFIELDS}});
         },
         1, 0, true},
        {"dib_rle_with_24_bits",
         [](TEmfBuilder& b) {
             // BI_RLE8 packs 8-bit pixels, while the header still says 24 bits.
             Dib(b, {{24, BI_RLE8}});
         },
         1, 0, true},
        // Regions.
        {"region_count_disagrees_with_size",
         [](TEmfBuilder& b) {
             // The 48 bytes of region data are a 32-byte header and one 16-byte rectangle, yet the
             // header counts five, or 80 bytes.
             b.Record(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 5, 80, 0, 0, 9, 9, 0, 0, 9, 9});
         },
         1, 0, true},
        {"region_inverted_rectangles_add_nothing",
         [](TEmfBuilder& b) {
             // The left edge 90 lies beyond the right edge 0, so the rectangle is empty. The
             // record still counts as good and must not clip the marker away.
             b.Record(EMR_EXTSELECTCLIPRGN, {48, RGN_OR, 32, 1, 1, 16, 0, 0, 9, 9, 90, 90, 0, 0});
         },
         0, 0, true},
        // Paths.
        {"path_used_without_bracket",
         [](TEmfBuilder& b) {
             b.Record(EMR_FILLPATH, {0, 0, 9, 9});
         },
         1, 0, true},
        {"path_left_open",
         [](TEmfBuilder& b) {
             // A second begin while a path is open is no error. The abort closes the bracket;
             // without it the marker's rectangle would go into the path and not onto the image.
             b.Record(EMR_BEGINPATH, {}).Record(EMR_BEGINPATH, {}).Record(EMR_ABORTPATH, {});
         },
         0, 0, true},
    };
}

class BadInput : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BadInput, EndsAsNamed) {
    const TBadCase& c = GetParam();
    TEmfBuilder b(96, 96);
    c.Damage(b);
    Marker(b);
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 96, 96, &result);
    EXPECT_TRUE(result.HeaderValid);
    EXPECT_EQ(result.RecordsSkipped, c.Skipped);
    EXPECT_EQ(result.RecordsUnknown, c.Unknown);
    // The damage has to be turned away on its own account, not cut off by the work limit.
    EXPECT_FALSE(result.LimitReached);
    // A pixel value of 0 is black, the marker's fill.
    EXPECT_EQ(Pixel(image, 50, 50) == 0, c.MarkerDrawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// The sound metafile that the tests below spoil by overwriting one 32-bit field at a byte offset,
// or by cutting off its end.
Bytes Fixture() {
    TEmfBuilder b(96, 96);
    Marker(b);
    return b.Finish();
}

TEST(BadFraming, BrokenRecordSizeEndsPlaybackThere) {
    // Record sizes that cannot be followed: the walk stops, nothing after is read.
    const size_t at = 108;  // the first record after the header
    // A size of 0 would not advance at all, 4 is less than the 8 bytes of type and size, 14 is not
    // a multiple of 4, and the last runs far beyond the data.
    for (uint32_t size : {0u, 4u, 14u, 0x7FFFFFF0u}) {
        Bytes emf = Fixture();
        TEmfBuilder::Set32(emf, at + 4, size);
        EmfPlaybackResult result;
        const QImage image = Render(emf, 96, 96, &result);
        EXPECT_TRUE(result.HeaderValid) << size;
        // Only the broken record is counted; the ones behind it are not reached.
        EXPECT_EQ(result.RecordsSkipped, 1u) << size;
        EXPECT_NE(Pixel(image, 50, 50), 0u) << size;
    }
}

TEST(BadFraming, RecordsAfterEofAndAMissingEof) {
    Bytes emf = Fixture();
    // Without EMR_EOF the records still play up to the end of the data.
    Bytes noEof(emf.begin(), emf.end() - 20);
    // The 20 bytes cut off are the end record. The total at offset 48 is corrected to match, so
    // the missing end is the only thing wrong.
    TEmfBuilder::Set32(noEof, 48, static_cast<uint32_t>(noEof.size()));
    EXPECT_EQ(Pixel(Render(noEof, 96, 96), 50, 50), 0u);
    // Records after EMR_EOF are not played.
    TEmfBuilder b(96, 96);
    b.Record(EMR_EOF, {0, 16, 20});
    Marker(b);
    EXPECT_NE(Pixel(Render(b.Finish(), 96, 96), 50, 50), 0u);
}

TEST(BadFraming, WrongNBytesIsBoundedByTheData) {
    Bytes emf = Fixture();
    // The header claims four times the real length, so the walk must stop at the end of the data
    // it was given.
    TEmfBuilder::Set32(emf, 48, static_cast<uint32_t>(emf.size() * 4));
    EmfPlaybackResult result;
    EXPECT_EQ(Pixel(Render(emf, 96, 96, &result), 50, 50), 0u);
    EXPECT_TRUE(result.HeaderValid);
}

struct THeaderCase {
    const char* Name;
    size_t Offset;
    uint32_t Value;
};

class BadHeader : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(BadHeader, IsNotAValidMetafile) {
    Bytes emf = Fixture();
    TEmfBuilder::Set32(emf, GetParam().Offset, GetParam().Value);
    EmfPlaybackResult result;
    Render(emf, 96, 96, &result);
    EXPECT_FALSE(result.HeaderValid);
    // The same bytes go in by the loading route too, which must raise an error where playback only
    // reports an invalid header.
    TMetafile picture;
    try {
        picture.LoadFromBytes(emf);
        FAIL() << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Metafile is not valid");
    }
}

// Each row breaks one field: the type at 0, the header size at 4 (80 is under the 88 bytes of the
// basic header), the signature at 40 with its lowest byte off by one, and the total length at 48,
// less than the header itself.
INSTANTIATE_TEST_SUITE_P(Cases, BadHeader,
                         ::testing::Values(THeaderCase{"type_not_1", 0, 2},
                                           THeaderCase{"signature", 40, 0x464D4521},
                                           THeaderCase{"header_size_below_fixed_part", 4, 80},
                                           THeaderCase{"nbytes_below_header", 48, 20}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TOddHeaderCase {
    const char* Name;
    size_t Offset;
    uint32_t Value;
};

class OddHeader : public ::testing::TestWithParam<TOddHeaderCase> {};

// Headers that are valid but say odd things: the picture still plays sensibly.
TEST_P(OddHeader, PlaysWithoutFault) {
    Bytes emf = Fixture();
    TEmfBuilder::Set32(emf, GetParam().Offset, GetParam().Value);
    EmfPlaybackResult result;
    Render(emf, 96, 96, &result);
    EXPECT_TRUE(result.HeaderValid);
    EXPECT_FALSE(result.LimitReached);
}

// The write at 56 covers the 16-bit handle count and the 16 bits after it. The zeros at 72 and 80
// hit the device size in pixels and in millimetres, which scaling could otherwise divide by.
INSTANTIATE_TEST_SUITE_P(Cases, OddHeader,
                         ::testing::Values(TOddHeaderCase{"handles_zero", 56, 0},
                                           TOddHeaderCase{"handles_huge", 56, 0xFFFF},
                                           TOddHeaderCase{"device_width_zero", 72, 0},
                                           TOddHeaderCase{"millimetres_zero", 80, 0},
                                           TOddHeaderCase{"frame_inverted", 32, U(-5000)},
                                           TOddHeaderCase{"frame_at_int_min", 24, 0x80000000},
                                           TOddHeaderCase{"bounds_at_int_min", 8, 0x80000000},
                                           TOddHeaderCase{"description_outside_header", 64,
                                                          0xFFFFFF00}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Cost, WorkCapEndsAnEndlessPage) {
    // A million records of a wide line: the work cap stops playback in bounded time.
    TEmfBuilder b(96, 96);
    b.Record(EMR_CREATEPEN, {1, PS_SOLID, 400, 0, 0});
    b.Record(EMR_SELECTOBJECT, {1});
    // The records are small and well formed, so nothing but their summed cost can end playback.
    // The pen is 400 wide, more than four times the image's side, which makes every line
    // expensive.
    for (int i = 0; i < 200000; ++i) {
        b.Record(EMR_POLYLINE16, {0, 0, 96, 96, 4, 0, 0x00600060, 0x00000060, 0x00600000});
    }
    EmfPlaybackResult result;
    Render(b.Finish(), 96, 96, &result);
    EXPECT_TRUE(result.LimitReached);
}

}  // namespace
}  // namespace pelagon::emf::testing
