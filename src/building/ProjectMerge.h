// The hand-over of a merged project: the chosen floors of a second building record (a project
// loaded beside the current one) give their members, recognition results and reference-drawing
// content to floors of the current building, displaced in plan by one offset. The merge dialog
// checks the floor choice and computes the offset with the helpers below, then hands over; the
// source record is removed by the caller afterwards with whatever is left in it.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

struct BuildingRecord;

// What a merge takes over: member kinds, the reference drawings' entities and their texts.
struct MergeKinds {
    bool plates = false;
    bool beams = false;
    bool columns = false;
    bool walls = false;
    bool stairs = false;
    bool referenceDrawing = false;
    bool referenceTexts = false;
};

// Whether a child of that type flag is merged with these kinds: columns 0x2000; wall meshes,
// prefabricated and 2D walls 0x4000, 0x8000, 0x10000; beams 0x200; slab regions 0x80000; stairs
// 0x100. Other children never move.
bool isMergedKind(uint32_t typeFlag, const MergeKinds& kinds);

// The floor choice: entry j is the source floor merged into target floor j; a value outside
// 0..sourceFloorCount-1 (the dialog's "未选择" is sourceFloorCount) chooses none.
enum class MergeChoiceCheck { Ok, NoFloorChosen, FloorChosenTwice };
MergeChoiceCheck checkMergeChoice(const std::vector<int>& choice, int sourceFloorCount);

// The plan displacement that brings base point 1 (picked in the imported model, which lies
// shifted beside the current one) onto base point 2: x and z of (p2 - p1 + shift), height 0.
VORN::Vector3 mergeOffset(const VORN::Vector3& basePoint1, const VORN::Vector3& basePoint2,
                          const VORN::Vector3& shift);

// Hands the chosen floors over, row by row (entry j of `choice` feeds target floor j; rows past
// the target's floors are ignored). Each merged member, recognition result (with its display
// model), reference-drawing entity and text ends exactly `offset` away from where it was in its
// floor; nothing is recorded for undo. Slab regions that followed their old floor's settings get
// a copy of them when the two floors' settings differ. Returns the number of members moved.
// The choice must have passed checkMergeChoice.
int handOverMergedFloors(BuildingRecord& source, BuildingRecord& target, const std::vector<int>& choice,
                         const MergeKinds& kinds, const VORN::Vector3& offset);

}  // namespace zel
