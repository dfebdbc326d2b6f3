/*
 * Opens the file first and checks it by fstat on the open descriptor, so the file checked is the
 * one read, then fills a buffer of the reported size.
 */
#include "os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

ReadFileStatus readRegularFile(const std::string& path, std::string& bytes, int* error)
{
    auto fail = [&](ReadFileStatus status, int number) {
        if (error)
            *error = number;
        return status;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(ReadFileStatus::CannotOpen, errno);
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode) || st.st_size < 0) {
        // The number is taken before close, which may overwrite errno.
        const int number = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return fail(ReadFileStatus::NotRegular, number);
    }
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    // read may return less than asked, so done advances until the size is reached. End of file or
    // an error before that ends as ShortRead; bytes added after the fstat are not read.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size())
        return fail(ReadFileStatus::ShortRead, EIO);
    if (error)
        *error = 0;
    return ReadFileStatus::Ok;
}

}  // namespace os
