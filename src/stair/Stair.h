// A precast stair standing in the stairwell of a floor: flights going up in alternating
// directions with a landing at the top of each, generated from its stairSetting and reused
// across regenerations; its edge holes; reverse-model children it saves and copies with itself.
// Stair.cpp holds the object, the collectors, settings changes and edits; StairRecord.cpp the
// record, copy and load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/BaseObject.h"
#include "stair/EdgeHole.h"
#include "stair/stairSetting.h"
#include "vorn/core/LightweightMutex.h"

namespace zel {

class subStairBase;
class subStairStair;
class subStariPlatform;
struct StairReusePools;

class Stair : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x100;
    static constexpr uint32_t kPartTypeFlag = 0x400;  // flights and landings
    static constexpr uint32_t kReverseModelTypeFlag = 0x40;

    Stair();
    ~Stair() override;

    // ---- Object slots ----------------------------------------------------------------------------
    void copyFrom(BaseObject& source) override;
    bool mirrorGeometry() override;
    void regenerate() override {}
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    // A deleted flight takes every piece of its index with it, in one undo step.
    bool onControlPointDeleted(BaseObject* origin, BaseObject* child, bool restored) override;
    void save(ArchiveWriter& writer) const override;
    // Every file version; raises LoaderError on a short read, returns false only when the
    // reverse-model count is missing.
    bool load(Loader& loader, int32_t version) override;

    // ---- Settings -----------------------------------------------------------------------------------
    const stairSetting& getSetting() const { return setting; }
    // Stores the record and regenerates, flips or only flags what the change needs.
    void applySetting(const stairSetting& value);
    // Rebuilds landings and flights when regeneration is pending.
    void regenerateFromSetting();
    // Whether a flight's active setting names the lifting-ring type.
    bool usesRingType(const std::string& name) const;
    // After the ring type was edited: the flights that name it rebuild their lifting bars.
    void refreshRingTypeUsers(const std::string& name);

    // ---- Parts ------------------------------------------------------------------------------------
    // Live landings / flights in reverse child order, or by flight index when sorted.
    std::vector<subStariPlatform*> collectPlatforms(bool sorted) const;
    std::vector<subStairStair*> collectFlights(bool sorted) const;
    // Kind 0 a landing, 1 a flight (added as children); null for any other kind.
    std::shared_ptr<subStairBase> createPart(int kind);

    // ---- Edits ---------------------------------------------------------------------------------------
    void toggleFlip();
    void rotate180();
    // Refuses holes outside the stairwell or touching a stored one; snaps boundary edges outwards
    // and writes them back.
    bool addEdgeHole(EdgeHole& hole);
    const std::vector<EdgeHole>& getEdgeHoles() const { return edgeHoles; }

    stairSetting setting;
    std::vector<EdgeHole> edgeHoles;
    mutable VORN::LightweightMutex lock;

private:
    friend struct StairReusePools;
    // Puts the parts into pools the caller owns (removed ones restored first).
    void fillPools(StairReusePools& pools);
    // Removes what the pools still hold.
    void drainPools(StairReusePools& pools);
    // Puts the parts (given in stored order) into the child list so that the collectors list
    // them in that order: a saved stair reads back and saves the same bytes.
    void orderPartsAsStored(const std::vector<BaseObject*>& stored);
    std::vector<std::shared_ptr<BaseObject>> reverseModels() const;
    void matchReverseModels(size_t count);
};

}  // namespace zel
