/*
 * Holds two process-wide RGB colours as relaxed atomics, so reading and setting them takes no
 * lock.
 */
#include "render/overlay/LabelColours.h"

#include <atomic>

namespace zel {

namespace {

// Dark text on the light label panels, and white.
std::atomic<float> colours[2][3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};

}  // namespace

std::array<float, 3> sharedLabelColour(int which)
{
    const auto& c = colours[which == 0 ? 0 : 1];
    return {c[0].load(std::memory_order_relaxed), c[1].load(std::memory_order_relaxed),
            c[2].load(std::memory_order_relaxed)};
}

void setSharedLabelColour(int which, const std::array<float, 3>& rgb)
{
    // Each channel is atomic by itself but the triple is not, so set colours before other threads
    // read them.
    auto& c = colours[which == 0 ? 0 : 1];
    for (int k = 0; k < 3; ++k)
        c[k].store(rgb[size_t(k)], std::memory_order_relaxed);
}

}  // namespace zel
