// The stair, wall and beam data workbooks on the fixtures of their member kinds: the data row's
// sizes, the bar rows and their totals, the embedded-part header and rows, the truss rows of walls.
#include <gtest/gtest.h>

#include "../beam/BeamFixture.h"
#include "../column/bars/ColumnStackFixture.h"
#include "../drawing/stair/StairSheetFixtures.h"
#include "../drawing/wall/WallTestWalls.h"
#include "../slab/pipeline/PipelineFixtures.h"
#include "ProductionTestSupport.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "vorn/core/Image.h"
#include "model/ObjectFactory.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "production/MemberDataBooks.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "xl/Book.h"

using namespace zel;
using productiontest::cellText;
using productiontest::mergeAt;
using productiontest::rowsWith;

namespace {


ExportDxfParm onePerComponent(FloorLayer& floor)
{
    ExportDxfParm parm;
    parm.floors = {&floor};
    parm.classifyByFloor = 1;
    parm.mergeByFirstType = true;
    return parm;
}

}  // namespace

TEST(StairDataWorkbook, FlightRowsWidthHeightAndParts)
{
    zel::testing::ColumnStack stack(1);
    auto fx = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Notched);
    stack.floor(0).addChild(fx.stair);
    stairSetting& s = fx.stair->setting;
    s.width = 2.5f;
    s.shaftWidth = 0.1f;
    s.shaftOffset = 0.05f;
    s.stairGapZ = 0.02f;
    s.cutFlightNum = 2;
    s.cutFlightSpan = 0.02f;
    const std::vector<subStairStair*> flights = fx.stair->collectFlights(false);
    ASSERT_FALSE(flights.empty());
    // The width each flight is built with: ((2.5 - 0.1) / 2 - 0.02 + 0.05 - 0.02) / 2 = 0.605 on
    // the side the well offset widens (even indexes), 0.555 on the other.
    for (subStairStair* f : flights) {
        EXPECT_NEAR(stairFlightWidth(*f), f->flightIndex % 2 ? 0.555f : 0.605f, 1e-6f) << f->flightIndex;
        EXPECT_NEAR(stairFlightWidth(*f), f->pieceWidth(), 1e-6f) << f->flightIndex;
    }
    for (int32_t index : {1, 0}) {
        flights.front()->flightIndex = index;
        EXPECT_NEAR(stairFlightWidth(*flights.front()), index ? 0.555f : 0.605f, 1e-6f) << index;
    }
    // The step list holds the top flight first.
    s.steps = {{{0.26f, 0.15f, 10}}, {{0.26f, 0.16f, 9}, {0.26f, 0.2f, 1}}};
    subStairStair probe;
    probe.flightIndex = 1;  // no stair: no setting, height 0
    EXPECT_EQ(stairFlightHeight(probe), 0.0f);
    flights.front()->flightIndex = 1;
    EXPECT_NEAR(stairFlightHeight(*flights.front()), 1.5f, 1e-5f);
    flights.front()->flightIndex = 0;
    EXPECT_NEAR(stairFlightHeight(*flights.front()), 1.64f, 1e-5f);
    flights.front()->flightIndex = 2;
    EXPECT_EQ(stairFlightHeight(*flights.front()), 0.0f);
    flights.front()->flightIndex = 0;

    ExportDxfParm parm = onePerComponent(stack.floor(0));
    const testsupport::TempDir dirScratch("stairs");
    const auto& dir = dirScratch.path();
    DataBookContext context{&parm, nullptr, (dir / "s-楼梯_").string(), "s"};
    ASSERT_TRUE(writeStairDataWorkbook(context));
    const std::string path = (dir / "s-楼梯-数据导出.xlsx").string();
    xl::Book book(xl::Book::Kind::Xlsx);
    ASSERT_TRUE(book.load(path));
    const xl::Sheet& sheet = *book.getSheet(0);
    const std::vector<int> blocks = rowsWith(sheet, 13, "s:楼梯");
    ASSERT_EQ(blocks.size(), flights.size());
    const int r0 = blocks.front();
    EXPECT_EQ(cellText(sheet, r0, 16), "n:605");
    EXPECT_EQ(cellText(sheet, r0, 17), "n:1640");
    EXPECT_EQ(mergeAt(sheet, r0, 0), std::to_string(r0) + "-" + std::to_string(r0) + ",0-2");  // stairs: 0-2
    EXPECT_EQ(cellText(sheet, r0, 7), "-");  // no truss total for stairs
    EXPECT_EQ(cellText(sheet, r0 + 1, 0), "s:钢筋类型");
    const std::vector<int> headers = rowsWith(sheet, 0, "s:预埋编号");
    ASSERT_EQ(headers.size(), flights.size());
    EXPECT_EQ(cellText(sheet, headers.front(), 4), "s:数量(个)");
    EXPECT_EQ(mergeAt(sheet, headers.front(), 6), std::to_string(headers.front()) + "-" +
                                                      std::to_string(headers.front()) + ",5-7");
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    EXPECT_EQ(productiontest::libreOfficeAgrees(path, dir / "lo"), "ok");
}

TEST(WallDataWorkbook, BarRowsTrussRowsAndTotals)
{
    zel::testing::ColumnStack stack(1);
    auto wall = walltest::windowWall(true);
    wall->name = "YWQ1";
    wall->verbatimName = 1;
    stack.floor(0).addChild(wall);
    ExportDxfParm parm = onePerComponent(stack.floor(0));
    const testsupport::TempDir dirScratch("walls");
    const auto& dir = dirScratch.path();
    for (const bool xls : {false, true}) {
        parm.useXls = xls;
        DataBookContext context{&parm, nullptr, (dir / "w-墙_").string(), "w"};
        ASSERT_TRUE(writeWallDataWorkbook(context));
        const std::string path = (dir / (xls ? "w-墙-数据导出.xls" : "w-墙-数据导出.xlsx")).string();
        xl::Book book(xls ? xl::Book::Kind::Xls : xl::Book::Kind::Xlsx);
        ASSERT_TRUE(book.load(path));
        const xl::Sheet& sheet = *book.getSheet(0);
        const std::vector<int> blocks = rowsWith(sheet, 13, "s:墙");
        ASSERT_EQ(blocks.size(), 1u);
        const int r0 = blocks.front();
        EXPECT_EQ(cellText(sheet, r0, 10), "s:YWQ1");
        EXPECT_EQ(cellText(sheet, r0, 4), "s:构件数量:1");
        EXPECT_EQ(cellText(sheet, r0, 7).rfind("s:单构件桁架筋总重：", 0), 0u) << cellText(sheet, r0, 7);
        EXPECT_EQ(cellText(sheet, r0, 5).rfind("s:单构件钢筋总重：", 0), 0u);
        EXPECT_DOUBLE_EQ(sheet.rowHeight(r0), 15.0);
        // Bar rows follow the header; the wall has bars.
        EXPECT_EQ(cellText(sheet, r0 + 1, 0), "s:钢筋类型");
        EXPECT_NE(cellText(sheet, r0 + 2, 1), "-");
        // Truss rows come in chord, web, lower-chord threes with counts n, 2n, 2n.
        for (const int up : rowsWith(sheet, 0, "s:上弦")) {
            ASSERT_EQ(cellText(sheet, up + 1, 0), "s:腹筋");
            ASSERT_EQ(cellText(sheet, up + 2, 0), "s:下弦");
            const double n = sheet.readNum(up, 5);
            EXPECT_EQ(sheet.readNum(up + 1, 5), 2 * n);
            EXPECT_EQ(sheet.readNum(up + 2, 5), 2 * n);
            EXPECT_EQ(cellText(sheet, up, 1), "s:HRB400");
            EXPECT_EQ(cellText(sheet, up + 1, 1), "s:HPB300");
        }
        if (!xls)
            EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
        else
            EXPECT_FALSE(productiontest::dumpXls(path).empty());
    }
}

TEST(BeamDataWorkbook, ABeamWithoutPartsNamesItselfBelowTheHeader)
{
    zel::testing::ColumnStack stack(1);
    auto beam = makeObject<Beam2>();
    stack.floor(0).addChild(beam);
    beam->name = "KL1";
    beam->verbatimName = 1;
    beam->setDetailFlag(1);
    auto plain = makeObject<Beam2>();  // not prefabricated: not listed
    stack.floor(0).addChild(plain);
    plain->name = "KL9";
    plain->verbatimName = 1;
    plain->setDetailFlag(0);
    ExportDxfParm parm = onePerComponent(stack.floor(0));
    const testsupport::TempDir dirScratch("beams");
    const auto& dir = dirScratch.path();
    DataBookContext context{&parm, nullptr, (dir / "b-梁_").string(), "b"};
    ASSERT_TRUE(writeBeamDataWorkbook(context));
    xl::Book book(xl::Book::Kind::Xlsx);
    ASSERT_TRUE(book.load((dir / "b-梁-数据导出.xlsx").string()));
    const xl::Sheet& sheet = *book.getSheet(0);
    const std::vector<int> blocks = rowsWith(sheet, 13, "s:梁");
    ASSERT_EQ(blocks.size(), 1u);
    const int r0 = blocks.front();
    EXPECT_EQ(cellText(sheet, r0, 10), "s:KL1");
    EXPECT_EQ(cellText(sheet, r0, 5), "s:单构件钢筋总重：0.000kg");
    const std::vector<int> headers = rowsWith(sheet, 0, "s:预埋编号");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(cellText(sheet, headers.front() + 1, 1), "s:KL1");  // the free row names the beam
    EXPECT_EQ(sheet.lastRow(), headers.front() + 2);
}

TEST(WallDataWorkbook, TrussPiecesCountOneTwoTwo)
{
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<walkingReinforcement>> trusses = {
        pipeline::trussX(*group, 0, 0.2f, 2.4f), pipeline::trussX(*group, 0, 0.8f, 1.6f),
        pipeline::trussX(*group, 0, 1.4f, 2.4f)};
    const std::vector<WallTrussRow> rows = wallTrussRows(trusses);
    ASSERT_EQ(rows.size() % 3, 0u);
    ASSERT_EQ(rows.size(), 6u);
    const struct {
        const char* name;
        const char* grade;
        int32_t count;
    } expected[] = {{"上弦", "HRB400", 2}, {"腹筋", "HPB300", 4}, {"下弦", "HRB400", 4},
                    {"上弦", "HRB400", 1}, {"腹筋", "HPB300", 2}, {"下弦", "HRB400", 2}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
        EXPECT_EQ(rows[i].grade, expected[i].grade) << i;
        EXPECT_EQ(rows[i].count, expected[i].count) << i;
    }
    EXPECT_NEAR(rows[0].length, 2.4f, 1e-6f);  // whole millimetres
    EXPECT_TRUE(wallTrussRows({nullptr}).empty());
}

// A bar row with a sketch is as high as the sketch at column 3's width: walls and stairs keep the
// full height, beams and columns 10 points less.
TEST(MemberDataBooks, SketchRowsTakeTheirKindsHeight)
{
    SketchImageSet sketches;
    sketches.images[7] = std::make_shared<VORN::Image>();
    sketches.images[7]->create(200, 80, VORN::PF_R8G8B8);
    const struct {
        const char* kind;
        double margin;
    } cases[] = {{"wall", 0.0}, {"column", 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        zel::testing::ColumnStack stack(1);
        std::shared_ptr<BaseObject> member;
        std::vector<std::shared_ptr<RebarData>> bars;
        if (std::string(c.kind) == "wall") {
            auto wall = walltest::windowWall(true);
            wall->collectRebarStatistics(false);
            for (const auto& r : wall->statistics.barRows)
                bars.push_back(r.bar);
            member = wall;
        } else {
            auto column = stack.column(0, 0, 0);
            column->setDetailFlag(1);
            column->setting->mGrountHoleDirMsk = 15;
            column->setSixFlags(1);
            column->regenerate();
            column->collectRebarStatistics();
            for (const auto& r : column->rebarGroupRecords)
                bars.push_back(r.bar);
            member = column;
        }
        member->name = "M1";
        member->verbatimName = 1;
        if (!member->findFloorLayer())
            stack.floor(0).addChild(member);
        for (const auto& bar : bars)
            if (bar)
                for (auto& line : bar->editShape().lines)
                    line.sketchId = 7;
        ExportDxfParm parm = onePerComponent(stack.floor(0));
        const testsupport::TempDir dirScratch(std::string("sketch_") + c.kind);
        const auto& dir = dirScratch.path();
        DataBookContext context{&parm, &sketches, (dir / "k_").string(), "k"};
        ASSERT_TRUE(std::string(c.kind) == "wall" ? writeWallDataWorkbook(context) : writeColumnDataWorkbook(context));
        const std::string path = (dir / (std::string(c.kind) == "wall" ? "k-墙-数据导出.xlsx" : "k-柱-数据导出.xlsx")).string();
        xl::Book book(xl::Book::Kind::Xlsx);
        ASSERT_TRUE(book.load(path));
        const xl::Sheet& sheet = *book.getSheet(0);
        ASSERT_GT(sheet.pictureSize(), 0);
        const double h = double(sheet.colWidthPx(3)) * 80.0 / 200.0;
        int top = 0;
        sheet.getPicture(0, &top, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(sheet.rowHeight(top), h - c.margin, 0.01);
        EXPECT_EQ(book.pictureSize(), 1);  // one stored picture, placed on every row
        EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    }
}

namespace {

// A precast beam of the stack's floor from a result along the rectangle, regenerated.
std::shared_ptr<Beam2> stackBeam(zel::testing::ColumnStack& stack, float x0, float z0, float x1, float z1,
                                 const std::string& name)
{
    auto r = stack.search(0).createResult(3);
    for (const VORN::Vector3& p : {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0), VORN::Vector3(x1, 0, z1),
                                   VORN::Vector3(x0, 0, z1)})
        r->recognisedOutline.push_back(p);
    r->beamSettingName = "B-test";
    r->prefab = r->prefabEnabled = true;
    auto beam = stack.floor(0).makeBeamFromResult(r);
    if (beam) {
        beam->regenerate();
        beam->name = name;
        beam->verbatimName = 1;
    }
    return beam;
}

}  // namespace

// A book of several beams, four of them identical: each bar row's total count, total length and
// total weight are all of the group's components, read by openpyxl (.xlsx) and xlrd (.xls).
TEST(BeamDataWorkbook, BarRowTotalsAreAllOfTheGroup)
{
    zel::testing::ColumnStack stack(1);
    stack.floor(0).storeyHeight = zel::testing::ColumnStack::kStorey;
    test::beam::defineBeamType("B-test");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(stackBeam(stack, 0, 2.0f * float(i), 6, 2.0f * float(i) + 0.3f, "KL" + std::to_string(i + 1)));
    ASSERT_TRUE(stackBeam(stack, 0, 10, 8, 10.3f, "KL9"));
    const testsupport::TempDir dirScratch("beam_totals");
    const auto& dir = dirScratch.path();
    for (const bool xls : {false, true}) {
        SCOPED_TRACE(xls ? "xls" : "xlsx");
        ExportDxfParm parm;
        parm.floors = {&stack.floor(0)};
        parm.classifyByFloor = 0;
        parm.useXls = xls;
        DataBookContext context{&parm, nullptr, (dir / "t-梁_").string(), "t"};
        ASSERT_TRUE(writeBeamDataWorkbook(context));
        const std::string path = (dir / (xls ? "t-梁-数据导出.xls" : "t-梁-数据导出.xlsx")).string();
        const std::vector<std::string> dump = xls ? productiontest::dumpXls(path) : testsupport::dumpWorkbook(path);
        ASSERT_FALSE(dump.empty());
        // The two groups: the four 6 m beams and the 8 m one.
        EXPECT_TRUE(testsupport::hasDumpLine(dump, "cell E2 s:构件数量:4")) << testsupport::joinedLines(dump);
        EXPECT_GE(productiontest::checkBarRowTotals(dump), 4);  // a stirrup and a longitudinal row at least per block
        int blocks = 0;
        for (const std::string& line : dump)
            blocks += line.find(" s:构件数量:") != std::string::npos;
        EXPECT_EQ(blocks, 2);
    }
}
