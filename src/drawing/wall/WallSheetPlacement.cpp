// Rows and columns of the wall sheet's section views and cut sections.
#include "drawing/wall/WallSheetPlacement.h"

#include <algorithm>

#include "wall/WallStatistics.h"

namespace zel {

VORN::Vector2 placeWallSectionViews(const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& lines,
                                    VORN::Vector3 start, VORN::Vector2 lastSize, const WallSectionViewDrawer& draw)
{
    int j = 0;
    for (const auto& [s, e] : lines) {
        lastSize = draw(start, (s + e) * 0.5f, ++j);
        start.x += 2 * lastSize.x;
    }
    return lastSize;
}

VORN::Vector2 placeWallCutSections(const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& largeHorizontal,
                                   const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& smallHorizontal,
                                   const std::vector<BarMarkLine>& largeVertical,
                                   const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& smallVertical,
                                   const WallCutAreas& areas, VORN::Vector2 elevationSize, VORN::Vector2 lastSize,
                                   const WallCutDrawer& draw)
{
    int n = 0;
    // The small horizontal rows start under the last large cut's left end (the area's centre x
    // less half the cut's length); the origin's x when there is none.
    float rowStart = areas.origin.x;
    {
        VORN::Vector3 p = areas.largeHorizontal;
        bool first = true;
        for (const auto& [a, b] : largeHorizontal) {
            lastSize = draw(p, a, b, ++n, first ? 0x2500 : 0x8500, true);
            if (first) {
                p.y -= 1.2f * lastSize.y + areas.windowPlateDrop;
                first = false;
            }
            rowStart = areas.largeHorizontal.x - (b.x - a.x) / 2;
        }
    }
    {
        // A cut wider than what is left of the row starts a new row below, by the last cut's
        // height: kept so, a taller cut earlier in the row may reach into the next one.
        float x = rowStart, y = areas.smallHorizontalY;
        float remaining = elevationSize.x;
        for (const auto& [a, b] : smallHorizontal) {
            const float w = b.x - a.x;
            if (w > remaining) {
                y -= lastSize.y + 0.8f;
                x = rowStart;
                remaining = elevationSize.x;
            }
            x += w / 2;
            lastSize = draw(VORN::Vector3(x, y, areas.origin.z), a, b, ++n, 0x100, false);
            x += lastSize.x / 2 + 1;
            remaining -= w + lastSize.x / 2 + 1;
        }
    }
    {
        VORN::Vector3 p = areas.largeVertical;
        for (const BarMarkLine& line : largeVertical) {
            lastSize = draw(p, line.bottom, line.top, ++n, int(line.kind) | 0x600, true);
            p.x += lastSize.x + 0.8f;
        }
    }
    {
        // Columns from the top; a new column moves right by the last cut's width.
        float x = areas.smallVerticalX;
        const float top = areas.smallVerticalTop;
        float y = top, remaining = elevationSize.y, rowMax = lastSize.y;
        for (const auto& [a, b] : smallVertical) {
            const float h = b.y - a.y;
            if (h > remaining) {
                x += lastSize.x + 0.8f;
                y = top;
                remaining = elevationSize.y;
            }
            const VORN::Vector2 result = draw(VORN::Vector3(x, y - h / 2, areas.origin.z), a, b, ++n, 0x200, false);
            lastSize.x = result.x;
            rowMax = std::max(result.y, rowMax);
            lastSize.y = rowMax;
            y = y - h / 2 - (rowMax / 2 + 1);
            remaining -= h + rowMax / 2 + 1;
        }
    }
    return lastSize;
}

}  // namespace zel
