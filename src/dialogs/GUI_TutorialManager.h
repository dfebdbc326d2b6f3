// The tutorial panel: the guide of the current work phase (low three bits of its mode) and its
// steps. Until its contents are built its root window only names the class.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ui/GUI_Base.h"
#include "vorn/core/Singleton.h"

namespace CEGUI {
class Window;
}

namespace zel {

class GUI_TutorialManager : public GUI_Base, public VORN::Singleton<GUI_TutorialManager> {
public:
    static constexpr const char* kLayout = "tutorialManager.layout";

    // Makes the hidden root window when the GUI is up (none without it).
    GUI_TutorialManager();
    ~GUI_TutorialManager() override;

    uint32_t mode = 0;
    int clearCount = 0;   // times the items were cleared
    int redrawCount = 0;  // times the steps were redrawn

    void clearItems() { ++clearCount; }
    void resetStepMarks() {}
    void updateSteps() { ++redrawCount; }
    // The windows a step highlights (the step record is made when absent).
    void setStepTargets(uint32_t step, std::vector<CEGUI::Window*> windows) { stepTargets[step] = std::move(windows); }
    std::map<uint32_t, std::vector<CEGUI::Window*>> stepTargets;
    // Set when the tutorial is opened from the menu or its tab rather than at start.
    bool openedFromMenu = false;
};

}  // namespace zel
