// Walls built through the real wall code for the wall sheet tests.
#pragma once

#include <memory>
#include <vector>

#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel::walltest {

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
