// The column settings panel on the null renderer: the layout and the windows the panel looks up,
// typed values applied to every selected column through the field's bounds with one undo step,
// the choices (column type, precast, grout sleeve, top link), and the refresh's values, colours,
// enabled states and page arrangement.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "../../ui/MainWindowFixture.h"
#include "../../ui/WidgetStateSnapshot.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "geometry/MultiLine.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "model/ObjectRecordText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_FoldWin.h"

namespace zel::columnpaneltest {
namespace {

// The text the panel prints to the console when it refuses a typed value. printed() matches it
// whole, so a change of wording in the panel has to be made here too.
constexpr const char* kRefused = "输入的数据有误，请重新输入......";
// The UTF-8 bytes of the long dash that number boxes and the drawing list show for mixed values.
// Mixed names show two plain hyphens instead, see SharedValuesAndMixedMarks.
constexpr const char* kDash = "\xE2\x80\x94";

MultiLine squareOutline(float half)
{
    MultiLine m;
    SingleLine line;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
    // The flag closes the ring, so the first corner is not repeated as a fifth vertex.
    line.closed = true;
    m.lines.push_back(line);
    return m;
}

// Counts the window itself and all its descendants at any depth. A lookup by name is unambiguous
// only where this gives 1.
int windowsNamed(const CEGUI::Window* window, const std::string& name)
{
    int n = name == window->getName().c_str() ? 1 : 0;
    for (size_t i = 0; i < window->getChildCount(); ++i)
        n += windowsNamed(window->getChildAtIdx(i), name);
    return n;
}

// Shared set-up: a shown panel, two empty detail drawings and scripted message boxes. Helpers act
// on the widgets as a user's edit would and read back what they show; the stored values are then
// checked on the columns themselves.
class ColumnSettingPanel : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The property libraries are reached through a global function, so records could pass from
        // one test to the next. They are emptied here and again in TearDown.
        getPropertyLibrary(kPropertyColumnSection).clear();
        getPropertyLibrary(kPropertyGroutSleeve).clear();
        for (const char* name : {"Z1", "Z2"})
            getPropertyLibrary(kPropertyColumnSection).getOrCreate(name);
        floor->storeyHeight = 3.0f;
        graphics.workPhase = 2;
        main->selectionProperty->setVisible(true);
        // CEGUI does not activate a window while a parent hides it. The whole chain up to the root
        // is shown, or type() could not make a box active and the isActive checks would fail.
        for (CEGUI::Window* x = main->selectionProperty->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
        panel = main->columnSetting.get();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the panel
        // without checking it again.
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr);
        // From here questions go to the scripted boxes, which record text and caption in
        // boxes.asked. The backend points at a member of this fixture, so TearDown has to take it
        // out again.
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        // The raw panel pointer is borrowed from main and must not be used after this. The window
        // goes before the libraries whose records its lists show.
        main.reset();
        getPropertyLibrary(kPropertyColumnSection).clear();
        getPropertyLibrary(kPropertyGroutSleeve).clear();
        MainWindowFixture::TearDown();
    }

    // A precast 600 x 600 column with a group of its own naming the detail drawing (none: empty).
    std::shared_ptr<Column2> column(float x, const std::string& detail = "Z1", FloorLayer* on = nullptr)
    {
        FloorLayer& f = on ? *on : *floor;
        // The searcher is made once per floor and shared by the later columns on it; it is what
        // creates the recognition results below.
        if (!f.search)
            f.search = std::make_shared<BPCSearch>();
        auto c = makeObject<Column2>();
        f.addChild(c);
        c->setPosition(VORN::Vector3(x, 0, 0), false, false);
        c->setOutline(squareOutline(0.3f));
        // Each column gets its own result, so choosing a drawing for one column leaves the others'
        // drawing names alone.
        auto result = f.search->createResult(1);
        result->columnSettingName = detail;
        c->linkReference(result);
        c->setSixFlags(0);
        return c;
    }

    // Goes through the main window's selection and not straight to the panel, so showing and
    // filling the panel is part of what the tests cover.
    void select(const std::vector<std::shared_ptr<Column2>>& columns)
    {
        SelectionSet s;
        for (const auto& c : columns)
            s.objects.push_back(c);
        s.normalise();
        main->setSelection(s, nullptr, true, false);
    }

    CEGUI::Window* w(const char* name) const { return panel->widget(name); }
    // The page has to be given for names that occur twice, such as "mAPType_0", which stands on
    // both the sleeve page and the top-column page.
    CEGUI::Window* w(const char* page, const char* name) const { return panel->widget(page, name); }
    // A missing widget reads as "?", so a comparison fails with a message and no null pointer is
    // followed.
    std::string text(const char* name) const { return w(name) ? std::string(w(name)->getText().c_str()) : "?"; }
    std::string colour(const char* name, const char* property = "NormalTextColour") const
    {
        if (!w(name))
            return "?";
        std::string value = w(name)->getProperty(property).c_str();
        // A colour property may list four corners, as in "tl:FFED0E0E tr:...". The eight digits
        // after "tl:" are taken, so only the top left corner is compared; in lower case that gives
        // "ffed0e0e".
        if (value.rfind("tl:", 0) == 0)
            value = value.substr(3, 8);
        // tolower is undefined for negative values, and a plain char may be negative, hence the
        // cast.
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return value;
    }
    // Replaces the whole text in one go and then calls the panel's accept step directly, without
    // key presses or Return. That way text such as "2.5" or an empty string reaches the panel's
    // own checks.
    void type(const char* name, const std::string& value)
    {
        CEGUI::Window* box = w(name);
        ASSERT_NE(box, nullptr) << name;
        // A refused value leaves its box active. Deactivating first makes every call begin with a
        // real change to active, also when the same box is typed into twice.
        box->deactivate();
        box->activate();
        // CEGUI decodes a utf8 pointer as UTF-8 but takes each byte of a plain char pointer as a
        // character of its own.
        box->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        panel->acceptEdit(box);
    }
    // CEGUI raises the state event only when the state changes, so clicking an option that is
    // already selected does nothing. Because this is no pointer input, it also works on a disabled
    // widget.
    void click(CEGUI::Window* x, bool on = true)
    {
        auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(x);
        // A fatal assertion in a helper leaves the helper, not the test that called it, so the
        // test runs on after the failure.
        ASSERT_NE(toggle, nullptr);
        toggle->setSelected(on);
    }
    void choose(const char* list, size_t item)
    {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(w(list));
        ASSERT_NE(combo, nullptr) << list;
        // Clearing first lets a position past the end, such as 99, stand for a list with nothing
        // chosen. CEGUI throws when asked to select an item that does not exist, hence the test on
        // the count.
        combo->clearAllSelections();
        if (item < combo->getItemCount())
            combo->setItemSelectState(item, true);
        panel->acceptListChoice(combo);
    }
    size_t undoSteps() const { return undo.activeRecords().size(); }
    // Counts equal entries since the test began, so callers compare with an earlier count or keep
    // a running total.
    int printed(const std::string& message) const
    {
        int n = 0;
        for (const auto& e : console.entries())
            n += e.text == message;
        return n;
    }
    // Gives the pages in the order in which they are attached to the fold's content. The index
    // starts at 0, while the remarks in the tests count folds from 1: "fold 4" is pagesOf(3).
    const std::vector<CEGUI::Window*> pagesOf(int fold) const
    {
        std::vector<CEGUI::Window*> out;
        CEGUI::Window* content = panel->foldWindows()[size_t(fold)]->content;
        for (size_t i = 0; i < content->getChildCount(); ++i)
            out.push_back(content->getChildAtIdx(i));
        return out;
    }
    std::vector<std::string> pageNamesOf(int fold) const
    {
        std::vector<std::string> out;
        for (CEGUI::Window* x : pagesOf(fold))
            out.emplace_back(x->getName().c_str());
        return out;
    }
    // Reads the fold's own visible flag; hidden parents do not change the answer.
    bool foldShown(int fold) const { return panel->foldWindows()[size_t(fold)]->outer->isVisible(); }

    // As a member it exists before SetUp builds the main window and lives until after TearDown has
    // destroyed it.
    GraphicsSystem graphics;
    os::ScriptedMessageBoxes boxes;
    GUI_ColumnSetting* panel = nullptr;
};

// Needs no panel, so it is a plain TEST. It relies on xmllint and on the CEGUI schema being
// installed at this path; exit code 0 means the layout is valid, and otherwise the tool's output
// is printed.
TEST(ColumnPanelLayout, ValidatesAgainstTheToolkitSchema)
{
    const std::string layout =
        (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts/ColumnSetting.layout").string();
    std::string out;
    EXPECT_EQ(::testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
}

TEST_F(ColumnSettingPanel, EveryLookedUpNameIsOnItsPageOnceWithItsType)
{
    for (const ColumnSettingWidget& spec : GUI_ColumnSetting::widgetTable()) {
        CEGUI::Window* page = panel->page(spec.page);
        ASSERT_NE(page, nullptr) << spec.page;
        // Counted on the page and not over the whole panel, since the same name may stand on two
        // pages.
        EXPECT_EQ(windowsNamed(page, spec.name), 1) << spec.page << "/" << spec.name;
        CEGUI::Window* x = w(spec.page, spec.name);
        ASSERT_NE(x, nullptr) << spec.name;
        switch (spec.kind) {
        case ColumnWidgetKind::Number:
        case ColumnWidgetKind::Text:
        case ColumnWidgetKind::Display: EXPECT_NE(dynamic_cast<CEGUI::Editbox*>(x), nullptr) << spec.name; break;
        case ColumnWidgetKind::Option:
        case ColumnWidgetKind::Shape: EXPECT_NE(dynamic_cast<CEGUI::RadioButton*>(x), nullptr) << spec.name; break;
        case ColumnWidgetKind::Check:
            EXPECT_NE(dynamic_cast<CEGUI::ToggleButton*>(x), nullptr) << spec.name;
            // A CEGUI RadioButton is itself a ToggleButton, so the first cast would let one
            // through. A check must not be a radio button, which cannot be switched off by
            // clicking it again.
            EXPECT_EQ(dynamic_cast<CEGUI::RadioButton*>(x), nullptr) << spec.name;
            break;
        case ColumnWidgetKind::List: EXPECT_NE(dynamic_cast<CEGUI::Combobox*>(x), nullptr) << spec.name; break;
        case ColumnWidgetKind::Button: EXPECT_NE(dynamic_cast<CEGUI::PushButton*>(x), nullptr) << spec.name; break;
        // Frames are plain containers: it is enough that the window exists.
        case ColumnWidgetKind::Frame: break;
        }
    }
    // The two "mAPType" groups are two windows each, on their own pages.
    EXPECT_NE(w("mGroutSleeveSetting", "mAPType_0"), w("mTopColumnSetting", "mAPType_0"));
    // Each option group has its own group id on its parent.
    std::map<std::pair<const CEGUI::Window*, CEGUI::ulong>, std::set<std::string>> groups;
    // CEGUI radio buttons exclude each other when they share both parent and group id, so that
    // pair is the key. Two option groups under one key would switch each other off.
    for (const ColumnSettingWidget& spec : GUI_ColumnSetting::widgetTable())
        if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(w(spec.page, spec.name))) {
            std::string stem = spec.name;
            // Drops the underscore and the digit: "mIsPrefab_1" becomes "mIsPrefab". This holds
            // for suffixes of one digit, so a group with ten or more options would need another
            // way to find its stem.
            stem.resize(stem.size() - 2);
            groups[{radio->getParent(), radio->getGroupID()}].insert(stem);
        }
    for (const auto& [key, stems] : groups)
        EXPECT_EQ(stems.size(), 1u) << *stems.begin();
}

TEST_F(ColumnSettingPanel, FiveFoldWindowsHoldTheirPagesUntilTheFirstRefresh)
{
    // Fatal, because the lines below index the five folds.
    ASSERT_EQ(panel->foldWindows().size(), 5u);
    const char* titles[] = {"柱——总体设置", "柱——预埋设置", "柱——柱详图设置", "柱——配筋设置", "柱——顶柱及变截面柱设置"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(panel->foldWindows()[size_t(i)]->title->getText().c_str()), titles[i]);
    EXPECT_EQ(pageNamesOf(0), (std::vector<std::string>{"mMainSetting"}));
    EXPECT_EQ(pageNamesOf(1),
              (std::vector<std::string>{"mRingSetting", "mMJ_HoldingSetting", "mMJ_MJ2Setting", "mMJ_MJ3Setting"}));
    EXPECT_EQ(pageNamesOf(2), (std::vector<std::string>{"mC2dSetting"}));
    EXPECT_EQ(pageNamesOf(3), (std::vector<std::string>{"mHoopSetting", "mGroutSleeveSetting"}));
    EXPECT_EQ(pageNamesOf(4), (std::vector<std::string>{"mTopColumnSetting"}));
    // These two pages exist from the start but hang nowhere: the refresh attaches one or the other
    // depending on the column type. They are still found through page().
    EXPECT_EQ(panel->page("mKeyHoleSetting")->getParent(), nullptr);
    EXPECT_EQ(panel->page("mCavitySetting")->getParent(), nullptr);
    // Number boxes take digits only; the edge angles the decimal point too.
    auto validation = [&](const char* name) {
        return std::string(static_cast<CEGUI::Editbox*>(w(name))->getValidationString().c_str());
    };
    EXPECT_EQ(validation("mProtection_layer_thickness"), "[0-9]*");
    EXPECT_EQ(validation("mKeyHole_EdgeAngle_Top"), "[0-9.]*");
    EXPECT_EQ(validation("mMJ_MJ2Name"), "[0-9a-zA-z-_./\\*]*");
}

TEST_F(ColumnSettingPanel, SelectingColumnsShowsThePanel)
{
    auto a = column(0), b = column(2);
    select({a, b});
    EXPECT_TRUE(panel->isVisible());
    // Lengths are stored in metres and shown in millimetres, so this is a cover of 0.02.
    EXPECT_EQ(text("mProtection_layer_thickness"), "20");
    EXPECT_EQ(text("mColumnType"), "混凝土柱");
    // A concrete column: the shear-key page joins fold 1, the sleeve page fold 4.
    EXPECT_EQ(pageNamesOf(0), (std::vector<std::string>{"mMainSetting", "mKeyHoleSetting"}));
    EXPECT_EQ(pageNamesOf(3), (std::vector<std::string>{"mHoopSetting", "mGroutSleeveSetting"}));
}

// Typed value -> stored value (or refused, with the message and the old value shown), for two columns.
TEST_F(ColumnSettingPanel, TypedValuesAgainstTheFieldTable)
{
    auto a = column(0), b = column(2);
    for (const auto& c : {a, b}) {
        c->setting->mAutoOnsiteHeight_Top = false;  // the box shows the stored height
        // Differs from the 0.01 that the first accepted row stores, so that row is a real change
        // and makes its undo step.
        c->setting->mAirOutletRadius = 0.015f;
    }
    select({a, b});
    // 400 nines lie beyond the range of float and double alike. The string has to outlive the
    // table, which keeps its c_str().
    const std::string tooLong(400, '9');
    // The rows run in order on the same two columns, and a refused row expects what the row before
    // it left: 2600 is refused and 0.45 stays. Moving a row can therefore break its neighbours.
    struct Case {
        const char* box;
        const char* typed;
        bool accepted;
        // A pointer to the member, since box and field names may differ:
        // "mErecWhenBendTop_distance" writes mErecWhenBend_distance.
        float ColumnSetting2::* field;
        // In the field's own unit. Lengths are divided by 1000 (450 gives 0.45), angles go from
        // degrees to radians (30 gives 0.5235988), and the air outlet box takes a diameter, so 20
        // is stored as the radius 0.01.
        float stored;
    } cases[] = {
        {"mOnsiteHeight_Top", "450", true, &ColumnSetting2::mOnsiteHeight_Top, 0.45f},
        {"mOnsiteHeight_Top", "2600", false, &ColumnSetting2::mOnsiteHeight_Top, 0.45f},
        {"mAirOutletRadius", "20", true, &ColumnSetting2::mAirOutletRadius, 0.01f},
        {"mAirOutletRadius", "45", false, &ColumnSetting2::mAirOutletRadius, 0.01f},
        {"mKeyHole_EdgeAngle_Top", "30", true, &ColumnSetting2::mKeyHole_EdgeAngle_Top, 0.5235988f},
        {"mKeyHole_EdgeAngle_Top", "4.5", false, &ColumnSetting2::mKeyHole_EdgeAngle_Top, 0.5235988f},
        {"mKeyHole_EdgeAngle_Top", "45", true, &ColumnSetting2::mKeyHole_EdgeAngle_Top, 0.7853982f},
        {"mAirOutletHeight", "200", true, &ColumnSetting2::mAirOutletHeight, 0.2f},
        {"mAirOutletHeight", "199", false, &ColumnSetting2::mAirOutletHeight, 0.2f},
        {"mErecWhenBendTop_distance", "10", false, &ColumnSetting2::mErecWhenBend_distance, 0.06f},
        {"mErecWhenBendTop_distance", "11", true, &ColumnSetting2::mErecWhenBend_distance, 0.011f},
        {"mProtection_layer_thickness", "30", true, &ColumnSetting2::mProtection_layer_thickness, 0.03f},
        {"mProtection_layer_thickness", "14", false, &ColumnSetting2::mProtection_layer_thickness, 0.03f},
        {"mKeyHole_Depth_Top", "100", true, &ColumnSetting2::mKeyHole_Depth_Top, 0.1f},
        {"mKeyHole_Depth_Top", "101", false, &ColumnSetting2::mKeyHole_Depth_Top, 0.1f},
        // A digit string too long for any number is refused, not converted out of range.
        {"mOnsiteHeight_Bottom", tooLong.c_str(), false, &ColumnSetting2::mOnsiteHeight_Bottom, 0.02f},
        {"mOnsiteHeight_Bottom", "", false, &ColumnSetting2::mOnsiteHeight_Bottom, 0.02f},
    };
    // The shear-key boxes are enabled only with shear keys; the test types into them directly.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.box) + " " + k.typed);
        const size_t steps = undoSteps();
        const int messages = printed(kRefused);
        const std::string before = text(k.box);
        type(k.box, k.typed);
        for (const auto& c : {a, b})
            EXPECT_NEAR((*c->setting).*k.field, k.stored, 1e-7f);
        // One step for the edit, not one per column; a refused value leaves the undo list as it
        // was.
        EXPECT_EQ(undoSteps(), steps + (k.accepted ? 1 : 0));
        EXPECT_EQ(printed(kRefused), messages + (k.accepted ? 0 : 1));
        if (!k.accepted) {
            EXPECT_EQ(text(k.box), before);
            // After a refusal the old text is back and the box keeps the focus, ready for another
            // try.
            EXPECT_TRUE(w(k.box)->isActive());
        }
    }
    // One undo step restores both columns.
    undo.undo();
    // The refused row for 101 left no step, so the undo takes back the 100 typed just before it,
    // and the field returns to the 0.05 it had before the loop.
    for (const auto& c : {a, b})
        EXPECT_FLOAT_EQ(c->setting->mKeyHole_Depth_Top, 0.05f);
}

TEST_F(ColumnSettingPanel, CountsRoundAndTheRingCountRefreshes)
{
    auto a = column(0), b = column(2);
    select({a, b});
    // A half is rounded up and not cut off: 2.5 becomes 3, and the box then shows the stored 3 in
    // place of the typed text.
    type("mRingsCount", "2.5");
    EXPECT_EQ(printed(kRefused), 0);
    EXPECT_EQ(a->setting->mRingsCount, 3);
    EXPECT_EQ(b->setting->mRingsCount, 3);
    EXPECT_EQ(text("mRingsCount"), "3");
    // One below and one above the accepted range; both leave the 3 in place.
    for (const char* refused : {"0", "5"}) {
        type("mRingsCount", refused);
        EXPECT_EQ(a->setting->mRingsCount, 3) << refused;
        EXPECT_TRUE(w("mRingsCount")->isActive()) << refused;
    }
    EXPECT_EQ(printed(kRefused), 2);
    // Three columns, one already holding the value: two take it, the message comes once.
    auto c = column(4);
    c->setting->mMaxGroutHoleSideCount = 3;
    select({a, b, c});
    type("mMaxGroutHoleSideCount", "3");
    EXPECT_EQ(a->setting->mMaxGroutHoleSideCount, 3);
    // Two messages from the ring count plus one here. A column that already holds the typed value
    // counts as not changed, which brings the message even though the other two columns took the
    // value.
    EXPECT_EQ(printed(kRefused), 3);
    // Leaving the box again without typing applies nothing.
    const size_t steps = undoSteps();
    panel->acceptEdit(w("mMaxGroutHoleSideCount"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(printed(kRefused), 3);
}

TEST_F(ColumnSettingPanel, MouldNameAndPartNames)
{
    auto a = column(0), b = column(2);
    select({a, b});
    type("mMouldName", "M-7");
    EXPECT_EQ(a->mouldName, "M-7");
    EXPECT_EQ(b->mouldName, "M-7");
    type("mMJ_MJ2Name", "EP2");
    EXPECT_EQ(a->setting->secondPartName, "EP2");
    // Undo runs backwards: the first call takes back the part name, the second the mould name.
    undo.undo();
    EXPECT_EQ(b->setting->secondPartName, "MJ2");
    undo.undo();
    EXPECT_EQ(a->mouldName, "");
}

TEST_F(ColumnSettingPanel, ColumnTypeChoices)
{
    auto a = column(0);
    select({a});
    // Type 1 is the cavity column. The choice also sets dependent values and swaps pages: the
    // cavity page replaces the shear-key page, and the sleeve page leaves its fold.
    choose("mColumnType", 1);
    EXPECT_EQ(a->setting->mColumnType, 1);
    EXPECT_FLOAT_EQ(a->setting->mOnsiteHeight_Bottom, 0.1f);
    EXPECT_TRUE(a->setting->mVerticalRebarExtend);
    EXPECT_EQ(pageNamesOf(0), (std::vector<std::string>{"mMainSetting", "mCavitySetting"}));
    EXPECT_EQ(pageNamesOf(3), (std::vector<std::string>{"mHoopSetting"}));
    choose("mColumnType", 0);
    EXPECT_EQ(a->setting->mColumnType, 0);
    // Going back to type 0 stores 0, not the 0.02 a new column starts with, so switching there and
    // back does not restore the old height.
    EXPECT_FLOAT_EQ(a->setting->mOnsiteHeight_Bottom, 0.0f);
    // A list without a chosen item stores nothing (its position would be -1).
    const int32_t grade = a->setting->ComboboxConcreteIntensity;
    choose("ComboboxConcreteIntensity", 99);
    EXPECT_EQ(a->setting->ComboboxConcreteIntensity, grade);
    choose("ComboboxConcreteIntensity", 4);
    EXPECT_EQ(a->setting->ComboboxConcreteIntensity, 4);
    choose("mAnti_Earthquake_Level_main", 99);
    EXPECT_EQ(a->setting->mAnti_Earthquake_Level_main, 0);
}

TEST_F(ColumnSettingPanel, PrecastNeedsADetailDrawing)
{
    // The empty name leaves b without a detail drawing, which is what makes the panel refuse it
    // below.
    auto a = column(0), b = column(2, "");
    a->setDetailFlag(0);
    b->setDetailFlag(0);
    select({a, b});
    const size_t steps = undoSteps();
    click(w("mIsPrefab_1"));
    // The selection is not refused as a whole: a becomes precast, b stays as it was, and the
    // message and the undo step each come once.
    EXPECT_EQ(a->layerColours, 1);
    EXPECT_EQ(b->layerColours, 0);
    EXPECT_EQ(printed(GUI_ColumnSetting::kNoDetail), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    undo.undo();
    EXPECT_EQ(a->layerColours, 0);
}

TEST_F(ColumnSettingPanel, CustomSleeveNeedsASleeveRecord)
{
    auto a = column(0);
    select({a});
    const int32_t kind = a->setting->bottomAnchorageType;
    click(w("mGroutSleeveSetting", "mAPType_2"));
    // Fatal, because the next lines read the first recorded question.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, GUI_ColumnSetting::kNoSleeve);
    EXPECT_EQ(boxes.asked[0].caption, "提示");
    EXPECT_EQ(a->setting->bottomAnchorageType, kind);
    // The refused option must be switched off again. Otherwise the second click below would change
    // no state, raise no event and store nothing.
    EXPECT_FALSE(isToggleSelected(w("mGroutSleeveSetting", "mAPType_2")));
    // With a sleeve in the library the kind becomes 5 and the first sleeve's name is stored.
    getPropertyLibrary(kPropertyGroutSleeve).getOrCreate("GT_1");
    click(w("mGroutSleeveSetting", "mAPType_2"));
    EXPECT_EQ(a->setting->bottomAnchorageType, 5);
    EXPECT_EQ(a->setting->groutSleeveName, "GT_1");
    EXPECT_TRUE(w("mCustomApPropertyName")->isVisible());
    // The top-column page's group of the same names writes the top-bar end.
    click(w("mTopColumnSetting", "mAPType_1"));
    // The option's number is not the stored kind: option 1 stores 3 here, while option 2 on the
    // sleeve page stored 5.
    EXPECT_EQ(a->setting->topAnchorageType, 3);
    EXPECT_EQ(a->setting->bottomAnchorageType, 5);
}

TEST_F(ColumnSettingPanel, TopLinkChangeRecordsTheStackedColumn)
{
    auto upperFloor = objects.currentBuilding().addFloor(1);
    auto lower = column(0);
    // Set 0.05 to the side, so the two columns need not be exactly in line to count as stacked.
    auto upper = column(0.05f, "Z1", upperFloor.get());
    select({lower});
    const int32_t upperLink = upper->setting->mLinkTopAndBottomType;
    const std::string upperBefore = saveObjectToString(*upper);
    click(w("mLinkTopAndBottomType_2"));
    EXPECT_EQ(lower->setting->mLinkTopAndBottomType, 2);
    ASSERT_FALSE(undo.activeRecords().empty());
    // The child record belongs to the upper column, which was not selected: a link change can
    // reach it, so the step has to be able to restore it.
    EXPECT_EQ(undo.activeRecords().back()->children.size(), 1u);
    upper->setting->mLinkTopAndBottomType = 0;  // a change the undo step must take back
    undo.undo();
    EXPECT_EQ(lower->setting->mLinkTopAndBottomType, 1);
    EXPECT_EQ(upper->setting->mLinkTopAndBottomType, upperLink);
    // Comparing the saved text covers every stored field of the upper column, not just the link.
    EXPECT_EQ(saveObjectToString(*upper), upperBefore);
}

TEST_F(ColumnSettingPanel, MasksAndSwitches)
{
    auto a = column(0);
    a->setting->mAutoCheckGrountOut = false;
    // Starts from an empty mask with the automatic choice off, so the click alone decides the
    // result: side 2 is bit 1 << 2, stored as 4.
    a->setting->mGrountHoleDirMsk = 0;
    select({a});
    click(w("mGrountHoleDirMsk_2"));
    EXPECT_EQ(a->setting->mGrountHoleDirMsk, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(isToggleSelected(w(("mGrountHoleDirMsk_" + std::to_string(i)).c_str())), i == 2) << i;
    // The mask -1 holds every side.
    a->setting->mMJ_HoldingMsk = -1;
    // The field was set behind the panel's back, so the widgets follow only after a refresh.
    panel->refresh();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(isToggleSelected(w(("mMJ_HoldingMsk_" + std::to_string(i)).c_str()))) << i;
    click(w("mAirOutletDir_3"));
    // Stored as the bit of the side, 1 << 3, and not as the number 3.
    EXPECT_EQ(a->setting->mAirOutletDir, 8);
    click(w("mIsTopColumn"));
    EXPECT_TRUE(a->setting->mIsTopColumn);
    // A top column bends its bars out: the link to a column above no longer applies.
    EXPECT_TRUE(w("mLinkTopAndBottomType_0")->isDisabled());
    EXPECT_FALSE(w("mTopColumnSetting", "mAPType_0")->isDisabled());
}

// ---- refresh ------------------------------------------------------------------------------------

TEST_F(ColumnSettingPanel, SharedValuesAndMixedMarks)
{
    auto a = column(0), b = column(2);
    a->setting->mProtection_layer_thickness = 0.025f;
    b->setting->mProtection_layer_thickness = 0.03f;
    a->mouldName = "M1";
    b->mouldName = "M2";
    select({a, b});
    EXPECT_EQ(text("mProtection_layer_thickness"), kDash);
    EXPECT_EQ(colour("mProtection_layer_thickness"), "ffed0e0e");
    EXPECT_EQ(colour("mProtection_layer_thickness", "SelectedTextColour"), "ffce2020");
    EXPECT_EQ(text("mMouldName"), "--");
    EXPECT_EQ(colour("mMouldName"), "ffed0e0e");
    // The two covers now differ by about 0.00004 mm. The refresh treats such values as equal and
    // shows 25 in black, not the dash.
    b->setting->mProtection_layer_thickness = 0.02500004f;
    a->setting->mKeyHole_EdgeAngle_Top = b->setting->mKeyHole_EdgeAngle_Top = 0.5270894f;
    b->mouldName = "M1";
    panel->refresh();
    EXPECT_EQ(text("mProtection_layer_thickness"), "25");
    EXPECT_EQ(colour("mProtection_layer_thickness"), "ff000000");
    EXPECT_EQ(text("mKeyHole_EdgeAngle_Top"), "30.2");
    EXPECT_EQ(text("mMouldName"), "M1");
    // 0.5270894 rad is 30.2 degrees and keeps its decimal; 0.5235988 rad is 30 degrees and is
    // shown without ".0".
    a->setting->mKeyHole_EdgeAngle_Top = b->setting->mKeyHole_EdgeAngle_Top = 0.5235988f;
    panel->refresh();
    EXPECT_EQ(text("mKeyHole_EdgeAngle_Top"), "30");
}

TEST_F(ColumnSettingPanel, DetailDrawingPage)
{
    auto z1 = std::static_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).find("Z1"));
    // The boxes do not repeat the stored numbers: a count of 4 on this side shows as 2, while the
    // 1 on the other side shows as 1. The bar radius 0.0125 shows as the diameter 25.
    z1->rbCount_BSide = 4;
    z1->rbCount_HSide = 1;
    z1->rbRadius_Conner = 0.0125f;
    z1->rebarIntensity_hoop = 3;
    auto a = column(0);
    select({a});
    EXPECT_EQ(text("mC2dName"), "Z1");
    EXPECT_EQ(text("mRbCount_BSide"), "2");
    EXPECT_EQ(text("mRbCount_HSide"), "1");
    EXPECT_EQ(text("mRbRadius_Conner"), "25");
    EXPECT_EQ(text("mRebar_Intensity_hoop"), "HRB500");
    EXPECT_EQ(text("mSize_x"), "600");
    EXPECT_TRUE(w("mRecParmFram")->isVisible());
    EXPECT_FALSE(w("mCycleParmFram")->isVisible());
    EXPECT_TRUE(w("mIsSectionShape_Cycle_0")->isDisabled());
    // Two columns with different drawings: the dash on the page.
    auto b = column(2, "Z2");
    select({a, b});
    EXPECT_EQ(text("mC2dName"), kDash);
    // Choosing a drawing by name in phase 2 records the column with undo.
    choose("mC2dName", 1);
    // Choosing goes by position, so the list has to hold the library's names first; position 1 is
    // then "Z2".
    panel->fillLibraryList(static_cast<CEGUI::Combobox*>(w("mC2dName")));
    choose("mC2dName", 1);
    EXPECT_EQ(a->getSearchResult()->getColumnSettingName(), "Z2");
    undo.undo();
    EXPECT_EQ(a->getSearchResult()->getColumnSettingName(), "Z1");
}

TEST_F(ColumnSettingPanel, MixedColumnTypesHideTheirFolds)
{
    auto a = column(0), b = column(2);
    b->setting->mColumnType = 1;
    select({a, b});
    // With mixed types folds 2 and 3 are hidden, and fold 1 keeps just the main page, since
    // neither the shear-key nor the cavity page fits both columns.
    EXPECT_FALSE(foldShown(1));
    EXPECT_FALSE(foldShown(2));
    EXPECT_EQ(pageNamesOf(0), (std::vector<std::string>{"mMainSetting"}));
    b->setting->mColumnType = 0;
    panel->refresh();
    EXPECT_TRUE(foldShown(1));
    EXPECT_TRUE(foldShown(2));
}

TEST_F(ColumnSettingPanel, CastInPlaceAmongPrecastDisablesThePages)
{
    auto a = column(0), b = column(2);
    select({a, b});
    for (const char* name : {"mKeyHoleSetting", "mRingSetting", "mHoopSetting", "mGroutSleeveSetting", "mMJ_HoldingSetting"})
        EXPECT_FALSE(panel->page(name)->isDisabled()) << name;
    // One cast-in-place column is enough to disable these pages for the whole selection. The
    // cavity page is disabled too, although concrete columns leave it unattached.
    b->setDetailFlag(0);
    panel->refresh();
    for (const char* name : {"mKeyHoleSetting", "mRingSetting", "mHoopSetting", "mGroutSleeveSetting",
                             "mMJ_HoldingSetting", "mMJ_MJ2Setting", "mMJ_MJ3Setting", "mCavitySetting"})
        EXPECT_TRUE(panel->page(name)->isDisabled()) << name;
    EXPECT_FALSE(panel->page("mC2dSetting")->isDisabled());
    EXPECT_FALSE(panel->page("mMainSetting")->isDisabled());
}

TEST_F(ColumnSettingPanel, EnabledStatesFollowTheShownValues)
{
    auto a = column(0);
    a->setting->mAutoOnsiteHeight_Top = false;
    a->setting->mCreateKeyHole_Top = false;
    a->setting->mCreate_Ring = true;
    // mRingsMargen is disabled with a single ring although rings are switched on; the count box
    // itself stays enabled.
    a->setting->mRingsCount = 1;
    a->setting->mLinkTopAndBottomType = 2;
    select({a});
    EXPECT_FALSE(w("mOnsiteHeight_Top")->isDisabled());
    EXPECT_TRUE(w("mKeyHole_Depth_Top")->isDisabled());
    EXPECT_FALSE(w("mRingsCount")->isDisabled());
    EXPECT_TRUE(w("mRingsMargen")->isDisabled());
    EXPECT_FALSE(w("mMaxBendDistanceWhenLinkTopAndBottomTp2")->isDisabled());
    a->setting->mAutoOnsiteHeight_Top = true;
    panel->refresh();
    EXPECT_TRUE(w("mOnsiteHeight_Top")->isDisabled());
    // The automatic top height shows what the column computes.
    EXPECT_EQ(text("mOnsiteHeight_Top"), optionalFloatText({true, a->autoTopOnsiteHeight()}, 1000, 0));
}

// Random typed values, switches and options over changing selections of stacked columns: after
// each, the refresh (which leaves alone what a widget already holds) shows exactly what writing
// everything shows, and leaves every column's saved bytes as they were.
TEST_F(ColumnSettingPanel, RefreshShowsWhatWritingEverythingShows)
{
    // The fixed seed repeats the same steps on each run. The raw numbers are used with % because
    // the standard fixes this engine's output but not that of its distributions.
    std::mt19937 random(11);
    auto upper = objects.currentBuilding().addFloor(1);
    upper->storeyHeight = 3.0f;
    std::vector<std::shared_ptr<Column2>> columns;
    for (int i = 0; i < 3; ++i) {
        columns.push_back(column(float(i) * 2.0f, i == 2 ? "Z2" : "Z1"));
        columns.push_back(column(float(i) * 2.0f, "Z1", upper.get()));
    }
    // Texts, lists, shapes and buttons are left out of the random steps, though the snapshots
    // cover their windows too.
    std::vector<const ColumnSettingWidget*> numbers, toggles;
    for (const ColumnSettingWidget& spec : GUI_ColumnSetting::widgetTable())
        if (spec.kind == ColumnWidgetKind::Number)
            numbers.push_back(&spec);
        else if (spec.kind == ColumnWidgetKind::Check || spec.kind == ColumnWidgetKind::Option)
            toggles.push_back(&spec);
    ASSERT_FALSE(numbers.empty());
    ASSERT_FALSE(toggles.empty());
    auto shown = [&] {
        widgetsnapshot::Snapshot all = widgetsnapshot::snapshot(panel->rootWindow());
        // A page without a parent cannot be reached from the root window, yet the refresh may
        // write to it. Its entries get a prefix so their keys cannot overwrite those of attached
        // windows.
        for (const char* name : GUI_ColumnSetting::kPages)
            if (CEGUI::Window* page = panel->page(name); page && !page->getParent())
                for (auto& [key, value] : widgetsnapshot::snapshot(page))
                    all["(loose)" + key] = value;
        return all;
    };
    auto savedBytes = [&] {
        std::vector<std::string> out;
        for (const auto& c : columns)
            out.push_back(saveObjectToString(*c));
        return out;
    };
    select(columns);
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        if (random() % 2) {
            std::vector<std::shared_ptr<Column2>> chosen;
            for (const auto& c : columns)
                if (random() % 2)
                    chosen.push_back(c);
            if (chosen.empty())
                chosen.push_back(columns[random() % columns.size()]);
            select(chosen);
        }
        if (random() % 3) {
            const ColumnSettingWidget* spec = numbers[random() % numbers.size()];
            CEGUI::Window* box = w(spec->page, spec->name);
            // Values from 0 to 59 fall inside some fields' bounds and outside others', so both
            // accepted and refused edits come up.
            if (box && !box->isDisabled())
                type(spec->name, std::to_string(int(random() % 60)));
        } else {
            const ColumnSettingWidget* spec = toggles[random() % toggles.size()];
            // An option can only be switched on, as a click on it would do; a check is flipped.
            if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(w(spec->page, spec->name)); toggle && !toggle->isDisabled())
                toggle->setSelected(spec->kind == ColumnWidgetKind::Option || !toggle->isSelected());
        }
        // Taken after the edit and before the refreshes, so any difference at the end of the step
        // comes from refreshing.
        const std::vector<std::string> before = savedBytes();
        // The ordinary refresh has to come first: a full write before it would correct a stale
        // widget and hide the very error looked for.
        panel->refresh();
        const widgetsnapshot::Snapshot refreshed = shown();
        {
            // Works for as long as it is in scope, so the braces limit the full writing to this
            // one refresh.
            const FieldDisplayFullWrites full;
            panel->refresh();
        }
        const widgetsnapshot::Snapshot written = shown();
        // Stops at the first step that differs, and the trace gives its number; later steps would
        // start from a panel already known to be wrong.
        ASSERT_TRUE(refreshed == written) << widgetsnapshot::differences(refreshed, written);
        EXPECT_EQ(savedBytes(), before);
    }
}

}  // namespace
}  // namespace zel::columnpaneltest
