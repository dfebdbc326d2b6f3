// The bar attribute panel (its windows will come from "RebarAttribute.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class Window;
}

namespace zel {

class GUI_RebarAttribute : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAttribute.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_RebarAttribute();
    ~GUI_RebarAttribute() override;

    // A row of the panel: its window and the flag bits of the bar kinds it edits.
    struct Row {
        CEGUI::Window* window = nullptr;
        uint32_t flags = 0;
    };
    // The rows and the general row (filled with the panel's contents; the selection property
    // panel enables them by the isolated bar group).
    std::vector<Row> rows;
    CEGUI::Window* generalRow = nullptr;
};

}  // namespace zel
