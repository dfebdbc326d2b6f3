#include "ui/GUI_Base.h"

#include <charconv>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"

namespace zel {

bool GUI_Base::loadSavedPosition()
{
    const std::string text = getSettingValue(currentUserName(), makeWindowPositionKey());
    const char* p = text.data();
    const char* end = p + text.size();
    int x = 0, y = 0;
    auto first = std::from_chars(p, end, x);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ')
        return false;
    auto second = std::from_chars(first.ptr + 1, end, y);
    if (second.ec != std::errc() || second.ptr != end)
        return false;
    savedX = x;
    savedY = y;
    return true;
}

}  // namespace zel
