// The floor-range statistics of slab panels ("statistics.layout"): counts the panels of the
// prefabricated slab regions that are identical under the chosen features and tolerance on the
// floors of a typed range, lists the groups, and hands the same setting to the drawing
// management dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_DraftManage;
class TreeView_Container;
class TreeView_Item;

// A range text read: the sorted floor numbers, or the message that refuses it.
struct FloorRangeResult {
    std::vector<int> floors;
    std::string error;  // empty when the text is sound
};

// Groups separated by blanks or semicolons, each one floor number (1..64) or two joined by one
// "-" (either order).
FloorRangeResult parseFloorRanges(std::string_view text);
// The first number of the text (its leading digits); false when it does not begin with one or
// the number does not fit an int.
bool firstRangeNumber(std::string_view text, int& out);

class GUI_Statistics : public GUI_Base {
public:
    static constexpr const char* kLayout = "statistics.layout";
    static constexpr uint64_t kAllFloors = ~uint64_t(0);

    struct ResultRow {
        TreeView_Item* item = nullptr;
        std::vector<uint32_t> panels;  // records of the group
    };

    GUI_Statistics();
    ~GUI_Statistics() override;

    void refresh() override;
    void setVisible(bool show) override;

    // The statistics run of the button; false when refused (message shown).
    bool runStatistics();
    // The hand-over of the button; false when refused or already there.
    bool handOverSetting();
    // The floor mask of a range text (bit n-1 per floor n), all floors for a text beginning with
    // 0; false and a message when refused.
    bool floorMaskOf(const std::string& text, uint64_t& mask);
    // One result row's text: "a x b", padding, "(count)".
    static std::string groupText(int first, int second, size_t count);

    bool onFeatureToggled(const CEGUI::EventArgs& args);
    bool onRangeAccepted(const CEGUI::EventArgs& args);
    bool onButtonClicked(const CEGUI::EventArgs& args);

    CEGUI::Window* content(const char* name) const;
    int tolerance() const;

    uint32_t featureMask = 1;
    uint64_t floorMask = 0;
    std::vector<ResultRow> resultRows;
    std::unique_ptr<TreeView_Container> list;
    // The drawing management dialog the setting goes to (the main window's).
    GUI_DraftManage* draftManage = nullptr;
    // Message boxes (title, text); tests replace it.
    std::function<void(const std::string& text, const std::string& title)> tell;
    int panelCount = 0;
    int groupCount = 0;
};

}  // namespace zel
