#include "frame/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace zel {

namespace fs = std::filesystem;

namespace {

size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

long systemWrite(int fd, const void* data, size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

std::atomic<FileWriteCall> fileWrite{&systemWrite};

bool writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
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
    const uint32_t offset = littleU32(fileBytes, 2);
    if (offset > fileBytes.size())
        return std::nullopt;
    return fileBytes.substr(offset);
}

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0)
        return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(end), '\0');
    if (!bytes.empty() && !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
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
    return fs::path(path).replace_extension(".zbak").string();
}

FileWriteStatus writeFileReplacing(const std::string& path, std::string_view part1, std::string_view part2,
                                   bool keepBackup, int* systemError)
{
    int error = 0;
    auto fail = [&](FileWriteStatus status) {
        if (systemError)
            *systemError = error;
        return status;
    };
    if (systemError)
        *systemError = 0;

    const fs::path target(path);
    std::error_code ec;
    const fs::path folder = target.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = ec.value();
            return fail(FileWriteStatus::CannotCreate);
        }
    }

    // The temporary file sits beside the target so that the final rename stays in one file system.
    std::string pattern = (folder.empty() ? fs::path(".") : folder).string() + "/." + target.filename().string() +
                          ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = errno;
        return fail(FileWriteStatus::CannotCreate);
    }
    const std::string tempPath(temp.data());
    ::fchmod(fd, 0644);

    // The first failing call's error is the reason (a full disk may only show at the sync).
    const bool written = writeAll(fd, part1) && writeAll(fd, part2) && ::fsync(fd) == 0;
    if (!written)
        error = errno;
    const bool closed = ::close(fd) == 0;
    if (!closed && error == 0)
        error = errno;
    if (!written || !closed) {
        ::unlink(tempPath.c_str());
        return fail(FileWriteStatus::WriteFailed);
    }

    // Only now, with the new file complete, may the old one move aside.
    std::string backup;
    if (keepBackup && fs::is_regular_file(target, ec)) {
        const auto written_at = fs::last_write_time(target, ec);
        if (!ec && fs::file_time_type::clock::now() - written_at > kBackupAge) {
            const std::string candidate = backupPathOf(path);
            if (::rename(path.c_str(), candidate.c_str()) == 0)
                backup = candidate;
        }
    }

    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(tempPath.c_str());
        if (!backup.empty())
            ::rename(backup.c_str(), path.c_str());
        return fail(FileWriteStatus::WriteFailed);
    }
    return FileWriteStatus::Ok;
}

}  // namespace zel
