// A building floor: the owner of the components standing on it. This version holds the floor
// number, storey count, recognised-component store and its children; the floor's body in the
// project file is its children's records keyed by type flag, so floors save, load and merge
// whole while the component kinds come one by one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/BaseObject.h"

namespace zel {

class BPCSearch;
struct BuildingRecord;

class FloorLayer : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x10;

    FloorLayer();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    void setFloorId(int32_t id) { floorId = id; }
    // Shows or hides the merged copies of this floor's repeated storeys.
    void showDuplicateLayers(bool show);

    // The floor's own data: the common record, then per child its type flag and its record as a
    // block. A child whose kind cannot be made here keeps its bytes and writes them back as read.
    void saveBody(ArchiveWriter& writer) const;
    // Raises LoaderError on a damaged body; children read before the fault stay.
    void loadBody(Loader& loader, int32_t version);

    // Numbering affixes this floor gives objects of a kind (by type flag).
    std::string getNumberPrefix(const BaseObject& object) const;
    std::string getNumberSuffix(const BaseObject& object) const;
    void setNumberPrefix(const std::string& prefix, const BaseObject& object);
    void setNumberSuffix(const std::string& suffix, const BaseObject& object);
    std::map<uint32_t, std::string> numberPrefixes;
    std::map<uint32_t, std::string> numberSuffixes;

    // Reference data the modelling stages need: where the floor lies in the reference drawing.
    bool referencePointSet = false;
    bool secondReferencePointSet = false;
    VORN::Vector3 referencePoint{0, 0, 0};
    VORN::Vector3 secondReferencePoint{0, 0, 0};
    bool drawingRangeSet = false;
    bool hasReferencePoint() const { return referencePointSet || secondReferencePointSet; }
    // Marks removed every component of the modelled kinds that is not locked.
    void removeUnlockedComponents();
    void setComponentsLocked(bool locked);
    // The floor's settings and reference data without its components.
    void writeCopyRecord(ArchiveWriter& writer) const;
    void readCopyRecord(Loader& loader);

    int32_t floorId = 0;
    int32_t storeyCount = 1;
    float storeyHeight = 3.0f;
    float elevation = 0.0f;
    std::shared_ptr<BPCSearch> search;
    BuildingRecord* building = nullptr;
    // Records of children of kinds this program cannot make, in their place among the children.
    struct KeptRecord {
        size_t position = 0;
        uint32_t typeFlag = 0;
        std::string bytes;
    };
    std::vector<KeptRecord> keptRecords;
};

// The recognised-component store of a floor layer object (null for other objects).
BPCSearch* floorSearchOf(BaseObject& object);

}  // namespace zel
