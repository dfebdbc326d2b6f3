// The common base of a stair's parts, the flight and the landing: part kind and flight index,
// the four end offsets that skew the part's ends across its width, profile and sweep path,
// label and mesh, and the stair's edge holes in the part's frame.
#pragma once

#include <memory>
#include <vector>

#include "model/BaseObject.h"
#include "stair/EdgeHole.h"

namespace zel {

class DynamicRenderable;
class MoveableMesh;
class MultiLine;
class Stair;
class TextBatch;
class stairSetting;

class subStairBase : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x400;

    subStairBase();
    ~subStairBase() override;

    const uint32_t& getTypeFlag() const override;
    int getKindParameter() const override { return subKind; }
    void copyFrom(BaseObject& source) override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // The base only consumes the render-data and spare dirty bytes; the kinds build meshes.
    void updateRenderData() override;
    // The base mask; the overlay pair keeps it only under display bit 0x10, the first main
    // renderable only under 0x400, the second main renderable always.
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    // The object record, the end offsets and (from 299) the flight index; raises LoaderError.
    bool load(Loader& loader, int32_t version) override;

    // The owning stair (null when it is gone) and its settings record.
    std::shared_ptr<Stair> getStair() const;
    const stairSetting* getStairSetting() const;

    // Change of the bottom (top) end offset at depth z from the edge side; 0 without a stair or
    // when the end is not skewed.
    float bottomEndSkewAt(float z) const;
    float topEndSkewAt(float z) const;
    // Width of one piece of this part's flight (the flight width); 0 without a stair.
    float pieceWidth() const;

    // The stair's edge holes that meet the part's mesh bounds, in part coordinates.
    std::vector<EdgeHole> computeCutOuts() const;
    // Cuts a vertical box over each rectangle out of the mesh (solid difference); a cut that
    // fails keeps the mesh as it was for that rectangle. False when the mesh was welded and its
    // normals made by updatePolygonNormals alone (no box could be cut); true when it was left
    // untouched or ends with updateMeshNormals.
    bool cutOutRectangles(MoveableMesh& mesh, const std::vector<EdgeHole>& rectangles) const;
    // The box cut out over a rectangle: its plan, from below the profile to above it; polygons,
    // bounds and polygon normals set. Empty without a profile.
    void cutOutBox(const EdgeHole& rectangle, MoveableMesh& box) const;

    float bottomOffsetShaft = 0;
    float bottomOffsetEdge = 0;
    float topOffsetShaft = 0;
    float topOffsetEdge = 0;
    std::shared_ptr<MultiLine> profile;
    std::shared_ptr<MultiLine> sweepPath;
    std::shared_ptr<TextBatch> labels;
    std::shared_ptr<MoveableMesh> meshData;
    int32_t subKind = 0;  // 0 landing, 1 flight
    int32_t flightIndex = 0;
    std::vector<EdgeHole> cutOuts;

protected:
    // The object manager's display bits; `fallback` without a manager.
    static uint32_t displayBits(uint32_t fallback);
    // Sets the reserved visibility bits of a renderable (null ignored), keeping the others.
    static void setReservedVisibility(DynamicRenderable* renderable, uint32_t value);
    // Writes the part base fields (after the object record).
    void savePartFields(ArchiveWriter& writer) const;
    // Hands the mesh arrays to the collision slots.
    void passMeshToCollision(bool extended);
    // Hangs the label batch under the part's scene node (once).
    void attachLabels();
};

}  // namespace zel
