// A small seeded generator of prefabricated walls for the wall-bar checks and benchmarks: a row
// of segments given by letters (E edge member, B wall body, S body shorter than the reinforced
// minimum, W window, D door), lengths drawn from the seed.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "model/BaseObject.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

namespace wallfixture {

// Equal options give equal walls within one build, since the seed starts a fresh random sequence
// for every wall. The type is passed on unchecked, so a test can also ask for a value outside 0 to
// 3.
struct SyntheticWallOptions {
    int type = 0;
    std::string layout = "EBE";
    unsigned seed = 1;
    bool topFloor = false;
    bool skipBend = false;
    float height = 2.8f, thickness = 0.2f;
};

// Walks the letters from left to right, with x as the start of the next segment. The parts are
// held as children of the wall while the segments keep raw pointers, so the returned pointer must
// stay alive as long as a part is in use.
inline std::shared_ptr<zel::Wall_prefab3D> makeSyntheticWall(const SyntheticWallOptions& o)
{
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    wall->mainSetting = std::make_shared<zel::subwall_mainSetting>();
    zel::subwall_mainSetting& main = *wall->mainSetting;
    main.wallPrefabType = o.type;
    main.isTopFloorWall = o.topFloor ? 1 : 0;
    main.skipBend = o.skipBend ? 1 : 0;
    std::mt19937 random(o.seed);
    auto draw = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    float x = 0.0f;
    for (char letter : o.layout) {
        float length = 0.0f;
        std::shared_ptr<zel::subwall_base> part;
        switch (letter) {
        case 'E': length = draw(0.25f, 0.6f); part = zel::makeObject<zel::subwall_endpoint>(); break;
        case 'B': length = draw(0.6f, 2.0f); part = zel::makeObject<zel::subwall_flat>(); break;
        case 'S': length = 0.04f; part = zel::makeObject<zel::subwall_flat>(); break;
        case 'W':
        case 'D': length = draw(0.9f, 1.5f); break;
        // An unknown letter adds no segment and advances neither x nor the random sequence.
        default: continue;
        }
        wall->segments.push_back(std::make_unique<zel::WallSegment>(wall.get(), length));
        zel::WallSegment& segment = *wall->segments.back();
        if (part) {
            wall->addChild(part);
            part->setPositionPlain(VORN::Vector3(x, 0, 0));
            part->setSize(VORN::Vector3(length, o.height, o.thickness));
            segment.parts.push_back(part.get());
        } else {
            // Openings get no part: the segment's parts list stays empty, so callers must not
            // index it at a W or D.
            zel::SegmentOpening opening;
            opening.x0 = x;
            opening.x1 = x + length;
            opening.bottom = letter == 'D' ? main.onsiteHeight_bottom_main : 0.9f;
            opening.top = 2.1f;
            segment.setSingleOpening(opening);
        }
        x += length;
    }
    // Set after the loop, because only then is x the sum of all segment lengths.
    wall->size = VORN::Vector3(x, o.height, o.thickness);
    return wall;
}

}  // namespace wallfixture
