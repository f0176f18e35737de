// The recorder's output read by someone else's code: an independent EMF
// reader must open it and find what was drawn; a picture drawn into another
// must arrive placed, with its objects in slots of their own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <set>

#include "emf_walk.h"
#include "platform/graphics/emf_record_builder.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/metafile/metafile.h"

namespace pelagon {
namespace {

using test::Record;
using test::Types;
using test::Walk;

// Records one drawing and closes the canvas before the picture is returned, so the result can be
// read, or played into another picture, at once.
TMetafile Page(int32_t w, int32_t h, const std::function<void(TCanvas&)>& draw) {
    TMetafile picture;
    picture.SetWidth(w);
    picture.SetHeight(h);
    {
        TMetafileCanvas canvas(picture, nullptr);
        draw(canvas);
    }
    return picture;
}

TEST(MetafileInterop, AnIndependentReaderOpensTheRecordingAndFindsItsText) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("emf2svg-conv"));
    // A missing tool fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_FALSE(tool.isEmpty()) << "emf2svg-conv is not installed (Debian package emf2svg)";
    const TMetafile page = Page(794, 1123, [](TCanvas& c) {
        c.Pen().Color = RGB(255, 0, 0);
        c.Brush().Color = RGB(0, 0, 255);
        c.Rectangle(10, 10, 200, 100);
        c.MoveTo(10, 200);
        c.LineTo(500, 300);
        c.Font().Name = "Times New Roman";
        c.Font().Height = -24;
        c.TextOut(50, 400, QStringLiteral("Invoice 4711 & <total>"));
        const TPoint triangle[] = {{10, 500}, {100, 600}, {200, 500}};
        c.Polygon(triangle);
        c.Ellipse(300, 500, 400, 560);
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("page.emf"));
    const QString out = dir.filePath(QStringLiteral("page.svg"));
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(page.Bytes().data()),
               static_cast<qint64>(page.Bytes().size()));
    // Closing flushes the buffered bytes; the converter, a separate process, could otherwise read
    // a short file.
    file.close();

    QProcess run;
    run.start(tool, {QStringLiteral("-i"), in, QStringLiteral("-o"), out});
    // Also false when the tool could not be started, so the exit status below belongs to a real
    // run.
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile svg(out);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    // Either spelling is accepted, since the point is that the characters arrive and not how the
    // converter escapes them.
    EXPECT_TRUE(text.contains(QStringLiteral("Invoice 4711 &amp; &lt;total&gt;")) ||
                text.contains(QStringLiteral("Invoice 4711 & <total>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("#0000FF"), Qt::CaseInsensitive)) << "blue brush";
    EXPECT_TRUE(text.contains(QStringLiteral("#FF0000"), Qt::CaseInsensitive)) << "red pen";
}

TEST(MetafileInterop, EmbeddedPictureIsPlacedAndKeepsItsObjectsApart) {
    // The inner picture numbers its objects from slot 1 as well, so its indices collide with those
    // of the outer one unless they are renumbered on playing.
    const TMetafile inner = Page(100, 50, [](TCanvas& c) {
        c.Pen().Color = RGB(0, 200, 0);
        c.Rectangle(0, 0, 100, 50);
    });
    const TMetafile outer = Page(400, 300, [&](TCanvas& c) {
        c.Pen().Color = RGB(255, 0, 0);
        c.MoveTo(0, 0);
        c.LineTo(10, 10);  // our pen sits in slot 1 while the picture plays
        c.StretchDraw(Rect(50, 100, 250, 200), &inner);
        c.LineTo(20, 20);
    });
    const auto records = Walk(outer.Bytes());
    // The header's handle count includes slot 0, so a valid index is below it.
    const uint32_t handles = records.front().U32(56) & 0xFFFF;
    std::vector<uint32_t> types = Types(records);
    const auto save = std::find(types.begin(), types.end(), 33u);
    const auto restore = std::find(types.begin(), types.end(), 34u);
    ASSERT_NE(save, types.end());
    ASSERT_NE(restore, types.end());
    const size_t first = static_cast<size_t>(save - types.begin());
    const size_t last = static_cast<size_t>(restore - types.begin());
    // A negative argument counts back from the latest save, so -1 undoes just the save that opens
    // the bracket.
    EXPECT_EQ(records[last].I32(8), -1) << "back to the state before the picture";
    EXPECT_EQ(std::count(types.begin(), types.end(), 1u), 1) << "one header only";

    // The placement: 100 x 50 pixels of frame onto 200 x 100, at (50, 100).
    const auto xform = std::find(types.begin() + first, types.begin() + last, 35u);
    // The search stops at the restore: a transform set outside the bracket would also shift what
    // is drawn afterwards.
    ASSERT_NE(xform, types.begin() + last);
    const Record& x = records[static_cast<size_t>(xform - types.begin())];
    // The matrix starts at offset 8 with the horizontal scale; the vertical scale is at 20 and the
    // shift at 24 and 28. The tolerance leaves room for the frame's rounding: at 96 dpi, 100
    // pixels are 2645.83 units, stored as 2646.
    EXPECT_NEAR(x.F32(8), 2.0, 0.002);
    EXPECT_NEAR(x.F32(20), 2.0, 0.002);
    EXPECT_NEAR(x.F32(24), 50.0, 0.01);
    EXPECT_NEAR(x.F32(28), 100.0, 0.01);

    // Every object index used inside lies in the table and apart from ours.
    std::set<uint32_t> inside;
    for (size_t i = first; i < last; ++i) {
        if (records[i].Type == 38 || records[i].Type == 39) {
            inside.insert(records[i].U32(8));
        }
    }
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside.count(1), 0u) << "slot 1 holds our selected pen";
    for (uint32_t h : inside) {
        EXPECT_LT(h, handles);
    }
    // After the picture our pen is still the selected one: no new pen for the last line.
    EXPECT_EQ(std::count(types.begin() + last, types.end(), 38u), 0);
    const auto bounds = std::vector<int32_t>{records.front().I32(8), records.front().I32(12),
                                             records.front().I32(16), records.front().I32(20)};
    // Left and top come from the line starting at (0, 0). Right and bottom come from the placed
    // picture, whose target ends before 250 and 200.
    EXPECT_EQ(bounds, (std::vector<int32_t>{0, 0, 249, 199}));
}

// A picture with its own map mode: records spliced in before its EMR_EOF.
TMetafile WithRecords(const TMetafile& base, const std::vector<std::vector<uint8_t>>& extra) {
    // Works on a copy and expects the base to end in a plain 20-byte EMR_EOF. Each extra entry
    // must be one complete record, because the record count grows by the number of entries. The
    // handle count stays as it was, so the extra records must not create objects.
    std::vector<uint8_t> bytes = base.Bytes();
    const std::vector<uint8_t> eof(bytes.end() - 20, bytes.end());
    bytes.erase(bytes.end() - 20, bytes.end());
    for (const auto& r : extra) {
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    bytes.insert(bytes.end(), eof.begin(), eof.end());
    // Total size and record count are in the header and have to follow the splice, or a reader
    // would find them at odds with the bytes.
    WriteU32(bytes, 48, static_cast<uint32_t>(bytes.size()));
    WriteU32(bytes, 52, ReadU32(bytes, 52) + static_cast<uint32_t>(extra.size()));
    TMetafile out;
    out.LoadFromBytes(std::move(bytes));
    return out;
}

TEST(MetafileInterop, EmbeddedMapModesFoldIntoTheWorldTransform) {
    const TMetafile base = Page(100, 50, [](TCanvas&) {});
    // The window extent of 1000 x 500 maps onto a viewport of 100 x 50, a tenth in both
    // directions. The last two records must leave no trace in the outer picture.
    const TMetafile inner =
        WithRecords(base, {TEmfRecordBuilder(17).U32(8).Finish(),             // MM_ANISOTROPIC
                           TEmfRecordBuilder(9).I32(1000).I32(500).Finish(),  // window extent
                           TEmfRecordBuilder(11).I32(100).I32(50).Finish(),   // viewport extent
                           TEmfRecordBuilder(10).I32(200).I32(100).Finish(),  // window origin
                           TEmfRecordBuilder(34).I32(-3).Finish(),   // restores nothing of its own
                           TEmfRecordBuilder(37).U32(7).Finish()});  // an index beyond its table
    const TMetafile outer =
        Page(400, 300, [&](TCanvas& c) { c.StretchDraw(Rect(0, 0, 200, 100), &inner); });
    const auto records = Walk(outer.Bytes());
    std::vector<Record> xforms;
    for (const Record& r : records) {
        if (r.Type == 35) {
            xforms.push_back(r);
        }
        EXPECT_NE(r.Type, 17u) << "map mode records become transforms";
        EXPECT_NE(r.Type, 37u) << "a select of no object is dropped";
    }
    // Map mode, both extents and the window origin give one transform each, on top of the
    // placement; the restore and the select give none.
    ASSERT_EQ(xforms.size(), 5u) << "the placement, then one per change";
    const Record& x = xforms.back();
    // Logical (200, 100) is the origin; 10 logical units make one picture pixel,
    // which the placement doubles.
    EXPECT_NEAR(x.F32(8), 0.2, 1e-3);
    EXPECT_NEAR(x.F32(20), 0.2, 1e-3);
    // The window origin moves to zero: -200 * 0.1 * 2 = -40 across and -100 * 0.1 * 2 = -20 down.
    EXPECT_NEAR(x.F32(24), -40.0, 0.05);
    EXPECT_NEAR(x.F32(28), -20.0, 0.05);
    // Passed through, the -3 would reach back beyond the save that encloses the picture and
    // disturb the outer state.
    EXPECT_EQ(
        std::count_if(records.begin(), records.end(), [](const Record& r) { return r.Type == 34; }),
        1)
        << "only our own EMR_RESTOREDC";
}

TEST(MetafileInterop, PicturesWithoutAUsableFrameDrawNothing) {
    TMetafile empty;
    const TMetafile outer = Page(100, 100, [&](TCanvas& c) {
        c.StretchDraw(Rect(0, 0, 50, 50), nullptr);
        c.StretchDraw(Rect(0, 0, 50, 50), &empty);
        // This picture does hold a rectangle, but its frame is 0 x 0, so no scale to the target
        // can be worked out. It is recorded while the outer canvas is still open.
        const TMetafile zero = Page(0, 0, [](TCanvas& inner) { inner.Rectangle(0, 0, 5, 5); });
        c.StretchDraw(Rect(0, 0, 50, 50), &zero);
    });
    // The same four records as for an empty drawing, so not even a save and restore pair is left
    // behind.
    EXPECT_EQ(Types(Walk(outer.Bytes())), (std::vector<uint32_t>{1, 18, 22, 14}));
}

}  // namespace
}  // namespace pelagon
