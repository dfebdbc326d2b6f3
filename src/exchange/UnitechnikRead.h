// Read-only access to bars and truss bars for the Unitechnik writers (private to src/exchange):
// copies taken under each bar's own lock, lengths measured without building caches, weights
// summed without the rebuilds that the model's own weight calls may start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/SingleLine.h"

namespace zel {

class RebarData;
class walkingReinforcement;

// Copies of line `index` as displayed and as its base line (the line before hooks; the displayed
// line when the bar keeps no base lines). False when the bar has no such line.
bool copyBarLines(const RebarData& bar, int32_t index, SingleLine& displayed, SingleLine& base);
// Number of displayed lines of the bar.
size_t barLineCount(const RebarData& bar);
// Weight in kilograms of the bar's displayed lines.
double barWeightReadOnly(const RebarData& bar);
// Weight in kilograms of a truss bar: its member bars, a tube chord as an annulus.
double trussWeightReadOnly(const walkingReinforcement& truss);
// Length in metres of a line as the model measures it, on a copy.
double lineLength(const SingleLine& line);
// Area of a closed line, on a copy.
double lineArea(const SingleLine& line);
// The UTF-16 form of a UTF-8 text; invalid bytes become "?".
std::u16string unitechnikWide(const std::string& utf8);

}  // namespace zel
