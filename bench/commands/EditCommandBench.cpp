// The edit commands against what they do at bottom: a move preview frame of one floor (140
// members) and of 2,600 bars picked in a panel's bar group against writing the same positions
// and offsets directly (goal: at most 2 ms a frame and 3x the direct writes); a copy placement of
// one floor against saving and loading the same objects through the archive (goal: at most
// 1.3x); erasing a floor, undoing and redoing it against a setRemoved loop over the same objects
// (goal: at most 2x).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "commands/Command_Copy.h"
#include "commands/Command_Erase.h"
#include "commands/Command_Move.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace {

using namespace zel;
using VORN::Vector3;

constexpr int kMembers = 140;
constexpr int kBars = 2600;

// A floor holding members with a four-line outline each.
struct Floor {
    std::shared_ptr<BaseObject> floor = makeObjectByType(0x10);
    std::vector<std::shared_ptr<BaseObject>> members;
    Floor()
    {
        for (int i = 0; i < kMembers; ++i) {
            auto member = makeObjectByType(Shape3D::kTypeFlag);
            floor->addChild(member);
            auto& shape = static_cast<Shape3D&>(*member);
            for (int k = 0; k < 4; ++k) {
                SingleLine line;
                line.addPoint(Vector3(float(k), 0, 0));
                line.addPoint(Vector3(float(k), 0, 3));
                shape.outline->addLine(line);
            }
            member->setPositionPlain(Vector3(float(i % 14) * 6, 0, float(i / 14) * 6));
            members.push_back(member);
        }
    }
};

// A displacement per frame that never repeats exactly.
Vector3 frameDisplacement(int64_t frame)
{
    return Vector3(0.001f * float(frame % 997), 0, 0.0007f * float(frame % 613));
}

void MovePreviewFloor(benchmark::State& state)
{
    Floor f;
    Command_Move move;
    move.plainObjects = f.members;
    move.selectionCopy.objects = f.members;
    int64_t frame = 0;
    for (auto _ : state)
        move.moveBy(frameDisplacement(++frame), false);
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(MovePreviewFloor)->Unit(benchmark::kMicrosecond);

void DirectPositionsFloor(benchmark::State& state)
{
    Floor f;
    std::vector<Vector3> start;
    for (const auto& m : f.members)
        start.push_back(m->MultiThreadSceneNodePack::getPosition());
    int64_t frame = 0;
    for (auto _ : state) {
        const Vector3 d = frameDisplacement(++frame);
        for (size_t i = 0; i < f.members.size(); ++i)
            f.members[i]->setPosition(start[i] + d, true, true);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(DirectPositionsFloor)->Unit(benchmark::kMicrosecond);

struct PanelBars {
    std::shared_ptr<BaseObject> panel = makeObjectByType(0x100000);
    std::shared_ptr<RebarBatch> group = std::static_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
    std::vector<std::shared_ptr<RebarData>> bars;
    PanelBars()
    {
        panel->addChild(group);
        for (int i = 0; i < kBars; ++i) {
            auto bar = group->addRebar(RebarKind::Plain);
            SingleLine line;
            line.addPoint(Vector3(0, 0, float(i) * 0.1f));
            line.addPoint(Vector3(2, 0, float(i) * 0.1f));
            bar->getShape().addLine(line);
            bars.push_back(bar);
        }
    }
};

void MovePreviewPanelBars(benchmark::State& state)
{
    PanelBars p;
    Command_Move move;
    for (const auto& bar : p.bars)
        move.selectionCopy.rebarParts[bar] = {0};
    int64_t frame = 0;
    for (auto _ : state)
        move.moveBy(frameDisplacement(++frame), false);
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(MovePreviewPanelBars)->Unit(benchmark::kMicrosecond);

void DirectOffsetsPanelBars(benchmark::State& state)
{
    PanelBars p;
    int64_t frame = 0;
    for (auto _ : state) {
        const Vector3 d = frameDisplacement(++frame);
        for (const auto& bar : p.bars)
            bar->setOffset(d);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(DirectOffsetsPanelBars)->Unit(benchmark::kMicrosecond);

void CopyPlacementFloor(benchmark::State& state)
{
    UndoStack stack;
    Floor f;
    for (auto _ : state) {
        Command_Copy copy;
        copy.plainObjects = f.members;
        copy.selectionCopy.objects = f.members;
        copy.placeCopy();  // the floating copy on the sources
        copy.targetPoint = Vector3(100, 0, 0);
        copy.placeCopy();  // placed, and the next floating copy made
        state.PauseTiming();
        copy.end(false);
        stack.clear();
        for (const auto& child : f.floor->getChildren())
            if (child->isRemoved())
                f.floor->removeChild(child.get(), false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(CopyPlacementFloor)->Unit(benchmark::kMicrosecond);

// Saving every member and loading it into a new one twice, as the placement makes two copies.
void ArchiveSaveLoadFloor(benchmark::State& state)
{
    Floor f;
    for (auto _ : state) {
        std::vector<std::shared_ptr<BaseObject>> made;
        for (int copy = 0; copy < 2; ++copy)
            for (const auto& m : f.members) {
                auto object = makeObjectByType(Shape3D::kTypeFlag);
                loadObjectFromString(*object, saveObjectToString(*m));
                made.push_back(object);
            }
        benchmark::DoNotOptimize(made.data());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(ArchiveSaveLoadFloor)->Unit(benchmark::kMicrosecond);

void EraseUndoRedoFloor(benchmark::State& state)
{
    UndoStack stack;
    Floor f;
    for (auto _ : state) {
        Command_Erase erase;
        erase.plainObjects = f.members;
        erase.selectionCopy.objects = f.members;
        UndoBase* group = nullptr;
        erase.eraseSelection(group);
        stack.undo();
        stack.redo();
        stack.undo();
        state.PauseTiming();
        stack.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(EraseUndoRedoFloor)->Unit(benchmark::kMicrosecond);

void SetRemovedLoopFloor(benchmark::State& state)
{
    Floor f;
    for (auto _ : state) {
        for (bool value : {true, false, true, false})
            for (const auto& m : f.members)
                m->setRemoved(value, true, true);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(SetRemovedLoopFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
