// The layer manager on the null renderer, over a mask of its own: rows and counts from the mask,
// category rows switching their groups, "ButtonSelectall", and layer 29 never switched on.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <string>

#include "GuiTestFixture.h"
#include "ui/GUI_LayerManager.h"

namespace zel {
namespace {

// Puts the panel over a mask owned by the fixture. The panel reads and writes it through two
// hooks, so a test can change the mask from outside, toggle boxes, and compare both sides.
class LayerManager : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        panel = std::make_unique<GUI_LayerManager>();
        panel->readMask = [this] { return mask; };
        // Counting the writes lets a test tell a panel that merely reads from one that writes the
        // same value back.
        panel->writeMask = [this](uint32_t m) {
            mask = m;
            ++writes;
        };
        panel->attach(mRoot, nullptr);
    }
    void TearDown() override
    {
        // The panel is attached under the base fixture's root window, so it goes before that
        // fixture is torn down.
        panel.reset();
        GuiTestFixture::TearDown();
    }
    CEGUI::ToggleButton* box(size_t row) const
    {
        return static_cast<CEGUI::ToggleButton*>(panel->rowWindows()[row].checkBox);
    }
    // Finds a row by its exact text, so the tests do not depend on row numbers. SIZE_MAX means not
    // found and is no valid argument for box(), so the text has to be one from kRows.
    size_t rowOf(const char* text) const
    {
        for (size_t i = 0; i < GUI_LayerManager::kRows.size(); ++i)
            if (std::string(GUI_LayerManager::kRows[i].text) == text)
                return i;
        return SIZE_MAX;
    }
    CEGUI::ToggleButton* selectAll() const { return static_cast<CEGUI::ToggleButton*>(panel->selectAllBox()); }
    std::string total() const { return panel->totalLabel()->getText().c_str(); }
    // Layers count from 1 and bits from 0: layer 1 is bit 0, and layer 26 is 1 << 25, or
    // 0x2000000. A layer must lie between 1 and 32 for the shift to be valid.
    static uint32_t bit(int layer) { return 1u << (layer - 1); }

    std::unique_ptr<GUI_LayerManager> panel;
    // Starts with every layer that the panel may show; the bit of layer 29 is not among them.
    uint32_t mask = GUI_LayerManager::kAllLayers;
    int writes = 0;
};

TEST_F(LayerManager, RowsAndCountsFollowTheMask)
{
    EXPECT_EQ(panel->caption, "图层管理器");
    panel->setVisible(true);
    // The 24 rows are 20 layers and four category rows. The label counts layers, so it says 20.
    ASSERT_EQ(panel->rowWindows().size(), 24u);
    EXPECT_EQ(std::string(panel->rowWindows()[6].label->getText().c_str()), "板附属构件（线盒、套管、止水节等）");
    EXPECT_EQ(total(), "全部：显示了20个图层，共20个图层");
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(panel->selectAllBox())->isSelected());
    for (size_t row : {rowOf("板全部显示"), rowOf("梁全部显示"), rowOf("柱全部显示"), rowOf("墙全部显示")})
        EXPECT_TRUE(box(row)->isSelected());
    // Category rows and the reference row sit further left than the layer rows.
    EXPECT_EQ(box(0)->getXPosition().d_offset, 10.0f);
    EXPECT_EQ(box(rowOf("梁全部显示"))->getXPosition().d_offset, 10.0f);
    EXPECT_GT(box(rowOf("梁"))->getXPosition().d_offset, 10.0f);

    // A viewport that hides one beam layer: the beam category is not selected.
    mask = GUI_LayerManager::kAllLayers & ~bit(26);
    // The mask was changed behind the panel's back. Hiding and showing it makes it read the mask
    // again.
    panel->setVisible(false);
    panel->setVisible(true);
    EXPECT_EQ(total(), "全部：显示了19个图层，共20个图层");
    EXPECT_FALSE(box(rowOf("梁全部显示"))->isSelected());
    EXPECT_TRUE(box(rowOf("柱全部显示"))->isSelected());
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(panel->selectAllBox())->isSelected());
    // Filling the boxes from the mask changes their selection, and those changes must not come
    // back as writes.
    EXPECT_EQ(writes, 0) << "showing only reads";
}

TEST_F(LayerManager, TogglesWriteTheMask)
{
    panel->setVisible(true);
    // The six layers that the slab category row switches together.
    const uint32_t slabs = bit(2) | bit(12) | bit(15) | bit(13) | bit(10) | bit(11);
    struct Case {
        const char* what;
        std::function<void()> act;
        uint32_t expected;
        const char* total;
    };
    // The cases build on each other, each starting from the mask the last one left. With layer 26
    // off there are 19 layers, the slab category takes away six and leaves 13, and switching it on
    // brings back 19 without touching layer 26.
    const Case cases[] = {
        {"one layer off", [&] { box(rowOf("梁钢筋"))->setSelected(false); }, GUI_LayerManager::kAllLayers & ~bit(26),
         "全部：显示了19个图层，共20个图层"},
        {"slab category off hides all six", [&] { box(rowOf("板全部显示"))->setSelected(false); },
         GUI_LayerManager::kAllLayers & ~bit(26) & ~slabs, "全部：显示了13个图层，共20个图层"},
        {"slab category on shows all six", [&] { box(rowOf("板全部显示"))->setSelected(true); },
         GUI_LayerManager::kAllLayers & ~bit(26), "全部：显示了19个图层，共20个图层"},
        {"select all on leaves layer 29 off", [&] { selectAll()->setSelected(true); }, GUI_LayerManager::kAllLayers,
         "全部：显示了20个图层，共20个图层"},
        {"select all off", [&] { selectAll()->setSelected(false); }, 0u, "全部：显示了0个图层，共20个图层"},
        {"select all on again", [&] { selectAll()->setSelected(true); }, GUI_LayerManager::kAllLayers,
         "全部：显示了20个图层，共20个图层"},
        {"reference drawing off", [&] { box(0)->setSelected(false); }, GUI_LayerManager::kAllLayers & ~bit(20),
         "全部：显示了19个图层，共20个图层"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(mask, c.expected);
        // Checked after each step, since "select all" is the step that could switch this layer on
        // by setting all bits.
        EXPECT_EQ(mask & bit(29), 0u);
        EXPECT_EQ(total(), c.total);
    }
    // After the refresh a category row is selected only while all its layers are.
    EXPECT_TRUE(box(rowOf("板全部显示"))->isSelected());
    // One of the six slab layers going off is enough to clear the category row, though the other
    // five stay on.
    box(rowOf("吊点/吊环标注"))->setSelected(false);
    EXPECT_FALSE(box(rowOf("板全部显示"))->isSelected());
}

}  // namespace
}  // namespace zel
