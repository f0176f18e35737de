#pragma once
#include <cstdint>
#include <vector>

#include "platform/streams/stream.h"

namespace pelagon {

// A stream held in memory. Growth past 2^31 - 1 bytes, or an allocation that
// fails, raises EStreamError "Out of memory while expanding memory stream".
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    int32_t ReadBytes(void* buffer, int32_t count) override;
    int32_t WriteBytes(const void* buffer, int32_t count) override;
    int32_t SeekPosition(int32_t offset, uint16_t origin) override;
    void SetSize(int32_t size) override;

    void Clear();
    const uint8_t* Memory() const { return data_.data(); }
    uint8_t* Memory() { return data_.data(); }
    int32_t DataSize() const { return static_cast<int32_t>(data_.size()); }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    void Reserve(int64_t size);

    std::vector<uint8_t> data_;
    int32_t position_ = 0;
};

}  // namespace pelagon
