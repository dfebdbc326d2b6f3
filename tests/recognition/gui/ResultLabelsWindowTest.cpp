// Labels of recognised beams and columns drawn by the running program's frames under a virtual X
// server: a beam without a setting says "无设置" on red, a named column shows its name, and the
// labels of a beam along the X notation go when the X display is switched off. The view is kept
// as kvta_result_labels.png in the working folder; Tesseract reads it when installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include <cstring>

#include "ShellFixture.h"
#include "app/AppWindow.h"
#include "model/UndoStack.h"
#include "render/overlay/DropList.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactories.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

// At 400 pixels per metre the target spans 1.2 m by 0.6 m of plan, so the 1.1 m long beam outline
// takes 440 of the 480 pixels. The row length kW is also the stride by which pixels are indexed
// below.
constexpr uint32_t kW = 480, kH = 240;
constexpr float kScale = 400.0f;  // pixels per metre of the plan

using ResultLabelsWindow = GraphicsSystemTest;

// The four corners in order round the rectangle at height 0; the first corner is not repeated at
// the end.
VORN::FastArray<Vector3> rect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// The stages build on one another: the red count of the first picture is the yardstick for the
// hidden one, and the label must be shown again before it can be typed into.
TEST_F(ResultLabelsWindow, BeamAndColumnLabelsAreDrawnAndFollowTheXDisplay)
{
    ASSERT_TRUE(system->initialise());
    GUIManager* gui = GUIManager::getSingletonPtr();
    ASSERT_NE(gui, nullptr);
    Font* font = gui->getDefaultFont();
    ASSERT_NE(font, nullptr);
    RenderManager* render = RenderManager::getSingletonPtr();
    // Held by a raw pointer and deleted by hand at the end of the test.
    RenderPackage* package = render->createRenderPackage();
    package->resize(kW, kH);
    package->setViewWindow(float(kW), float(kH));
    package->backgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};

    // The section has to be in the library before the column is given its name, so that the
    // column, unlike the beam, refers to an existing setting.
    getPropertyLibrary(kPropertyColumnSection).getOrCreate("KZ1");
    auto floor = makeObject<FloorLayer>();
    floor->search = std::make_shared<BPCSearch>(floor.get());
    floor->beamNotation = std::make_shared<BeamNotationSearch>(floor.get());
    // These hooks are static, so they outlast the floor and are set back to null at the end. Both
    // lookups answer null for a null floor.
    SearchResult::notationOfFloor = [](const FloorLayer* f) -> const BeamNotationSearch* {
        return f ? f->beamNotation.get() : nullptr;
    };
    BeamNotationSearch::resultsOfFloor = [](FloorLayer* f) -> BPCSearch* { return f ? f->search.get() : nullptr; };
    // The label batches hang in the overlay's scene, drawn large.
    BPCSearch::attachLabelBatch = [](FloorLayer*, const std::shared_ptr<TextBatch>& batch) {
        GUIManager* g = GUIManager::getSingletonPtr();
        // The outlines are in metres and the overlay is measured in pixels; the scale makes the
        // beam's 0.06 m width 24 pixels.
        batch->setScale(Vector3(kScale, kScale, kScale));
        batch->attachToNode(g->rootNode);
    };
    BPCSearch& search = *floor->search;
    auto beam = search.createResult(kResultBeam);
    // 1.1 m along X by 0.06 m along Z, so the beam counts as lying along X and follows the X
    // switch.
    beam->recognisedOutline = rect(-0.55f, -0.16f, 0.55f, -0.1f);
    auto column = search.createResult(kResultColumn);
    column->recognisedOutline = rect(-0.55f, 0.02f, 0.1f, 0.3f);
    column->setColumnSettingName("KZ1");

    // Brings the labels up to date, runs frames until they have settled and returns the picture as
    // kW * kH * 4 bytes. Each later check of a label's text or pixels calls it first.
    const auto frames = [&] {
        search.refreshBeamLabels();
        search.refreshColumnLabels();
        search.refreshDirtyResults();
        for (int frame = 0; frame < 200; ++frame) {
            system->update(0.016f);
            bool dirty = false;
            for (const auto& b : {search.beamLabels, search.columnLabels})
                dirty = dirty || (b && b->meshDirty);
            // At least five updates run (frames 0 to 4). After that the loop ends once the font
            // has no glyphs in the making and neither batch waits for a new mesh; after 200 frames
            // it ends regardless, and the checks that follow decide.
            if (frame > 3 && !font->renderingInBackground() && !dirty)
                break;
            // Leaves the font's background rendering time to finish between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more drawn frame, so that the copy holds the settled labels and not an earlier
        // state.
        requestRedraw();
        system->update(0.016f);
        std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
        package->mainTarget->copyContentsToMemory(VORN::PixelBox(kW, kH, 1, VORN::PF_A8R8G8B8, pixels.data()));
        return pixels;
    };
    const auto redPixels = [](const std::vector<uint8_t>& pixels) {
        size_t n = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            // PF_A8R8G8B8 lies in memory as B, G, R, A on a little-endian machine. White (255,
            // 255, 255) fails the green and blue limits, so the background is not counted.
            const int b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
            n += r > 200 && g < 150 && b < 150;
        }
        return n;
    };

    std::vector<uint8_t> shown = frames();
    ASSERT_TRUE(beam->beamNameLabel && column->columnLabel);
    EXPECT_EQ(beam->beamNameLabel->text.asUTF8(), "无设置");
    EXPECT_EQ(column->columnLabel->text.asUTF8(), "KZ1");
    VORN::Image image;
    image.loadDynamicImage(shown.data(), kW, kH, VORN::PF_A8R8G8B8);
    image.save((fs::current_path() / "kvta_result_labels.png").string());
    const size_t red = redPixels(shown);
    EXPECT_GT(red, 50u);  // the missing setting's background

    if (fs::exists("/usr/bin/tesseract")) {
        // Two bands of the view in grey: the beam's name label above, the column's below.
        const struct {
            // First of the 100 rows read: rows 0 to 99 and 120 to 219, both inside the 240 rows of
            // the picture.
            uint32_t top;
            const char* language;
            const char* psm;
            const char* expected;
        } bands[] = {{0, "chi_sim", "6", "无设置"}, {120, "eng", "11", "KZ1"}};
        testsupport::TempDir dir;
        for (const auto& band : bands) {
            const fs::path file = dir.path() / "band.pgm";
            FILE* f = std::fopen(file.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // Header of a binary grey PGM; exactly 480 * 100 bytes, one per pixel, have to follow.
            std::fprintf(f, "P5\n%u %u\n255\n", kW, 100u);
            for (uint32_t y = band.top; y < band.top + 100; ++y)
                for (uint32_t x = 0; x < kW; ++x) {
                    const uint8_t* px = &shown[(size_t(y) * kW + x) * 4];
                    // The weights add up to 1, so the value stays a byte: pure red gives 0.299 *
                    // 255, cut to 76.
                    std::fputc(int(0.114 * px[0] + 0.587 * px[1] + 0.299 * px[2]), f);  // B, G, R
                }
            // Closing writes out the buffered bytes before Tesseract opens the file.
            std::fclose(f);
            std::string out;
            ASSERT_EQ(testsupport::runProgram(
                          {"/usr/bin/tesseract", file.string(), "stdout", "-l", band.language, "--psm", band.psm}, &out),
                      0);
            EXPECT_NE(testsupport::withoutBlanks(out).find(band.expected), std::string::npos) << out;
        }
    }

    // The beam lies along the saved X direction: switching the X display off hides its labels.
    floor->beamNotation->setShowX(false);
    floor->beamNotation->setShowY(false);
    std::vector<uint8_t> hidden = frames();
    EXPECT_FALSE(beam->beamNameLabel->visible);
    // A quarter leaves room for stray reddish pixels: with 400 before, fewer than 100 may remain.
    EXPECT_LT(redPixels(hidden), red / 4);
    VORN::Image after;
    after.loadDynamicImage(hidden.data(), kW, kH, VORN::PF_A8R8G8B8);
    after.save((fs::current_path() / "kvta_result_labels_x_off.png").string());

    // Typing "kl" on the beam's name label offers the beam settings in natural order; Down and
    // Return pick the first, and undo puts the beam back without a setting.
    for (const char* name : {"KL10", "KL2"})
        getOrCreateBeam2DData(name)->width = 0.06f;
    floor->beamNotation->setShowX(true);
    frames();
    // The reference is used across later calls of frames(), so it relies on a refresh updating
    // this label object and not replacing it.
    TextElement& name = *beam->beamNameLabel;
    ASSERT_TRUE(name.visible);
    // Selecting the whole text starts the editing and makes the typed "kl" replace "无设置" instead
    // of joining it.
    name.setSelection(0, int32_t(name.text.size()));
    ASSERT_TRUE(name.editing);
    const uint32_t mainId = SDL_GetWindowID(window->mainSdlWindow());
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = mainId;
    // The event was zeroed and one byte is held back, so the text stays terminated.
    std::strncpy(typed.text.text, "kl", sizeof typed.text.text - 1);
    window->handleEvent(typed);
    EXPECT_EQ(name.text.asUTF8(), "kl");
    TextListItem* list = gui->dropList.get();
    ASSERT_TRUE(list && list->visible);
    std::vector<std::string> offered;
    for (const auto& o : list->options)
        offered.push_back(o.asUTF8());
    // KL10 was created first and also comes first in a plain string comparison, so this order
    // shows that the numbers are compared as numbers.
    EXPECT_EQ(offered, (std::vector<std::string>{"KL2", "KL10"}));
    // Sends a press and then a release, as a real key stroke does, addressed to the main window.
    const auto key = [&](SDL_Scancode code) {
        for (const bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = mainId;
            e.key.keysym.scancode = code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(code);
            window->handleEvent(e);
        }
    };
    key(SDL_SCANCODE_DOWN);
    key(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(name.editing);
    EXPECT_EQ(beam->getBeamSettingName(), "KL2");
    std::vector<uint8_t> picked = frames();
    EXPECT_EQ(name.text.asUTF8(), "KL2");
    VORN::Image pickedImage;
    pickedImage.loadDynamicImage(picked.data(), kW, kH, VORN::PF_A8R8G8B8);
    pickedImage.save((fs::current_path() / "kvta_result_labels_picked.png").string());
    ASSERT_NE(UndoStack::getSingletonPtr(), nullptr);
    UndoStack::getSingletonPtr()->undo();
    // A single undo takes back the whole pick.
    EXPECT_EQ(beam->getBeamSettingName(), "");
    frames();
    EXPECT_EQ(name.text.asUTF8(), "无设置");

    SearchResult::notationOfFloor = nullptr;
    BeamNotationSearch::resultsOfFloor = nullptr;
    BPCSearch::attachLabelBatch = nullptr;
    // The batches hang in the overlay's scene, so they are released while the window and its
    // graphics still exist.
    search.releaseLabelBatches();
    delete package;
    shell->destroyMainWindow();
}

}  // namespace
}  // namespace zel
