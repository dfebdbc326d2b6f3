#include "os/OpenFile.h"

#include <mutex>

#include "os/Process.h"

namespace os {

namespace {

std::mutex gFileOpenerMutex;
std::function<bool(const std::string&)> gFileOpener;

bool startXdgOpenOnFile(const std::string& path)
{
    // xdg-open hands the target to its program and ends.
    return startDetached("/usr/bin/xdg-open", {path});
}

bool isOpenablePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

}  // namespace

bool openFile(const std::string& absolutePath)
{
    if (!isOpenablePath(absolutePath))
        return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> lock(gFileOpenerMutex);
        opener = gFileOpener;
    }
    return opener ? opener(absolutePath) : startXdgOpenOnFile(absolutePath);
}

void setFileOpener(std::function<bool(const std::string&)> opener)
{
    std::lock_guard<std::mutex> lock(gFileOpenerMutex);
    gFileOpener = std::move(opener);
}

}  // namespace os
