/*
 * Pairs the components of a stored model with those of its copy by box position, words the result
 * as report lines, and turns clash records into mark points. Matching reduces the children of both
 * owners to shrunk boxes and looks up each stored box among the copy's. Clash records are first
 * gathered into a map with one entry per pair of items, from which the stroke end points are made.
 */
#include "building/Verification.h"

#include <cmath>

#include "floor/ObjectNames.h"
#include "model/BaseObject.h"

namespace zel {

BaseObject* findNearestMatch(const MatchBox& box, const std::vector<MatchBox>& candidates)
{
    auto inside = [](const VORN::Vector3& p, const MatchBox& b) {
        return std::fabs(p.x - b.centre.x) < b.halfSize.x && std::fabs(p.z - b.centre.z) < b.halfSize.z;
    };
    BaseObject* best = nullptr;
    float bestDistance = 0;
    for (const MatchBox& c : candidates) {
        // Strict test in x and z only, so a box with no extent in either matches nothing, even at
        // the same centre.
        if (!inside(c.centre, box))
            continue;
        // Wins at once, even over a candidate already held in best; this distance includes y.
        if ((c.centre - box.centre).length() <= 0.01f)
            return c.object;
        if (inside(box.centre, c)) {
            const float d = (c.centre - box.centre).squaredLength();
            // On equal distances the earlier candidate stays.
            if (!best || d < bestDistance) {
                best = c.object;
                bestDistance = d;
            }
        }
    }
    return best;
}

namespace {

std::vector<MatchBox> boxesOf(BaseObject& owner, uint32_t typeFlag, uint32_t mask)
{
    std::vector<MatchBox> out;
    for (const auto& c : owner.getChildren()) {
        if (c->getTypeFlag() != typeFlag || c->isRemoved())
            continue;
        // Half size 1.0 becomes 0.9, so a centre 0.95 away no longer counts as inside.
        const VORN::Aabb b = c->getWorldBounds(false, mask);
        out.push_back({b.getCenter(), b.getHalfSize() * 0.9f, c.get()});
    }
    return out;
}

}  // namespace

void matchComponents(BaseObject& stored, BaseObject& copy, uint32_t typeFlag, uint32_t boxMask, MatchedPairs& matched,
                     std::vector<BaseObject*>& unmatched)
{
    const std::vector<MatchBox> s = boxesOf(stored, typeFlag, boxMask);
    const std::vector<MatchBox> c = boxesOf(copy, typeFlag, boxMask);
    for (const MatchBox& box : s) {
        // Candidates are not used up: two stored components may be paired with the same copy.
        if (BaseObject* m = findNearestMatch(box, c))
            matched.emplace_back(box.object, m);
        else
            unmatched.push_back(box.object);
    }
}

void appendComparisonLines(const std::string& line, const std::vector<BaseObject*>& mismatched,
                           const std::vector<BaseObject*>& unmatched, const MatchedPairs& matched,
                           const std::function<void(const std::string&)>& log)
{
    log(line + "共比较 " + std::to_string(matched.size() + unmatched.size()) + " 组，其中 不一致 " +
        std::to_string(mismatched.size()) + " ，未找到 " + std::to_string(unmatched.size()));
    if (!mismatched.empty()) {
        std::string names = "     不一致：";
        for (size_t i = 0; i < mismatched.size(); ++i) {
            // Ten names to a row; 13 spaces match the label's width, five blanks and four
            // double-width characters.
            if (i > 0)
                names += i % 10 == 0 ? "\n" + std::string(13, ' ') : "  ";
            names += makeQualifiedName(*mismatched[i], false);
        }
        log(names);
    }
    if (!unmatched.empty()) {
        std::string names = "     未找到：";
        for (size_t i = 0; i < unmatched.size(); ++i) {
            if (i > 0)
                names += "  ";
            names += makeQualifiedName(*unmatched[i], false);
        }
        log(names);
    }
}

void collectClashPoints(ClashPointMap& map, const void* item, const std::vector<ClashRecord>& records)
{
    for (const ClashRecord& r : records) {
        const std::shared_ptr<const void> other = r.other.lock();
        // An expired partner gives the key (item, item), so such records of one item share one
        // entry.
        const void* o = other ? other.get() : item;
        // Ordering the two addresses gives a clash recorded on both items one key; emplace keeps
        // the first position.
        const auto key = std::less<const void*>()(item, o) ? std::make_pair(item, o) : std::make_pair(o, item);
        map.emplace(key, r.position);
    }
}

std::vector<VORN::Vector3> clashMarkPositions(const ClashPointMap& map)
{
    std::vector<VORN::Vector3> out;
    out.reserve(map.size() * 4);
    for (const auto& [key, p] : map) {
        const VORN::Vector3 c(p[0], p[1], p[2]);
        // Consecutive points pair up as strokes, so their order matters.
        out.push_back(c + VORN::Vector3(-0.025f, 0, -0.025f));
        out.push_back(c + VORN::Vector3(0.025f, 0, 0.025f));
        out.push_back(c + VORN::Vector3(-0.025f, 0, 0.025f));
        out.push_back(c + VORN::Vector3(0.025f, 0, -0.025f));
    }
    return out;
}

}  // namespace zel
