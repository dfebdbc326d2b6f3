/*
 * Connects materials, material systems and the render system. Render-state blocks are looked up by
 * content in lists and counted, so a get call must be paired with a destroy call. Systems sit in
 * one slot per type and receive the manager and the render system through it, whichever of the two
 * arrives first. A hook installed by the constructor relinks a renderable and refreshes its shader
 * hashes when its material changes. GL sampler objects are made once a render system is set.
 */
#include "vorn/gl/HlmsManager.h"

#include "vorn/core/Exception.h"
#include "vorn/core/Renderable.h"
#include "vorn/gl/Hlms.h"
#include "vorn/gl/HlmsCompute.h"
#include "vorn/gl/HlmsDatablock.h"

namespace VORN {

namespace {

// Links a renderable with its new material and lets that material's system choose its shaders.
void onDatablockChanged(Renderable* renderable, HlmsDatablock* oldDatablock, HlmsDatablock* newDatablock)
{
    if (oldDatablock)
        oldDatablock->_unlinkRenderable(renderable);
    // A renderable left without a material, or whose material has no creator, gets 0 for both
    // hashes.
    uint32_t hash = 0, casterHash = 0;
    if (newDatablock) {
        newDatablock->_linkRenderable(renderable);
        if (Hlms* hlms = newDatablock->getCreator())
            hlms->calculateHashFor(renderable, hash, casterHash);
    }
    renderable->_setHlmsHashes(hash, casterHash);
}

// Returns the stored block with the same state and one more reference, or stores a copy with a
// count of 1. The blocks live in a std::list because callers keep their addresses, which a growing
// vector would invalidate. The id counter is the same one for macroblocks, blendblocks and
// samplerblocks.
template <typename Block>
const Block* shareBlock(std::list<Block>& blocks, const Block& params, uint16_t& nextId)
{
    for (Block& block : blocks) {
        if (block.sameState(params)) {
            ++block.mRefCount;
            return &block;
        }
    }
    blocks.push_back(params);
    Block& block = blocks.back();
    block.mId = nextId++;
    block.mRefCount = 1;
    return &block;
}

// Finds the block by address, not by state, and drops one reference. From a count of 2 the first
// call returns false and the second erases the block and returns true, after which the pointer
// dangles. Null or a pointer that is not in the list returns false.
template <typename Block>
bool releaseBlock(std::list<Block>& blocks, const Block* released)
{
    if (!released)
        return false;
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (&*it == released) {
            if (--it->mRefCount == 0) {
                blocks.erase(it);
                return true;
            }
            return false;
        }
    }
    return false;
}

GLint glFilter(FilterOptions filter, FilterOptions mip)
{
    // Anisotropic filtering counts as linear here; createSamplerObject sets its degree separately.
    // For example, a linear filter with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
    const bool linear = filter != FO_POINT && filter != FO_NONE;
    if (mip == FO_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    const bool mipLinear = mip != FO_POINT;
    if (linear)
        return mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

GLint glAddressing(TextureAddressingMode mode)
{
    switch (mode) {
    case TAM_WRAP: return GL_REPEAT;
    case TAM_MIRROR: return GL_MIRRORED_REPEAT;
    case TAM_BORDER: return GL_CLAMP_TO_BORDER;
    case TAM_CLAMP:
    default: return GL_CLAMP_TO_EDGE;
    }
}

}  // namespace

HlmsManager::HlmsManager()
{
    // The hook is a static member of Renderable, so it applies to all renderables and not just to
    // those of one manager.
    Renderable::sDatablockChangeHook = &onDatablockChanged;
    mComputeHlms = std::make_unique<HlmsCompute>();
    mComputeHlms->_notifyManager(this);
}

HlmsManager::~HlmsManager()
{
    mComputeHlms.reset();
    // The systems go while the block lists still exist, because a datablock destroyed along with
    // its system returns its blocks to this manager.
    for (int type = 0; type < HLMS_MAX; ++type)
        unregisterHlms(static_cast<HlmsTypes>(type));
    for (HlmsSamplerblock& block : mSamplerblocks) {
        if (block.mSamplerName)
            glDeleteSamplers(1, &block.mSamplerName);
    }
}

void HlmsManager::registerHlms(Hlms* provider, bool deleteOnExit)
{
    if (!provider)
        return;
    const HlmsTypes type = provider->getType();
    if (type >= HLMS_MAX || mRegisteredHlms[type])
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                    "A material system of type " + std::to_string(static_cast<int>(type)) + " is already registered",
                    "HlmsManager::registerHlms");
    // Ownership passes only from here on: when the check above throws, the provider still belongs
    // to the caller.
    mRegisteredHlms[type] = provider;
    mDeleteOnExit[type] = deleteOnExit;
    provider->_notifyManager(this);
    if (mRenderSystem)
        provider->_changeRenderSystem(mRenderSystem);
}

void HlmsManager::unregisterHlms(HlmsTypes type)
{
    if (type >= HLMS_MAX || !mRegisteredHlms[type])
        return;
    Hlms* hlms = mRegisteredHlms[type];
    // The slot is emptied before the system is deleted, so lookups made during its destruction no
    // longer find it.
    mRegisteredHlms[type] = nullptr;
    if (mDeleteOnExit[type]) {
        delete hlms;
    } else {
        hlms->_changeRenderSystem(nullptr);
        hlms->_notifyManager(nullptr);
    }
}

Hlms* HlmsManager::getHlms(IdString typeName) const
{
    for (Hlms* hlms : mRegisteredHlms) {
        if (hlms && hlms->getTypeName() == typeName)
            return hlms;
    }
    return nullptr;
}

const HlmsMacroblock* HlmsManager::getMacroblock(const HlmsMacroblock& baseParams)
{
    return shareBlock(mMacroblocks, baseParams, mNextBlockId);
}

const HlmsBlendblock* HlmsManager::getBlendblock(const HlmsBlendblock& baseParams)
{
    HlmsBlendblock params = baseParams;
    // The flag is derived here and overrides the caller's value before blocks are compared. Source
    // one with destination zero simply replaces the target and is opaque; one with one is
    // transparent. With separate blending the alpha factors must be one and zero as well.
    params.mIsTransparent = !(params.mSourceBlendFactor == SBF_ONE && params.mDestBlendFactor == SBF_ZERO &&
                              (!params.mSeparateBlend || (params.mSourceBlendFactorAlpha == SBF_ONE &&
                                                          params.mDestBlendFactorAlpha == SBF_ZERO)));
    return shareBlock(mBlendblocks, params, mNextBlockId);
}

const HlmsSamplerblock* HlmsManager::getSamplerblock(const HlmsSamplerblock& baseParams)
{
    const HlmsSamplerblock* shared = shareBlock(mSamplerblocks, baseParams, mNextBlockId);
    // Without a render system the block is handed out with no GL object, and _changeRenderSystem
    // creates it later.
    if (mRenderSystem)
        createSamplerObject(const_cast<HlmsSamplerblock*>(shared));
    return shared;
}

void HlmsManager::createSamplerObject(HlmsSamplerblock* block)
{
    // A nonzero name means the object exists, so repeated calls for a shared block do nothing.
    if (!block->mSamplerName) {
        glGenSamplers(1, &block->mSamplerName);
        const GLuint s = block->mSamplerName;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, glFilter(block->mMinFilter, block->mMipFilter));
        // GL accepts no mipmap modes for magnification, hence FO_NONE as the mip filter.
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, glFilter(block->mMagFilter, FO_NONE));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, glAddressing(block->mU));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, glAddressing(block->mV));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_R, glAddressing(block->mW));
        glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, block->mMipLodBias);
        if (block->mMinFilter == FO_ANISOTROPIC && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
            glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, block->mMaxAnisotropy);
    }
}

void HlmsManager::destroyMacroblock(const HlmsMacroblock* block)
{
    releaseBlock(mMacroblocks, block);
}

void HlmsManager::destroyBlendblock(const HlmsBlendblock* block)
{
    releaseBlock(mBlendblocks, block);
}

void HlmsManager::destroySamplerblock(const HlmsSamplerblock* block)
{
    if (!block)
        return;
    // The name is copied first because releasing the last reference frees the block that holds it.
    const GLuint name = block->mSamplerName;
    if (releaseBlock(mSamplerblocks, block) && name)
        glDeleteSamplers(1, &name);
}

void HlmsManager::_addDatablock(IdString name, HlmsDatablock* datablock)
{
    if (mDatablocks.count(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A datablock named " + name.getFriendlyText() + " already exists",
                    "HlmsManager::_addDatablock");
    // The map only refers to the datablock and does not own it.
    mDatablocks[name] = datablock;
}

void HlmsManager::_removeDatablock(IdString name)
{
    mDatablocks.erase(name);
}

HlmsDatablock* HlmsManager::getDatablockNoDefault(IdString name) const
{
    auto it = mDatablocks.find(name);
    return it == mDatablocks.end() ? nullptr : it->second;
}

void HlmsManager::_changeRenderSystem(RenderSystem* renderSystem)
{
    mRenderSystem = renderSystem;
    // Blocks handed out before there was a context get their GL objects now.
    if (renderSystem) {
        for (HlmsSamplerblock& block : mSamplerblocks)
            createSamplerObject(&block);
    }
    // A null render system is passed on as well. Systems registered later receive the current one
    // in registerHlms.
    for (Hlms* hlms : mRegisteredHlms) {
        if (hlms)
            hlms->_changeRenderSystem(renderSystem);
    }
    if (mComputeHlms)
        mComputeHlms->_changeRenderSystem(renderSystem);
}

void HlmsManager::_frameEnded()
{
    for (Hlms* hlms : mRegisteredHlms) {
        if (hlms)
            hlms->frameEnded();
    }
}

}  // namespace VORN
