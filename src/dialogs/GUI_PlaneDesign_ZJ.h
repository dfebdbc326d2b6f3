// The Zhejiang assembly-rate calculator: seventeen scored items in three groups (main structure,
// walls, fittings and pipework). A ticked item takes its ratio off the current building (or, for
// four fittings, from a typed ratio), scores it by its fixed bounds, and the scores add up to
// group subtotals and a total. Shown only inside the calculator chooser's list; its check states
// are kept in the object manager's Zhejiang record. Application thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "export/BuildingStatistics.h"
#include "ui/GUI_Base.h"

namespace zel {

struct BuildingRecord;
struct ZhejiangRecord;

// The ratios the items score, taken off one building.
struct ZhejiangRatios {
    RatioResult vertical;     // items 0..2: precast columns and walls, by volume
    RatioResult horizontal;   // item 3: precast beams and slab areas, by area
    RatioResult enclosure;    // item 4: elevation area of prefabricated kind-0 2D walls
    std::array<RatioResult, 3> enclosureFinish;  // items 5..7: finish types 1..3
    RatioResult partition;    // item 8: the same for kind-2 walls
    std::array<RatioResult, 2> partitionFinish;  // items 9, 10: finish types 1, 2
    RatioResult kitchens;     // item 13
    RatioResult bathrooms;    // item 14
};
ZhejiangRatios computeZhejiangRatios(BuildingRecord& building);

// One scored item: its toggle, ratio label, score label, ratio edit box (fittings only) and its
// bounds. Equal ratio bounds make a threshold item.
struct ScoreItem {
    CEGUI::Window* toggle = nullptr;
    CEGUI::Window* ratioLabel = nullptr;
    CEGUI::Window* scoreLabel = nullptr;
    CEGUI::Window* editBox = nullptr;
    float lowerRatio = 0, upperRatio = 0, lowerScore = 0, upperScore = 0;

    // The score of the ratio: below the lower bound 0; between the bounds linear from the lower
    // to the upper score; above, the upper score. A threshold item gives the lower score from
    // its bound on. Colours the score label black when the lower bound is reached, else red.
    float score(float ratio) const;
    // Empties both labels, and empties and hides the edit box.
    void clear() const;
};

// Fixed notation with two decimals (23.333... gives "23.33").
std::string formatScore(float value);

class GUI_PlaneDesign_ZJ : public GUI_Base {
public:
    static constexpr const char* kLayout = "ZJPrefeb.layout";
    static constexpr size_t kItemCount = 17;
    static constexpr const char* kReachedColour = "FF000000";
    static constexpr const char* kMissedColour = "FFf0141e";

    GUI_PlaneDesign_ZJ();
    ~GUI_PlaneDesign_ZJ() override;

    // Showing recomputes; neither shows nor hides a window (the chooser's list does).
    void setVisible(bool show) override;
    // Fills every ticked item's ratio and score, the subtotals and the total from the current
    // building of the object manager (nothing without one).
    void recalculate();

    // The check states into the record, and the record's into the toggles followed by a
    // recalculation, so that the scores are those of the loaded model even where a toggle
    // already had its stored state.
    void storeChoices(ZhejiangRecord& record) const;
    void applyChoices(const ZhejiangRecord& record);

    const ScoreItem& item(size_t index) const { return items_[index]; }
    CEGUI::Window* subtotalLabel(int group) const { return subtotals_[size_t(group)]; }
    CEGUI::Window* totalLabel() const { return total_; }
    CEGUI::Window* calculateButton() const { return calculate_; }

    std::function<void(CEGUI::Window*)> windowPreparer;

private:
    bool onItemToggled(const CEGUI::EventArgs& args);
    bool onEnclosureFinishToggled(const CEGUI::EventArgs& args);
    bool onPartitionFinishToggled(const CEGUI::EventArgs& args);
    bool onRatioEdited(const CEGUI::EventArgs& args);
    bool onCalculateClicked(const CEGUI::EventArgs& args);
    // A selected item of first..last deselects the others of them; then a recalculation.
    bool onExclusiveToggled(const CEGUI::EventArgs& args, size_t first, size_t last);
    // Keeps the toggle that raised the event the only selected one of the items first..last.
    void keepExclusive(const CEGUI::EventArgs& args, size_t first, size_t last);

    std::array<ScoreItem, kItemCount> items_{};
    std::array<CEGUI::Window*, 3> subtotals_{};
    CEGUI::Window* calculate_ = nullptr;
    CEGUI::Window* total_ = nullptr;
};

}  // namespace zel
