/*
 * Owns the viewports of a target and passes the two drawing phases on to them: culling first, then
 * rendering, with the same camera and queue range handed through. The update bracket here only
 * sets a flag.
 */
#include "vorn/core/RenderTarget.h"

#include <algorithm>

#include "vorn/core/Viewport.h"

namespace VORN {

RenderTarget::RenderTarget(RenderSystem* renderSystem, const std::string& name, uint32_t width, uint32_t height)
    : mRenderSystem(renderSystem), mName(name), mWidth(width), mHeight(height)
{
}

RenderTarget::~RenderTarget() = default;

Viewport* RenderTarget::addViewport(Real left, Real top, Real width, Real height)
{
    // Each viewport is a separate heap object, so the returned pointer stays good when the vector
    // grows.
    mViewports.push_back(std::make_unique<Viewport>(this, left, top, width, height));
    return mViewports.back().get();
}

void RenderTarget::removeViewport(Viewport* viewport)
{
    // A viewport of another target matches nothing and is left alone; a match is destroyed, which
    // ends the caller's pointer too.
    auto it = std::find_if(mViewports.begin(), mViewports.end(),
                           [viewport](const std::unique_ptr<Viewport>& v) { return v.get() == viewport; });
    if (it != mViewports.end())
        mViewports.erase(it);
}

void RenderTarget::removeAllViewports()
{
    mViewports.clear();
}

void RenderTarget::_beginUpdate()
{
    mUpdating = true;
}

void RenderTarget::_endUpdate()
{
    mUpdating = false;
}

void RenderTarget::_updateViewportCullPhase01(Viewport* viewport, Camera* camera, const Camera* lodCamera,
                                              uint8_t firstRq, uint8_t lastRq)
{
    viewport->_updateCullPhase01(camera, lodCamera, firstRq, lastRq);
}

void RenderTarget::_updateViewportRenderPhase02(Viewport* viewport, Camera* camera, const Camera* lodCamera,
                                                uint8_t firstRq, uint8_t lastRq, bool /*updateStatistics*/)
{
    viewport->_updateRenderPhase02(camera, lodCamera, firstRq, lastRq);
}

void RenderTarget::_setSize(uint32_t width, uint32_t height)
{
    // The size is stored before the loop, so viewports that ask their target for it see the new
    // one.
    mWidth = width;
    mHeight = height;
    for (auto& viewport : mViewports)
        viewport->_updateDimensions();
}

}  // namespace VORN
