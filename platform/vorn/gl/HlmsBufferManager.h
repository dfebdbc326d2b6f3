// A material system with per-draw buffers: constant buffers of draw records and texture
// buffers of larger per-draw data, mapped as they fill and handed out anew each frame.
#pragma once

#include <vector>

#include "vorn/gl/Hlms.h"

namespace VORN {

class ConstBufferPacked;
class TexBufferPacked;
class GL3PlusVaoManager;

class HlmsBufferManager : public Hlms {
public:
    HlmsBufferManager(HlmsTypes type, const std::string& typeName, Archive* dataFolder, ArchiveVec* libraryFolders);
    ~HlmsBufferManager() override;

    void preCommandBufferExecution() override;
    void postCommandBufferExecution() override {}
    void frameEnded() override;
    void _changeRenderSystem(RenderSystem* newRs) override;
    virtual void destroyAllBuffers();
    // The per-draw buffers made so far (constant and texture buffers).
    size_t perDrawBufferCount() const { return mConstBuffers.size() + mTexBuffers.size(); }

    // Slots the per-draw buffers are bound at: constant buffer slot of both stages, and the
    // texture unit of the texture buffer.
    static constexpr uint16_t kPerDrawConstSlot = 2;
    static constexpr uint16_t kTexBufferUnit = 0;

protected:
    // Unmaps the current constant buffer and maps the next (made when none is left), binds it
    // at kPerDrawConstSlot and returns its first word.
    uint32_t* mapNextConstBuffer();
    void unmapConstBuffer();
    // Same for the texture buffer, which must hold at least minimumSizeBytes.
    float* mapNextTexBuffer(size_t minimumSizeBytes);
    void unmapTexBuffer();
    // Rebinds the current texture buffer from the current write position (or from its start).
    void rebindTexBuffer(bool resetOffset, size_t minimumSizeBytes = 1);
    size_t constBufferWordsLeft() const;
    size_t texBufferBytesLeft() const;

    GL3PlusVaoManager* mVaoManager = nullptr;
    std::vector<ConstBufferPacked*> mConstBuffers;
    size_t mCurrentConstBuffer = 0;
    uint32_t* mStartMappedConstBuffer = nullptr;
    uint32_t* mCurrentMappedConstBuffer = nullptr;
    size_t mCurrentConstBufferSize = 0;

    std::vector<TexBufferPacked*> mTexBuffers;
    size_t mCurrentTexBuffer = 0;
    float* mRealStartMappedTexBuffer = nullptr;
    float* mStartMappedTexBuffer = nullptr;
    float* mCurrentMappedTexBuffer = nullptr;
    size_t mCurrentTexBufferSize = 0;
    size_t mTexLastOffset = 0;
    size_t mTextureBufferDefaultSize = 4u << 20;
};

}  // namespace VORN
