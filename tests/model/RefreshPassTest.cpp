// The refresh queue and the per-frame pass, world bounds and collision records.
#include "ModelTestSupport.h"

using namespace zel;
using modeltest::Probe;
using modeltest::probe;

// Drives the refresh pass by hand with chosen frame times and reads the outcome from counters on
// the probes and from the list sizes. New objects wait in one list and queued ones in another;
// objects whose mesh has not come go to a deferred list for later tries. SetUp runs one pass of
// zero seconds, so that anything the fixture left waiting is handled before a test makes its own
// objects.
class RefreshPassTest : public modeltest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        runObjectRefreshPass(0.0f);
    }
};

TEST_F(RefreshPassTest, QueueingTwiceLeavesOneEntry)
{
    auto o = probe();
    queueObjectRefresh(o.get());
    queueObjectRefresh(o.get());
    EXPECT_EQ(objectListSizes().refreshQueue, 1u);
    EXPECT_EQ(objectListSizes().newObjects, 0u);  // moved over from the new-objects list
}

TEST_F(RefreshPassTest, AThousandDirtyObjectsTakeTwoPasses)
{
    std::vector<std::shared_ptr<Probe>> objects;
    for (int i = 0; i < 1000; ++i)
        objects.push_back(probe());
    runObjectRefreshPass(0.016f);
    int done = 0;
    for (auto& o : objects)
        done += o->collisionUpdates;
    // A pass stops at 600 rebuilds, so the second one has 1000 - 600 = 400 left, and no object is
    // done twice.
    EXPECT_EQ(done, 600);
    runObjectRefreshPass(0.016f);
    done = 0;
    for (auto& o : objects) {
        EXPECT_EQ(o->collisionUpdates, 1);
        done += o->collisionUpdates;
    }
    EXPECT_EQ(done, 1000);

    for (auto& o : objects) {
        o->markRenderDataDirty();
        queueObjectRefresh(o.get());
    }
    runObjectRefreshPass(0.016f);
    EXPECT_EQ(objectListSizes().refreshQueue, 400u);
}

TEST_F(RefreshPassTest, CleanAndRemovedObjectsAreDroppedWithoutARebuild)
{
    auto clean = probe(), removed = probe();
    runObjectRefreshPass(0.016f);
    // The first pass has already rebuilt both, so the counters go back to 0 to show only later
    // rebuilds.
    clean->collisionUpdates = removed->collisionUpdates = 0;
    queueObjectRefresh(clean.get());
    removed->markRenderDataDirty();
    removed->setRemoved(true, false, false);
    queueObjectRefresh(removed.get());
    runObjectRefreshPass(0.016f);
    EXPECT_EQ(clean->collisionUpdates, 0);
    EXPECT_EQ(removed->collisionUpdates, 0);
    EXPECT_EQ(objectListSizes().refreshQueue, 0u);
}

TEST_F(RefreshPassTest, PendingMeshesAreRetriedAboutOnceASecond)
{
    auto o = probe();
    o->withMesh = false;
    runObjectRefreshPass(0.1f);
    ASSERT_EQ(o->collisionUpdates, 1);
    std::vector<int> retriedAt;
    for (int pass = 1; pass <= 25; ++pass) {
        const int before = o->collisionUpdates;
        runObjectRefreshPass(0.1f);
        if (o->collisionUpdates != before)
            retriedAt.push_back(pass);
    }
    // Steps of 0.1 s reach a second after 10 passes, or 11 with float rounding. At the longest the
    // retries come at passes 1, 12 and 23, so 25 passes hold three.
    ASSERT_GE(retriedAt.size(), 3u);
    EXPECT_EQ(retriedAt[0], 1);  // threshold still 0
    for (size_t i = 1; i < retriedAt.size(); ++i) {
        const int gap = retriedAt[i] - retriedAt[i - 1];
        EXPECT_TRUE(gap == 10 || gap == 11) << gap;
    }
    // Once its mesh arrives it is no longer retried.
    o->withMesh = true;
    // Twelve passes exceed the longest gap of 11, so one retry surely meets the mesh before the
    // count is taken as settled.
    for (int pass = 0; pass < 12; ++pass)
        runObjectRefreshPass(0.1f);
    const int settled = o->collisionUpdates;
    for (int pass = 0; pass < 30; ++pass)
        runObjectRefreshPass(0.1f);
    EXPECT_EQ(o->collisionUpdates, settled);
    EXPECT_EQ(o->meshPending, 0);
}

TEST_F(RefreshPassTest, ObjectFoundTwiceInOnePassIsRebuiltOnce)
{
    auto o = probe();
    o->withMesh = false;
    runObjectRefreshPass(0.1f);  // now deferred
    o->markRenderDataDirty();
    queueObjectRefresh(o.get());
    const int before = o->collisionUpdates;
    runObjectRefreshPass(0.1f);  // in the queue and in the deferred list
    // A count of before + 2 would mean that the second list rebuilt what the first had just done.
    EXPECT_EQ(o->collisionUpdates, before + 1);
}

TEST_F(RefreshPassTest, DeadDeferredEntriesAreSkipped)
{
    {
        auto o = probe();
        o->withMesh = false;
        runObjectRefreshPass(0.1f);
    }
    // The probe is gone but its entry is still in the deferred list; two seconds is past the retry
    // time, so the pass does walk that list.
    EXPECT_NO_THROW(runObjectRefreshPass(2.0f));
}

TEST_F(RefreshPassTest, CollisionObjectNeedsANodeAndBounds)
{
    auto detached = probe();
    // A mesh alone is not enough: this probe has been through no pass, so it has no node or
    // bounds, and the call must not leave a half-made record behind.
    detached->collisionMesh = std::make_shared<GeoMeshData>();
    EXPECT_EQ(detached->getCollisionObject(), nullptr);
    EXPECT_EQ(detached->collisionRecord, nullptr);

    auto o = probe();
    runObjectRefreshPass(0.016f);
    auto record = o->getCollisionObject();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner.lock(), o);
    EXPECT_EQ(record->vertices.size(), 2u);
    EXPECT_EQ(record->lineIndices.size(), 2u);
    EXPECT_EQ(record->lineTree.totalItems(), 1u);
    EXPECT_EQ(record->flags, 3);  // pickable, plus 2 for option bits 0x10 and 0x20 (set by default)
    EXPECT_EQ(record->sceneNode, o->sceneNode());
    EXPECT_FALSE(o->collisionMesh->dirty);
    o->setGhosted(true, false);
    EXPECT_EQ(record->flags, 2);
    // The mask is set directly without bits 0x10 and 0x20, so the 2 goes from the record when the
    // next setGhosted works the flags out again.
    o->optionMask = 0x3;
    o->setGhosted(false, false);
    EXPECT_EQ(record->flags, 1);
}

// Turning an object's pickable bits off or on reaches its collision record at once: a pick in the
// next frame must not take an object made unpickable before the object's own refresh came round
// (a coloured, categorised drawing entity was still picked under load). The in-view bit stays.
TEST_F(RefreshPassTest, PickableBitsReachTheCollisionRecordAtOnce)
{
    auto o = probe();
    runObjectRefreshPass(0.016f);
    auto record = o->getCollisionObject();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->flags, 3);
    record->flags |= 0x4;  // in view at the last cull
    o->setOptionBits5(false);
    EXPECT_FALSE(o->isPickEnabled());
    // The flags go from 7 to 6: the pickable bit 1 goes while 2 and the in-view 4 stay.
    EXPECT_EQ(record->flags, 0x4 | 2);
    o->setOptionBits5(true);
    EXPECT_EQ(record->flags, 0x4 | 3);
    o->setGhosted(true, false);
    o->setOptionBits5(true);
    EXPECT_EQ(record->flags & 3, 2) << "a ghosted object stays unpickable";
}

TEST_F(RefreshPassTest, WorldBoundsComposeNodelessOwners)
{
    auto owner = probe(), o = probe();
    owner->addChild(o);
    owner->setPositionPlain(VORN::Vector3(10, 0, 0));
    owner->setScale(VORN::Vector3(2, 2, 2));
    o->localBounds = VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 1, 1));
    owner->localBounds = VORN::Aabb::BOX_NULL;
    const VORN::Aabb box = owner->getWorldBounds(false, 0xFFFFFFFF);
    // The child's box 0..1 is scaled by 2 and moved by 10 along x, giving 10..12 there and 0..2 on
    // y and z. The owner's own box is null and adds nothing.
    EXPECT_EQ(box.getMinimum(), VORN::Vector3(10, 0, 0));
    EXPECT_EQ(box.getMaximum(), VORN::Vector3(12, 2, 2));
    EXPECT_TRUE(owner->getWorldBounds(false, 0x2).isNull());
}
