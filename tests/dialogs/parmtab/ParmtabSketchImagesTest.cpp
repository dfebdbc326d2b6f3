// The bar sketch atlas of the parsing dialog: shelf packing, pictures too large for an atlas,
// the transparent background of the copied pixels (PNGs written by python3-pil), the size check
// of stored bytes before decoding, and the reuse of textures and GUI images after a release.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ParmtabDialogFixture.h"
#include "TestSupport.h"
#include "dialogs/ParmtabSketchImages.h"
#include "dxf/SketchImageSet.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Image.h"

namespace zel {
namespace {

using Atlas = ParmtabSketchImages;
using Rect = ParmtabSketchImages::Rect;
using parmtabtest::pilPng;

// Fresh single-channel picture of the given size. The tests that use it look at placement, names
// and source pointers, so its pixel content is never checked; 0 x 0 serves as an empty picture.
std::shared_ptr<VORN::Image> blankImage(uint32_t w, uint32_t h)
{
    auto image = std::make_shared<VORN::Image>();
    image->create(w, h, VORN::PF_L8);
    return image;
}

TEST(ParmtabSketchAtlas, ShelfPacking)
{
    // One texture serves all the cases, so their order matters: each expected place depends on the
    // shelf left by the ones before. Rectangles are left, top, right, bottom with the last two
    // exclusive, so 540 x 390 placed at (100, 200) ends at (640, 590) and fills its shelf to the
    // right edge. An all-zero rectangle means the picture was not placed.
    Atlas::AtlasTexture texture;
    struct Case {
        int32_t w, h;
        Rect rect;
    } cases[] = {
        {300, 200, {0, 0, 300, 200}},
        {300, 100, {300, 0, 600, 100}},
        {100, 50, {0, 200, 100, 250}},  // 100 > 640 - 600: a new shelf at 200
        {540, 390, {100, 200, 640, 590}},
        {10, 60, {}},                    // the shelf at 590 is 50 high: no room
        {10, 50, {0, 590, 10, 640}},
        {641, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(Atlas::placeInTexture(texture, c.w, c.h), c.rect);
    }
    EXPECT_EQ(texture.shelfTop, 590) << "a failed placing keeps the shelf";
}

TEST(ParmtabSketchAtlas, TooLargeForAnAtlasAndReuseAfterRelease)
{
    Atlas atlas;
    auto a = blankImage(300, 200), b = blankImage(300, 100), wide = blankImage(700, 10);
    const auto first = atlas.guiImageFor(1, *a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->area, (Rect{0, 0, 300, 200}));
    // This one fits beside the first in the same texture, 300 + 300 being within 640. The second
    // texture counted below therefore comes from the refused 700-wide picture.
    ASSERT_TRUE(atlas.guiImageFor(1, *b));
    EXPECT_FALSE(atlas.guiImageFor(1, *wide));
    EXPECT_EQ(atlas.freeImages(1).size(), 1u) << "the GUI image goes back";
    EXPECT_EQ(atlas.texturesInUse(1).size(), 2u) << "the texture taken for the attempt stays";
    EXPECT_EQ(atlas.imagesInUse(1).size(), 2u);
    const std::string freeName = atlas.freeImages(1).back().name;

    // Releasing moves everything to the slot's free lists: both textures, and the two images in
    // use joining the one already free, which makes three.
    atlas.releaseSlot(1);
    EXPECT_TRUE(atlas.texturesInUse(1).empty());
    EXPECT_EQ(atlas.freeTextures(1).size(), 2u);
    EXPECT_EQ(atlas.freeImages(1).size(), 3u);
    const auto again = atlas.guiImageFor(1, *b);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->area, (Rect{0, 0, 300, 100})) << "a reused texture starts empty";
    EXPECT_EQ(atlas.freeImages(1).size(), 2u) << "a free GUI image is taken first";
    // Slot 2 does not draw on what slot 1 has free: it makes its own image and texture, and the
    // slot number in the image name keeps the names apart.
    const auto fresh = atlas.guiImageFor(2, *b);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->name, freeName);
    EXPECT_EQ(fresh->name.rfind("GUI_ParmtabPhase_2_", 0), 0u) << fresh->name;
    EXPECT_NE(atlas.texturesInUse(2).front()->name, atlas.freeTextures(1).front()->name);
}

TEST(ParmtabSketchAtlas, WhiteBecomesTransparentRedKeepsItsColour)
{
    testsupport::TempDir dir;
    rebarInfo black, white, red;
    black.sketchPng = pilPng(dir, 30, 20, "black");
    white.sketchPng = pilPng(dir, 10, 10, "white");
    red.sketchPng = pilPng(dir, 5, 5, "#ff0000");
    Atlas atlas;
    const auto k = atlas.sketchImageOfBar(0, black, nullptr);
    const auto w = atlas.sketchImageOfBar(0, white, nullptr);
    const auto r = atlas.sketchImageOfBar(0, red, nullptr);
    ASSERT_TRUE(k && w && r);
    // The three pictures stand side by side on the first shelf: black at x 0 to 30, white 30 to
    // 40, red 40 to 45. The pixel probes further down rely on these places.
    EXPECT_EQ(w->area, (Rect{30, 0, 40, 10}));
    EXPECT_EQ(atlas.decodedCount(0), 3u);
    // The decoded pictures are held until this copy and dropped by it, so the count falls from 3
    // to 0.
    atlas.copySlotPixels(0, true);
    EXPECT_EQ(atlas.decodedCount(0), 0u);
    const auto& pixels = atlas.texturesInUse(0).front()->pixels;
    ASSERT_EQ(pixels.size(), size_t(640 * 640));
    // Pixels are stored row by row, 640 to a row, with alpha in the top byte.
    auto at = [&](int x, int y) { return pixels[size_t(y) * 640 + size_t(x)]; };
    EXPECT_EQ(at(0, 0), 0xFF000000u) << "opaque black";
    EXPECT_EQ(at(29, 19), 0xFF000000u);
    EXPECT_EQ(at(35, 5) >> 24, 0u) << "transparent white";
    EXPECT_EQ(at(42, 2), 0x00FF0000u) << "transparent red";
    EXPECT_EQ(at(100, 100), 0u) << "outside every picture";
}

TEST(ParmtabSketchAtlas, StoredBytesAreSizedBeforeDecoding)
{
    testsupport::TempDir dir;
    const std::string wide = pilPng(dir, 700, 10, "black");
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(Atlas::encodedImageSize(wide, w, h));
    EXPECT_EQ(w, 700u);
    EXPECT_EQ(h, 10u);
    // The size was read without trouble, so the refusal comes from the width: 700 is over the 640
    // of an atlas texture, while exactly 640 x 640 is still accepted.
    EXPECT_EQ(Atlas::decodeSketch(wide), nullptr);
    EXPECT_NE(Atlas::decodeSketch(pilPng(dir, 640, 640, "white")), nullptr);

    // A header that claims 30000 x 30000 over no data is refused from the header alone.
    std::string huge = testsupport::hexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 75 30 00 00 75 30 08 02 00 00 00");
    ASSERT_TRUE(Atlas::encodedImageSize(huge, w, h));
    EXPECT_EQ(w, 30000u);
    EXPECT_EQ(Atlas::decodeSketch(huge), nullptr);

    // Each entry must give a null picture. The PNG cut at 20 bytes ends after the width, before
    // the height; the one cut at 40 keeps its whole 33-byte signature and header, so its size is
    // readable but the pixel data is missing.
    struct Bad {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"text", "not a picture at all, long enough"},
        {"truncated png", wide.substr(0, 20)},
        {"broken body", pilPng(dir, 20, 20, "black").substr(0, 40)},
        {"jpeg without a frame", testsupport::hexBytes("FF D8 FF DA 00 02 FF D9")},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(Atlas::decodeSketch(b.bytes), nullptr);
    }
    // A JPEG's frame header gives its size.
    std::string jpeg = testsupport::hexBytes("FF D8 FF E0 00 04 00 00 FF C0 00 0B 08 00 0A 01 2C 01 01 11 00");
    ASSERT_TRUE(Atlas::encodedImageSize(jpeg, w, h));
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 10u);

    // A bar with broken bytes and no renderer has no picture.
    rebarInfo bar;
    bar.sketchPng = huge;
    Atlas atlas;
    EXPECT_FALSE(atlas.sketchImageOfBar(0, bar, nullptr));
    // A failed decode leaves the bar's cached picture unset.
    EXPECT_EQ(bar.sketchImage, nullptr);
}

TEST(ParmtabSketchAtlas, RendererImagesAndCachedPictures)
{
    SketchImageSet renderer;
    renderer.images[7] = blankImage(40, 20);
    // Index 8 exists in the renderer but holds an empty picture, which must count as no picture,
    // just like a missing one.
    renderer.images[8] = blankImage(0, 0);
    Atlas atlas;
    rebarInfo bar;
    bar.sketchIndex = 7;
    const auto shown = atlas.sketchImageOfBar(0, bar, &renderer);
    ASSERT_TRUE(shown);
    // Compared by address: the atlas entry refers to the renderer's own picture, not to a copy.
    EXPECT_EQ(shown->source, renderer.images[7].get());
    bar.sketchIndex = 8;
    EXPECT_FALSE(atlas.sketchImageOfBar(0, bar, &renderer));
    bar.sketchIndex = -1;
    EXPECT_FALSE(atlas.sketchImageOfBar(0, bar, nullptr)) << "no bytes, no renderer";
    // With a picture already on the bar, neither stored bytes nor a renderer is needed.
    bar.sketchImage = blankImage(8, 8);
    const auto cached = atlas.sketchImageOfBar(0, bar, nullptr);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->source, bar.sketchImage.get());
}

}  // namespace
}  // namespace zel
