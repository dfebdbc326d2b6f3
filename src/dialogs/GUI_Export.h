// The export dialog (its windows will come from "export.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_Export : public GUI_Base {
public:
    static constexpr const char* kLayout = "export.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_Export();
    ~GUI_Export() override;
    // Reads the stored export parameters into the dialog.
    void loadExportParameters();
};

}  // namespace zel
