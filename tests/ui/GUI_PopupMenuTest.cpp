// The popup menu on the null renderer, clicked through the input adapter: its layout, the row
// indices, flipping at the edges, closing without a choice, pooled windows, and a callback that
// opens the menu again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "ui/GUI_PopupMenu.h"

namespace zel {
namespace {

class PopupMenu : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        menu = std::make_unique<GUI_PopupMenu>();
        anchor = make("DefaultWindow", 0, 0, 800, 600);
    }
    void TearDown() override
    {
        menu.reset();
        GuiTestFixture::TearDown();
    }
    void open(const std::vector<GUI_PopupMenu::Item>& items, float x, float y, float minWidth = 180)
    {
        moveTo(x, y);
        menu->show(items, anchor, minWidth);
    }
    CEGUI::Rectf panelRect() const { return menu->panel()->getUnclippedOuterRect().get(); }
    void clickRow(size_t i)
    {
        const CEGUI::Vector2f c = centreOf(menu->rows()[i].second);
        click(c.d_x, c.d_y);
    }

    std::unique_ptr<GUI_PopupMenu> menu;
    CEGUI::Window* anchor = nullptr;
    std::vector<std::pair<std::string, int>> calls;
};

TEST_F(PopupMenu, RowsSeparatorsAndTheIndexOfTheClickedRow)
{
    EXPECT_EQ(GUI_PopupMenu::instance(), menu.get());
    const std::vector<GUI_PopupMenu::Item> items = {{"", "复制"}, {"", ""}, {"Icon/mouseIcon_pan", "移动"}, {"", "删除"}};
    for (int pick = 0; pick < 3; ++pick) {
        menu->callback = [this](const std::string& text, int index) { calls.emplace_back(text, index); };
        open(items, 100, 100);
        ASSERT_TRUE(menu->isOpen());
        EXPECT_FLOAT_EQ(panelRect().getHeight(), 87.0f) << "4 + 25 + 4 + 25 + 25 + 4";
        EXPECT_FLOAT_EQ(panelRect().left(), 100.0f);
        EXPECT_FLOAT_EQ(panelRect().top(), 100.0f);
        EXPECT_GE(panelRect().getWidth(), 200.0f);
        clickRow(size_t(pick));
        EXPECT_FALSE(menu->isOpen());
    }
    const std::vector<std::pair<std::string, int>> expected = {{"复制", 0}, {"移动", 1}, {"删除", 2}};
    EXPECT_EQ(calls, expected);
    // Separator placement: between the first and the second row.
    EXPECT_FLOAT_EQ(menu->separators()[0]->getPixelPosition().d_y - panelRect().top(), 4 + 25 + 2);
    EXPECT_EQ(menu->rows()[1].first->getProperty("Image"), "Icon/mouseIcon_pan");
}

TEST_F(PopupMenu, OpensToTheLeftAndAboveNearTheEdges)
{
    struct Case {
        float x, y;
        bool left, above;
    };
    const Case cases[] = {{100, 100, false, false}, {790, 100, true, false}, {100, 590, false, true}, {790, 590, true, true}};
    for (const Case& c : cases) {
        open({{"", "a"}, {"", "b"}}, c.x, c.y);
        const CEGUI::Rectf r = panelRect();
        EXPECT_FLOAT_EQ(c.left ? r.right() : r.left(), c.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.above ? r.bottom() : r.top(), c.y) << c.x << "," << c.y;
        menu->hide();
    }
}

TEST_F(PopupMenu, ClickOutsideClosesWithoutACall)
{
    menu->callback = [this](const std::string& text, int index) { calls.emplace_back(text, index); };
    open({{"", "a"}}, 100, 100);
    click(500, 400);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(menu->callback) << "kept for the next opening";
    // A click on the panel's margin also only closes it.
    open({{"", "a"}}, 100, 100);
    click(panelRect().left() + 2, panelRect().top() + 1);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(calls.empty());
}

TEST_F(PopupMenu, ShorterMenuHidesTheSurplusWindows)
{
    open({{"", "a"}, {"", ""}, {"", "b"}, {"", ""}, {"", "c"}}, 100, 100);
    menu->hide();
    const CEGUI::Window* firstButton = menu->rows()[0].second;
    open({{"", "x"}}, 100, 100);
    ASSERT_EQ(menu->rows().size(), 3u);
    EXPECT_EQ(menu->rows()[0].second, firstButton) << "pooled, not made again";
    EXPECT_TRUE(menu->rows()[0].second->isVisible());
    EXPECT_FALSE(menu->rows()[1].second->isVisible());
    EXPECT_FALSE(menu->rows()[2].second->isVisible());
    for (const CEGUI::Window* s : menu->separators())
        EXPECT_FALSE(s->isVisible());
    EXPECT_FLOAT_EQ(panelRect().getHeight(), 4 + 25 + 4);
}

TEST_F(PopupMenu, ARowWithoutAnIconShowsNoneAfterAMenuWithIcons)
{
    open({{"Icon/mouseIcon_pan", "移动"}, {"", "删除"}}, 100, 100);
    EXPECT_EQ(menu->rows()[0].first->getProperty("Image"), "Icon/mouseIcon_pan");
    menu->hide();
    open({{"", "复制"}, {"Icon/mouseIcon_pan", "移动"}}, 100, 100);
    EXPECT_EQ(menu->rows()[0].first->getProperty("Image"), "");
    EXPECT_EQ(menu->rows()[1].first->getProperty("Image"), "Icon/mouseIcon_pan");
}

TEST_F(PopupMenu, CallbackThatOpensTheMenuAgainKeepsItsNewCallbackAndTheMenu)
{
    menu->callback = [this](const std::string& text, int index) {
        calls.emplace_back(text, index);
        // A sub-menu: a new callback, the menu opened again.
        menu->callback = [this](const std::string& t, int i) { calls.emplace_back("sub " + t, i); };
        menu->show({{"", "一"}, {"", "二"}}, anchor, 100);
    };
    open({{"", "主"}}, 100, 100);
    clickRow(0);
    EXPECT_TRUE(menu->isOpen()) << "the reopened menu stays open";
    ASSERT_TRUE(menu->callback);
    clickRow(1);
    const std::vector<std::pair<std::string, int>> expected = {{"主", 0}, {"sub 二", 1}};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(menu->callback) << "used once";
}

TEST_F(PopupMenu, CallbackMayDestroyTheMenu)
{
    menu->callback = [this](const std::string& text, int index) {
        menu.reset();
        calls.emplace_back(text, index);  // the callback itself lives on while it runs
    };
    open({{"", "关闭"}}, 100, 100);
    clickRow(0);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(GUI_PopupMenu::instance(), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(std::string("关闭"), 0));
}

TEST_F(PopupMenu, NothingOpensWithoutEntriesOrWindow)
{
    menu->show({}, anchor, 100);
    EXPECT_FALSE(menu->isOpen());
    menu->show({{"", "a"}}, nullptr, 100);
    EXPECT_FALSE(menu->isOpen());
}

}  // namespace
}  // namespace zel
