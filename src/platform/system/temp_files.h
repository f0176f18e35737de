#pragma once
#include <string>

namespace pelagon {

// The system's temporary folder: $TMPDIR when set and not empty, else /tmp;
// always ends with '/'.
std::string TemporaryFolder();

// Creates a new empty file in folder whose name begins with prefix, with
// O_CREAT | O_EXCL and mode 0600, so that no other user can read it or plant a
// file or link under that name; returns its full name. Raises EFCreateError
// when no such file can be made.
std::string CreateUniqueTemporaryFile(const std::string& folder, const std::string& prefix);

// The same without raising: returns 0 and sets name, or the system's error
// number, so that callers can report the error under a name of their own.
int TryCreateUniqueTemporaryFile(const std::string& folder, const std::string& prefix,
                                 std::string& name);

// Removes a file; whether that succeeds is not reported.
void DeleteFileQuietly(const std::string& fileName);

}  // namespace pelagon
