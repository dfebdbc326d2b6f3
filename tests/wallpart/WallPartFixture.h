// A prefabricated wall with its main settings and one segment, holding wall parts as children.
#pragma once

#include <memory>

#include "model/BaseObject.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace wallfixture {

inline std::shared_ptr<zel::Wall_prefab3D> makeWall(int wallType = 0)
{
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    wall->mainSetting = std::make_shared<zel::subwall_mainSetting>();
    wall->mainSetting->wallPrefabType = wallType;
    wall->size = VORN::Vector3(6.0f, 2.9f, 0.2f);
    return wall;
}

// Adds the part to the wall as a child, in a new segment of its own unless single.
template <class T>
std::shared_ptr<T> addPart(zel::Wall_prefab3D& wall, bool single = false)
{
    auto part = zel::makeObject<T>();
    wall.addChild(part);
    if (!single) {
        wall.segments.push_back(std::make_unique<zel::WallSegment>(&wall, 1.0f));
        wall.segments.back()->parts.push_back(part.get());
    }
    return part;
}

}  // namespace wallfixture
