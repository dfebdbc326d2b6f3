/*
 * Checks a path and hands it to xdg-open, or to a replacement function when one is set.
 * openTextFile adds a step between: it finds the desktop entry of the text program, reads it and
 * refuses one that runs in a terminal. The replacement lives in one global that is copied under
 * its mutex and called after the release, so an opener may itself call setFileOpener without a
 * deadlock.
 */
#include "os/OpenFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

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

// The leading slash also keeps xdg-open from reading the path as an option.
bool isOpenablePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    // unsigned char matters: where char is signed, UTF-8 bytes such as 0xC3 would be negative,
    // fall below 0x20 and be refused.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string trimmed(const std::string& text)
{
    // " a b \n" gives first 1 and last 3, so substr(1, 3) returns "a b".
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The folders whose "applications" subfolder holds desktop entries, in the order xdg-open reads.
std::vector<std::string> applicationFolders()
{
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        folders.push_back(dataHome);
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    // "/opt/share::/usr/share/" yields "/opt/share/applications/" and "/usr/share/applications/";
    // skipping the empty piece also means that back() below has a character to look at.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty())
            folders.push_back(dir);
    for (std::string& folder : folders) {
        if (folder.back() != '/')
            folder += '/';
        folder += "applications/";
    }
    return folders;
}

bool readWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::function<bool(const std::string&)> testOpener()
{
    std::lock_guard<std::mutex> lock(gFileOpenerMutex);
    return gFileOpener;
}

}  // namespace

std::string textHandlerEntry()
{
    std::string out;
    if (runProgramCapture("/usr/bin/xdg-mime", {"query", "default", "text/plain"}, &out) != 0)
        return {};
    const std::string name = trimmed(out.substr(0, out.find('\n')));
    // A name, not a path: it is looked up inside the applications folders only.
    if (name.empty() || name.front() == '.' || name.find_first_of("/\\") != std::string::npos)
        return {};
    // "vendor-app.desktop" may also stand for "vendor/app.desktop".
    std::vector<std::string> names{name};
    // Just the first dash is replaced: "a-b-c.desktop" is also tried as "a/b-c.desktop".
    if (const size_t dash = name.find('-'); dash != std::string::npos)
        names.push_back(name.substr(0, dash) + "/" + name.substr(dash + 1));
    // Folders form the outer loop, so either spelling in an earlier folder wins over both in a
    // later one.
    for (const std::string& folder : applicationFolders())
        for (const std::string& candidate : names) {
            std::string text;
            if (readWhole(folder + candidate, text))
                return folder + candidate;
        }
    return {};
}

// The first Terminal key inside the group decides. "Terminal = true" counts, while "Terminal=True"
// or no key at all gives false; a key under another group, such as "[Desktop Action New]", is
// skipped.
bool desktopEntryNeedsTerminal(const std::string& entryText)
{
    std::istringstream in(entryText);
    bool inEntry = false;
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inEntry || eq == std::string::npos || trimmed(line.substr(0, eq)) != "Terminal")
            continue;
        return trimmed(line.substr(eq + 1)) == "true";
    }
    return false;
}

bool openTextFile(const std::string& absolutePath)
{
    if (!isOpenablePath(absolutePath))
        return false;
    // The replacement comes before the handler lookup, so with one set neither xdg-mime nor a
    // desktop entry is consulted.
    if (auto opener = testOpener())
        return opener(absolutePath);
    const std::string entry = textHandlerEntry();
    std::string text;
    if (entry.empty() || !readWhole(entry, text) || desktopEntryNeedsTerminal(text))
        return false;
    return startXdgOpenOnFile(absolutePath);
}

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
