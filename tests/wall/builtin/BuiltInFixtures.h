// Shared pieces of the built-in tests: catalogue types that live as long as the test, a laid-out
// wall with every step flag down, and readers of bar lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace builtintest {

// Wall built-in, cable-box and beam built-in types of the libraries for the test's lifetime.
struct Types {
    ~Types()
    {
        zel::getPropertyLibrary(zel::kPropertyWallBuildIn).clear();
        zel::getPropertyLibrary(zel::kPropertyCableBox).clear();
        zel::getPropertyLibrary(zel::kPropertyBeamBuildIn).clear();
    }
    std::shared_ptr<zel::WallBuildInProperty> add(const std::string& name, int32_t type, float a, float b,
                                                  int32_t flags = 0)
    {
        auto record = std::dynamic_pointer_cast<zel::WallBuildInProperty>(
            zel::getPropertyLibrary(zel::kPropertyWallBuildIn).getOrCreate(name));
        record->type = type;
        record->halfSize_x = a;
        record->halfSize_y = b;
        record->lineFlags = flags;
        return record;
    }
    std::shared_ptr<zel::CableBoxProperty2> box(const std::string& name, int w, int l, int h)
    {
        auto record = std::dynamic_pointer_cast<zel::CableBoxProperty2>(
            zel::getPropertyLibrary(zel::kPropertyCableBox).getOrCreate(name));
        record->width = w;
        record->length = l;
        record->height = h;
        return record;
    }
    // A cable-box type: built-in record of type 0 and the box sizes in millimetres.
    std::shared_ptr<zel::WallBuildInProperty> cableBox(const std::string& name, int w, int l, int h,
                                                       int32_t flags = 0)
    {
        box(name, w, l, h);
        return add(name, 0, float(w) * 0.0005f, float(l) * 0.0005f, flags);
    }
};

inline std::shared_ptr<zel::Wall_prefab3D> makeWall(float length = 3.0f, float height = 2.9f, float thickness = 0.2f)
{
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    wall->size = {length, height, thickness};
    wall->layoutSegments(true);
    for (auto& flag : wall->regenFlags)
        flag = 0;
    return wall;
}

inline std::vector<zel::RebarData*> liveBars(const zel::RebarBatch* group)
{
    std::vector<zel::RebarData*> out;
    if (group)
        for (const auto& bar : group->copyRebarList(true))
            if (bar && !bar->removed)
                out.push_back(bar.get());
    return out;
}

// The points of each line of the bar.
inline std::vector<std::vector<VORN::Vector3>> linesOf(const zel::RebarData& bar)
{
    std::vector<std::vector<VORN::Vector3>> out;
    for (const zel::SingleLine& line : bar.shape.lines) {
        out.emplace_back();
        for (const zel::LineVertex& v : line.vertices)
            out.back().push_back(v.position());
    }
    return out;
}

}  // namespace builtintest
