// The bay-window top plate (kind 8192).
#pragma once

#include "wallpart/subwall_windowplate_base.h"

namespace zel {

class subwall_windowplate_top : public subwall_windowplate_base {
public:
    subwall_windowplate_top() { kind = kWindowPlateTop; }
};

}  // namespace zel
