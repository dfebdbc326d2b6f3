// A floor with recognised beams and their neighbours for the beam tests: beam types in the
// settings library, results in the floor's search, beams made from them as the floor makes them.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel::test::beam {

// A beam section: 300 x 600, bars 4 + 4 of 22 mm, 8 mm hoops at 100/200, two legs.
inline std::shared_ptr<Beam2D_Data> defineBeamType(const std::string& name, float width = 0.3f, float height = 0.6f)
{
    auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate(name));
    type->width = width;
    type->height = height;
    type->offset_y = 0.0f;
    type->heightOnsite_0 = 0.0f;
    type->rebarRadius_Bottom = 0.011f;
    type->rebarCount_Bottom = 4;
    type->rebarRadius_Hoop = 0.004f;
    type->rebarSpace_Hoop = 0.2f;
    type->rebarSpaceDensty_Hoop = 0.1f;
    type->rebarCount_HoopLimb = 2;
    type->rebarCount_Twist = 0;
    type->rebarRadius_Twist = 0.006f;
    return type;
}

// A beam type of random section, bottom bars, hoops and side bars, drawn from rng in one order.
inline std::shared_ptr<Beam2D_Data> randomBeamType(const std::string& type, std::mt19937& rng)
{
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    auto section = defineBeamType(type, pick(0.2f, 0.5f), pick(0.4f, 0.9f));
    section->rebarCount_Bottom = 2 + int(rng() % 5);
    section->rebarRadius_Bottom = pick(0.006f, 0.014f);
    section->rebarRadius_Hoop = pick(0.003f, 0.006f);
    section->rebarSpace_Hoop = pick(0.1f, 0.25f);
    section->rebarSpaceDensty_Hoop = pick(0.05f, 0.12f);
    section->rebarCount_HoopLimb = 2 + int(rng() % 3);
    section->rebarCount_Twist = int(rng() % 5);
    section->rebarRadius_Twist = pick(0.005f, 0.008f);
    return section;
}

struct BeamFloor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();

    BeamFloor()
    {
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
    }

    // A result of the kind: the rectangle (x0, z0) - (x1, z1) in plan, corners in the given order.
    std::shared_ptr<SearchResult> result(int32_t kind, float x0, float z0, float x1, float z1, bool reversed = false)
    {
        auto r = floor->search->createResult(kind);
        VORN::Vector3 corners[] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
        if (reversed)
            std::swap(corners[1], corners[3]);
        for (const auto& p : corners)
            r->recognisedOutline.push_back(p);
        return r;
    }

    // A precast beam with a drawing setting along the rectangle.
    std::shared_ptr<Beam2> beam(float x0, float z0, float x1, float z1, const std::string& type = "B-test")
    {
        auto r = result(3, x0, z0, x1, z1);
        r->beamSettingName = type;
        r->prefab = r->prefabEnabled = true;
        return floor->makeBeamFromResult(r);
    }
};

}  // namespace zel::test::beam
