/*
 * Lets http and https addresses through to xdg-open, or to a replacement function when one is set.
 * The replacement is copied under the mutex and called after its release, so it may call
 * setUrlOpener itself.
 */
#include "os/OpenUrl.h"

#include <mutex>

#include "os/Process.h"

namespace os {

namespace {

std::mutex gOpenerMutex;
std::function<bool(const std::string&)> gOpener;

bool startXdgOpen(const std::string& url)
{
    // xdg-open hands the target to its program and ends.
    return startDetached("/usr/bin/xdg-open", {url});
}

}  // namespace

bool isOpenableUrl(const std::string& url)
{
    size_t prefix = 0;
    if (url.rfind("http://", 0) == 0)
        prefix = 7;
    else if (url.rfind("https://", 0) == 0)
        prefix = 8;
    else
        return false;
    if (url.size() <= prefix)
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

bool openUrl(const std::string& url)
{
    if (!isOpenableUrl(url))
        return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> lock(gOpenerMutex);
        opener = gOpener;
    }
    return opener ? opener(url) : startXdgOpen(url);
}

void setUrlOpener(std::function<bool(const std::string&)> opener)
{
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    gOpener = std::move(opener);
}

}  // namespace os
