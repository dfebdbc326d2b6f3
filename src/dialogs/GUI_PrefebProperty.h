// The prefabrication property panel of the floors phase: the prefabricated flag of any
// selection ("Isprefeb", "TBMultiple" for a mixed one) and, when only 2D walls are selected,
// their wall type ("WallType0".."WallType3", "RBMultiple") and thickness ("WallThickness", in
// millimetres). Root "prefeb" of "prefeb.layout", frames "body/prefeb_frame" and
// "body/Wall_frame". Its changes keep no undo record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;

class GUI_PrefebProperty : public GUI_Base {
public:
    static constexpr const char* kLayout = "prefeb.layout";
    static constexpr int32_t kWallTypeCount = 4;

    GUI_PrefebProperty();
    ~GUI_PrefebProperty() override;

    // Shows the selection's prefabricated state and, for an all-wall selection, type and
    // thickness; hides both frames for an empty selection.
    void refresh() override;
    // While shown in phase 4: refresh. Always true.
    bool onSelectionChanged(void* undoSlot) override;

    // The thickness as the edit box shows it: whole millimetres, rounded to the nearest.
    static std::string thicknessText(float metres);
    // What a typed thickness is: whole millimetres (metres set), no number at all (the box
    // then reads "200" and 0.2 m is stored), or refused (zero, or above 100000 mm: the stored
    // value is shown again).
    enum class ThicknessInput { Accepted, NotANumber, Refused };
    static ThicknessInput parseThickness(const std::string& text, float& metres);

    CEGUI::Window* prefabBox() const { return isPrefab_; }
    CEGUI::Window* prefabMultiple() const { return prefabMultiple_; }
    CEGUI::Window* wallTypeButton(int32_t index) const;
    CEGUI::Window* wallTypeMultiple() const { return wallMultiple_; }
    CEGUI::Window* thicknessBox() const { return thickness_; }
    CEGUI::Window* prefabFrame() const { return prefabFrame_; }
    CEGUI::Window* wallFrame() const { return wallFrame_; }

private:
    bool active() const;
    bool onPrefabChanged(const CEGUI::EventArgs& args);
    bool onWallTypeChanged(const CEGUI::EventArgs& args);
    bool onThicknessEdited(const CEGUI::EventArgs& args);
    bool onThicknessClicked(const CEGUI::EventArgs& args);

    CEGUI::Window* prefabFrame_ = nullptr;
    CEGUI::Window* wallFrame_ = nullptr;
    CEGUI::Window* isPrefab_ = nullptr;
    CEGUI::Window* prefabMultiple_ = nullptr;
    std::vector<CEGUI::Window*> wallTypes_;
    CEGUI::Window* wallMultiple_ = nullptr;
    CEGUI::Window* thickness_ = nullptr;
    // The text the last refresh put into "WallThickness": leaving the box unchanged stores nothing.
    std::string shownThickness_;
};

}  // namespace zel
