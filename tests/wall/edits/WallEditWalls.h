// The wall the wall-edit tests work on, and its record bytes.
#pragma once

#include <memory>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "wall/Wall_prefab3D.h"

namespace zel::walledit {

// A 6 x 2.9 x 0.2 wall with a window from x 2 to 3, 0.9 to 2 high; regenerated when asked.
inline std::shared_ptr<Wall_prefab3D> windowWall(bool regenerated = false)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    if (regenerated)
        wall->regenerate();
    return wall;
}

inline std::string wallRecord(const Wall_prefab3D& w)
{
    ArchiveWriter out;
    w.save(out);
    return out.bytes();
}

}  // namespace zel::walledit
