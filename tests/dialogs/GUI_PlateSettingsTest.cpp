// The slab settings panel on the null renderer inside the main window, with the real layout: every
// row of the item table through the fill (record value -> widget) and through an edit (typed text
// -> the named field and no other), the accepted ranges at their bounds, mixed values, the item
// rules, the fold arrangement by slab type, undo steps over several regions and the phase-1 edits
// of the project default and the ticked floors.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../ui/MainWindowFixture.h"
#include "LayoutWindowCount.h"
#include "TestPaths.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/PlateSettingItems.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Base.h"
#include "ui/Widget_FoldWin.h"
#include "../ui/WidgetStateSnapshot.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

CEGUI::String slabText(const std::string& text)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

std::string slabLeaf(const char* path)
{
    const std::string p(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

class PlateSettingsPanel : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        // The layout search finds nothing new: regions keep their panels, the regeneration succeeds.
        setSlabLayoutSearch([](const std::vector<std::shared_ptr<SearchResult>>&, const plateSetting&, bool,
                               const std::vector<const PanelGroup*>&) {
            return std::vector<std::shared_ptr<plateSplitData>>{};
        });
        panel = main->plateSettings.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr);
        panel->attach(root, nullptr);
        panel->setVisible(true);
    }
    void TearDown() override
    {
        setSlabLayoutSearch(nullptr);
        MainWindowFixture::TearDown();
    }
    // A precast region with a recognised outline and split data, with settings of its own.
    std::shared_ptr<Plate> region(int32_t slabType = 0, int panels = 0)
    {
        auto plate = makeObject<Plate>();
        floor->addChild(plate);
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        auto result = floor->search->createResult(4);
        for (auto [x, z] : {std::pair{0.f, 0.f}, {3.f, 0.f}, {3.f, 4.f}, {0.f, 4.f}})
            result->recognisedOutline.push_back({x, 0, z});
        plate->linkReference(result);
        plateSetting setting;
        setting.setSlabType(slabType);
        plate->setOwnSetting(setting);
        plate->splitData = std::make_shared<plateSplitData>();
        plate->splitData->panelGroups.push_back(PanelGroup{});
        plate->layerColours = 1;
        for (int i = 0; i < panels; ++i)
            plate->addChild(makeObject<subPlate>());
        return plate;
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        SelectionSet s;
        s.objects = list;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
        panel->refresh();
    }
    CEGUI::Window* w(const std::string& path) { return panel->item(path); }
    std::string text(const std::string& path) { return w(path)->getText().c_str(); }
    std::string colour(const std::string& path) { return w(path)->getProperty("NormalTextColour").c_str(); }
    // Types into an edit box as the user does: focus, text, Enter.
    void type(CEGUI::Window* box, const std::string& value)
    {
        box->activate();
        box->setText(slabText(value));
        CEGUI::WindowEventArgs args(box);
        box->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    void type(const std::string& path, const std::string& value) { type(w(path), value); }
    void toggle(CEGUI::Window* button, bool on) { static_cast<CEGUI::ToggleButton*>(button)->setSelected(on); }
    void choose(CEGUI::Window* window, size_t position)
    {
        auto* combo = static_cast<CEGUI::Combobox*>(window);
        combo->clearAllSelections();
        combo->setItemSelectState(position, true);
        CEGUI::WindowEventArgs args(window);
        window->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
    }
    bool foldShown(int i) { return panel->fold(i)->outer->isEffectiveVisible(); }
    std::vector<std::string> foldContent(int i)
    {
        std::vector<std::string> names;
        CEGUI::Window* content = panel->fold(i)->content;
        for (size_t k = 0; k < content->getChildCount(); ++k)
            names.push_back(content->getChildAtIdx(k)->getName().c_str());
        return names;
    }
    size_t hints(const std::string& message)
    {
        size_t n = 0;
        for (const auto& e : console.entries())
            n += e.text == message ? 1 : 0;
        return n;
    }
    GraphicsSystem graphics;
    GUI_PlateSettings* panel = nullptr;
};

// Fields an edit may change besides its own (the setters keep these in step).
bool slabCoupled(const std::string& item, const std::string& field)
{
    if (item == "EditBoxRBCoulmn_Dia" || item == "EditBoxRBCoulmn_extend1")
        return field == "columnBarExtension" || field == "columnBarDiameter";
    if (item == "EditBoxWalking_margin_min" || item == "EditBoxWalking_margin_max")
        return field == "trussMarginMin" || field == "trussMarginMax";
    if (item == "mTCRebar_Diameter_Z" || item == "mTCHeelHeightOffset" || item == "EditboxBoardThickness2")
        return field == "toppingThickness" || field == "tcHeelHeight";
    return false;
}

// Every numeric field of a record by name, for finding which ones an edit changed.
std::vector<std::pair<std::string, double>> slabNumbers(const plateSetting& r)
{
    std::vector<std::pair<std::string, double>> out;
    for (const PlateSettingItem& row : plateSettingItems()) {
        if (const auto* f = std::get_if<float plateSettingValues::*>(&row.field))
            out.emplace_back(row.path, double(r.**f));
        else if (const auto* i = std::get_if<int32_t plateSettingValues::*>(&row.field))
            out.emplace_back(row.path, double(r.**i));
        else if (const auto* b = std::get_if<bool plateSettingValues::*>(&row.field))
            out.emplace_back(row.path, r.**b ? 1.0 : 0.0);
    }
    return out;
}

double slabFieldOf(const plateSetting& r, const PlateFieldRef& field)
{
    if (const auto* f = std::get_if<float plateSettingValues::*>(&field))
        return double(r.**f);
    if (const auto* i = std::get_if<int32_t plateSettingValues::*>(&field))
        return double(r.**i);
    if (const auto* b = std::get_if<bool plateSettingValues::*>(&field))
        return r.**b ? 1.0 : 0.0;
    return 0;
}

TEST_F(PlateSettingsPanel, EveryTableWindowIsFoundInItsGroup)
{
    size_t found = 0;
    for (const PlateSettingItem& row : plateSettingItems()) {
        CEGUI::Window* window = panel->item(row.group, row.path);
        ASSERT_NE(window, nullptr) << row.group << "/" << row.path;
        EXPECT_EQ(panel->rowOf(window), &row) << row.path;
        ++found;
    }
    EXPECT_EQ(found, plateSettingItems().size());
    // The gap boxes stand twice, once in each of their groups.
    EXPECT_NE(panel->item("SpliceSetting", "EditBoxClose_gap_size_min"), panel->item("mTCSetting", "EditBoxClose_gap_size_min"));
    EXPECT_EQ(std::string(static_cast<CEGUI::Editbox*>(w("mHalfBeamOffset"))->getValidationString().c_str()), "[-0-9]*");
    EXPECT_FALSE(!w("WalkingAlongShortSide")->isDisabled());
}

// Record value -> fill -> widget, for every edit box and check box of the table.
TEST_F(PlateSettingsPanel, EveryFieldIsShownInItsItem)
{
    auto plate = region(0);
    for (const PlateSettingItem& row : plateSettingItems()) {
        const std::string name = slabLeaf(row.path);
        if (row.widget != PlateItemWidget::Edit && row.widget != PlateItemWidget::Check)
            continue;
        if (std::holds_alternative<std::monostate>(row.field) || name == "mEditBoxBaseBarDiameterEdge")
            continue;
        plateSetting s = *plate->effectivePlateSetting();
        std::string expected;
        switch (row.rule) {
        case PlateItemRule::Mm: s.*std::get<float plateSettingValues::*>(row.field) = 0.123f; expected = "123"; break;
        case PlateItemRule::Dia: s.*std::get<float plateSettingValues::*>(row.field) = 0.006f; expected = "12"; break;
        case PlateItemRule::Pct: s.*std::get<float plateSettingValues::*>(row.field) = 0.25f; expected = "25"; break;
        case PlateItemRule::Deg: s.*std::get<float plateSettingValues::*>(row.field) = 0.5235988f; expected = "30"; break;
        case PlateItemRule::Plain1: s.*std::get<float plateSettingValues::*>(row.field) = 12.5f; expected = "12.5"; break;
        case PlateItemRule::Minus1: s.*std::get<float plateSettingValues::*>(row.field) = 5.5f; expected = "4.5"; break;
        case PlateItemRule::Int: s.*std::get<int32_t plateSettingValues::*>(row.field) = 4; expected = "4"; break;
        case PlateItemRule::Multiple: s.columnBarExtension = 0.28f; s.columnBarDiameter = 0.008f; expected = "35"; break;
        case PlateItemRule::On: {
            bool& flag = s.*std::get<bool plateSettingValues::*>(row.field);
            flag = !flag;
            expected = flag ? "on" : "off";
            break;
        }
        case PlateItemRule::Lift3: s.midTrussLift = 3; expected = "on"; break;
        case PlateItemRule::Bit: s.*std::get<int32_t plateSettingValues::*>(row.field) = 1 << row.index; expected = "on"; break;
        default: continue;
        }
        plate->setOwnSetting(s);
        select({plate});
        CEGUI::Window* window = panel->item(row.group, row.path);
        if (row.widget == PlateItemWidget::Check)
            EXPECT_EQ(static_cast<CEGUI::ToggleButton*>(window)->isSelected() ? "on" : "off", expected) << name;
        else
            EXPECT_EQ(std::string(window->getText().c_str()), expected) << name;
    }
}

// Typed text -> apply -> the named field, and no field of another item.
TEST_F(PlateSettingsPanel, EveryEditBoxWritesItsOwnField)
{
    auto plate = region(0);
    for (const PlateSettingItem& row : plateSettingItems()) {
        const std::string name = slabLeaf(row.path);
        if (row.widget != PlateItemWidget::Edit || std::holds_alternative<std::monostate>(row.field))
            continue;
        bool changed = false;
        std::string tried;
        for (int step : {1, -1, 2, -2, 5, -5, 10, -10, 50, 100}) {
            select({plate});
            const plateSetting before = *plate->effectivePlateSetting();
            CEGUI::Window* box = panel->item(row.group, row.path);
            const double shown = std::strtod(box->getText().c_str(), nullptr);
            char typed[32];
            std::snprintf(typed, sizeof typed, "%g", shown + step);
            tried += std::string(typed) + " ";
            type(box, typed);
            const plateSetting& after = *plate->effectivePlateSetting();
            if (std::fabs(slabFieldOf(after, row.field) - slabFieldOf(before, row.field)) < 1e-7)
                continue;
            changed = true;
            const auto a = slabNumbers(before), b = slabNumbers(after);
            for (size_t k = 0; k < a.size(); ++k) {
                const PlateSettingItem& other = plateSettingItems()[0];
                (void)other;
                if (a[k].second != b[k].second && slabLeaf(a[k].first.c_str()) != name) {
                    // Another item's field moved: fine only when it shows the same field or a coupled one.
                    bool sameField = false;
                    for (const PlateSettingItem& o : plateSettingItems())
                        if (o.path == a[k].first && o.field == row.field)
                            sameField = true;
                    std::string otherField;
                    for (const PlateSettingItem& o : plateSettingItems())
                        if (o.path == a[k].first)
                            otherField = slabLeaf(o.path);
                    EXPECT_TRUE(sameField || slabCoupled(name, otherField) || slabCoupled(name, a[k].first) ||
                                (slabCoupled(name, "columnBarExtension") && otherField.find("RBCoulmn") != std::string::npos) ||
                                (slabCoupled(name, "toppingThickness") &&
                                 (otherField == "EditboxBoardThickness2" || otherField == "mTCHeelHeightOffset")) ||
                                (slabCoupled(name, "trussMarginMin") && otherField.find("Walking_margin") != std::string::npos))
                        << name << " also changed " << a[k].first;
                }
            }
            break;
        }
        EXPECT_TRUE(changed) << name << " took none of " << tried;
    }
}

TEST_F(PlateSettingsPanel, TypedValuesAtTheBoundsOfTheirRanges)
{
    struct Case {
        int32_t slabType;
        const char* box;
        const char* typed;
        bool accepted;
        float stored;  // the field's value after the edit when accepted
        float plateSettingValues::*field;
    };
    const Case cases[] = {
        {0, "EditboxBoardThickness", "50", true, 0.05f, &plateSettingValues::panelThickness},
        {0, "EditboxBoardThickness", "500", true, 0.5f, &plateSettingValues::panelThickness},
        {0, "EditboxBoardThickness", "49", false, 0, &plateSettingValues::panelThickness},
        {0, "EditboxBoardThickness", "35", false, 0, &plateSettingValues::panelThickness},
        {1, "EditboxBoardThickness", "35", true, 0.035f, &plateSettingValues::panelThickness},
        {0, "mFlightRb_Angle", "0", false, 0, &plateSettingValues::flightBarAngle},
        {0, "mFlightRb_Angle", "45", true, 0.7853982f, &plateSettingValues::flightBarAngle},
        {0, "mFlatRadiusMulti", "4", true, 5.0f, &plateSettingValues::bendRadiusFactor},
        {0, "Setting/EditHandRing_TopMargin", "25", true, 0.25f, &plateSettingValues::handRingTopMargin},
        {0, "Setting/EditHandRing_TopMargin", "35", false, 0, &plateSettingValues::handRingTopMargin},
    };
    for (const Case& c : cases) {
        auto plate = region(c.slabType);
        if (c.field == &plateSettingValues::flightBarAngle) {
            plateSetting s = *plate->effectivePlateSetting();
            s.flightBarAngle = 0.5235988f;
            s.defaultEndType = 8;  // the cranked-end group is shown
            plate->setOwnSetting(s);
        }
        select({plate});
        const float before = plate->effectivePlateSetting().get()->*c.field;
        const size_t refusals = hints(GUI_PlateSettings::kRefusedText);
        type(c.box, c.typed);
        const float after = plate->effectivePlateSetting().get()->*c.field;
        if (c.accepted) {
            EXPECT_NEAR(after, c.stored, 1e-6) << c.box << " " << c.typed;
            EXPECT_EQ(hints(GUI_PlateSettings::kRefusedText), refusals) << c.box << " " << c.typed;
        } else {
            EXPECT_EQ(after, before) << c.box << " " << c.typed;
            EXPECT_EQ(hints(GUI_PlateSettings::kRefusedText), refusals + 1) << c.box << " " << c.typed;
            EXPECT_TRUE(w(c.box)->isActive()) << "a refused box keeps the focus";
        }
    }
    // The worked example: "30" degrees is stored as 0.5235988 rad.
    auto plate = region(0);
    select({plate});
    type("mFlightRb_Angle", "40");
    type("mFlightRb_Angle", "30");
    EXPECT_NEAR(plate->effectivePlateSetting()->flightBarAngle, 0.5235988f, 1e-7);
}

TEST_F(PlateSettingsPanel, MixedValuesShowARedDash)
{
    auto a = region(0), b = region(0);
    plateSetting s = *a->effectivePlateSetting();
    s.panelThickness = 0.06f;
    a->setOwnSetting(s);
    s.panelThickness = 0.06005f;
    b->setOwnSetting(s);
    select({a, b});
    EXPECT_EQ(text("EditboxBoardThickness"), "60") << "values within 1e-4 are one value";
    s.panelThickness = 0.07f;
    b->setOwnSetting(s);
    select({a, b});
    EXPECT_EQ(text("EditboxBoardThickness"), "\xE2\x80\x94");
    EXPECT_EQ(colour("EditboxBoardThickness"), "tl:FFED0E0E tr:FFED0E0E bl:FFED0E0E br:FFED0E0E");
    EXPECT_EQ(text("EditboxBoardThickness2"), "70");
    EXPECT_EQ(colour("EditboxBoardThickness2"), "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");
    // Mould names of the panels.
    auto c = region(0, 2);
    auto panels = c->panels();
    panels[0]->mouldName = "M1";
    panels[1]->mouldName = "M2";
    select({c});
    EXPECT_EQ(text("mMouldName"), "--");
    EXPECT_EQ(colour("mMouldName"), "tl:FFED0E0E tr:FFED0E0E bl:FFED0E0E br:FFED0E0E");
}

TEST_F(PlateSettingsPanel, WorkedDisplayExamples)
{
    auto plate = region(0);
    struct Case {
        void (*set)(plateSetting&);
        const char* box;
        const char* shown;
    };
    const Case cases[] = {
        {[](plateSetting& s) { s.bendRadiusFactor = 5.0f; }, "mFlatRadiusMulti", "4"},
        {[](plateSetting& s) { s.bendRadiusFactor = 5.5f; }, "mFlatRadiusMulti", "4.5"},
        {[](plateSetting& s) { s.flightBarAngle = 0.523599f; }, "mFlightRb_Angle", "30"},
        {[](plateSetting& s) { s.stiffenerRadius = 0.004f; }, "mStiffenerRadius", "8"},
        {[](plateSetting& s) { s.handRingTopMargin = 0.3f; }, "Setting/EditHandRing_TopMargin", "30"},
        {[](plateSetting& s) { s.panelThickness = 0.06f; }, "EditboxBoardThickness", "60"},
    };
    for (const Case& c : cases) {
        plateSetting s = *plate->effectivePlateSetting();
        c.set(s);
        plate->setOwnSetting(s);
        select({plate});
        EXPECT_EQ(text(c.box), c.shown) << c.box;
    }
    // End styles: code 8 is button 4 and shows the cranked-end group; 7 is button 0.
    plateSetting s = *plate->effectivePlateSetting();
    s.defaultEndType = 8;
    plate->setOwnSetting(s);
    select({plate});
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(w("mDefaultEndpointType4"))->isSelected());
    EXPECT_TRUE(panel->groupWindow("FlightSetting")->isEffectiveVisible());
    s.defaultEndType = 7;
    plate->setOwnSetting(s);
    select({plate});
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(w("mDefaultEndpointType0"))->isSelected());
    EXPECT_FALSE(panel->groupWindow("FlightSetting")->isEffectiveVisible());
    // Masks and the mid-truss lifting code.
    s.tcModuleWidths = 5;
    s.midTrussLift = 2;
    plate->setOwnSetting(s);
    select({plate});
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(w("mTCWidth_0"))->isSelected());
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(w("mTCWidth_1"))->isSelected());
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(w("mTCWidth_2"))->isSelected());
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(w("IsMidWalkingHasLift"))->isSelected());
    // An empty truss name with type index 9 selects "B_80".
    EXPECT_EQ(std::string(w("ComboboxWalkingReinforcementType")->getText().c_str()), "B_80");
}

TEST_F(PlateSettingsPanel, FoldsFollowTheSlabTypes)
{
    auto truss = region(0), pk3 = region(1), tc = region(2);
    struct Case {
        std::vector<std::shared_ptr<BaseObject>> selection;
        std::vector<int> shown;
        bool enabled;
    };
    const Case cases[] = {
        {{truss}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
        {{pk3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
        {{tc}, {0, 9}, true},
        {{truss, tc}, {0}, false},
    };
    for (const Case& c : cases) {
        select(c.selection);
        std::vector<int> shown;
        for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
            if (foldShown(i))
                shown.push_back(i);
        EXPECT_EQ(shown, c.shown) << c.selection.size();
        EXPECT_EQ(!panel->rootWindow()->isDisabled(), c.enabled);
    }
    select({pk3});
    EXPECT_EQ(foldContent(3), (std::vector<std::string>{"PKWalkingSetting", "WalkingSetting1", "WalkingSetting2"}));
    EXPECT_EQ(foldContent(4), (std::vector<std::string>{"PrestressRebarSetting", "BottomRebarSetting1",
                                                        "BottomRebarSetting2", "BottomRebarSetting3"}));
    select({tc});
    EXPECT_EQ(foldContent(9), (std::vector<std::string>{"mTCSettingSplit", "mTCSetting", "BottomRebarSetting3"}));
    EXPECT_FALSE(w("WalkingMarginX+")->isEffectiveVisible()) << "the TC-hidden windows";
    select({truss});
    EXPECT_FALSE(foldShown(9));
    EXPECT_TRUE(panel->tcHiddenWindows.front()->isVisible());
    // Nothing selected: every fold receives its groups, the TC-hidden windows are hidden.
    select({});
    for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
        EXPECT_TRUE(foldShown(i)) << i;
    EXPECT_FALSE(panel->tcHiddenWindows.front()->isVisible());
}

TEST_F(PlateSettingsPanel, RulesFollowTheCommonValues)
{
    auto plate = region(0);
    struct Case {
        void (*set)(plateSetting&);
        std::vector<std::pair<const char*, bool>> enabled;
    };
    const Case cases[] = {
        {[](plateSetting& s) { s.removeBottomBarsUnderTruss = true, s.trussBottomReduce = true, s.trussBottomReduceScale = false; },
         {{"mWkSubductBottomThreshold", true}, {"mWkSubductBottomScale", false}, {"mWkSubductBottomScaleThreshold", false}}},
        {[](plateSetting& s) { s.removeBottomBarsUnderTruss = true, s.trussBottomReduce = true, s.trussBottomReduceScale = true; },
         {{"mWkSubductBottom", false}, {"mWkSubductBottomThreshold", false}, {"mWkSubductBottomScale", false},
          {"mWkSubductBottomScaleThreshold", false}}},
        {[](plateSetting& s) { s.removeBottomBarsUnderTruss = false, s.trussBottomReduce = true; },
         {{"mOveride_UnRemoveWalking_BottomRebars_WhenWKBreaked", false}, {"mWkSubductBottom", false},
          {"mWkSubductBottomThreshold", false}}},
        {[](plateSetting& s) { s.cableMoveType = 1; },
         {{"mCableBoxCutBottomRB", false}, {"mCableEnhanceRBLenType0", false}, {"mCableBoxERBPureDis", false},
          {"mRPureDis", false}, {"mAPureDis", false}}},
        {[](plateSetting& s) { s.cableMoveType = 2, s.cableBoxCutsBottomBars = true, s.cableEnhanceBarLengthType = 1; },
         {{"mCableBoxCutBottomRB", true}, {"mRPureDis", false}, {"mAPureDis", true}}},
        {[](plateSetting& s) { s.columnBars = false; },
         {{"EditBoxRBCoulmn_Dia", false}, {"RBCoulmn_extend_type1", false}, {"EditBoxRBCoulmn_extend1", false},
          {"EditBoxRBCoulmn_extend2", false}, {"EditBoxRBCoulmn_skipDistance", false}}},
        {[](plateSetting& s) { s.trussOption = 1, s.trussPlacementMode = 2; },
         {{"WalkRadioButton0", true}, {"mWKCableBox", true}, {"mWKHole", true}}},
        {[](plateSetting& s) { s.trussOption = 1, s.trussPlacementMode = 1; },
         {{"WalkRadioButton0", true}, {"mWKCableBox", false}}},
        {[](plateSetting& s) { s.edgeBarAsBottomBar = false; }, {{"mEditBoxBaseBarDiameterEdge", true}}},
        {[](plateSetting& s) { s.edgeBarAsBottomBar = true; }, {{"mEditBoxBaseBarDiameterEdge", false}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        plateSetting s;
        cases[i].set(s);
        plate->setOwnSetting(s);
        select({plate});
        for (const auto& [name, on] : cases[i].enabled)
            EXPECT_EQ(!w(name)->isDisabled(), on) << "case " << i << " " << name;
    }
    plateSetting s;
    s.integralTrussLength = false;
    plate->setOwnSetting(s);
    select({plate});
    EXPECT_EQ(std::string(panel->groupWindow("PKWalkingSetting")->getChild("LabelWalkingMarginMin")->getText().c_str()),
              "    距边");
    // Two records differing in the bottom extension: the four buttons and both lengths are off.
    auto other = region(0);
    plateSetting t;
    t.trussBottomExtension = true;
    other->setOwnSetting(t);
    select({plate, other});
    for (const char* name : {"mWKEnhanceType_0", "mWKEnhanceType_1", "mWKBottomExtensionType_0",
                             "mWKBottomExtensionType_1", "mWKBottomExtensionLen", "mWKEnhanceLen"})
        EXPECT_FALSE(!w(name)->isDisabled()) << name;
}

TEST_F(PlateSettingsPanel, RulesFollowTheWidgets)
{
    auto plate = region(0);
    select({plate});
    panel->updating = true;
    toggle(w("RBCoulmn"), true);
    toggle(w("RBCoulmn_extend_type1"), true);
    toggle(w("CombineBolique"), false);
    panel->updating = false;
    panel->applyItemDependencies();
    EXPECT_TRUE(!w("EditBoxRBCoulmn_extend1")->isDisabled());
    EXPECT_FALSE(!w("EditBoxRBCoulmn_extend2")->isDisabled());
    EXPECT_FALSE(!w("comboboxOblique")->isDisabled());
    // A PK3 slab chosen in the type box disables the six items it does not use.
    panel->updating = true;
    static_cast<CEGUI::Combobox*>(w("ComboboxPlateType"))->setItemSelectState(size_t(1), true);
    panel->updating = false;
    panel->applyItemDependencies();
    for (const char* name : {"mReverseXYElevation", "CableMoveType1", "cableBoxMovePropertyTypeWalking1",
                             "mIs_WalkingAvoidHoles", "mIs_RebarAvoidWaterStop", "mIs_WalkingAvoidWaterStop"})
        EXPECT_FALSE(!w(name)->isDisabled()) << name;
}

TEST_F(PlateSettingsPanel, OneEditOnSeveralRegionsIsOneUndoStep)
{
    auto a = region(0, 1), b = region(0), c = region(1);
    // A region selected with its own panel is edited once.
    select({a, a->panels().front()->shared_from_this(), b, c});
    ASSERT_EQ(panel->selectedSlabRegions().size(), 3u);
    const size_t before = UndoStack::getSingleton().activeRecords().size();
    type("EditboxBoardThickness", "120");
    EXPECT_FLOAT_EQ(a->effectivePlateSetting()->panelThickness, 0.12f);
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->panelThickness, 0.12f);
    // 120 mm is out of range for the PK3 slab: the others take it, one console line says so.
    EXPECT_FLOAT_EQ(c->effectivePlateSetting()->panelThickness, 0.06f);
    EXPECT_EQ(hints(GUI_PlateSettings::kRefusedText), 1u);
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), before + 1);
    UndoStack::getSingleton().undo();
    EXPECT_FLOAT_EQ(a->effectivePlateSetting()->panelThickness, 0.06f);
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->panelThickness, 0.06f);
    // Typing the same text again after a refusal is handled again; an unchanged text is not.
    select({c});
    type("EditboxBoardThickness", "120");
    type("EditboxBoardThickness", "120");
    EXPECT_EQ(hints(GUI_PlateSettings::kRefusedText), 3u);
}

TEST_F(PlateSettingsPanel, AFailedRegenerationTakesTheEditBackAndSaysSo)
{
    auto a = region(0);
    select({a});
    ASSERT_EQ(text("EditboxBoardThickness"), "60");
    // Gone from the model while still selected: nothing can be laid out again.
    a->setRemoved(true, false, false);
    type("EditboxBoardThickness", "120");
    EXPECT_FLOAT_EQ(a->effectivePlateSetting()->panelThickness, 0.06f);
    EXPECT_EQ(hints("重新切分失败，修改已撤销"), 1u);
    // The box shows what the region holds again, and the same text typed again is handled.
    EXPECT_EQ(text("EditboxBoardThickness"), "60");
    type("EditboxBoardThickness", "120");
    EXPECT_EQ(hints("重新切分失败，修改已撤销"), 2u);
}

TEST_F(PlateSettingsPanel, ChecksRadiosAndCombosWriteTheirFields)
{
    auto a = region(0), b = region(0);
    select({a, b});
    toggle(w("mForceRect"), true);
    EXPECT_TRUE(a->effectivePlateSetting()->forceRectangle);
    EXPECT_TRUE(b->effectivePlateSetting()->forceRectangle);
    toggle(w("IsMidWalkingHasLift"), true);
    EXPECT_EQ(a->effectivePlateSetting()->midTrussLift, 3);
    toggle(w("IsMidWalkingHasLift"), false);
    EXPECT_EQ(a->effectivePlateSetting()->midTrussLift, 2);
    toggle(w("mDefaultEndpointType3"), true);
    EXPECT_EQ(a->effectivePlateSetting()->defaultEndType, 6);
    toggle(w("bottomRebarStartType_1"), true);
    EXPECT_FALSE(a->effectivePlateSetting()->bottomBarStartType);
    choose(w("ComboboxConcreteIntensity"), 5);
    EXPECT_EQ(b->effectivePlateSetting()->concreteGradeIndex, 5);
    choose(w("ComboboxWalkingReinforcementType"), 3);
    EXPECT_EQ(b->effectivePlateSetting()->trussTypeIndex, 3);
    // The joint presets: chamfers and joint mode together, one undo step each.
    const size_t before = UndoStack::getSingleton().activeRecords().size();
    toggle(w("RadioButtonOutBarType0"), true);
    EXPECT_EQ(a->effectivePlateSetting()->jointMode, 0);
    EXPECT_TRUE(b->effectivePlateSetting()->chamferTop);
    EXPECT_TRUE(b->effectivePlateSetting()->chamferBottom);
    toggle(w("RadioButtonOutBarType1"), true);
    EXPECT_EQ(a->effectivePlateSetting()->jointMode, 1);
    EXPECT_FALSE(a->effectivePlateSetting()->chamferTop);
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), before + 2);
    UndoStack::getSingleton().undo();
    EXPECT_EQ(b->effectivePlateSetting()->jointMode, 0);
    EXPECT_TRUE(b->effectivePlateSetting()->chamferTop);
    // The last allowed TC width cannot be switched off.
    plateSetting s = *a->effectivePlateSetting();
    s.tcModuleWidths = 1;
    a->setOwnSetting(s);
    select({a});
    toggle(w("mTCWidth_0"), false);
    EXPECT_EQ(a->effectivePlateSetting()->tcModuleWidths, 1);
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(w("mTCWidth_0"))->isSelected());
}

// A fill over records that all hold the same values takes each common value from the first record;
// the panel must then show exactly what a pass over every record shows (the full writes), also
// for records that differ by less than the records' own comparison allows, by a sign of zero or in
// a text.
TEST_F(PlateSettingsPanel, RecordsOfEqualValuesShowWhatAPassOverEveryRecordShows)
{
    std::vector<std::shared_ptr<Plate>> regions;
    for (int i = 0; i < 6; ++i)
        regions.push_back(region(i % 3 == 2 ? 1 : 0, 1 + i % 2));
    // Texts, states, choices and the colours the displays write, of the panel and its folds.
    const auto shown = [&] {
        widgetsnapshot::Snapshot all;
        const std::function<void(const CEGUI::Window*, const std::string&)> add = [&](const CEGUI::Window* x,
                                                                                     const std::string& path) {
            const std::string at = path + "/" + x->getName().c_str();
            all[at + "#text"] = x->getText().c_str();
            all[at + "#state"] = std::string(x->isDisabled() ? "off" : "on") + (x->isVisible() ? " shown" : " hidden");
            if (const auto* toggle = dynamic_cast<const CEGUI::ToggleButton*>(x))
                all[at + "#chosen"] = toggle->isSelected() ? "1" : "0";
            for (const char* name : {"NormalTextColour", "SelectedTextColour", "HoverTextColour", "NormalEditTextColour",
                                     "SelectedEditTextColour"})
                if (x->isPropertyPresent(name))
                    all[at + "." + name] = x->getProperty(name).c_str();
            for (size_t k = 0; k < x->getChildCount(); ++k)
                add(x->getChildAtIdx(k), at);
        };
        add(panel->rootWindow(), "");
        for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
            add(panel->fold(i)->outer, "fold" + std::to_string(i));
        return all;
    };
    std::vector<PlateFieldRef> fields;
    for (const PlateSettingItem& row : plateSettingItems())
        if (!std::holds_alternative<std::monostate>(row.field))
            fields.push_back(row.field);
    ASSERT_FALSE(fields.empty());
    std::mt19937 random(516);
    int uniformRounds = 0;
    for (int round = 0; round < 60; ++round) {
        // Most rounds start from records equal to the first; then at most one record differs.
        if (round % 4 != 3)
            for (size_t k = 1; k < regions.size(); ++k)
                *regions[k]->effectivePlateSetting() = *regions[0]->effectivePlateSetting();
        plateSetting& r = *regions[random() % regions.size()]->effectivePlateSetting();
        const PlateFieldRef& field = fields[random() % fields.size()];
        switch (random() % 6) {
        case 0: break;  // all equal
        case 1:
        case 2:
            if (const auto* f = std::get_if<float plateSettingValues::*>(&field)) {
                // Within the display's tolerance, beyond it but within the records' comparison, or far.
                const float steps[] = {0.00004f, 0.0003f, 0.01f};
                r.**f += steps[random() % 3];
            } else if (const auto* i = std::get_if<int32_t plateSettingValues::*>(&field)) {
                r.**i += 1;
            } else if (const auto* b = std::get_if<bool plateSettingValues::*>(&field)) {
                r.**b = !(r.**b);
            }
            break;
        case 3:
            if (const auto* f = std::get_if<float plateSettingValues::*>(&field))
                r.**f = r.**f == 0.0f ? -0.0f : r.**f;
            break;
        case 4: r.trussSpecName = random() % 2 ? "" : "A70"; break;
        default: r.handRingTypeName = random() % 2 ? "" : "HR1"; break;
        }
        std::vector<std::shared_ptr<BaseObject>> picked;
        for (const auto& g : regions)
            if (random() % 3 != 0)
                picked.push_back(g);
        if (picked.empty())
            picked.push_back(regions[random() % regions.size()]);
        bool same = true;
        for (const auto& g : picked)
            same = same && static_cast<const plateSettingValues&>(*static_cast<Plate&>(*g).effectivePlateSetting()) ==
                               static_cast<const plateSettingValues&>(*static_cast<Plate&>(*picked[0]).effectivePlateSetting());
        uniformRounds += same && picked.size() > 1;
        select(picked);
        const widgetsnapshot::Snapshot refreshed = shown();
        {
            const FieldDisplayFullWrites full;
            panel->refresh();
        }
        const widgetsnapshot::Snapshot written = shown();
        ASSERT_TRUE(refreshed == written) << "round " << round << "\n" << widgetsnapshot::differences(refreshed, written);
    }
    EXPECT_GT(uniformRounds, 10);
}

// A refresh leaves a fold as it is when it holds what the refresh would put in; such a fold must
// stand exactly as one emptied and filled again group by group (the full writes): the same groups
// in the same order, places, widths, heights and shown states, with nothing left active that the
// refill ends, over slab types, lifting choices, end styles, folded folds and focused boxes.
TEST_F(PlateSettingsPanel, FoldsLeftAsTheyAreStandAsFoldsFilledAgain)
{
    std::vector<std::shared_ptr<Plate>> regions;
    for (int i = 0; i < 6; ++i)
        regions.push_back(region(i % 3, 1));
    const auto dim = [](const CEGUI::UDim& d) {
        char text[64];
        std::snprintf(text, sizeof text, "%a,%a", double(d.d_scale), double(d.d_offset));
        return std::string(text);
    };
    const auto arrangement = [&] {
        std::vector<std::string> out;
        const std::function<void(const CEGUI::Window*, const std::string&)> walk = [&](const CEGUI::Window* x,
                                                                                      const std::string& path) {
            const std::string at = path + "/" + x->getName().c_str();
            const CEGUI::USize max = x->getMaxSize();
            out.push_back(at + (x->isActive() ? " active" : "") + " max " + dim(max.d_width) + " " +
                          dim(max.d_height) + (x->isMouseInputPropagationEnabled() ? " passes" : ""));
            for (size_t k = 0; k < x->getChildCount(); ++k)
                walk(x->getChildAtIdx(k), at);
        };
        for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i) {
            const Widget_FoldWin* fold = panel->fold(i);
            out.push_back("fold " + std::to_string(i) + " " + dim(fold->outer->getHeight()) +
                          (fold->outer->isVisible() ? " shown" : "") + " content " + dim(fold->content->getHeight()) +
                          (fold->content->isVisible() ? " open" : ""));
            for (size_t k = 0; k < fold->content->getChildCount(); ++k) {
                const CEGUI::Window* group = fold->content->getChildAtIdx(k);
                out.push_back(std::string(group->getName().c_str()) + " at " + dim(group->getYPosition()) + " width " +
                              dim(group->getWidth()) + " height " + dim(group->getHeight()) +
                              (group->isVisible() ? " shown" : ""));
                walk(group, "");
            }
        }
        return out;
    };
    const auto boxesOf = [](CEGUI::Window* root) {
        std::vector<CEGUI::Window*> boxes;
        const std::function<void(CEGUI::Window*)> walk = [&](CEGUI::Window* x) {
            if (dynamic_cast<CEGUI::Editbox*>(x) && x->isEffectiveVisible())
                boxes.push_back(x);
            for (size_t k = 0; k < x->getChildCount(); ++k)
                walk(x->getChildAtIdx(k));
        };
        walk(root);
        return boxes;
    };
    std::mt19937 random(161);
    std::vector<std::shared_ptr<BaseObject>> picked{regions[0]};
    int focused = 0, endStyle = 0;
    for (int round = 0; round < 80; ++round) {
        switch (random() % 6) {
        case 0:
            picked.clear();
            for (const auto& g : regions)
                if (random() % 3 == 0)
                    picked.push_back(g);
            if (picked.empty() || random() % 2)
                picked = {regions[random() % regions.size()]};
            break;
        case 1:
            for (const auto& g : regions)
                g->effectivePlateSetting()->createHandRings = random() % 2;
            break;
        case 2: {
            // In turn: no end group, the flight group, the hoop group (one group for the other).
            const int32_t codes[] = {1, 8, 9};
            const int32_t code = codes[endStyle++ % 3];
            for (const auto& g : regions)
                g->effectivePlateSetting()->defaultEndType = code;
            break;
        }
        case 3: {
            std::vector<CEGUI::Window*> boxes;
            for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
                for (CEGUI::Window* box : boxesOf(panel->fold(i)->content))
                    boxes.push_back(box);
            if (!boxes.empty()) {
                CEGUI::Window* box = boxes[random() % boxes.size()];
                box->activate();
                focused += box->isActive();
            }
            break;
        }
        case 4: {
            Widget_FoldWin* fold = panel->fold(int(random() % GUI_PlateSettings::kFoldCount));
            if (fold->content->isVisible())
                fold->fold();
            else
                fold->unfold();
            break;
        }
        default: break;
        }
        select(picked);
        const std::vector<std::string> refreshed = arrangement();
        {
            const FieldDisplayFullWrites full;
            panel->refresh();
        }
        ASSERT_EQ(refreshed, arrangement()) << "round " << round;
    }
    EXPECT_GT(focused, 3);
}

TEST_F(PlateSettingsPanel, MouldNameOfTheSelectedPanels)
{
    auto plate = region(0, 2);
    select({plate});
    type("mMouldName", "MX");
    for (subPlate* p : plate->panels())
        EXPECT_EQ(p->mouldName, "MX");
    UndoStack::getSingleton().undo();
    for (subPlate* p : plate->panels())
        EXPECT_EQ(p->mouldName, "");
}

TEST_F(PlateSettingsPanel, PhaseOneEditsTheDefaultAndTheTickedFloors)
{
    graphics.workPhase = 1;
    plateSetting pk3;
    pk3.setSlabType(1);
    setProjectDefaultPlateSetting(std::make_shared<plateSetting>(pk3));
    auto second = objects.currentBuilding().addFloor(1);
    std::vector<int> rows{1};
    panel->selectedFloorRows = [&rows] { return rows; };
    panel->refresh();
    EXPECT_FALSE(w("mIsPrefab_0")->isVisible());
    const int32_t counter = UndoStack::getSingleton().changeCounter;
    const size_t records = UndoStack::getSingleton().activeRecords().size();
    type("EditboxBoardThickness", "40");
    // The floor had no settings: it starts from the project default (a PK3 slab), not from a
    // truss slab with the record defaults.
    ASSERT_TRUE(second->ownSlabSettings);
    EXPECT_EQ(second->ownSlabSettings->slabType, 1);
    EXPECT_FLOAT_EQ(second->ownSlabSettings->panelThickness, 0.04f);
    EXPECT_FLOAT_EQ(projectDefaultPlateSetting()->panelThickness, 0.04f);
    EXPECT_EQ(hints(GUI_PlateSettings::kRefusedText), 0u);
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), records);
    EXPECT_GT(UndoStack::getSingleton().changeCounter, counter);
    // No floor ticked: only the project default changes.
    rows.clear();
    type("EditboxBoardThickness", "45");
    EXPECT_FLOAT_EQ(projectDefaultPlateSetting()->panelThickness, 0.045f);
    EXPECT_FLOAT_EQ(second->ownSlabSettings->panelThickness, 0.04f);
    setProjectDefaultPlateSetting(nullptr);
}

TEST_F(PlateSettingsPanel, JointWidthsFromTheBarLapCountTheRegionsAndUndoInOneStep)
{
    auto a = region(0, 2), b = region(0, 2), single = region(0, 1);
    select({a, b, single});
    const float widest = a->effectivePlateSetting()->laterPourWidthMax;
    const size_t records = UndoStack::getSingleton().activeRecords().size();
    CEGUI::Window* button = w("mCalgapSizeByRbRadius");
    CEGUI::WindowEventArgs args(button);
    button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    EXPECT_EQ(hints("重新切分完成，共切分 2 个，忽略 1 个（无需修改或缝宽超过限值）"), 1u);
    const float fitted = a->effectivePlateSetting()->laterPourWidthMax;
    EXPECT_NE(fitted, widest);
    EXPECT_FLOAT_EQ(a->effectivePlateSetting()->laterPourWidthMin, fitted);
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->laterPourWidthMax, fitted);
    EXPECT_FLOAT_EQ(single->effectivePlateSetting()->laterPourWidthMax, widest) << "a single panel has no joint";
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), records + 1);
    // One undo step puts the joints of both regions back as they were, not at a passing value.
    UndoStack::getSingleton().undo();
    EXPECT_FLOAT_EQ(a->effectivePlateSetting()->laterPourWidthMax, widest);
    EXPECT_FLOAT_EQ(b->effectivePlateSetting()->laterPourWidthMax, widest);
    // Nothing left to fit: the count says so and the panel is not refreshed for it.
    button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    select({single});
    button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    EXPECT_EQ(hints("重新切分完成，共切分 0 个，忽略 1 个（无需修改或缝宽超过限值）"), 1u);
}

TEST(PlateSettingLayout, ValidatesAndHoldsEveryPath)
{
    const std::string layout = std::string(KVTA_SOURCE_DIR) + "/resource/CEGUIdatafiles/layouts/PlateSetting.layout";
    const std::string schema = "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd";
    ASSERT_EQ(std::system(("xmllint --noout --schema " + schema + " " + layout + " 2>/dev/null").c_str()), 0);
    for (const PlateSettingItem& row : plateSettingItems())
        EXPECT_EQ(layouttest::layoutWindowCount(layout, row.group, row.path), "1") << row.group << "/" << row.path;
}

}  // namespace
}  // namespace zel
