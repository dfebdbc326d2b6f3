#include "foundation/Settings.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "os/CodePage.h"
#include "os/FileReplacer.h"

namespace zel {

SettingsMap globalSettings;
std::map<std::string, SettingsMap> userSettings;
bool settingsDirty = false;

namespace {

constexpr std::string_view kGlobalSectionName = "CommonSeting";
constexpr std::string_view kFileName = "config.info";
constexpr std::string_view kLineEnd = "\r\n";

bool isBlankOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool fitsCodePage(std::string_view text)
{
    return os::utf8ToCp936(text).has_value();
}

// The reader splits a key line at the first blank and takes "#", "//" and "[" at a line start as
// comment or section marks; such keys would not come back.
bool isStorableKey(std::string_view key)
{
    if (key.empty() || key.find_first_of(" \t\r\n") != std::string_view::npos)
        return false;
    if (key.front() == '#' || key.front() == '[' || key.starts_with("//"))
        return false;
    return fitsCodePage(key);
}

bool isStorableValue(std::string_view value)
{
    return !hasLineBreak(value) && fitsCodePage(value);
}

bool isStorableUserName(std::string_view user)
{
    return user.find_first_of("[]\r\n") == std::string_view::npos && user != kGlobalSectionName &&
           fitsCodePage(user);
}

// One line of the file as UTF-8: code page 936 first; a line saved as UTF-8 by hand is taken when
// code page 936 can also hold it, so that everything in the maps can be written back.
std::optional<std::string> decodeLine(std::string_view bytes)
{
    if (auto text = os::cp936ToUtf8(bytes))
        return text;
    if (fitsCodePage(bytes))
        return std::string(bytes);
    return std::nullopt;
}

// Section line: "[" at the start and a "]" before the next LF; the name ends at the first "]".
std::optional<std::string_view> sectionName(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos || close > line.find('\n'))
        return std::nullopt;
    return line.substr(1, close - 1);
}

class SettingsParser {
public:
    void parseLine(std::string_view line)
    {
        if (line.empty() || line.front() == '#' || line.starts_with("//"))
            return;
        if (auto name = sectionName(line)) {
            section_ = std::string(*name);
            return;
        }
        if (!section_)
            return;
        size_t keyStart = 0;
        while (keyStart < line.size() && isBlankOrLineEnd(line[keyStart]))
            ++keyStart;
        size_t keyEnd = keyStart;
        while (keyEnd < line.size() && !isBlankOrLineEnd(line[keyEnd]))
            ++keyEnd;
        size_t valueStart = keyEnd;
        while (valueStart < line.size() && isBlankOrLineEnd(line[valueStart]))
            ++valueStart;
        if (keyStart == keyEnd || valueStart >= line.size())
            return;  // no key, or a key without a value
        size_t valueEnd = line.find_first_of("\r\n", valueStart);
        if (valueEnd == std::string_view::npos)
            valueEnd = line.size();
        SettingsMap& map = *section_ == kGlobalSectionName ? globalSettings : userSettings[*section_];
        map[std::string(line.substr(keyStart, keyEnd - keyStart))] =
            std::string(line.substr(valueStart, valueEnd - valueStart));
    }

    // A section line we cannot decode: its keys must not land in the section before it.
    void loseSection(std::string_view bytes)
    {
        if (sectionName(bytes))
            section_.reset();
    }

private:
    // Keys before every section line belong to the unnamed user section; none while the section
    // line could not be read.
    std::optional<std::string> section_ = std::string();
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void appendLine(std::string& out, std::string_view utf8)
{
    if (auto bytes = os::utf8ToCp936(utf8)) {
        out += *bytes;
        out += kLineEnd;
    }
    // Text the setters would have refused (put into the maps directly) is left out rather than
    // making the file undecodable.
}

void appendEntries(std::string& out, const SettingsMap& map)
{
    for (const auto& [key, value] : map)
        appendLine(out, key + ' ' + value);
}

std::string fileContents()
{
    std::string out;
    appendLine(out, "#  设置参数从上至下读取，相同参数以最后一次出现为准");
    appendLine(out, "#  全局设置如与用户设置冲突，以用户设置为准");
    appendLine(out, "");
    // The unnamed section (nobody signed in: recent projects, window places) stands before every
    // section line, where the reader puts such keys; dropping it would lose them at every start.
    if (auto unnamed = userSettings.find(std::string()); unnamed != userSettings.end() && !unnamed->second.empty()) {
        appendEntries(out, unnamed->second);
        appendLine(out, "");
    }
    appendLine(out, "#  全局设置");
    appendLine(out, "");
    appendLine(out, "[CommonSeting]");
    appendEntries(out, globalSettings);
    appendLine(out, "");
    appendLine(out, "#  用户设置");
    appendLine(out, "");
    for (const auto& [name, map] : userSettings) {
        // Written above: the unnamed section has no section line.
        if (name.empty())
            continue;
        appendLine(out, "[" + name + "]");
        appendEntries(out, map);
    }
    return out;
}

// Temporary file beside the target, every write checked, flushed, then renamed over the target
// (through a symbolic link to its target; a read-only file is left alone). The settings hold
// secrets, so the file stays readable by its owner only.
bool replaceFile(const std::filesystem::path& target, std::string_view bytes)
{
    os::FileReplacer replacer(target.string(), S_IRUSR | S_IWUSR);
    if (replacer.status() != os::FileReplacer::Status::Ok)
        return false;
    replacer.limitMode(S_IRUSR | S_IWUSR);
    const int fd = replacer.createTemp();
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, bytes);
    return ::close(fd) == 0 && ok && replacer.commit();
}

}  // namespace

std::string settingsFilePath()
{
    return (std::filesystem::path(startupFolder) / kFileName).string();
}

void readSettingsFile()
{
    globalSettings.clear();
    userSettings.clear();

    std::ifstream in(settingsFilePath(), std::ios::binary);
    if (!in)
        return;
    const std::string buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return;

    SettingsParser parser;
    const std::string_view all(buffer);
    size_t p = 0;
    // Empty lines, and lone CR or LF bytes between lines, are skipped.
    auto skipLineEnds = [&] {
        while (p < all.size() && (all[p] == '\r' || all[p] == '\n'))
            ++p;
    };
    skipLineEnds();
    while (p < all.size()) {
        const size_t end = all.find(kLineEnd, p);
        // CR and LF never occur inside a double-byte character, so lines split before decoding.
        const std::string_view bytes = all.substr(p, end == std::string_view::npos ? all.npos : end - p);
        if (auto line = decodeLine(bytes))
            parser.parseLine(*line);
        else
            parser.loseSection(bytes);
        if (end == std::string_view::npos)
            break;
        p = end + kLineEnd.size();
        skipLineEnds();
    }
}

bool writeSettingsFile()
{
    if (!settingsDirty)
        return true;
    // settingsDirty stays set: the program writes again at exit whenever anything changed.
    return replaceFile(settingsFilePath(), fileContents());
}

std::string getSettingValue(const std::string& user, const std::string& key)
{
    if (auto section = userSettings.find(user); section != userSettings.end()) {
        if (auto it = section->second.find(key); it != section->second.end())
            return it->second;
    }
    return getGlobalSettingValue(key);
}

std::string getGlobalSettingValue(const std::string& key)
{
    auto it = globalSettings.find(key);
    return it == globalSettings.end() ? std::string() : it->second;
}

bool setSettingValue(const std::string& user, const std::string& key, const std::string& value)
{
    if (!isStorableUserName(user) || !isStorableKey(key) || !isStorableValue(value))
        return false;
    if (getSettingValue(user, key) == value)
        return true;
    userSettings[user][key] = value;
    settingsDirty = true;
    // A failed write keeps the value in memory; the next write (at the latest at exit) retries.
    writeSettingsFile();
    return true;
}

bool setGlobalSettingValue(const std::string& key, const std::string& value)
{
    if (!isStorableKey(key) || !isStorableValue(value))
        return false;
    auto it = globalSettings.find(key);
    if (it != globalSettings.end() && it->second == value)
        return true;
    globalSettings[key] = value;
    settingsDirty = true;
    return true;
}

bool setCurrentUserSettingValue(const std::string& key, const std::string& value)
{
    return setSettingValue(currentUserName(), key, value);
}

}  // namespace zel
