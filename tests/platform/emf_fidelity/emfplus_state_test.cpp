// EMF+ state and its place beside GDI: transforms, the save stack, clipping,
// nested metafile images, which GDI records are skipped, and damaged records.
#include <gtest/gtest.h>

#include "emfplus_support.h"

namespace pelagon::emf::testing {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// The data is 24 bytes: colour, count and four floats. With the 12-byte header the record has 36,
// the sizes that the damaged cases further down start from.
TBytes FillRed(float x, float y, float w, float h) {
    return PlusRecord(0x400A, 0x8000, Concat({U32s({kRed, 1}), Rect(x, y, w, h)}));
}

// All records share one comment, and a unit is a pixel, so test coordinates can be read off
// directly.
QImage Play(const std::vector<TBytes>& records) {
    TEmfBuilder b(100, 100);
    std::vector<TBytes> all = PlusStart();
    all.insert(all.end(), records.begin(), records.end());
    PlusComment(b, all);
    return Render(b.Finish(), 100, 100);
}

// The match is exact: blended edge pixels, white and black all count as not red. Tests therefore
// probe well away from edges.
bool IsRed(const QImage& image, int x, int y) {
    return Pixel(image, x, y) == 0xFF0000u;
}

TBytes Floats(std::initializer_list<float> f) {
    TBytes v;
    PutFloats(v, f);
    return v;
}

TEST(PlusState, WorldAndPageTransformsPlaceTheDrawing) {
    // The square moves from 10 .. 30 to 50 .. 70 across, and its old place must stay white.
    const QImage moved = Play({PlusRecord(0x402D, 0, Floats({40, 0})), FillRed(10, 10, 20, 20)});
    EXPECT_TRUE(IsRed(moved, 60, 20));
    EXPECT_FALSE(IsRed(moved, 20, 20));
    // Half an inch at 96 dpi is 48 pixels.
    const QImage inches = Play({PlusRecord(0x4030, 4, Floats({1})), FillRed(0, 0, 0.5f, 0.5f)});
    EXPECT_TRUE(IsRed(inches, 46, 46));
    EXPECT_FALSE(IsRed(inches, 50, 50));
    // A scale appended after a translation scales the translation too.
    const QImage appended =
        Play({PlusRecord(0x402D, 0, Floats({10, 0})), PlusRecord(0x402E, 0x2000, Floats({2, 2})),
              FillRed(0, 0, 10, 10)});
    // The order shows in the numbers: (0 + 10) * 2 = 20 and (10 + 10) * 2 = 40, so the square
    // spans 20 to 40. Scaling first would give 10 to 30 and paint x = 15.
    EXPECT_TRUE(IsRed(appended, 25, 5));
    EXPECT_FALSE(IsRed(appended, 15, 5));
}

TEST(PlusState, SaveAndContainersRestoreTransformAndClip) {
    // The values 7 and 8 tie each restore to its save. Had the first translation and clip
    // survived, the first square would move to x = 60 and be clipped away. Had the container's
    // translation survived, the second would fall below the picture, at y = 110.
    const QImage image =
        Play({PlusRecord(0x4025, 0, U32s({7})), PlusRecord(0x402D, 0, Floats({50, 0})),
              PlusRecord(0x4032, 0, Rect(0, 0, 10, 10)), PlusRecord(0x4026, 0, U32s({7})),
              FillRed(10, 10, 20, 20), PlusRecord(0x4028, 0, U32s({8})),
              PlusRecord(0x402D, 0, Floats({0, 50})), PlusRecord(0x4029, 0, U32s({8})),
              FillRed(60, 60, 20, 20)});
    EXPECT_TRUE(IsRed(image, 20, 20)) << "neither moved nor clipped after Restore";
    EXPECT_TRUE(IsRed(image, 70, 70)) << "the container's translation ended with it";
}

TEST(PlusState, ClipsCombine) {
    // The second clip carries its combining mode in bits 8 and up of the flags. What remains is
    // the left half less its top left corner of 25 x 25.
    const QImage image = Play({PlusRecord(0x4032, 0, Rect(0, 0, 50, 100)),
                               PlusRecord(0x4032, 4 << 8, Rect(0, 0, 25, 25)),  // exclude
                               FillRed(0, 0, 100, 100)});
    EXPECT_TRUE(IsRed(image, 40, 40));
    EXPECT_FALSE(IsRed(image, 10, 10)) << "excluded";
    EXPECT_FALSE(IsRed(image, 60, 40)) << "outside the first rectangle";
    // A region node tree: everything but a square, as the infinite region less it.
    const TBytes region =
        Concat({U32s({kGraphicsVersion, 2, 4, 0x10000003, 0x10000000}), Rect(20, 20, 20, 20)});
    // The region's data is a tree in prefix order: the excluding node, then its two operands, the
    // infinite one and the rectangle with its floats. Their order matters, since the second is
    // taken from the first. The hole spans 20 to 40.
    const QImage holed =
        Play({ObjectRecord(4, 5, region), PlusRecord(0x4034, 5, {}), FillRed(0, 0, 100, 100)});
    EXPECT_TRUE(IsRed(holed, 10, 10));
    EXPECT_FALSE(IsRed(holed, 30, 30)) << "the hole";
    EXPECT_TRUE(IsRed(holed, 50, 30));
    // (60, 60) is far outside the 10 x 10 clip, so it turns red only if the reset removes that
    // clip.
    const QImage reset = Play({PlusRecord(0x4032, 0, Rect(0, 0, 10, 10)), PlusRecord(0x4031, 0, {}),
                               FillRed(0, 0, 100, 100)});
    EXPECT_TRUE(IsRed(reset, 60, 60));
}

// A GDI rectangle filled black over (x, y) .. (x + 20, y + 20).
void GdiBlack(TEmfBuilder& b, int32_t x, int32_t y) {
    // Stock objects need no create record, so this leaves the object table alone.
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_RECTANGLE, {U(x), U(y), U(x + 20), U(y + 20)});
}

TEST(PlusState, GdiRecordsStandInForEmfPlusExceptAfterGetDC) {
    // Each GDI square tests the state left by the comment just before it, so the order of the
    // calls is the test. Where a square is to be skipped it covers a red one, and would turn it
    // black if it were played.
    TEmfBuilder b(100, 100);
    std::vector<TBytes> start = PlusStart();
    start.push_back(FillRed(0, 0, 20, 20));
    PlusComment(b, start);
    GdiBlack(b, 0, 0);  // the fallback for the red square: skipped
    // The effect of this record lasts until the next EMF+ drawing, as the third square shows.
    PlusComment(b, {PlusRecord(0x4004, 0, {})});
    GdiBlack(b, 40, 0);  // after GetDC: drawn
    PlusComment(b, {FillRed(0, 40, 20, 20)});
    GdiBlack(b, 0, 40);  // a fallback again: skipped
    PlusComment(b, {PlusRecord(0x4002, 0, {})});
    GdiBlack(b, 40, 40);  // after the end of EMF+: drawn
    const QImage image = Render(b.Finish(), 100, 100);
    EXPECT_TRUE(IsRed(image, 10, 10));
    EXPECT_EQ(Pixel(image, 50, 10), 0x000000u);
    EXPECT_TRUE(IsRed(image, 10, 50));
    EXPECT_EQ(Pixel(image, 50, 50), 0x000000u);
}

TEST(PlusState, WhatEmfPlusCannotDrawIsLeftToItsGdiFallback) {
    // A WMF image: only the GDI records after its comment can show it.
    TEmfBuilder b(100, 100);
    std::vector<TBytes> records = PlusStart();
    records.push_back(ObjectRecord(5, 4, U32s({kGraphicsVersion, 2, 2, 4, 0})));
    records.push_back(
        PlusRecord(0x401A, 4, Concat({U32s({0xFF, 2}), Rect(0, 0, 1, 1), Rect(0, 0, 20, 20)})));
    PlusComment(b, records);
    // The black square stands where the image should be. The one at (40, 40) covers a red square
    // that EMF+ did draw, so it must be skipped again: the fallback is for the one drawing, not
    // for the rest of the picture.
    GdiBlack(b, 0, 0);
    PlusComment(b, {FillRed(40, 40, 20, 20)});
    GdiBlack(b, 40, 40);
    const QImage image = Render(b.Finish(), 100, 100);
    EXPECT_EQ(Pixel(image, 10, 10), 0x000000u) << "the fallback drew the image";
    EXPECT_TRUE(IsRed(image, 50, 50)) << "and the next drawing is EMF+ again";
}

TEST(PlusState, EnhancedMetafileImagesPlayIntoTheirRectangle) {
    TEmfBuilder inner(10, 10);
    inner.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    inner.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    // Without a pen, GDI fills one unit less at the right and bottom, so 6 and 11 give 5 x 10.
    // Played into 20 .. 60, each unit becomes 4 pixels, and the black half ends at x = 40.
    inner.Record(EMR_RECTANGLE, {0, 0, 6, 11});  // the left half
    const std::vector<uint8_t> emf = inner.Finish();
    // The byte count in front of the nested metafile must be its exact length, as its bytes follow
    // directly.
    TBytes image = U32s({kGraphicsVersion, 2, 3, static_cast<uint32_t>(emf.size())});
    image.insert(image.end(), emf.begin(), emf.end());
    const QImage out =
        Play({ObjectRecord(5, 4, image),
              PlusRecord(0x401A, 4,
                         Concat({U32s({0xFF, 2}), Rect(0, 0, 10, 10), Rect(20, 20, 40, 40)}))});
    EXPECT_EQ(Pixel(out, 30, 40), 0x000000u);
    EXPECT_EQ(Pixel(out, 50, 40), 0xFFFFFFu);
    EXPECT_EQ(Pixel(out, 10, 10), 0xFFFFFFu);
}

struct TBadCase {
    const char* Name;
    std::vector<TBytes> Records;  // followed by a good red square at (60, 60)
    // False where the record's own size is damaged: that size leads to the next record, so the
    // rest of the comment can't be found.
    bool LaterRecordsOfTheCommentPlay = true;
};

void PrintTo(const TBadCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlusBadInput : public ::testing::TestWithParam<TBadCase> {};

// Three places tell the outcome apart: (10, 10) for the bad record, (70, 70) for the good one
// after it in the same comment, and (20, 70) for the next comment, which has to play in all cases.
TEST_P(PlusBadInput, SkipsTheRecordAndPlaysOn) {
    const TBadCase& c = GetParam();
    TEmfBuilder b(100, 100);
    std::vector<TBytes> records = PlusStart();
    records.insert(records.end(), c.Records.begin(), c.Records.end());
    records.push_back(FillRed(60, 60, 20, 20));
    PlusComment(b, records);
    PlusComment(b, {FillRed(10, 60, 20, 20)});
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 100, 100, &result);
    EXPECT_FALSE(IsRed(image, 10, 10)) << "the bad record drew nothing";
    EXPECT_EQ(IsRed(image, 70, 70), c.LaterRecordsOfTheCommentPlay);
    EXPECT_TRUE(IsRed(image, 20, 70)) << "the next comment plays";
}

// Works on its own copy. The record's size is at byte 4 and its data size at byte 8, after two
// bytes each of type and flags.
TBytes WithSizes(TBytes record, uint32_t size, uint32_t dataSize) {
    TEmfBuilder::Set32(record, 4, size);
    TEmfBuilder::Set32(record, 8, dataSize);
    return record;
}

// The first three cases start from a sound record of 36 bytes with 24 of data. A data size of 40
// needs 52 bytes, yet the record size still leads on; 4000 runs past the comment, and 8 is less
// than the 12-byte header. The count 0x10000000 times 16 bytes is exactly 2^32, which becomes 0 in
// 32-bit arithmetic and would pass a careless length check. The all-zero matrix, if accepted,
// would shrink the later squares to a point, so their red also proves that it was refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlusBadInput,
    ::testing::Values(
        TBadCase{"data size beyond the record", {WithSizes(FillRed(0, 0, 20, 20), 36, 40)}},
        TBadCase{
            "record size past the comment", {WithSizes(FillRed(0, 0, 20, 20), 4000, 24)}, false},
        TBadCase{"record size below its header", {WithSizes(FillRed(0, 0, 20, 20), 8, 0)}, false},
        TBadCase{"NaN in a rectangle",
                 {PlusRecord(0x400A, 0x8000,
                             Concat({U32s({kRed, 1, 0x7FC00000, 0, 0x41A00000, 0x41A00000})}))}},
        TBadCase{
            "rectangle count past the data",
            {PlusRecord(0x400A, 0x8000, Concat({U32s({kRed, 0x10000000}), Rect(0, 0, 20, 20)}))}},
        TBadCase{"brush object never created",
                 {PlusRecord(0x400A, 0, Concat({U32s({9, 1}), Rect(0, 0, 20, 20)}))}},
        TBadCase{"object id past the table",
                 {ObjectRecord(1, 64, SolidBrushObject(kRed)),
                  PlusRecord(0x400A, 0, Concat({U32s({64, 1}), Rect(0, 0, 20, 20)}))}},
        TBadCase{"pen id out of range",
                 {PlusRecord(0x400B, 70, Concat({U32s({1}), Rect(0, 0, 20, 20)}))}},
        TBadCase{"path with more points than its data",
                 {ObjectRecord(3, 2, U32s({kGraphicsVersion, 1000000, 0, 0, 0})),
                  PlusRecord(0x4014, 0x8000 | 2, U32s({kRed}))}},
        TBadCase{"continued object larger than allowed",
                 {PlusRecord(0x4008, 0x8000 | (1 << 8) | 3, U32s({0xFFFFFFFF, kGraphicsVersion}))}},
        TBadCase{"world transform that cannot be inverted",
                 {PlusRecord(0x402A, 0, Floats({0, 0, 0, 0, 0, 0}))}}));

TEST(PlusState, ObjectsSpanningRecordsAreJoined) {
    const TBytes brush = SolidBrushObject(kRed);
    const TBytes first(brush.begin(), brush.begin() + 8);
    const TBytes last(brush.begin() + 8, brush.end());
    // The first piece has the 0x8000 flag and starts with the size of the whole object; the last
    // has neither. Both must name the same type and slot to be joined, and the brush is usable
    // only once the last piece has arrived.
    const QImage image =
        Play({PlusRecord(0x4008, 0x8000 | (1 << 8) | 3,
                         Concat({U32s({static_cast<uint32_t>(brush.size())}), first})),
              PlusRecord(0x4008, (1 << 8) | 3, last),
              PlusRecord(0x400A, 0, Concat({U32s({3, 1}), Rect(10, 10, 20, 20)}))});
    EXPECT_TRUE(IsRed(image, 20, 20));
}

}  // namespace
}  // namespace pelagon::emf::testing
