// Clash marks: one red cross per pair of clashing items of the shown floor's reinforcement,
// nothing changed without a shown floor, and the renderable forgotten with the project.
#include <gtest/gtest.h>

#include "building/ClashMarks.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "slab/subPlate.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Holds its children as the slab region holds its panels.
class Holder : public BaseObject {
public:
    // Returned by reference, so the value has to live in a member; returning a literal would leave
    // the reference dangling.
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t flag = 0x80;  // a slab region
};

// Records the clash on one side. Two bars that both know of it take two calls with the bars
// swapped.
void clash(ConflicData_Base& a, const std::shared_ptr<ConflicData_Base>& b, const Vector3& at)
{
    a.clashEntries.push_back({b, 0, at});
}

// SetUp registers the scene before the manager and its objects are made. TearDown goes the other
// way: the objects go first, then the deferred scene objects and the node pool are released while
// root, destroyed with the fixture, is still alive.
class ClashMarkScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "model");
        setModelScene(scene);
        m = std::make_unique<ObjectManager>();
        m->reset();
        floor = m->currentBuilding().addFloor(1);
        floor->setVisible(true);
        floor->setDrawable(true);
        auto region = std::make_shared<Holder>();
        floor->addChild(region);
        panel = std::make_shared<subPlate>();
        region->addChild(panel);
        group = std::make_shared<RebarBatch>();
        panel->addChild(group);
        other = std::make_shared<RebarBatch>();
        panel->addChild(other);
    }
    void TearDown() override
    {
        group.reset();
        other.reset();
        panel.reset();
        floor.reset();
        m.reset();
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    // Copies the vertices out, four for each cross, and gives an empty list while there is no
    // renderable or no position data.
    std::vector<Vector3> crossPositions() const
    {
        std::vector<Vector3> out;
        if (m->clashMarkRenderable && m->clashMarkRenderable->positions())
            for (const Vector3& p : *m->clashMarkRenderable->positions())
                out.push_back(p);
        return out;
    }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<ObjectManager> m;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<RebarBatch> group, other;
};


// Both bars hold an entry for the same pair, which counts once. The cross lies flat at y = 2 and
// reaches 0.025 each way in x and z, so x = 1 gives 0.975 and 1.025. Vertices 0 and 1 form one
// stroke, 2 and 3 the other.
TEST_F(ClashMarkScene, TwoBarsRecordingOneClashGiveOneCross)
{
    auto a = group->addRebar(RebarKind::Plain);
    auto b = other->addRebar(RebarKind::Plain);
    clash(*a, b, {1, 2, 3});
    clash(*b, a, {1, 2, 3});
    redrawCounter = 0;
    m->refreshClashMarks();
    ASSERT_NE(m->clashMarkRenderable, nullptr);
    const std::vector<Vector3> expected{{0.975f, 2, 2.975f}, {1.025f, 2, 3.025f}, {0.975f, 2, 3.025f}, {1.025f, 2, 2.975f}};
    EXPECT_EQ(crossPositions(), expected);
    const auto& indices = m->clashMarkRenderable->indices();
    ASSERT_TRUE(indices);
    EXPECT_EQ(std::vector<int32_t>(indices->begin(), indices->end()), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(m->clashMarkRenderable->getVisible());
    EXPECT_EQ(m->clashMarkRenderable->getRenderQueueGroup(), 19);
    EXPECT_EQ(m->clashMarkRenderable->datablock(), kClashMarkDatablock);
    EXPECT_EQ(m->clashMarkRenderable->colourSC(), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_GE(redrawCounter.load(), 2);
}

// Three one-sided entries have to give three crosses. Bar b is the partner in two of them, with
// the truss and with the plate, and these stay separate pairs.
TEST_F(ClashMarkScene, DeletedPartnerTrussBarsAndAnchorPlatesAllMark)
{
    auto a = group->addRebar(RebarKind::Plain);
    {
        auto gone = other->addRebar(RebarKind::Plain);
        clash(*a, gone, {5, 0, 5});
        // Removing the bar and leaving the block drops the pointers held here, yet the entry in a
        // still has to give its cross at x = 5.
        other->removeRebar(gone.get());
    }
    auto truss = group->addWalkingReinforcement();
    auto b = other->addRebar(RebarKind::Plain);
    clash(*truss, b, {6, 0, 6});
    // A bent bar with an anchor plate: the plates of the group holding it are looked at too.
    auto bent = group->addRebar(RebarKind::Bend);
    bent->editStartPlate() = std::make_shared<AnchorPlate>();
    bent->startPlate->owner = group.get();
    clash(*bent->startPlate, b, {7, 0, 7});
    m->refreshClashMarks();
    const std::vector<Vector3> p = crossPositions();
    ASSERT_EQ(p.size(), 12u);
    std::vector<float> centres;
    // The first two vertices of a cross are opposite ends of one stroke, so their mean is the
    // centre: (4.975 + 5.025) / 2 = 5. The sort below frees the check from the order of the
    // crosses.
    for (size_t i = 0; i < p.size(); i += 4)
        centres.push_back((p[i].x + p[i + 1].x) / 2);
    std::sort(centres.begin(), centres.end());
    EXPECT_NEAR(centres[0], 5, 1e-6);
    EXPECT_NEAR(centres[1], 6, 1e-6);
    EXPECT_NEAR(centres[2], 7, 1e-6);
}

TEST_F(ClashMarkScene, NoClashesLeaveNoGeometryAndNoShownFloorChangesNothing)
{
    auto a = group->addRebar(RebarKind::Plain);
    auto b = other->addRebar(RebarKind::Plain);
    clash(*a, b, {1, 0, 1});
    m->refreshClashMarks();
    ASSERT_EQ(crossPositions().size(), 4u);

    floor->setVisible(false);  // no shown floor: the old marks stay
    // Emptied while the floor is hidden: the cross that remains then proves that the refresh did
    // nothing, as a rebuild would have removed it.
    a->clashEntries.clear();
    m->refreshClashMarks();
    EXPECT_EQ(crossPositions().size(), 4u);

    floor->setVisible(true);
    m->refreshClashMarks();
    // With the floor shown again the empty list takes effect: the renderable stays, but its
    // geometry and bounds are gone.
    EXPECT_FALSE(m->clashMarkRenderable->hasGeometry());
    EXPECT_TRUE(m->clashMarkRenderable->getLocalAabb().isNull());
}

TEST_F(ClashMarkScene, ClearForgetsTheRenderable)
{
    // The renderable is created even with no clash to show, so there is one for clear() to forget.
    m->refreshClashMarks();
    EXPECT_NE(m->clashMarkRenderable, nullptr);
    m->clear();
    EXPECT_EQ(m->clashMarkRenderable, nullptr);
    EXPECT_EQ(m->clashMarkDatablock, nullptr);
}

}  // namespace
