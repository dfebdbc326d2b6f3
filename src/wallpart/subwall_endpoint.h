// An edge member of a segment (kind 32): vertical bars, edge bars, three hoop groups and two tie
// groups of a wall end or an opening side.
#pragma once

#include <vector>

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_endpointSetting2;
class subwall_flatHoopSetting;
class subwall_mainSetting;

class subwall_endpoint : public subwall_base {
public:
    subwall_endpoint();
    ~subwall_endpoint() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // Edge members record no state of their own here.
    void makeStateUndo(UndoBase*& group, uint64_t changeMask) override;
    // The settings dialog's edit: takes both records (undoable); false when nothing changed or
    // without a wall. Without recordWallRegeneration the caller records the raise of the wall's
    // regeneration flag for undo and redo (once for an edit of many parts).
    bool applySettings(const subwall_flatHoopSetting& hoop, const subwall_endpointSetting2& own, UndoBase*& group,
                       PartUndoForm form = PartUndoForm::Bytes, bool recordWallRegeneration = true);
    // Vertical bars, edge bars and hoops, in this order (each stage once per raise of its flag).
    void generateRebars() override;

    // ---- bar stages: each runs its routine once per markBarsDirty, however many neighbours
    // ask for it; nothing without a wall.
    void verticalBarStage();
    void edgeBarStage();
    // Runs the two stages above when still pending, then the hoops.
    void hoopStage();

    // Distance from the wall's mid-plane to the outer line of the member's vertical bars (0
    // without a wall).
    float faceBarOffset() const;
    // The face offset the layouts use: the neighbouring wall body's when there is one, else the
    // member's own.
    float edgeMemberBarOffset() const;
    // Whether the bars are counted from the far end (x = length).
    bool fromFarEnd() const;
    // The member's bar positions along its length; with `extend`, one more position inside the
    // neighbouring body when the member holds fewer than three.
    std::vector<float> rowPositions(bool extend) const;

    void layoutVerticalBarsTruss();
    void layoutVerticalBarsShear();
    void layoutVerticalBarsCavity();
    void layoutVerticalBarsNonBearing();
    void layoutEdgeBarsShear();
    void layoutEdgeBarsNonBearing();
    void layoutHoopsShear();
    void layoutHoopsCavity();
    void layoutHoopsNonBearing();
    void layoutHoopsTruss();
    // The tie bars of the hoops, from the tie-grid generator, into hoopTies and sleeveTies.
    void layoutTieBars();
    // Mirrors the first six groups along the member's length, then lays the ties again.
    void mirrorRebars() override;
    // Mirrors one group's bars (removed ones included) along the member's length.
    void mirrorBatchAlongLength(RebarBatch* group);

    RebarBatch* verticalBars = nullptr;  // "[ba]"
    RebarBatch* anchorBars = nullptr;    // "[ap]"
    RebarBatch* edgeBars = nullptr;      // "[hoi]"
    RebarBatch* outerHoops = nullptr;    // "[hoo]"
    RebarBatch* upperHoops = nullptr;    // "[hos]"
    RebarBatch* sleeveHoops = nullptr;   // "[sh]"
    RebarBatch* hoopTies = nullptr;      // "[shh]"
    RebarBatch* sleeveTies = nullptr;    // "[veh]"
    std::shared_ptr<subwall_endpointSetting2> setting;
    std::shared_ptr<subwall_flatHoopSetting> hoopSetting;

private:
    void captureOwnSettings(WallPartSettingsState& state) const override;
    void restoreOwnSettings(const WallPartSettingsState& state) override;
    // The non-load-bearing wall's bars with anchor devices: one set per run of segments, laid by
    // the member that heads the run.
    void layoutAnchorBars(const subwall_mainSetting& main, const subwall_flatHoopSetting& hoop,
                          const subwall_endpointSetting2& own, float length, float height, float thickness);
};

}  // namespace zel
