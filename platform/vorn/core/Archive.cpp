/*
 * Accepts relative names with '/' between parts and refuses empty, "." and ".." parts, so a name
 * cannot climb upwards.
 */
#include "vorn/core/Archive.h"

namespace VORN {

bool Archive::isSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= matters for a trailing slash: "a/" reaches start 2, its size, and fails on the empty
    // last part.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string_view::npos ? name.size() : slash;
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

}  // namespace VORN
