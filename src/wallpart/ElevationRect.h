// A rectangle in a wall's elevation: x along the wall, y up (top above bottom).
#pragma once

namespace zel {

struct ElevationRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

}  // namespace zel
