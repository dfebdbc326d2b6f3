// The key tips rules panel (its windows will come from "keytips_rules.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_keyTips_rules : public GUI_Base {
public:
    static constexpr const char* kLayout = "keytips_rules.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_keyTips_rules();
    ~GUI_keyTips_rules() override;
};

}  // namespace zel
