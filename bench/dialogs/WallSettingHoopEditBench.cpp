// A hoop edit of the wall settings panel over one floor (40 walls, 400 parts) and a whole
// building (1,200 walls, 12,000 parts), against copying the same hoop records with one undo
// record each. Goal: within 3x, at most 2 ms for the floor and 50 ms for the building. Between
// edits the parts are rebuilt untimed, as the frame update does in the program.
#include <benchmark/benchmark.h>

#include "dialogs/WallSettingAccess.h"
#include "model/UndoBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// Walls of ten parts each: edge member, four bodies, edge member, four bodies.
struct Building {
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::vector<subwall_base*> parts;
    WallSet set;
};

Building makeBuilding(int wallCount)
{
    Building b;
    for (int w = 0; w < wallCount; ++w) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting = std::make_shared<subwall_mainSetting>();
        wall->size = {6.0f, 2.9f, 0.2f};
        for (int i = 0; i < 10; ++i) {
            std::shared_ptr<subwall_base> part;
            if (i % 5 == 0)
                part = makeObject<subwall_endpoint>();
            else
                part = makeObject<subwall_flat>();
            wall->addChild(part);
            wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 0.6f));
            wall->segments.back()->parts.push_back(part.get());
            part->setPositionPlain(VORN::Vector3(0.6f * float(i), 0, 0));
            part->setSize(VORN::Vector3(0.6f, 2.8f, 0.2f));
            part->regenerate();
            b.parts.push_back(part.get());
        }
        b.set.insert(wall);
        b.walls.push_back(wall);
    }
    return b;
}

Building& building(int wallCount)
{
    static Building floor = makeBuilding(40);
    static Building whole = makeBuilding(1200);
    return wallCount == 40 ? floor : whole;
}

subwall_flatHoopSetting& hoopOf(subwall_base& part)
{
    if (auto* flat = dynamic_cast<subwall_flat*>(&part))
        return *flat->hoopSetting;
    return *static_cast<subwall_endpoint&>(part).hoopSetting;
}

void BM_HoopEdit(benchmark::State& state)
{
    Building& b = building(int(state.range(0)));
    UndoStack stack;
    const FloatFieldSpec<subwall_flatHoopSetting>* spacing = hoopSettingFields().floatField("hoopSpacing");
    float value = 0.15f;
    for (auto _ : state) {
        const bool refused = applyToHoops([spacing, value](subwall_flatHoopSetting& h) { return spacing->set(h, value); },
                                          b.set, {});
        benchmark::DoNotOptimize(refused);
        state.PauseTiming();
        value = value == 0.15f ? 0.2f : 0.15f;
        stack.clear();
        // The frame update rebuilds the parts the edit marked before the user's next edit; left
        // dirty, the next edit's undo records would rebuild them inside the timing.
        for (subwall_base* part : b.parts)
            part->regenerate();
        state.ResumeTiming();
    }
    state.counters["parts"] = double(b.parts.size());
}

// The floor of the goal: each part's hoop record copied, changed and stored with one undo record.
void BM_CopyHoopRecordsWithUndo(benchmark::State& state)
{
    Building& b = building(int(state.range(0)));
    UndoStack stack;
    float value = 0.15f;
    for (auto _ : state) {
        UndoBase* group = nullptr;
        for (subwall_base* part : b.parts) {
            subwall_flatHoopSetting* own = &hoopOf(*part);
            subwall_flatHoopSetting copy = *own;
            copy.hoopSpace = value;
            UndoBase* record = ModifyUndo2<subwall_flatHoopSetting>::make(
                [own] { return *own; }, [own](const subwall_flatHoopSetting& v) { *own = v; }, subwall_flatHoopSetting());
            if (group)
                group->addChild(record);
            else
                group = pushIfAsked(record, true);
            *own = copy;
        }
        state.PauseTiming();
        value = value == 0.15f ? 0.2f : 0.15f;
        stack.clear();
        state.ResumeTiming();
    }
    state.counters["parts"] = double(b.parts.size());
}

}  // namespace

BENCHMARK(BM_HoopEdit)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyHoopRecordsWithUndo)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
