// The textures of a render system by name; the backend makes them. Names are unique.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "vorn/core/PixelFormat.h"
#include "vorn/core/Singleton.h"
#include "vorn/core/Texture.h"

namespace VORN {

class TextureManager : public Singleton<TextureManager> {
public:
    TextureManager() = default;
    virtual ~TextureManager();

    // A texture whose contents the program writes or renders. A taken name, a zero size or a
    // format the backend cannot store raises the engine exception. loader and the
    // multisampling hints are accepted for the callers' sake and not used.
    TexturePtr createManual(const std::string& name, const std::string& group, TextureType texType, uint32_t width,
                            uint32_t height, uint32_t depth, int numMipmaps, PixelFormat format,
                            int usage = TU_DEFAULT, void* loader = nullptr, bool hwGammaCorrection = false,
                            uint32_t fsaa = 0, const std::string& fsaaHint = "", bool explicitResolve = false,
                            bool shareableDepthBuffer = true);
    TexturePtr createManual(const std::string& name, const std::string& group, TextureType texType, uint32_t width,
                            uint32_t height, int numMipmaps, PixelFormat format, int usage = TU_DEFAULT,
                            void* loader = nullptr, bool hwGammaCorrection = false, uint32_t fsaa = 0,
                            const std::string& fsaaHint = "", bool explicitResolve = false,
                            bool shareableDepthBuffer = true);

    // Null when there is none.
    TexturePtr getByName(const std::string& name) const;
    bool resourceExists(const std::string& name) const { return mTextures.count(name) != 0; }
    // Forgets the texture; holders of its pointer keep it alive. Unknown names are ignored.
    void remove(const std::string& name);
    void remove(const TexturePtr& texture);
    void removeAll() { mTextures.clear(); }
    size_t getNumTextures() const { return mTextures.size(); }

protected:
    virtual TexturePtr createTextureImpl(const std::string& name, const std::string& group, TextureType texType,
                                         uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps,
                                         PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa) = 0;

private:
    std::map<std::string, TexturePtr> mTextures;
};

}  // namespace VORN
