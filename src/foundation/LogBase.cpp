/*
 * Passes user messages to the single LogBase, if one exists, and escapes outside text.
 */
#include "foundation/LogBase.h"

namespace zel {

void consolePrint(const std::string& utf8Text, int level, const std::string& colour)
{
    if (LogBase* log = LogBase::getSingletonPtr())
        log->print(utf8Text, level, colour);
}

std::string escapeConsoleMarkup(std::string_view utf8Text)
{
    std::string out;
    // Up to eight brackets fit without the string growing.
    out.reserve(utf8Text.size() + 8);
    for (char c : utf8Text) {
        if (c == '[')
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace zel
