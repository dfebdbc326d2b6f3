// Natural order of texts: runs of ASCII digits compare by their numeric value, everything else
// byte by byte, so "W2" sorts before "W10".
#pragma once

#include <string_view>

namespace zel {

// True when a sorts before b. Equal numbers with different leading zeros tie on the number and
// are then told apart by the shorter run first, so the order stays strict.
bool naturalOrderLess(std::string_view a, std::string_view b);

}  // namespace zel
