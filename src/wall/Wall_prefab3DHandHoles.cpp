// Hand holes for cable boxes: where the bars near the wall's bottom leave room, how a new cable
// box gets a hand hole or joins a chain of boxes above an existing one, and how walls from files
// that kept no links get their hand holes and chains.
#include <algorithm>
#include <cmath>

#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

using Intervals = std::vector<std::pair<float, float>>;

// A type name the catalogue does not know counts as needing no hand hole.
bool needsHandHole(const std::string& typeName)
{
    const auto type = getWallBuildInProperty(typeName);
    return type && (type->lineFlags & 8) != 0;
}

// Size and place of a hand hole made for a box of the type: (2 s1, 2 s2, 0.09), centred above the
// bottom joint at the box's x.
bool shapeHandHole(WallBuildIn_HandHole& hole, const WallBuildIn_base& box, float bottomJoint)
{
    const auto type = getWallBuildInProperty(box.name);
    // On an unknown type the hole keeps the size and position it already had.
    if (!type)
        return false;
    hole.size = {2.0f * type->halfSize_x, 2.0f * type->halfSize_y, 0.09f};
    // Adding half the height puts the lower edge on the joint: with the joint at 0.02 and
    // halfSize_y 0.05 the centre is at 0.07 and the hole spans 0.02 to 0.12.
    hole.position = VORN::Vector2(box.position.x, bottomJoint + type->halfSize_y);
    return true;
}

// Both ends are closed, so a span that just touches the end of the range still fits.
bool inside(const std::pair<float, float>& range, float from, float to)
{
    return range.first <= from && to <= range.second;
}

}  // namespace

// Returns the free intervals first and the occupied ones second, both along the wall's x. Only
// steel at z > 0 counts, each bar or plate widened by the concrete cover. The result depends on
// the segments and their parts alone, not on the built-in items.
std::pair<Intervals, Intervals> Wall_prefab3D::barFreeIntervals() const
{
    const float c = mainSetting->protection_Layer_Thickness;
    IntervalList occupied;
    for (const auto& segment : segments)
        for (const subwall_base* part : segment->parts) {
            if (!part)
                continue;
            size_t take = 0;
            if (part->kind == subwall_base::kFlat || part->kind == subwall_base::kEndpoint)
                take = 3;
            else if (part->kind == subwall_base::kLinkTop || part->kind == subwall_base::kLinkBottom)
                take = 2;
            if (!take)
                continue;
            std::vector<RebarBatch*> groups;
            part->collectRebarBatches(groups);
            // Only the leading groups count, so this relies on the order in which
            // collectRebarBatches fills the list. The min keeps resize from padding a shorter list
            // with nulls.
            groups.resize(std::min(groups.size(), take));
            const VORN::Vector3 at = part->getPosition();
            for (const RebarBatch* group : groups) {
                if (!group)
                    continue;
                const VORN::Vector3 g = group->getPosition();
                for (const auto& bar : group->copyRebarList(true)) {
                    // A bar of this kind with a plate still in place is judged by the plate alone:
                    // the continue skips the bar's own place even when the plate lies at z <= 0.
                    // With no plate, or a removed one, it is treated like the other bars below.
                    if (bar->kindFlag == 8) {
                        AnchorPlate* plate = bar->getEndAnchorPlate(true);
                        if (!plate)
                            plate = bar->getEndAnchorPlate(false);
                        if (plate && !plate->removed) {
                            const float ownerZ = plate->owner ? plate->owner->getPosition().z : 0.0f;
                            const float z = ownerZ + plate->position.z + at.z;
                            if (z > 0.0f) {
                                const float x = (plate->owner ? plate->owner->getPosition().x : 0.0f) +
                                                plate->position.x + at.x;
                                const float a = AnchorPlate::dimension12For(bar->radius, plate->type, plate->name);
                                occupied.push_back({x - (a + c), x + (a + c)});
                            }
                            continue;
                        }
                    }
                    const bool hoop = bar->kindFlag == 0x40000 || bar->kindFlag == 0x80000;
                    VORN::Vector3 first = VORN::Vector3::ZERO;
                    if (!hoop && !bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty())
                        first = bar->shape.lines.front().vertices.front().position();
                    const float x = g.x + at.x + bar->offset.x + first.x;
                    // Hoops take no point from their shape; the added 1.0 lifts them over the z >
                    // 0 test, so they count although their offset alone may not pass it.
                    const float z = g.z + at.z + bar->offset.z + (hoop ? 1.0f : first.z);
                    // With cover 0.02 and radius 0.006, a bar at x = 0.50 occupies 0.474 to 0.526.
                    if (z > 0.0f)
                        occupied.push_back({x - (c + bar->radius), x + (c + bar->radius)});
                }
            }
        }
    // The intervals were gathered part by part, in no order along x, so they are sorted by start
    // before merging.
    std::sort(occupied.begin(), occupied.end(), [](const Interval& a, const Interval& b) { return a.min < b.min; });
    const IntervalList merged = mergeIntervals(occupied, 0.0f);
    const IntervalList free = subtractIntervals({{0.0f, size.x}}, merged);
    std::pair<Intervals, Intervals> out;
    for (const Interval& i : free)
        out.first.emplace_back(i.min, i.max);
    for (const Interval& i : merged)
        out.second.emplace_back(i.min, i.max);
    return out;
}

// Moves the hole along x only, and only for the first occupied range it overlaps. It stays where
// it is when nothing overlaps or when no free interval can hold the move to the left.
void fitHandHoleBetweenBars(WallBuildIn_HandHole& hole, const std::pair<Intervals, Intervals>& intervals)
{
    const float a = hole.position.x, e = hole.halfSize().x;
    const float lo = a - e, hi = a + e;
    const std::pair<float, float>* hit = nullptr;
    for (const auto& range : intervals.second) {
        const auto strictlyIn = [&](float v) { return range.first < v && v < range.second; };
        // An overlap is an edge of the hole strictly within the range, or an end of the range
        // strictly within the hole; mere touching is no hit.
        if (strictlyIn(lo) || strictlyIn(hi) || (lo < range.first && range.first < hi) ||
            (lo < range.second && range.second < hi)) {
            hit = &range;
            break;
        }
    }
    if (!hit)
        return;
    // l is the shift left that brings the hole's right edge to the start of the range, s the shift
    // right that brings its left edge to the end. For a hole at 1.0 with half width 0.1 and a
    // range of 1.05 to 1.08, l is 0.05 and s is 0.18, so the shorter way is left, to 0.95.
    const float l = hi - hit->first, s = hit->second - lo;
    const auto& free = intervals.first;
    for (size_t i = 0; i < free.size(); ++i) {
        if (!inside(free[i], a - l - e, a - l + e))
            continue;
        // The right move is taken only if it is the shorter one and the next free interval holds
        // the whole hole.
        if (i + 1 < free.size() && inside(free[i + 1], a + s - e, a + s + e) && s < l)
            hole.position.x = a + s;
        else
            hole.position.x = a - l;
        return;
    }
}

// Walks the links depth first. The chain doubles as the visited list, which ends the recursion
// when links lead back to a box already found.
void collectCableBoxChain(WallBuildIn_base& item, std::vector<WallBuildIn_base*>& chain)
{
    for (WallBuildIn_base* linked : item.getLinkedItems()) {
        if (linked->typeCode != WallBuildIn_CableBox::kTypeCode)
            continue;
        if (std::find(chain.begin(), chain.end(), linked) != chain.end())
            continue;
        chain.push_back(linked);
        collectCableBoxChain(*linked, chain);
    }
}

void Wall_prefab3D::addHandHoleForCableBox(const std::shared_ptr<WallBuildIn_CableBox>& box, uint8_t face)
{
    if (!box)
        return;
    const auto type = getWallBuildInProperty(box->name);
    if (!type)
        return;
    // This hole is provisional: it fixes the x range to compare with existing holes and is kept
    // only if none of them is near.
    auto hole = makeWallBuildInHandHole(face);
    shapeHandHole(*hole, *box, mainSetting->onsiteHeight_bottom_main);
    fitHandHoleBetweenBars(*hole, barFreeIntervals());
    const VORN::Vector2 h = hole->halfSize();
    const float left = hole->position.x - h.x, right = hole->position.x + h.x;

    WallBuildIn_base* G = nullptr;
    std::shared_ptr<WallBuildIn_base> shared;
    for (const auto& item : buildIns) {
        if (!item || item->typeCode != WallBuildIn_HandHole::kTypeCode)
            continue;
        const VORN::Vector2 g = item->halfSize();
        const float gl = item->position.x - g.x, gr = item->position.x + g.x;
        // Holes up to 0.05 apart count as shared: with left at 1.00, an existing hole ending at
        // 0.96 is reused, while one ending at 0.94 is not.
        if (!(left - 0.05f > gr || right + 0.05f < gl)) {
            G = item.get();
            shared = item;
            break;
        }
    }
    if (!G) {
        WallBuildIn_base::linkBuildIns(*hole, box);
        buildIns.push_back(hole);
        return;
    }
    if (G->getLinkedItems().empty()) {
        WallBuildIn_base::linkBuildIns(*box, shared);
        return;
    }
    std::vector<WallBuildIn_base*> chain;
    collectCableBoxChain(*G, chain);
    // The box may already be linked here; left in, it would be found near itself and linked to
    // itself.
    chain.erase(std::remove(chain.begin(), chain.end(), box.get()), chain.end());
    // Ascending height makes the first match in the next loop the closest box above, and the first
    // match in the reverse loop the highest one left.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const WallBuildIn_base* a, const WallBuildIn_base* b) { return a->position.y < b->position.y; });
    const float v = box->position.x, o = type->halfSize_x;
    const auto near = [&](const WallBuildIn_base* k) { return std::fabs(k->position.x - v) < 3.0f * o; };
    for (WallBuildIn_base* K : chain)
        if (K->position.y > box->position.y && near(K)) {
            // The new box goes between K and K's lower neighbour, which may be the hand hole
            // itself: that link is cut and remade to the box, then K is linked to the box.
            for (WallBuildIn_base* linked : K->getLinkedItems())
                if (linked->position.y < box->position.y) {
                    WallBuildIn_base::unlinkBuildIns(*K, *linked);
                    WallBuildIn_base::linkBuildIns(*box, linked->shared_from_this());
                    break;
                }
            WallBuildIn_base::linkBuildIns(*K, box);
            return;
        }
    // No near box lies above the new one at this point, so it goes on top of the highest near box.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (near(*it)) {
            WallBuildIn_base::linkBuildIns(**it, box);
            return;
        }
    // Nothing in the chain is near in x, so the box starts another column directly from the shared
    // hole.
    WallBuildIn_base::linkBuildIns(*box, shared);
}

// Rebuilds the links in stages: one hole per box, holes fitted between the bars, touching holes
// merged, then the boxes of each hole strung into a chain by height. The order matters, as merging
// needs the fitted positions and chaining needs the merged links.
void Wall_prefab3D::upgradeCableBoxes()
{
    std::vector<std::shared_ptr<WallBuildIn_base>> kept;
    std::vector<std::shared_ptr<WallBuildIn_HandHole>> holes;
    for (const auto& item : buildIns) {
        if (!item)
            continue;
        const auto type = getWallBuildInProperty(item->name);
        if (!type)
            continue;
        if (type->type == 0) {
            auto hole = makeWallBuildInHandHole(1);
            holes.push_back(hole);
            std::shared_ptr<WallBuildIn_base> box = item;
            if (item->typeCode != WallBuildIn_CableBox::kTypeCode) {
                // The replacement takes over position, face and name; the old item is marked
                // detached and leaves buildIns when kept replaces the list.
                box = std::make_shared<WallBuildIn_CableBox>(item->position, item->onFrontFace, item->name);
                item->detached = 1;
            }
            WallBuildIn_base::linkBuildIns(*box, hole);
            kept.push_back(box);
        } else if (item->typeCode != WallBuildIn_HandHole::kTypeCode) {
            kept.push_back(item);
        }
    }
    buildIns = std::move(kept);

    const auto intervals = barFreeIntervals();
    for (const auto& hole : holes) {
        const auto linked = hole->getLinkedItems();
        if (!linked.empty())
            shapeHandHole(*hole, *linked.front(), mainSetting->onsiteHeight_bottom_main);
        fitHandHoleBetweenBars(*hole, intervals);
    }
    // Sorting comes after fitting, since fitting changes x and the sweep below stops at the first
    // hole that starts beyond the merged edge.
    std::stable_sort(holes.begin(), holes.end(),
                     [](const auto& a, const auto& b) { return a->position.x < b->position.x; });
    for (size_t i = 0; i < holes.size(); ++i) {
        WallBuildIn_HandHole& s = *holes[i];
        if (s.getLinkedItems().empty())
            continue;
        const float m = s.position.x, o = s.halfSize().x;
        float t = m + o;
        for (size_t j = i + 1; j < holes.size(); ++j) {
            WallBuildIn_HandHole& p = *holes[j];
            const float v = p.position.x, w = p.halfSize().x;
            if (v - w > t)
                break;
            if (p.getLinkedItems().empty() || !(v - w <= t && t <= v + w))
                continue;
            for (WallBuildIn_base* item : p.getLinkedItems()) {
                WallBuildIn_base::unlinkBuildIns(p, *item);
                WallBuildIn_base::linkBuildIns(s, item->shared_from_this());
            }
            // The edge grows with each hole taken in, so a row of touching holes merges into the
            // first one. Holes emptied this way are passed over from here on.
            t = v + w;
        }
        // The hole is centred on the merged span with its size unchanged: holes at 1.00 and 1.15
        // with half width 0.1 span 0.90 to 1.25, which gives 1.075.
        s.position.x = (m - o + t) * 0.5f;
    }
    for (const auto& hole : holes) {
        std::vector<WallBuildIn_base*> boxes = hole->getLinkedItems();
        if (boxes.empty())
            continue;
        std::stable_sort(boxes.begin(), boxes.end(),
                         [](const WallBuildIn_base* a, const WallBuildIn_base* b) { return a->position.y < b->position.y; });
        // Only the lowest box stays linked to the hole; each higher one is linked to the box just
        // below it. Boxes at heights 0.3, 1.2 and 1.8 become hole, 0.3, 1.2, 1.8.
        for (size_t k = 1; k < boxes.size(); ++k) {
            WallBuildIn_base::unlinkBuildIns(*hole, *boxes[k]);
            WallBuildIn_base::linkBuildIns(*boxes[k - 1], boxes[k]->shared_from_this());
        }
        // The lowest box's type decides whether the hole joins buildIns; the chain between the
        // boxes is made either way.
        if (needsHandHole(boxes.front()->name))
            buildIns.push_back(hole);
    }
    regenFlags[6] = regenFlags[7] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
}

}  // namespace zel
