// The image registry of the Varkon parsing dialog: the sketch thumbnails of other dialogs (the
// custom bar list) registered by set number and uploaded as one RGBA texture per set.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dialogs/GUI_ParmtabPhase.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Image.h"

namespace zel {

namespace {

// Holds one set between registration and upload. entries is the list waiting for the next commit,
// while defined remembers what the GUI already knows, so clearing entries does not lose track of
// images that still have to be destroyed.
struct ParmtabImageSet {
    std::vector<std::pair<std::string, std::shared_ptr<VORN::Image>>> entries;
    // Names the last commit defined, destroyed when a commit no longer holds them.
    std::vector<std::string> defined;
    // Not reset when the set is cleared, so a name is not handed out twice. After three images in
    // set 2 and a clear, the next one is ParmtabImageSet2_3.
    int nextNumber = 0;
};

std::map<int, ParmtabImageSet>& parmtabImageSets()
{
    static std::map<int, ParmtabImageSet> sets;
    return sets;
}

std::string parmtabTextureName(int set)
{
    return "ParmtabImageSet" + std::to_string(set);
}

}  // namespace

void GUI_ParmtabPhase::clearImageSet(int set)
{
    // Only the waiting list is emptied. The GUI images stay usable until the next commit compares
    // the names and destroys the dropped ones.
    parmtabImageSets()[set].entries.clear();
}

std::string GUI_ParmtabPhase::addImage(int set, const std::shared_ptr<VORN::Image>& image)
{
    // Indexing the map creates an empty set for a number not seen before. A null image still
    // receives a name here, and the commit passes over it.
    ParmtabImageSet& s = parmtabImageSets()[set];
    const std::string name = parmtabTextureName(set) + "_" + std::to_string(s.nextNumber++);
    s.entries.emplace_back(name, image);
    return name;
}

bool GUI_ParmtabPhase::commitImageSet(int set, bool /*flag*/)
{
    CEGUI::System* gui = CEGUI::System::getSingletonPtr();
    ParmtabImageSet& s = parmtabImageSets()[set];
    if (!gui)
        return false;
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    std::vector<std::string> keep;
    // The images are stacked in one column: the widest gives the width and the heights add up.
    // Images of 64x32 and 48x20 make a 64x52 texture, the second starting at row 32.
    uint32_t width = 1, height = 0;
    for (const auto& [name, image] : s.entries)
        if (image) {
            width = std::max(width, image->getWidth());
            height += image->getHeight();
        }
    for (const std::string& name : s.defined)
        if (std::none_of(s.entries.begin(), s.entries.end(), [&](const auto& e) { return e.first == name; }) &&
            images.isDefined(name))
            images.destroy(name);
    s.defined.clear();
    if (s.entries.empty() || height == 0)
        return false;

    // RGBA rows; every source format goes through its colour read-out.
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    uint32_t top = 0;
    std::vector<std::pair<std::string, CEGUI::Rectf>> areas;
    for (const auto& [name, image] : s.entries) {
        if (!image)
            continue;
        for (uint32_t y = 0; y < image->getHeight(); ++y)
            for (uint32_t x = 0; x < image->getWidth(); ++x) {
                const VORN::ColourValue c = image->getColourAt(x, y, 0);
                // The offset uses the width of the whole texture, not of the image, so a narrower
                // image leaves the white fill to its right.
                uint8_t* p = &pixels[(size_t(top + y) * width + x) * 4];
                // Adding 0.5 rounds to nearest instead of truncating: 0.5 becomes 128.
                p[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
                p[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
                p[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
                p[3] = 255;
            }
        areas.emplace_back(name, CEGUI::Rectf(CEGUI::Vector2f(0, float(top)),
                                              CEGUI::Sizef(float(image->getWidth()), float(image->getHeight()))));
        top += image->getHeight();
    }
    CEGUI::Renderer& renderer = *gui->getRenderer();
    const std::string textureName = parmtabTextureName(set);
    // The texture of an earlier commit is reloaded under its name, because creating a second one
    // with the same name would fail.
    CEGUI::Texture* texture = renderer.isTextureDefined(textureName) ? &renderer.getTexture(textureName)
                                                                     : &renderer.createTexture(textureName);
    texture->loadFromMemory(pixels.data(), CEGUI::Sizef(float(width), float(height)), CEGUI::Texture::PF_RGBA);
    for (const auto& [name, area] : areas) {
        auto* image = images.isDefined(name) ? static_cast<CEGUI::BasicImage*>(&images.get(name))
                                             : static_cast<CEGUI::BasicImage*>(&images.create("BasicImage", name));
        image->setTexture(texture);
        image->setArea(area);
        // The images are drawn at their pixel size, whatever the display resolution.
        image->setAutoScaled(CEGUI::ASM_Disabled);
        s.defined.push_back(name);
    }
    return true;
}

}  // namespace zel
