// One production-data export of both storeys of a building whose storeys number their slab panels
// and walls from 1 each, made from the recognition phase: every file is read by a reader written
// from the format's layout (tests/exchange/unitechnik_export_check.py) for its block order and
// line widths, negative coordinates, the element's dimensions against its own outline, records
// alike in every field, and one file for every member under its name in this export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "UnitechnikModel.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikExport.h"
#include "exchange/UnitechnikWriters.h"
#include "foundation/CurrentUser.h"
#include "os/CodePage.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "stair/LiftPoint.h"

namespace zel {
namespace {

using namespace unitechniktest;
namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& path)
{
    const std::string text = os::cp936ToUtf8(testsupport::readFileBytes(path)).value_or("");
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The lines of the block of that name in the element's sequence (without name, version, END).
std::vector<std::string> blockOf(const std::vector<std::string>& lines, const std::string& name, int sequence = 0)
{
    int at = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        at += lines[i] == "HEADER__" ? 1 : 0;
        if (at == sequence && lines[i] == name) {
            std::vector<std::string> out;
            for (size_t k = i + 2; k < lines.size() && lines[k] != "END"; ++k)
                out.push_back(lines[k]);
            return out;
        }
    }
    return {};
}

// Heights of the bar records of a RODSTOCK block (record line B, columns 25-29).
std::vector<int> barHeights(const std::vector<std::string>& rodstock)
{
    std::vector<int> out;
    for (size_t i = 1; i < rodstock.size(); ++i)
        if (rodstock[i].size() == 33 && rodstock[i - 1].size() == 75)
            out.push_back(std::stoi(rodstock[i].substr(24, 5)));
    return out;
}

struct TwoStoreyExport : ::testing::Test {
    testsupport::RecordingConsole console;
    ObjectManager manager;
    BuildingRecord& building = manager.currentBuilding();
    SlabFloor lower{building}, upper{building};
    testsupport::TempDir dir;
    std::shared_ptr<ExportDxfParm> options = std::make_shared<ExportDxfParm>();
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;

    TwoStoreyExport()
    {
        options->floors = {lower.floor.get(), upper.floor.get()};
        options->outputFolder = dir.str();
        options->layoutByLiftDirection = 0;
        for (SlabFloor* f : {&lower, &upper}) {
            // "1": bars reaching 90 mm beyond both ends, and a lifting loop standing up from it.
            auto first = rectanglePanel(*f);
            first->name = "1";
            first->ensureBarGroup(first->liftingBars);
            addBar(*first->liftingBars, {0.5f, 0.02f, 0.6f}, {{0, 0, 0}, {0, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.1f, 0, 0}},
                   0.005f);
            // "2": bent bars across turn it a quarter, so its outline spans 1200 along the file's X.
            auto second = f->addPanel("2", 2.0f, 1.2f);
            second->ensureBarGroup(second->rxBars);
            second->ensureBarGroup(second->rzBars);
            for (float z : {0.2f, 1.0f})
                addBar(*second->rxBars, {0, 0.02f, z}, {{-0.05f, 0, 0}, {2.05f, 0, 0}});
            for (float x : {0.5f, 1.5f}) {
                // A bent-up end drawn as a bulge arc that ends the bar.
                auto bar = addBar(*second->rzBars, {x, 0.028f, 0}, {{0, 0, -0.1f}, {0, 0, 1.1f}, {0, 0.1f, 1.2f}});
                bar->editShape().lines[0].arcMode = 1;
                bar->editShape().lines[0].vertices[2].arcValue = 0.4142f;
            }
            // "3": a lattice girder with a lifting point on its top chord, and no loose bars.
            auto third = f->addPanel("3", 3.0f, 1.5f);
            third->ensureBarGroup(third->trusses);
            auto truss = third->trusses->addWalkingReinforcement();
            truss->setTypeIndex(1);
            truss->setPathPoints({{Vector3(0.1f, 0, 0.6f), 0.9f}, {Vector3(1.05f, 0, 0.6f), 0.9f}});
            truss->updateGeometry();
            auto lift = makeObject<LiftPoint>();
            third->addChild(lift);
            lift->setPosition(Vector3(0.5f, 0.08f, 0.6f), false, false);
            truss->addLink(lift);
        }
        // A plain and a sandwich wall on each storey, both numbered 1 and 2; a cavity wall "WQ9"
        // on the upper storey alone keeps its name.
        for (SlabFloor* f : {&lower, &upper}) {
            walls.push_back(addWall(*f->floor, "1", 0));
            walls.push_back(addWall(*f->floor, "2", 1));
        }
        walls.push_back(addWall(*upper.floor, "WQ9", 2));
        // The recognition phase: the members are hidden behind the recognised outlines.
        manager.workPhase = [] { return 1; };
        for (SlabFloor* f : {&lower, &upper})
            f->floor->setVisible(true);
        setCompanyList({{{10, "预制构件厂"}}, -1});
        setAccountCompanyNumber(10);
    }
    ~TwoStoreyExport() override
    {
        setAccountCompanyNumber(0);
        setCompanyList({});
    }
};

TEST_F(TwoStoreyExport, EveryMemberOfBothStoreysIsWrittenAsAFileThePlantCanRead)
{
    ASSERT_FALSE(walls.front()->isDisplayed()) << "members are hidden in the recognition phase";
    ASSERT_EQ(exportSlabPanelProductionData(building, options), 0);
    ASSERT_EQ(exportWallProductionData(building, options), 0);
    const fs::path pxml = dir.path() / "pxml";
    int successes = 0;
    for (const auto& line : console.lines) {
        EXPECT_NE(line.level, 2) << line.text;
        successes += line.text.rfind("全部文件导出成功", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(successes, 2);

    // The storey in front of the names both storeys use; a name of one storey stays as it is.
    const std::vector<std::string> expected = {"1YB-1", "1YB-2", "1YB-3", "2YB-1",  "2YB-2", "2YB-3",
                                               "1PCQ-1", "1PCQ-2", "2PCQ-1", "2PCQ-2", "WQ9"};
    const fs::path names = dir.path() / "expected.txt";
    {
        std::ofstream out(names);
        for (const std::string& n : expected)
            out << n << '\n';
    }
    std::string report;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/exchange/unitechnik_export_check.py",
                                       pxml.string(), names.string()},
                                      &report),
              0)
        << report;
    EXPECT_NE(report.find("files 11 "), std::string::npos) << report;
    std::string columns;
    std::vector<std::string> files;
    for (const std::string& n : expected)
        files.push_back((pxml / n).string());
    EXPECT_EQ(checkColumns(files, &columns), 0) << columns;

    // The header names the project (no project file), the element and the account's company.
    const auto panel = linesOf(pxml / "2YB-1");
    ASSERT_GT(panel.size(), 17u);
    EXPECT_EQ(panel[2], "VAZozoruz" + std::string(32, ' ') + "00   ");
    EXPECT_EQ(panel[3], "2YB-1" + std::string(15, ' '));
    EXPECT_EQ(panel[16], "KVTA. 预制构件厂" + std::string(24, ' '));
    EXPECT_EQ(blockOf(panel, "SLABDATE")[0].substr(0, 5), "2YB-1");
    // The lifting loop is an embedded part: 100 mm and twice its radius along X, one bar
    // thickness across, 100 mm and a bar thickness high.
    const auto mount = blockOf(panel, "MOUNPART");
    ASSERT_EQ(mount.size(), 6u);
    EXPECT_EQ(mount[0], "001");
    EXPECT_EQ(mount[4].substr(6, 3), "110");
    EXPECT_EQ(mount[4].substr(40, 11), "00110 00010");
    // The lifting point on the girder: a part at its place (the panel's Y runs against the
    // model's z: 1.5 - 0.6 m), as high as the chord's top; a place on the girder and no device,
    // it has no size (area, width and length 0) and no outline.
    const auto girderPanel = blockOf(linesOf(pxml / "1YB-3"), "MOUNPART");
    ASSERT_EQ(girderPanel.size(), 5u);
    EXPECT_EQ(girderPanel[0], "001");
    EXPECT_EQ(girderPanel[4].substr(0, 6), "0.000 ");
    EXPECT_EQ(girderPanel[4].substr(10, 13), "+00500 +00900");
    EXPECT_EQ(girderPanel[4].substr(23), " +00000 0000 000 00000 00000 00");
    // The turned panel: 1200 along X and 2000 along Y, as its outline.
    EXPECT_EQ(blockOf(linesOf(pxml / "1YB-2"), "SLABDATE")[4].substr(0, 11), "01200 02000");

    for (const char* name : {"1PCQ-1", "2PCQ-2", "WQ9"}) {
        SCOPED_TRACE(name);
        const auto wall = linesOf(pxml / name);
        // The door and the window, also when exported from the recognition phase.
        EXPECT_EQ(blockOf(wall, "CUTOUT__").at(0), "02");
        // Heights from the pallet face: the two bar layers of a 200 mm wall lie apart, one of them
        // above the centre plane, none beyond the element's whole thickness.
        const std::vector<int> heights = barHeights(blockOf(wall, "RODSTOCK"));
        ASSERT_FALSE(heights.empty());
        const int thickness = std::stoi(blockOf(wall, "SLABDATE").at(1).substr(38, 4));
        EXPECT_GT(*std::max_element(heights.begin(), heights.end()), 100);
        EXPECT_LT(*std::min_element(heights.begin(), heights.end()), 100);
        EXPECT_LE(*std::max_element(heights.begin(), heights.end()), thickness);
    }
    // The bars lie where their parts stand in the wall: the long bars of the coupling beam on top
    // of the wall (its part placed 2.1 m up) run along X above 2 m, not at the foot of the wall.
    int beamBars = 0;
    for (const std::string& line : blockOf(linesOf(pxml / "1PCQ-1"), "RODSTOCK"))
        if (line.size() == 75 && line.substr(58, 4) == "+000" && std::stoi(line.substr(31, 5)) > 6000) {
            ++beamBars;
            EXPECT_GT(std::stoi(line.substr(44, 6)), 2000) << line;
        }
    EXPECT_GT(beamBars, 0);
    // The walls' lifting anchors are embedded parts of the first element.
    const Wall_prefab3D& plain = *walls.front();
    ASSERT_TRUE(plain.barGroupA);
    const size_t anchors = plain.barGroupA->copyRebarList(false).size();
    EXPECT_GT(anchors, 0u);
    char count[8];
    std::snprintf(count, sizeof count, "%03zu", anchors);
    EXPECT_EQ(blockOf(linesOf(pxml / "1PCQ-1"), "MOUNPART").at(0), count);
}

TEST(UnitechnikExportNames, OnlyNamesSharedByStoreysTakeTheStorey)
{
    const std::vector<UnitechnikNamedElement> elements = {
        {"1", nullptr, 1, "YB-"},    {"1", nullptr, 2, "YB-"},    {"7", nullptr, 2, "YB-"},
        {"YB-2", nullptr, 1, "YB-"}, {"YB-2", nullptr, 3, "YB-"}, {"1YB-5", nullptr, 1, "YB-"},
        {"W", nullptr, 1, "PCQ-"},   {"W", nullptr, 1, "PCQ-"},   {"Q", nullptr, 4, ""},
        {"Q", nullptr, 5, ""}};
    const std::vector<std::string> expected = {"1YB-1", "2YB-1", "7", "1YB-2", "3YB-2", "1YB-5",
                                               // one storey repeating a name: left for the refusal
                                               "W", "W", "4Q", "5Q"};
    EXPECT_EQ(unitechnikExportNames(elements), expected);
}

}  // namespace
}  // namespace zel
