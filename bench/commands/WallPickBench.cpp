// The point of the cursor on a wall face, as the wall commands ask for it on every mouse move,
// over a floor of 40 selected walls (none picked yet, so every wall is tried) against a bare
// ray-box test of the same walls' world boxes. Goals: at most 2x the bare test and at most
// 0.1 ms a mouse move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Ray.h"
#include "wall/Wall_prefab3D.h"

namespace {

using namespace zel;
using VORN::Vector3;

constexpr int kWalls = 40;

class PickHost final : public CommandHost {
public:
    void setPrompt(const std::string&) override {}
    void resetInput() override {}
    void appendPrompt(const std::string&) override {}
    void restoreIdleState() override {}
    void setNoCommand(bool) override {}
    void setInteractionMode(uint32_t) override {}
    uint32_t interactionMode() const override { return 0; }
    Vector3 cursorPoint() const override { return cursor; }
    Vector3 cameraDirection() const override { return view; }
    Vector3 cursor{0, 0, 0};
    Vector3 view{0.1f, -0.2f, -1.0f};
};

class PickProbe final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    void onClick() override {}
};

// Eight rows of five walls 4 m long, 2.9 m high, 0.2 m thick, every other row turned a quarter.
struct WallFloor {
    std::shared_ptr<BaseObject> floor = makeObjectByType(0x10);
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::vector<VORN::Aabb> boxes;
    WallFloor()
    {
        for (int i = 0; i < kWalls; ++i) {
            auto wall = std::dynamic_pointer_cast<Wall_prefab3D>(makeObjectByType(Wall_prefab3D::kTypeFlag));
            floor->addChild(wall);
            wall->setSize(Vector3(0, 2.9f, 0.2f), true, 0);
            const Vector3 a(float(i % 5) * 5.0f, 0, float(i / 5) * 5.0f);
            wall->placeBetween(a, (i / 5) % 2 ? a + Vector3(0, 0, 4) : a + Vector3(4, 0, 0));
            walls.push_back(wall);
            const MemberFrame f = memberFrameOf(*wall);
            VORN::Aabb box = VORN::Aabb::BOX_NULL;
            for (float x : {0.0f, 4.0f})
                for (float y : {0.0f, 2.9f})
                    for (float z : {-0.1f, 0.1f})
                        box.merge(f.toWorld(Vector3(x, y, z)));
            boxes.push_back(box);
        }
    }
};

// A cursor that sweeps the floor's face of walls, never repeating exactly.
Vector3 sweep(int64_t frame)
{
    return Vector3(0.37f * float(frame % 67), 1.4f, 0.1f + 5.0f * float(frame % 8));
}

void BM_PointOnWall(benchmark::State& state)
{
    WallFloor floor;
    PickHost host;
    CommandManager manager(&host);
    PickProbe probe;
    probe.selectedWalls.insert(floor.walls.begin(), floor.walls.end());
    int64_t frame = 0;
    int found = 0;
    for (auto _ : state) {
        host.cursor = sweep(frame++);
        probe.pickedWall.reset();
        const auto hit = probe.pointOnWall(0);
        found += hit.found ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["found"] = double(found) / double(frame);
}

void BM_BareRayBox(benchmark::State& state)
{
    WallFloor floor;
    PickHost host;
    int64_t frame = 0;
    for (auto _ : state) {
        const Vector3 cursor = sweep(frame++);
        Vector3 d = host.view;
        d.normalise();
        const VORN::Ray ray(cursor - d * 10.0f, d);
        float nearest = 1e30f;
        for (const VORN::Aabb& box : floor.boxes) {
            const auto [hit, t] = ray.intersects(box);
            if (hit && t < nearest)
                nearest = t;
        }
        benchmark::DoNotOptimize(nearest);
    }
}

BENCHMARK(BM_PointOnWall);
BENCHMARK(BM_BareRayBox);

}  // namespace

BENCHMARK_MAIN();
