// Saving: the stream goes into a new file beside the target, which replaces
// the target only once it is complete and on the disk. So a failed save
// leaves the old file as it was, and saving over the very file that PageData
// reads keeps PageData's open file intact.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "page_store/page_list.h"
#include "platform/errors.h"
#include "platform/streams/file_stream.h"
#include "platform/system/temp_files.h"

namespace pelagon {

namespace {

// The file that the name stands for: through a link, the file it points to,
// so that saving over a link replaces its target and keeps the link.
std::filesystem::path ResolveTarget(const std::string& fileName) {
    std::filesystem::path target(ExpandFileName(fileName));
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto real = std::filesystem::weakly_canonical(target, ec);
        if (!ec) {
            return real;
        }
    }
    return target;
}

// An existing target keeps its permissions; a new one gets what creating it
// would have given.
mode_t ModeForTarget(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        return st.st_mode & 0777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolderQuietly(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void TPRPageList::CopyToFile(const std::string& fileName) {
    if (PageData == nullptr) {
        throw EWriteError();
    }
    const std::filesystem::path target = ResolveTarget(fileName);
    const std::filesystem::path folder = target.parent_path();
    std::string tempName;
    const int createError = TryCreateUniqueTemporaryFile(folder.string(), ".PRP", tempName);
    if (createError != 0) {
        throw EFCreateError(CannotCreateFileMessage(fileName, createError));
    }
    try {
        {
            std::unique_ptr<TFileStream> opened;
            try {
                opened = std::make_unique<TFileStream>(tempName, TFileMode::OpenReadWrite);
            } catch (const EFOpenError&) {
                throw EFCreateError(CannotCreateFileMessage(fileName, errno));
            }
            TFileStream& file = *opened;
            PageData->CopyAllTo(file);
            file.FlushToDisk();
            if (::fchmod(file.Handle(), ModeForTarget(target)) != 0) {
                throw EFCreateError(CannotCreateFileMessage(fileName, errno));
            }
        }
        if (::rename(tempName.c_str(), target.c_str()) != 0) {
            throw EFCreateError(CannotCreateFileMessage(fileName, errno));
        }
    } catch (...) {
        DeleteFileQuietly(tempName);
        throw;
    }
    SyncFolderQuietly(folder);
}

}  // namespace pelagon
