// The beam settings panel and the beam height panel on the null renderer: the layout and the
// windows the panel looks up, typed values applied to every selected beam with one undo step, the
// mixed and inherited colours, refusals and their message, the torsion/construction split, the
// choice widgets and the precast switch.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "BeamPanelsFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "../../ui/WidgetStateSnapshot.h"
#include "beam/BeamDisplayQueryScope.h"
#include "beam/beamSettingFields.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "recognition/BPCSearch.h"
#include "ui/FieldValueDisplay.h"
#include "ui/SelectionValueQueries.h"
#include "ui/Widget_FoldWin.h"

namespace zel::beampaneltest {
namespace {

constexpr const char* kRefused = "输入的数据有误，请重新输入......";

TEST(BeamPanelLayouts, ValidateAgainstTheToolkitSchema)
{
    for (const char* file : {"BeamSetting2.layout", "prefeb.layout"}) {
        const std::string layout =
            (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts" / file).string();
        std::string out;
        EXPECT_EQ(::testsupport::runProgram(
                      {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout},
                      &out),
                  0)
            << out;
    }
}

int windowsNamed(const CEGUI::Window* window, const std::string& name)
{
    int n = name == window->getName().c_str() ? 1 : 0;
    for (size_t i = 0; i < window->getChildCount(); ++i)
        n += windowsNamed(window->getChildAtIdx(i), name);
    return n;
}

class BeamSettingPanel : public BeamPanelsFixture {
protected:
    // What the panel shows, with the pages not hanging under its root window (taken out of
    // their folds) under keys of their own.
    widgetsnapshot::Snapshot shownWithLoosePages() const
    {
        widgetsnapshot::Snapshot all = widgetsnapshot::snapshot(panel->rootWindow());
        for (const char* name : GUI_BeamSetting::kPages)
            if (CEGUI::Window* page = panel->page(name); page && !page->isAncestor(panel->rootWindow()))
                for (auto& [key, value] : widgetsnapshot::snapshot(page))
                    all["(loose)" + key] = value;
        return all;
    }

    // What the panel shows after a refresh, and after a refresh writing every box afresh (the
    // first form).
    std::pair<widgetsnapshot::Snapshot, widgetsnapshot::Snapshot> refreshedAndWrittenAfresh() const
    {
        panel->refresh();
        widgetsnapshot::Snapshot refreshed = shownWithLoosePages();
        {
            const FieldDisplayFullWrites full;
            panel->refresh();
        }
        return {std::move(refreshed), shownWithLoosePages()};
    }
};

TEST_F(BeamSettingPanel, EveryLookedUpNameIsOnItsPageOnceWithItsType)
{
    for (const BeamSettingWidget& spec : GUI_BeamSetting::widgetTable()) {
        CEGUI::Window* page = panel->page(spec.page);
        ASSERT_NE(page, nullptr) << spec.page;
        EXPECT_EQ(windowsNamed(page, spec.name), 1) << spec.page << "/" << spec.name;
        CEGUI::Window* x = w(spec.name);
        ASSERT_NE(x, nullptr) << spec.name;
        switch (spec.kind) {
        case BeamWidgetKind::Number: EXPECT_NE(dynamic_cast<CEGUI::Editbox*>(x), nullptr) << spec.name; break;
        case BeamWidgetKind::Option: EXPECT_NE(dynamic_cast<CEGUI::RadioButton*>(x), nullptr) << spec.name; break;
        case BeamWidgetKind::Check: EXPECT_NE(dynamic_cast<CEGUI::ToggleButton*>(x), nullptr) << spec.name; break;
        case BeamWidgetKind::List: EXPECT_NE(dynamic_cast<CEGUI::Combobox*>(x), nullptr) << spec.name; break;
        case BeamWidgetKind::Button: EXPECT_NE(dynamic_cast<CEGUI::PushButton*>(x), nullptr) << spec.name; break;
        case BeamWidgetKind::Window: break;
        }
    }
    // Each option group has its own group id on its parent.
    std::map<std::pair<const CEGUI::Window*, CEGUI::ulong>, std::set<std::string>> groups;
    for (const BeamSettingWidget& spec : GUI_BeamSetting::widgetTable())
        if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(w(spec.name))) {
            std::string stem = spec.name;
            if (stem == "mIsNotKL")
                stem = "mIsKL";
            else if (stem.size() > 2 && stem[stem.size() - 2] == '_')
                stem.resize(stem.size() - 2);
            groups[{radio->getParent(), radio->getGroupID()}].insert(stem);
        }
    for (const auto& [key, stems] : groups)
        EXPECT_EQ(stems.size(), 1u) << *stems.begin();
}

TEST_F(BeamSettingPanel, ThirteenFoldWindowsHoldTheEighteenPagesInOrder)
{
    const auto& folds = panel->foldWindows();
    ASSERT_EQ(folds.size(), 13u);
    EXPECT_EQ(panel->rootWindow(), folds.front()->outer);
    EXPECT_EQ(std::string(folds[0]->title->getText().c_str()), "梁——总体设置");
    EXPECT_EQ(std::string(folds[12]->title->getText().c_str()), "下挂线条");
    auto inFold = [&](int fold, const char* page) {
        for (CEGUI::Window* p = panel->page(page); p; p = p->getParent())
            if (p == folds[size_t(fold)]->outer)
                return true;
        return false;
    };
    EXPECT_TRUE(inFold(0, "mBeamMainSetting"));
    EXPECT_TRUE(inFold(4, "mKeyHoleSetting") && inFold(4, "ConPlateSetting"));
    EXPECT_TRUE(inFold(6, "RebarSetting_bottom") && inFold(6, "RebarSetting_twist") && inFold(6, "RebarSetting_construction"));
    EXPECT_TRUE(inFold(7, "RebarSetting_hoop") && inFold(7, "RebarSetting_shoud"));
    EXPECT_TRUE(inFold(8, "RebarSetting_Erection") && inFold(8, "RebarSetting_brake"));
    EXPECT_LT(panel->page("mKeyHoleSetting")->getYPosition().d_offset, panel->page("ConPlateSetting")->getYPosition().d_offset);
}

TEST_F(BeamSettingPanel, BoxesListsAndTabGroupsAsBuilt)
{
    auto validation = [&](const char* name) {
        return std::string(dynamic_cast<CEGUI::Editbox*>(w(name))->getValidationString().c_str());
    };
    EXPECT_EQ(validation("mWidth"), "[0-9]*");
    EXPECT_EQ(validation("mOffset_y"), "[0-9-]*");
    EXPECT_EQ(validation("mKeyHole_EdgeAngle"), "[0-9.]*");
    EXPECT_EQ(validation("mRebarTwistExtLength_AtBrake"), "[-0-9.]*");
    EXPECT_EQ(validation("mMouldName"), ".*");
    auto* plates = dynamic_cast<CEGUI::Combobox*>(w("mConsolidatePlateType"));
    ASSERT_EQ(plates->getItemCount(), 29u);
    EXPECT_EQ(std::string(plates->getListboxItemFromIndex(28)->getText().c_str()), "");
    EXPECT_EQ(text("mAxillData_SettingSelecter"), "左上  水平加腋");
    EXPECT_EQ(panel->haunchIndex(), 0);
    // Shroud and special end share group 14; plan-notation boxes take no part in tabbing.
    const auto& group14 = panel->tabGroups()[14];
    auto holds = [&](const std::vector<CEGUI::Window*>& g, const char* name) {
        return std::find(g.begin(), g.end(), w(name)) != g.end();
    };
    EXPECT_TRUE(holds(group14, "mShroudRadius") && holds(group14, "EditBoxEndLength") && holds(group14, "mLineWidth"));
    for (const auto& [group, boxes] : panel->tabGroups())
        EXPECT_FALSE(holds(boxes, "mWidth")) << group;
}

TEST_F(BeamSettingPanel, ATypedWidthChangesEverySelectedBeamInOneUndoStep)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    select({a, b});
    ASSERT_TRUE(panel->isVisible());
    // Inherited from the plan notation: blue.
    EXPECT_EQ(text("mWidth"), "300");
    EXPECT_EQ(colour("mWidth"), "ff0a7aea");
    const size_t before = undoSteps();
    type("mWidth", "400");
    EXPECT_FLOAT_EQ(a->setting->mWidth, 0.4f);
    EXPECT_FLOAT_EQ(b->setting->mWidth, 0.4f);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(text("mWidth"), "400");
    EXPECT_EQ(colour("mWidth"), "ff000000");
    EXPECT_EQ(printed(kRefused), 0);
    // Leaving the box with the text it had changes nothing.
    panel->acceptEdit(w("mWidth"));
    EXPECT_EQ(undoSteps(), before + 1);
    undo.undo();
    EXPECT_FLOAT_EQ(a->setting->mWidth, beamSetting2::kAutomatic);
    EXPECT_FLOAT_EQ(b->setting->mWidth, beamSetting2::kAutomatic);
}

TEST_F(BeamSettingPanel, ATypedPriorityGoesIntoEveryBeamWithoutUndo)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    a->auxCode = 100;
    b->auxCode = 101;
    select({a, b});
    EXPECT_EQ(text("mPriolity"), "\xE2\x80\x94");
    EXPECT_EQ(colour("mPriolity"), "ffed0e0e");
    const size_t before = undoSteps();
    // Rounded half away from zero; no setter, no undo step, no message.
    type("mPriolity", "120.5");
    EXPECT_EQ(a->auxCode, 121u);
    EXPECT_EQ(b->auxCode, 121u);
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(printed(kRefused), 0);
    EXPECT_EQ(text("mPriolity"), "121");
    EXPECT_EQ(colour("mPriolity"), "ff000000");
    // A number no order can be is refused and changes nothing.
    type("mPriolity", "100000000000");
    EXPECT_EQ(printed(kRefused), 1);
    EXPECT_EQ(a->auxCode, 121u);
    EXPECT_TRUE(w("mPriolity")->isActive());
    type("mPriolity", "-3");
    EXPECT_EQ(printed(kRefused), 2);
    EXPECT_EQ(b->auxCode, 121u);
}

TEST_F(BeamSettingPanel, ShowingWorkingValuesPrintsNoBarGenerationNotice)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    for (const auto& x : {a, b}) {
        x->setting->mIsKL = 1;
        x->setting->mAutoExtendLength_bottom = 1;
    }
    auto notices = [&] {
        int n = 0;
        for (const auto& e : console.entries())
            n += e.text.find("未找到柱") != std::string::npos;
        return n;
    };
    // Bar generation tells of a frame beam end without a column ...
    const int before = notices();
    a->bottomBarExtensionLeft();
    EXPECT_EQ(notices(), before + 1);
    // ... the panel showing the same working lengths does not, however often it refreshes.
    select({a, b});
    panel->refresh();
    panel->refresh();
    EXPECT_EQ(notices(), before + 1);
    // Inside the panel's query scope a beam's plan notation comes from the known records.
    auto other = planNotation("KL2");
    const BeamDisplayQueryScope::Known known{{a.get(), other}};
    {
        const BeamDisplayQueryScope scope(known);
        EXPECT_EQ(a->findDrawingSetting(), other);
        EXPECT_EQ(b->findDrawingSetting()->name, "KL1");
    }
    EXPECT_EQ(a->findDrawingSetting()->name, "KL1");
}

// Known records of random subsets of many beams, some of them null, empty ones among them, scopes
// nested in scopes, given as a map or as a list with beams repeated: a scope's index answers every
// beam, held or not, with the record the map's own find gives (a list's first for the beam), and a
// beam's record inside the innermost scope is that scope's, the outer scope's again once the inner
// one ends.
TEST_F(BeamSettingPanel, AScopesIndexFindsTheEntriesTheKnownMapFinds)
{
    std::mt19937 random(31);
    const std::vector<std::shared_ptr<Beam2D_Data>> records = {planNotation("KL1"), planNotation("KL2"), nullptr};
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 400; ++i)
        beams.push_back(std::make_shared<Beam2>());
    auto randomKnown = [&] {
        BeamDisplayQueryScope::Known known;
        const size_t n = random() % 5 == 0 ? 0 : random() % beams.size();
        for (size_t k = 0; k < n; ++k)
            known[beams[random() % beams.size()].get()] = records[random() % records.size()];
        return known;
    };
    auto expectSameAsMap = [&](const BeamDisplayQueryScope& scope, const BeamDisplayQueryScope::Known& known) {
        for (const auto& b : beams) {
            const auto it = known.find(b.get());
            const std::shared_ptr<Beam2D_Data>* found = scope.find(b.get());
            ASSERT_EQ(found != nullptr, it != known.end());
            if (found) {
                ASSERT_EQ(*found, it->second);
                ASSERT_EQ(b->findDrawingSetting(), it->second);
            }
        }
    };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const BeamDisplayQueryScope::Known outer = randomKnown(), inner = randomKnown();
        const BeamDisplayQueryScope outerScope(outer);
        EXPECT_EQ(BeamDisplayQueryScope::current(), &outerScope);
        expectSameAsMap(outerScope, outer);
        {
            const BeamDisplayQueryScope innerScope(inner);
            EXPECT_EQ(BeamDisplayQueryScope::current(), &innerScope);
            expectSameAsMap(innerScope, inner);
        }
        EXPECT_EQ(BeamDisplayQueryScope::current(), &outerScope);
        expectSameAsMap(outerScope, outer);
        // The same records as a list in which some beams come more than once: the first counts.
        std::vector<BeamDisplayQueryScope::Entry> list;
        BeamDisplayQueryScope::Known firsts;
        for (const auto& entry : randomKnown()) {
            for (int again = 0, n = int(random() % 3); again <= n; ++again)
                list.emplace_back(entry.first, records[random() % records.size()]);
            std::swap(list[random() % list.size()], list.back());
        }
        for (const auto& entry : list)
            firsts.emplace(entry);
        const BeamDisplayQueryScope listScope{std::span<const BeamDisplayQueryScope::Entry>(list)};
        expectSameAsMap(listScope, firsts);
    }
    EXPECT_EQ(BeamDisplayQueryScope::current(), nullptr);
}

TEST_F(BeamSettingPanel, DifferingValuesShowTheMixedMarkInRed)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    a->setting->mProtection_Layer_Thickness = 0.025f;
    select({a, b});
    EXPECT_EQ(text("mProtection_Layer_Thickness"), "\xE2\x80\x94");
    EXPECT_EQ(colour("mProtection_Layer_Thickness"), "ffed0e0e");
    EXPECT_EQ(colour("mProtection_Layer_Thickness", "SelectedTextColour"), "ffce2020");
    select({a});
    EXPECT_EQ(text("mProtection_Layer_Thickness"), "25");
    EXPECT_EQ(colour("mProtection_Layer_Thickness"), "ff000000");
}

TEST_F(BeamSettingPanel, TwoBeamsOfOnePlanNotationShowItsValue)
{
    planNotation("KL1", 0.35f);
    auto a = beam(0), b = beam(2);
    select({a, b});
    EXPECT_EQ(text("mWidth"), "350");
    EXPECT_EQ(colour("mWidth"), "ff0a7aea");
    EXPECT_EQ(text("mRebarCount_Top"), "4");
}

TEST_F(BeamSettingPanel, RefusedValuesPrintTheHintAndKeepTheBoxActive)
{
    planNotation("KL1", 0.3f, 0.5f);
    auto a = beam(0), b = beam(2);
    a->setting->mRebarCount_Top = 6;
    select({a, b});
    const size_t before = undoSteps();
    // b takes the value, a holds it already: refused once, both end at 6, one step.
    type("mRebarCount_Top", "6");
    EXPECT_EQ(b->setting->mRebarCount_Top, 6);
    EXPECT_EQ(printed(kRefused), 1);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_TRUE(w("mRebarCount_Top")->isActive());
    // Thirty-one digits: refused before any integer conversion, nothing changes.
    type("mRebarCount_Top", "1000000000000000000000000000000");
    EXPECT_EQ(printed(kRefused), 2);
    EXPECT_EQ(a->setting->mRebarCount_Top, 6);
    EXPECT_EQ(undoSteps(), before + 1);
    // Outside the range.
    type("mWidth", "900");
    EXPECT_EQ(printed(kRefused), 3);
    // A special end as high as the 0.5 m beam: nothing applied; 480 goes on to the setter.
    type("EditBoxEndHeight", "495");
    EXPECT_EQ(printed(kRefused), 4);
    EXPECT_FLOAT_EQ(a->setting->EditBoxEndHeight, 0.2f);
    type("EditBoxEndHeight", "480");
    EXPECT_FLOAT_EQ(a->setting->EditBoxEndHeight, 0.48f);
    EXPECT_FLOAT_EQ(b->setting->EditBoxEndHeight, 0.48f);
}

TEST_F(BeamSettingPanel, RoundingTruncationAndDiameterMultiples)
{
    planNotation("KL1");
    auto a = beam(0);
    select({a});
    type("mRebarCount_Top", "2.5");
    EXPECT_EQ(a->setting->mRebarCount_Top, 3);
    type("mRingsCount", "2.9");
    EXPECT_EQ(a->setting->mRingsCount, 2);
    // 15 bottom-bar diameters of 22 mm, shown back as 15 while the length is not automatic.
    click("mAutoExtendLength_bottom", false);
    EXPECT_EQ(a->setting->mAutoExtendLength_bottom, 0);
    type("mRebarExtend_Bottom_left_D", "15");
    EXPECT_NEAR(a->setting->mRebarExtend_Bottom_left, 0.33f, 1e-6);
    EXPECT_EQ(text("mRebarExtend_Bottom_left_D"), "15");
}

TEST_F(BeamSettingPanel, TorsionAndConstructionPagesWriteTheirOwnBeams)
{
    planNotation("KL1");
    planNotation("KLT", 0.3f, 0.6f, true);
    auto torsion = beam(0, "KLT"), plain = beam(2, "KL1"), bare = beam(4, "");
    ASSERT_TRUE(beamHasTorsionSideBars(*torsion));
    ASSERT_FALSE(beamHasTorsionSideBars(*plain));
    select({torsion, plain, bare});
    type("mRebarExtend_Twist_left", "300");
    EXPECT_FLOAT_EQ(torsion->setting->mRebarExtend_Twist_left, 0.3f);
    EXPECT_FLOAT_EQ(plain->setting->mRebarExtend_Twist_left, 0.15f);
    EXPECT_FLOAT_EQ(bare->setting->mRebarExtend_Twist_left, 0.15f);
    type("mRebarExtend_Construction_left", "250");
    EXPECT_FLOAT_EQ(torsion->setting->mRebarExtend_Twist_left, 0.3f);
    EXPECT_FLOAT_EQ(plain->setting->mRebarExtend_Twist_left, 0.25f);
    EXPECT_FLOAT_EQ(bare->setting->mRebarExtend_Twist_left, 0.25f);
    type("mHwThresholdValue", "500");
    for (const auto& b : {torsion, plain, bare})
        EXPECT_FLOAT_EQ(b->setting->mHwThresholdValue, 0.5f);
}

TEST_F(BeamSettingPanel, EndCodesChecksAndLists)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    select({a, b});
    click("mAnchorEndPoint_Bottom_left", true);
    click("mRebarExtendType_Bottom_left_2");
    EXPECT_EQ(a->setting->mRebarExtendType_Bottom_left, 2051);
    EXPECT_EQ(b->setting->mRebarExtendType_Bottom_left, 2051);
    click("mAnchorEndPoint_Bottom_left", false);
    EXPECT_EQ(a->setting->mRebarExtendType_Bottom_left, 3);
    click("mRebar_Type_Hooping_3");
    EXPECT_EQ(a->setting->mRebar_Type_Hooping, 9);
    EXPECT_TRUE(isToggleSelected(w("mRebar_Type_Hooping_3")));
    click("mThrough", true);
    EXPECT_EQ(a->setting->mThrough, 1);
    EXPECT_EQ(b->setting->mThrough, 1);
    click("AxillData_Create_4", true);
    EXPECT_EQ(a->setting->haunches[4].AxillData_Create, 1);
    EXPECT_EQ(a->setting->haunches[0].AxillData_Create, 0);
    auto* grades = dynamic_cast<CEGUI::Combobox*>(w("mConcrete_Intensity"));
    grades->setItemSelectState(size_t(4), true);
    panel->acceptListChoice(grades);
    EXPECT_EQ(a->setting->mConcrete_Intensity, 4);
    EXPECT_EQ(text("mConcrete_Intensity"), "C40");
    const size_t before = undoSteps();
    undo.undo();
    EXPECT_EQ(a->setting->mConcrete_Intensity, 2);
    EXPECT_EQ(b->setting->mConcrete_Intensity, 2);
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(BeamSettingPanel, PrecastNeedsAPlanNotation)
{
    planNotation("KL1");
    auto a = beam(0), bare = beam(2, "");
    a->setDetailFlag(0);
    bare->setDetailFlag(0);
    select({a, bare});
    click("mIsPrefab_1");
    EXPECT_TRUE(a->isPrecast());
    EXPECT_FALSE(bare->isPrecast());
    EXPECT_EQ(printed("部分没有梁平法，无法设置为预制，请先指定梁平法"), 1);
    undo.undo();
    EXPECT_FALSE(a->isPrecast());
}

TEST_F(BeamSettingPanel, WithoutPlanNotationOnlyTheFirstPagesAreFilledAndTheRestShowTheMixedMark)
{
    planNotation("KL1");
    auto a = beam(0);
    select({a});
    EXPECT_EQ(text("mProtection_Layer_Thickness"), "20");
    auto bare = beam(2, "");
    select({bare});
    // The unset height becomes 0.6 m, the offset 0.
    EXPECT_FLOAT_EQ(bare->setting->mHeight, 0.6f);
    EXPECT_EQ(text("mHeight"), "600");
    EXPECT_EQ(text("mProtection_Layer_Thickness"), "\xE2\x80\x94");
}

TEST_F(BeamSettingPanel, ShownValuesFollowTheirDisplayRules)
{
    planNotation("KL1");
    auto a = beam(0), b = beam(2);
    for (const auto& x : {a, b})
        for (auto& h : x->setting->haunches) {
            h.mAxillData_rbRadiusFromBottomRb = 0;
            h.mAxillData_rbradius = 0.008f;
        }
    a->setting->mRebarExtend_Bottom_Ratio = 1.2f;
    select({a});
    EXPECT_EQ(text("mRebarExtend_Bottom_Ratio"), "1.2");
    EXPECT_EQ(text("mKeyHole_EdgeAngle"), "22.5");
    select({a, b});
    EXPECT_EQ(text("mAxillData_rbradius"), "16");
    EXPECT_EQ(text("mRebarExtend_Bottom_Ratio"), "\xE2\x80\x94");
    b->setting->haunches[0].mAxillData_rbradius = 0.01f;
    b->setting->mRebarExtend_Bottom_Ratio = 1.2f;
    select({b});
    select({a, b});
    EXPECT_EQ(text("mAxillData_rbradius"), "\xE2\x80\x94");
    EXPECT_EQ(colour("mAxillData_rbradius"), "ffed0e0e");
    EXPECT_EQ(text("mRebarExtend_Bottom_Ratio"), "1.2");
    a->setting->mRebarExtend_Bottom_Ratio = 1.0f;
    select({a});
    EXPECT_EQ(text("mRebarExtend_Bottom_Ratio"), "1");
}

TEST_F(BeamSettingPanel, PhaseOneKeepsOnlyTheCorrectionAndPlanNotationFolds)
{
    planNotation("KL1");
    auto a = beam(0);
    graphics.workPhase = 1;
    main->selectionProperty->setVisible(true);
    panel->setVisible(true);
    select({a});
    panel->refresh();
    const auto& folds = panel->foldWindows();
    for (size_t i = 0; i < folds.size(); ++i)
        EXPECT_EQ(folds[i]->outer->isVisible(), i == 2 || i == 3) << i;
}

TEST_F(BeamSettingPanel, TypingIntoThePlanNotationListFiltersItsNames)
{
    for (const char* name : {"KL1", "kl2", "L3", "WKL4"})
        planNotation(name);
    const auto names = planNotationNamesContaining("Kl");
    EXPECT_EQ(names, (std::vector<std::string>{"KL1", "kl2", "WKL4"}));
    auto* list = dynamic_cast<CEGUI::Combobox*>(w("mB2dName"));
    list->getEditbox()->setText("l3");
    EXPECT_EQ(list->getItemCount(), 1u);
}

TEST_F(BeamSettingPanel, ThePullMouldListShowsTheFormTieHoleRecords)
{
    auto& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.clear();
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(library.getOrCreate("圆孔"));
    ASSERT_NE(hole, nullptr);
    hole->type = 0;
    auto tie = std::dynamic_pointer_cast<BeamBuildInProperty>(library.getOrCreate("拉模孔"));
    tie->type = 2;
    tie->halfSize_x = 0.01f;
    tie->comment = "对拉螺杆";
    planNotation("KL1");
    select({beam(0)});
    auto* list = dynamic_cast<CEGUI::Combobox*>(w("mPullMouldName"));
    ASSERT_EQ(list->getItemCount(), 1u);
    EXPECT_EQ(text("mPullMouldName"), "拉模孔");
    EXPECT_EQ(text("mPullMouldDiameter"), "20");
    EXPECT_EQ(text("mPullMouldRemark"), "对拉螺杆");
    EXPECT_TRUE(w("mPullMouldDiameter")->isDisabled());
    library.clear();
}

// Random edits through the panel's controls, to the beams' records, their plan notations and
// supports, undo and redo, over changing selections and haunches: after each, the refresh (which
// works out each beam's working values once for all the boxes showing them and leaves alone what
// a widget already holds) shows exactly what computing every box afresh and writing everything
// shows, and leaves every beam's saved bytes as they were.
TEST_F(BeamSettingPanel, RefreshShowsWhatComputingAndWritingEverythingShows)
{
    std::mt19937 random(5);
    std::vector<std::shared_ptr<Beam2D_Data>> plans = {planNotation("KL1"), planNotation("KL2", 0.35f, 0.7f, true)};
    std::vector<std::shared_ptr<SearchResult>> supports;
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 6; ++i) {
        const float z = float(i) * 2.0f;
        auto r = floor->search->createResult(3);
        for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                       VORN::Vector3(0, 0, z + 0.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = i % 3 == 2 ? "KL2" : "KL1";
        r->prefab = r->prefabEnabled = true;
        // Columns at one or both ends, of different depths along the beam.
        for (int end = 0; end < 2; ++end) {
            if ((i + end) % 3 == 0)
                continue;
            auto column = floor->search->createResult(1);
            const float depth = 0.4f + 0.1f * float(i % 3), x0 = end ? 6.0f : -depth;
            for (const VORN::Vector3& p : {VORN::Vector3(x0, 0, z - 0.1f), VORN::Vector3(x0 + depth, 0, z - 0.1f),
                                           VORN::Vector3(x0 + depth, 0, z + 0.4f), VORN::Vector3(x0, 0, z + 0.4f)})
                column->recognisedOutline.push_back(p);
            r->connections.push_back(column);
            supports.push_back(column);
        }
        auto b = floor->makeBeamFromResult(r);
        ASSERT_NE(b, nullptr);
        beams.push_back(b);
    }
    std::vector<const BeamSettingWidget*> numbers, checks, options;
    for (const BeamSettingWidget& spec : GUI_BeamSetting::widgetTable())
        if (spec.kind == BeamWidgetKind::Number)
            numbers.push_back(&spec);
        else if (spec.kind == BeamWidgetKind::Check)
            checks.push_back(&spec);
        else if (spec.kind == BeamWidgetKind::Option)
            options.push_back(&spec);
    ASSERT_FALSE(numbers.empty());
    auto savedBytes = [&] {
        std::vector<std::string> out;
        for (const auto& b : beams)
            out.push_back(saveObjectToString(*b));
        return out;
    };
    auto chooseSelection = [&] {
        std::vector<std::shared_ptr<Beam2>> chosen;
        for (const auto& b : beams)
            if (random() % 2)
                chosen.push_back(b);
        if (chosen.empty())
            chosen.push_back(beams[random() % beams.size()]);
        select(chosen);
    };
    // The working values are shown: the automatic lengths on for most beams.
    for (size_t i = 0; i < beams.size(); ++i) {
        beamSetting2& s = *beams[i]->setting;
        s.mAutoExtendLength_bottom = s.mAutoExtendLength_twist = i % 4 != 3;
        s.mIsKL = i % 2;
        for (BeamHaunchBlock& h : s.haunches)
            h.mAxillData_rbAtuoExtendLength = 1;
    }
    // A beam with a column at its right end only shows two different working lengths.
    select({beams[0]});
    ASSERT_NE(text("mRebarExtend_Bottom_left"), text("mRebarExtend_Bottom_right"));
    select(beams);
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        if (random() % 3 == 0)
            chooseSelection();
        switch (random() % 9) {
        case 0:
        case 1: {
            const BeamSettingWidget* spec = numbers[random() % numbers.size()];
            if (CEGUI::Window* box = w(spec->name); box && !box->isDisabled())
                type(spec->name, std::to_string(int(random() % 1200)));
            break;
        }
        case 2:
            if (auto* check = dynamic_cast<CEGUI::ToggleButton*>(w(checks[random() % checks.size()]->name)))
                check->setSelected(!check->isSelected());
            break;
        case 3:
            if (auto* option = dynamic_cast<CEGUI::RadioButton*>(w(options[random() % options.size()]->name)))
                option->setSelected(true);
            break;
        case 4: {
            // One beam's record changed behind the panel: switches and end codes of its working values.
            beamSetting2& s = *beams[random() % beams.size()]->setting;
            s.mAutoExtendLength_bottom = random() % 2;
            s.mAutoExtendLength_twist = random() % 2;
            s.mIsKL = random() % 2;
            s.mForceAnchorToColumn = random() % 2;
            s.mAutoOnsiteHeight_Edge = random() % 2;
            s.mAutoRebarRadius_shroud = random() % 2;
            s.mAutoTwistExtLength_AtBrake = random() % 2;
            const int32_t codes[] = {0x100, 1, 3, 6, 4, 0x801};
            s.mRebarExtendType_Bottom_left = codes[random() % 6];
            s.mRebarExtendType_Bottom_right = codes[random() % 6];
            s.mRebarExtendType_Twist_left = codes[random() % 6];
            BeamHaunchBlock& h = s.haunches[random() % 6];
            h.mAxillData_rbAtuoExtendLength = random() % 2;
            h.mAxillData_rbRadiusFromBottomRb = random() % 2;
            h.mAxillData_rbExtendType = codes[random() % 6];
            // Switches of all, torsion or construction beams, and bar grades typed or automatic.
            const auto switches = beamSettingSwitches();
            for (int k = 0; k < 6; ++k)
                if (const BeamSettingSwitch& sw = switches[random() % switches.size()]; sw.byte)
                    s.*sw.byte = uint8_t(random() % 2);
            const int32_t grades[] = {beamSetting2::kAutomaticInt, 0, 1, 2};
            for (int32_t* grade : {&s.mRebarIntensity_Top, &s.mRebarIntensity_Bottom, &s.mRebarIntensity_Twist,
                                   &s.mRebarIntensity_Hoop})
                if (random() % 2)
                    *grade = grades[random() % 4];
            break;
        }
        case 5: {
            // A support moved along the beam, grown or shrunk, or taken away and put back.
            const auto& column = supports[random() % supports.size()];
            const float dx = 0.05f * float(int(random() % 5) - 2);
            for (size_t k = 0; k < column->recognisedOutline.size(); ++k)
                if (random() % 2 || k == 0)
                    column->recognisedOutline[k].x += dx;
            column->hidden = random() % 4 == 0;
            break;
        }
        case 6: {
            // A plan notation's bars changed in the library.
            const auto& plan = plans[random() % plans.size()];
            plan->rebarRadius_Bottom = 0.008f + 0.002f * float(random() % 6);
            plan->rebarRadius_Twist = 0.005f + 0.001f * float(random() % 4);
            plan->isTwistMatchTwist = random() % 2;
            plan->rebarCount_Twist = plan->isTwistMatchTwist ? 4 : 0;
            plan->rebarIntensity_Bottom = int32_t(random() % 3);
            plan->rebarIntensity_Hoop = int32_t(random() % 3);
            break;
        }
        case 7:
            if (random() % 2)
                undo.undo();
            else
                undo.redo();
            break;
        default:
            if (auto* selector = dynamic_cast<CEGUI::Combobox*>(w("mAxillData_SettingSelecter"));
                selector && selector->getItemCount() > 0) {
                selector->clearAllSelections();
                selector->setItemSelectState(random() % selector->getItemCount(), true);
            }
            break;
        }
        const std::vector<std::string> before = savedBytes();
        const auto [refreshed, written] = refreshedAndWrittenAfresh();
        ASSERT_TRUE(refreshed == written) << widgetsnapshot::differences(refreshed, written);
        EXPECT_EQ(savedBytes(), before);
    }
}

// Stored record values set behind the panel on random beams, some boxes agreeing, some apart by
// less or more than the 1e-4 of a shared value (lengths) or by one (counts), plan-notation values
// set, matching their notation or not, or left automatic, haunch values of every haunch, torsion
// and construction beams, over changing selections and haunches: the refresh shows what reading
// every box beam by beam and writing everything shows.
TEST_F(BeamSettingPanel, SharedStoredValuesShowWhatReadingEveryBoxAloneShows)
{
    std::mt19937 random(11);
    planNotation("KL1");
    planNotation("KL2", 0.35f, 0.7f, true);
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 7; ++i)
        beams.push_back(beam(float(i) * 2.0f, i % 3 == 1 ? "KL2" : "KL1"));
    const std::span<const BeamSettingField> fields = beamSettingFields();
    // A value near the field's present one on the first beam: the same, within or beyond 1e-4.
    const float offsets[] = {0.0f, 0.0f, 0.00004f, -0.00009f, 0.0002f, 0.003f};
    size_t mixed = 0, agreeing = 0;
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        std::vector<std::shared_ptr<Beam2>> chosen;
        for (const auto& b : beams)
            if (random() % 3 != 0)
                chosen.push_back(b);
        if (chosen.empty())
            chosen.push_back(beams[random() % beams.size()]);
        for (int edit = 0; edit < 12; ++edit) {
            // Every third edit one of the values in which the two notations differ.
            const char* differing[] = {"mWidth", "mHeight", "mRebarCount_Twist"};
            const BeamSettingField& field = edit % 3 == 0 ? *findBeamSettingField(differing[random() % 3])
                                                          : fields[random() % fields.size()];
            const int haunch = int(random() % 6);
            float base = float(beamSettingFieldValue(*beams[0]->setting, field, haunch));
            // Values left automatic (the plan notation's) take a number of their own now and then:
            // one notation's or the other's width, height or side-bar count among them.
            if (std::fabs(base - float(kAutomaticMark)) < 1.0f && random() % 2 == 0) {
                const float reals[] = {0.3f, 0.35f, 0.6f, 0.7f};
                base = field.isInteger() ? float(4 * (random() % 2)) : reals[random() % 4];
            }
            for (const auto& b : beams) {
                beamSetting2& record = *b->setting;
                BeamHaunchBlock& block = record.haunches[size_t(haunch)];
                const float offset = offsets[random() % std::size(offsets)];
                const int32_t step1 = random() % 4 == 0 ? 1 : 0;
                if (random() % 8 == 0 && !field.isHaunchValue()) {
                    // Back to the plan notation's value.
                    if (field.real)
                        record.*field.real = float(kAutomaticMark);
                    else if (field.integer)
                        record.*field.integer = int32_t(kAutomaticMark);
                } else if (field.real)
                    record.*field.real = base + offset;
                else if (field.haunchReal)
                    block.*field.haunchReal = base + offset;
                else if (field.integer)
                    record.*field.integer = int32_t(base) + step1;
                else
                    block.*field.haunchInteger = int32_t(base) + step1;
            }
        }
        select(chosen);
        if (auto* selector = dynamic_cast<CEGUI::Combobox*>(w("mAxillData_SettingSelecter"));
            selector && selector->getItemCount() > 0) {
            selector->clearAllSelections();
            selector->setItemSelectState(random() % selector->getItemCount(), true);
        }
        const auto [refreshed, written] = refreshedAndWrittenAfresh();
        ASSERT_TRUE(refreshed == written) << widgetsnapshot::differences(refreshed, written);
        for (const BeamSettingField& field : fields)
            if (w(field.widget) && !field.isHaunchValue())
                (text(field.widget) == kMissingValueText ? mixed : agreeing) += 1;
    }
    // The cases the edits are meant to reach.
    EXPECT_GT(mixed, 30u);
    EXPECT_GT(agreeing, 300u);
}

// Beams whose records are copies of a few records (so that most beams repeat an earlier one byte
// for byte), of plan notations that hold the same values under different names or other values:
// one beam at a time gets one record value, haunch value or switch of its own, a plan notation
// one value of its own, or every beam a value that is not a number; over random selections, the
// refresh shows what reading every beam and writing everything shows.
TEST_F(BeamSettingPanel, BeamsRepeatingARecordShowWhatReadingEveryBeamShows)
{
    std::mt19937 random(23);
    std::vector<std::shared_ptr<Beam2D_Data>> plans = {planNotation("KL1"), planNotation("KL1b"),
                                                       planNotation("KL2", 0.35f, 0.7f, true),
                                                       planNotation("KL2b", 0.35f, 0.7f, true)};
    const char* names[] = {"KL1", "KL1b", "KL2", "KL2b"};
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 10; ++i)
        beams.push_back(beam(float(i) * 2.0f, names[random() % 4]));
    // The records the beams copy: two kinds of torsion and construction beams alike.
    std::vector<beamSetting2> kinds(3);
    kinds[0].assign(*beams[0]->setting);
    kinds[1].assign(*beams[0]->setting);
    kinds[1].mIsKL = 0;
    kinds[1].mRebarExtend_Bottom_Ratio = 1.2f;
    kinds[1].haunches[2].mAxillData_rbcount = 3;
    kinds[2].assign(kinds[1]);
    kinds[2].mRebarCount_Top = 5;
    std::vector<size_t> kindOf(beams.size());
    auto resetAll = [&] {
        for (size_t i = 0; i < beams.size(); ++i)
            beams[i]->setting->assign(kinds[kindOf[i] = random() % kinds.size()]);
        for (const auto& plan : plans)
            planNotation(plan->name, plan->width, plan->height, plan->isTwistMatchTwist);
    };
    resetAll();
    const std::span<const BeamSettingField> fields = beamSettingFields();
    const std::span<const BeamSettingSwitch> switches = beamSettingSwitches();
    enum Change { kNone, kRecordValue, kHaunchValue, kSwitch, kNotANumber, kChanges };
    size_t mixed = 0;
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE(step);
        if (step % 8 == 0)
            resetAll();
        // A random selection, or now and then the beams of one kind alone, their records copied
        // again.
        std::vector<std::shared_ptr<Beam2>> chosen;
        const size_t oneKind = random() % (2 * kinds.size());
        for (size_t i = 0; i < beams.size(); ++i)
            if (oneKind < kinds.size() ? kindOf[i] == oneKind : random() % 4 != 0)
                chosen.push_back(beams[i]);
        if (chosen.size() < 2)
            chosen = beams;
        if (oneKind < kinds.size())
            for (const auto& b : chosen)
                b->setting->assign(kinds[oneKind]);
        beamSetting2& record = *beams[random() % beams.size()]->setting;
        const BeamSettingField& field = fields[random() % fields.size()];
        const int haunch = int(random() % 6);
        const Change change = Change(random() % kChanges);
        switch (change) {
        case kRecordValue:
        case kHaunchValue: {
            // A value apart by more than the shared tolerance, or by one.
            BeamHaunchBlock& block = record.haunches[size_t(change == kHaunchValue ? haunch : random() % 6)];
            if (field.real)
                record.*field.real += 0.01f;
            else if (field.integer)
                record.*field.integer += 1;
            else if (field.haunchReal)
                block.*field.haunchReal += 0.01f;
            else if (field.haunchInteger)
                block.*field.haunchInteger += 1;
            break;
        }
        case kSwitch:
            if (const BeamSettingSwitch& sw = switches[random() % switches.size()]; sw.byte)
                record.*sw.byte = uint8_t(!(record.*sw.byte));
            else if (sw.haunchByte)
                record.haunches[size_t(sw.fixedHaunch >= 0 ? sw.fixedHaunch : haunch)].*sw.haunchByte ^= 1;
            break;
        case kNotANumber:
            // Some lengths of every beam, of the chosen haunch among them.
            for (int k = 0; k < 6; ++k)
                if (const BeamSettingField& f = fields[random() % fields.size()]; f.real || f.haunchReal)
                    for (const auto& b : beams) {
                        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
                        if (f.real)
                            (*b->setting).*f.real = nan;
                        else
                            b->setting->haunches[size_t(haunch)].*f.haunchReal = nan;
                    }
            break;
        default:
            break;
        }
        // Half the time one plan notation takes a value of its own, its twin keeping the former.
        if (random() % 2) {
            const auto& plan = plans[random() % plans.size()];
            float* reals[] = {&plan->width, &plan->height, &plan->rebarRadius_Top, &plan->rebarRadius_Hoop,
                              &plan->rebarSpace_Hoop, &plan->rebarRadius2_Top2};
            int32_t* counts[] = {&plan->rebarCount_Top, &plan->rebarCount_Bottom, &plan->rebarCount_HoopLimb,
                                 &plan->rebarCount2_Top_UnExtended};
            if (random() % 2)
                *reals[random() % std::size(reals)] += 0.05f;
            else
                *counts[random() % std::size(counts)] += 1;
        }
        select(chosen);
        if (auto* selector = dynamic_cast<CEGUI::Combobox*>(w("mAxillData_SettingSelecter"));
            selector && selector->getItemCount() > 0) {
            selector->clearAllSelections();
            selector->setItemSelectState(size_t(haunch) % selector->getItemCount(), true);
        }
        const auto [refreshed, written] = refreshedAndWrittenAfresh();
        ASSERT_TRUE(refreshed == written) << widgetsnapshot::differences(refreshed, written);
        for (const auto& [key, value] : refreshed)
            mixed += value.find(kMissingValueText) != std::string::npos ? 1 : 0;
        // The changed beam takes its kind's record again now and then.
        if (random() % 2)
            for (size_t i = 0; i < beams.size(); ++i)
                if (beams[i]->setting.get() == &record)
                    record.assign(kinds[kindOf[i]]);
    }
    EXPECT_GT(mixed, 0u);
}

// A 6 m beam outline along x at height z, 0.3 m deep, named KL1.
std::shared_ptr<SearchResult> beamResultAt(BPCSearch& search, float z)
{
    auto r = search.createResult(3);
    for (const VORN::Vector3& p :
         {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f), VORN::Vector3(0, 0, z + 0.3f)})
        r->recognisedOutline.push_back(p);
    r->beamSettingName = "KL1";
    return r;
}

// A column outline of the given depth under the left or right end of the beam at height z, linked
// to the beam.
std::shared_ptr<SearchResult> columnAtEnd(BPCSearch& search, SearchResult& beam, float z, bool right, float depth)
{
    auto column = search.createResult(1);
    const float x0 = right ? 6.0f : -depth;
    for (const VORN::Vector3& p : {VORN::Vector3(x0, 0, z - 0.1f), VORN::Vector3(x0 + depth, 0, z - 0.1f),
                                   VORN::Vector3(x0 + depth, 0, z + 0.4f), VORN::Vector3(x0, 0, z + 0.4f)})
        column->recognisedOutline.push_back(p);
    beam.connections.push_back(column);
    return column;
}

// Beams with columns of random depths at either end, moved, hidden or taken away between passes:
// inside a support-measure memo every beam's two end measures, asked in any order and again, beam
// after beam or interleaved with other beams, are those searched afresh outside it, and a memo
// begun after a support moved answers for the moved support.
TEST_F(BeamSettingPanel, MemorisedEndSupportsAreThoseSearchedAfresh)
{
    std::mt19937 random(23);
    std::vector<std::shared_ptr<Beam2>> beams;
    std::vector<std::shared_ptr<SearchResult>> supports;
    std::vector<size_t> supported;  // the beam of each support
    for (int i = 0; i < 5; ++i) {
        const float z = float(i) * 2.0f;
        auto r = beamResultAt(*floor->search, z);
        for (int end = 0; end < 2; ++end) {
            if ((i + end) % 4 == 0)
                continue;
            const float depth = 0.3f + 0.1f * float((i + 2 * end) % 4);
            supports.push_back(columnAtEnd(*floor->search, *r, z, end == 1, depth));
            supported.push_back(size_t(i));
        }
        auto b = floor->makeBeamFromResult(r);
        ASSERT_NE(b, nullptr);
        beams.push_back(b);
    }
    std::set<float> measures;
    for (int pass = 0; pass < 25; ++pass) {
        SCOPED_TRACE(pass);
        const size_t c = random() % supports.size();
        // The measures searched afresh, before any memo of this pass.
        std::vector<std::array<float, 2>> fresh;
        for (const auto& b : beams)
            fresh.push_back({b->endSupportMeasure(false), b->endSupportMeasure(true)});
        for (const auto& f : fresh)
            measures.insert(f.begin(), f.end());
        {
            const BeamSupportMeasureMemo memo;
            ASSERT_TRUE(BeamSupportMeasureMemo::active());
            for (int ask = 0; ask < 40; ++ask) {
                // Mostly the same beam again, now and then another one.
                const size_t i = random() % 3 == 0 ? random() % beams.size() : size_t(ask / 5) % beams.size();
                const bool right = random() % 2;
                EXPECT_EQ(beams[i]->endSupportMeasure(right), fresh[i][right ? 1 : 0]) << i << " " << right;
            }
            // The memo ends on the beam whose support moves next.
            for (const bool right : {false, true})
                EXPECT_EQ(beams[supported[c]]->endSupportMeasure(right), fresh[supported[c]][right ? 1 : 0]);
        }
        EXPECT_FALSE(BeamSupportMeasureMemo::active());
        // A support moved along its beam, grown, hidden, or put back.
        const auto& column = supports[c];
        const float dx = 0.05f * float(int(random() % 5) - 2);
        for (size_t k = 0; k < column->recognisedOutline.size(); ++k)
            if (random() % 2 || k == 0)
                column->recognisedOutline[k].x += dx;
        column->hidden = random() % 4 == 0;
        // Asked first inside a new memo, the moved support counts.
        const size_t moved = supported[c];
        const float left = beams[moved]->endSupportMeasure(false), right = beams[moved]->endSupportMeasure(true);
        {
            const BeamSupportMeasureMemo memo;
            EXPECT_EQ(beams[moved]->endSupportMeasure(true), right);
            EXPECT_EQ(beams[moved]->endSupportMeasure(false), left);
        }
    }
    // Ends without a support and several different depths among them.
    EXPECT_TRUE(measures.count(0.0f));
    EXPECT_GT(measures.size(), 3u);
}

// Beams of random bar sizes, grades, automatic and typed bar ends, haunch bars and supports, some
// without a plan-notation record: inside a support-measure memo every bar-end value, asked in any
// order and again, beam after beam or interleaved with other beams, is the one worked out outside
// it, and a memo begun after a beam's bar records changed answers with the new ones.
TEST_F(BeamSettingPanel, MemorisedBarStepsGiveTheBarEndsWorkedOutAfresh)
{
    std::mt19937 random(79);
    planNotation("KL1");
    auto other = planNotation("KL2", 0.35f, 0.7f, true);
    other->rebarRadius_Bottom = 0.014f;
    other->rebarRadius2_Bottom = 0.008f;
    other->rebarIntensity_Bottom = 2;
    other->rebarIntensity_Twist = 1;
    std::vector<std::shared_ptr<Beam2>> beams;
    std::vector<std::shared_ptr<SearchResult>> results;
    for (int i = 0; i < 8; ++i) {
        const float z = float(i) * 2.0f;
        auto r = beamResultAt(*floor->search, z);
        for (int end = 0; end < 2; ++end) {
            if ((i + end) % 3 == 0)
                continue;
            // Deep enough that a frame beam's anchorage length often falls short of the room.
            const float depth = 0.4f + 0.15f * float((i + end) % 4);
            ASSERT_NE(floor->makeColumnFromResult(columnAtEnd(*floor->search, *r, z, end == 1, depth)), nullptr);
        }
        auto b = floor->makeBeamFromResult(r);
        ASSERT_NE(b, nullptr);
        beams.push_back(b);
        results.push_back(r);
    }
    // Bar records drawn at random, automatic values (the plan notation's) among them.
    const auto scramble = [&](Beam2& beam, SearchResult& result) {
        beamSetting2& s = *beam.setting;
        const float radii[] = {beamSetting2::kAutomatic, 0.0f, 0.008f, 0.011f, 0.014f};
        s.mRebarRadius_Bottom = radii[random() % 5];
        s.mRebarRadius2_Bottom = radii[random() % 5];
        s.mRebarRadius_Twist = radii[random() % 5];
        const int32_t grades[] = {beamSetting2::kAutomaticInt, 0, 1, 2, 3};
        s.mRebarIntensity_Bottom = grades[random() % 5];
        s.mRebarIntensity_Twist = grades[random() % 5];
        s.mConcrete_Intensity = int32_t(random() % 9);
        s.mAnti_Earthquake_Level = int32_t(random() % 4);
        s.mIsKL = random() % 3 == 0;
        s.mAutoExtendLength_bottom = random() % 4 != 0;
        s.mAutoExtendLength_twist = random() % 4 != 0;
        s.mAutoTwistExtLength_AtBrake = random() % 2;
        const int32_t words[] = {0, 1, 2, 0x100, 0x800};
        for (int32_t* word : {&s.mRebarExtendType_Bottom_left, &s.mRebarExtendType_Bottom_right,
                              &s.mRebarExtendType_Twist_left, &s.mRebarExtendType_Twist_right})
            *word = words[random() % 5];
        for (BeamHaunchBlock& h : s.haunches) {
            h.mAxillData_rbRadiusFromBottomRb = random() % 2;
            h.mAxillData_rbAtuoExtendLength = random() % 3 != 0;
            h.mAxillData_rbradius = radii[2 + random() % 3];
            h.mAxillData_rbExtendType = words[random() % 5];
        }
        result.beamSettingName = random() % 5 == 0 ? "" : random() % 2 ? "KL1" : "KL2";
    };
    // Every bar-end value of a beam: the getter's number and the value.
    const auto barEnd = [](Beam2& b, int k) -> float {
        switch (k) {
        case 0: return b.bottomBarExtensionLeft();
        case 1: return b.bottomBarExtensionRight();
        case 2: return b.bottomBarEndLengthLeft();
        case 3: return b.bottomBarEndLengthRight();
        case 4: return b.sideBarExtensionLeft();
        case 5: return b.sideBarExtensionRight();
        case 6: return b.sideBarEndLengthLeft();
        case 7: return b.sideBarEndLengthRight();
        case 8: return b.sideBarExtensionAtBreak();
        default: break;
        }
        const int block = (k - 9) % 6;
        switch ((k - 9) / 6) {
        case 0: return b.haunchBarRadius(block);
        case 1: return b.haunchBarExtension(block);
        default: return b.haunchBarEndLength(block);
        }
    };
    constexpr int kValues = 9 + 3 * 6;
    std::set<float> seen;
    int endsWithColumn = 0, endsWithout = 0;
    for (int pass = 0; pass < 40; ++pass) {
        SCOPED_TRACE(pass);
        for (size_t i = 0; i < beams.size(); ++i)
            if (pass == 0 || random() % 3 == 0)
                scramble(*beams[i], *results[i]);
        const BeamDisplayQueryScope::Known none;
        const BeamDisplayQueryScope quiet(none);  // no console notices for frame beams without columns
        std::vector<std::array<float, kValues>> fresh(beams.size());
        std::vector<std::array<Column2*, 2>> freshColumns(beams.size());
        for (size_t i = 0; i < beams.size(); ++i) {
            for (int k = 0; k < kValues; ++k)
                seen.insert(fresh[i][size_t(k)] = barEnd(*beams[i], k));
            for (const bool right : {false, true}) {
                Column2* column = freshColumns[i][right ? 1 : 0] = beams[i]->findEndColumn(right);
                endsWithColumn += column ? 1 : 0;
                endsWithout += column ? 0 : 1;
            }
        }
        const BeamSupportMeasureMemo memo;
        for (int ask = 0; ask < 300; ++ask) {
            // Mostly the same beam again, now and then another one.
            const size_t i = random() % 4 == 0 ? random() % beams.size() : size_t(ask / 20) % beams.size();
            const int k = int(random() % kValues);
            EXPECT_EQ(barEnd(*beams[i], k), fresh[i][size_t(k)]) << i << " " << k;
            // The end columns the bar ends anchor in, asked between the values.
            const bool right = random() % 2;
            EXPECT_EQ(beams[i]->findEndColumn(right), freshColumns[i][right ? 1 : 0]) << i << " " << right;
        }
    }
    // Typed, automatic and missing bar ends of several sizes among them.
    EXPECT_TRUE(seen.count(0.0f));
    EXPECT_GT(seen.size(), 40u);
    EXPECT_GT(endsWithColumn, 0);
    EXPECT_GT(endsWithout, 0);
}

// Beams that share one record among ends supported by columns (drawn and not) of random depths,
// by nothing, twin plan notations and ones of other bar sizes and grades, frame beams and others:
// the working values the refresh takes from an earlier beam with the same record show what working
// every beam's values out afresh shows, over small selections where a single beam's value tells.
TEST_F(BeamSettingPanel, BeamsSharingARecordShowTheWorkingValuesOfTheirOwnSupportsAndPlans)
{
    std::mt19937 random(41);
    planNotation("KL1");
    planNotation("KL1b");
    auto thicker = planNotation("KL3");
    auto wider = planNotation("KL4", 0.4f);
    const char* names[] = {"KL1", "KL1b", "KL3", "KL4", ""};
    std::vector<std::shared_ptr<Beam2>> beams;
    std::vector<std::shared_ptr<SearchResult>> results;
    std::vector<std::shared_ptr<SearchResult>> columns;
    for (int i = 0; i < 9; ++i) {
        const float z = float(i) * 2.0f;
        auto r = beamResultAt(*floor->search, z);
        for (int end = 0; end < 2; ++end) {
            if (random() % 4 == 0)
                continue;
            const float depth = 0.4f + 0.1f * float(random() % 2);
            auto column = columnAtEnd(*floor->search, *r, z, end == 1, depth);
            if (random() % 2)
                ASSERT_NE(floor->makeColumnFromResult(column), nullptr);
            columns.push_back(column);
        }
        r->prefab = r->prefabEnabled = true;
        auto b = floor->makeBeamFromResult(r);
        ASSERT_NE(b, nullptr);
        beams.push_back(b);
        results.push_back(r);
    }
    const char* const workingBoxes[] = {"mRebarExtend_Bottom_left", "mRebarExtend_Bottom_right",
                                        "mRebarEndPointLen_Bottom_left", "mRebarExtend_Twist_left",
                                        "mRebarExtend_Construction_right", "mRebarTwistExtLength_AtBrake",
                                        "mShroudRadius", "mAxillData_rbExtendlenth", "mAxillData_rbradius"};
    size_t shared = 0, mixed = 0;
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        // One record for every beam: a frame beam or not, bent or straight automatic ends.
        beamSetting2 record;
        record.assign(*beams[0]->setting);
        record.mIsKL = random() % 2;
        record.mForceAnchorToColumn = random() % 3 == 0;
        record.mAutoExtendLength_bottom = record.mAutoExtendLength_twist = 1;
        const int32_t words[] = {0, 1, 2, 0x800};
        for (int32_t* word : {&record.mRebarExtendType_Bottom_left, &record.mRebarExtendType_Bottom_right,
                              &record.mRebarExtendType_Twist_left, &record.mRebarExtendType_Twist_right})
            *word = words[random() % 4];
        for (BeamHaunchBlock& h : record.haunches) {
            h.mAxillData_rbAtuoExtendLength = 1;
            h.mAxillData_rbRadiusFromBottomRb = random() % 2;
            h.mAxillData_rbExtendType = words[random() % 4];
        }
        for (size_t i = 0; i < beams.size(); ++i) {
            beams[i]->setting->assign(record);
            results[i]->beamSettingName = names[random() % std::size(names)];
        }
        // The plans differ in the bar size, the grade, the width or the twist match the values read.
        thicker->rebarRadius_Bottom = random() % 2 ? 0.014f : 0.011f;
        thicker->rebarIntensity_Bottom = int32_t(random() % 4);
        wider->width = random() % 2 ? 0.4f : 0.3f;
        wider->isTwistMatchTwist = random() % 2;
        // Now and then a support grows.
        if (random() % 3 == 0) {
            const auto& column = columns[random() % columns.size()];
            for (auto& p : column->recognisedOutline)
                if (p.x > 3.0f)
                    p.x += 0.05f;
                else
                    p.x -= 0.05f;
        }
        std::vector<std::shared_ptr<Beam2>> chosen;
        for (size_t n = 2 + random() % 3; chosen.size() < n;)
            if (const auto& b = beams[random() % beams.size()]; std::find(chosen.begin(), chosen.end(), b) == chosen.end())
                chosen.push_back(b);
        select(chosen);
        panel->refresh();
        const widgetsnapshot::Snapshot refreshed = shownWithLoosePages();
        {
            const FieldDisplayFullWrites full;
            panel->refresh();
        }
        const widgetsnapshot::Snapshot written = shownWithLoosePages();
        ASSERT_TRUE(refreshed == written) << widgetsnapshot::differences(refreshed, written);
        for (const char* box : workingBoxes)
            (text(box) == kMissingValueText ? mixed : shared) += 1;
    }
    EXPECT_GT(shared, 0u);
    EXPECT_GT(mixed, 0u);
}

class BeamHeightPanel : public BeamPanelsFixture {};

TEST_F(BeamHeightPanel, TypedHeightsAreClampedAndShownAsStored)
{
    graphics.workPhase = 4;
    select({});
    GUI_BeamHeight* height = main->beamHeight.get();
    ASSERT_TRUE(height->visible);
    ASSERT_NE(height->beamHeight, nullptr);
    EXPECT_EQ(std::string(height->beamHeight->getText().c_str()), "600");
    struct Case {
        const char* typed;
        float stored;
        const char* shown;
    };
    const Case cases[] = {{"650", 0.65f, "650"},  {"2500", 2.0f, "2000"}, {"100", 0.3f, "300"},
                          {"", 0.6f, "600"},      {"1000000000000000000000000000000", 2.0f, "2000"},
                          {"650.9", 0.65f, "650"}};
    for (const Case& c : cases) {
        height->beamHeight->setText(c.typed);
        height->applyTypedHeight();
        EXPECT_FLOAT_EQ(objects.defaultBeamHeight, c.stored) << c.typed;
        EXPECT_EQ(std::string(height->beamHeight->getText().c_str()), c.shown) << c.typed;
    }
}


// The refresh walks the selection once for its beams and their groups: on random selections
// (beams repeated, empty entries, other members carrying a beam's group or a group of another
// kind, two beams of one group, beams of several plan notations and none) the one walk gives the
// beams and groups of the two collectors, and the plan-notation records from its groups are those
// the collector of the records finds.
TEST_F(BeamSettingPanel, OneSelectionWalkGivesWhatTheCollectorsGive)
{
    std::mt19937 random(77);
    planNotation("KL1");
    planNotation("KL2", 0.35f, 0.7f, true);
    planNotation("KL3", 0.25f, 0.5f);
    const char* types[] = {"KL1", "KL2", "KL3", "", "no-such-type"};
    std::vector<std::shared_ptr<BaseObject>> pool;
    for (int i = 0; i < 12; ++i) {
        auto b = beam(float(i) * 2.0f, types[random() % 5]);
        pool.push_back(b);
        if (i % 4 == 1) {
            // A second beam of the same group, and another member carrying the group.
            auto twin = floor->makeBeamFromResult(b->searchResult.lock());
            if (twin)
                pool.push_back(twin);
            auto other = makeObject<Column2>();
            other->searchResult = b->searchResult;
            pool.push_back(other);
        }
    }
    auto column = makeObject<Column2>();
    column->searchResult = floor->search->createResult(1);
    pool.push_back(column);
    pool.push_back(nullptr);
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>> lookedUp = {
        {"KL2", getBeam2DData("KL2")}};
    for (int round = 0; round < 60; ++round) {
        main->selection.objects.clear();
        const size_t n = random() % 24;
        for (size_t k = 0; k < n; ++k)
            main->selection.objects.push_back(pool[random() % pool.size()]);
        const SelectedBeamsAndGroups one = collectSelectedBeamsAndGroups();
        EXPECT_EQ(one.beams, collectSelectedBeams()) << round;
        EXPECT_EQ(one.groups, collectSelectedBeamGroups()) << round;
        for (const auto* known : {&lookedUp, static_cast<const decltype(lookedUp)*>(nullptr)})
            EXPECT_EQ(collectSelectedPlanNotations(one.groups, known), collectSelectedPlanNotations(known)) << round;
        // The records of some beams' groups known by the group, as the refresh finds them (the
        // names in lookedUp from there, the others from the library), listed in any order and
        // some more than once.
        std::map<std::string, std::shared_ptr<Beam2D_Data>> found;
        std::vector<KnownGroupRecord> byGroup;
        for (const auto& b : one.beams)
            if (const SearchResult* group = b->getSearchResult(); group && !group->beamSettingName.empty() && random() % 3) {
                const std::string& name = group->beamSettingName;
                auto it = found.find(name);
                if (it == found.end())
                    it = found.emplace(name, lookedUp.count(name) ? lookedUp.at(name) : getBeam2DData(name)).first;
                byGroup.emplace_back(group, &it->second);
                if (random() % 4 == 0)
                    byGroup.emplace_back(group, &it->second);
            }
        std::shuffle(byGroup.begin(), byGroup.end(), random);
        EXPECT_EQ(collectSelectedPlanNotations(one.groups, byGroup, &lookedUp), collectSelectedPlanNotations(&lookedUp))
            << round;
    }
    main->selection.objects.clear();
}

}  // namespace
}  // namespace zel::beampaneltest
