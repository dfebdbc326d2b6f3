// Segments and parts of a wall: where the segments go between the openings, which parts each
// segment needs, their sizes and places, the beam and its path, uniform opening heights, window
// plates and the hoop defaults that follow the beam.
#include <algorithm>
#include <cmath>

#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "layout/VirtualObjectView.h"
#include "wall/WallLiveParts.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

// Part kinds as a segment's parts vector orders them from the bottom up: link bottom, sill plate,
// then the opening, then link top and head plate. An opening's key is the index of the first part
// above it, so parts with a smaller index lie below the opening.
constexpr int32_t kFlat = subwall_base::kFlat, kEndpoint = subwall_base::kEndpoint,
                  kLinkTop = subwall_base::kLinkTop, kLinkBottom = subwall_base::kLinkBottom,
                  kSill = subwall_base::kWindowPlateBottom, kHead = subwall_base::kWindowPlateTop;

// A null part is ignored, so callers can pass optional parts unchecked. The caller's own pointer
// is not touched, which is why callers set it to null afterwards. Compared with a bare setRemoved
// call, this also sets display flag 0x100 and refreshes the visibility.
void dropPart(subwall_base* part, bool tellLink)
{
    if (!part)
        return;
    part->displayFlags |= 0x100;
    part->updateVisibility();
    part->setRemoved(true, tellLink, false);
}

// Sets the size through the part, counting a change.
void sizePart(subwall_base* part, const VORN::Vector3& value)
{
    if (part)
        part->setSize(value);
}

}  // namespace

// ---- Removal ----------------------------------------------------------------------------------

void Wall_prefab3D::removeAllWallParts()
{
    dropPart(mergedPart, true);
    mergedPart = nullptr;
    dropPart(beamPart, true);
    beamPart = nullptr;
    for (const auto& segment : segments) {
        for (subwall_base* part : segment->parts)
            dropPart(part, true);
        for (auto& [a, b] : segment->sidePlates) {
            dropPart(a, true);
            dropPart(b, true);
            a = b = nullptr;
        }
        if (segment->view) {
            VirtualObjectView::release(segment->view);
            segment->view.reset();
        }
    }
    // Cleared only after the loop above has marked the parts and released the views, since the
    // segments hold the pointers to both.
    segments.clear();
    for (auto* list : {&viewListA, &viewListB}) {
        for (const auto& view : *list)
            if (view)
                VirtualObjectView::release(view);
        list->clear();
    }
    raiseFlags({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14});
    dropPart(insulationPart, false);
    insulationPart = nullptr;
    dropPart(outerLeafPart, false);
    outerLeafPart = nullptr;
    for (auto* view : {&viewA, &viewB})
        if (*view) {
            VirtualObjectView::release(*view);
            view->reset();
        }
}

// Finds the segment by address and does nothing when it is not in this wall. The erase destroys
// the segment, so the caller's pointer or reference is dead on return; read any value still
// needed, such as its length, before the call.
void Wall_prefab3D::removeSegment(WallSegment* segment)
{
    auto it = std::find_if(segments.begin(), segments.end(), [&](const auto& s) { return s.get() == segment; });
    if (it == segments.end())
        return;
    segment->openings.clear();
    if (segment->view) {
        VirtualObjectView::release(segment->view);
        segment->view.reset();
    }
    for (auto& [a, b] : segment->sidePlates) {
        for (subwall_base* plate : {a, b})
            if (plate)
                plate->setRemoved(true, true, false);
        a = b = nullptr;
    }
    for (subwall_base* part : segment->parts)
        if (part)
            part->setRemoved(true, false, false);
    segment->parts.clear();
    segments.erase(it);
}

// ---- Part layout ------------------------------------------------------------------------------

void Wall_prefab3D::layoutWallParts()
{
    const float L = size.x, H = size.y, T = size.z;
    // Written as a negated comparison so that NaN is rejected as well as zero and negative sizes.
    // Nothing is created or moved in that case.
    if (!(L > 0.0f) || !(H > 0.0f) || !(T > 0.0f))
        return;
    const subwall_mainSetting& m = *mainSetting;
    const int32_t type = m.wallPrefabType;
    // A is the height of the upper joint's underside and P the clear height between the two
    // joints. With H = 3.0, an upper joint of 0.1 and a bottom joint of 0.02, A = 2.9 and P =
    // 2.88.
    const float A = H - m.onsiteHeight_upper_main;
    const float P = A - m.onsiteHeight_bottom_main;

    // A shared part follows its setting: switched off, it is dropped and its pointer cleared;
    // switched on, an existing part is kept and a new one is made only when none exists.
    if (!m.haveOutsideComponent) {
        if (outerLeafPart)
            dropPart(outerLeafPart, false);
        outerLeafPart = nullptr;
    } else if (!outerLeafPart) {
        outerLeafPart = static_cast<subwall_outside*>(wallPartFactory(subwall_base::kOutside));
    }
    if (!m.haveWarmComponent) {
        if (insulationPart)
            dropPart(insulationPart, false);
        insulationPart = nullptr;
    } else if (!insulationPart) {
        insulationPart = static_cast<subwall_warm*>(wallPartFactory(subwall_base::kWarm));
    }
    if (!mergedPart)
        mergedPart = static_cast<subwall_allMerged*>(wallPartFactory(subwall_base::kAllMerged));

    // The small deduction makes a segment of exactly endSegmentTolerance count as long: with 0.3
    // the limit is 0.2999. positionWallParts uses the same limit to shift the merged part, so both
    // must change together or its length and start no longer match.
    const float tolerance = endSegmentTolerance - 0.0001f;
    float mergedLength = L;
    if (!segments.empty() && segments.front()->length <= tolerance)
        mergedLength -= segments.front()->length;
    // Needs at least two segments, otherwise a single short segment would be front and back at
    // once and its length would be subtracted twice.
    if (segments.size() >= 2 && segments.back()->length <= tolerance)
        mergedLength -= segments.back()->length;
    sizePart(mergedPart, {mergedLength, P, T});

    // A wall without segments gets one flat part over its whole length, so the steps below have
    // something to size.
    if (segments.empty()) {
        segments.push_back(std::make_unique<WallSegment>(this, L));
        segments.back()->parts.push_back(wallPartFactory(kFlat));
    }

    const bool beamInsteadOfWindows = m.createBeamWhenNoWindow && type != 2;
    bool listsChanged = false;
    float b = 0.0f;
    // Without a beam b stays 0, and the space above the openings reaches up to the joint.
    if (beamPart) {
        float f = 0.0f;
        bool any = false;
        for (const auto& segment : segments)
            if (const SegmentOpening* o = segment->firstOpening()) {
                f = any ? std::max(f, o->top) : o->top;
                any = true;
            }
        // The beam fills the gap d between the highest opening top and the upper joint if the
        // limits allow it, otherwise it gets the minimum height. With A = 2.9, top 2.4 and limits
        // 0.4 to 0.8, d = 0.5 and b = 0.5. With top 1.7, d = 1.2 is too high, so b = 0.4 and a
        // link top part fills the remaining 0.8.
        const float d = A - f;
        b = (m.beamComponmentMinHeight <= d && d <= m.beamComponmentMaxHeight) ? d : m.beamComponmentMinHeight;
        for (const auto& segment : segments) {
            if (!segment->hasOpening())
                continue;
            auto& parts = segment->parts;
            // In this mode a segment with an opening is reduced to a single link bottom part. The
            // first one found is kept to avoid a needless new part, and the others are marked
            // removed.
            if (beamInsteadOfWindows) {
                subwall_base* kept = nullptr;
                std::vector<subwall_base*> rest;
                for (subwall_base* part : parts) {
                    if (!kept && part && part->kind == kLinkBottom)
                        kept = part;
                    else if (part) {
                        part->setRemoved(true, false, false);
                        listsChanged = true;
                    }
                }
                if (!kept) {
                    kept = wallPartFactory(kLinkBottom);
                    listsChanged = true;
                }
                parts.assign(1, kept);
                SegmentOpening first = *segment->firstOpening();
                // Key 1 puts the single part, index 0, below the opening, so positionWallParts
                // stacks it from the bottom joint and not from the opening's top.
                first.key = 1;
                segment->setSingleOpening(first);
            } else {
                SegmentOpening first = *segment->firstOpening();
                // k follows the opening's key while parts below it come and go. It must end up
                // equal to the number of parts below the opening, because sizing and positioning
                // both look openings up by part index.
                int32_t k = first.key;
                // An opening that starts above the bottom joint needs a link part underneath, with
                // the sill plate directly on top of it if that plate is switched on. Starting from
                // key 0, the key becomes 1 with the link alone and 2 with both.
                if (first.bottom > m.onsiteHeight_bottom_main + 0.001f) {
                    if (segment->indexOfKind(kLinkBottom) < 0) {
                        parts.insert(parts.begin(), wallPartFactory(kLinkBottom));
                        int32_t c = k == 0 ? 1 : k;
                        if (m.haveWindowPlate[0]) {
                            parts.insert(parts.begin() + 1, wallPartFactory(kSill));
                            ++c;
                        }
                        k = c;
                        listsChanged = true;
                    }
                } else {
                    // The opening reaches down to the joint, so nothing fits below it. Each
                    // removed part lowers the key by one: key 2 with link and sill ends at 0. The
                    // index advances only when nothing was erased, so no part is skipped.
                    for (size_t i = 0; i < parts.size();) {
                        if (parts[i] && (parts[i]->kind == kLinkBottom || parts[i]->kind == kSill)) {
                            parts[i]->setRemoved(true, false, false);
                            parts.erase(parts.begin() + std::ptrdiff_t(i));
                            k = std::max(0, k - 1);
                            listsChanged = true;
                        } else {
                            ++i;
                        }
                    }
                }
                first.key = k;
                // A map key can't be changed in place, so the entry is erased and put back under
                // the new key. The copy in first was taken earlier because the erase destroys the
                // original entry.
                segment->openings.erase(segment->openings.begin());
                segment->openings[k] = first;
                const SegmentOpening& o = *segment->firstOpening();
                // Half a millimetre or less between the opening and the beam's underside counts as
                // closed and needs no link top. The index is limited to the vector's size, so the
                // insert position stays valid even for a larger key.
                if (A - b - o.top > 0.0005f) {
                    if (segment->indexOfKind(kLinkTop) < 0) {
                        const size_t at = std::min(size_t(std::max(o.key, 0)), parts.size());
                        parts.insert(parts.begin() + std::ptrdiff_t(at), wallPartFactory(kLinkTop));
                        listsChanged = true;
                    }
                } else if (const int i = segment->indexOfKind(kLinkTop); i >= 0) {
                    parts[size_t(i)]->setRemoved(true, false, false);
                    parts.erase(parts.begin() + i);
                    listsChanged = true;
                }
            }
        }
    }
    // Upper limit for everything below the beam: the beam's underside, or the joint when there is
    // no beam.
    const float E = A - b;

    for (const auto& segment : segments) {
        const float s = segment->length;
        const SegmentOpening* first = segment->firstOpening();
        // Flat and end parts take the full clear height P here. Other kinds in such segments lie
        // under the beam and lose its height b.
        if (!first || beamInsteadOfWindows) {
            for (subwall_base* part : segment->parts)
                if (part)
                    sizePart(part, {s, (part->kind == kFlat || part->kind == kEndpoint) ? P : P - b, T});
        } else {
            const int i4096 = segment->lastIndexOfKind(kSill);
            const int i8192 = segment->lastIndexOfKind(kHead);
            // v is the height reached so far. With a joint of 0.02, an opening from 0.9 and a 0.1
            // sill plate, the link gets 0.9 - 0.02 - 0.1 = 0.78 and v becomes 0.80. The sill plate
            // lies directly below the opening and gets 0.9 - 0.80 = 0.10. v then jumps to the
            // opening's top.
            float v = m.onsiteHeight_bottom_main;
            for (size_t j = 0; j < segment->parts.size(); ++j) {
                subwall_base* part = segment->parts[j];
                if (!part)
                    continue;
                float y = 0.0f;
                // This test must come first. The part just below an opening takes whatever height
                // is left, so rounding in the parts beneath it does not leave a gap.
                if (auto above = segment->openings.find(int32_t(j) + 1); above != segment->openings.end()) {
                    y = above->second.bottom - v;
                    v = above->second.top;
                } else if (int(j) < i4096) {
                    y = first->bottom - v - m.windowPlateHeight_bottom;
                    v += y;
                } else if (int(j) == i8192) {
                    y = m.windowPlateHeight_top;
                } else {
                    y = E - first->top;
                }
                sizePart(part, {s, y, T});
            }
            // Side plates are not in the parts vector, so the loop above does not reach them. They
            // run from the opening's bottom, but not lower than the joint, up to E.
            auto& [plate20000, plate10000] = segment->sidePlates[1];
            if (plate20000 || plate10000) {
                const float y0 = std::max(first->bottom, m.onsiteHeight_bottom_main);
                sizePart(plate10000, {m.windowPlateWidth_left, E - y0, T});
                sizePart(plate20000, {m.windowPlateWidth_right, E - y0, T});
            }
        }
    }
    sizePart(beamPart, {L, b, T});
    sizePart(outerLeafPart, outerLeafSize());
    sizePart(insulationPart, insulationSize());

    // When link parts were added or removed, the first link part found is marked for new geometry
    // and bars. The goto leaves both loops at once.
    if (listsChanged)
        for (const auto& segment : segments)
            for (subwall_base* part : segment->parts)
                if (part && (part->kind == kLinkTop || part->kind == kLinkBottom)) {
                    part->markRenderDataDirty();
                    part->markBarsDirty();
                    goto marked;
                }
marked:
    // For type 2 the end parts stop below the beam. This subtracts from the current height, which
    // is correct only because the size loop above has just reset it to P; run twice without that
    // reset, it would take the beam off twice.
    if (beamPart && type == 2)
        for (const auto& segment : segments)
            for (subwall_base* part : segment->parts)
                if (isLivePart(part) && part->kind == kEndpoint)
                    sizePart(part, {part->size.x, part->size.y - beamPart->size.y, part->size.z});
    // Pruning comes before positioning because it shifts opening keys, and positionWallParts uses
    // those keys to find which part starts above an opening.
    pruneWallParts();
    positionWallParts();
    if (mergedPart)
        mergedPart->markRenderDataDirty();
}

// Places parts from their current sizes, walking the segments from x = 0 and adding up their
// lengths. It also rewrites the x range of the openings and may lower their tops, so it changes
// input that a later layoutWallParts reads.
void Wall_prefab3D::positionWallParts()
{
    const subwall_mainSetting& m = *mainSetting;
    const float H = size.y, T = size.z;
    const float tolerance = endSegmentTolerance - 0.0001f;
    if (mergedPart) {
        // Starts behind a short first segment, whose length layoutWallParts has already left out
        // of the merged part.
        const float x0 = !segments.empty() && segments.front()->length <= tolerance ? segments.front()->length : 0.0f;
        mergedPart->setPosition({x0, m.onsiteHeight_bottom_main, 0.0f}, false, false);
    }
    // The beam hangs from the upper joint: H = 3.0, joint 0.1 and beam height 0.5 give y = 2.4. It
    // must be placed before the segment loop, which compares opening tops with this y.
    if (beamPart)
        beamPart->setPosition({0.0f, H - m.onsiteHeight_upper_main - beamPart->size.y, 0.0f}, false, false);
    if (outerLeafPart)
        outerLeafPart->setPosition(outerLeafOffset(), false, false);
    if (insulationPart) {
        // The layer is shifted by half the wall thickness plus half its own. With T = 0.2 and w =
        // 0.05, z is -0.1 - 0.025 = -0.125.
        const float w = m.haveWarmComponent ? m.warmComponentWidth : 0.0f;
        insulationPart->setPosition({-m.warmComponentLength_left, m.onsiteHeight_bottom_outside, -T / 2 - w / 2}, false,
                                    false);
    }
    float x = 0.0f;
    for (const auto& segment : segments) {
        float y = m.onsiteHeight_bottom_main;
        for (size_t j = 0; j < segment->parts.size(); ++j) {
            subwall_base* part = segment->parts[j];
            if (!part)
                continue;
            // Parts are stacked on each other until the index equals an opening's key, where y
            // jumps to the top of that opening. With key 2, parts 0 and 1 stack from the bottom
            // joint and part 2 starts above the opening.
            if (auto o = segment->openings.find(int32_t(j)); o != segment->openings.end())
                y = o->second.top;
            part->setPosition({x, y, 0.0f}, false, false);
            y += part->size.y;
        }
        for (auto& [key, o] : segment->openings) {
            // Moves the opening to its segment's start and keeps its width. x1 must be set first,
            // as it needs the old x0: 1.0 to 2.0 moved to x = 1.5 becomes 1.5 to 2.5.
            o.x1 = o.x1 - o.x0 + x;
            o.x0 = x;
        }
        if (SegmentOpening* first = segment->firstOpening()) {
            auto& [plate20000, plate10000] = segment->sidePlates[1];
            const float y0 = std::max(m.onsiteHeight_bottom_main, first->bottom);
            if (plate20000)
                plate20000->setPosition({first->x0, y0, 0.0f}, false, false);
            if (plate10000)
                plate10000->setPosition({first->x1, y0, 0.0f}, false, false);
            if (beamPart) {
                // An opening may not reach into the beam. If A = 2.9 and the opening's top is 2.7,
                // the gap of 0.2 is below a minimum of 0.4, so the beam gets 0.4 and starts at
                // 2.5, and the top is lowered to 2.5.
                const float beamY = beamPart->getPosition().y;
                if (first->top > beamY)
                    first->top = beamY;
            }
        }
        x += segment->length;
    }
}

// Removes parts that have become too thin in any direction, at most 0.01, from segments with an
// opening, and erases solid segments that hold no parts. A segment with an opening stays even if
// it loses every part, because it still carries the opening and its length.
void Wall_prefab3D::pruneWallParts()
{
    for (auto it = segments.begin(); it != segments.end();) {
        WallSegment& segment = **it;
        if (segment.hasOpening()) {
            SegmentOpening first = *segment.firstOpening();
            int32_t key = first.key;
            // original counts positions as they were before any removal, while j is the position
            // in the shrinking vector. The old key can be compared only with original: with key 2
            // and a thin part 0, the key drops to 1 and the opening stays above the same remaining
            // part.
            size_t original = 0;
            for (size_t j = 0; j < segment.parts.size(); ++original) {
                subwall_base* part = segment.parts[j];
                if (part && (part->size.x <= 0.01f || part->size.y <= 0.01f || part->size.z <= 0.01f)) {
                    part->setRemoved(true, false, false);
                    segment.parts.erase(segment.parts.begin() + std::ptrdiff_t(j));
                    if (int32_t(original) < first.key)
                        --key;
                    continue;
                }
                ++j;
            }
            if (key != first.key) {
                first.key = key;
                segment.setSingleOpening(first);
            }
        } else if (segment.parts.empty()) {
            it = segments.erase(it);
            continue;
        }
        ++it;
    }
}

// ---- Segment layout -----------------------------------------------------------------------------

Wall_prefab3D::Opening Wall_prefab3D::clampOpening(const Opening& rect, int skipIndex) const
{
    const subwall_mainSetting& m = *mainSetting;
    const float L = size.x, H = size.y, a = m.endPoinComponentMinLength;
    // Distance kept to neighbouring openings. With a = 0.4, a split length of 0.1 and an opening
    // at 2.0 to 3.0, the range 1.9 to 3.1 is blocked. A wanted 1.5 to 4.0 then leaves 1.5 to 1.9
    // and 3.1 to 4.0, and the front piece is taken even though it is narrower.
    const float g = std::min(a, minSplitLength);
    IntervalList blocked;
    for (size_t i = 0; i < segments.size(); ++i)
        if (int(i) != skipIndex)
            if (const SegmentOpening* o = segments[i]->firstOpening())
                blocked.push_back({o->x0 - g, o->x1 + g});
    std::sort(blocked.begin(), blocked.end(), [](const Interval& p, const Interval& q) { return p.min < q.min; });
    blocked = mergeIntervals(blocked, 0.0f);
    const IntervalList free =
        subtractIntervals({{std::max(a, rect.start), std::min(L - a, rect.end)}}, blocked);
    if (free.empty() || !(free.front().max > free.front().min))
        return {};
    Opening out = rect;
    out.start = free.front().min;
    out.end = free.front().max;
    // Leaves room for at least the smallest beam and the upper joint: H = 3.0 with 0.4 and 0.1
    // limits the top to 2.5.
    out.top = std::min(rect.top, H - (m.beamComponmentMinHeight + m.onsiteHeight_upper_main));
    out.bottom = std::max(rect.bottom, 0.0f);
    return out;
}

// Adds a segment for the opening with the parts it needs, but does not shorten the neighbours or
// set sizes. The segment lengths add up to the wall length again after layoutSegments. The range
// is taken as given; clampOpening is the method that limits it.
void Wall_prefab3D::addOpening(const Opening& rect)
{
    const subwall_mainSetting& m = *mainSetting;
    // A binary search, which relies on the segments being ordered by their end. The new segment
    // goes before the first one that ends beyond the opening.
    auto at = std::partition_point(segments.begin(), segments.end(),
                                   [&](const auto& segment) { return !(segment->end() > rect.end); });
    const size_t index = size_t(at - segments.begin());
    auto segment = std::make_unique<WallSegment>(this, rect.end - rect.start);
    const float jb = m.onsiteHeight_bottom_main, jt = m.onsiteHeight_upper_main, hb = m.windowPlateHeight_bottom;
    // Parts below the opening are made only if about 5 cm remains for the link part. With a joint
    // of 0.02 and a sill plate of 0.1, the bottom must lie above 0.1695; a lower one is built like
    // a door.
    const bool below = m.haveWindowPlate[0] ? rect.bottom > jb + hb + 0.0495f : rect.bottom > jb + 0.0495f;
    if (below) {
        segment->parts.push_back(wallPartFactory(kLinkBottom));
        if (m.haveWindowPlate[0])
            segment->parts.push_back(wallPartFactory(kSill));
    }
    SegmentOpening o;
    o.x0 = rect.start;
    o.x1 = rect.end;
    o.top = rect.top;
    o.bottom = rect.bottom;
    // Taken after the lower parts are added and before the upper ones, so the key equals the
    // number of parts below: 0, 1 or 2.
    o.key = int32_t(segment->parts.size());
    segment->openings[o.key] = o;
    if (rect.top < size.y - (m.beamComponmentMinHeight + jt) - 5e-4f)
        segment->parts.push_back(wallPartFactory(kLinkTop));
    // Head and side plates depend on the same test as the lower parts, so an opening that starts
    // near the floor gets none of them.
    if (below) {
        if (m.haveWindowPlate[1])
            segment->parts.push_back(wallPartFactory(kHead));
        if (m.haveWindowPlate[2])
            segment->sidePlates[1].second = wallPartFactory(0x10000);
        if (m.haveWindowPlate[3])
            segment->sidePlates[1].first = wallPartFactory(0x20000);
    }
    segments.insert(segments.begin() + std::ptrdiff_t(index), std::move(segment));
}

// Rebuilds the segment list around the openings, reusing solid segments where it can, then decides
// on the beam, lays out the parts, applies the end-member zones and marks what must be
// regenerated. Openings keep their order and width; everything between them is worked out anew.
void Wall_prefab3D::layoutSegments(bool keepOpenings)
{
    const subwall_mainSetting& m = *mainSetting;
    const float L = size.x;
    const float t = m.endPoinComponentMinLength, F = minSplitLength, T = m.mergeEdgeEndpointThreshold;
    const bool merge = m.mergeEdgeEndpoint;
    // Heights are evened out before the beam is sized, since its height follows from the highest
    // opening.
    if (!keepOpenings && m.uniformWindowHeight) {
        uniformWindowHeights(-1);
        uniformDoorHeights(-1);
    }

    // Sort the segments: openings kept in order, solid ones into pools for reuse.
    std::vector<std::unique_ptr<WallSegment>> opened, flats, members, bridges;
    for (auto& segment : segments) {
        if (segment->hasOpening())
            opened.push_back(std::move(segment));
        else if (segment->singlePartOfKind(kFlat))
            flats.push_back(std::move(segment));
        else if (segment->singlePartOfKind(kEndpoint))
            members.push_back(std::move(segment));
        else if (segment->singlePartOfKind(kLinkBottom))
            bridges.push_back(std::move(segment));
        // A segment that fits no pool is dropped with the list; its parts stay as they are.
    }
    segments.clear();
    // take() pops from the back, so reversing the pools hands out the leftmost old segment first
    // and parts stay near their former place.
    for (auto* pool : {&flats, &members, &bridges})
        std::reverse(pool->begin(), pool->end());
    const auto take = [&](std::vector<std::unique_ptr<WallSegment>>& pool, int32_t kind, float length) {
        std::unique_ptr<WallSegment> segment;
        if (!pool.empty()) {
            segment = std::move(pool.back());
            pool.pop_back();
            // A reused part may still carry the removed mark from an earlier layout, so the mark
            // is cleared here.
            segment->parts.front()->setRemoved(false, false, false);
        } else {
            segment = std::make_unique<WallSegment>(this, length);
            segment->parts.push_back(wallPartFactory(kind));
        }
        segment->length = length;
        segments.push_back(std::move(segment));
    };
    const auto endMember = [&](float length) { take(members, kEndpoint, length); };

    // Type 2 has no flat parts: each stretch between openings, and at both ends, is one end part.
    // A wall of 6.0 with an opening at 2.0 to 3.0 gets end parts of 2.0 and 3.0.
    if (m.wallPrefabType == 2) {
        float previousEnd = 0.0f;
        for (auto& segment : opened) {
            endMember(segment->start() - previousEnd);
            previousEnd = segment->end();
            segments.push_back(std::move(segment));
        }
        endMember(L - previousEnd);
    } else {
        float previousEnd = 0.0f;
        bool skipTail = false;
        for (size_t i = 0; i < opened.size(); ++i) {
            WallSegment& o = *opened[i];
            const float s = o.start(), e = o.end();
            const bool firstOne = i == 0, lastOne = i + 1 == opened.size();
            // A gap is wide if it holds two end parts and a flat part of more than F. With t = 0.4
            // and F = 0.1 it must exceed 0.9. A narrower gap becomes one link bottom part with no
            // end parts. wideAfter applies the same test as the next opening's wideBefore, so both
            // sides of a gap agree.
            const bool wideBefore = firstOne || s - previousEnd > 2 * t + F;
            const bool wideAfter = lastOne || opened[i + 1]->start() - e > 2 * t + F;
            const float base = firstOne ? 0.0f : previousEnd + (wideBefore ? t : 0.0f);
            // Length left between the end parts. With the previous opening ending at 2.0 and this
            // one starting at 3.5, a wide gap runs from 2.4 to 3.1 and gets a flat part of 0.7.
            const float filler = (wideBefore ? s - t : s) - base;
            // With merging on, a short rest at the wall's start is not built as a flat part; the
            // end part takes it over below. With t = 0.4, T = 0.2 and the opening at 0.55, the
            // rest of 0.15 is under the limit and the end part becomes 0.55 long.
            const float threshold = merge && firstOne ? T + 5e-4f : 5e-4f;
            bool filled = false;
            if (filler > threshold) {
                if (wideBefore)
                    take(flats, kFlat, filler);
                else
                    take(bridges, kLinkBottom, filler);
                filled = true;
            }
            if (wideBefore)
                endMember(merge && !filled ? s : t);
            segments.push_back(std::move(opened[i]));
            if (wideAfter) {
                // The same merge at the wall's far end. The last end part then reaches to L, and
                // skipTail stops a flat part from being added over the same stretch.
                if (lastOne && merge && t + T + 5e-4f >= L - e) {
                    endMember(L - e);
                    skipTail = true;
                } else {
                    endMember(t);
                }
            }
            previousEnd = e;
        }
        if (!skipTail) {
            // Without openings the flat part covers the whole wall. Otherwise it starts behind the
            // end part of length t that was added after the last opening.
            const float u = opened.empty() ? 0.0f : previousEnd + t;
            if (L - u > 5e-4f)
                take(flats, kFlat, L - u);
        }
    }

    // The beam must be created or dropped before layoutWallParts, which sizes it and shortens
    // other parts by its height.
    bool anyOpening = false;
    for (const auto& segment : segments)
        anyOpening = anyOpening || segment->hasOpening();
    if (anyOpening || (m.createBeamWhenNoWindow && m.wallPrefabType == 2)) {
        if (!beamPart)
            beamPart = static_cast<subwall_beam*>(wallPartFactory(subwall_base::kBeam));
    } else if (beamPart) {
        beamPart->setRemoved(true, false, false);
        beamPart = nullptr;
    }
    layoutWallParts();
    positionWallParts();

    // End-member zones split or extend the flat body parts they fall on.
    for (const auto& [zoneFrom, zoneTo] : spanListA) {
        for (size_t i = 0; i < segments.size(); ++i) {
            subwall_base* flat = segments[i]->singlePartOfKind(kFlat);
            if (!flat)
                continue;
            // The real position and size are used here, so the layout has to be current before
            // each zone is handled.
            const float M = flat->getPosition().x, N = M + flat->size.x;
            if (zoneFrom > N + 1e-4f || M - 1e-4f > zoneTo)
                continue;
            // The zone clipped to the flat part. Below, 5 cm decides whether it counts as touching
            // an end, so no flat remnant shorter than that is left beside an end part.
            const float K = std::max(zoneFrom, M), O = std::min(zoneTo, N);
            WallSegment* prev = i > 0 && segments[i - 1]->singlePartOfKind(kEndpoint) ? segments[i - 1].get() : nullptr;
            WallSegment* next = i + 1 < segments.size() && segments[i + 1]->singlePartOfKind(kEndpoint)
                                    ? segments[i + 1].get()
                                    : nullptr;
            const auto insertMember = [&](size_t at, float length) {
                auto segment = std::make_unique<WallSegment>(this, length);
                segment->parts.push_back(wallPartFactory(kEndpoint));
                segments.insert(segments.begin() + std::ptrdiff_t(at), std::move(segment));
            };
            const auto insertFlat = [&](size_t at, float length) {
                auto segment = std::make_unique<WallSegment>(this, length);
                segment->parts.push_back(wallPartFactory(kFlat));
                segments.insert(segments.begin() + std::ptrdiff_t(at), std::move(segment));
            };
            // Refers to the segment object on the heap, not to the vector slot, so it stays valid
            // when the inserts below move the vector's contents.
            WallSegment& here = *segments[i];
            // The zone lies inside the flat part and splits it in three. A flat from 1.0 to 4.0
            // with a zone from 2.0 to 2.5 becomes a flat of 1.0, an end part of 0.5 and a flat of
            // 1.5.
            if (M + 0.05f < K && N - 0.05f > O) {
                here.length = K - M;
                insertMember(i + 1, O - K);
                insertFlat(i + 2, N - O);
            } else if (K < M + 0.05f && O <= N - 0.05f) {
                // The zone touches the left end. A neighbouring end part is stretched up to O;
                // without one, a new end part is put in front.
                if (prev) {
                    prev->length = O - prev->parts.front()->getPosition().x;
                    here.length = N - O;
                } else {
                    here.length = N - O;
                    insertMember(i, O - M);
                }
            } else if (K >= M + 0.05f) {
                if (next) {
                    // Moves the neighbour's start back to K and keeps its end. An end part from
                    // 4.0 to 4.4 with K = 3.5 becomes 0.9 long.
                    next->length = next->parts.front()->getPosition().x + next->length - K;
                    here.length = K - M;
                } else {
                    here.length = K - M;
                    insertMember(i + 1, N - K);
                }
            } else {
                // The zone covers the whole flat part, so its length goes to a neighbouring end
                // part. With one on each side, all three become a single end part. Lengths are
                // added up before removeSegment destroys the segments they come from.
                if (prev && next) {
                    prev->length += here.length + next->length;
                    removeSegment(next);
                    removeSegment(&here);
                } else if (prev) {
                    prev->length += here.length;
                    removeSegment(&here);
                } else if (next) {
                    next->length += here.length;
                    removeSegment(&here);
                } else {
                    // Copied first, because here no longer exists after the removal.
                    const float length = here.length;
                    removeSegment(&here);
                    insertMember(i, length);
                }
            }
            // The next zone reads positions and sizes, so they are brought up to date now. The
            // break is needed because the inserts, removals and pruning make i stale; a zone
            // therefore changes at most one flat part, the first one it touches.
            layoutWallParts();
            positionWallParts();
            break;
        }
    }

    // Parts of solid segments that were not reused. They are marked now because the pools hold the
    // pointers to them and end with this method.
    for (auto* pool : {&flats, &members, &bridges})
        for (auto& segment : *pool)
            for (subwall_base* part : segment->parts)
                if (part)
                    part->setRemoved(true, false, false);

    // Both need the final state: the path reads the finished segments, and the defaults depend on
    // whether a beam exists.
    updateBeamPath();
    followBeamDefaults();

    for (const auto& segment : segments)
        for (subwall_base* part : segment->parts) {
            if (!part)
                continue;
            if (part->kind == kEndpoint)
                part->markBarsDirty();
            if (part->kind == kLinkTop || part->kind == kLinkBottom) {
                part->markRenderDataDirty();
                part->markBarsDirty();
            }
        }
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    if (outerLeafPart) {
        outerLeafPart->markRenderDataDirty();
        outerLeafPart->markBarsDirty();
    }
    if (insulationPart)
        insulationPart->markRenderDataDirty();
    if (beamPart) {
        regenFlags[8] = 1;
        if (mergedPart)
            mergedPart->markRenderDataDirty();
    }
    regenFlags[2] = regenFlags[3] = regenFlags[4] = 1;
    markRenderDataDirty();
    regenFlags[0] = 1;
}

// Gives the beam one line per stretch between end parts, or a single line over the full wall for
// type 2. Without openings, the other types get an empty path.
void Wall_prefab3D::updateBeamPath()
{
    if (!isLivePart(beamPart))
        return;
    auto path = std::make_shared<MultiLine>();
    const auto piece = [&](float from, float to) {
        path->addPoint({from, 0.0f, 0.0f});
        path->addPoint({to, 0.0f, 0.0f});
        path->closeCurrentLine(false);
    };
    if (mainSetting->wallPrefabType == 2) {
        piece(0.0f, size.x);
    } else {
        for (size_t i = 1; i < segments.size(); ++i) {
            if (!segments[i]->hasOpening())
                continue;
            // Fallback for when no end part is found on that side. Otherwise the piece starts
            // where the nearest end part to the left ends, and to is found the same way on the
            // right.
            float from = segments.front()->end();
            for (size_t j = i; j-- > 0;)
                if (segments[j]->singlePartOfKind(kEndpoint)) {
                    from = segments[j]->end();
                    break;
                }
            float to = segments.back()->start();
            for (size_t j = i + 1; j < segments.size(); ++j)
                if (segments[j]->singlePartOfKind(kEndpoint)) {
                    to = segments[j]->start();
                    break;
                }
            // Openings bridged by a link part share one piece; it is laid once.
            if (!path->lines.empty() && path->lines.back().vertices.front().x == from &&
                path->lines.back().vertices.back().x == to)
                continue;
            piece(from, to);
        }
    }
    beamPart->setOutline(path);
}

// ---- Opening heights, window plates, beam defaults ----------------------------------------------

void Wall_prefab3D::uniformWindowHeights(int index)
{
    const WallSegment* reference = nullptr;
    if (index >= 0 && size_t(index) < segments.size() && isAboveFirstPoint(*segments[size_t(index)]))
        reference = segments[size_t(index)].get();
    for (size_t i = 0; !reference && i < segments.size(); ++i)
        if (isAboveFirstPoint(*segments[i]))
            reference = segments[i].get();
    if (!reference)
        return;
    // Held as copies, so the writes in the loop can't change the reference heights.
    const float T = reference->firstOpening()->top, B = reference->firstOpening()->bottom;
    const auto differs = [](float a, float b) { return std::fabs(a - b) > 1e-4f; };
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!(mainSetting->uniformWindowHeight || index == -1 || int(i) == index))
            continue;
        WallSegment& segment = *segments[i];
        SegmentOpening* o = segment.firstOpening();
        if (!o)
            continue;
        if (isAboveFirstPoint(segment)) {
            if (differs(o->bottom, B) || differs(o->top, T)) {
                o->bottom = B;
                o->top = T;
            }
        } else if (segment.isDoorWithPart() && (differs(o->bottom, B) || differs(o->top, T))) {
            // Only the top is aligned here; the bottom stays where it is, as this opening is a
            // door.
            o->top = T;
        }
    }
}

void Wall_prefab3D::uniformDoorHeights(int index)
{
    WallSegment *P = nullptr, *Q = nullptr;
    const auto firstDoor = [&](bool withPart) -> WallSegment* {
        for (const auto& segment : segments)
            if (segment->isDoor() && segment->isDoorWithPart() == withPart)
                return segment.get();
        return nullptr;
    };
    if (index >= 0 && size_t(index) < segments.size() && segments[size_t(index)]->isDoor()) {
        WallSegment* edited = segments[size_t(index)].get();
        if (edited->isDoorWithPart()) {
            Q = edited;
            P = firstDoor(false);
        } else {
            P = edited;
            Q = firstDoor(true);
        }
    } else {
        P = firstDoor(false);
        Q = firstDoor(true);
    }
    if (!P && !Q)
        return;
    // If one of the two groups has no door, the other group's door stands in, so both pointers are
    // valid from here on.
    if (!P)
        P = Q;
    if (!Q)
        Q = P;
    // Read before the loop, because the loop also writes to the doors these heights come from.
    const float topP = P->firstOpening()->top, topQ = Q->firstOpening()->top;
    for (const auto& segment : segments) {
        if (!segment->isDoor())
            continue;
        SegmentOpening* o = segment->firstOpening();
        const float want = segment->isDoorWithPart() ? topP : topQ;
        if (std::fabs(o->top - want) > 1e-4f)
            o->top = want;
    }
}

void Wall_prefab3D::setWindowPlates(bool bottom, bool top, bool sideA, bool sideB)
{
    mainSetting->haveWindowPlate = {uint8_t(bottom), uint8_t(top), uint8_t(sideA), uint8_t(sideB)};
    for (const auto& segment : segments)
        applyWindowPlates(*segment, bottom, top, sideA, sideB);
}

// Adds or removes the plates of one segment to match the four switches. A segment of another wall,
// one without an opening, or one whose opening starts lower than the sill plate's height is left
// alone. The return value is 0 in all cases.
int Wall_prefab3D::applyWindowPlates(WallSegment& segment, bool bottom, bool top, bool sideA, bool sideB)
{
    const subwall_mainSetting& m = *mainSetting;
    const SegmentOpening* first = segment.firstOpening();
    if (segment.owner != this || !first || first->bottom < m.windowPlateHeight_bottom)
        return 0;
    bool layoutChange = false, plateChange = false;
    if (top && beamPart) {
        float E = 0.0f;
        bool any = false;
        for (const auto& s : segments)
            if (!s->openings.empty()) {
                const float t = s->openings.rbegin()->second.top;
                E = any ? std::max(E, t) : t;
                any = true;
            }
        if (E < size.y) {
            const float beamY = beamPart->getPosition().y, height = beamPart->size.y;
            // Height the beam would need to reach down to the highest opening while its top stays
            // in place. With the beam at 2.5, height 0.4 and E = 2.3, g = 0.6 and the beam moves
            // down by 0.2 to 2.3. A result above the maximum height leaves the beam unchanged.
            const float g = beamY + height - E;
            if (std::fabs(g - height) > 1e-4f && g <= m.beamComponmentMaxHeight - 1e-4f) {
                beamPart->setPosition({beamPart->getPosition().x, beamY - (g - height), beamPart->getPosition().z}, false,
                                      false);
                beamPart->setSize({beamPart->size.x, g, beamPart->size.z});
                layoutChange = true;
            }
        }
    }
    auto& parts = segment.parts;
    // Shifts the openings when a part below them is added or removed, keeping the map key and
    // o.key equal. The map is replaced, so the pointer in first is dead afterwards and later code
    // must call firstOpening() again.
    const auto rekey = [&](int delta) {
        std::map<int32_t, SegmentOpening> moved;
        for (auto [key, o] : segment.openings) {
            o.key = key + delta;
            moved[o.key] = o;
        }
        segment.openings = std::move(moved);
    };
    const int sill = segment.lastIndexOfKind(kSill);
    if (sill >= 0 && !bottom) {
        parts[size_t(sill)]->setRemoved(true, false, false);
        parts.erase(parts.begin() + sill);
        rekey(-1);
        layoutChange = plateChange = true;
    } else if (sill < 0 && bottom) {
        // The opening's key is the index just above the last part below it, so the sill plate goes
        // in there and the key moves up by one: a link alone with key 1 becomes link and sill with
        // key 2.
        const size_t at = std::min(size_t(std::max(segment.firstOpening()->key, 0)), parts.size());
        parts.insert(parts.begin() + std::ptrdiff_t(at), wallPartFactory(kSill));
        rekey(1);
        layoutChange = plateChange = true;
    }
    const int head = segment.lastIndexOfKind(kHead);
    if (head < 0 && top) {
        parts.push_back(wallPartFactory(kHead));
        plateChange = true;
    } else if (head >= 0 && !top) {
        parts[size_t(head)]->setRemoved(true, false, false);
        parts.erase(parts.begin() + head);
        plateChange = true;
    }
    auto& [plate20000, plate10000] = segment.sidePlates[1];
    for (auto [slot, on, code] : {std::tuple{&plate10000, sideA, 0x10000}, std::tuple{&plate20000, sideB, 0x20000}}) {
        if (*slot && !on) {
            (*slot)->setRemoved(true, false, false);
            *slot = nullptr;
        } else if (!*slot && on) {
            *slot = wallPartFactory(code);
        }
    }
    // Full sizing runs when the sill plate or the beam changed. It then picks the beam height
    // again by its own limits.
    if (layoutChange)
        layoutWallParts();
    positionWallParts();
    if (plateChange)
        for (subwall_base* part : {static_cast<subwall_base*>(mergedPart), static_cast<subwall_base*>(outerLeafPart),
                                   static_cast<subwall_base*>(insulationPart)})
            if (part)
                part->markRenderDataDirty();
    return 0;
}

// Switches default values when the beam appears or disappears, without overwriting values that
// were set by hand. layoutSegments calls it after the beam has been decided.
void Wall_prefab3D::followBeamDefaults()
{
    const bool withBeam = beamPart != nullptr;
    const auto follow = [&](float& field, float with, float without, float low, float high, bool openLow) {
        // A field changes only while it still holds the default of the opposite state. When a beam
        // appears, a top margin of 0.04 becomes 0.06, but 0.045 stays. The tolerance of 0.0003 is
        // small enough to tell close defaults such as 0.005 and 0.006 apart.
        const float want = withBeam ? with : without, other = withBeam ? without : with;
        // openLow excludes the lower limit itself, so a radius of 0 does not count as in range,
        // while a margin may equal its minimum.
        const bool inRange = (openLow ? want > low : want >= low) && want <= high;
        if (std::fabs(field - other) <= 3e-4f && inRange && std::fabs(field - want) > 1e-4f)
            field = want;
    };
    const auto followHoops = [&](subwall_flatHoopSetting& s) {
        follow(s.hoopTopMargin, 0.06f, 0.04f, wallrec::kMinMargin, wallrec::kMaxMargin, false);
        follow(s.rbBandRadius, 0.005f, 0.006f, 0.0f, wallrec::kMaxRadius, true);
        follow(s.rbBandMargin, 0.03f, 0.05f, wallrec::kMinMargin, wallrec::kMaxMargin, false);
    };
    for (subwall_base* part : subWallsOfKind(kFlat))
        if (auto* flat = dynamic_cast<subwall_flat*>(part)) {
            if (flat->hoopSetting)
                followHoops(*flat->hoopSetting);
            if (flat->flatSetting)
                follow(flat->flatSetting->verticalRebarRadius_normal, 0.005f, 0.003f, 0.0f, wallrec::kMaxRadius, true);
        }
    for (subwall_base* part : subWallsOfKind(kEndpoint))
        if (auto* member = dynamic_cast<subwall_endpoint*>(part); member && member->hoopSetting)
            followHoops(*member->hoopSetting);
}

// Marks bars for rebuilding and does not build them here. It covers both pairs of side plates, the
// segment parts and the shared insulation, beam and outer parts; mergedPart is not among them.
void Wall_prefab3D::rebuildAllSubWallBars()
{
    for (const auto& segment : segments) {
        for (const auto& [plate20000, plate10000] : segment->sidePlates)
            for (subwall_base* plate : {plate10000, plate20000})
                if (plate)
                    plate->markBarsDirty();
        for (subwall_base* part : segment->parts)
            if (part)
                part->markBarsDirty();
    }
    for (subwall_base* part : {static_cast<subwall_base*>(insulationPart), static_cast<subwall_base*>(beamPart),
                               static_cast<subwall_base*>(outerLeafPart)})
        if (part)
            part->markBarsDirty();
    regenFlags[14] = 1;
}

}  // namespace zel
