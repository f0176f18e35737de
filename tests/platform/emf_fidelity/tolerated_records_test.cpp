// Records that printers and office programs emit around their drawing (colour
// management, font mapping, escapes, OpenGL): each one plays, and drawing goes
// on after it unchanged.
#include <gtest/gtest.h>

#include "fidelity_support.h"

namespace pelagon::emf::testing {
namespace {

// Runs one picture per case: select a black brush, play the record under test, then draw a
// rectangle. The record's type and body come from the case table, and ColorSpace builds the longer
// bodies. A case passes only if the player counts no skipped or unknown record and the rectangle
// still comes out black at its own place, so both the playback counters and the selected state are
// covered.
struct TToleratedCase {
    const char* Name;
    uint32_t Type;
    std::vector<uint32_t> Body;  // after type and size
};

// GoogleTest finds this overload by argument type and prints the case's name instead of a dump of
// its bytes.
void PrintTo(const TToleratedCase& c, std::ostream* os) {
    *os << c.Name;
}

class ToleratedRecords : public ::testing::TestWithParam<TToleratedCase> {};

TEST_P(ToleratedRecords, PlayAndLeaveTheDrawingAsItIs) {
    const TToleratedCase& c = GetParam();
    TEmfBuilder b(40, 40);
    // Selected before the tested record because the default brush is white: if the record
    // disturbed the selection, the pixel at (20, 20) inside the rectangle would not be black.
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(c.Type, c.Body);
    b.Record(EMR_RECTANGLE, {10, 10, 31, 31});
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 40, 40, &result);
    // The counters are checked as well as the pixels, since a record that was passed over could
    // leave the same image.
    EXPECT_EQ(result.RecordsSkipped, 0u);
    EXPECT_EQ(result.RecordsUnknown, 0u);
    EXPECT_EQ(Pixel(image, 20, 20), 0x000000u) << "the black brush is still selected";
    EXPECT_EQ(Pixel(image, 5, 5), 0xFFFFFFu) << "nothing else drawn";
}

// LOGCOLORSPACEA: signature, version, size, type, intent, endpoints, gammas, file name.
std::vector<uint32_t> ColorSpace(uint32_t slot) {
    std::vector<uint32_t> body = {slot, 0x50534F43, 0x400, 328, 0x73524742, 4};
    // Appends 9 endpoint words, 3 gammas and 65 words (260 bytes) of file name. With the five
    // fields after the slot that makes 82 words, the 328 bytes given in the size field.
    body.resize(body.size() + 9 + 3 + 65, 0);
    return body;
}

// Each case starts from a new builder, so nothing carries over between them: the records that set
// and delete colour space 3 play in pictures where no record created it.
INSTANTIATE_TEST_SUITE_P(
    Records, ToleratedRecords,
    ::testing::Values(
        TToleratedCase{"SETICMMODE", EMR_SETICMMODE, {2}},
        TToleratedCase{"CREATECOLORSPACE", EMR_CREATECOLORSPACE, ColorSpace(3)},
        TToleratedCase{"CREATECOLORSPACEW", EMR_CREATECOLORSPACEW, ColorSpace(3)},
        TToleratedCase{"SETCOLORSPACE", EMR_SETCOLORSPACE, {3}},
        TToleratedCase{"DELETECOLORSPACE", EMR_DELETECOLORSPACE, {3}},
        TToleratedCase{"COLORCORRECTPALETTE", EMR_COLORCORRECTPALETTE, {1, 0, 16, 0}},
        TToleratedCase{"SETICMPROFILEA", EMR_SETICMPROFILEA, {0, 4, 0, 0x41414141}},
        TToleratedCase{"SETICMPROFILEW", EMR_SETICMPROFILEW, {0, 4, 0, 0x00410041}},
        TToleratedCase{"COLORMATCHTOTARGETW", EMR_COLORMATCHTOTARGETW, {1, 0, 0, 0}},
        TToleratedCase{"FORCEUFIMAPPING", EMR_FORCEUFIMAPPING, {0x1234, 1}},
        TToleratedCase{"SETLINKEDUFIS", EMR_SETLINKEDUFIS, {1, 0x1234, 1, 0, 0}},
        TToleratedCase{"NAMEDESCAPE", EMR_NAMEDESCAPE, {0x1000, 4, 8, 0x41, 0x41424344}},
        TToleratedCase{"SETMAPPERFLAGS", EMR_SETMAPPERFLAGS, {1}},
        TToleratedCase{"SETTEXTJUSTIFICATION", EMR_SETTEXTJUSTIFICATION, {40, 3}},
        TToleratedCase{"SETCOLORADJUSTMENT",
                       EMR_SETCOLORADJUSTMENT,
                       {0x00010018, 0x00000000, 10000, 10000, 10000, 0, 10000, 0}},
        TToleratedCase{"GLSRECORD", EMR_GLSRECORD, {4, 0xDEADBEEF}},
        TToleratedCase{"GLSBOUNDEDRECORD", EMR_GLSBOUNDEDRECORD, {0, 0, 10, 10, 4, 0xDEADBEEF}},
        TToleratedCase{"PIXELFORMAT", EMR_PIXELFORMAT, std::vector<uint32_t>(10, 0)},
        TToleratedCase{"SETLAYOUT left to right", EMR_SETLAYOUT, {0}}));

}  // namespace
}  // namespace pelagon::emf::testing
