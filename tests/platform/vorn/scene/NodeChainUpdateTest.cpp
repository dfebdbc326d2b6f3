// Bringing a node's chain up to date from the root gives the same derived transforms, short
// chain or long, as updating the gathered chain node by node from the root.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace VORN;

namespace {

// Every node of the chain updated root first, from a list of the whole chain.
void updateChainByList(Node* node)
{
    std::vector<Node*> chain;
    for (Node* n = node; n; n = n->getParent())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->_updateFromParent();
}

bool sameBits(const Matrix4& a, const Matrix4& b) { return std::memcmp(&a, &b, sizeof(Matrix4)) == 0; }

}  // namespace

TEST(NodeChainUpdate, ShortAndLongChainsMatchTheListForm)
{
    Root root;
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "scene");
    std::mt19937 rng(9);
    auto value = [&] { return static_cast<float>(static_cast<int>(rng() % 41) - 20) * 0.05f; };
    for (int depth : {1, 2, 5, 31, 32, 33, 34, 64, 90}) {
        // Two equal chains: one brought up to date by the node, one by the list form.
        std::vector<SceneNode*> a, b;
        for (int i = 0; i < depth; ++i) {
            const Vector3 p(value(), value(), value());
            const Vector3 s(1.0f + value() * 0.1f, 1.0f, 1.0f - value() * 0.1f);
            Quaternion q(1.0f, value(), value(), value());
            q.normalise();
            for (auto* chain : {&a, &b}) {
                SceneNode* n = scene->createSceneNode(SCENE_DYNAMIC);
                if (!chain->empty())
                    chain->back()->addChild(n);
                n->setPosition(p);
                n->setScale(s);
                n->setOrientation(q);
                chain->push_back(n);
            }
        }
        for (int probe = 0; probe < 4; ++probe) {
            const size_t at = rng() % static_cast<size_t>(depth);
            const Matrix4& m = a[at]->_getFullTransformUpdated();
            updateChainByList(b[at]);
            EXPECT_TRUE(sameBits(m, b[at]->_getFullTransform())) << depth << ' ' << at;
            for (size_t i = 0; i <= at; ++i) {
                EXPECT_TRUE(sameBits(a[i]->_getFullTransform(), b[i]->_getFullTransform())) << depth << ' ' << i;
                EXPECT_EQ(a[i]->_getDerivedPosition(), b[i]->_getDerivedPosition()) << depth << ' ' << i;
            }
            // Move one node of each chain the same way before the next probe.
            const size_t moved = rng() % static_cast<size_t>(depth);
            const Vector3 p(value(), value(), value());
            a[moved]->setPosition(p);
            b[moved]->setPosition(p);
        }
        for (auto* chain : {&a, &b})
            for (auto it = chain->rbegin(); it != chain->rend(); ++it)
                scene->destroySceneNode(*it);
    }
}
