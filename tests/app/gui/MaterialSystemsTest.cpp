// The program's engine set-up under a virtual X server: the graphics system builds the engine
// through the application shell, which registers the drawing-style and lit-environment material
// systems from resource/Hlms; the render manager gets its layer datablocks; a frame with a face,
// an edge, a dashed line and a see-through face renders without GL errors, also after a restart. The package's
// picture (kvta_material_systems.png) and a screenshot (kvta_material_systems_window.png) are
// left in the working folder to be looked at. Label app_gui.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "os/MessageBox.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SubDynamicRenderable.h"
#include "ui/GUI_Console.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsManager.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

constexpr uint32_t kSize = 64;

class MaterialSystems : public GraphicsSystemTest {
protected:
    VORN::GL3PlusRenderSystem* renderSystem() const
    {
        return static_cast<VORN::GL3PlusRenderSystem*>(VORN::Root::getSingleton().getRenderSystem());
    }

    // Both material systems are registered under their types and names, write no debug files,
    // and the render manager is linked with them and holds the layer datablocks.
    void expectRegisteredAndLinked()
    {
        VORN::HlmsManager* hlms = renderSystem()->getHlmsManager();
        ASSERT_NE(shell->hlmsDR(), nullptr);
        ASSERT_NE(shell->hlmsLE(), nullptr);
        EXPECT_EQ(hlms->getHlms(VORN::HLMS_PBS), shell->hlmsDR());
        EXPECT_EQ(hlms->getHlms(VORN::HLMS_USER2), shell->hlmsLE());
        EXPECT_EQ(hlms->getHlms(VORN::IdString("DR")), shell->hlmsDR());
        EXPECT_EQ(hlms->getHlms(VORN::IdString("LE")), shell->hlmsLE());
        EXPECT_FALSE(shell->hlmsDR()->getDebugOutput());
        EXPECT_FALSE(shell->hlmsLE()->getDebugOutput());
        for (uint8_t id = 0; id <= 24; ++id)
            EXPECT_EQ(shell->sceneManager()->getRenderQueue()->getRenderQueueMode(id), VORN::RenderQueue::FAST) << int(id);

        RenderManager* render = RenderManager::getSingletonPtr();
        ASSERT_NE(render, nullptr);
        EXPECT_EQ(render->sceneManager, shell->sceneManager());
        EXPECT_EQ(render->hlmsDR, shell->hlmsDR());
        EXPECT_EQ(render->hlmsLE, shell->hlmsLE());
        EXPECT_EQ(shell->hlmsDR()->renderManager, render);
        EXPECT_NE(render->compositeQuad, nullptr);
        EXPECT_EQ(render->layerSets[4][0], shell->hlmsDR()->getDRDatablock("layerdrdb_mesh4"));
        EXPECT_EQ(render->layerSets[0][12], shell->hlmsDR()->getDRDatablock("layerdrdb_DotLine0"));
    }

    DynamicRenderable* addRenderable(HlmsDRDatablock* datablock, uint8_t group)
    {
        VORN::SceneManager* scene = shell->sceneManager();
        auto* r = new DynamicRenderable(static_cast<VORN::IdType>(500 + renderables.size()),
                                        scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), scene);
        r->setRenderQueueGroup(group);
        scene->getRootSceneNode()->attachObject(r);
        renderables.push_back(r);
        return r;
    }
    void quad(float x0, float z0, float x1, float z1, float y, HlmsDRDatablock* datablock, uint8_t group)
    {
        DynamicRenderable* r = addRenderable(datablock, group);
        auto p = std::make_shared<Vector3Array>(
            Vector3Array{Vector3(x0, y, z0), Vector3(x1, y, z0), Vector3(x1, y, z1), Vector3(x0, y, z1)});
        auto n = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 1, 0)});
        auto pi = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 0, 2, 3});
        auto ni = std::make_shared<IndexArray>(IndexArray(6, 0));
        ASSERT_TRUE(r->setTriangles(p, n, pi, ni, VORN::Aabb::newFromExtents(Vector3(x0, y, z0), Vector3(x1, y + 0.1f, z1))));
        r->subRenderable()->setDatablock(datablock);
    }
    void line(float x0, float z0, float x1, float z1, HlmsDRDatablock* datablock, uint8_t group)
    {
        DynamicRenderable* r = addRenderable(datablock, group);
        auto p = std::make_shared<Vector3Array>(Vector3Array{Vector3(x0, 1, z0), Vector3(x1, 1, z1)});
        auto i = std::make_shared<IndexArray>(IndexArray{0, 1});
        ASSERT_TRUE(r->setLines(p, i, VORN::Aabb::newFromExtents(Vector3(std::min(x0, x1), 0, std::min(z0, z1)),
                                                                 Vector3(std::max(x0, x1), 2, std::max(z0, z1)))));
        r->subRenderable()->setDatablock(datablock);
    }

    // A scene of a layer 3 (yellow) face, a layer 3 edge, a dashed line and a see-through layer 14
    // (green) face over part of them, drawn through the frame of the graphics system. Returns
    // the package's picture, saved under pictureName.
    std::vector<uint8_t> drawScene(const std::string& pictureName)
    {
        RenderManager* render = RenderManager::getSingletonPtr();
        RenderPackage* package = render->createRenderPackage();
        package->resize(kSize, kSize);
        package->setViewWindow(float(kSize), float(kSize));
        const auto& layer3 = render->layerSets[3];
        quad(-28, -28, 28, 0, 0, layer3[0], 0);
        line(-28, 10, 28, 10, layer3[2], 9);
        line(-28, 20, 28, 20, render->layerSets[0][13], 9);
        quad(0, -20, 28, 20, 2, render->layerSets[14][1], 3);
        while (glGetError() != GL_NO_ERROR) {
        }
        redrawCounter = 0;
        requestRedraw();
        system->update(0.016f);
        EXPECT_EQ(redrawCounter.load(), 1);  // one of the two frames of the request drawn
        system->update(0.016f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        package->mainTarget->copyContentsToMemory(VORN::PixelBox(kSize, kSize, 1, VORN::PF_A8R8G8B8, pixels.data()));
        VORN::Image image;
        image.loadDynamicImage(pixels.data(), kSize, kSize, VORN::PF_A8R8G8B8);
        image.save((fs::current_path() / (pictureName + ".png")).string());

        for (DynamicRenderable* r : renderables) {
            r->detachFromParent();
            delete r;
        }
        renderables.clear();
        delete package;
        return pixels;
    }
    static std::array<int, 3> at(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y)
    {
        const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
        return {p[2], p[1], p[0]};
    }
    // The layer 3 face shows yellow, its edge the edge colour (0.5, 0.5, 0), the background
    // 0.65 grey, where nothing see-through covers them.
    void expectScene(const std::vector<uint8_t>& pixels)
    {
        EXPECT_EQ(at(pixels, 2, 2), (std::array<int, 3>{166, 166, 166}));
        EXPECT_EQ(at(pixels, 8, 16), (std::array<int, 3>{255, 255, 0}));
        bool edge = false;  // the one-pixel line lies on one of the rows around z = 10
        for (uint32_t y = 40; y <= 43; ++y)
            edge = edge || at(pixels, 8, y) == std::array<int, 3>{128, 128, 0};
        EXPECT_TRUE(edge);
        // The see-through layer 14 face (green, alpha 0.3) composited over the yellow face and
        // over the background: 0.3 c + 0.7 b.
        const std::array<int, 3> overFace = at(pixels, 50, 20), overBackground = at(pixels, 50, 46);
        const int wantFace[3] = {179, 255, 0}, wantBackground[3] = {116, 193, 116};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(overFace[i], wantFace[i], 3) << i;
            EXPECT_NEAR(overBackground[i], wantBackground[i], 3) << i;
        }
    }

    std::vector<DynamicRenderable*> renderables;
};

TEST_F(MaterialSystems, RegisteredAtStartAndAfterARestartAndAFrameRendersWithoutGLErrors)
{
    ASSERT_TRUE(system->initialise()) << shell->failure();
    expectRegisteredAndLinked();
    expectScene(drawScene("kvta_material_systems"));
    const fs::path shot = fs::current_path() / "kvta_material_systems_window.png";
    EXPECT_EQ(testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()}), 0);

    // The restart builds a new engine; the material systems and datablocks are made again.
    system->startNewProject();
    ASSERT_NE(shell->sceneManager(), nullptr) << shell->failure();
    expectRegisteredAndLinked();
    expectScene(drawScene("kvta_material_systems_restart"));
}

TEST_F(MaterialSystems, MissingShaderFolderFailsTheSetUpAndTellsTheUser)
{
    // An installation with its GUI files but without the drawing-style shader templates cannot
    // draw: the set-up fails, the user is told which folder is missing, and nothing is left.
    fs::remove(start.path() / "resource");
    fs::create_directories(start.path() / "resource" / "Hlms" / "LE");
    fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource" / "CEGUIdatafiles",
                                 start.path() / "resource" / "CEGUIdatafiles");
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    const bool built = shell->setUpRendering();
    os::setMessageBoxBackend(nullptr);
    EXPECT_FALSE(built);
    EXPECT_NE(shell->failure().find("Hlms/DR"), std::string::npos) << shell->failure();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].text.find("Hlms/DR"), std::string::npos);
    EXPECT_EQ(shell->sceneManager(), nullptr);
    EXPECT_EQ(shell->hlmsDR(), nullptr);
    EXPECT_EQ(shell->hlmsLE(), nullptr);
    EXPECT_EQ(VORN::Root::getSingletonPtr(), nullptr);
    system->setShell(nullptr);
    system.reset();
}

}  // namespace
}  // namespace zel
