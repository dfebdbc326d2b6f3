// The component-list book "计算书" of slab panels: member order, the opening columns and their
// volume, the part columns by type name, grade labels, the floor text and the reverse-model rows;
// written as .xlsx and read back by openpyxl and LibreOffice, and as .xls by xlrd.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../drawing/stair/StairSheetFixtures.h"
#include "../slab/pipeline/PipelineFixtures.h"
#include "ProductionTestSupport.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "drawing/stair/StairStatisticsTables.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "foundation/OpenProjectPath.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "production/ComponentLists.h"
#include "production/MemberDataBooks.h"
#include "production/WorkbookExport.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "varkon/VarkonWorkbook.h"

namespace zel {
namespace {

using VORN::Vector3;

SingleLine listOpening(float x, float z, float a, float b, int kind)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + a, 0, z), Vector3(x + a, 0, z + b), Vector3(x, 0, z + b)})
        line.addPoint(p);
    line.closed = true;
    line.kind = kind;
    return line;
}

// A circle of diameter d through four vertices, each edge a half-circle bulge.
SingleLine listRoundOpening(float x, float z, float d)
{
    SingleLine line;
    line.arcMode = 1;
    for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + d / 2, 0, z + d / 2), Vector3(x + d, 0, z),
                             Vector3(x + d / 2, 0, z - d / 2)})
        line.addPoint(p, 0.414f);
    line.closed = true;
    line.kind = 2;
    return line;
}

struct ComponentListFixture {
    ObjectManager manager;
    std::shared_ptr<FloorLayer> lower, upper;
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<subPlate>> panels;
    ExportDxfParm parm;

    ComponentListFixture()
    {
        BuildingRecord& b = manager.currentBuilding();
        lower = b.addFloor(2);
        upper = b.addFloor(3);  // storeys 3-5
        plateSetting s;
        s.concreteGradeIndex = 8;
        for (const char* name : {"B10", "B9", "B12", "B11"}) {
            auto p = pipeline::rectangle(3.0f, 1.2f, s);
            p->thickness = 0.06f;
            p->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
            p->name = name;
            p->verbatimName = 1;
            auto region = pipeline::inRegion(p);
            upper->addChild(region);
            regions.push_back(region);
            panels.push_back(p);
        }
        auto& lines9 = panels[1]->baseOutline.lines;
        lines9.push_back(listOpening(0.2f, 0.2f, 0.6f, 0.4f, 1));
        lines9.push_back(listRoundOpening(1.2f, 0.6f, 0.15f));
        lines9.push_back(listOpening(2.0f, 0.2f, 0.2f, 0.3f, 1));
        for (float x : {0.1f, 2.6f}) {
            auto box = listOpening(x, 1.0f, 0.086f, 0.086f, 3);
            box.refName = "A";
            lines9.push_back(box);
        }
        auto& lines10 = panels[0]->baseOutline.lines;
        lines10.push_back(listOpening(0.2f, 0.2f, 0.6f, 0.4f, 1));
        auto boxB = listOpening(1.5f, 1.0f, 0.086f, 0.086f, 3);
        boxB.refName = "B";
        lines10.push_back(boxB);
        auto stop = listOpening(2.5f, 0.5f, 0.1f, 0.1f, 4);
        stop.refName2 = "W";
        lines10.push_back(stop);

        // Two reverse models: three components, then one.
        for (int m = 0; m < 2; ++m) {
            auto record = makeAttachedDataRecord();
            PlateInfo& main = *record->plate;
            main.number = m == 0 ? "FX1" : "FY1";
            main.floorText = "3-5";
            main.totalCount = 3;
            main.floorCount = 3;
            main.length = 2.4f;
            main.width = 1.2f;
            main.thickness = 0.06f;
            main.volume = 0.1728f;
            main.totalVolume = 0.5184f;
            main.weight = 0.432f;
            main.concreteGrade = 8;
            if (m == 0)
                for (const char* more : {"FX2", "FX3"}) {
                    auto copy = std::make_shared<PlateInfo>(main);
                    copy->number = more;
                    record->morePlates.push_back(copy);
                }
            auto model = makeObject<VirtualRevModel>();
            model->memberType = subPlate::kTypeFlag;
            model->record = record;
            regions[size_t(m)]->addChild(model);
        }
        parm.memberKind = 0;
        parm.floors = {upper.get()};
    }
};

TEST(ComponentListTest, LineExtentsPutTheLargerFirst)
{
    EXPECT_EQ(lineExtentsMillimetres(listOpening(0, 0, 0.6f, 0.4f, 1)), std::make_pair(600, 400));
    EXPECT_EQ(lineExtentsMillimetres(listOpening(0, 0, 0.4f, 0.6f, 1)), std::make_pair(600, 400));
    EXPECT_EQ(lineExtentsMillimetres(listOpening(0, 0, 0.5f, 0.5f, 1)), std::make_pair(500, 500));
    EXPECT_EQ(lineExtentsMillimetres(SingleLine{}), std::make_pair(0, 0));
    EXPECT_EQ(concreteGradeLabel(8), ">=60");
    EXPECT_EQ(concreteGradeLabel(9), "未设置");
    EXPECT_EQ(concreteGradeLabel(10), "");
    EXPECT_EQ(concreteGradeLabel(-1), "");
}

TEST(ComponentListTest, SlabPanelListReadBackByIndependentReaders)
{
    ComponentListFixture f;
    OpenProjectPath::read = nullptr;
    const testsupport::TempDir dirScratch("componentlist");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "list.xlsx").string();
    ASSERT_TRUE(writeComponentListBook(f.parm, path));
    const auto lines = testsupport::dumpWorkbook(path);
    ASSERT_FALSE(lines.empty());
    const std::string all = testsupport::joinedLines(lines);
    auto has = [&](const std::string& line) { EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << all; };
    auto hasNot = [&](const std::string& prefix) { EXPECT_EQ(all.find(prefix), std::string::npos) << prefix; };
    has("sheet 计算书");
    has("cell A1 s:*构件编号");
    has("cell W1 s:总方量(扣减)");
    // R = 2, C = 1: two merged pairs, one round column, the volume, then A, B and W.
    has("merge X1:Y1");
    has("merge Z1:AA1");
    has("cell X1 s:洞口(矩形)");
    has("cell Z1 s:洞口(矩形)");
    has("cell AB1 s:洞口(圆形)");
    has("cell AC1 s:洞口体积");
    has("cell AD1 s:A");
    has("cell AE1 s:B");
    has("cell AF1 s:W");
    // Natural order: B9, B10, B11, B12.
    has("cell A2 s:B9");
    has("cell A3 s:B10");
    has("cell A4 s:B11");
    has("cell A5 s:B12");
    for (const char* row : {"2", "3", "4", "5"}) {
        const std::string r = row;
        has("cell B" + r + " s:叠合板");
        has("cell D" + r + " s:VAZozoruz");
        has("cell E" + r + " s:3-5");
        has("cell G" + r + " n:1.0");
        has("cell J" + r + " n:3000.0");
        has("cell K" + r + " n:1200.0");
        has("cell L" + r + " n:60.0");
        has("cell M" + r + " s:>=60");
        hasNot("cell S" + r + " ");
        hasNot("cell T" + r + " ");
    }
    has("cell V2 " + testsupport::dumpNumber(decimalNumber(f.panels[1]->getVolume(true, false), 3)));
    has("cell W2 " + testsupport::dumpNumber(decimalNumber(f.panels[1]->getVolume(false, false), 3)));
    has("cell X2 n:600.0");
    has("cell Y2 n:400.0");
    has("cell Z2 n:300.0");
    has("cell AA2 n:200.0");
    has("cell AB2 n:150.0");
    const float roundVolume = 0.15f * 0.15f * 0.25f * 3.14159265f * 0.06f;
    has("cell AC2 " + testsupport::dumpNumber(decimalNumber(0.0144f + 0.0036f + roundVolume, 3)));
    has("cell AD2 n:2.0");
    hasNot("cell AE2 ");
    has("cell X3 n:600.0");
    has("cell AC3 n:0.014");
    has("cell AE3 n:1.0");
    has("cell AF3 n:1.0");
    has("cell AC4 n:0.0");
    // Reverse models: rows 6-8 (three components), 9.
    has("cell A6 s:FX1");
    has("cell A7 s:FX2");
    has("cell A8 s:FX3");
    has("cell A9 s:FY1");
    has("cell G6 n:3.0");
    has("cell I6 n:0.432");
    has("cell J6 n:2400.0");
    has("cell M6 s:>=60");
    has("cell S6 n:3.0");
    has("cell T6 n:3.0");
    has("cell V6 n:0.518");
    has("cell W6 n:0.518");
    // Every figure is a number, shown with the three decimals the list rounds to.
    EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(path)), "");
    // The heading row at the top of every printed page.
    EXPECT_EQ(testsupport::joinedLines(testsupport::repeatedHeadingRows(path)), "计算书 $1:$1\n");
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    EXPECT_EQ(productiontest::libreOfficeAgrees(path, dir / "lo"), "ok");

    // The same list as .xls, read by xlrd.
    f.parm.useXls = true;
    const std::string xls = (dir / "list.xls").string();
    ASSERT_TRUE(writeComponentListBook(f.parm, xls));
    const auto old = productiontest::dumpXls(xls);
    ASSERT_FALSE(old.empty());
    EXPECT_NE(testsupport::joinedLines(old).find("B9"), std::string::npos) << testsupport::joinedLines(old);
}

// An opening whose first edge bulges by less than the list's tolerance is one rectangle both
// when the opening columns are counted and when its row is written.
TEST(ComponentListTest, ANearlyStraightOpeningIsARectangleWhenCountedAndWhenWritten)
{
    ComponentListFixture f;
    OpenProjectPath::read = nullptr;
    SingleLine opening = listOpening(0.5f, 0.3f, 0.6f, 0.4f, 1);
    ASSERT_FALSE(opening.vertices.empty());
    opening.vertices.front().arcValue = 0.0005f;
    f.panels[3]->baseOutline.lines.push_back(opening);  // B11, row 4
    const testsupport::TempDir dirScratch("componentlist_bulge");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "list.xlsx").string();
    ASSERT_TRUE(writeComponentListBook(f.parm, path));
    const auto lines = testsupport::dumpWorkbook(path);
    const std::string all = testsupport::joinedLines(lines);
    EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell A4 s:B11")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell X4 n:600.0")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell Y4 n:400.0")) << all;
    EXPECT_EQ(all.find("cell AB4 "), std::string::npos) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell AC4 n:0.014")) << all;
}

TEST(ComponentListTest, NoFloorsGiveTheHeaderOnly)
{
    ObjectManager manager;
    ExportDxfParm parm;
    parm.memberKind = 0;
    const testsupport::TempDir dirScratch("componentlist_empty");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "empty.xlsx").string();
    ASSERT_TRUE(writeComponentListBook(parm, path));
    const auto lines = testsupport::dumpWorkbook(path);
    EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell X1 s:洞口体积")) << testsupport::joinedLines(lines);
    EXPECT_EQ(testsupport::joinedLines(lines).find("cell A2 "), std::string::npos);
    parm.memberKind = 3;
    ASSERT_TRUE(writeComponentListBook(parm, path));
    const auto walls = testsupport::dumpWorkbook(path);
    EXPECT_TRUE(testsupport::hasDumpLine(walls, "cell H1 s:方量(m3)")) << testsupport::joinedLines(walls);
    EXPECT_EQ(testsupport::joinedLines(walls).find("cell W1 "), std::string::npos);
}

// The beam and stair lists: grade index 8 reads "C60" there (">=60" on a slab row); a beam on a
// floor layer of three storeys has 3 in columns 18 and 19 and 3 x V in column 21; every flight
// of a stair cut into two pieces shows the width ((2.5 - 0.1) / 2 - 0.02 + 0.05 - 0.02) / 2 =
// 0.605 m as 605, with its length and height.
TEST(ComponentListTest, BeamAndStairRows)
{
    ObjectManager manager;
    OpenProjectPath::read = nullptr;
    auto floor = manager.currentBuilding().addFloor(3);
    auto beam = makeObject<Beam2>();
    floor->addChild(beam);
    beam->name = "KL1";
    beam->verbatimName = 1;
    beam->setting = std::make_shared<beamSetting2>();
    beam->setting->mConcrete_Intensity = 8;
    beam->localBounds = VORN::Aabb(Vector3(2.0f, 0.25f, 0.15f), Vector3(2.0f, 0.25f, 0.15f));
    auto fx = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Notched);
    floor->addChild(fx.stair);
    stairSetting& s = fx.stair->setting;
    s.width = 2.5f;
    s.shaftWidth = 0.1f;
    s.shaftOffset = 0.05f;
    s.stairGapZ = 0.02f;
    s.cutFlightNum = 2;
    s.cutFlightSpan = 0.02f;
    s.concreteIntensity = 8;
    s.steps = {{{0.26f, 0.15f, 10}}, {{0.26f, 0.16f, 9}, {0.26f, 0.2f, 1}}};
    const std::vector<subStairStair*> flights = fx.stair->collectFlights(false);
    ASSERT_GE(flights.size(), 2u);
    for (subStairStair* f : flights)  // the flights' profiles, as the model holds them
        f->buildFlightMesh(false, false, false, nullptr, nullptr, nullptr, true);

    const testsupport::TempDir dirScratch("memberlists");
    const auto& dir = dirScratch.path();
    ExportDxfParm parm;
    parm.floors = {floor.get()};
    parm.memberKind = 1;
    const std::string beams = (dir / "beams.xlsx").string();
    ASSERT_TRUE(writeComponentListBook(parm, beams));
    const auto beamLines = testsupport::dumpWorkbook(beams);
    const std::string volume = testsupport::dumpNumber(decimalNumber(beam->getVolume(), 3));
    for (const std::string& line : {std::string("cell A2 s:KL1"), std::string("cell B2 s:梁"),
                                    std::string("cell J2 n:4000.0"), std::string("cell K2 n:300.0"),
                                    std::string("cell L2 n:500.0"), std::string("cell M2 s:C60"),
                                    std::string("cell S2 n:3.0"), std::string("cell T2 n:3.0"),
                                    "cell U2 " + volume, std::string("cell V2 s:=T2*U2")})
        EXPECT_TRUE(testsupport::hasDumpLine(beamLines, line)) << line << "\n" << testsupport::joinedLines(beamLines);
    // The total volume is the blocks times the volume shown, and LibreOffice computes what the
    // book stores; no figure is left as text.
    EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(beams)), "");
    EXPECT_EQ(productiontest::libreOfficeAgrees(beams, dir / "lo_beams"), "ok");

    parm.memberKind = 4;
    const std::string stairs = (dir / "stairs.xlsx").string();
    ASSERT_TRUE(writeComponentListBook(parm, stairs));
    const auto stairLines = testsupport::dumpWorkbook(stairs);
    const std::string all = testsupport::joinedLines(stairLines);
    // Flights of one name on one floor are listed by address (the member order's last key):
    // each flight's length and height stand together on one of the rows.
    // Each flight's width as it is built (the well offset widens one side's flights and narrows
    // the other's) stands on one of the rows.
    std::multiset<std::string> widths, listed;
    for (const subStairStair* flight : flights)
        widths.insert(std::to_string(std::lround(flight->pieceWidth() * 1000.0f)) + ".0");
    for (size_t i = 0; i < flights.size(); ++i) {
        const std::string r = std::to_string(i + 2);
        EXPECT_TRUE(testsupport::hasDumpLine(stairLines, "cell B" + r + " s:楼梯")) << all;
        for (const std::string& w : std::set<std::string>(widths.begin(), widths.end()))
            if (testsupport::hasDumpLine(stairLines, "cell K" + r + " n:" + w))
                listed.insert(w);
        EXPECT_TRUE(testsupport::hasDumpLine(stairLines, "cell M" + r + " s:C60")) << all;
    }
    EXPECT_EQ(listed, widths) << all;
    for (const subStairStair* flight : flights) {
        const int64_t length = stairFlightLengthMm(*flight);
        ASSERT_GT(length, 0);
        const long height = std::lround(double(stairFlightHeight(*flight)) * 1000.0);
        bool listed = false;
        for (size_t i = 0; i < flights.size(); ++i) {
            const std::string r = std::to_string(i + 2);
            listed |= testsupport::hasDumpLine(stairLines, "cell J" + r + " n:" + std::to_string(length) + ".0") &&
                      testsupport::hasDumpLine(stairLines, "cell L" + r + " n:" + std::to_string(height) + ".0");
        }
        EXPECT_TRUE(listed) << length << " " << height << "\n" << all;
    }
    // The fixture's flights are named "-1": names stay texts, every figure is a number.
    std::string figures;
    for (const std::string& cell : testsupport::numericTextCells(stairs))
        if (cell.find("!A") == std::string::npos || !std::isdigit(static_cast<unsigned char>(cell[cell.find("!A") + 2])))
            figures += cell + "\n";
    EXPECT_EQ(figures, "");
    EXPECT_EQ(productiontest::libreOfficeAgrees(stairs, dir / "lo"), "ok");
}

}  // namespace
}  // namespace zel
