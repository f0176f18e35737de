#pragma once
// Finds the preview's page on a screenshot: a pure white sheet with a one-pixel
// black frame and a two-pixel black shadow along its right and bottom edges.
#include <QImage>
#include <QRect>
#include <cstdint>
#include <optional>

namespace pelagon::e2e {

struct SheetProbe {
    QRect Sheet;            // inside the frame
    bool Framed = false;    // black frame on all four sides
    bool Shadowed = false;  // black shadow right and bottom, past the frame
    int64_t InkPixels = 0;  // pixels inside the sheet that are not white
    int32_t BandWidth = 0;  // the widest run of the report's blue band
};

// Looks inside area (the preview control's part of the screen).
std::optional<SheetProbe> ProbeSheet(const QImage& screen, const QRect& area);

}  // namespace pelagon::e2e
