// How many windows of a layout file a path of window names finds below a named window, asked of
// xmllint (an independent reader of the file): "1" when the path is there once.
#pragma once

#include <cstdio>
#include <string>

namespace zel::layouttest {

inline std::string layoutWindowCount(const std::string& layout, const std::string& top, const std::string& path)
{
    std::string xpath = "//Window[@name='" + top + "']";
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        xpath += "/Window[@name='" + path.substr(start, slash - start) + "']";
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    const std::string command = "xmllint --xpath \"count(" + xpath + ")\" " + layout + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "no xmllint";
    char buffer[32] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    std::string count(buffer, n);
    while (!count.empty() && (count.back() == '\n' || count.back() == ' '))
        count.pop_back();
    return count;
}

}  // namespace zel::layouttest
