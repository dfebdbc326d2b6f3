#include "vorn/core/Viewport.h"

#include "vorn/core/Camera.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/RenderTarget.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/VisibilityFlags.h"

namespace VORN {

Viewport::Viewport(RenderTarget* target, Real left, Real top, Real width, Real height)
    : mTarget(target),
      mRelLeft(left),
      mRelTop(top),
      mRelWidth(width),
      mRelHeight(height),
      mVisibilityMask(VisibilityFlags::RESERVED_VISIBILITY_FLAGS)
{
    _updateDimensions();
}

void Viewport::setDimensions(Real left, Real top, Real width, Real height)
{
    mRelLeft = left;
    mRelTop = top;
    mRelWidth = width;
    mRelHeight = height;
    _updateDimensions();
}

void Viewport::_updateDimensions()
{
    const Real w = mTarget ? static_cast<Real>(mTarget->getWidth()) : 0;
    const Real h = mTarget ? static_cast<Real>(mTarget->getHeight()) : 0;
    mActLeft = static_cast<int>(mRelLeft * w);
    mActTop = static_cast<int>(mRelTop * h);
    mActWidth = static_cast<int>(mRelWidth * w);
    mActHeight = static_cast<int>(mRelHeight * h);
}

void Viewport::setVisibilityMask(uint32_t mask)
{
    mVisibilityMask = mask & VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
}

void Viewport::clear(unsigned buffers, const ColourValue& colour, Real depth, uint16_t stencil)
{
    RenderSystem* rs = mTarget ? mTarget->_getRenderSystem() : nullptr;
    if (!rs)
        return;
    rs->_setViewport(this);
    rs->clearFrameBuffer(buffers, colour, depth, stencil);
}

void Viewport::_updateCullPhase01(Camera* camera, const Camera* lodCamera, uint8_t firstRq, uint8_t lastRq)
{
    if (!camera || !camera->getSceneManager())
        return;
    mCamera = camera;
    camera->_notifyViewport(this);
    camera->getSceneManager()->_cullPhase01(camera, lodCamera, this, firstRq, lastRq);
}

void Viewport::_updateRenderPhase02(Camera* camera, const Camera* lodCamera, uint8_t firstRq, uint8_t lastRq)
{
    if (!camera || !camera->getSceneManager())
        return;
    mCamera = camera;
    if (RenderSystem* rs = mTarget ? mTarget->_getRenderSystem() : nullptr)
        rs->_setViewport(this);
    camera->getSceneManager()->_renderPhase02(camera, lodCamera, this, firstRq, lastRq);
}

}  // namespace VORN
