// The base of every wall part of a prefabricated wall: a child object of its wall with a kind
// number, a size and a concrete body mesh, and the wall-part operations through which the wall
// drives regeneration, bar generation, bar collection and undo. The part's frame has its origin
// at the part's lower starting corner on the wall's middle plane: x along the wall, y up, z
// across the thickness (the body spans z from -size.z/2 to +size.z/2).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/BaseObject.h"
#include "vorn/core/Vector3.h"
#include "wallpart/ElevationRect.h"

namespace zel {

class MoveableMesh;
class RebarBatch;
class UndoBase;
class Wall_prefab3D;
class subwall_WeightReduce;

// One straight run of bars along a line of the wall frame (merged per line by collectBarLines).
struct ProssableShroudingArea {
    float cross = 0.0f;           // the coordinate across the run (y of a horizontal run, x of a vertical one)
    float first = 0.0f, last = 0.0f;  // extent along the run
    float depthFirst = 0.0f, depthLast = 0.0f;  // smaller and larger depth (z)
    float radius = 0.0f;
};

// A tie bar of a part in the wall frame.
struct ShroudingData {
    VORN::Vector3 start = VORN::Vector3::ZERO, end = VORN::Vector3::ZERO;
    float radius = 0.0f;
};

class subwall_base : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x1000;
    // Kind numbers.
    static constexpr int32_t kBase = 0, kBeam = 1, kOutside = 2, kWarm = 4, kAllMerged = 8, kFlat = 16,
                             kEndpoint = 32, kLinkTop = 256, kLinkBottom = 512, kWindowPlateBottom = 4096,
                             kWindowPlateTop = 8192, kWindowPlateSide = 0x40000;

    subwall_base();
    ~subwall_base() override;

    // ---- BaseObject operations ----
    void regenerate() override;
    float getVolume() override;
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    // ---- wall-part operations ----
    // Appends the part's bar groups (slot order, empty slots included for the kinds that say so).
    virtual void collectRebarBatches(std::vector<RebarBatch*>& out) const;
    virtual void markBarsDirty();
    virtual ElevationRect getElevationRect() const;
    virtual float getRebarWeight() const;
    // Two depths (f, e) of the bar layers in the part's frame (see the bar queries).
    virtual std::pair<float, float> getBarZone(bool vertical) const;
    // Appends the bar runs of the part, in the wall frame, merged per line.
    virtual void collectBarLines(std::vector<ProssableShroudingArea>& horizontal,
                                 std::vector<ProssableShroudingArea>& vertical) const;
    virtual void collectShroudingWires(std::vector<ShroudingData>& out) const;
    virtual void mirrorRebars();
    virtual void updateDimensions(const VORN::Vector3& position, bool flag);
    // Records the part's state for undo into the group slot.
    virtual void makeStateUndo(std::shared_ptr<UndoBase>& group, uint64_t changeMask);
    virtual VORN::Aabb getExtraBounds() const;
    virtual void generateRebars();

    // Negative components become 0; nothing when equal. Marks the part dirty.
    void setSize(const VORN::Vector3& value);
    // -1 beam, -2 outer facing, -3 insulation, -4 no wall, -5 in no segment; else the segment.
    int32_t segmentIndex() const;
    // Live weight-reduction children in child order.
    std::vector<std::shared_ptr<subwall_WeightReduce>> weightReduceBlocks() const;
    // The owning wall, null when gone or not a wall.
    std::shared_ptr<Wall_prefab3D> owningWall() const;
    // Records the part's state text into the undo group slot.
    void recordStateUndo(std::shared_ptr<UndoBase>& group);

    // Neighbour queries of the wall's grout-sleeve choice.
    // The wall-body parts (kind 16) of the previous and next segment of the owning wall.
    std::pair<std::shared_ptr<subwall_base>, std::shared_ptr<subwall_base>> neighbourFlatWalls() const;
    // The owning wall's parts of the kind whose extent along the wall overlaps this part's
    // (tolerance 0.001).
    std::vector<std::shared_ptr<subwall_base>> overlappingSubWallsOfKind(int32_t kind) const;

    uint8_t barsDirty = 1;
    uint8_t stageDirty1 = 1;
    uint8_t stageDirty2 = 1;
    uint8_t stageDirty3 = 1;
    uint8_t stageDirty4 = 1;
    int32_t kind = 0;
    VORN::Vector3 size = VORN::Vector3::ZERO;
    std::shared_ptr<MoveableMesh> bodyMesh;
};

}  // namespace zel
