// The update information the online server gives about program releases and notices for the
// user, the marks of what was announced already, and the texts and button states of the update
// information dialog built from them. Application thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CurrentUser.h"

namespace zel {

class Loader;

// One release (kind 2 stable, 3 other) or notice (any other kind; 0 and 1 are tracked as seen).
struct UpdateRecord {
    int32_t version = 0;  // release version, or the notice's number
    int64_t time = 0;     // seconds since 1970-01-01 UTC
    int32_t kind = 0;
    std::string title;
    std::string text;
};

struct UpdateInformation {
    std::vector<UpdateRecord> releases;  // oldest first
    std::vector<UpdateRecord> notices;   // oldest first
    bool releaseView = false;            // the view the dialog opens with
};

// The program's update information (empty until a block was read).
UpdateInformation& updateInformation();

// Reads an update-information block: a varint count, then per record version (int), time
// (varint), kind (int), title and text (strings). Only a complete block replaces the lists (each
// sorted by time, oldest first) and chooses the view: the release view when there are releases
// and no notices, or the newest notice is older than the newest release, or the first seen mark
// (seenNewest) is below the newest release. A damaged block changes nothing and gives false.
bool parseUpdateInformation(Loader& loader, UpdateInformation& into, int64_t seenNewest);

// The four seen marks of the user setting "UpdateMsg": newest release, newest stable release,
// newest kind-0 notice, newest kind-1 notice ("a|b|d|c"; a missing number counts as 0).
struct UpdateMarks {
    int64_t newest = 0;
    int64_t stable = 0;
    int64_t notice0 = 0;
    int64_t notice1 = 0;
    bool operator==(const UpdateMarks&) const = default;
};
UpdateMarks parseUpdateMarks(const std::string& text);
std::string formatUpdateMarks(const UpdateMarks& marks);
// The marks the lists would leave: the newest release, stable release and notices of kinds 0, 1.
UpdateMarks currentUpdateMarks(const UpdateInformation& info);

// Compares the lists with the current user's "UpdateMsg"; when anything is newer the setting is
// rewritten with the lists' marks and true is returned (the dialog opens), else nothing changes.
bool checkUpdateNotice(const UpdateInformation& info);

// A version as the dialog prints it ("%.2f" of version / 1000 in single precision).
std::string versionText(int64_t version);
// The publication date as year.month.day in local time.
std::string updateDateText(int64_t time);
// The release history, newest first, with its colour marks.
std::string releaseListText(const UpdateInformation& info);
// The heading and the body of one notice.
std::string noticeHeading(const UpdateRecord& notice);
std::string noticeBody(const UpdateRecord& notice);

// The two update buttons for the lists' newest release and newest stable release.
struct UpdateButtons {
    bool newestEnabled = false;
    std::string newestText;
    bool stableEnabled = false;
    std::string stableText;
    bool downgrade = false;  // the stable release is older than the running program
};
UpdateButtons updateButtons(const UpdateInformation& info);

}  // namespace zel
