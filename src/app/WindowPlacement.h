// Where a detached dialog's window goes: its saved position when a display shows enough of it,
// else centred.
#pragma once

#include <vector>

namespace zel {

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A window (x, y, width, height) fits an area when it lies wholly inside it, or overlaps it by at
// least 100 pixels each way.
bool windowFitsArea(int x, int y, int width, int height, const ScreenArea& area);

// True when some display accepts the saved position; the caller centres the window otherwise
// (also when there is no display).
bool savedPositionUsable(int x, int y, int width, int height, const std::vector<ScreenArea>& displays);

}  // namespace zel
