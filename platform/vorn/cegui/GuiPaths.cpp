// The build's folders for the GUI. Only this file is compiled with them, so the compiler cache
// still serves every other object to a checkout in another folder.
#include "vorn/cegui/GuiSystem.h"

namespace VORN {

std::string defaultGuiResourceRoot()
{
    return KVTA_RESOURCE_DIR;
}

std::string defaultCeguiDataDir()
{
    return KVTA_CEGUI_DATA_DIR;
}

std::string defaultGuiFontDir()
{
    return KVTA_GUI_FONT_DIR;
}

}  // namespace VORN
