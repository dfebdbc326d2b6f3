// A wall body part of a segment (kind 16): vertical bars, hoops and ties of the wall between its
// edge members.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_flatHoopSetting;
class subwall_flatSetting2;
class RebarData;

class subwall_flat : public subwall_base {
public:
    subwall_flat();
    ~subwall_flat() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // Leaves out the hoop at the sleeve-top level and the truss bars.
    float getRebarWeight() const override;
    // The settings dialog's edit: takes both records (undoable); false when nothing changed or
    // without a wall. Without recordWallRegeneration the caller records the raise of the wall's
    // regeneration flag for undo and redo (once for an edit of many parts).
    bool applySettings(const subwall_flatHoopSetting& hoop, const subwall_flatSetting2& flat, UndoBase*& group,
                       PartUndoForm form = PartUndoForm::Bytes, bool recordWallRegeneration = true);
    // Vertical bars, edge bars, hoops, tie bars and truss bars, in this order.
    void generateRebars() override;

    // Distance from the wall mid-plane to the face bar line of the body (0 without a wall); a
    // short body beside edge members takes theirs.
    float faceBarOffset() const;
    // The vertical-bar stage (once per raise of its flag): staggered rows for wall types 0 and 2,
    // zoned rows for types 1 and 3.
    void updateVerticalBars();
    // The edge-bar stage: the bars at the free ends for wall types 0 and 2, none otherwise.
    void updateEdgeBars();
    // The hoop stage (runs the vertical and edge-bar stages of the edge members over the body).
    void updateHoops();
    // The tie-bar stage.
    void updateTieBars();
    // The truss bars of a truss composite wall.
    void updateTrussBars();
    // Mirrors the vertical bars and hoops along the body's length.
    void mirrorRebars() override;

    RebarBatch* ve = nullptr;   // "[ve]" normal vertical bars
    RebarBatch* veb = nullptr;  // "[veb]" bold vertical bars
    RebarBatch* vee = nullptr;  // "[vee]" vertical edge bars
    RebarBatch* ho = nullptr;   // "[ho]" hoops
    RebarBatch* hi = nullptr;   // "[hi]" hoop at the sleeve-top level
    RebarBatch* hoa = nullptr;  // "[hoa]" hoops around the anchor devices
    RebarBatch* sh = nullptr;   // "[sh]" tie bars
    RebarBatch* sha = nullptr;  // "[sha]" tie bars, second group
    RebarBatch* wk = nullptr;   // "[wk]" truss bars
    std::shared_ptr<subwall_flatHoopSetting> hoopSetting;
    std::shared_ptr<subwall_flatSetting2> flatSetting;
    // Kept with the part, never stored and read by nothing here.
    float spareValueA = -1.0f, spareValueB = -1.0f;
    int32_t spareCount = 0;

private:
    void captureOwnSettings(WallPartSettingsState& state) const override;
    void restoreOwnSettings(const WallPartSettingsState& state) override;
    void layoutStaggeredBars();
    void layoutZonedBars();
    void layoutEdgeBars();
    // Truss composite walls: the hoops' legs that cross a hand hole are cut and bent inwards
    // around it (with an added bar beside it when asked).
    void bendHoopsAroundItems(const std::vector<std::shared_ptr<RebarData>>& hoops);
};

// How far the bar line of an adjacent edge member reaches into (or away from) a wall body: the
// distance from the member's end (atEnd) or start to its nearest vertical bar line; 0 for none.
float neighbourBarOffset(const subwall_base* member, bool atEnd);

class AnchorPlate;
// Mirrors an anchor device along a part of the given length (position x -> length - x) and its
// port bars (their vertices' x negated).
void mirrorAnchorDevice(AnchorPlate& device, float length);

}  // namespace zel
