// A hoop edit of the wall settings panel over one floor (40 walls, 400 parts) and a whole
// building (1,200 walls, 12,000 parts), against copying the same settings records with one undo
// record each (the part's hoop and own records, size and blocks, which is what the edit's undo
// records keep). Goals: within 3x of that copy, at most 2 ms for the floor and 50 ms for the
// building. Between edits the parts are rebuilt untimed, as the frame update does in the program;
// the copy's parts are rebuilt the same way, so that both read the records as cold as an edit
// after a frame update finds them;
// BM_HoopEditWithRebuild times that rebuild with the edit (goals 33 ms and 0.5 s). Every edit
// changes the spacing: the value set is the other one of the two from what the parts hold, since
// the buildings are shared by the repetitions and a repetition starts where the last one left.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "dialogs/WallSettingAccess.h"
#include "model/UndoBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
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

// The spacing the next edit sets: the other of the two values from the one the parts hold.
float nextSpacing(const Building& b) { return hoopOf(*b.parts.front()).hoopSpace == 0.15f ? 0.2f : 0.15f; }

// When the parts the edit marked are rebuilt: after the timing (as the frame update does before
// the user's next edit; left dirty, the next edit's undo records would rebuild them inside the
// timing), inside it, every part marked and rebuilt after the timing (the copy marks nothing, and
// a copy of records it read just before, still in the cache, is not the copy an edit makes), or
// not at all.
enum class Rebuild { Untimed, Timed, AllUntimed, None };

// One edit a repetition on the building of state.range(0), setting the spacing the parts do not
// hold; the undo stack is cleared between repetitions, untimed.
template <class Edit>
void timeEdits(benchmark::State& state, Rebuild rebuild, Edit edit)
{
    Building& b = building(int(state.range(0)));
    UndoStack stack;
    const auto regenerateAll = [&b] {
        for (subwall_base* part : b.parts)
            part->regenerate();
    };
    for (auto _ : state) {
        edit(b, nextSpacing(b));
        if (rebuild == Rebuild::Timed)
            regenerateAll();
        state.PauseTiming();
        stack.clear();
        if (rebuild == Rebuild::AllUntimed)
            for (subwall_base* part : b.parts)
                part->markBarsDirty();
        if (rebuild == Rebuild::Untimed || rebuild == Rebuild::AllUntimed)
            regenerateAll();
        state.ResumeTiming();
    }
    state.counters["parts"] = double(b.parts.size());
}

// The panel's edit of every hoop setting's spacing to value.
auto spacingSetTo(float value)
{
    const FloatFieldSpec<subwall_flatHoopSetting>* spacing = hoopSettingFields().floatField("hoopSpacing");
    return [spacing, value](subwall_flatHoopSetting& h) { return spacing->set(h, value); };
}

void BM_HoopEdit(benchmark::State& state)
{
    timeEdits(state, Rebuild::Untimed, [](Building& b, float value) {
        const bool refused = applyToHoops(spacingSetTo(value), b.set, {});
        benchmark::DoNotOptimize(refused);
    });
}

// The edit with the rebuild of the parts it marked, as the user waits for both.
void BM_HoopEditWithRebuild(benchmark::State& state)
{
    timeEdits(state, Rebuild::Timed, [](Building& b, float value) { applyToHoops(spacingSetTo(value), b.set, {}); });
}

// The edit as it was recorded before: each part's whole record as bytes (the reference the
// settings records are measured against).
void BM_HoopEditWithByteRecords(benchmark::State& state)
{
    timeEdits(state, Rebuild::Untimed, [](Building& b, float value) {
        UndoBase* group = nullptr;
        applyToHoopsRecordedAs(PartUndoForm::Bytes, spacingSetTo(value), b.set, {}, group);
    });
}

// Each part's settings copied and stored with one undo record, the parts rebuilt between copies as
// asked.
void copySettingsRecords(benchmark::State& state, Rebuild rebuild)
{
    struct Kept {
        subwall_flatHoopSetting hoop;
        std::optional<subwall_flatSetting2> flat;
        std::optional<subwall_endpointSetting2> endpoint;
        VORN::Vector3 size;
        std::vector<WeightReduceBlockState> blocks;
    };
    timeEdits(state, rebuild, [](Building& b, float value) {
        UndoBase* group = nullptr;
        for (subwall_base* part : b.parts) {
            auto* flat = dynamic_cast<subwall_flat*>(part);
            auto* endpoint = flat ? nullptr : static_cast<subwall_endpoint*>(part);
            subwall_flatHoopSetting* own = &hoopOf(*part);
            UndoBase* record = ModifyUndo2<Kept>::make(
                [part, flat, endpoint, own] {
                    Kept k{*own, {}, {}, part->size, part->weightReduceBlockStates()};
                    if (flat)
                        k.flat = *flat->flatSetting;
                    else
                        k.endpoint = *endpoint->setting;
                    return k;
                },
                [own](const Kept& k) { *own = k.hoop; }, Kept());
            if (group)
                group->addChild(record);
            else
                group = pushIfAsked(record, true);
            own->hoopSpace = value;
        }
    });
}

// The floor of the goal: each part's settings (hoop and own records, size, blocks) copied, the
// spacing changed and the copy stored with one undo record.
void BM_CopySettingsRecordsWithUndo(benchmark::State& state) { copySettingsRecords(state, Rebuild::AllUntimed); }

// The same copy of records still in the cache from the repetition before (how the floor was
// measured before; shown beside it, it is no goal's reference).
void BM_CopySettingsRecordsWithUndoKeptInCache(benchmark::State& state) { copySettingsRecords(state, Rebuild::None); }

}  // namespace

BENCHMARK(BM_HoopEdit)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoopEditWithRebuild)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoopEditWithByteRecords)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySettingsRecordsWithUndo)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySettingsRecordsWithUndoKeptInCache)->Arg(40)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
