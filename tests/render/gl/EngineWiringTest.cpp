// The graphics system builds the engine through a shell that makes the real OpenGL render system
// (EGL surfaceless) with our two material systems: the render manager is linked and gets its
// layer datablocks from the default layer colours at every build, lets go of them before every
// tear-down, and a frame drawn after a restart uses the new ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "app/GraphicsShell.h"
#include "app/GraphicsSystem.h"
#include "foundation/StartupFolder.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SubDynamicRenderable.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/EglSurfacelessContext.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsManager.h"

namespace zel {
namespace {

using VORN::Vector3;

// What the render manager still held when the engine went down.
struct TearDownSeen {
    // Each flag is set when at least one of the pointers in its group was still non-null.
    bool linked = false;
    bool datablocks = false;
    bool quad = false;
};

// The headless engine base supplies root, the material systems and the archives; this type adds
// the scene, counts the builds and records the state found at tear-down. Window, input and frame
// hooks do nothing.
struct EglShell : GraphicsShell, testsupport::HeadlessEngine {
    bool setUpRendering() override
    {
        // A failed start returns before builds is raised, so the count covers engines that got as
        // far as a scene.
        if (!startHeadlessEngine(true))
            return false;
        scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "ST_GENERIC");
        ++builds;
        return true;
    }
    void destroyEngine() override
    {
        // The snapshot comes before anything is destroyed, so it shows what the manager had
        // already let go of by itself. Without a render manager no entry is recorded.
        if (RenderManager* render = RenderManager::getSingletonPtr()) {
            TearDownSeen seen;
            seen.linked = render->hlmsDR || render->hlmsLE || render->sceneManager;
            for (const auto& set : render->layerSets)
                for (HlmsDRDatablock* d : set)
                    seen.datablocks = seen.datablocks || d;
            seen.datablocks = seen.datablocks || render->compositeDatablock;
            seen.quad = render->compositeQuad != nullptr;
            tearDowns.push_back(seen);
        }
        // The raw pointers are cleared first, so sceneManager(), hlmsDR() and hlmsLE() return null
        // instead of a dangling address once root is gone. The archives are released after root
        // and so outlive it.
        scene = nullptr;
        dr = nullptr;
        le = nullptr;
        rs = nullptr;
        root.reset();
        drArchive.reset();
        leArchive.reset();
    }
    void createMainWindow() override {}
    void destroyMainWindow() override {}
    void drainEvents() override {}
    void changeEventSuspension(int) override {}
    void beginFrame() override {}
    void pumpOnly() override {}
    void updateInput(float) override {}
    // Empty although the test below checks a drawn frame: that picture comes from the render
    // manager, not from this hook.
    void renderScene(float) override {}
    void endFrame() override {}
    void drawGui() override {}
    bool mainWindowVisible() override { return true; }
    VORN::SceneManager* sceneManager() override { return scene; }
    HlmsDR* hlmsDR() override { return dr; }
    HlmsLE* hlmsLE() override { return le; }

    VORN::SceneManager* scene = nullptr;
    int builds = 0;
    std::vector<TearDownSeen> tearDowns;
};

class EngineWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // The context made here is just a probe and is not kept. Skipping inside SetUp leaves out
        // the test body, but TearDown still runs, with system null.
        if (!VORN::EglSurfacelessContext::createBest(&why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        // Set before the system is constructed, so that it finds the temporary folder from the
        // start.
        setStartupFolderForTesting(start.str());
        system = std::make_unique<GraphicsSystem>();
        system->setShell(&shell);
    }
    void TearDown() override
    {
        // system is null after a skipped SetUp. Otherwise the shell is detached first, and the
        // system is destroyed without one.
        if (system)
            system->setShell(nullptr);
        system.reset();
        // The counter is global, so a frame left pending here would make a later test's first
        // frame draw.
        redrawCounter = 0;
    }

    // The render manager is linked with the shell's engine and holds every layer datablock
    // under its name, coloured from the default layer colours.
    void expectLinkedWithDefaultColours()
    {
        RenderManager* render = RenderManager::getSingletonPtr();
        ASSERT_NE(render, nullptr);
        EXPECT_EQ(render->sceneManager, shell.scene);
        EXPECT_EQ(render->hlmsDR, shell.dr);
        EXPECT_EQ(render->hlmsLE, shell.le);
        // The link runs both ways: the manager knows the material system and the material system
        // knows the manager.
        EXPECT_EQ(shell.dr->renderManager, render);
        ASSERT_NE(render->compositeQuad, nullptr);
        ASSERT_NE(render->compositeDatablock, nullptr);
        EXPECT_EQ(render->compositeDatablock->ownTextures, 0);

        struct Named {
            int layer, slot;
            const char* name;
        };
        // A sample across layers and slots. The names are lookup keys and must match to the
        // letter; in the last one the layer number stands before the suffix, not at the end.
        for (const Named& n : {Named{0, 0, "layerdrdb_mesh0"}, Named{7, 1, "layerdrdb_trans7"},
                               Named{29, 3, "layerdrdb_hightlight29"}, Named{12, 11, "layerdrdb_hightlight_stakeout_lowshader12"},
                               Named{5, 33, "layerdrdb_controlpoint_lowshader5"}, Named{0, 13, "layerdrdb_DashLine0"},
                               Named{0, 31, "layerdrdb__LongDashDotLine_hightlight0_lowShader"}}) {
            SCOPED_TRACE(n.name);
            ASSERT_NE(render->layerSets[size_t(n.layer)][size_t(n.slot)], nullptr);
            // The same pointer, not just an equal colour: the slot and the lookup by name must
            // lead to one datablock.
            EXPECT_EQ(render->layerSets[size_t(n.layer)][size_t(n.slot)], shell.dr->getDRDatablock(n.name));
        }

        // Layer colours as 8-bit values: 3 is yellow, 1 a dark grey whose highlight starts from
        // its complement, 29 white.
        struct Expected {
            int layer;
            std::array<float, 3> face, edge, highlight;
        };
        // About 0.208. The edge is half of it, 0.104; the highlight starts from the complement,
        // 0.792, and comes to roughly (0.158, 0.593, 0.792).
        const float g = 53.0f / 255.0f;
        for (const Expected& e :
             {Expected{3, {1, 1, 0}, {0.5f, 0.5f, 0}, {0.2f, 0.749f, 0}},
              Expected{1, {g, g, g}, {g * 0.5f, g * 0.5f, g * 0.5f}, {(1 - g) * 0.2f, (1 - g) * 0.749f, 1 - g}},
              Expected{29, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.749f, 1.0f}}}) {
            SCOPED_TRACE(e.layer);
            const auto& set = render->layerSets[size_t(e.layer)];
            // Slots 0 and 1 share the face colour, 2 and 10 the edge colour. Alpha is checked
            // apart, because slot 1 is the one slot tested here that is translucent, at 0.3.
            for (auto [slot, want] : {std::pair{0, e.face}, std::pair{1, e.face}, std::pair{2, e.edge},
                                      std::pair{3, e.highlight}, std::pair{10, e.edge}}) {
                const std::array<float, 4> got = set[size_t(slot)]->materialConstants();
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[i], want[i], 1e-6f) << "slot " << slot;
                EXPECT_FLOAT_EQ(got[3], slot == 1 ? 0.3f : 1.0f) << "slot " << slot;
            }
        }
    }

    // Members are destroyed in reverse order, so the system goes before the shell it points to,
    // and the temporary folder goes last.
    testsupport::TempDir start;
    EglShell shell;
    std::unique_ptr<GraphicsSystem> system;
};

TEST_F(EngineWiring, LayerDatablocksAreMadeAtEveryBuildAndReleasedBeforeEveryTearDown)
{
    ASSERT_TRUE(system->initialise());
    EXPECT_EQ(shell.builds, 1);
    expectLinkedWithDefaultColours();

    // A restart rebuilds the engine: the old datablocks are let go first, the new material
    // systems get a complete set of their own.
    system->startNewProject();
    ASSERT_EQ(shell.builds, 2);
    // An ASSERT, since the lines after it read tearDowns[0].
    ASSERT_EQ(shell.tearDowns.size(), 1u);
    EXPECT_FALSE(shell.tearDowns[0].linked);
    EXPECT_FALSE(shell.tearDowns[0].datablocks);
    EXPECT_FALSE(shell.tearDowns[0].quad);
    expectLinkedWithDefaultColours();

    // A frame drawn after the restart shows a face in layer 3's yellow on the grey background.
    RenderManager* render = RenderManager::getSingletonPtr();
    RenderPackage* package = render->createRenderPackage();
    package->resize(32, 32);
    package->setViewWindow(32, 32);
    // Made with plain new and freed by hand below; it takes its memory from the scene's memory
    // manager, so it must go before the engine does.
    auto* face = new DynamicRenderable(900, shell.scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), shell.scene);
    shell.scene->getRootSceneNode()->attachObject(face);
    // A 16 x 16 square in the plane y = 0, its normal towards the camera above. With a 32 x 32
    // window on 32 x 32 pixels one unit is one pixel, so the square covers the middle and leaves
    // the corners to the background.
    auto p = std::make_shared<Vector3Array>(
        Vector3Array{Vector3(-8, 0, -8), Vector3(8, 0, -8), Vector3(8, 0, 8), Vector3(-8, 0, 8)});
    auto n = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 1, 0)});
    auto pi = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 0, 2, 3});
    // The parentheses matter: they give six entries of 0, one per corner, while braces would make
    // a list of the two numbers 6 and 0.
    auto ni = std::make_shared<IndexArray>(IndexArray(6, 0));
    ASSERT_TRUE(face->setTriangles(p, n, pi, ni, VORN::Aabb::newFromExtents(Vector3(-8, 0, -8), Vector3(8, 0.1f, 8))));
    // Read from the manager after the restart, so the frame depends on the new set; a pointer
    // saved before it would belong to the old engine.
    face->subRenderable()->setDatablock(render->layerSets[3][0]);
    // Starting from 0, a single request is enough for the next update to draw; without one the
    // frame would be idle and the target would stay as it was.
    redrawCounter = 0;
    requestRedraw();
    system->update(0.016f);
    EXPECT_TRUE(render->sceneRendered);
    shell.rs->_endFrame();
    std::vector<uint8_t> pixels(32 * 32 * 4);
    package->mainTarget->copyContentsToMemory(VORN::PixelBox(32, 32, 1, VORN::PF_A8R8G8B8, pixels.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    auto at = [&](size_t x, size_t y) {
        // In little-endian memory A8R8G8B8 lies as blue, green, red, alpha, so red is at offset 2.
        const uint8_t* px = &pixels[(y * 32 + x) * 4];
        return std::array<int, 3>{px[2], px[1], px[0]};
    };
    EXPECT_EQ(at(16, 16), (std::array<int, 3>{255, 255, 0}));
    // The package's default background is 0.65, and 0.65 * 255 = 165.75 rounds to 166.
    EXPECT_EQ(at(1, 1), (std::array<int, 3>{166, 166, 166}));

    // Detached before it is deleted, so the scene node keeps no pointer to it. The face and the
    // package both go while the scene still exists, ahead of deinitialise().
    face->detachFromParent();
    delete face;
    delete package;

    system->deinitialise();
    ASSERT_EQ(shell.tearDowns.size(), 2u);
    EXPECT_FALSE(shell.tearDowns[1].linked);
    EXPECT_FALSE(shell.tearDowns[1].datablocks);
    EXPECT_FALSE(shell.tearDowns[1].quad);
}

}  // namespace
}  // namespace zel
