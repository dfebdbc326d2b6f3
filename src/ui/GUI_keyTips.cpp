/*
 * Shows one of four pictures by moving its frame into a scrolling area, with the tab toggles
 * deciding which. The constructor takes the frames out of the layout, so the panel has to destroy
 * them itself. refresh reads the tabs and swaps the frame; it runs when the panel is shown and
 * when a tab becomes selected. A post-load step placed in the object manager calls
 * showOncePerUser, which opens the panel unless a stored user setting says it was shown already.
 */
#include "ui/GUI_keyTips.h"

#include <CEGUI/CEGUI.h>

#include <string>

#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

bool keyTipsSelected(CEGUI::Window* window)
{
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
    return toggle && toggle->isSelected();
}

void keyTipsSelect(CEGUI::Window* window, bool on)
{
    if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window))
        toggle->setSelected(on);
}

// The post-load run's key-tips step: the legend opens once per user.
class KeyTipsPostLoadSteps : public PostLoadSteps {
public:
    explicit KeyTipsPostLoadSteps(GUI_keyTips& tips) : tips_(tips) {}
    void showKeyTips() override { tips_.showOncePerUser(); }

private:
    // A plain reference, so the legend must outlive the use of these steps; its destructor takes
    // them out of the object manager.
    GUI_keyTips& tips_;
};

}  // namespace

GUI_keyTips::GUI_keyTips()
{
    // The model's post-load run reaches the legend through its steps, unless other steps are in.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr(); objects && !objects->postLoadOverride) {
        // Installed ahead of the GUI check below, so the steps are in place even when no windows
        // get built.
        postLoadSteps_ = std::make_shared<KeyTipsPostLoadSteps>(*this);
        objects->postLoadOverride = postLoadSteps_;
    }
    caption = "常用异常颜色图例";
    windowTitle = "常用异常颜色图例";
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
    layout->removeChild(root);
    for (int i = 0; i < kPages; ++i) {
        const std::string index = std::to_string(i);
        tabs_[size_t(i)] = root->getChild("tp_" + index);
        tabs_[size_t(i)]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                         CEGUI::Event::Subscriber(&GUI_keyTips::onTabToggled, this));
        CEGUI::Window* frame = root->getChild("imgFrame_" + index);
        // A detached frame is not destroyed with its former parent, so the destructor handles it
        // separately.
        root->removeChild(frame);
        frames_[size_t(i)] = frame;
    }
    scrollFrame_ = root->getChild("scroolframe/scroolframe");
    manager->destroyWindow(layout);
    scroll_ = std::make_unique<Widget_AutoScroll>();
    scrollFrame_->addChild(scroll_->outer);
    scroll_->outer->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    setRootWindow(root);
}

GUI_keyTips::~GUI_keyTips()
{
    // The override is cleared only while it is still this panel's own object; steps that replaced
    // it stay installed.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr();
        objects && postLoadSteps_ && objects->postLoadOverride == postLoadSteps_)
        objects->postLoadOverride.reset();
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    // The scrolling area is emptied before it is deleted, because the loop below destroys the
    // frames itself.
    if (scroll_ && manager)
        scroll_->removeAllChildren();
    scroll_.reset();
    if (!manager)
        return;
    for (CEGUI::Window* frame : frames_)
        if (frame)
            manager->destroyWindow(frame);
    if (CEGUI::Window* root = rootWindow()) {
        detach();
        manager->destroyWindow(root);
        setRootWindow(nullptr);
    }
}

void GUI_keyTips::refresh()
{
    if (!scroll_)
        return;
    scroll_->removeAllChildren();
    // The search stops at the first hit: with tabs 1 and 3 both selected, page 1 is shown.
    int chosen = -1;
    for (int i = 0; i < kPages && chosen < 0; ++i)
        if (keyTipsSelected(tabs_[size_t(i)]))
            chosen = i;
    if (chosen < 0) {
        scroll_->layoutChildren();
        return;
    }
    CEGUI::Window* frame = frames_[size_t(chosen)];
    if (CEGUI::Window* parent = frame->getParent())
        parent->removeChild(frame);
    resetMaxSizeAndPropagateInput(frame);
    scroll_->addChild(frame);
}

void GUI_keyTips::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show)
        refresh();
}

void GUI_keyTips::selectThirdPage()
{
    // The guard makes onTabToggled ignore these changes, so the area is not redrawn for each tab.
    // In showOncePerUser the one redraw comes from setVisible.
    const bool before = updating;
    updating = true;
    for (int i = 0; i < kPages; ++i)
        keyTipsSelect(tabs_[size_t(i)], i == 2);
    updating = before;
}

bool GUI_keyTips::showOncePerUser()
{
    // Any non-empty value counts as shown, not just "1".
    if (!getSettingValue(currentUserName(), kShownSetting).empty())
        return false;
    // The tab is chosen before showing, since setVisible refreshes from the tab selected at that
    // moment.
    selectThirdPage();
    setVisible(true);
    setCurrentUserSettingValue(kShownSetting, "1");
    return true;
}

bool GUI_keyTips::onTabToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    const bool before = updating;
    updating = true;
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    // The event also arrives for a tab that loses its selection; only one that gains it redraws
    // the area. The guard stays set meanwhile, so a toggle event raised during refresh does not
    // start another.
    if (keyTipsSelected(event.window))
        refresh();
    updating = before;
    return true;
}

}  // namespace zel
