// CEGUI's OpenGL3 renderer inside the engine's SDL2 windows. Needs an X display with a 24-bit
// screen: run under xvfb-run -a -s "-screen 0 1280x1024x24" (CTest label
// platform_vorn_cegui_gui). Writes the picture of the main window to cegui_gui_screenshot.png in
// the working folder.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/FreeTypeFont.h>

#include <cstdlib>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/cegui/SemanticEvent.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/Root.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/SdlGLContext.h"

namespace VORN {
namespace {

CEGUI::String u8(const char* text) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text)); }

struct Bgra {
    uint8_t b, g, r, a;
};

// One engine, two windows and one CEGUI system for the whole run, as in the program (CEGUI and
// GLEW start once per process).
struct GuiEnvironment {
    std::unique_ptr<Root> root;
    GL3PlusRenderSystem* rs = nullptr;
    GL3PlusRenderWindow* main = nullptr;
    GL3PlusRenderWindow* view = nullptr;
    std::unique_ptr<GuiSystem> gui;
    GuiWindow* mainGui = nullptr;
    GuiWindow* viewGui = nullptr;
    std::string skipReason;
};

GuiEnvironment* gEnv = nullptr;

class GuiOpenGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gEnv = new GuiEnvironment;
        if (!std::getenv("DISPLAY")) {
            gEnv->skipReason = "No X display: run this test under xvfb-run";
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            gEnv->skipReason = std::string("SDL video does not start: ") + SDL_GetError();
            return;
        }
        GL3PlusRenderSystem::registerPlugin();
        gEnv->root = std::make_unique<Root>();
        gEnv->root->loadPlugin("RenderGL");
        gEnv->rs = dynamic_cast<GL3PlusRenderSystem*>(gEnv->root->getAvailableRenderers().front());
        gEnv->root->setRenderSystem(gEnv->rs);
        gEnv->rs->setConfigOption("sRGB Gamma Conversion", "No");
        gEnv->root->initialise(false, "KVTA");
        gEnv->main = dynamic_cast<GL3PlusRenderWindow*>(gEnv->root->createRenderWindow("main", 480, 300, false));
        gEnv->view = dynamic_cast<GL3PlusRenderWindow*>(gEnv->root->createRenderWindow("view", 240, 160, false));
        static_cast<SdlGLContext*>(gEnv->rs->getGLContext())->makeCurrent(gEnv->main->getSdlWindow());
        gEnv->gui = std::make_unique<GuiSystem>(GuiBackend::createOpenGL3(), CEGUI::Sizef(480, 300));
        gEnv->gui->useSdlClipboard();
        gEnv->mainGui = gEnv->gui->createWindow(CEGUI::Sizef(480, 300));
        gEnv->viewGui = gEnv->gui->createWindow(CEGUI::Sizef(240, 160));
    }

    static void TearDownTestSuite()
    {
        if (gEnv->gui) {
            static_cast<SdlGLContext*>(gEnv->rs->getGLContext())->makeCurrent(gEnv->main->getSdlWindow());
            gEnv->gui.reset();
        }
        const bool started = gEnv->root != nullptr;
        gEnv->root.reset();
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete gEnv;
        gEnv = nullptr;
    }

    void SetUp() override
    {
        if (!gEnv->skipReason.empty())
            GTEST_SKIP() << gEnv->skipReason;
        ASSERT_NE(gEnv->gui, nullptr);
        mRs = gEnv->rs;
        mMain = gEnv->main;
        mView = gEnv->view;
        mGui = gEnv->gui.get();
        mMainGui = gEnv->mainGui;
        mViewGui = gEnv->viewGui;
    }

    void TearDown() override
    {
        if (!mGui)
            return;
        makeCurrent(mMain);
        for (GuiWindow* gui : {mMainGui, mViewGui}) {
            if (CEGUI::Window* root = gui->context().getRootWindow()) {
                gui->context().setRootWindow(nullptr);
                CEGUI::WindowManager::getSingleton().destroyWindow(root);
            }
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
        for (GLuint texture : mTextures)
            glDeleteTextures(1, &texture);
    }

    void makeCurrent(GL3PlusRenderWindow* window)
    {
        static_cast<SdlGLContext*>(mRs->getGLContext())->makeCurrent(window->getSdlWindow());
    }

    // Clears the window, draws its GUI and reads the picture back (top row first).
    std::vector<Bgra> drawAndRead(GL3PlusRenderWindow* window, GuiWindow* gui)
    {
        std::vector<Bgra> pixels(static_cast<size_t>(window->getWidth()) * window->getHeight());
        mRs->renderWindowPass(window, ColourValue(0.2f, 0.3f, 0.4f, 1), [&] {
            mGui->draw(gui);
            window->copyContentsToMemory(
                PixelBox(window->getWidth(), window->getHeight(), 1, PF_A8R8G8B8, pixels.data()));
        });
        return pixels;
    }

    // A texture of the engine's, in one colour.
    GLuint makeTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b)
    {
        makeCurrent(mMain);
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = r;
            rgba[i + 1] = g;
            rgba[i + 2] = b;
            rgba[i + 3] = 255;
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        mTextures.push_back(texture);
        return texture;
    }

    static CEGUI::Window* fullRoot(GuiWindow* gui, const char* name)
    {
        CEGUI::Window* root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", name);
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        gui->context().setRootWindow(root);
        return root;
    }

    static size_t darkPixels(const std::vector<Bgra>& pixels, int width, int x0, int y0, int x1, int y1)
    {
        size_t count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Bgra& p = pixels[static_cast<size_t>(y) * width + x];
                count += (p.r < 100 && p.g < 100 && p.b < 100);
            }
        return count;
    }

    GL3PlusRenderSystem* mRs = nullptr;
    GL3PlusRenderWindow* mMain = nullptr;
    GL3PlusRenderWindow* mView = nullptr;
    GuiSystem* mGui = nullptr;
    GuiWindow* mMainGui = nullptr;
    GuiWindow* mViewGui = nullptr;
    std::vector<GLuint> mTextures;
};

TEST_F(GuiOpenGLTest, ChineseTypedIntoACentreEditboxIsDrawn)
{
    CEGUI::Window* root = fullRoot(mMainGui, "mainRoot");
    CEGUI::Window* layout = CEGUI::WindowManager::getSingleton().loadLayoutFromFile("test_centre.layout");
    root->addChild(layout);
    auto* name = static_cast<CEGUI::Editbox*>(layout->getChild("Panel/Name"));
    const std::vector<Bgra> before = drawAndRead(mMain, mMainGui);

    // Click into the box and type, one UTF-16 unit at a time as the window layer delivers text.
    InputAggregator& input = mMainGui->input();
    input.injectMousePosition(100, 98);
    input.injectMouseButtonDown(CEGUI::LeftButton);
    input.injectMouseButtonUp(CEGUI::LeftButton);
    ASSERT_TRUE(name->isActive());
    for (char16_t unit : std::u16string(u"预制构件 叠合板 \uE532"))
        input.injectChar(unit);
    EXPECT_EQ(name->getText(), u8("预制构件 叠合板 \uE532"));

    const std::vector<Bgra> after = drawAndRead(mMain, mMainGui);
    Image shot;
    shot.loadDynamicImage(reinterpret_cast<uint8_t*>(const_cast<Bgra*>(after.data())), 480, 300, PF_A8R8G8B8);
    shot.save("cegui_gui_screenshot.png");

    // The box spans x 20..380, y 86..112 of the window: dark text strokes appear there.
    const size_t inkBefore = darkPixels(before, 480, 24, 88, 376, 110);
    const size_t inkAfter = darkPixels(after, 480, 24, 88, 376, 110);
    EXPECT_GT(inkAfter, inkBefore + 200) << "before " << inkBefore << ", after " << inkAfter;
    // The caption label above shows text too, and the background outside the panel is the
    // engine's clear colour (the GUI drew over it, not instead of it).
    EXPECT_GT(darkPixels(after, 480, 20, 18, 380, 40), 100u);
    const Bgra& corner = after[static_cast<size_t>(290) * 480 + 470];
    EXPECT_NEAR(corner.r, 51, 2);
    EXPECT_NEAR(corner.b, 102, 2);
}

TEST_F(GuiOpenGLTest, EachWindowDrawsItsOwnContext)
{
    CEGUI::Window* mainRoot = fullRoot(mMainGui, "mainRoot");
    CEGUI::Window* viewRoot = fullRoot(mViewGui, "viewRoot");
    CEGUI::Window* redPanel = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage");
    redPanel->setProperty("FrameEnabled", "false");
    redPanel->setProperty("BackgroundColours", "FFFF0000");
    redPanel->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    mainRoot->addChild(redPanel);
    CEGUI::Window* greenPanel = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage");
    greenPanel->setProperty("FrameEnabled", "false");
    greenPanel->setProperty("BackgroundColours", "FF00FF00");
    greenPanel->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    viewRoot->addChild(greenPanel);

    const std::vector<Bgra> mainPixels = drawAndRead(mMain, mMainGui);
    const std::vector<Bgra> viewPixels = drawAndRead(mView, mViewGui);
    // Whole windows, corner to corner: each context covers its own window's size.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{478, 298}}) {
        const Bgra& p = mainPixels[static_cast<size_t>(y) * 480 + x];
        EXPECT_EQ(p.r, 255) << x << "," << y;
        EXPECT_EQ(p.g, 0) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{238, 158}}) {
        const Bgra& p = viewPixels[static_cast<size_t>(y) * 240 + x];
        EXPECT_EQ(p.g, 255) << x << "," << y;
        EXPECT_EQ(p.r, 0) << x << "," << y;
    }
    // A resized view window keeps being covered.
    mView->resize(300, 200);
    mGui->resizeWindow(mViewGui, CEGUI::Sizef(300, 200));
    const std::vector<Bgra> resized = drawAndRead(mView, mViewGui);
    ASSERT_EQ(resized.size(), 300u * 200u);
    EXPECT_EQ(resized[static_cast<size_t>(198) * 300 + 298].g, 255);
    mView->resize(240, 160);
    mGui->resizeWindow(mViewGui, CEGUI::Sizef(240, 160));
}

TEST_F(GuiOpenGLTest, EngineTextureShownInAStaticImageAndRepointedAfterResize)
{
    CEGUI::Window* root = fullRoot(mMainGui, "mainRoot");
    mGui->showEngineTexture("engine/view", makeTexture(64, 32, 250, 200, 0), CEGUI::Sizef(64, 32));
    CEGUI::Window* image = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage");
    image->setProperty("FrameEnabled", "false");
    image->setProperty("BackgroundEnabled", "false");
    image->setProperty("Image", "engine/view");
    image->setArea(CEGUI::URect(CEGUI::UDim(0, 100), CEGUI::UDim(0, 50), CEGUI::UDim(0, 300), CEGUI::UDim(0, 150)));
    root->addChild(image);

    std::vector<Bgra> pixels = drawAndRead(mMain, mMainGui);
    const Bgra& inside = pixels[static_cast<size_t>(100) * 480 + 200];
    EXPECT_EQ(inside.r, 250);
    EXPECT_EQ(inside.g, 200);
    EXPECT_EQ(inside.b, 0);

    // The engine makes a new texture at the new size; the image follows it.
    mGui->showEngineTexture("engine/view", makeTexture(128, 64, 0, 90, 250), CEGUI::Sizef(128, 64));
    pixels = drawAndRead(mMain, mMainGui);
    const Bgra& now = pixels[static_cast<size_t>(100) * 480 + 200];
    EXPECT_EQ(now.r, 0);
    EXPECT_EQ(now.g, 90);
    EXPECT_EQ(now.b, 250);
    // Both textures are still the engine's: CEGUI let go of the first without deleting it.
    makeCurrent(mMain);
    EXPECT_TRUE(glIsTexture(mTextures[0]));
    image->setProperty("Image", "");
    mGui->removeEngineTexture("engine/view");
    EXPECT_TRUE(glIsTexture(mTextures[1]));
}

TEST_F(GuiOpenGLTest, EngineStateHookRunsAfterEachDrawAndTheEngineDrawsOn)
{
    CEGUI::Window* root = fullRoot(mMainGui, "mainRoot");
    CEGUI::Window* panel = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage");
    panel->setProperty("FrameEnabled", "false");
    panel->setProperty("BackgroundColours", "FF00FF00");
    panel->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 200), CEGUI::UDim(0, 100), CEGUI::UDim(0, 300)));
    root->addChild(panel);
    int hookCalls = 0;
    mGui->setEngineStateHook([&] {
        ++hookCalls;
        mRs->_invalidateStateCache();
    });

    makeCurrent(mMain);
    Viewport* whole = mMain->getNumViewports() ? mMain->getViewport(0) : mMain->addViewport();
    whole->clear(FBT_COLOUR | FBT_DEPTH | FBT_STENCIL, ColourValue(0, 0, 1, 1));
    mGui->draw(mMainGui);
    EXPECT_EQ(hookCalls, 1);
    // The engine goes on in the same frame: a viewport of the top half cleared red.
    Viewport* top = mMain->addViewport(0, 0, 1, 0.5f);
    top->clear(FBT_COLOUR, ColourValue(1, 0, 0, 1));
    std::vector<Bgra> pixels(480 * 300);
    mMain->copyContentsToMemory(PixelBox(480, 300, 1, PF_A8R8G8B8, pixels.data()));
    mMain->removeViewport(top);
    mGui->setEngineStateHook(nullptr);

    const Bgra& upper = pixels[static_cast<size_t>(50) * 480 + 300];
    EXPECT_EQ(upper.r, 255);
    EXPECT_EQ(upper.b, 0);
    const Bgra& lowerRight = pixels[static_cast<size_t>(250) * 480 + 300];
    EXPECT_EQ(lowerRight.b, 255);
    EXPECT_EQ(lowerRight.r, 0);
    const Bgra& gui = pixels[static_cast<size_t>(250) * 480 + 50];
    EXPECT_EQ(gui.g, 255);
    EXPECT_EQ(gui.r, 0);
    mMain->swapBuffers();
}

TEST_F(GuiOpenGLTest, CopyAndPasteGoThroughSdlsClipboard)
{
    CEGUI::Window* root = fullRoot(mMainGui, "mainRoot");
    auto* from = static_cast<CEGUI::Editbox*>(CEGUI::WindowManager::getSingleton().createWindow("centre/Editbox", "from"));
    from->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 200), CEGUI::UDim(0, 34)));
    root->addChild(from);
    auto* to = static_cast<CEGUI::Editbox*>(CEGUI::WindowManager::getSingleton().createWindow("centre/Editbox", "to"));
    to->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 50), CEGUI::UDim(0, 200), CEGUI::UDim(0, 74)));
    root->addChild(to);

    from->setText(u8("复制的文字"));
    from->activate();
    from->setSelection(0, 2);
    ASSERT_TRUE(mMainGui->input().injectCopyRequest());
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip, "复制");
    SDL_free(clip);

    SDL_SetClipboardText("粘贴12");
    to->activate();
    ASSERT_TRUE(mMainGui->input().injectPasteRequest());
    EXPECT_EQ(to->getText(), u8("粘贴12"));
}

TEST_F(GuiOpenGLTest, DoubleClickOnAViewImageRaisesSemanticEightFromTheLeftSource)
{
    CEGUI::Window* root = fullRoot(mMainGui, "mainRoot");
    CEGUI::Window* image = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage", "viewport");
    image->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    root->addChild(image);
    std::vector<int> values;
    subscribeGuiEvent(image, "SemanticEvent", CEGUI::Event::Subscriber([&values](const CEGUI::EventArgs& a) {
        const auto& args = static_cast<const SemanticEventArgs&>(a);
        if (args.d_payload == CursorSource::Left)
            values.push_back(args.d_semanticValue);
        return true;
    }));
    InputAggregator& input = mMainGui->input();
    input.injectMousePosition(200, 120);
    for (int i = 0; i < 2; ++i) {
        input.injectMouseButtonDown(CEGUI::LeftButton);
        input.injectMouseButtonUp(CEGUI::LeftButton);
    }
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 8);
    drawAndRead(mMain, mMainGui);
}

// A renderer that draws gets CEGUI's own FreeType fonts: their glyph pages decide the texture
// coordinates of the drawn text.
TEST_F(GuiOpenGLTest, TheDrawnFontsAreCEGUIsOwnFreeTypeFonts)
{
    size_t fonts = 0;
    for (auto it = CEGUI::FontManager::getSingleton().getIterator(); !it.isAtEnd(); ++it, ++fonts)
        EXPECT_TRUE(typeid(*it.getCurrentValue()) == typeid(CEGUI::FreeTypeFont)) << it.getCurrentKey();
    EXPECT_EQ(fonts, 6u);
}

}  // namespace
}  // namespace VORN
