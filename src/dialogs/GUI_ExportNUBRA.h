// The production platform export dialog (its windows will come from "ExportNubra.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_ExportNUBRA : public GUI_Base {
public:
    static constexpr const char* kLayout = "ExportNubra.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_ExportNUBRA();
    ~GUI_ExportNUBRA() override;
};

}  // namespace zel
