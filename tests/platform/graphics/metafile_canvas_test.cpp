/*
 * Records drawings and reads the finished bytes back, so the recorder is checked against the EMF
 * layout itself. Draw opens a TMetafileCanvas on a fresh picture, runs a test's lambda and returns
 * the picture; Walk then splits its bytes into records, which the tests check by order and by byte
 * offset. The recorded frame depends on Screen().PixelsPerInch, which outlives a single test, so a
 * test that needs a certain value sets it before drawing and the fixture restores it. The
 * FontMapping tests at the end record nothing and check font substitution and character advances
 * directly.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <numeric>
#include <set>

#include "emf_walk.h"
#include "platform/graphics/font_mapping.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/graphics/screen.h"
#include "platform/metafile/metafile.h"

namespace pelagon {
namespace {

using test::Record;
using test::Types;
using test::Walk;

// Record type numbers of the EMF format. The enum is unscoped over uint32_t so that its names
// compare with Record::Type and fill the expected lists without casts.
enum : uint32_t {
    HEADER = 1,
    POLYGON = 3,
    POLYLINE = 4,
    // The underscore keeps the name clear of the standard EOF macro.
    EOF_ = 14,
    SETBKMODE = 18,
    SETTEXTALIGN = 22,
    SETTEXTCOLOR = 24,
    MOVETOEX = 27,
    SAVEDC = 33,
    RESTOREDC = 34,
    SETWORLDTRANSFORM = 35,
    SELECTOBJECT = 37,
    CREATEPEN = 38,
    CREATEBRUSHINDIRECT = 39,
    DELETEOBJECT = 40,
    ELLIPSE = 42,
    RECTANGLE = 43,
    LINETO = 54,
    SETGRAPHICSMODE = 67,
    BITBLT = 76,
    EXTCREATEFONTINDIRECTW = 82,
    EXTTEXTOUTW = 84,
    POLYGON16 = 86,
    POLYLINE16 = 87,
};

// Recording depends on the screen's resolution; each test leaves it as it was.
class MetafileCanvasTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops early does not pass its resolution on
    // to the next.
    void TearDown() override { Screen().PixelsPerInch = saved_; }

    // Records draw onto a picture of w x h pixels and returns the picture.
    template <typename Drawing>
    static TMetafile Draw(int32_t w, int32_t h, Drawing draw) {
        TMetafile picture;
        picture.SetWidth(w);
        picture.SetHeight(h);
        {
            // The inner block destroys the canvas before the picture is returned, so no caller
            // reads the bytes while a canvas is still open on them.
            TMetafileCanvas canvas(picture, nullptr);
            draw(canvas);
        }
        return picture;
    }

private:
    // Read while the fixture is built, which googletest does afresh for each test and before the
    // body can change the value.
    int32_t saved_ = Screen().PixelsPerInch;
};

TEST_F(MetafileCanvasTest, HeaderDescribesAnA4PageAtTheScreensResolution) {
    struct Case {
        int32_t ppi, width, height, frameRight, frameBottom;
    };
    // 794 px at 96 dpi are 21008.33 hundredths of a millimetre, to the nearest 21008.
    const Case cases[] = {{96, 794, 1123, 21008, 29713}, {120, 992, 1403, 20997, 29697}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        Screen().PixelsPerInch = c.ppi;
        const TMetafile page =
            Draw(c.width, c.height, [](TCanvas& canvas) { canvas.Rectangle(10, 20, 110, 70); });
        const auto records = Walk(page.Bytes());
        ASSERT_FALSE(records.empty());
        const Record& h = records.front();
        EXPECT_EQ(h.U32(4), 108u) << "header with both extensions";
        EXPECT_EQ(h.U32(40), 0x464D4520u);
        EXPECT_EQ(h.U32(44), 0x00010000u);
        EXPECT_EQ((std::vector<int32_t>{h.I32(8), h.I32(12), h.I32(16), h.I32(20)}),
                  (std::vector<int32_t>{10, 20, 109, 69}))
            << "bounds are inclusive device pixels";
        // The frame counts hundredths of a millimetre, 2540 to the inch: 992 pixels at 120 dpi
        // make 992 * 2540 / 120 = 20997.33, stored as 20997.
        EXPECT_EQ((std::vector<int32_t>{h.I32(24), h.I32(28), h.I32(32), h.I32(36)}),
                  (std::vector<int32_t>{0, 0, c.frameRight, c.frameBottom}));
        EXPECT_EQ(h.U32(60), 0u) << "no description";
        EXPECT_EQ(h.I32(72), 20 * c.ppi) << "reference device: a nominal 20 x 15 inch screen";
        EXPECT_EQ(h.I32(76), 15 * c.ppi);
        // The same 20 x 15 inches in millimetres, 20 * 25.4 = 508 and 15 * 25.4 = 381; the two
        // fields after them hold micrometres.
        EXPECT_EQ(h.I32(80), 508);
        EXPECT_EQ(h.I32(84), 381);
        EXPECT_EQ(h.I32(100), 508000);
        EXPECT_EQ(h.I32(104), 381000);
        EXPECT_EQ(page.Width(), c.width);
        EXPECT_EQ(page.Height(), c.height);
    }
}

// The frame holds whole units, so a pixel size has to survive rounding both ways. 300 dpi is the
// tightest case, with 8.47 units to a pixel: one pixel becomes 8, and 8 * 300 / 2540 = 0.94 rounds
// back to 1.
TEST_F(MetafileCanvasTest, FrameGivesBackThePixelSizeAtCommonResolutions) {
    for (int32_t ppi : {72, 96, 120, 144, 150, 192, 300}) {
        Screen().PixelsPerInch = ppi;
        for (int32_t px : {1, 99, 794, 816, 1056, 1123, 4961}) {
            const TMetafile p = Draw(px, px + 1, [](TCanvas&) {});
            EXPECT_EQ(p.Width(), px) << ppi << " dpi";
            EXPECT_EQ(p.Height(), px + 1) << ppi << " dpi";
        }
    }
}

TEST_F(MetafileCanvasTest, EmptyPictureHasEmptyBoundsAndOnlyItsSetup) {
    const TMetafile p = Draw(50, 40, [](TCanvas&) {});
    const auto records = Walk(p.Bytes());
    EXPECT_EQ(Types(records), (std::vector<uint32_t>{HEADER, SETBKMODE, SETTEXTALIGN, EOF_}));
    const Record& h = records.front();
    // Bounds are inclusive, so right and bottom must lie one below left and top to say that
    // nothing was drawn; four zeros would claim the pixel (0, 0).
    EXPECT_EQ((std::vector<int32_t>{h.I32(8), h.I32(12), h.I32(16), h.I32(20)}),
              (std::vector<int32_t>{0, 0, -1, -1}));
    // The low 16 bits hold the handle count, which includes slot 0, reserved by the format.
    EXPECT_EQ(h.U32(56) & 0xFFFF, 1u) << "slot 0 only";
    EXPECT_EQ(records.back().U32(16), 20u) << "EMR_EOF's nSizeLast is its own size";
}

TEST_F(MetafileCanvasTest, ObjectsAreCreatedOnChangeSelectedAndDeleted) {
    const TMetafile p = Draw(200, 100, [](TCanvas& c) {
        c.Pen().Color = RGB(255, 0, 0);
        // The first figure brings out records for both objects, even for the brush that the
        // drawing has not touched.
        c.Rectangle(5, 6, 50, 40);
        c.Rectangle(60, 6, 90, 40);  // same pen and brush: no new objects
        c.Brush().Color = RGB(0, 0, 255);
        c.FillRect(Rect(1, 2, 11, 7));
        c.MoveTo(0, 90);
        c.LineTo(150, 90);
    });
    // The old brush is deleted only after its successor is selected, because GDI objects must not
    // be deleted while selected. At the end stock objects replace the pen and the last brush for
    // the same reason.
    const auto records = Walk(p.Bytes());
    EXPECT_EQ(Types(records), (std::vector<uint32_t>{HEADER,       SETBKMODE,
                                                     SETTEXTALIGN, CREATEPEN,
                                                     SELECTOBJECT, CREATEBRUSHINDIRECT,
                                                     SELECTOBJECT, RECTANGLE,
                                                     RECTANGLE,    CREATEBRUSHINDIRECT,
                                                     SELECTOBJECT, DELETEOBJECT,
                                                     BITBLT,       MOVETOEX,
                                                     LINETO,       SELECTOBJECT,
                                                     DELETEOBJECT, SELECTOBJECT,
                                                     DELETEOBJECT, EOF_}));
    const Record& pen = records[3];
    EXPECT_EQ(pen.U32(8), 1u);
    EXPECT_EQ(pen.U32(12), 0u) << "PS_SOLID";
    EXPECT_EQ(pen.U32(24), 0x0000FFu) << "COLORREF red";
    EXPECT_EQ(records[5].U32(8), 2u) << "the brush takes the next slot";
    EXPECT_EQ(records[9].U32(8), 3u) << "the new brush exists before the old one goes";
    EXPECT_EQ(records[9].U32(16), 0xFF0000u) << "COLORREF blue";
    EXPECT_EQ(records[11].U32(8), 2u);
    // The record keeps right and bottom as the caller gave them; only the bounds are turned into
    // inclusive pixels.
    EXPECT_EQ((std::vector<int32_t>{records[7].I32(8), records[7].I32(12), records[7].I32(16),
                                    records[7].I32(20)}),
              (std::vector<int32_t>{5, 6, 50, 40}));
    const Record& blt = records[12];
    EXPECT_EQ(blt.U32(4), 100u);
    // The record takes an extent instead of a second corner: 11 - 1 = 10 wide and 7 - 2 = 5 high.
    EXPECT_EQ((std::vector<int32_t>{blt.I32(24), blt.I32(28), blt.I32(32), blt.I32(36)}),
              (std::vector<int32_t>{1, 2, 10, 5}))
        << "destination and extent of the fill";
    EXPECT_EQ(blt.U32(40), 0x00F00021u) << "PATCOPY";
    EXPECT_EQ(blt.U32(84), 0u) << "no source bitmap";
    // The high bit marks a stock object, which needs no slot and no create record.
    EXPECT_EQ(records[15].U32(8), 0x80000007u) << "BLACK_PEN back in";
    EXPECT_EQ(records[17].U32(8), 0x80000000u) << "WHITE_BRUSH back in";
    const Record& h = records.front();
    EXPECT_EQ(h.U32(56) & 0xFFFF, 4u) << "slots 0 to 3 were used";
    // Left, right and bottom come from the line (0, 90) to (150, 90), whose end point counts here;
    // the top comes from the fill at y = 2, above the rectangles at 6.
    EXPECT_EQ((std::vector<int32_t>{h.I32(8), h.I32(12), h.I32(16), h.I32(20)}),
              (std::vector<int32_t>{0, 2, 150, 90}));
}

TEST_F(MetafileCanvasTest, PolyFiguresUseSixteenBitPointsWhenTheyFit) {
    const TPoint small[] = {{1, 2}, {30, -4}, {7, 8}};
    // 40000 is above 32767, the largest 16-bit value, and one such coordinate moves the whole
    // figure to the 32-bit record.
    const TPoint large[] = {{1, 2}, {40000, 5}};
    const TMetafile p = Draw(100, 100, [&](TCanvas& c) {
        c.Polyline(small);
        c.Polygon(small);
        c.Polyline(large);
        c.Polygon(large);
        c.Polyline(std::span<const TPoint>(small, 1));  // one point is no line
    });
    std::vector<Record> polys;
    for (const Record& r : Walk(p.Bytes())) {
        if (r.Type == POLYLINE16 || r.Type == POLYGON16 || r.Type == POLYLINE ||
            r.Type == POLYGON) {
            // Copied, because the list returned by Walk is gone after the loop.
            polys.push_back(r);
        }
    }
    ASSERT_EQ(Types(polys), (std::vector<uint32_t>{POLYLINE16, POLYGON16, POLYLINE, POLYGON}));
    EXPECT_EQ(polys[0].U32(24), 3u);
    // Points follow the bounds and the count at offset 28. At 4 bytes each the second one starts
    // at 32; in the 32-bit record a point takes 8 bytes, so there it starts at 36.
    EXPECT_EQ(polys[0].I16(32), 30);
    EXPECT_EQ(polys[0].I16(34), -4);
    EXPECT_EQ((std::vector<int32_t>{polys[0].I32(8), polys[0].I32(12), polys[0].I32(16),
                                    polys[0].I32(20)}),
              (std::vector<int32_t>{1, -4, 30, 8}));
    EXPECT_EQ(polys[2].I32(36), 40000);
}

TEST_F(MetafileCanvasTest, TextCarriesTheAdvancesOfTheMappedFont) {
    const QString text = QStringLiteral("Pelagon, Wälder AVA");
    const TMetafile p = Draw(400, 100, [&](TCanvas& c) {
        c.Font().Name = "Arial";
        c.Font().Height = -16;
        c.Font().Color = RGB(0, 128, 0);
        c.Font().Style.Bold = true;
        c.TextOut(20, 30, text);
    });
    const auto records = Walk(p.Bytes());
    // Gives the first record of a type, or end(), which each caller rules out before reading from
    // it.
    const auto find = [&](uint32_t type) {
        return std::find_if(records.begin(), records.end(),
                            [&](const Record& r) { return r.Type == type; });
    };
    const auto color = find(SETTEXTCOLOR);
    ASSERT_NE(color, records.end());
    EXPECT_EQ(color->U32(8), 0x008000u);
    const auto font = find(EXTCREATEFONTINDIRECTW);
    ASSERT_NE(font, records.end());
    EXPECT_EQ(font->U32(4), 332u) << "LOGFONTW with the panose tail";
    EXPECT_EQ(font->I32(12), -16);
    EXPECT_EQ(font->I32(28), 700);
    // The face name starts at offset 40 in UTF-16, two bytes a letter, which puts the l of Arial
    // at 48 and the closing zero at 50.
    EXPECT_EQ(font->I16(40), 'A');
    EXPECT_EQ(font->I16(48), 'l');
    EXPECT_EQ(font->I16(50), 0);

    const auto out = find(EXTTEXTOUTW);
    ASSERT_NE(out, records.end());
    EXPECT_GT(out, font) << "the font is selected before the text";
    EXPECT_EQ(out->I32(36), 20);
    EXPECT_EQ(out->I32(40), 30);
    // Both offsets count from the start of the record. The string takes 2 bytes a character and
    // the advances 4, and the two must not overlap.
    const uint32_t chars = out->U32(44), offString = out->U32(48), offDx = out->U32(72);
    ASSERT_EQ(chars, static_cast<uint32_t>(text.size()));
    EXPECT_EQ(offString % 4, 0u);
    EXPECT_GE(offDx, offString + 2 * chars);
    ASSERT_LE(offDx + 4 * chars, out->Bytes.size());
    QString stored;
    for (uint32_t i = 0; i < chars; ++i) {
        stored.append(QChar(static_cast<char16_t>(out->I16(offString + 2 * i))));
    }
    EXPECT_EQ(stored, text);

    // Independently: the advances of the face Arial plays as, at 16 px, bold.
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPixelSize(16);
    face.setBold(true);
    face.setKerning(false);
    face.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(face);
    double exact = 0;
    int32_t sum = 0;
    for (uint32_t i = 0; i < chars; ++i) {
        exact += metrics.horizontalAdvance(text[i]);
        sum += out->I32(offDx + 4 * i);
        // The running total is compared, not the single advance. With a width of 5.4, rounding
        // each advance alone would give 50 after ten characters instead of 54; rounding the
        // position keeps the error within half a pixel.
        EXPECT_NEAR(sum, exact, 0.5 + 1e-9) << "no drift at character " << i;
    }
    EXPECT_LT(out->I32(offDx), out->I32(offDx + 4 * (text.indexOf('W'))))
        << "a W is wider than a P";
    EXPECT_EQ(out->I32(8), 20) << "bounds start at the text";
    EXPECT_EQ(out->I32(16), 20 + sum - 1) << "and end with the last advance";
}

TEST(FontMapping, GdiFacesPlayAsInstalledMetricCompatibleFaces) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {{"Arial", "Liberation Sans"},
                          {"ARIAL", "Liberation Sans"},
                          {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"},
                          {"MS Sans Serif", "Liberation Sans"},
                          {"System", "Liberation Sans"}};
    for (const Case& c : cases) {
        const QFont font = CreateMappedFont({QString::fromLatin1(c.face), -12});
        // QFontInfo reports the font Qt really resolved, so this fails where the Liberation fonts
        // are not installed.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << c.face;
    }
}

TEST(FontMapping, PositiveHeightsAreCellHeights) {
    const QFont em = CreateMappedFont({QStringLiteral("Arial"), -20});
    const TFontCell cell = FontCell(em);
    EXPECT_NEAR(static_cast<double>(cell.Ascent), 20 * 1854.0 / 2048, 0.01) << "usWinAscent";
    EXPECT_NEAR(static_cast<double>(cell.Descent), 20 * 434.0 / 2048, 0.01) << "usWinDescent";
    // A negative height is the em size, a positive one ascent plus descent. Here 18.11 + 4.24 =
    // 22.34 rounds to a cell of 22, and 22 * 2048 / (1854 + 434) = 19.69 leads back to 20 pixels.
    const int32_t cellHeight = static_cast<int32_t>(std::nearbyint(cell.Ascent + cell.Descent));
    EXPECT_EQ(CreateMappedFont({QStringLiteral("Arial"), cellHeight}).pixelSize(), 20);
}

TEST(FontMapping, SurrogatePairsAdvanceOnTheirFirstUnit) {
    const QFont font = CreateMappedFont({QStringLiteral("Arial"), -16});
    const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001D400") + "b";
    const std::vector<int32_t> dx = CharacterAdvances(font, text);
    // One entry for each UTF-16 unit: the a, two halves of the pair and the b.
    ASSERT_EQ(dx.size(), 4u);
    EXPECT_EQ(dx[2], 0);
    EXPECT_GT(dx[1], 0);
}

}  // namespace
}  // namespace pelagon
