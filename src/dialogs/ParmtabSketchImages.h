// Bar sketch pictures of the parsing dialog as GUI images: each picture is packed into a shared
// 640 x 640 ARGB texture (shelves, left to right, top to bottom) and its pixels copied there with
// the white background made transparent (alpha = 1 - red). Three independent slots (0 page 1,
// 1 and 2 the page-3 lists); textures and GUI images are reused through free lists and never
// destroyed while the owner lives. Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CEGUI {
class BasicImage;
class Texture;
}  // namespace CEGUI

namespace VORN {
class Image;
class Texture;
}  // namespace VORN

namespace zel {

struct SketchImageSet;
struct rebarInfo;

class ParmtabSketchImages {
public:
    static constexpr int32_t kAtlasSide = 640;
    static constexpr int kSlotCount = 3;

    // An atlas texture with its shelf-packing state (pixels) and the pixels last copied into it
    // (0xAARRGGBB, row by row), which the engine texture receives in one discarding write.
    struct AtlasTexture {
        std::string name;
        CEGUI::Texture* texture = nullptr;
        std::shared_ptr<VORN::Texture> engineTexture;
        int32_t cursorX = 0, shelfTop = 0, nextShelfTop = 0;
        std::vector<uint32_t> pixels;
    };
    struct Rect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool empty() const { return left == right; }
        bool operator==(const Rect&) const = default;
    };
    // A GUI image, the atlas it lies in and its pixel source (not owned).
    struct GuiImage {
        CEGUI::BasicImage* image = nullptr;
        std::string name;
        AtlasTexture* texture = nullptr;
        const VORN::Image* source = nullptr;
        Rect area;
    };

    ParmtabSketchImages();
    ~ParmtabSketchImages();
    ParmtabSketchImages(const ParmtabSketchImages&) = delete;
    ParmtabSketchImages& operator=(const ParmtabSketchImages&) = delete;

    // The GUI image of a bar's sketch: its stored picture, else the renderer's image of its sketch
    // index, else its cached picture; null when there is none or it does not fit an atlas.
    std::optional<GuiImage> sketchImageOfBar(int slot, rebarInfo& bar, const SketchImageSet* renderer);
    // Shelf packing of a w x h picture; an empty rectangle when it does not fit.
    static Rect placeInTexture(AtlasTexture& texture, int32_t width, int32_t height);
    std::optional<GuiImage> guiImageFor(int slot, const VORN::Image& image);
    // Writes every in-use picture of the slot into its atlas (each atlas written once, whole);
    // with freeDecoded the pictures decoded for the slot go afterwards.
    void copySlotPixels(int slot, bool freeDecoded);
    // Every texture and GUI image of the slot free again, its decoded pictures gone.
    void releaseSlot(int slot);

    // The width and height a PNG or JPEG header states, read without decoding; false for other
    // or broken data.
    static bool encodedImageSize(const std::string& bytes, uint32_t& width, uint32_t& height);
    // Decodes stored picture bytes after their header has shown a size within one atlas; null
    // for larger, empty, unknown or broken pictures.
    static std::unique_ptr<VORN::Image> decodeSketch(const std::string& bytes);

    // ---- state (for the tests) ---------------------------------------------------------------------
    const std::vector<std::unique_ptr<AtlasTexture>>& texturesInUse(int slot) const { return slots_[size_t(slot)].usedTextures; }
    const std::vector<std::unique_ptr<AtlasTexture>>& freeTextures(int slot) const { return slots_[size_t(slot)].freeTextures; }
    const std::vector<GuiImage>& imagesInUse(int slot) const { return slots_[size_t(slot)].usedImages; }
    const std::vector<GuiImage>& freeImages(int slot) const { return slots_[size_t(slot)].freeImages; }
    size_t decodedCount(int slot) const { return slots_[size_t(slot)].decoded.size(); }

private:
    struct Slot {
        std::vector<std::unique_ptr<AtlasTexture>> freeTextures, usedTextures;
        std::vector<GuiImage> freeImages, usedImages;
        std::vector<std::unique_ptr<VORN::Image>> decoded;
    };
    std::unique_ptr<AtlasTexture> makeTexture();
    std::array<Slot, kSlotCount> slots_;
};

}  // namespace zel
