/*
 * Builds the messages for files that cannot be opened or created, from the file's absolute name
 * and the system's text for the error number.
 */
#include "platform/errors.h"

#include <cstring>
#include <filesystem>

namespace pelagon {

std::string ExpandFileName(const std::string& fileName) {
    std::error_code ec;
    auto full = std::filesystem::absolute(fileName, ec);
    if (ec) {
        // A name that cannot be made absolute is still shown, as given.
        return fileName;
    }
    return full.lexically_normal().string();
}

std::string CannotOpenFileMessage(const std::string& fileName, int errorNumber) {
    return "Cannot open file \"" + ExpandFileName(fileName) + "\". " + std::strerror(errorNumber);
}

std::string CannotCreateFileMessage(const std::string& fileName, int errorNumber) {
    return "Cannot create file \"" + ExpandFileName(fileName) + "\". " +
           std::strerror(errorNumber);
}

}  // namespace pelagon
