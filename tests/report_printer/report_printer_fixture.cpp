/*
 * Starts the platform application once for the whole test program and builds the tests' material:
 * EMF bytes put together by hand, a printer script with many papers, recorded report files, and
 * folders removed with their owner. The environment is registered during static initialisation, so
 * googletest brings the application up before the first test and shuts it down after the last.
 */
#include "report_printer_fixture.h"

#include <unistd.h>

#include <atomic>

#include "platform/app/application.h"
#include "platform/graphics/canvas.h"
#include "platform/streams/memory_stream.h"

namespace pelagon::testing {

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Application().Initialize(); }
    void TearDown() override { Application().Shutdown(); }
};

// googletest owns the environment and deletes it, so it has to come from new. The variable only
// gives the registration a place to run before main.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Writes v low byte first whatever the host's byte order: 0x464D4520 becomes 20 45 4D 46. It does
// not grow out, which must already hold at + 4 bytes.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

}  // namespace

void PumpMessages() { Application().ProcessMessages(); }

std::vector<uint8_t> EmfOfPixelSize(int32_t width, int32_t height) {
    // Zero-filling sets the left and top of both header rectangles, which are not written below.
    std::vector<uint8_t> emf(88 + 20, 0);
    PutU32(emf, 0, 1);   // EMR_HEADER
    PutU32(emf, 4, 88);
    PutU32(emf, 16, static_cast<uint32_t>(width));
    PutU32(emf, 20, static_cast<uint32_t>(height));
    // The frame in 0.01 mm, so that the picture reads back width x height pixels.
    PutU32(emf, 32, static_cast<uint32_t>(std::nearbyint(width * 2540.0L / 96.0L)));
    // A height of 96 gives 2540; 100 gives 2645.83, rounded to 2646.
    PutU32(emf, 36, static_cast<uint32_t>(std::nearbyint(height * 2540.0L / 96.0L)));
    PutU32(emf, 40, 0x464D4520);
    PutU32(emf, 44, 0x10000);
    PutU32(emf, 48, static_cast<uint32_t>(emf.size()));
    PutU32(emf, 52, 2);
    PutU32(emf, 56, 1);
    PutU32(emf, 72, 1024);
    PutU32(emf, 76, 768);
    PutU32(emf, 80, 320);
    PutU32(emf, 84, 240);
    PutU32(emf, 88, 14);  // EMR_EOF
    PutU32(emf, 92, 20);
    PutU32(emf, 104, 20);
    return emf;
}

ScriptedPrinter GenerousPrinter() {
    ScriptedPrinter p;
    p.Name = "Generous";
    p.Papers.clear();
    for (uint16_t code = 1; code <= 26; ++code) {
        p.Papers.push_back(code);
    }
    p.Papers.push_back(DMPAPER_USER);
    return p;
}

std::string RecordReportFile(const std::filesystem::path& folder, int32_t pages, bool compressed) {
    const auto name = folder / (std::to_string(pages) + (compressed ? "-coded" : "-plain") + ".prp");
    TPRPrinter printer;
    printer.SetCompressPages(compressed);
    printer.StartDocument();
    for (int32_t p = 1; p <= pages; ++p) {
        printer.BeginNextPage();
        TCanvas& canvas = *printer.ReadPageCanvas();
        canvas.TextOut(printer.HorzPixelPos(200), printer.VertPixelPos(200),
                       QStringLiteral("Page %1").arg(p));
        canvas.Rectangle(printer.HorzPixelPos(100), printer.VertPixelPos(100),
                         printer.HorzPixelPos(2000), printer.VertPixelPos(2800));
    }
    printer.FinishDocument();
    printer.SavePreparedReport(name.string());
    return name.string();
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("pelagon-rp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With ec a failed removal is reported there instead of being thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace pelagon::testing
