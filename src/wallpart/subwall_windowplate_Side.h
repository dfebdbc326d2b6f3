// A bay-window side plate (kind 0x40000): sideFlag 0 stands left of its opening, 1 right.
#pragma once

#include "wallpart/subwall_windowplate_base.h"

namespace zel {

class subwall_windowplate_Side : public subwall_windowplate_base {
public:
    explicit subwall_windowplate_Side(uint8_t side = 0) : sideFlag(side) { kind = kWindowPlateSide; }

    uint8_t side() const override { return sideFlag; }

    uint8_t sideFlag = 0;
};

}  // namespace zel
