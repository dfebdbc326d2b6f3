// The GUI half of the start page's previews: the atlas uploaded into a CEGUI texture and one
// image per preview cell.
#include <CEGUI/CEGUI.h>

#include "app/ProjectPreview.h"

namespace zel {

std::vector<std::string> loadProjectPreviews(const std::vector<std::string>& paths)
{
    CEGUI::System* gui = CEGUI::System::getSingletonPtr();
    if (!gui)
        return std::vector<std::string>(paths.size());
    PreviewAtlas atlas = buildPreviewAtlas(paths);
    atlas.names.resize(paths.size());
    if (atlas.cells.empty())
        return atlas.names;

    // The work area holds blue, green, red, alpha; the texture takes red, green, blue, alpha.
    for (size_t i = 0; i + 3 < atlas.workArea.size(); i += 4)
        std::swap(atlas.workArea[i], atlas.workArea[i + 2]);
    CEGUI::Renderer& renderer = *gui->getRenderer();
    const CEGUI::Sizef size(float(atlas.side), float(atlas.side));
    CEGUI::Texture* texture = renderer.isTextureDefined(PreviewAtlas::kGuiTextureName)
                                  ? &renderer.getTexture(PreviewAtlas::kGuiTextureName)
                                  : &renderer.createTexture(PreviewAtlas::kGuiTextureName);
    texture->loadFromMemory(atlas.workArea.data(), size, CEGUI::Texture::PF_RGBA);

    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    for (const PreviewAtlasCell& cell : atlas.cells) {
        auto* image = images.isDefined(cell.name)
                          ? static_cast<CEGUI::BasicImage*>(&images.get(cell.name))
                          : static_cast<CEGUI::BasicImage*>(&images.create("BasicImage", cell.name));
        image->setTexture(texture);
        image->setArea(CEGUI::Rectf(CEGUI::Vector2f(float(cell.left), float(cell.top)),
                                    CEGUI::Sizef(float(cell.width), float(cell.height))));
        image->setAutoScaled(CEGUI::ASM_Disabled);
    }
    return atlas.names;
}

}  // namespace zel
