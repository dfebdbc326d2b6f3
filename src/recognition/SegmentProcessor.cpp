#include "recognition/SegmentProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "recognition/SearchResult.h"
#include "vorn/core/FastArray.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr double kHorizontalSine = 0.017453283658983;  // just under one degree of slope
constexpr uint64_t kKeyBias = (uint64_t(1) << 31) - 1;

uint64_t keyPart(double v, double quantum)
{
    return uint64_t(uint32_t(int64_t(std::llround(v / quantum)) + int64_t(kKeyBias)));
}

// std::llround without the library call for values below 2^52 in magnitude (the difference
// from the truncation is then exact); others, and NaN, take the call.
int64_t roundHalfAway(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0)) return int64_t(std::llround(v));
    const int64_t t = int64_t(v);
    const double fraction = v - double(t);
    return t + int64_t(fraction >= 0.5) - int64_t(fraction <= -0.5);
}

// Stable sort of segment pointers by a key, comparing the keys in one contiguous array rather
// than through the pointers.
template <class Key>
void sortByKey(std::vector<SegmentProcessor::Segment*>& list, Key key)
{
    if (list.size() < 2) return;
    using K = decltype(key(*list[0]));
    if (list.size() <= 16) {
        // Stable insertion sort for the many small sets.
        K keys[16];
        for (size_t i = 0; i < list.size(); ++i) keys[i] = key(*list[i]);
        for (size_t i = 1; i < list.size(); ++i) {
            const K k = keys[i];
            SegmentProcessor::Segment* v = list[i];
            size_t j = i;
            for (; j > 0 && k < keys[j - 1]; --j) {
                keys[j] = keys[j - 1];
                list[j] = list[j - 1];
            }
            keys[j] = k;
            list[j] = v;
        }
        return;
    }
    std::vector<std::pair<K, uint32_t>> order(list.size());
    for (size_t i = 0; i < list.size(); ++i) order[i] = {key(*list[i]), uint32_t(i)};
    std::sort(order.begin(), order.end());
    std::vector<SegmentProcessor::Segment*> sorted(list.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = list[order[i].second];
    list.swap(sorted);
}

// Frees a scratch array's storage at once, so that later large arrays can take its place.
template <class T>
void releaseStorage(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

// Order-preserving unsigned form of a sort key: equal keys give equal forms (both zeros give
// one form), a < b gives form(a) < form(b).
uint64_t orderForm(double v)
{
    uint64_t bits;
    const double z = v + 0.0;  // -0 becomes +0
    std::memcpy(&bits, &z, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

// The key of an order form; the inverse of orderForm but for zeros, which come back as +0.
double fromOrderForm(uint64_t form)
{
    const uint64_t bits = (form >> 63) ? form & ~(uint64_t(1) << 63) : ~form;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Stable sort of (form, index) pairs by form: the result is the order a stable comparison sort
// by the keys gives (equal forms keep their order of entry). Short lists take that stable sort
// itself: the digit tables (cleared and summed each call) would cost more than the list.
// Longer lists are sorted by the high halves of the forms first, by a least-significant-digit
// radix sort of the pairs themselves (the digits taken from the high half less the least of
// them; each pass is stable, so equal halves keep the order of entry), eleven bits a pass, or
// twelve when two passes of twelve cover the halves' range and two of eleven do not; passes in
// which every form has the same digit are skipped (the leading ones when the range is narrow).
// Each run of equal high halves is then sorted stably by the low halves.
void radixSortForms(std::vector<std::pair<uint64_t, uint32_t>>& items)
{
    constexpr int kPasses = 3, kMaxBits = 12;
    constexpr size_t kShortList = 256, kShortRun = 16;
    const size_t n = items.size();
    if (n < 2) return;
    auto byForm = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (n < kShortList) {
        std::stable_sort(items.begin(), items.end(), byForm);
        return;
    }
    uint32_t least = ~uint32_t(0), most = 0;
    for (const auto& item : items) {
        const uint32_t high = uint32_t(item.first >> 32);
        least = std::min(least, high);
        most = std::max(most, high);
    }
    const uint32_t range = most - least;
    const int bits = (range >> 22) != 0 && (range >> 24) == 0 ? 12 : 11;
    const uint32_t mask = (uint32_t(1) << bits) - 1;
    std::vector<uint32_t> counts(size_t(kPasses) << kMaxBits, 0);
    for (const auto& item : items) {
        const uint32_t high = uint32_t(item.first >> 32) - least;
        for (int d = 0; d < kPasses; ++d) ++counts[(size_t(d) << kMaxBits) + ((high >> (bits * d)) & mask)];
    }
    // The passes move the pairs between the list and a buffer of the same layout, left
    // uninitialised (every entry read is written first).
    struct Slot {
        uint64_t first;
        uint32_t second;
    };
    std::unique_ptr<Slot[]> buffer(new Slot[n]);
    auto scatter = [&](const auto* from, auto* to, int shift, uint32_t* c) {
        for (size_t i = 0; i < n; ++i) {
            const uint64_t form = from[i].first;
            auto& slot = to[c[((uint32_t(form >> 32) - least) >> shift) & mask]++];
            slot.first = form;
            slot.second = from[i].second;
        }
    };
    const uint32_t firstHigh = uint32_t(items[0].first >> 32) - least;
    bool inBuffer = false;
    for (int d = 0; d < kPasses; ++d) {
        const int shift = bits * d;
        uint32_t* c = counts.data() + (size_t(d) << kMaxBits);
        if (c[(firstHigh >> shift) & mask] == n) continue;
        uint32_t sum = 0;
        for (size_t k = 0; k <= mask; ++k) {
            const uint32_t v = c[k];
            c[k] = sum;
            sum += v;
        }
        if (inBuffer)
            scatter(buffer.get(), items.data(), shift, c);
        else
            scatter(items.data(), buffer.get(), shift, c);
        inBuffer = !inBuffer;
    }
    if (inBuffer)
        for (size_t i = 0; i < n; ++i) items[i] = {buffer[i].first, buffer[i].second};
    buffer.reset();
    for (size_t i = 0; i < n;) {
        const uint32_t high = uint32_t(items[i].first >> 32);
        size_t j = i + 1;
        while (j < n && uint32_t(items[j].first >> 32) == high) ++j;
        // Equal forms (the common case for offsets) are in order already.
        const auto runBegin = items.begin() + std::ptrdiff_t(i), runEnd = items.begin() + std::ptrdiff_t(j);
        if (j - i == 1 || std::is_sorted(runBegin, runEnd, byForm)) {
            i = j;
            continue;
        }
        if (j - i <= kShortRun) {
            for (size_t k = i + 1; k < j; ++k) {
                const auto v = items[k];
                size_t q = k;
                for (; q > i && v.first < items[q - 1].first; --q) items[q] = items[q - 1];
                items[q] = v;
            }
        } else {
            std::stable_sort(runBegin, runEnd, byForm);
        }
        i = j;
    }
}

// unionIntervalLists(a, b, 0) with the same steps, its two scans made binary searches (both
// lists are sorted and disjoint, so their ends increase).
IntervalList unionSorted(const IntervalList& a, const IntervalList& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    IntervalList list = b;
    size_t from = 0;
    for (const Interval& p : a) {
        auto endAbove = [&](float v, bool strict) {
            return size_t(std::partition_point(list.begin() + std::ptrdiff_t(std::min(from, list.size())), list.end(),
                                               [&](const Interval& x) { return strict ? !(x.max > v) : !(x.max >= v); }) -
                          list.begin());
        };
        size_t r = endAbove(p.min, true);
        size_t q = endAbove(p.max, false);
        if (r < list.size() && p.max >= list[r].min) {
            list[r].min = std::min(list[r].min, p.min);
            if (p.max <= list[r].max) {
                from = r;
                continue;
            }
            if (q == list.size()) {
                list[r].max = p.max;
                list.erase(list.begin() + std::ptrdiff_t(r) + 1, list.end());
            } else {
                if (p.max < list[q].min) --q;
                list[r].max = std::max(list[q].max, p.max);
                list.erase(list.begin() + std::ptrdiff_t(r) + 1, list.begin() + std::ptrdiff_t(q) + 1);
            }
        } else {
            list.insert(list.begin() + std::ptrdiff_t(r), p);
        }
        from = r;
    }
    return list;
}

}  // namespace

// The default merge path's records (in a named namespace: the processor's grouping state
// holds them).
namespace segmentmerge {

// A direction group's reference direction and its class cosine.
struct GroupDirection {
    double dx, dy, cosine;
};

// What the grouping and merge read of a record, copied in memory order, one cache line each.
// The positions along and across the group's reference direction are set only on the merge's
// gathered copies: the copies in memory order are written once and then only read.
struct alignas(64) CompactLine {
    double offset, along, length, x0, y0, x1, y1;
    uint64_t flags;
};

// What the record of a head that joined others takes: the joined records are
// Grouping::joined[from, to).
struct HeadResult {
    uint64_t flags;
    double x1, y1;
    size_t from, to;
    bool extended;
};

}  // namespace segmentmerge

using segmentmerge::CompactLine;
using segmentmerge::GroupDirection;
using segmentmerge::HeadResult;

namespace {

// Segment::normalise on any record with the same fields: unit direction and length, the ends
// swapped so that a line within about one degree of the x axis points towards +x and any
// other towards +y, the direction class.
template <class Line, class Round>
void normaliseLine(Line& l, Round round)
{
    l.dirX = l.x1 - l.x0;
    l.dirY = l.y1 - l.y0;
    l.length = std::sqrt(l.dirX * l.dirX + l.dirY * l.dirY);
    if (l.length > 0) {
        l.dirX /= l.length;
        l.dirY /= l.length;
    }
    const bool flip = std::fabs(l.dirY) < kHorizontalSine ? l.x1 < l.x0 : l.dirY < 0;
    if (flip) {
        std::swap(l.x0, l.x1);
        std::swap(l.y0, l.y1);
        l.dirX = -l.dirX;
        l.dirY = -l.dirY;
    }
    l.classCosine = l.dirX;
    if (std::fabs(l.classCosine - 1) <= 4e-8 || std::fabs(l.classCosine + 1) <= 4e-8) l.classCosine = 1;
    l.directionClass = int32_t(round((l.classCosine + 1) * 10000));
}

// What Segment::normalise makes of a record's ends (the class rounded by roundHalfAway), the
// record left as it is.
struct NormalisedLine {
    double x0, y0, x1, y1;
    double dirX = 0, dirY = 0, length = 0, classCosine = 0;
    int32_t directionClass = 0;
};

// One of two values by an index rather than a branch.
inline double chosen(bool second, double first, double other)
{
    const double v[2] = {first, other};
    return v[second];
}

// v negated when negate is set (the sign bit flipped, as unary minus does).
inline double negatedIf(bool negate, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= uint64_t(negate) << 63;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The steps of normaliseLine with each choice made as a selection of values computed either
// way (the same operations on the same operands): the ends' order and the axis are random in a
// drawing, and a branch on them would be guessed wrong half the time.
inline NormalisedLine normalisedOf(const SegmentProcessor::Segment& s)
{
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    const bool scaled = length > 0;
    const double ux = scaled ? dx / length : dx, uy = scaled ? dy / length : dy;
    const bool horizontal = std::fabs(uy) < kHorizontalSine;
    const bool flip = (horizontal & (s.x1 < s.x0)) | (!horizontal & (uy < 0));
    NormalisedLine v{chosen(flip, s.x0, s.x1), chosen(flip, s.y0, s.y1), chosen(flip, s.x1, s.x0),
                     chosen(flip, s.y1, s.y0)};
    v.dirX = negatedIf(flip, ux);
    v.dirY = negatedIf(flip, uy);
    v.length = length;
    const bool snapped = (std::fabs(v.dirX - 1) <= 4e-8) | (std::fabs(v.dirX + 1) <= 4e-8);
    v.classCosine = chosen(snapped, v.dirX, 1.0);
    v.directionClass = int32_t(roundHalfAway((v.classCosine + 1) * 10000));
    return v;
}

// std::atan2(dirY, dirX) to the bit, without the call for directions along the axes, the
// common case in drawings: atan2(+-0, x > 0) is that zero, atan2(y > 0, +-0) is pi / 2. The two
// axis cases are chosen without a branch between them (a drawing's lines fall on either axis at
// random).
inline double signedAngleOf(double dirX, double dirY)
{
    const bool alongX = (dirY == 0) & (dirX > 0), alongY = (dirX == 0) & (dirY > 0);
    if (!(alongX | alongY)) return std::atan2(dirY, dirX);
    return chosen(alongY, dirY, M_PI_2);
}

// The longest line over 3 long of each of the reference processor's merged direction groups.
std::vector<const SegmentProcessor::Segment*> dominantLines(const SegmentProcessor* reference)
{
    std::vector<const SegmentProcessor::Segment*> dominant;
    if (reference)
        for (const auto& group : reference->mergedByDirection) {
            const SegmentProcessor::Segment* longest = nullptr;
            for (const auto* s : group)
                if (s->length > 3 && (!longest || s->length > longest->length)) longest = s;
            if (longest) dominant.push_back(longest);
        }
    return dominant;
}

// The reference direction of a group whose last member has the given direction: the last
// dominant line within the half angle h of it (either way round), else that direction.
GroupDirection referenceOf(double dirX, double dirY, double classCosine,
                           const std::vector<const SegmentProcessor::Segment*>& dominant, double h)
{
    GroupDirection r{dirX, dirY, classCosine};
    for (const auto* d : dominant) {
        const float dot = float(d->dirX) * float(dirX) + float(d->dirY) * float(dirY);
        if (std::fabs(dot) > float(h)) r = {d->dirX, d->dirY, d->classCosine};
    }
    return r;
}

constexpr uint32_t kNoHead = ~uint32_t(0);

// A copy's start along and across a group's reference direction.
inline double alongOf(const CompactLine& c, const GroupDirection& r) { return c.x0 * r.cosine + c.y0 * r.dy; }
inline double offsetOf(const CompactLine& c, const GroupDirection& r) { return c.y0 * r.cosine - c.x0 * r.dy; }

// Two doubles taken together, and their comparison masks (all ones where true).
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = int64_t __attribute__((vector_size(16)));

// The stable order by along of the copies lines[0, size): out[r] = {along, first + k} for the
// copy k of rank r, the rank being the number of copies with a lesser along and of those before
// it with an equal one (the place a stable sort gives it). All pairs are compared, four at a
// time without a branch: for a drawing's small collinear sets this is cheaper than the
// insertion sort's guessed-wrong exits. keys is scratch. False, with out unset, when an along
// is not a number (ranks are then no order).
bool placeByRank(const CompactLine* lines, size_t size, uint32_t first, std::vector<double>& keys,
                 std::pair<double, uint32_t>* out)
{
    // Padding that is not a number: never less than, equal to or greater than a key.
    const size_t padded = (size + 3) & ~size_t(3);
    keys.resize(padded);
    for (size_t k = 0; k < size; ++k) keys[k] = lines[k].along;
    for (size_t k = size; k < padded; ++k) keys[k] = std::numeric_limits<double>::quiet_NaN();
    const double* key = keys.data();
    for (size_t k = 0; k < size; ++k) {
        const double x = key[k];
        const Lanes xs = {x, x};
        LaneMask less0 = {0, 0}, less1 = {0, 0}, atMost0 = {0, 0}, atMost1 = {0, 0};
        for (size_t q = 0; q < padded; q += 4) {
            Lanes a, b;
            std::memcpy(&a, key + q, sizeof a);
            std::memcpy(&b, key + q + 2, sizeof b);
            less0 += a < xs;  // a mask is -1 where true
            less1 += b < xs;
            atMost0 += a <= xs;
            atMost1 += b <= xs;
        }
        const LaneMask less = less0 + less1, atMost = atMost0 + atMost1;
        int64_t rank = -(less[0] + less[1]);
        const int64_t equal = -(atMost[0] + atMost[1]) - rank;  // x itself among them
        if (equal == 0) return false;
        if (equal > 1)
            for (size_t q = 0; q < k; ++q) rank += key[q] == x;
        out[rank] = {x, first + uint32_t(k)};
    }
    return true;
}

// (keyPart(offset, quantum) << 32) | keyPart(along, quantum), the same key: both quotients
// taken by one division of the pair, and rounded by roundHalfAway.
inline uint64_t sortKeyOf(double offset, double along, double quantum)
{
    const Lanes q = Lanes{offset, along} / Lanes{quantum, quantum};
    return (uint64_t(uint32_t(roundHalfAway(q[0]) + int64_t(kKeyBias))) << 32) |
           uint64_t(uint32_t(roundHalfAway(q[1]) + int64_t(kKeyBias)));
}

// The compact copies stay allocated on the thread for its next merge: freed, the block would
// often go back to the system and be faulted in page by page on the next call.
std::vector<CompactLine>& compactStorage()
{
    static thread_local std::vector<CompactLine> lines;
    return lines;
}

}  // namespace

// The default path's state between grouping, merge and the writing of the records.
struct SegmentProcessor::Grouping {
    std::vector<CompactLine>& lines = compactStorage();  // by record
    std::vector<uint64_t> offsetForms;                    // by record
    std::vector<uint32_t> groupOf;                        // by record
    std::vector<GroupDirection> references;               // by group
    std::vector<int32_t> keys;                            // the direction class of each group
    std::vector<uint32_t> headOf;  // by record: its entry in heads; empty before a merge
    std::vector<HeadResult> heads;
    std::vector<Segment*> joined;
    ~Grouping() { lines.clear(); }
};

void SegmentProcessor::Segment::normalise()
{
    normaliseLine(*this, [](double v) { return std::lround(v); });
}

double SegmentProcessor::Segment::signedAngle() const
{
    // A horizontal line points towards +x (its angle lies within one degree of 0, either sign);
    // every other line points upwards.
    return std::atan2(dirY, dirX);
}

SegmentProcessor::SegmentProcessor(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    for (const auto& object : objects) {
        if (!object) continue;
        object->updateRenderData();
        const auto* shape = dynamic_cast<const Shape3D*>(object.get());
        if (!shape || !shape->outline) continue;
        const MultiLine& set = *shape->outline;
        for (const SingleLine& line : set.lines) addSingleLine(line, set.cableBox.get(), set.waterStop.get());
    }
}

int64_t SegmentProcessor::addSegment(double x1, double y1, double x2, double y2, uint64_t flags)
{
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx * dx + dy * dy <= 4e-8) return -1;
    Segment s;
    s.x0 = x1;
    s.y0 = y1;
    s.x1 = x2;
    s.y1 = y2;
    s.index = int64_t(segments.size());
    s.userFlags = flags;
    segments.push_back(std::move(s));
    return segments.back().index;
}

void SegmentProcessor::addSingleLine(const SingleLine& line, const void* ref1, const void* ref2)
{
    const std::vector<Vector3> points = line.getTessellatedPoints(32);
    const size_t n = points.size();
    if (n < 2) return;
    auto add = [&](const Vector3& p, const Vector3& q) {
        if (addSegment(p.x, p.z, q.x, q.z, ~uint64_t(0)) < 0) return;
        segments.back().userRef1 = ref1;
        segments.back().userRef2 = ref2;
    };
    for (size_t i = 1; i < n; ++i) add(points[i - 1], points[i]);
    if (line.closed) add(points[0], points[n - 1]);
}

void SegmentProcessor::addItems(const std::vector<std::shared_ptr<BaseObject>>& items)
{
    for (const auto& item : items) {
        const auto* shape = dynamic_cast<const Shape3D*>(item.get());
        if (!shape || !shape->outline) continue;
        for (const SingleLine& line : shape->outline->lines) addSingleLine(line);
    }
}

std::span<SegmentProcessor::Segment* const> SegmentProcessor::membersOf(const Segment& s) const
{
    const size_t i = size_t(&s - segments.data());
    if (i >= memberEnd_.size()) return {};
    const size_t from = i ? memberEnd_[i - 1] : 0;
    return {memberList_.data() + from, memberEnd_[i] - from};
}

void SegmentProcessor::groupByDirection(double a, double b)
{
    if (comparisonSorts) {
        groupInPlace(a, b);
        return;
    }
    Grouping grouping;
    groupLines(a, grouping);
    writeRecords(b, grouping);
}

void SegmentProcessor::groupInPlace(double a, double b)
{
    const size_t n = segments.size();
    for (Segment& s : segments) s.normalise();
    memberList_.clear();
    memberEnd_.clear();
    const double h = std::cos(a / 2);

    std::vector<const Segment*> dominant = dominantLines(reference);

    // Longest first (ties in the order of adding), walked through an order of the records,
    // which stay where they are.
    std::vector<std::pair<double, uint32_t>> byLength(n);
    for (size_t i = 0; i < n; ++i) byLength[i] = {-segments[i].length, uint32_t(i)};
    std::sort(byLength.begin(), byLength.end());
    directionGroups.clear();
    mergedLines.clear();
    mergedByDirection.clear();

    // Angles in memory order, then gathered into length order (the records are large: read
    // each once, in order).
    std::vector<double> angle(n);
    {
        std::vector<double> byIndex(n);
        for (size_t i = 0; i < n; ++i) byIndex[i] = segments[i].signedAngle();
        for (size_t i = 0; i < n; ++i) angle[i] = byIndex[byLength[i].second];
    }
    // Group of each record, the direction keys set afterwards in memory order.
    std::vector<uint32_t> groupOf(n, 0);
    std::vector<int32_t> groupKey;

    // Segments not yet grouped, as a linked list in length order; index n is the sentinel
    // linking to the first one.
    std::vector<uint32_t> link(n + 1);
    link[n] = 0;
    for (size_t i = 0; i < n; ++i) link[i] = uint32_t(i + 1);
    while (link[n] < n) {
        const size_t first = link[n];
        link[n] = link[first];
        Segment& lead = segments[byLength[first].second];
        const uint32_t groupIndex = uint32_t(directionGroups.size());
        groupKey.push_back(lead.directionClass);
        groupOf[byLength[first].second] = groupIndex;
        const double t = angle[first];
        double low = t - a, high = t + a;
        std::vector<Segment*> group{&lead};
        size_t prev = n;
        for (size_t i = link[n]; i < n;) {
            const size_t after = link[i];
            const double t2 = angle[i];
            if (t2 >= low && t2 <= high) {
                const uint32_t index = byLength[i].second;
                groupOf[index] = groupIndex;
                group.push_back(&segments[index]);
                link[prev] = uint32_t(after);  // unlink
                if (-byLength[i].first > 0.3) {
                    low = std::min(low, t2 - a);
                    high = std::max(high, t2 + a);
                }
            } else {
                prev = i;
            }
            i = after;
        }
        directionGroups.push_back(std::move(group));
    }
    releaseStorage(link);
    releaseStorage(angle);

    std::vector<GroupDirection> references;
    references.reserve(directionGroups.size());
    for (auto& group : directionGroups) {
        // Shortest first, ties in the order of adding: the members joined longest first (ties in
        // that order), so reverse the list and then each run of equal lengths.
        std::reverse(group.begin(), group.end());
        for (size_t i = 0; i < group.size();) {
            size_t j = i + 1;
            while (j < group.size() && group[j]->length == group[i]->length) ++j;
            if (j - i > 1) std::reverse(group.begin() + std::ptrdiff_t(i), group.begin() + std::ptrdiff_t(j));
            i = j;
        }
        const Segment* ref = group.back();
        references.push_back(referenceOf(ref->dirX, ref->dirY, ref->classCosine, dominant, h));
    }
    releaseStorage(byLength);
    // Every member takes its group's reference direction (in memory order).
    for (size_t i = 0; i < n; ++i) {
        Segment& s = segments[i];
        const GroupDirection& r = references[groupOf[i]];
        s.directionClass = groupKey[groupOf[i]];
        s.dirX = r.dx;
        s.dirY = r.dy;
        s.classCosine = r.cosine;
        s.along = s.x0 * r.cosine + s.y0 * r.dy;
        s.offset = s.y0 * r.cosine - s.x0 * r.dy;
        s.sortKey = (keyPart(s.offset, b) << 32) | keyPart(s.along, b);
    }
}

void SegmentProcessor::groupLines(double a, Grouping& grouping)
{
    // The records are read once here, in memory order, and not written: what the grouping and
    // the merge read of a record goes into its compact copy, and writeRecords writes every record
    // once at the end, again in memory order.
    const size_t n = segments.size();
    std::vector<CompactLine>& lines = grouping.lines;
    lines.clear();
    lines.reserve(n);
    std::vector<std::pair<uint64_t, uint32_t>> forms(n);
    std::vector<double> angleOf(n);
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        const NormalisedLine v = normalisedOf(s);
        lines.push_back({0, 0, v.length, v.x0, v.y0, v.x1, v.y1, s.userFlags});
        forms[i] = {orderForm(-v.length), uint32_t(i)};
        angleOf[i] = signedAngleOf(v.dirX, v.dirY);
    }
    const double h = std::cos(a / 2);

    std::vector<const Segment*> dominant = dominantLines(reference);

    // Longest first (ties in the order of adding) by a stable radix sort of the lengths' order
    // forms, walked through that order.
    radixSortForms(forms);
    // The negated lengths back from their forms, not looked up line by line (a zero would come
    // back as +0, which compares as the -0 it was).
    std::vector<std::pair<double, uint32_t>> byLength(n);
    for (size_t i = 0; i < n; ++i) byLength[i] = {fromOrderForm(forms[i].first), forms[i].second};
    releaseStorage(forms);
    directionGroups.clear();
    mergedLines.clear();
    mergedByDirection.clear();

    std::vector<uint32_t>& groupOf = grouping.groupOf;
    groupOf.assign(n, 0);

    // Lines not yet grouped, in length order: each walk reads them in that order and copies
    // those it leaves to the next walk's list (a stream in place of a linked list's hops), with
    // each line's angle and whether it widens a group beside its place in length order.
    struct Ungrouped {
        double angle;
        uint32_t at;
        uint32_t widens;
    };
    // Left uninitialised: every entry read is written first.
    std::unique_ptr<Ungrouped[]> rest(new Ungrouped[n]), left(new Ungrouped[n]);
    for (size_t i = 0; i < n; ++i)
        rest[i] = {angleOf[byLength[i].second], uint32_t(i), uint32_t(-byLength[i].first > 0.3)};
    releaseStorage(angleOf);
    // Each group's lengths beside it, in the group's order, for the reversal of equal-length
    // runs below.
    std::vector<std::vector<double>> groupLengths;
    // The walk does not branch on whether a line joins (the angles fall either way at random):
    // each step writes its place in length order as the next pick and advances the count only
    // for a member, and writes it as the next line left and advances that count only for a
    // line left; the records and lengths of the picks are taken after the walk.
    std::vector<uint32_t> picked(n);
    size_t remaining = n;
    while (remaining > 0) {
        const Ungrouped lead = rest[0];
        const uint32_t groupIndex = uint32_t(directionGroups.size());
        grouping.keys.push_back(normalisedOf(segments[byLength[lead.at].second]).directionClass);
        const double t = lead.angle;
        double low = t - a, high = t + a;
        size_t count = 0, kept = 0;
        picked[count++] = lead.at;
        for (size_t k = 1; k < remaining; ++k) {
            const Ungrouped line = rest[k];
            const double t2 = line.angle;
            const bool in = (t2 >= low) & (t2 <= high);
            picked[count] = line.at;
            count += in;
            left[kept] = line;
            kept += !in;
            // A member widens the window only when it reaches past an end of it, which is rare
            // (a group's lines mostly share an angle): a branch on that is well guessed, and
            // the next steps' tests need not wait for the window of this one.
            const bool widens = in & (line.widens != 0) & ((t2 - a < low) | (t2 + a > high));
            if (__builtin_expect(widens, 0)) {
                low = std::min(low, t2 - a);
                high = std::max(high, t2 + a);
            }
        }
        rest.swap(left);
        remaining = kept;
        std::vector<Segment*> group(count);
        std::vector<double> lengths(count);
        for (size_t k = 0; k < count; ++k) {
            const auto& entry = byLength[picked[k]];
            groupOf[entry.second] = groupIndex;
            group[k] = &segments[entry.second];
            lengths[k] = -entry.first;
        }
        directionGroups.push_back(std::move(group));
        groupLengths.push_back(std::move(lengths));
    }
    releaseStorage(picked);
    rest.reset();
    left.reset();

    std::vector<GroupDirection>& references = grouping.references;
    references.reserve(directionGroups.size());
    for (size_t g = 0; g < directionGroups.size(); ++g) {
        auto& group = directionGroups[g];
        // Shortest first, ties in the order of adding: the members joined longest first (ties in
        // that order), so reverse the list and then each run of equal lengths.
        std::reverse(group.begin(), group.end());
        std::vector<double>& lengths = groupLengths[g];
        std::reverse(lengths.begin(), lengths.end());
        for (size_t i = 0; i < group.size();) {
            size_t j = i + 1;
            while (j < group.size() && lengths[j] == lengths[i]) ++j;
            if (j - i > 1) std::reverse(group.begin() + std::ptrdiff_t(i), group.begin() + std::ptrdiff_t(j));
            i = j;
        }
        const NormalisedLine ref = normalisedOf(*group.back());
        references.push_back(referenceOf(ref.dirX, ref.dirY, ref.classCosine, dominant, h));
    }
    releaseStorage(byLength);
    releaseStorage(groupLengths);
    // The order forms of the positions across each group's reference direction, for the
    // merge's sorts (in memory order).
    std::vector<uint64_t>& offsetForms = grouping.offsetForms;
    offsetForms.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const CompactLine& c = lines[i];
        offsetForms[i] = orderForm(offsetOf(c, references[groupOf[i]]));
    }
}

void SegmentProcessor::writeRecords(double b, const Grouping& grouping)
{
    const bool merged = !grouping.headOf.empty();
    memberList_.clear();
    memberEnd_.clear();
    if (merged) {
        memberList_.reserve(grouping.joined.size());
        memberEnd_.resize(segments.size());
    }
    // The heads that joined others lie in merge order: their entries (and then the first of
    // their members) are asked for some records ahead.
    constexpr size_t kAhead = 16;
    const size_t n = segments.size();
    for (size_t i = 0; i < n; ++i) {
        if (merged && i + 2 * kAhead < n && grouping.headOf[i + 2 * kAhead] != kNoHead)
            __builtin_prefetch(&grouping.heads[grouping.headOf[i + 2 * kAhead]]);
        if (merged && i + kAhead < n && grouping.headOf[i + kAhead] != kNoHead)
            __builtin_prefetch(&grouping.joined[grouping.heads[grouping.headOf[i + kAhead]].from]);
        Segment& s = segments[i];
        const CompactLine& c = grouping.lines[i];
        const uint32_t g = grouping.groupOf[i];
        const GroupDirection& r = grouping.references[g];
        s.x0 = c.x0;
        s.y0 = c.y0;
        s.x1 = c.x1;
        s.y1 = c.y1;
        s.length = c.length;
        s.dirX = r.dx;
        s.dirY = r.dy;
        s.classCosine = r.cosine;
        s.directionClass = grouping.keys[g];
        s.along = alongOf(c, r);
        s.offset = offsetOf(c, r);
        s.sortKey = sortKeyOf(s.offset, s.along, b);
        if (!merged) continue;
        const uint32_t slot = grouping.headOf[i];
        if (slot == kNoHead) {
            memberEnd_[i] = uint32_t(memberList_.size());
            continue;
        }
        // A head that joined others: their flags, the list of them and, when they reach past its
        // end, the new end and the length and direction from its start to there.
        const HeadResult& head = grouping.heads[slot];
        memberList_.insert(memberList_.end(), grouping.joined.begin() + std::ptrdiff_t(head.from),
                           grouping.joined.begin() + std::ptrdiff_t(head.to));
        memberEnd_[i] = uint32_t(memberList_.size());
        s.userFlags = head.flags;
        if (!head.extended) continue;
        s.x1 = head.x1;
        s.y1 = head.y1;
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        s.length = std::sqrt(dx * dx + dy * dy);
        if (s.length > 0) {
            s.dirX = dx / s.length;
            s.dirY = dy / s.length;
        }
    }
}

void SegmentProcessor::mergeCollinearSegments(double a, double b)
{
    if (!comparisonSorts) {
        Grouping grouping;
        groupLines(a, grouping);
        mergeGroupedSegments(b, grouping);
        writeRecords(b, grouping);
        return;
    }
    groupInPlace(a, b);
    // Offsets and alongs in memory order, read through the index of a record.
    const Segment* base = segments.data();
    std::vector<double> offsetOf(segments.size()), alongOf(segments.size()), lengthOf(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        offsetOf[i] = segments[i].offset;
        alongOf[i] = segments[i].along;
        lengthOf[i] = segments[i].length;
    }
    auto offsetKey = [&](const Segment& g) { return offsetOf[size_t(&g - base)]; };
    auto alongKey = [&](const Segment& g) { return alongOf[size_t(&g - base)]; };
    // Each head's members, listed by record at the end.
    std::vector<std::vector<Segment*>> membersByRecord(segments.size());
    std::vector<Segment*> set;
    for (auto& group : directionGroups) {
        std::vector<Segment*> members = group;
        sortByKey(members, offsetKey);
        std::vector<Segment*> heads;
        size_t i = 0;
        while (i < members.size()) {
            // One collinear set: offsets strictly inside the window stretched by each joiner.
            set.assign(1, members[i]);
            double lo = offsetKey(*members[i]), hi = lo;
            size_t j = i + 1;
            while (j < members.size() && offsetKey(*members[j]) > lo - b && offsetKey(*members[j]) < hi + b) {
                hi = std::max(hi, offsetKey(*members[j]));
                set.push_back(members[j++]);
            }
            i = j;
            sortByKey(set, alongKey);
            Segment* head = set.front();
            heads.push_back(head);
            // The head's reach along the line, kept here: the records are read only to merge.
            double end = alongKey(*head) + lengthOf[size_t(head - base)];
            for (size_t k = 1; k < set.size(); ++k) {
                Segment* s = set[k];
                const double sAlong = alongKey(*s);
                if (sAlong <= end + b) {
                    head->userFlags |= s->userFlags;
                    membersByRecord[size_t(head - base)].push_back(s);
                    if (sAlong + lengthOf[size_t(s - base)] >= end) {
                        head->x1 = s->x1;
                        head->y1 = s->y1;
                        const double dx = head->x1 - head->x0, dy = head->y1 - head->y0;
                        head->length = std::sqrt(dx * dx + dy * dy);
                        if (head->length > 0) {
                            head->dirX = dx / head->length;
                            head->dirY = dy / head->length;
                        }
                        end = alongKey(*head) + head->length;
                    }
                } else {
                    head = s;
                    heads.push_back(head);
                    end = sAlong + lengthOf[size_t(s - base)];
                }
            }
        }
        mergedLines.insert(mergedLines.end(), heads.begin(), heads.end());
        mergedByDirection.push_back(std::move(heads));
    }
    memberEnd_.resize(segments.size());
    for (size_t k = 0; k < segments.size(); ++k) {
        memberList_.insert(memberList_.end(), membersByRecord[k].begin(), membersByRecord[k].end());
        memberEnd_[k] = uint32_t(memberList_.size());
    }
}

void SegmentProcessor::mergeGroupedSegments(double b, Grouping& grouping)
{
    // The steps of the record-by-record merge above on the compact copies, each group's copies
    // gathered in offset order (a collinear set is a run of them). The records are not touched:
    // what a head that joins others takes is kept for writeRecords.
    using Line = CompactLine;
    Segment* base = segments.data();
    const std::vector<Line>& lines = grouping.lines;
    const std::vector<uint64_t>& offsetForms = grouping.offsetForms;
    grouping.headOf.assign(segments.size(), kNoHead);
    std::vector<Segment*>& joined = grouping.joined;
    size_t largest = 0;
    for (const auto& group : directionGroups) largest = std::max(largest, group.size());
    // The copies in offset order, for the largest group; left uninitialised (each group's are
    // written before they are read).
    std::unique_ptr<Line[]> ordered(new Line[largest]);
    std::vector<uint32_t> orderedIndex;
    std::vector<std::pair<uint64_t, uint32_t>> order;
    std::vector<std::pair<double, uint32_t>> byAlong;
    std::vector<double> alongKeys;
    for (size_t g = 0; g < directionGroups.size(); ++g) {
        auto& group = directionGroups[g];
        const GroupDirection& reference = grouping.references[g];
        const size_t m = group.size();
        order.resize(m);
        // The gather reads the copies in the group's order, scattered over the whole array: it
        // asks for a copy some steps ahead, so that many are on their way at once.
        constexpr size_t kAhead = 48;
        // The sort is stable by the place in the group: each entry carries its record's index.
        for (size_t i = 0; i < m; ++i) {
            if (i + kAhead < m) __builtin_prefetch(&offsetForms[size_t(group[i + kAhead] - base)]);
            const size_t index = size_t(group[i] - base);
            order[i] = {offsetForms[index], uint32_t(index)};
        }
        radixSortForms(order);
        orderedIndex.resize(m);
        for (size_t i = 0; i < m; ++i) {
            if (i + kAhead < m) __builtin_prefetch(&lines[order[i + kAhead].second]);
            const uint32_t index = order[i].second;
            Line& copy = ordered[i];
            copy = lines[index];
            copy.along = alongOf(copy, reference);
            copy.offset = offsetOf(copy, reference);
            orderedIndex[i] = index;
        }
        // The group's heads are listed in mergedLines as they are found, and copied to their
        // group's list at the end.
        const size_t headsFrom = mergedLines.size();
        size_t i = 0;
        while (i < m) {
            // One collinear set: offsets strictly inside the window stretched by each joiner.
            const double lo = ordered[i].offset;
            double hi = lo;
            size_t j = i + 1;
            while (j < m && ordered[j].offset > lo - b && ordered[j].offset < hi + b) hi = std::max(hi, ordered[j++].offset);
            // The set in along order, equal alongs in their order of entry: the second members
            // increase in that order, so sorting the pairs by both gives the stable order
            // without the buffer a stable sort takes for every set (insertion for sets of up to
            // kInsertionSet). Sets of three to kRankSet lines (the common sizes of a drawing's
            // collinear sets) are placed by rank instead, which gives that order.
            constexpr size_t kInsertionSet = 48, kRankSet = 64;
            const size_t size = j - i;
            byAlong.resize(size);
            if (size < 3 || size > kRankSet || !placeByRank(ordered.get() + i, size, uint32_t(i), alongKeys, byAlong.data())) {
                for (size_t k = i; k < j; ++k) byAlong[k - i] = {ordered[k].along, uint32_t(k)};
                if (size <= kInsertionSet) {
                    for (size_t k = 1; k < size; ++k) {
                        const auto v = byAlong[k];
                        size_t q = k;
                        for (; q > 0 && v.first < byAlong[q - 1].first; --q) byAlong[q] = byAlong[q - 1];
                        byAlong[q] = v;
                    }
                } else {
                    std::sort(byAlong.begin(), byAlong.end(), [](const auto& x, const auto& y) {
                        return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
                    });
                }
            }
            i = j;
            const Line* hl = &ordered[byAlong[0].second];
            uint32_t head = orderedIndex[byAlong[0].second];
            uint64_t flags = hl->flags;
            bool extended = false;
            double hx0 = hl->x0, hy0 = hl->y0, hx1 = 0, hy1 = 0, headAlong = hl->along;
            double end = headAlong + hl->length;
            size_t from = joined.size();
            // A head that joined nothing keeps its record as the grouping left it (its flags are
            // its own).
            auto close = [&] {
                if (joined.size() == from) return;
                grouping.headOf[head] = uint32_t(grouping.heads.size());
                grouping.heads.push_back({flags, hx1, hy1, from, joined.size(), extended});
            };
            mergedLines.push_back(base + head);
            for (size_t k = 1; k < byAlong.size(); ++k) {
                const Line& sl = ordered[byAlong[k].second];
                if (sl.along <= end + b) {
                    flags |= sl.flags;
                    joined.push_back(base + orderedIndex[byAlong[k].second]);
                    if (sl.along + sl.length >= end) {
                        extended = true;
                        hx1 = sl.x1;
                        hy1 = sl.y1;
                        // The length the head's record takes: from its start to the new end.
                        const double dx = hx1 - hx0, dy = hy1 - hy0;
                        end = headAlong + std::sqrt(dx * dx + dy * dy);
                    }
                } else {
                    close();
                    head = orderedIndex[byAlong[k].second];
                    mergedLines.push_back(base + head);
                    flags = sl.flags;
                    extended = false;
                    from = joined.size();
                    hx0 = sl.x0;
                    hy0 = sl.y0;
                    headAlong = sl.along;
                    end = sl.along + sl.length;
                }
            }
            close();
        }
        mergedByDirection.emplace_back(mergedLines.begin() + std::ptrdiff_t(headsFrom), mergedLines.end());
    }
}

template <class DistanceTest>
void SegmentProcessor::pairSearch(float minLength, float quantum, int64_t maxSteps, float maxLengthDifference,
                                  float minDistance, const DistanceTest& test)
{
    const int64_t minSteps = std::max<int64_t>(0, int64_t(std::floor(double(minDistance) / double(quantum))) - 1);
    sortByKey(mergedLines, [](const Segment& g) { return g.directionClass; });
    directionGroups.clear();
    for (Segment* s : mergedLines) {
        if (directionGroups.empty() || directionGroups.back().front()->directionClass != s->directionClass)
            directionGroups.emplace_back();
        directionGroups.back().push_back(s);
    }
    // The paired set is the visited byte, cleared again at the end.
    covered_.resize(segments.size());
    auto coveredOf = [&](const Segment* s) -> IntervalList& { return covered_[size_t(s - segments.data())]; };
    for (auto& group : directionGroups) {
        sortByKey(group, [](const Segment& g) { return g.sortKey; });
        std::vector<uint64_t> keys(group.size());
        for (size_t i = 0; i < group.size(); ++i) keys[i] = group[i]->sortKey;
        for (size_t gi = 0; gi < group.size(); ++gi) {
            Segment* g = group[gi];
            if (g->length < minLength) continue;
            const uint64_t limit = (((g->sortKey >> 32) + uint64_t(maxSteps)) << 32) | 0xffffffffull;
            // Lines nearer than the least distance lie on the first lanes after g: start past
            // them (keys are rounded, so one lane less than the distance allows).
            size_t from = gi + 1;
            if (minSteps > 0) {
                const uint64_t firstKey = ((g->sortKey >> 32) + uint64_t(minSteps)) << 32;
                from = std::max(from, size_t(std::lower_bound(keys.begin(), keys.end(), firstKey) - keys.begin()));
            }
            for (size_t wi = from; wi < group.size() && keys[wi] <= limit; ++wi) {
                Segment* w = group[wi];
                if (w->length < minLength) continue;
                if (maxLengthDifference != 0 &&
                    !(std::fabs(float(w->length) - float(g->length)) <= maxLengthDifference + 1e-4f))
                    continue;
                const double d = std::fabs(w->offset - g->offset);
                if (!test(d)) continue;
                const float s0 = float(std::max(g->along, w->along));
                const float s1 = float(std::min(g->along + g->length, w->along + w->length));
                if (!(s1 - s0 >= minLength)) continue;
                const IntervalList overlap{{s0, s1}};
                IntervalList usable;
                IntervalList& gCovered = coveredOf(g);
                IntervalList& wCovered = coveredOf(w);
                if (gCovered.empty() && wCovered.empty())
                    usable = overlap;
                else
                    usable = intersectIntervalLists(subtractIntervals(overlap, gCovered),
                                                    subtractIntervals(overlap, wCovered));
                if (usable.empty()) continue;
                gCovered = unionSorted(gCovered, usable);
                wCovered = unionSorted(wCovered, usable);
                g->visited = 1;
                w->visited = 1;
                const Segment* lower = g->offset <= w->offset ? g : w;
                const Segment* upper = lower == g ? w : g;
                const Segment* longer = g->length >= w->length ? g : w;
                const Point2d dir{longer->dirX, longer->dirY};
                const uint64_t centreKey =
                    (lower->sortKey & ~0xffffffffull) +
                    (uint64_t(int64_t((upper->offset - lower->offset) * 0.5 * 1000)) << 32);
                for (const Interval& iv : usable) {
                    PairCenterLine_DoublePrecission rec;
                    rec.setDirection(dir);
                    rec.axisPos = iv.min;
                    rec.offset = (lower->offset + upper->offset) / 2;
                    const Point2d ls = Point2d{lower->x0, lower->y0} + dir * (iv.min - lower->along);
                    const Point2d us = Point2d{upper->x0, upper->y0} + dir * (iv.min - upper->along);
                    rec.start = (ls + us) * 0.5;
                    rec.width = upper->offset - lower->offset;
                    rec.length = double(iv.max) - double(iv.min);
                    rec.dirGroup = uint32_t(lower->directionClass);
                    rec.keyMin = centreKey - (uint64_t(2) << 32);
                    rec.keyMax = centreKey + (uint64_t(2) << 32);
                    pairs.push_back(rec);
                }
            }
        }
    }
    for (Segment* s : mergedLines) {
        if (!s->visited) unpairedLines.push_back(s);
        s->visited = 0;
    }
}

void SegmentProcessor::findParallelPairs(float minLength, float minDistance, float maxDistance, float quantum,
                                         float maxLengthDifference)
{
    const int64_t steps = int64_t(maxDistance / quantum);
    pairSearch(minLength, quantum, steps, maxLengthDifference, minDistance,
               [&](double d) { return minDistance <= d && d <= maxDistance; });
}

void SegmentProcessor::findParallelPairsByWidths(float minLength, const std::vector<float>& widths, float tolerance,
                                                 float maxLengthDifference)
{
    if (widths.empty()) return;
    const int64_t steps = int64_t((tolerance + widths.back()) / tolerance);
    pairSearch(minLength, tolerance, steps, maxLengthDifference, widths.front() - tolerance, [&](double d) {
        const auto it = std::lower_bound(widths.begin(), widths.end(), float(d - tolerance));
        return it != widths.end() && std::fabs(double(*it) - d) <= tolerance;
    });
}

namespace {

using Region = std::vector<std::vector<Vector3>>;

bool inRegion(const Vector2& p, const Region& region)
{
    if (region.empty()) return false;
    auto classify = [&](const std::vector<Vector3>& polygon) {
        VORN::FastArray<Vector3> poly;
        for (const Vector3& v : polygon) poly.push_back(v);
        return pointInPolygon2D(p, poly, 1);
    };
    bool inside = classify(region[0]) >= 0;
    for (size_t i = 1; i < region.size(); ++i)
        if (classify(region[i]) > 0) inside = !inside;
    return inside;
}

}  // namespace

void SegmentProcessor::cutPairsByRegions(const std::vector<std::vector<std::vector<Vector3>>>& regions)
{
    std::vector<PairCenterLine_DoublePrecission> out;
    out.reserve(pairs.size());
    struct Hit {
        float t;
        size_t region;
    };
    for (const PairCenterLine_DoublePrecission& rec : pairs) {
        const Vector2 origin(float(rec.start.x), float(rec.start.y));
        const Vector2 dir(float(rec.dir.x), float(rec.dir.y));
        const float length = float(rec.length);
        std::vector<Hit> hits;
        for (size_t r = 0; r < regions.size(); ++r)
            for (const auto& polygon : regions[r])
                for (size_t i = 0; i < polygon.size(); ++i) {
                    const Vector3& p = polygon[i];
                    const Vector3& q = polygon[(i + 1) % polygon.size()];
                    const RayHit2D hit = rayHitSegment2D(origin, dir, {p.x, p.z}, {q.x, q.z}, 1e-5f);
                    if (hit.kind == 1 && hit.t > 0.01f && hit.t < length + 0.001f) hits.push_back({hit.t, r});
                }
        if (hits.empty()) {
            const Vector2 mid = origin + dir * (length / 2);
            bool inside = false;
            for (const auto& region : regions) inside = inside || inRegion(mid, region);
            if (!inside) out.push_back(rec);
            continue;
        }
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& p, const Hit& q) { return p.t < q.t; });
        auto piece = [&](float from, float to, size_t region) {
            const Vector2 mid = origin + dir * ((from + to) / 2);
            if (inRegion(mid, regions[region])) return;
            PairCenterLine_DoublePrecission copy = rec;
            copy.start = rec.start + rec.dir * double(from);
            copy.length = double(to - from);
            copy.axisPos = rec.axisPos + double(from);
            out.push_back(copy);
        };
        float position = 0;
        for (const Hit& h : hits) {
            piece(position, h.t, h.region);
            position = h.t;
        }
        if (std::fabs(length - position) > 0.001f) piece(position, length, hits.back().region);
    }
    pairs = std::move(out);
}

std::vector<PairCenterLine_DoublePrecission> SegmentProcessor::cutPairRange(
    const std::vector<std::vector<std::vector<Vector3>>>& regions, size_t from, size_t to) const
{
    std::vector<PairCenterLine_DoublePrecission> out;
    to = std::min(to, pairs.size());
    if (from >= to)
        return out;
    out.reserve(to - from);
    struct Hit {
        float t;
        size_t region;
    };
    std::vector<Hit> hits;
    for (size_t k = from; k < to; ++k) {
        const PairCenterLine_DoublePrecission& rec = pairs[k];
        const Vector2 origin(float(rec.start.x), float(rec.start.y));
        const Vector2 dir(float(rec.dir.x), float(rec.dir.y));
        const float length = float(rec.length);
        hits.clear();
        for (size_t r = 0; r < regions.size(); ++r)
            for (const auto& polygon : regions[r])
                for (size_t i = 0; i < polygon.size(); ++i) {
                    const Vector3& p = polygon[i];
                    const Vector3& q = polygon[(i + 1) % polygon.size()];
                    const RayHit2D hit = rayHitSegment2D(origin, dir, {p.x, p.z}, {q.x, q.z}, 1e-5f);
                    if (hit.kind == 1 && hit.t > 0.01f && hit.t < length + 0.001f)
                        hits.push_back({hit.t, r});
                }
        if (hits.empty()) {
            const Vector2 mid = origin + dir * (length / 2);
            bool inside = false;
            for (const auto& region : regions)
                inside = inside || inRegion(mid, region);
            if (!inside)
                out.push_back(rec);
            continue;
        }
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& p, const Hit& q) { return p.t < q.t; });
        const auto piece = [&](float start, float end, size_t region) {
            const Vector2 mid = origin + dir * ((start + end) / 2);
            if (inRegion(mid, regions[region]))
                return;
            PairCenterLine_DoublePrecission copy = rec;
            copy.start = rec.start + rec.dir * double(start);
            copy.length = double(end - start);
            copy.axisPos = rec.axisPos + double(start);
            out.push_back(copy);
        };
        float position = 0;
        for (const Hit& h : hits) {
            piece(position, h.t, h.region);
            position = h.t;
        }
        if (std::fabs(length - position) > 0.001f)
            piece(position, length, hits.back().region);
    }
    return out;
}

void SegmentProcessor::splitPairsAtCrossings()
{
    const size_t n = pairs.size();
    std::vector<std::vector<float>> splits(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& a = pairs[i];
        const Vector2 origin(float(a.start.x), float(a.start.y)), dir(float(a.dir.x), float(a.dir.y));
        const float la = float(a.length);
        for (size_t j = i + 1; j < n; ++j) {
            const auto& b = pairs[j];
            const Vector2 bs(float(b.start.x), float(b.start.y));
            const Vector2 be = bs + Vector2(float(b.dir.x), float(b.dir.y)) * float(b.length);
            const RayHit2D hit = rayHitSegment2D(origin, dir, bs, be, 1e-5f);
            if (hit.kind != 1 || !(hit.t > -0.001f && hit.t < la + 0.001f)) continue;
            if (hit.t >= 0.01f && hit.t <= la - 0.01f) splits[i].push_back(hit.t);
            const Vector2 p = origin + dir * hit.t;
            const float tb = (p - bs).length();
            if (tb >= 0.01f && tb <= float(b.length) - 0.01f) splits[j].push_back(tb);
        }
    }
    size_t extra = 0;
    for (const auto& s : splits) extra += s.size();
    pairs.reserve(n + extra);
    for (size_t i = 0; i < n; ++i) {
        auto& s = splits[i];
        if (s.empty()) continue;
        std::sort(s.begin(), s.end());
        const double former = pairs[i].length;
        pairs[i].length = s.front();
        for (size_t k = 0; k < s.size(); ++k) {
            const double from = s[k];
            const double to = k + 1 < s.size() ? double(s[k + 1]) : former;
            PairCenterLine_DoublePrecission copy = pairs[i];
            copy.start = pairs[i].start + pairs[i].dir * from;
            copy.length = to - from;
            copy.axisPos = pairs[i].axisPos + from;
            pairs.push_back(copy);
        }
    }
}

void SegmentProcessor::extendPointToOutline(Point2d& point, const Point2d& from, const SearchResult& component)
{
    const auto& outline = component.outline();
    if (component.kind != 1 || outline.size() < 5) return;
    Point2d d = point - from;
    const double len = d.length();
    if (len <= 0) return;
    d = d * (1.0 / len);
    const Vector2 origin(float(from.x), float(from.y)), dir(float(d.x), float(d.y));
    bool any = false;
    float best = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector3& p = outline[i];
        const Vector3& q = outline[(i + 1) % outline.size()];
        const RayHit2D hit = rayHitSegment2D(origin, dir, {p.x, p.z}, {q.x, q.z}, 1e-5f);
        if (hit.kind < 0) continue;
        if (!any || hit.t < best) best = hit.t;
        any = true;
    }
    if (any) point = from + d * double(best);
}

void SegmentProcessor::centreSegments()
{
    if (segments.empty()) return;
    double minX = segments[0].x0, maxX = minX, minY = segments[0].y0, maxY = minY;
    for (const Segment& s : segments) {
        minX = std::min(minX, s.x0);
        maxX = std::max(maxX, s.x0);
        minY = std::min(minY, s.y0);
        maxY = std::max(maxY, s.y0);
    }
    centre[0] = (minX + maxX) / 2;
    centre[1] = (minY + maxY) / 2;
    for (Segment& s : segments) {
        s.x0 -= centre[0];
        s.x1 -= centre[0];
        s.y0 -= centre[1];
        s.y1 -= centre[1];
    }
}

namespace {

// Joins b into a when they are collinear and touch or overlap; true when joined.
bool tryJoin(SegmentProcessor::PlanSegment& a, const SegmentProcessor::PlanSegment& b, float cosTolerance,
             float distance)
{
    const Vector2 da = a.b - a.a, db = b.b - b.a;
    const float la = da.length(), lb = db.length();
    if (la <= 0 || lb <= 0) return false;
    const Vector2 u = da / la;
    if (std::fabs(u.dotProduct(db / lb)) < cosTolerance) return false;
    auto off = [&](const Vector2& p) { return std::fabs(u.crossProduct(p - a.a)); };
    if (off(b.a) > distance || off(b.b) > distance) return false;
    float t0 = u.dotProduct(b.a - a.a), t1 = u.dotProduct(b.b - a.a);
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > la + distance || t1 < -distance) return false;
    const float lo = std::min(0.0f, t0), hi = std::max(la, t1);
    const Vector2 origin = a.a;
    a.a = origin + u * lo;
    a.b = origin + u * hi;
    return true;
}

// The lines by direction (modulo half a turn) in buckets at least the angle tolerance wide, so
// that a join is only tried between lines of neighbouring buckets. Each bucket holds its live
// lines by index; a line whose ends or length are not finite goes with every other (the join
// test lets such a line through), as does every line when the tolerance spans a third of a turn.
class DirectionBuckets {
public:
    DirectionBuckets(const std::vector<SegmentProcessor::PlanSegment>& lines, float angleTolerance)
    {
        // The join compares float directions: a margin well over their rounding.
        const double width = double(angleTolerance) + 2e-3;
        count_ = width >= kPi / 3 || !std::isfinite(width) ? 1 : std::max<size_t>(1, size_t(kPi / width));
        buckets_.resize(count_ + 1);  // the last: lines that go with every bucket
        where_.resize(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            where_[i] = bucketOf(lines[i]);
            buckets_[where_[i]].insert(buckets_[where_[i]].end(), uint32_t(i));
        }
    }

    size_t bucketOf(const SegmentProcessor::PlanSegment& s) const
    {
        const Vector2 d = s.b - s.a;
        const float length = d.length();
        if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y) ||
            !std::isfinite(length))
            return count_;
        if (count_ == 1) return 0;
        double angle = std::atan2(double(d.y), double(d.x));
        if (angle < 0) angle += kPi;
        if (angle >= kPi) angle -= kPi;
        return std::min(count_ - 1, size_t(angle / kPi * double(count_)));
    }

    void erase(size_t i) { buckets_[where_[i]].erase(uint32_t(i)); }
    void update(size_t i, const SegmentProcessor::PlanSegment& s)
    {
        const size_t b = bucketOf(s);
        if (b == where_[i]) return;
        buckets_[where_[i]].erase(uint32_t(i));
        where_[i] = b;
        buckets_[b].insert(uint32_t(i));
    }

    // The live line after index `after` with the smallest index that could join a line in
    // bucket b, or SIZE_MAX.
    size_t nextCandidate(size_t b, size_t after) const
    {
        size_t best = SIZE_MAX;
        const auto look = [&](size_t k) {
            const auto it = buckets_[k].upper_bound(uint32_t(after));
            if (it != buckets_[k].end()) best = std::min<size_t>(best, *it);
        };
        if (b == count_) {
            for (size_t k = 0; k <= count_; ++k)
                look(k);
            return best;
        }
        look(b);
        if (count_ > 1) look((b + count_ - 1) % count_);
        if (count_ > 2) look((b + 1) % count_);
        look(count_);
        return best;
    }

private:
    static constexpr double kPi = 3.14159265358979323846;
    size_t count_ = 1;
    std::vector<std::set<uint32_t>> buckets_;
    std::vector<size_t> where_;
};

}  // namespace

void SegmentProcessor::mergeCollinear(float angleTolerance, float distanceTolerance)
{
    if (!planMerged_) planLines_ = planSegments();
    planMerged_ = true;
    auto& lines = planLines_;
    if (lines.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("too many plan lines");
    const float cosTolerance = std::cos(angleTolerance);
    // Passes over the lines in order until nothing joins: each live line takes, one after the
    // other, every later live line that joins it as it has grown so far. The buckets only leave
    // out lines that cannot join, so the joins and their order are those of trying every pair.
    DirectionBuckets buckets(lines, angleTolerance);
    std::vector<uint8_t> live(lines.size(), 1);
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!live[i]) continue;
            size_t bucket = buckets.bucketOf(lines[i]);
            bool grown = false;
            for (size_t j = buckets.nextCandidate(bucket, i); j != SIZE_MAX; j = buckets.nextCandidate(bucket, j)) {
                if (!tryJoin(lines[i], lines[j], cosTolerance, distanceTolerance)) continue;
                live[j] = 0;
                buckets.erase(j);
                joined = grown = true;
                bucket = buckets.bucketOf(lines[i]);
            }
            if (grown) buckets.update(i, lines[i]);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (live[i]) lines[kept++] = lines[i];
    lines.resize(kept);
}

void SegmentProcessor::extendEnds(float d)
{
    if (!planMerged_) {
        planLines_ = planSegments();
        planMerged_ = true;
    }
    for (PlanSegment& s : planLines_) {
        Vector2 u = s.b - s.a;
        const float l = u.length();
        if (l <= 0) continue;
        u = u / l;
        s.a = s.a - u * d;
        s.b = s.b + u * d;
    }
}

std::vector<SegmentProcessor::PlanSegment> SegmentProcessor::planSegments() const
{
    if (planMerged_) return planLines_;
    std::vector<PlanSegment> out;
    out.reserve(segments.size());
    for (const Segment& s : segments)
        out.push_back({Vector2(float(s.x0), float(s.y0)), Vector2(float(s.x1), float(s.y1))});
    return out;
}

}  // namespace zel
