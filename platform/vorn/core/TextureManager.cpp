/*
 * Registers textures by name and leaves making them to the backend's createTextureImpl. A request
 * is checked and its mip count clamped before the backend is called, and the result enters the map
 * only afterwards, so a failed creation leaves no entry behind. The map shares ownership with the
 * callers.
 */
#include "vorn/core/TextureManager.h"

#include "vorn/core/Exception.h"
#include "vorn/core/PixelUtil.h"

namespace VORN {

TextureManager::~TextureManager() = default;

TexturePtr TextureManager::createManual(const std::string& name, const std::string& group, TextureType texType,
                                        uint32_t width, uint32_t height, uint32_t depth, int numMipmaps,
                                        PixelFormat format, int usage, void* /*loader*/, bool hwGammaCorrection,
                                        uint32_t fsaa, const std::string& /*fsaaHint*/, bool /*explicitResolve*/,
                                        bool /*shareableDepthBuffer*/)
{
    // The name is tested first because the assignment to the map further down would silently
    // replace an existing entry.
    if (mTextures.count(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "Resource with the name " + name + " already exists.",
                    "TextureManager::createManual");
    if (width == 0 || height == 0 || depth == 0)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Texture " + name + " has a zero size", "TextureManager::createManual");
    if (!PixelUtil::isKnown(format))
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS,
                    "Texture " + name + ": pixel format " + std::to_string(static_cast<int>(format)) +
                        " is not supported",
                    "TextureManager::createManual");
    // Mip levels past 1 x 1 do not exist.
    uint32_t levels = numMipmaps < 0 ? 0u : static_cast<uint32_t>(numMipmaps);
    // Counts how often the larger side can be halved before it reaches 1: 256 x 64 goes 128, 64,
    // 32, 16, 8, 4, 2, 1 and gives 8 levels below the base. A 1 x 1 texture gives 0.
    uint32_t largest = std::max(width, height);
    uint32_t maxLevels = 0;
    while (largest > 1) {
        largest >>= 1;
        ++maxLevels;
    }
    // A request for 20 levels on a 256 x 64 texture ends up as 8; a negative request has already
    // become 0.
    levels = std::min(levels, maxLevels);
    TexturePtr texture = createTextureImpl(name, group, texType, width, height, depth, levels, format,
                                           static_cast<unsigned>(usage), hwGammaCorrection, fsaa);
    mTextures[name] = texture;
    return texture;
}

TexturePtr TextureManager::createManual(const std::string& name, const std::string& group, TextureType texType,
                                        uint32_t width, uint32_t height, int numMipmaps, PixelFormat format, int usage,
                                        void* loader, bool hwGammaCorrection, uint32_t fsaa,
                                        const std::string& fsaaHint, bool explicitResolve, bool shareableDepthBuffer)
{
    // Depth 1 passes the zero-size check and stands for a single slice, so both overloads share
    // one set of checks.
    return createManual(name, group, texType, width, height, 1, numMipmaps, format, usage, loader, hwGammaCorrection,
                        fsaa, fsaaHint, explicitResolve, shareableDepthBuffer);
}

TexturePtr TextureManager::getByName(const std::string& name) const
{
    auto it = mTextures.find(name);
    // The caller gets its own share of the texture, which stays valid after a later remove.
    return it == mTextures.end() ? nullptr : it->second;
}

void TextureManager::remove(const std::string& name)
{
    mTextures.erase(name);
}

void TextureManager::remove(const TexturePtr& texture)
{
    if (!texture)
        return;
    // The name alone is not enough: after a removal another texture may have taken it. Comparing
    // the pointers keeps a stale handle from removing that newer texture.
    auto it = mTextures.find(texture->getName());
    if (it != mTextures.end() && it->second == texture)
        mTextures.erase(it);
}

}  // namespace VORN
