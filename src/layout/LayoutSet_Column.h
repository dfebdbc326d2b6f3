// Sheet layout of a precast column (kind 2): elevations, top and bottom views, sections, hoop
// details, column detail, axonometric view, location plan, legend and tables.
#pragma once

#include "layout/LayoutSet_Base.h"

namespace zel {

class LayoutSet_Column : public LayoutSet_Base {
public:
    // Draw-area indices (stored order, editor item numbers, undo codes).
    enum undoType {
        FaceBLower = 0,
        TopView = 1,
        BottomView = 2,
        Section1 = 3,
        Section2 = 4,
        HoopDetail = 5,
        HoopDetailSleeve = 6,
        ColumnDetail = 7,
        FaceBUpper = 8,
        FaceHLeft = 9,
        FaceHRight = 10,
        Section3 = 11,
        Section4 = 12,
        AxonometricView = 13,
        LocationPlan = 14,
        Legend = 15,
        Tables = 16,
        AreaCount = 17,
    };

    LayoutSet_Column(const std::string& setName, const LayoutRect& sheet, float setScale);

    int getKind() const override { return 2; }
    // Base record, then from 327 switches 0-7 (one run), from 483 switch 8; nothing is switched
    // off for older records.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    void arrangeDefaultAreas() override;
    void recordAreaUndo(UndoBase*& group, int code) override;
    std::shared_ptr<LayoutSet_Base> clone() const override;
};

}  // namespace zel
