// The lifting-check dialog and the lifting position panel with their windows, on the null
// renderer inside the main window: settings typed into the edit boxes, the list's lines, filters
// and sort headers, and positions and angles applied to the selection with one undo step each.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "../ui/MainWindowFixture.h"
#include "dialogs/GUI_LiftPos.h"
#include "dialogs/GUI_LiftVerify.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

CEGUI::String utf8(const std::string& text)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

class LiftDialogs : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        dialog = main->liftVerify.get();
        panel = main->liftPos.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr);
        // Docked into the test's root, so that the dialogs count as shown.
        dialog->attach(root, nullptr);
        panel->attach(root, nullptr);
    }
    CEGUI::Window* child(GUI_Base& d, const char* path) { return d.rootWindow()->getChild(path); }
    std::string text(GUI_Base& d, const char* path) { return child(d, path)->getText().c_str(); }
    // Types a text into an edit box the way the user does: focus, text, Enter.
    void enter(const char* box, const std::string& value)
    {
        CEGUI::Window* window = child(*dialog, box);
        window->activate();
        window->setText(utf8(value));
        CEGUI::WindowEventArgs args(window);
        window->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    void select(GUI_Base& d, const char* path)
    {
        static_cast<CEGUI::ToggleButton*>(child(d, path))->setSelected(true);
    }
    void clickHeader(const char* name)
    {
        CEGUI::Window* header = child(*dialog, (std::string("mResoultFrame/title/") + name).c_str());
        const CEGUI::Vector2f centre = header->getUnclippedOuterRect().get().getPosition() +
                                       CEGUI::Vector2f(header->getPixelSize().d_width / 2, header->getPixelSize().d_height / 2);
        window->input().injectMousePosition(centre.d_x, centre.d_y);
        window->input().injectMouseButtonDown(CEGUI::LeftButton);
        window->input().injectMouseButtonUp(CEGUI::LeftButton);
        clock += 1.0;
    }
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        for (const auto& row : dialog->rowWindows())
            if (row.frame->isVisible())
                names.push_back(row.labels[0]->getText().c_str());
        return names;
    }
    static LiftCheckRow row(const char* name, float vertical, float required, int32_t code)
    {
        LiftCheckRow r;
        r.name = name;
        r.verticalCapacity = vertical;
        r.requiredCapacity = required;
        r.resultCode = code;
        r.passed = code == 1;
        return r;
    }

    GUI_LiftVerify* dialog = nullptr;
    GUI_LiftPos* panel = nullptr;
};

TEST_F(LiftDialogs, SettingsTypedIntoTheEditBoxesAreCheckedAndStored)
{
    objects.liftCoefficientA = 1.2f;
    objects.liftCount = 4;
    dialog->setVisible(true);
    EXPECT_EQ(dialog->caption, "吊装验算");
    EXPECT_EQ(text(*dialog, "mLiftSafityRatio"), "1.2");
    EXPECT_EQ(text(*dialog, "mEditbox_useRingCount"), "4");

    struct Case {
        const char* box;
        const char* typed;
        bool accepted;
        const char* shownAfter;
    };
    const Case cases[] = {
        {"mLiftSafityRatio", "2.5", false, "1.2"},  // above 2.0
        {"mLiftSafityRatio", "1.20", false, "1.2"},  // the value it has
        {"mLiftSafityRatio", "2.0", true, "2.0"},
        {"mLiftAngle", "29", false, nullptr},
        {"mEditbox_useRingCount", "11", false, "4"},
        {"mEditbox_useRingCount", "4.6", true, "4.6"},
    };
    for (const Case& c : cases) {
        console.clear();
        enter(c.box, c.typed);
        EXPECT_EQ(lastMessage() == "输入的数据有误，请重新输入......", !c.accepted) << c.box << " " << c.typed;
        if (c.shownAfter) {
            EXPECT_EQ(text(*dialog, c.box), c.shownAfter) << c.box << " " << c.typed;
        }
    }
    EXPECT_FLOAT_EQ(objects.liftCoefficientA, 2.0f);
    EXPECT_EQ(objects.liftCount, 5);
    dialog->refresh();
    EXPECT_EQ(text(*dialog, "mEditbox_useRingCount"), "5");

    // The toggle counts the bars apart: selected, the bar weight is left out.
    objects.includeBarWeight = 1;
    dialog->refresh();
    auto* apart = static_cast<CEGUI::ToggleButton*>(child(*dialog, "mSeperateRebarWeight"));
    EXPECT_FALSE(apart->isSelected());
    apart->setSelected(true);
    EXPECT_EQ(objects.includeBarWeight, 0);
    apart->setSelected(false);
    EXPECT_EQ(objects.includeBarWeight, 1);
}

TEST_F(LiftDialogs, TheListFiltersSortsAndMarksItsLines)
{
    dialog->setVisible(true);
    EXPECT_TRUE(shownNames().empty());
    dialog->checks.rows = {row("YB-10", 5000, 4000, 1), row("YB-2", 4000, 6000, 0x20), row("YB-3", 3000, 1000, 0)};
    dialog->refreshResultList();
    // All rows, by margin ascending until a header is chosen.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"YB-2", "YB-10", "YB-3"}));
    const auto& lines = dialog->rowWindows();
    EXPECT_EQ(std::string(lines[0].labels[1]->getText().c_str()), "4.00T");
    EXPECT_EQ(std::string(lines[0].frame->getProperty("BackgroundEnabled").c_str()), "true");
    EXPECT_EQ(std::string(lines[1].frame->getProperty("BackgroundEnabled").c_str()), "false");
    EXPECT_EQ(std::string(lines[1].labels[3]->getText().c_str()), "通过");
    EXPECT_EQ(std::string(lines[2].labels[3]->getText().c_str()).rfind("未通过", 0), 0u);
    const std::string red = "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000";
    EXPECT_EQ(std::string(lines[2].labels[3]->getProperty("NormalTextColour").c_str()), red);
    EXPECT_NE(std::string(lines[1].labels[3]->getProperty("NormalTextColour").c_str()), red);

    select(*dialog, "mFilterType_0");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"YB-10"}));
    select(*dialog, "mFilterType_1");
    EXPECT_EQ(shownNames().size(), 2u);
    select(*dialog, "mFilterType_2");

    // A first click on a header sorts ascending; each further click reverses.
    clickHeader("mOrderType_0");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"YB-2", "YB-3", "YB-10"}));
    CEGUI::Window* arrow = child(*dialog, "mResoultFrame/title/mOrderType_0/arrow");
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(std::string(arrow->getProperty("Image").c_str()), "centre/SmallUpArrow");
    clickHeader("mOrderType_0");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"YB-10", "YB-3", "YB-2"}));
    EXPECT_EQ(std::string(arrow->getProperty("Image").c_str()), "centre/SmallDownArrow");
    clickHeader("mOrderType_0");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"YB-2", "YB-3", "YB-10"}));
    EXPECT_FALSE(child(*dialog, "mResoultFrame/title/mOrderType_1/arrow")->isVisible());

    // Fewer rows hide lines and keep them for the next run.
    dialog->checks.rows.resize(1);
    dialog->refreshResultList();
    EXPECT_EQ(shownNames().size(), 1u);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(LiftDialogs, ThePositionPanelOpensFromTheDialogAndEditsTheSelection)
{
    auto region = std::make_shared<Plate>();
    floor->addChild(region);
    for (int i = 0; i < 3; ++i)
        region->addChild(std::make_shared<subPlate>());
    const auto panels = region->childrenOfType<subPlate>();
    main->selection.objects = {region};

    dialog->setVisible(true);
    CEGUI::WindowEventArgs open(child(*dialog, "mLiftPosition"));
    dialog->onButtonClicked(open);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->caption, "自定义吊装方向和吊装位置");

    select(*panel, "Radio3");
    for (subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 3);
    undo.undo();
    for (subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 5);

    child(*panel, "EditBoxAngle")->setText("450");
    CEGUI::WindowEventArgs apply(child(*panel, "ButtonApply"));
    panel->onApplyDirection(apply);
    for (subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAngle, 90);
    EXPECT_FALSE(panel->visible);

    // Showing again starts empty, with no position chosen.
    panel->setVisible(true);
    EXPECT_EQ(text(*panel, "EditBoxAngle"), "");
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(child(*panel, "Radio3"))->isSelected());
}

}  // namespace
}  // namespace zel
