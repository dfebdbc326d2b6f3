// The coupling beam of a prefabricated wall (kind 1, one per wall): the beam over the openings
// along the beam's path, with its longitudinal, waist, stirrup and tie bars.
#pragma once

#include <utility>
#include <vector>

#include "wallpart/subwall_base.h"

namespace zel {

class MultiLine;
class subwall_beamSetting2;

class subwall_beam : public subwall_base {
public:
    subwall_beam();
    ~subwall_beam() override;

    // Sum over the path's pieces of their straight length, times height and thickness.
    float getVolume() override;
    // The beam's concrete along its path (asks the wall to lay the path out when it has none).
    void updateRenderData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // x := L - x for the longitudinal bars' vertices, for the offsets of stirrups and ties.
    void mirrorRebars() override;
    // One state record per group named by the mask bits (0x2000000 bottom ... 0x10000000
    // stirrups and extra stirrups).
    void makeStateUndo(UndoBase*& group, uint64_t changeMask) override;
    // Beam bars, extra band, stirrups, then ties.
    void generateRebars() override;

    // The pieces along which the beam runs (wall-local x), set by the wall's layout. Nothing
    // happens when every vertex lies within 0.001 of the current one.
    void setOutline(const std::shared_ptr<MultiLine>& path);
    // The settings edit of the wall dialogs (undoable); false without a wall or when the record
    // equals the current one.
    bool applySetting(const subwall_beamSetting2& value, UndoBase*& group);

    // ---- bar stages ----
    // Stage 2: bottom, top and waist bars of the beam.
    void layBeamBars();
    // Stage 3: the extra bar band below a window.
    void layExtraBandBars();
    // Stage 1: stirrups and the additional stirrups beside holes (runs the beam-bar stage first).
    void layStirrups();
    // Every call: the tie bars from the tie-grid generator.
    void layTieBars();
    // The length the bottom bars of the beam (band 0) or the extra band (band 1) run past their
    // base point on the left (right = false) or right side; 0 without a wall.
    float extensionLength(bool right, int band) const;
    // The reference height of the extra band.
    float extraBandWindowHeight() const;
    // Stirrup positions along x of one span [a, b].
    std::vector<float> stirrupPositions(float a, float b) const;
    // Additional stirrup positions of one span cut by the holes (left, right), any order.
    std::vector<float> additionalStirrupPositions(float a, float b, std::vector<std::pair<float, float>> holes) const;

    // The shared routine of the beam and the extra band (box: left, top, right, bottom).
    struct LongitudinalInput {
        int32_t wallType = 0;
        float zMin = 0, zMax = 0;
        float left = 0, top = 0, right = 0, bottom = 0;
        int32_t bottomLeftType = 1, bottomRightType = 1, topLeftType = 1, topRightType = 1;
        float rb = 0, rt = 0;
        int32_t bottomCount = 0;
        float minPitch = 0, layerSpacing = 0;
        int32_t topCount = 0;
        float topSpacing = 0;
        float bottomLeftLength = 0, bottomRightLength = 0, topLeftLength = 0, topRightLength = 0;
    };
    void layLongitudinalBars(const LongitudinalInput& in, RebarBatch*& bottomGroup, RebarBatch*& topGroup);

    RebarBatch* bottomBars = nullptr;       // "[bo]"
    RebarBatch* topAndWaistBars = nullptr;  // "[tw]"
    RebarBatch* stirrups = nullptr;         // "[ho]"
    RebarBatch* extraStirrups = nullptr;    // "[aho]"
    RebarBatch* tieBars = nullptr;          // "[sh]"
    RebarBatch* extraBottomBars = nullptr;  // "[ebo]"
    RebarBatch* extraWaistBars = nullptr;   // "[etw]"
    std::shared_ptr<MultiLine> outline;
    std::shared_ptr<subwall_beamSetting2> setting;
};

// Bottom-bar layers across the thickness: counts of the first and second layer for n bars over
// the clear width w at the minimum pitch p. Every bar is kept: a second layer of one bar joins
// the first. `pitchKept` is false when a layer's bars stand closer than p.
struct BottomBarLayers {
    int32_t first = 0, second = 0;
    bool pitchKept = true;
};
BottomBarLayers bottomBarLayers(int32_t n, float w, float p);

}  // namespace zel
