// The prefabrication assignment panel of the recognition phase, in two folding sections of a
// scrolling stack: "预制、非预制设置" sets the recognised groups of the selection prefabricated
// or not (one undo step), "梁平法设置" steers the floor's beam plan-notation search: its
// directions, the drawing texts that stand for steel grades, a new search, the size of the
// notation texts and the legend. Windows from "Conflict.layout" ("ChoosePrefabLayer",
// "mPrefabFrame", "mBeamSearchFrame").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BeamNotationSearch;
class FloorLayer;
class Widget_AutoScroll;
class Widget_FoldWin;

class GUI_SetPrefab : public GUI_Base {
public:
    static constexpr const char* kLayout = "Conflict.layout";
    static constexpr uint32_t kGuideStep = 0x2000b;

    GUI_SetPrefab();
    ~GUI_SetPrefab() override;

    // "DirX" and "DirY" from the current floor's notation directions.
    void refresh() override;
    // Shown only in the recognition phase; showing hands the shown directions to the search.
    void setVisible(bool show) override;

    // The toggles "Prefab", "UnPrefab", "RBMultiple" by state, without running their handlers:
    // 0 "UnPrefab", 1 "Prefab", 2 "RBMultiple", 3 none selected; other values change nothing.
    void setPrefabChoice(int state);
    int prefabState = 3;

    // Sets the recognised groups of the objects prefabricated or not, with the members made
    // from them; one undo step (none when no object has a group). The number of groups set.
    static int assignPrefab(const std::vector<std::shared_ptr<BaseObject>>& objects, bool value);
    // The words of a grade text: split at blanks, runs of blanks one separator, no empty words.
    static std::vector<std::string> gradeWords(const std::string& text);
    // The floor whose notation the panel steers: the first shown, not removed floor of the
    // current building; null when none is.
    static FloorLayer* currentFloor();

    CEGUI::Window* window(const char* name) const;
    Widget_AutoScroll* stack() const { return stack_.get(); }

private:
    bool onPrefabToggled(const CEGUI::EventArgs& args);
    bool onDirectionToggled(const CEGUI::EventArgs& args);
    bool onButtonClicked(const CEGUI::EventArgs& args);
    void fillGradeBox(CEGUI::Window* box);
    // The position of the grade box's selected item (2 when none is selected).
    int selectedGrade(const char* boxName) const;

    std::unique_ptr<Widget_AutoScroll> stack_;
    std::unique_ptr<Widget_FoldWin> prefabFold_, beamFold_;
    CEGUI::Window* prefabFrame_ = nullptr;
    CEGUI::Window* beamFrame_ = nullptr;
};

}  // namespace zel
