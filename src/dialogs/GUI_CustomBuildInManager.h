// The built-in settings library manager (its windows will come from "CustomBuilInManager.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/GUI_Base.h"

namespace zel {

class propertyBase;

class GUI_CustomBuildInManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "CustomBuilInManager.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_CustomBuildInManager();
    ~GUI_CustomBuildInManager() override;
    // Opens the library at one settings kind.
    void openKind(int32_t kind);

    // The entries chosen for cable boxes (library kind 2) and water stops (kind 3); they may lie
    // outside the library, whose users clamp them.
    int32_t chosenCableBox = 0;
    int32_t chosenWaterStop = 0;

    // ---- what the add-object commands read ------------------------------------------------------
    // The chosen record of a kind (2 cable boxes, 3 water stops), its index clamped to the
    // library; empty when the library is empty.
    std::shared_ptr<propertyBase> selectedRecord(int32_t kind) const;
    // The size fields as typed (whole millimetres): cable-box width (X) and depth (Z), and the
    // water-stop size, in metres.
    std::pair<float, float> readCableBoxSize() const;
    float readWaterStopSize() const;
    // Shows the kind's entry again (records in use are marked as used).
    void showKind(int32_t kind, bool force);
    // The kind whose page is shown (set by openKind).
    int32_t shownKind = 10;
    std::string cableBoxWidthText = "86", cableBoxDepthText = "86", waterStopSizeText = "50";
    // Called when a size field of that kind changes; set by a running add-object command.
    std::function<void()> onCableBoxChanged, onWaterStopChanged;
    // Sets a size field and tells the callback of its kind (the edit boxes call it).
    void setSizeText(int32_t kind, int32_t field, const std::string& text);
};

}  // namespace zel
