#include "os/FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace os {

namespace fs = std::filesystem;

namespace {

// Follows a chain of symbolic links to the file it ends at (which may not exist yet). A loop or
// an unreadable link stops at the last name reached, which the rename then replaces.
std::string resolveLinks(const std::string& path)
{
    fs::path current(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)) || ec)
            break;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.lexically_normal().string();
}

bool writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& file)
{
    const fs::path folder = fs::path(file).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Files from this size on are freed off the caller's thread (freeing the blocks of a file of some
// hundred megabytes takes tens of milliseconds).
constexpr off_t kLargeFile = off_t(32) << 20;

// A descriptor holding the regular file at path when it is that large, else -1.
int holdLargeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLargeFile) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes the descriptor on a thread of its own, or here when no thread can start.
void letGo(int fd)
{
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

}  // namespace

FileReplacer::FileReplacer(const std::string& path, unsigned newFileMode)
    : target_(resolveLinks(path)), mode_(newFileMode & 07777)
{
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0)
        return;
    mode_ = st.st_mode & 07777;
    // The superuser may write anything, so the write bits are looked at as well: a file nobody
    // may write was made read-only on purpose.
    if (::access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0 || !S_ISREG(st.st_mode))
        status_ = Status::NotWritable;
}

FileReplacer::~FileReplacer()
{
    if (!temp_.empty() && !committed_)
        ::unlink(temp_.c_str());
}

int FileReplacer::createTemp(bool createMissingFolders)
{
    if (status_ != Status::Ok)
        return -1;
    const fs::path target(target_);
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (createMissingFolders && !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec)
            return -1;
    }
    // Beside the target, so that the rename stays in one file system.
    const std::string pattern = (folder.empty() ? fs::path(".") : folder).string() + "/." +
                                target.filename().string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temp_ = name.data();
    if (::fchmod(fd, static_cast<mode_t>(mode_)) != 0) {
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        return -1;
    }
    return fd;
}

bool FileReplacer::commit() { return commitWith(true); }

bool FileReplacer::commitSynced() { return commitWith(false); }

bool FileReplacer::commitWith(bool syncTemp)
{
    if (temp_.empty() || committed_)
        return false;
    // Writers that work by name (a zip library) may have made the file anew: set the mode again.
    bool ok = ::chmod(temp_.c_str(), static_cast<mode_t>(mode_)) == 0;
    if (ok && syncTemp) {
        const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    // The rename drops the old file's last name; held open here, its blocks are freed when the
    // descriptor closes, which a large file leaves to a thread of its own.
    const int old = ok ? holdLargeFile(target_) : -1;
    if (ok)
        ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (old >= 0)
        letGo(old);
    if (!ok) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    committed_ = true;
    syncFolder(target_);
    return true;
}

FileReplacer::Status FileReplacer::replace(const std::string& path, std::initializer_list<std::string_view> parts,
                                           unsigned newFileMode, bool createMissingFolders)
{
    FileReplacer replacer(path, newFileMode);
    if (replacer.status() != Status::Ok)
        return replacer.status();
    const int fd = replacer.createTemp(createMissingFolders);
    if (fd < 0)
        return Status::CannotCreate;
    bool written = true;
    for (std::string_view part : parts)
        written = written && writeAll(fd, part);
    written = ::close(fd) == 0 && written;
    if (!written || !replacer.commit())
        return Status::WriteFailed;
    return Status::Ok;
}

}  // namespace os
