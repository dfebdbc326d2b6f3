// The insulation layer of a sandwich wall (kind 4, one per wall): a body without bars whose mesh
// follows the wall's outline and openings.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_warm : public subwall_base {
public:
    subwall_warm();
    void updateRenderData() override;
};

}  // namespace zel
