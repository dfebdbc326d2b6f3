// Reading order of automatic component numbering: the settings word, the reference corner of a
// component's plan rectangle, its sort keys in centimetres, and the row-by-row order over the
// plan, floor by floor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {

// The numbering settings word of the object manager.
struct NumberingSettings {
    uint32_t word = 0x50300;

    int direction() const { return int(word & 0xFF); }
    int order() const { return int((word >> 8) & 0xFF); }
    int scope() const { return int((word >> 16) & 0xFF); }
    bool shareIdentityNumbers() const { return word & 0x1000000u; }
    bool stairsByStairGroups() const { return word & 0x2000000u; }
    // 0: derived from direction and order; else the corner index plus one.
    int explicitCorner() const { return int((word >> 28) & 0x7); }
    bool splitBeams() const { return word & 0x80000000u; }

    // Reference corner 0..3 of the plan rectangle: c0 (min x, min z), c1 (min x, max z),
    // c2 (max x, max z), c3 (max x, min z).
    int referenceCorner() const;
    // The in-row axis is x for orders 0 and 1, z for 2 and 3; the row axis is the other one.
    bool inRowAlongX() const { return order() < 2; }
    bool inRowKeyNegated() const { return order() == 1 || order() == 3; }
    bool rowKeyNegated() const { return (order() < 2 && direction() == 3) || (order() >= 2 && direction() == 1); }
};

struct NumberingRect {
    double minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

struct ReadingKey {
    int floorIndex = 0;
    int64_t row = 0;    // centimetres
    int64_t inRow = 0;  // centimetres
    size_t index = 0;   // position of the candidate in the caller's list
};

// Rows are bands of this many centimetres.
inline constexpr int64_t kRowBand = 50;

ReadingKey makeReadingKey(const NumberingRect& rect, int floorIndex, const NumberingSettings& settings, size_t index);

// Sorts into reading order: floor by floor; on a floor the candidates are first cut into rows
// (a row starts at the smallest row key not yet placed and takes every key at most kRowBand
// above it), rows by ascending key, and inside a row by the in-row key. Cutting the rows before
// sorting keeps the order the same whatever order the candidates come in: a plain comparison
// "same row when within the band" is not transitive (0, 40 and 80 cm).
void sortReadingOrder(std::vector<ReadingKey>& keys);

}  // namespace zel
