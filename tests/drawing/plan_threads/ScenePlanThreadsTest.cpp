// Floors that hang in the model scene drawn by several tasks at once, as the sheet export does:
// the panels' world transforms come from the node chain that all of them share (the static root
// and the floors' own nodes), which the drawing tasks only read. Every task's panel lines and
// plan file are the very bytes the application thread's own drawing gives. Meant to run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "../plan/WorkedFloor.h"
#include "TestSupport.h"
#include "drawing/plan/FloorPlanGeometry.h"
#include "dxf/DXF_IO.h"
#include "floor/PanelPlanLines.h"
#include "model/ObjectRefresh.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {
namespace {

void appendBytes(std::string& out, const SingleLine& line)
{
    for (const SingleLine::Vertex& v : line.vertices) {
        const VORN::Vector3 p = v.position();
        char bytes[sizeof(float) * 3];
        std::memcpy(bytes, &p.x, sizeof(float));
        std::memcpy(bytes + sizeof(float), &p.y, sizeof(float));
        std::memcpy(bytes + 2 * sizeof(float), &p.z, sizeof(float));
        out.append(bytes, sizeof(bytes));
    }
    out.push_back('|');
}

// Every vertex of the collected lines, bit for bit, in their order.
std::string planLineBytes(const FloorLayer& floor)
{
    PanelPlanLines lines;
    floor.collectPanelDrawingLines(lines);
    std::string out;
    for (const auto* list : {&lines.standardOutlines, &lines.nonStandardOutlines})
        for (const SingleLine& line : *list)
            appendBytes(out, line);
    for (const auto& [entry, holes] : lines.holes) {
        out += std::to_string(entry);
        for (const SingleLine& line : holes)
            appendBytes(out, line);
    }
    for (const auto* list : {&lines.cableBoxLines, &lines.waterStopLines})
        for (const LabelledPlanLine& labelled : *list) {
            out += labelled.code;
            appendBytes(out, labelled.line);
        }
    return out;
}

// Gives the object and everything under it a node, each under its owner's (as the objects that
// show geometry get theirs).
void attachTree(BaseObject& object)
{
    object.attachToScene();
    for (const auto& child : object.getChildren())
        attachTree(*child);
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The floor's panel plan saved alone; empty when the document could not be made or saved.
std::string drawnPlan(const FloorLayer& floor, const std::string& path)
{
    DXF_IO document;
    if (!document.newDocument(path, false))
        return {};
    const VORN::Matrix4 view = plantest::planView();
    drawPlanGeometry(nullptr, document, floor, view, view, kPlanReferenceAndPanels | kPlanHolesAndBoxes);
    if (!document.save())
        return {};
    return fileBytes(path);
}

class ScenePlanThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "plans");
        setModelScene(scene);  // this thread is the application thread
    }
    void TearDown() override
    {
        floors.clear();
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }
    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::vector<std::unique_ptr<plantest::WorkedFloor>> floors;
};

TEST_F(ScenePlanThreads, TasksDrawingFloorsOfOneSceneGiveTheApplicationThreadsBytes)
{
    constexpr int kFloors = 3, kThreads = 6, kRounds = 4;
    for (int i = 0; i < kFloors; ++i) {
        floors.push_back(std::make_unique<plantest::WorkedFloor>());
        FloorLayer& floor = *floors.back()->floor;
        floor.setPosition(VORN::Vector3(0.25f * float(i), 3.1f * float(i), -0.5f * float(i)), false, false);
        floor.setOrientation(VORN::Quaternion(VORN::Radian(0.3f * float(i + 1)), VORN::Vector3::UNIT_Y), false);
    }
    // Every object gets its node under its owner's node; the scene graph is then brought up to
    // date, as a frame leaves it before the export starts.
    runObjectRefreshPass(0.016f);
    for (const auto& f : floors)
        attachTree(*f->floor);
    for (const auto& f : floors) {
        ASSERT_NE(f->floor->sceneNode(), nullptr);
        ASSERT_NE(f->panel->sceneNode(), nullptr);
        ASSERT_EQ(f->floor->sceneNode()->getParent(), scene->getRootSceneNode(VORN::SCENE_STATIC));
    }
    // The panels' region moved within its floor, once the nodes carry the transforms.
    for (const auto& f : floors)
        f->panel->getOwner().lock()->setPosition(VORN::Vector3(1.5f, 0.2f, 0.75f), false, false);
    scene->updateSceneGraph();

    testsupport::TempDir dir;
    std::vector<std::string> lines, plans;
    for (int i = 0; i < kFloors; ++i) {
        lines.push_back(planLineBytes(*floors[size_t(i)]->floor));
        plans.push_back(drawnPlan(*floors[size_t(i)]->floor, (dir.path() / ("app-" + std::to_string(i) + ".dxf")).string()));
        ASSERT_FALSE(lines.back().empty()) << i;
        ASSERT_FALSE(plans.back().empty()) << i;
    }
    // A floor moved off the origin draws its panels elsewhere than the first one.
    EXPECT_NE(lines[0], lines[1]);

    std::vector<std::vector<std::string>> taskLines(kThreads), taskPlans(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (int k = 0; k < kFloors; ++k) {
                    // Each thread starts at another floor, so that every floor is drawn by two
                    // threads at a time.
                    const int i = (k + t) % kFloors;
                    const FloorLayer& floor = *floors[size_t(i)]->floor;
                    taskLines[size_t(t)].push_back(planLineBytes(floor));
                    if (round == 0) {
                        const std::string name = "task-" + std::to_string(t) + "-" + std::to_string(i) + ".dxf";
                        taskPlans[size_t(t)].push_back(drawnPlan(floor, (dir.path() / name).string()));
                    }
                }
        });
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(taskLines[size_t(t)].size(), size_t(kRounds * kFloors)) << t;
        ASSERT_EQ(taskPlans[size_t(t)].size(), size_t(kFloors)) << t;
        for (int n = 0; n < kRounds * kFloors; ++n)
            EXPECT_EQ(taskLines[size_t(t)][size_t(n)], lines[size_t((n % kFloors + t) % kFloors)]) << t << " " << n;
        for (int k = 0; k < kFloors; ++k)
            EXPECT_EQ(taskPlans[size_t(t)][size_t(k)], plans[size_t((k + t) % kFloors)]) << t << " " << k;
    }
}

}  // namespace
}  // namespace zel
