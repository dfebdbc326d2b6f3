// The settings file "config.info" in the start folder: one global section "[CommonSeting]" and
// one section per user, each line a key, a blank and a value. Read once at start, written at exit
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
void readSettingsFile();
// Writes the whole file when settingsDirty is set (through a temporary file, then a rename).
void writeSettingsFile();

// The user's value, else the global value, else the empty text.
std::string getSettingValue(const std::string& user, const std::string& key);
std::string getGlobalSettingValue(const std::string& key);
// Stores the value in the user's section and writes the file at once when it changed.
// Refuses (false) keys or values with CR or LF and user names with "[" or "]".
bool setSettingValue(const std::string& user, const std::string& key, const std::string& value);
// Stores the global value; the file is written at exit. Refuses CR and LF (false).
bool setGlobalSettingValue(const std::string& key, const std::string& value);
// setSettingValue for the current user.
bool setCurrentUserSettingValue(const std::string& key, const std::string& value);

}  // namespace zel
