// The bay-window bottom plate (kind 4096).
#pragma once

#include "wallpart/subwall_windowplate_base.h"

namespace zel {

class subwall_windowplate_bottom : public subwall_windowplate_base {
public:
    subwall_windowplate_bottom() { kind = kWindowPlateBottom; }
};

}  // namespace zel
