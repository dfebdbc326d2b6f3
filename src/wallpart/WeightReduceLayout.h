// The row of weight-reduction blocks of a wall part: block lengths chosen from the four
// standard lengths, in two mirrored halves or around a centre block, centred in the part.
#pragma once

#include <vector>

namespace zel {

// One row: the block lengths in order and the first block's left end and the row's height.
struct WeightReduceRow {
    std::vector<float> lengths;
    float x = 0.0f, y = 0.0f;
    bool refused = false;  // the values would loop for ever or make an unbounded row
};

// The standard block lengths by block kind 1..4.
inline constexpr float kWeightReduceLengths[4] = {0.05f, 0.30f, 0.45f, 0.50f};
inline constexpr float kWeightReduceBlockHeight = 0.53f;
// More blocks than this in one row means the values are damaged.
inline constexpr int kMaxWeightReduceBlocks = 10000;

// The row for part length L and height H, end space s, bottom b and gap g. Values that would
// never end the filling (a gap that cancels a block length, non-finite values) or that would
// ask for more than kMaxWeightReduceBlocks blocks give an empty row marked refused.
WeightReduceRow layoutWeightReduceRow(float L, float H, float s, float b, float g);

// The block kind (1..4) of a length, the last matching entry within 0.0001; 0 when none.
int weightReduceKindOfLength(float length);

}  // namespace zel
