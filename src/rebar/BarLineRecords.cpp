#include "rebar/BarLineRecords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <span>
#include <tuple>

#include "foundation/NumberHelpers.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "rebar/BarOwnerServices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/WorkerSlots.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

namespace {

constexpr uint32_t kLineHashSeed = 982448743u;
int32_t millimetreEntry(double metres) { return static_cast<int32_t>(roundToLong(metres * 1000.0)) + 32000; }

double distance(const SingleLine::Vertex& a, const SingleLine::Vertex& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first size of the open-addressed tables below: at most 256 slots, fewer for a few
// signatures, never less than twice their count (so a table of few signatures never grows). Only
// where entries sit depends on it, never an id.
size_t firstTableSize(size_t signatures) { return std::min<size_t>(256, std::bit_ceil(std::max<size_t>(8, 2 * signatures))); }

bool withinOne(int32_t a, int32_t b) { return std::abs(int64_t(a) - int64_t(b)) <= 1; }

// Signatures of many lines in one buffer: line i's entries are entries[offsets[i] .. offsets[i + 1]).
struct FlatSignatures {
    std::vector<int32_t> entries;
    std::vector<uint32_t> offsets{0};
    size_t size() const { return offsets.size() - 1; }
    std::span<const int32_t> operator[](size_t i) const
    {
        return {entries.data() + offsets[i], size_t(offsets[i + 1] - offsets[i])};
    }
    void close() { offsets.push_back(uint32_t(entries.size())); }
};

// Diameter, length, then the straight vertex-to-vertex distances of the line.
void appendSignature(std::vector<int32_t>& out, float radius, const SingleLine& line, float length)
{
    out.push_back(millimetreEntry(2.0 * double(radius)));
    out.push_back(millimetreEntry(length));
    const auto& v = line.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0) {
            if (line.closed) out.push_back(millimetreEntry(distance(v.front(), v.back())));
        } else {
            out.push_back(millimetreEntry(distance(v[i - 1], v[i])));
        }
    }
}

// The bucket of every signature of two or more entries by its (count, diameter, length), which
// every match needs: bucket ids in first-seen order, -1 for shorter signatures. One pass over an
// open-addressed table, so no comparison sort and no allocation per signature. The table grows
// with the buckets found (kept at most half full), not with the signatures: many lines share a few
// buckets, and a table sized for every line would be mostly untouched memory.
std::vector<int32_t> signatureBuckets(const FlatSignatures& sig, int32_t& bucketCount)
{
    const size_t n = sig.size();
    std::vector<int32_t> bucket(n, -1);
    struct Slot {
        uint32_t count;
        int32_t diameter, length, id;
    };
    auto slotHash = [](uint32_t count, int32_t diameter, int32_t length) {
        uint64_t h = (uint64_t(uint32_t(diameter)) << 32 | uint32_t(length)) * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) ^ (uint64_t(count) * 0xC2B2AE3D27D4EB4Full);
        h *= 0x165667B19E3779F9ull;
        return size_t(h >> 20);
    };
    size_t capacity = firstTableSize(n);
    std::vector<Slot> table(capacity, Slot{0, 0, 0, -1});
    size_t mask = capacity - 1;
    bucketCount = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto s = sig[i];
        if (s.size() < 2) continue;
        const uint32_t count = uint32_t(s.size());
        for (size_t at = slotHash(count, s[0], s[1]) & mask;; at = (at + 1) & mask) {
            Slot& slot = table[at];
            if (slot.id < 0) {
                slot = Slot{count, s[0], s[1], bucketCount++};
                bucket[i] = slot.id;
                break;
            }
            if (slot.count == count && slot.diameter == s[0] && slot.length == s[1]) {
                bucket[i] = slot.id;
                break;
            }
        }
        if (size_t(bucketCount) * 2 > capacity) {
            // Twice the size, the buckets placed again with the ids they have.
            std::vector<Slot> grown(capacity * 2, Slot{0, 0, 0, -1});
            const size_t grownMask = grown.size() - 1;
            for (const Slot& old : table) {
                if (old.id < 0) continue;
                size_t at = slotHash(old.count, old.diameter, old.length) & grownMask;
                while (grown[at].id >= 0) at = (at + 1) & grownMask;
                grown[at] = old;
            }
            table = std::move(grown);
            capacity = table.size();
            mask = grownMask;
        }
    }
    return bucket;
}

// The lines of exactly equal signatures (of two or more entries): class ids in first-seen order
// (-1 for shorter signatures), with the first line of each class. One pass over an open-addressed
// table that grows with the classes found.
std::vector<int32_t> exactSignatureClasses(const FlatSignatures& sig, std::vector<int32_t>& firstLine)
{
    const size_t n = sig.size();
    std::vector<int32_t> classOf(n, -1);
    struct Slot {
        uint64_t hash;
        int32_t id;
    };
    auto spanHash = [](std::span<const int32_t> s) {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
        for (int32_t v : s) h = (h ^ uint32_t(v)) * 0x100000001B3ull + (h >> 29);
        return h * 0xC2B2AE3D27D4EB4Full;
    };
    std::vector<Slot> table(firstTableSize(n), Slot{0, -1});
    size_t mask = table.size() - 1;
    firstLine.clear();
    for (size_t i = 0; i < n; ++i) {
        const auto s = sig[i];
        if (s.size() < 2) continue;
        const uint64_t h = spanHash(s);
        for (size_t at = size_t(h >> 20) & mask;; at = (at + 1) & mask) {
            Slot& slot = table[at];
            if (slot.id < 0) {
                slot = Slot{h, int32_t(firstLine.size())};
                classOf[i] = slot.id;
                firstLine.push_back(int32_t(i));
                break;
            }
            if (slot.hash == h) {
                const auto t = sig[size_t(firstLine[size_t(slot.id)])];
                if (t.size() == s.size() && std::equal(t.begin(), t.end(), s.begin())) {
                    classOf[i] = slot.id;
                    break;
                }
            }
        }
        if (firstLine.size() * 2 > table.size()) {
            std::vector<Slot> grown(table.size() * 2, Slot{0, -1});
            const size_t grownMask = grown.size() - 1;
            for (const Slot& old : table) {
                if (old.id < 0) continue;
                size_t at = size_t(old.hash >> 20) & grownMask;
                while (grown[at].id >= 0) at = (at + 1) & grownMask;
                grown[at] = old;
            }
            table = std::move(grown);
            mask = grownMask;
        }
    }
    return classOf;
}

// The greedy grouping over distinct signatures, each standing for the first line of its class
// (firstLine[c]): the opener's line of each class's group. Whether two lines match depends on
// their signatures alone, so lines of exactly equal signatures always share a group (a line
// matching one of them matches all, and an opener takes its own copies). Lines of different
// count, diameter or length never match, so the pass runs per bucket of equal (count, diameter,
// length), the distinct signatures in the order of their first lines; a group takes its later
// members in that order, as the plain pass over all lines does.
std::vector<int32_t> classOpeners(const FlatSignatures& distinct, const std::vector<int32_t>& firstLine,
                                  bool ignoreSegments, bool sameDirectionOnly)
{
    int32_t bucketCount = 0;
    const std::vector<int32_t> bucket = signatureBuckets(distinct, bucketCount);
    // Counting sort of the distinct signatures by bucket, stable, so each bucket's members stay
    // in the order of their first lines.
    std::vector<uint32_t> start(size_t(bucketCount) + 1, 0);
    for (int32_t b : bucket) ++start[size_t(b) + 1];
    for (size_t b = 0; b < size_t(bucketCount); ++b) start[b + 1] += start[b];
    std::vector<int32_t> order(start.back());
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t c = 0; c < bucket.size(); ++c) order[fill[size_t(bucket[c])]++] = int32_t(c);
    }
    std::vector<int32_t> classOpener(firstLine.size(), -1);
    for (size_t b = 0; b < size_t(bucketCount); ++b) {
        const size_t runStart = start[b], runEnd = start[b + 1];
        for (size_t a = runStart; a < runEnd; ++a) {
            const int32_t q = order[a];
            if (classOpener[size_t(q)] >= 0) continue;
            const int32_t line = firstLine[size_t(q)];
            classOpener[size_t(q)] = line;
            const auto sq = distinct[size_t(q)];
            for (size_t c = a + 1; c < runEnd; ++c) {
                const int32_t r = order[c];
                if (classOpener[size_t(r)] >= 0) continue;
                if (barLineSignaturesMatch(sq, distinct[size_t(r)], ignoreSegments, sameDirectionOnly))
                    classOpener[size_t(r)] = line;
            }
        }
    }
    return classOpener;
}

// The greedy grouping over the flat signatures: opener[i] is the index of the signature that
// opened i's group (i itself for an opener), -1 for an empty signature. The pass runs over the
// distinct signatures (classOpeners).
std::vector<int32_t> groupOpeners(const FlatSignatures& sig, bool ignoreSegments, bool sameDirectionOnly)
{
    const size_t n = sig.size();
    std::vector<int32_t> firstLine;
    std::vector<int32_t> opener = exactSignatureClasses(sig, firstLine);
    // The distinct signatures, one after another.
    FlatSignatures distinct;
    for (int32_t line : firstLine) {
        const auto s = sig[size_t(line)];
        distinct.entries.insert(distinct.entries.end(), s.begin(), s.end());
        distinct.close();
    }
    const std::vector<int32_t> classOpener = classOpeners(distinct, firstLine, ignoreSegments, sameDirectionOnly);
    // Each line takes the opener of its class; a signature of one entry (no length) is a group of
    // its own.
    for (size_t i = 0; i < n; ++i) {
        if (opener[i] >= 0)
            opener[i] = classOpener[size_t(opener[i])];
        else if (sig[i].size() == 1)
            opener[i] = int32_t(i);
    }
    return opener;
}

// Groups in the order they opened, members ascending, from the openers.
std::vector<std::vector<int32_t>> groupsOfOpeners(const std::vector<int32_t>& opener)
{
    std::vector<int32_t> slot(opener.size(), -1);
    std::vector<std::vector<int32_t>> groups;
    for (size_t i = 0; i < opener.size(); ++i) {
        const int32_t q = opener[i];
        if (q < 0) continue;
        if (q == int32_t(i)) {
            slot[i] = int32_t(groups.size());
            groups.emplace_back();
        }
        groups[size_t(slot[size_t(q)])].push_back(int32_t(i));
    }
    return groups;
}

}  // namespace

std::vector<int32_t> barLineSignature(float radius, const SingleLine& line)
{
    std::vector<int32_t> s;
    s.reserve(line.vertices.size() + 2);
    appendSignature(s, radius, line, line.measureLength());
    return s;
}

bool barLineSignaturesMatch(std::span<const int32_t> a, std::span<const int32_t> b, bool ignoreSegments,
                            bool sameDirectionOnly)
{
    if (a.empty() || a.size() != b.size() || a.size() < 2) return false;
    if (a[0] != b[0] || a[1] != b[1]) return false;
    if (ignoreSegments) return true;
    const size_t n = a.size();
    bool forward = true;
    for (size_t k = 2; k < n && forward; ++k) forward = withinOne(a[k], b[k]);
    if (forward) return true;
    if (sameDirectionOnly) return false;
    // Read b from its other end: entry k of a against entry n + 1 - k of b.
    for (size_t k = 2; k < n; ++k)
        if (!withinOne(a[k], b[n + 1 - k])) return false;
    return true;
}

std::vector<std::vector<int32_t>> groupBarLineSignaturesQuadratic(std::vector<std::vector<int32_t>> sig,
                                                                  bool ignoreSegments, bool sameDirectionOnly)
{
    std::vector<std::vector<int32_t>> groups;
    for (size_t q = 0; q < sig.size(); ++q) {
        if (sig[q].empty()) continue;
        std::vector<int32_t> group{int32_t(q)};
        for (size_t r = q + 1; r < sig.size(); ++r) {
            if (sig[r].empty()) continue;
            if (barLineSignaturesMatch(sig[q], sig[r], ignoreSegments, sameDirectionOnly)) {
                group.push_back(int32_t(r));
                sig[r].clear();
            }
        }
        sig[q].clear();
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<std::vector<int32_t>> groupBarLineSignatures(const std::vector<std::vector<int32_t>>& sig,
                                                         bool ignoreSegments, bool sameDirectionOnly)
{
    FlatSignatures flat;
    for (const auto& s : sig) {
        flat.entries.insert(flat.entries.end(), s.begin(), s.end());
        flat.close();
    }
    return groupsOfOpeners(groupOpeners(flat, ignoreSegments, sameDirectionOnly));
}

namespace {

// The distinct signatures of the lines read so far, each line given the class of its exact
// signature as it is read (class ids in first-seen order, as exactSignatureClasses gives them).
// A signature is looked up by a 64-bit hash of its entries in an open-addressed table and told
// apart from others of the same hash by its entries; only the distinct signatures are kept.
class LineClassTable {
public:
    LineClassTable(size_t lines, uint64_t hashMask) : table_(firstTableSize(lines), Slot{0, -1}), hashMask_(hashMask)
    {
    }

    // The class of signature s (hashed to h), a new one opened by the given line when none has it.
    int32_t classOf(std::span<const int32_t> s, uint64_t h, int32_t line, float length)
    {
        h &= hashMask_;
        size_t mask = table_.size() - 1;
        for (size_t at = size_t(h >> 20) & mask;; at = (at + 1) & mask) {
            Slot& slot = table_[at];
            if (slot.id < 0) {
                const int32_t id = int32_t(firstLine.size());
                slot = Slot{h, id};
                distinct.entries.insert(distinct.entries.end(), s.begin(), s.end());
                distinct.close();
                firstLine.push_back(line);
                firstLength.push_back(length);
                firstHash.push_back(h);
                if (firstLine.size() * 2 > table_.size()) grow();
                return id;
            }
            if (slot.hash == h && sameEntries(distinct[size_t(slot.id)], s)) return slot.id;
        }
    }

    FlatSignatures distinct;
    std::vector<int32_t> firstLine;   // the line that opened each class
    std::vector<float> firstLength;   // and its length
    std::vector<uint64_t> firstHash;  // and its signature's hash (cut down to the mask)

private:
    struct Slot {
        uint64_t hash;
        int32_t id;
    };
    // Signatures are a handful of numbers: compared in place rather than through a library call.
    static bool sameEntries(std::span<const int32_t> a, std::span<const int32_t> b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    void grow()
    {
        std::vector<Slot> grown(table_.size() * 2, Slot{0, -1});
        const size_t mask = grown.size() - 1;
        for (const Slot& old : table_) {
            if (old.id < 0) continue;
            size_t at = size_t(old.hash >> 20) & mask;
            while (grown[at].id >= 0) at = (at + 1) & mask;
            grown[at] = old;
        }
        table_ = std::move(grown);
    }

    std::vector<Slot> table_;
    uint64_t hashMask_;
};

// One step of the signature hash: entries mixed in as they are made.
inline uint64_t mixSignatureEntry(uint64_t h, int32_t v)
{
    return (h ^ uint32_t(v)) * 0x100000001B3ull + (h >> 29);
}

// Reads one line into its signature (as appendSignature makes it, into out, which has room for
// every entry) and its length (as SingleLine::measureLength gives it), in one walk over the
// vertices: a line without arc edges is summed edge by edge as measureLength sums it, a line with
// one is measured by measureLength itself. Returns the entry count; hash takes the entries' hash.
size_t readLineSignature(int32_t diameterEntry, const SingleLine& line, int32_t* out, uint64_t& hash, float& length)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    size_t k = 0;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto put = [&](int32_t entry) {
        out[k++] = entry;
        h = mixSignatureEntry(h, entry);
    };
    put(diameterEntry);
    k = 2;  // the length entry follows the walk
    float total = 0;
    bool arcs = false;
    if (n > 0) {
        arcs = v[0].arcValue != 0;
        if (line.closed) {
            put(millimetreEntry(distance(v[n - 1], v[0])));
            total += v[n - 1].position().distance(v[0].position());
        }
        for (size_t i = 1; i < n; ++i) {
            arcs = arcs || v[i].arcValue != 0;
            put(millimetreEntry(distance(v[i - 1], v[i])));
            total += v[i - 1].position().distance(v[i].position());
        }
    }
    if (arcs)
        total = line.measureLength();
    else if (n < 2)
        total = 0;
    length = total;
    out[1] = millimetreEntry(total);
    // The length entry is mixed in last: where an entry sits in the table is all the hash decides.
    h = (mixSignatureEntry(h, out[1]) ^ k) * 0xC2B2AE3D27D4EB4Full;
    hash = h ^ (h >> 31);
    return k;
}

// The hash readLineSignature gives the signature of count entries (diameter, length, segments).
uint64_t signatureHash(const int32_t* entries, size_t count)
{
    uint64_t h = mixSignatureEntry(0x9E3779B97F4A7C15ull, entries[0]);
    for (size_t i = 2; i < count; ++i) h = mixSignatureEntry(h, entries[i]);
    h = (mixSignatureEntry(h, entries[1]) ^ count) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 31);
}

// Every line of the live bars in the bars' order (bar index, line index), the index of its group
// in the final order (opening order, then stably by the length of the group's first line,
// longest first) and each group's size.
struct LiveBarLines {
    std::vector<BarLineIndexPair> pairs;
    std::vector<SingleLine*> addresses;  // with readAhead: where each line was read
    std::vector<int32_t> groupOf;
    std::vector<int32_t> groupSizes;
};

// Reads the lines of bars[begin .. end) in place under each bar's lock, each given the class of
// its exact signature in classes as it is read (a line is named by its place in pairs).
// The kept signatures a reading of the list works with: the table's entries for the whole list,
// the number of this reading and of the one before (0: none).
struct KeptReading {
    KeptBarLineSignatures::Entry* entries = nullptr;
    uint32_t previous = 0, current = 0;
};

// With kept (only with readAhead), a bar whose entry is right is counted from it, outside its
// lock, and any other bar's entry is made again as its lines are read.
void readBarLines(const std::vector<std::shared_ptr<RebarData>>& bars, size_t begin, size_t end, bool readAhead,
                  LineClassTable& classes, std::vector<int32_t>& classOf, std::vector<BarLineIndexPair>& pairs,
                  std::vector<SingleLine*>& addresses, const KeptReading* reading = nullptr)
{
    KeptBarLineSignatures::Entry* const kept = reading ? reading->entries : nullptr;
    // Whether every line of the run so far was counted from an entry of the reading before, at
    // its place among the lines of its run there and given the class it had there: the run then
    // began where that run began and read the same lines, so its classes stand as they stood
    // there (class ids follow from the order the signatures are met in, whatever the hash mask).
    bool asBefore = reading && reading->previous > 0;
    // A signature has two entries and one a vertex; lines of more vertices than the buffer holds
    // are signed in a list of their own.
    constexpr size_t kBuffer = 128;
    int32_t buffer[kBuffer];
    std::vector<int32_t> longLine;
    // The bars lie apart in memory: each bar's record is fetched a few bars ahead of its turn
    // (its flags and radius, its line list and its lock); with readAhead (the bars are not
    // changed while they are numbered), its first line a few bars later and that line's vertices
    // later still, the addresses read outside the bars' locks as the numbering writes its numbers.
    constexpr size_t kAhead = 24, kLineAhead = 12, kVertexAhead = 6;
    // A bar with an entry will most likely be counted from it: of its record only its removed
    // flag and change count are read (they lie just before its lock, maybe in the cache line
    // before it), nor is its line (the entry holds its address) or vertices.
    auto likelyKept = [kept](size_t at) { return kept && kept[at].changeCount != 0; };
    // The entries are read in the list's order, each first a few bars ahead of its turn (to choose
    // what of its bar is fetched): they are asked for further ahead still.
    constexpr size_t kEntryAhead = 2 * kAhead;
    for (size_t b = begin; b < end; ++b) {
        if (kept && b + kEntryAhead < end) __builtin_prefetch(&kept[b + kEntryAhead]);
        if (b + kAhead < end)
            if (const RebarData* ahead = bars[b + kAhead].get()) {
                if (likelyKept(b + kAhead)) {
                    __builtin_prefetch(reinterpret_cast<const char*>(&ahead->mutex) - 16);
                } else {
                    __builtin_prefetch(&ahead->shapeView().lines);
                    __builtin_prefetch(&ahead->mutex);
                }
            }
        if (readAhead) {
            if (b + kLineAhead < end && !likelyKept(b + kLineAhead))
                if (const RebarData* ahead = bars[b + kLineAhead].get())
                    if (const SingleLine* line = ahead->shapeView().lines.data()) {
                        __builtin_prefetch(line);
                        __builtin_prefetch(reinterpret_cast<const char*>(line) + 48);
                    }
            if (b + kVertexAhead < end && !likelyKept(b + kVertexAhead))
                if (const RebarData* ahead = bars[b + kVertexAhead].get())
                    if (!ahead->shapeView().lines.empty())
                        if (const SingleLine::Vertex* v = ahead->shapeView().lines.front().vertices.data()) {
                            __builtin_prefetch(v);
                            __builtin_prefetch(reinterpret_cast<const char*>(v) + 64);
                        }
        }
        const auto& bar = bars[b];
        if (!bar || bar->isRemoved()) continue;
        KeptBarLineSignatures::Entry* entry = kept ? &kept[b] : nullptr;
        if (entry && entry->entryCount > 0 && entry->changeCount == bar->changeCount()) {
            const int32_t place = int32_t(pairs.size());
            const bool sameLine = asBefore && entry->reading == reading->previous && entry->place == place;
            int32_t lineClass = entry->lineClass;
            if (!sameLine || lineClass < 0 || size_t(lineClass) >= classes.firstLine.size()) {
                const size_t count = size_t(entry->entryCount);
                const int32_t found = classes.classOf({entry->entries, count}, signatureHash(entry->entries, count),
                                                      place, entry->length);
                asBefore = sameLine && found == lineClass;
                lineClass = found;
            }
            entry->reading = reading->current;
            entry->place = place;
            entry->lineClass = lineClass;
            classOf.push_back(lineClass);
            pairs.emplace_back(int32_t(b), 0);
            addresses.push_back(entry->line);
            continue;
        }
        asBefore = false;
        std::lock_guard lock(bar->mutex);
        // The count first: lines read after it belong to it, or to a later count at the most.
        const uint64_t readAt = entry ? bar->changeCount() : 0;
        const auto& lines = bar->shapeView().lines;
        const int32_t diameter = millimetreEntry(2.0 * double(bar->radiusValue()));
        if (entry) *entry = KeptBarLineSignatures::Entry{};
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t most = lines[i].vertices.size() + 2;
            int32_t* entries = buffer;
            if (most > kBuffer) {
                longLine.resize(most);
                entries = longLine.data();
            }
            uint64_t hash = 0;
            float length = 0;
            const size_t count = readLineSignature(diameter, lines[i], entries, hash, length);
            classOf.push_back(classes.classOf({entries, count}, hash, int32_t(pairs.size()), length));
            pairs.emplace_back(int32_t(b), int32_t(i));
            if (readAhead) addresses.push_back(const_cast<SingleLine*>(&lines[i]));
            if (entry && lines.size() == 1 && count <= KeptBarLineSignatures::kEntries) {
                entry->changeCount = readAt;
                entry->line = const_cast<SingleLine*>(&lines[i]);
                entry->length = length;
                entry->entryCount = int32_t(count);
                entry->reading = reading->current;
                entry->place = int32_t(pairs.size() - 1);
                entry->lineClass = classOf.back();
                std::copy(entries, entries + count, entry->entries);
            }
        }
    }
}

LiveBarLines groupLiveBarLineOpeners(const std::vector<std::shared_ptr<RebarData>>& bars,
                                     const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                     uint64_t hashMask, bool readAhead, int readers = 1, size_t barsPerRun = 0,
                                     KeptBarLineSignatures* kept = nullptr)
{
    bool ignoreSegments = false;
    if (!bars.empty() && options && bars.front()) {
        if (BaseObject* group = bars.front()->owner) {
            const auto member = group->getOwner().lock();
            // The groups of a slab panel may skip the segment entries.
            if (member && member->getTypeFlag() == kSlabPanelType)
                ignoreSegments = options->ignoreSegments[side != 0 ? 1 : 0];
        }
    }

    // Lines are measured where they are (under the bar's lock), never copied, and each is given
    // the class of its exact signature as it is read: only the distinct signatures are kept.
    LiveBarLines out;
    std::vector<int32_t> classOf;
    LineClassTable classes(bars.size(), hashMask);
    const size_t runs = readers > 1 && barsPerRun > 0 ? (bars.size() + barsPerRun - 1) / barsPerRun : 1;
    // The table is sized for the list before the runs, each of which writes its own bars' entries.
    KeptReading reading;
    const KeptReading* keptReading = nullptr;
    if (kept && readAhead) {
        kept->entries.resize(bars.size());
        reading.entries = kept->entries.data();
        reading.previous = kept->readings;
        reading.current = kept->readings + 1;
        kept->readings = reading.current;
        keptReading = &reading;
    }
    if (runs <= 1) {
        out.pairs.reserve(bars.size());
        if (readAhead) out.addresses.reserve(bars.size());
        classOf.reserve(bars.size());
        readBarLines(bars, 0, bars.size(), readAhead, classes, classOf, out.pairs, out.addresses, keptReading);
    } else {
        // Runs of bars read on threads, each into classes of its own; the runs are then taken in
        // the bars' order and each run's classes in their first-seen order, so that the classes
        // open in the order the lines would have opened them read one after another.
        struct Run {
            explicit Run(size_t bars, uint64_t mask) : classes(bars, mask) {}
            LineClassTable classes;
            std::vector<int32_t> classOf;
            std::vector<BarLineIndexPair> pairs;
            std::vector<SingleLine*> addresses;
        };
        std::vector<std::unique_ptr<Run>> read(runs);
        runWorkerRuns(runs, readers, [&](size_t r) {
            const size_t begin = r * barsPerRun, end = std::min(bars.size(), begin + barsPerRun);
            auto run = std::make_unique<Run>(end - begin, hashMask);
            run->pairs.reserve(end - begin);
            run->classOf.reserve(end - begin);
            if (readAhead) run->addresses.reserve(end - begin);
            readBarLines(bars, begin, end, readAhead, run->classes, run->classOf, run->pairs, run->addresses,
                         keptReading);
            read[r] = std::move(run);
        });
        size_t lines = 0;
        for (const auto& run : read) lines += run->pairs.size();
        out.pairs.reserve(lines);
        if (readAhead) out.addresses.reserve(lines);
        classOf.reserve(lines);
        std::vector<int32_t> global;
        for (const auto& run : read) {
            const int32_t base = int32_t(out.pairs.size());
            const LineClassTable& local = run->classes;
            global.resize(local.firstLine.size());
            for (size_t c = 0; c < global.size(); ++c)
                global[c] = classes.classOf(local.distinct[c], local.firstHash[c], base + local.firstLine[c],
                                            local.firstLength[c]);
            for (const int32_t c : run->classOf) classOf.push_back(global[size_t(c)]);
            out.pairs.insert(out.pairs.end(), run->pairs.begin(), run->pairs.end());
            if (readAhead) out.addresses.insert(out.addresses.end(), run->addresses.begin(), run->addresses.end());
        }
    }

    // The greedy pass over the distinct signatures, then the groups' order: their openers (the
    // classes whose first line opened a group, in line order) stably by length, longest first.
    const std::vector<int32_t> classOpener =
        classOpeners(classes.distinct, classes.firstLine, ignoreSegments, sameDirectionOnly);
    std::vector<int32_t> order;
    for (size_t c = 0; c < classOpener.size(); ++c)
        if (classOpener[c] == classes.firstLine[c]) order.push_back(int32_t(c));
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return classes.firstLength[size_t(a)] > classes.firstLength[size_t(b)];
    });
    std::vector<int32_t> groupOfClass(classOpener.size(), -1);
    for (size_t g = 0; g < order.size(); ++g) groupOfClass[size_t(order[g])] = int32_t(g);
    for (size_t c = 0; c < classOpener.size(); ++c)
        groupOfClass[c] = groupOfClass[size_t(classOf[size_t(classOpener[c])])];
    out.groupSizes.assign(order.size(), 0);
    out.groupOf.resize(classOf.size());
    for (size_t i = 0; i < classOf.size(); ++i) {
        const int32_t g = groupOfClass[size_t(classOf[i])];
        out.groupOf[i] = g;
        ++out.groupSizes[size_t(g)];
    }
    return out;
}

// The groups of the live bars' lines, each line named by makePair of its (bar index, line index).
template <class Pair, class MakePair>
std::vector<std::vector<Pair>> groupLiveBarLines(const std::vector<std::shared_ptr<RebarData>>& bars,
                                                 const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                                 MakePair makePair)
{
    const LiveBarLines lines = groupLiveBarLineOpeners(bars, options, sameDirectionOnly, side, ~uint64_t(0), false);
    std::vector<std::vector<Pair>> out(lines.groupSizes.size());
    for (size_t g = 0; g < out.size(); ++g) out[g].reserve(size_t(lines.groupSizes[g]));
    for (size_t i = 0; i < lines.groupOf.size(); ++i)
        out[size_t(lines.groupOf[i])].push_back(makePair(lines.pairs[i]));
    return out;
}

}  // namespace

BarLineIndexGroups collectRebarLineIndexGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                               const BarLineOptions* options, bool sameDirectionOnly, int32_t side)
{
    return groupLiveBarLines<BarLineIndexPair>(bars, options, sameDirectionOnly, side,
                                               [](const BarLineIndexPair& pair) { return pair; });
}

BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side)
{
    return indexRebarLineGroups(bars, options, sameDirectionOnly, side, ~uint64_t(0));
}

BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                       uint64_t hashMask)
{
    // Long lists are read on a few threads: the bars lie apart in memory and a thread spends most
    // of its time waiting for them, so a few readers gain even where they share a processor's
    // memory system. Short lists are not worth the threads' start.
    constexpr size_t kBarsPerRun = 8192;
    const int readers = bars.size() >= 2 * kBarsPerRun ? loopThreadCount() : 1;
    return indexRebarLineGroups(bars, options, sameDirectionOnly, side, hashMask, readers, kBarsPerRun);
}

BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                       uint64_t hashMask, int readers, size_t barsPerRun)
{
    return indexRebarLineGroups(bars, options, sameDirectionOnly, side, hashMask, readers, barsPerRun, nullptr);
}

BarLineGroupIndex indexRebarLineGroups(const std::vector<std::shared_ptr<RebarData>>& bars,
                                       const BarLineOptions* options, bool sameDirectionOnly, int32_t side,
                                       uint64_t hashMask, int readers, size_t barsPerRun,
                                       KeptBarLineSignatures* kept)
{
    LiveBarLines lines =
        groupLiveBarLineOpeners(bars, options, sameDirectionOnly, side, hashMask, true, readers, barsPerRun, kept);
    BarLineGroupIndex out;
    out.lines = std::move(lines.pairs);
    out.lineAddresses = std::move(lines.addresses);
    out.groupOf = std::move(lines.groupOf);
    out.groupSizes = std::move(lines.groupSizes);
    return out;
}

BarLineGroups collectRebarLineRecords(const std::vector<std::shared_ptr<RebarData>>& bars,
                                      const BarLineOptions* options, bool sameDirectionOnly, int32_t side)
{
    // Built straight into the pointer pairs, without the index groups in between.
    return groupLiveBarLines<BarLinePair>(bars, options, sameDirectionOnly, side, [&bars](const BarLineIndexPair& pair) {
        return BarLinePair(bars[size_t(pair.first)].get(), pair.second);
    });
}

uint32_t trussLineByteHash(std::string_view bytes) { return VORN::murmurHash3(bytes, kLineHashSeed); }

namespace {

// One distinct truss line key: equal values make identical lines. The name is the truss bar's
// own (the list holds the bars while the summary runs).
struct TrussKey {
    int32_t typeIndex;
    int32_t lengthEntry;
    const std::string* specName;
    std::vector<int32_t> offsets;
    uint32_t hash = 0;     // trussKeyHash with the caller's byte hash, once per key
    float firstLength = 0;  // the length of the key's first line in the list
    std::vector<TrussLinePair> lines;

    auto key() const { return std::tie(typeIndex, lengthEntry, *specName, offsets); }
};

// Where a key sits in the table of distinct keys: a mix of its values (never an id or an order).
uint64_t trussKeySlotHash(int32_t typeIndex, int32_t lengthEntry, const std::string& name,
                          std::span<const int32_t> offsets)
{
    uint64_t h = (uint64_t(uint32_t(typeIndex)) << 32 | uint32_t(lengthEntry)) * 0x9E3779B97F4A7C15ull;
    for (unsigned char c : name) h = (h ^ c) * 0x100000001B3ull;
    for (int32_t v : offsets) h = (h ^ uint32_t(v)) * 0xC2B2AE3D27D4EB4Full + (h >> 31);
    return h ^ (h >> 29);
}

// The truss bars of a list already measured, with the range of their lines in the list of
// measured lines: an open-addressed table of the bars' addresses, sized once for the whole list
// (a list names each bar at most once per entry), so no allocation per bar.
class MeasuredTrussBars {
public:
    explicit MeasuredTrussBars(size_t entries) : slots_(std::bit_ceil(std::max<size_t>(16, 2 * entries))) {}

    const std::pair<size_t, size_t>* find(const walkingReinforcement* truss) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t at = slotOf(truss) & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (!slot.truss) return nullptr;
            if (slot.truss == truss) return &slot.lines;
        }
    }
    void add(const walkingReinforcement* truss, size_t first, size_t last)
    {
        const size_t mask = slots_.size() - 1;
        size_t at = slotOf(truss) & mask;
        while (slots_[at].truss) at = (at + 1) & mask;
        slots_[at] = Slot{truss, {first, last}};
    }

private:
    struct Slot {
        const walkingReinforcement* truss = nullptr;
        std::pair<size_t, size_t> lines{0, 0};
    };
    static size_t slotOf(const walkingReinforcement* truss)
    {
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(truss)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 24);
    }
    std::vector<Slot> slots_;
};

}  // namespace

TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars)
{
    return summarizeTrussBars(trussBars, trussLineByteHash);
}

TrussLineGroups summarizeSettledTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars)
{
    return summarizeTrussBars(trussBars, trussLineByteHash, true);
}

TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                   const std::function<uint32_t(std::string_view)>& H)
{
    return summarizeTrussBars(trussBars, H, false);
}

TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                   const std::function<uint32_t(std::string_view)>& H, bool readAhead)
{
    // Each line is looked up among the distinct keys met so far (exact values), and a new key's
    // hash is worked out once. The summary orders the lines by (signed hash, key) keeping the
    // list's order among equal keys and cuts them into runs of equal keys: that is the distinct
    // keys in (signed hash, key) order, each with its lines in the list's order.
    std::vector<TrussKey> keys;
    std::vector<int32_t> table(64, -1);
    std::vector<uint64_t> tableHash(64, 0);
    // The offsets are looked up where they are read; only a new key keeps a list of them.
    auto keyOf = [&](int32_t typeIndex, int32_t lengthEntry, const std::string& name,
                     const std::array<int32_t, 4>& offsets, float length) -> int32_t {
        const uint64_t h = trussKeySlotHash(typeIndex, lengthEntry, name, offsets);
        size_t mask = table.size() - 1;
        size_t at = size_t(h >> 20) & mask;
        for (;; at = (at + 1) & mask) {
            const int32_t id = table[at];
            if (id < 0) break;
            const TrussKey& k = keys[size_t(id)];
            if (tableHash[at] == h && k.typeIndex == typeIndex && k.lengthEntry == lengthEntry && *k.specName == name &&
                std::equal(k.offsets.begin(), k.offsets.end(), offsets.begin(), offsets.end()))
                return id;
        }
        const int32_t id = int32_t(keys.size());
        TrussKey k{typeIndex, lengthEntry, &name, std::vector<int32_t>(offsets.begin(), offsets.end())};
        k.hash = trussKeyHash(k.typeIndex, k.lengthEntry, name, k.offsets, H);
        k.firstLength = length;
        keys.push_back(std::move(k));
        table[at] = id;
        tableHash[at] = h;
        if (keys.size() * 2 > table.size()) {
            std::vector<int32_t> grown(table.size() * 2, -1);
            std::vector<uint64_t> grownHash(grown.size(), 0);
            mask = grown.size() - 1;
            for (size_t slot = 0; slot < table.size(); ++slot) {
                if (table[slot] < 0) continue;
                size_t to = size_t(tableHash[slot] >> 20) & mask;
                while (grown[to] >= 0) to = (to + 1) & mask;
                grown[to] = table[slot];
                grownHash[to] = tableHash[slot];
            }
            table = std::move(grown);
            tableHash = std::move(grownHash);
        }
        return id;
    };

    // A list may name a truss bar more than once (a row counted n times): its lines are measured
    // and looked up at its first entry, later entries add the same keys again.
    std::vector<std::pair<int32_t, int32_t>> lineKeys;  // (key, line index) of each measured line
    MeasuredTrussBars measured(trussBars.size());
    lineKeys.reserve(trussBars.size());
    std::vector<float> lengths;
    // The truss bars lie apart in memory: each is fetched a few entries ahead of its turn (its
    // chord bars only once its geometry is brought up to date under its lock). With readAhead
    // (the truss bars do not change while they are summarized) the chain behind each follows a
    // link a stage, a few entries apart, read outside the locks: the member bars the key reads
    // (top chord, web, the two bottom chords), their line lists, their first lines' vertices.
    constexpr size_t kTrussAhead = 8;
    constexpr size_t kMembersAhead = 12, kLinesAhead = 8, kVerticesAhead = 4;
    constexpr size_t kKeySlots[] = {0, 1, 2, 4};
    auto memberBar = [&](size_t t, size_t slot) -> const RebarData* {
        const walkingReinforcement* truss = t < trussBars.size() ? trussBars[t].get() : nullptr;
        return truss ? truss->bars[slot].get() : nullptr;
    };
    // With readAhead, many truss bars whose member bars are up to date are measured on a few
    // threads first, in runs of the list (each run into lists of its own); the pass below then
    // looks their lines up in the list's order as measured. A truss bar still to be rebuilt is
    // measured (and rebuilt) below, on this thread.
    struct MeasuredLine {
        float length;
        std::array<int32_t, 4> offsets;
    };
    struct Measured {
        int32_t run = -1;  // -1: not measured ahead
        uint32_t first = 0, count = 0;
        bool noTop = false;
    };
    constexpr size_t kTrussesPerRun = 512;
    std::vector<Measured> ahead;
    std::vector<std::vector<MeasuredLine>> aheadLines;
    if (readAhead && trussBars.size() >= 4 * kTrussesPerRun) {
        const size_t runs = (trussBars.size() + kTrussesPerRun - 1) / kTrussesPerRun;
        ahead.resize(trussBars.size());
        aheadLines.resize(runs);
        runWorkerRuns(runs, loopThreadCount(), [&](size_t r) {
            const size_t begin = r * kTrussesPerRun, end = std::min(trussBars.size(), begin + kTrussesPerRun);
            std::vector<MeasuredLine>& lines = aheadLines[r];
            for (size_t t = begin; t < end; ++t) {
                // The truss bar whose member bars are asked for next, so that their addresses are
                // at hand when they are.
                if (t + 2 * kMembersAhead < end)
                    if (const walkingReinforcement* next = trussBars[t + 2 * kMembersAhead].get()) {
                        __builtin_prefetch(&next->bars.front());
                        __builtin_prefetch(&next->bars.back());
                        __builtin_prefetch(&next->removed);
                    }
                for (const size_t slot : kKeySlots) {
                    if (const RebarData* bar = t + kMembersAhead < end ? memberBar(t + kMembersAhead, slot) : nullptr) {
                        __builtin_prefetch(&bar->mutex);
                        __builtin_prefetch(&bar->shapeView().lines);
                    }
                    if (const RebarData* bar = t + kLinesAhead < end ? memberBar(t + kLinesAhead, slot) : nullptr)
                        if (const SingleLine* line = bar->shapeView().lines.data()) {
                            __builtin_prefetch(line);
                            __builtin_prefetch(reinterpret_cast<const char*>(line) + 64);
                        }
                    if (const RebarData* bar = t + kVerticesAhead < end ? memberBar(t + kVerticesAhead, slot) : nullptr)
                        if (!bar->shapeView().lines.empty())
                            if (const SingleLine::Vertex* v = bar->shapeView().lines.front().vertices.data()) {
                                __builtin_prefetch(v);
                                __builtin_prefetch(reinterpret_cast<const char*>(v) + 64);
                            }
                }
                walkingReinforcement* truss = trussBars[t].get();
                if (!truss || truss->removed || truss->dirty.load(std::memory_order_acquire)) continue;
                Measured& m = ahead[t];
                m.run = int32_t(r);
                m.first = uint32_t(lines.size());
                const RebarData* top = truss->bars[0].get();
                if (!top) {
                    m.noTop = true;
                    continue;
                }
                {
                    std::lock_guard lock(top->mutex);
                    for (const SingleLine& line : top->shape.lines) lines.push_back({line.measureLength(), {}});
                }
                // Up to date (its mark read clear above): the offsets are read without rebuilding.
                for (size_t i = m.first; i < lines.size(); ++i)
                    lines[i].offsets = truss->settledSegmentEndOffsetValues(int32_t(i - m.first));
                m.count = uint32_t(lines.size() - m.first);
            }
        });
    }
    for (size_t t = 0; t < trussBars.size(); ++t) {
        if (!ahead.empty()) {
            // What is left to read here of a truss bar measured ahead is in its own record.
            if (t + kTrussAhead < trussBars.size())
                if (const walkingReinforcement* next = trussBars[t + kTrussAhead].get()) {
                    __builtin_prefetch(&next->removed);
                    __builtin_prefetch(&next->specName);
                }
        } else if (readAhead) {
            if (t + 2 * kTrussAhead < trussBars.size())
                if (const walkingReinforcement* ahead = trussBars[t + 2 * kTrussAhead].get()) {
                    __builtin_prefetch(&ahead->bars);
                    __builtin_prefetch(&ahead->mutex);
                }
            for (const size_t slot : kKeySlots) {
                if (const RebarData* bar = memberBar(t + kMembersAhead, slot)) {
                    __builtin_prefetch(&bar->mutex);
                    __builtin_prefetch(&bar->shapeView().lines);
                }
                if (const RebarData* bar = memberBar(t + kLinesAhead, slot))
                    if (const SingleLine* line = bar->shapeView().lines.data()) {
                        __builtin_prefetch(line);
                        __builtin_prefetch(reinterpret_cast<const char*>(line) + 64);
                    }
                if (const RebarData* bar = memberBar(t + kVerticesAhead, slot))
                    if (!bar->shapeView().lines.empty())
                        if (const SingleLine::Vertex* v = bar->shapeView().lines.front().vertices.data()) {
                            __builtin_prefetch(v);
                            __builtin_prefetch(reinterpret_cast<const char*>(v) + 64);
                        }
            }
        } else if (t + kTrussAhead < trussBars.size())
            if (const walkingReinforcement* ahead = trussBars[t + kTrussAhead].get()) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->bars);
            }
        const auto& truss = trussBars[t];
        if (!truss || truss->removed) continue;
        if (const std::pair<size_t, size_t>* seen = measured.find(truss.get())) {
            for (size_t r = seen->first; r < seen->second; ++r)
                keys[size_t(lineKeys[r].first)].lines.push_back({truss.get(), lineKeys[r].second});
            continue;
        }
        const size_t firstLine = lineKeys.size();
        if (!ahead.empty() && ahead[t].run >= 0) {
            const Measured& m = ahead[t];
            if (m.noTop) continue;
            const MeasuredLine* lines = aheadLines[size_t(m.run)].data() + m.first;
            for (uint32_t i = 0; i < m.count; ++i) {
                const int32_t id = keyOf(truss->typeIndex, millimetreEntry(lines[i].length), truss->specName,
                                         lines[i].offsets, lines[i].length);
                keys[size_t(id)].lines.push_back({truss.get(), int32_t(i)});
                lineKeys.emplace_back(id, int32_t(i));
            }
            measured.add(truss.get(), firstLine, lineKeys.size());
            continue;
        }
        truss->updateGeometry();
        const std::shared_ptr<RebarData> top = truss->bars[0];
        if (!top) continue;
        // The chord lines are measured in place under the bar's lock, never copied.
        lengths.clear();
        {
            std::lock_guard lock(top->mutex);
            lengths.reserve(top->shapeView().lines.size());
            for (const SingleLine& line : top->shapeView().lines) lengths.push_back(line.measureLength());
        }
        for (size_t i = 0; i < lengths.size(); ++i) {
            const int32_t id = keyOf(truss->typeIndex, millimetreEntry(lengths[i]), truss->specName,
                                     truss->segmentEndOffsetValues(int32_t(i)), lengths[i]);
            keys[size_t(id)].lines.push_back({truss.get(), int32_t(i)});
            lineKeys.emplace_back(id, int32_t(i));
        }
        measured.add(truss.get(), firstLine, lineKeys.size());
    }

    std::vector<size_t> byHash(keys.size());
    for (size_t i = 0; i < byHash.size(); ++i) byHash[i] = i;
    std::sort(byHash.begin(), byHash.end(), [&](size_t a, size_t b) {
        const int32_t ha = int32_t(keys[a].hash), hb = int32_t(keys[b].hash);
        if (ha != hb) return ha < hb;
        return keys[a].key() < keys[b].key();
    });
    // Then stably by the first line's length, longest first.
    std::stable_sort(byHash.begin(), byHash.end(),
                     [&](size_t a, size_t b) { return keys[a].firstLength > keys[b].firstLength; });
    TrussLineGroups out;
    out.reserve(keys.size());
    for (size_t i : byHash) out.push_back(std::move(keys[i].lines));
    return out;
}

TrussLineGroups RebarBatch::summarizeOwnTrussBars() const { return summarizeTrussBars(copyWalkingList()); }

namespace {

// Signs every line of the bar into its kept list (under the bar's lock), as groupBarLinesInto
// reads it: the words of BarLineSignatureCache.
void signBarLines(const RebarData& bar, BarLineSignatureCache& kept)
{
    constexpr size_t kHead = 4;
    const auto& lines = bar.shapeView().lines;
    size_t most = 0;
    for (const SingleLine& line : lines) most += kHead + line.vertices.size() + 2;
    kept.words.resize(most);
    const int32_t diameter = millimetreEntry(2.0 * double(bar.radiusValue()));
    size_t at = 0;
    for (const SingleLine& line : lines) {
        int32_t* head = kept.words.data() + at;
        uint64_t hash = 0;
        float length = 0;
        const size_t count = readLineSignature(diameter, line, head + kHead, hash, length);
        head[0] = int32_t(count);
        head[1] = int32_t(uint32_t(hash));
        head[2] = int32_t(uint32_t(hash >> 32));
        std::memcpy(&head[3], &length, sizeof length);
        at += kHead + count;
    }
    kept.words.resize(at);
}

// The bar's kept signatures, made and (re)signed when they are not signed at its change count
// (the count is read before the lines are). Called under the bar's lock.
const BarLineSignatureCache& signedLines(const RebarData& bar)
{
    const uint64_t count = bar.changeCount();
    BarLineSignatureCache* kept = bar.lineSignatures.load(std::memory_order_relaxed);
    if (!kept) {
        kept = new BarLineSignatureCache;
        bar.lineSignatures.store(kept, std::memory_order_release);
    }
    if (kept->signedAt.load(std::memory_order_relaxed) != count) {
        signBarLines(bar, *kept);
        kept->signedAt.store(count, std::memory_order_release);
    }
    return *kept;
}

// Appends the kept lines of the bar at index `bar` to the grouping's lines.
void appendKeptLines(const BarLineSignatureCache& kept, int32_t bar, uint64_t hashMask, BarLineGroupBuffers& out)
{
    const int32_t* words = kept.words.data();
    int32_t line = 0;
    for (size_t at = 0; at < kept.words.size(); ++line) {
        const size_t entries = size_t(words[at]);
        const uint64_t hash = uint64_t(uint32_t(words[at + 1])) | uint64_t(uint32_t(words[at + 2])) << 32;
        float length = 0;
        std::memcpy(&length, &words[at + 3], sizeof length);
        out.entries.insert(out.entries.end(), words + at + 4, words + at + 4 + entries);
        out.offsets.push_back(uint32_t(out.entries.size()));
        out.hashes.push_back(hash & hashMask);
        out.lengths.push_back(length);
        out.lines.emplace_back(bar, line);
        at += 4 + entries;
    }
}

template <bool kReadSignedWithoutLock>
void groupBarLinesWith(std::span<RebarData* const> bars, bool sameDirectionOnly, BarLineGroupBuffers& out,
                       uint64_t hashMask)
{
    out.lines.clear();
    out.entries.clear();
    out.offsets.assign(1, 0);
    out.hashes.clear();
    out.lengths.clear();
    // Each bar's record is asked for a few bars ahead of its turn (its kept signatures are made
    // under its lock, so their address is not read before).
    constexpr size_t kAhead = 8;
    for (size_t b = 0; b < bars.size(); ++b) {
        if (b + kAhead < bars.size())
            if (const RebarData* ahead = bars[b + kAhead]) {
                __builtin_prefetch(&ahead->mutex);
                __builtin_prefetch(&ahead->lineSignatures);
            }
        const RebarData* bar = bars[b];
        if (!bar || bar->isRemoved()) continue;
        if constexpr (kReadSignedWithoutLock) {
            // Signed at the bar's count: the words are finished and stay as they are.
            const uint64_t count = bar->changeCount();
            if (const BarLineSignatureCache* kept = bar->lineSignatures.load(std::memory_order_acquire);
                kept && kept->signedAt.load(std::memory_order_acquire) == count) {
                appendKeptLines(*kept, int32_t(b), hashMask, out);
                continue;
            }
        }
        std::lock_guard lock(bar->mutex);
        appendKeptLines(signedLines(*bar), int32_t(b), hashMask, out);
    }
    const size_t n = out.lines.size();
    auto signature = [&out](size_t line) {
        return std::span<const int32_t>(out.entries.data() + out.offsets[line],
                                        size_t(out.offsets[line + 1] - out.offsets[line]));
    };

    // Lines of exactly equal signatures share a class (ids in first-seen order): an open-addressed
    // table of class ids, at most half full.
    out.classOf.resize(n);
    out.classFirst.clear();
    out.table.assign(std::bit_ceil(std::max<size_t>(16, 2 * n)), -1);
    const size_t mask = out.table.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t h = out.hashes[i];
        const auto s = signature(i);
        for (size_t at = size_t(h >> 20) & mask;; at = (at + 1) & mask) {
            const int32_t id = out.table[at];
            if (id < 0) {
                out.table[at] = int32_t(out.classFirst.size());
                out.classOf[i] = int32_t(out.classFirst.size());
                out.classFirst.push_back(int32_t(i));
                break;
            }
            const size_t first = size_t(out.classFirst[size_t(id)]);
            const auto t = signature(first);
            if (out.hashes[first] == h && t.size() == s.size() && std::equal(t.begin(), t.end(), s.begin())) {
                out.classOf[i] = id;
                break;
            }
        }
    }

    // The greedy pass over the distinct signatures in the order of their first lines: each
    // class not yet taken opens a group that takes every later class matching it. Few classes
    // are compared pairwise; many go through the bucketed pass.
    const size_t classes = out.classFirst.size();
    constexpr size_t kPairwiseClasses = 48;
    if (classes <= kPairwiseClasses) {
        out.classOpener.assign(classes, -1);
        for (size_t a = 0; a < classes; ++a) {
            if (out.classOpener[a] >= 0) continue;
            const int32_t line = out.classFirst[a];
            out.classOpener[a] = line;
            const auto sa = signature(size_t(line));
            for (size_t c = a + 1; c < classes; ++c)
                if (out.classOpener[c] < 0 &&
                    barLineSignaturesMatch(sa, signature(size_t(out.classFirst[c])), false, sameDirectionOnly))
                    out.classOpener[c] = line;
        }
    } else {
        FlatSignatures distinct;
        for (int32_t line : out.classFirst) {
            const auto s = signature(size_t(line));
            distinct.entries.insert(distinct.entries.end(), s.begin(), s.end());
            distinct.close();
        }
        out.classOpener = classOpeners(distinct, out.classFirst, false, sameDirectionOnly);
    }

    // The groups' order: their openers in line order, stably by the opener's length, longest
    // first (insertion into place: no buffer, and a handful of groups).
    out.order.clear();
    for (size_t c = 0; c < classes; ++c)
        if (out.classOpener[c] == out.classFirst[c]) out.order.push_back(int32_t(c));
    auto longer = [&out](int32_t a, int32_t b) {
        return out.lengths[size_t(out.classFirst[size_t(a)])] > out.lengths[size_t(out.classFirst[size_t(b)])];
    };
    if (out.order.size() <= kPairwiseClasses) {
        for (size_t k = 1; k < out.order.size(); ++k) {
            const int32_t c = out.order[k];
            size_t at = k;
            for (; at > 0 && longer(c, out.order[at - 1]); --at) out.order[at] = out.order[at - 1];
            out.order[at] = c;
        }
    } else {
        std::stable_sort(out.order.begin(), out.order.end(), longer);
    }
    out.groupOfClass.assign(classes, -1);
    out.groupFirst.resize(out.order.size());
    for (size_t g = 0; g < out.order.size(); ++g) {
        out.groupOfClass[size_t(out.order[g])] = int32_t(g);
        out.groupFirst[g] = out.classFirst[size_t(out.order[g])];
    }
    for (size_t c = 0; c < classes; ++c)
        out.groupOfClass[c] = out.groupOfClass[size_t(out.classOf[size_t(out.classOpener[c])])];
    out.groupSizes.assign(out.order.size(), 0);
    out.groupOf.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t g = out.groupOfClass[size_t(out.classOf[i])];
        out.groupOf[i] = g;
        ++out.groupSizes[size_t(g)];
    }
}

}  // namespace

void groupBarLinesInto(std::span<RebarData* const> bars, bool sameDirectionOnly, BarLineGroupBuffers& out,
                       uint64_t hashMask)
{
    groupBarLinesWith<true>(bars, sameDirectionOnly, out, hashMask);
}

void groupBarLinesIntoLocked(std::span<RebarData* const> bars, bool sameDirectionOnly, BarLineGroupBuffers& out,
                             uint64_t hashMask)
{
    groupBarLinesWith<false>(bars, sameDirectionOnly, out, hashMask);
}

}  // namespace zel
