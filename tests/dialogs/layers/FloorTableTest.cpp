// The floor table, the floor and building edits, the axis grid of the manual method and the
// recognition button of the layer setting panel.
#include "LayerPanelsFixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "TestSupport.h"
#include "drawing/plan/FloorPlanGeometry.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "layout/ViewMatrices.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel::layerpaneltest {
namespace {

using FloorTable = LayerPanelsFixture;

// The label function is called without a panel, so this test needs no fixture. The number is start
// + first - 1. For a single storey below ground that reaches 0 or more it is raised by one: start
// -2 and position 3 give 0, shown as storey 1. Start 1, position 2 and count 3 give storeys 2 to
// 4.
TEST(FloorTableLabels, StoreyNumbersSkipStoreyZeroForSingleStoreys)
{
    struct Case {
        int start, first, count;
        const char* label;
    } cases[] = {
        {-2, 1, 1, "第-2层"}, {-2, 2, 1, "第-1层"}, {-2, 3, 1, "第1层"}, {1, 1, 1, "第1层"},
        {1, 2, 3, "第2层~第4层"}, {-1, 1, 3, "第-1层~第1层"},  // repeated floors are not raised past 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_LayerSetting::storeyLabel(c.start, c.first, c.count), c.label) << c.start << " " << c.first;
}

// Rows are matched to floors by position. When floors are added, moved or deleted, the texts are
// written anew into the existing rows and surplus rows are hidden. The test keeps the window of
// the third row to prove that it survives.
TEST_F(FloorTable, RowsFollowTheFloorsAndAreReusedNotRecreated)
{
    EXPECT_FALSE(w("floorLayer_Settings_frame/Label")->isVisible()) << "no floors, no total";
    // Starting at -2 with three single floors makes the labels cross from below to above ground,
    // so the skipped storey 0 shows in the table as well.
    objects.currentBuilding().firstStorey = -2;
    for (int i = 0; i < 3; ++i)
        panel->click(w("AddStandardLayer"));
    ASSERT_EQ(objects.currentBuilding().floors.size(), 3u);
    ASSERT_GE(panel->floorRows.size(), 3u);
    const char* labels[] = {"第-2层", "第-1层", "第1层"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(panel->floorRows[size_t(i)].storeyLabel->getText().c_str()), labels[i]);
    EXPECT_EQ(text("floorLayer_Settings_frame/Label"), "共3层");
    EXPECT_TRUE(w("floorLayer_Settings_frame/Label")->isVisible());
    // Kept for an identity check after the deletion; a row made again would have another address.
    CEGUI::Window* third = panel->floorRows[2].row;

    // Floor 0 of three storeys, then moved above floor 1: labels follow at once.
    objects.currentBuilding().firstStorey = 1;
    // This edit also refreshes the labels after the first storey was set directly in the record.
    // Floor 0 covers storeys 1 to 3, floor 1 starts at 4, and the total is 3 + 1 + 1 = 5.
    enter(panel->floorRows[0].countEdit, "3");
    EXPECT_EQ(std::string(panel->floorRows[0].storeyLabel->getText().c_str()), "第1层~第3层");
    EXPECT_EQ(std::string(panel->floorRows[1].storeyLabel->getText().c_str()), "第4层");
    EXPECT_EQ(text("floorLayer_Settings_frame/Label"), "共5层");
    // Up means higher in the building, which is a larger index. The three-storey floor moves to
    // row 1, so the single one becomes storey 1 and the moved one covers storeys 2 to 4.
    panel->click(panel->floorRows[0].upButton);
    EXPECT_EQ(std::string(panel->floorRows[0].storeyLabel->getText().c_str()), "第1层");
    EXPECT_EQ(std::string(panel->floorRows[1].storeyLabel->getText().c_str()), "第2层~第4层");

    // Deleting the middle floor keeps the last floor's texts on its row, now row 1.
    enter(panel->floorRows[2].heightEdit, "2.95");
    panel->click(panel->floorRows[1].deleteButton);
    ASSERT_EQ(objects.currentBuilding().floors.size(), 2u);
    EXPECT_EQ(std::string(panel->floorRows[1].heightEdit->getText().c_str()), "2.95");
    EXPECT_EQ(std::string(panel->floorRows[0].heightEdit->getText().c_str()), "3");
    EXPECT_FALSE(panel->floorRows[2].row->isVisible()) << "surplus rows are hidden";
    EXPECT_EQ(panel->floorRows[2].row, third) << "rows are kept, not made again";
    const size_t rows = panel->floorRows.size();
    // Adding a floor brings the table back to three floors. The hidden row is taken into use
    // again, so the number of rows does not grow.
    panel->click(w("AddStandardLayer"));
    EXPECT_EQ(panel->floorRows.size(), rows);
}

// Types values into the edit boxes and compares what the record stores with what the box shows
// afterwards. The two can differ: some values are limited in the record while the typed text
// stays, others are replaced in both.
TEST_F(FloorTable, EditsOfTheBuildingAndFloorValues)
{
    auto floor = addFloor();
    panel->refresh();
    BuildingRecord& building = objects.currentBuilding();
    struct BeamCase {
        const char* typed;
        float stored;
        const char* shown;
    } beams[] = {{"1500", 1.0f, "1500"}, {"30", 0.05f, "30"}, {"1..2", 0.8f, "800"}, {"650", 0.65f, "650"}};
    // Typed in millimetres and stored in metres. 1500 is limited to 1.0 and 30 is raised to 0.05,
    // with the text left as typed. "1..2" is not a number, so the default 0.8 is stored and shown
    // as 800.
    for (const BeamCase& c : beams) {
        enter(w("EditBoxBeamMaxWidth"), c.typed);
        EXPECT_FLOAT_EQ(building.beamPairWidth, c.stored) << c.typed;
        EXPECT_EQ(text("EditBoxBeamMaxWidth"), c.shown) << c.typed;
    }
    // A negative level is valid here. A lone sign holds no number and gives 0, which is also
    // written back into the box.
    enter(w("EditBoxMaxLayerInitElevation"), "-1.5");
    EXPECT_FLOAT_EQ(building.baseLevel, -1.5f);
    enter(w("EditBoxMaxLayerInitElevation"), "+");
    EXPECT_FLOAT_EQ(building.baseLevel, 0.0f);
    EXPECT_EQ(text("EditBoxMaxLayerInitElevation"), "0");
    // A lone minus sign, "0" and junk all give storey 2 (not the default 1), as before.
    for (const char* typed : {"-", "0"}) {
        // Reset before each text, since otherwise the 2 stored by the first pass would let the
        // second pass without any effect of its own.
        building.firstStorey = 1;
        enter(w("EditBoxMaxLayerInitIndex"), typed);
        EXPECT_EQ(building.firstStorey, 2) << typed;
    }
    enter(w("EditBoxMaxLayerInitIndex"), "-3");
    EXPECT_EQ(building.firstStorey, -3);

    struct CountCase {
        const char* typed;
        int stored;
        const char* shown;
        bool repeated;
    } counts[] = {{"31", 1, "1", false}, {"30", 30, "30", true}, {"0", 1, "1", false}, {"2", 2, "2", true}};
    // 30 is the largest count accepted. The "0" comes after the accepted 30 on purpose: it must
    // give 1 and not fall back to the previous count. A floor counts as repeated from two storeys
    // on.
    for (const CountCase& c : counts) {
        enter(panel->floorRows[0].countEdit, c.typed);
        EXPECT_EQ(floor->storeyCount, c.stored) << c.typed;
        EXPECT_EQ(std::string(panel->floorRows[0].countEdit->getText().c_str()), c.shown) << c.typed;
        EXPECT_EQ(panel->floorRows[0].repeated, c.repeated) << c.typed;
    }
    // Heights: above 30 stores 3; 0 and an emptied box keep the old height and show it again.
    struct HeightCase {
        const char* typed;
        float stored;
        const char* shown;
    } heights[] = {{"2.8", 2.8f, "2.8"}, {"45", 3.0f, "3"}, {"3.3", 3.3f, "3.3"}, {"0", 3.3f, "3.3"},
                   {"", 3.3f, "3.3"},   {".", 3.3f, "3.3"}};
    // The order of the cases matters. 3.3 is stored just before the refused inputs, so keeping the
    // old height can be told apart from falling back to the default 3.
    for (const HeightCase& c : heights) {
        enter(panel->floorRows[0].heightEdit, c.typed);
        EXPECT_FLOAT_EQ(floor->storeyHeight, c.stored) << c.typed;
        EXPECT_EQ(std::string(panel->floorRows[0].heightEdit->getText().c_str()), c.shown) << c.typed;
    }
}

// Height, drawing range and base point are changed in turn, and after each one the undo stack must
// report unsaved changes. The state is marked as saved before each edit, so a change left over
// from the previous one cannot satisfy the check.
TEST_F(FloorTable, EditsWithoutUndoRecordsStillCountAsChanges)
{
    auto floor = addFloor();
    panel->refresh();
    undo.markSaved();
    enter(panel->floorRows[0].heightEdit, "2.9");
    EXPECT_TRUE(undo.hasUnsavedChanges()) << "the close question and the auto-save see the edit";
    undo.markSaved();
    panel->click(panel->floorRows[0].rangeButton);
    // The range button only starts mode 22. The range itself comes with the box pick that follows,
    // which also turns on the image in the row.
    EXPECT_EQ(panel->assignMode, 22);
    panel->pickRay(planBox(0, 0, 20, 10));
    EXPECT_TRUE(floor->drawingRangeSet);
    EXPECT_TRUE(undo.hasUnsavedChanges());
    EXPECT_TRUE(panel->floorRows[0].rangeImage->isVisible());
    undo.markSaved();
    panel->click(panel->floorRows[0].basePointButton);
    // Picking a base point takes two steps: the button puts the panel in pick state 1 and the main
    // window in point input, then the picked point is stored and the state returns to 0.
    EXPECT_EQ(panel->pickState, 1);
    EXPECT_EQ(main->mode, GUI_Main::kModePointInput);
    panel->pickPoint(VORN::Vector3(1, 0, 2));
    EXPECT_TRUE(undo.hasUnsavedChanges());
    EXPECT_TRUE(floor->basePointProvisional);
    EXPECT_EQ(floor->basePoint, VORN::Vector3(1, 0, 2));
    EXPECT_EQ(panel->pickState, 0);
    EXPECT_TRUE(panel->floorRows[0].basePointImage->isVisible());
}

// Floor b starts with a confirmed base point and floor a with none. Picking a point by hand for a
// sets its provisional flag and clears the confirmed flag of b, although b was not the floor being
// edited. The row images must follow both changes.
TEST_F(FloorTable, AManualBasePointWithdrawsTheAutomaticOnes)
{
    auto a = addFloor();
    auto b = addFloor();
    b->basePointConfirmed = true;
    panel->refresh();
    EXPECT_TRUE(panel->floorRows[1].basePointImage->isVisible());
    panel->click(panel->floorRows[0].basePointButton);
    panel->pickPoint(VORN::Vector3(3, 0, 4));
    EXPECT_TRUE(a->basePointProvisional);
    EXPECT_FALSE(b->basePointConfirmed);
    EXPECT_FALSE(panel->floorRows[1].basePointImage->isVisible());
    EXPECT_TRUE(panel->floorRows[0].basePointImage->isVisible());
}

// Recognition needs beams, columns or precast walls to carry them, and a floor with both a base
// point and a drawing range. After the two enabled cases, each row takes away a single
// requirement, except the one without a floor, where base point and range have no meaning.
TEST_F(FloorTable, TheRecognitionButtonNeedsBeamsWithColumnsOrWallsAndReadyFloors)
{
    auto beam = entity("BEAM");
    auto column = entity("COL", 3);
    auto wall = entity("WALL", 6);
    struct Case {
        bool beams, columns, precastWalls, floor, basePoint, range, enabled;
    } cases[] = {
        {true, true, false, true, true, true, true},   {true, false, true, true, true, true, true},
        {true, false, false, true, true, true, false}, {false, true, false, true, true, true, false},
        {true, true, false, false, false, false, false}, {true, true, false, true, false, true, false},
        {true, true, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Empties the assignments but leaves the entities usable, so the same beam, column and
        // wall can be assigned again in the next case.
        drawing->resetCategories();
        if (c.beams)
            drawing->entityCategory(1).push_back(beam);
        if (c.columns)
            drawing->entityCategory(0).push_back(column);
        if (c.precastWalls)
            drawing->entityCategory(8).push_back(wall);
        // The floor is made anew for each case, since flags set in an earlier case would otherwise
        // carry over.
        objects.currentBuilding().floors.clear();
        if (c.floor) {
            auto f = addFloor();
            // A provisional base point is sufficient; the confirmed flag is not set in any of the
            // cases.
            f->basePointProvisional = c.basePoint;
            f->drawingRangeSet = c.range;
        }
        panel->updateCreateModelButton();
        // The streamed flags print as a row of ones and zeros in the order of the struct's fields,
        // which identifies the failing case.
        EXPECT_EQ(!w("ButtonSeach")->isDisabled(), c.enabled)
            << c.beams << c.columns << c.precastWalls << c.floor << c.basePoint << c.range;
    }
    // Columns in the detail drawing do not count: the button looks at the structure drawing.
    drawing->resetCategories();
    // Slot 1 holds the detail drawing, while the cases above filled the structure drawing.
    objects.referenceGraphs[1]->entityCategory(0).push_back(column);
    objects.referenceGraphs[1]->entityCategory(1).push_back(beam);
    panel->updateCreateModelButton();
    EXPECT_TRUE(w("ButtonSeach")->isDisabled());
}

// Two floors hold results, so a question asked per floor would show up as two boxes. The answer No
// is prepared before the click, because the box is answered during it.
TEST_F(FloorTable, RecognitionAsksOnceBeforeOverwritingResults)
{
    auto a = addFloor();
    auto b = addFloor();
    for (auto& f : {a, b})
        f->search->createResult(3);
    boxes.answers = {os::MessageBoxAnswer::No};
    panel->click(w("ButtonSeach"));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "搜索数据已存在,您确定要覆盖吗?");
    EXPECT_EQ(boxes.asked[0].caption, "提示");
}

// Row 0 is there from the start and stands for the first axis line, so the labels checked begin at
// row 1. Letters run A to Z and then a to z: row 26 is "Z", row 27 "a" and row 52 "z". Numbered
// rows have no such end.
TEST_F(FloorTable, AxisRowsAreLetteredAndNumberedAndTheGridNeedsBothDirections)
{
    panel->selectMethod(1);
    for (int i = 0; i < 52; ++i)
        ASSERT_TRUE(panel->addAxisRowX()) << i;
    EXPECT_EQ(std::string(panel->axisRowsX[1].labelEdit->getText().c_str()), "A");
    EXPECT_EQ(std::string(panel->axisRowsX[26].labelEdit->getText().c_str()), "Z");
    EXPECT_EQ(std::string(panel->axisRowsX[27].labelEdit->getText().c_str()), "a");
    EXPECT_EQ(std::string(panel->axisRowsX[52].labelEdit->getText().c_str()), "z");
    console.clear();
    panel->click(w("ButtonAddAxisX"));
    // 53 rows are row 0 and the 52 lettered ones, the same number as before the click.
    EXPECT_EQ(panel->axisRowsX.size(), 53u) << "the 53rd label is refused";
    EXPECT_EQ(consoleTexts().back(), "可添加的轴线数量已达到上限！");
    // Counted from 0, "A" is 0, "Z" 25, "a" 26, "y" 50 and "z" 51. Five steps on from "y" give 55,
    // past the last letter, so the result is empty.
    EXPECT_EQ(GUI_LayerSetting::nextAxisLetter('y', 5), "") << "index 55";

    // Counts past the alphabet renumber every later row "z".
    enter(panel->axisRowsX[50].countEdit, "9");
    EXPECT_EQ(std::string(panel->axisRowsX[51].labelEdit->getText().c_str()), "z");
    EXPECT_EQ(std::string(panel->axisRowsX[52].labelEdit->getText().c_str()), "z");
    // A count below one is replaced by 1, so a row always stands for at least one axis.
    enter(panel->axisRowsX[1].countEdit, "0");
    EXPECT_EQ(std::string(panel->axisRowsX[1].countEdit->getText().c_str()), "1");

    // Deleting row 1 makes the old row 2 the first, relabelled "A".
    CEGUI::Window* second = panel->axisRowsX[2].row;
    panel->click(panel->axisRowsX[1].deleteButton);
    EXPECT_EQ(panel->axisRowsX[1].row, second);
    EXPECT_EQ(std::string(panel->axisRowsX[1].labelEdit->getText().c_str()), "A");

    // With a floor present, the missing Y rows are the one thing left to refuse, although the
    // message names both axes and floors.
    addFloor();
    console.clear();
    panel->click(w("ButtonOK"));
    EXPECT_EQ(consoleTexts().back(), "请先添加轴线和标准层！") << "no Y rows";
    panel->addAxisRowY();
    panel->addAxisRowY();
    EXPECT_EQ(std::string(panel->axisRowsY[2].labelEdit->getText().c_str()), "2");
    // Three axes in row 1 take the numbers 1, 2 and 3, so the next row starts at 4.
    enter(panel->axisRowsY[1].countEdit, "3");
    EXPECT_EQ(std::string(panel->axisRowsY[2].labelEdit->getText().c_str()), "4");
}

// Builds a small grid from the axis rows and checks it twice: by the bounding box of the floor's
// reference drawing, in metres, and by the exported plan, in millimetres. A spacing is counted
// from the previous axis, so positions add up along the rows.
TEST_F(FloorTable, TheAxisGridLengthsAreRunningSumsOfCountTimesSpacing)
{
    panel->selectMethod(1);
    auto floor = addFloor();
    panel->addAxisRowX();
    panel->addAxisRowX();
    // Two spacings of 6000 and one of 4500 put the lettered axes at 0, 6000, 12000 and 16500. The
    // 0 belongs to the row that exists from the start.
    enter(panel->axisRowsX[1].countEdit, "2");
    enter(panel->axisRowsX[1].spacingEdit, "6000");
    enter(panel->axisRowsX[2].spacingEdit, "4500");
    panel->addAxisRowY();
    enter(panel->axisRowsY[1].spacingEdit, "7200");
    ASSERT_TRUE(panel->applyAxisGrid());
    // Applying the grid also moves the work phase on to 2.
    EXPECT_EQ(graphics.workPhase, 2);
    ASSERT_TRUE(floor->mainReferenceDrawing);
    // Lettered axes run along x, SY = 8 + 7.2 long; numbered ones along z, SX = 8 + 2 x 6 + 4.5
    // long; the label circles lie beyond the ends.
    const VORN::Aabb box = floor->mainReferenceDrawing->boundingBox();
    ASSERT_FALSE(box.isNull());
    const VORN::Vector3 size = box.getMaximum() - box.getMinimum();
    // The line length is the lower bound, with a millimetre allowed for rounding. The extra 4 m
    // leaves room for the label circles at the ends without fixing their exact position.
    EXPECT_GE(size.x, 15.2f - 1e-3f);
    EXPECT_LT(size.x, 15.2f + 4.0f);
    EXPECT_GE(size.z, 24.5f - 1e-3f);
    EXPECT_LT(size.z, 24.5f + 4.0f);
    EXPECT_FALSE(drawing->entityLayerMap.empty()) << "the axes are copied into the current drawing";

    // The floor's plan drawing with its axis net, read back by ezdxf: the axis lines at the
    // running sums (plan z = -y in the drawing), A-D across and 1-2 along, each with its bubble
    // (radius 0.8 m) through the line's start and its label inside the bubble.
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.path() / "axes.dxf";
    {
        DXF_IO document;
        ASSERT_TRUE(document.newDocument(file.string(), false));
        const VORN::Matrix4 view = makeViewMatrix(viewRotationForKind(1), VORN::Vector3::ZERO, VORN::Vector2(0, 0), 0, true);
        drawPlanGeometry(nullptr, document, *floor, view, view, kPlanReferenceAndPanels | kPlanAxisNet);
        ASSERT_TRUE(document.save()) << document.lastError();
    }
    std::string out;
    // The script's output is collected in out and printed with a failure, so an error in the
    // script can be read in the test report.
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/layers/axis_plan_check.py",
                                       file.string()},
                                      &out),
              0)
        << out;
    std::vector<std::vector<double>> lines, bubbles;
    std::vector<std::pair<std::string, std::vector<double>>> labels;
    std::istringstream in(out);
    // Each output line is split at tabs. The first field names the kind of line, and the number of
    // fields tells the records apart.
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream ls(line);
        for (std::string field; std::getline(ls, field, '\t');)
            f.push_back(field);
        std::vector<double> values;
        // In a label line the second field is text, so conversion starts after it; std::stod would
        // throw on "A". In other lines the numbers start right after the kind.
        for (size_t i = f.size() > 1 && f[0] == "label" ? 2 : 1; i < f.size(); ++i)
            values.push_back(std::stod(f[i]));
        if (f.size() == 2 && f[0] == "audit")
            EXPECT_EQ(f[1], "0") << out;
        else if (f.size() == 7 && f[0] == "axis" && f[1] == "0")
            lines.emplace_back(values.begin() + 2, values.end());
        else if (f.size() == 11 && f[0] == "axis" && f[1] == "1")
            bubbles.emplace_back(values.begin() + 2, values.end());
        else if (f.size() == 5 && f[0] == "label")
            labels.emplace_back(f[1], values);
    }
    // The lines reach 4000 beyond the outer axes on both sides. Lettered ones run from -4000 to
    // 7200 + 4000 = 11200, numbered ones from -4000 to 16500 + 4000 = 20500.
    struct Axis {
        const char* label;
        double x0, y0, x1, y1;
    } expected[] = {
        {"A", -4000, 0, 11200, 0},         {"B", -4000, 6000, 11200, 6000}, {"C", -4000, 12000, 11200, 12000},
        {"D", -4000, 16500, 11200, 16500}, {"1", 0, -4000, 0, 20500},       {"2", 7200, -4000, 7200, 20500},
    };
    // Comparing the counts first makes a surplus or doubled axis fail too; the search below would
    // only notice a missing one.
    ASSERT_EQ(lines.size(), std::size(expected)) << out;
    ASSERT_EQ(bubbles.size(), std::size(expected)) << out;
    ASSERT_EQ(labels.size(), std::size(expected)) << out;
    auto near = [](double a, double b) { return std::abs(a - b) < 0.5; };
    for (const Axis& a : expected) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return near(l[0], a.x0) && near(l[1], a.y0) && near(l[2], a.x1) && near(l[3], a.y1);
        })) << a.label << "\n" << out;
        // A bubble is matched to its axis by its first point, which must coincide with the start
        // of the line.
        const auto bubble = std::find_if(bubbles.begin(), bubbles.end(),
                                         [&](const auto& b) { return near(b[0], a.x0) && near(b[1], a.y0); });
        ASSERT_NE(bubble, bubbles.end()) << a.label << "\n" << out;
        // The mean of the four points gives the centre. Its distance from the line's start must be
        // the radius, 800, which places the start on the circle and not at its centre.
        const double cx = ((*bubble)[0] + (*bubble)[2] + (*bubble)[4] + (*bubble)[6]) / 4;
        const double cy = ((*bubble)[1] + (*bubble)[3] + (*bubble)[5] + (*bubble)[7]) / 4;
        EXPECT_NEAR(std::hypot(cx - a.x0, cy - a.y0), 800, 0.5) << a.label;
        const auto label = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == a.label; });
        ASSERT_NE(label, labels.end()) << a.label << "\n" << out;
        // Less than a radius from the centre means the label's position lies inside the circle;
        // the exact spot is left open.
        EXPECT_LT(std::hypot(label->second[0] - cx, label->second[1] - cy), 800) << a.label << "\n" << out;
    }
}

}  // namespace
}  // namespace zel::layerpaneltest

namespace zel::layerpaneltest {
namespace {

// The validation pattern demands at least one digit, so an empty text does not match it. The box
// must still accept being emptied, since otherwise a single digit could not be deleted to type
// another. Real key input is used, because setting the text in code would not show what a typing
// user meets.
TEST_F(FloorTable, AStoreyCountBoxCanBeEmptiedWhileTyping)
{
    addFloor();
    panel->refresh();
    auto* box = dynamic_cast<CEGUI::Editbox*>(panel->floorRows[0].countEdit);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->getValidationString().c_str()), "[1-9]+[0-9]*");
    box->activate();
    // Backspace removes the character before the caret, so the caret has to stand behind the "1".
    box->setCaretIndex(box->getText().length());
    window->input().injectKeyDown(CEGUI::Key::Backspace);
    window->input().injectKeyUp(CEGUI::Key::Backspace);
    EXPECT_EQ(std::string(box->getText().c_str()), "") << "the validator lets the box be emptied";
    window->input().injectChar('7');
    EXPECT_EQ(std::string(box->getText().c_str()), "7");
}

}  // namespace
}  // namespace zel::layerpaneltest
