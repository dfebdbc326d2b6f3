// The prefabrication assignment panel (its windows will come from "Conflict.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_SetPrefab : public GUI_Base {
public:
    static constexpr const char* kLayout = "Conflict.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_SetPrefab();
    ~GUI_SetPrefab() override;

    // The toggles "Prefab", "UnPrefab", "RBMultiple" by state: 0 "UnPrefab", 1 "Prefab",
    // 2 "RBMultiple", 3 none selected. Kept here until the toggles are built.
    void showPrefabState(int state) { prefabState = state; }
    int prefabState = 3;
};

}  // namespace zel
