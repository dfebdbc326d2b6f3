// Kinds of identical bar lines and truss bar lines for schedules, bills of materials, drawing
// tables and statistics: each group lists (object, line index) pairs that count as one kind,
// the first pair standing for the group, groups ordered by descending line length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

// The four little-endian bytes of v at out: the byte form the line and truss hashes are built from.
inline void putHashBytes(char* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
}

class RebarData;
class walkingReinforcement;
class SingleLine;

using BarLinePair = std::pair<RebarData*, int32_t>;
using BarLineGroups = std::vector<std::vector<BarLinePair>>;
using TrussLinePair = std::pair<walkingReinforcement*, int32_t>;
using TrussLineGroups = std::vector<std::vector<TrussLinePair>>;

// Per-side switches of the caller (slab panel drawings and lists): when set for the side asked,
// lines of a slab panel's bars are grouped by diameter and length alone.
struct BarLineOptions {
    bool ignoreSegments[2] = {false, false};
};

// Signature of one bar line: diameter, length, then the straight vertex-to-vertex distances
// (the closing distance first for a closed line), each in whole millimetres plus 32000.
std::vector<int32_t> barLineSignature(float radius, const SingleLine& line);

// Whether line b counts as the same kind as line a: equal entry count, diameter and length, and
// unless ignoreSegments every segment within 1 mm of a's read forwards, or (when both directions
// are allowed) every segment within 1 mm of a's read from the other end.
bool barLineSignaturesMatch(std::span<const int32_t> a, std::span<const int32_t> b, bool ignoreSegments,
                            bool sameDirectionOnly);

// Greedy grouping of signatures in order: each unused signature opens a group that takes every
// later unused signature matching it. Result: groups of indices into the list, in opening order.
// Signatures are bucketed by entry count, diameter and length, which every match needs.
std::vector<std::vector<int32_t>> groupBarLineSignatures(const std::vector<std::vector<int32_t>>& signatures,
                                                         bool ignoreSegments, bool sameDirectionOnly);
// The same grouping as one pass over all later signatures per group; the reference for tests
// and benchmarks.
std::vector<std::vector<int32_t>> groupBarLineSignaturesQuadratic(std::vector<std::vector<int32_t>> signatures,
                                                                  bool ignoreSegments, bool sameDirectionOnly);

// Groups the lines of the live bars. With options given and the first bar's group owned by a
// slab panel, the options' switch for the side (non-zero: second) lets segments be ignored.
// The lines are measured in place under each bar's lock; the bars are not changed.
BarLineGroups collectRebarLineRecords(const std::vector<std::shared_ptr<RebarData>>& bars,
                                      const BarLineOptions* options, bool sameDirectionOnly, int32_t side);
// The same groups with each bar named by its index in bars.
using BarLineIndexPair = std::pair<int32_t, int32_t>;
using BarLineIndexGroups = std::vector<std::vector<BarLineIndexPair>>;
BarLineIndexGroups collectRebarLineIndexGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                               const BarLineOptions* options, bool sameDirectionOnly, int32_t side);

// The same groups as numbers: every line of the live bars in the bars' order (bar index, line
// index), the index of its group in collectRebarLineIndexGroups' order (-1: in no group) and
// each group's size.
struct BarLineGroupIndex {
    std::vector<BarLineIndexPair> lines;
    std::vector<int32_t> groupOf;
    std::vector<int32_t> groupSizes;
};
BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side);

// Hash of a byte string as the truss summary uses it (MurmurHash3 x86 32-bit, seed 982448743).
uint32_t trussLineByteHash(std::string_view bytes);

// Groups the top chord lines of the live truss bars by type, rounded length, girder name (specName)
// and the four end offsets of the run; lines are grouped by those exact values, the hash built
// from them only orders the groups before the final sort by length. The byte hash can be
// replaced (tests force collisions with it).
TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars);
TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                   const std::function<uint32_t(std::string_view)>& byteHash);

}  // namespace zel
