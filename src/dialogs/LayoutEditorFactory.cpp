#include "dialogs/LayoutEditorFactory.h"

#include "dialogs/GUI_LayoutBase.h"
#include "dialogs/SheetKindTable.h"

namespace zel {

namespace {

// A kind's sheet editor driven by the kind's constant table alone: it serves a kind until that
// kind's own editor class exists.
class TableSheetEditor : public GUI_LayoutBase {
public:
    explicit TableSheetEditor(int kind) : kind_(kind) {}
    int getMemberKind() const override { return kind_; }
    void createKindPanel() override { createKindPanelFromTable(); }
    int getViewCount() const override { return kindTable() ? kindTable()->viewCount : 0; }
    void applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view) override
    {
        applyViewFrameFromTable(area, group, set, view);
    }
    void applyTextFrame(const LayoutRect& before, const LayoutRect& after, UndoBase*& group, LayoutSet_Base& set,
                        int textFrame) override
    {
        applyTextFrameFromTable(before, after, group, set, textFrame);
    }
    bool onOptionToggled(const CEGUI::EventArgs& args) override { return optionToggledFromTable(args); }
    void labelViewFrames() override { labelViewFramesFromTable(); }
    void refreshOptions() override { refreshOptionsFromTable(); }
    void decorateViewFrame(LayoutRow&, LayoutSet_Base&, int, float, float, float, float) override {}

private:
    int kind_;
};

}  // namespace

std::unique_ptr<GUI_LayoutBase> makeSheetLayoutEditor(int kind)
{
    if (kind < 0 || kind > 4)
        return nullptr;
    return std::make_unique<TableSheetEditor>(kind);
}

std::unique_ptr<GUI_Base> makeContentsEditor() { return nullptr; }

}  // namespace zel
