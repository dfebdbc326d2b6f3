// The process's start folder: its initial working folder. "config.info", "resource",
// "autosave", "dump" and "ZezavResource" lie below it.
#pragma once

#include <string>

namespace zel {

extern std::u16string startupFolderW;
extern std::string startupFolder;

// Sets both from the current working folder; only the first call of the process has an effect
// (the first BaseSystem construction makes it).
void initStartupFolder();

// Tests and tools point the program at another folder.
void setStartupFolderForTesting(const std::string& folder);

}  // namespace zel
