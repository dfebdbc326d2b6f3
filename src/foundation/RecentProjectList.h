// The projects the current user worked on last, newest first, kept in the user's setting
// "RecentProjectListName".
#pragma once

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

    // Records the use of a project now, moves it to the front and stores the list.
    void add(const std::string& path);
    // Removes the first entry with that file name and stores the list.
    void remove(const std::string& fileName);
    // Replaces the entries by the current user's stored value.
    void load();
    // Writes the stored form into the current user's settings.
    void store();
    void clear() { entries_.clear(); }

    const std::vector<RecentProjectEntry>& entries() const { return entries_; }

private:
    std::vector<RecentProjectEntry> entries_;
    std::string timeText_;
};

}  // namespace zel
