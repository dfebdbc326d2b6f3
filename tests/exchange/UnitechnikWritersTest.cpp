// The Unitechnik writers on slab panels and walls of the model: the rectangle panel written is
// the hand-written golden file; the bar analysis (turn, level flag, layer digits, heights), bent
// bars and the bars that cannot be described, cut-outs and the look-up-only catalogue, girders,
// the three wall kinds; the model is only read. Every file is read by the column checker and
// iconv.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "UnitechnikGolden.h"
#include "UnitechnikModel.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikExport.h"
#include "exchange/UnitechnikRead.h"
#include "exchange/UnitechnikWriters.h"
#include "os/CodePage.h"

namespace zel {
namespace {

using namespace unitechniktest;

// The file's lines (CR LF removed), decoded to UTF-8.
std::vector<std::string> fileLines(const std::filesystem::path& path)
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

// The lines of the first block of that name (without the name, the version and END).
std::vector<std::string> block(const std::vector<std::string>& lines, const std::string& name, int which = 0)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == name && which-- == 0) {
            std::vector<std::string> out;
            for (size_t k = i + 2; k < lines.size() && lines[k] != "END"; ++k)
                out.push_back(lines[k]);
            return out;
        }
    return {};
}

// Record lines A of a RODSTOCK block.
std::vector<std::string> barRecords(const std::vector<std::string>& rodstock)
{
    std::vector<std::string> out;
    for (const std::string& line : rodstock)
        if (line.size() == 75)
            out.push_back(line);
    return out;
}

void expectReadable(const std::filesystem::path& path)
{
    std::string report;
    EXPECT_EQ(checkColumns({path.string()}, &report), 0) << report;
    int rc = -1;
    iconvDecode(path.string(), &rc);
    EXPECT_EQ(rc, 0) << path;
}

struct WriterFixture : ::testing::Test {
    testsupport::RecordingConsole console;
    ObjectManager manager;
    SlabFloor f{manager.currentBuilding()};
    testsupport::TempDir dir;
    std::shared_ptr<ExportDxfParm> options = std::make_shared<ExportDxfParm>();

    WriterFixture() { options->layoutByLiftDirection = 0; }
    ~WriterFixture() override
    {
        getPropertyLibrary(kPropertyCableBox).clear();
        getPropertyLibrary(kPropertyWaterStop).clear();
    }

    std::filesystem::path written(subPlate& panel, UnitechnikExportLog* log = nullptr)
    {
        EXPECT_EQ(exportSlabPanelUnitechnik(panel, dir.str(), options, log), 0);
        return dir.path() / panel.name;
    }
};

// The golden file's records with the frame moved to the lower left of the bars that reach 90 mm
// beyond the left edge: the plant takes no negative pallet coordinate.
TEST_F(WriterFixture, TheRectanglePanelIsTheGoldenFileMovedToTheLowerLeftOfItsBars)
{
    auto panel = rectanglePanel(f);
    const std::string before = barDigest(panel->rxBars) + barDigest(panel->rzBars);
    const auto path = written(*panel);
    std::string bytes = testsupport::readFileBytes(path);
    // The export date is today's; the golden file has 15.12.2026.
    const std::string today = *os::utf16ToUtf8(unitechnikDateToday());
    const size_t at = bytes.find(today + "\r\n");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, today.size(), "15.12.2026");
    UnitechnikDocument golden = panelRectangle();
    placeUnitechnikOrigin(golden);
    UnitechnikIssues issues;
    const auto text = composeUnitechnikText(golden, issues);
    ASSERT_TRUE(text) << issues.misfit;
    EXPECT_EQ(bytes, encodeUnitechnikFile(*text).value_or(""));
    // What the move made of the golden file: the outline 90 mm to the right, the bars along X
    // starting at 0, those along Y 90 mm further right; sizes and overhangs as they were.
    const auto lines = fileLines(path);
    EXPECT_EQ(block(lines, "CONTOUR_")[2],
              "P 5 +00090 +00000 +02090 +00000 0008 +02090 +01200 0008 +00090 +01200 0008 +00090 +00000 0008");
    const auto records = barRecords(block(lines, "RODSTOCK"));
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].substr(37, 13), "000000 +00100");
    EXPECT_EQ(records[2].substr(37, 13), "+00290 000000");
    EXPECT_EQ(block(lines, "SLABDATE")[4].substr(0, 35), "02000 01200 +0090 +0090 +0000 +0000");
    expectReadable(path);
    // Only read: the bars, the panel's statistics and drawing frame are as they were.
    EXPECT_EQ(barDigest(panel->rxBars) + barDigest(panel->rzBars), before);
    EXPECT_TRUE(panel->statisticsRows.empty());
    EXPECT_FALSE(panel->drawingFlipped);
    EXPECT_EQ(console.count(2), 0);
}

TEST_F(WriterFixture, BentBarsAcrossTurnThePanelAndLayTheBarsInTwoTouchingLayers)
{
    auto panel = f.addPanel("YB-T", 2.0f, 1.2f);
    panel->ensureBarGroup(panel->rxBars);
    panel->ensureBarGroup(panel->rzBars);
    for (float z : {0.2f, 1.0f})
        addBar(*panel->rxBars, {0, 0.02f, z}, {{0, 0, 0}, {2.0f, 0, 0}});
    // Bars along the panel's z with a bent-up end drawn as a bulge arc.
    for (float x : {0.5f, 1.5f}) {
        auto bar = addBar(*panel->rzBars, {x, 0.028f, 0}, {{0, 0, 0}, {0, 0, 1.1f}, {0, 0.1f, 1.2f}});
        bar->editShape().lines[0].arcMode = 1;
        bar->editShape().lines[0].vertices[2].arcValue = 0.4142f;
    }
    const auto path = written(*panel);
    const auto lines = fileLines(path);
    const auto records = barRecords(block(lines, "RODSTOCK"));
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The former X bars run along the file's Y, in layer 2; the bent bars along X in layer 1.
        EXPECT_EQ(records[i].substr(58, 4), "+090");
        EXPECT_EQ(records[i][8], '2');
        EXPECT_EQ(records[i + 2].substr(58, 4), "+000");
        EXPECT_EQ(records[i + 2][8], '1');
    }
    // Level flag: the layers touch at their mean level 24 mm: X bars 24 + 4, the others 24 - 4.
    const auto rod = block(lines, "RODSTOCK");
    EXPECT_EQ(rod[2].substr(24, 5), "00028");
    EXPECT_EQ(rod[4].substr(24, 5), "00028");
    EXPECT_EQ(rod[6].substr(24, 5), "00020");
    EXPECT_EQ(rod[6].substr(30, 3), "002");
    // The arc ends the bar: its 90-degree bend follows the straight leg, and the arc's end is a
    // last leg of the arc's tangent length (radius 100 mm), after which nothing bends.
    ASSERT_GT(rod.size(), 8u);
    EXPECT_EQ(rod[7], "000 01");
    EXPECT_EQ(rod[8], "01 02 01100 +090 00100 +000");
    expectReadable(path);
    // The turned panel's contour spans 1200 along X and 2000 along Y.
    const std::string contour = block(lines, "CONTOUR_")[2];
    for (const char* corner : {" +00000 +00000", " +01200 +00000", " +01200 +02000", " +00000 +02000"})
        EXPECT_NE(contour.find(corner), std::string::npos) << corner << " in " << contour;
}

TEST_F(WriterFixture, StraightBarsAlongXAboveTheOthersSetTheLevelFlag)
{
    auto panel = f.addPanel("YB-L", 2.0f, 1.2f);
    panel->ensureBarGroup(panel->rxBars);
    panel->ensureBarGroup(panel->rzBars);
    addBar(*panel->rxBars, {0, 0.03f, 0.6f}, {{0, 0, 0}, {2.0f, 0, 0}}, 0.005f);
    addBar(*panel->rzBars, {1.0f, 0.02f, 0}, {{0, 0, 0}, {0, 0, 1.2f}}, 0.005f);
    const auto rod = block(fileLines(written(*panel)), "RODSTOCK");
    ASSERT_EQ(rod.size(), 5u);
    // Mean level 25 mm; bars along X at 25 - 5, along Y at 25 + 5; layer digits 1 and 2.
    EXPECT_EQ(rod[1][8], '1');
    EXPECT_EQ(rod[2].substr(24, 5), "00020");
    EXPECT_EQ(rod[3][8], '2');
    EXPECT_EQ(rod[4].substr(24, 5), "00030");
    EXPECT_EQ(rod[1].substr(27, 3), "010") << "a radius of 5 mm is a diameter of 10";
}

TEST_F(WriterFixture, HooksAreBentBarsAndABarBentInTheMiddleIsDroppedAndReported)
{
    auto panel = f.addPanel("YB-H", 2.0f, 1.2f);
    panel->ensureBarGroup(panel->rxBars);
    // Hooks up at both ends; a bar bent down at its end; a bar bent after its second leg too.
    addBar(*panel->rxBars, {0, 0.02f, 0.2f}, {{0, 0.1f, 0}, {0, 0, 0}, {2.0f, 0, 0}, {2.0f, 0.1f, 0}});
    addBar(*panel->rxBars, {0, 0.02f, 0.5f}, {{0, 0, 0}, {2.0f, 0, 0}, {2.0f, -0.1f, 0}});
    addBar(*panel->rxBars, {0, 0.02f, 0.8f},
           {{0, 0.1f, 0}, {0, 0, 0}, {1.6f, 0, 0}, {1.6f, 0, 0.3f}, {1.6f, 0.1f, 0.3f}});
    // A bend of half a degree is no bend.
    addBar(*panel->rxBars, {0, 0.02f, 1.0f}, {{0, 0, 0}, {1.0f, 0, 0}, {2.0f, 0.0087f, 0}});
    UnitechnikExportLog log;
    const auto lines = fileLines(written(*panel, &log));
    const auto rod = block(lines, "RODSTOCK");
    ASSERT_FALSE(rod.empty());
    EXPECT_EQ(rod[0], "003") << "the count is that of the records written";
    const auto records = barRecords(rod);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].substr(0, 3), "001");
    EXPECT_EQ(records[2].substr(0, 3), "003") << "the dropped bar's number goes to the next record";
    const std::vector<std::string> expected = {
        records[0], "000 000 000 00000 00000 00020 002", "000 01", "01 03 00100 +090 02000 +090 00100 +000",
        records[1], "000 000 000 00000 00000 00020 002", "000 01", "01 02 02000 -090 00100 +000",
        records[2], "000 000 000 00000 00000 00020 000"};
    EXPECT_EQ(std::vector<std::string>(rod.begin() + 1, rod.end()), expected);
    EXPECT_EQ(records[0].substr(31, 5), "02000");
    bool reported = false;
    for (const auto& [level, text] : log.messages())
        reported |= level == 2 && text.find("YB-H") != std::string::npos && text.find(" 1 ") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(WriterFixture, CutOutsAreOpeningsCableBoxesAndWaterStopsAndTheCatalogueIsOnlyRead)
{
    auto panel = f.addPanel("YB-C", 3.0f, 1.2f);
    auto& lines = panel->baseOutline.lines;
    // z runs against the file's Y: an opening 400 x 300 at file (600, 400).
    lines.push_back(closedLine({{0.6f, 0, 0.8f}, {1.0f, 0, 0.8f}, {1.0f, 0, 0.5f}, {0.6f, 0, 0.5f}}));
    SingleLine box = closedLine({{1.9f, 0, 0.7f}, {2.1f, 0, 0.7f}, {2.1f, 0, 0.5f}, {1.9f, 0, 0.5f}}, 3);
    box.refName = "线盒-缺";
    lines.push_back(box);
    SingleLine stop = closedLine({{2.4f, 0, 0.95f}, {2.6f, 0, 0.95f}, {2.6f, 0, 0.85f}, {2.4f, 0, 0.85f}}, 4);
    stop.refName2 = "止水节-50";
    lines.push_back(stop);
    SingleLine unknownStop = stop;
    unknownStop.refName2 = "止水节-无";
    lines.push_back(unknownStop);
    auto record = getOrCreateWaterStopProperty("止水节-50");
    record->diameter = 50;
    record->height = 120;

    UnitechnikExportLog log;
    const auto file = fileLines(written(*panel, &log));
    const auto cut = block(file, "CUTOUT__");
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0], "01");
    EXPECT_EQ(cut[1], "01 0.120" + std::string(42, ' ') + "01");
    EXPECT_EQ(cut[2], "P 5 +00600 +00400 +01000 +00400 0008 +01000 +00700 0008 +00600 +00700 0008 +00600 +00400 0008");
    const auto mount = block(file, "MOUNPART");
    ASSERT_EQ(mount.size(), 11u);
    EXPECT_EQ(mount[0], "002") << "the water stop missing from the catalogue is not written";
    // The missing cable box type is written with the catalogue's defaults and not added.
    EXPECT_EQ(mount[4], "0.040 100 +02000 +00600 +00000 0000 000 00086 00086 01");
    EXPECT_EQ(mount[9], "0.020 120 +02500 +00300 +00000 0000 000 00050 00050 01");
    EXPECT_FALSE(getCableBoxProperty("线盒-缺"));
    bool hinted = false;
    for (const auto& [level, text] : log.messages())
        hinted |= level == 3 && text.find("线盒-缺") != std::string::npos;
    EXPECT_TRUE(hinted);
    // Area of the outline less every cut-out: 3.6 - 0.12 - 0.04 - 2 x 0.02.
    EXPECT_EQ(block(file, "SLABDATE")[1].substr(0, 6), "03.400");
    expectReadable(dir.path() / "YB-C");
}

TEST_F(WriterFixture, ASteelGradeOutsideTheTableLeavesTheGradeFieldEmptyWithAHint)
{
    auto panel = rectanglePanel(f);
    panel->ownSetting = std::make_shared<plateSetting>();
    panel->ownSetting->steelGradeIndex = 7;
    panel->ownSetting->concreteGradeIndex = 8;
    UnitechnikExportLog log;
    const auto file = fileLines(written(*panel, &log));
    const auto records = barRecords(block(file, "RODSTOCK"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].substr(10, 10), std::string(10, ' '));
    EXPECT_EQ(block(file, "SLABDATE")[3].substr(10, 3), "C60");
    int hints = 0;
    for (const auto& [level, text] : log.messages())
        hints += level == 3 && text.find("钢筋等级") != std::string::npos;
    EXPECT_EQ(hints, 1);
    expectReadable(dir.path() / panel->name);
}

TEST_F(WriterFixture, GirdersOfOneTypeAreNumberedOverTheBlock)
{
    auto panel = rectanglePanel(f);
    panel->ensureBarGroup(panel->trusses);
    for (float z : {0.4f, 0.8f}) {
        auto truss = panel->trusses->addWalkingReinforcement();
        truss->setTypeIndex(1);
        truss->setPathPoints({{Vector3(0.1f, 0, z), 0.9f}, {Vector3(1.05f, 0, z), 0.9f}});
        truss->updateGeometry();
    }
    const auto girders = block(fileLines(written(*panel)), "BRGIRDER");
    ASSERT_FALSE(girders.empty());
    const size_t records = (girders.size() - 1) / 2;
    EXPECT_EQ(girders[0], std::string(3 - std::to_string(records).size(), '0') + std::to_string(records));
    EXPECT_GE(records, 2u);
    for (size_t k = 0; k < records; ++k) {
        const std::string& a = girders[1 + 2 * k];
        EXPECT_EQ(std::stoi(a.substr(0, 3)), int(k + 1));
        EXPECT_EQ(a.substr(14, 10), "WKkA80 7/7");
        EXPECT_EQ(a.substr(52, 4), "+000");
        EXPECT_EQ(girders[2 + 2 * k].substr(8, 3), "080");
    }
    expectReadable(dir.path() / panel->name);
}

struct WallCase {
    int kind;
    std::vector<std::string> codes;
};

TEST_F(WriterFixture, WallsOfEachKindWriteTheirElementsAndAreOnlyRead)
{
    const WallCase cases[] = {{0, {"09"}}, {1, {"01", "02"}}, {2, {"01", "02"}}};
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.kind);
        auto wall = addWall(*f.floor, "WQ" + std::to_string(c.kind), c.kind);
        wall->collectRebarStatistics(false);
        const size_t rows = wall->statistics.barRows.size();
        UnitechnikExportLog log;
        ASSERT_EQ(exportWallUnitechnik(*wall, dir.str(), &log), 0) << (log.messages().empty() ? "" : log.messages()[0].second);
        const auto path = dir.path() / wall->name;
        const auto lines = fileLines(path);
        std::vector<std::string> codes;
        for (size_t i = 0; i + 2 < lines.size(); ++i)
            if (lines[i] == "HEADER__")
                codes.push_back(lines[i + 2].substr(41, 2));
        EXPECT_EQ(codes, c.codes);
        const Vector3 P = wall->precastSize(), U = wall->outerLeafSize();
        char size[32];
        std::snprintf(size, sizeof size, "%05d %05d", int(std::lround(P.x * 1000)), int(std::lround(P.y * 1000)));
        EXPECT_EQ(block(lines, "SLABDATE")[4].substr(0, 11), size);
        const auto contour = block(lines, "CONTOUR_");
        ASSERT_EQ(contour.size(), 3u);
        // The frame's origin lies at the lower left of everything the wall carries (its bars reach
        // beyond the concrete): the element that starts at the frame's own origin starts at (dx, dy).
        const auto start = [](const std::string& pointLine) {
            return std::make_pair(std::stoi(pointLine.substr(5, 5)), std::stoi(pointLine.substr(12, 5)));
        };
        // Outline and contents in one frame: the precast part stands on the bottom joint, where the
        // door starts, and the window sill lies 0.9 m above the wall's foot.
        const int joint = int(std::lround(wall->precastOffset().y * 1000));
        if (c.kind == 1) {
            const Vector3 o = wall->outerLeafOffset();
            const auto [dx, dy] = start(block(lines, "CONTOUR_", 1)[2]);
            // The main part where it stands on the outer leaf, which starts on its own joint.
            const int up = joint - int(std::lround(o.y * 1000));
            EXPECT_EQ(start(contour[2]), std::make_pair(int(std::lround(std::fabs(o.x) * 1000)) + dx, up + dy));
            std::snprintf(size, sizeof size, "%05d %05d", int(std::lround(U.x * 1000)), int(std::lround(U.y * 1000)));
            EXPECT_EQ(block(lines, "SLABDATE", 1)[4].substr(0, 11), size);
            // The door on the bottom joint stands on the main part's lower edge in the first
            // element, on the outer leaf's in the second; the window keeps its height in both.
            const auto first = block(lines, "CUTOUT__"), second = block(lines, "CUTOUT__", 1);
            ASSERT_EQ(first.size(), 5u);
            ASSERT_EQ(second.size(), 5u);
            EXPECT_EQ(start(first[4]).second, up + dy);
            EXPECT_EQ(start(second[4]).second, dy);
            const int sill = 900 - int(std::lround(o.y * 1000));
            EXPECT_EQ(start(first[2]).second, sill + dy);
            EXPECT_EQ(start(second[2]).second, sill + dy);
            // Openings are shifted by the outer leaf's margin, in both elements.
            const int left = int(std::lround((4.0 + std::fabs(o.x)) * 1000)) + dx;
            EXPECT_EQ(start(first[4]).first, left);
            EXPECT_EQ(start(second[4]).first, left);
        } else {
            const auto [dx, dy] = start(contour[2]);
            EXPECT_GE(dx, 0);
            EXPECT_GE(dy, 0);
            // The window from x 2 to 3, 0.9 to 2 high, and the door from x 4 on the joint, moved
            // with the outline.
            const auto cut = block(lines, "CUTOUT__");
            ASSERT_EQ(cut.size(), 5u);
            EXPECT_EQ(start(cut[2]), std::make_pair(2000 + dx, 900 - joint + dy));
            EXPECT_EQ(start(cut[4]), std::make_pair(4000 + dx, dy));
        }
        // The second element of a two-element wall never has girders.
        int sequence = -1, secondGirders = 0;
        for (const std::string& line : lines) {
            sequence += line == "HEADER__" ? 1 : 0;
            secondGirders += line == "BRGIRDER" && sequence > 0 ? 1 : 0;
        }
        EXPECT_EQ(secondGirders, 0);
        EXPECT_EQ(wall->statistics.barRows.size(), rows) << "the export leaves the statistics as they were";
        expectReadable(path);
        EXPECT_EQ(log.errorCount(), 0);
    }
}

// Every bar of a wall with a window and a door, on both faces, is written as high as the model
// holds it above the pallet face (the wall's face at +T/2): bars at one place on the two faces
// take the two heights of their own faces.
TEST_F(WriterFixture, WallBarHeightsAreTheModelsDistancesFromThePalletFace)
{
    auto wall = addWall(*f.floor, "WQH", 0);
    UnitechnikExportLog log;
    ASSERT_EQ(exportWallUnitechnik(*wall, dir.str(), &log), 0);
    const auto lines = fileLines(dir.path() / wall->name);
    const auto contour = block(lines, "CONTOUR_");
    ASSERT_EQ(contour.size(), 3u);
    const int dx = std::stoi(contour[2].substr(5, 5)), dy = std::stoi(contour[2].substr(12, 5));
    const double joint = wall->precastOffset().y, face = wall->thickness() / 2;

    // The model: every line of every bar of the wall's parts and of its own groups, at its start
    // in the wall's elevation (through the nodes of its group's owners), by its place in the file.
    const auto toWall = [&](const BaseObject& object) {
        VORN::Matrix4 m = object.getLocalMatrix();
        for (auto owner = object.getOwner().lock(); owner && owner.get() != wall.get(); owner = owner->getOwner().lock())
            m = owner->getLocalMatrix() * m;
        return m;
    };
    std::vector<std::shared_ptr<RebarBatch>> groups;
    for (const auto& [code, list] : wall->classifyRebarBatches(wall->barCarrierParts()))
        groups.insert(groups.end(), list.begin(), list.end());
    for (RebarBatch* own : {wall->barGroupCH, wall->barGroupCV, wall->barGroupCS, wall->barGroupE, wall->barGroupF})
        if (own)
            groups.push_back(std::dynamic_pointer_cast<RebarBatch>(own->weak_from_this().lock()));
    std::map<std::pair<int, int>, std::vector<int>> model, file;
    int frontAndBack[2] = {0, 0};
    for (const auto& group : groups) {
        if (!group)
            continue;
        const VORN::Matrix4 m = toWall(*group);
        for (const auto& bar : group->copyRebarList(true))
            for (size_t i = 0; i < barLineCount(*bar); ++i) {
                SingleLine displayed, base;
                if (!copyBarLines(*bar, int32_t(i), displayed, base) || displayed.vertices.empty())
                    continue;
                const Vector3 at = m * (displayed.vertices.front().position() + bar->offset);
                const double height = (face - double(at.z)) * 1000;
                model[{int(std::lround(at.x * 1000)) + dx, int(std::lround((at.y - joint) * 1000)) + dy}].push_back(
                    int(std::lround(height)));
                ++frontAndBack[height < face * 1000 ? 0 : 1];
            }
    }
    EXPECT_GT(frontAndBack[0], 0);
    EXPECT_GT(frontAndBack[1], 0);
    const auto rod = block(lines, "RODSTOCK");
    for (size_t i = 1; i + 1 < rod.size(); ++i)
        if (rod[i].size() == 75) {
            file[{std::stoi(rod[i].substr(37, 6)), std::stoi(rod[i].substr(44, 6))}].push_back(
                std::stoi(rod[i + 1].substr(24, 5)));
            ++i;
        }
    ASSERT_FALSE(file.empty());
    size_t matched = 0;
    for (auto& [place, heights] : file) {
        SCOPED_TRACE(std::to_string(place.first) + ", " + std::to_string(place.second));
        auto found = model.find(place);
        ASSERT_NE(found, model.end()) << "a bar record at no bar of the model";
        std::vector<int> expected = found->second;
        std::sort(expected.begin(), expected.end());
        std::sort(heights.begin(), heights.end());
        ASSERT_EQ(heights.size(), expected.size());
        for (size_t k = 0; k < heights.size(); ++k)
            EXPECT_NEAR(heights[k], expected[k], 1);
        matched += heights.size();
    }
    size_t bars = 0;
    for (const auto& [place, heights] : model)
        bars += heights.size();
    EXPECT_EQ(matched, bars) << "every bar of the model is written";
}

}  // namespace
}  // namespace zel
