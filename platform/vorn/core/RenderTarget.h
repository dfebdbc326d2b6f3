// Something the render system draws into (a window or a texture surface), with its viewports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Math.h"

namespace VORN {

class Camera;
class PixelBox;
class RenderSystem;
class Viewport;

class RenderTarget {
public:
    RenderTarget(RenderSystem* renderSystem, const std::string& name, uint32_t width, uint32_t height);
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    const std::string& getName() const { return mName; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    RenderSystem* _getRenderSystem() const { return mRenderSystem; }

    // The target owns its viewports. Dimensions are fractions of the target's size.
    Viewport* addViewport(Real left = 0, Real top = 0, Real width = 1, Real height = 1);
    unsigned short getNumViewports() const { return static_cast<unsigned short>(mViewports.size()); }
    Viewport* getViewport(unsigned short index) const { return mViewports.at(index).get(); }
    void removeViewport(Viewport* viewport);
    void removeAllViewports();

    void setActive(bool active) { mActive = active; }
    bool isActive() const { return mActive; }
    virtual bool isRenderWindow() const { return false; }
    // True when rows are stored bottom-up, so projections must flip y to match.
    virtual bool requiresTextureFlipping() const = 0;

    // Bracket the drawing of one update of this target.
    virtual void _beginUpdate();
    virtual void _endUpdate();
    bool _isUpdating() const { return mUpdating; }
    void _updateViewportCullPhase01(Viewport* viewport, Camera* camera, const Camera* lodCamera, uint8_t firstRq,
                                    uint8_t lastRq);
    void _updateViewportRenderPhase02(Viewport* viewport, Camera* camera, const Camera* lodCamera, uint8_t firstRq,
                                      uint8_t lastRq, bool updateStatistics);

    // Copies the target's picture into dst (which gives the format and size, starting at the
    // top-left pixel); raises the engine exception when dst does not fit the target.
    virtual void copyContentsToMemory(const PixelBox& dst) = 0;
    virtual void swapBuffers() {}

protected:
    // Size changes of windows; viewports follow.
    void _setSize(uint32_t width, uint32_t height);

private:
    RenderSystem* mRenderSystem;
    std::string mName;
    uint32_t mWidth;
    uint32_t mHeight;
    bool mActive = true;
    bool mUpdating = false;
    std::vector<std::unique_ptr<Viewport>> mViewports;
};

}  // namespace VORN
