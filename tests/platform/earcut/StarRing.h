// Random star-shaped test rings for the triangulation tests.
#pragma once

#include <cmath>
#include <numbers>
#include <random>

#include "earcut/Earcut.h"

namespace earcuttest {

// A star-shaped ring around (cx, cy): random radii at increasing angles, so it is simple.
inline earcut::Ring starRing(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n, bool clockwise)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    earcut::Ring r;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n * (clockwise ? -1 : 1);
        const double rr = radius(rng);
        r.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return r;
}

}  // namespace earcuttest
