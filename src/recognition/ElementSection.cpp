#include "recognition/ElementSection.h"

#include <algorithm>
#include <cstdint>

#include "geometry/OutlineCleanup.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

// The points left after dropping those that make no turn or repeat a neighbour, as (x, 0, y).
VORN::FastArray<VORN::Vector3> sectionLoopToOutline(const VORN::FastArray<VORN::Vector2>& loop)
{
    const std::vector<VORN::Vector2> points(loop.begin(), loop.end());
    std::vector<uint64_t> indices(points.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    removeCollinearLoopPoints(points, indices);
    VORN::FastArray<VORN::Vector3> out;
    out.reserve(indices.size());
    for (uint64_t i : indices)
        out.push_back(VORN::Vector3(points[size_t(i)].x, 0.0f, points[size_t(i)].y));
    return out;
}

std::pair<VORN::Vector2, VORN::Vector2> sectionExtent(const ElementSection& section)
{
    if (section.outline.size() == 0)
        return {VORN::Vector2(0, 0), VORN::Vector2(0, 0)};
    VORN::Vector2 lo = section.outline[0];
    VORN::Vector2 hi = lo;
    for (const VORN::Vector2& p : section.outline) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    return {lo, hi};
}

bool extentsMeet(const std::pair<VORN::Vector2, VORN::Vector2>& s, const std::pair<VORN::Vector2, VORN::Vector2>& t)
{
    constexpr float e = 0.001f;
    return s.first.x < t.second.x + e && s.first.y < t.second.y + e && t.first.x - e < s.second.x &&
           t.first.y - e < s.second.y;
}

}  // namespace

ElementSection::~ElementSection() = default;

void ElementSection::applyToResult(SearchResult& result) const
{
    result.recognisedOutline = sectionLoopToOutline(outline);
    if (result.ownerFloor && SearchResult::createInFloor) {
        for (const auto& hole : holes) {
            auto holeResult = SearchResult::createInFloor(result.ownerFloor, kResultHole);
            if (!holeResult)
                break;  // the floor has no search
            holeResult->recognisedOutline = sectionLoopToOutline(hole);
            result.addHole(holeResult);
        }
    }
    result.commentSetting = commentSetting;
    result.pointPairs = pointPairs;
    if (!settingsName.empty())
        result.setColumnSettingName(settingsName);
}

std::shared_ptr<std::vector<SectionGroup>> groupSectionsByExtent(std::vector<ElementSection>& sections)
{
    std::vector<SectionGroup> groups;
    groups.reserve(sections.size());
    for (ElementSection& section : sections)
        groups.push_back({sectionExtent(section), {&section}});

    // Merging restarts from the first group after every join, so that a grown box is tested
    // against every group again.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t s = 0; s < groups.size() && !merged; ++s) {
            if (groups[s].members.empty())
                continue;
            for (size_t t = s + 1; t < groups.size(); ++t) {
                if (groups[t].members.empty() || !extentsMeet(groups[s].extent, groups[t].extent))
                    continue;
                auto& box = groups[s].extent;
                const auto& other = groups[t].extent;
                box.first.x = std::min(box.first.x, other.first.x);
                box.first.y = std::min(box.first.y, other.first.y);
                box.second.x = std::max(box.second.x, other.second.x);
                box.second.y = std::max(box.second.y, other.second.y);
                groups[s].members.insert(groups[s].members.end(), groups[t].members.begin(), groups[t].members.end());
                groups[t].members.clear();
                merged = true;
                break;
            }
        }
    }
    auto out = std::make_shared<std::vector<SectionGroup>>();
    for (SectionGroup& g : groups)
        if (!g.members.empty())
            out->push_back(std::move(g));
    return out;
}

}  // namespace zel
