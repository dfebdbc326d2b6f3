// The members of a model counted by kind, and the members a lifting check runs on.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"

namespace testsupport {

// Members by kind: `walls` are the precast walls, `castWalls` the cast ones; a stair's drawn
// members are its flights, its landings are slabs of the exchange formats.
struct MemberCounts {
    size_t columns = 0, beams = 0, walls = 0, castWalls = 0, slabRegions = 0, slabPanels = 0;
    size_t stairs = 0, stairFlights = 0, landings = 0;
};

// The live members of one floor.
inline MemberCounts countMembers(const zel::BaseObject& floor)
{
    using namespace zel;
    MemberCounts n;
    for (const auto& c : floor.getChildren()) {
        if (!c || c->isRemoved())
            continue;
        n.columns += dynamic_cast<Column2*>(c.get()) != nullptr;
        n.beams += dynamic_cast<Beam2*>(c.get()) != nullptr;
        n.walls += dynamic_cast<Wall_prefab3D*>(c.get()) != nullptr;
        n.castWalls += c->getTypeFlag() == Wall::kTypeFlag;
        if (dynamic_cast<Plate*>(c.get())) {
            ++n.slabRegions;
            for (const auto& p : c->getChildren())
                n.slabPanels += dynamic_cast<subPlate*>(p.get()) != nullptr && !p->isRemoved();
        }
        if (auto* stair = dynamic_cast<Stair*>(c.get())) {
            ++n.stairs;
            n.stairFlights += stair->collectFlights(false).size();
            n.landings += stair->collectPlatforms(false).size();
        }
    }
    return n;
}

// The live members of every floor of the building.
inline MemberCounts countMembers(const zel::BuildingRecord& building)
{
    MemberCounts all;
    for (const auto& floor : building.floors) {
        const MemberCounts n = countMembers(*floor);
        all.columns += n.columns, all.beams += n.beams, all.walls += n.walls, all.castWalls += n.castWalls;
        all.slabRegions += n.slabRegions, all.slabPanels += n.slabPanels;
        all.stairs += n.stairs, all.stairFlights += n.stairFlights, all.landings += n.landings;
    }
    return all;
}

// The building's live beams, columns, precast walls, slab regions and stairs: what a lifting
// check of the whole building is run on.
inline std::vector<std::shared_ptr<zel::BaseObject>> liftingCheckSelection(const zel::BuildingRecord& building)
{
    using namespace zel;
    std::vector<std::shared_ptr<BaseObject>> selection;
    for (const auto& f : building.floors)
        for (const auto& c : f->getChildren())
            if (c && !c->isRemoved() &&
                (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get()) ||
                 dynamic_cast<Wall_prefab3D*>(c.get()) || dynamic_cast<Plate*>(c.get()) ||
                 dynamic_cast<Stair*>(c.get())))
                selection.push_back(c);
    return selection;
}

}  // namespace testsupport
