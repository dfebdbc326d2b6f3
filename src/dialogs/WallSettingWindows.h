// The window table of the wall settings panel (WallSettingWindows.inc) as data: for every window
// that the panel looks up in "wallsetting.layout" its content window, its sub-frame, its name and
// kind, the tab group and input filter of an edit box, and the caption and unit of its row.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zel {

enum class WallWindowKind : uint8_t { Content, Frame, Edit, Radio, Check, Combo, Button, Label };

struct WallSettingWindow {
    std::string_view content;  // the content window (for a content window its own name)
    std::string_view frame;    // the sub-frame it sits in, empty when directly in the content window
    std::string_view name;
    WallWindowKind kind;
    int32_t tabGroup;  // -1: none
    std::string_view filter;
    std::string_view caption;
    std::string_view unit;

    // The name the field tables give the window: the second set of beam bars carries its
    // sub-frame ("Settingframe/mBottomRebar_Radius"), every other window its own name.
    std::string_view fieldControl() const;
};

// Every row, content windows first, then the widgets container by container in binding order.
std::span<const WallSettingWindow> wallSettingWindows();

// The CEGUI window type the layout gives a kind ("centre/Editbox", ... "DefaultWindow").
std::string_view wallWindowType(WallWindowKind kind);

}  // namespace zel
