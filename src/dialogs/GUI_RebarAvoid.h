// The bar avoidance dialog "钢筋避让": the program-wide avoidance distance ("RebarAvoidDistance",
// shared with the clash list panel) and the start of the avoidance command over a picked range
// or the whole building, typed into the command line as a user would. Application thread only.
#pragma once

#include <string>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarAvoid : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAvoid.layout";
    static constexpr const char* kTitle = "钢筋避让";

    // Loads the layout (nothing without a GUI) and stays hidden.
    GUI_RebarAvoid();
    ~GUI_RebarAvoid() override;

    // Showing first writes the stored distance into "Value".
    void setVisible(bool show) override;

    bool onDistanceEdited(const CEGUI::EventArgs& args);
    // The typed distance stored (rounded, clamped to 0..100 mm) and shown in both panels.
    void acceptDistance();
    bool onButtonClicked(const CEGUI::EventArgs& args);
    // A click of "BtSelect" (whole building false) or "BtAll": the command with its options, then
    // the dialog hides itself.
    void clickButton(bool wholeBuilding);
    // Shows a distance changed in the clash list panel, without reacting to it.
    void showAvoidDistance(int millimetres);
    // Types "BeamAutoBend", the option letters of the ticked boxes and an empty text; an active
    // command is cancelled first, as Escape does, so that it takes none of them.
    void startAvoidance();
    // The option letters of the ticked boxes in table order (l, b, g, a, c, d).
    std::string optionLetters() const;

    CEGUI::Window* valueBox = nullptr;
    CEGUI::Window* selectButton = nullptr;
    CEGUI::Window* allButton = nullptr;
    // BeamAVColumn, PlateAVBeam, PlateAVWall, mBeamBeamHorizontal, mBeamBeamVertical,
    // mBeamColumnHorizontal.
    CEGUI::Window* optionBoxes[6] = {};
};

}  // namespace zel
