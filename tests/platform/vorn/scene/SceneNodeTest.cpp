/*
 * Checks scene nodes against transforms worked out by hand or with plain matrices: derived values
 * along a chain, caching between updates, world boxes of attached objects, and changes of parent.
 * Setters change local values, and the cached derived ones follow at updateSceneGraph, while the
 * calls ending in Updated bring a node up to date at once. Static nodes need an extra notification
 * when a parent's move has to reach its children. The fixture's root outlives every test body, so
 * tests with a local factory destroy their movables and remove the factory before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SceneTestSupport.h"
#include "vorn/core/Exception.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace VORN;

namespace {

// Compares element by element with a tolerance, because the node and the matrix product round
// differently along the way.
void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tol) << "row " << r << " column " << c;
}

Matrix4 local(const Vector3& p, const Vector3& s, const Quaternion& q)
{
    Matrix4 m;
    m.makeTransform(p, s, q);
    return m;
}

struct NodeCase {
    Vector3 position;
    Vector3 scale;
    Quaternion orientation;
};

class SceneNodeTest : public ::testing::Test {
protected:
    Root root;
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "scene");
};

// The same four nodes are chained under the dynamic and the static root. Mixed scales and
// rotations make the order of the products matter.
TEST_F(SceneNodeTest, DerivedTransformOfAChainIsTheProductOfLocalTransforms)
{
    const NodeCase cases[] = {
        {Vector3(1, 2, 3), Vector3(1, 1, 1), Quaternion(Radian(0.5f), Vector3::UNIT_Y)},
        {Vector3(-4, 0.5f, 2), Vector3(2, 2, 2), Quaternion(Radian(-1.2f), Vector3(1, 1, 0).normalisedCopy())},
        {Vector3(0, 0, -7), Vector3(0.5f, 3, 1), Quaternion(Radian(2.0f), Vector3::UNIT_X)},
        {Vector3(10, -1, 0), Vector3(1, 1, 4), Quaternion::IDENTITY},
    };
    for (SceneMemoryMgrTypes type : {SCENE_DYNAMIC, SCENE_STATIC}) {
        SceneNode* parent = scene->getRootSceneNode(type);
        Matrix4 expected = Matrix4::IDENTITY;
        std::vector<SceneNode*> chain;
        for (const NodeCase& c : cases) {
            SceneNode* node = parent->createChildSceneNode(type);
            node->setPosition(c.position);
            node->setScale(c.scale);
            node->setOrientation(c.orientation);
            // The parent's product stands on the left, so a point goes through the innermost node
            // first and the outermost last.
            expected = expected * local(c.position, c.scale, c.orientation);
            chain.push_back(node);
            parent = node;
        }
        scene->updateSceneGraph();
        expectMatrixNear(chain.back()->_getFullTransform(), expected, 2e-4f);
        const Vector3 point(0.3f, -0.7f, 1.1f);
        // The conversion must agree with the full matrix for a point off the origin, where scale
        // and rotation matter as well as position.
        const Vector3 viaNode = chain.back()->convertLocalToWorldPosition(point);
        const Vector3 viaMatrix = expected.transformAffine(point);
        EXPECT_NEAR(viaNode.x, viaMatrix.x, 2e-3f);
        EXPECT_NEAR(viaNode.y, viaMatrix.y, 2e-3f);
        EXPECT_NEAR(viaNode.z, viaMatrix.z, 2e-3f);
        // Orientations combine in the same order as the matrices, parent first.
        Quaternion q = Quaternion::IDENTITY;
        for (const NodeCase& c : cases)
            q = q * c.orientation;
        EXPECT_TRUE(chain.back()->_getDerivedOrientation().orientationEquals(q, 1e-4f));
    }
}

TEST_F(SceneNodeTest, CachedTransformFollowsOnlyAtTheNextUpdateWhileUpdatedFormsAreCurrent)
{
    for (SceneMemoryMgrTypes type : {SCENE_DYNAMIC, SCENE_STATIC}) {
        SceneNode* node = scene->getRootSceneNode(type)->createChildSceneNode(type, Vector3(1, 0, 0));
        scene->updateSceneGraph();
        EXPECT_EQ(node->_getDerivedPosition(), Vector3(1, 0, 0));

        node->setPosition(5, 6, 7);
        // The old value is expected here: setting a position does not refresh the cached derived
        // one.
        EXPECT_EQ(node->_getDerivedPosition(), Vector3(1, 0, 0));
        scene->updateSceneGraph();
        EXPECT_EQ(node->_getDerivedPosition(), Vector3(5, 6, 7));

        scene->getRootSceneNode(type)->setPosition(1, 1, 1);
        // The updated form takes in the moved root without a scene update: (1, 1, 1) + (5, 6, 7) =
        // (6, 7, 8).
        EXPECT_EQ(node->_getDerivedPositionUpdated(), Vector3(6, 7, 8));
        // The root goes back to the origin and the scene is updated, so this round leaves no
        // offset behind.
        scene->getRootSceneNode(type)->setPosition(0, 0, 0);
        scene->updateSceneGraph();
    }
}

TEST_F(SceneNodeTest, StaticChildOfAMovedStaticParentFollowsAfterNotifyStaticDirty)
{
    SceneNode* parent = scene->getRootSceneNode(SCENE_STATIC)->createChildSceneNode(SCENE_STATIC);
    SceneNode* child = parent->createChildSceneNode(SCENE_STATIC, Vector3(0, 0, 2));
    scene->updateSceneGraph();
    parent->setOrientation(Quaternion(Degree(90), Vector3::UNIT_Y));
    // Only the parent was changed. Notifying for it is what makes the update reach the static
    // child, whose own local values are the same as before.
    scene->notifyStaticDirty(parent);
    scene->updateSceneGraph();
    const Vector3 p = child->_getDerivedPosition();
    // A quarter turn about Y carries the child's offset (0, 0, 2) to (2, 0, 0).
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
}

TEST_F(SceneNodeTest, AttachDetachAndWorldBounds)
{
    // This factory dies before the fixture's root does, which is why the test ends by destroying
    // the movable and removing the factory.
    scenetest::TestFactory factory;
    root.addMovableObjectFactory(&factory);
    auto* movable = static_cast<scenetest::TestMovable*>(
        scene->createMovableObject(scenetest::TestMovable::kType, scene->_getEntityMemoryManager(SCENE_STATIC)));
    EXPECT_TRUE(movable->isStatic());
    movable->setLocalAabb(Aabb(Vector3(0, 0, 0), Vector3(1, 2, 3)));
    // The radius follows from the half size (1, 2, 3): the root of 1 + 4 + 9 = 14.
    EXPECT_FLOAT_EQ(movable->getLocalRadius(), std::sqrt(14.0f));

    SceneNode* a = scene->getRootSceneNode(SCENE_STATIC)->createChildSceneNode(SCENE_STATIC, Vector3(10, 0, 0));
    SceneNode* b = scene->getRootSceneNode(SCENE_STATIC)->createChildSceneNode(SCENE_STATIC, Vector3(0, 5, 0));
    b->setScale(2, 2, 2);
    a->attachObject(movable);
    EXPECT_EQ(movable->getParentSceneNode(), a);
    EXPECT_EQ(a->numAttachedObjects(), 1u);
    scene->updateSceneGraph();
    // An unscaled node only moves the box: the centre goes to (10, 0, 0) and the half size stays.
    EXPECT_EQ(movable->getWorldAabb(), Aabb(Vector3(10, 0, 0), Vector3(1, 2, 3)));

    // Attaching elsewhere moves it.
    b->attachObject(movable);
    EXPECT_EQ(a->numAttachedObjects(), 0u);
    scene->updateSceneGraph();
    // The scale of 2 doubles the half size to (2, 4, 6), and the radius below with it. The centre
    // is at the node, as the local centre is zero.
    EXPECT_EQ(movable->getWorldAabb(), Aabb(Vector3(0, 5, 0), Vector3(2, 4, 6)));
    EXPECT_FLOAT_EQ(movable->getWorldRadius(), 2 * std::sqrt(14.0f));

    // A changed local box reaches the world box at the next update without a notification.
    movable->setLocalAabb(Aabb(Vector3(1, 0, 0), Vector3(1, 1, 1)));
    scene->updateSceneGraph();
    // The local centre is scaled before the node's position is added: 2 * (1, 0, 0) + (0, 5, 0) =
    // (2, 5, 0).
    EXPECT_EQ(movable->getWorldAabb(), Aabb(Vector3(2, 5, 0), Vector3(2, 2, 2)));

    b->detachObject(movable);
    EXPECT_FALSE(movable->isAttached());
    // With no parent node there is no world box, so even the updated form gives the null box.
    EXPECT_EQ(movable->getWorldAabbUpdated(), Aabb::BOX_NULL);

    scene->destroyMovableObject(movable);
    EXPECT_EQ(scenetest::TestMovable::liveCount, 0);
    root.removeMovableObjectFactory(&factory);
}

TEST_F(SceneNodeTest, DestroyingANodeDetachesItsObjectsAndOrphansItsChildren)
{
    scenetest::TestFactory factory;
    root.addMovableObjectFactory(&factory);
    MovableObject* movable = scene->createMovableObject(scenetest::TestMovable::kType, nullptr);
    SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    SceneNode* child = node->createChildSceneNode();
    node->attachObject(movable);
    // Counted with both node and child present, so a drop of one shows that the child itself was
    // not destroyed.
    const size_t nodes = scene->getNumSceneNodes();

    scene->destroySceneNode(node);
    EXPECT_EQ(scene->getNumSceneNodes(), nodes - 1);
    EXPECT_FALSE(movable->isAttached());
    // The child is not handed to the grandparent: it has no parent, and the root node is left with
    // no children.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(scene->getRootSceneNode()->numChildren(), 0u);
    // A root node cannot be destroyed through this call.
    EXPECT_THROW(scene->destroySceneNode(scene->getRootSceneNode()), Exception);
    scene->destroyMovableObject(movable);
    root.removeMovableObjectFactory(&factory);
}

TEST_F(SceneNodeTest, ReparentingAndRemovingChildren)
{
    SceneNode* a = scene->getRootSceneNode()->createChildSceneNode();
    SceneNode* b = scene->getRootSceneNode()->createChildSceneNode();
    SceneNode* c = a->createChildSceneNode(SCENE_DYNAMIC, Vector3(1, 0, 0));
    b->setPosition(0, 3, 0);
    // Adding a node that already has a parent moves it; no removal from the old parent is needed
    // first.
    b->addChild(c);
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(c->getParent(), b);
    // The local position stays as it was and now counts from the new parent: (1, 0, 0) + (0, 3,
    // 0).
    EXPECT_EQ(c->_getDerivedPositionUpdated(), Vector3(1, 3, 0));
    b->removeChild(c);
    EXPECT_EQ(c->getParent(), nullptr);
    // Without a parent the derived position is just the local one.
    EXPECT_EQ(c->_getDerivedPositionUpdated(), Vector3(1, 0, 0));
    b->removeChild(a);  // not a child: ignored
    EXPECT_EQ(a->getParent(), scene->getRootSceneNode());
}

}  // namespace

namespace {
// Counts how often it is told that its static node is dirty. The counter is mutable because the
// notification is a const method.
class CountingMovable : public scenetest::TestMovable {
public:
    using TestMovable::TestMovable;
    void _notifyStaticDirty() const override { ++told; }
    mutable int told = 0;
};
}  // namespace

TEST_F(SceneNodeTest, StaticDirtyOfASceneNodeTellsItsObjectsAsThroughTheNodeType)
{
    // Reported as a scene node or as a node, with no object, one, or several attached: the
    // node's transform is marked and each object is told once more either way.
    for (int objects = 0; objects <= 3; ++objects) {
        // Twin nodes get the same steps throughout and differ only in the type they are reported
        // as.
        SceneNode* asScene = scene->getRootSceneNode(SCENE_STATIC)->createChildSceneNode(SCENE_STATIC);
        SceneNode* asNode = scene->getRootSceneNode(SCENE_STATIC)->createChildSceneNode(SCENE_STATIC);
        std::vector<std::unique_ptr<CountingMovable>> a, b;
        for (int k = 0; k < objects; ++k) {
            // Made without the manager's factory and owned by the vectors. Even ids go to one node
            // and odd ids to the other, so no two are alike.
            a.push_back(std::make_unique<CountingMovable>(IdType(100 + 2 * k), nullptr, scene));
            b.push_back(std::make_unique<CountingMovable>(IdType(101 + 2 * k), nullptr, scene));
            asScene->attachObject(a.back().get());
            asNode->attachObject(b.back().get());
        }
        scene->updateSceneGraph();
        asScene->setPosition(Vector3(1, 2, 3));
        asNode->setPosition(Vector3(1, 2, 3));
        // Brings both nodes to a clean state, so that the dirty mark checked later can only come
        // from the notifications.
        scene->updateSceneGraph();
        EXPECT_FALSE(asScene->_isTransformDirty());
        EXPECT_FALSE(asNode->_isTransformDirty());
        std::vector<int> toldBefore;
        for (int k = 0; k < objects; ++k) {
            EXPECT_EQ(a[size_t(k)]->told, b[size_t(k)]->told);
            // Attaching and moving may already have told the objects, so the later check counts
            // from here instead of from zero.
            toldBefore.push_back(a[size_t(k)]->told);
        }
        scene->notifyStaticDirty(asScene);
        // The cast picks the overload for the base type, which must still reach the objects
        // attached to the scene node.
        scene->notifyStaticDirty(static_cast<Node*>(asNode));
        EXPECT_EQ(asScene->_isTransformDirty(), asNode->_isTransformDirty());
        EXPECT_TRUE(asScene->_isTransformDirty());
        for (int k = 0; k < objects; ++k) {
            // Exactly one more: an object told twice by one notification would fail here as surely
            // as one left out.
            EXPECT_EQ(a[size_t(k)]->told, toldBefore[size_t(k)] + 1);
            EXPECT_EQ(b[size_t(k)]->told, toldBefore[size_t(k)] + 1);
        }
        scene->updateSceneGraph();
        EXPECT_EQ(asScene->_getDerivedPosition(), asNode->_getDerivedPosition());
        for (int k = 0; k < objects; ++k) {
            // The vectors destroy the objects at the end of this round while the nodes live on, so
            // each is detached first.
            asScene->detachObject(a[size_t(k)].get());
            asNode->detachObject(b[size_t(k)].get());
        }
    }
    // Null is accepted by both overloads; the casts are needed because a bare nullptr would fit
    // either one.
    scene->notifyStaticDirty(static_cast<SceneNode*>(nullptr));
    scene->notifyStaticDirty(static_cast<Node*>(nullptr));
}
