// The add-object preview's per-frame follow of the cursor over an opened group of 65 slab panels
// (about 600 outline vertices), the cursor over the last panel so that every panel is tested,
// against the bare point-in-outline tests of the same points (goal: at most 2x).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_AddObjectManager.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;
using VORN::Vector3;

constexpr int kPanels = 65;
constexpr int kVerticesPerPanel = 9;

class BenchHost : public CommandHost {
public:
    void setPrompt(const std::string&) override {}
    void resetInput() override {}
    void appendPrompt(const std::string&) override {}
    void restoreIdleState() override {}
    void setNoCommand(bool) override {}
    void setInteractionMode(uint32_t value) override { mode = value; }
    uint32_t interactionMode() const override { return mode; }
    VORN::Vector3 cursorPoint() const override { return cursor; }
    VORN::Vector3 workPlanePoint() const override { return cursor; }
    std::vector<std::shared_ptr<BaseObject>> openedGroup() const override { return group; }

    uint32_t mode = 0x400000;
    Vector3 cursor{0, 1.5f, 0};
    std::vector<std::shared_ptr<BaseObject>> group;
};

// A row of panels 3 m long and 1.2 m wide, each outline with a notched edge of nine vertices.
struct OpenedPanels {
    ObjectManager objects;
    BenchHost host;
    CommandManager commands{&host};
    Command_AddObjectManager adder;
    std::vector<std::shared_ptr<subPlate>> panels;
    OpenedPanels()
    {
        for (int i = 0; i < kPanels; ++i) {
            auto panel = makeObject<subPlate>();
            panel->ownSetting = std::make_shared<plateSetting>();
            panel->baseOutline.clear();
            SingleLine line;
            for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0.1f), Vector3(2, 0, 0.1f),
                                     Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(1.5f, 0, 1.3f),
                                     Vector3(0, 0, 1.2f)})
                line.vertices.emplace_back(p);
            line.closed = true;
            panel->baseOutline.lines.push_back(line);
            panel->setPositionPlain(Vector3(0, 0, 1.4f * float(i)));
            panels.push_back(panel);
            host.group.push_back(panel);
        }
        adder.initialise();
        adder.follow = true;
        adder.outline = {Vector3(0, 1.6f, 0), Vector3(0.1f, 1.6f, 0), Vector3(0.1f, 1.6f, 0.1f), Vector3(0, 1.6f, 0.1f)};
        adder.outlineDirty = true;
    }
    ~OpenedPanels() { adder.releaseResources(); }
};

// A cursor over the last panel that moves a little every frame.
Vector3 cursorAt(int64_t frame)
{
    return Vector3(0.5f + 0.002f * float(frame % 997), 1.5f, 1.4f * float(kPanels - 1) + 0.6f);
}

void BM_PreviewFollow(benchmark::State& state)
{
    OpenedPanels opened;
    int64_t frame = 0;
    for (auto _ : state) {
        opened.host.cursor = cursorAt(frame++);
        opened.adder.onMouseMove();
        benchmark::DoNotOptimize(opened.adder.centreOffset);
    }
    state.counters["vertices"] = double(kPanels * kVerticesPerPanel);
}
BENCHMARK(BM_PreviewFollow);

void BM_BarePointInOutlineTests(benchmark::State& state)
{
    OpenedPanels opened;
    int64_t frame = 0;
    for (auto _ : state) {
        const Vector3 cursor = cursorAt(frame++);
        int inside = 0;
        for (const auto& panel : opened.panels) {
            const Vector3 local = cursor - panel->MultiThreadSceneNodePack::getPosition();
            inside += pointInSingleLine2D(local, panel->baseOutline.lines.front()) != -1;
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_BarePointInOutlineTests);

}  // namespace

BENCHMARK_MAIN();
