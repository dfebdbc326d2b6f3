// The component record ("spu") of one slab panel, or of a group of identical panels, as the
// production platform's component upload sends it in its "spuList".
#pragma once

#include <string>
#include <vector>

#include "online/PlatformRequest.h"

namespace zel {

class ComponentNumbering;
class subPlate;

// The two hole options of the export dialog, as the volume and weight computations take them.
struct SpuHoleOptions {
    bool includeHoles = false;    // area, volume and weight of the outline alone
    bool largeHolesOnly = false;  // deduct only openings of at least 0.3 m
};

// Fills out (cleared first) for the panel: grouped, the record stands for every panel of the
// group (record indices of the numbering, never empty; its first record gives length and width)
// and names them all in the order of their numbers; otherwise it stands for the panel alone.
// storey is the storey number the record is required on, building the building text.
JsonRecord& makeSlabSpuRecord(subPlate& panel, JsonRecord& out, const ComponentNumbering& numbering,
                              std::vector<uint32_t> group, int storey, std::string building, bool grouped,
                              const SpuHoleOptions& holes = {});

// The panels' qualified names of a group, by their numbers (objectNumber, stable for equal
// numbers), joined by "、"; a name that occurs twice is listed twice.
std::string spuGroupCode(const ComponentNumbering& numbering, const std::vector<uint32_t>& group);

}  // namespace zel
