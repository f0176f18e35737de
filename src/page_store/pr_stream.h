#pragma once
// The byte stream that holds the stored pages of one document. It starts in
// memory and moves once, whole, into a temporary file when a write leaves more
// than its threshold; or it reads an existing report file in place.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/streams/file_stream.h"
#include "platform/streams/memory_stream.h"
#include "platform/streams/stream.h"
#include "platform/sync/recursive_lock.h"

namespace pelagon {

class TPRStream : public TStream {
public:
    // The block size of CopyAllTo.
    static constexpr int32_t kCopyBlockSize = 10240;

    // A new, empty stream held in memory; position 0.
    static std::unique_ptr<TPRStream> CreateInMemory(int32_t threshold);
    // A read-only stream over an existing file (others may still read and
    // write it); raises EFOpenError when the file cannot be opened.
    static std::unique_ptr<TPRStream> CreateOnFile(const std::string& fileName);

    // Deletes the spill file, if any; a file given to CreateOnFile stays.
    ~TPRStream() override;
    TPRStream(const TPRStream&) = delete;
    TPRStream& operator=(const TPRStream&) = delete;

    int32_t ReadBytes(void* buffer, int32_t count) override;
    // Spills into a temporary file when the data then exceeds the threshold.
    int32_t WriteBytes(const void* buffer, int32_t count) override;
    int32_t SeekPosition(int32_t offset, uint16_t origin) override;

    // Writes the whole content, from offset 0, into destination at its
    // position, in blocks of kCopyBlockSize; leaves this stream at its end.
    // A destination that takes fewer bytes raises EWriteError, a failing read
    // of this stream EReadError.
    void CopyAllTo(TStream& destination);

    bool IsHeldInMemory() const { return HeldInMemory; }
    int32_t GetSpillThreshold() const { return SpillThreshold; }
    // The temporary file's full name once spilled; empty before and for a
    // stream on an existing file.
    const std::string& GetSpillFileName() const { return SpillFileName; }

protected:
    struct InMemory {
        int32_t threshold;
    };
    struct OnFile {
        std::string fileName;
    };
    // Protected so that tests can observe the stream's calls in a subclass.
    explicit TPRStream(InMemory how);
    explicit TPRStream(OnFile how);

private:
    void Spill();

    TRecursiveLock Guard;
    std::unique_ptr<TMemoryStream> MemoryBuffer;
    std::string SpillFileName;
    std::unique_ptr<TFileStream> SpillFile;
    bool HeldInMemory = false;
    int32_t SpillThreshold = 0;
};

// A new, empty, private file in the system's temporary folder whose name
// begins with "PRP"; returns its full name. Raises EFCreateError on failure.
std::string MakeSpillFileName();

}  // namespace pelagon
