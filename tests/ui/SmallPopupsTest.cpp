// The three small popups on the null renderer: the truss-type popup's two batch edits over slab
// regions (worked cases, one undo step, shared records and refused thicknesses), the notch
// popup's fields, and the layer popup's list and category changes.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/GUI_AutoCalWKType.h"
#include "ui/GUI_WinBreakPop.h"
#include "ui/GUI_WinLayersPop.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using mainwindowtest::Member;

class SmallPopups : public MainWindowFixture {
protected:
    // A region with its own settings and panels of the given widths (metres along x).
    std::shared_ptr<Plate> region(const std::shared_ptr<plateSetting>& setting, const std::vector<float>& widths)
    {
        auto plate = makeObject<Plate>();
        floor->addChild(plate);
        // The region holds the very record (shared, as records of a floor or the project are).
        plate->ownSetting = setting;
        // Each panel is a closed rectangle of w by 2 m starting at x = 0. The panels of a region
        // therefore overlap, and only their widths set them apart.
        for (float w : widths) {
            auto panel = makeObject<subPlate>();
            SingleLine outline;
            outline.closed = true;
            for (auto [x, z] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, 2.0f}, {0.0f, 2.0f}})
                outline.addPoint(VORN::Vector3(x, 0, z));
            panel->baseOutline.lines.push_back(outline);
            plate->addChild(panel);
        }
        return plate;
    }
    // Thicknesses are in metres. The default type 9 differs from the types the tests expect as
    // results (3, 6 and 14), so a conversion shows up as a changed index.
    static std::shared_ptr<plateSetting> setting(float panel, float topping, int32_t type = 9)
    {
        auto s = std::make_shared<plateSetting>();
        s->panelThickness = panel;
        s->toppingThickness = topping;
        s->trussTypeIndex = type;
        return s;
    }
    // Panels keep the order of the widths given to region(). The cast is unchecked and relies on
    // region() adding nothing but panels.
    static subPlate& panelOf(Plate& plate, size_t i)
    {
        return static_cast<subPlate&>(*plate.getChildren().at(i));
    }
    // Resets the marks left by earlier steps, so that a later check sees only those set by the
    // action under test.
    void clearRequests(Plate& plate)
    {
        for (const auto& child : plate.getChildren())
            static_cast<subPlate&>(*child).regenerateRequested = 0;
    }
};

TEST_F(SmallPopups, TrussTypesFromTheSlabThickness)
{
    struct Case {
        const char* what;
        float d, s;
        bool useB;
        int32_t before;
        std::string specName;
        int converted;
        int32_t after;
    };
    // The height is panel + topping - d: 0.06 + 0.07 - 0 = 0.13 gives type 6, d = 0.03 leaves 0.10
    // and gives type 3, and d = 0.035 leaves 0.095, too little for a type. With useB, s is
    // compared with the panel widths 1.2 and 0.8: both exceed 0.5, so type 14 is chosen, but 0.8
    // is below 1.0, so the region falls back to type 6.
    const Case cases[] = {
        {"h 130: A130", 0.0f, 0.0f, false, 9, "", 1, 6},
        {"h 130, narrow threshold: B130", 0.0f, 0.5f, true, 9, "", 1, 14},
        {"h 130, a panel narrower than s: A130", 0.0f, 1.0f, true, 9, "", 1, 6},
        {"h 100: A100", 0.03f, 0.0f, false, 9, "", 1, 3},
        {"h 95: nothing", 0.035f, 0.0f, false, 9, "", 0, 9},
        {"already A130: not counted", 0.0f, 0.0f, false, 6, "", 0, 6},
        {"already A130 with a name: the name goes", 0.0f, 0.0f, false, 6, "HT-1", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = setting(0.06f, 0.07f, c.before);
        s->trussSpecName = c.specName;
        auto plate = region(s, {1.2f, 0.8f});
        UndoBase* group = nullptr;
        const auto panels = GUI_AutoCalWKType::targetPanels({plate});
        EXPECT_EQ(GUI_AutoCalWKType::chooseTrussTypes(panels, c.d, c.s, c.useB, group), c.converted);
        // The last two cases differ only in the name: type 6 stays as it is, but clearing "HT-1"
        // is a change to the record and so counts.
        EXPECT_EQ(s->trussTypeIndex, c.after);
        EXPECT_TRUE(s->trussSpecName.empty() || c.converted == 0);
        // Looks at the second panel: the count is per region, yet the rebuild mark has to reach
        // the other panels too.
        EXPECT_EQ(panelOf(*plate, 1).regenerateRequested, c.converted ? 1 : 0);
    }
}

TEST_F(SmallPopups, RegionsOnceDetailFlagAndOneUndoStep)
{
    auto s = setting(0.06f, 0.07f);
    auto plate = region(s, {1.0f, 1.0f});
    // Has a record of its own with equal values, so changing it counts separately from the first
    // region.
    auto other = region(setting(0.06f, 0.07f), {1.0f});
    clearRequests(*plate);
    // A region and one of its panels: the region counts once.
    auto panels = GUI_AutoCalWKType::targetPanels({plate, plate->getChildren().at(1), other});
    // Two panels from the first region plus one from the other; the panel that was also passed on
    // its own is not added again.
    EXPECT_EQ(panels.size(), 3u);
    const size_t records = undo.activeRecords().size();
    UndoBase* group = nullptr;
    EXPECT_EQ(GUI_AutoCalWKType::chooseTrussTypes(panels, 0.0f, 0.0f, false, group), 2);
    EXPECT_EQ(undo.activeRecords().size(), records + 1) << "one undo step for the whole action";
    EXPECT_EQ(s->trussTypeIndex, 6);
    // Cleared between the action and its undo, so the mark checked below can only come from the
    // undo.
    clearRequests(*plate);
    undo.undo();
    EXPECT_EQ(s->trussTypeIndex, 9);
    EXPECT_EQ(panelOf(*plate, 0).regenerateRequested, 1) << "undo rebuilds the panels too";

    // Panels whose detail flag is clear are never changed.
    for (const auto& child : plate->getChildren())
        child->setDetailFlag(0);
    // The earlier step has been undone, so its group must not be carried into a new action.
    group = nullptr;
    EXPECT_EQ(GUI_AutoCalWKType::chooseTrussTypes(GUI_AutoCalWKType::targetPanels({plate}), 0.0f, 0.0f, false, group),
              0);
    EXPECT_EQ(s->trussTypeIndex, 9);
}

TEST_F(SmallPopups, ToppingFitsTheTrussAndRefusalsDoNotCount)
{
    // Type 0, A100 truss, panel 0.06, topping 0.07, d = 20 mm: topping 0.06.
    auto s = setting(0.06f, 0.07f, 3);
    auto plate = region(s, {1.0f});
    UndoBase* group = nullptr;
    // The height to reach is 0.10: 0.10 + 0.02 - 0.06 = 0.06. A second run arrives at the same
    // 0.06, finds nothing to change and returns 0.
    EXPECT_EQ(GUI_AutoCalWKType::fitToppingThickness(GUI_AutoCalWKType::targetPanels({plate}), 0.02f, group), 1);
    EXPECT_NEAR(s->toppingThickness, 0.06f, 1e-6f);
    group = nullptr;
    EXPECT_EQ(GUI_AutoCalWKType::fitToppingThickness(GUI_AutoCalWKType::targetPanels({plate}), 0.02f, group), 0)
        << "already fitting";

    // A thickness the record refuses (type 0 takes at most 0.5 m) is not counted or marked.
    auto refused = setting(0.06f, 0.07f, 3);
    auto second = region(refused, {1.0f});
    clearRequests(*second);
    group = nullptr;
    // With d = 0.6 the topping would have to be 0.10 + 0.6 - 0.06 = 0.64, above the limit of 0.5,
    // so the record keeps 0.07 and the panel is not marked.
    EXPECT_EQ(GUI_AutoCalWKType::fitToppingThickness(GUI_AutoCalWKType::targetPanels({second}), 0.6f, group), 0);
    EXPECT_NEAR(refused->toppingThickness, 0.07f, 1e-6f);
    EXPECT_EQ(panelOf(*second, 0).regenerateRequested, 0);
}

TEST_F(SmallPopups, SharedRecordMarksEveryRegionUsingIt)
{
    // Two regions without settings of their own share the floor's record.
    floor->ownSlabSettings = setting(0.06f, 0.07f);
    auto a = region(nullptr, {1.0f});
    auto b = region(nullptr, {1.0f});
    // Compares pointers, not values: the rest of the test only means something if the region
    // really uses the floor's own record.
    ASSERT_EQ(a->effectivePlateSetting(), floor->ownSlabSettings);
    clearRequests(*a);
    clearRequests(*b);
    UndoBase* group = nullptr;
    // Only the first region is passed in and counted, although the changed record also serves the
    // second.
    EXPECT_EQ(GUI_AutoCalWKType::chooseTrussTypes(GUI_AutoCalWKType::targetPanels({a}), 0.0f, 0.0f, false, group), 1);
    EXPECT_EQ(floor->ownSlabSettings->trussTypeIndex, 6);
    EXPECT_EQ(panelOf(*b, 0).regenerateRequested, 1) << "the other region uses the changed record";
}

TEST_F(SmallPopups, ButtonsReportInTheConsole)
{
    GUI_AutoCalWKType& popup = *main->autoCalWKType;
    ASSERT_NE(popup.chooseButton(), nullptr);
    EXPECT_EQ(popup.caption, "自动计算桁架筋类型");
    auto plate = region(setting(0.06f, 0.07f), {1.0f});
    main->selection.objects = {plate};
    // The box takes millimetres: 35 leaves 0.13 - 0.035 = 0.095, too little for a type, while 0
    // keeps 0.13 and converts the region.
    popup.deltaHeightBox()->setText("35");
    CEGUI::WindowEventArgs args(popup.chooseButton());
    popup.onButtonClicked(args);
    EXPECT_EQ(lastMessage(), "没有转换任何板");
    popup.deltaHeightBox()->setText("0");
    popup.onButtonClicked(args);
    EXPECT_EQ(lastMessage(), "一共转换了1块板的桁架钢筋类型");
    // One handler serves both buttons and tells them apart by the window in the arguments. The
    // record is type 6 by now, so d = 20 mm asks for a topping of 0.13 + 0.02 - 0.06 = 0.09
    // instead of 0.07, which counts as a change.
    CEGUI::WindowEventArgs fit(popup.fitButton());
    popup.deltaHeightBox()->setText("20");
    popup.onButtonClicked(fit);
    EXPECT_EQ(lastMessage(), "一共转换了1块板的现浇高度");
    // Nothing selected: nothing printed.
    const size_t lines = console.entries().size();
    main->selection.objects.clear();
    popup.onButtonClicked(args);
    EXPECT_EQ(console.entries().size(), lines);
}

TEST_F(SmallPopups, NotchPopupFields)
{
    GUI_WinBreakPop& popup = *main->winBreakPop;
    ASSERT_NE(popup.lengthBox(), nullptr);
    EXPECT_EQ(popup.caption, "梁自定义槽口");
    // Typed in millimetres and read back in metres; an empty box reads as zero.
    popup.lengthBox()->setText("250");
    popup.heightBox()->setText("");
    EXPECT_FLOAT_EQ(popup.notchLength(), 0.25f);
    EXPECT_FLOAT_EQ(popup.notchHeight(), 0.0f);
    static_cast<CEGUI::ToggleButton*>(popup.singleBox())->setSelected(true);
    EXPECT_TRUE(popup.singleSide());
}

TEST_F(SmallPopups, LayerPopupListsLayersAndMovesTheirObjects)
{
    GUI_WinLayersPop& popup = *main->winLayersPop;
    ASSERT_NE(popup.list(), nullptr);
    EXPECT_EQ(popup.caption, "指定图层");
    StrReferenceGraph drawing;
    auto e1 = makeObject<Member>(0x1), e2 = makeObject<Member>(0x1), e3 = makeObject<Member>(0x1);
    drawing.entityLayerMap["WALL"] = {e1};
    drawing.entityLayerMap["AXIS"] = {e2, e3};
    drawing.entityLayerMap["EMPTY"] = {};
    // The category starts with one object from each filled layer; e3 lies on "AXIS" but is not
    // part of it yet.
    std::vector<std::shared_ptr<BaseObject>> category = {e1, e2};
    popup.drawing = &drawing;
    popup.open(3, &category, nullptr);
    std::vector<std::string> names;
    for (const auto& item : popup.list()->items) {
        names.push_back(item->text);
        EXPECT_TRUE(item->checkState);
    }
    // Layers come in name order and "EMPTY", which has no objects, is left out. The index used
    // below relies on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"AXIS", "WALL"}));
    // Unticking "WALL": the category keeps the objects of "AXIS" only.
    popup.list()->items[1]->checkState = false;
    popup.applyChoice();
    // e3 has joined although it was not in the category before: the result is gathered from the
    // ticked layers, not by filtering the old list.
    EXPECT_EQ(category, (std::vector<std::shared_ptr<BaseObject>>{e2, e3}));
    // The popup holds a plain pointer to a local drawing, so it is cleared before the drawing goes
    // out of scope.
    popup.drawing = nullptr;
}

}  // namespace
}  // namespace zel
