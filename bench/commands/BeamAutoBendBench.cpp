// The command "BeamAutoBend" over a whole floor of 300 beams with bent bars, typed through the
// command manager, against the object manager's avoidance run called directly with the same
// kinds, clearance and range (goal: the command at most 1.05x the direct run).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "floor/FloorLayer.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/BeamBarAvoidance.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;
using V = VORN::Vector3;

// Times one avoidance run over a shared floor of beams in two ways: as four typed texts that pass
// through the command manager, and as a direct call of the object manager. Both benchmarks fetch
// the same static floor before their loops, so building the bars, installing the silent avoidance
// service and registering the commands are not timed. Both loops end a pass by clearing the undo
// stack.
constexpr int kBeams = 300;

// No clash search (the same in both runs) and no console.
class SilentAvoidance : public AvoidanceServices {
public:
    void checkClashes(bool, bool, const ClipPlanes*, float) override {}
    void print(const std::string&) override {}
};

class BenchHost : public CommandHost {
public:
    void setPrompt(const std::string&) override {}
    void resetInput() override {}
    void appendPrompt(const std::string&) override {}
    void restoreIdleState() override { mode = 0; }
    void setNoCommand(bool) override {}
    void setInteractionMode(uint32_t value) override { mode = value; }
    uint32_t interactionMode() const override { return mode; }
    V cursorPoint() const override { return V(0, 0, 0); }
    uint32_t mode = 0;
};

struct AvoidanceFloor {
    ObjectManager manager;
    UndoStack undo;
    BenchHost host;
    // Declared after host because it takes that object's address: members are built in this order
    // and destroyed in reverse, so the host outlives the manager.
    CommandManager commands{&host};

    AvoidanceFloor()
    {
        setAvoidanceServices(std::make_shared<SilentAvoidance>());
        commands.hotkeyPath = (testsupport::programTempDir() / "kvta_bench_autobend_hotkey.txt").string();
        commands.registerCommands();
        FloorLayer& floor = *manager.currentBuilding().addFloor(1);
        for (int i = 0; i < kBeams; ++i) {
            auto beam = makeObject<Beam2>();
            floor.addChild(beam);
            std::vector<std::shared_ptr<RebarBatch>> groups;
            for (int g = 0; g < 3; ++g) {
                groups.push_back(makeObject<RebarBatch>());
                beam->addChild(groups.back());
            }
            // These bare pointers do not keep the groups alive once the local vector is gone; that
            // rests on the beam's children.
            beam->bottomBars = groups[0].get();
            beam->sideBars = groups[1].get();
            beam->hoops = groups[2].get();
            // Twenty beams to a row, 6 m apart both ways: beam 47 gives 47 % 20 = 7 and 47 / 20 =
            // 2, so x0 = 42 and z = 12. Bars of 5.7 m leave 0.3 m to the next beam.
            const float x0 = float(i % 20) * 6, z = float(i / 20) * 6;
            for (int b = 0; b < 4; ++b) {
                auto bar = groups[0]->addRebar(RebarKind::Bend);
                const float zb = z + 0.05f * float(b);
                SingleLine line;
                line.addPoint(V(x0, 0, zb));
                line.addPoint(V(x0 + 5.7f, 0, zb));
                bar->editShape().lines = {line};
                bar->axisStart = V(x0, 0, zb);
                bar->axisEnd = V(x0 + 5.7f, 0, zb);
                bar->axisSet = true;
                bar->bendEnd(V(0, 0.05f, 0), true, false);
                bar->bendEnd(V(0, 0.05f, 0), false, false);
            }
        }
    }
    ~AvoidanceFloor()
    {
        // Runs while the host, undo stack and object manager still exist, since members are
        // destroyed after this body.
        commands.clear();
        setAvoidanceServices(nullptr);
    }
};

AvoidanceFloor& avoidanceFloor()
{
    static AvoidanceFloor floor;
    return floor;
}

void BM_BeamAutoBendCommand(benchmark::State& state)
{
    AvoidanceFloor& f = avoidanceFloor();
    for (auto _ : state) {
        // The order matters: the first text starts the command and the next three answer it, "10"
        // being the clearance that the direct run passes as 0.01f.
        f.commands.executeText("bb");
        f.commands.executeText("lacd");
        f.commands.executeText("10");
        f.commands.executeText("a");
        f.undo.clear();
    }
}
BENCHMARK(BM_BeamAutoBendCommand)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ObjectManagerAvoidanceDirect(benchmark::State& state)
{
    AvoidanceFloor& f = avoidanceFloor();
    // The sum is 59, or 0x3B; bit 0x4 stays clear.
    const int32_t kinds = 3 + 0x8 + 0x10 + 0x20;
    for (auto _ : state) {
        f.manager.resolveRebarAvoidance(true, kinds, nullptr, 0.01f);
        f.undo.clear();
    }
}
BENCHMARK(BM_ObjectManagerAvoidanceDirect)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
BENCHMARK_MAIN();
