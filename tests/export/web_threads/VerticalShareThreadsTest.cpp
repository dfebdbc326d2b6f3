// The vertical prefabricated-volume share with the floors' walls measured on the program's
// workers, a floor a run (outline lengths with arcs built on first use, cast-wall tests),
// against the share measured on the calling thread alone, bit for bit. Run again under
// ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>

#include "../../model/RecordingModel.h"
#include "export/BuildingStatistics.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "wall/Wall2D.h"

using namespace zel;

namespace {

struct Tower : modeltest::RecordingModel {
    explicit Tower(uint32_t seed)
    {
        std::mt19937 rng(seed);
        for (int f = 0; f < 6; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            floor->storeyHeight = 2.9f + 0.1f * float(f % 3);
            for (int32_t kind : {1, 2}) {
                for (int i = 0; i < 12; ++i) {
                    auto r = floor->search->createResult(kind);
                    const float x = float(rng() % 40), z = float(rng() % 40);
                    for (auto [dx, dz] : {std::pair{0.f, 0.f}, {4.f, 0.f}, {4.f, 0.25f}, {0.f, 0.25f}})
                        r->recognisedOutline.push_back({x + dx, 0, z + dz});
                    r->prefab = rng() % 2 == 0;
                    r->hidden = rng() % 9 == 0;
                }
            }
            for (int i = 0; i < 150; ++i) {
                auto w = makeObject<Wall2D>();
                floor->addChild(w);
                w->outline = std::make_shared<MultiLine>();
                const float x = float(rng() % 400) / 10.0f, z = float(rng() % 400) / 10.0f;
                w->outline->addPoint({x, 0, z});
                w->outline->addPoint({x + 3, 0, z}, rng() % 5 == 0 ? 0.3f : 0.0f);
                w->outline->closeCurrentLine(false);
                w->outline->lines[0].markArcsStale();
                w->thickness = 0.2f;
                w->layerColours = rng() % 4 != 0 ? 1 : 0;
            }
        }
    }
};

}  // namespace

TEST(VerticalShareThreads, WallsMeasuredOnThreadsGiveTheShareOfOneThread)
{
    // The runs go to the program's worker pool (on the heap: see the thread tests' support).
    const auto pool = std::make_unique<ThreadPool>(8);
    // Each building measured twice: first with the results' models still to make, then with
    // them made.
    for (uint32_t seed : {3u, 41u, 977u}) {
        RatioResult alone[2], threaded[2];
        {
            Tower t(seed);
            for (RatioResult& r : alone) {
                BuildingFigures figures(t.manager.currentBuilding());
                r = verticalPrefabVolumeRatio(figures, 2, 3, 4, 1);
            }
        }
        {
            Tower t(seed);
            for (RatioResult& r : threaded) {
                BuildingFigures figures(t.manager.currentBuilding());
                r = verticalPrefabVolumeRatio(figures, 2, 3, 4, 4);
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(threaded[pass].text, alone[pass].text) << seed << " pass " << pass;
            EXPECT_EQ(std::bit_cast<uint32_t>(threaded[pass].ratio), std::bit_cast<uint32_t>(alone[pass].ratio))
                << seed << " pass " << pass;
        }
    }
}
