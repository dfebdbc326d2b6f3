/*
 * Reads the current user's clash check tool as a plain int and writes it back as decimal text; a
 * number outside 0 to 2 is handed on unchanged, so callers must cope with it.
 */
#include "rebar/CheckToolSetting.h"

#include <charconv>
#include <climits>
#include <string>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"

namespace zel {

int readCheckToolSetting()
{
    const std::string text = getSettingValue(currentUserName(), "CheckTool");
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    // from_chars accepts neither leading blanks nor a plus sign, so both are consumed beforehand;
    // " +2x" gives 2.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    const char* first = text.data() + i;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    // A number too long for an int is nothing this setting can mean.
    if (end == first || ec != std::errc() || value > INT_MAX)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

void writeCheckToolSetting(int tool) { setCurrentUserSettingValue("CheckTool", std::to_string(tool)); }

}  // namespace zel
