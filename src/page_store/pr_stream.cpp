#include "page_store/pr_stream.h"

#include <array>

#include "platform/errors.h"
#include "platform/system/temp_files.h"

namespace pelagon {

std::unique_ptr<TPRStream> TPRStream::CreateInMemory(int32_t threshold) {
    return std::unique_ptr<TPRStream>(new TPRStream(InMemory{threshold}));
}

std::unique_ptr<TPRStream> TPRStream::CreateOnFile(const std::string& fileName) {
    return std::unique_ptr<TPRStream>(new TPRStream(OnFile{fileName}));
}

TPRStream::TPRStream(InMemory how)
    : MemoryBuffer(std::make_unique<TMemoryStream>()),
      HeldInMemory(true),
      SpillThreshold(how.threshold) {}

TPRStream::TPRStream(OnFile how)
    : SpillFile(std::make_unique<TFileStream>(how.fileName, TFileMode::OpenRead)) {}

TPRStream::~TPRStream() {
    TLockHolder hold(Guard);
    if (HeldInMemory) {
        MemoryBuffer.reset();
    } else {
        SpillFile.reset();
        DeleteFileQuietly(SpillFileName);
    }
}

int32_t TPRStream::ReadBytes(void* buffer, int32_t count) {
    TLockHolder hold(Guard);
    // Direct calls: the coder comes here once per coded byte.
    if (HeldInMemory) {
        return MemoryBuffer->TMemoryStream::ReadBytes(buffer, count);
    }
    return SpillFile->TFileStream::ReadBytes(buffer, count);
}

int32_t TPRStream::WriteBytes(const void* buffer, int32_t count) {
    TLockHolder hold(Guard);
    if (!HeldInMemory) {
        return SpillFile->TFileStream::WriteBytes(buffer, count);
    }
    const int32_t n = MemoryBuffer->TMemoryStream::WriteBytes(buffer, count);
    // The test looks at the size only, after every write, whatever its size.
    if (static_cast<int64_t>(MemoryBuffer->DataSize()) > static_cast<int64_t>(SpillThreshold)) {
        Spill();
    }
    return n;
}

int32_t TPRStream::SeekPosition(int32_t offset, uint16_t origin) {
    TLockHolder hold(Guard);
    if (HeldInMemory) {
        return MemoryBuffer->SeekPosition(offset, origin);
    }
    return SpillFile->SeekPosition(offset, origin);
}

// Moves the whole memory data into a new temporary file in one write. On any
// failure the data stays in memory, the half-made file is removed, and the
// error goes to the writer; the next write tries again with a new name.
void TPRStream::Spill() {
    std::string name;
    std::unique_ptr<TFileStream> file;
    try {
        name = MakeSpillFileName();
        file = std::make_unique<TFileStream>(name, TFileMode::Create);
        file->WriteBuffer(MemoryBuffer->Memory(), MemoryBuffer->DataSize());
        // Keep the stream's position where the memory data had it: at the
        // end after a growing write, but a retried spill may come from a
        // write inside the data.
        file->SeekPosition(MemoryBuffer->SeekPosition(0, soFromCurrent), soFromBeginning);
    } catch (...) {
        file.reset();
        DeleteFileQuietly(name);
        throw;
    }
    SpillFileName = std::move(name);
    SpillFile = std::move(file);
    MemoryBuffer.reset();
    HeldInMemory = false;
}

void TPRStream::CopyAllTo(TStream& destination) {
    TLockHolder hold(Guard);
    std::array<uint8_t, kCopyBlockSize> block;
    SeekPosition(0, soFromBeginning);
    for (;;) {
        const int32_t n = ReadBytes(block.data(), kCopyBlockSize);
        if (n < 0) {
            // A copy that silently stopped short would pass for a whole one.
            throw EReadError();
        }
        if (n == 0) {
            break;
        }
        destination.WriteBuffer(block.data(), n);
    }
}

std::string MakeSpillFileName() {
    return CreateUniqueTemporaryFile(TemporaryFolder(), "PRP");
}

}  // namespace pelagon
