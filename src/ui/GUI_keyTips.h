// The key tips panel (its windows will come from "keytips.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_keyTips : public GUI_Base {
public:
    static constexpr const char* kLayout = "keytips.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_keyTips();
    ~GUI_keyTips() override;
    void selectThirdPage();
};

}  // namespace zel
