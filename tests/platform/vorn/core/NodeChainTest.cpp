// Derived transforms brought up to date along a parent chain: nodes whose local values, parent
// link and parent's transform are unchanged keep their values, and every node of two forests
// edited alike holds the same bits as when each chain is recomputed node by node, whichever
// edits come between (moves, turns, scales, inheritance switches, new and lost parents, nodes
// destroyed under their children, listeners), with the same listener calls.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "vorn/core/Node.h"

using namespace VORN;

namespace {

struct CountingListener : Node::Listener {
    int updates = 0;
    void nodeUpdated(const Node*) override { ++updates; }
};

template <class T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One forest: a listener per slot, and the nodes by slot (null once destroyed), which go first.
struct Forest {
    std::vector<CountingListener> listeners;
    std::vector<std::unique_ptr<Node>> nodes;
};

void expectSame(const Forest& a, const Forest& b, unsigned seed, int step)
{
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        ASSERT_EQ(bool(a.nodes[i]), bool(b.nodes[i]));
        EXPECT_EQ(a.listeners[i].updates, b.listeners[i].updates) << seed << " step " << step << " node " << i;
        if (!a.nodes[i])
            continue;
        const Node& x = *a.nodes[i];
        const Node& y = *b.nodes[i];
        EXPECT_TRUE(sameBits(x._getDerivedPosition(), y._getDerivedPosition())) << seed << " step " << step;
        EXPECT_TRUE(sameBits(x._getDerivedOrientation(), y._getDerivedOrientation())) << seed << " step " << step;
        EXPECT_TRUE(sameBits(x._getDerivedScale(), y._getDerivedScale())) << seed << " step " << step;
        EXPECT_TRUE(sameBits(x._getFullTransform(), y._getFullTransform())) << seed << " step " << step;
        EXPECT_EQ(x._isTransformDirty(), y._isTransformDirty()) << seed << " step " << step;
    }
}

}  // namespace

TEST(NodeChain, UpToDateChainsHoldWhatRecomputingEveryNodeGives)
{
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        auto value = [&] { return static_cast<float>(pick(17)) * 0.25f - 2.0f; };
        Forest now, first;
        const size_t count = 1 + pick(seed % 5 == 0 ? 60 : 12);
        for (Forest* f : {&now, &first}) {
            f->listeners.resize(count);
            for (size_t i = 0; i < count; ++i)
                f->nodes.push_back(std::make_unique<Node>(static_cast<IdType>(i), SCENE_DYNAMIC));
        }
        auto alive = [&](size_t i) { return bool(now.nodes[i]); };
        // Deep chains now and then, past the length kept on the stack.
        if (seed % 7 == 0)
            for (size_t i = 1; i < count; ++i) {
                now.nodes[i - 1]->addChild(now.nodes[i].get());
                first.nodes[i - 1]->addChild(first.nodes[i].get());
            }
        for (int step = 0; step < 120; ++step) {
            const size_t i = pick(count);
            if (!alive(i))
                continue;
            const size_t what = pick(14);
            const Vector3 v(value(), value(), value());
            const Quaternion q(value() + 3.0f, value(), value(), value());
            const size_t j = pick(count);
            const bool on = pick(2) == 0;
            const auto space = static_cast<TransformSpace>(pick(3));
            for (Forest* f : {&now, &first}) {
                Node& n = *f->nodes[i];
                switch (what) {
                case 0:
                    n.setPosition(v);
                    break;
                case 1:
                    n.setOrientation(q);
                    break;
                case 2:
                    n.setScale(Vector3(v.x + 3.0f, 1.0f, 0.5f));
                    break;
                case 3:
                    n.setInheritOrientation(on);
                    break;
                case 4:
                    n.setInheritScale(on);
                    break;
                case 5:
                    n.translate(v, space);
                    break;
                case 6:
                    n.rotate(q, space);
                    break;
                case 7: {
                    // A new parent, unless it would close a loop.
                    Node* p = f->nodes[j].get();
                    bool loop = !p;
                    for (Node* a = p; a && !loop; a = a->getParent())
                        loop = a == &n;
                    if (!loop)
                        p->addChild(&n);
                    break;
                }
                case 8:
                    if (n.getParent())
                        n.getParent()->removeChild(&n);
                    break;
                case 9:
                    n.setListener(n.getListener() ? nullptr : &f->listeners[i]);
                    break;
                case 10:
                    n._updateFromParent();
                    break;
                default:
                    break;
                }
            }
            if (what == 11 && on) {
                // Destroyed under its children, which lose their parent without being told.
                now.nodes[i].reset();
                first.nodes[i].reset();
                continue;
            }
            const size_t k = pick(count);
            if (!alive(k))
                continue;
            const Matrix4& a = now.nodes[k]->_getFullTransformUpdated();
            const Matrix4& b = first.nodes[k]->_getFullTransformUpdatedFirstForm();
            EXPECT_TRUE(sameBits(a, b)) << seed << " step " << step;
            if (pick(3) == 0) {
                // Asked again at once: nothing changed.
                now.nodes[k]->_getFullTransformUpdated();
                first.nodes[k]->_getFullTransformUpdatedFirstForm();
            }
            expectSame(now, first, seed, step);
        }
    }
}
