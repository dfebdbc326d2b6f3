// Where the wall detail sheet places its section views and its cut sections: the rows and columns
// over the sizes the views return, kept apart from the drawing so that the rules can be checked
// with any sizes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

struct BarMarkLine;

// The starting points of the areas that hold cut sections, all in sheet metres with the origin
// added (the area's centre unless said otherwise).
struct WallCutAreas {
    VORN::Vector3 largeHorizontal;  // area of the large horizontal cuts
    float smallHorizontalY = 0;     // centre y of the area of the small horizontal cuts
    VORN::Vector3 largeVertical;    // area of the large vertical cuts
    float smallVerticalX = 0;       // centre x of the area of the small vertical cuts
    float smallVerticalTop = 0;     // inner top of that area
    VORN::Vector3 origin;           // the sheet's origin
    // The extra drop below the first large horizontal cut (the window plates' bulge, else 0).
    float windowPlateDrop = 0;
};

// Draws one view at a position and returns its size (width, height, sheet metres).
using WallSectionViewDrawer = std::function<VORN::Vector2(const VORN::Vector3& at, const VORN::Vector3& middle, int)>;
// Draws one cut section at a position (the cut's two points, its running number, its style flags
// and whether it is a large cut) and returns its size.
using WallCutDrawer = std::function<VORN::Vector2(const VORN::Vector3& at, const VORN::Vector3& a,
                                                  const VORN::Vector3& b, int number, int flags, bool large)>;

// Section views of the section lines numbered from 1, from the start to the right, each moved on
// by twice the width of the one before. Returns the size of the last view (lastSize unchanged
// when there are none).
VORN::Vector2 placeWallSectionViews(const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& lines,
                                    VORN::Vector3 start, VORN::Vector2 lastSize, const WallSectionViewDrawer& draw);

// The four cut lists numbered from 1 across the lists: large horizontal cuts at one position under
// the first; small horizontal cuts in rows as wide as the elevation; large vertical cuts side by
// side; small vertical cuts in columns as high as the elevation. Returns the last size.
VORN::Vector2 placeWallCutSections(const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& largeHorizontal,
                                   const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& smallHorizontal,
                                   const std::vector<BarMarkLine>& largeVertical,
                                   const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>& smallVertical,
                                   const WallCutAreas& areas, VORN::Vector2 elevationSize, VORN::Vector2 lastSize,
                                   const WallCutDrawer& draw);

}  // namespace zel
