// The overlay in the running program's frame, under a virtual X server: the application shell
// makes the GUI manager and starts it with the main window; labels put into a batch are laid
// out, rendered into the atlas and meshed by the graphics system's frames, drawn by the render
// manager, and read back by Tesseract from the view's picture (kvta_overlay_labels.png in the
// working folder). Closing the main window lets go of the overlay before the engine goes. Typed
// text and keys of the main window reach a label being edited.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "ui/GUI_Console.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

constexpr uint32_t kW = 480, kH = 240;

using OverlayWindow = GraphicsSystemTest;

using testsupport::withoutBlanks;

TEST_F(OverlayWindow, LabelsInTheProgramsSceneAreDrawnByItsFrames)
{
    ASSERT_TRUE(system->initialise());
    GUIManager* gui = GUIManager::getSingletonPtr();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->rootNode, nullptr);
    Font* font = gui->getDefaultFont();
    ASSERT_NE(font, nullptr);

    RenderManager* render = RenderManager::getSingletonPtr();
    RenderPackage* package = render->createRenderPackage();
    package->resize(kW, kH);
    package->setViewWindow(float(kW), float(kH));
    package->backgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};

    std::weak_ptr<TextBatch> watch;
    {
        auto batch = gui->createBatch();
        watch = batch;
        batch->setOrientation(VORN::Quaternion(VORN::Radian(-VORN::Math::HALF_PI), Vector3::UNIT_X));
        EXPECT_TRUE(batch->attachToNode(gui->rootNode));
        const std::pair<const char*, float> labels[] = {{"3-5F", 60}, {"非预制", -40}};
        for (const auto& [text, y] : labels) {
            auto e = batch->addText();
            e->setTextUtf8(text);
            e->setTextColour(VORN::ColourValue::Black);
            e->setWordWrap(false);
            e->setFontSize(56);
            e->setHAlign(1);
            e->setVAlign(1);
            e->setPosition(Vector3(0, y, 0));
        }
    }
    for (int frame = 0; frame < 200; ++frame) {
        system->update(0.016f);
        const auto watched = watch.lock();
        ASSERT_NE(watched, nullptr);
        if (frame > 3 && !font->renderingInBackground() && !watched->meshDirty)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    requestRedraw();
    system->update(0.016f);

    std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
    package->mainTarget->copyContentsToMemory(VORN::PixelBox(kW, kH, 1, VORN::PF_A8R8G8B8, pixels.data()));
    VORN::Image image;
    image.loadDynamicImage(pixels.data(), kW, kH, VORN::PF_A8R8G8B8);
    image.save((fs::current_path() / "kvta_overlay_labels.png").string());

    if (fs::exists("/usr/bin/tesseract")) {
        const auto grey = [&](uint32_t x, uint32_t y) {
            const uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
            return (p[0] + p[1] + p[2]) / 3;
        };
        const struct {
            const char* text;
            const char* language;
            uint32_t centre;
        } rows[] = {{"3-5F", "eng", kH / 2 - 60}, {"非预制", "chi_sim", kH / 2 + 40}};
        testsupport::TempDir dir;
        for (const auto& r : rows) {
            const fs::path file = dir.path() / "band.pgm";
            FILE* f = std::fopen(file.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "P5\n%u %u\n255\n", kW, 80u);
            for (uint32_t y = r.centre - 40; y < r.centre + 40; ++y)
                for (uint32_t x = 0; x < kW; ++x)
                    std::fputc(grey(x, y), f);
            std::fclose(f);
            std::string out;
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/tesseract", file.string(), "stdout", "-l", r.language, "--psm", "7"},
                                              &out),
                      0);
            EXPECT_EQ(withoutBlanks(out), r.text) << out;
        }
    }

    // The main window goes first: the overlay lets go of its batches while the scene exists.
    delete package;
    shell->destroyMainWindow();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(gui->rootNode, nullptr);
    EXPECT_EQ(gui->getDefaultFont(), nullptr);
}

TEST_F(OverlayWindow, TypedTextAndKeysOfTheMainWindowReachTheEditedLabel)
{
    ASSERT_TRUE(system->initialise());
    GUIManager* gui = GUIManager::getSingletonPtr();
    ASSERT_NE(gui, nullptr);
    auto batch = gui->createBatch();
    auto field = batch->addText();
    field->setEditing(true, false);
    ASSERT_TRUE(field->editing);
    const uint32_t mainId = SDL_GetWindowID(window->mainSdlWindow());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = mainId;
    std::strncpy(text.text.text, "3F非\xF0\x9F\x98\x80", sizeof text.text.text - 1);
    window->handleEvent(text);
    EXPECT_EQ(field->text.asUTF8(), "3F非\xF0\x9F\x98\x80");

    // Editing keys act on release.
    const auto key = [&](bool down, SDL_Scancode code) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = mainId;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        window->handleEvent(e);
    };
    system->update(0.016f);
    key(true, SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text.asUTF8(), "3F非\xF0\x9F\x98\x80");
    key(false, SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text.asUTF8(), "3F非");

    // Without an edited label the text goes on to the main window's own handling.
    field->setEditing(false, false);
    window->handleEvent(text);
    EXPECT_EQ(field->text.asUTF8(), "3F非");
}

}  // namespace
}  // namespace zel
