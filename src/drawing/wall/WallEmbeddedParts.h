// The embedded parts of a prefabricated wall as the sheet's part table and the building file's
// list both find them: the batch rows (lifting parts, through holes, supports, link bolts,
// opening reinforcement), the grout sleeves and blind holes grouped by size, and the built-in
// items grouped by catalogue type and record.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace zel {

class AnchorPlate;
class RebarBatch;
class Wall_prefab3D;
class WallBuildInProperty;

// Names of the eight built-in catalogue types, by type number.
extern const std::array<const char*, 8> WallBuildInTypeNames;

// "外径:" D "mm,总高度" H "mm" of a sleeve or blind hole: D twice its outer radius, H its size, in
// whole millimetres.
std::string anchorPlateSpecText(const AnchorPlate& plate);
// A value rounded half away from zero as a plain integer text; empty for a value that is not a
// finite number (never converted).
std::string roundedText(double value);

// Plates of the visible flat parts' sleeve group and the visible edge members' two sleeve groups
// by type, each keyed by the outer radius in whole millimetres (the key of the other plates adds
// their type and custom type name, so that different sleeves of one size stay apart).
struct WallSleeveInventory {
    using Plates = std::vector<std::shared_ptr<AnchorPlate>>;
    std::map<int64_t, Plates> full, half, blind;
    std::map<std::tuple<int64_t, int32_t, std::string>, Plates> other;
    // The same other plates by size alone, in the order they were met.
    std::map<int64_t, Plates> otherBySize;
};
WallSleeveInventory collectWallSleeves(const Wall_prefab3D& wall);

// Built-in items with a catalogue record, per type 0..7 the records in order of their first item
// with the item count.
struct WallBuiltInGroup {
    std::shared_ptr<WallBuildInProperty> record;
    int32_t count = 0;
};
using WallBuiltInInventory = std::array<std::vector<WallBuiltInGroup>, 8>;
WallBuiltInInventory collectWallBuiltIns(const Wall_prefab3D& wall);

// The size text of a built-in record of type 1 to 7 (the general box size for type 0), with its
// note appended.
std::string builtInSizeText(const Wall_prefab3D& wall, const WallBuildInProperty& record);

// The texts the part table and the list share.
std::string liftingPartRemark(const Wall_prefab3D& wall);
int32_t liftingPartCount(const Wall_prefab3D& wall);
// "M" diameter ", L=" length of the first link bolt; empty when the group holds no bolt.
std::string linkBoltRemark(const RebarBatch* group);
// Number of bars of the group (all included); 0 for none.
int32_t batchBarCount(const RebarBatch* group);
bool anyThroughHoleSwitch(const Wall_prefab3D& wall);

}  // namespace zel
