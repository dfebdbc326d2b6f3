// Placing reverse models on positions of the structural model and the working lists of the
// automatic matching (RevModelPlacement.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class DwgDraw_SingleSubPlate;

// A position the automatic matching may give a sheet: its qualified name, its plan extents
// (larger first) and the object, null once a sheet has taken it.
struct PositionCandidate {
    std::string name;
    float larger = 0, smaller = 0;
    BaseObject* object = nullptr;
};

// A sheet waiting for a position, with the plan extents of its model or component.
struct PendingSheet {
    BaseObject* matched = nullptr;
    float larger = 0, smaller = 0;
    DwgDraw_SingleSubPlate* sheet = nullptr;
};

// Moves and turns the sheet's reverse model onto the position (long edges agreeing, corner
// centres 1 mm apart upwards), links it in the sheet and marks both. Nothing for a null
// position, a sheet without model, a stair part that is no flight, or a position whose corners
// are not defined (a slab region without exactly one panel, other kinds). Records no undo.
void placeRevModelOnPosition(DwgDraw_SingleSubPlate& sheet, BaseObject* position);
// The four top corners of a position in world coordinates (through the owners' node poses) and
// its size vector; false for kinds without defined corners.
bool positionCorners(BaseObject& position, std::array<VORN::Vector3, 4>& corners, VORN::Vector3& size);
// The point given in the object's frame carried up through the object and all its owners.
VORN::Vector3 toWorldThroughOwners(const BaseObject& object, VORN::Vector3 point);
// The model types whose state bit 0x10000 marks the matched state.
bool reverseModelMarksMatch(uint32_t typeFlag);

// A candidate with the qualified name of the object and the x and z extents of the mesh box of
// meshOwner (the object itself, or a flight's own mesh).
void addBoxCandidate(std::vector<PositionCandidate>& list, BaseObject& object, BaseObject& meshOwner);
// Candidate indexes by name, each list in candidate order.
using CandidateNameIndex = std::unordered_map<std::string, std::vector<size_t>>;
// One name pass: strict takes the name-equal candidate of the closest size within 0.03 on both
// extents; lenient does the same for sheets with a length and a width, and otherwise the last
// name-equal candidate. With an index only the candidates of the sheet's name are looked at;
// without, every candidate is tested (the same choices).
void matchPendingSheetsByName(std::vector<PendingSheet>& pending, std::vector<PositionCandidate>& candidates,
                              bool strict, const CandidateNameIndex* index);
// The size-only pass over all available candidates.
void matchPendingSheetsBySize(std::vector<PendingSheet>& pending, std::vector<PositionCandidate>& candidates);
// The three passes in order: strict names, sizes, lenient names; the name passes through a name
// index unless literal is set.
void decidePositionMatches(std::vector<PendingSheet>& pending, std::vector<PositionCandidate>& candidates,
                           bool literal = false);

}  // namespace zel
