#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/streams/stream.h"

namespace pelagon {

enum class TFileMode {
    Create,          // created, or emptied if it exists; read-write; not shared
    OpenRead,        // existing file, read only; others may still read and write it
    OpenReadWrite,   // existing file, read and write
};

// A stream on a file. Opening failures raise EFOpenError ("Cannot open file")
// or, in create mode, EFCreateError ("Cannot create file"), with the file's
// full name and the system's text for the error.
//
// Small reads go through one read-ahead buffer: the page decoder reads one byte
// per call and the page walk four, and a system call for each would dominate.
// Writes go straight to the file, so that their failures reach the writer.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int32_t ReadBytes(void* buffer, int32_t count) override;
    int32_t WriteBytes(const void* buffer, int32_t count) override;
    int32_t SeekPosition(int32_t offset, uint16_t origin) override;
    void SetSize(int32_t size) override;

    // Flushes the file's data to the disk; raises EWriteError when that fails.
    void FlushToDisk();
    const std::string& FileName() const { return fileName_; }
    int Handle() const { return fd_; }

private:
    static constexpr int32_t kBufferSize = 65536;
    static constexpr int32_t kMinReadAhead = 512;

    bool FillReadBuffer();
    int64_t FileSize();

    std::string fileName_;
    int fd_ = -1;
    int64_t position_ = 0;
    // Bytes of the file read ahead from bufferStart_.
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t bufferStart_ = 0;
    int32_t bufferLength_ = 0;
    int32_t readAhead_ = kMinReadAhead;
};

}  // namespace pelagon
