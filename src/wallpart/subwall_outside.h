// The outer facing leaf of a sandwich wall (kind 2, one per wall) with its mesh bars. Its body's
// top and bottom edges are cut into a stepped joint so that the facings of stacked walls
// interlock.
#pragma once

#include <utility>
#include <vector>

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_outsideSetting2;

class subwall_outside : public subwall_base {
public:
    // A rectangle of the facing's frame that bars keep out of: an opening widened by its
    // bay-window plates.
    struct Zone {
        float left = 0, bottom = 0, right = 0, top = 0;
    };

    subwall_outside();
    ~subwall_outside() override;

    void updateRenderData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    // True when read; a damaged record raises LoaderError.
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    void mirrorRebars() override {}
    void generateRebars() override;

    // A settings edit: false, and nothing recorded, when the values equal the facing's; else the
    // facing's state goes into the undo group, the values are taken and the bars laid again.
    bool applySettings(const subwall_outsideSetting2& values, UndoBase*& group);

    // The openings of the wall, widened by their bay-window plates, in the facing's frame.
    std::vector<Zone> openingZones() const;
    // The pieces (a, b) of the line at c (vertical: x = c, else y = c) from low to high that lie
    // outside every zone the line crosses.
    static std::vector<std::pair<float, float>> freeIntervals(const std::vector<Zone>& zones, float c, bool vertical,
                                                              float low, float high);
    // Bar positions from break lines: each gap between two breaks gets its bars centred at the
    // spacing, with equal end gaps.
    static std::vector<float> distribute(const std::vector<float>& breaks, float spacing);
    // Cuts the joint step along the edges where the horizontal faces F meet the outer face B;
    // `top` for the joint at the upper edge.
    void cutJointKey(const std::vector<int>& faces, const std::vector<int>& outerFace, bool top);

    RebarBatch* ve = nullptr;   // "[ve]"
    RebarBatch* hor = nullptr;  // "[hor]"
    RebarBatch* re = nullptr;   // "[re]"
    std::shared_ptr<subwall_outsideSetting2> outsideSetting;

private:
    void addCornerBar(float x, float y, int direction, float zc);
};

}  // namespace zel
