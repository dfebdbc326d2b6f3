/*
 * Turns a server block into two lists sorted by time, compares them with the marks in the user's
 * settings, and formats the dialog's texts and button states. parseUpdateInformation fills the
 * lists, and the other functions rely on its order, with the newest record at the back.
 * currentUpdateMarks reduces the lists to four versions, which both the announcement check and the
 * buttons use. updateInformation hands out one process-wide object, but the rest work on the
 * object they are given.
 */
#include "online/UpdateInformation.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/Settings.h"
#include "foundation/TextMarkup.h"

namespace zel {

namespace {

constexpr const char* kUpdateMarksKey = "UpdateMsg";

// A server text inside the dialog's markup: its brackets are escaped so that only the program's
// own colour tags take effect; link tags stay, the text view makes them links.
std::string escapeServerText(const std::string& text)
{
    // "a[b" comes out with a backslash before the bracket, while a link tag is copied whole. at
    // marks the first byte not yet written, so the matches have to come in ascending order without
    // overlap.
    std::string out;
    const auto copyEscaped = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (text[i] == '[')
                out += '\\';
            out += text[i];
        }
    };
    size_t at = 0;
    for (const LinkTagMatch& tag : findLinkTags(text)) {
        copyEscaped(at, tag.position);
        out.append(text, tag.position, tag.length);
        at = tag.position + tag.length;
    }
    copyEscaped(at, text.size());
    return out;
}

bool isRelease(int32_t kind) { return kind == 2 || kind == 3; }

void sortByTime(std::vector<UpdateRecord>& records)
{
    // Being stable, the sort leaves records of equal time in the server's order, so the later one
    // of them counts as the newest.
    std::stable_sort(records.begin(), records.end(),
                     [](const UpdateRecord& a, const UpdateRecord& b) { return a.time < b.time; });
}

// The newest record of the list that passes the filter, or null.
template <class Filter>
const UpdateRecord* newestOf(const std::vector<UpdateRecord>& records, Filter filter)
{
    // Starting at the back finds the newest because the lists are sorted by time. The pointer
    // leads into the vector and is good until that list changes.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (filter(*it))
            return &*it;
    return nullptr;
}

// A missing record counts as version 0, which is not above a stored mark of 0 or more and so
// announces nothing.
int64_t versionOrZero(const UpdateRecord* record) { return record ? record->version : 0; }

}  // namespace

UpdateInformation& updateInformation()
{
    static UpdateInformation info;
    return info;
}

bool parseUpdateInformation(Loader& loader, UpdateInformation& into, int64_t seenNewest)
{
    // A LoaderError halfway drops this local object, which is how the caller's lists survive a
    // damaged block.
    UpdateInformation read;
    try {
        // A record takes at least five bytes (two ints, a varint, two string lengths).
        int64_t count = 0;
        loader.readCountOrThrow(count, 5);
        for (int64_t i = 0; i < count; ++i) {
            UpdateRecord record;
            loader.readIntOrThrow(record.version);
            loader.readInt64OrThrow(record.time);
            loader.readIntOrThrow(record.kind);
            loader.readStringOrThrow(record.title);
            loader.readStringOrThrow(record.text);
            (isRelease(record.kind) ? read.releases : read.notices).push_back(std::move(record));
        }
    } catch (const LoaderError&) {
        return false;
    }
    sortByTime(read.releases);
    sortByTime(read.notices);
    read.releaseView = false;
    if (!read.releases.empty()) {
        const UpdateRecord& release = read.releases.back();
        // Example: the newest release is 2100 at time 50 and the newest notice has time 80. The
        // first two tests fail, so the release view opens only for a seenNewest below 2100. Equal
        // times also leave the choice to that last test.
        read.releaseView = read.notices.empty() || read.notices.back().time < release.time ||
                           seenNewest < release.version;
    }
    into = std::move(read);
    return true;
}

UpdateMarks parseUpdateMarks(const std::string& text)
{
    int64_t values[4] = {0, 0, 0, 0};
    size_t start = 0;
    // "12|7" gives 12, 7, 0, 0 and "5||9" gives 5, 0, 9, 0. start may equal the size after a
    // trailing bar; substr then yields an empty part.
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        const size_t bar = text.find('|', start);
        const std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        char* end = nullptr;
        const long long v = std::strtoll(part.c_str(), &end, 10);
        // strtoll leaves end at the start when it finds no number. Characters after the digits are
        // ignored, so "12x" counts as 12.
        values[i] = end == part.c_str() ? 0 : v;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return {values[0], values[1], values[2], values[3]};
}

std::string formatUpdateMarks(const UpdateMarks& marks)
{
    // The order must stay that of parseUpdateMarks, which tells the numbers apart by position
    // alone.
    return std::to_string(marks.newest) + "|" + std::to_string(marks.stable) + "|" + std::to_string(marks.notice0) +
           "|" + std::to_string(marks.notice1);
}

UpdateMarks currentUpdateMarks(const UpdateInformation& info)
{
    UpdateMarks marks;
    // Newest means latest in time, not highest version: an older release with a higher number does
    // not count here.
    marks.newest = versionOrZero(info.releases.empty() ? nullptr : &info.releases.back());
    marks.stable = versionOrZero(newestOf(info.releases, [](const UpdateRecord& r) { return r.kind == 2; }));
    marks.notice0 = versionOrZero(newestOf(info.notices, [](const UpdateRecord& r) { return r.kind == 0; }));
    marks.notice1 = versionOrZero(newestOf(info.notices, [](const UpdateRecord& r) { return r.kind == 1; }));
    return marks;
}

bool checkUpdateNotice(const UpdateInformation& info)
{
    const UpdateMarks now = currentUpdateMarks(info);
    const UpdateMarks seen = parseUpdateMarks(getSettingValue(currentUserName(), kUpdateMarksKey));
    // One higher mark is enough, and then all four are rewritten, even one that went down: seen
    // 2100|2000|5|3 with lists at 2110|2000|4|3 stores 2110|2000|4|3.
    if (seen.newest < now.newest || seen.stable < now.stable || seen.notice0 < now.notice0 ||
        seen.notice1 < now.notice1) {
        // Storing the marks here makes a further call with the same lists find nothing newer.
        setCurrentUserSettingValue(kUpdateMarksKey, formatUpdateMarks(now));
        return true;
    }
    return false;
}

std::string versionText(int64_t version)
{
    char text[64];
    // Two decimals hide the last digit of the version: 2100 and 2101 both print as 2.10.
    std::snprintf(text, sizeof text, "%.2f", double(float(version) * 0.001f));
    return text;
}

std::string updateDateText(int64_t time)
{
    const std::time_t t = std::time_t(time);
    std::tm local{};
    // The conversion fails when the year does not fit into tm_year; the zero date then stands in.
    if (!localtime_r(&t, &local))
        return "0000.00.00";
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(text, sizeof text, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string releaseListText(const UpdateInformation& info)
{
    std::string body;
    for (auto it = info.releases.rbegin(); it != info.releases.rend(); ++it) {
        const std::string colour = it->version > kProgramVersion ? "[colour='FF000000']" : "[colour='FF808080']";
        // The version has a colour of its own, so the line's colour is set again behind it for the
        // rest of the entry.
        body += colour + "------- [colour='FFFF0000']" + versionText(it->version) + colour;
        if (it->kind == 2)
            body += " (稳定版)";
        body += " ---- " + updateDateText(it->time) + " " + std::string(44, '-') + "\n";
        body += escapeServerText(it->text) + "\n";
    }
    return body;
}

std::string noticeHeading(const UpdateRecord& notice)
{
    return notice.title.empty() ? "UnNamed Title" : escapeServerText(notice.title);
}

std::string noticeBody(const UpdateRecord& notice)
{
    // The server's text alone is escaped; the colour tag in front has to stay readable as markup.
    return "[colour='FF000000']" + escapeServerText(notice.text) + "\n\n" + std::string(72, ' ') + updateDateText(notice.time);
}

UpdateButtons updateButtons(const UpdateInformation& info)
{
    const UpdateMarks marks = currentUpdateMarks(info);
    const int64_t a = marks.newest, b = marks.stable;
    UpdateButtons buttons;
    buttons.newestEnabled = a > kProgramVersion;
    buttons.newestText = std::string(buttons.newestEnabled ? "升级到最新版" : "已包含最新版") + "( " + versionText(a) + " )";
    // Set for an older stable version even where the button stays off, as in the branch below
    // 2040.
    buttons.downgrade = b < kProgramVersion;
    std::string stable;
    if (b == kProgramVersion) {
        stable = "已经是最新稳定版";
    } else if (b > kProgramVersion) {
        buttons.stableEnabled = true;
        stable = "升级到稳定版";
    } else if (b < 2040) {
        // A stable version below 2040 is not offered as a step back. This takes in b = 0, the
        // value when no stable release is listed.
        stable = "已包含最新稳定版";
    } else {
        buttons.stableEnabled = true;
        stable = "降级到稳定版";
    }
    buttons.stableText = stable + "( " + versionText(b) + " )";
    return buttons;
}

}  // namespace zel
