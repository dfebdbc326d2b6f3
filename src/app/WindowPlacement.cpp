#include "app/WindowPlacement.h"

namespace zel {

bool windowFitsArea(int x, int y, int width, int height, const ScreenArea& area)
{
    const bool inside = x >= area.left && y >= area.top && x + width <= area.left + area.width &&
                        y + height <= area.top + area.height;
    if (inside)
        return true;
    return x + width >= area.left + 100 && area.left + area.width - 100 >= x && y + height >= area.top + 100 &&
           area.top + area.height - 100 >= y;
}

bool savedPositionUsable(int x, int y, int width, int height, const std::vector<ScreenArea>& displays)
{
    for (const ScreenArea& area : displays)
        if (windowFitsArea(x, y, width, height, area))
            return true;
    return false;
}

}  // namespace zel
