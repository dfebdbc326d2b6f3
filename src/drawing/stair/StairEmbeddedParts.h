// The embedded parts of a precast stair flight as its sheet, lists and rows print them: lifting
// anchors (M1), side lifting anchors or rings (M2), railing holes (D1) and railing plates (M3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class subStairStair;

struct StairEmbeddedPart {
    std::string code;  // "M1", "M2", "D1", "M3"
    int32_t kind = 0;  // building-file kind: 701 M1, 702/703 M2, 704 D1 and M3
    std::string name;  // UTF-8
    int32_t count = 0;
    std::string note;  // UTF-8
};

// Which texts and counts the caller prints.
enum class StairEmbeddedVariant {
    Sheet,     // the sheet's table: M2 names its ring item
    List,      // the building file and the workbook rows
    Batching,  // the batching list: M1 counts the shaped bars of [LS]; D1 and M3 carry the hole note
};

// The flight's entries in the order M1, M2, D1, M3, each only when present. Reads the flight's
// groups, its part settings and the ring-item library; changes nothing.
std::vector<StairEmbeddedPart> listStairEmbeddedParts(const subStairStair& flight, StairEmbeddedVariant variant);

}  // namespace zel
