// The window "方案编辑" of the regional prefabrication-rate calculators: a tree of regions and
// their tables on the left, and a scrolling list on the right into which the panels of the
// selected table are put. It owns the calculators, which have no windows of their own, and ties
// their choices to the project through the object manager's records. Application thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_PlanDesign_Ningbo;
class GUI_PlaneDesign_ShangHai;
class GUI_PlaneDesign_ZJ;
class TreeView_Container;
class TreeView_Item;
class Widget_AutoScroll;

// One node of the region tree; copies deeply.
struct RateTableNode {
    int32_t id = 0;
    std::u16string name;
    std::vector<RateTableNode> children;
};

// The three regions and their tables: 1 "浙江"; 2 "宁波" with 3 "装配率", 4 "预制率"; 5 "上海"
// with 6 "修正系数表", 7 "权重系数表".
const std::vector<RateTableNode>& rateTableTree();

class GUI_PlaneDesignTables : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlanDesignTables.layout";
    static constexpr const char* kTitle = "方案编辑";

    GUI_PlaneDesignTables();
    ~GUI_PlaneDesignTables() override;

    // In work phase 4 while shown: refreshes the calculators.
    void refresh() override;
    void onUndoChanged(UndoBase* record) override;

    // Creates the tree on first use and fills it from rateTableTree (nothing selected).
    void buildRegionTree();
    void fillRegionItem(TreeView_Item& item, const RateTableNode& node);
    // Lets wheel and cursor input of a window and all its descendants reach the list, and takes
    // away their maximum sizes.
    static void prepareWindowTree(CEGUI::Window* window);

    // The calculators' choices into the object manager's records (before a save), and the
    // records into the calculators (after an opened project is read).
    void storeRecords();
    void applyRecords();

    TreeView_Container* regionTree() const { return regionTree_.get(); }
    Widget_AutoScroll* tableList() const { return tableList_.get(); }
    GUI_PlaneDesign_ZJ* zhejiangTable() const { return zhejiangTable_.get(); }
    GUI_PlaneDesign_ShangHai* shanghaiTable() const { return shanghaiTable_.get(); }
    GUI_PlanDesign_Ningbo* ningboTable() const { return ningboTable_.get(); }

private:
    void onRegionItemSelected();
    // Out of its parent, prepared, into the list.
    void addToList(CEGUI::Window* window);

    CEGUI::Window* areaWindow_ = nullptr;
    CEGUI::Window* tableWindow_ = nullptr;
    std::unique_ptr<TreeView_Container> regionTree_;
    std::unique_ptr<Widget_AutoScroll> tableList_;
    std::unique_ptr<GUI_PlaneDesign_ShangHai> shanghaiTable_;
    std::unique_ptr<GUI_PlanDesign_Ningbo> ningboTable_;
    std::unique_ptr<GUI_PlaneDesign_ZJ> zhejiangTable_;
};

}  // namespace zel
