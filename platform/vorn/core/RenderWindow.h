// A render target shown in a window of the operating system.
#pragma once

#include "vorn/core/RenderTarget.h"

namespace VORN {

class RenderWindow : public RenderTarget {
public:
    using RenderTarget::RenderTarget;

    bool isRenderWindow() const override { return true; }
    bool requiresTextureFlipping() const override { return false; }

    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isClosed() const = 0;
    virtual bool isFullScreen() const { return false; }
    // Sets the drawing size to the given pixels.
    virtual void resize(uint32_t width, uint32_t height) = 0;
    // Told when the native window changed; the window reads its new size.
    virtual void windowMovedOrResized() = 0;
};

}  // namespace VORN
