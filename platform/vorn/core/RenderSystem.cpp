/*
 * Holds the state that backends share: options, owned targets by name, the two managers and the
 * active viewport. Options must be declared before they can be set. _initialise builds the
 * managers through the backend's factories, and shutdown releases targets before them. Taking a
 * target out also forgets the active viewport.
 */
#include "vorn/core/RenderSystem.h"

#include "vorn/core/Exception.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/RenderTarget.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/TextureManager.h"
#include "vorn/core/VaoManager.h"
#include "vorn/core/Viewport.h"

namespace VORN {

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem()
{
    // The derived part is already gone here, so this runs the base version; a backend's own
    // shutdown runs only when called before deletion.
    shutdown();
}

void RenderSystem::declareConfigOption(const std::string& name, const std::string& defaultValue)
{
    mOptions[name] = defaultValue;
}

void RenderSystem::setConfigOption(const std::string& name, const std::string& value)
{
    auto it = mOptions.find(name);
    if (it == mOptions.end())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Option named '" + name + "' does not exist.",
                    "RenderSystem::setConfigOption");
    it->second = value;
}

RenderWindow* RenderSystem::_initialise(bool autoCreateWindow, const std::string& windowTitle)
{
    // Managers that exist are kept, so a repeated call can at most add a window.
    if (!mVaoManager)
        mVaoManager = createVaoManager();
    if (!mTextureManager)
        mTextureManager = createTextureManager();
    if (autoCreateWindow)
        return _createRenderWindow(windowTitle, 800, 600, false, nullptr);
    return nullptr;
}

void RenderSystem::shutdown()
{
    mActiveViewport = nullptr;
    // Targets first: texture targets belong to textures' pixel buffers, which the texture
    // manager frees next.
    mTargets.clear();
    mTextureManager.reset();
    mVaoManager.reset();
}

void RenderSystem::attachRenderTarget(RenderTarget* target)
{
    if (!target)
        return;
    // Checked before ownership is taken: after the exception the caller still owns the target.
    if (mTargets.count(target->getName()))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A render target named '" + target->getName() + "' already exists",
                    "RenderSystem::attachRenderTarget");
    mTargets[target->getName()].reset(target);
}

RenderTarget* RenderSystem::getRenderTarget(const std::string& name) const
{
    auto it = mTargets.find(name);
    return it == mTargets.end() ? nullptr : it->second.get();
}

RenderTarget* RenderSystem::detachRenderTarget(const std::string& name)
{
    auto it = mTargets.find(name);
    if (it == mTargets.end())
        return nullptr;
    // Release must come before the erase, which would otherwise delete the target being returned.
    RenderTarget* target = it->second.release();
    mTargets.erase(it);
    if (mActiveViewport && target)
        mActiveViewport = nullptr;
    return target;
}

void RenderSystem::destroyRenderTarget(const std::string& name)
{
    auto it = mTargets.find(name);
    if (it == mTargets.end())
        return;
    mActiveViewport = nullptr;
    mTargets.erase(it);
}

void RenderSystem::_convertProjectionMatrix(const Matrix4& matrix, Matrix4& dest)
{
    dest = matrix;
}

void RenderSystem::_endFrame()
{
    // There is no manager before _initialise or after shutdown.
    if (mVaoManager)
        mVaoManager->_update();
}

}  // namespace VORN
