// The two fixed catalogues of standard grout sleeves, eleven sizes each for bars of 12 to 40 mm:
// half-grouted ("GT12".."GT40") and full-grouted ("GT12H".."GT40H"). Records stand in ascending
// order of inner radius. Built before main, never changed, saved or loaded; any thread may read.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/GroutSleeveProperty.h"

namespace zel {

inline constexpr int kGroutSleeveCatalogueSize = 11;
using GroutSleeveCatalogue = std::array<GroutSleeveProperty, kGroutSleeveCatalogueSize>;

// Anchor-plate kind 2, "半灌浆套筒".
extern const GroutSleeveCatalogue HalfGroutSleeveCatalogue;
// Anchor-plate kind 1, "全灌浆套筒".
extern const GroutSleeveCatalogue FullGroutSleeveCatalogue;

// Index of the sleeve that takes a bar of the given radius (metres): a radius within 1e-4 of a
// record's inner radius takes that record, one between two records the larger, one below the
// first index 0 and one above the last index 10. Example: radius 0.015 (a 30 mm bar) -> 8.
int32_t groutSleeveIndexForRadius(const GroutSleeveCatalogue& catalogue, float barRadius);

}  // namespace zel
