// Coordinates: every map mode, window and viewport origins and extents,
// world transforms, and the frame mapped onto the target rectangle.
#include <gtest/gtest.h>

#include "../emf_support/emf_test_support.h"
#include "platform/emf/emf_reader.h"

namespace pelagon::emf::testing {
namespace {

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

// The builder's reference device has 96 pixels per inch (960 px = 254 mm).

// A black rectangle with no pen over the logical rectangle (l, t, r, b).
void BlackRect(TEmfBuilder& b, int32_t l, int32_t t, int32_t r, int32_t bottom) {
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    // A null pen leaves the right and bottom pixel out: one more covers the cell.
    b.Record(EMR_RECTANGLE, {U(l), U(t), U(r), U(bottom)});
}

struct TMapCase {
    const char* Name;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> Setup;
    TEmfRectL Rect;  // logical
    QPoint Inside;   // a target pixel the rectangle must cover
    QPoint Outside;  // one it must leave white
};

std::vector<TMapCase> MapCases() {
    return {
        {"MM_TEXT", {}, {10, 10, 31, 31}, {20, 20}, {35, 20}},
        // 0.1 mm units, y up: (0, -100) .. (100, 0) is 10 x 10 mm below the origin.
        {"MM_LOMETRIC", {{EMR_SETMAPMODE, {MM_LOMETRIC}}}, {0, 0, 100, -100}, {30, 30}, {45, 30}},
        {"MM_HIMETRIC", {{EMR_SETMAPMODE, {MM_HIMETRIC}}}, {0, 0, 1000, -1000}, {30, 30}, {30, 45}},
        // 0.01 inch: one inch is 96 pixels.
        {"MM_LOENGLISH", {{EMR_SETMAPMODE, {MM_LOENGLISH}}}, {0, 0, 50, -50}, {40, 40}, {55, 40}},
        {"MM_HIENGLISH", {{EMR_SETMAPMODE, {MM_HIENGLISH}}}, {0, 0, 500, -500}, {40, 40}, {40, 55}},
        {"MM_TWIPS", {{EMR_SETMAPMODE, {MM_TWIPS}}}, {0, 0, 720, -720}, {40, 40}, {55, 55}},
        // Window 0..10 onto viewport 0..90: each logical unit is 9 pixels.
        {"MM_ANISOTROPIC",
         {{EMR_SETMAPMODE, {MM_ANISOTROPIC}},
          {EMR_SETWINDOWEXTEX, {10, 20}},
          {EMR_SETVIEWPORTEXTEX, {90, 90}}},
         {2, 4, 4, 8},
         {27, 27},
         {40, 27}},
        // Isotropic: the smaller scale (90/20) serves both axes.
        {"MM_ISOTROPIC",
         {{EMR_SETMAPMODE, {MM_ISOTROPIC}},
          {EMR_SETWINDOWEXTEX, {10, 20}},
          {EMR_SETVIEWPORTEXTEX, {90, 90}}},
         {0, 0, 10, 10},
         {40, 40},
         {48, 20}},
        // The window origin is what shows at the viewport origin.
        {"window_and_viewport_origins",
         {{EMR_SETWINDOWORGEX, {100, 100}}, {EMR_SETVIEWPORTORGEX, {10, 20}}},
         {100, 100, 111, 111},
         {15, 25},
         {5, 25}},
        // Negative extents mirror: x runs right to left from the viewport origin.
        {"mirrored_viewport",
         {{EMR_SETMAPMODE, {MM_ANISOTROPIC}},
          {EMR_SETWINDOWEXTEX, {1, 1}},
          {EMR_SETVIEWPORTEXTEX, {U(-1), 1}},
          {EMR_SETVIEWPORTORGEX, {96, 0}}},
         {0, 0, 11, 11},
         {90, 5},
         {5, 5}},
        {"scaled_viewport_extent",
         {{EMR_SETMAPMODE, {MM_ANISOTROPIC}},
          {EMR_SETWINDOWEXTEX, {1, 1}},
          {EMR_SETVIEWPORTEXTEX, {1, 1}},
          {EMR_SCALEVIEWPORTEXTEX, {4, 1, 4, 1}}},
         {5, 5, 10, 10},
         {30, 30},
         {45, 30}},
        {"world_scale",
         {{EMR_SETWORLDTRANSFORM, {TEmfBuilder::Float(2), 0, 0, TEmfBuilder::Float(2), 0, 0}}},
         {10, 10, 20, 20},
         {35, 35},
         {45, 35}},
        // Left multiply: the new transform acts first, so the translation is scaled.
        {"world_left_multiply",
         {{EMR_SETWORLDTRANSFORM, {TEmfBuilder::Float(2), 0, 0, TEmfBuilder::Float(2), 0, 0}},
          {EMR_MODIFYWORLDTRANSFORM,
           {TEmfBuilder::Float(1), 0, 0, TEmfBuilder::Float(1), TEmfBuilder::Float(20), 0,
            MWT_LEFTMULTIPLY}}},
         {0, 0, 10, 10},
         {45, 10},
         {25, 10}},
        // Right multiply: the new transform acts last, so the translation is not scaled.
        {"world_right_multiply",
         {{EMR_SETWORLDTRANSFORM, {TEmfBuilder::Float(2), 0, 0, TEmfBuilder::Float(2), 0, 0}},
          {EMR_MODIFYWORLDTRANSFORM,
           {TEmfBuilder::Float(1), 0, 0, TEmfBuilder::Float(1), TEmfBuilder::Float(20), 0,
            MWT_RIGHTMULTIPLY}}},
         {0, 0, 10, 10},
         {25, 10},
         {45, 10}},
        // A 90-degree turn: x goes down the target.
        {"world_rotation",
         {{EMR_SETWORLDTRANSFORM,
           {0, TEmfBuilder::Float(1), TEmfBuilder::Float(-1), 0, TEmfBuilder::Float(96), 0}}},
         {0, 0, 40, 10},
         {90, 30},
         {30, 5}},
    };
}

class MapMode : public ::testing::TestWithParam<TMapCase> {};

TEST_P(MapMode, PlacesTheRectangle) {
    const TMapCase& c = GetParam();
    TEmfBuilder b(96, 96);
    for (const auto& [type, fields] : c.Setup) {
        b.Record(type, fields);
    }
    BlackRect(b, c.Rect.Left, c.Rect.Top, c.Rect.Right, c.Rect.Bottom);
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 96, 96, &result);
    EXPECT_EQ(result.RecordsSkipped, 0u);
    EXPECT_EQ(Pixel(image, c.Inside.x(), c.Inside.y()), kBlack);
    EXPECT_EQ(Pixel(image, c.Outside.x(), c.Outside.y()), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapMode, ::testing::ValuesIn(MapCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FrameMapping, FrameFillsTheTargetRectangle) {
    // A 96 x 96 picture drawn into (48, 24, 96, 48) on a larger image: half size, offset.
    TEmfBuilder b(96, 96);
    // 98 logical units are 49 target pixels, less the one a null pen leaves out.
    BlackRect(b, 0, 0, 98, 98);
    const std::vector<uint8_t> emf = b.Finish();
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayEnhMetafile(painter, emf, QRectF(48, 24, 48, 48));
    painter.end();
    EXPECT_EQ(Pixel(image, 48, 24), kBlack) << "top-left of the target";
    EXPECT_EQ(Pixel(image, 95, 71), kBlack) << "bottom-right pixel of the target";
    EXPECT_EQ(Pixel(image, 96, 30), kWhite) << "right of the target";
    EXPECT_EQ(Pixel(image, 47, 30), kWhite) << "left of the target";
    EXPECT_EQ(Pixel(image, 60, 73), kWhite) << "below the target";
}

TEST(FrameMapping, MisplacedFrameFallsBackToTheBounds) {
    // The drawing lies at negative y, wholly above a frame that starts at 0;
    // the bounds say where it is, so it is shown.
    TEmfBuilder b(96, 96);
    BlackRect(b, 0, -96, 97, 1);
    std::vector<uint8_t> emf = b.Finish();
    TEmfBuilder::Set32(emf, 12, U(-96));  // bounds top
    TEmfBuilder::Set32(emf, 20, U(-1));   // bounds bottom
    const QImage image = Render(emf, 96, 96);
    EXPECT_EQ(Pixel(image, 48, 48), kBlack);
}

}  // namespace
}  // namespace pelagon::emf::testing
