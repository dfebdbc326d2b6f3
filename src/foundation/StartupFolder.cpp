/*
 * Keeps the start folder in two encodings; an atomic flag lets only the first initStartupFolder
 * call fill them, and the testing setter raises that same flag, so a later initialisation cannot
 * replace its folder.
 */
#include "foundation/StartupFolder.h"

#include <atomic>
#include <filesystem>

#include "os/CodePage.h"

namespace zel {

std::u16string startupFolderW;
std::string startupFolder;

namespace {
std::atomic<int> startupFolderSet{0};
}

void initStartupFolder()
{
    if (startupFolderSet.exchange(1) != 0)
        return;
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    startupFolder = ec ? std::string(".") : cwd.string();
    startupFolderW = os::utf8ToUtf16(startupFolder).value_or(std::u16string());
}

void setStartupFolderForTesting(const std::string& folder)
{
    startupFolderSet.store(1);
    startupFolder = folder;
    startupFolderW = os::utf8ToUtf16(folder).value_or(std::u16string());
}

}  // namespace zel
