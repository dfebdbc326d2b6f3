/*
 * Gives each test a small headless OpenGL scene: a context, a root with one render system, a test
 * Hlms and an orthographic camera looking down -Z. Tests build meshes from plain coordinate lists,
 * draw a range of render queues into a target and read the pixels back as bytes. The fixture owns
 * the meshes and deletes them before the root, because their destructors still need the VAO
 * manager.
 */
#include "GLTestScene.h"

#include "TestSupport.h"

#include <epoxy/gl.h>
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTarget.h"
#include "vorn/core/VaoManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/HlmsManager.h"

namespace VORN {

TestMesh::TestMesh(SceneManager* sm, VaoManager* vaoManager, const std::vector<float>& xyz,
                   const std::vector<uint32_t>& indices, OperationType op, bool wideIndices)
    : MovableObject(1000, sm->_getEntityMemoryManager(SCENE_DYNAMIC), sm, 0), mVaoManager(vaoManager), mSub(this)
{
    std::vector<float> vertices;
    // An incomplete trailing triple is dropped: 7 floats give 2 vertices. The fourth component is
    // padding to fill VET_FLOAT4.
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        vertices.insert(vertices.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 0.0f});
    }
    mVertices = vaoManager->createVertexBuffer({VertexElement2(VET_FLOAT4, VES_POSITION)}, vertices.size() / 4,
                                               BT_DEFAULT, vertices.data(), false);
    if (!indices.empty()) {
        if (wideIndices) {
            mIndices = vaoManager->createIndexBuffer(IndexBufferPacked::IT_32BIT, indices.size(), BT_DEFAULT,
                                                     indices.data(), false);
        } else {
            // Narrowing keeps the low 16 bits, so an index above 65535 needs wideIndices; 65536
            // would become 0 here.
            std::vector<uint16_t> narrow(indices.begin(), indices.end());
            mIndices = vaoManager->createIndexBuffer(IndexBufferPacked::IT_16BIT, narrow.size(), BT_DEFAULT,
                                                     narrow.data(), false);
        }
    }
    mVao = vaoManager->createVertexArrayObject({mVertices}, mIndices, op);
    mSub._getVaos(VpNormal).push_back(mVao);
    mRenderables.push_back(&mSub);
    // Centre and half-size: the box reaches 10000 units each way whatever the vertices are, so
    // frustum culling does not drop the mesh.
    setLocalAabb(Aabb(Vector3::ZERO, Vector3(1e4f, 1e4f, 1e4f)));
}

TestMesh::~TestMesh()
{
    // The vertex array object refers to the buffers, so it goes first.
    mVaoManager->destroyVertexArrayObject(mVao);
    mVaoManager->destroyVertexBuffer(mVertices);
    if (mIndices)
        mVaoManager->destroyIndexBuffer(mIndices);
}

const std::string& TestMesh::getMovableType() const
{
    static const std::string type = "TestMesh";
    return type;
}

void GLSceneTest::SetUp()
{
    std::string why;
    auto context = makeContext(&why);
    // The skip returns from SetUp at once, but TearDown still runs, which is why it tests mRs.
    if (!context)
        GTEST_SKIP() << "No headless OpenGL here (EGL surfaceless on Mesa is needed): " << why;
    mRoot = std::make_unique<Root>();
    mRs = new GL3PlusRenderSystem();
    mRs->setGLContext(std::move(context));
    mRoot->addRenderSystem(mRs);
    mRoot->setRenderSystem(mRs);
    mRoot->initialise(false);
    // Stays alive past mRoot.reset() in TearDown, since mHlms is built on a raw pointer to it.
    mArchive = std::make_unique<FileSystemArchive>((testsupport::dataDir() / "gl").string());
    mArchive->load();
    mHlms = new TestHlms(mArchive.get());
    mRs->getHlmsManager()->registerHlms(mHlms);
    mSceneManager = mRoot->createSceneManager(0, 1, INSTANCING_CULLING_SINGLETHREAD, "gltest");
    mCamera = mSceneManager->createCamera("cam");
    mCamera->setProjectionType(PT_ORTHOGRAPHIC);
    // With the camera at z = 10, geometry is visible from z = 9.5 down to z = -90.
    mCamera->setNearClipDistance(0.5f);
    mCamera->setFarClipDistance(100.0f);
    mCamera->setPosition(0, 0, 10);
    mCamera->setDirection(Vector3(0, 0, -1));
}

void GLSceneTest::TearDown()
{
    if (mRs) {
        // Every GL call of the test was valid.
        GLenum error = glGetError();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
        // GL may hold several error flags and returns one per call, so the rest are drained to
        // keep them from later calls.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    for (TestMesh* mesh : mMeshes) {
        if (mesh->getParentNode())
            mesh->getParentNode()->detachObject(mesh);
        delete mesh;
    }
    mMeshes.clear();
    mRoot.reset();
    mRs = nullptr;
}

TestDatablock* GLSceneTest::makeDatablock(const std::string& name, const ColourValue& colour,
                                          const HlmsMacroblock& macroblock, const HlmsBlendblock& blendblock)
{
    // The cast relies on mHlms creating its datablocks as TestDatablock.
    auto* datablock =
        static_cast<TestDatablock*>(mHlms->createDatablock(name, name, macroblock, blendblock, HlmsParamVec()));
    datablock->setColour(colour);
    return datablock;
}

TestMesh* GLSceneTest::addMesh(const std::vector<float>& xyz, const std::vector<uint32_t>& indices, OperationType op,
                               TestDatablock* datablock, uint8_t queue, bool wideIndices)
{
    auto* mesh = new TestMesh(mSceneManager, mRs->getVaoManager(), xyz, indices, op, wideIndices);
    mesh->setRenderQueueGroup(queue);
    mesh->sub().setDatablock(datablock);
    mSceneManager->getRootSceneNode()->attachObject(mesh);
    mMeshes.push_back(mesh);
    return mesh;
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise as the camera sees them; both
// triangles share the diagonal from corner 0 to corner 2.
TestMesh* GLSceneTest::addQuad(float x0, float y0, float x1, float y1, float z, TestDatablock* datablock,
                               uint8_t queue)
{
    return addMesh({x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z}, {0, 1, 2, 0, 2, 3}, OT_TRIANGLE_LIST, datablock,
                   queue);
}

void GLSceneTest::frameCamera(uint32_t width, uint32_t height)
{
    // One world unit covers one pixel, with the origin in the centre: a 64x64 target shows x and y
    // from -32 to 32.
    mCamera->setOrthoWindow(static_cast<Real>(width), static_cast<Real>(height));
}

void GLSceneTest::renderInto(RenderTarget* target, uint8_t first, uint8_t last, bool clear,
                             const ColourValue& background)
{
    // Reusing the first viewport lets a test render into the same target repeatedly; with clear
    // false, the new queues draw over the earlier result.
    Viewport* viewport = target->getNumViewports() ? target->getViewport(0) : target->addViewport();
    frameCamera(target->getWidth(), target->getHeight());
    mRs->_beginFrame();
    target->_beginUpdate();
    if (clear)
        viewport->clear(FBT_COLOUR | FBT_DEPTH | FBT_STENCIL, background, 1.0f, 0);
    // Culling must precede rendering with the same camera and queue range, as the second phase
    // draws what this one collected.
    target->_updateViewportCullPhase01(viewport, mCamera, mCamera, first, last);
    target->_updateViewportRenderPhase02(viewport, mCamera, mCamera, first, last, false);
    target->_endUpdate();
}

std::vector<uint8_t> GLSceneTest::readBGRA(RenderTarget* target)
{
    // Widening before the multiplication avoids 32-bit overflow. Pixel (x, y) starts at (y * width
    // + x) * 4, so (3, 2) at width 64 is byte 524.
    std::vector<uint8_t> pixels(static_cast<size_t>(target->getWidth()) * target->getHeight() * 4);
    target->copyContentsToMemory(PixelBox(target->getWidth(), target->getHeight(), 1, PF_A8R8G8B8, pixels.data()));
    return pixels;
}

}  // namespace VORN
