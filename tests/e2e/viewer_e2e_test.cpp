// The real viewer in a real X server, driven as a user drives it: load a coded
// report of several pages through the file dialog, page and zoom, print it to
// the private cupsd's PDF queue, save it, and close it with Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <optional>
#include <string>

#include "report_fixture.h"
#include "sheet_probe.h"
#include "x_session.h"

namespace pelagon::e2e {
namespace {

constexpr int32_t kPages = 12;
const QString kShotDir = PELAGON_BINARY_DIR "/e2e-screens";

// The test itself records its report and reads screenshots offscreen; only
// the viewer runs on the X server.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "e2e_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tool bar's buttons, 23 pixels wide after a border of 2 and a divider of
// 8, with dividers of 8 between the groups; the hidden print-setup button
// takes no room.
struct ToolBar {
    QRect window;
    int32_t Centre(int32_t slot, int32_t dividers) const {
        return window.x() + 2 + 8 + slot * 23 + dividers * 8 + 11;
    }
    int32_t Row() const { return window.y() + 2 + 11; }
    QPoint ZoomFit() const { return {Centre(0, 0), Row()}; }
    QPoint Zoom100() const { return {Centre(1, 0), Row()}; }
    QPoint ZoomToWidth() const { return {Centre(2, 0), Row()}; }
    QPoint Print() const { return {Centre(7, 2), Row()}; }
    QPoint Save() const { return {Centre(8, 3), Row()}; }
    QPoint Load() const { return {Centre(9, 3), Row()}; }
};

class ViewerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = Env("PELAGON_TEST_DISPLAY");
        ASSERT_FALSE(display_.empty())
            << "PELAGON_TEST_DISPLAY is not set: run through scripts/test.sh";
        ASSERT_FALSE(Env("CUPS_SERVER").empty())
            << "CUPS_SERVER is not set: the private cupsd is missing";
        pdfDir_ = QString::fromStdString(Env("PELAGON_CUPS_PDF_DIR"));
        ASSERT_FALSE(pdfDir_.isEmpty()) << "PELAGON_CUPS_PDF_DIR is not set";
        qputenv("DISPLAY", QByteArray::fromStdString(display_));
        ASSERT_TRUE(work_.isValid());
    }

    void TearDown() override {
        if (viewer_.state() != QProcess::NotRunning) {
            viewer_.kill();
            viewer_.waitForFinished();
        }
    }

    void StartViewer() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display_));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("TMPDIR", work_.path());
        viewer_.setProcessEnvironment(env);
        viewer_.setProcessChannelMode(QProcess::ForwardedChannels);
        viewer_.start(PELAGON_VIEWER_BINARY, QStringList());
        ASSERT_TRUE(viewer_.waitForStarted(5000));
    }

    // Types a path into the file dialog titled title and confirms it.
    void AnswerFileDialog(const QString& title, const QString& path) {
        std::optional<QString> dialog = WaitForWindow(title, 10000);
        ASSERT_TRUE(dialog) << "no dialog " << title.toStdString();
        const QRect box = WindowGeometry(*dialog);
        MovePointer(box.center().x(), box.center().y());
        QThread::msleep(200);
        Key("ctrl+a");
        Type(path);
        Key("Return");
        ASSERT_TRUE(WaitForNoWindow(title, 10000)) << title.toStdString() << " stays open";
    }

    // The part of the screen where the preview control draws: below the tool
    // bar, above the status bar, inside the window's light right edge.
    QRect PreviewArea() const { return window_.adjusted(2, 28, -4, -23); }

    // Kept under the build folder, to look at after a run.
    QImage Shot(const QString& name) {
        QThread::msleep(300);
        const QImage screen = Screenshot();
        QDir().mkpath(kShotDir);
        screen.save(kShotDir + "/" + name + ".png");
        return screen;
    }

    SheetProbe Sheet(const QString& name) {
        std::optional<SheetProbe> probe = ProbeSheet(Shot(name), PreviewArea());
        EXPECT_TRUE(probe.has_value()) << "no sheet on screen: " << name.toStdString();
        return probe.value_or(SheetProbe{});
    }

    // The blue band's width in millimetres (10 a page), against the sheet's
    // width of 210 mm; its black outline is not counted.
    static double BandMm(const SheetProbe& probe) {
        return (probe.BandWidth + 2) * 210.0 / probe.Sheet.width();
    }

    std::string display_;
    QString pdfDir_;
    QTemporaryDir work_;
    QProcess viewer_;
    QRect window_;
};

TEST_F(ViewerEndToEnd, LoadPageZoomPrintSaveAndClose) {
    const QString report = work_.filePath("coded.PRP");
    const QString copy = work_.filePath("copy.PRP");
    WriteReport(report.toStdString(), kPages, true);

    StartViewer();
    std::optional<QString> window = WaitForWindow("Visualizar", 15000);
    ASSERT_TRUE(window) << "the preview window did not appear";
    window_ = WindowGeometry(*window);
    const ToolBar tools{window_};
    MovePointer(window_.center().x(), window_.center().y());
    EXPECT_FALSE(ProbeSheet(Shot("start"), PreviewArea()).has_value()) << "a sheet before any load";

    Click(tools.Load().x(), tools.Load().y());
    AnswerFileDialog("Load report", report);
    MovePointer(window_.center().x(), window_.center().y());
    // Page width, the zoom at start: the sheet fills the view across, and its
    // lower part is out of view.
    const SheetProbe first = Sheet("page1");
    EXPECT_GT(first.Sheet.width(), PreviewArea().width() * 3 / 4);
    EXPECT_GT(first.InkPixels, first.Sheet.width() * first.Sheet.height() / 10);
    EXPECT_NEAR(BandMm(first), 10, 2);

    Key("Next");
    EXPECT_NEAR(BandMm(Sheet("page-down")), 20, 2);
    Key("End");
    EXPECT_NEAR(BandMm(Sheet("end")), 10 * kPages, 2);
    Key("Home");
    EXPECT_NEAR(BandMm(Sheet("home")), 10, 2);

    // Whole page: all of the sheet fits, framed and shadowed, as high as A4 is
    // for its width.
    Click(tools.ZoomFit().x(), tools.ZoomFit().y());
    const SheetProbe whole = Sheet("zoom-whole-page");
    EXPECT_TRUE(whole.Framed);
    EXPECT_TRUE(whole.Shadowed);
    EXPECT_NEAR(whole.Sheet.height(), whole.Sheet.width() * 297.0 / 210.0, 4);
    EXPECT_LT(whole.Sheet.width(), first.Sheet.width());
    EXPECT_NEAR(BandMm(whole), 10, 2);
    // 100%: 10 mm at 96 dpi are 38 pixels, whatever the window's size.
    Click(tools.Zoom100().x(), tools.Zoom100().y());
    EXPECT_NEAR(Sheet("zoom-100").BandWidth + 2, 38, 2);
    Click(tools.ZoomToWidth().x(), tools.ZoomToWidth().y());
    EXPECT_EQ(Sheet("zoom-width").Sheet.width(), first.Sheet.width());

    const QStringList before = QDir(pdfDir_).entryList({"*.pdf"}, QDir::Files);
    Click(tools.Print().x(), tools.Print().y());
    QString pdf;
    QElapsedTimer clock;
    clock.start();
    while (pdf.isEmpty() && clock.elapsed() < 30000) {
        for (const QString& name : QDir(pdfDir_).entryList({"*.pdf"}, QDir::Files)) {
            if (!before.contains(name)) {
                pdf = QDir(pdfDir_).filePath(name);
            }
        }
        QThread::msleep(200);
    }
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF in " << pdfDir_.toStdString();
    // cups-pdf writes the file while it prints: wait for a complete one.
    std::optional<QString> info;
    for (int attempt = 0; attempt < 50 && !(info && info->contains("Pages:")); ++attempt) {
        QThread::msleep(200);
        info = RunTool("pdfinfo", {pdf});
    }
    ASSERT_TRUE(info) << "pdfinfo cannot read " << pdf.toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+" + QString::number(kPages) + "\\b")))
        << info->toStdString();

    MovePointer(window_.center().x(), window_.center().y());
    Click(tools.Save().x(), tools.Save().y());
    AnswerFileDialog("Save report", copy);
    EXPECT_EQ(FileBytes(copy), FileBytes(report));

    MovePointer(window_.center().x(), window_.center().y());
    QElapsedTimer esc;
    Key("Escape");
    esc.start();
    ASSERT_TRUE(viewer_.waitForFinished(1000)) << "still running a second after Esc";
    EXPECT_LT(esc.elapsed(), 1000);
    EXPECT_EQ(viewer_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer_.exitCode(), 0);
}

}  // namespace
}  // namespace pelagon::e2e
