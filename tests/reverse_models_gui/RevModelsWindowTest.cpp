// Reverse models in the running program under a virtual X server: a complete slab sheet and an
// incomplete one are generated into the reverse-model building (the question of a second
// generation answered OK), matched automatically to the structural panel of the same name, and
// committed with No for removing the positions. The operations are called on the application
// thread between frames, as the menu items and the matching command call them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShellFixture.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using RevModelsWindow = GraphicsSystemTest;

SingleLine loop(float x0, float z0, float x1, float z1)
{
    SingleLine l;
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        l.addPoint(VORN::Vector3(x, 0, z), 0);
    l.closed = true;
    return l;
}

DwgDraw_SingleSubPlate* slabSheet(const std::string& number)
{
    DwgDraw_SingleSubPlate* s = newDrawingRecord();
    s->result = makeAttachedDataRecord();
    PlateInfo& p = *s->result->plate;
    p.number = number;
    p.length = 3.0f;
    p.width = 1.2f;
    p.thickness = 0.06f;
    s->result->trusses.push_back(std::make_shared<rebarInfo>());
    s->result->rebars.push_back(std::make_shared<rebarInfo>());
    SheetView v;
    v.kind = 1;
    v.clusterRect = {10, 1.2f, 13, 0};
    v.outline = std::make_shared<MultiLine>();
    v.outline->addLine(loop(10, 0, 13, 1.2f));
    v.trussBoxes = {{10.2f, 0.65f, 12.8f, 0.55f}};
    SheetMark bars;
    for (float z = 0.1f; z < 1.15f; z += 0.2f) {
        auto b = std::make_shared<rebarData2D>();
        b->points = {{10.02f, z}, {12.98f, z}};
        b->startPoint = {10.02f, z};
        b->endPoint = {12.98f, z};
        b->halfSpacing = 0.004f;
        bars.targets.push_back({b, {}, {}});
    }
    v.rebarMarks.push_back(bars);
    s->views.push_back(v);
    return s;
}

bool consoleHas(const GUI_Console& console, const std::string& start)
{
    for (const ConsoleEntry& e : console.entries())
        if (e.text.rfind(start, 0) == 0)
            return true;
    return false;
}

TEST_F(RevModelsWindow, GenerateMatchAndCommitInTheRunningProgram)
{
    ASSERT_TRUE(system->initialise());
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    const auto frames = [&] {
        for (int i = 0; i < 5; ++i)
            system->update(0.016f);
    };

    ObjectManager& manager = ObjectManager::getSingleton();
    BuildingRecord& current = manager.currentBuilding();
    if (current.floors.empty())
        current.addFloor(1);
    auto& floor = static_cast<FloorLayer&>(*current.floors.front());
    if (!floor.slabDrawingProcessor)
        floor.slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    ParmTabSearchProssor& proc = *floor.slabDrawingProcessor;

    // The structural panel YB1 at x 20..23, z 5..6.2.
    auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    floor.addChild(region);
    auto position = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
    region->addChild(position);
    MultiLine outline;
    outline.addLine(loop(20, 5, 23, 6.2f));
    position->setOutline(outline);
    setObjectName(*position, "YB1");

    DwgDraw_SingleSubPlate* sheet = slabSheet("YB1");
    proc.sheets.push_back(sheet);
    DwgDraw_SingleSubPlate* other = newDrawingRecord();
    other->result = makeAttachedDataRecord();
    other->result->plate->number = "YB9";
    other->result->plate->length = 2.0f;
    other->result->plate->width = 1.0f;
    proc.sheets.push_back(other);

    ASSERT_TRUE(proc.generateReverseModels());
    frames();
    EXPECT_TRUE(boxes.asked.empty());
    boxes.answers = {os::MessageBoxAnswer::Ok};
    ASSERT_TRUE(proc.generateReverseModels());  // a second run asks first
    frames();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "将会清空未匹配位置的反向模型，是否继续？");
    EXPECT_TRUE(consoleHas(console, "模型生成成功"));
    ASSERT_TRUE(sheet->revModel);
    ASSERT_EQ(sheet->revModel->getTypeFlag(), Plate::kTypeFlag);
    ASSERT_TRUE(other->revModel);
    EXPECT_EQ(other->revModel->getTypeFlag(), VirtualRevModel::kTypeFlag);
    const int64_t key = sheet->result->sheetKey;

    UndoBase* group = nullptr;
    proc.shiftUnmatchedModels(&floor);
    proc.matchPositions(group, &floor);
    frames();
    EXPECT_TRUE(consoleHas(console, "共匹配成功 1 个，匹配失败 1 个"));
    EXPECT_EQ(sheet->matchedObject, position);

    boxes.answers = {os::MessageBoxAnswer::No};
    proc.commitReverseModels();
    frames();
    EXPECT_TRUE(proc.sheets.empty());
    EXPECT_EQ(manager.buildings.size(), 1u);
    // The committed panel now stands in the structural region beside the position it replaced.
    bool committed = false;
    for (subPlate* panel : region->childrenOfType<subPlate>())
        committed = committed || (panel != position.get() && panel->uniqueId == key);
    EXPECT_TRUE(committed);
    EXPECT_FALSE(position->isRemoved());
    EXPECT_EQ(floor.childrenOfType<VirtualRevModel>().size(), 1u);  // the unmatched one
    os::setMessageBoxBackend(nullptr);
}

}  // namespace
}  // namespace zel
