// Kinds of identical bar lines and truss bar lines for schedules, bills of materials, drawing
// tables and statistics: each group lists (object, line index) pairs that count as one kind,
// the first pair standing for the group, groups ordered by descending line length.
#pragma once

#include <atomic>
#include <charconv>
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

// The hash of a truss line's key as the truss summaries build it, with the byte hash H: from 0,
// each part chained in as H(the hash so far's bytes, then the part's hash), the parts being the
// type's and the length entry's four bytes, the name's bytes and each offset's decimal text. All
// bytes are put together on the stack.
template <class ByteHash>
uint32_t trussKeyHash(int32_t typeIndex, int32_t lengthEntry, std::string_view name, std::span<const int32_t> offsets,
                      const ByteHash& H)
{
    auto chain = [&](uint32_t h, uint32_t part) {
        char bytes[8];
        putHashBytes(bytes, h);
        putHashBytes(bytes + 4, part);
        return uint32_t(H(std::string_view(bytes, 8)));
    };
    auto hashOf = [&](uint32_t v) {
        char bytes[4];
        putHashBytes(bytes, v);
        return uint32_t(H(std::string_view(bytes, 4)));
    };
    uint32_t h = 0;
    h = chain(h, hashOf(uint32_t(typeIndex)));
    h = chain(h, hashOf(uint32_t(lengthEntry)));
    h = chain(h, uint32_t(H(name)));
    for (int32_t v : offsets) {
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        h = chain(h, uint32_t(H(std::string_view(text, size_t(end - text)))));
    }
    return h;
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
// index), the index of its group in collectRebarLineIndexGroups' order (-1: in no group), each
// group's size and each line's address. The bars must not change while they are read (the lines
// are fetched ahead of their turn outside the bars' locks) and the addresses hold until they do.
struct BarLineGroupIndex {
    std::vector<BarLineIndexPair> lines;
    std::vector<int32_t> groupOf;
    std::vector<int32_t> groupSizes;
    // Where each line was read, for a caller that writes into the lines before the bars change.
    std::vector<SingleLine*> lineAddresses;
};
BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side);
// The same with the 64-bit hash that finds each line's exact signature among those met cut down
// to hashMask: equal groups for every mask, since signatures of one hash are told apart by their
// entries (tests force collisions with a mask of few or no bits).
BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                       uint64_t hashMask);
// The same read on up to `readers` threads (the calling one included), each taking the next run of
// barsPerRun bars (0: one run): equal results for every count and run size. The forms above read
// lists of many bars on a few threads, short lists on the calling thread.
BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                       uint64_t hashMask, int readers, size_t barsPerRun);

// The signed lines of a list's bars kept from one reading of the list to the next, by the bar's
// place in the list: entry b holds the one line of the bar that stood at b, signed as the
// groupings sign it, with the change count read before its line was. An entry is right while the
// bar at b shows that count (counts are drawn from one counter of the whole program and never
// repeat, so an edited, replaced or moved bar, or another bar at the same place, shows another).
// Bars of no line or several, and lines of more entries than an entry holds, are not kept: they
// are read afresh each time. One entry to a cache line, read in the list's order.
//
// Each entry also holds where its line was counted by the reading that last counted it: its
// place among the lines of its run and the class it was given there. While every line of a run so
// far is counted from an entry of the reading before, at its place and class there, the run's
// classes stand as they stood in that reading, so such a line takes the class it had then
// without a look-up.
struct KeptBarLineSignatures {
    static constexpr size_t kEntries = 7;  // diameter, length and up to five segments
    struct alignas(64) Entry {
        uint64_t changeCount = 0;  // 0: nothing kept (no bar shows 0)
        // Where the line lies: a bar's line list is moved only through the writers that raise
        // its count.
        SingleLine* line = nullptr;
        float length = 0;
        int32_t entryCount = 0;
        uint32_t reading = 0;  // the reading that last counted the line, its place and class there
        int32_t place = -1;
        int32_t lineClass = -1;
        int32_t entries[kEntries] = {};
    };
    std::vector<Entry> entries;
    uint32_t readings = 0;  // made with the table
};
// indexRebarLineGroups for bars that do not change while they are read, with the signatures kept
// in `kept` (null: none, as the form above): a bar whose entry is right is counted from it without
// taking its lock or reading its line, any other is read as above and its entry made again. The
// same results as the form above for every table.
BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                       uint64_t hashMask, int readers, size_t barsPerRun,
                                       KeptBarLineSignatures* kept);

// Hash of a byte string as the truss summary uses it (MurmurHash3 x86 32-bit, seed 982448743).
uint32_t trussLineByteHash(std::string_view bytes);

// Groups the top chord lines of the live truss bars by type, rounded length, girder name (specName)
// and the four end offsets of the run; lines are grouped by those exact values, the hash built
// from them only orders the groups before the final sort by length. The byte hash can be
// replaced (tests force collisions with it).
TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars);
TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                   const std::function<uint32_t(std::string_view)>& byteHash);
// The same groups for truss bars that do not change while they are summarized (an export's
// numbering): the member bars behind each truss bar are fetched a few bars ahead of their turn,
// their addresses read outside the locks. readAhead false: as summarizeTrussBars.
TrussLineGroups summarizeSettledTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars);
TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                   const std::function<uint32_t(std::string_view)>& byteHash, bool readAhead);

// The groups of collectRebarLineIndexGroups (no options) for bars named by address, into buffers
// the caller keeps from one call to the next: once they have grown, a call allocates nothing for
// a few dozen distinct lines (more go through the bucketed pass). Null and removed bars are
// skipped; each line is read in place under its bar's lock. hashMask as for indexRebarLineGroups.
struct BarLineGroupBuffers {
    // Every line of the live bars in the bars' order (index into bars, line index), its group in
    // collectRebarLineIndexGroups' order, each group's size and its first line (the group's
    // opener, an index into lines).
    std::vector<BarLineIndexPair> lines;
    std::vector<int32_t> groupOf;
    std::vector<int32_t> groupSizes;
    std::vector<int32_t> groupFirst;

    // Working space.
    std::vector<int32_t> entries;
    std::vector<uint32_t> offsets;
    std::vector<uint64_t> hashes;
    std::vector<float> lengths;
    std::vector<int32_t> classOf, classFirst, classOpener, order, groupOfClass;
    std::vector<int32_t> table;
};
// A bar whose kept signatures are already signed at its current change count is read without
// its lock (see BarLineSignatureCache); the others are signed under the lock.
void groupBarLinesInto(std::span<RebarData* const> bars, bool sameDirectionOnly, BarLineGroupBuffers& out,
                       uint64_t hashMask = ~uint64_t(0));
// The same groups with every bar's kept signatures read under its lock (the plain form, kept to
// check groupBarLinesInto against).
void groupBarLinesIntoLocked(std::span<RebarData* const> bars, bool sameDirectionOnly, BarLineGroupBuffers& out,
                             uint64_t hashMask = ~uint64_t(0));

// A bar's lines as groupBarLinesInto signs them, kept with the bar (RebarData::lineSignatures) so
// that a bar left as it was is not signed again: for each line its entry count, the two halves of
// its hash, its length's bits, then its entries, all in one list. Valid while the bar's change
// count is signedAt, the count read before the lines were signed (0: never signed; no bar shows
// 0). The record is made once per bar and published through RebarData::lineSignatures; words are
// written under the bar's lock alone, and signedAt is stored (release) after them, so a reader
// that loads signedAt (acquire) equal to the bar's change count sees the finished words. They are
// not written again while the count stays (a bar is not edited while its lines are grouped).
struct BarLineSignatureCache {
    std::atomic<uint64_t> signedAt{0};
    std::vector<int32_t> words;
};

}  // namespace zel
