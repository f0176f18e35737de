/*
 * Implements a byte stream on a POSIX file descriptor. It keeps its own 64-bit position and passes
 * it to pread and pwrite, so the descriptor's offset plays no part. Reads first use what the
 * buffer holds at the position; a remainder of at least a full buffer is then read directly, and a
 * smaller one refills the buffer. Writing and resizing empty the buffer, because its bytes may no
 * longer match the file. Reads and writes report failure as -1 or a short count, while opening,
 * resizing and flushing raise.
 */
#include "platform/streams/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/errors.h"

namespace pelagon {

namespace {

// pread/pwrite until done; the count moved, or -1 when nothing moved and the call failed.
int64_t ReadAt(int fd, uint8_t* out, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file. Bytes already moved take precedence over an error, so the
        // caller gets a short count.
        if (n <= 0) {
            return done > 0 ? done : (n < 0 ? -1 : 0);
        }
        done += n;
    }
    return done;
}

int64_t WriteAt(int fd, const uint8_t* in, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, in + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Unlike in ReadAt, a call that moves nothing counts as a failure even when it returns
        // zero.
        if (n <= 0) {
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : fileName_(fileName), buffer_(new uint8_t[kBufferSize]) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case TFileMode::OpenRead: flags |= O_RDONLY; break;
        case TFileMode::OpenReadWrite: flags |= O_RDWR; break;
    }
    do {
        fd_ = ::open(fileName.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // Saved at once, because building the message could change errno.
        const int err = errno;
        if (mode == TFileMode::Create) {
            throw EFCreateError(CannotCreateFileMessage(fileName, err));
        }
        throw EFOpenError(CannotOpenFileMessage(fileName, err));
    }
    struct stat st {};
    // open accepts a directory for reading, so it is turned away here. The descriptor is closed by
    // hand because the destructor does not run when the constructor throws.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (mode == TFileMode::Create) {
            throw EFCreateError(CannotCreateFileMessage(fileName, EISDIR));
        }
        throw EFOpenError(CannotOpenFileMessage(fileName, EISDIR));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool TFileStream::FillReadBuffer() {
    // Reading on from where the buffer ended grows the read-ahead; a jump (the
    // page walk's hops between records) starts small again.
    const bool sequential = bufferLength_ > 0 && position_ == bufferStart_ + bufferLength_;
    // Sequential fills ask for 512, 1024, 2048 bytes and so on; the eighth in a row reaches the
    // limit of 65536.
    readAhead_ = sequential ? std::min(readAhead_ * 2, kBufferSize) : kMinReadAhead;
    const int64_t n = ReadAt(fd_, buffer_.get(), readAhead_, position_);
    bufferStart_ = position_;
    // A failed read leaves the buffer empty, so older bytes cannot be served under the new start.
    bufferLength_ = n > 0 ? static_cast<int32_t>(n) : 0;
    return n >= 0;
}

int64_t TFileStream::FileSize() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        return -1;
    }
    return st.st_size;
}

int32_t TFileStream::ReadBytes(void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const int64_t inBuffer = position_ - bufferStart_;
        // With 512 bytes buffered from offset 1000, position 1500 leaves 12 to copy; a larger
        // request goes round the loop for the rest.
        if (inBuffer >= 0 && inBuffer < bufferLength_) {
            const int32_t n = static_cast<int32_t>(
                std::min<int64_t>(count - done, bufferLength_ - inBuffer));
            std::memcpy(out + done, buffer_.get() + inBuffer, static_cast<size_t>(n));
            done += n;
            position_ += n;
            continue;
        }
        if (count - done >= kBufferSize) {
            // Large reads go straight to the caller's buffer.
            const int64_t n = ReadAt(fd_, out + done, count - done, position_);
            if (n < 0) {
                return done > 0 ? done : -1;
            }
            done += static_cast<int32_t>(n);
            position_ += n;
            // ReadAt has already tried for everything that was left, so a short count is final for
            // this call.
            break;
        }
        if (!FillReadBuffer()) {
            return done > 0 ? done : -1;
        }
        if (bufferLength_ == 0) {
            break;  // the end of the file
        }
    }
    return done;
}

int32_t TFileStream::WriteBytes(const void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    // Writes go straight to the file, so that a full disk reaches the writer
    // at once; only what was read before and may be overwritten is dropped.
    bufferLength_ = 0;
    const int64_t n = WriteAt(fd_, static_cast<const uint8_t*>(buffer), count, position_);
    if (n < 0) {
        return -1;
    }
    // After a partial write the position moves by what was written, and the short count makes
    // WriteBuffer raise EWriteError.
    position_ += n;
    return static_cast<int32_t>(n);
}

// Moves only the stored position. A target past the end of the file is accepted; one before the
// start returns -1 and one above 2147483647 raises, both leaving the position as it was.
int32_t TFileStream::SeekPosition(int32_t offset, uint16_t origin) {
    int64_t base = 0;
    switch (origin) {
        case soFromBeginning: base = 0; break;
        case soFromCurrent: base = position_; break;
        case soFromEnd: {
            const int64_t size = std::max(FileSize(), int64_t{0});
            base = size;
            break;
        }
        default: return -1;
    }
    const int64_t target = base + offset;
    if (target < 0) {
        return -1;
    }
    if (target > std::numeric_limits<int32_t>::max()) {
        throw ERangeError();
    }
    position_ = target;
    return static_cast<int32_t>(target);
}

// A negative size leaves the file alone. The position is not pulled back when the file shrinks, so
// it may then lie past the end.
void TFileStream::SetSize(int32_t size) {
    bufferLength_ = 0;
    if (size >= 0 && ::ftruncate(fd_, size) != 0) {
        throw EWriteError();
    }
}

void TFileStream::FlushToDisk() {
    if (::fsync(fd_) != 0) {
        throw EWriteError();
    }
}

}  // namespace pelagon
