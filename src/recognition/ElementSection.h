// Plan record of one building element: its outline with holes, the sweep ends and sizes, and the
// GFC data attached to it. Made by the GFC element conversion and its wall task, and by the
// wall-merge command and the wall-split panel; written into recognition results.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/cgal/CgalTypes.h"
#include "recognition/SearchResult.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ThreadPool;
class UniformSetting;

class ElementSection {
public:
    ElementSection() = default;
    ElementSection(const ElementSection&) = default;  // shared records stay shared
    ElementSection(ElementSection&&) noexcept = default;
    ElementSection& operator=(const ElementSection&) = default;
    ElementSection& operator=(ElementSection&&) noexcept = default;
    ~ElementSection();

    // A section of the result's plan shape: the outline (the edited one when it has points, else
    // the recognised one) as (x, z), and the result's point pairs. Nothing else is set.
    static ElementSection fromSearchResult(const SearchResult& result);

    // Writes the section into the result: its outline with collinear points dropped (as
    // (x, 0, y)), its holes as new hole results of the owner floor's search linked to the result
    // (only when the result has an owner floor with a search), the comment setting, the point
    // pairs, and the settings name when it is not empty. Nothing else of the result changes.
    void applyToResult(SearchResult& result) const;

    VORN::FastArray<VORN::Vector2> outline;  // closed, plan (x, z) as (x, y)
    std::vector<VORN::FastArray<VORN::Vector2>> holes;
    VORN::Vector3 start{0, 0, 0};
    VORN::Vector3 end{0, 0, 0};
    float width = 0.0f;
    float height = 0.0f;
    float elevation = 0.0f;
    uint8_t mergeMark = 0;  // 1 once joined into its group's union
    std::shared_ptr<SearchResult::GfcCommentSetting> commentSetting;
    std::shared_ptr<SearchResult::GfcRbSetting> rbSetting;
    std::shared_ptr<UniformSetting> notation;  // beams only
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> pointPairs;
    std::vector<ElementSection> children;  // a plate's holes
    std::string settingsName;
    std::u16string id;
    std::u16string name;
};

// Sections whose extents touch, with the box around them. The members point into the caller's
// section list, which must stay unchanged while the groups are used.
struct SectionGroup {
    std::pair<VORN::Vector2, VORN::Vector2> extent;  // min corner, max corner
    std::vector<ElementSection*> members;
};

// Groups the sections whose bounding boxes touch (within 0.001), the box of a group growing with
// each member; groups are ordered by their first member's place in the list, members by the
// order in which they joined. A section without points sits at the origin.
std::shared_ptr<std::vector<SectionGroup>> groupSectionsByBounds(std::vector<ElementSection>& sections);
// The loop as a ring of the polygon library, repeated points dropped; empty when fewer than three
// points remain, or it has no area or crosses itself.
cgal::RingD sectionLoopRing(const VORN::FastArray<VORN::Vector2>& loop);
VORN::FastArray<VORN::Vector2> sectionLoopOfRing(const cgal::RingD& ring);
// The loop's points as a recognised outline (x, 0, y), those that make no turn or repeat a
// neighbour dropped (at least three kept).
VORN::FastArray<VORN::Vector3> sectionLoopToOutline(const VORN::FastArray<VORN::Vector2>& loop);
// Unites the group's sections (in group order) into `out`: one section per united polygon, with
// its holes, the comment setting of the group's first section and its height and elevation; a
// section whose outline the union cannot take is passed on unchanged. Joined sections get
// mergeMark 1. Touches only the group's own sections and `out`, so groups may run in parallel.
void uniteSectionGroup(const SectionGroup& group, std::vector<ElementSection>& out);
// Every group united as uniteSectionGroup does, into the list of the same place (one list per
// group): on the pool when there is one and more than one group, else on the calling thread,
// which waits for all. The pool runs at most one job per worker, each taking the next group not
// yet taken, the groups with the most outline points first (fewer jobs than groups to start, and
// the long unions do not end the wait alone).
std::vector<std::vector<ElementSection>> uniteSectionGroups(const std::shared_ptr<std::vector<SectionGroup>>& groups,
                                                            ThreadPool* pool);
// The same with one job per group in group order (how the merge ran them before, kept to check
// the first).
std::vector<std::vector<ElementSection>> uniteSectionGroupsJobEach(
    const std::shared_ptr<std::vector<SectionGroup>>& groups, ThreadPool* pool);
// The same groups by rescanning from the first group after every join (cubic at worst): the
// reference of the tests and the baseline of the benchmark.
std::shared_ptr<std::vector<SectionGroup>> groupSectionsByBoundsLiteral(std::vector<ElementSection>& sections);

}  // namespace zel
