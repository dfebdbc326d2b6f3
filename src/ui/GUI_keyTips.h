// The colour legend "常用异常颜色图例": four pages chosen by the tab toggles "tp_0" to "tp_3", the
// picture frame of the first selected page shown in a scrolling area. Windows from
// "keytips.layout"; the frames of the pages not shown are kept detached.
#pragma once

#include <array>
#include <memory>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class PostLoadSteps;
class Widget_AutoScroll;

class GUI_keyTips : public GUI_Base {
public:
    static constexpr const char* kLayout = "keytips.layout";
    static constexpr const char* kShownSetting = "showkeytips";
    static constexpr int kPages = 4;
    // Builds the panel hidden (no windows without the GUI).
    GUI_keyTips();
    ~GUI_keyTips() override;
    // Shows the picture of the first selected tab (none: the area stays empty).
    void refresh() override;
    void setVisible(bool show) override;
    // Selects the third tab only; the content follows at the next refresh.
    void selectThirdPage();
    // Opens the legend on its third page the first time a model is loaded for the current user,
    // and remembers under "showkeytips" that it was shown. True when it opened.
    bool showOncePerUser();
    bool onTabToggled(const CEGUI::EventArgs& args);

    CEGUI::Window* tab(int i) const { return tabs_[size_t(i)]; }
    CEGUI::Window* pictureFrame(int i) const { return frames_[size_t(i)]; }
    Widget_AutoScroll* scroll() const { return scroll_.get(); }

private:
    std::array<CEGUI::Window*, kPages> tabs_{};
    std::array<CEGUI::Window*, kPages> frames_{};
    CEGUI::Window* scrollFrame_ = nullptr;
    std::unique_ptr<Widget_AutoScroll> scroll_;
    // The post-load step installed in the object manager (while it is ours).
    std::shared_ptr<PostLoadSteps> postLoadSteps_;
};

}  // namespace zel
