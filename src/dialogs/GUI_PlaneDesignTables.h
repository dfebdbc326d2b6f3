// The plan design tables dialog (its windows will come from "PlanDesignTables.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_PlaneDesignTables : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlanDesignTables.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_PlaneDesignTables();
    ~GUI_PlaneDesignTables() override;
};

}  // namespace zel
