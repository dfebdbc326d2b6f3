// The export dialog without a display: the floor rows and their clicks, the option couplings, the
// options record built from the widgets, the export buttons with their folder and overwrite
// questions, the IFC page and the option store's round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ExportDialogFixture.h"
#include "TestSupport.h"
#include "dialogs/ExportOptionStore.h"
#include "foundation/Settings.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/null/NullTextureManager.h"

namespace zel {
namespace {

// Drives the export dialog through its widgets and compares what it would export with what the
// tests expect. The fixture gives the tests the dialog, and they set folderAnswer and
// overwriteAnswer before a click. Started exports are then found in calls, messages in questions
// and work put off to the next frame in deferred, which runDeferred() carries out.
// buildDrawingOptions() reads the widgets into a new record, so a test changes a widget first and
// builds afterwards. The picture tests further down save real files and read them back with
// zbarimg, identify and Python with PIL.
class ExportDialog : public testsupport::ExportDialogFixture {};

// The removed flag is set before show() because the rows are built from the floors then. Three
// floors with the middle one removed give two rows, so row 1 belongs to floors[2]: row index and
// floor index differ.
TEST_F(ExportDialog, RowsFollowTheFloorsAndSkipRemovedOnes)
{
    auto floors = addFloors(3);
    floors[1]->stateFlags |= BaseObject::kRemoved;
    show();
    ASSERT_EQ(dialog->floorRows.size(), 2u);
    EXPECT_EQ(dialog->floorRows[0].floor, floors[0]);
    EXPECT_EQ(dialog->floorRows[1].floor, floors[2]);
    EXPECT_EQ(std::string(dialog->floorRows[1].checkBox->getText().c_str()), floors[2]->floorRangeText() + "F");
    EXPECT_TRUE(sel("exportFile_selectall"));

    // More floors: the refresh button adds rows; fewer: the extra rows hide and hold no floor.
    addFloors(2);
    clickWindow("exportFile_refreshall");
    // Five floors with one still flagged as removed give four rows.
    EXPECT_EQ(dialog->floorRows.size(), 4u);
    objects->currentBuilding().floors.resize(1);
    clickWindow("exportFile_refreshall");
    // One floor is left, yet the row count stays at 4: rows are kept for reuse, so code walking
    // floorRows must expect rows whose floor is null.
    ASSERT_EQ(dialog->floorRows.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(dialog->floorRows[i].frame->isVisible()) << i;
        EXPECT_EQ(dialog->floorRows[i].floor, nullptr) << i;
    }
    // The three hidden rows add nothing to the selection.
    EXPECT_EQ(dialog->selectedFloors().size(), 1u);
}

TEST_F(ExportDialog, RowClicksAndSelectAll)
{
    addFloors(3);
    show();
    // The row holds its check box as a plain window, so the cast is needed to ask for its state.
    const auto rowTicked = [this](size_t i) {
        return static_cast<CEGUI::ToggleButton*>(dialog->floorRows[i].checkBox)->isSelected();
    };
    // Each step: the window clicked, then the rows' and select-all's states.
    struct Step {
        const char* what;  // "row N" or "all"
        std::vector<bool> rows;
        bool all;
    };
    // The steps run on one dialog, each starting from the state the previous one left, so their
    // order matters. Select-all follows the rows: it drops when one row is unticked and returns
    // when the last one is ticked again. Clicked after a partial selection, it ticks the missing
    // rows.
    const Step steps[] = {
        {"row 1", {true, false, true}, false},
        {"row 1", {true, true, true}, true},
        {"all", {false, false, false}, false},
        {"all", {true, true, true}, true},
        {"row 0", {false, true, true}, false},
        {"all", {true, true, true}, true},
    };
    for (const Step& step : steps) {
        // In "row 1" the character at index 4 is the digit, so '1' - '0' gives row 1. This works
        // for one-digit rows.
        const std::string what = step.what;
        if (what == "all")
            clickWindow("exportFile_selectall");
        else
            clickWindow(dialog->floorRows[size_t(what[4] - '0')].checkBox);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(rowTicked(i), step.rows[i]) << what << " row " << i;
        EXPECT_EQ(sel("exportFile_selectall"), step.all) << what;
    }
    // A row's frame shows its state.
    clickWindow(dialog->floorRows[2].checkBox);
    // The steps end with the rows ticked, so this click has just unticked row 2. The property's
    // letter case is not relied on, and a substring is searched because the text can name a colour
    // for more than one corner.
    std::string colour = dialog->floorRows[2].frame->getProperty("BackgroundColours").c_str();
    std::transform(colour.begin(), colour.end(), colour.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_NE(colour.find("ffefefef"), std::string::npos) << colour;
}

// Three couplings are checked in turn: two hole options that lock each other out, a dimension type
// that forces another box on, and the kind buttons that switch pages.
TEST_F(ExportDialog, HolePairDimensionTypeAndKindPages)
{
    addFloors(1);
    show();
    const char* include = "plate_frame/mPMBomSetting/AreaVolumeIncludeHole";
    const char* except = "plate_frame/mPMBomSetting/VolumeExceptHole300";
    // A click toggles, so this relies on the box being unticked when the dialog opens.
    clickWindow(include);
    EXPECT_TRUE(sel(include));
    EXPECT_FALSE(sel(except));
    EXPECT_TRUE(w(except)->isDisabled());
    clickWindow(include);
    EXPECT_FALSE(w(except)->isDisabled());
    clickWindow(except);
    EXPECT_TRUE(sel(except));
    EXPECT_TRUE(w(include)->isDisabled());
    clickWindow(except);

    const char* dim = "plate_frame/mPMDetail/Export_DimType";
    const char* extend = "plate_frame/mPMDetail/PlateMainExtendDim";
    // The box is cleared first, so a tick found later must come from the dimension type and not
    // from the layout.
    dialog->setSelected(extend, false);
    clickWindow("plate_frame/mPMDetail/Export_DimType2");
    EXPECT_FALSE(sel(dim));
    EXPECT_FALSE(w(extend)->isDisabled());
    // Cleared once more while the other type is selected, so that the next click has to set the
    // tick and the lock together.
    dialog->setSelected(extend, false);
    clickWindow(dim);
    EXPECT_TRUE(sel(extend));
    EXPECT_TRUE(w(extend)->isDisabled());
    clickWindow("plate_frame/mPMDetail/Export_DimType2");
    EXPECT_FALSE(w(extend)->isDisabled());
    EXPECT_TRUE(sel(extend)) << "unselecting the type keeps the box's state";

    // Pages by kind, and the whole-building pages disable the member options.
    for (int kind = 0; kind < GUI_Export::kKindCount; ++kind) {
        // Selecting the button from code is enough to switch the page; no mouse click is needed.
        dialog->setSelected(("ExportTypeLayer/ExportTypeLayer_" + std::to_string(kind)).c_str(), true);
        for (int page = 0; page < GUI_Export::kKindCount; ++page)
            EXPECT_EQ(dialog->pages[size_t(page)]->isVisible(), page == kind) << kind << " " << page;
        // 4 is the IFC page, 6 the web page and 7 the plan page. For these the identity, Excel and
        // floor refresh widgets are locked, and they must open again when the next kind is
        // selected, as the step from 4 to 5 shows.
        const bool whole = kind == 4 || kind == 6 || kind == 7;
        for (const char* path : {"IDtextFrame", "ExcelFrame", "exportFile_refreshall"})
            EXPECT_EQ(w(path)->isDisabled(), whole) << kind << " " << path;
    }
}

TEST_F(ExportDialog, OptionsRecordFromTheWidgets)
{
    show();
    // memberKind by kind button.
    const uint32_t kinds[] = {0, 1, 2, 3, 0, 4, 0, 0};
    // The button number is not the member kind: button 5, the stair page, gives 4, while buttons
    // 0, 4, 6 and 7 give 0.
    for (int k = 0; k < GUI_Export::kKindCount; ++k) {
        dialog->setSelected(("ExportTypeLayer/ExportTypeLayer_" + std::to_string(k)).c_str(), true);
        EXPECT_EQ(dialog->buildDrawingOptions()->memberKind, kinds[k]) << k;
    }
    // Picture size: clamped and written back.
    struct Size {
        const char* typed;
        int32_t value;
        const char* shown;
    };
    const Size sizes[] = {{"150", 200, "200"}, {"800", 500, "500"}, {"", 200, "200"}, {"350", 350, "350"},
                          {"99999999999", 500, "500"}};
    // The accepted range is 200 to 500. Empty text becomes the lower bound, and a number too large
    // for an int becomes the upper bound instead of falling back to the lower one.
    for (const Size& s : sizes) {
        w("ExcelFrame/mExcelPictureSize_x")->setText(s.typed);
        EXPECT_EQ(dialog->buildDrawingOptions()->excelPictureSize, s.value) << s.typed;
        EXPECT_EQ(std::string(w("ExcelFrame/mExcelPictureSize_x")->getText().c_str()), s.shown) << s.typed;
    }
    // Tolerance: empty is 0; beyond the int range is no tolerance, not an undefined value.
    const std::pair<const char*, int32_t> tolerances[] = {{"", 0}, {"12", 12}, {"2147483648", 0}};
    // Overflow is treated differently here than for the picture size: 2147483648, one above the
    // int maximum, gives 0 and not a bound.
    for (const auto& [text, value] : tolerances) {
        w("IDtextFrame/mSplitPrecission")->setText(text);
        EXPECT_EQ(dialog->buildDrawingOptions()->identityTolerance, value) << text;
    }
    // Wall sides.
    dialog->setSelected("WallFrame/mWallCTop", true);
    dialog->setSelected("WallFrame/mWallCRight", true);
    // 9 is 1 | 8, one bit for each of the two sides ticked here. The exact comparison also needs
    // the other sides to be unticked in the layout.
    EXPECT_EQ(dialog->buildDrawingOptions()->wallSides, 9u);

    // contentFlags: nothing ticked gives 0, every toggle of the table gives its bit.
    const std::pair<const char*, int> bits[] = {
        {"mPMArrange/RbAssemblyIncludeConsolidate", 3}, {"mPMArrange/mPMIncludeRebar", 5},
        {"mPMArrange/mPMIncludeWK", 6},                 {"mPMArrange/mPMExportAxisNet", 11},
        {"mPMArrange/mAddSlabjointInPM2", 13},          {"mPMArrange/mAddWallHandholeInPM3", 15},
        {"mPMArrange/mSpLabelName", 16},                {"mPMArrange/mSpLabelBR", 17},
        {"mPMArrange/mSpLabelWeight", 18},              {"mPMArrange/mSpLabelThick", 19},
        {"mPMArrange/mSpLabelWK", 20},                  {"mPMArrange/mAddLiftInPMFirst", 21},
        {"mPMArrange/mSpLabelArea", 22},                {"mPMArrange/mPMExportTable", 23},
        {"mPMArrange/mExportPlateInfo", 25},            {"mPMArrange/mExportBeamInfo", 26},
        {"mPMArrange/mExportColumnInfo", 27},           {"mPMArrange/mExportWallInfo", 28},
        {"mPMArrange/mExportStairInfo", 29},            {"mPMArrange/mAddWalkingDir", 31},
        {"mExportPmCountArrange/mExportPM1", 32},       {"mExportPmCountArrange/mExportPM2", 33},
        {"mExportPmCountArrange/mExportPM3", 34},       {"mExportPmCountArrange/mExportPM4", 35},
        {"mExportPmCountArrange/mExportRbAssembly", 36}, {"mExportPmCountArrange/mExportPMAssembly", 37},
        {"mPMArrange/RebarAssemblyculdePlateNum", 40},  {"mPMArrange/mPMAssemblyIncludePlateNum", 41},
        {"mPMArrange/mAddGroutSleeveInPM2", 42},
    };
    // The toggles are cleared first so that the layout's own ticks do not count. The 0 that
    // follows shows that no flag is set from outside this table.
    for (const auto& [path, bit] : bits)
        dialog->setSelected(("mExportPMLayer/" + std::string(path)).c_str(), false);
    EXPECT_EQ(dialog->buildDrawingOptions()->contentFlags, 0u);
    uint64_t all = 0;
    for (const auto& [path, bit] : bits) {
        dialog->setSelected(("mExportPMLayer/" + std::string(path)).c_str(), true);
        // Bits go up to 42, so the shift must be done in 64 bits; shifting a plain int that far is
        // undefined. The mask grows with the table: bit 3 gives 8, then bit 5 gives 40.
        all |= uint64_t(1) << bit;
        EXPECT_EQ(dialog->buildDrawingOptions()->contentFlags, all) << path;
    }

    // Two-way choices and the comboboxes' defaults.
    auto parm = dialog->buildDrawingOptions();
    // These values are the layout's state, as nothing above has touched their widgets.
    EXPECT_EQ(parm->excelSharpLevel, 2);
    EXPECT_EQ(parm->excelFontType, 0);
    EXPECT_EQ(parm->layoutByLiftDirection, 0);
    EXPECT_EQ(parm->dimensionStyle, 0u);
    dialog->setSelected("plate_frame/mPMBomSetting/Detail", true);
    dialog->setSelected("plate_frame/mPMDetail/HoleCentre", true);
    dialog->setSelected("IDtextFrame/ClassifyByFloor", true);
    // The record is a snapshot, so it has to be built again before the three choices made above
    // can show in it.
    parm = dialog->buildDrawingOptions();
    EXPECT_EQ(parm->bomStyle, 1u);
    EXPECT_EQ(parm->rectHoleDimStyle, 1u);
    // Choosing the hole centre changes the style of rectangular holes and leaves that of round
    // holes at 0.
    EXPECT_EQ(parm->roundHoleDimStyle, 0u);
    EXPECT_EQ(parm->classifyByFloor, 1u);
    EXPECT_FALSE(parm->presetSwitch1);
}

// A record made without the dialog starts from other values than the dialog gives: the lift
// direction layout is 1 here but 0 from the untouched widgets, and contentFlags has its 64 bits
// all set. Code that fills such a record itself has to clear what it does not want.
TEST(ExportDxfParmDefaults, RecordWithoutDialog)
{
    const ExportDxfParm parm;
    EXPECT_EQ(parm.excelPictureSize, 250);
    EXPECT_EQ(parm.layoutByLiftDirection, 1);
    EXPECT_EQ(parm.contentFlags, ~uint64_t(0));
}

// A click passes several gates before the export starts: a ticked row, a folder that exists, and
// consent if planned files are already there. The test closes these gates one after another and
// watches that calls stops growing.
TEST_F(ExportDialog, DrawingExportAsksForTheFilesItWillWrite)
{
    auto floors = addFloors(3);
    floors[2]->stateFlags |= BaseObject::kRemoved;
    show();
    ::testsupport::TempDir dir;
    folderAnswer = dir.str();
    // The export writes names the naming function gives; the dialog asks about those.
    dialog->entries.plannedFiles = [](const ExportDxfParm& parm, uint32_t) {
        // The names are made from the record, so its folder and floors must be filled in before
        // this function is called.
        std::vector<std::string> files;
        for (FloorLayer* floor : parm.floors)
            files.push_back(parm.outputFolder + "/P_" + floor->floorRangeText() + "F.dxf");
        return files;
    };
    // A file named after the row text only is not what the export writes: no question.
    std::ofstream(dir.path() / (floors[0]->floorRangeText() + "F.dxf")) << "x";
    // The stream above is a temporary that closes at the end of its statement, so the file is on
    // disk before this click.
    clickWindow("plate_frame/export");
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 0);
    EXPECT_EQ(calls[0].parm->outputFolder, dir.str());
    // Only floors of visible ticked rows, held while the export runs.
    ASSERT_EQ(calls[0].parm->floors.size(), 2u);
    EXPECT_EQ(calls[0].parm->floors[0], floors[0].get());
    // The floor list carries plain pointers; floorHolds stands beside it with one entry for each
    // of the two floors.
    EXPECT_EQ(calls[0].parm->floorHolds.size(), 2u);

    // Two files the export will write exist: exactly one question; Cancel exports nothing.
    std::ofstream(dir.path() / ("P_" + floors[0]->floorRangeText() + "F.dxf")) << "x";
    std::ofstream(dir.path() / ("P_" + floors[1]->floorRangeText() + "F.dxf")) << "x";
    overwriteAnswer = false;
    // The planned names now exist on disk, so this click has to stop at the question.
    clickWindow("plate_frame/export");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions.back(), "警告:该文件已经存在，确定要覆盖？");
    EXPECT_EQ(calls.size(), 1u);
    overwriteAnswer = true;
    clickWindow("plate_frame/export");
    // Consent is not remembered: the same files lead to a second question on the next click.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(calls.size(), 2u);

    // Cancelled folder dialog or a path that is no folder: nothing.
    folderAnswer = (dir.path() / "missing").string();
    clickWindow("plate_frame/export");
    folderAnswer.clear();
    // An empty answer stands for a cancelled folder dialog.
    clickWindow("plate_frame/export");
    EXPECT_EQ(calls.size(), 2u);

    // No ticked row: no folder question at all.
    const int asked = folderQuestions;
    // Both rows are ticked at this point, so one click on select-all clears them.
    clickWindow("exportFile_selectall");
    ASSERT_FALSE(sel("exportFile_selectall"));
    clickWindow("plate_frame/export");
    // The rows are checked before the folder is asked for, so the user is not sent through a
    // dialog for nothing.
    EXPECT_EQ(folderQuestions, asked);
}

TEST_F(ExportDialog, KindButtonsStartTheirEntries)
{
    addFloors(2);
    show();
    ::testsupport::TempDir dir;
    folderAnswer = dir.str();
    const std::pair<int, const char*> pages[] = {{1, "BeamFrame/export"}, {2, "ColumnFrame/export"},
                                                 {3, "WallFrame/export"}, {5, "Stair/export"}};
    for (const auto& [kind, button] : pages) {
        // The kind is selected with a click first, so that the button pressed next belongs to the
        // visible page.
        clickWindow(("ExportTypeLayer/ExportTypeLayer_" + std::to_string(kind)).c_str());
        clickWindow(button);
        // back() on an empty vector is undefined, so the test must stop here if nothing was
        // started.
        ASSERT_FALSE(calls.empty()) << button;
        // calls is not cleared between the pages. A button that starts nothing leaves the previous
        // kind at the back, and the comparison fails because the four kinds differ.
        EXPECT_EQ(calls.back().kind, kind) << button;
    }
    // The plan page counts its drawings, not the rows.
    clickWindow("ExportTypeLayer/ExportTypeLayer_7");
    for (const char* name : {"mExportPM1", "mExportPM2", "mExportPM3", "mExportPM4", "mExportRbAssembly",
                             "mExportPMAssembly"})
        dialog->setSelected(("mExportPMLayer/mExportPmCountArrange/" + std::string(name)).c_str(), false);
    // The loop above unticked the six drawings while both floor rows stay ticked, so the next
    // click must leave this count as it is.
    const size_t before = calls.size();
    clickWindow("mExportPMLayer/export");
    EXPECT_EQ(calls.size(), before);
    dialog->setSelected("mExportPMLayer/mExportPmCountArrange/mExportRbAssembly", true);
    clickWindow("mExportPMLayer/export");
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().kind, 7);
    // Bit 36 belongs to the one drawing ticked here. The exact comparison also needs the other
    // content toggles to be off without having been cleared.
    EXPECT_EQ(calls.back().parm->contentFlags, uint64_t(1) << 36);

    // Excel: queued, run in the next frame with the options of the click.
    clickWindow("ExportTypeLayer/ExportTypeLayer_0");
    clickWindow("plate_frame/export2");
    EXPECT_EQ(calls.size(), before + 1);
    // The count in calls has not grown, so the click itself exported nothing and left one job
    // behind.
    ASSERT_EQ(deferred.size(), 1u);
    runDeferred();
    EXPECT_EQ(calls.back().entry, "excel");
    EXPECT_EQ(calls.back().parm->floors.size(), 2u);
    // CAM of walls.
    clickWindow("ExportTypeLayer/ExportTypeLayer_3");
    clickWindow("WallFrame/exportCAM");
    // No runDeferred() is needed before this check: unlike the Excel list, the CAM export starts
    // within the click.
    EXPECT_EQ(calls.back().entry, "wallCam");
    EXPECT_EQ(calls.back().parm->outputFolder, dir.str());
}

// The three content boxes are clicked first, then the option mask is built from a known state, and
// finally the floor numbers handed to the export are checked.
TEST_F(ExportDialog, IfcContentStaysExclusiveAndGivesTheMask)
{
    addFloors(3);
    show();
    clickWindow("ExportTypeLayer/ExportTypeLayer_4");
    const char* whole = "IFCFrame/Checkbox1";
    const char* precast = "IFCFrame/Checkbox2";
    const char* cast = "IFCFrame/Checkbox3";
    struct Step {
        const char* clicked;
        bool whole, precast, cast;
    };
    // The steps build on each other. The whole model excludes the two parts, the parts may be
    // combined, and one box stays ticked throughout. A click that would leave none ticked is
    // undone, as the first and the fifth step show.
    const Step steps[] = {
        {whole, true, false, false},    // cannot be unselected by a click
        {precast, false, true, false},  // precast replaces the whole model
        {cast, false, true, true},
        {precast, false, false, true},
        {cast, false, false, true},  // the last of the two stays
        {whole, true, false, false},
    };
    for (const Step& s : steps) {
        clickWindow(s.clicked);
        EXPECT_EQ(sel(whole), s.whole) << s.clicked;
        EXPECT_EQ(sel(precast), s.precast) << s.clicked;
        EXPECT_EQ(sel(cast), s.cast) << s.clicked;
    }
    // Precast, beam bars, column bodies, wall bars, both repeat bits.
    clickWindow(precast);
    // The boxes are cleared first because the clicks below toggle: a box already ticked in the
    // layout would otherwise be switched off.
    for (int i = 4; i <= 13; ++i)
        dialog->setSelected(("IFCFrame/Checkbox" + std::to_string(i)).c_str(), false);
    for (const char* box : {"IFCFrame/Checkbox5", "IFCFrame/Checkbox6", "IFCFrame/Checkbox11", "IFCFrame/Checkbox12",
                            "IFCFrame/Checkbox13"})
        clickWindow(box);
    dialog->setSelected("IFCFrame/Checkbox_2", true);
    dialog->setSelected("IFCFrame/Checkbox_6", true);
    // The exporter's fields are filled by this call, so it must follow the last change of a box.
    dialog->applyIfcOptions();
    // The six bits do not overlap and add up to 0x2015A. As the comparison is exact, a stray bit
    // from one of the boxes left unticked would fail it.
    EXPECT_EQ(dialog->ifcExporter->options, 0x2u | 0x40u | 0x100u | 0x20000u | 0x8u | 0x10u);
    EXPECT_EQ(dialog->ifcExporter->sectionLevel, 4);
    EXPECT_EQ(dialog->ifcExporter->arcLevel, 2);

    // The export gets the building's numbers of the ticked visible floors.
    objects->currentBuilding().floors[1]->stateFlags |= BaseObject::kRemoved;
    // The flag was set after the rows had been built. The refresh has to come before the export,
    // or the removed floor would still have its row.
    clickWindow("exportFile_refreshall");
    clickWindow("IFCFrame/export");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().entry, "ifc");
    // The numbers are places in the building, not row indices: with floor 1 removed the two rows
    // give 0 and 2, not 0 and 1.
    EXPECT_EQ(ifcFloors, (std::vector<int32_t>{0, 2}));
}

// The name is checked at the click, before something is queued or stored. A valid name is stored
// at once, while the upload itself waits for runDeferred().
TEST_F(ExportDialog, WebUploadQueuesAndReports)
{
    show();
    clickWindow("ExportTypeLayer/ExportTypeLayer_6");
    // The edit box is emptied explicitly, so the test does not depend on a name already standing
    // there.
    w("webBim/mProjectName")->setText("");
    clickWindow("webBim/mExportWebBim");
    EXPECT_EQ(questions, (std::vector<std::string>{"注意:请填入项目名称"}));
    EXPECT_TRUE(deferred.empty());
    EXPECT_EQ(objects->exportAuxText, "") << "nothing of the project changes without a name";
    w("webBim/mProjectName")->setText("Tower");
    clickWindow("webBim/mExportWebBim");
    // The name is already in the project before the queued upload runs.
    EXPECT_EQ(objects->exportText, "Tower");
    // The project's production status list, as the upload sends it.
    EXPECT_EQ(objects->exportAuxText, "下料,浇筑,运输,工地堆料,吊装完成,监理,验收");
    // The refused click left nothing behind, so this one job comes from the second click.
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_TRUE(calls.empty()) << "the upload runs one frame later";
    uploadResult = -5;
    runDeferred();
    EXPECT_EQ(calls.back().entry, "upload");
}

// A QR text keeps the address's own marks such as '?', '=' and '/', and writes other bytes in
// percent form: the three UTF-8 bytes of the Chinese character become %E6%A5%BC.
TEST(ExportWebText, QrTextAndPictureNames)
{
    EXPECT_EQ(GUI_Export::qrText("https://a.b/p?pid=1/2"), "https://a.b/p?pid=1/2");
    EXPECT_EQ(GUI_Export::qrText("http://楼.cn/x"), "http://%E6%A5%BC.cn/x");
    // The ending is compared without regard to case and, when missing, added rather than
    // exchanged: "qr.png" becomes "qr.png.jpg". An empty name gives just ".jpg".
    const std::pair<const char*, const char*> names[] = {
        {"qr", "qr.jpg"}, {"qr.JPG", "qr.JPG"}, {"qr.png", "qr.png.jpg"}, {"a.jpg", "a.jpg"}, {"", ".jpg"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(GUI_Export::jpgFileName(in), out) << in;
}

// Stored widgets are moved away from their layout state, the text is taken, and a second dialog
// has to produce the same text after applying it. Comparing texts covers the stored keys together
// without reading the widgets one by one.
TEST_F(ExportDialog, StoredOptionsComeBackInANewDialog)
{
    show();
    // Change every stored widget away from the layout's state.
    for (const ExportOptionKey& key : exportOptionKeys()) {
        switch (key.kind) {
        case ExportOptionKind::Toggle:
            // A radio button is left alone here, as it changes through its group and not by being
            // flipped.
            if (!dynamic_cast<CEGUI::RadioButton*>(dialog->toggle(key.windows.front())))
                dialog->setSelected(key.windows.front(), !dialog->selected(key.windows.front()));
            break;
        case ExportOptionKind::Choice:
            // The last window of a choice is its highest index. For mExportTypeBtn that is 7,
            // which the new dialog is asked about further down.
            dialog->setSelected(key.windows.back(), true);
            break;
        case ExportOptionKind::Combo: {
            auto* box = dynamic_cast<CEGUI::Combobox*>(w(key.windows.front()));
            ASSERT_NE(box, nullptr) << key.key;
            // The old selection is cleared first, so the last item is the one left selected. Its
            // index, count - 1, is the highest the store accepts.
            box->clearAllSelections();
            box->setItemSelectState(size_t(key.count - 1), true);
            break;
        }
        case ExportOptionKind::Digits:
            // "321" is made of digits and lies between 200 and 500, so the picture size box can
            // take it without clamping.
            w(key.windows.front())->setText("321");
            break;
        }
    }
    // Set after the loop, so this choice has a known state whatever the loop has left.
    dialog->setSelected("plate_frame/mPMDetail/HoleCentre", true);
    const std::string text = dialog->optionsText();
    EXPECT_EQ(text.find('\n'), std::string::npos);

    // A second dialog built while the first still exists starts from the layout and must not take
    // over the first one's state.
    GUI_Export fresh;
    ASSERT_NE(fresh.rootWindow(), nullptr);
    const std::string before = fresh.optionsText();
    // If both texts were equal already, the comparison after applying would prove nothing.
    EXPECT_NE(before, text);
    fresh.applyOptionsText(text);
    EXPECT_EQ(fresh.optionsText(), text);
    EXPECT_TRUE(fresh.selected("plate_frame/mPMDetail/HoleCentre"));
    EXPECT_TRUE(fresh.selected("ExportTypeLayer/ExportTypeLayer_7"));

    // Wrong types, out-of-range indices and broken text change nothing and never throw.
    GUI_Export other;
    // The untouched state is the yardstick for the whole loop. As the dialog is not reset in
    // between, a value that slips through also spoils the later comparisons.
    const std::string layoutState = other.optionsText();
    for (const char* bad :
         {"", "{", "[1,2]", "null", R"({"mExportTypeBtn":8})", R"({"mExportTypeBtn":-1})", R"({"mExportTypeBtn":"3"})",
          R"({"mExcelFonttype":3})", R"({"mExcelSharpLevel":1e9})", R"({"mTryRotate180":1})",
          R"({"mSplitPrecission":12})", R"({"mSplitPrecission":"12a"})", R"({"mExcelPictureSize_x":"99999999999"})",
          R"({"PlateDrawingMergeType":2})", R"({"mExportTypeBtn":true})", "\xff\xfe{"}) {
        EXPECT_NO_THROW(other.applyOptionsText(bad)) << bad;
        EXPECT_EQ(other.optionsText(), layoutState) << bad;
    }
}

// The dialog's text goes to a file, Python parses it and prints the number of keys followed by
// each key and its type. The expected output is built from exportOptionKeys(), so a lost key, an
// extra key or a changed type shows up.
TEST_F(ExportDialog, StoredTextReadByPython)
{
    show();
    const std::string text = dialog->optionsText();
    ::testsupport::TempDir dir;
    const auto file = dir.path() / "para.json";
    ::testsupport::writeFileBytes(file, text);
    // Python's own JSON reader: one object, every key of the store with its type.
    std::string script =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "assert isinstance(d,dict)\n"
        "print(len(d))\n"
        "for k in sorted(d): print(k, type(d[k]).__name__)\n";
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), "-c", script, file.string()}, &out), 0) << out;
    // The count is Python's first line, so the number of entries is compared along with their
    // names.
    std::string expected = std::to_string(exportOptionKeys().size()) + "\n";
    std::vector<std::string> lines;
    for (const ExportOptionKey& key : exportOptionKeys()) {
        // Choices and comboboxes are stored as an index, hence int. Digits stay text and arrive as
        // str.
        const char* type = key.kind == ExportOptionKind::Toggle   ? "bool"
                           : key.kind == ExportOptionKind::Digits ? "str"
                                                                  : "int";
        lines.push_back(std::string(key.key) + " " + type);
    }
    // Python sorts bare keys while these lines already carry the type. The order is still the
    // same, because the blank after a key sorts before letters, digits and underscores.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(out, expected);
    // The keys the dialog must keep, spelled as the stored files have them.
    for (const char* key : {"mExportTypeBtn", "(mExportIFC_CirCount_0", "mCableBoxAndWaterStorINDeferrentLayer_1",
                            "mPlateAreaVoumeIncludeHole", "mInstallPos", "mWebBimDetailType", "Export_ClassifyFloor"})
        EXPECT_NE(out.find(std::string(key) + " "), std::string::npos) << key;
    // These two names must not be stored. They are searched without the trailing blank used above,
    // so a longer key that contains one of them would fail as well.
    EXPECT_EQ(out.find("mCheckUseXls"), std::string::npos);
    EXPECT_EQ(out.find("mSpLabelThick"), std::string::npos);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// The tests of this group put an address into the global setting, call refreshWebPage() to rebuild
// the panel from it, and save the panel afterwards. They empty the setting at the end because it
// outlives the dialog.
class ExportQrPanel : public testsupport::ExportDialogFixture {};

TEST_F(ExportQrPanel, SavedPictureDecodesToTheAddress)
{
    show();
    ::testsupport::TempDir dir;
    const std::string shortAddress = "https://viewer.example/index.html?pid=7/42";
    // The hundred letters push the code to a larger size, and the Chinese character makes the
    // decoded text differ from the address as typed.
    const std::string longAddress = "https://viewer.example/index.html?pid=7/42&project=" + std::string(100, 'a') +
                                    "&楼=1";
    struct Case {
        std::string address;
        int minModules;
    };
    // Version 10 and up has 57 modules or more.
    const Case cases[] = {{shortAddress, 21}, {longAddress, 57}};
    // Starts at 0, which no real texture side equals, so the first round passes the comparison
    // below.
    int lastSide = 0;
    for (const Case& c : cases) {
        setGlobalSettingValue("WebViewerPlaceholderPage", c.address);
        dialog->refreshWebPage();
        // A QR code of version v has 17 + 4v modules a side: 21 for version 1, the smallest, and
        // 57 for version 10.
        ASSERT_GE(dialog->qrModules, c.minModules) << c.address;
        // A module takes four texture pixels, so 57 modules give a side of 228.
        EXPECT_EQ(dialog->qrTextureSide, 4 * dialog->qrModules);
        EXPECT_NE(dialog->qrTextureSide, lastSide) << "a longer address needs a new texture side";
        lastSide = dialog->qrTextureSide;
        // The name is passed without an ending and gets ".jpg"; the module count keeps the two
        // pictures apart.
        const std::string file = GUI_Export::jpgFileName((dir.path() / ("qr" + std::to_string(c.minModules))).string());
        ASSERT_TRUE(dialog->saveQrPicture(file));
        std::string decoded;
        ASSERT_EQ(::testsupport::runProgram({"zbarimg", "--raw", "-q", file}, &decoded), 0) << file;
        // zbarimg ends its output with a line break that is not part of the code's text.
        while (!decoded.empty() && (decoded.back() == '\n' || decoded.back() == '\r'))
            decoded.pop_back();
        // Compared with qrText() and not with the address, since the code holds the percent form.
        EXPECT_EQ(decoded, GUI_Export::qrText(c.address));
        std::string info;
        ASSERT_EQ(::testsupport::runProgram({"identify", "-format", "%m %w %h", file}, &info), 0);
        // The picture has the pixel size of the panel, not of the code's texture. The casts drop
        // fractions of a pixel.
        const CEGUI::Sizef panel = w("webBim/mRQImage_background")->getPixelSize();
        EXPECT_EQ(info, "JPEG " + std::to_string(int(panel.d_width)) + " " + std::to_string(int(panel.d_height)));
    }
    // The same address again keeps the side.
    dialog->refreshWebPage();
    // A refresh without a change of address must leave the texture side as it was.
    EXPECT_EQ(dialog->qrTextureSide, lastSide);
    // A folder that cannot be written: reported, not claimed.
    EXPECT_FALSE(dialog->saveQrPicture((dir.path() / "missing" / "qr.jpg").string()));
    setGlobalSettingValue("WebViewerPlaceholderPage", "");
}

// The preview shows the texture the model thumbnail was rendered into; without one it keeps its
// picture. The saved panel holds the preview where "mPreviewImage" stands, scaled to its window,
// beside a QR code that still decodes.
TEST_F(ExportQrPanel, PreviewShownAndSavedWithTheCode)
{
    show();
    // A 170 x 170 "rendering": white with a red square in its upper left quarter.
    auto texture = std::make_shared<VORN::NullTexture>(nullptr, "preview-test", "test", VORN::TEX_TYPE_2D, 170, 170, 1,
                                                       0, VORN::PF_BYTE_RGBA, VORN::TU_DYNAMIC, false, 0);
    {
        // Filling with 0xFF makes an opaque white picture of four bytes per pixel.
        std::vector<uint8_t> pixels(170 * 170 * 4, 0xFF);
        for (int y = 0; y < 85; ++y)
            for (int x = 0; x < 85; ++x) {
                // The offset is the row times 170 plus the column, times four bytes: x = 1, y = 1
                // starts at byte 684.
                uint8_t* p = &pixels[(size_t(y) * 170 + size_t(x)) * 4];
                // Clearing green and blue leaves red and alpha at 255.
                p[1] = p[2] = 0;
            }
        texture->getBuffer()->blitFromMemory(VORN::PixelBox(170, 170, 1, VORN::PF_BYTE_RGBA, pixels.data()));
    }
    int renders = 0;
    // The function below captures this variable by reference, so setting it to null later changes
    // what the next refresh gets.
    VORN::TexturePtr next = texture;
    dialog->entries.modelThumbnail = [&] {
        ++renders;
        return next;
    };
    setGlobalSettingValue("WebViewerPlaceholderPage", "https://viewer.example/index.html?pid=7/42");
    dialog->refreshWebPage();
    // One refresh asks for one rendering.
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(dialog->previewTexture, texture);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(dialog->readPreviewPixels(rgba, width, height));
    EXPECT_EQ(width, 170);
    EXPECT_EQ(height, 170);
    // The first pixel lies in the red square, so 255 followed by 0 shows that rows start at the
    // top and red comes first.
    EXPECT_EQ(rgba[0], 0xFF);
    EXPECT_EQ(rgba[1], 0);
    // No texture this time: the preview keeps the last one.
    next = nullptr;
    dialog->refreshWebPage();
    // The function was asked again and gave null, so the texture kept below is the earlier one.
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(dialog->previewTexture, texture);

    ::testsupport::TempDir dir;
    const std::string file = (dir.path() / "panel.jpg").string();
    ASSERT_TRUE(dialog->saveQrPicture(file));
    std::string decoded;
    ASSERT_EQ(::testsupport::runProgram({"zbarimg", "--raw", "-q", file}, &decoded), 0) << file;
    // find_last_not_of() finds the last character that is no line break. If there is none, npos +
    // 1 wraps to 0 and the text is empty instead of out of range.
    EXPECT_EQ(decoded.substr(0, decoded.find_last_not_of("\r\n") + 1), "https://viewer.example/index.html?pid=7/42");
    // Where the preview window stands: red in its upper left quarter, white in its lower right.
    CEGUI::Window* panel = w("webBim/mRQImage_background");
    CEGUI::Window* preview = w("webBim/mRQImage_background/mPreviewImage");
    const CEGUI::Sizef size = panel->getPixelSize();
    // A CEGUI position is a share of the parent plus an offset, so it needs the panel's size to
    // become pixels. The preview is a child of the panel, so the result is also its place in the
    // saved picture.
    const int left = int(CEGUI::CoordConverter::asAbsolute(preview->getXPosition(), size.d_width));
    const int top = int(CEGUI::CoordConverter::asAbsolute(preview->getYPosition(), size.d_height));
    // The width alone is used because the preview is sampled as a square.
    const int side = int(CEGUI::CoordConverter::asAbsolute(preview->getWidth(), size.d_width));
    // The two samples lie at a quarter and at three quarters of the side, in the middle of their
    // fields. That keeps them clear of the edges, where scaling and JPEG blur the colours.
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGB')\n"
        "l, t, s = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
        "print(im.getpixel((l + s // 4, t + s // 4)), im.getpixel((l + 3 * s // 4, t + 3 * s // 4)))\n";
    std::string colours;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), "-c", script, file, std::to_string(left),
                                         std::to_string(top), std::to_string(side)},
                                        &colours),
              0)
        << colours;
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    // Python prints two tuples such as (254, 0, 0) (255, 255, 255). A result of 6 means that the
    // six numbers were read and may be compared.
    ASSERT_EQ(std::sscanf(colours.c_str(), "(%d, %d, %d) (%d, %d, %d)", &r1, &g1, &b1, &r2, &g2, &b2), 6) << colours;
    // JPEG does not keep colours exactly, so the limits leave room on both sides.
    EXPECT_GT(r1, 200) << colours;
    EXPECT_LT(g1, 60) << colours;
    EXPECT_LT(b1, 60) << colours;
    // White needs its three channels high, so the smallest of them is tested.
    EXPECT_GT(std::min({r2, g2, b2}), 200) << colours;

    // With a project name the panel's label shows it, and the picture holds it there: dark ink
    // inside the label's rectangle, none without a name.
    CEGUI::Window* label = w("webBim/mRQImage_background/mLabel_ProjectName");
    const int labelLeft = int(CEGUI::CoordConverter::asAbsolute(label->getXPosition(), size.d_width));
    const int labelTop = int(CEGUI::CoordConverter::asAbsolute(label->getYPosition(), size.d_height));
    const int labelWidth = int(CEGUI::CoordConverter::asAbsolute(label->getWidth(), size.d_width));
    const int labelHeight = int(CEGUI::CoordConverter::asAbsolute(label->getHeight(), size.d_height));
    // The picture is turned to grey, and pixels darker than 100 of 255 inside the rectangle are
    // counted as ink.
    const std::string inkScript =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('L')\n"
        "l, t, w, h = (int(v) for v in sys.argv[2:6])\n"
        "print(sum(1 for x in range(l, l + w) for y in range(t, t + h) if im.getpixel((x, y)) < 100))\n";
    // EXPECT is used because ASSERT returns without a value, which a function returning int cannot
    // do. Output without a leading number counts as 0.
    const auto labelInk = [&](const std::string& picture) {
        std::string out;
        EXPECT_EQ(::testsupport::runProgram({::testsupport::debianPython(), "-c", inkScript, picture,
                                             std::to_string(labelLeft), std::to_string(labelTop),
                                             std::to_string(labelWidth), std::to_string(labelHeight)},
                                            &out),
                  0)
            << out;
        return std::atoi(out.c_str());
    };
    // This first picture is the baseline: with no ink in the rectangle, dark pixels found later
    // must come from the name.
    EXPECT_EQ(labelInk(file), 0) << "no project name, no text";
    ObjectManager::getSingleton().exportText = "示范工程";
    // The refresh carries the name from the project to the label, so it has to come before the
    // picture is saved.
    dialog->refreshWebPage();
    EXPECT_EQ(std::string(label->getText().c_str()), "示范工程");
    const std::string named = (dir.path() / "named.jpg").string();
    ASSERT_TRUE(dialog->saveQrPicture(named));
    // A lower limit is used because the exact number of dark pixels depends on how the font is
    // drawn.
    EXPECT_GT(labelInk(named), 20);
    // The name must not cover the code: zbarimg gives a non-zero exit code when it finds none.
    ASSERT_EQ(::testsupport::runProgram({"zbarimg", "--raw", "-q", named}, &decoded), 0) << named;
    // The object manager and the setting are shared beyond this test, so both are put back to
    // empty.
    ObjectManager::getSingleton().exportText.clear();
    setGlobalSettingValue("WebViewerPlaceholderPage", "");
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// These tests need the GUI but no ready dialog, as they build and destroy one themselves.
class ExportDialogFrame : public testsupport::GuiTestFixture {};

// Built like every dialog of the main window: its layout's root "export", hidden, its titles and
// the layout's size; docked and undocked, and gone with its windows.
TEST_F(ExportDialogFrame, RootTitlesSizeAndDocking)
{
    // The area and the owner are created outside the inner block, so they outlive the dialog and
    // can be looked at after it is gone.
    CEGUI::Window* area = make("DefaultWindow", 0, 0, 400, 400);
    GUI_Base owner;
    {
        GUI_Export dialog;
        CEGUI::Window* root = dialog.rootWindow();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(std::string(root->getName().c_str()), "export");
        EXPECT_FALSE(root->isVisible());
        EXPECT_EQ(dialog.caption, "导出");
        EXPECT_EQ(dialog.windowTitle, "导出");
        // The size is read from the offset part of the layout's dimensions, which is in pixels; a
        // share of the parent would not count.
        EXPECT_EQ(dialog.width, uint32_t(root->getWidth().d_offset));
        EXPECT_EQ(dialog.height, uint32_t(root->getHeight().d_offset));
        EXPECT_GT(dialog.width, 800u);
        EXPECT_EQ(dialog.makeWindowPositionKey(), "WINPOS_GUI_Export");
        // Every page hangs directly under the root with the slab page's area.
        for (CEGUI::Window* page : dialog.pages) {
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->getParent(), root);
            EXPECT_EQ(page->getArea(), dialog.child("plate_frame")->getArea());
        }
        dialog.attach(area, &owner);
        // Attaching moves the dialog's root window under the area; showing it is a separate step.
        EXPECT_EQ(root->getParent(), area);
        dialog.setVisible(true);
        EXPECT_TRUE(dialog.isVisible());
        dialog.setVisible(false);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The dialog was destroyed at the end of the block. It must have left its owner's list and
    // taken its window out of the area, or both would keep pointers to something that is gone.
    EXPECT_TRUE(owner.children().empty());
    EXPECT_EQ(area->getChildCount(), 0u);
}

}  // namespace
}  // namespace zel
