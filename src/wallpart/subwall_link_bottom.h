// The link part under an opening (kind 512).
#pragma once

#include "wallpart/subwall_link_base.h"

namespace zel {

class subwall_link_bottom : public subwall_link_base {
public:
    subwall_link_bottom() { kind = kLinkBottom; }
};

}  // namespace zel
