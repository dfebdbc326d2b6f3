// The custom bar popup (its windows will come from "WinLayersPop.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <string>

#include "ui/GUI_Base.h"

namespace zel {

struct rebarInfo;

class GUI_CustomRebar : public GUI_Base {
public:
    static constexpr const char* kLayout = "WinLayersPop.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_CustomRebar();
    ~GUI_CustomRebar() override;
    // Applies the bar shape chosen in the dialog's list (or the named one) to a rebar row: radius,
    // single length and weight, totals and sketch. False, the row unchanged, when no shape is
    // chosen; until the shape list is built there never is one.
    bool fillRebarInfo(rebarInfo& row, const std::string& shapeName);
};

}  // namespace zel
