// The standards panel "常用规范": one of three pictures of the "keytips_rules" imageset, chosen by
// the tab toggles "tp_0" to "tp_2". Windows from "keytips_rules.layout".
#pragma once

#include <array>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_keyTips_rules : public GUI_Base {
public:
    static constexpr const char* kLayout = "keytips_rules.layout";
    static constexpr std::array<const char*, 3> kImages = {"keytips_rules/guifan_58", "keytips_rules/guifan_84",
                                                           "keytips_rules/guifan_89"};
    // Builds the panel hidden (no windows without the GUI).
    GUI_keyTips_rules();
    ~GUI_keyTips_rules() override;
    bool onTabToggled(const CEGUI::EventArgs& args);

    CEGUI::Window* tab(int i) const { return tabs_[size_t(i)]; }
    CEGUI::Window* image() const { return image_; }

private:
    std::array<CEGUI::Window*, 3> tabs_{};
    CEGUI::Window* image_ = nullptr;
};

}  // namespace zel
