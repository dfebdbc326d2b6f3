#include "vorn/core/null/NullRenderWindow.h"

#include "vorn/core/Exception.h"

namespace VORN {

NullRenderWindow::NullRenderWindow(RenderSystem* renderSystem, const std::string& name, uint32_t width,
                                   uint32_t height, bool fullScreen, const NameValuePairList& miscParams)
    : RenderWindow(renderSystem, name, width, height), mFullScreen(fullScreen), mMiscParams(miscParams)
{
}

void NullRenderWindow::copyContentsToMemory(const PixelBox& /*dst*/)
{
    VORN_EXCEPT(Exception::ERR_NOT_IMPLEMENTED, "The in-memory window keeps no picture",
                "NullRenderWindow::copyContentsToMemory");
}

}  // namespace VORN
