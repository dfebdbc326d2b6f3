/*
 * Turns bar sketches into CEGUI images in two stages. First sketchImageOfBar chooses a picture and
 * guiImageFor reserves an area for it in an atlas; later copySlotPixels writes the pixels of the
 * reserved areas in one go. Between the two stages a slot holds plain pointers to the pictures, so
 * they have to stay alive until the copy is done. releaseSlot moves the slot's textures and images
 * to its free lists, and guiImageFor takes from these before it makes new ones. The slots share
 * nothing but the two name counters.
 */
#include "dialogs/ParmtabSketchImages.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "dxf/SketchImageSet.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/Image.h"
#include "vorn/core/TextureManager.h"
#include "vorn/gl/GL3PlusTextureManager.h"

namespace zel {

namespace {

// Process-wide counters of the names (a free image keeps its name).
int64_t& sketchGuiImageCounter()
{
    static int64_t counter = 0;
    return counter;
}

int64_t& sketchAtlasCounter()
{
    static int64_t counter = 0;
    return counter;
}

// Built by shifts, so the result does not depend on the byte order of the machine: 00 00 01 2C
// gives 300.
uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the JPEG segments from just behind the two-byte start marker, which the caller has already
// checked, up to the first frame header. The outputs are written only on success.
bool jpegHeaderSize(const unsigned char* p, size_t size, uint32_t& width, uint32_t& height)
{
    size_t i = 2;
    while (i + 4 <= size) {
        if (p[i] != 0xFF)
            return false;
        const unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone without a length field, so reading one here would take the
        // next marker's bytes for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the minimum of 2 and the
        // step of 2 + length. FF E0 00 10 at i = 2 gives 16 and moves i to 20.
        const size_t length = (size_t(p[i + 2]) << 8) | p[i + 3];
        if (length < 2)
            return false;
        // C4, C8 and CC lie within the range of the frame markers but carry no picture size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The loop condition vouches for four bytes only; the size ends at byte i + 8, behind
            // marker, length and one precision byte, with the height before the width.
            if (i + 9 > size || length < 7)
                return false;
            height = (uint32_t(p[i + 5]) << 8) | p[i + 6];
            width = (uint32_t(p[i + 7]) << 8) | p[i + 8];
            return true;
        }
        if (marker == 0xDA || marker == 0xD9)
            return false;  // image data before any frame header
        i += 2 + length;
    }
    return false;
}

}  // namespace

ParmtabSketchImages::ParmtabSketchImages() = default;

ParmtabSketchImages::~ParmtabSketchImages()
{
    // The GUI images and textures go with the GUI; here only the engine's are let go.
    if (VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr())
        for (Slot& slot : slots_)
            for (auto* list : {&slot.freeTextures, &slot.usedTextures})
                for (auto& texture : *list)
                    if (texture->engineTexture)
                        gui->removeEngineTexture(texture->name);
}

bool ParmtabSketchImages::encodedImageSize(const std::string& bytes, uint32_t& width, uint32_t& height)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach just to the end of the height: signature 8, chunk length 4, chunk type 4,
    // width 4, height 4.
    if (bytes.size() >= 24 && std::memcmp(p, kPngSignature, 8) == 0) {
        if (std::memcmp(p + 12, "IHDR", 4) != 0)
            return false;
        width = bigEndian32(p + 16);
        height = bigEndian32(p + 20);
        return true;
    }
    if (bytes.size() >= 4 && p[0] == 0xFF && p[1] == 0xD8)
        return jpegHeaderSize(p, bytes.size(), width, height);
    return false;
}

std::unique_ptr<VORN::Image> ParmtabSketchImages::decodeSketch(const std::string& bytes)
{
    uint32_t width = 0, height = 0;
    // The stated size is checked before loadFromMemory, so a picture wider or higher than an atlas
    // is refused without the cost of decoding it.
    if (bytes.empty() || !encodedImageSize(bytes, width, height) || width == 0 || height == 0 ||
        width > uint32_t(kAtlasSide) || height > uint32_t(kAtlasSide))
        return nullptr;
    auto image = std::make_unique<VORN::Image>();
    try {
        image->loadFromMemory(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return nullptr;
    }
    if (image->getWidth() == 0 || image->getHeight() == 0)
        return nullptr;
    return image;
}

// slotIndex must be 0 to 2. The renderer is asked only for a bar without stored bytes, and
// bar.sketchImage is the last resort when no picture came from either.
std::optional<ParmtabSketchImages::GuiImage> ParmtabSketchImages::sketchImageOfBar(int slotIndex, rebarInfo& bar,
                                                                                   const SketchImageSet* renderer)
{
    Slot& slot = slots_[size_t(slotIndex)];
    const VORN::Image* picture = nullptr;
    if (!bar.sketchPng.empty()) {
        if (auto decoded = decodeSketch(bar.sketchPng)) {
            picture = decoded.get();
            // Moving the pointer leaves the image where it is, so picture stays valid; the slot
            // now keeps it alive for copySlotPixels.
            slot.decoded.push_back(std::move(decoded));
        }
    } else if (renderer) {
        const auto found = renderer->images.find(bar.sketchIndex);
        if (found != renderer->images.end() && found->second && found->second->getWidth() > 0 &&
            found->second->getHeight() > 0)
            picture = found->second.get();
    }
    if (!picture) {
        if (!bar.sketchImage && !bar.sketchPng.empty())
            if (auto decoded = decodeSketch(bar.sketchPng))
                bar.sketchImage = std::shared_ptr<VORN::Image>(std::move(decoded));
        picture = bar.sketchImage.get();
    }
    if (!picture || picture->getWidth() == 0 || picture->getHeight() == 0)
        return std::nullopt;
    return guiImageFor(slotIndex, *picture);
}

// Three pictures of 300 x 200, 300 x 100 and 300 x 50 in an empty atlas: the first gets (0, 0),
// the second (300, 0). The third finds 40 pixels left in the row and starts a shelf at y = 200,
// the height of the tallest before it.
ParmtabSketchImages::Rect ParmtabSketchImages::placeInTexture(AtlasTexture& texture, int32_t width, int32_t height)
{
    const int32_t side = kAtlasSide;
    int32_t x = texture.cursorX;
    int32_t y = texture.shelfTop;
    const int32_t shelfBefore = texture.shelfTop;
    if (width > side - x) {
        y = texture.nextShelfTop;
        texture.shelfTop = y;
        x = 0;
    }
    if (width <= side && side - y >= height) {
        texture.nextShelfTop = std::max(texture.nextShelfTop, y + height);
        texture.cursorX = x + width;
        return {x, y, x + width, y + height};
    }
    // Back to the old shelf, whose cursorX is unchanged, so a smaller picture can still use the
    // rest of that row.
    texture.shelfTop = shelfBefore;
    return {};
}

std::unique_ptr<ParmtabSketchImages::AtlasTexture> ParmtabSketchImages::makeTexture()
{
    auto texture = std::make_unique<AtlasTexture>();
    texture->name = "GUI_ParmtabPhase_Ogt" + std::to_string(sketchAtlasCounter()++);
    const CEGUI::Sizef size{float(kAtlasSide), float(kAtlasSide)};
    if (VORN::TextureManager* textures = VORN::TextureManager::getSingletonPtr()) {
        try {
            texture->engineTexture =
                textures->createManual(texture->name, "public_resource_group", VORN::TEX_TYPE_2D, uint32_t(kAtlasSide),
                                       uint32_t(kAtlasSide), 0, VORN::PF_A8R8G8B8, VORN::TU_DYNAMIC, nullptr, true);
        } catch (const std::exception&) {
            texture->engineTexture.reset();
        }
    }
    // Without an engine texture, because there is no manager or creation threw, CEGUI's renderer
    // makes the texture itself. With neither a GUI system nor a renderer, texture stays null.
    CEGUI::Renderer* renderer = CEGUI::System::getSingletonPtr() ? CEGUI::System::getSingleton().getRenderer() : nullptr;
    if (VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr(); gui && texture->engineTexture) {
        auto* gl = dynamic_cast<VORN::GL3PlusTexture*>(texture->engineTexture.get());
        gui->showEngineTexture(texture->name, gl ? gl->getGLID() : 0u, size);
        texture->texture = renderer && renderer->isTextureDefined(texture->name) ? &renderer->getTexture(texture->name) : nullptr;
    } else if (renderer) {
        texture->texture = renderer->isTextureDefined(texture->name) ? &renderer->getTexture(texture->name)
                                                                     : &renderer->createTexture(texture->name, size);
    }
    return texture;
}

std::optional<ParmtabSketchImages::GuiImage> ParmtabSketchImages::guiImageFor(int slotIndex, const VORN::Image& image)
{
    Slot& slot = slots_[size_t(slotIndex)];
    GuiImage record;
    // A reused record brings its name and CEGUI image along, so the counter advances only when the
    // free list is empty.
    if (!slot.freeImages.empty()) {
        record = slot.freeImages.back();
        slot.freeImages.pop_back();
    } else {
        record.name = "GUI_ParmtabPhase_" + std::to_string(slotIndex) + "_" + std::to_string(sketchGuiImageCounter()++);
        if (CEGUI::ImageManager* images = CEGUI::ImageManager::getSingletonPtr())
            record.image = images->isDefined(record.name)
                               ? static_cast<CEGUI::BasicImage*>(&images->get(record.name))
                               : static_cast<CEGUI::BasicImage*>(&images->create("BasicImage", record.name));
    }
    record.texture = nullptr;
    record.source = nullptr;
    const int32_t w = int32_t(image.getWidth()), h = int32_t(image.getHeight());
    Rect area;
    // Only the newest atlas is tried; gaps left in earlier ones stay unused until the slot is
    // released.
    if (!slot.usedTextures.empty())
        area = placeInTexture(*slot.usedTextures.back(), w, h);
    if (area.empty()) {
        if (!slot.freeTextures.empty()) {
            slot.usedTextures.push_back(std::move(slot.freeTextures.back()));
            slot.freeTextures.pop_back();
        } else {
            slot.usedTextures.push_back(makeTexture());
        }
        area = placeInTexture(*slot.usedTextures.back(), w, h);
    }
    // Even a fresh atlas could not take it, so the GUI image goes back to the free list instead of
    // being lost.
    if (area.empty()) {
        slot.freeImages.push_back(record);
        return std::nullopt;
    }
    record.texture = slot.usedTextures.back().get();
    // Only the address is kept: the caller's image must outlive the copy in copySlotPixels.
    record.source = &image;
    record.area = area;
    if (record.image) {
        record.image->setTexture(record.texture->texture);
        record.image->setArea(CEGUI::Rectf(float(area.left), float(area.top), float(area.right), float(area.bottom)));
        record.image->setAutoScaled(CEGUI::ASM_Disabled);
    }
    slot.usedImages.push_back(record);
    return record;
}

void ParmtabSketchImages::copySlotPixels(int slotIndex, bool freeDecoded)
{
    Slot& slot = slots_[size_t(slotIndex)];
    // Grouped by atlas so that each is locked once. The pointers into usedImages hold because that
    // list does not change during the copy.
    std::map<AtlasTexture*, std::vector<const GuiImage*>> byTexture;
    for (const GuiImage& image : slot.usedImages)
        if (image.texture && image.source)
            byTexture[image.texture].push_back(&image);
    const size_t side = size_t(kAtlasSide);
    for (auto& [texture, images] : byTexture) {
        // The whole texture is written again: what is not in use now is not kept.
        texture->pixels.assign(side * side, 0u);
        for (const GuiImage* image : images) {
            const VORN::Image& source = *image->source;
            for (uint32_t i = 0; i < source.getHeight(); ++i)
                for (uint32_t j = 0; j < source.getWidth(); ++j) {
                    VORN::ColourValue colour = source.getColourAt(j, i, 0);
                    // Only red decides: white (red 1) becomes fully transparent, black (red 0)
                    // opaque, and a red of 0.25 gives alpha 0.75.
                    colour.a = 1.0f - colour.r;
                    texture->pixels[size_t(image->area.top + int32_t(i)) * side + size_t(image->area.left + int32_t(j))] =
                        colour.getAsARGB();
                }
        }
        if (texture->engineTexture) {
            VORN::HardwarePixelBuffer* buffer = texture->engineTexture->getBuffer(0, 0);
            // A discarding lock gives up the old contents, which is why all rows are written, not
            // just the areas in use.
            const VORN::PixelBox& box =
                buffer->lock(VORN::Box(0, 0, uint32_t(side), uint32_t(side)), VORN::HardwarePixelBuffer::HBL_DISCARD);
            auto* out = static_cast<uint32_t*>(box.data);
            // Copied row by row because rowPitch, counted in pixels here, may be larger than the
            // atlas side.
            for (size_t row = 0; row < side; ++row)
                std::memcpy(out + row * box.rowPitch, texture->pixels.data() + row * side, side * sizeof(uint32_t));
            buffer->unlock();
        }
    }
    if (freeDecoded) {
        // The sources are cleared before their pictures are destroyed. Pictures owned by the
        // renderer or the bar keep theirs.
        for (GuiImage& image : slot.usedImages)
            for (const auto& decoded : slot.decoded)
                if (image.source == decoded.get())
                    image.source = nullptr;
        slot.decoded.clear();
    }
}

// Records handed out earlier are stale after this, since their CEGUI images may next show another
// picture.
void ParmtabSketchImages::releaseSlot(int slotIndex)
{
    Slot& slot = slots_[size_t(slotIndex)];
    if (!slot.freeTextures.empty()) {
        AtlasTexture& last = *slot.freeTextures.back();
        last.cursorX = last.shelfTop = last.nextShelfTop = 0;
    }
    for (auto& texture : slot.usedTextures) {
        // Packing starts from the top left corner again; the old pixels stay until the next copy
        // overwrites them.
        texture->cursorX = texture->shelfTop = texture->nextShelfTop = 0;
        slot.freeTextures.push_back(std::move(texture));
    }
    slot.usedTextures.clear();
    slot.decoded.clear();
    for (GuiImage& image : slot.usedImages) {
        image.source = nullptr;
        slot.freeImages.push_back(image);
    }
    slot.usedImages.clear();
}

}  // namespace zel
