// One floor's record on outside bytes, read as a worker reads it: every input must either load
// or fail the floor's task, never crash. A record that loaded must save, and that save must load
// again and save the same bytes once the objects carry the ids they were read with (FileIds.h,
// with what a floor adds to it).
//
// Input: bytes 0-1 = archive version (little-endian, mod 600), the rest = the floor record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileIds.h"
#include "app/ObjectMakers.h"
#include "beam/Beam2.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void takeFileIds(zel::BaseObject& object)
{
    object.runtimeId = object.fileId;
    // A member's own drawing carries ids of its own, and so do the anchor plates at its bars'
    // ends.
    if (object.referenceGraph)
        takeDrawingFileIds(*object.referenceGraph);
    if (const auto* group = dynamic_cast<const zel::RebarBatch*>(&object))
        takeBarPlateFileIds(*group);
    if (const auto* beam = dynamic_cast<const zel::Beam2*>(&object))
        for (const auto& item : beam->builtIns)
            item->runtimeId = item->fileId;
    // So do a wall's main settings and built-in items.
    if (auto* wall = dynamic_cast<zel::Wall_prefab3D*>(&object)) {
        wall->mainSetting->runtimeId = wall->mainSetting->fileId;
        for (const auto* list : {&wall->buildIns, &wall->tubes})
            for (const auto& item : *list)
                item->runtimeId = item->fileId;
    }
    for (const auto& c : object.getChildren())
        takeFileIds(*c);
}

void takeFileIds(zel::FloorLayer& floor)
{
    takeFileIds(static_cast<zel::BaseObject&>(floor));
    for (const auto& list : floor.numberingAreas)
        for (const auto& a : list)
            takeFileIds(*a);
    floor.mainReferenceDrawing->runtimeId = floor.mainReferenceDrawing->fileId;
    for (const auto& d : floor.furtherReferenceDrawings)
        d->runtimeId = d->fileId;
    // The sheets of a floor's detail-sheet search write running ids of their own.
    if (floor.slabDrawingProcessor)
        for (auto* sheet : floor.slabDrawingProcessor->sheets)
            if (sheet)
                sheet->runningId = sheet->storedId;
}

std::shared_ptr<zel::FloorLayer> freshFloor()
{
    auto floor = zel::makeObject<zel::FloorLayer>();
    floor->prepareForLoad(nullptr, 0, 1);
    return floor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();  // children are made by their type flags
    if (size < 2)
        return 0;
    const int32_t version = int32_t((data[0] | (data[1] << 8)) % 600);
    zel::Loader loader(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    auto floor = freshFloor();
    if (floor->loadContentsTask(nullptr, loader, version) != 0)
        return 0;
    zel::ArchiveWriter first;
    floor->saveContents(first);
    auto again = freshFloor();
    zel::Loader back(first.bytes());
    check(again->loadContentsTask(nullptr, back, zel::kArchiveVersion) == 0);
    // The first save may still differ from its input (an old version, a dropped slab region);
    // from then on the record is stable.
    takeFileIds(*again);
    zel::ArchiveWriter second;
    again->saveContents(second);
    auto third = freshFloor();
    zel::Loader backAgain(second.bytes());
    check(third->loadContentsTask(nullptr, backAgain, zel::kArchiveVersion) == 0);
    takeFileIds(*third);
    zel::ArchiveWriter last;
    third->saveContents(last);
    check(last.bytes() == second.bytes());
    return 0;
}
