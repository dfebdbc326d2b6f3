// The scene manager's lists of movables: removal by the object's own slot must leave the
// same objects in the same order as the former search-and-erase (kept below as the oracle),
// and the world boxes waiting for an update are held once each and let go with their object.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "SceneTestSupport.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace VORN;

namespace {

// Movables that write their id into a log when they die, so the order of destruction shows.
std::vector<IdType>& deathLog()
{
    static std::vector<IdType> log;
    return log;
}

class LoggedMovable : public scenetest::TestMovable {
public:
    using TestMovable::TestMovable;
    ~LoggedMovable() override { deathLog().push_back(getId()); }
};

class LoggedFactory : public scenetest::TestFactory {
protected:
    MovableObject* createInstanceImpl(IdType id, ObjectMemoryManager* omm, SceneManager* manager,
                                      const NameValuePairList* /*params*/) override
    {
        return new LoggedMovable(id, omm, manager);
    }
};

// The former list: every movable of the type in the order made, removal by search and erase.
struct OracleList {
    std::vector<IdType> ids;
    void add(IdType id) { ids.push_back(id); }
    void remove(IdType id)
    {
        auto it = std::find(ids.begin(), ids.end(), id);
        if (it != ids.end())
            ids.erase(it);
    }
};

class MovableListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deathLog().clear();
        root.addMovableObjectFactory(&factory, true);
    }
    void TearDown() override { root.removeMovableObjectFactory(&factory); }

    MovableObject* make(SceneManager* s) { return s->createMovableObject(scenetest::TestMovable::kType, nullptr); }

    LoggedFactory factory;
    Root root;
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "scene");
};

TEST_F(MovableListTest, RandomMakingAndDroppingKeepsTheOrderOfTheFormerList)
{
    struct Case {
        unsigned seed;
        size_t steps;
        int dropPercent;  // chance that a step drops an object rather than makes one
        bool byFactory;   // made through the factory pointer instead of the type name
    };
    const Case cases[] = {{1, 400, 30, false}, {2, 2000, 50, false}, {3, 2000, 70, true}, {4, 5000, 45, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        deathLog().clear();
        std::mt19937 rng(c.seed);
        std::vector<MovableObject*> live;
        OracleList oracle;
        for (size_t step = 0; step < c.steps; ++step) {
            if (!live.empty() && int(rng() % 100) < c.dropPercent) {
                // Drops from anywhere: the front (as a floor dies), the back and the middle.
                const size_t pick = rng() % 3 == 0 ? 0 : rng() % live.size();
                MovableObject* m = live[pick];
                oracle.remove(m->getId());
                live.erase(live.begin() + std::ptrdiff_t(pick));
                scene->destroyMovableObject(m);
            } else {
                MovableObject* m = c.byFactory ? scene->createMovableObject(&factory, nullptr) : make(scene);
                oracle.add(m->getId());
                live.push_back(m);
            }
            ASSERT_EQ(scene->getNumMovableObjects(scenetest::TestMovable::kType), oracle.ids.size());
        }
        deathLog().clear();
        scene->destroyAllMovableObjectsByType(scenetest::TestMovable::kType);
        EXPECT_EQ(deathLog(), oracle.ids);
        EXPECT_EQ(scene->getNumMovableObjects(scenetest::TestMovable::kType), 0u);
    }
}

TEST_F(MovableListTest, TheSceneDestroysWhatIsLeftInTheOrderMade)
{
    SceneManager* other = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "other");
    OracleList oracle;
    std::vector<MovableObject*> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(make(other));
        oracle.add(made.back()->getId());
    }
    for (size_t i = 0; i < made.size(); i += 3) {
        oracle.remove(made[i]->getId());
        other->destroyMovableObject(made[i]);
    }
    deathLog().clear();
    root.destroySceneManager(other);
    EXPECT_EQ(deathLog(), oracle.ids);
}

TEST_F(MovableListTest, ForeignAndUnlistedObjectsAreLeftAlone)
{
    SceneManager* other = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "other");
    MovableObject* mine = make(scene);
    MovableObject* theirs = make(other);
    scene->destroyMovableObject(theirs);  // made by the other manager: ignored
    EXPECT_EQ(other->getNumMovableObjects(scenetest::TestMovable::kType), 1u);
    EXPECT_TRUE(deathLog().empty());
    {
        // Made without the manager: not in its list, so not destroyed by it.
        LoggedMovable loose(99999, nullptr, scene);
        scene->destroyMovableObject(&loose);
        EXPECT_TRUE(deathLog().empty());
    }
    EXPECT_EQ(scene->getNumMovableObjects(scenetest::TestMovable::kType), 1u);
    scene->destroyMovableObject(mine);
    EXPECT_EQ(scene->getNumMovableObjects(scenetest::TestMovable::kType), 0u);
    scene->destroyMovableObject(nullptr);
}

TEST_F(MovableListTest, AnObjectDeletedDirectlyLeavesTheList)
{
    std::vector<MovableObject*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(make(scene));
    delete made[2];
    EXPECT_EQ(scene->getNumMovableObjects(scenetest::TestMovable::kType), 4u);
    deathLog().clear();
    const std::vector<IdType> expected{made[0]->getId(), made[1]->getId(), made[3]->getId(), made[4]->getId()};
    scene->destroyAllMovableObjectsByType(scenetest::TestMovable::kType);
    EXPECT_EQ(deathLog(), expected);
}

TEST_F(MovableListTest, WaitingWorldBoxesAreHeldOnceAndLetGoWithTheirObject)
{
    // A static node: after the first update only the waiting list brings world boxes up to date.
    SceneNode* node = scene->getRootSceneNode(SCENE_STATIC)->createChildSceneNode(SCENE_STATIC, Vector3(10, 0, 0));
    std::vector<MovableObject*> made;
    for (int i = 0; i < 6; ++i) {
        made.push_back(make(scene));
        node->attachObject(made.back());  // attaching reports the box
    }
    scene->updateSceneGraph();
    EXPECT_EQ(scene->getNumAabbDirty(), 0u);
    for (int round = 0; round < 3; ++round)
        for (MovableObject* m : made)
            m->setLocalAabb(Aabb(Vector3(float(round), 0, 0), Vector3(1, 1, 1)));
    EXPECT_EQ(scene->getNumAabbDirty(), made.size());
    // Objects dying while they wait leave the others waiting.
    scene->destroyMovableObject(made[0]);
    scene->destroyMovableObject(made[3]);
    delete made[5];
    EXPECT_EQ(scene->getNumAabbDirty(), 3u);
    scene->updateSceneGraph();
    EXPECT_EQ(scene->getNumAabbDirty(), 0u);
    for (int i : {1, 2, 4})
        EXPECT_EQ(made[size_t(i)]->getWorldAabb(), Aabb(Vector3(12, 0, 0), Vector3(1, 1, 1)));
    // After the update a new report queues the object again.
    made[1]->setLocalAabb(Aabb(Vector3(0, 1, 0), Vector3(1, 1, 1)));
    scene->notifyStaticAabbDirty(made[1]);
    EXPECT_EQ(scene->getNumAabbDirty(), 1u);
    scene->updateSceneGraph();
    EXPECT_EQ(made[1]->getWorldAabb(), Aabb(Vector3(10, 1, 0), Vector3(1, 1, 1)));
}

}  // namespace
