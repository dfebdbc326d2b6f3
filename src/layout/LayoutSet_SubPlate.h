// Sheet layout of a precast slab panel (kind 0): formwork and rebar plans, sections 1-1 and 2-2,
// tables, location sketch, axonometric view and the water/electric plan. The only kind that
// re-arranges itself for a vertical member.
#pragma once

#include "layout/LayoutSet_Base.h"

namespace zel {

class LayoutSet_SubPlate : public LayoutSet_Base {
public:
    // Draw-area indices (stored order, editor item numbers, undo codes).
    enum DrawAreaDef {
        FormworkPlan = 0,
        RebarPlan = 1,
        Section1 = 2,
        Section2 = 3,
        LocationSketch = 4,
        Tables = 5,
        AxonometricView = 6,
        WaterElectricPlan = 7,
        AreaCount = 8,
    };

    LayoutSet_SubPlate(const std::string& setName, const LayoutRect& sheet, float setScale);

    int getKind() const override { return 0; }
    // Base record, then from 198 switches 0-4, from 200 switches 6-9, from 245 switch 5, from
    // 375 switches 10 and 11 (older records switch them off), from 483 switch 12.
    void load(Loader& loader, int32_t version) override;
    // Switches in the order 0-4, 6-9, 5, 10, 11, 12.
    void save(ArchiveWriter& writer) const override;
    void arrangeDefaultAreas() override;
    // After vertical changed: margins of areas 0-3 and all rectangles at the current scale.
    void arrangeForOrientation() override;
    void recordAreaUndo(UndoBase*& group, int code) override;
    std::shared_ptr<LayoutSet_Base> clone() const override;

    // Length rule on areas 0, 1 and 2.
    float setPlanLength(float x);
    // Width rule on areas 0 and 1, length rule on area 3 (cut across the panel).
    float setPlanWidth(float x);

    uint64_t reserved = 0;  // not stored

private:
    void setConstructedMargins();
    // Every rectangle at scale s; plan width from the vertical formula when asked.
    void arrange(float s, bool verticalPlans);
};

}  // namespace zel
