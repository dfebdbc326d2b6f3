/*
 * Expands one row list twice, into the window table and into a parallel array of names with the
 * sub-frame in front, so that equal indexes belong to the same window. The functions hand out the
 * table and derive names and layout types from it.
 */
#include "dialogs/WallSettingWindows.h"

namespace zel {

namespace {

#define KVTA_WALL_WINDOW(content, frame, name, kind, tab, filter, caption, unit) \
    {content, frame, name, WallWindowKind::kind, tab, filter, caption, unit},
constexpr WallSettingWindow kWallSettingWindowRows[] = {
#include "dialogs/WallSettingWindows.inc"
};
#undef KVTA_WALL_WINDOW

// Controls named with their sub-frame, longest first so that one buffer holds each.
constexpr std::string_view kSettingFrameControls[] = {
#define KVTA_WALL_WINDOW(content, frame, name, kind, tab, filter, caption, unit) "Settingframe/" name,
#include "dialogs/WallSettingWindows.inc"
#undef KVTA_WALL_WINDOW
};

}  // namespace

std::string_view WallSettingWindow::fieldControl() const
{
    if (frame != "Settingframe")
        return name;
    // The index comes from the address of this row, so the call must be made on an element of the
    // table itself, for example through wallSettingWindows(), and not on a copied row.
    const size_t row = size_t(this - kWallSettingWindowRows);
    if (row < std::size(kSettingFrameControls))
        return kSettingFrameControls[row];
    return name;
}

std::span<const WallSettingWindow> wallSettingWindows()
{
    return kWallSettingWindowRows;
}

std::string_view wallWindowType(WallWindowKind kind)
{
    switch (kind) {
    case WallWindowKind::Edit: return "centre/Editbox";
    case WallWindowKind::Radio: return "centre/RadioButton";
    case WallWindowKind::Check: return "centre/Checkbox";
    case WallWindowKind::Combo: return "centre/Combobox";
    case WallWindowKind::Button: return "centre/ButtonText";
    case WallWindowKind::Label: return "centre/Label";
    case WallWindowKind::Content:
    case WallWindowKind::Frame: return "DefaultWindow";
    }
    return "DefaultWindow";
}

}  // namespace zel
