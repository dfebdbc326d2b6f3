// Construction, ownership and the process-wide object lists.
#include <algorithm>
#include <thread>

#include "ModelTestSupport.h"
#include "geometry/DiryRenderDataListener.h"
#include "geometry/MultiLine.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;
using modeltest::Probe;
using modeltest::probe;

class BaseObjectTest : public modeltest::SceneFixture {};

namespace {
struct BarProbe : Probe {
    static constexpr uint32_t kTypeFlag = 0x2;
    BarProbe() : Probe(kTypeFlag) {}
};
}  // namespace

TEST_F(BaseObjectTest, NewObjectHasItsDefaultsAndIsListed)
{
    auto o = probe();
    EXPECT_EQ(o->displayFlags, 0x14Fu);
    EXPECT_EQ(o->stateFlags, 0x3u);
    EXPECT_EQ(o->optionMask, 0xFFFFFFFFu);
    EXPECT_EQ(o->layerIndex, 1);
    EXPECT_EQ(o->number, -1);
    EXPECT_EQ(o->customColour, (Colour3{1, 1, 1}));
    EXPECT_EQ(o->secondCustomColour, (Colour3{1, 1, 1}));
    EXPECT_EQ(o->queryMask, 0x40000000u);
    EXPECT_EQ(o->baseQueryMask, 0x48000000u);
    EXPECT_EQ(o->dirtyFlags, (std::array<uint8_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(o->orientationMarkAngle, 90);
    EXPECT_EQ(o->orientationMarkAnchor, 5);
    EXPECT_EQ(o->uniqueId, 0);
    EXPECT_TRUE(isInNewObjects(o.get()));
    EXPECT_TRUE(isInAllObjects(o.get()));
    auto next = probe();
    EXPECT_EQ(next->runtimeId, o->runtimeId + 1);
}

TEST_F(BaseObjectTest, DestroyedObjectLeavesEveryList)
{
    BaseObject* raw;
    {
        auto o = probe();
        raw = o.get();
        queueObjectRefresh(raw);
        o->setMeshPending(true);
        setCheckMarkDisplayTarget(raw);
    }
    EXPECT_FALSE(isInAllObjects(raw));
    EXPECT_FALSE(isInRefreshQueue(raw));
    EXPECT_EQ(objectListSizes().pendingSet, 0u);
    EXPECT_EQ(checkMarkDisplayTarget(), nullptr);
}

TEST_F(BaseObjectTest, AddingAChildOfAnotherOwnerMovesItAndItsNode)
{
    auto a = probe(), b = probe(), c = probe();
    a->attachToScene();
    b->attachToScene();
    c->attachToScene();
    a->addChild(c);
    ASSERT_EQ(c->sceneNode()->getParent(), a->sceneNode());
    std::vector<bool> removedSeen;
    b->addChild(c);
    EXPECT_FALSE(a->hasChild(c.get()));
    EXPECT_TRUE(b->hasChild(c.get()));
    EXPECT_EQ(c->getOwner().lock(), b);
    EXPECT_FALSE(c->isRemoved());  // removed by the old owner, restored by the add
    EXPECT_EQ(c->sceneNode()->getParent(), b->sceneNode());
}

TEST_F(BaseObjectTest, AddingTwiceKeepsOneEntryAndEmptyIsIgnored)
{
    auto a = probe(), c = probe();
    a->addChild(c);
    a->addChild(c);
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildren().size(), 1u);
}

// "Already here" is answered by the child's owner pointer: it must name the holding list after
// every move, removal and the death of a former owner.
TEST_F(BaseObjectTest, MovesAndReaddsKeepOneEntryInTheOwnersList)
{
    auto a = probe(), b = probe(), c = probe();
    auto entries = [&](const std::shared_ptr<Probe>& owner) {
        const auto list = owner->getChildren();
        return std::count(list.begin(), list.end(), c);
    };
    a->addChild(c);
    b->addChild(c);
    a->addChild(c);
    a->addChild(c);
    EXPECT_EQ(entries(a), 1);
    EXPECT_EQ(entries(b), 0);
    EXPECT_EQ(c->getOwner().lock(), a);

    a->removeChild(c.get(), false);
    a->addChild(c);
    EXPECT_EQ(entries(a), 1);
    EXPECT_FALSE(c->isRemoved());

    // A child whose owner died belongs to nobody and is taken by the next owner once.
    {
        auto gone = probe();
        gone->addChild(c);
        EXPECT_EQ(entries(a), 0);
    }
    EXPECT_TRUE(c->getOwner().expired());
    b->addChild(c);
    b->addChild(c);
    EXPECT_EQ(entries(b), 1);
    EXPECT_EQ(c->getOwner().lock(), b);
}

TEST_F(BaseObjectTest, RemovingANonChildStillMarksItRemoved)
{
    auto a = probe(), c = probe();
    a->removeChild(c.get(), false);
    EXPECT_TRUE(c->stateFlags & BaseObject::kRemoved);
    a->addChild(c);
    EXPECT_FALSE(c->stateFlags & BaseObject::kRemoved);
    a->removeChild(c.get(), false);
    EXPECT_TRUE(c->getOwner().expired());
    EXPECT_TRUE(a->getChildren().empty());
    EXPECT_TRUE(c->isRemoved());
}

TEST_F(BaseObjectTest, RemovingAChildTheListAloneHeldFreesItOnlyAfterTheCall)
{
    auto a = probe();
    std::weak_ptr<BaseObject> weak;
    BaseObject* raw = nullptr;
    {
        auto c = probe();
        a->addChild(c);
        weak = c;
        raw = c.get();
    }
    ASSERT_FALSE(weak.expired());
    a->removeChild(raw, true);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(a->getChildren().empty());
}

TEST_F(BaseObjectTest, AddChildNeedsASharedOwnedParent)
{
    Probe plain;
    auto c = probe();
    EXPECT_THROW(plain.addChild(c), std::bad_weak_ptr);
}

TEST_F(BaseObjectTest, PickableObjectsAreTheVisibleOnesWithMeshes)
{
    std::vector<std::shared_ptr<Probe>> objects;
    for (int i = 0; i < 32; ++i) {
        auto o = probe();
        o->withMesh = i >= 3;
        objects.push_back(o);
    }
    runObjectRefreshPass(0.016f);
    EXPECT_EQ(BaseObject::collectPickableObjects().size(), 29u);
    objects[10]->setVisible(false);
    objects[11]->setDrawable(false);
    objects[12]->setRemoved(true, false, false);
    EXPECT_EQ(BaseObject::collectPickableObjects().size(), 26u);
}

TEST_F(BaseObjectTest, ChildrenOfTypeFiltersByFlag)
{
    auto a = probe();
    a->addChild(makeObject<BarProbe>());
    a->addChild(probe(0x1000));
    a->addChild(makeObject<BarProbe>());
    EXPECT_EQ(a->childrenOfType<BarProbe>().size(), 2u);
}

namespace {
// A class derived from BarProbe that reports a flag of its own: not a BarProbe to the collectors.
struct DerivedBarProbe : BarProbe {
    static constexpr uint32_t kTypeFlag = 0x4;
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = kTypeFlag;
        return flag;
    }
};
}  // namespace

// The collectors return live direct children of exactly the class asked for, in child order,
// and nothing at all for a node that is removed itself or through its owner chain.
TEST_F(BaseObjectTest, TypedCollectorsReturnLiveDirectChildrenOfTheClass)
{
    struct Case {
        const char* what;
        bool removeNode, removeOwner, removeMiddleChild;
        std::vector<size_t> expected;  // indices into the three BarProbe children
    };
    const Case cases[] = {
        {"all live", false, false, false, {0, 1, 2}},
        {"removed child skipped", false, false, true, {0, 2}},
        {"removed node", true, false, false, {}},
        {"removed owner", false, true, false, {}},
    };
    for (const Case& c : cases) {
        auto owner = probe();
        auto node = probe();
        owner->addChild(node);
        std::vector<std::shared_ptr<BarProbe>> bars;
        for (int i = 0; i < 3; ++i) {
            bars.push_back(makeObject<BarProbe>());
            node->addChild(bars.back());
            node->addChild(probe(0x1000));  // another class
        }
        node->addChild(makeObject<DerivedBarProbe>());
        auto grandchild = makeObject<BarProbe>();
        bars[0]->addChild(grandchild);  // one level down: never collected
        if (c.removeMiddleChild)
            bars[1]->setRemoved(true, false, false);
        if (c.removeNode)
            node->setRemoved(true, false, false);
        if (c.removeOwner)
            owner->setRemoved(true, false, false);

        std::vector<BarProbe*> want;
        for (size_t i : c.expected)
            want.push_back(bars[i].get());
        const std::vector<BarProbe*> got = node->childrenOfType<BarProbe>();
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(got.capacity(), got.size()) << c.what;
        const std::vector<BarProbe*> list = node->childrenListOf<BarProbe>();
        EXPECT_EQ(list, want) << c.what;
        EXPECT_EQ(list.capacity(), list.size()) << c.what;
        EXPECT_EQ(node->childrenOfType<DerivedBarProbe>().size(), c.removeNode || c.removeOwner ? 0u : 1u) << c.what;
    }
    EXPECT_TRUE(probe()->childrenOfType<BarProbe>().empty());
}

namespace {
// A class derived from BarProbe that keeps its flag: a BarProbe to the collectors.
struct KeptFlagBarProbe : BarProbe {
    int extra = 7;
};

// A node holding one object of class T between two objects of another class that only carry T's
// type flag (as the stand-in members of tests do): the collectors give back the real one alone.
template <class T>
void expectOnlyTheClassCollected(const char* what)
{
    SCOPED_TRACE(what);
    auto node = probe();
    auto real = makeObject<T>();
    node->addChild(probe(T::kTypeFlag));
    node->addChild(real);
    node->addChild(probe(T::kTypeFlag));
    const std::vector<T*> want{real.get()};
    EXPECT_EQ(node->template childrenOfType<T>(), want);
    EXPECT_EQ(node->template childrenListOf<T>(), want);
}
}  // namespace

// An object that only carries a class's type flag is no object of the class: the collectors leave
// it out, where a cast by the flag alone handed its memory out as the class's fields (a panel's
// outline, a bar group's lists, read past the end of the smaller object). A derived class that
// keeps the flag is still collected.
TEST_F(BaseObjectTest, TypedCollectorsLeaveOutObjectsThatOnlyCarryTheFlag)
{
    auto node = probe();
    auto bar = makeObject<BarProbe>();
    auto derived = makeObject<KeptFlagBarProbe>();
    node->addChild(probe(BarProbe::kTypeFlag));
    node->addChild(bar);
    node->addChild(probe(BarProbe::kTypeFlag));
    node->addChild(derived);
    const std::vector<BarProbe*> want{bar.get(), derived.get()};
    EXPECT_EQ(node->childrenOfType<BarProbe>(), want);
    EXPECT_EQ(node->childrenListOf<BarProbe>(), want);

    expectOnlyTheClassCollected<subPlate>("slab panel");
    expectOnlyTheClassCollected<Plate>("slab region");
    expectOnlyTheClassCollected<RebarBatch>("bar group");
}

// An object that dies on a worker thread must not touch the scene there: its node and
// renderables wait for the next refresh pass on the application thread.
TEST_F(BaseObjectTest, DestructionOnAWorkerLeavesTheSceneToTheApplicationThread)
{
    auto o = probe();
    runObjectRefreshPass(0.016f);  // builds its node and renderables
    ASSERT_NE(o->sceneNode(), nullptr);
    ASSERT_NE(o->lineRenderable, nullptr);
    const size_t movables = scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME);
    EXPECT_EQ(movables, 2u);
    VORN::SceneNode* node = o->sceneNode();
    std::thread worker([held = std::move(o)]() mutable { held.reset(); });
    worker.join();
    EXPECT_EQ(scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME), 2u);
    EXPECT_NE(node->getParent(), nullptr);
    runObjectRefreshPass(0.016f);
    EXPECT_EQ(scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME), 0u);
    EXPECT_EQ(node->getParent(), nullptr);
    // The node went back to the pool and is handed out again.
    EXPECT_EQ(acquireSceneNode(), node);
}

TEST_F(BaseObjectTest, DestructionOnTheApplicationThreadReleasesAtOnce)
{
    {
        auto o = probe();
        runObjectRefreshPass(0.016f);
    }
    EXPECT_EQ(scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME), 0u);
}

TEST_F(BaseObjectTest, AttachingAnOwnerLaterGathersTheChildNodes)
{
    auto a = probe(), b = probe(), c = probe();
    a->addChild(b);
    b->addChild(c);
    c->attachToScene();
    b->attachToScene();  // takes c's node under its own
    EXPECT_EQ(c->sceneNode()->getParent(), b->sceneNode());
    a->attachToScene();
    EXPECT_EQ(b->sceneNode()->getParent(), a->sceneNode());
    EXPECT_EQ(a->sceneNode()->getParent(), scene->getRootSceneNode(VORN::SCENE_STATIC));
    std::vector<VORN::SceneNode*> nodes;
    a->collectNodes(nodes);
    EXPECT_EQ(nodes, (std::vector<VORN::SceneNode*>{a->sceneNode(), b->sceneNode(), c->sceneNode()}));
    // Moving the top reports the whole moved subtree and asks for frames.
    redrawCounter = 0;
    a->setPositionPlain(VORN::Vector3(1, 0, 0));
    EXPECT_EQ(redrawCounter.load(), 2);
    scene->updateSceneGraph();
    EXPECT_EQ(c->sceneNode()->_getDerivedPosition(), VORN::Vector3(1, 0, 0));
}

TEST_F(BaseObjectTest, RemovedChildLeavesTheSceneUntilAddedAgain)
{
    auto a = probe(), b = probe();
    a->attachToScene();
    b->attachToScene();
    a->addChild(b);
    a->removeChild(b.get(), false);
    EXPECT_EQ(b->sceneNode()->getParent(), nullptr);
    a->addChild(b);
    EXPECT_EQ(b->sceneNode()->getParent(), a->sceneNode());
}

TEST_F(BaseObjectTest, AnObjectListensToTheOutlinesItShows)
{
    // One listener type for outlines and objects: an object hears its outline's changes.
    auto object = modeltest::probe();
    DiryRenderDataListener* listener = object.get();
    MultiLine outline;
    outline.addListener(listener);
    object->needsRefresh = 0;
    outline.addPoint(VORN::Vector3(1, 0, 0));
    EXPECT_EQ(object->needsRefresh, 1);
    outline.removeListener(listener);
}

// Within a refresh batch an object owned by a shared pointer is queued when the batch ends (once,
// however often it was asked); one gone by then is left out; an object without shared ownership
// is queued at once; an inner batch hands its objects over when it ends.
TEST_F(BaseObjectTest, RefreshBatchQueuesWhenItEnds)
{
    auto kept = probe();
    auto inner = probe();
    BaseObject* gone = nullptr;
    Probe plain;
    {
        ObjectRefreshBatch batch;
        queueObjectRefresh(kept.get());
        queueObjectRefresh(kept.get());
        queueObjectRefresh(&plain);
        EXPECT_FALSE(isInRefreshQueue(kept.get()));
        EXPECT_TRUE(isInRefreshQueue(&plain));
        {
            auto dropped = probe();
            gone = dropped.get();
            queueObjectRefresh(gone);
        }
        {
            ObjectRefreshBatch nested;
            queueObjectRefresh(inner.get());
        }
        EXPECT_TRUE(isInRefreshQueue(inner.get()));
        EXPECT_FALSE(isInRefreshQueue(kept.get()));
    }
    EXPECT_TRUE(isInRefreshQueue(kept.get()));
    EXPECT_EQ(objectListSizes().refreshQueue, 3u);
    // Without a batch, at once.
    auto later = probe();
    queueObjectRefresh(later.get());
    EXPECT_TRUE(isInRefreshQueue(later.get()));
}
