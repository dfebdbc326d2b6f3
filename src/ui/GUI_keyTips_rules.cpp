/*
 * Shows one of three pictures in a single image window, picked by tab toggles. The constructor
 * builds the windows and connects each tab to onTabToggled, which changes the image property when
 * a tab becomes selected. The constructor sets no picture, so until the first such event the
 * layout's own setting stands.
 */
#include "ui/GUI_keyTips_rules.h"

#include <CEGUI/CEGUI.h>

#include <string>

#include "foundation/LogBase.h"

namespace zel {

GUI_keyTips_rules::GUI_keyTips_rules()
{
    caption = "常用规范";
    windowTitle = "常用规范";
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = nullptr;
    try {
        layout = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    }
    CEGUI::Window* root = layout->getChild("bkground");
    // Taken out first, since destroying the layout would destroy its children, and the tabs and
    // the image with them.
    layout->removeChild(root);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i] = root->getChild("tp_" + std::to_string(i));
        tabs_[i]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                 CEGUI::Event::Subscriber(&GUI_keyTips_rules::onTabToggled, this));
    }
    image_ = root->getChild("image");
    manager->destroyWindow(layout);
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    root->setVisible(false);
    setRootWindow(root);
}

GUI_keyTips_rules::~GUI_keyTips_rules()
{
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

bool GUI_keyTips_rules::onTabToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    const bool before = updating;
    updating = true;
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(event.window);
    // Position ties a tab to its picture: selecting "tp_1" writes kImages[1], so tabs and images
    // must keep the same order and count. A tab that was just deselected fails isSelected, which
    // leaves the current picture in place.
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (toggle && toggle == tabs_[i] && toggle->isSelected() && image_)
            image_->setProperty("Image", kImages[i]);
    updating = before;
    return true;
}

}  // namespace zel
