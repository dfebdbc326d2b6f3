// A slab panel, as far as the reinforcement uses it: its outline with a kind per edge, the slab
// settings that decide truss chord extensions, its regeneration requests and the distance,
// support and obstacle queries along a ray. The panel itself (layout, drawing, records) builds
// on this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <string>

#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "vorn/core/Vector2.h"

namespace zel {

class RebarBatch;

// The slab settings fields the truss geometry reads.
struct PlateSettingView {
    bool bottomChordExtension = false;
    float extensionLength = 0;  // 0 .. 1
    int32_t extensionMode = 0;  // 0: into the support as measured, 1: the fixed length
    int32_t endBarGroup = 0;    // 1: the panel keeps its end bars in a group of their own
    int32_t slabType = 0;       // 2: TC panels of the standard widths 0.6, 0.9 and 1.2 m
    // Bar schedule rows: the steel grade, the value stored after it, and whether the panel gets
    // lifting-ring reinforcement.
    int32_t steelGradeIndex = 2;
    int32_t seismicClassIndex = 2;
    bool liftingRingBars = false;
};

class subPlate : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x100000;

    const uint32_t& getTypeFlag() const override { return typeFlag_; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // The settings in force for the panel (its own, else its slab region's).
    virtual PlateSettingView effectivePlateSetting() const { return setting; }
    const MultiLine& activeOutline() const { return editedOutline.lines.empty() ? baseOutline : editedOutline; }
    // Kind of the outline edge that ends at that vertex: the vertex's whole edge word (1 and 4 for
    // the side kinds, 256 and 1024 for edges cut by openings).
    static int32_t edgeKind(const SingleLine::Vertex& v) { return v.edgeFlags; }

    // Distance along the direction (in XZ) to the first crossing with the outline; 0 when none.
    virtual float outlineDistance(const VORN::Vector3& point, const VORN::Vector3& direction) const;
    // Length by which a bar end at that point, pointing that way, reaches into the support.
    virtual float supportQuery(const VORN::Vector3& point, const VORN::Vector3& direction) const
    {
        (void)point, (void)direction;
        return 0;
    }
    // Whether an object of the panel's floor lies on the ray within the distance; point and
    // direction are world XZ (x, z).
    virtual bool findObstacleAlong(const VORN::Vector2& point, const VORN::Vector2& direction, float distance) const
    {
        (void)point, (void)direction, (void)distance;
        return false;
    }
    // Creates the bar group of that slot when missing; application thread.
    virtual void ensureBarGroup(int32_t slot);
    // ---- Bar avoidance ----
    // Records undo of the panel state the change flag names into the group: 0x10000 the bars of
    // the first main bar group, 0x1000000 those of the second.
    void recordStateUndo(class UndoBase*& group, uint32_t changeFlag);

    // Regeneration requests the panel's regenerate step reads.
    void requestBarRefresh() { barRefresh = bottomBarRefresh = shapeRefresh = true; }

    MultiLine baseOutline, editedOutline;
    PlateSettingView setting;
    // Height given to the outline's points in floor coordinates.
    float level = 0.0f;
    bool barRefresh = false, bottomBarRefresh = false, shapeRefresh = false;
    std::shared_ptr<RebarBatch> endBarGroup;

    // ---- Outline edits of a second reference import --------------------------------------------
    // The panel's outline shape: line 0 the panel edge, further lines cut-outs by line kind (1 hole
    // cutting bars, 2 hole keeping bars, 3 cable box, 4 water stop).
    MultiLine& outlineShape() { return baseOutline; }
    const MultiLine& outlineShape() const { return baseOutline; }
    void requestOpeningsRefresh() { openingsChanged = shapeRefresh = true; }
    void requestSecondOpeningsRefresh() { secondOpeningsChanged = true; }
    // Rebuilds the edge-derived data (the edges cut by openings) from the outline's edge flags.
    void rebuildEdgeData();
    // Outline vertices whose edge is cut by an opening (flags 256 or 1024), in vertex order.
    std::vector<int32_t> openingCutEdges;
    bool openingsChanged = false, secondOpeningsChanged = false, outlineRefresh = false;
    bool bottomBarRequests[3] = {false, false, false};
    bool trussRequests[2] = {false, false};
    bool stiffenerRelayout = false, stiffenerLineRequest = false;
    std::shared_ptr<RebarBatch> stiffenerBarGroup;

    // ---- Code text and numbering state ---------------------------------------------------------
    // The code text of the panel's number without its first three characters (the prefix the
    // floor supplies); the numbering byte is cleared, the name set to the code text, and the
    // regeneration mark and renumber request set.
    void resetCodeText();
    std::string codeText;
    uint8_t numberingByte = 0;
    uint8_t renumberRequest = 0;
    uint8_t regenerateRequested = 0;

    // ---- Plan drawing ---------------------------------------------------------------------------
    // True for a TC panel (slab type 2) whose width across (the Z extent of its base outline)
    // is none of 0.6, 0.9 and 1.2 m within 4e-4.
    bool isNonStandardWidth() const;
    // The module joint lines of a TC panel as point pairs in the panel frame, appended to `out`.
    // This version hands out `moduleJointPoints`, which the joint-line layout fills.
    virtual void tcModuleJointLines(std::vector<VORN::Vector3>& out, bool addMeshFaces) const;
    std::vector<VORN::Vector3> moduleJointPoints;

    // ---- Bar groups by statistics kind ---------------------------------------------------------
    // Groups of statistics kinds 1 to 8 at [kind][0]; kinds 1 and 2 have a second group at
    // [kind][1]. Absent groups are empty.
    std::shared_ptr<RebarBatch> statisticsGroups[9][2];
    // The lifting-ring reinforcement group ("吊环加强筋") and the reinforcement group after it.
    std::shared_ptr<RebarBatch> liftingRingGroup, liftingRingFollowGroup;

    // ---- Clash check ----------------------------------------------------------------------------
    // Set by edits of the panel's bars; the clash checks take the panel's slab region and clear it.
    uint8_t clashPending = 0;

private:
    uint32_t typeFlag_ = kTypeFlag;
};

}  // namespace zel
