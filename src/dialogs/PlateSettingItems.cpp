/*
 * Builds the panel's item table by expanding PlateSettingItems.inc through macros, and converts
 * between end-style codes and button numbers.
 */
#include "dialogs/PlateSettingItems.h"

#include <array>
#include <iterator>

namespace zel {

namespace {


#define FIELD(name) PlateFieldRef(&plateSettingValues::name)
#define NOFIELD PlateFieldRef()
#define SETTER(name) PlateSetterRef(&plateSetting::name)
#define NOSETTER PlateSetterRef()
// The trailing comma separates the rows, so the .inc file lists bare macro calls.
#define KVTA_PLATE_ITEM(group, path, widget, field, rule, setter, index, validation) \
    PlateSettingItem{group, path, PlateItemWidget::widget, field, PlateItemRule::rule, setter, index, validation},

const PlateSettingItem kPlateSettingItemRows[] = {
#include "dialogs/PlateSettingItems.inc"
};

#undef KVTA_PLATE_ITEM
#undef NOSETTER
#undef SETTER
#undef NOFIELD
#undef FIELD

// The position is the button number, so reordering changes both conversions.
constexpr std::array<int32_t, 6> kPlateEndCodes{1, 4, 3, 6, 8, 9};

}  // namespace

std::span<const PlateSettingItem> plateSettingItems()
{
    return {kPlateSettingItemRows, std::size(kPlateSettingItemRows)};
}

// A button outside 0 to 5 gives code 1, that of button 0.
int32_t endCodeOfButton(int32_t button)
{
    return button >= 0 && button < int32_t(kPlateEndCodes.size()) ? kPlateEndCodes[size_t(button)] : 1;
}

int32_t buttonOfEndCode(int32_t code)
{
    // Starts at 1 because button 0 is the fallback anyway.
    for (size_t i = 1; i < kPlateEndCodes.size(); ++i)
        if (kPlateEndCodes[i] == code)
            return int32_t(i);
    return 0;
}

}  // namespace zel
