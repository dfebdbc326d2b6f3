// The two colours shared by the labels of model objects (red, green, blue in 0 ... 1; callers
// add alpha 1): the first is the text colour of descriptive labels and the first colour of
// panel labels, the second their contrasting colour. Set at start-up, read on any thread.
#pragma once

#include <array>

namespace zel {

// which: 0 the first colour, otherwise the second.
std::array<float, 3> sharedLabelColour(int which);
void setSharedLabelColour(int which, const std::array<float, 3>& rgb);

}  // namespace zel
