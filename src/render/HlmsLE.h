// The lit-environment material system. In this program it draws the full-screen composite of
// the see-through pass (the datablock with ownTextures 0 samples the two accumulation textures)
// and screen-space textured renderables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/gl/HlmsBufferManager.h"
#include "vorn/gl/HlmsDatablock.h"

namespace VORN {
class Texture;
}

namespace zel {

class HlmsLEDatablock : public VORN::HlmsDatablock {
public:
    using VORN::HlmsDatablock::HlmsDatablock;
    int32_t ownTextures = 1;
    std::array<float, 4> drawConstant{};
};

class HlmsLE : public VORN::HlmsBufferManager {
public:
    static constexpr size_t kPassBufferSize = 528;

    HlmsLE(VORN::Archive* dataFolder, VORN::ArchiveVec* libraryFolders);
    ~HlmsLE() override;

    VORN::HlmsCache preparePassHash(bool casterPass, bool dualParaboloid, VORN::SceneManager* sceneManager) override;
    uint32_t fillBuffersFor(const VORN::HlmsCache* cache, const VORN::QueuedRenderable& queuedRenderable,
                            bool casterPass, uint32_t lastCacheHash, uint32_t lastTextureHash) override;
    uint32_t fillBuffersForV1(const VORN::HlmsCache* cache, const VORN::QueuedRenderable& queuedRenderable,
                              bool casterPass, uint32_t lastCacheHash) override;
    void frameEnded() override;
    void destroyAllBuffers() override;

    // Accumulation textures of the package being composited.
    std::array<const VORN::Texture*, 2> compositeTextures{nullptr, nullptr};
    std::array<float, 4> viewportSize{};

protected:
    VORN::HlmsDatablock* createDatablockImpl(VORN::IdString name, const VORN::HlmsMacroblock* macroblock,
                                             const VORN::HlmsBlendblock* blendblock,
                                             const VORN::HlmsParamVec& params) override;
    void calculateHashForPreCreate(VORN::Renderable* renderable, VORN::PiecesMap* inOutPieces) override;
    // A variant that fails to compile or link is reported with its property set.
    const VORN::HlmsCache* createShaderCacheEntry(uint32_t renderableHash, const VORN::HlmsCache& passCache,
                                                  uint32_t finalHash,
                                                  const VORN::QueuedRenderable& queuedRenderable) override;

private:
    std::vector<VORN::ConstBufferPacked*> passBuffers_;
    size_t currentPassBuffer_ = 0;
};

}  // namespace zel
