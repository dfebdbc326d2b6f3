// The settings file "config.info" in the start folder: one global section "[CommonSeting]" and
// one section per user, each line a key, a blank and a value; the keys of nobody signed in stand
// before every section line. Read once at start, written at exit
// when anything changed and at once whenever a user value changes. Lookups prefer the user's
// value over the global one. In memory keys and values are UTF-8; the file is code page 936
// with CR LF line ends.
#pragma once

#include <map>
#include <string>

namespace zel {

using SettingsMap = std::map<std::string, std::string>;

extern SettingsMap globalSettings;
extern std::map<std::string, SettingsMap> userSettings;
extern bool settingsDirty;

// Full path of the settings file: startupFolder + "/config.info".
std::string settingsFilePath();

// Empties both maps and fills them from the file; a missing or unreadable file leaves them empty.
// A line whose bytes are not code page 936 is taken as UTF-8 when it is valid UTF-8 that code
// page 936 can hold, else skipped (after such a section line, keys up to the next section too).
void readSettingsFile();
// Writes the whole file when settingsDirty is set, through a temporary file (mode 0600: values may
// be pass phrases) that is renamed over the old one. False when the file could not be written; the
// old file then stays as it was. True when written or when nothing changed.
bool writeSettingsFile();

// The user's value, else the global value, else the empty text.
std::string getSettingValue(const std::string& user, const std::string& key);
std::string getGlobalSettingValue(const std::string& key);
// Stores the value in the user's section and writes the file at once when it changed; nothing
// happens when getSettingValue already gives that value. Refuses (false, nothing changes) what the
// file could not give back: CR or LF anywhere; a key that is empty, holds a blank or tab, or starts
// with "#", "//" or "["; a user name with "[" or "]" or the global section's name "CommonSeting";
// text that code page 936 cannot hold. True otherwise, also when the file write failed (the value
// is kept and written again later).
bool setSettingValue(const std::string& user, const std::string& key, const std::string& value);
// Stores the global value; the file is written at exit. Refuses what setSettingValue refuses.
bool setGlobalSettingValue(const std::string& key, const std::string& value);
// setSettingValue for the current user.
bool setCurrentUserSettingValue(const std::string& key, const std::string& value);

}  // namespace zel
