// The link part over an opening (kind 256).
#pragma once

#include "wallpart/subwall_link_base.h"

namespace zel {

class subwall_link_top : public subwall_link_base {
public:
    subwall_link_top() { kind = kLinkTop; }
};

}  // namespace zel
