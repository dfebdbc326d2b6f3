// Bar labels of a slab panel's reinforcement view "板配筋图": one text per group of identical bars
// (prefix, letter code, suffix) and one line label per bar in the band above the view or the
// band left of it, placed later by the view's DimProcessor.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"

namespace zel {

class RebarData;
class walkingReinforcement;

// One group of identical bars and its label text; kind 3 reinforcing bars, 8 truss bars, else
// the label kind of the bar group.
struct BarLabelRecord {
    int32_t kind = 0;
    std::shared_ptr<RebarData> bar;
    std::shared_ptr<walkingReinforcement> truss;
    int32_t lineIndex = 0;
    int32_t count = 0;
    std::string text;
};

// A label band: 0 above the view (kind 3), 1 left of it (kind 4).
struct BarLabelBand {
    VORN::Vector2 start{0, 0}, end{0, 0}, centre{0, 0};
    int32_t kind = 3;
};

// The text of a group of bars of that label kind: prefix, letter code of the counter (empty for
// a negative counter) and suffix, by slab kind.
std::string barLabelText(int32_t labelKind, int32_t counter, int32_t slabKind);

}  // namespace zel
