// The floor-range statistics and the drawing management list without a display: range texts, the
// feature check boxes, the run's refusals and its empty result, and the grouping settings handed
// over, listed and deleted.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_DraftManage.h"
#include "dialogs/GUI_Statistics.h"
#include "model/ObjectManager.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

TEST(FloorRanges, Texts)
{
    const std::string outOfRange = "统计范围的输入的层数超出限制(1层到64层)！请重新输入";
    const std::string loose = "统计范围的输入格式有误'-'左右没有数字！请重新输入";
    const std::string many = "统计范围的输入格式有误'-'在同一分组内出现多次！请重新输入";
    const std::string repeated = "统计范围的输入有重复的层数！请重新输入";
    struct Case {
        const char* text;
        std::vector<int> floors;
        std::string error;
    };
    const Case cases[] = {
        {"3-1", {1, 2, 3}, ""},
        {"1-3 5-6", {1, 2, 3, 5, 6}, ""},
        {"1-3;5", {1, 2, 3, 5}, ""},
        {"7-4", {4, 5, 6, 7}, ""},
        {" ;;40-41; ", {40, 41}, ""},
        {"64", {64}, ""},
        {"1-3;2", {}, repeated},
        {"2 2", {}, repeated},
        {"65", {}, outOfRange},
        {"0-3", {}, outOfRange},
        {"-3", {}, loose},
        {"3-", {}, loose},
        {"1-2-3", {}, many},
        {"99999999999999999999", {}, "统计范围的输入格式有误，层数必须是数字！请重新输入"},
        {"1,2", {}, "统计范围的输入格式有误，层数必须是数字！请重新输入"},
    };
    for (const Case& c : cases) {
        const FloorRangeResult r = parseFloorRanges(c.text);
        EXPECT_EQ(r.floors, c.floors) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    int first = -1;
    EXPECT_TRUE(firstRangeNumber("0-3", first));
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(firstRangeNumber(" 3", first));
    EXPECT_FALSE(firstRangeNumber("99999999999", first));
}

TEST(DraftManageTexts, FeatureNamesAndEntryText)
{
    EXPECT_EQ(GUI_DraftManage::featureNames(0), "");
    EXPECT_EQ(GUI_DraftManage::featureNames(0x1 | 0x10 | 0x10000), "长宽,桁架筋用量,板厚,");
    EXPECT_EQ(GUI_DraftManage::settingText({5, 0, "1-3"}), "精度: 5\n\n统计范围: 1-3");
}

class ProjectStatistics : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        objects = std::make_unique<ObjectManager>();
        graphics = std::make_unique<GraphicsSystem>();
        draft = std::make_unique<GUI_DraftManage>();
        statistics = std::make_unique<GUI_Statistics>();
        statistics->draftManage = draft.get();
        statistics->tell = [this](const std::string& text, const std::string& title) {
            messages.push_back(title + ":" + text);
        };
        ASSERT_NE(statistics->rootWindow(), nullptr);
        ASSERT_NE(draft->rootWindow(), nullptr);
    }
    void TearDown() override
    {
        statistics.reset();
        draft.reset();
        // The tree rows the dialog made wait in the tree view's pools, as the main window frees them.
        TreeView_Container::releaseWindowPools();
        graphics.reset();
        objects.reset();
        GuiTestFixture::TearDown();
    }
    void setRange(const char* text) { statistics->content("Editbox")->setText(text); }

    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<GraphicsSystem> graphics;
    std::unique_ptr<GUI_DraftManage> draft;
    std::unique_ptr<GUI_Statistics> statistics;
    std::vector<std::string> messages;
};

TEST_F(ProjectStatistics, FeatureBoxesRunAndHandOver)
{
    EXPECT_EQ(statistics->caption, "统计");
    EXPECT_EQ(draft->caption, "导出图纸管理");
    EXPECT_EQ(statistics->featureMask, 1u);
    const std::pair<int, uint32_t> boxes[] = {{3, 0x10}, {7, 0x1000}, {9, 0x10000}};
    uint32_t mask = 1;
    for (const auto& [index, bit] : boxes) {
        static_cast<CEGUI::ToggleButton*>(statistics->content(("Checkbox" + std::to_string(index)).c_str()))
            ->setSelected(true);
        mask |= bit;
        EXPECT_EQ(statistics->featureMask, mask) << index;
    }
    static_cast<CEGUI::ToggleButton*>(statistics->content("Checkbox0"))->setSelected(false);
    EXPECT_EQ(statistics->featureMask, mask & ~1u);

    // Refusals: no range, the wrong phase, a bad range.
    setRange("");
    EXPECT_FALSE(statistics->runStatistics());
    EXPECT_EQ(messages.back(), "提示:请先输入统计范围");
    setRange("1-3");
    graphics->workPhase = 1;
    EXPECT_FALSE(statistics->runStatistics());
    EXPECT_EQ(messages.back(), "提示:请在第三阶段进行统计");
    graphics->workPhase = 2;
    setRange("1-3;2");
    EXPECT_FALSE(statistics->runStatistics());
    EXPECT_EQ(messages.back(), "错误:统计范围的输入有重复的层数！请重新输入");

    // The floor masks: listed floors only, 0 first for every floor.
    setRange("40-41");
    ASSERT_TRUE(statistics->runStatistics());
    EXPECT_EQ(statistics->floorMask, (uint64_t(1) << 39) | (uint64_t(1) << 40));
    EXPECT_EQ(statistics->panelCount, 0);
    EXPECT_EQ(std::string(statistics->content("LabelSubplateCount")->getText().c_str()), "0");
    EXPECT_EQ(std::string(statistics->content("LabelSubplateTypeCount")->getText().c_str()), "0");
    setRange("0-3");
    ASSERT_TRUE(statistics->runStatistics());
    EXPECT_EQ(statistics->floorMask, GUI_Statistics::kAllFloors);

    // The same setting twice: one entry, and the second time the message.
    setRange("1-3");
    const size_t before = messages.size();
    EXPECT_TRUE(statistics->handOverSetting());
    EXPECT_FALSE(statistics->handOverSetting());
    EXPECT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), "提示:此设置已经存在，无法重复加入！");
    setRange("1-3;4");
    EXPECT_TRUE(statistics->handOverSetting());
    ASSERT_EQ(draft->groupingSettings.size(), 2u);
    ASSERT_EQ(draft->settingRows.size(), 2u);
    EXPECT_EQ(draft->settingRows[1].item->text, GUI_DraftManage::settingText(*draft->groupingSettings[1]));

    // Deleting with nothing selected changes nothing; the selected entry goes, the other stays.
    draft->eraseSelected();
    EXPECT_EQ(draft->groupingSettings.size(), 2u);
    draft->settingRows[0].item->selected = true;
    draft->onModelChanging(nullptr);
    ASSERT_EQ(draft->groupingSettings.size(), 1u);
    EXPECT_EQ(draft->groupingSettings[0]->floorRange, "1-3;4");
}

TEST(StatisticsRows, GroupText)
{
    EXPECT_EQ(GUI_Statistics::groupText(3000, 1200, 4), "3000 x 1200      " + std::string(8, ' ') + "(4)");
    EXPECT_EQ(GUI_Statistics::groupText(123456, 123456, 1), "123456 x 123456      (1)");
}

}  // namespace
}  // namespace zel
