// The stair settings panel on the null renderer: the layout and the windows the panel looks up in
// their pages and groups, the display of the selected stairs and flights (values, colours,
// enabled states, the step table's blocks and captions), typed values and choices applied to every
// selected stair or flight with one undo step, the step table's buttons and the alignment buttons.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "../../ui/MainWindowFixture.h"
#include "../../ui/WidgetStateSnapshot.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "dialogs/GUI_StairSetting.h"
#include "model/ObjectRecordText.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_FoldWin.h"

namespace zel::stairpaneltest {
namespace {

// Console entries are compared with this text as a whole, so it has to match the panel's refusal
// message to the last dot.
constexpr const char* kRefused = "输入的数据有误，请重新输入......";
// The three UTF-8 bytes of the em dash, which a number box shows when the selected records hold
// different values.
constexpr const char* kDash = "\xE2\x80\x94";

// Counts the window itself as well as its descendants at every depth. A result of 1 means that a
// search by name below this window can end at one window only; names have to be unique just among
// siblings, so a deeper repeat is possible.
int windowsNamed(const CEGUI::Window* window, const std::string& name)
{
    int n = name == window->getName().c_str() ? 1 : 0;
    for (size_t i = 0; i < window->getChildCount(); ++i)
        n += windowsNamed(window->getChildAtIdx(i), name);
    return n;
}

// The size of the whole subtree, the window itself included, so a bare window gives 1. Equal
// counts before and after a change of selection show that windows were reused instead of created.
size_t windowCount(const CEGUI::Window* window)
{
    size_t n = 1;
    for (size_t i = 0; i < window->getChildCount(); ++i)
        n += windowCount(window->getChildAtIdx(i));
    return n;
}

// A command that only records the texts it is given.
class RecordingCommand : public Command_Base {
public:
    // The keyword belongs to the base class, so it is assigned in the body and not in the
    // initialiser list. Several commands can share one log, which then also keeps the order in
    // which they were reached.
    RecordingCommand(std::string word, std::vector<std::string>& log) : log_(log) { keyword = std::move(word); }
    void onClick() override {}
    void onInput(const std::string& text) override { log_.push_back(text); }
    void prepareStep() override {}

private:
    // Held by reference: the vector must be alive whenever a text arrives.
    std::vector<std::string>& log_;
};

// Runs the panel inside the main window. Tests build stairs on the floor, select them, act through
// the panel's own entry points (commitEdit, acceptListChoice, clickButton) and then compare widget
// texts, stair records, console lines and the number of undo steps.
class StairSettingPanel : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        main->selectionProperty->setVisible(true);
        // Visibility depends on the ancestors too, and a hidden window cannot become the active
        // one. The whole chain up to the root is therefore shown; otherwise the activation in
        // type() would have no effect.
        for (CEGUI::Window* x = main->selectionProperty->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
        // Only borrowed: the main window owns the panel, so this pointer is dead once TearDown has
        // reset main.
        panel = main->stairSetting.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr);
    }
    void TearDown() override
    {
        // The main window goes first, and the panel with it, so no list is still showing ring
        // records when the library is emptied. The library is reached through a global function
        // and outlives a single test; without the clearing, its records would turn up in the next
        // test's lists.
        main.reset();
        getPropertyLibrary(kPropertyRingRebar).clear();
        MainWindowFixture::TearDown();
    }

    // A stair on the floor with flights of equal steps.
    std::shared_ptr<Stair> stair(float height = 3.0f, int flights = 2)
    {
        auto s = makeObject<Stair>();
        floor->addChild(s);
        // The setting is changed on a copy and handed back as a whole. The flights are collected
        // only after regenerateFromSetting, which builds them to match the setting.
        stairSetting setting = s->getSetting();
        EXPECT_TRUE(setting.setTotalHeight(height));
        // Skipped when the record already has the wanted number of flights, so the expectation
        // only covers a real change.
        if (flights != setting.flightCount)
            EXPECT_TRUE(setting.setFlightCount(flights));
        s->applySetting(setting);
        s->regenerateFromSetting();
        return s;
    }
    // These are plain pointers that do not keep a flight alive. Ask again after anything that
    // rebuilds the stair, such as a new flight count or its undo, instead of keeping an earlier
    // list.
    std::vector<subStairStair*> flightsOf(const std::shared_ptr<Stair>& s) const { return s->collectFlights(false); }

    // Puts the objects through the main window's selection and then refreshes explicitly. Tests
    // also call it again with the same objects to make the panel show records they have changed
    // directly. The panel has to be visible before the refresh, because a hidden one keeps its old
    // contents.
    void select(const std::vector<std::shared_ptr<BaseObject>>& objects)
    {
        SelectionSet s;
        s.objects = objects;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
        panel->setVisible(true);
        panel->refresh();
    }

    CEGUI::Window* w(const char* name) const { return panel->widget(name); }
    // The group is needed where a name occurs twice: mEditBoxKeyHoleRadius is in both pouSetting
    // and pouSetting3. A page name serves as the group for widgets that have none.
    CEGUI::Window* w(const char* group, const char* name) const { return panel->widget(group, name); }
    // A missing window yields "?", so a comparison fails with a readable value instead of reading
    // through a null pointer.
    std::string text(CEGUI::Window* x) const { return x ? std::string(x->getText().c_str()) : "?"; }
    std::string text(const char* name) const { return text(w(name)); }
    // Reduces a colour property to eight lower-case hex digits, alpha first. A four-corner value
    // such as "tl:FFED0E0E tr:..." becomes "ffed0e0e", so only the top left corner is compared; a
    // single colour is just put in lower case.
    static std::string colour(CEGUI::Window* x, const char* property = "NormalTextColour")
    {
        if (!x)
            return "?";
        std::string value = x->getProperty(property).c_str();
        if (value.rfind("tl:", 0) == 0)
            value = value.substr(3, 8);
        // The cast matters because tolower is undefined for negative values other than EOF, and a
        // plain char may be negative.
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return value;
    }
    // Imitates a user's entry: a fresh activation, the new text, then the commit. The box is
    // deactivated first because a refused entry leaves it active. A failed assertion here ends
    // only this helper, and the calling test goes on.
    void type(CEGUI::Window* box, const std::string& value)
    {
        ASSERT_NE(box, nullptr);
        box->deactivate();
        box->activate();
        box->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        panel->commitEdit(box);
    }
    // Picks the item by position and calls the panel's handler directly. An item of -1, or one
    // past the end, leaves the list with no selection, which is how tests reach the handler's
    // fallback value.
    void choose(const char* list, int item)
    {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(w(list));
        ASSERT_NE(combo, nullptr) << list;
        combo->clearAllSelections();
        if (item >= 0 && size_t(item) < combo->getItemCount())
            combo->setItemSelectState(size_t(item), true);
        panel->acceptListChoice(combo);
    }
    // Counts the steps currently in effect: undo lowers the number and redo restores it. Tests
    // compare it before and after an action, since earlier actions may have left steps of their
    // own.
    size_t undoSteps() const { return undo.activeRecords().size(); }
    // Counts the console lines equal to the whole message since the test began. Where a test
    // causes several refusals, it therefore compares with an earlier count.
    int printed(const std::string& message) const
    {
        int n = 0;
        for (const auto& e : console.entries())
            n += e.text == message;
        return n;
    }
    // Only changes the box's text, with no commit. The step table's boxes are read when one of its
    // buttons is pressed, so a row may be invalid until then.
    void setRows(CEGUI::Window* box, const char* value) { box->setText(reinterpret_cast<const CEGUI::utf8*>(value)); }

    GraphicsSystem graphics;
    GUI_StairSetting* panel = nullptr;
};

// Needs no GUI: xmllint checks the layout against the toolkit's schema and must exit with 0. Its
// output is kept so that a failure names the offending element.
TEST(StairPanelLayout, ValidatesAgainstTheToolkitSchema)
{
    const std::string layout =
        (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts/StairSetting.layout").string();
    std::string out;
    EXPECT_EQ(::testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
}

// Checks the panel's widget table against the loaded layout: each entry must be found once in its
// scope and have the window class its kind calls for. A renamed or moved window then fails here
// and not later as a null pointer.
TEST_F(StairSettingPanel, EveryLookedUpNameIsInItsGroupOnceWithItsType)
{
    for (const StairSettingWidget& spec : GUI_StairSetting::widgetTable()) {
        CEGUI::Window* page = panel->page(spec.page);
        ASSERT_NE(page, nullptr) << spec.page;
        CEGUI::Window* scope = spec.group ? page : page;
        if (spec.group) {
            ASSERT_EQ(windowsNamed(page, spec.group), 1) << spec.group;
            scope = panel->widget(spec.group) ? panel->widget(spec.group) : scope;
            for (size_t i = 0; i < page->getChildCount(); ++i)
                if (page->getChildAtIdx(i)->getName() == spec.group)
                    scope = page->getChildAtIdx(i);
        }
        // Counted within the group and not the page, so the same name in a neighbouring group is
        // allowed while a repeat inside the group is not.
        EXPECT_EQ(windowsNamed(scope, spec.name), 1) << spec.page << "/" << (spec.group ? spec.group : "") << "/" << spec.name;
        CEGUI::Window* x = w(spec.group ? spec.group : spec.page, spec.name);
        ASSERT_NE(x, nullptr) << spec.name;
        switch (spec.kind) {
        case StairWidgetKind::Number:
        case StairWidgetKind::Text: EXPECT_NE(dynamic_cast<CEGUI::Editbox*>(x), nullptr) << spec.name; break;
        case StairWidgetKind::Option: EXPECT_NE(dynamic_cast<CEGUI::RadioButton*>(x), nullptr) << spec.name; break;
        case StairWidgetKind::Check:
            EXPECT_NE(dynamic_cast<CEGUI::ToggleButton*>(x), nullptr) << spec.name;
            // A RadioButton is also a ToggleButton in CEGUI, so the first cast alone would accept
            // an option where a check box is meant.
            EXPECT_EQ(dynamic_cast<CEGUI::RadioButton*>(x), nullptr) << spec.name;
            break;
        case StairWidgetKind::List: EXPECT_NE(dynamic_cast<CEGUI::Combobox*>(x), nullptr) << spec.name; break;
        case StairWidgetKind::Button: EXPECT_NE(dynamic_cast<CEGUI::PushButton*>(x), nullptr) << spec.name; break;
        case StairWidgetKind::Frame: break;
        }
    }
    // The two key-hole groups hold their own windows of the same names.
    EXPECT_NE(w("pouSetting", "mEditBoxKeyHoleRadius"), w("pouSetting3", "mEditBoxKeyHoleRadius"));
    EXPECT_NE(w("pouSetting", "pouCom1"), w("pouSetting3", "pouCom1"));
    // Both groups have a pouCom1, so comparing the parent proves that the lookup stayed inside
    // pouSetting3 and did not land on the first group's part.
    EXPECT_EQ(w("pouSetting3", "mEditBoxKeyHoleDepth1")->getParent(), w("pouSetting3", "pouCom1"));
    // Each option group has its own group id on its parent.
    std::map<std::pair<const CEGUI::Window*, CEGUI::ulong>, std::set<std::string>> groups;
    // CEGUI makes radio buttons exclusive when they share a parent and a group id. Two different
    // options under one such pair would switch each other off, so each pair may hold a single
    // stem.
    for (const StairSettingWidget& spec : GUI_StairSetting::widgetTable())
        if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(w(spec.group ? spec.group : spec.page, spec.name))) {
            // Cuts the "_0" style ending: mKeyHoleType_1 gives mKeyHoleType, the same stem as its
            // neighbours. This relies on the numbers having one digit.
            std::string stem = spec.name;
            stem.resize(stem.size() - 2);
            groups[{radio->getParent(), radio->getGroupID()}].insert(stem);
        }
    EXPECT_GE(groups.size(), 5u);
    for (const auto& [key, stems] : groups)
        EXPECT_EQ(stems.size(), 1u) << *stems.begin();
    // Number boxes take digits; three take a minus sign, the step heights a decimal point.
    auto filter = [](CEGUI::Window* x) { return std::string(dynamic_cast<CEGUI::Editbox*>(x)->getValidationString().c_str()); };
    // A filter ending in * also matches the empty text, and one with a minus accepts it at any
    // place. It limits the characters only; whether the text is a usable number is decided at the
    // commit.
    EXPECT_EQ(filter(w("mEditBoxHeight")), "[0-9]*");
    EXPECT_EQ(filter(w("mShaftOffset")), "[0-9-]*");
    EXPECT_EQ(filter(w("mBottomPlatform_LengthRevise")), "[0-9-]*");
    EXPECT_EQ(filter(w("mMouldName")), ".*");
    EXPECT_EQ(filter(panel->stepBlocks()[0].rows[0].height), "[0-9.]*");
    EXPECT_EQ(filter(panel->stepBlocks()[0].rows[0].width), "[0-9]*");
    auto* cut = dynamic_cast<CEGUI::Combobox*>(w("ComboboxCutFlightNum"));
    ASSERT_EQ(cut->getItemCount(), 3u);
    // The position is one less than the number shown: item 2 reads "3", and choosing it stores
    // three pieces per flight.
    EXPECT_EQ(std::string(cut->getListboxItemFromIndex(2)->getText().c_str()), "3");
    // The icon buttons carry the hover and normal colours the table's copies take over.
    CEGUI::Window* add = panel->stepBlocks()[0].add;
    EXPECT_TRUE(add->isPropertyPresent("HoverColours"));
    EXPECT_TRUE(add->isPropertyPresent("NormalColours"));
    EXPECT_EQ(std::string(add->getProperty("Image").c_str()), "stair/AddRow");
}

TEST_F(StairSettingPanel, ThreeFoldWindowsHoldTheSevenPages)
{
    ASSERT_EQ(panel->foldWindows().size(), 3u);
    const std::vector<std::vector<std::string>> pages = {
        {"Setting1", "Setting0", "Setting2"}, {"Setting3", "Setting4", "Setting6"}, {"Setting5"}};
    for (size_t i = 0; i < 3; ++i) {
        CEGUI::Window* content = panel->foldWindows()[i]->content;
        std::vector<std::string> names;
        // The children are collected in their order in the window, so the comparison fails on a
        // changed order as well as on a missing or extra page.
        for (size_t c = 0; c < content->getChildCount(); ++c)
            names.emplace_back(content->getChildAtIdx(c)->getName().c_str());
        EXPECT_EQ(names, pages[i]) << i;
    }
    // The key-hole parts are hidden until a stair is shown.
    EXPECT_FALSE(w("pouSetting", "pouCom1")->isVisible());
    EXPECT_FALSE(w("pouSetting3", "pouCom2")->isVisible());
}

TEST_F(StairSettingPanel, SharedValuesAreShownAndDifferencesMarked)
{
    // The heights differ by 0.05 mm and both come to 3000, so they count as one shared value. The
    // 3.1 m stair further down is a real difference and turns the box into a red dash.
    auto a = stair(3.0f), b = stair(3.00005f);
    select({a, b});
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(text("mEditBoxHeight"), "3000");
    EXPECT_EQ(colour(w("mEditBoxHeight")), "ff000000");
    auto c = stair(3.1f);
    select({a, c});
    EXPECT_EQ(text("mEditBoxHeight"), kDash);
    EXPECT_EQ(colour(w("mEditBoxHeight")), "ffed0e0e");
    EXPECT_EQ(colour(w("mEditBoxHeight"), "SelectedTextColour"), "ffce2020");
    // Diameters from radii, lengths to the nearest millimetre, halves away from zero.
    for (auto* f : flightsOf(a)) {
        // The radius 0.006 m is shown as the diameter 2 x 6 = 12 mm. The edge distance 0.0125 m is
        // 12.5 mm and is rounded up to 13.
        f->getActiveSetting()->mTopHooping_Radius = 0.006f;
        f->getActiveSetting()->mTopHooping_EdgeSpace = 0.0125f;
    }
    select({a});
    EXPECT_EQ(text(w("toppou", "mTopHooping_Radius")), "12");
    EXPECT_EQ(text(w("toppou", "mTopHooping_EdgeSpace")), "13");
    // Two flights: the second flight-count option; one piece per flight: no span.
    EXPECT_TRUE(dynamic_cast<CEGUI::RadioButton*>(w("mFlightCount_1"))->isSelected());
    EXPECT_TRUE(w("cutFlightSpan")->isDisabled());
    stairSetting cut = a->getSetting();
    // Two pieces per flight leave a gap to be set, so the span box becomes usable; with one piece
    // it stays disabled.
    cut.cutFlightNum = 2;
    a->applySetting(cut);
    select({a});
    EXPECT_FALSE(w("cutFlightSpan")->isDisabled());
    EXPECT_EQ(text("ComboboxCutFlightNum"), "2");
}

TEST_F(StairSettingPanel, SwitchesEnableTheirBoxes)
{
    auto a = stair();
    const auto flights = flightsOf(a);
    // The records are written directly, behind the panel and without an undo step. The select that
    // follows brings the values to the display.
    for (auto* f : flights)
        f->getActiveSetting()->mSetChamfer = false;
    select({a});
    EXPECT_EQ(text("mEditBoxStepChamferUpper_W"), "0");
    EXPECT_TRUE(w("mEditBoxStepChamferUpper_W")->isDisabled());
    // Mixed chamfer switches: the box cleared in red, the boxes disabled.
    flights[0]->getActiveSetting()->mSetChamfer = true;
    select({a});
    EXPECT_FALSE(dynamic_cast<CEGUI::ToggleButton*>(w("mSetChamfer"))->isSelected());
    EXPECT_EQ(colour(w("mSetChamfer")), "ffed0e0e");
    EXPECT_TRUE(w("mEditBoxStepChamferDown_R")->isDisabled());
    // Without separate settings the bottom key holes show the top ones.
    for (auto* f : flights) {
        f->getActiveSetting()->mSeperateKeyHoleSetting = false;
        f->getActiveSetting()->mEditBoxKeyHoleRadius = 0.03f;
        f->getActiveSetting()->mEditBoxKeyHoleRadius_2 = 0.04f;
        f->getActiveSetting()->mKeyHoleType = 1;
    }
    select({a});
    // 60 is twice the top radius of 0.03 m, although the records hold 0.04 m for the bottom. Once
    // the separate setting is on, the same box shows 80.
    EXPECT_EQ(text(w("pouSetting3", "mEditBoxKeyHoleRadius")), "60");
    EXPECT_TRUE(w("pouSetting3")->isDisabled());
    EXPECT_TRUE(w("pouSetting", "pouCom2")->isVisible());
    EXPECT_FALSE(w("pouSetting", "pouCom1")->isVisible());
    for (auto* f : flights)
        f->getActiveSetting()->mSeperateKeyHoleSetting = true;
    select({a});
    EXPECT_EQ(text(w("pouSetting3", "mEditBoxKeyHoleRadius")), "80");
    EXPECT_FALSE(w("pouSetting3")->isDisabled());
    for (auto* f : flights)
        f->getActiveSetting()->mSetTopKeyHole = f->getActiveSetting()->mSetBottomKeyHole = false;
    // With neither top nor bottom key holes there is nothing to set, so the separate switch and
    // both groups are disabled together.
    select({a});
    for (const char* x : {"mSeperateKeyHoleSetting", "pouSetting", "pouSetting3"})
        EXPECT_TRUE(w(x)->isDisabled()) << x;
    // The side ring list only for side lift point type 1 everywhere.
    for (auto* f : flights)
        f->getActiveSetting()->mSideLiftPointType = 1;
    select({a});
    EXPECT_TRUE(w("mSideRingTypeName")->isVisible());
    // The other flight still has type 1, but a single different flight is enough to hide the list,
    // and its label goes with it.
    flights[0]->getActiveSetting()->mSideLiftPointType = 0;
    select({a});
    EXPECT_FALSE(w("mSideRingTypeName")->isVisible());
    EXPECT_FALSE(w("Label_Diameter_X232232")->isVisible());
}

TEST_F(StairSettingPanel, RingListsOfferTypeThreeRecordsOnly)
{
    // Two records may bear one name (a merged library).
    RecordList records;
    // The first element spells out std::pair because the bare braces after it have no type from
    // which one could be deduced. R1 is the only record of another type and must not be offered.
    for (auto [name, type] : {std::pair{"R1", 0}, {"A1", 3}, {"A2", 3}, {"A1", 3}}) {
        auto record = std::make_shared<RingRebarProperty>(name);
        record->type = type;
        records.push_back(record);
    }
    getPropertyLibrary(kPropertyRingRebar).replaceRecords(records);
    auto a = stair();
    for (auto* f : flightsOf(a))
        f->getActiveSetting()->mRingTypeName = "A1";
    select({a});
    auto* combo = dynamic_cast<CEGUI::Combobox*>(w("mRingTypeName"));
    ASSERT_EQ(combo->getItemCount(), 3u);
    // Two items bear the name: the later one is shown.
    ASSERT_NE(combo->getSelectedItem(), nullptr);
    // The items are A1, A2, A1 at positions 0, 1 and 2. The stored name matches 0 and 2, and the
    // last match wins.
    EXPECT_EQ(combo->getItemIndex(combo->getSelectedItem()), 2u);
    for (auto* f : flightsOf(a))
        f->getActiveSetting()->mRingTypeName = "none";
    select({a});
    // A stored name that no item bears falls back to the first item on display.
    EXPECT_EQ(combo->getItemIndex(combo->getSelectedItem()), 0u);
    // Choosing an item stores its name in every flight, in one step.
    const size_t steps = undoSteps();
    choose("mRingTypeName", 1);
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mRingTypeName, "A2");
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(StairSettingPanel, StepTableBlocksPerFlightWithTheirSlabSizes)
{
    auto a = stair(3.0f, 2);
    stairSetting s = a->getSetting();
    s.bottomPlatformLength = 1.2f;
    s.topPlatformLength = 1.0f;
    // The corrections and the shaft offset are set to zero because they would enter the slab sizes
    // in the caption.
    s.topPlatformLengthRevise = s.bottomPlatformLengthRevise = 0;
    s.shaftOffset = 0;
    s.steps = {{{0.26f, 0.15f, 10}}, {{0.26f, 0.15f, 10}}};
    a->applySetting(s);
    select({a});
    // A reference to the panel's own list, so it follows the blocks that later selections add.
    const auto& blocks = panel->stepBlocks();
    ASSERT_GE(blocks.size(), 2u);
    const std::string caption = text(blocks[0].caption);
    // The length 4540 is 1200 + 1000 for the landings plus 9 x 260 for the treads, since ten
    // risers have nine treads between them. The height is 10 x 150 = 1500. The width between the
    // two is left open here.
    EXPECT_EQ(caption.rfind("梯板(1) 长*宽*高 4540*", 0), 0u) << caption;
    EXPECT_EQ(caption.substr(caption.size() - 5), "*1500");
    EXPECT_EQ(text(blocks[1].caption).rfind("梯板(2) 长*宽*高 4540*", 0), 0u);
    EXPECT_EQ(text(blocks[0].rows[0].width), "260");
    EXPECT_EQ(text(blocks[0].rows[0].height), "150");
    EXPECT_EQ(text(blocks[0].rows[0].count), "10");
    // Caption at 4, rows at 26 + 22 r; neighbouring blocks share one pixel line.
    EXPECT_EQ(blocks[0].caption->getYPosition().d_offset, 4.0f);
    EXPECT_EQ(blocks[0].rows[0].width->getYPosition().d_offset, 26.0f);
    // With one row the height is 26 + 22 = 48, so the second block begins 47 below the first and
    // their border lines coincide.
    EXPECT_EQ(blocks[0].background->getHeight().d_offset, 48.0f);
    EXPECT_EQ(blocks[1].background->getYPosition().d_offset,
              blocks[0].background->getYPosition().d_offset + blocks[0].background->getHeight().d_offset - 1);
    // The only row of a block cannot be removed, so its button is hidden.
    EXPECT_FALSE(blocks[0].rows[0].remove->isVisible());
    // Three flights, then one, then three again: blocks are hidden and shown, never made anew.
    auto three = stair(3.0f, 3);
    select({three});
    ASSERT_EQ(blocks.size(), 3u);
    // Taken when three blocks exist, the most this test shows. After going down to one flight and
    // back, the page must have exactly as many windows.
    const size_t windows = windowCount(panel->page("Setting1"));
    select({stair(3.0f, 1)});
    EXPECT_TRUE(blocks[0].background->isVisible());
    EXPECT_FALSE(blocks[1].background->isVisible());
    EXPECT_FALSE(blocks[2].background->isVisible());
    select({three});
    EXPECT_TRUE(blocks[2].background->isVisible());
    EXPECT_EQ(windowCount(panel->page("Setting1")), windows);
    // A mixed flight count: the blocks and the apply button disabled, the rows "—".
    select({three, a});
    EXPECT_TRUE(w("mApplyStepParm")->isDisabled());
    EXPECT_TRUE(blocks[0].background->isDisabled());
    EXPECT_EQ(text(blocks[0].rows[0].count), kDash);
}

TEST_F(StairSettingPanel, TypedKeyHoleDiameterReachesEveryFlightInOneUndoStep)
{
    auto a = stair(), b = stair();
    select({a, b});
    for (auto* f : flightsOf(a))
        EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius, 0.025f);
    type(w("pouSetting", "mEditBoxKeyHoleRadius"), "60");
    for (const auto& s : {a, b})
        for (auto* f : flightsOf(s))
            EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius, 0.03f);
    // Counted after the entry. One undo has to bring back all four flights, and the redo has to
    // end at this same number of steps.
    const size_t steps = undoSteps();
    undo.undo();
    for (const auto& s : {a, b})
        for (auto* f : flightsOf(s))
            EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius, 0.025f);
    undo.redo();
    EXPECT_EQ(undoSteps(), steps);
    // 12 mm is refused by every flight: one message, the stored value shown again, text selected.
    type(w("pouSetting", "mEditBoxKeyHoleRadius"), "12");
    // Four flights refuse the value, yet the user is told once.
    EXPECT_EQ(printed(kRefused), 1);
    EXPECT_EQ(undoSteps(), steps);
    CEGUI::Window* box = w("pouSetting", "mEditBoxKeyHoleRadius");
    EXPECT_EQ(text(box), "60");
    EXPECT_TRUE(box->isActive());
    // The second key holes are edited through their own group.
    for (auto* f : flightsOf(a))
        f->getActiveSetting()->mSeperateKeyHoleSetting = true;
    select({a});
    type(w("pouSetting3", "mEditBoxKeyHoleRadius"), "100");
    for (auto* f : flightsOf(a)) {
        // A diameter of 100 mm gives a radius of 0.05 m in the second field, and the first group's
        // 0.03 m from before must survive. The two boxes bear one name, so a lookup without the
        // group would change the wrong field.
        EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius_2, 0.05f);
        EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius, 0.03f);
    }
}

TEST_F(StairSettingPanel, UnreadableAndHugeNumbersAreRefused)
{
    auto a = stair();
    select({a});
    const float cover = a->getSetting().coverThickness;
    // A number far too large, an empty text and a text without digits: each must print one message
    // and leave the stored cover as it was.
    for (const char* typed : {"99999999999999999999999", "", "abc"}) {
        const int before = printed(kRefused);
        type(w("mCoverThinckness"), typed);
        EXPECT_EQ(printed(kRefused), before + 1) << typed;
        EXPECT_FLOAT_EQ(a->getSetting().coverThickness, cover) << typed;
    }
    const int before = printed(kRefused);
    // The value has eleven digits, more than a 32-bit integer can hold, so it has to be refused
    // before any conversion to a whole number.
    type(w("mStepHoleSpan"), "99999999999");
    EXPECT_EQ(printed(kRefused), before + 1);
    type(w("mStepHoleSpan"), "2");
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mStepHoleSpan, 2);
    // Counts are truncated toward zero, and bounded.
    type(w("mEditBoxNonSlipCount"), "3");
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mEditBoxNonSlipCount, 3);
    type(w("mEditBoxNonSlipCount"), "6");
    // One refusal for the huge span and one for the count of 6; the accepted entries in between
    // print nothing.
    EXPECT_EQ(printed(kRefused), before + 1 + 1);
    // Committing an unchanged text does nothing.
    const size_t steps = undoSteps();
    CEGUI::Window* box = w("mEditBoxNonSlipCount");
    box->deactivate();
    box->activate();
    // The box was entered and left with its text untouched, so the commit must not record an empty
    // undo step.
    panel->commitEdit(box);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(StairSettingPanel, ListsTakeTheirPositionsOnly)
{
    auto a = stair();
    select({a});
    // For the two grades the position is the stored value itself, and 2 is stored when nothing is
    // chosen. The piece count is the position plus one, with 1 as the fallback.
    choose("ComboboxConcreteIntensity", 5);
    EXPECT_EQ(a->getSetting().concreteIntensity, 5);
    // A list without a chosen item stores the grade's default, never -1.
    choose("ComboboxConcreteIntensity", -1);
    EXPECT_EQ(a->getSetting().concreteIntensity, 2);
    choose("mRebar_Intensity", 3);
    EXPECT_EQ(a->getSetting().rebarIntensity, 3);
    choose("mRebar_Intensity", -1);
    EXPECT_EQ(a->getSetting().rebarIntensity, 2);
    choose("ComboboxCutFlightNum", 2);
    EXPECT_EQ(a->getSetting().cutFlightNum, 3);
    EXPECT_FALSE(w("cutFlightSpan")->isDisabled());
    choose("ComboboxCutFlightNum", 0);
    EXPECT_EQ(a->getSetting().cutFlightNum, 1);
    EXPECT_TRUE(w("cutFlightSpan")->isDisabled());
    choose("ComboboxCutFlightNum", -1);
    EXPECT_EQ(a->getSetting().cutFlightNum, 1);
    choose("mStepHole_M3Type", 1);
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mStepHole_M3Type, 1);
}

TEST_F(StairSettingPanel, OptionsAndSwitches)
{
    auto a = stair(3.0f, 2);
    select({a});
    auto pick = [&](CEGUI::Window* x) {
        auto* radio = dynamic_cast<CEGUI::RadioButton*>(x);
        ASSERT_NE(radio, nullptr);
        // Selecting the button in code raises the same change event as a click, so the panel
        // reacts without a further call.
        radio->setSelected(true);
    };
    pick(w("mFlightCount_2"));
    // The options count from zero: the ending _2 stands for three flights. The stair is rebuilt at
    // once, which is why its flights are collected again.
    EXPECT_EQ(a->getSetting().flightCount, 3);
    EXPECT_EQ(flightsOf(a).size(), 3u);
    undo.undo();
    EXPECT_EQ(a->getSetting().flightCount, 2);
    // The key-hole kind shows its part at once.
    select({a});
    pick(w("pouSetting", "mKeyHoleType_1"));
    EXPECT_TRUE(w("pouSetting", "pouCom2")->isVisible());
    EXPECT_FALSE(w("pouSetting", "pouCom1")->isVisible());
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mKeyHoleType, 1);
    pick(w("pouSetting3", "mKeyHoleType_1"));
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mKeyHoleType_2, 1);
    pick(w("mStepHoleArrangeType_1"));
    EXPECT_FALSE(w("mStepHoleSpan")->isDisabled());
    auto* slip = dynamic_cast<CEGUI::ToggleButton*>(w("mSetSlip"));
    // Flipped relative to its present state, so the checks hold whatever the default is. The count
    // box must be enabled exactly while the switch is on.
    slip->setSelected(!slip->isSelected());
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->getActiveSetting()->mSetSlip, slip->isSelected());
    EXPECT_EQ(!w("mEditBoxNonSlipCount")->isDisabled(), slip->isSelected());
    auto* flip = dynamic_cast<CEGUI::ToggleButton*>(w("mFlipStartFlight"));
    flip->setSelected(!flip->isSelected());
    EXPECT_EQ(a->getSetting().flipStartFlight, flip->isSelected());
}

TEST_F(StairSettingPanel, EditingAFollowingFlightChangesItsLeader)
{
    auto a = stair();
    const auto flights = flightsOf(a);
    subStairStair* follower = flights[0];
    subStairStair* leader = flights[1];
    // Both flights now share one record. Only the follower is selected, so a change seen through
    // the leader proves that the edit went to the shared record and not to a private copy.
    follower->ownSetting = leader->getActiveSetting();
    follower->settingLink = 1;
    select({follower->shared_from_this()});
    type(w("toppou", "mTopHooping_Space"), "250");
    EXPECT_FLOAT_EQ(leader->getActiveSetting()->mTopHooping_Space, 0.25f);
    undo.undo();
    EXPECT_FLOAT_EQ(leader->getActiveSetting()->mTopHooping_Space, 0.15f);
}

TEST_F(StairSettingPanel, MouldNameOfTheSelectedFlightsInOneStep)
{
    auto a = stair();
    select({a});
    const size_t steps = undoSteps();
    type(w("mMouldName"), "M-7");
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->mouldName, "M-7");
    EXPECT_EQ(undoSteps(), steps + 1);
    undo.undo();
    for (auto* f : flightsOf(a))
        EXPECT_EQ(f->mouldName, "");
    // The other flight's name is empty, so the two differ. This text box marks a difference with
    // two hyphens and not with the dash of the number boxes.
    flightsOf(a)[0]->mouldName = "X";
    select({a});
    EXPECT_EQ(text("mMouldName"), "--");
    EXPECT_EQ(colour(w("mMouldName")), "ffed0e0e");
}

TEST_F(StairSettingPanel, StepTableRowsAddDeleteAndApply)
{
    // The stairs differ in height but both have two flights, so one table can be edited for the
    // pair.
    auto a = stair(3.0f, 2), b = stair(3.3f, 2);
    select({a, b});
    const auto& blocks = panel->stepBlocks();
    // Block 0: one row 280 x 170 x 5; its add button adds 280 x 170 x 1.
    setRows(blocks[0].rows[0].width, "280");
    setRows(blocks[0].rows[0].height, "170");
    setRows(blocks[0].rows[0].count, "5");
    // The new row comes from the texts now in the boxes, not from the stairs' records, and takes a
    // count of 1.
    panel->clickButton(blocks[0].add);
    ASSERT_GE(blocks[0].rows.size(), 2u);
    EXPECT_EQ(text(blocks[0].rows[1].width), "280");
    EXPECT_EQ(text(blocks[0].rows[1].height), "170");
    EXPECT_EQ(text(blocks[0].rows[1].count), "1");
    auto rows = panel->readStepTableRows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    // Rows A (valid), B (count 0), C (valid): B's delete button removes B itself.
    panel->clickButton(blocks[0].add);
    setRows(blocks[0].rows[1].count, "0");
    setRows(blocks[0].rows[2].count, "7");
    // If the index counted valid rows only, position 1 would mean the row with 7. The counts 5 and
    // 7 left over show that the button's own row was removed.
    panel->clickButton(blocks[0].rows[1].remove);
    rows = panel->readStepTableRows();
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0].count, 5);
    EXPECT_EQ(rows[0][1].count, 7);
    // The third row's windows are hidden and still exist, so they can be looked at here and used
    // again by a later row.
    EXPECT_FALSE(blocks[0].rows[2].count->isVisible());
    // An added row in an empty-looking block: the default tread and riser.
    setRows(blocks[1].rows[0].width, "0");
    // This read drops invalid rows, whereas readStepTableRows above keeps them. A width of 0
    // therefore leaves the second block empty.
    const auto valid = panel->readStepTable();
    EXPECT_TRUE(valid[1].empty());
    // A block without a valid row applies nothing and says nothing.
    const size_t steps = undoSteps();
    const int messages = printed(kRefused);
    panel->clickButton(w("mApplyStepParm"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(printed(kRefused), messages);
    // Both stairs take the table in one step; the height is the sum of count x riser.
    setRows(blocks[0].rows[0].width, "280");
    setRows(blocks[0].rows[0].height, "170");
    setRows(blocks[0].rows[0].count, "5");
    panel->clickButton(blocks[0].rows[1].remove);
    setRows(blocks[1].rows[0].width, "260");
    setRows(blocks[1].rows[0].height, "150");
    setRows(blocks[1].rows[0].count, "10");
    panel->clickButton(w("mApplyStepParm"));
    EXPECT_EQ(undoSteps(), steps + 1);
    for (const auto& s : {a, b}) {
        // That is 0.85 + 1.5 = 2.35 m for both stairs, whatever their heights were before. The
        // single undo then has to give each its own height back, 3.0 and 3.3.
        EXPECT_NEAR(s->getSetting().height, 5 * 0.17f + 10 * 0.15f, 1e-4);
        ASSERT_EQ(s->getSetting().steps.size(), 2u);
    }
    undo.undo();
    EXPECT_NEAR(a->getSetting().height, 3.0f, 1e-4);
    EXPECT_NEAR(b->getSetting().height, 3.3f, 1e-4);
}

TEST_F(StairSettingPanel, AlignmentButtonsStartTheirCommands)
{
    CommandManager commands;
    std::vector<std::string> log;
    // The commands must be registered before the buttons are pressed, since a press reaches them
    // by their words. Two buttons have names shorter than the word they send: stairbottomalign
    // sends stairbottomplatformalign.
    for (const char* word : {"stairbeamalign", "stairbottomplatformalign", "stairtopplatformalign", "stairstepalign"})
        commands.registerCommand(std::make_unique<RecordingCommand>(word, log));
    auto a = stair();
    select({a});
    for (const char* button : {"stairbeamalign", "stairbottomalign", "stairtopalign", "stairstepalign"})
        panel->clickButton(w(button));
    // Comparing the whole log checks the order too, and that each press reached one command once.
    EXPECT_EQ(log, (std::vector<std::string>{"stairbeamalign", "stairbottomplatformalign", "stairtopplatformalign",
                                             "stairstepalign"}));
    // Half a turn records nothing.
    const size_t steps = undoSteps();
    panel->clickButton(w("mRotate180"));
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(StairSettingPanel, LandingLengthsMoveTheStepsWhereTheSeatsAllowIt)
{
    auto a = stair();
    // The seats are measured on the flight's profile.
    for (auto* f : flightsOf(a))
        f->regenerate();
    select({a});
    subStairStair* flight = flightsOf(a)[0];
    ASSERT_NE(flight->profile, nullptr);
    const float shift = flight->getStepShift();
    const float top = flight->getTopPlatformLength();
    ASSERT_GT(top, 0.0f);
    // A landing no seat can give: refused once, the steps stay, the step is recorded all the same.
    const size_t steps = undoSteps();
    type(w("mSSTTopPlatform_Length"), "9000");
    // Both flights of the stair are selected, but a refused length is reported once. The undo step
    // is expected even though the shift did not change.
    EXPECT_EQ(printed(kRefused), 1);
    EXPECT_FLOAT_EQ(flight->getStepShift(), shift);
    EXPECT_EQ(undoSteps(), steps + 1);
    // 10 mm less landing at the top moves the steps 10 mm up.
    const int mm = int(std::lround(top * 1000)) - 10;
    type(w("mSSTTopPlatform_Length"), std::to_string(mm));
    EXPECT_EQ(printed(kRefused), 1);
    EXPECT_NEAR(flight->getStepShift(), shift + 0.01f, 1e-4);
    undo.undo();
    EXPECT_NEAR(flight->getStepShift(), shift, 1e-6);
}

TEST_F(StairSettingPanel, HiddenPanelOrEmptySelectionChangesNothing)
{
    auto a = stair(3.0f);
    select({a});
    EXPECT_EQ(text("mEditBoxHeight"), "3000");
    // This member is no stair and has no flights, so the panel finds nothing to show and leaves
    // the last values standing.
    auto other = addMember();
    select({other});
    panel->setVisible(true);
    panel->refresh();
    EXPECT_EQ(text("mEditBoxHeight"), "3000");
    // A landing alone reaches every flight of its stair.
    auto b = stair(3.3f);
    const auto landings = b->collectPlatforms(false);
    ASSERT_FALSE(landings.empty());
    select({landings[0]->shared_from_this()});
    EXPECT_EQ(text("mEditBoxHeight"), "3300");
    // Hidden, the panel keeps what it shows.
    panel->setVisible(false);
    stairSetting higher = b->getSetting();
    ASSERT_TRUE(higher.setTotalHeight(3.6f));
    // The stair is now 3.6 m high, but the refresh of a hidden panel returns without touching the
    // box.
    b->applySetting(higher);
    panel->refresh();
    EXPECT_EQ(text("mEditBoxHeight"), "3300");
}

// Random edits through the panel's controls and to the records behind it, over changing
// selections: after each, the refresh (which leaves alone what a widget already holds) shows
// exactly what writing everything shows, and leaves every member's saved bytes as they were.
TEST_F(StairSettingPanel, RefreshShowsWhatWritingEverythingShows)
{
    // The fixed seed gives the same sequence in every run, so a failing step can be reproduced
    // from its number.
    std::mt19937 random(7);
    // Two equal stairs and one with another height and flight count, so the selections give shared
    // values as well as mixed ones and mixed step tables.
    std::vector<std::shared_ptr<Stair>> stairs = {stair(3.0f, 2), stair(3.0f, 2), stair(3.3f, 3)};
    std::vector<const StairSettingWidget*> numbers, checks, options, lists;
    for (const StairSettingWidget& spec : GUI_StairSetting::widgetTable()) {
        // Only number boxes with the commits mark are taken, because type() ends in commitEdit.
        if (spec.kind == StairWidgetKind::Number && spec.commits)
            numbers.push_back(&spec);
        else if (spec.kind == StairWidgetKind::Check)
            checks.push_back(&spec);
        else if (spec.kind == StairWidgetKind::Option)
            options.push_back(&spec);
        else if (spec.kind == StairWidgetKind::List)
            lists.push_back(&spec);
    }
    ASSERT_FALSE(numbers.empty());
    auto control = [&](const StairSettingWidget* spec) { return w(spec->group ? spec->group : spec->page, spec->name); };
    auto shown = [&] {
        // Pages that have no parent are not below the root window, so they are added separately.
        // The prefix keeps their keys from overwriting equal ones in the main snapshot.
        widgetsnapshot::Snapshot all = widgetsnapshot::snapshot(panel->rootWindow());
        for (const char* name : GUI_StairSetting::kPages)
            if (CEGUI::Window* page = panel->page(name); page && !page->getParent())
                for (auto& [key, value] : widgetsnapshot::snapshot(page))
                    all["(loose)" + key] = value;
        return all;
    };
    auto savedBytes = [&] {
        std::vector<std::string> out;
        // All three stairs are saved, selected or not, so a refresh that writes into a member
        // outside the selection is noticed too.
        for (const auto& s : stairs)
            out.push_back(saveObjectToString(*s));
        return out;
    };
    auto chooseSelection = [&] {
        std::vector<std::shared_ptr<BaseObject>> chosen;
        for (const auto& s : stairs)
            if (random() % 2)
                chosen.push_back(s);
        // Every stair may have been passed over by chance; one is then added so that the panel has
        // something to show.
        if (chosen.empty())
            chosen.push_back(stairs[random() % stairs.size()]);
        select(chosen);
    };
    select({stairs[0], stairs[1], stairs[2]});
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        if (random() % 2)
            chooseSelection();
        switch (random() % 6) {
        case 0: {
            // A stair's height changed behind the panel.
            const auto& s = stairs[random() % stairs.size()];
            stairSetting setting = s->getSetting();
            if (setting.setTotalHeight(3.0f + 0.3f * float(random() % 3)))
                s->applySetting(setting);
            break;
        }
        case 1:
        case 2: {
            CEGUI::Window* box = control(numbers[random() % numbers.size()]);
            // Disabled boxes are skipped, as a user could not type there. Numbers from 0 to 399
            // include some that a box refuses, and the display must agree after a refusal as well.
            if (box && !box->isDisabled())
                type(box, std::to_string(int(random() % 400)));
            break;
        }
        case 3:
            if (auto* check = dynamic_cast<CEGUI::ToggleButton*>(control(checks[random() % checks.size()])))
                check->setSelected(!check->isSelected());
            break;
        case 4:
            if (auto* option = dynamic_cast<CEGUI::RadioButton*>(control(options[random() % options.size()])))
                option->setSelected(true);
            break;
        case 5: {
            const StairSettingWidget* list = lists[random() % lists.size()];
            // The check for items comes first because an empty list would make the remainder below
            // a division by zero. The ring lists are empty here, as this test adds no ring
            // records.
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(control(list)); combo && combo->getItemCount() > 0) {
                combo->clearAllSelections();
                combo->setItemSelectState(random() % combo->getItemCount(), true);
                panel->acceptListChoice(combo);
            }
            break;
        }
        default: {
            // One flight's record changed behind the panel: its values now differ from the others'.
            auto flights = flightsOf(stairs[random() % stairs.size()]);
            subStairSetting& r = *flights[random() % flights.size()]->getActiveSetting();
            r.mTopHooping_Radius = 0.002f * float(random() % 8);
            r.mSetSlip = random() % 2;
            r.mSetChamfer = random() % 2;
            r.mSideLiftPointType = int32_t(random() % 2);
            r.mKeyHoleType = int32_t(random() % 2);
            r.mEditBoxKeyHoleRadius = 0.01f * float(random() % 4);
            break;
        }
        }
        // Taken after the edit and before the refreshes, so any difference at the end comes from
        // the display and not from the edit.
        const std::vector<std::string> before = savedBytes();
        panel->refresh();
        const widgetsnapshot::Snapshot refreshed = shown();
        {
            // Full writing lasts as long as this object, hence the inner block. The ordinary
            // refresh has to be recorded first: a full one would repair whatever stale widget it
            // had left behind, and the comparison could no longer find it.
            const FieldDisplayFullWrites full;
            panel->refresh();
        }
        const widgetsnapshot::Snapshot written = shown();
        ASSERT_TRUE(refreshed == written) << widgetsnapshot::differences(refreshed, written);
        EXPECT_EQ(savedBytes(), before);
    }
}

}  // namespace
}  // namespace zel::stairpaneltest
