// The project file as bytes on disk: an optional preview picture, then the project data
// (the envelope). Helpers of the graphics system's project operations, free of any state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// True when the path's extension equals ext (".kvtx", ".raw", ...) ignoring ASCII case.
// "a.kvtx.old" has the extension ".old".
bool hasExtensionIgnoringCase(const std::string& path, std::string_view ext);

// The file name with its extension (behind the last '/' or '\\').
std::string fileNameOf(const std::string& path);
// The path before its last '/' or '\\'; empty when there is none.
std::string folderOf(const std::string& path);

// The project data of a file: behind the picture when the file begins with "KV" or "BM" (at the
// offset held in bytes 2-5), else the whole file. None when the picture header is cut short or
// its offset lies beyond the end.
std::optional<std::string_view> projectDataOf(std::string_view fileBytes);

// Reads a whole regular file; none when it cannot be opened or read completely, and for anything
// that is not a regular file (a folder named "x.kvtx", a device).
std::optional<std::string> readWholeFile(const std::string& path);

// Outcome of a file replacement.
enum class FileWriteStatus {
    Ok,
    CannotCreate,  // folder or temporary file could not be made
    WriteFailed,   // a write, flush or the final rename failed; the old file is unchanged
    NotWritable,   // the existing file may not be written (read-only); nothing was written
};

// Writes the parts into a temporary file in the target's folder (creating missing folders),
// checks every write, syncs, then renames it over the target. A symbolic link is followed and
// its target replaced (the link stays); the new file keeps the old one's permission bits (0644
// for a new file); a read-only target is refused. With keepBackup, an existing target last
// written more than 299 seconds ago is kept as the same path with the extension ".zbak"
// (replacing an older one) just before the final rename; if that rename then fails the old file
// is put back. On any failure the old target is left as it was.
// systemError, when given, receives the error number of the call that failed (0 when none is
// known or nothing failed).
FileWriteStatus writeFileReplacing(const std::string& path, std::string_view part1, std::string_view part2,
                                   bool keepBackup, int* systemError = nullptr);

// Why a file operation failed, as the console says it: "磁盘空间不足" for a full disk, the
// system's own text for any other error number; empty for 0.
std::string fileErrorText(int systemError);

// Tests only: the call that writes the bytes of a file being replaced; null restores write(2).
using FileWriteCall = long (*)(int fd, const void* data, size_t size);
void setFileWriteForTesting(FileWriteCall call);

// The ".zbak" backup path of a project path.
std::string backupPathOf(const std::string& path);

}  // namespace zel
