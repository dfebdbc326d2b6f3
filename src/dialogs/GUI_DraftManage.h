// The drawing management dialog ("out_draft_manage.layout"): the grouping settings handed over
// from the statistics dialog (tolerance, compared features, floor range), shown as a list whose
// selected entries can be deleted. The list lives for the program's run only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class TreeView_Container;
class TreeView_Item;

// One grouping setting of identical slab panels for the drawings.
struct StatisticsBunddle {
    int tolerance = 0;
    int featureMask = 0;
    std::string floorRange;  // as typed, e.g. "1-3;5"
};

class GUI_DraftManage : public GUI_Base {
public:
    static constexpr const char* kLayout = "out_draft_manage.layout";

    struct SettingRow {
        TreeView_Item* item = nullptr;
        std::shared_ptr<StatisticsBunddle> setting;
    };

    GUI_DraftManage();
    ~GUI_DraftManage() override;

    // Rebuilds the list from groupingSettings.
    void refresh() override;
    // The main window is about to erase the selected model objects: the selected entries go too.
    void onModelChanging(void* argument) override;
    void setVisible(bool show) override;

    // True when the same setting is there already (nothing added); false when appended. The
    // caller refreshes.
    bool addGroupingSetting(int tolerance, int featureMask, const std::string& floorRange);
    // The compared features' names, each followed by a comma.
    static std::string featureNames(int featureMask);
    // The entry's text: tolerance, features and range on three lines.
    static std::string settingText(const StatisticsBunddle& setting);
    void eraseSelected();
    bool onDeleteClicked(const CEGUI::EventArgs& args);

    std::vector<std::shared_ptr<StatisticsBunddle>> groupingSettings;
    std::vector<SettingRow> settingRows;
    std::unique_ptr<TreeView_Container> list;
};

}  // namespace zel
