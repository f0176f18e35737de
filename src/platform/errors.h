#pragma once
// The platform's exception classes. Messages are the texts users see in the
// application's error box, so they are kept exactly as the system words them.
#include <exception>
#include <string>

namespace pelagon {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// "Out of memory while expanding memory stream" and the base of the stream errors.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file "%s". %s"
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// "Cannot create file "%s". %s"
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// "Stream read error"
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    using EStreamError::EStreamError;
};

// "Stream write error"
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};

// "Range check error"
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
    using Exception::Exception;
};

// "Metafile is not valid" and other picture errors.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// The two file messages: the file's full name and the system's text for errno.
std::string CannotOpenFileMessage(const std::string& fileName, int errorNumber);
std::string CannotCreateFileMessage(const std::string& fileName, int errorNumber);
// The absolute form of a file name, without resolving links.
std::string ExpandFileName(const std::string& fileName);

inline constexpr const char* kOutOfMemoryExpandingStream =
    "Out of memory while expanding memory stream";
inline constexpr const char* kMetafileNotValid = "Metafile is not valid";

}  // namespace pelagon
