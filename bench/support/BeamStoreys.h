// Storeys of precast beams made as the recognition makes them: one beam section type "bench"
// (300 × 600, four bottom bars, hoops and side bars), beams 4 to 8 m long, 1 m apart, each named
// by its number on its floor and regenerated. The beams are spread evenly over the floors, the
// lower floors taking one more when they do not divide. Beam i is 4 + (i mod 5) m long, so that
// beams five numbers apart are identical; with lengthByName every number has its own length
// (4 m + 5 cm per number), so that identical beams are exactly those of one name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace benchbeams {

inline void defineBenchBeamType()
{
    auto type = std::dynamic_pointer_cast<zel::Beam2D_Data>(
        zel::getPropertyLibrary(zel::kPropertyBeamSection).getOrCreate("bench"));
    type->width = 0.3f;
    type->height = 0.6f;
    type->rebarRadius_Bottom = 0.011f;
    type->rebarCount_Bottom = 4;
    type->rebarRadius_Hoop = 0.004f;
    type->rebarSpace_Hoop = 0.2f;
    type->rebarSpaceDensty_Hoop = 0.1f;
    type->rebarCount_HoopLimb = 2;
    type->rebarCount_Twist = 2;
    type->rebarRadius_Twist = 0.006f;
}

// Adds floorCount one-storey floors holding beamCount beams in all; returns the new floors.
inline std::vector<zel::FloorLayer*> addBeamStoreys(zel::BuildingRecord& building, int floorCount, int beamCount,
                                                    bool lengthByName = false)
{
    defineBenchBeamType();
    std::vector<zel::FloorLayer*> floors;
    for (int f = 0; f < floorCount; ++f) {
        auto floor = building.addFloor(1);
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<zel::BPCSearch>();
        const int onFloor = beamCount / floorCount + (f < beamCount % floorCount ? 1 : 0);
        for (int i = 0; i < onFloor; ++i) {
            auto r = floor->search->createResult(3);
            const float z = float(i) * 1.0f;
            const float length = lengthByName ? 4.0f + 0.05f * float(i) : 4.0f + float(i % 5);
            for (VORN::Vector3 p : {VORN::Vector3(0, 0, z), VORN::Vector3(length, 0, z),
                                    VORN::Vector3(length, 0, z + 0.3f), VORN::Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            r->beamSettingName = "bench";
            r->prefab = r->prefabEnabled = true;
            auto beam = floor->makeBeamFromResult(r);
            beam->name = std::to_string(i + 1);
            beam->regenerate();
        }
        floors.push_back(floor.get());
    }
    return floors;
}

}  // namespace benchbeams
