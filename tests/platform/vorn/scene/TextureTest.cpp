#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Exception.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"
#include "vorn/core/TextureManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/core/null/NullRenderSystem.h"
#include "vorn/core/null/NullTextureManager.h"

using namespace VORN;

namespace {

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.loadPlugin("RenderNull"));
        root.setRenderSystem(root.getAvailableRenderers().front());
        root.initialise(false);
        ASSERT_NE(TextureManager::getSingletonPtr(), nullptr);
    }

    static const std::vector<uint8_t>& pixels(const TexturePtr& texture, size_t mip = 0)
    {
        return static_cast<NullPixelBuffer*>(texture->getBuffer(0, mip))->data();
    }

    Root root;
    TextureManager& textures() { return TextureManager::getSingleton(); }
};

TEST_F(TextureTest, LockedPixelsAreKept)
{
    TexturePtr tex = textures().createManual("previewTextur", "General", TEX_TYPE_2D, 4, 2, 0, PF_A8R8G8B8,
                                             TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    EXPECT_EQ(textures().getByName("previewTextur"), tex);
    HardwarePixelBuffer* buffer = tex->getBuffer();
    EXPECT_EQ(buffer->getSizeInBytes(), 32u);
    auto* p = static_cast<uint8_t*>(buffer->lock(HardwarePixelBuffer::HBL_DISCARD));
    for (int i = 0; i < 32; ++i)
        p[i] = static_cast<uint8_t>(i);
    EXPECT_THROW(buffer->lock(HardwarePixelBuffer::HBL_DISCARD), Exception);
    buffer->unlock();
    EXPECT_THROW(buffer->unlock(), Exception);
    EXPECT_EQ(pixels(tex)[31], 31);

    // A box lock addresses its corner; rows keep the surface's pitch.
    const PixelBox& box = buffer->lock(Box(1, 1, 3, 2), HardwarePixelBuffer::HBL_NORMAL);
    EXPECT_EQ(box.rowPitch, 4u);
    EXPECT_EQ(box.getTopLeftFrontPixelPtr(), pixels(tex).data() + (4 + 1) * 4);
    buffer->unlock();
    EXPECT_THROW(buffer->lock(Box(3, 0, 5, 1), HardwarePixelBuffer::HBL_NORMAL), Exception);
    EXPECT_FALSE(buffer->isLocked());
}

TEST_F(TextureTest, BlitsConvertTheByteOrder)
{
    TexturePtr tex = textures().createManual("t", "General", TEX_TYPE_2D, 2, 1, 0, PF_A8R8G8B8, TU_DEFAULT);
    uint8_t rgba[] = {10, 20, 30, 40, 50, 60, 70, 80};  // R, G, B, A per pixel
    tex->getBuffer()->blitFromMemory(PixelBox(2, 1, 1, PF_BYTE_RGBA, rgba));
    // Format 12 keeps B, G, R, A in memory.
    EXPECT_EQ(pixels(tex), (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));

    uint8_t back[8] = {};
    tex->getBuffer()->blitToMemory(PixelBox(2, 1, 1, PF_BYTE_RGBA, back));
    EXPECT_EQ(std::memcmp(back, rgba, 8), 0);
    EXPECT_THROW(tex->getBuffer()->blitFromMemory(PixelBox(1, 1, 1, PF_BYTE_RGBA, rgba)), Exception);
}

TEST_F(TextureTest, ArraySlicesAndMipLevels)
{
    TexturePtr array = textures().createManual("atlas", "General", TEX_TYPE_2D_ARRAY, 4, 4, 3, 0, PF_A8,
                                               TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    EXPECT_EQ(array->getDepth(), 3u);
    HardwarePixelBuffer* buffer = array->getBuffer();
    const PixelBox& slice = buffer->lock(Box(0, 0, 2, 4, 4, 3), HardwarePixelBuffer::HBL_DISCARD);
    std::memset(slice.getTopLeftFrontPixelPtr(), 0xFF, 16);
    buffer->unlock();
    EXPECT_EQ(pixels(array)[31], 0);
    EXPECT_EQ(pixels(array)[32], 0xFF);
    EXPECT_EQ(pixels(array)[47], 0xFF);

    // An 8 x 8 texture has mip levels down to 1 x 1 and no further.
    TexturePtr mipped = textures().createManual("m", "General", TEX_TYPE_2D, 8, 8, 20, PF_L8, TU_DEFAULT);
    EXPECT_EQ(mipped->getNumMipmaps(), 3u);
    EXPECT_EQ(mipped->getBuffer(0, 3)->getWidth(), 1u);
    EXPECT_THROW(mipped->getBuffer(0, 4), Exception);
    EXPECT_THROW(mipped->getBuffer(1, 0), Exception);
}

TEST_F(TextureTest, NamesSizesAndFormatsAreChecked)
{
    TexturePtr tex = textures().createManual("a", "General", TEX_TYPE_2D, 2, 2, 0, PF_L8, TU_DEFAULT);
    EXPECT_THROW(textures().createManual("a", "General", TEX_TYPE_2D, 2, 2, 0, PF_L8, TU_DEFAULT), Exception);
    EXPECT_THROW(textures().createManual("b", "General", TEX_TYPE_2D, 0, 2, 0, PF_L8, TU_DEFAULT), Exception);
    EXPECT_THROW(textures().createManual("c", "General", TEX_TYPE_2D, 2, 2, 0, PF_UNKNOWN, TU_DEFAULT), Exception);
    textures().remove("a");
    EXPECT_EQ(textures().getByName("a"), nullptr);
    EXPECT_EQ(tex->getWidth(), 2u);  // the holder keeps it
    textures().remove("not there");
    EXPECT_EQ(textures().getNumTextures(), 0u);
}

TEST_F(TextureTest, RenderTargetTexturesShowWhatWasClearedIntoThem)
{
    TexturePtr tex = textures().createManual("rendpackage_Texture_1", "General", TEX_TYPE_2D, 16, 16, 0,
                                             PF_A8R8G8B8, TU_RENDERTARGET);
    RenderTexture* target = tex->getBuffer()->getRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->requiresTextureFlipping());
    EXPECT_EQ(target->getWidth(), 16u);
    Viewport* left = target->addViewport(0, 0, 0.5f, 1);
    left->clear(FBT_COLOUR | FBT_DEPTH | FBT_STENCIL, ColourValue(1, 0, 0, 1));

    std::vector<uint8_t> picture(16 * 16 * 4);
    target->copyContentsToMemory(PixelBox(16, 16, 1, PF_BYTE_RGBA, picture.data()));
    const auto at = [&](int x, int y) {
        const uint8_t* p = &picture[(y * 16 + x) * 4];
        return std::vector<uint8_t>(p, p + 4);
    };
    EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(7, 15), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(8, 0), (std::vector<uint8_t>{0, 0, 0, 0}));

    TexturePtr plain = textures().createManual("plain", "General", TEX_TYPE_2D, 4, 4, 0, PF_L8, TU_DEFAULT);
    EXPECT_EQ(plain->getBuffer()->getRenderTarget(), nullptr);
}

TEST_F(TextureTest, WindowPictureIsItsClearColour)
{
    RenderWindow* window = root.createRenderWindow("w", 3, 2, false);
    window->addViewport()->clear(FBT_COLOUR, ColourValue(0, 0, 1, 1));
    std::vector<uint8_t> picture(3 * 2 * 3);
    window->copyContentsToMemory(PixelBox(3, 2, 1, PF_R8G8B8, picture.data()));  // B, G, R in memory
    EXPECT_EQ(picture[0], 255);
    EXPECT_EQ(picture[2], 0);
    EXPECT_EQ(picture[15], 255);
    EXPECT_THROW(window->copyContentsToMemory(PixelBox(2, 2, 1, PF_R8G8B8, picture.data())), Exception);
}

}  // namespace
