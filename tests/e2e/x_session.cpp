/*
 * Drives the X server through short-lived child processes, one for each query, input or
 * screenshot. The window queries and input functions go through RunTool, which turns a failure
 * into an empty result; the two wait functions call it repeatedly until the search result changes
 * or time runs out. A window is passed around as the id text that xdotool printed. The input
 * functions drop the tool's result, so callers learn of a lost click or key only from what the
 * screen shows next.
 */
#include "x_session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <stdexcept>

namespace pelagon::e2e {

std::optional<QString> RunTool(const QString& program, const QStringList& arguments,
                               int32_t timeoutMs) {
    QProcess tool;
    tool.start(program, arguments);
    // This is false for a program that could not start as well as for one that is too slow. The
    // second wait reaps the killed process before the QProcess is destroyed.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

std::optional<QString> WaitForWindow(const QString& title, int32_t timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // xdotool matches names as regular expressions, so the anchors demand the whole title; special
    // characters in title would act as pattern characters.
    const QString pattern = "^" + title + "$";
    while (clock.elapsed() < timeoutMs) {
        std::optional<QString> found =
            RunTool("xdotool", {"search", "--onlyvisible", "--name", pattern});
        if (found && !found->trimmed().isEmpty()) {
            // The search prints one id per line; with several matches the first is taken.
            return found->trimmed().split('\n').first();
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

bool WaitForNoWindow(const QString& title, int32_t timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    const QString pattern = "^" + title + "$";
    while (clock.elapsed() < timeoutMs) {
        std::optional<QString> found =
            RunTool("xdotool", {"search", "--onlyvisible", "--name", pattern});
        // xdotool search fails when nothing matches.
        if (!found || found->trimmed().isEmpty()) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QRect WindowGeometry(const QString& window) {
    std::optional<QString> shell = RunTool("xdotool", {"getwindowgeometry", "--shell", window});
    if (!shell) {
        throw std::runtime_error("xdotool getwindowgeometry failed");
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : shell->split('\n')) {
        // Lines have the form WIDTH=800, and section returns what follows the first equals sign. A
        // key that is absent leaves its value at 0.
        const QString value = line.section('=', 1);
        if (line.startsWith("X="))
            x = value.toInt();
        if (line.startsWith("Y="))
            y = value.toInt();
        if (line.startsWith("WIDTH="))
            w = value.toInt();
        if (line.startsWith("HEIGHT="))
            h = value.toInt();
    }
    return QRect(x, y, w, h);
}

void MovePointer(int32_t x, int32_t y) {
    // With --sync xdotool returns only after the pointer has moved, so the button press in Click
    // lands at the new place.
    RunTool("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y)});
}

void Click(int32_t x, int32_t y) {
    MovePointer(x, y);
    RunTool("xdotool", {"click", "1"});
}

void Key(const QString& keys) {
    RunTool("xdotool", {"key", "--delay", "30", keys});
}

void Type(const QString& text) {
    RunTool("xdotool", {"type", "--delay", "10", text});
}

QImage Screenshot() {
    QProcess import;
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(10000)) {
        import.kill();
        import.waitForFinished();
        // The null image is the failure signal here; nothing is thrown.
        return {};
    }
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

}  // namespace pelagon::e2e
