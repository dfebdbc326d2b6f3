// Labels of a text batch drawn by the engine (EGL surfaceless llvmpipe, our GLSL) through a
// render package, read back by Tesseract (Debian's tesseract-ocr with chi-sim): the glyph
// cells, the median-of-three distance test of the shader and the batch's quads together must
// give legible text. The picture is kept as /tmp/overlay-labels.png for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace {

using namespace zel;
using VORN::Vector3;
using testsupport::runProgram;
using testsupport::TempDir;

constexpr uint32_t kW = 720, kH = 480;

class OverlayOcr : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        std::string why;
        if (!startHeadlessEngine(false, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "overlay");
        setModelScene(scene);
        manager = makeRenderManager(scene);
        package = manager->createRenderPackage();
        package->resize(kW, kH);
        // One world unit per pixel, looking down -Y: world x to the right, world -z up.
        package->setViewWindow(float(kW), float(kH));
        package->backgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};
        gui = std::make_unique<GUIManager>();
        gui->init(scene);
    }

    void TearDown() override
    {
        if (!rs)
            return;
        batches.clear();
        gui.reset();
        clearSceneNodePool();
        setModelScene(nullptr);
        delete package;
        manager.reset();
        root.reset();
    }

    // A batch lying in the view plane, its element y axis pointing up on the screen.
    std::shared_ptr<TextBatch> viewBatch()
    {
        auto batch = gui->createBatch();
        batch->setOrientation(VORN::Quaternion(VORN::Radian(-VORN::Math::HALF_PI), Vector3::UNIT_X));
        batch->attachToNode(gui->rootNode);
        batches.push_back(batch);
        return batch;
    }

    std::shared_ptr<TextElement> label(TextBatch& batch, const std::string& text, float x, float y, float size)
    {
        auto e = batch.addText();
        e->setTextUtf8(text.c_str());
        e->setTextColour(VORN::ColourValue::Black);
        e->setWordWrap(false);
        e->setFontSize(size);
        e->setPosition(Vector3(x, y, 0));
        e->setHAlign(1);
        e->setVAlign(1);
        return e;
    }

    // Frames until the glyphs are rendered, then one drawn frame read back.
    void draw()
    {
        Font* font = gui->getDefaultFont();
        for (int i = 0; i < 2000; ++i) {
            gui->update();
            if (i > 2 && !font->renderingInBackground())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        gui->update();
        requestRedraw();
        ASSERT_TRUE(manager->renderFrame());
        rs->_endFrame();
        pixels.assign(size_t(kW) * kH * 4, 0);
        package->mainTarget->copyContentsToMemory(VORN::PixelBox(kW, kH, 1, VORN::PF_A8R8G8B8, pixels.data()));
    }

    void savePicture(const std::filesystem::path& file)
    {
        VORN::Image image;
        image.loadDynamicImage(pixels.data(), kW, kH, VORN::PF_A8R8G8B8);
        image.save(file.string());
    }
    // The picture drawn, kept for looking at in the folder KVTA_RENDER_PICTURES names (when set).
    void keepPicture(const std::string& name)
    {
        if (const char* keep = std::getenv("KVTA_RENDER_PICTURES"); keep && *keep)
            savePicture(std::filesystem::path(keep) / name);
    }

    int grey(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    }

    // Rows [top, bottom) of the picture as a binary PGM.
    void writeBand(const std::filesystem::path& file, uint32_t top, uint32_t bottom) const
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P5\n%u %u\n255\n", kW, bottom - top);
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = 0; x < kW; ++x)
                std::fputc(grey(x, y), f);
        std::fclose(f);
    }

    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<RenderManager> manager;
    RenderPackage* package = nullptr;
    std::unique_ptr<GUIManager> gui;
    std::vector<std::shared_ptr<TextBatch>> batches;
    std::vector<uint8_t> pixels;
};

using testsupport::withoutBlanks;

TEST_F(OverlayOcr, LabelsReadBackThroughTesseract)
{
    struct Row {
        const char* text;
        const char* language;
        float y;  // centre, world units up from the middle of the picture
    };
    const Row rows[] = {
        {"3F", "eng", 180},
        {"3-5F", "eng", 100},
        {"DBS1-67-3924-42", "eng", 20},
        {"非预制", "chi_sim", -60},
    };
    auto batch = viewBatch();
    for (const Row& r : rows)
        label(*batch, r.text, 0, r.y, 48);
    // The four steel grade symbols, apart so that each can be found.
    label(*batch, "\xEE\x94\xB0 \xEE\x94\xB1 \xEE\x94\xB2 \xEE\x94\xB3", 0, -150, 48);
    draw();
    keepPicture("overlay-labels.png");

    // Black ink where the labels are, white elsewhere.
    int ink = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            ink += grey(x, y) < 128;
    EXPECT_GT(ink, 2000);
    EXPECT_GT(grey(5, 5), 250);

    // Grade symbols: four separate marks, each with ink.
    {
        const auto top = static_cast<uint32_t>(kH / 2 + 150 - 40), bottom = static_cast<uint32_t>(kH / 2 + 150 + 40);
        std::vector<int> column(kW, 0);
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = 0; x < kW; ++x)
                column[x] += grey(x, y) < 128;
        int marks = 0;
        for (uint32_t x = 1; x < kW; ++x)
            marks += column[x] > 0 && column[x - 1] == 0;
        EXPECT_EQ(marks, 4);
    }

    if (!std::filesystem::exists("/usr/bin/tesseract"))
        GTEST_SKIP() << "tesseract-ocr is not installed";
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const auto centre = static_cast<uint32_t>(float(kH) / 2 - r.y);
        const auto file = dir.path() / "band.pgm";
        writeBand(file, centre - 38, centre + 38);
        std::string out;
        ASSERT_EQ(runProgram({"/usr/bin/tesseract", file.string(), "stdout", "-l", r.language, "--psm", "7"}, &out), 0)
            << out;
        EXPECT_EQ(withoutBlanks(out), r.text) << out;
    }
}

// A screen-fixed label sits in device space: centred in the picture at a size given in viewport
// heights, whatever the camera shows, and drawn in front of the scene.
TEST_F(OverlayOcr, ScreenLabelsKeepTheirPlaceAndSize)
{
    gui->onViewportResized(float(kW), float(kH));
    auto batch = gui->createBatch();
    batches.push_back(batch);
    batch->createRenderables();
    auto e = label(*batch, "3F", 0, 0, 0.25f);
    e->setSpaceMode(0);
    // The camera looks at a far corner of the world: the label does not move with it.
    package->setViewWindow(float(kW) * 10, float(kH) * 10);
    draw();
    keepPicture("overlay-screen.png");
    uint32_t left = kW, right = 0, top = kH, bottom = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            if (grey(x, y) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    // Cap height of the font is about 0.7 of the line height, a quarter of the picture's height.
    const float height = float(bottom - top + 1);
    EXPECT_GT(height, 0.5f * 0.25f * float(kH));
    EXPECT_LT(height, 0.25f * float(kH));
    EXPECT_NEAR(float(left + right) / 2, float(kW) / 2, 8);
    EXPECT_NEAR(float(top + bottom) / 2, float(kH) / 2, 12);
    // Upright, not mirrored.
    if (!std::filesystem::exists("/usr/bin/tesseract"))
        GTEST_SKIP() << "tesseract-ocr is not installed";
    TempDir dir;
    writeBand(dir.path() / "band.pgm", top - 20, bottom + 20);
    std::string out;
    ASSERT_EQ(runProgram({"/usr/bin/tesseract", (dir.path() / "band.pgm").string(), "stdout", "--psm", "7"}, &out), 0);
    EXPECT_EQ(withoutBlanks(out), "3F") << out;
}

// Hovered batches draw their glyphs tinted; frames and the background panel of an element come
// from the frame mesh.
TEST_F(OverlayOcr, HoverTintAndBackgroundPanel)
{
    auto plain = viewBatch();
    auto hovered = viewBatch();
    auto a = label(*plain, "\xE2\x96\xA0", -150, 0, 80);    // a solid square glyph
    auto b = label(*hovered, "\xE2\x96\xA0", 150, 0, 80);
    hovered->hovered = true;
    auto panel = label(*plain, "M", 0, -150, 40);
    panel->setShowBackground(true);
    panel->setContentMargin(8);
    panel->setFrameWidth(2);
    panel->setBackgroundColour(VORN::ColourValue(0, 0, 1, 1));
    draw();
    keepPicture("overlay-hover.png");
    const auto at = [&](float x, float y) {
        const uint8_t* p = &pixels[(size_t(float(kH) / 2 - y) * kW + size_t(float(kW) / 2 + x)) * 4];
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    const auto black = at(-150, 0);
    EXPECT_LT(black[0] + black[1] + black[2], 60);
    // Black text when hovered: (0.2, 0.749, 1).
    const auto tinted = at(150, 0);
    EXPECT_NEAR(tinted[0], 51, 12);
    EXPECT_NEAR(tinted[1], 191, 12);
    EXPECT_NEAR(tinted[2], 255, 12);
    // The blue panel shows round the letter.
    const float middle = -150 + (panel->bounds[1] + panel->bounds[3]) * 0.5f;
    const auto blue = at(panel->bounds[0] - 4, middle);
    EXPECT_LT(blue[0], 30);
    EXPECT_GT(blue[2], 220);
    // The letter is drawn over its panel.
    int ink = 0;
    for (float x = panel->bounds[0]; x < panel->bounds[2]; x += 1)
        for (float y = -150 + panel->bounds[1]; y < -150 + panel->bounds[3]; y += 1) {
            const auto c = at(x, y);
            ink += c[0] + c[1] + c[2] < 90;
        }
    EXPECT_GT(ink, 100);
}

}  // namespace
