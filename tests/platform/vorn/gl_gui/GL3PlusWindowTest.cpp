// The program's path: SDL2 windows sharing one OpenGL context. Needs an X display; run under
// xvfb-run (CTest label platform_vorn_gl_gui).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vorn/core/PixelBox.h"
#include "vorn/core/Root.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/SdlGLContext.h"

// Last: Xlib's macros stay out of the headers above.
#include <epoxy/glx.h>

namespace VORN {
namespace {

class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
        GL3PlusRenderSystem::registerPlugin();
        mRoot = std::make_unique<Root>();
        ASSERT_TRUE(mRoot->loadPlugin("RenderGL"));
        ASSERT_FALSE(mRoot->getAvailableRenderers().empty());
        mRs = dynamic_cast<GL3PlusRenderSystem*>(mRoot->getAvailableRenderers().front());
        ASSERT_NE(mRs, nullptr);
        mRoot->setRenderSystem(mRs);
        mRs->setConfigOption("sRGB Gamma Conversion", "No");
        mRoot->initialise(false, "OGRE Render Window");
    }
    void TearDown() override
    {
        mRoot.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window's first viewport cleared to colour, its picture read back as BGRA bytes.
    std::vector<uint8_t> clearAndRead(RenderWindow* window, const ColourValue& colour)
    {
        Viewport* viewport = window->getNumViewports() ? window->getViewport(0) : window->addViewport();
        viewport->clear(FBT_COLOUR | FBT_DEPTH | FBT_STENCIL, colour);
        std::vector<uint8_t> pixels(static_cast<size_t>(window->getWidth()) * window->getHeight() * 4);
        window->copyContentsToMemory(PixelBox(window->getWidth(), window->getHeight(), 1, PF_A8R8G8B8, pixels.data()));
        return pixels;
    }

    std::unique_ptr<Root> mRoot;
    GL3PlusRenderSystem* mRs = nullptr;
};

TEST_F(GLWindowTest, WindowContextIsFourFiveCore)
{
    RenderWindow* window = mRoot->createRenderWindow("main", 64, 48, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(mRs->getCapabilities().atLeast(4, 5)) << mRs->getCapabilities().version;
    EXPECT_GE(mRs->getCapabilities().lineWidthRange[1], 7.0f);
    EXPECT_EQ(window->getWidth(), 64u);
    EXPECT_EQ(window->getHeight(), 48u);
}

TEST_F(GLWindowTest, TwoWindowsShareOneContextAndReadBackTheirOwnPictures)
{
    RenderWindow* first = mRoot->createRenderWindow("first", 32, 24, false);
    RenderWindow* second = mRoot->createRenderWindow("second", 40, 30, false);
    GLContext* context = mRs->getGLContext();
    const std::vector<uint8_t> red = clearAndRead(first, ColourValue(1, 0, 0, 1));
    const std::vector<uint8_t> green = clearAndRead(second, ColourValue(0, 1, 0, 1));
    EXPECT_EQ(mRs->getGLContext(), context);
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(green[1], 255);
    EXPECT_EQ(green[2], 0);
    first->swapBuffers();
    second->swapBuffers();
}

// SDL keeps its own record of the current context and skips the call when the record matches,
// so a context lost from the thread behind SDL's back (here released through GLX) used to stay
// lost while makeCurrent reported success; the GUI's GLEW then failed without a GLX display.
TEST_F(GLWindowTest, MakeCurrentBindsAgainAContextLostBehindSdl)
{
    auto* window = dynamic_cast<GL3PlusRenderWindow*>(mRoot->createRenderWindow("main", 32, 24, false));
    ASSERT_NE(window, nullptr);
    auto* context = dynamic_cast<SdlGLContext*>(mRs->getGLContext());
    ASSERT_NE(context, nullptr);
    GLXContext made = glXGetCurrentContext();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr));
    ASSERT_EQ(glXGetCurrentContext(), nullptr);

    context->makeCurrent(window->getSdlWindow());
    EXPECT_EQ(glXGetCurrentContext(), made);
    EXPECT_NE(glXGetCurrentDisplay(), nullptr);
    const std::vector<uint8_t> blue = clearAndRead(window, ColourValue(0, 0, 1, 1));
    EXPECT_EQ(blue[0], 255);
    EXPECT_EQ(blue[2], 0);
}

TEST_F(GLWindowTest, WindowReadBackIsTopRowFirst)
{
    RenderWindow* window = mRoot->createRenderWindow("rows", 16, 16, false);
    Viewport* whole = window->addViewport();
    whole->clear(FBT_COLOUR, ColourValue(0, 0, 1, 1));
    // The top half of the window as its own viewport, cleared red.
    Viewport* top = window->addViewport(0, 0, 1, 0.5f);
    top->clear(FBT_COLOUR, ColourValue(1, 0, 0, 1));
    std::vector<uint8_t> pixels(16 * 16 * 4);
    window->copyContentsToMemory(PixelBox(16, 16, 1, PF_A8R8G8B8, pixels.data()));
    for (uint32_t y = 0; y < 16; ++y) {
        const uint8_t redByte = pixels[(y * 16 + 8) * 4 + 2];
        EXPECT_EQ(redByte, y < 8 ? 255 : 0) << "row " << y;
    }
}

TEST_F(GLWindowTest, ResizedWindowReadsBackAtItsNewSize)
{
    RenderWindow* window = mRoot->createRenderWindow("resized", 32, 32, false);
    window->resize(48, 20);
    window->swapBuffers();  // the X drawable takes its new size at a swap, as in the frame loop
    EXPECT_EQ(window->getWidth(), 48u);
    EXPECT_EQ(window->getHeight(), 20u);
    const std::vector<uint8_t> pixels = clearAndRead(window, ColourValue(1, 1, 0, 1));
    EXPECT_EQ(window->getViewport(0)->getActualWidth(), 48);
    // The last pixel (bottom-right) was cleared too.
    EXPECT_EQ(pixels[pixels.size() - 2], 255);
    EXPECT_EQ(pixels[pixels.size() - 4], 0);
}

TEST_F(GLWindowTest, WindowPassClearsThenLetsTheGuiDrawThenShows)
{
    RenderWindow* window = mRoot->createRenderWindow("pass", 20, 10, false);
    std::vector<uint8_t> seenByGui(20 * 10 * 4);
    bool guiDrew = false;
    mRs->renderWindowPass(window, ColourValue(0, 1, 0, 1), [&] {
        window->copyContentsToMemory(PixelBox(20, 10, 1, PF_A8R8G8B8, seenByGui.data()));
        guiDrew = true;
    });
    EXPECT_TRUE(guiDrew);
    EXPECT_EQ(seenByGui[1], 255);  // green, cleared before the GUI
    EXPECT_EQ(seenByGui[2], 0);
}

}  // namespace
}  // namespace VORN
