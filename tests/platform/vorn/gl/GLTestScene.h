// Shared set-up of the headless GL tests: a root with the GL render system on an EGL
// surfaceless context, the test material system, a scene manager and a camera that maps world
// x, y in pixels onto a target (orthographic, looking down -Z), plus a movable of one VAO.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestHlms.h"
#include "vorn/core/BufferPacked.h"
#include "vorn/core/Camera.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/Vector3.h"
#include "vorn/gl/EglSurfacelessContext.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace VORN {

class TestMesh : public MovableObject {
public:
    class Sub : public Renderable {
    public:
        explicit Sub(TestMesh* owner) : mOwner(owner) {}
        void getWorldTransforms(Matrix4* xform) const override
        {
            *xform = mOwner->getParentNode() ? mOwner->getParentNode()->_getFullTransform() : Matrix4::IDENTITY;
        }

    private:
        TestMesh* mOwner;
    };

    // Positions (x, y, z triples) with optional indices (16-bit below 65535 of them).
    TestMesh(SceneManager* sm, VaoManager* vaoManager, const std::vector<float>& xyz,
             const std::vector<uint32_t>& indices, OperationType op, bool wideIndices = false);
    ~TestMesh() override;
    const std::string& getMovableType() const override;
    Sub& sub() { return mSub; }

private:
    VaoManager* mVaoManager;
    Sub mSub;
    VertexArrayObject* mVao = nullptr;
    VertexBufferPacked* mVertices = nullptr;
    IndexBufferPacked* mIndices = nullptr;
};

class GLSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The context the fixture draws with: 4.5 core, else 3.3 core.
    virtual std::unique_ptr<EglSurfacelessContext> makeContext(std::string* whyNot)
    {
        return EglSurfacelessContext::createBest(whyNot);
    }

    // A datablock of the test material with a colour and render state.
    TestDatablock* makeDatablock(const std::string& name, const ColourValue& colour,
                                 const HlmsMacroblock& macroblock = HlmsMacroblock(),
                                 const HlmsBlendblock& blendblock = HlmsBlendblock());
    // A mesh under the root node (owned by the fixture) in render-queue group queue.
    TestMesh* addMesh(const std::vector<float>& xyz, const std::vector<uint32_t>& indices, OperationType op,
                      TestDatablock* datablock, uint8_t queue = 0, bool wideIndices = false);
    // An axis-aligned quad at depth z covering x0..x1, y0..y1 (world units = pixels).
    TestMesh* addQuad(float x0, float y0, float x1, float y1, float z, TestDatablock* datablock, uint8_t queue = 0);
    // Camera over a width x height pixel area centred on the origin.
    void frameCamera(uint32_t width, uint32_t height);
    // Clears and draws queue groups first..last into the target's first viewport.
    void renderInto(RenderTarget* target, uint8_t first, uint8_t last, bool clear = true,
                    const ColourValue& background = ColourValue::Black);
    // The target's pixels as BGRA bytes, top row first.
    std::vector<uint8_t> readBGRA(RenderTarget* target);

    std::unique_ptr<Root> mRoot;
    GL3PlusRenderSystem* mRs = nullptr;
    std::unique_ptr<FileSystemArchive> mArchive;
    TestHlms* mHlms = nullptr;
    SceneManager* mSceneManager = nullptr;
    Camera* mCamera = nullptr;
    std::vector<TestMesh*> mMeshes;
};

}  // namespace VORN
