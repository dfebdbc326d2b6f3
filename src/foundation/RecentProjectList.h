// The projects the current user worked on last, newest first, kept in the user's setting
// "RecentProjectListName". An entry is one full path; the stored form is, per entry,
// file name "=" full path "[]" time text "<>", with "%", "=", "[]", "<>", CR, LF and a leading
// blank or tab of a field written as "%25", "%3D", "%5B%5D", "%3C%3E", "%0D", "%0A", "%20", "%09".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Singleton.h"

namespace zel {

struct RecentProjectEntry {
    std::string fileName;  // last component of the path, with its extension
    std::string fullPath;
    std::string timeText;  // "2024-05-06 07:08:09"
};

class RecentProjectList : public VORN::Singleton<RecentProjectList> {
public:
    static constexpr int kMaximum = 25;
    static constexpr const char* kSettingsKey = "RecentProjectListName";

    RecentProjectList() = default;

    // Records the use of a project now: a path already listed gets the new time and moves to the
    // front, another one is put in front; the oldest beyond kMaximum go. Stores the list. A path
    // without a file name (empty, or ending in "/" or "\\") is ignored.
    void add(const std::string& path);
    // The same at a given time (seconds since 1970, shown in local time).
    void add(const std::string& path, int64_t unixTime);
    // Removes the first entry with that file name and stores the list (also when none matched).
    void remove(const std::string& fileName);
    // Replaces the entries by the current user's stored value; of its first kMaximum items those
    // that do not split into file name, path and time are skipped.
    void load();
    // Writes the stored form into the current user's settings. Entries whose text the settings
    // file cannot hold (outside code page 936) are left out of it.
    void store();
    void clear() { entries_.clear(); }

    std::string storedForm() const;
    const std::string& timeText() const { return timeText_; }

    // The last component of a path, after the last "/" or "\\".
    static std::string fileNameOf(const std::string& path);
    // "2024-05-06 07:08:09" in local time.
    static std::string makeTimeText(int64_t unixTime);

    const std::vector<RecentProjectEntry>& entries() const { return entries_; }

private:
    std::vector<RecentProjectEntry> entries_;
    std::string timeText_;
};

}  // namespace zel
