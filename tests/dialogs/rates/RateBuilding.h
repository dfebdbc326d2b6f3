// Members of a fixture building for the rate calculators' tests: recognised rectangles and
// straight 2D walls on a floor.
#pragma once

#include <memory>
#include <utility>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace zel::ratetest {

// A recognised member of the kind over the rectangle (x0, z0)-(x1, z1) in plan.
inline std::shared_ptr<SearchResult> addRect(FloorLayer& f, int32_t kind, float x0, float z0, float x1, float z1,
                                             bool prefab, int32_t subKind = 0)
{
    auto r = f.search->createResult(kind);
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        r->recognisedOutline.push_back({x, 0, z});
    r->prefab = prefab;
    r->subKind = subKind;
    return r;
}

// A 2D wall of the kind from (0, z) along x, 0.25 thick.
inline std::shared_ptr<Wall2D> addWall(FloorLayer& f, int32_t kind, float length, float z, bool prefab)
{
    auto w = makeObject<Wall2D>();
    f.addChild(w);
    w->outline = std::make_shared<MultiLine>();
    w->outline->addPoint({0, 0, z});
    w->outline->addPoint({length, 0, z});
    w->outline->closeCurrentLine(false);
    w->wallKind = kind;
    w->thickness = 0.25f;
    w->layerColours = prefab ? 1 : 0;
    return w;
}

}  // namespace zel::ratetest
