#include "ui/DialogScopes.h"

#include <CEGUI/CEGUI.h>

#include <string>

#include "foundation/LogBase.h"

namespace zel {

CEGUI::Window* loadDialogLayoutRoot(const char* layout, const char* rootName)
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return nullptr;
    CEGUI::Window* top = nullptr;
    try {
        top = manager->loadLayoutFromFile(layout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + layout + ": " + error.getMessage().c_str(), kConsoleError);
        return nullptr;
    }
    CEGUI::Window* root = top->getChild(rootName);
    top->removeChild(root);
    manager->destroyWindow(top);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    return root;
}

}  // namespace zel
