// The walk over the members of the current building that the catalogue and the numbering read
// the model through: the members' identification records for the component numbering, their
// numbers and names for the numbering checks, and the members that use a settings record by
// name (whether a name is used, rebuilding the users of an edited record, renaming). The object
// manager installs one for its lifetime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "building/NumberingChecks.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibraryUsers.h"

namespace zel {

class BaseObject;
class ObjectManager;

class BuildingMembers : public NumberingMemberSource, public NumberingCheckSource, public PropertyLibraryUsers {
public:
    explicit BuildingMembers(ObjectManager& manager) : manager_(manager) {}

    // ---- Component numbering -------------------------------------------------------------------
    std::vector<int32_t> floorIds() override;
    // Prefabricated columns (0x2000), prefabricated walls (0x8000), the flights of every stair
    // (0x400) and the panels of the slab regions split into panels (0x100000, the coarse flag
    // leaving out openings, trusses and bars); kinds whose members cannot describe themselves
    // yet give nothing.
    std::vector<NumberingMember> members(int32_t floorId, uint32_t typeFlag, bool coarse) override;

    // ---- Numbering checks ------------------------------------------------------------------------
    uint32_t numberingSettings() override;
    std::vector<NumberingCheckFloor> floors(uint32_t typeFlag) override;

    // ---- Users of settings records -------------------------------------------------------------
    // Column details (6), grout sleeves (1), lifting rings (5) and cable boxes (2); cable boxes
    // (2) and water stops (3) in the outlines of slab panels; of walls the lifting ring, the
    // sleeves of the body parts, the built-in item types (0) and cable boxes.
    bool isNameInUse(int kind, const std::string& name) override;
    void refreshUsers(int kind, const std::string& name) override;
    // Plan notations and beam built-ins in one walk over the beams; the other kinds by name.
    std::unordered_set<std::string> namesInUse(int kind, const std::vector<std::string>& candidates) override;
    // Water stops: the panel outlines of item kind 4 naming the type. Cable boxes: the panel
    // outlines of item kind 3, the boxes of beams and columns, and the wall boxes (unlinked
    // first) with the hand holes left without links.
    void removeTypeUses(int kind, const std::string& name) override;
    void renameReferences(int kind, const std::string& oldName, const std::string& newName) override;

private:
    ObjectManager& manager_;
};

}  // namespace zel
