// The drawing draft manager (its windows will come from "out_draft_manage.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_DraftManage : public GUI_Base {
public:
    static constexpr const char* kLayout = "out_draft_manage.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_DraftManage();
    ~GUI_DraftManage() override;
};

}  // namespace zel
