// The item table of the slab settings panel (PlateSettingItems.inc) as data: for every window its
// group, path, widget kind, the settings field it shows, the display rule and the setter its edit
// goes through.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "slab/plateSetting.h"

namespace zel {

enum class PlateItemWidget { Edit, Check, Radio, Combo, Button, Label, Container };

// How a stored value is shown and how a typed value becomes the stored one.
enum class PlateItemRule {
    None,
    Mm,         // x 1000 shown whole; typed x 0.001
    Dia,        // a radius shown as a diameter in mm; typed x 0.0005
    Pct,        // a fraction as percent; typed x 0.01
    Deg,        // radians as whole degrees; typed x 0.017453292
    Plain1,     // the value, one decimal when it has one
    Minus1,     // the value less one, one decimal; typed + 1
    Int,        // a whole number
    Multiple,   // columnBarExtension as a multiple of columnBarDiameter
    Index,      // the button or list item whose number is the value
    On,         // a check box that is on for true
    FirstTrue,  // radio pair: button 0 for true
    EndCode,    // an end-style code and its button
    Bit,        // a check box for one bit of a mask
    Lift3,      // a check box that is on for the value 3
    TrussType,  // built-in truss type index or library truss name
    RingName,   // hand-ring type name of the settings library
    SlabType,   // the offered slab types
    Mould,      // the mould name of the selected panels
    Precast,    // the precast flag of the slab regions
    Action,     // a push button with an action of its own
};

using PlateFieldRef = std::variant<std::monostate, float plateSettingValues::*, int32_t plateSettingValues::*,
                                   bool plateSettingValues::*, std::string plateSettingValues::*>;
using PlateSetterRef =
    std::variant<std::monostate, bool (plateSetting::*)(float), bool (plateSetting::*)(int32_t),
                 bool (plateSetting::*)(bool), bool (plateSetting::*)(const std::string&),
                 bool (plateSetting::*)(float, bool)>;

struct PlateSettingItem {
    const char* group;
    const char* path;  // below the group window, "/" between nested names
    PlateItemWidget widget;
    PlateFieldRef field;
    PlateItemRule rule;
    PlateSetterRef setter;
    int32_t index;  // radio button number within its group, bit number of a mask box
    const char* validation;
};

// Every row of the table, in table order.
std::span<const PlateSettingItem> plateSettingItems();

// The end-style code of a default end type button, and the button of a code (4 -> 1, 3 -> 2,
// 6 -> 3, 8 -> 4, 9 -> 5, any other -> 0).
int32_t endCodeOfButton(int32_t button);
int32_t buttonOfEndCode(int32_t code);

}  // namespace zel
