/*
 * Takes paths apart, finds the project data inside a file's bytes and replaces files on disk. In
 * writeFileReplacing() the parts go to a temporary file, which is closed, then an old enough
 * target may be renamed to its backup, and the replacer's commit puts the new file in place.
 * Failures travel as errno, which is read right after the failing call because the next system
 * call may overwrite it. The one piece of shared state is the atomic pointer to the write
 * function, which tests can swap.
 */
#include "foundation/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "os/FileReplacer.h"
#include "os/RegularFile.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// Does not ask the locale, so the bytes above 127 of a UTF-8 name pass through unchanged and must
// match exactly.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

long systemWrite(int fd, const void* data, size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

std::atomic<FileWriteCall> fileWrite{&systemWrite};

bool writeAllBytes(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    // Loaded once, so one buffer is written through one function even if the pointer is swapped
    // meanwhile. The loop is needed because write(2) may take fewer bytes than asked: after 6 of
    // 10, the next call gets the last 4.
    const FileWriteCall write = fileWrite.load();
    while (left > 0) {
        const long n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The view must hold at least at + 4 bytes. The hex bytes 36 10 00 00 give 0x1036, which is 4150,
// whatever the machine's byte order.
uint32_t littleU32(std::string_view bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// Older than this, the file a save replaces is kept as the backup.
constexpr auto kBackupAge = std::chrono::seconds(299);

}  // namespace

bool hasExtensionIgnoringCase(const std::string& path, std::string_view ext)
{
    const std::string name = fileNameOf(path);
    const size_t dot = name.rfind('.');
    // A name that only starts with a dot (".kvtx") has no extension.
    if (dot == std::string::npos || dot == 0)
        return false;
    const std::string_view actual = std::string_view(name).substr(dot);
    if (actual.size() != ext.size())
        return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (lowerAscii(actual[i]) != lowerAscii(ext[i]))
            return false;
    return true;
}

std::string fileNameOf(const std::string& path)
{
    const size_t sep = lastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string folderOf(const std::string& path)
{
    const size_t sep = lastSeparator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::optional<std::string_view> projectDataOf(std::string_view fileBytes)
{
    if (fileBytes.size() < 2)
        return fileBytes;
    const bool picture = (fileBytes[0] == 'K' && fileBytes[1] == 'V') || (fileBytes[0] == 'B' && fileBytes[1] == 'M');
    if (!picture)
        return fileBytes;
    // The picture's two headers must be there before its offset counts.
    if (fileBytes.size() < 54)
        return std::nullopt;
    // In a BMP header these bytes hold the file size, so the data begins where the picture ends.
    // An offset equal to the length passes and gives an empty view, not none.
    const uint32_t offset = littleU32(fileBytes, 2);
    if (offset > fileBytes.size())
        return std::nullopt;
    return fileBytes.substr(offset);
}

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::string bytes;
    if (os::readRegularFile(path, bytes) != os::ReadFileStatus::Ok)
        return std::nullopt;
    return bytes;
}

std::string fileErrorText(int systemError)
{
    if (systemError == 0)
        return {};
    if (systemError == ENOSPC)
        return "磁盘空间不足";
    return std::generic_category().message(systemError);
}

void setFileWriteForTesting(FileWriteCall call)
{
    fileWrite.store(call ? call : &systemWrite);
}

std::string backupPathOf(const std::string& path)
{
    // Only the last extension is exchanged: "a/song.kvtx" and "a/song.raw" share the backup
    // "a/song.zbak".
    return fs::path(path).replace_extension(".zbak").string();
}

FileWriteStatus writeFileReplacing(const std::string& path, std::string_view part1, std::string_view part2,
                                   bool keepBackup, int* systemError)
{
    if (systemError)
        *systemError = 0;
    auto fail = [&](FileWriteStatus status, int error) {
        if (systemError)
            *systemError = error;
        return status;
    };
    // The replacer follows a symbolic link to its target and gives the new file the old one's mode.
    os::FileReplacer replacer(path);
    if (replacer.status() == os::FileReplacer::Status::NotWritable)
        return fail(FileWriteStatus::NotWritable, EACCES);
    const int fd = replacer.createTemp(true);
    if (fd < 0)
        return fail(FileWriteStatus::CannotCreate, errno);
    // The first failing call's error is the reason (a full disk may only show at the sync).
    const bool written = writeAllBytes(fd, part1) && writeAllBytes(fd, part2);
    // Saved before close(), which may set errno itself. A close error counts only when the writes
    // succeeded.
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (!written || error != 0)
        return fail(FileWriteStatus::WriteFailed, error);

    // Only now, with the new file complete, may the old one move aside.
    const std::string target = replacer.targetPath();
    std::string backup;
    std::error_code ec;
    if (keepBackup && fs::is_regular_file(target, ec)) {
        const auto written_at = fs::last_write_time(target, ec);
        if (!ec && fs::file_time_type::clock::now() - written_at > kBackupAge) {
            const std::string candidate = backupPathOf(target);
            // If this rename fails, backup stays empty and the save goes on without one.
            if (::rename(target.c_str(), candidate.c_str()) == 0)
                backup = candidate;
        }
    }

    if (!replacer.commit()) {
        // Read before the rename below, which could replace the commit's error with its own.
        const int commitError = errno;
        if (!backup.empty())
            ::rename(backup.c_str(), target.c_str());
        return fail(FileWriteStatus::WriteFailed, commitError);
    }
    return FileWriteStatus::Ok;
}

}  // namespace zel
