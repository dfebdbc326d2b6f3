// A window test's start folder with a resource folder of its own: every entry of the checkout's
// resource folder linked into it but the files the program itself writes there (the hotkey file,
// the sample project), so that what a test makes stays in its start folder.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace apptest {

inline void linkResourceEntries(const std::filesystem::path& startFolder, std::initializer_list<std::string> leftOut)
{
    namespace fs = std::filesystem;
    const fs::path resource = startFolder / "resource";
    fs::create_directory(resource);
    for (const auto& entry : fs::directory_iterator(fs::path(KVTA_SOURCE_DIR) / "resource")) {
        const std::string name = entry.path().filename().string();
        bool left = false;
        for (const std::string& out : leftOut)
            left = left || name == out;
        if (!left)
            fs::create_symlink(entry.path(), resource / name);
    }
}

}  // namespace apptest
