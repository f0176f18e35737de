#include "platform/streams/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/errors.h"

namespace pelagon {

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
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
        const int err = errno;
        if (mode == TFileMode::Create) {
            throw EFCreateError(CannotCreateFileMessage(fileName, err));
        }
        throw EFOpenError(CannotOpenFileMessage(fileName, err));
    }
    struct stat st {};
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

int32_t TFileStream::ReadBytes(void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A failing read reports what it got so far; -1 only when nothing came.
            return done > 0 ? done : (n < 0 ? -1 : 0);
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t TFileStream::WriteBytes(const void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return done > 0 ? done : -1;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t TFileStream::SeekPosition(int32_t offset, uint16_t origin) {
    int whence = SEEK_SET;
    switch (origin) {
        case soFromBeginning: whence = SEEK_SET; break;
        case soFromCurrent: whence = SEEK_CUR; break;
        case soFromEnd: whence = SEEK_END; break;
        default: return -1;
    }
    const off_t r = ::lseek(fd_, offset, whence);
    if (r < 0) {
        return -1;
    }
    if (r > std::numeric_limits<int32_t>::max()) {
        throw ERangeError();
    }
    return static_cast<int32_t>(r);
}

void TFileStream::SetSize(int32_t size) {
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
