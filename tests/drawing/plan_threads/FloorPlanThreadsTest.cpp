// Floor plans drawn at once from eight threads into one document, each floor into a block of its
// own (as the export's stage tasks do): the file reads back audit-clean with every floor's plan,
// and no floor's panel changed.
#include <gtest/gtest.h>

#include <thread>

#include "../plan/PlanFacts.h"
#include "../plan/WorkedFloor.h"
#include "TestSupport.h"
#include "drawing/plan/FloorMemberDrawings.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "drawing/plan/FloorPlanGeometry.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_ifaceBlock.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

namespace zel {
namespace {

TEST(FloorPlanThreads, ThirtyFloorsOnEightThreadsIntoOneDocument)
{
    constexpr int kFloors = 30, kThreads = 8;
    std::vector<std::unique_ptr<plantest::WorkedFloor>> floors;
    std::vector<std::string> before;
    for (int i = 0; i < kFloors; ++i) {
        floors.push_back(std::make_unique<plantest::WorkedFloor>());
        before.push_back(slabtest::panelDigest(*floors.back()->panel));
    }
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "floors.dxf").string();
    DXF_IO document;
    ASSERT_TRUE(document.newDocument(file, false));
    const VORN::Matrix4 view = plantest::planView();
    const uint64_t all = kPlanReferenceAndPanels | kPlanFillColumns | kPlanFillWalls | kPlanHatchPanels |
                         kPlanAxisNet | kPlanMembers | kPlanSlabJoints | kPlanHolesAndBoxes | kPlanHandHoles;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < kFloors; i += kThreads) {
                auto block = document.beginBlock("Plan-" + std::to_string(i), VORN::Vector3::ZERO, "0", false);
                drawPlanGeometry(nullptr, document, *floors[size_t(i)]->floor, view, view, all);
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kFloors; ++i) {
        const dx_ifaceBlock* block = document.findBlock("Plan-" + std::to_string(i));
        ASSERT_NE(block, nullptr) << i;
        EXPECT_EQ(block->entities.size(), document.findBlock("Plan-0")->entities.size()) << i;
        EXPECT_EQ(slabtest::panelDigest(*floors[size_t(i)]->panel), before[size_t(i)]) << i;
    }
    ASSERT_TRUE(document.save()) << document.lastError();
    const plantest::PlanFacts facts = plantest::readPlan(file);
    EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Twelve whole floor drawings with their members as tasks of one export on eight workers, each
// floor's member drawings child tasks of its own: every floor's bar groups are in the one
// document, which reads back audit-clean, and no floor's panel changed.
TEST(FloorPlanThreads, MemberDrawingsAsChildTasksOfTwelveFloors)
{
    constexpr int kFloors = 12;
    std::vector<std::unique_ptr<plantest::WorkedFloor>> floors;
    std::vector<std::string> before;
    const uint64_t options = kPlanReferenceAndPanels | 0x2000000 | 0x20 | 0x40 | 0x10000000 | 0x8000000;
    auto inputs = std::make_shared<FloorMemberInputs>();
    for (int i = 0; i < kFloors; ++i) {
        floors.push_back(std::make_unique<plantest::WorkedFloor>());
        before.push_back(slabtest::panelDigest(*floors.back()->panel));
        prepareMemberDrawings(*floors.back()->floor, options, *inputs);
    }
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "members.dxf").string();
    auto document = std::make_shared<DXF_IO>();
    ASSERT_TRUE(document->newDocument(file, false));
    {
        ThreadPool pool(8);
        auto* group = new ThreadGroupTask_NonePecentNoneEnd(&pool);
        for (int i = 0; i < kFloors; ++i)
            group->addChildTask([&, i](ThreadTaskBase* t) {
                return exportFloorDrawing(t, document, *floors[size_t(i)]->floor, VORN::Vector3(0, 20.0f * float(i), 0),
                                          options, inputs);
            });
        group->runAndWait();
    }
    ASSERT_TRUE(document->save()) << document->lastError();
    const plantest::PlanFacts facts = plantest::readPlan(file);
    EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
    EXPECT_EQ(facts.of("INSERT", "PC-X底筋").size(), size_t(kFloors));
    EXPECT_EQ(facts.of("INSERT", "PC-Y底筋").size(), size_t(kFloors));
    for (int i = 0; i < kFloors; ++i)
        EXPECT_EQ(slabtest::panelDigest(*floors[size_t(i)]->panel), before[size_t(i)]) << i;
}

}  // namespace
}  // namespace zel
