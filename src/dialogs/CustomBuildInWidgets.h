// The windows of the settings library manager: the widget table of its ten pages and the windows
// found for it. Private to the manager's sources.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>

namespace CEGUI {
class Window;
}

namespace zel {

class TreeView_Container;

enum class CustomWidgetKind : uint8_t { Number, List, Option, Check, Button };

// One widget of a page: its kind (0-9), the frame it sits in (null: the page), name, widget
// kind, validation (null: "[0-9]*"), Tab group (-1 none) and fixed item table (1 wall built-in
// types, 2 pipe kinds, 3 beam built-in types, 4 tie-hole directions, 5 anchors, 6 steel grades).
struct CustomWidgetSpec {
    int32_t kind;
    const char* frame;
    const char* name;
    CustomWidgetKind type;
    const char* validation;
    int32_t tabGroup;
    int32_t items;
};

std::span<const CustomWidgetSpec> customWidgetTable();

struct CustomBuildInWidgets {
    std::array<CEGUI::Window*, 10> radios{};
    std::array<CEGUI::Window*, 10> pages{};
    CEGUI::Window* listFrame = nullptr;
    CEGUI::Window* propertyFrame = nullptr;
    CEGUI::Window* add = nullptr;
    CEGUI::Window* purge = nullptr;
    CEGUI::Window* applyAll = nullptr;
    CEGUI::Window* deleteFromModel = nullptr;
    std::unique_ptr<TreeView_Container> list;
    // (kind, frame or "", name) -> window.
    std::map<std::tuple<int32_t, std::string, std::string>, CEGUI::Window*> byName;
    // window -> its table entry.
    std::map<const CEGUI::Window*, const CustomWidgetSpec*> specOf;
};

}  // namespace zel
