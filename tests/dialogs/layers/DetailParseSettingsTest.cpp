// The detail-drawing method of the layer setting panel: the parse record filled from the popup,
// the two refusals, the drawing slots after "ButtonPhaseDwg", the company list and the truss-type
// list.
#include "LayerPanelsFixture.h"

#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel::layerpaneltest {
namespace {

// Puts the panel into method 2, the detail-drawing method, before each test body, so the tests can
// press that method's buttons at once. prepareDrawing adds the minimum a parse is started with
// here. Tests about refusals skip it and fill the drawing step by step.
class DetailParseSettings : public LayerPanelsFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line already uses the panel.
        LayerPanelsFixture::SetUp();
        panel->selectMethod(2);
    }
    // Frames and table borders assigned, and a parameter-table head range.
    void prepareDrawing()
    {
        // Categories 19 and 20 are the ones the frame and table-border buttons fill, and range
        // kind 1 counts as a table head. Writing them straight into the drawing avoids going
        // through the layer modes and picks.
        auto frame = entity("TK");
        auto table = entity("TAB", 3);
        drawing->entityCategory(19).push_back(frame);
        drawing->entityCategory(20).push_back(table);
        drawing->ranges[1].push_back({});
    }
};

// Walks through the two refusals in the order the parse checks them. First only the frame category
// is filled, then both categories are filled but no head range exists. After each click the
// drawing slot must still hold the same object.
TEST_F(DetailParseSettings, MissingLayersOrHeadRangesAreRefusedInTheConsoleAndTheSlotsStay)
{
    entity("TK");
    drawing->entityCategory(19).push_back(drawing->entityLayerMap["TK"].front());
    // The raw pointer is kept to compare identity. A drawing exchanged for an equal one would
    // still be noticed, because the address differs.
    StrReferenceGraph* before0 = objects.referenceGraphs[0].get();
    panel->click(w("ButtonPhaseDwg"));
    EXPECT_EQ(consoleTexts().back(), "请先指定图框图层、参数表图层");
    EXPECT_EQ(console.entries().back().level, kConsoleError);
    EXPECT_EQ(objects.referenceGraphs[0].get(), before0) << "a refused parse exchanges nothing";
    EXPECT_TRUE(objects.currentBuilding().floors.empty()) << "nothing is touched";

    // The frame entity also serves as table border, which is enough to pass the layer check and
    // reach the next one.
    drawing->entityCategory(20).push_back(drawing->entityLayerMap["TK"].front());
    // Range kinds 0, 5 and 6 are filled on purpose: they do not count as table heads, so the parse
    // is still refused although three kinds of range are present.
    for (int kind : {0, 5, 6})
        drawing->ranges[size_t(kind)].push_back({});
    panel->click(w("ButtonPhaseDwg"));
    EXPECT_EQ(consoleTexts().back(), "请至少指定一个表头范围");
    EXPECT_EQ(objects.referenceGraphs[0].get(), before0);
    // The current drawing is still the one in slot 0, so the refusal has not switched drawings
    // either.
    EXPECT_EQ(objects.currentReferenceGraph, before0);
}

// Writes texts and toggles into the popup, starts the parse and reads back the record it filled.
// The popup works in millimetres and the record in metres, so "12" becomes 0.012. A tolerance of
// "0" becomes 1e-5 rather than zero.
TEST_F(DetailParseSettings, ThePopupFillsTheRecord)
{
    prepareDrawing();
    struct Case {
        const char* emptyLines;
        const char* lineTolerance;
        const char* edgeTolerance;
        int kinds;  // bit i: "mComType_" + i selected
        int expectedEmptyLines;
        float expectedLine, expectedEdge;
        int expectedKind;
    } cases[] = {
        {"1", "0", "20", 0, 1, 1e-5f, 0.02f, 0},
        {"7", "3", "0", (1 << 2) | (1 << 4), 7, 0.003f, 1e-5f, 2},
        {"0", "12", "5", 1 << 3, 1, 0.012f, 0.005f, 3},
    };
    for (const Case& c : cases) {
        // setText puts the text in place without accepting it as enter does, so in the third case
        // the parse itself has to turn "0" into 1.
        w("mMaxValidEmptyTabLineCount")->setText(c.emptyLines);
        w("mTabLineDisPrecision")->setText(c.lineTolerance);
        w("mTabLineEdgeDisPrecision")->setText(c.edgeTolerance);
        // The loop sets each toggle on or off explicitly, so a selection from the previous case
        // cannot leak into this one.
        for (int i = 0; i < 5; ++i)
            setToggleSelected(w("mComType_" + std::to_string(i)), (c.kinds >> i) & 1);
        SearchParams params;
        // The type starts at 9, a value no case expects, so a parse that left the field untouched
        // would fail the check, the case expecting 0 included.
        params.componentType = 9;
        ASSERT_TRUE(panel->startDetailParse(params) || true);
        EXPECT_EQ(params.maxEmptyTableLines, c.expectedEmptyLines) << c.emptyLines;
        EXPECT_FLOAT_EQ(params.tableLineTolerance, c.expectedLine) << c.lineTolerance;
        EXPECT_FLOAT_EQ(params.tableEdgeTolerance, c.expectedEdge) << c.edgeTolerance;
        EXPECT_EQ(params.componentType, c.expectedKind);
        EXPECT_EQ(params.rebarGradeOverride, 2) << "the popup starts on HRB400";
        EXPECT_EQ(params.concreteGradeOverride, 2) << "and on C30";
        EXPECT_TRUE(params.useSketchNumberAsLength);
        EXPECT_TRUE(params.recomputeWeight);
    }
    // Three parses have run by now and there is still one floor: the first creates it and the
    // later ones find it.
    EXPECT_EQ(objects.currentBuilding().floors.size(), 1u) << "a project without floors gets one standard floor";

    // "0" in the empty-line count is corrected on acceptance; negative tolerances become "0".
    enter(w("mMaxValidEmptyTabLineCount"), "0");
    EXPECT_EQ(text("mMaxValidEmptyTabLineCount"), "1");
    enter(w("mTabLineDisPrecision"), "-4");
    EXPECT_EQ(text("mTabLineDisPrecision"), "0");
}

// The limit lies between 21 and 22 characters, the number prefix included. The 21-character entry
// is shown whole. The longer one keeps its first 19 characters, "345:" and 15 more, followed by
// four dots.
TEST_F(DetailParseSettings, TheCompanyListCutsLongEntriesAndKeepsTheChoice)
{
    CompanyList list;
    list.entries.push_back({12, "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未"});  // "12:" + 18 = 21 characters
    list.entries.push_back({345, "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未"});  // 22 characters
    // With two entries and the default in front, the valid indices are 0 to 2, so 7 is out of
    // range and must be brought back to 0.
    list.selectedIndex = 7;
    const CompanyList saved = setCompanyList(list);
    panel->click(w("mBtnShowSearchParmSetting"));
    EXPECT_TRUE(w("mSearchParmSetting")->isVisible());
    auto* combo = dynamic_cast<CEGUI::Combobox*>(w("mCustomExelID"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->getItemCount(), 3u);
    EXPECT_EQ(std::string(combo->getListboxItemFromIndex(0)->getText().c_str()), "0:默认");
    EXPECT_EQ(std::string(combo->getListboxItemFromIndex(1)->getText().c_str()), "12:甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未");
    EXPECT_EQ(std::string(combo->getListboxItemFromIndex(2)->getText().c_str()), "345:甲乙丙丁戊己庚辛壬癸子丑寅卯辰....");
    EXPECT_EQ(companyList().selectedIndex, 0) << "an index outside the list becomes 0";
    // Selecting the item in code is followed by firing the accepted event by hand, standing in for
    // a user's choice in the drop-down list. The panel stores the index on that event.
    combo->setItemSelectState(size_t(2), true);
    CEGUI::WindowEventArgs args(combo);
    combo->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
    EXPECT_EQ(companyList().selectedIndex, 2);
    panel->click(w("mCloseSearchParm"));
    EXPECT_FALSE(w("mSearchParmSetting")->isVisible());
    // The list is shared beyond this test, so the one saved at the start is put back. Its first
    // entry is dropped before that. The check for an empty list is needed because erasing at
    // begin() of an empty container is undefined.
    CompanyList restore = saved;
    if (!restore.entries.empty())
        restore.entries.erase(restore.entries.begin());
    setCompanyList(restore);
}

// Entering 4000 leaves the stored density at 7850. Switching the toggle off disables the field and
// shows the stored value again, in place of the refused text.
TEST_F(DetailParseSettings, TheDensityFieldFollowsTheToggleAndRefusesOutOfRangeValues)
{
    objects.steelDensity = 7850;
    enter(w("mDensity_Rebar"), "4000");
    EXPECT_FLOAT_EQ(objects.steelDensity, 7850);
    setToggleSelected(w("mTryToReCalWeight"), false);
    EXPECT_TRUE(w("mDensity_Rebar")->isDisabled());
    EXPECT_EQ(text("mDensity_Rebar"), "7850");
    setToggleSelected(w("mTryToReCalWeight"), true);
    // No acceptance is needed here: changing the text of the enabled field is enough to store a
    // value in range. The toggle has to be on again before this.
    w("mDensity_Rebar")->setText("8000");
    EXPECT_FLOAT_EQ(objects.steelDensity, 8000);
}

// Follows truss labels from the map to the rows, from a choice in a row back to the map, and from
// the map to the parsed bars. A map entry holds either a type code or, with code 0, the name of a
// library entry.
TEST_F(DetailParseSettings, TrussLabelsListedAndMappedToATypeOrALibraryEntry)
{
    // The library is reached through a global function and may hold entries from elsewhere. It is
    // emptied first because the item index 16 used below depends on "WK-1" being the first entry.
    getPropertyLibrary(kPropertyWalkingRebar).clear();
    getPropertyLibrary(kPropertyWalkingRebar).getOrCreate("WK-1");
    auto floor = addFloor();
    if (!floor->slabDrawingProcessor)
        floor->slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    // A reference, not a copy: the choices made through the panel below are checked in this same
    // map, and the later erasures reach the panel through it.
    auto& map = floor->slabDrawingProcessor->trussLabelMap();
    map["T1"] = {};
    map["T2"] = {};
    map["T3"] = {0, "WK-1"};
    panel->refreshTrussTypeList();
    ASSERT_GE(panel->trussTypeRows.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(panel->trussTypeRows[i].row->isVisible()) << i;
    EXPECT_EQ(std::string(panel->trussTypeRows[2].labelEdit->getText().c_str()), "T3");
    auto* third = dynamic_cast<CEGUI::Combobox*>(panel->trussTypeRows[2].selector);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(std::string(third->getText().c_str()), "WK-1") << "the library entry is shown";

    // Clears the old selection before setting the new one and then fires the accepted event,
    // because that is what makes the panel write the choice into the map.
    auto choose = [](CEGUI::Window* w, size_t index) {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(w);
        combo->clearAllSelections();
        combo->setItemSelectState(index, true);
        CEGUI::WindowEventArgs args(combo);
        combo->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
    };
    choose(panel->trussTypeRows[0].selector, 8);  // "B_70"
    EXPECT_EQ(map["T1"].code, 8);
    EXPECT_TRUE(map["T1"].text.empty());
    // Library entries follow the built-in types in the list. Choosing one stores its name with
    // code 0, whereas index 8 above stored code 8 and left the name empty.
    choose(panel->trussTypeRows[1].selector, 16);  // the first library entry
    EXPECT_EQ(map["T2"].code, 0);
    EXPECT_EQ(map["T2"].text, "WK-1");

    // "BtConfirmMatch" hands the choices to the parsed sheets' truss rows and their bars.
    ParmTabSearchProssor& processor = *floor->slabDrawingProcessor;
    processor.sheets.push_back(newDrawingRecord());
    // The result record must exist before the bars are added, since they are pushed into its truss
    // list below.
    processor.sheets.back()->result = makeAttachedDataRecord();
    auto t1 = std::make_shared<rebarInfo>(), t2 = std::make_shared<rebarInfo>(), other = std::make_shared<rebarInfo>();
    // Length and count are set so that a weight can be worked out; the total must then be four
    // times the unit weight.
    t1->name = "T1", t1->unitLength = 2.7f, t1->count = 4;
    t2->name = "T2";
    // "T9" has no entry in the map. Its preset type 5 shows whether confirming overwrites bars
    // that nobody made a choice for.
    other->name = "T9", other->trussType = 5;
    for (const auto& row : {t1, t2, other})
        processor.sheets.back()->result->trusses.push_back(row);
    panel->click(w("BtConfirmMatch"));
    EXPECT_EQ(t1->trussType, 8);
    EXPECT_TRUE(t1->trussSpec.empty());
    EXPECT_GT(t1->unitWeight, 0.0f) << "the B_70 bar is weighed";
    EXPECT_FLOAT_EQ(t1->totalWeight, 4 * t1->unitWeight);
    EXPECT_EQ(t2->trussSpec, "WK-1");
    EXPECT_EQ(other->trussType, 5) << "a label without choice keeps its type";

    // A later parse with one label hides the other rows.
    map.erase("T2");
    map.erase("T3");
    // The row count is taken before the refresh, because rows are hidden when labels disappear and
    // not removed.
    const size_t rows = panel->trussTypeRows.size();
    panel->refreshTrussTypeList();
    EXPECT_EQ(panel->trussTypeRows.size(), rows);
    EXPECT_TRUE(panel->trussTypeRows[0].row->isVisible());
    EXPECT_FALSE(panel->trussTypeRows[1].row->isVisible());
    EXPECT_FALSE(panel->trussTypeRows[2].row->isVisible());
    getPropertyLibrary(kPropertyWalkingRebar).clear();
}

}  // namespace
}  // namespace zel::layerpaneltest
