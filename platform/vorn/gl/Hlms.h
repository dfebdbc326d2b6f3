// Base of the material systems. A system turns a renderable's material and the current pass into
// a shader variant: the renderable's properties (calculateHashForPreCreate) and the pass's
// (preparePassHash) are merged, written as "#define name value" lines in front of the system's
// own GLSL files read from its archive, compiled, and kept in a cache by property hash. The
// vertex and pixel stages are made whenever their file exists; the geometry, hull and domain
// stages only when the properties "RequestGeometryShader", "RequestHullShader" or
// "RequestDomainShader" ask for them. Per-draw data go into buffers in fillBuffersFor....
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/gl/HlmsCommon.h"

namespace VORN {

class Archive;
class HlmsDatablock;
class HlmsManager;
class RenderSystem;
class SceneManager;
class GL3PlusRenderSystem;

using ArchiveVec = std::vector<Archive*>;
// Named pieces of shader text per stage, written as "#define name text" lines.
using PiecesMap = std::map<IdString, std::string>;

class HlmsListener {
public:
    virtual ~HlmsListener() = default;
    // Extra pass properties; extra bytes of the pass buffer.
    virtual void preparePassHash(SceneManager* sceneManager, bool casterPass, class Hlms* hlms) {}
    virtual uint32_t getPassBufferSize(bool casterPass, bool dualParaboloid, SceneManager* sceneManager) const
    {
        return 0;
    }
    virtual void shaderCacheEntryCreated(const HlmsCache* cachedShader, const QueuedRenderable& queuedRenderable) {}
    virtual void hlmsTypeChanged(bool casterPass, const HlmsDatablock* datablock) {}
};

class Hlms {
public:
    Hlms(HlmsTypes type, const std::string& typeName, Archive* dataFolder, ArchiveVec* libraryFolders);
    // Systems whose datablocks reach back into them (slots of a constant-buffer pool) destroy
    // their datablocks in their own destructor, while those parts still exist.
    virtual ~Hlms();
    Hlms(const Hlms&) = delete;
    Hlms& operator=(const Hlms&) = delete;

    HlmsTypes getType() const { return mType; }
    IdString getTypeName() const { return mTypeName; }
    const std::string& getTypeNameStr() const { return mTypeNameStr; }
    Archive* getDataFolder() const { return mDataFolder; }
    const ArchiveVec& getPiecesLibrary() const { return mLibrary; }
    HlmsManager* getHlmsManager() const { return mHlmsManager; }
    RenderSystem* getRenderSystem() const { return mRenderSystem; }
    void _notifyManager(HlmsManager* manager) { mHlmsManager = manager; }

    void setListener(HlmsListener* listener) { mListener = listener ? listener : &sDefaultListener; }
    HlmsListener* getListener() const { return mListener; }
    // No shader text is written to disk unless asked; the path is kept for that case.
    void setDebugOutputPath(bool enableDebugOutput, bool outputProperties, const std::string& path = "");
    bool getDebugOutput() const { return mDebugOutput; }

    // ---- Properties of the set being built -----------------------------------------------------
    void setProperty(IdString key, int32_t value);
    void setProperty(const char* key, int32_t value) { setProperty(HlmsPropertyNames::add(key), value); }
    void setProperty(const std::string& key, int32_t value) { setProperty(HlmsPropertyNames::add(key), value); }
    int32_t getProperty(IdString key, int32_t defaultValue = 0) const;
    void unsetProperty(IdString key);
    static void setProperty(HlmsPropertyVec& properties, IdString key, int32_t value);
    static int32_t getProperty(const HlmsPropertyVec& properties, IdString key, int32_t defaultValue = 0);
    const HlmsPropertyVec& getSetProperties() const { return mSetProperties; }

    // ---- Datablocks ----------------------------------------------------------------------------
    // A taken name raises the engine exception.
    HlmsDatablock* createDatablock(IdString name, const std::string& refName, const HlmsMacroblock& macroblock,
                                   const HlmsBlendblock& blendblock, const HlmsParamVec& paramVec,
                                   bool visibleToManager = true);
    HlmsDatablock* getDatablock(IdString name) const;
    void destroyDatablock(IdString name);
    void destroyAllDatablocks();
    size_t getNumDatablocks() const { return mDatablocks.size(); }
    HlmsDatablock* getDefaultDatablock() const { return mDefaultDatablock; }

    // ---- Shader choice -------------------------------------------------------------------------
    // Collects the renderable's properties and returns its hash (renderable part and type).
    void calculateHashFor(Renderable* renderable, uint32_t& outHash, uint32_t& outCasterHash);
    // Properties and per-pass data of one pass; the returned entry's hash holds the pass part.
    virtual HlmsCache preparePassHash(bool casterPass, bool dualParaboloid, SceneManager* sceneManager);
    // The shader variant of a renderable in a pass, made on first use.
    const HlmsCache* getMaterial(const HlmsCache* lastReturnedValue, const HlmsCache& passCache,
                                 const QueuedRenderable& queuedRenderable, bool casterPass);
    size_t getNumShaderCacheEntries() const { return mShaderCache.size(); }
    void clearShaderCache();

    // ---- Per-draw data ---------------------------------------------------------------------------
    // Writes the draw's data and returns its index (the shader's drawId). The slow path is for
    // single objects drawn outside the render queue.
    virtual uint32_t fillBuffersFor(const HlmsCache* cache, const QueuedRenderable& queuedRenderable, bool casterPass,
                                    uint32_t lastCacheHash, uint32_t lastTextureHash) = 0;
    virtual uint32_t fillBuffersForV1(const HlmsCache* cache, const QueuedRenderable& queuedRenderable,
                                      bool casterPass, uint32_t lastCacheHash)
    {
        return fillBuffersFor(cache, queuedRenderable, casterPass, lastCacheHash, 0);
    }
    virtual uint32_t fillBuffersForV2(const HlmsCache* cache, const QueuedRenderable& queuedRenderable,
                                      bool casterPass, uint32_t lastCacheHash)
    {
        return fillBuffersForV1(cache, queuedRenderable, casterPass, lastCacheHash);
    }
    // Bracket the draws of one render-queue run (buffers are unmapped before the GPU reads them).
    virtual void preCommandBufferExecution() {}
    virtual void postCommandBufferExecution() {}
    virtual void frameEnded() {}
    virtual void _changeRenderSystem(RenderSystem* newRs);

    // Names of the stage files (without extension) and the extension of this language.
    static const char* getStageFileName(ShaderType stage);
    static constexpr const char* kShaderExtension = ".glsl";

protected:
    virtual HlmsDatablock* createDatablockImpl(IdString datablockName, const HlmsMacroblock* macroblock,
                                               const HlmsBlendblock* blendblock, const HlmsParamVec& paramVec) = 0;
    virtual HlmsDatablock* createDefaultDatablock();
    virtual void calculateHashForPreCreate(Renderable* renderable, PiecesMap* inOutPieces) {}
    virtual void calculateHashForPreCaster(Renderable* renderable, PiecesMap* inOutPieces) {}
    virtual void notifyPropertiesMergedPreGenerationStep() {}
    // Builds the variant: merged properties, generated stages, compiled and linked program.
    virtual const HlmsCache* createShaderCacheEntry(uint32_t renderableHash, const HlmsCache& passCache,
                                                    uint32_t finalHash, const QueuedRenderable& queuedRenderable);

    // The GLSL text of one stage with this variant's defines, or empty when the stage is not
    // made (no file, or not requested).
    std::string generateStageSource(ShaderType stage);
    // Pass properties: finds or adds the pass entry and returns its pass-part hash.
    uint32_t addPassCacheEntry(const HlmsPropertyVec& properties);
    // Sets a sampler uniform of the program (texture unit) by name; unknown names are ignored.
    static void setTextureUnit(const HlmsCache* cache, const char* uniformName, int unit);

    GL3PlusRenderSystem* getGLRenderSystem() const;

    HlmsTypes mType;
    IdString mTypeName;
    std::string mTypeNameStr;
    Archive* mDataFolder;
    ArchiveVec mLibrary;
    HlmsManager* mHlmsManager = nullptr;
    RenderSystem* mRenderSystem = nullptr;
    HlmsListener* mListener;
    bool mDebugOutput = false;
    std::string mOutputPath;

    HlmsPropertyVec mSetProperties;
    std::array<PiecesMap, NumShaderTypes> mPieces;

    std::map<IdString, HlmsDatablock*> mDatablocks;
    HlmsDatablock* mDefaultDatablock = nullptr;

private:
    struct RenderableCacheEntry {
        HlmsPropertyVec properties;
        std::array<PiecesMap, NumShaderTypes> pieces;
    };
    uint32_t addRenderableCache(const HlmsPropertyVec& properties, const std::array<PiecesMap, NumShaderTypes>& pieces);

    std::vector<RenderableCacheEntry> mRenderableCache;
    std::vector<HlmsPropertyVec> mPassCache;
    std::map<uint32_t, std::unique_ptr<HlmsCache>> mShaderCache;

    static HlmsListener sDefaultListener;
};

}  // namespace VORN
