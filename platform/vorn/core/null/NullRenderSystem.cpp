#include "vorn/core/null/NullRenderSystem.h"

#include <algorithm>

#include "vorn/core/Exception.h"
#include "vorn/core/MultiRenderTarget.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Viewport.h"
#include "vorn/core/null/NullTextureManager.h"
#include "vorn/core/null/NullRenderWindow.h"
#include "vorn/core/null/NullVaoManager.h"

namespace VORN {

NullRenderSystem::NullRenderSystem()
{
    declareConfigOption("sRGB Gamma Conversion", "No");
    declareConfigOption("Full Screen", "No");
    declareConfigOption("VSync", "No");
}

const std::string& NullRenderSystem::getName() const
{
    static const std::string name = "Null Rendering Subsystem";
    return name;
}

RenderWindow* NullRenderSystem::_createRenderWindow(const std::string& name, unsigned width, unsigned height,
                                                    bool fullScreen, const NameValuePairList* miscParams)
{
    if (getRenderTarget(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A render target named '" + name + "' already exists",
                    "NullRenderSystem::_createRenderWindow");
    auto* window = new NullRenderWindow(this, name, width, height, fullScreen,
                                        miscParams ? *miscParams : NameValuePairList());
    attachRenderTarget(window);
    return window;
}

MultiRenderTarget* NullRenderSystem::createMultiRenderTarget(const std::string& name)
{
    if (getRenderTarget(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A render target named '" + name + "' already exists",
                    "NullRenderSystem::createMultiRenderTarget");
    auto* target = new MultiRenderTarget(this, name);
    attachRenderTarget(target);
    return target;
}

void NullRenderSystem::clearFrameBuffer(unsigned buffers, const ColourValue& colour, Real depth, uint16_t stencil)
{
    Viewport* viewport = _getViewport();
    mClears.push_back({viewport, buffers, colour, depth, stencil});
    if (!viewport || !(buffers & FBT_COLOUR) || !viewport->getTarget())
        return;
    // Colour clears reach the pixels, so that a render target's picture can be read back.
    RenderTarget* target = viewport->getTarget();
    if (auto* texture = dynamic_cast<RenderTexture*>(target)) {
        HardwarePixelBuffer* buffer = texture->getBuffer();
        const auto z = static_cast<uint32_t>(texture->getZOffset());
        const uint32_t left = static_cast<uint32_t>(std::max(0, viewport->getActualLeft()));
        const uint32_t top = static_cast<uint32_t>(std::max(0, viewport->getActualTop()));
        const uint32_t right = std::min(buffer->getWidth(), left + static_cast<uint32_t>(std::max(0, viewport->getActualWidth())));
        const uint32_t bottom =
            std::min(buffer->getHeight(), top + static_cast<uint32_t>(std::max(0, viewport->getActualHeight())));
        if (left >= right || top >= bottom)
            return;
        PixelBox box = buffer->lock(Box(left, top, z, right, bottom, z + 1), HardwarePixelBuffer::HBL_WRITE_ONLY);
        for (uint32_t y = 0; y < box.getHeight(); ++y)
            for (uint32_t x = 0; x < box.getWidth(); ++x)
                box.setColourAt(colour, x, y, 0);
        buffer->unlock();
    } else if (auto* window = dynamic_cast<NullRenderWindow*>(target)) {
        window->_setClearColour(colour);
    }
}

void NullRenderSystem::setStencilBufferParams(uint32_t refValue, const StencilParams& params)
{
    mStencilStates.push_back({refValue, params});
}

void NullRenderSystem::_renderRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId)
{
    mDraws.push_back({renderable, movable, queueId, _getViewport()});
}

void NullRenderSystem::resetRecords()
{
    mClears.clear();
    mDraws.clear();
    mStencilStates.clear();
}

std::unique_ptr<VaoManager> NullRenderSystem::createVaoManager()
{
    return std::make_unique<NullVaoManager>();
}

std::unique_ptr<TextureManager> NullRenderSystem::createTextureManager()
{
    return std::make_unique<NullTextureManager>(this);
}

}  // namespace VORN
