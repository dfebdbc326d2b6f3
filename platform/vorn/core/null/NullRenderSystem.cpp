#include "vorn/core/null/NullRenderSystem.h"

#include "vorn/core/Exception.h"
#include "vorn/core/MultiRenderTarget.h"
#include "vorn/core/TextureManager.h"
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
    mClears.push_back({_getViewport(), buffers, colour, depth, stencil});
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
    return std::make_unique<TextureManager>();
}

}  // namespace VORN
