// What the link parts over and under an opening share: their six bar groups and their link
// settings record. The two kinds differ only in their kind number. Consecutive segments headed
// by link parts form a run; the run's first link part (its leader) builds the concrete and every
// bar of the run, the others show nothing and hold no bars.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_linkSetting2;

// A piece (a, b) of a line cut by the opening rectangles {x0, y0, x1, y1} (left, sill, right,
// head). The line runs from `from` to `to` along x (alongX) or y, at the cross position p. A
// rectangle concerns the line when p lies strictly inside its cross range widened by
// tolerance - 0.0005; its edges strictly inside the line split it, and pieces whose midpoint lies
// in a splitting rectangle (edges included) or shorter than minLength are dropped. A line that a
// concerning rectangle covers from end to end gives no piece.
std::vector<std::pair<float, float>> splitLineByOpenings(float from, float to, float p,
                                                         const std::vector<std::array<float, 4>>& rects, bool alongX,
                                                         float minLength, float tolerance);

// Whether the kind is a link kind (256 or 512).
inline bool isLinkKind(int32_t kind) { return ((kind - 256) & ~256) == 0; }

class subwall_link_base : public subwall_base {
public:
    subwall_link_base();
    ~subwall_link_base() override;

    // Marks this part and the run's leader.
    void markRenderDataDirty() override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // The leader builds the concrete of every link part of the run.
    void updateRenderData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // Marks every link part of the run.
    void markBarsDirty() override;
    std::pair<float, float> getBarZone(int mode) const override;
    // The leader lays every bar of the run; any other part empties its groups.
    void generateRebars() override;

    // The settings edit of the wall dialogs (undoable); false without a wall or when the record
    // equals the current one. The run's bars follow the leader's record.
    bool applyLinkSetting(const subwall_linkSetting2& value, UndoBase*& group);

    // Dialog getters.
    int32_t verticalRebar_link_Type() const;
    uint8_t createConRebar() const;
    uint8_t createConRebarRound() const;
    int32_t wallShroudLayout() const;

    // ---- bar stages (each acts once per raise of its flag, on this part's groups) ----
    // Vertical bars and the sill pieces' bars (stage flag 2).
    void updateVerticalBars();
    // Horizontal bars (stage flag 1).
    void updateHorizontalBars();
    // Corner bars, then sill bars (stage flag 3).
    void updateOpeningBars();
    // Tie bars (every call).
    void updateTieBars();

    RebarBatch* verticalBars = nullptr;    // "[ve]"
    RebarBatch* bottomBars = nullptr;      // "[bo]"
    RebarBatch* horizontalBars = nullptr;  // "[hor]"
    RebarBatch* conBars = nullptr;         // "[wc]"
    RebarBatch* conRoundBars = nullptr;    // "[wcr]"
    RebarBatch* shroudBars = nullptr;      // "[sh]"
    std::shared_ptr<subwall_linkSetting2> linkSetting;

private:
    void layCornerBars();
    void laySillBars();
};

}  // namespace zel
