// A rectangle of a render target (in fractions of its size) that shows the scene through a
// camera, with the visibility mask that selects which layer bits it shows.
#pragma once

#include <cstdint>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Math.h"

namespace VORN {

class Camera;
class RenderTarget;

class Viewport {
public:
    Viewport(RenderTarget* target, Real left, Real top, Real width, Real height);

    RenderTarget* getTarget() const { return mTarget; }
    Camera* getCamera() const { return mCamera; }

    Real getLeft() const { return mRelLeft; }
    Real getTop() const { return mRelTop; }
    Real getWidth() const { return mRelWidth; }
    Real getHeight() const { return mRelHeight; }
    int getActualLeft() const { return mActLeft; }
    int getActualTop() const { return mActTop; }
    int getActualWidth() const { return mActWidth; }
    int getActualHeight() const { return mActHeight; }
    void setDimensions(Real left, Real top, Real width, Real height);
    // Recomputes the pixel rectangle after the target changed size.
    void _updateDimensions();

    // Only the user's layer bits are kept; movables sharing none of them are not shown.
    void setVisibilityMask(uint32_t mask);
    uint32_t getVisibilityMask() const { return mVisibilityMask; }

    void setOverlaysEnabled(bool enabled) { mOverlaysEnabled = enabled; }
    bool getOverlaysEnabled() const { return mOverlaysEnabled; }
    void setSkiesEnabled(bool enabled) { mSkiesEnabled = enabled; }
    bool getSkiesEnabled() const { return mSkiesEnabled; }
    void setBackgroundColour(const ColourValue& colour) { mBackgroundColour = colour; }
    const ColourValue& getBackgroundColour() const { return mBackgroundColour; }

    // Clears the given frame-buffer parts (FrameBufferType bits) of this viewport's area.
    void clear(unsigned buffers, const ColourValue& colour, Real depth = 1, uint16_t stencil = 0);

    // Two-phase update: collect what the camera sees in groups first..last, then draw those
    // groups (a sub-range of the culled ones).
    void _updateCullPhase01(Camera* camera, const Camera* lodCamera, uint8_t firstRq, uint8_t lastRq);
    void _updateRenderPhase02(Camera* camera, const Camera* lodCamera, uint8_t firstRq, uint8_t lastRq);

private:
    RenderTarget* mTarget;
    Camera* mCamera = nullptr;
    Real mRelLeft, mRelTop, mRelWidth, mRelHeight;
    int mActLeft = 0, mActTop = 0, mActWidth = 0, mActHeight = 0;
    uint32_t mVisibilityMask;
    bool mOverlaysEnabled = true;
    bool mSkiesEnabled = true;
    ColourValue mBackgroundColour = ColourValue::Black;
};

}  // namespace VORN
