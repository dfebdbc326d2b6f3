// Replacing a file by rename: the new contents go into a temporary file beside the target, and
// only a complete file is renamed over it. Every saved file of the program goes through here, so
// a save keeps what the old file was: its permission bits, and the place a symbolic link points
// to (the link stays, its target gets the new contents).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace os {

class FileReplacer {
public:
    enum class Status {
        Ok,
        NotWritable,   // the existing target may not be written (read-only, or not ours to write)
        CannotCreate,  // the folder or the temporary file could not be made
        WriteFailed,   // a write, the sync or the rename failed; the old file is unchanged
    };

    // Resolves the symbolic links of path and looks at the file there. newFileMode is the mode
    // of a file that does not exist yet (an existing one keeps its own). Missing folders are
    // created by createTemp, not here.
    explicit FileReplacer(const std::string& path, unsigned newFileMode = 0644);
    // Removes a temporary file that was never committed.
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // NotWritable when an existing target cannot be written, else Ok.
    Status status() const { return status_; }
    // The file that is replaced: the path itself, or where its symbolic links lead.
    const std::string& targetPath() const { return target_; }
    // Keeps only the allowed bits of the mode (a file of secrets stays private to its owner even
    // when the old one was not); call before createTemp.
    void limitMode(unsigned allowed) { mode_ &= allowed; }

    // Makes the temporary file beside the target (and, when asked, the missing folders above
    // it); returns its open descriptor (the caller writes and closes it) or -1. The file already
    // has the mode above.
    int createTemp(bool createMissingFolders = false);
    // The temporary file's name, for writers that open files by name (empty before createTemp).
    const std::string& tempPath() const { return temp_; }
    // Gives the temporary file the target's mode, syncs it and renames it over the target; on
    // failure the temporary file is removed and the old target is left as it was. A large old
    // file is let go on a thread of its own, so that the caller does not wait while its blocks
    // are freed.
    bool commit();
    // The same for a writer that has synced the temporary file through its own descriptor (and
    // reported a failed sync itself): the file is not synced a second time.
    bool commitSynced();

    // The whole replacement for bytes in hand: Ok, or why nothing was replaced.
    static Status replace(const std::string& path, std::initializer_list<std::string_view> parts,
                          unsigned newFileMode = 0644, bool createMissingFolders = false);

private:
    bool commitWith(bool syncTemp);

    std::string target_;
    std::string temp_;
    unsigned mode_ = 0644;
    bool committed_ = false;
    Status status_ = Status::Ok;
};

}  // namespace os
