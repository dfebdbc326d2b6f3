// Checks of the numbering of one member kind before its components are exported: gaps in the
// number sequence ("不连续") and names borne by more than one component ("有重复"). The export
// builds its question to the user from the two results.
//
// The checks read the building through plain per-floor lists, filled by the member kinds from
// the floors of the current building (a component's effective number, qualified name, group
// number and numbering area); they keep no state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel {

struct NumberingCheckItem {
    int64_t number = -1;         // effectiveNumber of the component
    std::string qualifiedName;
    int64_t groupNumber = -1;    // the identity group written by the component numbering
    int areaIndex = -1;          // numbering area of the kind holding it on its floor, -1 none
    std::string areaCaption;
};

struct NumberingCheckFloor {
    int32_t startFloorNumber = 1;
    int32_t storeyCount = 1;  // storeys the floor layer stands for
    // The floor's numbering prefix texts for the kind: the first, else the second.
    std::string kindPrefix;
    std::string secondKindPrefix;
    std::vector<NumberingCheckItem> items;
};

// Bits of the numbering settings word that the checks read.
inline constexpr uint32_t kNumberingScopeShift = 16;
inline constexpr uint32_t kNumberingSameGroupMayShareName = 0x1000000;
inline constexpr uint32_t kNumberingStairsPerArea = 0x2000000;

// The number a component is checked under: its name read as a decimal number above 0 (-2 when
// the name holds anything else or the value is not above 0 or too large), or, for an empty
// name, its serial number (-1 when it has none).
int64_t effectiveNumber(const std::string& name, int64_t serialNumber);

// Sorts and de-duplicates the list in place; returns the numbers next to gaps, ascending:
// 1, 2, 3, 5, 6, 9 gives 3, 5, 6, 9.
std::vector<int64_t> gapNeighbours(std::vector<int64_t>& numbers);

// "3", or "3-5" for a layer of three storeys starting at 3.
std::string floorText(const NumberingCheckFloor& floor);

using NumberGapReport = std::map<std::string, std::vector<int64_t>>;

// Gap report of one member kind (type flag) over the floors in order, keyed "<floor>F" or
// "<floor>F/<area caption or kind prefix>".
NumberGapReport findNumberGaps(const std::vector<NumberingCheckFloor>& floors, uint32_t settingsWord, uint32_t typeFlag);

// Qualified names borne by more than one component, ascending, each once; with the settings bit
// 0x1000000 components of one group may share a name.
std::vector<std::string> findDuplicateNames(const std::vector<NumberingCheckFloor>& floors, uint32_t settingsWord);

// The object manager's side of the checks: its numbering settings word and, per floor of the
// current building, the components of a kind (panels of every slab region, flights of every
// stair, or the floor's beams, columns or walls).
class NumberingCheckSource {
public:
    virtual ~NumberingCheckSource() = default;
    virtual uint32_t numberingSettings() = 0;
    virtual std::vector<NumberingCheckFloor> floors(uint32_t typeFlag) = 0;
};

// The two checks over the source, for the type flags 0x100/0x400 (stairs), 0x200 (beams),
// 0x2000 (columns), 0x8000 (walls), 0x80000/0x100000 (panels); other types give nothing.
NumberGapReport findNumberGaps(NumberingCheckSource& source, uint32_t typeFlag);
std::vector<std::string> findDuplicateNames(NumberingCheckSource& source, uint32_t typeFlag);

// Both checks from one reading of the source's lists (same types).
struct NumberingReport {
    NumberGapReport gaps;
    std::vector<std::string> duplicates;
};
NumberingReport checkNumbering(NumberingCheckSource& source, uint32_t typeFlag);

}  // namespace zel
