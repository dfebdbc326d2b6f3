// Shared types of the material systems: types and their slots, shader properties, the
// macro/blend/sampler blocks that carry render state, and the shader cache entry.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vorn/core/IdString.h"
#include "vorn/core/RenderSystemTypes.h"

namespace VORN {

class MovableObject;
class Renderable;

enum HlmsTypes {
    HLMS_LOW_LEVEL = 0,
    HLMS_PBS = 1,
    HLMS_TOON = 2,
    HLMS_UNLIT = 3,
    HLMS_USER0 = 4,
    HLMS_USER1 = 5,
    HLMS_USER2 = 6,
    HLMS_USER3 = 7,
    HLMS_MAX = 8,
    HLMS_COMPUTE = 9
};

// Layout of a final shader-cache hash: the material-system type in the top bits, then the
// renderable's property-set index, then the pass's.
namespace HlmsBits {
constexpr uint32_t TypeShift = 28;
constexpr uint32_t RenderableShift = 12;
constexpr uint32_t RenderableMask = 0xFFFFu << RenderableShift;
constexpr uint32_t PassMask = (1u << RenderableShift) - 1u;
}  // namespace HlmsBits

struct HlmsProperty {
    IdString keyName;
    int32_t value;
};
// Kept sorted by key.
using HlmsPropertyVec = std::vector<HlmsProperty>;
using HlmsParamVec = std::vector<std::pair<IdString, std::string>>;

// Remembers the text of property and piece names, so a shader variant can be written as
// "#define name value" lines although properties are keyed by hash. Process-wide.
class HlmsPropertyNames {
public:
    static IdString add(std::string_view name);
    // Empty when the hash was never named.
    static std::string lookup(IdString key);
};

enum CullingMode {
    CULL_NONE = 1,
    CULL_CLOCKWISE = 2,
    CULL_ANTICLOCKWISE = 3
};

enum PolygonMode {
    PM_POINTS = 1,
    PM_WIREFRAME = 2,
    PM_SOLID = 3
};

enum SceneBlendFactor {
    SBF_ONE,
    SBF_ZERO,
    SBF_DEST_COLOUR,
    SBF_SOURCE_COLOUR,
    SBF_ONE_MINUS_DEST_COLOUR,
    SBF_ONE_MINUS_SOURCE_COLOUR,
    SBF_DEST_ALPHA,
    SBF_SOURCE_ALPHA,
    SBF_ONE_MINUS_DEST_ALPHA,
    SBF_ONE_MINUS_SOURCE_ALPHA
};

enum SceneBlendOperation {
    SBO_ADD,
    SBO_SUBTRACT,
    SBO_REVERSE_SUBTRACT,
    SBO_MIN,
    SBO_MAX
};

enum FilterOptions {
    FO_NONE,
    FO_POINT,
    FO_LINEAR,
    FO_ANISOTROPIC
};

enum TextureAddressingMode {
    TAM_WRAP,
    TAM_MIRROR,
    TAM_CLAMP,
    TAM_BORDER
};

enum HlmsBasicBlock {
    BLOCK_MACRO,
    BLOCK_BLEND,
    BLOCK_SAMPLER,
    NUM_BASIC_BLOCKS
};

struct BasicBlock {
    // Given by the manager to shared blocks; 0 in blocks the program fills in.
    uint16_t mId = 0;
    uint16_t mRefCount = 0;
    uint8_t mBlockType;

    explicit BasicBlock(uint8_t blockType) : mBlockType(blockType) {}
};

struct HlmsMacroblock : BasicBlock {
    bool mScissorTestEnabled = false;
    bool mDepthCheck = true;
    bool mDepthWrite = true;
    CompareFunction mDepthFunc = CMPF_LESS_EQUAL;
    float mDepthBiasConstant = 0;
    float mDepthBiasSlopeScale = 0;
    CullingMode mCullMode = CULL_CLOCKWISE;
    PolygonMode mPolygonMode = PM_SOLID;

    HlmsMacroblock() : BasicBlock(BLOCK_MACRO) {}
    // Same render state (ids and reference counts do not count).
    bool sameState(const HlmsMacroblock& o) const
    {
        return mScissorTestEnabled == o.mScissorTestEnabled && mDepthCheck == o.mDepthCheck &&
               mDepthWrite == o.mDepthWrite && mDepthFunc == o.mDepthFunc &&
               mDepthBiasConstant == o.mDepthBiasConstant && mDepthBiasSlopeScale == o.mDepthBiasSlopeScale &&
               mCullMode == o.mCullMode && mPolygonMode == o.mPolygonMode;
    }
};

struct HlmsBlendblock : BasicBlock {
    enum BlendChannelMasks {
        BlendChannelRed = 0x01,
        BlendChannelGreen = 0x02,
        BlendChannelBlue = 0x04,
        BlendChannelAlpha = 0x08,
        BlendChannelAll = 0x0F
    };
    bool mAlphaToCoverageEnabled = false;
    uint8_t mBlendChannelMask = BlendChannelAll;
    // Derived from the factors by the manager: true when the block blends at all.
    bool mIsTransparent = false;
    bool mSeparateBlend = false;
    SceneBlendFactor mSourceBlendFactor = SBF_ONE;
    SceneBlendFactor mDestBlendFactor = SBF_ZERO;
    SceneBlendFactor mSourceBlendFactorAlpha = SBF_ONE;
    SceneBlendFactor mDestBlendFactorAlpha = SBF_ZERO;
    SceneBlendOperation mBlendOperation = SBO_ADD;
    SceneBlendOperation mBlendOperationAlpha = SBO_ADD;

    HlmsBlendblock() : BasicBlock(BLOCK_BLEND) {}
    bool sameState(const HlmsBlendblock& o) const
    {
        return mAlphaToCoverageEnabled == o.mAlphaToCoverageEnabled && mBlendChannelMask == o.mBlendChannelMask &&
               mSeparateBlend == o.mSeparateBlend && mSourceBlendFactor == o.mSourceBlendFactor &&
               mDestBlendFactor == o.mDestBlendFactor && mSourceBlendFactorAlpha == o.mSourceBlendFactorAlpha &&
               mDestBlendFactorAlpha == o.mDestBlendFactorAlpha && mBlendOperation == o.mBlendOperation &&
               mBlendOperationAlpha == o.mBlendOperationAlpha;
    }
};

struct HlmsSamplerblock : BasicBlock {
    FilterOptions mMinFilter = FO_LINEAR;
    FilterOptions mMagFilter = FO_LINEAR;
    FilterOptions mMipFilter = FO_LINEAR;
    TextureAddressingMode mU = TAM_CLAMP;
    TextureAddressingMode mV = TAM_CLAMP;
    TextureAddressingMode mW = TAM_CLAMP;
    float mMaxAnisotropy = 1.0f;
    float mMipLodBias = 0.0f;
    // The GL sampler object of a shared block.
    GLuint mSamplerName = 0;

    HlmsSamplerblock() : BasicBlock(BLOCK_SAMPLER) {}
    void setFiltering(FilterOptions minFilter, FilterOptions magFilter, FilterOptions mipFilter)
    {
        mMinFilter = minFilter;
        mMagFilter = magFilter;
        mMipFilter = mipFilter;
    }
    bool sameState(const HlmsSamplerblock& o) const
    {
        return mMinFilter == o.mMinFilter && mMagFilter == o.mMagFilter && mMipFilter == o.mMipFilter && mU == o.mU &&
               mV == o.mV && mW == o.mW && mMaxAnisotropy == o.mMaxAnisotropy && mMipLodBias == o.mMipLodBias;
    }
};

// One shader variant: its final hash, the property set it was made from and its GL program.
struct HlmsCache {
    uint32_t hash = 0;
    HlmsTypes type = HLMS_MAX;
    HlmsPropertyVec setProperties;
    GLuint program = 0;
    // Which stages the program has (geometry, hull and domain only when they were requested).
    bool hasStage[NumShaderTypes] = {false, false, false, false, false};

    HlmsCache() = default;
    HlmsCache(uint32_t h, HlmsTypes t) : hash(h), type(t) {}
};

struct QueuedRenderable {
    Renderable* renderable = nullptr;
    const MovableObject* movableObject = nullptr;
};

}  // namespace VORN
