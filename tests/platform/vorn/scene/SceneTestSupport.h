// A movable with one renderable, made through a factory, for the scene tests.
#pragma once

#include <string>

#include "vorn/core/Matrix4.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/MovableObjectFactory.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/SceneNode.h"

namespace scenetest {

class TestRenderable : public VORN::Renderable {
public:
    explicit TestRenderable(VORN::MovableObject* owner) : owner_(owner) {}
    void getWorldTransforms(VORN::Matrix4* xform) const override
    {
        *xform = owner_->getParentSceneNode() ? owner_->getParentSceneNode()->_getFullTransform()
                                              : VORN::Matrix4::IDENTITY;
    }

private:
    VORN::MovableObject* owner_;
};

class TestMovable : public VORN::MovableObject {
public:
    static inline const std::string kType = "TestMovable";
    static inline int liveCount = 0;

    TestMovable(VORN::IdType id, VORN::ObjectMemoryManager* omm, VORN::SceneManager* manager)
        : MovableObject(id, omm, manager, 0), renderable_(this)
    {
        mRenderables.push_back(&renderable_);
        ++liveCount;
    }
    ~TestMovable() override { --liveCount; }
    const std::string& getMovableType() const override { return kType; }
    TestRenderable* renderable() { return &renderable_; }

private:
    TestRenderable renderable_;
};

class TestFactory : public VORN::MovableObjectFactory {
public:
    const std::string& getType() const override { return TestMovable::kType; }
    void destroyInstance(VORN::MovableObject* object) override { delete object; }
    const VORN::NameValuePairList* lastParams = nullptr;

protected:
    VORN::MovableObject* createInstanceImpl(VORN::IdType id, VORN::ObjectMemoryManager* omm,
                                            VORN::SceneManager* manager, const VORN::NameValuePairList* params) override
    {
        lastParams = params;
        return new TestMovable(id, omm, manager);
    }
};

}  // namespace scenetest
