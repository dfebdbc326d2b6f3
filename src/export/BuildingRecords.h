// The member records of the building file: one finished FlatBuffers buffer per exported member
// (building.fbs), rooted at SlabPanel for slab panels and Component for walls, stair flights,
// beams and columns. The values of a record are gathered first (the *Values structs below), then
// written by writeSlabPanelRecord / writeComponentRecord into a builder of its own. Zero values
// are left out of the buffer (defaults are not forced), so a reader sees them as absent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flatbuffers {
class FlatBufferBuilder;
}

namespace zel {

// Grade and type tables of the record texts; an index outside a table gives the empty string.
std::string recordSteelGradeText(int index);
std::string recordConcreteGradeText(int index);
std::string recordTrussTypeText(int index);

// A member's identifier text: its id in lower-case hexadecimal without prefix or leading zeros.
std::string idText(uint64_t id);
// The same written into out (its storage kept: a text of 16 digits is longer than a string holds
// in place).
void idTextInto(uint64_t id, std::string& out);
// The same text through printf's formatting (the first form).
std::string idTextByFormat(uint64_t id);

struct RecordVec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct RecordBox {
    RecordVec4 centre, halfSize;  // w of both left 0 (absent)
};

struct MemberInfoValues {
    std::string floorText;
    int32_t startFloor = 0;
    float thickness = 0;
    float volumeNet = 0, volumeGross = 0, volumeNetLarge = 0, volumeGross2 = 0;
    float outerArea = 0, netArea = 0;
    std::string idText;
    RecordBox box;
    std::string concreteGrade;
    std::vector<uint32_t> identity;
    float concreteVolume = 0;
};

struct OutlineLineValues {
    uint8_t kind = 0;  // 0 outline or opening, 1 cable box, 2 water stop
    std::vector<RecordVec4> points;
    float length = 0;
    std::string itemName, material;  // written for kinds 1 and 2 only
    int32_t cableBoxHeight = 0, cableBoxSizeA = 0, cableBoxSizeB = 0, cableBoxValue5 = 0, cableBoxValue4 = 0;
    int32_t waterStopSize = 0;
};

struct TrussItemValues {
    float length = 0;
    std::string specName;
    // How many times the list refers to the one written item.
    int32_t repeat = 1;
};

struct RebarItemValues {
    int32_t kind = 0;
    int32_t lineIndex = 0;
    float weight = 0;
    std::string name, grade;
    int32_t count = 0;
    int32_t label = 0;
    float length = 0, diameter = 0;
    std::string specText;
};

struct NameCountValues {
    std::string name;
    int32_t count = 0;
};

struct PartItemValues {
    int32_t code = 0;
    std::string name;
    int32_t count = 0;
    std::string description;
};

struct SlabPanelValues {
    MemberInfoValues info;
    bool hasOutline = true;  // reverse models write no outline
    std::vector<OutlineLineValues> outline;
    std::string name, trussSpec, steelGrade, trussChordGradeA, trussWebGrade, trussChordGradeB;
    float width = 0, length = 0;
    int32_t cableBoxCount = 0, waterStopCount = 0;
    bool rebarIsExEarthquake = false;
    int32_t trussCount = 0;
    std::vector<TrussItemValues> trusses;
    std::vector<RebarItemValues> rebars;
    int32_t outlineLabel = 0;
    int32_t stiffenerLength = 0;
    std::vector<NameCountValues> cableBoxTypes;  // waterStopTypes is always an empty list
};

struct ComponentValues {
    MemberInfoValues info;
    std::string name, steelGrade;
    std::vector<RebarItemValues> rebars;
    std::vector<NameCountValues> itemTypes;
    bool hasItemTypes2 = true;  // walls leave the second list out; the others write it empty
    std::vector<PartItemValues> parts;
};

// Builds the record into the (fresh) builder and finishes it without file identifier; returns
// the root offset.
uint32_t writeSlabPanelRecord(flatbuffers::FlatBufferBuilder& builder, const SlabPanelValues& values);
uint32_t writeComponentRecord(flatbuffers::FlatBufferBuilder& builder, const ComponentValues& values);

// A builder as every record gets one: 1024 bytes to start with, defaults not forced.
std::unique_ptr<flatbuffers::FlatBufferBuilder> makeRecordBuilder();
// The same with room for `initialSize` bytes to start with (the record's bytes do not depend on it).
std::unique_ptr<flatbuffers::FlatBufferBuilder> makeRecordBuilder(size_t initialSize);

// Counts names in ascending byte order of the names.
std::vector<NameCountValues> countByName(const std::vector<std::pair<std::string, int32_t>>& items);
// The same through a map of the names (the first form).
std::vector<NameCountValues> countByNameByMap(const std::vector<std::pair<std::string, int32_t>>& items);
// countByName into out, whose entries and their texts keep their storage (every entry is written
// again; out ends with the counted names alone).
void countByNameInto(const std::vector<std::pair<std::string, int32_t>>& items, std::vector<NameCountValues>& out);

// The finished bytes of a record copied out of the builder it was finished in (the builder is
// then free for the next record): in memory of its own (own), or in a block of a
// FinishedRecordCopier, which the bytes must not outlive.
struct FinishedRecordCopy {
    std::unique_ptr<uint8_t[]> own;
    const uint8_t* bytes = nullptr;  // 16-byte aligned
    size_t size = 0;
};
// A copy in memory of its own.
FinishedRecordCopy copyFinishedRecord(const flatbuffers::FlatBufferBuilder& finished);

// Copies finished records one after another into blocks it holds: one allocation for many
// records, their bytes side by side. A record too large for a block's share gets a block of its
// own. The blocks go to a record set with BuildingRecordSet::keepCopyBlocks.
class FinishedRecordCopier {
public:
    FinishedRecordCopy copy(const flatbuffers::FlatBufferBuilder& finished);

    static constexpr size_t kBlockSize = size_t(64) << 10;
    // How far past a copy the block is fetched ahead for the next copies.
    static constexpr size_t kCopyAhead = 2048;

private:
    friend struct BuildingRecordSet;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint8_t* block_ = nullptr;    // the block records are copied into, none yet
    size_t used_ = kBlockSize;    // bytes of block_ taken (all while there is none)
};

// The finished records of a building, by member kind.
struct BuildingRecordSet {
    enum Kind : int { kSlabPanels, kWalls, kStairs, kColumns, kBeams, kKindCount };
    struct KindLists {
        std::vector<uint32_t> offsets;
        std::vector<std::string> names;
        // Record i's bytes: those of builders[i], or of copies[i] where builders[i] is null (the
        // copies list ends with the last copied record).
        std::vector<std::unique_ptr<flatbuffers::FlatBufferBuilder>> builders;
        std::vector<FinishedRecordCopy> copies;
    };
    std::array<KindLists, kKindCount> kinds;
    std::vector<std::unique_ptr<uint8_t[]>> copyBlocks;  // of copied records

    BuildingRecordSet();
    ~BuildingRecordSet();
    BuildingRecordSet(BuildingRecordSet&&) noexcept;
    BuildingRecordSet& operator=(BuildingRecordSet&&) noexcept;

    // Appends a record: a new builder filled and finished by write (which returns the root
    // offset), its root offset and its name.
    void add(Kind kind, const std::string& name, const std::function<uint32_t(flatbuffers::FlatBufferBuilder&)>& write);
    // Appends a record written and finished beforehand into a builder of makeRecordBuilder's.
    void addBuilt(Kind kind, std::string name, std::unique_ptr<flatbuffers::FlatBufferBuilder> builder, uint32_t root);
    // Appends a record whose finished bytes were copied out of their builder (a copier's copy:
    // its blocks kept here by keepCopyBlocks).
    void addCopied(Kind kind, std::string name, FinishedRecordCopy copy, uint32_t root);
    // Takes over the blocks of the copier's copies (the copier starts new ones).
    void keepCopyBlocks(FinishedRecordCopier& copier);
    // The finished bytes of record i of a kind.
    const uint8_t* data(Kind kind, size_t i) const;
    size_t size(Kind kind, size_t i) const;
};

// A bar sketch picture that reverse models contribute: its bytes and the pair of floats kept with
// it. The package stores picture i as "<10000000 + i>.png".
struct PictureEntry {
    std::vector<uint8_t> bytes;
    std::array<float, 2> values{0, 0};
};
inline constexpr int32_t kPictureNumberBase = 10000000;

}  // namespace zel
