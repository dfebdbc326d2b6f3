// Walls built through the real wall code for the wall sheet tests.
#pragma once

#include <memory>
#include <vector>

#include <string>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"

namespace zel::walltest {

// A sleeve bar of a flat part's sleeve group with a plate of the type and name at its start.
inline void addPlateBar(subwall_base& part, int32_t type, const std::string& name, float barRadius)
{
    RebarBatch* group = barGroupInSlot(part, 2);
    auto bar = group->addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint({0, 0, 0});
    shape.addPoint({0, 1, 0});
    bar->setShape(shape);
    bar->radius = barRadius;
    auto plate = makeAnchorPlate();
    plate->type = type;
    plate->name = name;
    plate->barRadius = barRadius;
    bar->startPlate = plate;
}

// A built-in catalogue record of the name (made when missing) set to the type.
inline std::shared_ptr<WallBuildInProperty> builtInRecord(const std::string& name, int32_t type)
{
    auto r = std::dynamic_pointer_cast<WallBuildInProperty>(getPropertyLibrary(kPropertyWallBuildIn).getOrCreate(name));
    r->type = type;
    return r;
}

// A 6 x 2.9 x 0.2 wall with a window from x 2 to 3, 0.9 to 2 high: flat part, edge member, the
// wall below the window, edge member, flat part, and the coupling beam. With bars when regenerated.
inline std::shared_ptr<Wall_prefab3D> windowWall(bool regenerated)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    if (regenerated)
        wall->regenerate();
    return wall;
}

inline std::vector<int32_t> kindsOf(const std::vector<subwall_base*>& parts)
{
    std::vector<int32_t> out;
    for (const subwall_base* p : parts)
        out.push_back(p->kind);
    return out;
}

}  // namespace zel::walltest

#include <map>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "TestPaths.h"

namespace zel::walltest {

// What wall_sheet_readback.py prints of a drawing, by key.
using ReadBack = std::multimap<std::string, std::vector<std::string>>;

inline ReadBack readBackDxf(const std::string& path, std::string& raw)
{
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/drawing_wall/wall_sheet_readback.py";
    ReadBack rows;
    if (testsupport::runProgram({testsupport::debianPython(), script, path}, &raw) != 0)
        return rows;
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string f; std::getline(ls, f, '\t');)
            fields.push_back(f);
        if (fields.empty())
            continue;
        std::string key = fields.front();
        fields.erase(fields.begin());
        rows.emplace(key, fields);
    }
    return rows;
}

}  // namespace zel::walltest
