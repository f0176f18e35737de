#include "platform/system/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/errors.h"

namespace pelagon {

std::string TemporaryFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env != nullptr && *env != '\0') ? env : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string CreateUniqueTemporaryFile(const std::string& folder, const std::string& prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string dir = folder.empty() ? TemporaryFolder() : folder;
    if (dir.back() != '/') {
        dir += '/';
    }
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[17];
        std::snprintf(unique, sizeof unique, "%016llx",
                      static_cast<unsigned long long>(random()));
        const std::string name = dir + prefix + unique + ".tmp";
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        lastError = errno;
        if (lastError != EEXIST) {
            break;
        }
    }
    throw EFCreateError(CannotCreateFileMessage(dir + prefix, lastError));
}

void DeleteFileQuietly(const std::string& fileName) {
    if (!fileName.empty()) {
        ::unlink(fileName.c_str());
    }
}

}  // namespace pelagon
