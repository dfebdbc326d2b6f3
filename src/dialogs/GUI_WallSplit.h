// The wall split dialog (its windows will come from "wallSplit.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_WallSplit : public GUI_Base {
public:
    static constexpr const char* kLayout = "wallSplit.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_WallSplit();
    ~GUI_WallSplit() override;

    // One cluster of touching plain walls with its centre lines and split positions
    // (dialogs/WallSplitGroup.h).
    struct WallGroup;
};

}  // namespace zel
