#pragma once
// What the printing tests read of the PDFs that the cups-pdf queue writes.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QThread>
#include <optional>
#include <string>

namespace pelagon::testing {

struct PdfInfo {
    int Pages = 0;
    double Width = 0;  // points
    double Height = 0;
    int Rotation = 0;
    QString Title;
};

// pdfinfo's view of a file; nothing when pdfinfo cannot read it.
inline std::optional<PdfInfo> ReadPdfInfo(const QString& file) {
    QProcess p;
    p.start("pdfinfo", {file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return std::nullopt;
    }
    PdfInfo info;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split('\n')) {
        const QString value = line.section(':', 1).trimmed();
        if (line.startsWith("Pages:")) {
            info.Pages = value.toInt();
        } else if (line.startsWith("Title:")) {
            info.Title = value;
        } else if (line.startsWith("Page rot:")) {
            info.Rotation = value.toInt();
        } else if (line.startsWith("Page size:")) {
            const QRegularExpressionMatch m =
                QRegularExpression(R"(([\d.]+) x ([\d.]+))").match(value);
            if (m.hasMatch()) {
                info.Width = m.captured(1).toDouble();
                info.Height = m.captured(2).toDouble();
            }
        }
    }
    return info;
}

// The name of the PDF in folder whose title holds title, once it has arrived
// (up to a minute).
inline std::optional<QString> AwaitPdf(const std::string& folder, const QString& title) {
    const QDir dir(QString::fromStdString(folder));
    for (int i = 0; i < 240; ++i) {
        for (const QString& f : dir.entryList({"*.pdf"}, QDir::Files)) {
            const std::optional<PdfInfo> info = ReadPdfInfo(dir.filePath(f));
            if (info && info->Title.contains(title)) {
                return f;
            }
        }
        QThread::msleep(250);
    }
    return std::nullopt;
}

}  // namespace pelagon::testing
