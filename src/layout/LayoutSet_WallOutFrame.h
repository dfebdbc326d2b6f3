// Sheet layout of a prefabricated wall (kind 3) on a double sheet: the wall's views, connector
// layout, location plan, axonometric view, part list, legend and a second title block on the
// left half; the reinforcement views and the rebar table on the right half.
#pragma once

#include "layout/LayoutSet_Base.h"

namespace zel {

class LayoutSet_WallOutFrame : public LayoutSet_Base {
public:
    // Draw-area indices (stored order, editor item numbers, undo codes).
    enum DrawAreaDef {
        MainView = 0,
        LeftView = 1,
        TopView = 2,
        BottomView = 3,
        RightView = 4,
        SectionView = 5,
        BackView = 6,
        ConnectorLayout = 7,
        LocationPlan = 8,
        AxonometricView = 9,
        EmbeddedPartList = 10,
        Legend = 11,
        LeftTitle = 12,
        LeftScale = 13,
        LeftNumber = 14,
        LeftMouldNumber = 15,
        MainRebarView = 16,
        LargeSectionX = 17,
        SmallSectionX = 18,
        LargeSectionY = 19,
        SmallSectionY = 20,
        OuterLeafRebar = 21,
        RebarTable = 22,
        AreaCount = 23,
    };

    // The sheet given is the whole double sheet.
    LayoutSet_WallOutFrame(const std::string& setName, const LayoutRect& sheet, float setScale);

    int getKind() const override { return 3; }
    // Base record, then from 319 switches 0-5 (one run), from 375 switch 6 (older: off), from
    // 483 switch 7.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    // Also narrows the title texts of the right half and copies them to the left half.
    void arrangeDefaultAreas() override;
    void recordAreaUndo(UndoBase*& group, int code) override;
    std::shared_ptr<LayoutSet_Base> clone() const override;

    // Linked extents (rules as for the other kinds); each returns the last coordinate written.
    float setFrontViewLength(float x);
    float setFrontViewHeight(float x);
    float setOuterViewLength(float x);
    float setOuterViewHeight(float x);
};

}  // namespace zel
