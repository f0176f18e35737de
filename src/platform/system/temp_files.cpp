/*
 * Finds the temporary folder and creates uniquely named files in it or in a given folder. The
 * raising variant wraps the one that returns an error number. Both close the new file and hand
 * back only its name, so the caller opens it again and removes it when done.
 */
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

int TryCreateUniqueTemporaryFile(const std::string& folder, const std::string& prefix,
                                 std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string dir = folder.empty() ? TemporaryFolder() : folder;
    if (dir.back() != '/') {
        dir += '/';
    }
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Sixteen hexadecimal digits for the 64-bit number, plus the terminating zero.
        char unique[17];
        std::snprintf(unique, sizeof unique, "%016llx", static_cast<unsigned long long>(random()));
        const std::string candidate = dir + prefix + unique + ".tmp";
        const int fd =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            name = candidate;
            return 0;
        }
        lastError = errno;
        // Only a name already taken is worth another try; an error such as a missing folder would
        // come back each time. After 100 taken names the result is EEXIST.
        if (lastError != EEXIST) {
            break;
        }
    }
    return lastError;
}

std::string CreateUniqueTemporaryFile(const std::string& folder, const std::string& prefix) {
    std::string name;
    const int err = TryCreateUniqueTemporaryFile(folder, prefix, name);
    if (err != 0) {
        std::string dir = folder.empty() ? TemporaryFolder() : folder;
        if (dir.back() != '/') {
            dir += '/';
        }
        // No single candidate name stands for the failure, so the message names the folder and
        // prefix.
        throw EFCreateError(CannotCreateFileMessage(dir + prefix, err));
    }
    return name;
}

void DeleteFileQuietly(const std::string& fileName) {
    if (!fileName.empty()) {
        ::unlink(fileName.c_str());
    }
}

}  // namespace pelagon
