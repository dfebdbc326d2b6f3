/*
 * Keeps a sparse table of surfaces indexed by attachment, where null means unbound, and takes its
 * own size from attachment 0 alone.
 */
#include "vorn/core/MultiRenderTarget.h"

#include "vorn/core/Exception.h"
#include "vorn/core/RenderTexture.h"

namespace VORN {

void MultiRenderTarget::bindSurface(size_t attachment, RenderTexture* target)
{
    // Binding attachment 3 on an empty table makes four entries, the first three null.
    if (mBound.size() <= attachment)
        mBound.resize(attachment + 1, nullptr);
    mBound[attachment] = target;
    if (target && attachment == 0)
        _setSize(target->getWidth(), target->getHeight());
}

void MultiRenderTarget::copyContentsToMemory(const PixelBox& /*dst*/)
{
    VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Cannot get the pixels of a multiple render target",
                "MultiRenderTarget::copyContentsToMemory");
}

void MultiRenderTarget::unbindSurface(size_t attachment)
{
    if (attachment < mBound.size())
        mBound[attachment] = nullptr;
}

}  // namespace VORN
