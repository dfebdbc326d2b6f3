/*
 * Sets component kinds on the layer-setting panel and reads them back: 3 and 4 are kept, while 5,
 * -1 and no setting at all read as 0.
 */
#include <gtest/gtest.h>

#include "dialogs/GUI_LayerSetting.h"

namespace zel {
namespace {

TEST(GUI_LayerSetting, SelectedComponentKindIsZeroWithoutASelection)
{
    GUI_LayerSetting dialog;
    EXPECT_EQ(dialog.selectedComponentKind(), 0);
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 0}, {-1, 0}};
    for (const auto& [set, read] : cases) {
        dialog.setSelectedComponentKind(set);
        EXPECT_EQ(dialog.selectedComponentKind(), read) << set;
    }
}

}  // namespace
}  // namespace zel
