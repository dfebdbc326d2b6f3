// The drawing-style material system: faces, edges, highlights, CAD line styles, stake-out bars,
// control points and overlay elements. A datablock's drawing kind chooses the shader variant;
// per draw it writes one word (material slot, own-colour switch, record offset) and a record
// of the renderable's own colour, world matrix rows and, for lines and bars, SSI and LS.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Texture.h"
#include "vorn/gl/ConstBufferPool.h"
#include "vorn/gl/HlmsBufferManager.h"
#include "vorn/gl/HlmsDatablock.h"

namespace zel {

class HlmsDR;
class RenderManager;

class HlmsDRDatablock : public VORN::HlmsDatablock, public VORN::ConstBufferPoolUser {
public:
    HlmsDRDatablock(VORN::IdString name, HlmsDR* creator, const VORN::HlmsMacroblock* macroblock,
                    const VORN::HlmsBlendblock* blendblock, const VORN::HlmsParamVec& params);
    ~HlmsDRDatablock() override;

    // Writes colour, alpha or colour factor and schedules the upload.
    void setColour(const std::array<float, 3>& rgb);
    void setAlpha(float value);
    void setColourFactor(float value);
    // Chooses the shader variant again for every renderable using this datablock.
    void setDrawKind(int32_t kind);
    // Once: depth write off and the accumulating blend of the see-through pass (colours added,
    // alpha multiplied by 1 - alpha).
    void setTransparent();
    void setAlphaTestThreshold(float threshold) override;
    void calculateHash() override;

    // The 16 bytes of material constants: r, g, b times the colour factor, then alpha.
    std::array<float, 4> materialConstants() const;

    // Puts the texture into slot 0 with the given sampler settings (none: keep the slot's, or
    // anisotropic wrap for a new one); a null texture empties the slot.
    void setTexture(const VORN::TexturePtr& texture, const VORN::HlmsSamplerblock* samplerblock);
    bool hasTexture() const { return usedSlots[0] != kTextureSlots; }

    static constexpr int32_t kTextureSlots = 13;
    struct TextureSlot {
        VORN::TexturePtr texture;
        const VORN::HlmsSamplerblock* samplerblock = nullptr;
        uint8_t uvSet = 0;
    };
    std::array<TextureSlot, kTextureSlots> textures;
    // Filled slots ascending, then kTextureSlots.
    std::array<int32_t, kTextureSlots> usedSlots;

    std::array<float, 3> colour{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    float colourFactor = 1.0f;
    int32_t drawKind = 0;
    bool transparent = false;

protected:
    void uploadToConstBuffer(char* dstPtr, uint8_t dirtyFlags) override;
};

// Properties set (to 1) by a drawing kind, in the order they are set.
const std::vector<std::string>& drawKindProperties(int32_t kind);

class HlmsDR : public VORN::HlmsBufferManager, public VORN::ConstBufferPool {
public:
    // Bits 0-8 of the per-draw word hold the material slot: no pool may hold more slots.
    static constexpr uint32_t kMaxSlotsPerPool = 512;
    static constexpr size_t kPassBufferSize = 400;

    HlmsDR(VORN::Archive* dataFolder, VORN::ArchiveVec* libraryFolders);
    ~HlmsDR() override;

    // Raises the engine's duplicate-item exception when the name is taken.
    HlmsDRDatablock* createDRDatablock(const std::string& name, const VORN::HlmsMacroblock& macroblock,
                                       const VORN::HlmsBlendblock& blendblock, const VORN::HlmsParamVec& params);
    HlmsDRDatablock* getDRDatablock(const std::string& name) const;

    VORN::HlmsCache preparePassHash(bool casterPass, bool dualParaboloid, VORN::SceneManager* sceneManager) override;
    uint32_t fillBuffersFor(const VORN::HlmsCache* cache, const VORN::QueuedRenderable& queuedRenderable,
                            bool casterPass, uint32_t lastCacheHash, uint32_t lastTextureHash) override;
    uint32_t fillBuffersForV1(const VORN::HlmsCache* cache, const VORN::QueuedRenderable& queuedRenderable,
                              bool casterPass, uint32_t lastCacheHash) override;
    void frameEnded() override;
    void _changeRenderSystem(VORN::RenderSystem* newRs) override;
    void destroyAllBuffers() override;

    int passMode = 1;  // 1 normal, 0 see-through
    RenderManager* renderManager = nullptr;
    // Size in floats of the last draw record written (16 or 20), for tests.
    uint32_t lastRecordFloats = 0;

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
    std::map<std::string, HlmsDRDatablock*> datablocksByName_;
    std::vector<VORN::ConstBufferPacked*> passBuffers_;
    size_t currentPassBuffer_ = 0;
    const VORN::ConstBufferPoolBuffer* lastBoundPool_ = nullptr;
    uint32_t lastTextureHash_ = 0xFFFFFFFFu;
};

}  // namespace zel
