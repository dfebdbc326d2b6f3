// The overlay font on a real OpenGL engine: the atlas texture array and its two text datablocks,
// the pixels that reach the texture, and the array growing by a page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/overlay/Font.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/Root.h"
#include "vorn/core/TextureManager.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace {

using namespace zel;

class FontGL : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        std::string why;
        if (!startHeadlessEngine(false, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        manager = makeRenderManager(nullptr);
    }

    void TearDown() override
    {
        font.reset();
        manager.reset();
        root.reset();
    }

    std::unique_ptr<RenderManager> manager;
    std::unique_ptr<Font> font;
};

TEST_F(FontGL, AtlasTextureAndTextDatablocks)
{
    font = std::make_unique<Font>(fontatlas::kDefaultFontFile, 32);
    HlmsDRDatablock* screen = font->getDatablock(0);
    HlmsDRDatablock* world = font->getDatablock(1);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(dr->getDRDatablock(font->textureName() + "_tex2d"), screen);
    EXPECT_EQ(dr->getDRDatablock(font->textureName() + "_tex3d"), world);
    EXPECT_EQ(screen->drawKind, 22);
    EXPECT_EQ(world->drawKind, 23);
    EXPECT_EQ(font->getDatablock(2), nullptr);

    const Font::GlyphInfo* stem = font->getGlyph('I');
    font->update();
    VORN::TexturePtr texture = VORN::TextureManager::getSingleton().getByName(font->textureName());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getDepth(), 1u);
    EXPECT_TRUE(screen->hasTexture());
    EXPECT_EQ(screen->textures[0].texture, texture);
    EXPECT_EQ(world->textures[0].texture, texture);

    // What the texture holds is the pixel copy: the two white pixels and the stem's inside.
    std::vector<uint8_t> back(256 * 256 * 4);
    texture->getBuffer()->blitToMemory(VORN::PixelBox(256, 256, 1, VORN::PF_A8R8G8B8, back.data()));
    EXPECT_EQ(back, font->pixels());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back[static_cast<size_t>(i)], 255);
    const int x = static_cast<int>(stem->uLeft * 256) + 1 + stem->width / 2;
    const int y = static_cast<int>(stem->vTop * 256) + 1 + stem->height / 2;
    EXPECT_GT(back[static_cast<size_t>((y * 256 + x) * 4 + 2)], 128);

    // A second page re-creates the array two deep, rebinds it and keeps page 0.
    for (uint32_t c = 0x4E00; c < 0x4E00 + 150; ++c)
        font->getGlyph(c);
    for (int i = 0; i < 2000 && (font->renderingInBackground() || i == 0); ++i) {
        font->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    font->update();
    VORN::TexturePtr grown = VORN::TextureManager::getSingleton().getByName(font->textureName());
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->getDepth(), font->pageCount());
    EXPECT_GE(font->pageCount(), 2u);
    EXPECT_EQ(screen->textures[0].texture, grown);
    EXPECT_EQ(world->textures[0].texture, grown);
}

}  // namespace
