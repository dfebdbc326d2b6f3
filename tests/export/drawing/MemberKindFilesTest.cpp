// The drawing export of walls, beams, columns and stairs, each through its entry (without a worker
// pool, everything on this thread): the floor file and the overview are written and read back by
// ezdxf audit-clean, the floor's key plan block is defined, the marker block
// "beam_detlgenf" stands in beam and column files only, the console ends with the success line,
// and the member is unchanged by the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "../../column/bars/ColumnStackFixture.h"
#include "../../drawing/beam/WorkedBeam.h"
#include "../../drawing/column/ColumnBarDigest.h"
#include "../../drawing/stair/StairSheetFixtures.h"
#include "../../drawing/wall/WallTestWalls.h"
#include "DrawingFacts.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "os/MessageBox.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

using drawingtest::DrawingFacts;
using drawingtest::readDrawing;

using Entry = int (*)(BuildingRecord&, std::shared_ptr<ExportDxfParm>);

struct KindRun {
    uint32_t typeFlag;
    Entry entry;
    std::string suffix;
    bool markerBlock;
};

// Exports the floor's members of one kind into a fresh folder and checks both files.
void exportAndCheck(BuildingRecord& building, FloorLayer& floor, const KindRun& run,
                    const std::function<std::string()>& digest)
{
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    boxes.answers.assign(4, os::MessageBoxAnswer::Yes);  // a numbering question goes on
    os::setMessageBoxBackend(&boxes);
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {&floor};
    // The preparation's refresh (bar statistics, drawing data) is the member's own update; after
    // it the export only reads.
    refreshExportMembers(floor, run.typeFlag);
    const std::string before = digest();
    ASSERT_EQ(run.entry(building, parm), 0) << (console.lines.empty() ? "" : console.lines.back().text);
    os::setMessageBoxBackend(nullptr);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "全部文件导出成功 , 文件位于 \"" + dir.str() + "\" 中。");
    EXPECT_EQ(digest(), before);

    const std::string stem = "VAZozoruz" + run.suffix;
    const fs::path floorFile =
        dir.path() / (stem + "_" + std::to_string(floor.startFloorNumber()) + "F.dxf");
    const fs::path overview = dir.path() / (stem + "_Bom表.dxf");
    for (const fs::path& file : {floorFile, overview}) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(fs::exists(file));
        const DrawingFacts facts = readDrawing(file);
        ASSERT_FALSE(facts.all("audit").empty()) << facts.raw.substr(0, 2000);
        EXPECT_EQ(facts.all("audit")[0], (std::vector<std::string>{"0", "0"}))
            << ::testing::PrintToString(facts.all("auditmessage"));
    }
    const DrawingFacts facts = readDrawing(floorFile);
    bool plan = false, marker = false;
    for (const auto& block : facts.all("block")) {
        if (block.size() >= 3 && block[0] == "FloorPlan-" + std::to_string(floor.floorId)) {
            plan = true;
            EXPECT_NE(("," + block[2] + ",").find(",PC-方位指示,"), std::string::npos) << block[2];
        }
        marker |= !block.empty() && block[0] == "beam_detlgenf";
    }
    EXPECT_TRUE(plan);
    EXPECT_EQ(marker, run.markerBlock);
    // The member's sheet is there: its frame inserts the built-in title block.
    int frames = 0;
    for (const auto& insert : facts.all("insert"))
        frames += insert.size() >= 2 && insert[0] == "tz_template" && insert[1] == "PC-图框";
    for (const auto& insert : facts.all("blockinsert"))
        frames += insert.size() >= 3 && insert[1] == "tz_template" && insert[2] == "PC-图框";
    EXPECT_GE(frames, 1) << facts.raw.substr(0, 4000);
}

TEST(MemberKindFiles, Walls)
{
    LayoutManager layouts;
    BuildingRecord building;
    auto floor = building.addFloor(1);
    auto wall = walltest::windowWall(true);
    wall->name = "W1";
    floor->addChild(wall);
    exportAndCheck(building, *floor, {kExportWalls, exportWallDrawings, "-墙", false}, [&] { return walltest::wallDigest(*wall); });
}

TEST(MemberKindFiles, Stairs)
{
    LayoutManager layouts;
    BuildingRecord building;
    auto floor = building.addFloor(1);
    stairsheet::FlightFixture fixture = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Plain);
    floor->addChild(fixture.stair);
    fixture.flight->prepareDrawingData();
    exportAndCheck(building, *floor, {kExportStairs, exportStairDrawings, "-楼梯", false}, [&] {
        std::ostringstream out;
        for (double v : stairsheet::barGroupState(*fixture.flight))
            out << v << ",";
        return out.str();
    });
}

TEST(MemberKindFiles, Beams)
{
    LayoutManager layouts;
    test::beam::BeamFloor f;
    auto beam = test::beam::plainSheetBeam(f);
    BuildingRecord building;
    building.floors.push_back(f.floor);
    exportAndCheck(building, *f.floor, {kExportBeams, exportBeamDrawings, "-梁", true}, [&] { return test::beam::sheetBeamDigest(*beam); });
}

// Without layouts of the kind the preparation makes one: the sheet of the default paper, its
// built-in frame and the kind's scale (beams 30 on A1, else 40; walls, stairs 40), the kind's
// layout class, the drawing area by the sheet (walls twice as wide).
TEST(MemberKindFiles, DefaultLayoutsBySheetAndKind)
{
    struct Sheet {
        int32_t paper;
        const char* name;
        const char* frame;
        float height, width;
    };
    const Sheet sheets[] = {{0, "a3", "default_A3", 0.32f, 0.394f},
                            {1, "a2", "default_A2", 0.42f, 0.594f},
                            {2, "a1", "default_A1", 0.62f, 0.794f}};
    struct Kind {
        uint32_t typeFlag;
        float scales[3];
        bool (*isItsClass)(const LayoutSet_Base&);
    };
    const Kind kinds[] = {
        {kExportBeams, {40, 40, 30}, [](const LayoutSet_Base& l) { return dynamic_cast<const LayoutSet_Beam*>(&l) != nullptr; }},
        {kExportWalls, {40, 40, 40}, [](const LayoutSet_Base& l) { return dynamic_cast<const LayoutSet_WallOutFrame*>(&l) != nullptr; }},
        {kExportStairs, {40, 40, 40}, [](const LayoutSet_Base& l) { return dynamic_cast<const LayoutSet_SubStair*>(&l) != nullptr; }},
    };
    test::beam::BeamFloor f;
    test::beam::plainSheetBeam(f);
    auto wall = walltest::windowWall(true);
    wall->name = "W1";
    f.floor->addChild(wall);
    stairsheet::FlightFixture stair = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Plain);
    stair.stair->setPosition(VORN::Vector3(20, 0, 0), false, false);
    f.floor->addChild(stair.stair);
    BuildingRecord building;
    building.floors.push_back(f.floor);
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {f.floor.get()};
    for (const Kind& kind : kinds)
        for (size_t k = 0; k < 3; ++k) {
            const Sheet& sheet = sheets[k];
            SCOPED_TRACE(std::to_string(kind.typeFlag) + " " + sheet.name);
            LayoutManager layouts;
            layouts.defaultPaper = sheet.paper;
            DrawingExportPreparation out;
            ASSERT_EQ(prepareDrawingExport(building, parm, kind.typeFlag, out, false), kPrepareOk);
            ASSERT_EQ(out.layouts.size(), 1u);
            const LayoutSet_Base& layout = *out.layouts[0];
            EXPECT_TRUE(kind.isItsClass(layout));
            EXPECT_EQ(layout.name, sheet.name);
            EXPECT_EQ(layout.frameName, sheet.frame);
            EXPECT_EQ(layout.scale, kind.scales[k]);
            const auto made = makeDefaultLayout(kind.typeFlag, sheet.name, kind.scales[k]);
            const float wide = kind.typeFlag == kExportWalls ? 2.0f : 1.0f;
            // The sheet in model units: the drawing area times the scale.
            EXPECT_NEAR(layoutRectWidth(made->sheetRect) / kind.scales[k], sheet.width * wide, 1e-5f);
            EXPECT_NEAR(layoutRectHeight(made->sheetRect) / kind.scales[k], sheet.height, 1e-5f);
        }
}

// The beam overview's material list: every beam of the floor, in sort-number order (a name that
// is not a number sorts first, a beam without a name by its number), in the overview list and in
// the floor's list; the rows of each beam under its name cell, read back by position.
TEST(MemberKindFiles, BeamMaterialListsEveryBeamBySortNumber)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
    os::setMessageBoxBackend(&boxes);
    test::beam::BeamFloor f;
    test::beam::defineBeamType("B-test");
    const std::vector<std::string> names = {"12", "3", "A1", ""};
    for (size_t i = 0; i < names.size(); ++i) {
        auto beam = f.beam(0, 2.0f * float(i), 6, 2.0f * float(i) + 0.3f);
        ASSERT_TRUE(beam);
        beam->regenerate();
        beam->name = names[i];
        beam->verbatimName = 1;
        beam->number = 7;
    }
    BuildingRecord building;
    building.floors.push_back(f.floor);
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {f.floor.get()};
    ASSERT_EQ(exportBeamDrawings(building, parm), 0) << (console.lines.empty() ? "" : console.lines.back().text);
    os::setMessageBoxBackend(nullptr);
    EXPECT_EQ(console.lines.back().text, "全部文件导出成功 , 文件位于 \"" + dir.str() + "\" 中。");

    const DrawingFacts facts = readDrawing(dir.path() / "VAZozoruz-梁_Bom表.dxf");
    ASSERT_TRUE(facts.auditClean()) << ::testing::PrintToString(facts.all("auditmessage"));
    struct Text {
        double x, y;
        std::string text;
    };
    std::vector<Text> texts;
    for (const auto& m : facts.all("mtext"))
        if (m.size() >= 5)
            texts.push_back({std::stod(m[1]), std::stod(m[2]), m[4]});
    const auto find = [&](const std::string& text) {
        std::vector<Text> out;
        for (const Text& t : texts)
            if (t.text == text)
                out.push_back(t);
        std::sort(out.begin(), out.end(), [](const Text& a, const Text& b) { return a.y > b.y; });
        return out;
    };
    // The two lists, the overview's above the floor's; each has its own title.
    ASSERT_EQ(find("构件配料单导出").size(), 1u);
    ASSERT_EQ(find("构件配料单导出(第" + f.floor->floorRangeText() + "层)").size(), 1u);
    const std::vector<Text> headers = find("构件名称");
    ASSERT_EQ(headers.size(), 2u);
    const std::vector<Text> marks = find("编号");
    ASSERT_EQ(marks.size(), 2u);
    for (size_t list = 0; list < 2; ++list) {
        SCOPED_TRACE(list == 0 ? "overview list" : "floor list");
        const double top = headers[list].y, bottom = list == 0 ? headers[1].y : -1e12;
        // The name column, top to bottom.
        std::vector<Text> column;
        for (const Text& t : texts)
            if (std::abs(t.x - headers[list].x) < 1.0 && t.y < top && t.y > bottom)
                column.push_back(t);
        std::sort(column.begin(), column.end(), [](const Text& a, const Text& b) { return a.y > b.y; });
        std::vector<std::string> order;
        for (const Text& t : column)
            order.push_back(t.text);
        EXPECT_EQ(order, (std::vector<std::string>{"A1", "3", "7", "12"}));
        // Every beam has bar rows: marks in the mark column, the first beside its name cell's top.
        size_t rows = 0;
        for (const Text& t : texts)
            if (std::abs(t.x - marks[list].x) < 1.0 && t.y < top && t.y > bottom)
                ++rows;
        EXPECT_GE(rows, column.size());
        if (!column.empty()) {
            const auto units = find("根");
            EXPECT_TRUE(std::any_of(units.begin(), units.end(),
                                    [&](const Text& u) { return u.y < top && u.y > bottom; }));
        }
    }
}

TEST(MemberKindFiles, Columns)
{
    LayoutManager layouts;
    zel::testing::ColumnStack stack;
    auto column = stack.column(0, 3, 4);
    column->setSixFlags(1);
    column->regenerate();
    column->collectRebarStatistics();
    BuildingRecord& building = stack.manager.currentBuilding();
    exportAndCheck(building, stack.floor(0), {kExportColumns, exportColumnDrawings, "-柱", true},
                   [&] { return zel::testing::columnBarDigest(*column); });
}

// A precast column without a column setting has no bars to draw: the export names it.
TEST(MemberKindFiles, PrecastColumnWithoutColumnSettingIsNamed)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    zel::testing::ColumnStack stack;
    auto bare = stack.column(0, 3, 4, "");
    bare->name = "KZ9";
    bare->setDetailFlag(1);
    auto dressed = stack.column(0, 8, 4);
    dressed->name = "KZ1";
    dressed->setDetailFlag(1);
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {&stack.floor(0)};
    DrawingExportPreparation out;
    os::ScriptedMessageBoxes boxes;
    boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
    os::setMessageBoxBackend(&boxes);
    EXPECT_EQ(prepareDrawingExport(stack.manager.currentBuilding(), parm, kExportColumns, out, true), kPrepareOk);
    os::setMessageBoxBackend(nullptr);
    int named = 0;
    for (const auto& line : console.lines)
        if (line.text.find("没有柱详图") != std::string::npos) {
            ++named;
            EXPECT_EQ(line.text, "预制柱 KZ9 没有柱详图，其详图中没有钢筋；请在柱设置中指定柱详图");
            EXPECT_EQ(line.level, kConsoleError);
        }
    EXPECT_EQ(named, 1);
}

}  // namespace
}  // namespace zel
