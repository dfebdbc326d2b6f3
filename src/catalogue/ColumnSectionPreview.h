// The objects of the column-section preview, shared by every column section setting (one is
// previewed at a time) and kept until the program ends once made.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zel {

class DimBatch;
class DimItem;
class Shape3D;

struct ColumnSectionPreview {
    // Line 0 the section outline, line k + 1 hoop k.
    std::shared_ptr<Shape3D> root;
    // Children of the root with one circle each; the pools only grow, unused markers are hidden.
    std::vector<std::shared_ptr<Shape3D>> barMarkers, innerBarMarkers;
    std::shared_ptr<DimBatch> dimensions;
    // The distinct-coordinate index each dimension item stands for.
    std::vector<std::pair<std::weak_ptr<DimItem>, int>> itemIndices;
    // Runs a call on a later frame on the application thread: the graphics system's deferred
    // calls unless something else is installed (tests run them by hand).
    std::function<void(std::function<void()>)> scheduler;
    // Hoops drawn each in a colour of its own (kColumnHoopColours); off, all in the first one.
    bool colouredHoops = true;

    static ColumnSectionPreview& instance();
};

// Drawing colours of hoop k: entry k mod 14. The outline takes kColumnOutlineColour.
inline constexpr std::array<int, 14> kColumnHoopColours{3, 4, 5, 6, 11, 31, 15, 35, 135, 165, 193, 225, 204, 222};
inline constexpr int kColumnOutlineColour = 4352;

}  // namespace zel
