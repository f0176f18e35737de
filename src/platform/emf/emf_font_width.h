#pragma once
// The average character width GDI matches lfWidth against (tmAveCharWidth).
#include <QRawFont>

namespace pelagon::emf {

// The weighted average advance of the lower-case letters and the space, in pixels
// at face's size: the OS/2 xAvgCharWidth of Arial, Times New Roman and Courier New.
// Their Liberation substitutes average over all their glyphs instead (1208 units
// against Arial's 904), so their own figure would condense text that asks for its
// normal width. Cached per face.
double GdiAverageCharWidth(const QRawFont& face);

}  // namespace pelagon::emf
