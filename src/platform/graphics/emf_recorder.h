#pragma once
// Collects the records of one picture and closes it: EMR_EOF, then the
// EMR_HEADER in front with the bounds, the frame, the reference device and the
// record, byte and handle counts.
#include <cstdint>
#include <vector>

namespace pelagon {

// The reference device when there is none: a nominal screen of 20 x 15 inches
// at the screen's pixels per inch (1920 x 1440 pixels at 96), 508 x 381 mm, so
// that its millimetres per pixel are exactly those of the screen's resolution.
inline constexpr int32_t kReferenceWidthInches = 20;
inline constexpr int32_t kReferenceHeightInches = 15;

class TEmfRecorder {
public:
    // The picture's size in pixels of a device with pixelsPerInch.
    TEmfRecorder(int32_t widthPixels, int32_t heightPixels, int32_t pixelsPerInch);

    void Append(std::vector<uint8_t> record);
    // The lowest free object-table slot (slot 0 is the metafile's own).
    uint32_t AllocateHandle();
    void ReleaseHandle(uint32_t index);
    // Widens the picture's bounds by an inclusive box in device pixels.
    void IncludeBounds(int64_t left, int64_t top, int64_t right, int64_t bottom);
    int32_t PixelsPerInch() const { return pixelsPerInch_; }

    // The complete byte image: header, records, EMR_EOF. The recorder is spent.
    std::vector<uint8_t> Finish();

private:
    std::vector<uint8_t> Header(uint32_t totalBytes, uint32_t totalRecords) const;

    std::vector<uint8_t> body_;
    uint32_t records_ = 0;
    std::vector<bool> slots_{true};  // slot 0 taken
    uint32_t handles_ = 1;
    bool anyBounds_ = false;
    int64_t boundsL_ = 0, boundsT_ = 0, boundsR_ = -1, boundsB_ = -1;
    int32_t width_;
    int32_t height_;
    int32_t pixelsPerInch_;
};

}  // namespace pelagon
