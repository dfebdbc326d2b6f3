#include "ui/StandInRoot.h"

#include <CEGUI/CEGUI.h>

#include "app/AppWindow.h"
#include "ui/GUI_Base.h"

namespace zel {

void makeStandInRoot(GUI_Base& dialog, const char* className)
{
    constexpr uint32_t kWidth = 300, kHeight = 200;
    dialog.caption = className;
    dialog.windowTitle = className;
    dialog.width = kWidth;
    dialog.height = kHeight;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* root = manager->createWindow("centre/StaticImage", className);
    root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, kWidth), CEGUI::UDim(0, kHeight)));
    root->setProperty("FrameEnabled", "false");
    CEGUI::Window* label = manager->createWindow("centre/Label", "class_name");
    label->setArea(CEGUI::URect(CEGUI::UDim(0, 4), CEGUI::UDim(0, 4), CEGUI::UDim(1, -4), CEGUI::UDim(0, 24)));
    label->setText(className);
    label->setMousePassThroughEnabled(true);
    root->addChild(label);
    root->setVisible(false);
    dialog.setRootWindow(root);
}

void destroyStandInRoot(GUI_Base& dialog)
{
    if (ViewWindow* view = dialog.viewWindow()) {
        if (AppWindow* app = AppWindow::getSingletonPtr())
            app->releaseViewWindow(&view);
        dialog.setViewWindow(nullptr);
    }
    CEGUI::Window* root = dialog.rootWindow();
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!root || !manager) {
        // Without the GUI the windows are gone already: only the owner's list is left to clean.
        dialog.setRootWindow(nullptr);
        dialog.detach();
        return;
    }
    dialog.detach();
    manager->destroyWindow(root);
    dialog.setRootWindow(nullptr);
}

}  // namespace zel
