#pragma once
// The X server of the end-to-end tests and the tools that act on it: xdotool
// for input and window queries, ImageMagick's import for screenshots.
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace pelagon::e2e {

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QString> RunTool(const QString& program, const QStringList& arguments,
                               int32_t timeoutMs = 10000);

// The first visible window whose title is exactly title, waited for.
std::optional<QString> WaitForWindow(const QString& title, int32_t timeoutMs);
// True once no visible window has that title.
bool WaitForNoWindow(const QString& title, int32_t timeoutMs);
// The window's place on the root window.
QRect WindowGeometry(const QString& window);

void MovePointer(int32_t x, int32_t y);
void Click(int32_t x, int32_t y);
void Key(const QString& keys);
void Type(const QString& text);

QImage Screenshot();

}  // namespace pelagon::e2e
