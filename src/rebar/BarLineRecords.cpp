#include "rebar/BarLineRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>

#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "rebar/BarOwnerServices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

namespace {

constexpr uint32_t kLineHashSeed = 982448743u;
int32_t millimetreEntry(double metres) { return static_cast<int32_t>(std::lround(metres * 1000.0)) + 32000; }

double distance(const SingleLine::Vertex& a, const SingleLine::Vertex& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool withinOne(int32_t a, int32_t b) { return std::abs(int64_t(a) - int64_t(b)) <= 1; }

// Bucket key: what a match needs exactly (entry count, diameter, length).
struct BucketKey {
    size_t count;
    int32_t diameter, length;
    bool operator==(const BucketKey&) const = default;
};
struct BucketKeyHash {
    size_t operator()(const BucketKey& k) const
    {
        size_t h = k.count;
        h = h * 1000003u ^ uint32_t(k.diameter);
        h = h * 1000003u ^ uint32_t(k.length);
        return h;
    }
};

}  // namespace

std::vector<int32_t> barLineSignature(float radius, SingleLine line)
{
    std::vector<int32_t> s;
    s.reserve(line.vertices.size() + 2);
    s.push_back(millimetreEntry(2.0 * double(radius)));
    s.push_back(millimetreEntry(line.getLength()));
    const auto& v = line.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0) {
            if (line.closed) s.push_back(millimetreEntry(distance(v.front(), v.back())));
        } else {
            s.push_back(millimetreEntry(distance(v[i - 1], v[i])));
        }
    }
    return s;
}

bool barLineSignaturesMatch(const std::vector<int32_t>& a, const std::vector<int32_t>& b, bool ignoreSegments,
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
    // Lines of different count, diameter or length never match, so the greedy pass runs per
    // bucket; buckets keep record order, and groups are put back in the order they opened.
    std::unordered_map<BucketKey, std::vector<int32_t>, BucketKeyHash> buckets;
    std::vector<const std::vector<int32_t>*> bucketOf(sig.size(), nullptr);
    for (size_t i = 0; i < sig.size(); ++i) {
        if (sig[i].size() < 2) continue;
        buckets[BucketKey{sig[i].size(), sig[i][0], sig[i][1]}].push_back(int32_t(i));
    }
    std::vector<char> used(sig.size(), 0);
    std::vector<std::vector<int32_t>> groups;
    for (auto& [key, members] : buckets) {
        (void)key;
        for (size_t a = 0; a < members.size(); ++a) {
            const int32_t q = members[a];
            if (used[size_t(q)]) continue;
            used[size_t(q)] = 1;
            std::vector<int32_t> group{q};
            for (size_t b = a + 1; b < members.size(); ++b) {
                const int32_t r = members[b];
                if (used[size_t(r)]) continue;
                if (barLineSignaturesMatch(sig[size_t(q)], sig[size_t(r)], ignoreSegments, sameDirectionOnly)) {
                    group.push_back(r);
                    used[size_t(r)] = 1;
                }
            }
            groups.push_back(std::move(group));
        }
    }
    // A one-entry signature (no length) still opens a group of its own, as in the plain pass.
    for (size_t i = 0; i < sig.size(); ++i)
        if (sig[i].size() == 1) groups.push_back({int32_t(i)});
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
    return groups;
}

BarLineGroups collectRebarLineRecords(const std::vector<std::shared_ptr<RebarData>>& bars,
                                      const BarLineOptions* options, bool sameDirectionOnly, int32_t side)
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

    std::vector<std::vector<int32_t>> signatures;
    std::vector<BarLinePair> pairs;
    std::vector<float> lengths;
    for (const auto& bar : bars) {
        if (!bar || bar->removed) continue;
        std::vector<SingleLine> lines;
        {
            std::lock_guard lock(bar->mutex);
            lines = bar->shape.lines;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            lengths.push_back(lines[i].getLength());
            // The copy is not read again: hand it over rather than copying its caches once more.
            signatures.push_back(barLineSignature(bar->radius, std::move(lines[i])));
            pairs.emplace_back(bar.get(), int32_t(i));
        }
    }

    auto groups = groupBarLineSignatures(signatures, ignoreSegments, sameDirectionOnly);
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return lengths[size_t(a.front())] > lengths[size_t(b.front())];
    });
    BarLineGroups out;
    out.reserve(groups.size());
    for (const auto& g : groups) {
        std::vector<BarLinePair> members;
        members.reserve(g.size());
        for (int32_t r : g) members.push_back(pairs[size_t(r)]);
        out.push_back(std::move(members));
    }
    return out;
}

uint32_t trussLineByteHash(std::string_view bytes) { return VORN::murmurHash3(bytes, kLineHashSeed); }

namespace {

std::string lineHashBytes(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
}

struct TrussRecord {
    uint32_t hash;
    // The values the hash is built from; equal values make identical lines.
    int32_t typeIndex;
    int32_t lengthEntry;
    std::string specName;
    std::vector<int32_t> offsets;
    float length;
    TrussLinePair pair;

    auto key() const { return std::tie(typeIndex, lengthEntry, specName, offsets); }
};

}  // namespace

TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars)
{
    return summarizeTrussBars(trussBars, trussLineByteHash);
}

TrussLineGroups summarizeTrussBars(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                   const std::function<uint32_t(std::string_view)>& H)
{
    auto C = [&](uint32_t h, uint32_t x) { return H(lineHashBytes(h) + lineHashBytes(x)); };
    std::vector<TrussRecord> records;
    for (const auto& truss : trussBars) {
        if (!truss || truss->removed) continue;
        truss->updateGeometry();
        const std::shared_ptr<RebarData> top = truss->bars[0];
        if (!top) continue;
        std::vector<SingleLine> lines;
        {
            std::lock_guard lock(top->mutex);
            lines = top->shape.lines;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            TrussRecord rec;
            rec.typeIndex = truss->typeIndex;
            rec.length = lines[i].getLength();
            rec.lengthEntry = millimetreEntry(rec.length);
            rec.specName = truss->specName;
            rec.offsets = truss->segmentEndOffsets(int32_t(i));
            rec.pair = {truss.get(), int32_t(i)};
            uint32_t h = 0;
            h = C(h, H(lineHashBytes(uint32_t(rec.typeIndex))));
            h = C(h, H(lineHashBytes(uint32_t(rec.lengthEntry))));
            h = C(h, H(rec.specName));
            for (int32_t v : rec.offsets) {
                char buf[16];
                const auto res = std::to_chars(buf, buf + sizeof buf, v);
                h = C(h, H(std::string_view(buf, size_t(res.ptr - buf))));
            }
            rec.hash = h;
            records.push_back(std::move(rec));
        }
    }

    // Ordered by the hash (signed), equal hashes by their values, so identical lines stand
    // together and colliding hashes of different lines stay apart.
    std::stable_sort(records.begin(), records.end(), [](const TrussRecord& a, const TrussRecord& b) {
        const int32_t ha = int32_t(a.hash), hb = int32_t(b.hash);
        if (ha != hb) return ha < hb;
        return a.key() < b.key();
    });
    TrussLineGroups groups;
    std::vector<float> groupLength;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == 0 || records[i].key() != records[i - 1].key()) {
            groups.emplace_back();
            groupLength.push_back(records[i].length);
        }
        groups.back().push_back(records[i].pair);
    }
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return groupLength[a] > groupLength[b]; });
    TrussLineGroups out;
    out.reserve(groups.size());
    for (size_t i : order) out.push_back(std::move(groups[i]));
    return out;
}

TrussLineGroups RebarBatch::summarizeOwnTrussBars() const { return summarizeTrussBars(copyWalkingList()); }

}  // namespace zel
