// Shared pieces of the object-model tests: an in-memory engine scene for the model, and a
// probe object whose type flag, mesh and hooks a test controls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/BaseObject.h"
#include "model/ObjectRefresh.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace modeltest {

struct HookCall {
    std::string hook;
    zel::BaseObject* at;
    zel::BaseObject* origin;
    zel::BaseObject* child;
};

// A model object for tests: a line mesh (one segment) when `withMesh`, hooks that log and
// answer as told.
class Probe : public zel::BaseObject {
public:
    explicit Probe(uint32_t flag = 0x1000) : typeFlag(flag) {}

    const uint32_t& getTypeFlag() const override { return typeFlag; }
    void updateCollisionData() override
    {
        ++collisionUpdates;
        dirtyFlags[0] = 0;
        if (!withMesh) {
            setMeshPending(true);
            return;
        }
        auto p = std::make_shared<zel::Vector3Array>();
        p->push_back(VORN::Vector3(0, 0, 0));
        p->push_back(VORN::Vector3(1, 1, 1));
        auto i = std::make_shared<zel::IndexArray>();
        i->push_back(0);
        i->push_back(1);
        setCollisionMesh(VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 1, 1)), p, i, nullptr);
    }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    bool onControlPointMoved(zel::BaseObject* origin, zel::BaseObject* child, const VORN::Vector3&) override
    {
        log->push_back({"moved", this, origin, child});
        return handles;
    }
    bool onControlPointRotated(zel::BaseObject* origin, zel::BaseObject* child, const VORN::Quaternion&) override
    {
        log->push_back({"rotated", this, origin, child});
        return handles;
    }
    bool onControlPointDeleted(zel::BaseObject* origin, zel::BaseObject* child, bool) override
    {
        log->push_back({"deleted", this, origin, child});
        return handles;
    }
    zel::HookAnswer queryControlPoint(zel::BaseObject* object, zel::BaseObject* child) override
    {
        log->push_back({"query", this, object, child});
        return {handles, answer};
    }
    bool mirrorGeometry() override { return true; }

    uint32_t typeFlag;
    bool withMesh = true;
    bool handles = false;
    uint8_t answer = 1;
    int collisionUpdates = 0;
    std::shared_ptr<std::vector<HookCall>> log = std::make_shared<std::vector<HookCall>>();
};

inline std::shared_ptr<Probe> probe(uint32_t flag = 0x1000) { return zel::makeObject<Probe>(flag); }

// A fresh engine scene that the model uses; the object lists start empty.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        zel::clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "model");
        zel::setModelScene(scene);
    }
    void TearDown() override
    {
        zel::releaseDeferredSceneObjects();
        zel::clearObjectLists();
        zel::setModelScene(nullptr);
        zel::clearSceneNodePool();
    }
    // Objects must die before the scene: tests hold them in locals declared after this call.
    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
};

}  // namespace modeltest
