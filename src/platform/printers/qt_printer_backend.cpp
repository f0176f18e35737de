// The system's printers through Qt Print Support, which speaks to CUPS.
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

#include "platform/printers/cups_reachable.h"
#include "platform/printers/printer_backend.h"

namespace pelagon {

namespace {

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

// Rounds to whole tenths for the int16_t device-mode fields: 215.9 mm becomes 2159. The clamp
// keeps the cast in range and turns the -1 by -1 of a default-constructed QSizeF into 0, which
// PageSizeOf() takes as no size given.
int16_t ToTenths(qreal millimetres) {
    const long double tenths = std::nearbyint(static_cast<long double>(millimetres) * 10.0L);
    return static_cast<int16_t>(std::clamp<long double>(tenths, 0.0L, 32767.0L));
}

// Three device-mode codes stand for Qt's four modes, so DuplexAuto is folded into long-edge and
// QtDuplex() never gives it back.
int16_t DuplexCode(QPrinter::DuplexMode mode) {
    switch (mode) {
        case QPrinter::DuplexLongSide:
        case QPrinter::DuplexAuto:
            return DMDUP_VERTICAL;
        case QPrinter::DuplexShortSide:
            return DMDUP_HORIZONTAL;
        default:
            return DMDUP_SIMPLEX;
    }
}

QPrinter::DuplexMode QtDuplex(int16_t code) {
    switch (code) {
        case DMDUP_VERTICAL:
            return QPrinter::DuplexLongSide;
        case DMDUP_HORIZONTAL:
            return QPrinter::DuplexShortSide;
        default:
            return QPrinter::DuplexNone;
    }
}

// DMBIN_ codes 1 to 11 follow Qt's sources from OnlyOne; 14 and 15 are Cassette
// and FormSource.
std::optional<QPrinter::PaperSource> QtSource(int16_t code) {
    // The two numberings run one apart: DMBIN_AUTO is 7 and QPrinter::Auto is 6. Codes 12 and 13
    // match no branch and end in nullopt, which leaves the printer's source alone.
    if (code >= DMBIN_UPPER && code <= DMBIN_LARGECAPACITY) {
        return static_cast<QPrinter::PaperSource>(code - 1);
    }
    if (code == DMBIN_CASSETTE) {
        return QPrinter::Cassette;
    }
    if (code == DMBIN_FORMSOURCE) {
        return QPrinter::FormSource;
    }
    return std::nullopt;
}

// A standard paper by its Windows code, else the device mode's own size.
std::optional<QPageSize> PageSizeOf(const DEVMODE& dm) {
    // The code counts only when dmFields marks it as set. DMPAPER_USER names no standard size, and
    // a code Qt does not know comes back as Custom; both go on to the explicit width and length.
    if ((dm.dmFields & DM_PAPERSIZE) != 0 && dm.dmPaperSize > 0 && dm.dmPaperSize != DMPAPER_USER) {
        const QPageSize::PageSizeId id = QPageSize::id(dm.dmPaperSize);
        if (id != QPageSize::Custom) {
            return QPageSize(id);
        }
    }
    // Both sides must be given, in tenths: 2100 by 2970 makes 210 x 297 mm. ExactMatch keeps Qt
    // from replacing a nearly standard size with the standard one.
    if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
        return QPageSize(QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    return std::nullopt;
}

// Lays a device mode over the printer's own settings; null leaves them as they are. Metrics() and
// the print job both come through here, so a page is measured and printed with the same settings.
void ApplyDevMode(QPrinter& printer, const DEVMODE* dm) {
    if (dm == nullptr) {
        return;
    }
    if (const std::optional<QPageSize> size = PageSizeOf(*dm)) {
        printer.setPageSize(*size);
    }
    printer.setPageOrientation(dm->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    if ((dm->dmFields & DM_COPIES) != 0) {
        printer.setCopyCount(std::max<int>(1, dm->dmCopies));
    }
    if ((dm->dmFields & DM_DUPLEX) != 0) {
        printer.setDuplex(QtDuplex(dm->dmDuplex));
    }
    if ((dm->dmFields & DM_DEFAULTSOURCE) != 0) {
        // Driver-defined sources (256 and up) have no Qt counterpart.
        if (const auto source = QtSource(static_cast<int16_t>(dm->dmDefaultSource & 0xFF))) {
            printer.setPaperSource(*source);
        }
    }
}

// The name CUPS knows a page size by: the PPD key of a standard size, else an
// exact custom size.
QString MediaName(const QPageSize& size) {
    if (size.id() != QPageSize::Custom && !size.key().isEmpty()) {
        return size.key();
    }
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // One decimal is as fine as a device mode stores: 100 by 150.5 mm becomes
    // Custom.100.0x150.5mm.
    return QString("Custom.%1x%2mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1);
}

QString SidesName(QPrinter::DuplexMode mode) {
    switch (mode) {
        case QPrinter::DuplexLongSide:
            return "two-sided-long-edge";
        case QPrinter::DuplexShortSide:
            return "two-sided-short-edge";
        default:
            return "one-sided";
    }
}

// Pages are rendered into a private PDF laid out like the printer's own page
// (size, orientation, margins, resolution) and handed to CUPS only when the job
// ends, so that an aborted job never reaches the queue.
class QtPrintJob : public PrintJob {
public:
    // Two printers take part: native is the real queue and only resolves the settings, while
    // printer_ writes the PDF that is painted on. A failure raises EPrinter before the queue has
    // received anything.
    QtPrintJob(const QPrinterInfo& info, const DEVMODE* dm, const std::string& title)
        : queue_(info.printerName()),
          title_(ToQ(title)),
          file_(QDir::tempPath() + "/pelagon-job-XXXXXX.pdf") {
        QPrinter native(info, QPrinter::HighResolution);
        native.setFullPage(false);
        ApplyDevMode(native, dm);
        // Read back from native, so the printer's own values count where the device mode sets
        // none. End() passes both to lp; the PDF holds the pages once, however many copies are
        // wanted.
        copies_ = native.copyCount();
        duplex_ = native.duplex();
        // Opening creates the file and fixes the unique name that fileName() returns below. It is
        // closed again because QPrinter opens it by name; the file itself stays until file_ is
        // destroyed.
        if (!file_.open()) {
            throw EPrinter(kPrinterNotValid);
        }
        file_.close();
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(file_.fileName());
        // Resolution and layout are taken from the real queue so that the PDF's device pixels and
        // margins agree with it. Both must be in place before begin() starts the first page.
        printer_.setResolution(native.resolution());
        printer_.setPageLayout(native.pageLayout());
        printer_.setFullPage(false);
        printer_.setDocName(title_);
        printer_.setCreator("Pelagon");
        if (!painter_.begin(&printer_)) {
            throw EPrinter(kPrinterNotValid);
        }
    }

    // A job dropped without End() or Abort() only closes its PDF here; lp is run by End() alone,
    // so nothing is queued.
    ~QtPrintJob() override {
        if (painter_.isActive()) {
            painter_.end();
        }
    }

    QPainter* Painter() override { return &painter_; }
    void NewPage() override { printer_.newPage(); }
    void Abort() override { painter_.end(); }

    void End() override {
        // Ending the painter writes out the rest of the PDF, so it has to come before lp reads the
        // file.
        painter_.end();
        // The arguments go to lp as a list, without a shell, so a title with spaces stays one
        // argument. The media name is read from the PDF's own layout, so the sheet requested is
        // the size that was painted.
        const QStringList args = {"-d",
                                  queue_,
                                  "-t",
                                  title_,
                                  "-n",
                                  QString::number(std::max(1, copies_)),
                                  "-o",
                                  "media=" + MediaName(printer_.pageLayout().pageSize()),
                                  "-o",
                                  "sides=" + SidesName(duplex_),
                                  file_.fileName()};
        QProcess lp;
        lp.start("lp", args);
        // Blocks for up to 60 seconds; false also covers an lp that could not be started. The
        // error carries what lp wrote to its error output, or kPrinterNotValid if it wrote
        // nothing.
        if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit ||
            lp.exitCode() != 0) {
            const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            throw EPrinter(why.isEmpty() ? std::string(kPrinterNotValid) : why.toStdString());
        }
    }

private:
    QString queue_;
    QString title_;
    // Declared before printer_ and painter_ and so destroyed after them: the file is removed only
    // once nothing writes to it.
    QTemporaryFile file_;
    int copies_ = 1;
    QPrinter::DuplexMode duplex_ = QPrinter::DuplexNone;
    QPrinter printer_{QPrinter::HighResolution};
    QPainter painter_;
};

// Keeps no state of its own. Calls that take a device look the queue up by name each time and
// raise EPrinter if it is unknown or CUPS is unreachable; the two name queries then answer with
// nothing.
class QtPrinterBackend : public PrinterBackend {
public:
    std::vector<std::string> PrinterNames() override {
        std::vector<std::string> names;
        if (!CupsReachable()) {
            return names;
        }
        for (const QString& name : QPrinterInfo::availablePrinterNames()) {
            names.push_back(name.toStdString());
        }
        return names;
    }

    std::optional<std::string> DefaultPrinterName() override {
        if (!CupsReachable()) {
            return std::nullopt;
        }
        const QString name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty()) {
            return std::nullopt;
        }
        return name.toStdString();
    }

    PrinterDriverInfo DriverInfo(const std::string& device) override {
        const QPrinterInfo info = Info(device);
        return {info.makeAndModel().toStdString(), "cups:" + device};
    }

    std::optional<DEVMODE> DefaultDevMode(const std::string& device) override {
        const QPrinterInfo info = Info(device);
        DEVMODE dm;
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                      DM_DEFAULTSOURCE;
        const QList<QPrinter::DuplexMode> duplex = info.supportedDuplexModes();
        // The duplex bit is set only if the queue lists a mode besides single-sided; without it
        // ApplyDevMode() ignores dmDuplex.
        if (std::any_of(duplex.begin(), duplex.end(),
                        [](QPrinter::DuplexMode m) { return m != QPrinter::DuplexNone; })) {
            dm.dmFields |= DM_DUPLEX;
        }
        const QPageSize size = info.defaultPageSize();
        const int code = size.isValid() ? size.windowsId() : 0;
        // A size without a Windows code is stored as DMPAPER_USER, and the width and length below
        // then carry the paper. A4 gives code 9 with 2100 by 2970.
        dm.dmPaperSize =
            static_cast<int16_t>(code > 0 && code < DMPAPER_USER ? code : DMPAPER_USER);
        const QSizeF mm = size.isValid() ? size.size(QPageSize::Millimeter) : QSizeF();
        dm.dmPaperWidth = ToTenths(mm.width());
        dm.dmPaperLength = ToTenths(mm.height());
        dm.dmOrientation = DMORIENT_PORTRAIT;
        dm.dmCopies = 1;
        dm.dmDefaultSource = DMBIN_AUTO;
        dm.dmDuplex = DuplexCode(info.defaultDuplexMode());
        QPrinter printer(info, QPrinter::HighResolution);
        dm.dmPrintQuality = static_cast<int16_t>(printer.resolution());
        dm.dmYResolution = dm.dmPrintQuality;
        return dm;
    }

    int32_t PaperCount(const std::string& device) override {
        // Counted from the filtered list so that count and list agree. An unknown device raises
        // EPrinter here instead of giving a negative count.
        return static_cast<int32_t>(PaperList(device).size());
    }

    std::vector<uint16_t> PaperList(const std::string& device) override {
        std::vector<uint16_t> codes;
        for (const QPageSize& size : Info(device).supportedPageSizes()) {
            const int code = size.windowsId();
            // A size without a Windows code cannot be listed, and the upper bound keeps the cast
            // to uint16_t from wrapping.
            if (code <= 0 || code > 0xFFFF) {
                continue;
            }
            const auto c = static_cast<uint16_t>(code);
            if (std::find(codes.begin(), codes.end(), c) == codes.end()) {
                codes.push_back(c);
            }
        }
        return codes;
    }

    DeviceMetrics Metrics(const std::string& device, const DEVMODE* devMode) override {
        QPrinter printer(Info(device), QPrinter::HighResolution);
        // With full page off, pageRect() leaves out the margins and so gives the printable area.
        printer.setFullPage(false);
        ApplyDevMode(printer, devMode);
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        DeviceMetrics m;
        m.DpiX = printer.logicalDpiX();
        m.DpiY = printer.logicalDpiY();
        m.PhysicalWidth = static_cast<int32_t>(std::nearbyint(paper.width()));
        m.PhysicalHeight = static_cast<int32_t>(std::nearbyint(paper.height()));
        // Offsets run from the sheet's corner to the printable corner: a page at 49.6 on a sheet
        // at 0 gives 50.
        m.OffsetX = static_cast<int32_t>(std::nearbyint(page.left() - paper.left()));
        m.OffsetY = static_cast<int32_t>(std::nearbyint(page.top() - paper.top()));
        m.PrintableWidth = static_cast<int32_t>(std::nearbyint(page.width()));
        m.PrintableHeight = static_cast<int32_t>(std::nearbyint(page.height()));
        return m;
    }

    std::unique_ptr<PrintJob> StartJob(const std::string& device, const DEVMODE* devMode,
                                       const std::string& title) override {
        return std::make_unique<QtPrintJob>(Info(device), devMode, title);
    }

private:
    static QPrinterInfo Info(const std::string& device) {
        // If CUPS does not answer, Qt is not asked; the null info then raises the same error as an
        // unknown queue.
        const QPrinterInfo info =
            CupsReachable() ? QPrinterInfo::printerInfo(ToQ(device)) : QPrinterInfo();
        if (info.isNull()) {
            throw EPrinter(kPrinterNotValid);
        }
        return info;
    }
};

}  // namespace

std::shared_ptr<PrinterBackend> MakeQtPrinterBackend() {
    return std::make_shared<QtPrinterBackend>();
}

}  // namespace pelagon
