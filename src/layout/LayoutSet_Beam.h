// Sheet layout of a precast beam (kind 1): front, rebar and top views, end views, sections,
// legend, tables, location plan and axonometric view.
#pragma once

#include "layout/LayoutSet_Base.h"

namespace zel {

class LayoutSet_Beam : public LayoutSet_Base {
public:
    // Draw-area indices (stored order, editor item numbers, undo codes).
    enum undoType {
        FrontView = 0,
        FrontRebarView = 1,
        TopView = 2,
        LeftView = 3,
        RightView = 4,
        CrossSections = 5,
        LongitudinalSection = 6,
        Legend = 7,
        Tables = 8,
        LocationPlan = 9,
        AxonometricView = 10,
        AreaCount = 11,
    };

    LayoutSet_Beam(const std::string& setName, const LayoutRect& sheet, float setScale);

    int getKind() const override { return 1; }
    // Base record, then from 337 switches 0-6 (one run), from 375 switch 7 (older: off), from
    // 483 switch 8.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    void arrangeDefaultAreas() override;
    void recordAreaUndo(UndoBase*& group, int code) override;
    std::shared_ptr<LayoutSet_Base> clone() const override;
};

}  // namespace zel
