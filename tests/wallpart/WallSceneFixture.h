// A test with a scene for the model's objects, an object manager and an undo stack, torn down in
// the order the objects need; the parts of a wall, segment by segment; and the synthetic walls the
// edit histories start from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SyntheticWalls.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace wallfixture {

class WallSceneTest : public ::testing::Test {
protected:
    explicit WallSceneTest(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, sceneName_);
        zel::setModelScene(scene);
        manager = std::make_unique<zel::ObjectManager>();
        stack = std::make_unique<zel::UndoStack>();
    }
    void TearDown() override
    {
        stack.reset();
        manager.reset();
        zel::releaseDeferredSceneObjects();
        zel::setModelScene(nullptr);
        zel::clearSceneNodePool();
    }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<zel::ObjectManager> manager;
    std::unique_ptr<zel::UndoStack> stack;

private:
    std::string sceneName_;
};

inline std::vector<zel::subwall_base*> partsOf(const zel::Wall_prefab3D& wall)
{
    std::vector<zel::subwall_base*> out;
    for (const auto& segment : wall.segments)
        for (zel::subwall_base* part : segment->parts)
            out.push_back(part);
    return out;
}

// The synthetic wall of the type an edit history starts from: its shapes from the seed, one of
// two layouts by the seed's parity.
inline SyntheticWallOptions historyWallOptions(int type, unsigned seed)
{
    SyntheticWallOptions options;
    options.type = type;
    options.layout = seed % 2 ? "EBEBE" : "EBBEWE";
    options.seed = seed;
    return options;
}

}  // namespace wallfixture
