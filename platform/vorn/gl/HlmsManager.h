// Owns the material systems by type and hands out shared render-state blocks: equal blocks are
// one object with a reference count, so materials compare their state by pointer.
#pragma once

#include <array>
#include <list>
#include <map>
#include <memory>

#include "vorn/gl/HlmsCommon.h"

namespace VORN {

class Hlms;
class HlmsCompute;
class HlmsDatablock;
class RenderSystem;

class HlmsManager {
public:
    HlmsManager();
    ~HlmsManager();
    HlmsManager(const HlmsManager&) = delete;
    HlmsManager& operator=(const HlmsManager&) = delete;

    // Takes ownership; the type's slot must be free (a taken slot raises the engine exception).
    void registerHlms(Hlms* provider, bool deleteOnExit = true);
    // Destroys (or, when not owned, releases) the system of that type.
    void unregisterHlms(HlmsTypes type);
    Hlms* getHlms(HlmsTypes type) const { return type < HLMS_MAX ? mRegisteredHlms[type] : nullptr; }
    Hlms* getHlms(IdString typeName) const;
    HlmsCompute* getComputeHlms() const { return mComputeHlms.get(); }

    const HlmsMacroblock* getMacroblock(const HlmsMacroblock& baseParams);
    const HlmsBlendblock* getBlendblock(const HlmsBlendblock& baseParams);
    const HlmsSamplerblock* getSamplerblock(const HlmsSamplerblock& baseParams);
    // Drop one reference; null is ignored.
    void destroyMacroblock(const HlmsMacroblock* block);
    void destroyBlendblock(const HlmsBlendblock* block);
    void destroySamplerblock(const HlmsSamplerblock* block);
    size_t getNumMacroblocks() const { return mMacroblocks.size(); }
    size_t getNumBlendblocks() const { return mBlendblocks.size(); }

    // Datablocks visible to the manager, by name across all systems.
    void _addDatablock(IdString name, HlmsDatablock* datablock);
    void _removeDatablock(IdString name);
    HlmsDatablock* getDatablockNoDefault(IdString name) const;

    void setShadowMappingUseBackFaces(bool useBackFaces) { mShadowMappingUseBackFaces = useBackFaces; }
    bool getShadowMappingUseBackFaces() const { return mShadowMappingUseBackFaces; }

    void _changeRenderSystem(RenderSystem* renderSystem);
    RenderSystem* getRenderSystem() const { return mRenderSystem; }
    // Tells every system that a frame ended.
    void _frameEnded();

private:
    void createSamplerObject(HlmsSamplerblock* block);

    std::array<Hlms*, HLMS_MAX> mRegisteredHlms{};
    std::array<bool, HLMS_MAX> mDeleteOnExit{};
    std::unique_ptr<HlmsCompute> mComputeHlms;
    std::list<HlmsMacroblock> mMacroblocks;
    std::list<HlmsBlendblock> mBlendblocks;
    std::list<HlmsSamplerblock> mSamplerblocks;
    uint16_t mNextBlockId = 1;
    std::map<IdString, HlmsDatablock*> mDatablocks;
    bool mShadowMappingUseBackFaces = true;
    RenderSystem* mRenderSystem = nullptr;
};

}  // namespace VORN
