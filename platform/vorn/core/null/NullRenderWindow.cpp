/*
 * Gives the in-memory window a picture to read back: the colour last stored through
 * _setClearColour fills the caller's box.
 */
#include "vorn/core/null/NullRenderWindow.h"

#include "vorn/core/Exception.h"
#include "vorn/core/PixelBox.h"

namespace VORN {

NullRenderWindow::NullRenderWindow(RenderSystem* renderSystem, const std::string& name, uint32_t width,
                                   uint32_t height, bool fullScreen, const NameValuePairList& miscParams)
    : RenderWindow(renderSystem, name, width, height), mFullScreen(fullScreen), mMiscParams(miscParams)
{
}

void NullRenderWindow::copyContentsToMemory(const PixelBox& dst)
{
    // Width and height must match exactly and the depth must be 1; otherwise it throws before a
    // pixel is written.
    if (dst.getWidth() != getWidth() || dst.getHeight() != getHeight() || dst.getDepth() != 1)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The destination does not have the window's size",
                    "NullRenderWindow::copyContentsToMemory");
    PixelBox out = dst;
    for (uint32_t y = 0; y < getHeight(); ++y)
        for (uint32_t x = 0; x < getWidth(); ++x)
            out.setColourAt(mClearColour, x, y, 0);
}

}  // namespace VORN
