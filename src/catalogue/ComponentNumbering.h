// Numbering of identical precast components. Each member kind describes a component by an
// identification record (IDData); components whose selected value lists agree within a
// tolerance, as placed or reversed, form one group and share a number. Slab panels are numbered
// by a ten-digit key of their dimensions instead, with letter suffixes for groups sharing a key.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel {

class BaseObject;

// Identification record: nineteen value lists. In a merged record every value holds the
// component as placed in its low 16 bits and the component seen reversed in its high 16 bits.
// Lengths are whole millimetres + 32000.
struct IDData {
    std::array<std::vector<uint32_t>, 19> lists;
    uint8_t kind = 0;  // slab panels: 1 two-way, 0 one-way
    uint32_t typeFlag = 0;

    // The identity test on two merged records; every compared list (17 and 18 included when
    // their bits are set) must have equal counts. No name mode.
    bool matches(const IDData& other, uint32_t flags, int tolerance) const;
};

// Fills `out` from the two views of one component: lists 0-9 and 13-18 merged value by value,
// 10-12 left empty; a value only the longer list holds is stored in both halves.
void mergeIDData(IDData& out, const IDData& placed, const IDData& reversed);

// Flag bits of the identity test.
inline constexpr uint32_t kNumberAllLists = 0x33357;
inline constexpr uint32_t kNumberReversedMatches = 0x100000;
inline constexpr uint32_t kNumberNameMode = 0x800000;
inline constexpr uint32_t kNumberNameModeMask = 0xC00000;

// A component as the numbering sees it: the number it carries, and its qualified name.
class NumberedComponent {
public:
    virtual ~NumberedComponent() = default;
    // The identity-group number: group << 16 | suffix, -1 when never numbered.
    virtual int64_t componentNumber() const = 0;
    virtual void setComponentNumber(int64_t number) = 0;
    virtual std::string qualifiedName() const = 0;
    // Index of the numbering area that holds the component on its floor, -1 when none.
    virtual int numberingAreaIndex() const { return -1; }
    // The model object the component stands for, null when it has none.
    virtual BaseObject* memberObject() const { return nullptr; }
};

inline constexpr size_t kComparedListCount = 16;

struct ComponentRecord {
    std::array<uint32_t, kComparedListCount> start{};
    std::array<uint32_t, kComparedListCount> count{};
    int32_t floorId = 0;
    NumberedComponent* component = nullptr;  // not owned
    bool grouped = false;
    uint64_t number = 0;
    uint8_t kind = 0;
    uint32_t typeFlag = 0;
    uint32_t index = 0;
};

// A component and its merged identification record, as a member kind hands it to the numbering.
struct NumberingMember {
    std::shared_ptr<IDData> data;
    std::shared_ptr<NumberedComponent> component;
};

// The members of the current building, per floor, as the member kinds describe them.
class NumberingMemberSource {
public:
    virtual ~NumberingMemberSource() = default;
    // Ids of the building's floors in order, floors flagged removed left out.
    virtual std::vector<int32_t> floorIds() = 0;
    // The components of a kind on a floor in child order: prefabricated beams (0x200), columns
    // (0x2000) and walls (0x8000), the flights of every stair (0x400), the panels of every
    // prefabricated slab region (0x100000, the coarse flag leaving out outline-derived lists).
    virtual std::vector<NumberingMember> members(int32_t floorId, uint32_t typeFlag, bool coarse) = 0;
};

// The source in force; empty until the model installs one (then nothing is collected).
std::shared_ptr<NumberingMemberSource> numberingMemberSource();
void setNumberingMemberSource(std::shared_ptr<NumberingMemberSource> source);

class ComponentNumbering {
public:
    // Clears the store and collects the kind's components of every floor of the building.
    void collectAllFloors(uint32_t typeFlag, bool coarse);
    // Clears the store and collects the kind's components of the given floors, in their order.
    void collectComponents(const std::vector<int32_t>& floorIds, uint32_t typeFlag, bool coarse);

    void clear();
    // Appends a record with the compared lists copied into the value store; returns its index.
    uint32_t addComponent(const IDData& data, NumberedComponent* component, int32_t floorId);

    // First two as-placed values of list 0 (plan extents) / list 16 (layer thicknesses), less
    // 32000; empty when the list holds fewer than two values.
    std::optional<std::array<int, 2>> spanAndWidth(const ComponentRecord& record) const;
    std::optional<std::array<int, 2>> layerThicknesses(const ComponentRecord& record) const;

    // The values of one of the nineteen lists of a record (empty for 10-12).
    std::vector<uint32_t> listValues(const ComponentRecord& record, int list) const;

    std::vector<ComponentRecord> records;
    std::vector<uint32_t> values;
    // Components handed over by the member source, kept alive for the run.
    std::vector<std::shared_ptr<NumberedComponent>> collected;
};

using ComponentGroups = std::vector<std::vector<uint32_t>>;  // record indices

bool recordsIdentical(const ComponentNumbering& store, const ComponentRecord& a, const ComponentRecord& b,
                      uint32_t flags, int tolerance);
// The bit of a floor in the floor masks of the numbering: floorId mod 64 (ids of 64 or more share
// a bit with a lower one; callers that must tell them apart check the records' floor ids).
inline uint64_t numberingFloorBit(int32_t floorId)
{
    return uint64_t{1} << static_cast<unsigned>(((floorId % 64) + 64) % 64);
}

// Groups the records of the floors in the mask (bit floorId mod 64; -1 selects all), each group
// seeded by its first record and joined by the later records identical to the seed. The
// tolerance is clamped to 0..1000.
ComponentGroups groupIdenticalComponents(ComponentNumbering& store, uint32_t flags, uint64_t floorMask, int tolerance);
// The same groups by comparing every record with every later one (what the grouping does when
// names are compared or the plan extents are not).
ComponentGroups groupIdenticalComponentsPairwise(ComponentNumbering& store, uint32_t flags, uint64_t floorMask,
                                                 int tolerance);
// The same groups in the same order for records the caller has put into buckets (buckets[i] of
// record i, one per record) such that records of different buckets are never identical: each
// record is compared only within its bucket. All floors take part.
ComponentGroups groupIdenticalComponentsInBuckets(ComponentNumbering& store, uint32_t flags,
                                                  const std::vector<uint64_t>& buckets, int tolerance);

// The panel key of a record: kind + 1, panel type digit, precast and topping thickness in cm,
// the two plan extents in dm and the two-digit bar code, as one decimal number. Empty when the
// record lacks the values, or when a value is negative or wider than its digits (it would shift
// into the next field and give another panel's code).
std::optional<uint64_t> panelKey(const ComponentNumbering& store, const ComponentRecord& record);

// Result of a numbering run: the components that got no number because their panel key could
// not be formed (reported to the user by the caller).
struct NumberingResult {
    std::vector<NumberedComponent*> unkeyedPanels;
};

// Groups the records and writes the numbers into the components: for slab panels (0x80000,
// 0x100000) key << 16 with letter suffixes 1, 2 ... for groups sharing a key; for other kinds
// the group ordinal << 16.
NumberingResult numberComponentsOfType(ComponentNumbering& store, uint32_t typeFlag, int tolerance, uint32_t flags,
                                       uint64_t floorMask);

// One panel for numberNewPanels: its merged record, the component and its floor id.
struct PanelEntry {
    std::shared_ptr<IDData> data;
    NumberedComponent* component = nullptr;
    int32_t floorId = 0;
};

// Numbers panels made since the last frame: a new panel identical to an existing panel of its
// key takes that panel's number; the others take the next suffixes above the highest in use.
// `existing` are the building's panels (the ones whose key matches are compared).
NumberingResult numberNewPanels(ComponentNumbering& store, const std::vector<PanelEntry>& newPanels,
                                const std::vector<PanelEntry>& existing, uint32_t flags);

// Orders the members of each group (floor, numbering area, qualified name), then the groups by
// their first members.
void sortPanelGroups(const ComponentNumbering& store, ComponentGroups& groups);

// Code text of a panel number: DBS1-67-3924-42, DBD67-3320-02; "\P" before the plan part with
// the line-break flag; letters for a suffix.
std::string formatPanelCode(uint64_t number, bool lineBreak);
// Base-24 letters, least significant first, without l and o: 0 a, 23 z, 24 ab; negative: "".
std::string letterSuffix(int64_t n);

}  // namespace zel
