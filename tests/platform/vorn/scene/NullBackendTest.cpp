/*
 * Checks the null render system by reading back what it stored: buffer bytes, bound buffers,
 * clears, stencil states and render targets. The fixture loads the plugin, selects the render
 * system and initialises the root before it takes the buffer manager, and its tests then work
 * through those two pointers. The tests of the root alone build their own Root, as they need it
 * without a render system or with a lifetime they end themselves. Where a root has to destroy
 * movables, their factory is declared before it and so is still alive at that moment.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "vorn/core/BufferPacked.h"
#include "vorn/core/Exception.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/MultiRenderTarget.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/VertexArrayObject.h"
#include "vorn/core/Viewport.h"
#include "vorn/core/null/NullBufferInterface.h"
#include "vorn/core/null/NullRenderSystem.h"
#include "vorn/core/null/NullRenderWindow.h"
#include "vorn/core/null/NullVaoManager.h"

using namespace VORN;

namespace {

// Root is a member, so every test gets a new one that outlives the test body. The two pointers are
// borrowed from it and never deleted here.
class NullBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null render system.
        ASSERT_TRUE(root.loadPlugin("RenderNull"));
        // The cast is unchecked. It keeps a null result null, which the assertion below relies on,
        // and it fits only because the plugin's own system is looked up by name.
        rs = static_cast<NullRenderSystem*>(root.getRenderSystemByName("Null Rendering Subsystem"));
        ASSERT_NE(rs, nullptr);
        root.setRenderSystem(rs);
        // With false passed no window comes back; a test that needs one creates it itself.
        EXPECT_EQ(root.initialise(false, "OGRE Render Window"), nullptr);
        vao = static_cast<NullVaoManager*>(rs->getVaoManager());
    }

    // Gives the buffer's backing store by reference, so a caller sees the contents as they are at
    // the time of the call. The cast holds only for buffers made by the null buffer manager.
    static const std::vector<uint8_t>& bytes(const BufferPacked* buffer)
    {
        return static_cast<const NullBufferInterface*>(buffer->getBufferInterface())->data();
    }

    Root root;
    NullRenderSystem* rs = nullptr;
    NullVaoManager* vao = nullptr;
};

TEST_F(NullBackendTest, DynamicVertexBufferKeepsWhatWasWrittenThroughMap)
{
    const VertexElement2Vec layout = {VertexElement2(VET_FLOAT3, VES_POSITION), VertexElement2(VET_FLOAT3, VES_NORMAL)};
    VertexBufferPacked* vb = vao->createVertexBuffer(layout, 2, BT_DYNAMIC_DEFAULT, nullptr, false);
    // Two elements of three floats make 2 * 3 * 4 = 24 bytes a vertex, and two vertices make 48.
    EXPECT_EQ(vb->getBytesPerElement(), 24u);
    EXPECT_EQ(vb->getTotalSizeBytes(), 48u);

    // Start and length of a map count elements, not bytes: two vertices give room for the twelve
    // floats written below.
    auto* p = static_cast<float*>(vb->map(0, 2));
    for (int i = 0; i < 12; ++i)
        p[i] = static_cast<float>(i);
    EXPECT_EQ(vb->getMappingState(), MS_MAPPED);
    // The range is valid; the call is refused because the buffer is still mapped. Unmapping a
    // buffer that is not mapped is refused in the same way below.
    EXPECT_THROW(vb->map(0, 1), Exception);
    vb->unmap();
    EXPECT_FALSE(vb->isCurrentlyMapped());
    EXPECT_THROW(vb->unmap(), Exception);

    float back[12];
    std::memcpy(back, bytes(vb).data(), sizeof back);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back[i], static_cast<float>(i));

    // A partial map starts at its first element.
    auto* second = static_cast<float*>(vb->map(1, 1));
    second[0] = 100;
    vb->unmap();
    std::memcpy(back, bytes(vb).data(), sizeof back);
    // Vertex 1 starts at byte 24, which is float 24 / 4 = 6 of the whole buffer.
    EXPECT_EQ(back[6], 100.0f);
    // Starting at 1 with two elements would end at 3, past the two the buffer holds.
    EXPECT_THROW(vb->map(1, 2), Exception);
}

TEST_F(NullBackendTest, BufferKindsAndTheirFilling)
{
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    IndexBufferPacked* immutable = vao->createIndexBuffer(IndexBufferPacked::IT_16BIT, 6, BT_IMMUTABLE, indices, false);
    EXPECT_EQ(immutable->getIndexType(), IndexBufferPacked::IT_16BIT);
    EXPECT_EQ(immutable->getTotalSizeBytes(), 12u);
    // Six 16 bit indices take 12 bytes, and the initial data must arrive unchanged.
    EXPECT_EQ(std::memcmp(bytes(immutable).data(), indices, 12), 0);
    // An immutable buffer takes its contents at creation only: map and upload both throw, and so
    // does creating one without initial data, as it could never be filled later.
    EXPECT_THROW(immutable->map(0, 6), Exception);
    EXPECT_THROW(immutable->upload(indices, 0, 6), Exception);
    EXPECT_THROW(vao->createIndexBuffer(IndexBufferPacked::IT_32BIT, 6, BT_IMMUTABLE, nullptr, false), Exception);

    IndexBufferPacked* wide = vao->createIndexBuffer(IndexBufferPacked::IT_32BIT, 4, BT_DEFAULT, nullptr, false);
    EXPECT_EQ(wide->getIndexType(), IndexBufferPacked::IT_32BIT);
    const uint32_t tail[] = {7, 9};
    wide->upload(tail, 2, 2);
    // The upload began at element 2, so its bytes lie at 2 * 4 = 8 and the two values cover the 8
    // bytes up to the end.
    EXPECT_EQ(std::memcmp(bytes(wide).data() + 8, tail, 8), 0);
    // 3 + 2 = 5 elements would run past the four of the buffer.
    EXPECT_THROW(wide->upload(tail, 3, 2), Exception);

    ConstBufferPacked* pass = vao->createConstBuffer(400, BT_DYNAMIC_PERSISTENT, nullptr, false);
    void* mapped = pass->map(0, 400);
    std::memset(mapped, 0xAB, 400);
    // Keeping the persistent mapping leaves the buffer mapped after unmap; only the second call,
    // with UO_UNMAP_ALL, is meant to end it.
    pass->unmap(UO_KEEP_PERSISTENT);
    EXPECT_TRUE(pass->isCurrentlyMapped());
    pass->unmap(UO_UNMAP_ALL);
    // Byte 399 is the last of the 400, so the fill reached the end of the store.
    EXPECT_EQ(bytes(pass)[399], 0xAB);
    pass->bindBufferVS(0);
    pass->bindBufferGS(0);
    // Each shader stage has its own slots: binding slot 0 for two stages leaves slot 0 of the
    // pixel stage empty.
    EXPECT_EQ(vao->getBoundConstBuffer(VertexShader, 0), pass);
    EXPECT_EQ(vao->getBoundConstBuffer(GeometryShader, 0), pass);
    EXPECT_EQ(vao->getBoundConstBuffer(PixelShader, 0), nullptr);
}

TEST_F(NullBackendTest, VertexArrayObjectsAndDestruction)
{
    VertexBufferPacked* vb = vao->createVertexBuffer({VertexElement2(VET_FLOAT4, VES_POSITION)}, 4,
                                                     BT_DYNAMIC_DEFAULT, nullptr, false);
    IndexBufferPacked* ib = vao->createIndexBuffer(IndexBufferPacked::IT_16BIT, 6, BT_DYNAMIC_DEFAULT, nullptr, false);
    VertexArrayObject* object = vao->createVertexArrayObject({vb}, ib, OT_LINE_LIST);
    EXPECT_EQ(object->getOperationType(), OT_LINE_LIST);
    // The starting count is the six indices, not the four vertices.
    EXPECT_EQ(object->getPrimitiveCount(), 6u);
    // A range is cut to what the index buffer holds: from 4 on, only 6 - 4 = 2 of the ten asked
    // for remain.
    object->setPrimitiveRange(4, 10);
    EXPECT_EQ(object->getPrimitiveStart(), 4u);
    EXPECT_EQ(object->getPrimitiveCount(), 2u);
    EXPECT_EQ(vao->getNumBuffers(), 2u);
    EXPECT_EQ(vao->getNumVertexArrayObjects(), 1u);

    // The vertex array object goes first, as it refers to both buffers. They are counted apart
    // from it and need their own destroy calls.
    vao->destroyVertexArrayObject(object);
    vao->destroyVertexBuffer(vb);
    vao->destroyIndexBuffer(ib);
    EXPECT_EQ(vao->getNumBuffers(), 0u);
    // A second destroy is refused instead of freeing twice.
    EXPECT_THROW(vao->destroyVertexBuffer(vb), Exception);
    EXPECT_THROW(vao->destroyVertexArrayObject(object), Exception);
}

TEST_F(NullBackendTest, ClearsAndStencilStatesAreRecorded)
{
    NameValuePairList misc = {{"externalWindowHandle", "12345"}, {"gamma", "false"}};
    RenderWindow* window = root.createRenderWindow("sdlwindow0", 1280, 720, false, &misc);
    // The parameters are kept as the strings passed in, so a handle can be compared without being
    // a real one.
    EXPECT_EQ(static_cast<NullRenderWindow*>(window)->getMiscParams().at("externalWindowHandle"), "12345");
    EXPECT_EQ(rs->getRenderTarget("sdlwindow0"), window);
    // Names of render targets are unique; the different size does not make this a new window.
    EXPECT_THROW(root.createRenderWindow("sdlwindow0", 10, 10, false), Exception);

    Viewport* vp = window->addViewport(0.5f, 0, 0.5f, 1);
    // Viewport edges are fractions of the target: 0.5 * 1280 = 640 for both left and width.
    EXPECT_EQ(vp->getActualLeft(), 640);
    EXPECT_EQ(vp->getActualWidth(), 640);
    window->resize(200, 100);
    // The pixel sizes follow a resize without touching the viewport: 0.5 * 200 = 100.
    EXPECT_EQ(vp->getActualWidth(), 100);

    vp->clear(FBT_COLOUR | FBT_DEPTH, ColourValue(0.25f, 0, 0, 1), 1.0f, 0);
    // Asserted rather than expected, because the lines below index the first record.
    ASSERT_EQ(rs->getClears().size(), 1u);
    EXPECT_EQ(rs->getClears()[0].viewport, vp);
    EXPECT_EQ(rs->getClears()[0].buffers, unsigned(FBT_COLOUR | FBT_DEPTH));
    EXPECT_EQ(rs->getClears()[0].colour, ColourValue(0.25f, 0, 0, 1));

    StencilParams mark;
    mark.enabled = true;
    mark.stencilFront.stencilPassOp = SOP_REPLACE;
    // Copied after the front is set, so both faces carry the replace operation.
    mark.stencilBack = mark.stencilFront;
    rs->setStencilBufferParams(255, mark);
    ASSERT_EQ(rs->getStencilStates().size(), 1u);
    EXPECT_EQ(rs->getStencilStates()[0].refValue, 255u);
    EXPECT_EQ(rs->getStencilStates()[0].params, mark);

    MultiRenderTarget* mrt = rs->createMultiRenderTarget("rendpackage_mrtt_0");
    // Multiple render targets are found through the same lookup by name as windows, and destroying
    // one makes the lookup return null.
    EXPECT_EQ(rs->getRenderTarget("rendpackage_mrtt_0"), mrt);
    rs->destroyRenderTarget("rendpackage_mrtt_0");
    EXPECT_EQ(rs->getRenderTarget("rendpackage_mrtt_0"), nullptr);
}

TEST_F(NullBackendTest, ConfigOptions)
{
    rs->setConfigOption("sRGB Gamma Conversion", "No");
    EXPECT_EQ(rs->getConfigOptions().at("sRGB Gamma Conversion"), "No");
    // Only options the system knows can be set; an unknown name throws and is not added.
    EXPECT_THROW(rs->setConfigOption("No Such Option", "1"), Exception);
}

TEST(RootTest, UnknownPluginOffersNoRenderSystem)
{
    Root root;
    // A plugin that is not known is reported by the return value, not by an exception. The
    // exception comes later, from initialising a root that has no render system.
    EXPECT_FALSE(root.loadPlugin("RenderGL_missing"));
    EXPECT_TRUE(root.getAvailableRenderers().empty());
    EXPECT_THROW(root.initialise(false), Exception);
}

TEST(RootTest, FactoriesAndSceneManagers)
{
    scenetest::TestFactory factory;
    Root root;
    root.addMovableObjectFactory(&factory);
    scenetest::TestFactory second;
    // A second factory for the same type is refused unless the override flag is passed, as in the
    // next call.
    EXPECT_THROW(root.addMovableObjectFactory(&second), Exception);
    root.addMovableObjectFactory(&second, true);
    EXPECT_EQ(root.getMovableObjectFactory(scenetest::TestMovable::kType), &second);
    // The second factory is declared after the root and so dies before it. Putting the first one
    // back keeps the root from holding a dead factory, and lets the checks below see the first
    // one's parameters and creator.
    root.addMovableObjectFactory(&factory, true);

    SceneManager* scene = root.createSceneManager(ST_GENERIC, 2, INSTANCING_CULLING_THREADED, "ST_GENERIC");
    EXPECT_EQ(root.getSceneManager("ST_GENERIC"), scene);
    EXPECT_THROW(root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "ST_GENERIC"), Exception);
    EXPECT_EQ(scene->getCullingMethod(), INSTANCING_CULLING_THREADED);
    scene->setShadowFarDistance(2000);
    EXPECT_FLOAT_EQ(scene->getShadowFarDistance(), 2000);

    EXPECT_THROW(scene->createMovableObject("NoSuchType", nullptr), Exception);
    NameValuePairList params = {{"k", "v"}};
    MovableObject* a = scene->createMovableObject(scenetest::TestMovable::kType,
                                                  scene->_getEntityMemoryManager(SCENE_DYNAMIC), &params);
    // Compares addresses: the factory must get the caller's own list, not a copy.
    EXPECT_EQ(factory.lastParams, &params);
    EXPECT_EQ(a->_getCreator(), &factory);
    EXPECT_NE(a->getId(), 0u);
    scene->createMovableObject(scenetest::TestMovable::kType, nullptr);
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(a);
    // This object is never attached to a node, yet it counts: the list holds what was created,
    // attached or not.
    EXPECT_EQ(scene->getNumMovableObjects(scenetest::TestMovable::kType), 2u);
    // The live count is shared by all tests using this class, so it is 2 only if earlier ones left
    // nothing alive.
    EXPECT_EQ(scenetest::TestMovable::liveCount, 2);
    // The root takes what it made with it, the attached objects too.
}

TEST(RootTest, DeletingTheRootDestroysTheObjectsOfItsScenes)
{
    scenetest::TestFactory factory;
    {
        // The inner block ends the root's life while the factory still exists. The movable is
        // neither attached nor destroyed by hand, so only the root's destruction can bring the
        // count back to 0.
        Root root;
        root.addMovableObjectFactory(&factory);
        SceneManager* scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "");
        scene->createMovableObject(scenetest::TestMovable::kType, nullptr);
        EXPECT_EQ(scenetest::TestMovable::liveCount, 1);
    }
    EXPECT_EQ(scenetest::TestMovable::liveCount, 0);
}

TEST_F(NullBackendTest, ManualObjectSectionsKeepTheirData)
{
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "scene");
    ManualObject* object = scene->createManualObject(SCENE_STATIC);
    EXPECT_EQ(object->getMovableType(), "ManualObject");
    EXPECT_TRUE(object->isStatic());
    // Vertex data is accepted only between begin and end.
    EXPECT_THROW(object->position(0, 0, 0), Exception);

    object->estimateVertexCount(4);
    object->estimateIndexCount(6);
    object->begin("", OT_TRIANGLE_LIST);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        // A position starts a new vertex; the colour and texture coordinate after it belong to
        // that vertex.
        object->position(c[0], c[1], 0);
        object->colour(ColourValue(1, 0, 0, 1));
        object->textureCoord(c[0], c[1], 2);
    }
    // The quad becomes two triangles sharing the diagonal 0 to 2: 0, 1, 2 and 2, 3, 0.
    object->quad(0, 1, 2, 3);
    // The refused begin must leave the open section intact, since end below still returns it with
    // its data.
    EXPECT_THROW(object->begin("", OT_LINE_LIST), Exception);
    ManualObject::ManualObjectSection* section = object->end();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(object->getNumSections(), 1u);
    EXPECT_EQ(object->getRenderables().size(), 1u);
    EXPECT_EQ(section->getIndices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    // Corner 2 is (1, 1) and the third component is the constant 2. Passing three components is
    // what makes the section report three dimensions.
    EXPECT_EQ(section->getVertices()[2].textureCoord, Vector3(1, 1, 2));
    EXPECT_EQ(section->getTextureCoordDimensions(), 3u);
    EXPECT_TRUE(section->hasColours());

    // Rebuilding in place keeps the section object.
    object->beginUpdate(0);
    // The update starts from nothing: afterwards one vertex is left, not the four old ones plus
    // one.
    object->position(5, 5, 5);
    object->index(0);
    EXPECT_EQ(object->end(), section);
    EXPECT_EQ(section->getVertices().size(), 1u);
    // Section 0 is the only one, so index 1 is out of range.
    EXPECT_THROW(object->beginUpdate(1), Exception);

    // An empty new section is dropped.
    object->begin("", OT_LINE_LIST);
    EXPECT_EQ(object->end(), nullptr);
    EXPECT_EQ(object->getNumSections(), 1u);

    object->clear();
    EXPECT_EQ(object->getNumSections(), 0u);
    EXPECT_TRUE(object->getRenderables().empty());
    scene->destroyManualObject(object);
    EXPECT_EQ(scene->getNumMovableObjects("ManualObject"), 0u);
}

}  // namespace
