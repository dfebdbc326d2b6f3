// The prefabrication assignment panel in the main window without a display: groups of the
// selection set prefabricated or not in one undo step, the prefab toggles, the grade words, the
// phase it shows in and the notation search it reruns.
#include "../../ui/MainWindowFixture.h"

#include "../../model/PostLoadTestFakes.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "dialogs/GUI_SetPrefab.h"
#include "model/Shape3D.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_AutoScroll.h"

namespace zel::mainwindowtest {
namespace {

class SetPrefabPanel : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        services->phase = 1;
        objects.serviceOverride = services;
        panel = main->setPrefab.get();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        objects.serviceOverride.reset();
        MainWindowFixture::TearDown();
    }
    std::shared_ptr<SearchResult> group(int32_t kind, bool prefab)
    {
        auto r = floor->search->createResult(kind);
        for (auto [x, z] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
            r->recognisedOutline.push_back({x, 0, z});
        r->prefab = prefab;
        r->getModel()->setDetailFlag(prefab ? 1 : 0);
        return r;
    }

    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    GUI_SetPrefab* panel = nullptr;
};

TEST_F(SetPrefabPanel, WindowsOfTheLayout)
{
    for (const char* name : {"Prefab", "UnPrefab", "RBMultiple", "DirX", "DirY", "mRebarIntenStr_bottom",
                             "mRebarIntenStr_hoop", "mRebarIntenSym_bottom", "mRebarIntenSym_hoop", "Legend",
                             "mExpendText", "mShrinkText", "ReSearch"})
        EXPECT_NE(panel->window(name), nullptr) << name;
    auto* box = dynamic_cast<CEGUI::Combobox*>(panel->window("mRebarIntenSym_hoop"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getItemCount(), 4u);
    ASSERT_NE(box->getSelectedItem(), nullptr);
    EXPECT_EQ(box->getSelectedItem()->getID(), 2u);
    EXPECT_TRUE(box->isReadOnly());
}

TEST_F(SetPrefabPanel, TwoGroupsBecomePrefabricatedInOneUndoStep)
{
    auto a = group(kResultBeam, false), b = group(kResultColumn, false);
    main->setVisible(true);
    main->switchPhase(1);
    SelectionSet s;
    s.objects = {a->getModel(), b->getModel(), addMember()};  // the last has no group
    main->setSelection(s, nullptr, false, false);
    const size_t before = undo.activeRecords().size();
    setToggleSelected(panel->window("Prefab"), true);
    EXPECT_TRUE(a->isPrefab());
    EXPECT_TRUE(b->isPrefab());
    EXPECT_EQ(a->getModel()->layerColours, 1);
    EXPECT_EQ(b->getModel()->layerColours, 1);
    ASSERT_EQ(undo.activeRecords().size(), before + 1);
    undo.undo();
    EXPECT_FALSE(a->isPrefab());
    EXPECT_FALSE(b->isPrefab());
    EXPECT_EQ(a->getModel()->layerColours, 0);
    EXPECT_EQ(b->getModel()->layerColours, 0);
    // "UnPrefab" on prefabricated groups.
    a->setPrefab(true);
    setToggleSelected(panel->window("UnPrefab"), true);
    EXPECT_FALSE(a->isPrefab());
}

// A column without a column setting made precast gets the default setting (its sheet then has
// bars), in the same undo step, and the console names it.
TEST_F(SetPrefabPanel, ColumnWithoutColumnSettingGetsTheDefaultOne)
{
    auto shared = makeObject<Column2>();
    floor->addChild(shared);
    auto c = floor->search->createResult(kResultColumn);
    c->prefab = false;
    shared->linkReference(c);
    Column2* column = shared.get();
    ASSERT_EQ(column->findDrawingSetting(), nullptr);
    SelectionSet s;
    s.objects = {shared};
    main->setSelection(s, nullptr, false, false);
    const size_t before = undo.activeRecords().size();
    EXPECT_EQ(GUI_SetPrefab::assignPrefab(s.objects, true), 1);
    const auto detail = column->findDrawingSetting();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(c->columnSettingName, Column2::kDefaultDetailName);
    EXPECT_FALSE(detail->bars.empty());
    EXPECT_EQ(column->layerColours, 1);
    EXPECT_EQ(lastMessage(), "柱 " + column->getName() + " 没有柱详图，设为预制时已指定默认柱详图“" +
                                             std::string(Column2::kDefaultDetailName) + "”，可在柱设置中更改");
    ASSERT_EQ(undo.activeRecords().size(), before + 1);
    undo.undo();
    EXPECT_EQ(column->layerColours, 0);
    EXPECT_FALSE(c->isPrefab());
    EXPECT_TRUE(c->columnSettingName.empty());
    // A column that has its setting keeps it, and nothing is said.
    const size_t lines = console.entries().size();
    c->setColumnSettingName(Column2::kDefaultDetailName);
    EXPECT_EQ(GUI_SetPrefab::assignPrefab(s.objects, true), 1);
    EXPECT_EQ(c->columnSettingName, Column2::kDefaultDetailName);
    EXPECT_EQ(console.entries().size(), lines);
    getPropertyLibrary(kPropertyColumnSection).clear();
}

// The panel showing "UnPrefab" for the selection: a click on "Prefab" deselects "UnPrefab" first,
// which assigns nothing; the click is one undo step and undo gives back the groups' state.
TEST_F(SetPrefabPanel, SwitchingTheShownChoiceIsOneUndoStep)
{
    auto a = group(kResultBeam, false), b = group(kResultSlab, false);
    main->setVisible(true);
    main->switchPhase(1);
    SelectionSet s;
    s.objects = {a->getModel(), b->getModel()};
    main->setSelection(s, nullptr, false, false);
    panel->setPrefabChoice(0);
    ASSERT_TRUE(isToggleSelected(panel->window("UnPrefab")));
    const size_t before = undo.activeRecords().size();
    setToggleSelected(panel->window("Prefab"), true);
    EXPECT_FALSE(isToggleSelected(panel->window("UnPrefab")));
    EXPECT_TRUE(a->isPrefab());
    EXPECT_TRUE(b->isPrefab());
    ASSERT_EQ(undo.activeRecords().size(), before + 1);
    undo.undo();
    EXPECT_FALSE(a->isPrefab());
    EXPECT_FALSE(b->isPrefab());
}

TEST_F(SetPrefabPanel, NoGroupRecordsNothing)
{
    SelectionSet s;
    s.objects = {addMember()};
    main->setSelection(s, nullptr, false, false);
    const size_t before = undo.activeRecords().size();
    EXPECT_EQ(GUI_SetPrefab::assignPrefab(s.objects, true), 0);
    EXPECT_EQ(undo.activeRecords().size(), before);
}

TEST_F(SetPrefabPanel, PrefabStateTogglesWithoutHandlers)
{
    auto a = group(kResultBeam, false);
    SelectionSet s;
    s.objects = {a->getModel()};
    main->setSelection(s, nullptr, false, false);
    const struct {
        int state;
        bool prefab, unprefab, multiple;
    } cases[] = {{1, true, false, false}, {0, false, true, false}, {2, false, false, true}, {3, false, false, false}};
    for (const auto& c : cases) {
        panel->setPrefabChoice(c.state);
        EXPECT_EQ(isToggleSelected(panel->window("Prefab")), c.prefab) << c.state;
        EXPECT_EQ(isToggleSelected(panel->window("UnPrefab")), c.unprefab) << c.state;
        EXPECT_EQ(isToggleSelected(panel->window("RBMultiple")), c.multiple) << c.state;
    }
    EXPECT_FALSE(a->isPrefab()) << "showing a state assigns nothing";
    panel->setPrefabChoice(7);
    EXPECT_EQ(panel->prefabState, 3);
}

TEST_F(SetPrefabPanel, GradeWordsSplitAtRunsOfBlanks)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"A  B", {"A", "B"}}, {"  HRB400 ", {"HRB400"}}, {"", {}}, {"   ", {}}, {"C D E", {"C", "D", "E"}}};
    for (const auto& [text, words] : cases)
        EXPECT_EQ(GUI_SetPrefab::gradeWords(text), words) << text;
}

TEST_F(SetPrefabPanel, ShownOnlyInTheRecognitionPhase)
{
    main->setVisible(true);
    main->switchPhase(1);
    services->phase = 2;
    panel->setVisible(true);
    EXPECT_FALSE(panel->isVisible());
    services->phase = 1;
    panel->setVisible(true);
    EXPECT_TRUE(panel->isVisible());
    panel->setVisible(false);
    EXPECT_FALSE(panel->isVisible());
}

// A floor whose beams took their setting names from elsewhere (a GFC file) has no notation texts
// to search: showing the panel, turning a direction or "ReSearch" keep the names. A floor with
// notation texts is searched again, and its beam that no text names loses its name.
TEST_F(SetPrefabPanel, ASearchWithoutNotationTextsKeepsTheBeamNames)
{
    main->setVisible(true);
    main->switchPhase(1);
    auto& layer = static_cast<FloorLayer&>(*floor);
    ASSERT_TRUE(layer.beamNotation);
    ASSERT_EQ(GUI_SetPrefab::currentFloor(), &layer);
    auto beam = group(kResultBeam, false);
    beam->setBeamSettingName("1F_KL1_1");
    const auto toggle = [&](const char* name) {
        auto* box = static_cast<CEGUI::ToggleButton*>(panel->window(name));
        box->setSelected(!box->isSelected());
    };
    const auto click = [&](const char* name) {
        CEGUI::WindowEventArgs args(panel->window(name));
        panel->window(name)->fireEvent(CEGUI::PushButton::EventClicked, args);
    };
    panel->setVisible(true);
    ASSERT_TRUE(panel->isVisible());
    toggle("DirX");
    click("ReSearch");
    EXPECT_EQ(beam->getBeamSettingName(), "1F_KL1_1");

    NotationTextSource text;
    text.text = u"KL9 300x600";
    text.x = 50, text.z = 50, text.width = 3, text.height = 0.3;
    layer.beamNotation->snapshot[BeamNotationSearch::kChannelX].texts.push_back(text);
    ASSERT_TRUE(layer.beamNotation->hasBeamNotationTexts());
    click("ReSearch");
    EXPECT_EQ(beam->getBeamSettingName(), "");
}

}  // namespace
}  // namespace zel::mainwindowtest
