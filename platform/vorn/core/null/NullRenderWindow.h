// A window of the in-memory backend: it has a size and a visible flag, and keeps the parameters
// it was made with.
#pragma once

#include "vorn/core/ColourValue.h"
#include "vorn/core/NameValuePairList.h"
#include "vorn/core/RenderWindow.h"

namespace VORN {

class NullRenderWindow : public RenderWindow {
public:
    NullRenderWindow(RenderSystem* renderSystem, const std::string& name, uint32_t width, uint32_t height,
                     bool fullScreen, const NameValuePairList& miscParams);

    bool isVisible() const override { return mVisible; }
    void setVisible(bool visible) override { mVisible = visible; }
    bool isClosed() const override { return mClosed; }
    void setClosed(bool closed) { mClosed = closed; }
    bool isFullScreen() const override { return mFullScreen; }
    void resize(uint32_t width, uint32_t height) override { _setSize(width, height); }
    void windowMovedOrResized() override {}
    // Fills dst (the window's size) with the last clear colour.
    void copyContentsToMemory(const PixelBox& dst) override;
    void swapBuffers() override { ++mSwapCount; }

    const NameValuePairList& getMiscParams() const { return mMiscParams; }
    // The window's picture is the colour of its last clear.
    void _setClearColour(const ColourValue& colour) { mClearColour = colour; }
    unsigned getSwapCount() const { return mSwapCount; }

private:
    bool mVisible = true;
    bool mClosed = false;
    bool mFullScreen;
    NameValuePairList mMiscParams;
    unsigned mSwapCount = 0;
    ColourValue mClearColour = ColourValue::Black;
};

}  // namespace VORN
