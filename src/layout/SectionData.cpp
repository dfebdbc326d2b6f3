/*
 * Reduces the lines, arcs, circles and ellipses of a section to sorted lists without repeats.
 * Items are compared through packed integer keys that round x, y and the sizes or angles to a grid
 * of 1/5000 and leave z out, so items equal on that grid count as one. finalise sorts by these
 * keys, drops repeats and joins overlapping arcs; a per-thread flag sends it down a second path
 * with the same steps that rebuilds the keys in each comparison. append merely adds items, so
 * order and uniqueness hold again only after another finalise.
 */
#include "layout/SectionData.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zel {

namespace {

// Single precision, like the angles it is added to.
constexpr float kTwoPi = 6.28318530717958647692f;

// Widens arc a over arc b of the same circle where the two overlap, b possibly wrapping past 2 pi
// into a; says whether it did.
bool joinOverlappingArc(SectionData::Arc& a, const SectionData::Arc& b)
{
    // The tolerance lets arcs that only touch join: a from 0 to 1 and b from 1 to 2 pass the first
    // test and give 0 to 2.
    constexpr float eps = 0.000001f;
    if (b.startAngle > a.startAngle - eps && b.startAngle < a.endAngle + eps)
        a.endAngle = std::max(a.endAngle, b.endAngle);
    else if (b.endAngle > a.startAngle - eps && b.endAngle < a.endAngle - eps)
        a.startAngle = std::min(a.startAngle, b.startAngle);
    else if (b.endAngle - kTwoPi > a.startAngle - eps && b.endAngle - kTwoPi < a.endAngle - eps)
        a.startAngle = b.startAngle;
    else
        return false;
    // Needed after the wrapped case, where a takes b's later start. With a from 0.5 to 1.0 and b
    // from 6.0 to 7.0, b's end less a full turn is about 0.717, inside a; a then starts at 6.0 and
    // its end 1.0 becomes about 7.283.
    if (a.endAngle < a.startAngle)
        a.endAngle += kTwoPi;
    return true;
}

// Rounds to steps of 0.0002, in double so that the product keeps its precision. 1.00009 gives 5000
// and 1.00011 gives 5001, so close values on two sides of a rounding border still get different
// keys.
int64_t quantise(float v) { return std::llround(double(v) * 5000.0); }

uint64_t pointWord(const VORN::Vector3& p)
{
    // x fills the high half and y the low half, so keys order by x, then y. The offset keeps
    // coordinates from -12.8 upwards non-negative, which the unsigned order relies on: (1, -2)
    // gives 69000 and 54000.
    return (uint64_t(quantise(p.x) + 64000) << 32) + uint64_t(quantise(p.y) + 64000);
}

uint64_t extraWord(float a, float b, float c)
{
    constexpr float eps = 1.1920929e-7f;
    // Three zeros give the plain word 0, as for lines, which have no extra values.
    if (std::abs(a) <= eps && std::abs(b) <= eps && std::abs(c) <= eps)
        return 0;
    // a lies from bit 44 up, b in the 20 bits from bit 24, c in the low 24 bits. a and b are
    // offset so that negative angles down to -12 pack; c has no offset and must not be negative,
    // which is why callers pass a radius, a ratio or 0 there.
    return (((uint64_t(quantise(a) + 60000) << 20) | uint64_t(quantise(b) + 60000)) << 24) | uint64_t(quantise(c));
}

// Sorts the items stably by key and drops every item whose key equals the one before it: each
// item's key made once, the keys sorted with the items' places, the items then taken in that order.
template <typename Item, typename KeyOf>
void sortAndDropRepeats(std::vector<Item>& items, KeyOf keyOf)
{
    using Key = decltype(keyOf(items.front()));
    if (items.size() < 2)
        return;
    std::vector<std::pair<Key, uint32_t>> keyed(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keyed[i] = {keyOf(items[i]), uint32_t(i)};
    // Stability keeps equal keys in input order, so the item that came first is the one that
    // survives.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Item> out;
    out.reserve(items.size());
    // Each place occurs once in the sorted keys, so no item is moved from twice.
    for (size_t i = 0; i < keyed.size(); ++i)
        if (i == 0 || keyed[i].first != keyed[i - 1].first)
            out.push_back(std::move(items[keyed[i].second]));
    items = std::move(out);
}

}  // namespace

SectionKey makeSectionKey(const VORN::Vector3& point, float a, float b, float c)
{
    return {pointWord(point), extraWord(a, b, c)};
}

SectionKey2 makeSectionKey2(const VORN::Vector3& point1, const VORN::Vector3& point2, float a, float b, float c)
{
    // The extra values come first here, so ellipses sort by their parameters and ratio before the
    // major axis and centre.
    return {extraWord(a, b, c), pointWord(point2), pointWord(point1)};
}

void SectionData::append(const SectionData& other)
{
    // other must be a different object: a vector may not insert a range of its own elements.
    lines.insert(lines.end(), other.lines.begin(), other.lines.end());
    arcs.insert(arcs.end(), other.arcs.begin(), other.arcs.end());
    circles.insert(circles.end(), other.circles.begin(), other.circles.end());
    ellipses.insert(ellipses.end(), other.ellipses.begin(), other.ellipses.end());
}

void SectionData::flatten()
{
    // The keys ignore z, so flattening does not change which items count as equal, but it removes
    // the height that orders arcs with equal keys in finalise.
    for (Line& l : lines)
        l.start.z = l.end.z = 0;
    for (Arc& a : arcs)
        a.centre.z = 0;
    for (Circle& c : circles)
        c.centre.z = 0;
    for (Ellipse& e : ellipses)
        e.centre.z = e.majorAxis.z = 0;
}

void SectionData::compact()
{
    // An exact 0 in the radius or ratio marks an item for removal; lines have no such mark and
    // stay as they are.
    arcs.erase(std::remove_if(arcs.begin(), arcs.end(), [](const Arc& a) { return a.radius == 0; }), arcs.end());
    circles.erase(std::remove_if(circles.begin(), circles.end(), [](const Circle& c) { return c.radius == 0; }),
                  circles.end());
    ellipses.erase(std::remove_if(ellipses.begin(), ellipses.end(), [](const Ellipse& e) { return e.ratio == 0; }),
                   ellipses.end());
}

void SectionData::finaliseComparingKeys()
{
    // Lines: by start, then end; a line with the keys of the previous kept one goes.
    {
        // Direction counts: a line from A to B and one from B to A have different keys, and both
        // stay.
        const auto key = [](const Line& l) {
            const SectionKey a = makeSectionKey(l.start, 0, 0, 0), b = makeSectionKey(l.end, 0, 0, 0);
            return std::array<uint64_t, 4>{a[0], a[1], b[0], b[1]};
        };
        std::stable_sort(lines.begin(), lines.end(), [&](const Line& x, const Line& y) { return key(x) < key(y); });
        lines.erase(std::unique(lines.begin(), lines.end(),
                                [&](const Line& x, const Line& y) { return key(x) == key(y); }),
                    lines.end());
    }
    // Arcs: exact duplicates, then angles made positive and increasing, then overlapping arcs of
    // one circle joined.
    {
        const auto key = [](const Arc& a) { return makeSectionKey(a.centre, a.startAngle, a.endAngle, a.radius); };
        std::stable_sort(arcs.begin(), arcs.end(), [&](const Arc& x, const Arc& y) { return key(x) < key(y); });
        arcs.erase(std::unique(arcs.begin(), arcs.end(), [&](const Arc& x, const Arc& y) { return key(x) == key(y); }),
                   arcs.end());
        // One turn is added at most per test, so angles are expected above minus one turn. An arc
        // from -1 to 1 becomes about 5.283 to 1, then 5.283 to 7.283, its end past a full turn.
        for (Arc& a : arcs) {
            if (a.startAngle < 0)
                a.startAngle += kTwoPi;
            if (a.endAngle < 0)
                a.endAngle += kTwoPi;
            if (a.endAngle < a.startAngle)
                a.endAngle += kTwoPi;
        }
        // The radius goes in the highest slot so that arcs of one circle stand together, ordered
        // by start angle; the first key, for exact repeats, has the angles first.
        const auto key2 = [](const Arc& a) { return makeSectionKey(a.centre, a.radius, a.startAngle, 0); };
        std::stable_sort(arcs.begin(), arcs.end(), [&](const Arc& x, const Arc& y) {
            const SectionKey kx = key2(x), ky = key2(y);
            if (kx != ky)
                return kx < ky;
            // The higher arc comes first and takes in the later one when they join, so its centre
            // height is kept.
            return x.centre.z > y.centre.z;
        });
        const auto circleKey = [](const Arc& a) { return makeSectionKey(a.centre, a.radius, 0, 0); };
        for (size_t i = 0; i < arcs.size(); ++i) {
            if (arcs[i].joined)
                continue;
            // Arc i grows in place, so each later arc is tested against the range widened so far.
            // Joined arcs are only marked, as erasing here would shift the indices.
            for (size_t j = i + 1; j < arcs.size(); ++j) {
                Arc& a = arcs[i];
                Arc& b = arcs[j];
                if (b.joined || circleKey(a) != circleKey(b))
                    continue;
                if (joinOverlappingArc(a, b))
                    b.joined = 1;
            }
        }
        arcs.erase(std::remove_if(arcs.begin(), arcs.end(), [](const Arc& a) { return a.joined != 0; }), arcs.end());
    }
    {
        const auto key = [](const Circle& c) { return makeSectionKey(c.centre, c.radius, 0, 0); };
        std::stable_sort(circles.begin(), circles.end(),
                         [&](const Circle& x, const Circle& y) { return key(x) < key(y); });
        circles.erase(std::unique(circles.begin(), circles.end(),
                                  [&](const Circle& x, const Circle& y) { return key(x) == key(y); }),
                      circles.end());
    }
    {
        const auto key = [](const Ellipse& e) {
            return makeSectionKey2(e.centre, e.majorAxis, e.startParam, e.endParam, e.ratio);
        };
        std::stable_sort(ellipses.begin(), ellipses.end(),
                         [&](const Ellipse& x, const Ellipse& y) { return key(x) < key(y); });
        ellipses.erase(std::unique(ellipses.begin(), ellipses.end(),
                                   [&](const Ellipse& x, const Ellipse& y) { return key(x) == key(y); }),
                       ellipses.end());
    }
}

// Each thread has its own flag, starting false; setting it changes finalise on that thread alone.
thread_local bool SectionData::comparingKeysOnThisThread = false;

void SectionData::finalise()
{
    if (comparingKeysOnThisThread) {
        finaliseComparingKeys();
        return;
    }
    // Lines: by start, then end; a line with the keys of the previous kept one goes.
    sortAndDropRepeats(lines, [](const Line& l) {
        const SectionKey a = makeSectionKey(l.start, 0, 0, 0), b = makeSectionKey(l.end, 0, 0, 0);
        return std::array<uint64_t, 4>{a[0], a[1], b[0], b[1]};
    });
    // Arcs: exact duplicates, then angles made positive and increasing, then overlapping arcs of
    // one circle joined.
    {
        sortAndDropRepeats(
            arcs, [](const Arc& a) { return makeSectionKey(a.centre, a.startAngle, a.endAngle, a.radius); });
        for (Arc& a : arcs) {
            if (a.startAngle < 0)
                a.startAngle += kTwoPi;
            if (a.endAngle < 0)
                a.endAngle += kTwoPi;
            if (a.endAngle < a.startAngle)
                a.endAngle += kTwoPi;
        }
        // By circle and start angle, the higher centre first among equal keys.
        struct Keyed {
            SectionKey key;
            float z;
            uint32_t place;
        };
        std::vector<Keyed> keyed(arcs.size());
        for (size_t i = 0; i < arcs.size(); ++i)
            keyed[i] = {makeSectionKey(arcs[i].centre, arcs[i].radius, arcs[i].startAngle, 0), arcs[i].centre.z,
                        uint32_t(i)};
        // The height is compared only when the keys are equal, since the key itself holds no z.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
            if (x.key != y.key)
                return x.key < y.key;
            return x.z > y.z;
        });
        {
            std::vector<Arc> sorted;
            sorted.reserve(arcs.size());
            for (const Keyed& k : keyed)
                sorted.push_back(arcs[k.place]);
            arcs = std::move(sorted);
        }
        // The joins change angles only: each arc's circle is known before them.
        std::vector<SectionKey> circle(arcs.size());
        // Runs after the sort, so that circle[i] belongs to arcs[i]; the two stay in step because
        // nothing is erased until the joins are done.
        for (size_t i = 0; i < arcs.size(); ++i)
            circle[i] = makeSectionKey(arcs[i].centre, arcs[i].radius, 0, 0);
        for (size_t i = 0; i < arcs.size(); ++i) {
            if (arcs[i].joined)
                continue;
            for (size_t j = i + 1; j < arcs.size(); ++j) {
                Arc& a = arcs[i];
                Arc& b = arcs[j];
                if (b.joined || circle[i] != circle[j])
                    continue;
                if (joinOverlappingArc(a, b))
                    b.joined = 1;
            }
        }
        arcs.erase(std::remove_if(arcs.begin(), arcs.end(), [](const Arc& a) { return a.joined != 0; }), arcs.end());
    }
    // Centre and radius alone decide, so of circles at different heights that coincide in x and y
    // the first in the list stays.
    sortAndDropRepeats(circles, [](const Circle& c) { return makeSectionKey(c.centre, c.radius, 0, 0); });
    sortAndDropRepeats(ellipses, [](const Ellipse& e) {
        return makeSectionKey2(e.centre, e.majorAxis, e.startParam, e.endParam, e.ratio);
    });
}

}  // namespace zel
