// The hotkey file of the command manager: loading, writing and opening it in the editor.
#include <filesystem>

#include "command/CommandManager.h"
#include "command/HotkeyText.h"
#include "foundation/LogBase.h"
#include "foundation/StartupFolder.h"
#include "os/CodePage.h"
#include "os/FileReplacer.h"
#include "os/OpenFile.h"
#include "os/RegularFile.h"

namespace zel {

std::string CommandManager::hotkeyFilePath() const
{
    if (!hotkeyPath.empty())
        return hotkeyPath;
    std::string folder = startupFolder;
    if (folder.empty())
        folder = std::filesystem::current_path().string();
    if (folder.back() != '/')
        folder += '/';
    return folder + "resource/hotkey.txt";
}

void CommandManager::loadHotkeys()
{
    parseHotkeyText(defaultHotkeyText(), aliasMap, commandMap);
    std::string bytes;
    if (os::readRegularFile(hotkeyFilePath(), bytes) == os::ReadFileStatus::Ok)
        parseHotkeyText(hotkeyFileText(bytes), aliasMap, commandMap);
    settleShortcuts(aliasMap, commandMap);
}

bool CommandManager::writeHotkeyFile(bool commentOutOwn)
{
    HotkeyMap defaults;
    parseHotkeyText(defaultHotkeyText(), defaults, commandMap);
    // The comparison parse set shortcuts from the defaults; the headers follow the live map.
    settleShortcuts(aliasMap, commandMap);
    std::string own;
    for (const auto& [alias, command] : aliasMap) {
        if (defaults.count(alias))
            continue;
        if (commentOutOwn)
            own += '#';
        own += ' ' + alias + '\t' + command + '\n';
    }
    // UTF-8, as every editor here opens it; files of code page 936 written before still read.
    const std::string& head = defaultHotkeyText();
    const std::string path = hotkeyFilePath();
    // Without the default part the file would lose every default alias: nothing is written then.
    const bool written =
        !head.empty() && os::FileReplacer::replace(path, {head, own}, 0644, true) == os::FileReplacer::Status::Ok;
    if (!written) {
        consolePrint("无法写入快捷键文件 " + path + " ，原文件保持不变", kConsoleError, kConsoleBlack);
        return false;
    }
    return true;
}

void CommandManager::editHotkeyFile()
{
    const std::string path = hotkeyFilePath();
    std::string bytes;
    if (os::readRegularFile(path, bytes) == os::ReadFileStatus::Ok) {
        HotkeyMap inFile;
        HotkeyMap defaults;
        parseHotkeyText(hotkeyFileText(bytes), inFile, commandMap);
        parseHotkeyText(defaultHotkeyText(), defaults, commandMap);
        settleShortcuts(aliasMap, commandMap);
        for (const auto& [alias, command] : defaults) {
            if (!inFile.count(alias)) {
                writeHotkeyFile(false);
                break;
            }
        }
    } else {
        writeHotkeyFile(false);
    }
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (error || !os::openTextFile(absolute))
        consolePrint("没有可以打开文本文件的程序，请用文本编辑器编辑快捷键文件 " + (error ? path : absolute),
                     kConsoleError, kConsoleBlack);
}

bool CommandManager::ensureHotkeyFile()
{
    std::error_code error;
    if (std::filesystem::exists(hotkeyFilePath(), error) || error)
        return true;
    std::filesystem::create_directories(std::filesystem::path(hotkeyFilePath()).parent_path(), error);
    return writeHotkeyFile(false);
}

}  // namespace zel
