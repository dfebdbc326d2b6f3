// The merged body of a whole prefabricated wall (kind 8, one per wall).
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_allMerged : public subwall_base {
public:
    subwall_allMerged();
    void updateCollisionData() override;
};

}  // namespace zel
