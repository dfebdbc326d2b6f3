// Sheet layout of a precast stair flight (kind 4): plan and bottom views with and without bars,
// elevation, sections, axonometric view and tables. Three groups of views keep common extents.
#pragma once

#include "layout/LayoutSet_Base.h"

namespace zel {

class LayoutSet_SubStair : public LayoutSet_Base {
public:
    // Draw-area indices (stored order, editor item numbers, undo codes).
    enum DrawAreaDef {
        PlanView = 0,
        PlanRebarView = 1,
        BottomView = 2,
        BottomRebarView = 3,
        Section1 = 4,
        Section2 = 5,
        Elevation3 = 6,
        Section4 = 7,
        Section5 = 8,
        Section6 = 9,
        MainSectionRebar1 = 10,
        MainSectionRebar2 = 11,
        AxonometricView = 12,
        Tables = 13,
        AreaCount = 14,
    };

    LayoutSet_SubStair(const std::string& setName, const LayoutRect& sheet, float setScale);

    int getKind() const override { return 4; }
    // Base record, then switches 0-5 (one run), from 483 switch 6.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    void arrangeDefaultAreas() override;
    void recordAreaUndo(UndoBase*& group, int code) override;
    std::shared_ptr<LayoutSet_Base> clone() const override;

    // Linked extents: the length setters set the width (or, turned, the height) of every area of
    // the group, the width setters the other extent; left and top edges stay. Each returns the
    // last coordinate written.
    float setPlanViewLength(float x);
    float setPlanViewWidth(float x);
    float setBottomViewLength(float x);
    float setBottomViewWidth(float x);
    float setSectionLength(float x);
    float setSectionWidth(float x);
};

}  // namespace zel
