// The selection step of an editing command on a box selection of a whole 30-storey building
// (4,500 members over 30 floors, 30,000 selected bar entries): the copy of the main window's
// selection, the kind filter of "copy" (refused kinds, operable and owned only), the hand-back and
// the sorting into kinds, against the baseline of copying the selection once. Targets: at most 3x
// the baseline and at most 10 ms. Copies share the part maps until one is written, so the copy
// alone (BM_CopySelection) copies the objects and a pointer to each map, not the selection: the
// baseline is the whole copy of the same content in plain maps (BM_CopySelectionAsPlainMaps), as
// every copy was before the maps were shared. Beside them, the copy taking its trees over (the
// cost of a first write).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "beam/Beam2.h"
#include "building/SelectionSet.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_ObjectRelevant.h"
#include "foundation/LogBase.h"
#include "model/Shape3D.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "runtime/AllocatorTuning.h"

namespace {

// The program's allocator settings (src/app/main.cpp): large blocks stay in the heap rather than
// being mapped and faulted in anew on every call, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

constexpr int kFloors = 30;
constexpr int kMembersPerFloor = 150;
constexpr int kBarsPerFloor = 1000;

class Floor : public zel::BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_ = 0x10;
};

class SilentConsole : public zel::LogBase {
public:
    bool isVisible() const override { return false; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string&, int, const std::string&) override {}
};

class Host : public zel::CommandHost {
public:
    void setPrompt(const std::string&) override {}
    void resetInput() override {}
    void appendPrompt(const std::string&) override {}
    void restoreIdleState() override {}
    void setNoCommand(bool) override {}
    void setInteractionMode(uint32_t) override {}
    uint32_t interactionMode() const override { return 0; }
    VORN::Vector3 cursorPoint() const override { return VORN::Vector3(0, 0, 0); }
    zel::SelectionSet* selection() override { return &main; }
    void setSelection(const zel::SelectionSet& value) override { main = value; }
    zel::SelectionSet main;
};

class CopyFilter : public zel::Command_ObjectRelevant {
public:
    CopyFilter()
    {
        keyword = "copyfilter";
        refuseKinds = 0x40014C2;
        keepOperableOnly = true;
        keepOwnedOnly = true;
    }
};

struct Building {
    std::vector<std::shared_ptr<zel::BaseObject>> floors;
    zel::SelectionSet selection;

    Building()
    {
        for (int f = 0; f < kFloors; ++f) {
            auto floor = zel::makeObject<Floor>();
            floors.push_back(floor);
            std::vector<std::shared_ptr<zel::BaseObject>> members;
            for (int m = 0; m < kMembersPerFloor; ++m) {
                std::shared_ptr<zel::BaseObject> member;
                switch (m % 4) {
                case 0: member = zel::makeObject<zel::Beam2>(); break;
                case 1: member = zel::makeObject<zel::Column2>(); break;
                case 2: member = zel::makeObject<zel::Wall_prefab3D>(); break;
                default: member = zel::makeObject<zel::Shape3D>(); break;
                }
                floor->addChild(member);
                members.push_back(member);
                selection.objects.push_back(member);
            }
            for (int b = 0; b < kBarsPerFloor; ++b) {
                auto bar = std::make_shared<zel::RebarData>(members[static_cast<size_t>(b % kMembersPerFloor)].get());
                selection.rebarParts[bar] = {0, 1};
            }
        }
        selection.normalise();
    }
};

Building& building()
{
    static Building b;
    return b;
}

void BM_CopySelection(benchmark::State& state)
{
    const zel::SelectionSet& source = building().selection;
    for (auto _ : state) {
        zel::SelectionSet copy = source;
        benchmark::DoNotOptimize(copy.objects.data());
    }
}
BENCHMARK(BM_CopySelection)->Unit(benchmark::kMillisecond);

// The copy followed by a write to each part map: the copy takes the shared trees over, as a
// command changing the bar entries of its copy does.
void BM_CopySelectionTakingTreesOver(benchmark::State& state)
{
    const zel::SelectionSet& source = building().selection;
    for (auto _ : state) {
        zel::SelectionSet copy = source;
        benchmark::DoNotOptimize(&copy.rebarParts.edit());
        benchmark::DoNotOptimize(&copy.trussParts.edit());
        benchmark::DoNotOptimize(&copy.outlineLines.edit());
        benchmark::DoNotOptimize(copy.objects.data());
    }
}
BENCHMARK(BM_CopySelectionTakingTreesOver)->Unit(benchmark::kMillisecond);

// The baseline: the same content held in plain maps and copied whole, as every copy did before
// the part maps were shared.
void BM_CopySelectionAsPlainMaps(benchmark::State& state)
{
    struct Plain {
        std::vector<std::shared_ptr<zel::BaseObject>> objects;
        zel::SelectionSet::BarParts::Map rebarParts;
    };
    const zel::SelectionSet& source = building().selection;
    const Plain plain{source.objects, source.rebarParts.map()};
    for (auto _ : state) {
        Plain copy = plain;
        benchmark::DoNotOptimize(copy.objects.data());
    }
}
BENCHMARK(BM_CopySelectionAsPlainMaps)->Unit(benchmark::kMillisecond);

void BM_SelectionStepFilter(benchmark::State& state)
{
    SilentConsole console;
    Host host;
    zel::CommandManager manager(&host);
    CopyFilter command;
    command.step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.main = building().selection;
        state.ResumeTiming();
        command.onClick();
        benchmark::DoNotOptimize(command.selectedBeams.size());
    }
    state.counters["members"] = static_cast<double>(command.selectionCopy.objects.size());
    state.counters["beams"] = static_cast<double>(command.selectedBeams.size());
}
BENCHMARK(BM_SelectionStepFilter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
