// The tutorial panel's state: the guide of the current work phase (low three bits of its mode)
// and its steps. The panel's windows join it with the modelling dialogs.
#pragma once

#include <cstdint>

#include "vorn/core/Singleton.h"

namespace zel {

class GUI_TutorialManager : public VORN::Singleton<GUI_TutorialManager> {
public:
    uint32_t mode = 0;
    int clearCount = 0;   // times the items were cleared
    int redrawCount = 0;  // times the steps were redrawn

    void clearItems() { ++clearCount; }
    void resetStepMarks() {}
    void updateSteps() { ++redrawCount; }
};

}  // namespace zel
