// The member panels of the selection-properties column are built the first time one is shown:
// selecting beams builds the beam panel alone, and the column then lays out, shows and draws in
// the order it did when every member panel was built with the main window, window for window.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "BeamPanelsFixture.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_StairSetting.h"
#include "dialogs/GUI_WallSetting.h"
#include "ui/Widget_AutoScroll.h"

namespace zel::beampaneltest {
namespace {

class MemberPanelsOnFirstUse : public BeamPanelsFixture {
protected:
    // What the column shows: each visible window of its content in child order, with its place
    // and size in pixels, the texts of every window under it, and the drawing order of the
    // content's children.
    std::vector<std::string> columnPicture() const
    {
        std::vector<std::string> picture;
        CEGUI::Window* content = main->selectionProperty->column()->content;
        for (size_t i = 0; i < content->getChildCount(); ++i) {
            CEGUI::Window* child = content->getChildAtIdx(i);
            if (!child->isVisible())
                continue;
            const CEGUI::Rectf r = child->getUnclippedOuterRect().get();
            picture.push_back(std::to_string(r.left()) + " " + std::to_string(r.top()) + " " +
                              std::to_string(r.getWidth()) + " " + std::to_string(r.getHeight()) + " " +
                              std::to_string(child->isDisabled()) + " " + texts(child));
        }
        std::string drawn;
        for (size_t i = 0; i < content->getChildCount(); ++i) {
            CEGUI::Window* child = content->getChildAtIdx(i);
            if (child->isVisible())
                drawn += std::to_string(visibleIndex(content, child)) + ":" + std::to_string(drawIndex(content, child)) + " ";
        }
        picture.push_back(drawn);
        return picture;
    }
    static std::string texts(const CEGUI::Window* window)
    {
        std::string all = window->isVisible() ? std::string(window->getText().c_str()) + "|" : "";
        for (size_t i = 0; i < window->getChildCount(); ++i)
            all += texts(window->getChildAtIdx(i));
        return all;
    }
    // The place of a visible child among the visible children, by child order and by drawing order.
    static int visibleIndex(const CEGUI::Window* content, const CEGUI::Window* child)
    {
        int n = 0;
        for (size_t i = 0; i < content->getChildCount(); ++i) {
            if (content->getChildAtIdx(i) == child)
                return n;
            n += content->getChildAtIdx(i)->isVisible();
        }
        return -1;
    }
    static int drawIndex(const CEGUI::Window* content, const CEGUI::Window* child)
    {
        // How many of the visible siblings this one is drawn over.
        int n = 0;
        for (size_t i = 0; i < content->getChildCount(); ++i) {
            const CEGUI::Window* other = content->getChildAtIdx(i);
            if (other != child && other->isVisible() && child->isInFront(*other))
                ++n;
        }
        return n;
    }
    void remakeMainWindow()
    {
        main.reset();
        main = std::make_unique<GUI_Main>(root, &console);
        main->selectionProperty->setVisible(true);
        for (CEGUI::Window* x = main->selectionProperty->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
    }
    void buildEveryMemberPanel()
    {
        ASSERT_NE(main->plateSettings.get(), nullptr);
        ASSERT_NE(main->beamSetting.get(), nullptr);
        ASSERT_NE(main->columnSetting.get(), nullptr);
        ASSERT_NE(main->stairSetting.get(), nullptr);
        ASSERT_NE(main->wallSetting.get(), nullptr);
    }
};

TEST_F(MemberPanelsOnFirstUse, SelectingBeamsBuildsTheBeamPanelAlone)
{
    remakeMainWindow();
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    select({a, b});
    ASSERT_NE(main->beamSetting.built(), nullptr);
    EXPECT_TRUE(main->beamSetting.built()->isVisible());
    EXPECT_EQ(main->plateSettings.built(), nullptr);
    EXPECT_EQ(main->columnSetting.built(), nullptr);
    EXPECT_EQ(main->stairSetting.built(), nullptr);
    EXPECT_EQ(main->wallSetting.built(), nullptr);
    select({});
    EXPECT_FALSE(main->beamSetting.built()->isVisible());
    EXPECT_EQ(main->plateSettings.built(), nullptr);
}

TEST_F(MemberPanelsOnFirstUse, TheColumnShowsWhatItShowedWithEveryPanelBuiltAtOnce)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    const std::vector<std::vector<std::shared_ptr<Beam2>>> steps{{a, b}, {}, {a}, {b}, {a, b}};
    auto walk = [&] {
        std::vector<std::vector<std::string>> pictures;
        for (const auto& step : steps) {
            select(step);
            pictures.push_back(columnPicture());
        }
        return pictures;
    };
    remakeMainWindow();
    const auto lazily = walk();
    remakeMainWindow();
    buildEveryMemberPanel();
    const auto atOnce = walk();
    ASSERT_EQ(lazily.size(), atOnce.size());
    for (size_t i = 0; i < lazily.size(); ++i)
        EXPECT_EQ(lazily[i], atOnce[i]) << "step " << i;
    EXPECT_FALSE(lazily.front().size() <= 1) << "the beam panel shows";
}

}  // namespace
}  // namespace zel::beampaneltest
