// Reading a whole file that must be a regular one: a folder or a device opened as a stream
// reports a nonsense size (a folder gives 2^63 - 1), so anything but a regular file is refused
// before a buffer is sized.
#pragma once

#include <string>

namespace os {

enum class ReadFileStatus {
    Ok,
    CannotOpen,  // open failed; error holds its errno
    NotRegular,  // a folder (error EISDIR), a device or a failed fstat (its errno, else EINVAL)
    ShortRead,   // fewer bytes arrived than the file's size
};

// Reads the whole of path into bytes. On failure bytes is unspecified and error (when given)
// holds the error number named above.
ReadFileStatus readRegularFile(const std::string& path, std::string& bytes, int* error = nullptr);

}  // namespace os
