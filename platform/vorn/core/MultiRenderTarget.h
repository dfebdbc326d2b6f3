// A render target that draws into several texture surfaces at once.
#pragma once

#include <vector>

#include "vorn/core/RenderTarget.h"

namespace VORN {

class RenderTexture;

class MultiRenderTarget : public RenderTarget {
public:
    MultiRenderTarget(RenderSystem* renderSystem, const std::string& name) : RenderTarget(renderSystem, name, 0, 0) {}

    bool requiresTextureFlipping() const override { return true; }
    // Several surfaces make no single picture; raises the engine exception.
    void copyContentsToMemory(const PixelBox& dst) override;

    // Binds a surface at the given attachment; the target takes the size of the first one.
    virtual void bindSurface(size_t attachment, RenderTexture* target);
    virtual void unbindSurface(size_t attachment);
    RenderTexture* getBoundSurface(size_t attachment) const
    {
        return attachment < mBound.size() ? mBound[attachment] : nullptr;
    }

protected:
    std::vector<RenderTexture*> mBound;
};

}  // namespace VORN
