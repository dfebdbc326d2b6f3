#include "foundation/RecentProjectList.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "os/CodePage.h"

namespace zel {

namespace {

constexpr std::string_view kNameSeparator = "=";
constexpr std::string_view kTimeSeparator = "[]";
constexpr std::string_view kEntrySeparator = "<>";

struct Escape {
    std::string_view plain;
    std::string_view coded;
};

// Only the separators, the escape mark itself and what the settings file cannot carry are coded,
// so an ordinary path is stored as it is. A blank or tab is coded only at the start of a field,
// where the settings file would drop it.
constexpr Escape kEscapes[] = {
    {"%", "%25"}, {"=", "%3D"}, {"[]", "%5B%5D"}, {"<>", "%3C%3E"}, {"\r", "%0D"}, {"\n", "%0A"},
};
constexpr Escape kLeadingEscapes[] = {{" ", "%20"}, {"\t", "%09"}};

std::string escapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const Escape& e : kLeadingEscapes) {
        if (text.starts_with(e.plain)) {
            out += e.coded;
            text.remove_prefix(e.plain.size());
            break;
        }
    }
    while (!text.empty()) {
        bool coded = false;
        for (const Escape& e : kEscapes) {
            if (text.starts_with(e.plain)) {
                out += e.coded;
                text.remove_prefix(e.plain.size());
                coded = true;
                break;
            }
        }
        if (!coded) {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

bool takeCode(std::string_view& text, std::string& out, const Escape* first, const Escape* last)
{
    for (const Escape* e = first; e != last; ++e) {
        if (text.starts_with(e->coded)) {
            out += e->plain;
            text.remove_prefix(e->coded.size());
            return true;
        }
    }
    return false;
}

// A "%" that starts none of the codes stays as it is (values stored before coding existed).
std::string unescapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (text.front() == '%' && (takeCode(text, out, std::begin(kEscapes), std::end(kEscapes)) ||
                                    takeCode(text, out, std::begin(kLeadingEscapes), std::end(kLeadingEscapes))))
            continue;
        out += text.front();
        text.remove_prefix(1);
    }
    return out;
}

// Cuts an item at every "=" and "[]" in the order they occur and keeps the non-empty pieces.
std::vector<std::string_view> splitItem(std::string_view item)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= item.size()) {
        const size_t eq = item.find(kNameSeparator, start);
        const size_t br = item.find(kTimeSeparator, start);
        const size_t cut = std::min(eq, br);
        const size_t end = cut == std::string_view::npos ? item.size() : cut;
        if (end > start)
            pieces.push_back(item.substr(start, end - start));
        if (cut == std::string_view::npos)
            break;
        start = cut + (cut == eq ? kNameSeparator.size() : kTimeSeparator.size());
    }
    return pieces;
}

void appendTwoDigits(std::string& out, int value)
{
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return;
    if (end - buffer < 2)
        out += '0';
    out.append(buffer, end);
}

bool fitsSettingsFile(const RecentProjectEntry& entry)
{
    return os::utf8ToCp936(entry.fileName) && os::utf8ToCp936(entry.fullPath) &&
           os::utf8ToCp936(entry.timeText);
}

}  // namespace

std::string RecentProjectList::fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RecentProjectList::makeTimeText(int64_t unixTime)
{
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        return {};
    std::string text;
    appendTwoDigits(text, local.tm_year + 1900);
    text += '-';
    appendTwoDigits(text, local.tm_mon + 1);
    text += '-';
    appendTwoDigits(text, local.tm_mday);
    text += ' ';
    appendTwoDigits(text, local.tm_hour);
    text += ':';
    appendTwoDigits(text, local.tm_min);
    text += ':';
    appendTwoDigits(text, local.tm_sec);
    return text;
}

void RecentProjectList::add(const std::string& path)
{
    add(path, static_cast<int64_t>(std::time(nullptr)));
}

void RecentProjectList::add(const std::string& path, int64_t unixTime)
{
    std::string fileName = fileNameOf(path);
    if (fileName.empty())
        return;
    timeText_ = makeTimeText(unixTime);

    // Keyed by the full path: two projects of the same name in different folders are two entries.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const RecentProjectEntry& e) { return e.fullPath == path; });
    if (it != entries_.end()) {
        it->timeText = timeText_;
        std::rotate(entries_.begin(), it, it + 1);
    } else {
        entries_.insert(entries_.begin(), RecentProjectEntry{std::move(fileName), path, timeText_});
    }
    if (entries_.size() > static_cast<size_t>(kMaximum))
        entries_.resize(kMaximum);
    store();
}

void RecentProjectList::remove(const std::string& fileName)
{
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const RecentProjectEntry& e) { return e.fileName == fileName; });
    if (it != entries_.end())
        entries_.erase(it);
    store();
}

void RecentProjectList::load()
{
    clear();
    const std::string value = getSettingValue(currentUserName(), kSettingsKey);
    std::string_view rest(value);
    for (int item = 0; item < kMaximum; ++item) {
        const size_t cut = rest.find(kEntrySeparator);
        const std::string_view text = rest.substr(0, cut);
        const std::vector<std::string_view> pieces = splitItem(text);
        if (pieces.size() == 3)
            entries_.push_back({unescapeField(pieces[0]), unescapeField(pieces[1]), unescapeField(pieces[2])});
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + kEntrySeparator.size());
    }
}

std::string RecentProjectList::storedForm() const
{
    std::string value;
    for (const RecentProjectEntry& entry : entries_) {
        if (!fitsSettingsFile(entry))
            continue;  // would make the settings refuse the whole list
        value += escapeField(entry.fileName);
        value += kNameSeparator;
        value += escapeField(entry.fullPath);
        value += kTimeSeparator;
        value += escapeField(entry.timeText);
        value += kEntrySeparator;
    }
    return value;
}

void RecentProjectList::store()
{
    setCurrentUserSettingValue(kSettingsKey, storedForm());
}

}  // namespace zel
