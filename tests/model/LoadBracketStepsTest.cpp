// Steps of a loading period that do real work by default: a floor's own panel overlap check, the
// scene marker a reset makes, and the stored view coming back at the end of the post-load run.
#include <gtest/gtest.h>

#include "PostLoadTestFakes.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

struct Model {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();

    explicit Model(int floors = 1)
    {
        manager.serviceOverride = services;
        for (int i = 0; i < floors; ++i)
            manager.currentBuilding().addFloor(1);
    }
    FloorLayer& floor(int i = 0) { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(i)]); }

    // A panel of a region placed at regionAt, itself at panelAt in the region, outlined by a
    // rectangle of its own frame.
    std::shared_ptr<subPlate> panel(FloorLayer& f, VORN::Vector3 regionAt, VORN::Vector3 panelAt, float x0, float z0,
                                    float x1, float z1)
    {
        auto region = makeObject<Plate>();
        region->setPositionPlain(regionAt);
        f.addChild(region);
        auto p = makeObject<subPlate>();
        p->setPositionPlain(panelAt);
        for (const VORN::Vector3& v : {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0), VORN::Vector3(x1, 0, z1),
                                       VORN::Vector3(x0, 0, z1)})
            p->baseOutline.addPoint(v, 0);
        p->baseOutline.closeCurrentLine(true);
        region->addChild(p);
        return p;
    }
};

std::vector<VORN::Aabb> overlapBoxes(const BaseObject& panel)
{
    auto it = panel.checkMarks.find(1);
    return it == panel.checkMarks.end() ? std::vector<VORN::Aabb>{} : it->second;
}

void expectBox(const VORN::Aabb& box, VORN::Vector3 lo, VORN::Vector3 hi)
{
    const VORN::Vector3 min = box.getMinimum(), max = box.getMaximum();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(min[k], lo[k], 1e-5f) << "min " << k;
        EXPECT_NEAR(max[k], hi[k], 1e-5f) << "max " << k;
    }
}

}  // namespace

TEST(FloorPanelOverlaps, OverlappingPanelsGetTheSharedBoxInTheirOwnFrame)
{
    Model m;
    FloorLayer& f = m.floor();
    // A covers 0..2 in floor x; B stands in a region moved by 1 in x, so it covers 1..3.
    auto a = m.panel(f, {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);
    auto b = m.panel(f, {1, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);
    // C only shares B's right edge: a neighbour, not an overlap; its old mark goes.
    auto c = m.panel(f, {0, 0, 0}, {3, 0, 0}, 0, 0, 2, 2);
    c->checkMarks[1].push_back(VORN::Aabb::BOX_ZERO);
    // D lies within A: both get the box of D.
    auto d = m.panel(f, {0, 0, 0}, {0, 0, 5}, 0, 0, 4, 4);
    auto e = m.panel(f, {0, 0, 0}, {1, 0, 6}, 0, 0, 1, 1);

    ObjectManager::findPanelOverlaps(f);

    ASSERT_EQ(overlapBoxes(*a).size(), 1u);
    expectBox(overlapBoxes(*a)[0], {1, 0, 0}, {2, 0, 2});
    ASSERT_EQ(overlapBoxes(*b).size(), 1u);
    expectBox(overlapBoxes(*b)[0], {0, 0, 0}, {1, 0, 2});
    EXPECT_TRUE(overlapBoxes(*c).empty());
    EXPECT_FALSE(c->checkMarks.count(1));
    ASSERT_EQ(overlapBoxes(*d).size(), 1u);
    expectBox(overlapBoxes(*d)[0], {1, 0, 1}, {2, 0, 2});
    ASSERT_EQ(overlapBoxes(*e).size(), 1u);
    expectBox(overlapBoxes(*e)[0], {0, 0, 0}, {1, 0, 1});

    // Run again: the marks are made anew, not added to.
    ObjectManager::findPanelOverlaps(f);
    EXPECT_EQ(overlapBoxes(*a).size(), 1u);
    EXPECT_EQ(overlapBoxes(*e).size(), 1u);
}

TEST(FloorPanelOverlaps, RemovedAndOutlinelessPanelsAndOtherFloorsTakeNoPart)
{
    Model m(2);
    auto a = m.panel(m.floor(0), {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);
    auto removed = m.panel(m.floor(0), {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);
    removed->setRemoved(true, false, false);
    auto bare = makeObject<subPlate>();
    a->getOwner().lock()->addChild(bare);
    // The same place on the next floor is no overlap.
    auto above = m.panel(m.floor(1), {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);

    ObjectManager::findPanelOverlaps(m.floor(0));
    ObjectManager::findPanelOverlaps(m.floor(1));
    for (const auto& p : {a, removed, bare, above})
        EXPECT_FALSE(p->checkMarks.count(1));
}

TEST(FloorPanelOverlaps, TheCheckAfterALoadReportsWhatTheFloorsFound)
{
    Model m(2);
    m.manager.floorOverlapCheck = &ObjectManager::findPanelOverlaps;
    m.panel(m.floor(0), {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);
    m.panel(m.floor(0), {0, 0, 0}, {1, 0, 1}, 0, 0, 2, 2);
    m.panel(m.floor(1), {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 2);
    m.panel(m.floor(1), {0, 0, 0}, {2, 0, 0}, 0, 0, 2, 2);
    m.manager.checkPanelOverlaps();
    ASSERT_EQ(m.services->printed.size(), 1u);
    EXPECT_EQ(m.services->printed[0],
              (std::pair<std::string, int>{"共检测到 2 个重叠的板，请注意查看板面颜色（紫色）", 2}));
}

TEST(SceneMarker, MadeAtResetHiddenInThePlanAndForgottenByClear)
{
    Model m;
    EXPECT_FALSE(m.manager.sceneMarker);
    m.manager.reset();
    ASSERT_TRUE(m.manager.sceneMarker);
    EXPECT_FALSE(m.manager.sceneMarker->displayFlags & BaseObject::kVisible);
    m.manager.rebuildScene(2);
    EXPECT_TRUE(m.manager.sceneMarker->displayFlags & BaseObject::kVisible);
    m.manager.rebuildScene(0);
    EXPECT_FALSE(m.manager.sceneMarker->displayFlags & BaseObject::kVisible);
    const std::shared_ptr<Shape3D> first = m.manager.sceneMarker;
    m.manager.clear();
    EXPECT_FALSE(m.manager.sceneMarker);
    m.manager.reset();
    EXPECT_NE(m.manager.sceneMarker, first);
}

TEST(StoredView, ComesBackAfterThePhaseSwitchOfAnOpenedProject)
{
    struct Case {
        int mode;
        int32_t version;
        uint32_t flag;
        bool restored;
    };
    for (const Case& c : {Case{kProjectOpened, 300, 1, true}, Case{kProjectOpened, 267, 1, false},
                          Case{kProjectOpened, 516, 0, false}, Case{kProjectMerged, 516, 1, false}}) {
        Model m(2);
        m.manager.savedView.flag = c.flag;
        m.manager.savedView.shownFloor = 1;
        m.manager.beginLoad();
        m.manager.runPostLoad({&m.manager, 0, 0, c.mode, c.version});
        // Phase 0 shows every floor; the stored view shows only its own.
        const bool firstShown = m.floor(0).displayFlags & BaseObject::kVisible;
        const bool secondShown = m.floor(1).displayFlags & BaseObject::kVisible;
        EXPECT_EQ(firstShown, !c.restored) << c.mode << " " << c.version << " " << c.flag;
        EXPECT_TRUE(secondShown) << c.mode << " " << c.version << " " << c.flag;
        EXPECT_EQ(m.services->suspension, 0);
    }
}

TEST(PostLoadGui, TheRunLaysOutTheOverlayBeforeTheUserSeesIt)
{
    Model m;
    GUIManager gui;
    auto batch = TextBatch::create();
    batch->addText()->setTextUtf8("3F");
    gui.registerBatch(batch);
    ASSERT_TRUE(batch->layoutDirty);
    m.manager.beginLoad();
    m.manager.runPostLoad({&m.manager, 0, 0, kProjectOpened, 516});
    EXPECT_FALSE(batch->layoutDirty);
}

TEST(FloorPanelOverlaps, FloorsCheckedOnWorkersAtOnceAllReported)
{
    // The floors' checks run together on the pool; the report comes once all have finished.
    class PooledServices : public modeltest::RecordingServices {
    public:
        void runGroupThenReport(std::vector<std::function<void()>> jobs, std::function<void()> report) override
        {
            groupJobs += int(jobs.size());
            ObjectManagerServices::runWave(std::move(jobs));
            report();
        }
    };
    ThreadPool pool(4);
    Model m(6);
    auto pooled = std::make_shared<PooledServices>();
    m.manager.serviceOverride = pooled;
    m.manager.floorOverlapCheck = &ObjectManager::findPanelOverlaps;
    for (int i = 0; i < 6; ++i) {
        // Five panels in a row, each overlapping the next by a tenth: all five overlap.
        for (int k = 0; k < 5; ++k)
            m.panel(m.floor(i), {0, 0, 0}, {1.9f * float(k), 0, 0}, 0, 0, 2, 2);
    }
    for (int round = 0; round < 3; ++round) {
        pooled->printed.clear();
        m.manager.checkPanelOverlaps();
        EXPECT_EQ(pooled->groupJobs, 6 * (round + 1));
        ASSERT_EQ(pooled->printed.size(), 1u);
        EXPECT_EQ(pooled->printed[0].first, "共检测到 30 个重叠的板，请注意查看板面颜色（紫色）");
    }
}
