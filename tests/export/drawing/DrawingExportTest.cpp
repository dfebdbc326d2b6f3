// The drawing exports: file names and the write test, the sheet grid and the layout choice, the
// plan option words, the preparation's results, and whole floor files written from a two-floor
// building, read back by ezdxf (clean audit, the plan block, the marker block of beam and column
// files only), with failures reported as failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../../drawing/slab/WorkedPanel.h"
#include "DrawingFacts.h"
#include "RecordingConsole.h"
#include "SheetCheck.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "export/MaterialOverview.h"
#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

using drawingtest::DrawingFacts;
using drawingtest::readDrawing;

// ---- file names --------------------------------------------------------------------------------------

TEST(DrawingExportFileNames, BaseSplitAndFloorNames)
{
    // The dotted folder made here is for the split further down, where the only dot of a path
    // stands in a folder name.
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "v2.1");
    struct Case {
        std::string output, project, suffix, base;
    };
    // An output folder is completed with the project's stem, the suffix and ".dxf": "/p/proj.kvtx"
    // with "-梁" gives proj-梁.dxf. Without a project a fixed stem takes its place. An output that
    // already names a .dxf file is kept as it is, and the suffix is not added.
    const std::vector<Case> cases = {
        {dir.str(), "/p/proj.kvtx", "-梁", (dir.path() / "proj-梁.dxf").string()},
        {dir.str(), "", "-板", (dir.path() / "VAZozoruz-板.dxf").string()},
        {dir.str(), "/p/proj.kvtx", "", (dir.path() / "proj.dxf").string()},
        {"/x/a.dxf", "/p/proj.kvtx", "-墙", "/x/a.dxf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportBaseFile(c.output, c.project, c.suffix), c.base) << c.output;

    std::string stem, ext;
    // The stem keeps its folder and the extension loses its dot, which is the form the floor file
    // names below are built from.
    ASSERT_TRUE(splitExportFile("/x/a.dxf", stem, ext));
    EXPECT_EQ(stem, "/x/a");
    EXPECT_EQ(ext, "dxf");
    // Only the file-name part is split: a dotted folder with a dotless name has no extension.
    EXPECT_FALSE(splitExportFile((dir.path() / "v2.1" / "plan").string(), stem, ext));
    EXPECT_FALSE(splitExportFile("/x/noext", stem, ext));

    // The third argument is the first storey, the fourth the number of storeys the drawing covers:
    // 4 and 3 end at 4 + 3 - 1 = 6, hence "4_6F". For one storey no range is written.
    EXPECT_EQ(floorDrawingFileName("/x/a", "dxf", 3, 1), "/x/a_3F.dxf");
    EXPECT_EQ(floorDrawingFileName("/x/a", "dxf", 4, 3), "/x/a_4_6F.dxf");
    EXPECT_EQ(exportKindSuffix(kExportStairs), "-楼梯");
    EXPECT_EQ(exportKindSuffix(kExportColumns), "-柱");
}

TEST(DrawingExportFileNames, WriteTestLeavesExistingFilesAlone)
{
    testsupport::TempDir dir;
    const fs::path existing = dir.path() / "old.dxf";
    // The content is compared after the write test, because opening the file in a truncating mode
    // would also answer "writable" and leave the user's drawing empty.
    testsupport::writeFileBytes(existing, "drawing bytes");
    EXPECT_TRUE(canWriteExportFile(existing.string()));
    EXPECT_EQ(testsupport::readFileBytes(existing), "drawing bytes");
    EXPECT_TRUE(canWriteExportFile((dir.path() / "new.dxf").string()));
    EXPECT_FALSE(fs::exists(dir.path() / "new.dxf"));
    // No probe is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // The folder of the drawing has to exist already; the write test refuses the path instead of
    // creating the folder.
    EXPECT_FALSE(canWriteExportFile((dir.path() / "missing" / "a.dxf").string()));
    // A folder under the name cannot be written as a drawing.
    fs::create_directories(dir.path() / "taken.dxf");
    EXPECT_FALSE(canWriteExportFile((dir.path() / "taken.dxf").string()));
    fs::remove(dir.path() / "taken.dxf");
    // Root passes the permission bits, so a folder of mode 0555 would still be writable for it and
    // the check would say nothing.
    if (::geteuid() != 0) {
        const fs::path locked = dir.path() / "locked";
        fs::create_directories(locked);
        ::chmod(locked.c_str(), 0555);
        EXPECT_FALSE(canWriteExportFile((locked / "a.dxf").string()));
        ::chmod(locked.c_str(), 0755);
    }
}

// ---- grid and layouts ----------------------------------------------------------------------------------

TEST(DrawingExportGrid, TwentyThreeSheetsInThreeRows)
{
    // Ten sheets make a row, so 23 of them need three rows, the last holding three.
    const std::vector<std::pair<float, float>> sizes(23, {10.0f, 5.0f});
    const SheetGrid grid = layoutSheetGrid(sizes, false);
    ASSERT_EQ(grid.origins.size(), 23u);
    ASSERT_EQ(grid.rowHeights.size(), 3u);
    // Columns step by 14, the sheet width 10 plus a gap of 4; rows step by 13, the height 5 plus a
    // gap of 8. The first row stands highest: 31, then 18, then 5.
    EXPECT_EQ(grid.origins[0], std::make_pair(0.0f, 31.0f));
    EXPECT_EQ(grid.origins[1], std::make_pair(14.0f, 31.0f));
    EXPECT_EQ(grid.origins[10], std::make_pair(0.0f, 18.0f));
    EXPECT_EQ(grid.origins[20], std::make_pair(0.0f, 5.0f));
    EXPECT_EQ(grid.origins[22], std::make_pair(28.0f, 5.0f));
}

TEST(DrawingExportGrid, ColumnsTakeTheirWidestSheetAndUniformGridsTheWidestOfAll)
{
    // Column 0 holds a 10 and a 30 wide sheet: column 1 starts after the wider one.
    std::vector<std::pair<float, float>> sizes(11, {10.0f, 5.0f});
    // Sheet 10 is the first of the second row and so shares column 0 with sheet 0. It widens that
    // column to 30, and column 1 starts at 30 + 4 = 34 in both rows, although sheet 0 is just 10
    // wide.
    sizes[10] = {30.0f, 6.0f};
    sizes.push_back({10.0f, 5.0f});
    const SheetGrid grid = layoutSheetGrid(sizes, false);
    EXPECT_EQ(grid.origins[1].first, 34.0f);
    EXPECT_EQ(grid.origins[11].first, 34.0f);
    EXPECT_EQ(grid.origins[0].second, 8.0f + 5.0f + 6.0f);
    EXPECT_EQ(grid.origins[10].second, 5.0f);

    // The uniform grid gives every cell the size 30 x 6, the largest width and the largest height
    // of the list, and its column gap is 8 instead of 4. The row gap stays 8.
    const SheetGrid uniform = layoutSheetGrid(sizes, true);
    EXPECT_EQ(uniform.origins[1].first, 38.0f);  // 30 + 8
    EXPECT_EQ(uniform.origins[0].second, 8.0f + 6.0f + 6.0f);
    // An empty list has to give an empty grid; there is no first sheet to take a size from.
    EXPECT_TRUE(layoutSheetGrid({}, false).origins.empty());
}

// Scale 1 keeps the paper size and the drawn size equal, so the extents in the tests below can be
// compared with width and height directly. The rectangle takes the height second and the width
// third.
std::shared_ptr<LayoutSet_SubPlate> sheetOf(float width, float height, bool vertical = false)
{
    auto layout = std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0, height, width, 0), 1.0f);
    layout->vertical = vertical;
    return layout;
}

TEST(DrawingExportLayouts, FirstFittingLayoutByScan)
{
    // The turned layout has the sides of the wide one exchanged and is marked vertical, so that
    // the two can be expected to give the same choice.
    const auto small = sheetOf(4, 3), tallNarrow = sheetOf(5, 1), wide = sheetOf(12, 9), turned = sheetOf(9, 12, true);
    struct Case {
        std::vector<const LayoutSet_Base*> list;
        float w, h;
        int expected;
    };
    // The scan returns the first layout that holds the extent, not the tightest one. 6 x 4 passes
    // over the 4 x 3 sheet and takes 12 x 9 at index 1. When no layout is large enough the last
    // index is returned, so -1 comes back for an empty list alone.
    const std::vector<Case> cases = {
        {{small.get(), wide.get()}, 1, 1, 0},
        {{small.get(), wide.get()}, 6, 4, 1},
        // Not monotone: the second layout is wider but too low; the third fits.
        {{small.get(), tallNarrow.get(), wide.get()}, 4.5f, 2.5f, 2},
        {{small.get(), wide.get()}, 100, 100, 1},  // none fits: the last
        {{}, 1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseLayoutIndex(c.list, c.w, c.h, kDefaultTableTextHeight), c.expected) << c.w << "x" << c.h;
    // A turned layout compares the extent crosswise: as wide as the upright one here.
    EXPECT_EQ(chooseLayoutIndex({small.get(), turned.get()}, 6, 4, kDefaultTableTextHeight),
              chooseLayoutIndex({small.get(), wide.get()}, 6, 4, kDefaultTableTextHeight));
}

TEST(DrawingExportLayouts, BeamSectionRule)
{
    // Paper names come from the shorter side divided by the scale.
    const auto a3 = sheetOf(0.42f, 0.297f), a1 = sheetOf(0.841f, 0.594f);
    // Eight entries make index 7 the last one. They all point to the same layout, so the results
    // below depend on the paper name and the index, not on sizes that differ within the list.
    std::vector<const LayoutSet_Base*> listA3(8, a3.get()), listA1(8, a1.get());
    // Asserted before the shifts are tested: the rule goes by the paper name, and a changed naming
    // would otherwise show up as wrong shifts.
    ASSERT_EQ(a3->getPaperName(), "A3");
    ASSERT_EQ(a1->getPaperName(), "A1");
    // From index 1, A3 moves by 3 x 2 = 6 to 7 and A1 by 2 to 3. From index 4, A3 would reach 10
    // and is held at 7.
    EXPECT_EQ(beamSectionShift(1, 5, listA3), 7);  // 3 x 2 places
    EXPECT_EQ(beamSectionShift(1, 5, listA1), 3);  // 2 places
    EXPECT_EQ(beamSectionShift(4, 5, listA3), 7);  // never past the last
    // A second argument of 3 or 0 leaves the index where it is, while 5 shifts it.
    EXPECT_EQ(beamSectionShift(1, 3, listA3), 1);
    EXPECT_EQ(beamSectionShift(1, 0, listA3), 1);
}

// ---- plan words and names ----------------------------------------------------------------------------

TEST(DrawingExportPlans, OptionWords)
{
    // With every bit set, the result shows the complete set of bits a plan can take from the
    // options together with its fixed ones. Any bit outside the expected word must have been
    // masked away.
    const uint64_t f = ~uint64_t(0);
    // These bits are taken over from the options by all four numbering plans; the rest of each
    // word differs from plan to plan.
    const uint64_t base = f & 0x3e000800ull;
    EXPECT_EQ(numberingPlanWord(f, 1), base | 0x200000ull | 0x1001311ull);
    EXPECT_EQ(numberingPlanWord(f, 2), base | 0x400805f2000ull | 0x201312ull);
    EXPECT_EQ(numberingPlanWord(f, 3), base | 0x8000ull | 0x40205314ull);
    EXPECT_EQ(numberingPlanWord(f, 4), base | 0x5f0000ull | 0x201313ull);
    // This word has bit 41 set and bit 40 clear, so the same options give the 0x5f0000 bits to
    // plan 1 and withhold them from plan 0. It also carries bit 0x80, which the mask 0x3e000868
    // does not let through: 0x3e0008e8 comes out as 0x3e000868.
    const uint64_t g = 0x3e0008e8ull | (1ull << 41) | 0x5f0000ull | 0x800000ull;
    EXPECT_EQ(assemblyPlanWord(g, 1),
              (g & 0x3e000868ull) | 0x5010ull | (g & 0x800000ull) | 0x200083ull | (g & 0x5f0000ull));
    // Bit 40 is clear: no panel labels on the bar assembly plan.
    EXPECT_EQ(assemblyPlanWord(g, 0), (g & 0x3e000868ull) | 0x5010ull);
    // Setting bit 40 and nothing else adds exactly the 0x5f0000 bits to the word of plan 0.
    EXPECT_EQ(assemblyPlanWord(g | (1ull << 40), 0), (g & 0x3e000868ull) | 0x5010ull | (g & 0x5f0000ull));
    // The name counts like the floor files do: 3 storeys from storey 3 end at 3 + 3 - 1 = 5. One
    // storey gives its number alone.
    EXPECT_EQ(panelTableSheetName(3, 3), "3F_5F");
    EXPECT_EQ(panelTableSheetName(2, 1), "2F");
}

// ---- a two-floor building ------------------------------------------------------------------------------

// A reference drawing spanning 12 x 8 m, so that the location plans have a box to fit.
void giveFloorExtent(FloorLayer& floor)
{
    floor.mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    auto marker = makeObject<Plate>();
    // The box is given by its centre and half sizes: 6 ± 6 spans x from 0 to 12 and 4 ± 4 spans z
    // from 0 to 8. The y axis is the height, so the plan lies in x and z.
    marker->localBounds = VORN::Aabb(Vector3(6, 0, 4), Vector3(6, 0.1f, 4));
    floor.mainReferenceDrawing->entityCategory(0).push_back(marker);
}

// Two storeys with one region each and two panels per region, named YB1 to YB4 in storey order.
// The panel and region lists share ownership with the building, so a test can rename or compare a
// member by index without searching the floors: panels[2] is the first panel of the second storey.
struct TwoFloorBuilding {
    BuildingRecord building;
    std::vector<std::shared_ptr<subPlate>> panels;
    std::vector<std::shared_ptr<Plate>> regions;

    explicit TwoFloorBuilding(int32_t slabKind = 0)
    {
        for (int f = 0; f < 2; ++f) {
            auto floor = building.addFloor(1);
            // The id equals the index in the building. File names show it plus one, while the
            // records per floor and the plan block's name use it unchanged.
            floor->floorId = f;
            giveFloorExtent(*floor);
            auto region = makeObject<Plate>();
            region->splitIntoPanels = 1;
            floor->addChild(region);
            regions.push_back(region);
            for (int p = 0; p < 2; ++p) {
                auto panel = slabtest::meshedWorkedPanel(slabKind);
                // The number runs on over the storeys: the first panel of floor 1 gets 1 * 2 + 0 +
                // 1 = 3. Names therefore neither repeat nor leave gaps, and preparing this
                // building raises no numbering question.
                panel->name = "YB" + std::to_string(f * 2 + p + 1);
                panel->verbatimName = 1;
                region->addChild(panel);
                panels.push_back(panel);
            }
        }
    }
    // The index must be 0 or 1. The cast is not checked at run time; it holds because the
    // constructor filled both places through addFloor. The pointer is borrowed from the building.
    FloorLayer* floor(int i) { return static_cast<FloorLayer*>(building.floors[size_t(i)].get()); }
};

// The options hold plain pointers to the floors, so the building has to outlive them. The second
// argument may be a folder or a whole file path; the preparation tells them apart.
std::shared_ptr<ExportDxfParm> optionsFor(TwoFloorBuilding& b, const std::string& folder)
{
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = folder;
    parm->floors = {b.floor(0), b.floor(1)};
    return parm;
}

TEST(DrawingExportPrepare, ResultsAndTheirMessages)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    // The backend is a global pointer to a local object, hence the reset to nullptr at the end of
    // the test. Questions are answered from the script and kept in "asked", so the test can count
    // them.
    os::setMessageBoxBackend(&boxes);
    TwoFloorBuilding b;
    testsupport::TempDir dir;

    DrawingExportPreparation out;
    auto parm = optionsFor(b, dir.str());
    // The building still has its floors; what counts is the selection in the options.
    parm->floors.clear();
    EXPECT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareNoFloor);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "没有楼层，无法导出......");

    // The path is neither a folder nor a name with an extension; the dot in "v2.1" must not be
    // taken for one.
    parm = optionsFor(b, (dir.path() / "v2.1").string() + "/plan");
    fs::create_directories(dir.path() / "v2.1");
    EXPECT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareBadFileName);
    EXPECT_EQ(console.lines.back().text, "文件名错误，无法导出......");

    parm = optionsFor(b, dir.str());
    // Kinds drawn only once precast say so, and where a member is made precast.
    const std::pair<uint32_t, const char*> nothing[] = {
        {kExportWalls, "所选楼层中没有预制墙（现浇构件不出图），请先在“预制、非预制设置”面板中将墙设为预制后再导出，已退出......"},
        {kExportBeams, "所选楼层中没有预制梁（现浇构件不出图），请先在“预制、非预制设置”面板中将梁设为预制后再导出，已退出......"},
        {kExportColumns, "所选楼层中没有预制柱（现浇构件不出图），请先在“预制、非预制设置”面板中将柱设为预制后再导出，已退出......"},
        {kExportStairs, "没有选中要导出的构件或者楼层中没有构件，已退出......"}};
    // The building holds slab panels and no other members, so these four kinds find nothing on
    // floors that are not empty.
    for (const auto& [kind, line] : nothing) {
        // The count before the call proves that a new line was printed. Comparing the last text
        // alone could be satisfied by a line from an earlier call.
        const size_t before = console.lines.size();
        EXPECT_EQ(prepareDrawingExport(b.building, parm, kind, out, true), kPrepareNothingToExport) << kind;
        EXPECT_EQ(console.lines.back().text, line);
        EXPECT_GT(console.lines.size(), before);
        // The v2.1 folder made above also stands here, so regular files are what is looked for,
        // not an empty folder.
        for (const auto& f : fs::directory_iterator(dir.path()))
            if (f.is_regular_file())
                ADD_FAILURE() << "written: " << f.path();
    }

    ASSERT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareOk);
    // The overview and the floor files share one base name and differ in the mark behind it. The
    // floor marks count from 1, so floorId 0 gives "_1F".
    EXPECT_EQ(out.overviewFile, (dir.path() / "VAZozoruz-板_Bom表.dxf").string());
    ASSERT_EQ(out.files.size(), 2u);
    EXPECT_EQ(out.files[0], (dir.path() / "VAZozoruz-板_1F.dxf").string());
    EXPECT_EQ(out.files[1], (dir.path() / "VAZozoruz-板_2F.dxf").string());
    EXPECT_EQ(out.all.size(), 4u);
    ASSERT_EQ(out.perFloor.size(), 2u);
    EXPECT_EQ(out.perFloor[0].size(), 2u);
    EXPECT_EQ(out.perFloor[1].size(), 2u);
    // The sheet numbers run through both floors, 0 to 3, since the records are not classified by
    // floor here. Each number equals the record's place in the list.
    for (size_t i = 0; i < out.all.size(); ++i)
        EXPECT_EQ(out.all[i].sheetNumber, int32_t(i));
    EXPECT_FALSE(out.layouts.empty());
    EXPECT_FALSE(out.turnedLayouts.empty());  // lift direction 1 by default: turned copies made
    EXPECT_TRUE(boxes.asked.empty());

    // An existing file: the question; No cancels and leaves the file as it was.
    testsupport::writeFileBytes(out.files[0], "old");
    // The file names come from the successful preparation before, so the file just written is
    // exactly the one the next call will find in its way.
    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareCancelled);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "文件已存在,您确定要覆盖吗?");
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_EQ(console.lines.back().text, "已取消导出......");
    // The old bytes prove that the question comes before anything opens the file for writing.
    EXPECT_EQ(testsupport::readFileBytes(out.files[0]), "old");
    os::setMessageBoxBackend(nullptr);
}

// Slab panels numbered 1, 2, 3, 5, 6, 9 in the open project: the question names the numbers beside
// the gaps; No cancels with nothing written, Yes goes on.
TEST(DrawingExportPrepare, NumberingGapsOfSlabPanelsAreAskedAbout)
{
    ObjectManager manager;
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    // The panels go into the manager's current building, the open project, and not into a record
    // of the test's own.
    BuildingRecord& building = manager.currentBuilding();
    auto floor = building.addFloor(1);
    giveFloorExtent(*floor);
    auto region = makeObject<Plate>();
    region->splitIntoPanels = 1;
    floor->addChild(region);
    // The list leaves out 4, 7 and 8, which makes one gap of a single number and one of two.
    for (int n : {1, 2, 3, 5, 6, 9}) {
        auto panel = slabtest::meshedWorkedPanel(0);
        panel->name = std::to_string(n);
        panel->verbatimName = 1;
        region->addChild(panel);
    }
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {floor.get()};
    DrawingExportPreparation out;

    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareCancelled);
    ASSERT_EQ(boxes.asked.size(), 1u);
    // Both neighbours of a gap are named: 3 and 5 around the absent 4, 6 and 9 around 7 and 8.
    // Numbers 1 and 2 border no gap and stay out. The storey in front is floorId + 1.
    EXPECT_EQ(boxes.asked[0].text, "检测到编号\n不连续：\n" + std::to_string(floor->floorId + 1) +
                                       "F  3  5  6  9  \n\n是否要继续导出？");
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "已取消导出......");
    // The numbering question comes before the write test and before any drawing, so a No leaves
    // the folder as empty as it was.
    EXPECT_TRUE(fs::is_empty(dir.path()));

    boxes.answers = {os::MessageBoxAnswer::Yes};
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareOk);
    // The count includes the cancelled call: one question there and one here. The folder is still
    // empty, so no overwrite question joins them.
    EXPECT_EQ(boxes.asked.size(), 2u);
    // The six panels are identical: one record names them all.
    ASSERT_EQ(out.all.size(), 1u);
    EXPECT_EQ(out.all[0].members.size(), 6u);
    // The silent use asks nothing.
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, false), kPrepareOk);
    EXPECT_EQ(boxes.asked.size(), 2u);
    os::setMessageBoxBackend(nullptr);
}

// Panels named 1 and 2 on both storeys: without storey prefixes their names repeat, and the
// question lists them as the members show them (no separator marks); once the prefixes are
// rebuilt from the storey numbers, as a read project has them, the names differ and nothing is
// asked; a prefix edited to the other storey's repeats them again.
TEST(DrawingExportPrepare, RepeatedNamesAreAskedAboutAsTheMembersShowThem)
{
    ObjectManager manager;
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    BuildingRecord& building = manager.currentBuilding();
    std::vector<std::shared_ptr<FloorLayer>> floors = {building.addFloor(1), building.addFloor(1)};
    auto parm = std::make_shared<ExportDxfParm>();
    std::shared_ptr<subPlate> secondFloorPanel;
    for (const auto& floor : floors) {
        giveFloorExtent(*floor);
        auto region = makeObject<Plate>();
        region->splitIntoPanels = 1;
        floor->addChild(region);
        for (const char* n : {"1", "2"}) {
            auto panel = slabtest::meshedWorkedPanel(0);
            // Unlike the panels of TwoFloorBuilding these do not set verbatimName; the later
            // checks expect the storey prefix in front of the bare number.
            panel->name = n;
            region->addChild(panel);
            // Overwritten in each pass, so after the loops it holds panel "2" of the second
            // storey, whose full name is checked below.
            secondFloorPanel = panel;
        }
        parm->floors.push_back(floor.get());
    }
    testsupport::TempDir dir;
    parm->outputFolder = dir.str();
    DrawingExportPreparation out;

    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareCancelled);
    ASSERT_EQ(boxes.asked.size(), 1u);
    // Each repeated name is listed once, although two panels carry it. The numbers 1 and 2 leave
    // no gap, so the text has no part about gaps.
    EXPECT_EQ(boxes.asked[0].text, "检测到编号\n有重复：\n1  2  \n是否要继续导出？");

    for (const auto& floor : floors)
        floor->rebuildNamePrefixes();
    const std::string first = std::to_string(floors[0]->floorId + 1) + "YB-";
    EXPECT_EQ(makeQualifiedName(*secondFloorPanel, false), std::to_string(floors[1]->floorId + 1) + "YB-2");
    // No scripted answer is needed here: with "1YB-" and "2YB-" in front the four names differ,
    // and the count of questions stays at the one from the cancelled call.
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareOk);
    EXPECT_EQ(boxes.asked.size(), 1u);

    // The prefix belongs to the storey and the kind of member, not to the one panel passed in:
    // afterwards both panels of the second storey show the first storey's prefix, and both names
    // are listed as repeated.
    floors[1]->setNumberPrefix(first, *secondFloorPanel);
    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareCancelled);
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[1].text, "检测到编号\n有重复：\n" + first + "1  " + first + "2  \n是否要继续导出？");
    os::setMessageBoxBackend(nullptr);
}

// Files named after the open project's file; a floor file whose name is taken by a folder cannot
// be written (whoever runs the test): -20 after the overwrite question, nothing else touched.
TEST(DrawingExportPrepare, ProjectNamedFilesAndAnUnwritableFloorFile)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    // The hook is global. Its former value is kept and put back at the end, so that tests running
    // later name their files as before.
    auto* previous = DrawingExportHooks::projectFile;
    DrawingExportHooks::projectFile = [] { return std::string("/projects/p.kvtx"); };
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    auto parm = optionsFor(b, dir.str());
    DrawingExportPreparation out;
    ASSERT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareOk);
    EXPECT_EQ(out.overviewFile, (dir.path() / "p-板_Bom表.dxf").string());
    EXPECT_EQ(out.files, (std::vector<std::string>{(dir.path() / "p-板_1F.dxf").string(),
                                                   (dir.path() / "p-板_2F.dxf").string()}));

    testsupport::writeFileBytes(dir.path() / "p-板_1F.dxf", "old drawing");
    // A folder under the second file's name counts as existing for the overwrite question and then
    // fails the write test, which works for root too, unlike a change of permissions.
    fs::create_directories(dir.path() / "p-板_2F.dxf");
    // Yes is needed to get past the question and reach the write test. A single answer is enough,
    // because one question covers all the files that exist.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    EXPECT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareCannotWrite);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "文件已存在,您确定要覆盖吗?");
    EXPECT_EQ(console.lines.back().text, "无法读写文件，请请确保没有程序打开了要导出的文件......");
    // Consent to overwrite alone does not touch the first file. Its old drawing survives when
    // another file of the same export turns out to be unwritable.
    EXPECT_EQ(testsupport::readFileBytes(dir.path() / "p-板_1F.dxf"), "old drawing");
    EXPECT_FALSE(fs::exists(dir.path() / "p-板_Bom表.dxf"));
    // The two entries are the old drawing and the folder made above; a probe left by the write
    // test would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    DrawingExportHooks::projectFile = previous;
    os::setMessageBoxBackend(nullptr);
}

TEST(DrawingExportPrepare, AutoScaleGrowsTheLargestLayoutWithinABound)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    auto parm = optionsFor(b, dir.str());
    parm->autoScale = true;
    // Turned copies are switched off, which leaves the upright layout list as the one to look at.
    parm->layoutByLiftDirection = 0;
    // A layout without drawing areas never fits: the enlargement stops at its bound.
    auto never = std::make_shared<LayoutSet_SubPlate>("never", LayoutRect(0, 0.42f, 0.594f, 0), 25.0f);
    never->frameName = "default_A2";
    never->drawAreas.clear();
    // With a single layout in the manager, entry 0 of the prepared list is that layout's clone and
    // the entries after it are enlargements.
    layouts.slabPanelSets = {never};
    DrawingExportPreparation out;
    ASSERT_EQ(prepareDrawingExport(b.building, parm, kExportSlabPanels, out, true), kPrepareOk);
    // The scale grows in uneven steps, 25 to 30 to 40. Three entries are asserted first because
    // the next checks index them.
    ASSERT_GE(out.layouts.size(), 3u);
    EXPECT_EQ(out.layouts[0]->scale, 25.0f);
    EXPECT_EQ(out.layouts[1]->scale, 30.0f);
    EXPECT_EQ(out.layouts[2]->scale, 40.0f);
    // One layout from the manager plus at most 50 enlarged ones. Without such a bound the search
    // would not end, as no scale makes a layout without drawing areas fit.
    EXPECT_LE(out.layouts.size(), 51u);
    bool bounded = false;
    // All the lines are searched, not just the last, since the message about the bound is a step
    // on the way and the preparation itself still succeeds.
    for (const auto& line : console.lines)
        bounded |= line.text.find("自动放大比例已到上限") != std::string::npos;
    EXPECT_TRUE(bounded);
    // The manager's own layout is never changed: the export works on clones.
    EXPECT_EQ(never->scale, 25.0f);
    EXPECT_EQ(layouts.slabPanelSets.size(), 1u);
}

TEST(DrawingExportPrepare, RecordsGroupIdenticalNamesAndFileEveryFloor)
{
    TwoFloorBuilding b;
    // Panels 1 (floor 0) and 3 (floor 1) are identical: one record in both floor lists.
    b.panels[2]->name = "YB1";
    ExportDxfParm parm;
    // The range copy turns the panel pointers into base pointers; both vectors share ownership of
    // the same four panels, so the renaming above is seen here.
    std::vector<std::shared_ptr<BaseObject>> members(b.panels.begin(), b.panels.end());
    DataSetList all;
    std::vector<DataSetList> perFloor;
    buildExportDataSets(members, parm, 2, false, all, perFloor);
    // The names are now YB1, YB2, YB1 and YB4: three records, the first with two members. The
    // second floor's list holds that shared record and the one of YB4.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].members.size(), 2u);
    ASSERT_EQ(perFloor[1].size(), 2u);
    EXPECT_EQ(perFloor[0][0].onOtherFloor, 0);
    EXPECT_EQ(perFloor[1][0].onOtherFloor, 1);  // its first member stands on floor 0

    // With mergeByFirstType set, the two panels called YB1 are no longer joined, so four panels
    // give four records. The output lists are refilled by the call, not added to.
    parm.mergeByFirstType = true;
    buildExportDataSets(members, parm, 2, false, all, perFloor);
    EXPECT_EQ(all.size(), 4u);

    parm.mergeByFirstType = false;
    // Classified by floor, YB1 is recorded once on each floor: 2 + 2 = 4 records. Record 2 is the
    // second floor's first, and its sheet number starts again at 0.
    parm.classifyByFloor = 1;
    buildExportDataSets(members, parm, 2, true, all, perFloor);
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].sheetNumber, 0);  // restarted on the second floor
}

TEST(DrawingExportPrepare, IdenticalMembersByTheExportsNumberingAndTheProjectsNumberingAfterwards)
{
    // Four identical panels of different names on two floors of the current building.
    ObjectManager objects;
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    testsupport::TempDir dir;
    BuildingRecord& building = objects.currentBuilding();
    std::vector<std::shared_ptr<subPlate>> panels;
    std::vector<FloorLayer*> floors;
    for (int f = 0; f < 2; ++f) {
        auto floor = building.addFloor(1);
        giveFloorExtent(*floor);
        floors.push_back(floor.get());
        auto region = makeObject<Plate>();
        region->splitIntoPanels = 1;
        floor->addChild(region);
        for (int p = 0; p < 2; ++p) {
            auto panel = slabtest::meshedWorkedPanel(0);
            panel->name = "YB" + std::to_string(f * 2 + p + 1);
            panel->verbatimName = 1;
            region->addChild(panel);
            panels.push_back(panel);
        }
    }
    // The project's numbering; the export's comparison must not leave its own behind.
    ComponentNumbering store;
    // The panels are collected and numbered as the project would do it, before the export runs, so
    // that there is a numbering which the export could disturb.
    store.collectAllFloors(kExportSlabPanels, false);
    numberComponentsOfType(store, kExportSlabPanels, objects.numberingMode, objects.numberingFlags | kNumberAllLists,
                           ~uint64_t{0});
    std::vector<int64_t> before;
    for (const auto& p : panels) {
        before.push_back(identityGroup(*p));
        // A group below 0 would mean the panel was not numbered. The later comparison could then
        // succeed without any numbering having been preserved.
        EXPECT_GE(before.back(), 0);
    }

    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = floors;
    DrawingExportPreparation out;
    // Grouping here goes by the geometry's identity group and not by name, unlike the direct call
    // of buildExportDataSets in the test above, where four different names would stay four
    // records.
    ASSERT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareOk);
    // Identical by the numbering although their names differ: one record, in both floor lists.
    ASSERT_EQ(out.all.size(), 1u);
    EXPECT_EQ(out.all[0].members.size(), 4u);
    ASSERT_EQ(out.perFloor.size(), 2u);
    EXPECT_EQ(out.perFloor[1].size(), 1u);
    // Per floor: one record per floor.
    parm->classifyByFloor = 1;
    ASSERT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareOk);
    EXPECT_EQ(out.all.size(), 2u);
    for (size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(identityGroup(*panels[i]), before[i]) << i;

    // A cancelled overwrite after the grouping leaves the project's numbering too.
    testsupport::writeFileBytes(out.overviewFile, "x");
    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(prepareDrawingExport(building, parm, kExportSlabPanels, out, true), kPrepareCancelled);
    for (size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(identityGroup(*panels[i]), before[i]) << i;
    os::setMessageBoxBackend(nullptr);
}

TEST(DrawingExportPlans, PrepareNamesAndCodes)
{
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    // The output names a file, not a folder, so the plan files take its stem "b" and put their own
    // marks behind it.
    auto parm = optionsFor(b, (dir.path() / "b.dxf").string());
    // Bit 33 asks for the numbering plan alone. The other names have to come back empty, which
    // tells the caller not to draw those files.
    parm->contentFlags = 1ull << 33;
    PlanExportFiles files;
    EXPECT_EQ(preparePlanExport(b.building, parm, files), 0);
    EXPECT_EQ(files.numberingPlan, (dir.path() / "b_pm.dxf").string());
    EXPECT_TRUE(files.barAssemblyPlan.empty());
    EXPECT_TRUE(files.planLayout.empty());
    EXPECT_TRUE(files.workbook.empty());

    // Bits 32 to 37 together ask for everything this preparation can name. A bit alone does not
    // bring the workbook; the floors must hold something to fill it.
    parm->contentFlags = 0x3full << 32;
    EXPECT_EQ(preparePlanExport(b.building, parm, files), 0);
    EXPECT_EQ(files.barAssemblyPlan, (dir.path() / "b_钢筋拼装图.dxf").string());
    EXPECT_EQ(files.planLayout, (dir.path() / "b_平面布置图.dxf").string());
    EXPECT_TRUE(files.workbook.empty());  // no TC slab on the floors

    // Each refusal has a code of its own: 253 for a No to overwriting, 246 for a file name without
    // an extension, 255 for no floor, 236 for a place that cannot be written.
    testsupport::writeFileBytes(files.numberingPlan, "x");
    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(preparePlanExport(b.building, parm, files), 253);
    parm->outputFolder = (dir.path() / "noext").string();
    EXPECT_EQ(preparePlanExport(b.building, parm, files), 246);
    // The output still has no extension here, yet the answer is 255 and not 246: the floors are
    // checked before the file name.
    parm->floors.clear();
    EXPECT_EQ(preparePlanExport(b.building, parm, files), 255);
    if (::geteuid() != 0) {
        const fs::path locked = dir.path() / "locked";
        fs::create_directories(locked);
        ::chmod(locked.c_str(), 0555);
        // Fresh options, because the floor list of the old ones was cleared and would end the call
        // at the first check.
        parm = optionsFor(b, (locked / "b.dxf").string());
        parm->contentFlags = 1ull << 33;
        EXPECT_EQ(preparePlanExport(b.building, parm, files), 236);
        EXPECT_EQ(console.lines.back().text, "无法读写文件，请请确保没有程序打开了要导出的文件......");
        ::chmod(locked.c_str(), 0755);
    }
    os::setMessageBoxBackend(nullptr);
}

// The inputs of the floor tasks, as the entry makes them.
std::vector<std::shared_ptr<DrawingTaskInput>> floorInputs(TwoFloorBuilding& b, const std::shared_ptr<ExportDxfParm>& parm,
                                                           uint32_t kind, DrawingExportPreparation& prepared)
{
    // Prepared silently, so the callers need no scripted message boxes. An EXPECT is used since
    // the ASSERT macros return without a value and cannot stand in a function that returns one.
    EXPECT_EQ(prepareDrawingExport(b.building, parm, kind, prepared, false), kPrepareOk);
    std::vector<std::shared_ptr<DrawingTaskInput>> inputs;
    // All inputs share one copy of the layouts taken from the manager before drawing starts. The
    // calling test must have a LayoutManager alive, as this asks for the singleton.
    auto copy = std::make_shared<LayoutExportCopy>(LayoutManager::getSingleton().exportCopy());
    for (size_t i = 0; i < parm->floors.size(); ++i) {
        auto input = std::make_shared<DrawingTaskInput>();
        // Two different indices are at work: the files follow the order of the selected floors,
        // while the records per floor are indexed by floorId. They agree for TwoFloorBuilding, but
        // a selection of the second floor alone would separate them.
        input->file = prepared.files[i];
        input->sets = prepared.perFloor[size_t(parm->floors[i]->floorId)];
        input->floor = parm->floors[i];
        input->layouts = prepared.layouts;
        input->turnedLayouts = prepared.turnedLayouts;
        input->contents = prepared.contents;
        input->parm = parm;
        input->layoutCopy = copy;
        inputs.push_back(input);
    }
    return inputs;
}

TEST(DrawingExportFloorFiles, SlabFloorsWrittenWholeWithTheirPlanBlock)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    auto parm = optionsFor(b, dir.str());
    // Digests taken before drawing are compared at the end, because exporting must not change the
    // panels of the model.
    std::vector<std::string> before;
    for (const auto& panel : b.panels)
        before.push_back(slabtest::panelDigest(*panel));
    DrawingExportPreparation prepared;
    const auto inputs = floorInputs(b, parm, kExportSlabPanels, prepared);
    for (const auto& input : inputs) {
        ASSERT_EQ(drawSubPlateSheets(nullptr, input), 0);
        const DrawingFacts facts = readDrawing(input->file);
        ASSERT_FALSE(facts.all("audit").empty()) << facts.raw.substr(0, 2000);
        EXPECT_EQ(facts.all("audit")[0], (std::vector<std::string>{"0", "0"}))
            << testing::PrintToString(facts.all("auditmessage"));
        // The block is named by the raw floorId, so the first storey has FloorPlan-0 although its
        // file ends in "_1F".
        const std::string planBlock = "FloorPlan-" + std::to_string(input->floor->floorId);
        bool planDefined = false, planInserted = false, markerBlock = false;
        for (const auto& block : facts.all("block")) {
            // The layer list is one string separated by commas. Wrapping it in commas lets
            // ",PC-板," match a whole layer name, also at either end of the list, and not the
            // beginning of a longer name.
            if (block[0] == planBlock) {
                planDefined = true;
                // The key plan draws the floor's panels.
                EXPECT_NE(("," + block[2] + ",").find(",PC-板,"), std::string::npos) << block[2];
            }
            markerBlock |= block[0] == "beam_detlgenf";
        }
        EXPECT_TRUE(planDefined);
        EXPECT_FALSE(markerBlock);
        // Each sheet's location plan inserts the floor's plan block inside a block on the layer.
        int locationPlans = 0;
        // Field 1 of the row is the inserted block's name. Two are expected because the floor's
        // two panels have different names and so get a sheet each.
        for (const auto& insert : facts.all("blockinsert"))
            locationPlans += insert[1] == planBlock;
        EXPECT_EQ(locationPlans, 2) << facts.raw.substr(0, 3000);
        (void)planInserted;
    }
    // LibreCAD prints the first floor's file on one page with ink on it.
    if (fs::exists("/usr/bin/librecad") && fs::exists("/usr/bin/pdftoppm")) {
        // dxf2pdf writes beside the drawing under the drawing's stem.
        const std::string pdf = fs::path(inputs[0]->file).replace_extension(".pdf").string();
        std::string log;
        // The offscreen platform lets the Qt program run on a machine without a display.
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a",
                                           "-o", pdf, inputs[0]->file},
                                          &log),
                  0)
            << log;
        const std::string image = (dir.path() / "floor").string();
        ASSERT_TRUE(fs::exists(pdf)) << log;
        // With -singlefile the page number is left out of the output name, and -gray writes the
        // PGM format, so the image is found as the given stem plus ".pgm".
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "40", "-singlefile", "-gray", pdf, image}, &log), 0)
            << log;
        // The limit just tells a drawn page from a blank one at 40 dpi; it says nothing about what
        // was drawn.
        EXPECT_GT(testsupport::darkPixels(image + ".pgm"), 100u);
    }
    for (size_t i = 0; i < b.panels.size(); ++i)
        EXPECT_EQ(slabtest::panelDigest(*b.panels[i]), before[i]);
}

TEST(DrawingExportFloorFiles, FailedSaveAndMissingFloorFailTheTask)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    auto parm = optionsFor(b, dir.str());
    DrawingExportPreparation prepared;
    auto inputs = floorInputs(b, parm, kExportSlabPanels, prepared);
    // The file's folder is gone by the time the task saves.
    inputs[0]->file = (dir.path() / "gone" / "a_1F.dxf").string();
    EXPECT_EQ(drawSubPlateSheets(nullptr, inputs[0]), -1);
    EXPECT_FALSE(fs::exists(inputs[0]->file));
    // The second input is otherwise complete, so the failure comes from the floor pointer alone.
    inputs[1]->floor = nullptr;
    EXPECT_EQ(drawSubPlateSheets(nullptr, inputs[1]), -1);
    EXPECT_EQ(console.lines.back().text, "没有可导出的楼层……");
    EXPECT_EQ(console.lines.back().level, kConsoleError);

    // The third argument decides the message: anything failed gives the error line, 0 the success
    // line.
    onExportFinished(nullptr, 0, 1, "/out/dir");
    EXPECT_EQ(console.lines.back().text, "部分文件保存失败！请确保  \"/out/dir\"  可读写！");
    EXPECT_EQ(console.lines.back().level, kConsoleError);
    onExportFinished(nullptr, 0, 0, "/out/dir");
    EXPECT_EQ(console.lines.back().text, "全部文件导出成功 , 文件位于 \"/out/dir\" 中。");
    EXPECT_EQ(console.lines.back().level, kConsoleSuccess);
}

TEST(DrawingExportFloorFiles, FloorWithoutMembersOfTheKindGetsNoFile)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    auto parm = optionsFor(b, dir.str());
    DrawingExportPreparation prepared;
    auto inputs = floorInputs(b, parm, kExportSlabPanels, prepared);
    // The floor keeps its panels; it is the list of records that tells the task there is nothing
    // to draw.
    inputs[1]->sets.clear();
    // The empty input can serve every kind, since no member is reached. The task counts as done,
    // with 0 and a hint, and leaves no file behind that would hold an empty drawing.
    for (uint32_t kind : {kExportSlabPanels, kExportBeams, kExportColumns, kExportWalls, kExportStairs}) {
        EXPECT_EQ(drawMemberSheets(kind, nullptr, inputs[1]), 0) << kind;
        EXPECT_FALSE(fs::exists(inputs[1]->file)) << kind;
        EXPECT_EQ(console.lines.back().text,
                  "楼层中没有要导出的构件，未写出文件：" + fs::path(inputs[1]->file).filename().string());
        EXPECT_EQ(console.lines.back().level, kConsoleHint);
    }
    // The other floor is drawn as usual, so an empty floor does not spoil the rest of the export.
    EXPECT_EQ(drawSubPlateSheets(nullptr, inputs[0]), 0);
    EXPECT_TRUE(fs::exists(inputs[0]->file));
}

TEST(DrawingExportFloorFiles, EntryWithoutPoolWritesFloorsAndOverview)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    auto parm = optionsFor(b, dir.str());
    ASSERT_EQ(b.building.flagA, 1) << "a new building writes binary drawings";
    // Without a pool the work is finished when the call returns, which is why the last console
    // line and the files can be checked at once.
    EXPECT_EQ(exportSubPlateDrawings(b.building, parm), 0);
    EXPECT_EQ(console.lines.back().text, "全部文件导出成功 , 文件位于 \"" + dir.str() + "\" 中。");
    for (const char* name : {"VAZozoruz-板_1F.dxf", "VAZozoruz-板_2F.dxf", "VAZozoruz-板_Bom表.dxf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir.path() / name));
        const DrawingFacts facts = readDrawing((dir.path() / name).string());
        // The checked at() turns an empty answer of the reader into a test failure instead of a
        // read past the end.
        EXPECT_EQ(facts.all("form").at(0).at(0), "binary");
        EXPECT_EQ(facts.all("audit").at(0), (std::vector<std::string>{"0", "0"}));
    }
    const DrawingFacts overview = readDrawing((dir.path() / "VAZozoruz-板_Bom表.dxf").string());

    // Fields of a text row as used here: 0 the layer, 1 and 2 the position, 3 the text height, 4
    // the text itself.
    std::map<std::string, std::vector<std::string>> titles;
    for (const auto& m : overview.all("mtext"))
        if (m.size() >= 5)
            titles.emplace(m[4], m);  // the first of a title
    ASSERT_TRUE(titles.count("总览"));
    EXPECT_EQ(titles["总览"][0], "PC-text");
    EXPECT_EQ(titles["总览"][2], "200000.000");
    EXPECT_EQ(titles["总览"][3], "3000.000");
    // The overview block's tables are lower than 5 units: the first floor stands 10 units below.
    ASSERT_TRUE(titles.count("(第1层)"));
    // One layout unit is 1000 in the file: 10 units below 200000 is 190000, and the second floor
    // stands another 10 below, at 180000.
    EXPECT_EQ(titles["(第1层)"][2], "190000.000");
    ASSERT_TRUE(titles.count("(第2层)"));
    EXPECT_EQ(titles["(第2层)"][2], "180000.000");
    EXPECT_TRUE(titles.count("配料单总览"));
    // The slab tables stand in their columns, the floor blocks' tables below the overview's.
    std::map<std::string, std::vector<std::string>> tables;
    for (const auto& m : overview.all("mtext"))
        if (m.size() >= 5 && (m[4].find("一览表") != std::string::npos || m[4].find("配料单导出") != std::string::npos))
            tables.emplace(m[4], m);
    for (const char* title : {"叠合板统计一览表", "叠合板附属构件一览表", "叠合板钢筋下料统计一览表", "叠合板统计一览表(第1层)",
                              "叠合板钢筋下料统计一览表(第2层)", "构件配料单导出", "构件配料单导出(第2层)"})
        EXPECT_TRUE(tables.count(title)) << title;
    // Both titles are looked up first because operator[] would insert an empty row for an absent
    // one, and field 1 of that row does not exist. An absent overview table has already been
    // reported by the loop above.
    if (tables.count("叠合板钢筋下料统计一览表") && tables.count("叠合板钢筋下料统计一览表(第1层)")) {
        EXPECT_EQ(tables["叠合板钢筋下料统计一览表"][1], tables["叠合板钢筋下料统计一览表(第1层)"][1]);
    }
    // Printed: every Chinese text on a style a reader can show, and no table over another (no
    // cell text over another, no border line through a text).
    const testsupport::SheetCheck check = testsupport::checkSheet((dir.path() / "VAZozoruz-板_Bom表.dxf").string());
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_FALSE(check.chineseTexts.empty());
    // The text behind << is evaluated when the expectation fails, which means the list has an
    // entry; front() is not called on an empty list.
    EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    const std::vector<std::string> crossings = testsupport::tablesOverEachOther(check, "PC-表格线");
    EXPECT_TRUE(crossings.empty()) << crossings.size() << ", first " << crossings.front();

    // The block titles, as ezdxf reads them: each box about as wide as its text (not a box of
    // hundreds of metres), and clear of the tables' border lines by a gap.
    std::string boxes;
    // The script prints the left edge of the tables' border lines first, then one line per title
    // with its box width, its left and right ends and its text.
    ASSERT_EQ(testsupport::runProgram(
                  {testsupport::debianPython(), "-c",
                   "import sys, ezdxf\n"
                   "from ezdxf import bbox\n"
                   "msp = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                   "lines = bbox.extents(msp.query('LINE LWPOLYLINE[layer==\"PC-表格线\"]'))\n"
                   "print('tables %.0f' % lines.extmin.x)\n"
                   "for m in msp.query('MTEXT[layer==\"PC-text\"]'):\n"
                   "    b = bbox.extents([m])\n"
                   "    print('title %.0f %.0f %.0f %s' % (m.dxf.width, b.extmin.x, b.extmax.x, m.plain_text()))\n",
                   (dir.path() / "VAZozoruz-板_Bom表.dxf").string()},
                  &boxes),
              0)
        << boxes;
    // The "tables" line has to come first, as the titles are measured against the edge it gives.
    std::istringstream lines(boxes);
    double tablesLeft = 0;
    int titlesRead = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string what, text;
        words >> what;
        if (what == "tables") {
            words >> tablesLeft;
            continue;
        }
        double width = 0, minX = 0, maxX = 0;
        // Reading the text stops at a blank. The four block titles contain none, so they arrive
        // whole, and other texts on the layer fail the lookup and are passed over.
        words >> width >> minX >> maxX >> text;
        static const std::set<std::string> blockTitles = {"总览", "(第1层)", "(第2层)", "配料单总览"};
        if (!blockTitles.count(text))
            continue;
        ++titlesRead;
        // Characters are counted, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and
        // are skipped. "(第1层)" has 9 bytes but 5 characters, so its box may be at most 3000 * (5 +
        // 1) = 18000 wide.
        size_t characters = 0;
        for (unsigned char c : text)
            characters += (c & 0xC0) != 0x80;
        EXPECT_LE(width, 3000.0 * (characters + 1)) << text;
        EXPECT_LT(maxX, tablesLeft - 1000) << text << " reaches the tables";
    }
    // Guards the loop: had no title been recognised, none of its checks would have run and the
    // test would pass on nothing.
    EXPECT_GE(titlesRead, 4) << boxes;
}

// The building's switch picks the form of every file of the export: binary (a new building) or
// text. Both read back alike through ezdxf and through our own import, and LibreCAD prints the
// binary floor drawing.
TEST(DrawingExportFloorFiles, BuildingSwitchPicksBinaryOrTextFiles)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    TwoFloorBuilding b;
    // Model-space inserts by layer and position (generated block names differ between exports)
    // and texts; what our own reader finds in the first floor's file.
    std::map<std::string, std::vector<std::vector<std::string>>> inserts;
    std::vector<size_t> imported;
    // Takes the rows by value and drops field 0, the generated block name, from each copy, which
    // leaves the fields that two exports of the same building must share.
    const auto placed = [](std::vector<std::vector<std::string>> all) {
        for (auto& insert : all)
            insert.erase(insert.begin());
        return all;
    };
    // Binary goes first and fills the reference; the text pass is compared with it. Swapping the
    // order would compare against empty containers.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // A new folder in each pass keeps the second export from finding the first one's files and
        // asking about overwriting them.
        testsupport::TempDir dir;
        b.building.flagA = binary ? 1 : 0;
        EXPECT_EQ(exportSubPlateDrawings(b.building, optionsFor(b, dir.str())), 0);
        EXPECT_EQ(console.lines.back().text, "全部文件导出成功 , 文件位于 \"" + dir.str() + "\" 中。");
        for (const char* name : {"VAZozoruz-板_1F.dxf", "VAZozoruz-板_2F.dxf", "VAZozoruz-板_Bom表.dxf"}) {
            SCOPED_TRACE(name);
            const std::string bytes = testsupport::readFileBytes(dir.path() / name);
            // The mark of a binary DXF is 22 bytes long and ends in a zero byte, so its length is
            // given; a plain C string would stop before that zero. rfind from position 0 can match
            // at the very start alone.
            EXPECT_EQ(bytes.rfind(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), 0) == 0, binary);
            const DrawingFacts facts = readDrawing((dir.path() / name).string());
            EXPECT_EQ(facts.all("form").at(0).at(0), binary ? "binary" : "text");
            EXPECT_TRUE(facts.auditClean()) << testing::PrintToString(facts.all("auditmessage"));
            std::vector<std::vector<std::string>> contents = placed(facts.all("insert"));
            for (auto& text : facts.all("mtext"))
                contents.push_back(std::move(text));
            // Two empty lists would also compare equal, so each pass has to show some content
            // first.
            EXPECT_FALSE(contents.empty());
            if (binary)
                inserts[name] = contents;
            else
                EXPECT_EQ(contents, inserts[name]) << "the same drawing in either form";
        }
        // Our own reader (the reference-drawing import) takes either form alike.
        {
            DXF_IO reader;
            StrReferenceGraph drawing;
            const std::string floorFile = (dir.path() / "VAZozoruz-板_1F.dxf").string();
            ASSERT_TRUE(reader.importDrawing(false, drawing, &floorFile));
            ASSERT_TRUE(reader.importData);
            // The entities inside blocks are counted apart from those of the model space, because
            // a lost block body would not change the number of model-space entities.
            size_t blockEntities = 0;
            for (const dx_ifaceBlock* block : reader.importData->blocks)
                blockEntities += block->entities.size();
            // The order is model-space entities, blocks, entities within blocks, layers. The first
            // and third must not be 0, or the comparison of the two forms would prove little.
            const std::vector<size_t> counts{reader.importData->modelSpace->entities.size(),
                                             reader.importData->blocks.size(), blockEntities,
                                             reader.importData->layers.size()};
            EXPECT_GT(counts[0], 0u);
            EXPECT_GT(counts[2], 0u);
            if (binary)
                imported = counts;
            else
                EXPECT_EQ(counts, imported);
        }
        if (binary && fs::exists("/usr/bin/librecad") && fs::exists("/usr/bin/pdftoppm")) {
            const fs::path drawing = dir.path() / "VAZozoruz-板_1F.dxf";
            // dxf2pdf writes beside the drawing under the drawing's stem.
            const std::string pdf = fs::path(drawing).replace_extension(".pdf").string();
            std::string log;
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a",
                                               "-o", pdf, drawing.string()},
                                              &log),
                      0)
                << log;
            ASSERT_TRUE(fs::exists(pdf)) << log;
            const std::string image = (dir.path() / "floor1").string();
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "40", "-singlefile", "-gray", pdf, image}, &log),
                      0)
                << log;
            EXPECT_GT(testsupport::darkPixels(image + ".pgm"), 100u);
        }
    }
}

TEST(DrawingExportFloorFiles, ReadOnlyTargetGivesThePartialFailureLine)
{
    // The first floor's file is a link to a file of a read-only place: the preparation lets it
    // pass (it never opens the file), the save is refused, and the finish says so.
    if (!fs::is_regular_file("/proc/version"))
        GTEST_SKIP() << "no /proc";
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    // The link's target exists, so the preparation asks about overwriting; Yes lets the export go
    // on to the save.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    os::setMessageBoxBackend(&boxes);
    TwoFloorBuilding b;
    testsupport::TempDir dir;
    fs::create_symlink("/proc/version", dir.path() / "VAZozoruz-板_1F.dxf");
    auto parm = optionsFor(b, dir.str());
    // The entry still returns 0 although one file could not be saved. The failure is told through
    // the console line, not through the return value.
    EXPECT_EQ(exportSubPlateDrawings(b.building, parm), 0);
    os::setMessageBoxBackend(nullptr);
    EXPECT_EQ(boxes.asked.size(), 1u);  // the overwrite question
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "部分文件保存失败！请确保  \"" + dir.str() + "\"  可读写！");
    // The refused save must leave the link itself in place, neither removed nor replaced by a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "VAZozoruz-板_1F.dxf"));
    // The other files are still written.
    EXPECT_TRUE(fs::exists(dir.path() / "VAZozoruz-板_2F.dxf"));
    EXPECT_TRUE(fs::exists(dir.path() / "VAZozoruz-板_Bom表.dxf"));
}

TEST(TcNonStandardTable, CellsOfOneGroupOfFourPanels)
{
    LayoutManager layouts;
    testsupport::TempDir dir;
    std::vector<std::shared_ptr<subPlate>> panels;
    // The table takes groups of plain pointers; the vector of shared pointers beside it keeps the
    // panels alive.
    std::vector<subPlate*> group;
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    for (int i = 0; i < 4; ++i) {
        auto panel = slabtest::meshedWorkedPanel(2);
        panel->name = "TC1";
        panel->verbatimName = 1;
        region->addChild(panel);
        panels.push_back(panel);
        group.push_back(panel.get());
    }
    DXF_IO document;
    document.exportOptions = std::make_shared<ExportDxfParm>();
    const std::string file = (dir.path() / "tc.dxf").string();
    ASSERT_TRUE(document.newDocument(file, false));
    // One group is passed, so the table has four rows: the title, the headings, one row for the
    // group and the total.
    const auto table = drawTcNonStandardSlabTable(document, "TC非标板表", {group}, Vector3(0, 150, 0), 0);
    ASSERT_TRUE(document.save());
    const std::string name = tcTrussName(*panels[0]);
    std::map<std::pair<int, int>, std::string> cells;
    // operator[] gives an empty text for a cell the table does not have, so an absent cell shows
    // as a failed comparison. Cells are addressed by column first, then row.
    const auto at = [&](int c, int r) { return cells[std::make_pair(c, r)]; };
    for (const auto& cell : table->cells)
        cells[std::make_pair(int(cell->column), int(cell->row))] = cell->text;
    EXPECT_EQ(table->columnWidths.size(), 8u);
    EXPECT_EQ(table->rowHeights, (std::vector<float>{270, 180, 180, 180}));
    EXPECT_EQ(table->origin.x, -40000.0f);
    // The position was given as 150 and is kept in drawing units, 150 * 1000.
    EXPECT_EQ(table->origin.y, 150000.0f);
    EXPECT_EQ(at(0, 0), "TC非标板表");
    const std::vector<std::string> headers = {"板编号", "长宽(mm)", "面积(平方米)", name + "(mm)", name + "(kg)",
                                              name + "(根数)", "垫块数量", "同尺寸数量"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(at(c, 1), headers[size_t(c)]) << c;
    EXPECT_EQ(at(0, 2), "TC1");
    EXPECT_EQ(at(1, 2), "3000 X 1200");
    ASSERT_TRUE(panels[0]->trusses);
    EXPECT_EQ(panels[0]->trusses->copyWalkingList().size(), 2u);
    EXPECT_EQ(at(5, 2), "2") << at(3, 2) << "|" << at(4, 2) << "|" << at(6, 2);  // two trusses per panel
    EXPECT_EQ(at(7, 2), "4");
    EXPECT_EQ(at(0, 3), "合计");
    EXPECT_EQ(at(2, 3), at(2, 2));  // the area counts once per row
    // The group's row shows the trusses of one panel, 2, and the total row multiplies by the four
    // panels: 2 * 4 = 8. The truss length follows the same rule, while the panel count is carried
    // down unchanged.
    EXPECT_EQ(at(5, 3), "8");
    EXPECT_EQ(std::stoll(at(3, 3)), 4 * std::stoll(at(3, 2)));
    EXPECT_EQ(at(7, 3), "4");
    // The drawn file: clean, and every cell text is there.
    const DrawingFacts facts = readDrawing(file);
    EXPECT_EQ(facts.all("audit").at(0), (std::vector<std::string>{"0", "0"}));
    for (const char* text : {"TC非标板表", "板编号", "TC1", "3000 X 1200", "合计"})
        EXPECT_NE(facts.raw.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace zel
