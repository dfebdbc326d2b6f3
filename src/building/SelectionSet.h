// What the user has selected in the 3D view (whole objects, label batches, parts of bar
// records, truss bars and outlines) with the view's hover state, and the set algebra over it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "building/PartIndexMap.h"

namespace zel {

class BaseObject;
class GUIElement;
class RebarData;
class Shape3D;
class TextBatch;
class walkingReinforcement;

struct SelectionSet {
    // Sub-selection kinds beside the type flags.
    static constexpr int32_t kRebarParts = 0x1000000, kTrussParts = 0x2000000, kOutlineLines = 0x4000000,
                             kLabels = 0x8000000;
    // Copies of a set share these maps until one of them is changed.
    using BarParts = PartIndexMap<RebarData>;
    using TrussParts = PartIndexMap<walkingReinforcement>;
    using LineParts = PartIndexMap<Shape3D>;


    SelectionSet() = default;
    SelectionSet(const SelectionSet&) = default;
    SelectionSet& operator=(const SelectionSet&) = default;
    // Leaves the source empty (lists, maps and pointers); the three ints are copied.
    SelectionSet(SelectionSet&& source) noexcept;
    SelectionSet& operator=(SelectionSet&& source) noexcept;

    // Sorts objects and labels by address, drops duplicates and nulls; sorts index lists.
    void normalise();
    // Same content element by element (meaningful between normalised sets).
    bool equals(const SelectionSet& other) const;
    // (this minus other, this and other); sorts this set first; other must be sorted.
    std::pair<SelectionSet, SelectionSet> split(const SelectionSet& other);
    // Number of items removed.
    int removeKinds(int32_t mask);
    int keepKinds(int32_t mask);
    int removeOwnerless();
    // Drops whole bar groups that are also selected through their parts, removed and null
    // objects.
    void dropBarGroupsWithParts();
    // Drops the objects shown by selected views, and their owners.
    void dropViewedObjects();
    void clear();

    std::vector<std::shared_ptr<BaseObject>> objects;
    std::vector<std::shared_ptr<TextBatch>> labels;
    std::shared_ptr<GUIElement> focusedElement;
    BarParts rebarParts;
    TrussParts trussParts;
    LineParts outlineLines;
    std::shared_ptr<BaseObject> hoveredObject;
    std::shared_ptr<GUIElement> hoveredElement;
    std::shared_ptr<RebarData> hoveredRebar;
    int32_t hoveredRebarIndex = 0;
    std::shared_ptr<walkingReinforcement> hoveredTruss;
    int32_t hoveredTrussIndex = 0;
    std::shared_ptr<Shape3D> hoveredShape;
    int32_t hoveredLineIndex = -1;
};

}  // namespace zel
