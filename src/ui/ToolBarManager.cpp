#include "ui/ToolBarManager.h"

#include <CEGUI/CEGUI.h>

#include "ui/StandInRoot.h"

namespace zel {

namespace {
ToolBarManager* gToolBarManager = nullptr;
}

ToolBarManager* ToolBarManager::instance() { return gToolBarManager; }

ToolBarManager::ToolBarManager()
{
    makeStandInRoot(*this, "ToolBarManager");
    gToolBarManager = this;
}

ToolBarManager::~ToolBarManager()
{
    if (gToolBarManager == this)
        gToolBarManager = nullptr;
    destroyStandInRoot(*this);
}

void ToolBarManager::loadPages() {}

void ToolBarManager::buildTabs() {}

void ToolBarManager::attachHost(CEGUI::Window* host)
{
    if (host && rootWindow_)
        host->addChild(rootWindow_);
}

void ToolBarManager::relayout(CEGUI::Window*) {}

CEGUI::Window* ToolBarManager::findWindow(const std::string& path)
{
    if (!rootWindow_ || path.empty())
        return nullptr;
    const CEGUI::String name(reinterpret_cast<const CEGUI::utf8*>(path.c_str()));
    if (rootWindow_->isChild(name))
        return rootWindow_->getChild(name);
    // The pages are not built yet: a hidden button stands for the one asked for.
    const size_t slash = path.find('/');
    CEGUI::Window* parent = rootWindow_;
    std::string leaf = path;
    if (slash != std::string::npos) {
        const CEGUI::String page(reinterpret_cast<const CEGUI::utf8*>(path.substr(0, slash).c_str()));
        if (!rootWindow_->isChild(page)) {
            CEGUI::Window* made = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", page);
            made->setVisible(false);
            rootWindow_->addChild(made);
        }
        parent = rootWindow_->getChild(page);
        leaf = path.substr(slash + 1);
    }
    CEGUI::Window* button = CEGUI::WindowManager::getSingleton().createWindow(
        "centre/ButtonIcon", CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(leaf.c_str())));
    parent->addChild(button);
    return button;
}

}  // namespace zel
