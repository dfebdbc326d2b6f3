// The lifting position panel ("自定义吊装方向和吊装位置"): sets, with one undo step, where the
// selected slab panels are lifted (one of nine positions) and the lifting direction of the
// selected panels, columns and beams. Its windows are the child "LiftSetting" of
// "PlateSetting.layout"; without the GUI it has none and the operations below work alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class UndoBase;

class GUI_LiftPos : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlateSetting.layout";
    static constexpr const char* kCaption = "自定义吊装方向和吊装位置";
    static constexpr const char* kRoot = "LiftSetting";
    // Builds the hidden panel from its layout when the GUI is up (no windows without it).
    GUI_LiftPos();
    ~GUI_LiftPos() override;

    // Showing starts with an empty angle and no position chosen.
    void setVisible(bool show) override;
    // A position button became selected: the main window's selection gets that position.
    bool onPositionChosen(const CEGUI::EventArgs& args);
    // The angle of the edit box goes to the main window's selection; the panel hides.
    bool onApplyDirection(const CEGUI::EventArgs& args);

    // The lifting position (1-9) of the first selected object: a panel, or every live panel of
    // a slab region; any other first object changes nothing. Returns the pushed undo group (null
    // when nothing changed).
    UndoBase* choosePosition(const std::vector<std::shared_ptr<BaseObject>>& selection, int position);
    // The direction ((a mod 360) + 360) mod 360 of every selected panel (a region adds its
    // panels, each taken once), then every column, then every beam; an empty or unreadable text
    // changes nothing. Returns the pushed undo group (null when nothing changed).
    UndoBase* applyDirection(const std::vector<std::shared_ptr<BaseObject>>& selection, const std::string& angleText);

    // Stores a position only within 1-9; the direction wrapped into 0-359.
    static bool setLiftPosition(BaseObject& object, int32_t position);
    static void setLiftDirection(BaseObject& object, int32_t degrees);

private:
    CEGUI::Window* angle_ = nullptr;
    CEGUI::Window* positions_[9] = {};
};

}  // namespace zel
