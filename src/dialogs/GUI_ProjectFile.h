// The online project list (its windows will come from "ProjectList.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_ProjectFile : public GUI_Base {
public:
    static constexpr const char* kLayout = "ProjectList.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_ProjectFile();
    ~GUI_ProjectFile() override;
};

}  // namespace zel
